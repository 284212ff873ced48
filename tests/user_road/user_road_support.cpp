/*
 * Drives the program's real windows with simulated clicks, keys and triggered actions, then reads
 * back what was displayed, printed or stored. A modal window holds up the call that opens it, so a
 * step first arms a handler through WhenModalShows or EveryModal and only then triggers the
 * action; the handler answers and closes the window, which lets the trigger return. Larger steps
 * nest this way: the orders window opens the designer, whose handler draws and opens the
 * calculation panel, whose handler adds the construction. Results come from the shared DM data
 * sets, from exported PDFs or through separate database connections.
 */
#include "user_road_support.h"

#include "calc/matlist/form4.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "designer/ui/vbm1.h"
#include "editor/query_size_f.h"
#include "editor/set_bar_properties_f.h"
#include "editor/zk_image_control_f.h"
#include "editor/zk_image_widget.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/draft_preview_f.h"
#include "shell/login_f.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

QAction *NamedAction(QObject &Window, const char *Name)
{
    // The search covers the whole tree of children. An absent name records a failure and still
    // returns null, because EXPECT does not stop the test.
    auto *action = Window.findChild<QAction *>(QString::fromLatin1(Name));
    EXPECT_NE(action, nullptr) << Name;
    return action;
}

void ClickTab(TZkImageControlF &Editor, QWidget *Sheet)
{
    QTabBar *bar = Editor.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Editor.PageControl1->indexOf(Sheet)).center());
}

void ClickDrawing(TForm1 &Designer, double X, double Y)
{
    TZkImage &model = *Designer.Logic().DesignerModel();
    // The model's Y grows upwards and the widget's downwards, hence the minus. With DeltaX 40,
    // DeltaY 400 and CurrMST 0.5, the model point (300, 300) is clicked at pixel (190, 250).
    const QPoint at(int(std::lround(model.DeltaX + X * model.CurrMST)), int(std::lround(model.DeltaY - Y * model.CurrMST)));
    QTest::mouseClick(Designer.ZkImageControlF().Img, Qt::LeftButton, {}, at);
}

void Type(QWidget *Field, const QString &Text)
{
    Field->setFocus();
    // Selecting the old content makes the typed text replace it; in a field of another kind the
    // keys go in wherever its cursor stands.
    if (auto *edit = qobject_cast<QLineEdit *>(Field))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(Field))
        spin->selectAll();
    QTest::keyClicks(Field, Text);
    QTest::keyClick(Field, Qt::Key_Tab);
}

double ShownAmount(const QStringList &Texts, const QString &Caption)
{
    // The caption is escaped, so its punctuation matches literally, and it must open the message.
    // A decimal part is required: "Caption: 1234,50 ..." gives 1234.5, while "Caption: 1234" gives
    // NaN.
    const QRegularExpression amount(QLatin1Char('^') + QRegularExpression::escape(Caption) +
                                    QStringLiteral(": (-?[0-9]+[.,][0-9]+)"));
    // With no messages the index is -1, for which value() returns an empty string, so the result
    // is NaN rather than an out-of-range access.
    const QRegularExpressionMatch match = amount.match(Texts.value(Texts.size() - 1));
    return match.hasMatch() ? match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : std::nan("");
}

double ShownPrice(const QStringList &Texts)
{
    return ShownAmount(Texts, QStringLiteral("Цена данной конструкции"));
}

void PressShortcut(QWidget &Window, Qt::Key Key)
{
    // A shortcut reaches only the active window, which a loaded machine
    // activates late.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Window, 30000));
    QTest::keyClick(&Window, Key, Qt::ControlModifier);
}

void AddToOrder(TCtrl &Panel)
{
    PressShortcut(Panel, Qt::Key_D);
    // A panel that is still visible after the shortcut would keep its modal loop running and the
    // calling click would not return.
    if (Panel.isVisible())
        Named<QPushButton>(Panel, "BitBtnExit")->click();
}

