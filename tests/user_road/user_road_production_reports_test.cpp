// The roads of a new user's production reports on the real session: a window
// looked up in the stock of ready-made constructions and priced in a matrix
// of sizes, and an order prepared as a batch whose profile request prints
// the company's details, with the designer's drawing and glass units.

#include "user_road_support.h"

#include "common/event_wait.h"
#include "common/widget_support.h"
#include "data/batch_levels.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ui/report/report_preview.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/add_to_man_f.h"
#include "reports/legacy_reports.h"
#include "reports/ui/reports_f.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/session_setup.h"
#include "shell/settings_f.h"
#include "shell/temp_f.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The texts a preview shows, page after page.
QStringList PreviewTexts(ReportPreviewForm &Preview)
{
    // A preview without prepared pages gives an empty list. Otherwise each object adds one entry,
    // even when its text is empty, so neighbouring entries keep their distance; the profile
    // request is later read by such offsets.
    QStringList texts;
    if (const PreparedReport *pages = Preview.Preview->Pages())
        for (const PreparedPage &page : pages->Pages())
            for (const PreparedObject &object : page.Objects)
                texts << object.Text;
    return texts;
}

// Counts the picture objects over the pages of a preview. An object of kind Picture that carries
// no image counts as nothing, so a drawing that failed to render shows up as 0 rather than 1.
int PreviewPictures(ReportPreviewForm &Preview)
{
    int pictures = 0;
    if (const PreparedReport *pages = Preview.Preview->Pages())
        for (const PreparedPage &page : pages->Pages())
            for (const PreparedObject &object : page.Objects)
                pictures += object.Kind == ReportObjectKind::Picture && object.Image ? 1 : 0;
    return pictures;
}

// The user opens a command of the service menu, which the model-selection
// window lends the orders window.
void RunServiceCommand(const char *Name)
{
    // Where the command opens a modal window, its handler has to be registered with WhenModalShows
    // before this call, because the trigger does not come back until that window is closed.
    mainF->Action(QLatin1String(Name))->trigger();
}

// The amounts a text holds, in order, with either decimal separator.
QList<double> Amounts(const QStringList &Texts)
{
    // The pattern is anchored at both ends and wants exactly two decimals, so "1 234,50" and
    // "-3.00" match, while "700", "4-16-4" or an amount with its unit behind it do not.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9][0-9 \\x{00A0}]*[.,][0-9]{2}$"));
    QList<double> amounts;
    for (QString text : Texts) {
        // Texts that are no amount are dropped without a placeholder, so an index in the result
        // says nothing about the index in Texts.
        if (!amount.match(text).hasMatch())
            continue;
        text.remove(QLatin1Char(' '));
        text.remove(QChar(0x00A0));
        amounts << text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return amounts;
}

} // namespace

