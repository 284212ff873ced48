// The road a user walks on the real session: a fresh data folder with the
// starter catalogue that the first start installs, the login, the orders
// window and every window after it as the program shows them, driven by
// their actions and buttons.

#include "shell_test_support.h"

#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "editor/query_size_f.h"
#include "editor/set_bar_properties_f.h"
#include "editor/zk_image_control_f.h"
#include "editor/zk_image_widget.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_preview.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/login_f.h"
#include "shell/session_setup.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QAction *NamedAction(QObject &Window, const char *Name)
{
    auto *action = Window.findChild<QAction *>(QString::fromLatin1(Name));
    EXPECT_NE(action, nullptr) << Name;
    return action;
}

template <class Widget>
Widget *Named(QObject &Window, const char *Name)
{
    auto *widget = Window.findChild<Widget *>(QString::fromLatin1(Name));
    EXPECT_NE(widget, nullptr) << Name;
    return widget;
}

// Answers every modal Window that shows while it lives.
template <class Window>
class EveryModal {
public:
    explicit EveryModal(std::function<void(Window *)> Answer)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this, Answer = std::move(Answer)] {
            auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible() || FAnswering)
                return;
            FAnswering = true;
            ++Count;
            Answer(modal);
            FAnswering = false;
        });
        FTimer.start(50);
    }
    int Count = 0;

private:
    QTimer FTimer;
    bool FAnswering = false;
};

// The user clicks the tab of the editor's level.
void ClickTab(TZkImageControlF &Editor, QWidget *Sheet)
{
    QTabBar *bar = Editor.PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Editor.PageControl1->indexOf(Sheet)).center());
}

// The user clicks the drawing at the model's point (X, Y).
void ClickDrawing(TForm1 &Designer, double X, double Y)
{
    TZkImage &model = *Designer.Logic().DesignerModel();
    const QPoint at(int(std::lround(model.DeltaX + X * model.CurrMST)), int(std::lround(model.DeltaY - Y * model.CurrMST)));
    QTest::mouseClick(Designer.ZkImageControlF().Img, Qt::LeftButton, {}, at);
}

// The user types Text into the field and leaves it with Tab (Enter would
// press the panel's default button).
void Type(QWidget *Field, const QString &Text)
{
    Field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(Field))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(Field))
        spin->selectAll();
    QTest::keyClicks(Field, Text);
    QTest::keyClick(Field, Qt::Key_Tab);
}

// The amount a message "{Цена данной конструкции}: 123.45 ..." names; NaN
// when the last message is no such message.
double ShownPrice(const QStringList &Texts)
{
    static const QRegularExpression price(QStringLiteral("^Цена данной конструкции: (-?[0-9]+[.,][0-9]+)"));
    const QRegularExpressionMatch match = price.match(Texts.value(Texts.size() - 1));
    return match.hasMatch() ? match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : std::nan("");
}

// The user leaves the designer by "Выход"; a designer that stays open is a
// failure and is closed without its questions, so that the road goes on.
void LeaveDesigner(TForm1 &Designer)
{
    Designer.BitBtn8->click();
    if (!Designer.isVisible())
        return;
    ADD_FAILURE() << "the designer stays open after Выход";
    Designer.QDialog::done(QDialog::Rejected);
}

// The text of a PDF file as poppler's pdftotext reads it.
QString PdfText(const QString &FileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                FileName, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An amount as the offer prints it, with either decimal separator and its
// thousands set apart or not.
bool PrintsAmount(QString Text, double Amount)
{
    static const QRegularExpression groupGap(QStringLiteral("(?<=\\d)[ \\x{00A0}\\x{202F}](?=\\d{3}\\b)"));
    Text.remove(groupGap);
    const QString amount = QString::number(Amount, 'f', 2);
    QString comma = amount;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    return Text.contains(amount) || Text.contains(comma);
}

// The pictures a PDF file holds, as poppler's pdfimages lists them.
int PdfPictureCount(const QString &FileName)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), FileName});
    EXPECT_TRUE(process.waitForFinished(60000));
    // Two heading lines, then a line a picture.
    return int(QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

// The user picks File in the file dialog that shows next.
void PickInFileDialog(const QString &File)
{
    WhenModalShows<QFileDialog>([File](QFileDialog *dialog) {
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), File);
        static_cast<QDialog *>(dialog)->accept();
    });
}

double OrderTotal()
{
    return DM->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
}

// The current order's positions.
int PositionCount()
{
    return DM->constructions->RecordCount();
}

} // namespace