void AddTemplatePosition(QObject &Orders, const std::function<void(TForm1 &)> &Calculate)
{
    // The handler holds Calculate by reference, so it has to run before this function returns,
    // that is, during the trigger below.
    WhenModalShows<TForm1>([&](TForm1 *designer) {
        DrawWindowWithImpostAndSash(*designer);
        if (Calculate) {
            Calculate(*designer);
        } else {
            CalculateAndAdd(*designer);
        }
        LeaveDesigner(*designer);
    });
    NamedAction(Orders, "AddToOfferA")->trigger();
}

bool ExportShownReport(const std::function<void()> &Print, const QString &Pdf)
{
    bool shown = false;
    WhenModalShows<ReportPreviewForm>([&](ReportPreviewForm *preview) {
        shown = true;
        // The replaced question hands Pdf to the export in place of a file dialog. The previous
        // one is put back right after the trigger, so later exports ask as before.
        const ReportFileQuestion previous = SetReportFileQuestion(
            [&Pdf](ReportFileMode, const QString &, const QString &, const QString &) { return Pdf; });
        preview->Preview->findChild<QAction *>(QStringLiteral("ExportPDF"))->trigger();
        SetReportFileQuestion(previous);
        // Closing the preview is what lets Print return.
        preview->accept();
    });
    Print();
    return shown;
}

void LeaveDesigner(TForm1 &Designer)
{
    Designer.BitBtn8->click();
    if (!Designer.isVisible())
        return;
    ADD_FAILURE() << "the designer stays open after Выход";
    // The qualified call runs QDialog's own done() even if TForm1 overrides it, so no closing
    // logic of the designer can keep it open.
    Designer.QDialog::done(QDialog::Rejected);
}

void WalkOrdersWindow(FirstStartLogin &Login, std::function<void(TViewOffersF *)> Walk)
{
    WhenModalShows<TViewOffersF>([Walk = std::move(Walk)](TViewOffersF *window) {
        // The guard closes the window on every way out of the handler, an exception from Walk
        // included; otherwise the login's trigger would stay blocked.
        const auto leave = qScopeGuard([window] { window->done(QDialog::Accepted); });
        Walk(window);
    });
    Login.Window().ConnectA->trigger();
    // The session's clear thread is waited for before FreeBRSRV runs; keep this order.
    WaitForClearThread();
    FreeBRSRV();
}

void CalculateAndAdd(TForm1 &Designer, std::function<void(TCtrl &)> Panel)
{
    WhenModalShows<TCtrl>([Panel = std::move(Panel)](TCtrl *panel) {
        if (Panel) {
            // Panel may type or set focus, which needs an active window; AddToOrder does its own
            // waiting later.
            EXPECT_TRUE(QTest::qWaitForWindowActive(panel, 30000));
            Panel(*panel);
        }
        AddToOrder(*panel);
    });
    Designer.BitBtnCalc->click();
}