// The stock holds two ready-made windows of the drawn window's size, one of
// each profile system: the calculation offers the one of the window's
// system. The order's window priced in a matrix of 2 x 2 sizes costs more
// the bigger it is, and stays as the user stored it.
TEST(UserRoad, AWindowIsFoundInTheStockOfItsSystemAndPricedInAMatrixOfSizes)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        // Maps a profile system's ID to the ID of the stock row made for it. The picker's handler
        // fills it and the check of the messages reads it two steps later, so it lives outside the
        // step blocks.
        QMap<int, int> stockOfSystem;
        {
            SCOPED_TRACE("Сервис -> Готовые изделия: deltas 100 and 200, Включить поиск, two windows of "
                         "700 x 1500, one of each profile system; Отмена");
            WhenModalShows<TDictFrm>([&](TDictFrm *picker) {
                // These settings sit on TempF and not on the picker itself, and they are set
                // before the picker is cancelled; the calculation in the next step runs with them.
                TempF->SpinEdit1->setValue(100);
                TempF->SpinEdit3->setValue(200);
                TempF->CheckBox2->setChecked(true);
                DataSet &stock = *DM->OstConstructions;
                DataSet &systems = *DM->profsys;
                for (systems.First(); !systems.Eof(); systems.Next()) {
                    const int system = systems.FieldByName(QStringLiteral("ID"))->AsInteger();
                    stock.Append();
                    stock.FieldByName(QStringLiteral("PID"))->SetAsInteger(system);
                    stock.FieldByName(QStringLiteral("W"))->SetAsInteger(700);
                    stock.FieldByName(QStringLiteral("H"))->SetAsInteger(1500);
                    stock.FieldByName(QStringLiteral("Q"))->SetAsInteger(1);
                    stock.Post();
                    // The test gives the row no ID of its own; it is read back from the dataset
                    // once the row is posted, because the stock message names the window by that
                    // ID.
                    stockOfSystem[system] = stock.FieldByName(QStringLiteral("ID"))->AsInteger();
                }
                picker->ButtonCancel->click();
            });
            RunServiceCommand("OstConstructionsA");
            // Two systems are needed for the later check to mean anything: with one there would be
            // no wrong window to offer. A size of 0 here would mean that the picker's handler did
            // not run. Like the other ASSERT lines inside these lambdas, a failure leaves the
            // lambda and not the whole test.
            ASSERT_EQ(stockOfSystem.size(), 2) << "the starter catalogue has two profile systems";
        }
        {
            SCOPED_TRACE("a new order; its window calculated: the panel's Итог with the matrix's sizes "
                         "700-1000 and 1500-1700 and the order's note 2*2, Ctrl+D");
            window->PageControl1->setCurrentWidget(window->OTab);
            NamedAction(*window, "NewOfferA")->trigger();
            // Drops what was said while the stock was filled, so that the search for the stock
            // message sees the texts from this order's calculation on.
            messages.Texts.clear();
            WhenModalShows<TForm1>([](TForm1 *designer) {
                DrawWindowWithImpostAndSash(*designer);
                // The callback fills in the panel as part of CalculateAndAdd, inside the
                // designer's own handler. Both windows are therefore open and nested while it
                // runs.
                CalculateAndAdd(*designer, [](TCtrl &panel) {
                    auto *pages = Named<QTabWidget>(panel, "PageControl");
                    // The page is brought to the front first, so that the fields are on the shown
                    // page when the text is typed into them.
                    pages->setCurrentWidget(Named<QWidget>(panel, "TabSheet7"));
                    Type(Named<QLineEdit>(panel, "Edit1"), QStringLiteral("700-1000"));
                    Type(Named<QLineEdit>(panel, "Edit12"), QStringLiteral("1500-1700"));
                    // With the two ranges this asks for two widths and two heights. The steps are
                    // then just the ends of the ranges, 700 and 1000 by 1500 and 1700, which makes
                    // the four prices expected further down.
                    Type(Named<QLineEdit>(panel, "DBEdit7"), QStringLiteral("2*2"));
                });
                LeaveDesigner(*designer);
            });
            NamedAction(*window, "AddToOfferA")->trigger();
            ASSERT_EQ(PositionCount(), 1);
        }
        {
            SCOPED_TRACE("the calculation named the stock window of the position's system only");
            const int system = DM->constructions->FieldByName(QStringLiteral("PSID"))->AsInteger();
            // Without this check an unknown system would make value() below return 0, and the
            // comparison would fail with a misleading ID.
            ASSERT_TRUE(stockOfSystem.contains(system));
            const QString offered = QStringLiteral("На складе есть подходящая конструкция: ID ");
            QStringList found;
            // Looks for the IDs of both stock windows in each message and notes an ID once,
            // however often the message was repeated.
            for (const QString &text : std::as_const(messages.Texts))
                for (const int id : stockOfSystem)
                    if (text.contains(offered + QString::number(id)) && !found.contains(QString::number(id)))
                        found << QString::number(id);
            // Comparing the whole list covers both ways to go wrong: an empty list when nothing
            // was offered, and an additional or different ID when the other system's window was.
            EXPECT_EQ(found, QStringList{QString::number(stockOfSystem.value(system))})
                << messages.Texts.join(u'\n').toStdString();
        }
        {
            SCOPED_TRACE("Предложение: the matrix's widths are no condition printed for the customer");
            // The folder and the PDF in it disappear at the end of this block, so the text has to
            // be taken out of the file before that.
            const QTemporaryDir folder;
            const QString pdf = folder.filePath(QStringLiteral("offer_05.pdf"));
            ASSERT_TRUE(ExportShownReport([window] { window->BitBtnOffer->click(); }, pdf));
            const QString offer = PdfText(pdf);
            EXPECT_FALSE(offer.contains(QStringLiteral("700-1000"))) << offer.toStdString();
            EXPECT_TRUE(PrintsAmount(offer, OrderTotal())) << offer.toStdString();
        }
        // Size and price are joined into one string, so a single comparison after the matrix
        // covers the three columns. The query needs no condition, as the session has made one
        // position. It is read from the database file, not from the window's datasets.
        const QString stored =
            StoredValue(orders, QStringLiteral("select X || 'x' || Y || ' ' || ZSUMB from constructions")).toString();
        {
            SCOPED_TRACE("Выделить все, Сформировать матрицу цен, OK: the matrix's preview");
            // the user let go of Ctrl after Ctrl+D: the matrix calculates unseen
            QTest::keyRelease(window, Qt::Key_Control);
            NamedAction(*window, "SelectAllA")->trigger();
            messages.Answer = mrOk;
            QStringList matrix;
            // EveryModal serves and counts previews for as long as it is in scope. The count is
            // needed twice: to wait for the preview and to show that there was exactly one.
            const EveryModal<ReportPreviewForm> preview([&matrix](ReportPreviewForm *shown) {
                matrix = PreviewTexts(*shown);
                shown->accept();
            });
            NamedAction(*window, "MakePriceXYA")->trigger();
            // The preview may come after the trigger has returned, so events are served until it
            // has been handled. Reading matrix before that could find it still empty.
            ServeEventsUntil([&preview] { return preview.Count > 0; });
            ASSERT_EQ(preview.Count, 1) << messages.Texts.join(u'\n').toStdString();
            // Width and height headings have no two decimals and fall out here, which leaves the
            // prices in reading order with the width changing fastest.
            const QList<double> prices = Amounts(matrix);
            // 700 x 1500, 1000 x 1500, 700 x 1700, 1000 x 1700
            ASSERT_EQ(prices.size(), 4) << matrix.join(u'|').toStdString();
            EXPECT_GT(prices[0], 0);
            EXPECT_GT(prices[1], prices[0]);
            EXPECT_GT(prices[2], prices[0]);
            // The biggest window has to beat both middle ones. The two middle sizes, 1000 x 1500
            // and 700 x 1700, are not compared with each other, since each is larger in one
            // direction.
            EXPECT_GT(prices[3], std::max(prices[1], prices[2]));
        }
        // Working out the matrix tries other sizes on the same position; neither its size nor its
        // price in the database may change through that.
        EXPECT_EQ(StoredValue(orders, QStringLiteral("select X || 'x' || Y || ' ' || ZSUMB from constructions")).toString(),
                  stored);
    });
}

