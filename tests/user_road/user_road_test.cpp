// The road a user walks on the real session: a fresh data folder with the
// starter catalogue that the first start installs, the login, the orders
// window and every window after it as the program shows them, driven by
// their actions and buttons.

#include "user_road_support.h"

#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "data/maintenance/writer_threads.h"
#include "designer/ui/vbm1.h"
#include "editor/query_size_f.h"
#include "editor/set_bar_properties_f.h"
#include "editor/zk_image_control_f.h"
#include "editor/zk_image_widget.h"
#include "foundation/ui/dict_u.h"
#include "offers/ui/cuts_panel.h"
#include "offers/ui/view_offers_f.h"
#include "common/widget_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_preview.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/add_recyclers_f.h"
#include "production/ui/add_to_man_f.h"
#include "shell/login_f.h"
#include "shell/temp_f.h"
#include "shell/session_setup.h"

#include <QAction>
#include <QDate>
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
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// The road of issue 99, step by step as a user walks it; each step names the
// keys and clicks that stand for the user's.
TEST(UserRoad, FromANewOrderToItsOfferFileInASecondDataFolder)
{
    // Declared outside both scopes below, so the offer file written from the first data folder
    // still exists when the second login loads it. QTemporaryDir deletes the folder with both
    // files when the test ends.
    QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("offer.pdf"));
    const QString offerFile = files.filePath(QStringLiteral("order.bxo"));
    // The program's dialogs, as its start installs them.
    InstallUiHandlers();
    // The total and the number leave the first scope through these two variables. The second scope
    // compares the loaded order with them, when the first login and its orders window are already
    // gone.
    double orderTotal = 0;
    QString orderNo;
    {
        // The login lives in a scope of its own, so it is destroyed before the second one is built
        // further down; the two never exist side by side.
        FirstStartLogin login;
        ASSERT_TRUE(login.Prepared);
        // Yes is the answer this walk needs twice: to the question whether to add the position and
        // to the one whether to save the changes. Both questions are looked up in the log
        // afterwards.
        MessageLog messages(mrYes);
        WalkOrdersWindow(login, [&](TViewOffersF *orders) {
            {
                SCOPED_TRACE("new order: the tab Заказы, Заказ -> Новый (Ctrl+N)");
                orders->PageControl1->setCurrentWidget(orders->OTab);
                // Counted just before the action, so the check is on the difference and does not
                // depend on how many orders the list held.
                const int before = DM->offers->RecordCount();
                NamedAction(*orders, "NewOfferA")->trigger();
                // A failed ASSERT returns from the lambda it stands in, not from the whole test.
                // The code after WalkOrdersWindow still runs, so whatever it needs has to be
                // checked again there.
                ASSERT_EQ(DM->offers->RecordCount(), before + 1);
                // Read from the data set's current record, so this relies on the new order being
                // the current one after the action.
                orderNo = DM->offers->FieldByName(QStringLiteral("No"))->AsString();
                EXPECT_FALSE(orderNo.isEmpty());
            }
            // Both prices outlive the block that sets them: priceAfter is the unit price that the
            // reopened position with quantity 2 is measured against.
            double priceBefore = 0;
            double priceAfter = 0;
            {
                SCOPED_TRACE("new position: Заказ -> Добавить позиции (Ctrl+D)");
                // Stays false if the designer never opens. Without such a flag the checks inside
                // the handler would simply not run and nothing would fail.
                bool designerShown = false;
                // Has to be registered before the action that opens the designer: the modal window
                // keeps trigger() from returning until it is closed, and the handler is what
                // closes it.
                WhenModalShows<TForm1>([&](TForm1 *designer) {
                    designerShown = true;
                    DrawWindowWithImpostAndSash(*designer);
                    {
                        SCOPED_TRACE("calculate: Расчет; the panel: price, 10 % discount, price, Ctrl+R, Ctrl+D");
                        bool panelShown = false;
                        // The callback does the price part of the step: price, discount, Ctrl+R,
                        // price again. It gives two readings from one panel, so the discount is
                        // the one thing that changes between them.
                        CalculateAndAdd(*designer, [&](TCtrl &panel) {
                            panelShown = true;
                            Named<QToolButton>(panel, "ButtonPrice0")->click();
                            priceBefore = ShownPrice(messages.Texts);
                            // The order matters: the discount is typed, Ctrl+R follows, and only
                            // then is the price asked for again. The log is not cleared in
                            // between, so the second reading has to come from the later message.
                            Type(Named<QLineEdit>(panel, "RR1"), QStringLiteral("10"));
                            QTest::keyClick(&panel, Qt::Key_R, Qt::ControlModifier);
                            Named<QToolButton>(panel, "ButtonPrice0")->click();
                            priceAfter = ShownPrice(messages.Texts);
                        });
                        EXPECT_TRUE(panelShown);
                    }
                    LeaveDesigner(*designer);
                });
                NamedAction(*orders, "AddToOfferA")->trigger();
                ASSERT_TRUE(designerShown);
                // Needed beside the next check, which two zero prices would also satisfy, since 0
                // equals 0.9 * 0.
                EXPECT_GT(priceBefore, 0);
                // Ten per cent off leaves nine tenths: a first price of 1000 has to become 900,
                // give or take 0.01.
                EXPECT_NEAR(priceAfter, 0.9 * priceBefore, 0.01);
                EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Добавить изделие в заказ?")));
                ASSERT_EQ(PositionCount(), 1);
                // The order holds one position, not yet given a quantity of its own, so its total
                // has to equal the discounted price of the panel.
                EXPECT_NEAR(OrderTotal(), priceAfter, 0.01);
            }
            {
                SCOPED_TRACE("reopen: Конструкции -> Редактировать (Enter on the position), quantity 2, "
                             "Выход in the panel, Выход in the designer, Да to save");
                // Emptied so that the question about saving, looked up after this step, can only
                // have been asked during it.
                messages.Texts.clear();
                bool panelShown = false;
                // Reopening a position brings up the panel as well as the designer, so both
                // handlers are registered before the one action that opens them.
                WhenModalShows<TCtrl>([&](TCtrl *panel) {
                    panelShown = true;
                    Type(Named<QSpinBox>(*panel, "SpinEditQty"), QStringLiteral("2"));
                    Named<QPushButton>(*panel, "BitBtnExit")->click();
                });
                WhenModalShows<TForm1>([&](TForm1 *designer) {
                    // qWaitFor keeps the event loop running, so the panel's handler can do its
                    // work while this one waits, for at most 60 seconds. Leaving the designer
                    // earlier would end the step before the quantity is changed.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return panelShown; }, 60000));
                    LeaveDesigner(*designer);
                });
                NamedAction(*orders, "EditModelA")->trigger();
                EXPECT_TRUE(panelShown);
                EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Сохранить изменения в заказе?")))
                    << messages.Texts.join(QLatin1Char('\n')).toStdString();
                // Saving an edited position has to replace it; a count of 2 would mean that the
                // edit was stored as a further position.
                EXPECT_EQ(PositionCount(), 1);
                EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("QQ"))->AsInteger(), 2);
                // The tolerance grows with the quantity: 0.01 of rounding in the unit price counts
                // twice. A unit price of 900 must give 1800, within 0.02.
                EXPECT_NEAR(OrderTotal(), 2 * priceAfter, 0.02);
            }
            // Taken after the quantity change, so it is the final total, the one that the PDF has
            // to print and the loaded order has to show.
            orderTotal = OrderTotal();
            {
                SCOPED_TRACE("the offer: Предложение, Экспорт -> Документ PDF in the preview");
                EXPECT_TRUE(ExportShownReport([orders] { orders->BitBtnOffer->click(); }, pdf));
                const QString text = PdfText(pdf);
                EXPECT_TRUE(PrintsAmount(text, orderTotal)) << orderTotal << '\n' << text.toStdString();
                // The text check above says nothing about drawings, so pictures are counted
                // separately. At least one is asked for; further pictures on the pages do no harm.
                EXPECT_GE(PdfPictureCount(pdf), 1) << "no sketch of the position";
            }
            {
                SCOPED_TRACE("the offer file: the order marked (Выделить все), Заказ -> Сохранить (Ctrl+S)");
                // Saving works on marked orders, so the mark comes first. The path is then set up
                // before the action, because the file dialog opens while the action runs.
                NamedAction(*orders, "SelectAllA")->trigger();
                PickInFileDialog(offerFile);
                NamedAction(*orders, "SaveOffersA")->trigger();
                EXPECT_TRUE(QFileInfo::exists(offerFile));
            }
        });
    }
    // Repeated outside the walk, where a failure ends the test: the check inside cannot do that,
    // and the second half makes no sense without the file.
    ASSERT_TRUE(QFileInfo::exists(offerFile)) << "no offer file to load";
    {
        SCOPED_TRACE("the offer file in a second data folder: Заказ -> Загрузить заказ (Ctrl+O)");
        FirstStartLogin login;
        ASSERT_TRUE(login.Prepared);
        MessageLog messages(mrYes);
        WalkOrdersWindow(login, [&](TViewOffersF *orders) {
            orders->PageControl1->setCurrentWidget(orders->OTab);
            PickInFileDialog(offerFile);
            // The loaded order's offer shows; the user closes it.
            const EveryModal<ReportPreviewForm> offer([](ReportPreviewForm *preview) { preview->accept(); });
            // The sender is no client of this office yet: the user keeps the file's client.
            const EveryModal<TDictFrm> client([](TDictFrm *picker) { picker->ButtonCancel->click(); });
            // Every answer is in place by now: the path for the file dialog and the two EveryModal
            // objects, which are named locals so that they live until this lambda ends, past all
            // the windows that the load brings up.
            NamedAction(*orders, "LoadOfferA")->trigger();
            // Exactly one order also shows that the second data folder started without the first
            // one's order.
            ASSERT_EQ(DM->offers->RecordCount(), 1);
            DM->offers->First();
            EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("No"))->AsString(), orderNo);
            EXPECT_NEAR(OrderTotal(), orderTotal, 0.01);
            EXPECT_EQ(PositionCount(), 1);
            // The position came with the file: its history starts as a new
            // position's, then the order's load.
            const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
            // Read from the database file by the order's id, so it tests what was stored. The
            // comparison is exact: another order of entries or a third entry fails. The
            // parentheses keep the comma in the braces from splitting the macro's arguments.
            EXPECT_EQ(ChangeActions(login.Folder() + QStringLiteral("BROFFERS.FDB"), order), (QList<int>{1, -1}));
        });
    }
}