QString PdfText(const QString &FileName)
{
    QProcess process;
    // The final "-" sends the text to standard output, and -layout keeps what stands side by side
    // on the page on one line. The encoding must agree with fromUtf8 below.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                FileName, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PrintedText(const std::function<void()> &Print)
{
    // The folder and the PDF are deleted when this function ends, so the text is read before
    // returning.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const bool shown = ExportShownReport(Print, pdf);
    EXPECT_TRUE(shown) << "no preview";
    return shown ? PdfText(pdf) : QString();
}

bool PrintsAmount(QString Text, double Amount)
{
    // Drops a plain, no-break or narrow no-break space between a digit and a group of exactly
    // three digits: "12 345,60" becomes "12345,60", which the amount 12345.6, formatted as
    // "12345.60", matches in its comma form.
    static const QRegularExpression groupGap(QStringLiteral("(?<=\\d)[ \\x{00A0}\\x{202F}](?=\\d{3}\\b)"));
    Text.remove(groupGap);
    const QString amount = QString::number(Amount, 'f', 2);
    QString comma = amount;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    return Text.contains(amount) || Text.contains(comma);
}

// Empty parts are skipped, so the final line break adds nothing: five lines of output mean three
// pictures, the two headings alone mean 0.
int PdfPictureCount(const QString &FileName)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), FileName});
    EXPECT_TRUE(process.waitForFinished(60000));
    // Two heading lines, then a line a picture.
    return int(QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

void PickInFileDialog(const QString &File)
{
    // Call this before the step that opens the dialog. The handler runs after this function has
    // returned, so it keeps its own copy of File.
    WhenModalShows<QFileDialog>([File](QFileDialog *dialog) {
        // Set whole, as a paste: typed key by key, the name's completion,
        // which the dialog's file list feeds late on a loaded machine, can
        // take over part of it and leave the dialog in a folder, open.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(File);
        // accept() is protected in QFileDialog and public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog *>(dialog)->accept();
    });
}

void DrawFixedWindow(TForm1 &Designer, const QString &Size)
{
    DrawFixedWindow(Designer, [Size](TQuerySizeF &) { return Size; });
}

void DrawFixedWindow(TForm1 &Designer, const std::function<QString(TQuerySizeF &)> &Answer)
{
    SCOPED_TRACE("from a template: a cell of the template grid, right click -> Глухая, "
                 "Создать конструкцию по шаблону, a size to each question");
    TZkImageControlF &editor = Designer.ZkImageControlF();
    // One template can ask several sizes in turn, so this handler stays armed until the function
    // ends and counts the questions it answered.
    const EveryModal<TQuerySizeF> sizes([&Answer](TQuerySizeF *size) {
        const QString text = Answer(*size);
        if (!text.isEmpty()) {
            size->EditSizes->selectAll();
            QTest::keyClicks(size->EditSizes, text);
        }
        size->BitBtnOk->click();
    });
    editor.SG1->setCurrentCell(0, 0);
    editor.findChild<QMenu *>(QStringLiteral("PopupMenuModels"))->findChild<QAction *>(QStringLiteral("F1"))->trigger();
    editor.BitBtnGenModel->click();
    // Without this check a template that asked nothing would pass with Answer never used.
    EXPECT_GT(sizes.Count, 0);
    EXPECT_EQ(editor.PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheetL9"));
}

void DrawWindowWithImpostAndSash(TForm1 &Designer, const QString &Size)
{
    DrawWindowWithImpostAndSash(Designer, [Size](TQuerySizeF &) { return Size; });
}

void DrawWindowWithImpostAndSash(TForm1 &Designer,
                                 const std::function<QString(TQuerySizeF &)> &Answer)
{
    TZkImageControlF &editor = Designer.ZkImageControlF();
    TZkImage &model = *Designer.Logic().DesignerModel();
    DrawFixedWindow(Designer, Answer);
    {
        SCOPED_TRACE("an impost: tab Импост, Вертикальное деление на 2 части, OK in the profile "
                     "dialog, click in the frame");
        ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL1")));
        // Lives to the end of this block, so it answers the profile dialog that the action below
        // opens but none during the sash step.
        const EveryModal<TSetBarPropertiesF> profile([](TSetBarPropertiesF *dialog) {
            EXPECT_GT(dialog->BarName->count(), 0);
            dialog->BitBtnOk->click();
        });
        editor.Action(QStringLiteral("VertDev1"))->trigger();
        // Checked before the click, so that a missing profile is reported apart from a click that
        // drew nothing.
        EXPECT_TRUE(model.SetupLines()) << "no profile for the impost";
        ClickDrawing(Designer, 300, 300);
        EXPECT_EQ(FindItem(model.LevelItem(1), mn::Lines)->Count(), 1);
    }
    {
        SCOPED_TRACE("a sash: tab Створка, Поворотно-откидная левая, click in the right field");
        ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL2")));
        editor.Action(QStringLiteral("T9"))->trigger();
        // The point has to fall inside the frame and to the right of the impost, so the sizes that
        // Answer gives must leave X = 500 in the right field.
        ClickDrawing(Designer, 500, 300);
        const TXMLItem *codes = FindItem(model.LevelItem(2), mn::SashCodes);
        // The null test comes first, so a level without sash codes fails the check and is not
        // dereferenced.
        EXPECT_TRUE(codes && codes->GetAsString().contains(QStringLiteral("9")));
    }
}

QVariant StoredValue(const QString &File, const QString &Sql)
{
    FbConnection base;
    base.SetDatabaseName(File);
    base.SetUserName(QStringLiteral("SYSDBA"));
    return FbSelectValue(base.DefaultTransaction(), Sql);
}

void ExecStored(const QString &File, const QString &Sql, const QVariantList &Params)
{
    FbConnection base;
    base.SetDatabaseName(File);
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(base.DefaultTransaction(), Sql, Params);
    // Other connections, the program's own among them, see the change only once it is committed.
    base.DefaultTransaction().Commit();
}

QList<int> ChangeActions(const QString &Orders, int Order)
{
    // Change records may still be on their way from the statistics writer; joining it first lets
    // the query find the latest ones.
    JoinWriter(WriterThread::Statistics);
    FbConnection base;
    base.SetDatabaseName(Orders);
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbStatement query(base.DefaultTransaction(), QStringLiteral("select data from offers_ch where oid = :OID order by id"));
    query.SetParam(QStringLiteral("OID"), Order);
    query.Execute();
    QList<int> actions;
    while (query.Fetch()) {
        TECXMLParser record;
        // Each row holds one compressed XML record, whose root carries the Action number. An order
        // without records yields an empty list.
        record.LoadFromBytesCompressed(query.Value(0).toByteArray(), 0, 0, 0);
        actions << record.Root()->NamedItem(QStringLiteral("Action"))->AsInteger();
    }
    return actions;
}

double OrderTotal()
{
    // Reads the row on which the shared offers data set stands, so the result follows the current
    // order.
    return DM->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
}

int PositionCount()
{
    return DM->constructions->RecordCount();
}


void AddWindowWithImpostAndSash(TViewOffersF &Orders)
{
    SCOPED_TRACE("Заказ -> Добавить позиции (Ctrl+D): a window with an impost and a sash, Расчет, Ctrl+D");
    const int before = PositionCount();
    WhenModalShows<TForm1>([](TForm1 *designer) {
        DrawWindowWithImpostAndSash(*designer);
        // Armed inside the designer's handler because the panel opens from the designer's own
        // button, while the designer is still modal.
        WhenModalShows<TCtrl>([](TCtrl *panel) { AddToOrder(*panel); });
        designer->BitBtnCalc->click();
        LeaveDesigner(*designer);
    });
    NamedAction(Orders, "AddToOfferA")->trigger();
    EXPECT_EQ(PositionCount(), before + 1);
}

void AddOrderWithWindow(TViewOffersF &Orders)
{
    // The orders page is brought to the front before the new order is made, as a user would have
    // it.
    Orders.PageControl1->setCurrentWidget(Orders.OTab);
    NamedAction(Orders, "NewOfferA")->trigger();
    AddWindowWithImpostAndSash(Orders);
}

QString FrameCode(int Construction)
{
    QString id;
    // id is filled by the call and must be ready before the code is put together.
    IntToBase36(1, id, Construction);
    return QStringLiteral("6") + id + QStringLiteral("101");
}

TDraftPreviewF *ScanAtStation(TViewOffersF &Orders, const QString &Code)
{
    NamedAction(Orders, "DraftPreviewA")->trigger();
    // The station is looked up among the children of Orders, which therefore owns it: callers must
    // not delete it. Null is returned without a recorded failure, so the check is left to the
    // caller.
    auto *station = Orders.findChild<TDraftPreviewF *>();
    if (station) {
        station->EditBarCode->setText(Code);
        station->BitBtn2->click();
    }
    return station;
}

TDraftPreviewF *ScanFrameCode(TViewOffersF &Orders, int Construction)
{
    return ScanAtStation(Orders, FrameCode(Construction));
}