// A new user's company details, the order's window with its drawing and
// glass units from the designer, and the order prepared as a batch whose
// profile request prints the job's profiles under those details; the
// request's report reads the glass search tolerance the user last set.
TEST(UserRoad, ABatchProfileRequestPrintsTheJobsProfilesWithTheCompanysDetails)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    // The reports are searched for this text as a whole list entry, so it has to come out as one
    // text object, letter for letter.
    const QString company = QStringLiteral("ООО «Окна Севера», ИНН 7701234567");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        {
            SCOPED_TRACE("Сервис -> Настройки: the company's details, OK");
            WhenModalShows<Tsettingsf>([&company](Tsettingsf *settings) {
                auto *details = Named<QPlainTextEdit>(*settings, "Memo2");
                details->setFocus();
                // Selecting the old contents first makes the typed text replace them instead of
                // being added to them.
                details->selectAll();
                TypeText(details, company);
                Named<QPushButton>(*settings, "OKButton")->click();
            });
            RunServiceCommand("SettingsA");
        }
        {
            SCOPED_TRACE("Сервис -> Готовые стеклопакеты: delta 7 (the setting starts at 5); Отмена");
            WhenModalShows<TDictFrm>([](TDictFrm *picker) {
                // The value must differ from the initial 5: the report's variable is later
                // expected to be 7, which a default left in place could not satisfy. It is set on
                // TempF, so cancelling the picker does not take it back.
                TempF->SpinEdit5->setValue(7);
                picker->ButtonCancel->click();
            });
            RunServiceCommand("OstpanesA");
        }
        {
            SCOPED_TRACE("a new order's window, calculated and added; the designer's Чертёж and Стеклопакеты");
            window->PageControl1->setCurrentWidget(window->OTab);
            NamedAction(*window, "NewOfferA")->trigger();
            QStringList glass;
            int drawings = 0;
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                DrawWindowWithImpostAndSash(*designer);
                CalculateAndAdd(*designer);
                // Each preview's handler is registered right before the click that opens it, and
                // accepting the preview lets the click return. The drawing is thus finished before
                // the handler for the glass units is set up.
                WhenModalShows<ReportPreviewForm>([&drawings](ReportPreviewForm *preview) {
                    drawings = PreviewPictures(*preview);
                    SaveScreenshot(*preview, QStringLiteral("designer_drawing_report.png"));
                    preview->accept();
                });
                designer->BitBtnDrawing->click();
                WhenModalShows<ReportPreviewForm>([&glass](ReportPreviewForm *preview) {
                    glass = PreviewTexts(*preview);
                    SaveScreenshot(*preview, QStringLiteral("designer_panes_report.png"));
                    preview->accept();
                });
                designer->BitBtnPanes->click();
                LeaveDesigner(*designer);
            });
            NamedAction(*window, "AddToOfferA")->trigger();
            ASSERT_EQ(PositionCount(), 1);
            EXPECT_EQ(drawings, 1) << messages.Texts.join(u'\n').toStdString();
            // the fixed field and the sash each hold a glass unit
            const QStringList formulas = glass.filter(QRegularExpression(QStringLiteral("^\\d+-\\d+-\\d+")));
            // The pattern is tied to the start of the text alone, so a formula such as 4-16-4
            // counts even with something written after it.
            EXPECT_EQ(formulas.size(), 2) << glass.join(u'|').toStdString();
            EXPECT_TRUE(glass.contains(company)) << glass.join(u'|').toStdString();
        }
        NamedAction(*window, "SelectAllA")->trigger();
        {
            SCOPED_TRACE("Оптимизировать выделенные заказы, Обработать, Оптимизация without reports, Заявка на профиль "
                         "(also in German)");
            QStringList request;
            QStringList requestDe;
            QString titleDe;
            QStringList profiles;
            WhenModalShows<TAddToManf>([&](TAddToManf *batch) {
                // The same button drives two steps: this first click processes the orders, the
                // second one below runs the optimisation. The profile rows are read in between.
                batch->MakeBTN->click();
                // The rows are found by object name, ProfName and four digits, and the ticked ones
                // give the names that the printed request must contain.
                for (QCheckBox *row : batch->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^ProfName\\d{4}$"))))
                    if (row->isChecked())
                        profiles << row->text();
                batch->CheckBoxDR->setChecked(true);
                batch->MakeBTN->click();
                WhenModalShows<ReportPreviewForm>([&request](ReportPreviewForm *preview) {
                    request = PreviewTexts(*preview);
                    SaveScreenshot(*preview, QStringLiteral("batch_profile_request.png"));
                    preview->accept();
                });
                batch->BitBtn5->click();
                const QString language = CurrentLanguage();
                SetCurrentLanguage(QStringLiteral("de"));
                // The guard puts the language back however the handler is left. It acts at the end
                // of the handler, so the second request and everything after it here run in
                // German.
                const auto back = qScopeGuard([&language] { SetCurrentLanguage(language); });
                // The title has to be translated while German is current; after the guard has run,
                // the same call would answer in the earlier language.
                titleDe = TranslateText(QStringLiteral("{Заявка на профиль}"));
                WhenModalShows<ReportPreviewForm>([&requestDe](ReportPreviewForm *preview) {
                    requestDe = PreviewTexts(*preview);
                    SaveScreenshot(*preview, QStringLiteral("batch_profile_request_de.png"));
                    preview->accept();
                });
                batch->BitBtn5->click();
                Report &printed = ReportsF->Legacy().Component(QStringLiteral("ProfReq"));
                // Read after the second printing, so it is the value the German request ran with.
                EXPECT_EQ(printed.ScriptVariable(QStringLiteral("PANESDELTA")).toInt(), 7);
                // Closes the batch window, which lets the MoveToManA trigger return and the
                // collected texts be checked.
                batch->done(QDialog::Rejected);
            });
            NamedAction(*window, "MoveToManA")->trigger();
            // An empty list would let the loops below pass without checking a single profile.
            ASSERT_FALSE(profiles.isEmpty());
            EXPECT_TRUE(request.contains(QStringLiteral("Заявка на профиль"))) << request.join(u'|').toStdString();
            EXPECT_TRUE(request.contains(company)) << request.join(u'|').toStdString();
            for (const QString &profile : std::as_const(profiles))
                EXPECT_TRUE(request.contains(profile)) << profile.toStdString();
            // each profile with the metres it needs and, after them, the bars the
            // optimisation cut for it, whose metres cover that need
            EXPECT_GE(Amounts(request).size(), 2 * profiles.size()) << request.join(u'|').toStdString();
            for (const QString &profile : std::as_const(profiles)) {
                // The request is a flat list of cells, so a profile's figures are found by their
                // distance from its name: 1 on is the needed length, 4 on the number of bars, 5 on
                // the metres cut. A changed column order in the report means changing these
                // offsets.
                const qsizetype at = request.indexOf(profile);
                ASSERT_GE(at, 0) << profile.toStdString();
                // value() gives an empty text beyond the end of the list, so a cell that is
                // missing or is no amount yields no number and fails the size check below instead
                // of being read out of range.
                const QList<double> needed = Amounts({request.value(at + 1)});
                const QList<double> cutMetres = Amounts({request.value(at + 5)});
                ASSERT_EQ(needed.size(), 1) << request.join(u'|').toStdString();
                ASSERT_EQ(cutMetres.size(), 1) << request.join(u'|').toStdString();
                EXPECT_GE(request.value(at + 4).toInt(), 1) << request.join(u'|').toStdString();
                EXPECT_GE(cutMetres.first(), needed.first()) << profile.toStdString();
            }
            EXPECT_TRUE(requestDe.contains(titleDe)) << requestDe.join(u'|').toStdString();
            // If the translation were missing and the Russian title came back, the check above
            // would pass on an untranslated report; this line rules that out.
            EXPECT_NE(titleDe, QStringLiteral("Заявка на профиль"));
        }
    });
}