// The road of issue 99, step by step as a user walks it; each step names the
// keys and clicks that stand for the user's.
TEST(UserRoad, FromANewOrderToItsOfferFileInASecondDataFolder)
{
    QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("offer.pdf"));
    const QString offerFile = files.filePath(QStringLiteral("order.bxo"));
    // The program's dialogs, as its start installs them.
    InstallUiHandlers();
    double orderTotal = 0;
    QString orderNo;
    {
        FirstStartLogin login;
        ASSERT_TRUE(login.Prepared);
        MessageLog messages(mrYes);
        WhenModalShows<TViewOffersF>([&](TViewOffersF *orders) {
            const auto walk = qScopeGuard([orders] { orders->done(QDialog::Accepted); });
            {
                SCOPED_TRACE("new order: the tab Заказы, Заказ -> Новый (Ctrl+N)");
                orders->PageControl1->setCurrentWidget(orders->OTab);
                const int before = DM->offers->RecordCount();
                NamedAction(*orders, "NewOfferA")->trigger();
                ASSERT_EQ(DM->offers->RecordCount(), before + 1);
                orderNo = DM->offers->FieldByName(QStringLiteral("No"))->AsString();
                EXPECT_FALSE(orderNo.isEmpty());
            }
            double priceBefore = 0;
            double priceAfter = 0;
            {
                SCOPED_TRACE("new position: Заказ -> Добавить позиции (Ctrl+D)");
                bool designerShown = false;
                WhenModalShows<TForm1>([&](TForm1 *designer) {
                    designerShown = true;
                    TZkImageControlF &editor = designer->ZkImageControlF();
                    TZkImage &model = *designer->Logic().DesignerModel();
                    {
                        SCOPED_TRACE("from a template: a cell of the template grid, right click -> Глухая, "
                                     "Создать конструкцию по шаблону, Enter on each size");
                        const EveryModal<TQuerySizeF> sizes([](TQuerySizeF *size) { size->BitBtnOk->click(); });
                        editor.SG1->setCurrentCell(0, 0);
                        editor.findChild<QMenu *>(QStringLiteral("PopupMenuModels"))
                            ->findChild<QAction *>(QStringLiteral("F1"))
                            ->trigger();
                        editor.BitBtnGenModel->click();
                        EXPECT_EQ(editor.PageControl1->currentWidget()->objectName(), QStringLiteral("TabSheetL9"));
                    }
                    {
                        SCOPED_TRACE("an impost: tab Импост, Вертикальное деление на 2 части, OK in the profile "
                                     "dialog, click in the frame");
                        ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL1")));
                        const EveryModal<TSetBarPropertiesF> profile([](TSetBarPropertiesF *dialog) {
                            EXPECT_GT(dialog->BarName->count(), 0);
                            dialog->BitBtnOk->click();
                        });
                        editor.Action(QStringLiteral("VertDev1"))->trigger();
                        EXPECT_TRUE(model.SetupLines()) << "no profile for the impost";
                        ClickDrawing(*designer, 300, 300);
                        EXPECT_EQ(FindItem(model.LevelItem(1), mn::Lines)->Count(), 1);
                    }
                    {
                        SCOPED_TRACE("a sash: tab Створка, Поворотно-откидная левая, click in the right field");
                        ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL2")));
                        editor.Action(QStringLiteral("T9"))->trigger();
                        ClickDrawing(*designer, 500, 300);
                        const TXMLItem *codes = FindItem(model.LevelItem(2), mn::SashCodes);
                        EXPECT_TRUE(codes && codes->GetAsString().contains(QStringLiteral("9")));
                    }
                    {
                        SCOPED_TRACE("calculate: Расчет; the panel: price, 10 % discount, price, Ctrl+R, Ctrl+D");
                        bool panelShown = false;
                        WhenModalShows<TCtrl>([&](TCtrl *panel) {
                            panelShown = true;
                            Named<QToolButton>(*panel, "ButtonPrice0")->click();
                            priceBefore = ShownPrice(messages.Texts);
                            Type(Named<QLineEdit>(*panel, "RR1"), QStringLiteral("10"));
                            QTest::keyClick(panel, Qt::Key_R, Qt::ControlModifier);
                            Named<QToolButton>(*panel, "ButtonPrice0")->click();
                            priceAfter = ShownPrice(messages.Texts);
                            QTest::keyClick(panel, Qt::Key_D, Qt::ControlModifier);
                            if (panel->isVisible())
                                Named<QPushButton>(*panel, "BitBtnExit")->click();
                        });
                        designer->BitBtnCalc->click();
                        EXPECT_TRUE(panelShown);
                    }
                    LeaveDesigner(*designer);
                });
                NamedAction(*orders, "AddToOfferA")->trigger();
                ASSERT_TRUE(designerShown);
                EXPECT_GT(priceBefore, 0);
                EXPECT_NEAR(priceAfter, 0.9 * priceBefore, 0.01);
                EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Добавить изделие в заказ?")));
                ASSERT_EQ(PositionCount(), 1);
                EXPECT_NEAR(OrderTotal(), priceAfter, 0.01);
            }
            {
                SCOPED_TRACE("reopen: Конструкции -> Редактировать (Enter on the position), quantity 2, "
                             "Выход in the panel, Выход in the designer, Да to save");
                messages.Texts.clear();
                bool panelShown = false;
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    panelShown = true;
                    Type(Named<QSpinBox>(*panel, "SpinEditQty"), QStringLiteral("2"));
                    Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                WhenModalShows<TForm1>([&](TForm1 *designer) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return panelShown; }, 60000));
                    LeaveDesigner(*designer);
                });
                NamedAction(*orders, "EditModelA")->trigger();
                EXPECT_TRUE(panelShown);
                EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Сохранить изменения в заказе?")))
                    << messages.Texts.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(PositionCount(), 1);
                EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("QQ"))->AsInteger(), 2);
                EXPECT_NEAR(OrderTotal(), 2 * priceAfter, 0.02);
            }
            orderTotal = OrderTotal();
            {
                SCOPED_TRACE("the offer: Предложение, Экспорт -> Документ PDF in the preview");
                bool previewShown = false;
                WhenModalShows<ReportPreviewForm>([&](ReportPreviewForm *preview) {
                    previewShown = true;
                    const ReportFileQuestion previous = SetReportFileQuestion(
                        [&pdf](ReportFileMode, const QString &, const QString &, const QString &) { return pdf; });
                    preview->Preview->findChild<QAction *>(QStringLiteral("ExportPDF"))->trigger();
                    SetReportFileQuestion(previous);
                    preview->accept();
                });
                orders->BitBtnOffer->click();
                EXPECT_TRUE(previewShown);
                const QString text = PdfText(pdf);
                EXPECT_TRUE(PrintsAmount(text, orderTotal)) << orderTotal << '\n' << text.toStdString();
                EXPECT_GE(PdfPictureCount(pdf), 1) << "no sketch of the position";
            }
            {
                SCOPED_TRACE("the offer file: the order marked (Выделить все), Заказ -> Сохранить (Ctrl+S)");
                NamedAction(*orders, "SelectAllA")->trigger();
                PickInFileDialog(offerFile);
                NamedAction(*orders, "SaveOffersA")->trigger();
                EXPECT_TRUE(QFileInfo::exists(offerFile));
            }
        });
        login.Window().ConnectA->trigger();
        WaitForClearThread();
        FreeBRSRV();
    }
    ASSERT_TRUE(QFileInfo::exists(offerFile)) << "no offer file to load";
    {
        SCOPED_TRACE("the offer file in a second data folder: Заказ -> Загрузить заказ (Ctrl+O)");
        FirstStartLogin login;
        ASSERT_TRUE(login.Prepared);
        MessageLog messages(mrYes);
        WhenModalShows<TViewOffersF>([&](TViewOffersF *orders) {
            const auto leave = qScopeGuard([orders] { orders->done(QDialog::Accepted); });
            orders->PageControl1->setCurrentWidget(orders->OTab);
            PickInFileDialog(offerFile);
            // The loaded order's offer shows; the user closes it.
            const EveryModal<ReportPreviewForm> offer([](ReportPreviewForm *preview) { preview->accept(); });
            // The sender is no client of this office yet: the user keeps the file's client.
            const EveryModal<TDictFrm> client([](TDictFrm *picker) { picker->ButtonCancel->click(); });
            NamedAction(*orders, "LoadOfferA")->trigger();
            ASSERT_EQ(DM->offers->RecordCount(), 1);
            DM->offers->First();
            EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("No"))->AsString(), orderNo);
            EXPECT_NEAR(OrderTotal(), orderTotal, 0.01);
            EXPECT_EQ(PositionCount(), 1);
        });
        login.Window().ConnectA->trigger();
        WaitForClearThread();
        FreeBRSRV();
    }
}