// A new user's first order through production: the starter catalogue's
// profiles are cut from its bars for the order's real waste, which is added
// to the order, and the order goes through the batch window whose
// optimisation step stores its cut job; the job list prints the stored job's
// cut list, cut report, reinforcement work order and piece labels again.
TEST(UserRoad, ANewUsersOrderIsCutForItsRealWasteAndAsABatchJobWithItsCutList)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    // Path of the orders database, for reading stored values directly and not through the data
    // sets of DM.
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    WalkOrdersWindow(login, [&](TViewOffersF *window) {
        {
            SCOPED_TRACE("an order of one window with an impost and a sash, calculated and added");
            window->PageControl1->setCurrentWidget(window->OTab);
            NamedAction(*window, "NewOfferA")->trigger();
            AddTemplatePosition(*window);
            ASSERT_EQ(PositionCount(), 1);
        }
        // Read while the new order is the current record; the query on its position's sum below
        // needs the id.
        const int order = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
        // One mark serves both steps that follow, the real waste and the batch, which work on the
        // marked orders.
        NamedAction(*window, "SelectAllA")->trigger();
        {
            SCOPED_TRACE("real waste: Ctrl+L, the main button three times, OK to add; the order's offer shows");
            messages.Texts.clear();
            // The answer stays in force until it is set again, so the batch step below sets its
            // own.
            messages.Answer = mrOk;
            bool offerShown = false;
            const QString positionSum = QStringLiteral("select ZSUMB from constructions where pid = %1").arg(order);
            // The stored sum before the waste is added, kept as the base for the comparison at the
            // end of this step.
            const double sumBefore = StoredValue(orders, positionSum).toDouble();
            WhenModalShows<ReportPreviewForm>([&offerShown](ReportPreviewForm *preview) {
                offerShown = true;
                preview->accept();
            });
            int rows = 0;
            int toOffer = 0;
            WhenModalShows<TAddRecyclersF>([&](TAddRecyclersF *form) {
                DataSet &profiles = *form->recprofiles;
                // One button carries the whole sequence, its action changing with each step. The
                // first click fills the rows, which are counted at once; the second works out the
                // bars; the third adds the chosen rows to the order.
                form->BitBtn1->click();
                rows = profiles.RecordCount();
                form->BitBtn1->click();
                // Confirms that the second click brought the button to its adding step, so that
                // the third click does what this test means by it. The messages printed on failure
                // tell what held it up.
                EXPECT_EQ(form->BitBtn1->defaultAction(), form->AddSelectedToPosA)
                    << messages.Texts.join(u'\n').toStdString();
                for (profiles.First(); !profiles.Eof(); profiles.Next()) {
                    const QString name = profiles.FieldByName(QStringLiteral("NAME"))->AsString();
                    const double qty = profiles.FieldByName(QStringLiteral("Qty"))->AsFloat();
                    const double real = profiles.FieldByName(QStringLiteral("RealQtyTotal"))->AsFloat();
                    // whole bars of 6 m cover the row's pieces
                    EXPECT_GE(real, qty) << name.toStdString();
                    EXPECT_NEAR(std::fmod(real, 6.0), 0, 1e-9) << name.toStdString();
                    // The waste is a percentage of the needed length. For 4.5 m of pieces cut from
                    // one 6 m bar it is (6 / 4.5 - 1) * 100, about 33.3.
                    EXPECT_NEAR(profiles.FieldByName(QStringLiteral("RealRecPercent"))->AsFloat(),
                                (real / qty - 1) * 100, 1e-6)
                        << name.toStdString();
                    // Counts the rows that have something to add; the position must later hold
                    // exactly as many additions.
                    if (profiles.FieldByName(QStringLiteral("QtyToOffer"))->AsFloat() > 0)
                        ++toOffer;
                }
                form->BitBtn1->click();
                // The third click may have closed the window already. If it has not, the window is
                // closed here, since trigger() below cannot return while it is open.
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            // The shortcut is checked as a property and the action then triggered directly, so the
            // step does not depend on keyboard focus.
            ASSERT_EQ(window->AddRecyclersA->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
            window->AddRecyclersA->trigger();
            // frame, impost, sash, two beads and three reinforcements, all white
            EXPECT_EQ(rows, 8);
            // Keeps the later comparison of additions with toOffer from passing as 0 against 0.
            EXPECT_GT(toOffer, 0);
            EXPECT_TRUE(offerShown);
            EXPECT_TRUE(messages.Texts.contains(QStringLiteral("Добавить выделенные позиции в стоимость заказа?")))
                << messages.Texts.join(u'\n').toStdString();
            // std::as_const makes the loop use const iterators, which spares the shared Qt list a
            // needless deep copy.
            for (const QString &text : std::as_const(messages.Texts))
                EXPECT_FALSE(text.contains(QStringLiteral("Необъявленная"))) << text.toStdString();
            // Stands ahead of the checks on the recalculated position, which need its new rows and
            // its new sum to be in place.
            WaitForPThreads();
            // the position was recalculated with an addition a row and saved dearer
            int additions = 0;
            // An addition is recognised by a KID of -1. If five profile rows had a quantity for
            // the offer, this loop has to count five.
            for (DM->curkompl->First(); !DM->curkompl->Eof(); DM->curkompl->Next())
                additions += DM->curkompl->FieldByName(QStringLiteral("KID"))->AsInteger() == -1 ? 1 : 0;
            EXPECT_EQ(additions, toOffer);
            // The margin of 1 keeps a mere rounding difference from passing as the price of the
            // added waste.
            EXPECT_GT(StoredValue(orders, positionSum).toDouble(), sumBefore + 1);
        }
        {
            SCOPED_TRACE("the batch: Оптимизировать выделенные заказы, Обработать, Оптимизация; the job's reports");
            messages.Texts.clear();
            // a report that failed would ask to try again: Cancel
            messages.Answer = mrCancel;
            int jobs = 0;
            // EveryModal and not WhenModalShows, because the job may bring up several previews and
            // each has to be closed for the work to go on.
            const EveryModal<ReportPreviewForm> reports([](ReportPreviewForm *preview) { preview->accept(); });
            WhenModalShows<TAddToManf>([&jobs](TAddToManf *batch) {
                // The same button is pressed twice: the first click forms the jobs, which are
                // counted before the second one optimises them. Closing with Rejected afterwards
                // does not undo the stored job, as the count in BRCUTS.FDB shows.
                batch->MakeBTN->click();
                jobs = int(batch->Jobs().size());
                batch->MakeBTN->click();
                batch->done(QDialog::Rejected);
            });
            NamedAction(*window, "MoveToManA")->trigger();
            EXPECT_EQ(jobs, 1);
            // the starter catalogue plans no waste: every bar's waste is over the plan
            ASSERT_EQ(messages.Texts.size(), 1) << messages.Texts.join(u'\n').toStdString();
            // Only the beginning is compared, as the message goes on with details of the bars. The
            // size is asserted first because first() must not be called on an empty list.
            EXPECT_TRUE(messages.Texts.first().startsWith(QStringLiteral("Оптимизация раскроя завершена.")))
                << messages.Texts.first().toStdString();
            EXPECT_EQ(StoredValue(login.Folder() + QStringLiteral("BRCUTS.FDB"), QStringLiteral("select count(*) from cuts"))
                          .toInt(),
                      1);
        }
        {
            SCOPED_TRACE("the stored job: Оптимизации, Сформировать отчеты with no report ticked");
            messages.Texts.clear();
            // each preview's texts; the first, the job's cut list, is kept as a picture
            QList<QStringList> previews;
            // Each preview adds a list of its own, so the order of printing is kept. The reference
            // from emplace_back is used only within this call, before another append could move
            // the elements.
            const EveryModal<ReportPreviewForm> reports([&previews](ReportPreviewForm *preview) {
                QStringList &texts = previews.emplace_back();
                // A preview without pages leaves its list empty but still takes its place, so
                // previews.first() remains the first one shown.
                if (const PreparedReport *pages = preview->Preview->Pages())
                    for (const PreparedPage &page : pages->Pages())
                        for (const PreparedObject &object : page.Objects)
                            texts << object.Text;
                if (previews.size() == 1)
                    SaveScreenshot(*preview, QStringLiteral("new_user_report39.png"));
                preview->reject();
            });
            WhenModalShows<TDictFrm>([](TDictFrm *list) {
                // The panel belongs to TempF and not to the list window, so the next check makes
                // sure that it sits inside the window that was opened.
                CutJobsPanel *panel = TempF->PanelCuts;
                ASSERT_TRUE(list->isAncestorOf(panel));
                // Triggering a disabled action does nothing in Qt, so without this check a
                // disabled command would show up only as missing previews.
                ASSERT_TRUE(panel->CutsRunReportsA->isEnabled());
                panel->CutsRunReportsA->trigger();
                list->ButtonCancel->click();
            });
            window->CutsA->trigger();
            EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(u'\n').toStdString();
            ASSERT_FALSE(previews.isEmpty());
            const QStringList &cutList = previews.first();
            EXPECT_TRUE(cutList.contains(QStringLiteral("Задание: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))
                << cutList.join(u'|').toStdString();
            // each of the 8 profiles fits one bar; the waste added to the order is no piece to cut
            const qsizetype total = cutList.indexOf(QStringLiteral("Хлыстов:"));
            ASSERT_GE(total, 0) << cutList.join(u'|').toStdString();
            EXPECT_EQ(cutList.value(total + 1), QStringLiteral("8")) << cutList.join(u'|').toStdString();
            // the frame of 700 x 1500 with its weld allowances, from one bar
            EXPECT_TRUE(cutList.contains(QStringLiteral("1506, 1506, 706, 706"))) << cutList.join(u'|').toStdString();
            // the job's cut report, reinforcement work order and piece labels print with it
            const auto printed = [&previews](const QString &Text) {
                // Returns the texts of the first preview that has Text as a complete entry. If
                // there is none, the list is empty, indexOf() on it gives -1 and the assertion on
                // the label fails.
                for (const QStringList &texts : std::as_const(previews))
                    if (texts.contains(Text))
                        return texts;
                return QStringList();
            };
            const QStringList cutReport = printed(QStringLiteral("Отчет о порезке"));
            const qsizetype bars = cutReport.indexOf(QStringLiteral("Итого:"));
            ASSERT_GE(bars, 0) << cutReport.join(u'|').toStdString();
            // The cut report has to name the same 8 bars as the cut list, as both describe one
            // stored job.
            EXPECT_EQ(cutReport.value(bars + 1), QStringLiteral("8")) << cutReport.join(u'|').toStdString();
            const QStringList reinforcement = printed(QStringLiteral("Наряд на армирование"));
            // filter() also finds the name inside a longer text, whereas contains() on the list
            // wants a whole entry.
            EXPECT_FALSE(reinforcement.filter(QStringLiteral("Армирование рамы 1,5 мм")).isEmpty())
                << reinforcement.join(u'|').toStdString();
            // The label of the frame's long side: 1500 mm and the 6 mm of weld allowance give
            // 1506, the length in the cut list.
            EXPECT_FALSE(printed(QStringLiteral("1506 мм")).isEmpty());
        }
    });
}