// From an empty data folder: an order with a window, and on each of the five
// batch levels a new batch named by the user, the order put into it from the
// free orders, the batch's orders optimised and the profile request printed.
TEST(UserRoad, ABatchIsMadeFilledOptimisedAndPrintedOnEveryLevel)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        AddWindowWithImpostAndSash(*window);
        // The ID is kept because DM->offers is filtered and moved on each level; the order is
        // found again by it, both in the dataset and in the SQL.
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        window->PageControl1->setCurrentWidget(window->PartsTab);
        for (int level = 1; level <= BatchLevelCount; ++level) {
            SCOPED_TRACE(level);
            const QString name = QStringLiteral("Партия %1").arg(level);
            const QString table = BatchLevelTable(level);
            // Levels count from 1 and the combo box from 0, so level 1 is index 0. Setting the
            // index from code does not emit activated, which Qt sends for a user's choice, so the
            // signal is emitted by hand.
            window->ComboBoxParts->setCurrentIndex(level - 1);
            Q_EMIT window->ComboBoxParts->activated(level - 1);
            {
                SCOPED_TRACE("Новая партия, named");
                // Stands in for the user at the name prompt: it fills in the batch's name and
                // returns true, as OK would.
                const auto previous = SetInputQueryHandler([&name](const QString &, const QString &, QString &Value) {
                    Value = name;
                    return true;
                });
                // Puts the earlier handler back at the end of the block, also when the ASSERT
                // below leaves early, so the handler does not outlive the name it refers to.
                const auto restore = qScopeGuard([previous] { SetInputQueryHandler(previous); });
                auto *button = Named<QPushButton>(*window, "BtnNewPartA");
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                EXPECT_FALSE(button->toolTip().isEmpty());
                button->click();
            }
            // A query without a row turns into 0 here, so the check for a positive ID is what
            // tells that the batch was stored in this level's table.
            const int batch =
                StoredValue(orders, QStringLiteral("select id from %1 where name = '%2'").arg(table, name)).toInt();
            ASSERT_GT(batch, 0) << messages.Texts.join(u'\n').toStdString();
            // The new batch must also be the current row.
            EXPECT_EQ(DM->parts->FieldByName(QStringLiteral("NAME"))->AsString(), name);
            {
                SCOPED_TRACE("Свободные: the order selected, Добавить заказы в партию");
                window->RB_Free->click();
                // The order has to be among the free ones again on each level, although earlier
                // levels have already put it into their batches: every level keeps its batch in a
                // field of its own.
                ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), order));
                // Locate moves the dataset's current row; marking the row as selected in the grid
                // is a separate step.
                window->cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
                Named<QPushButton>(*window, "BtnAddToPartA")->click();
                EXPECT_EQ(StoredValue(orders, QStringLiteral("select %1 from offers where id = %2")
                                                  .arg(BatchLevelField(level, QStringLiteral("ID")))
                                                  .arg(order))
                              .toInt(),
                          batch);
            }
            window->RB_Part->click();
            // With a single order in the batch, the SelectAllA that follows takes just the order
            // added above.
            ASSERT_EQ(DM->offers->RecordCount(), 1);
            NamedAction(*window, "SelectAllA")->trigger();
            {
                SCOPED_TRACE("Оптимизировать выделенные заказы: Обработать, Оптимизация, Заявка на профиль");
                QString shownBatch;
                QStringList request;
                WhenModalShows<TAddToManf>([&](TAddToManf *batchWindow) {
                    shownBatch = batchWindow->Panel6->text();
                    batchWindow->MakeBTN->click();
                    batchWindow->CheckBoxDR->setChecked(true);
                    batchWindow->MakeBTN->click();
                    WhenModalShows<ReportPreviewForm>([&request](ReportPreviewForm *preview) {
                        request = PreviewTexts(*preview);
                        preview->accept();
                    });
                    batchWindow->BitBtn5->click();
                    batchWindow->done(QDialog::Rejected);
                });
                NamedAction(*window, "MoveToManA")->trigger();
                EXPECT_TRUE(shownBatch.contains(name)) << shownBatch.toStdString();
                EXPECT_TRUE(request.contains(QStringLiteral("Заявка на профиль"))) << request.join(u'|').toStdString();
                // One profile row already brings two amounts, the needed metres and the cut ones,
                // so fewer would mean a request without any profile.
                EXPECT_GE(Amounts(request).size(), 2) << request.join(u'|').toStdString();
            }
        }
    });
    // Runs after the walk even if an ASSERT ended the lambda early. The messages are not cleared
    // in this test, so an error on any level reached is still in the list.
    EXPECT_TRUE(messages.Texts.filter(QStringLiteral("Ошибка")).isEmpty()) << messages.Texts.join(u'\n').toStdString();
}
