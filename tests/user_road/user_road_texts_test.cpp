// The road of a new user on the real session, second pass: the barcode
// station and the commands that used to fail or say nothing, and the main
// windows in German.

#include "user_road_support.h"

#include "catalogue/ui/config_f.h"
#include "common/widget_support.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "designer/ui/vbm1.h"
#include "editor/set_bar_properties_f.h"
#include "editor/zk_image_control_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/ui/view_offers_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/ui/ctrl_f.h"
#include "production/ui/draft_preview_f.h"
#include "shell/login_f.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Matches one character of the Unicode block U+0400 to U+04FF, which is enough to call a text
// Russian here. The expression is built on the first call and then shared by all callers through
// the reference.
const QRegularExpression &Cyrillic()
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return cyrillic;
}

// The texts of Window's visible widgets a user reads as the program's own
// (titles, labels, buttons, tabs, headers, menus) that hold Cyrillic letters,
// each as "object: text".
QStringList CyrillicTexts(QWidget &Window)
{
    QStringList found;
    // Keeps a text only if it holds a Cyrillic letter. The owner's object name goes in front, so
    // that a failure leads to the widget; a nameless owner leaves just the colon.
    const auto check = [&found](const QObject *Owner, const QString &Text) {
        if (Text.contains(Cyrillic()))
            found << Owner->objectName() + QStringLiteral(": ") + Text;
    };
    // Checked on its own because findChildren() returns the descendants and not the window itself.
    check(&Window, Window.windowTitle());
    QList<QWidget *> widgets = Window.findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        // isVisibleTo() asks whether the widget would show with its window. It leaves out the
        // pages of a tab widget that are not current, so a page has to be selected before its
        // texts are checked. Closed menus would drop out here too; they get a pass of their own
        // below.
        if (!widget->isVisibleTo(&Window))
            continue;
        // Each widget is handled by the first type that fits. Tab titles are checked for all tabs,
        // also those whose page is hidden; headers need a model and skip hidden sections, and are
        // reported under the table's name. Contents of edit fields, combo boxes and table cells
        // are not looked at, as they are data.
        if (auto *label = qobject_cast<QLabel *>(widget))
            check(label, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            check(button, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            check(group, group->title());
        else if (auto *tabs = qobject_cast<QTabWidget *>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                check(tabs, tabs->tabText(i));
        else if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    check(header->parentWidget(), header->model()->headerData(i, header->orientation()).toString());
    }
    // Menus of database rows (order types, colour marks) have unnamed entries.
    for (QMenu *menu : Window.findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (action->isVisible() && !action->objectName().isEmpty())
                check(action, action->text());
    return found;
}

// Fails without stopping the test, so one run reports every window it gets to. The message gives
// the window's name and one line for each Russian text found.
void ExpectNoCyrillic(QWidget &Window)
{
    const QStringList found = CyrillicTexts(Window);
    EXPECT_TRUE(found.isEmpty()) << Window.objectName().toStdString() << ":\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The first user's road past the commands that stopped it: a template without
// cells and Esc on an armed division say what they did, the barcode station
// records a scan of the new position, the price matrix of an order without
// sizes is refused in words, the route without a browser says so, and the
// payments know the catalogue's currencies, and the catalogue's rates table
// is no sliver of its page.
TEST(UserRoadTexts, TheStarterUsersStationMatrixRouteAndCurrencies)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const QString orders = login.Folder() + QStringLiteral("BROFFERS.FDB");
    // Only registered here. The whole walk runs later, inside ConnectA->trigger() at the end of
    // the test, when the orders window shows.
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        // Closes the orders window on every way out of the lambda, also when an ASSERT returns
        // early. Otherwise the modal window would stay open and the trigger at the end would never
        // return.
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        // Registered ahead of AddToOfferA further down, which opens the designer and returns once
        // it is closed.
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            TZkImageControlF &editor = designer->ZkImageControlF();
            {
                SCOPED_TRACE("Создать конструкцию по шаблону with no cell typed");
                // With the log emptied, the size check means that this click gave exactly one
                // message. The step comes before the drawing, while no cell has been typed yet.
                messages.Texts.clear();
                editor.BitBtnGenModel->click();
                ASSERT_EQ(messages.Texts.size(), 1);
                EXPECT_TRUE(messages.Texts.first().startsWith(QStringLiteral("В шаблоне нет ни одной заданной ячейки")))
                    << messages.Texts.first().toStdString();
            }
            DrawWindowWithImpostAndSash(*designer);
            {
                SCOPED_TRACE("tab Импост, Горизонтальное деление на 2 части, Esc, a click in the left field");
                TZkImage &model = *designer->Logic().DesignerModel();
                ClickTab(editor, editor.findChild<QWidget *>(QStringLiteral("TabSheetL1")));
                // Confirms the profile dialog if choosing the division brings it up. It is a named
                // local, so it stays in force until this block ends.
                const EveryModal<TSetBarPropertiesF> profile([](TSetBarPropertiesF *dialog) { dialog->BitBtnOk->click(); });
                editor.Action(QStringLiteral("HorDev1"))->trigger();
                // Makes sure that the division really is armed; if it were not, the check after
                // Esc would pass without having tested anything.
                ASSERT_TRUE(model.SetupLines());
                QTest::keyClick(editor.Img, Qt::Key_Escape);
                EXPECT_FALSE(model.SetupLines());
                // Esc closes a Qt dialog by default, so the key has to be used up by the drawing
                // to cancel the division alone.
                EXPECT_TRUE(designer->isVisible()) << "Esc closed the designer";
                ClickDrawing(*designer, 200, 300);
                // The one line is the impost drawn before. A division still armed would take the
                // click and make it two.
                EXPECT_EQ(FindItem(model.LevelItem(1), mn::Lines)->Count(), 1);
            }
            // Registered before the calculation button is clicked, because that click returns only
            // after the panel has closed. The designer is left afterwards.
            WhenModalShows<TCtrl>([](TCtrl *panel) {
                AddToOrder(*panel);
            });
            designer->BitBtnCalc->click();
            LeaveDesigner(*designer);
        });
        NamedAction(*window, "AddToOfferA")->trigger();
        ASSERT_EQ(PositionCount(), 1);
        // The id of the new position, read from the current record; the scan and the query on its
        // history below both use it.
        const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        {
            SCOPED_TRACE("Производство -> the barcode station, the frame's code, Показать");
            TDraftPreviewF *station = ScanFrameCode(*window, position);
            ASSERT_NE(station, nullptr);
            // Set up after the null check, since the guard uses the pointer. It closes the station
            // however this block ends.
            const auto close = qScopeGuard([station] { station->close(); });
            SaveScreenshot(*station, QStringLiteral("user_road_station.png"));
            EXPECT_FALSE(station->MemoError->toPlainText().contains(QStringLiteral("участок")))
                << station->MemoError->toPlainText().toStdString();
            // Read from the orders database: the scan has to leave exactly one history row for
            // this position, neither none nor two.
            EXPECT_EQ(StoredValue(orders, QStringLiteral("select count(*) from nhistory where cid = %1").arg(position))
                          .toInt(),
                      1);
        }
        NamedAction(*window, "SelectAllA")->trigger();
        {
            SCOPED_TRACE("Заказ -> Сформировать матрицу цен, OK: the order names no sizes");
            messages.Texts.clear();
            // The question has to be answered with OK for the command to go on to its refusal; Yes
            // was in force until here.
            messages.Answer = mrOk;
            NamedAction(*window, "MakePriceXYA")->trigger();
            // The whole log is compared, so the question has to come first, the refusal second and
            // nothing else after them. The outer parentheses keep the commas in the braces from
            // splitting the macro's arguments.
            EXPECT_EQ(messages.Texts, (QStringList{QStringLiteral("Сформировать матрицу цен?"),
                                                   QStringLiteral("На основе данного заказа невозможно сформировать матрицу цен!\n"
                                                                  "Примечание заказа: столбцы и строки матрицы, например 3*3\n"
                                                                  "Прочие условия для ком.предложения позиции: ширины, мм, например 600-1800\n"
                                                                  "Прочие условия для чертежа позиции: высоты, мм, например 600-1800")}));
        }
        {
            SCOPED_TRACE("Заказ -> Проложить маршрут в GMap on a desktop without a browser");
            // An empty folder put in place of the user's and the system's configuration and data
            // folders, so that the desktop has no application entries in which a browser could be
            // found.
            QTemporaryDir desktop;
            const QStringList variables = {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_CONFIG_DIRS"),
                                           QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_DATA_DIRS")};
            // Holds the old values in the order of the variables list; the guard below puts them
            // back by the same index.
            QList<QByteArray> kept;
            for (const QString &name : variables) {
                kept << qgetenv(name.toLatin1());
                qputenv(name.toLatin1(), desktop.path().toLocal8Bit());
            }
            // The environment belongs to the whole process, so it is put back even if an ASSERT
            // below returns early. A variable that was not set comes back empty, which the XDG
            // base directory rules treat like unset. The guard is declared after the folder and so
            // runs before the folder is deleted.
            const auto restore = qScopeGuard([&] {
                for (int i = 0; i < variables.size(); ++i)
                    qputenv(variables.at(i).toLatin1(), kept.at(i));
            });
            messages.Texts.clear();
            NamedAction(*window, "GmapPathA")->trigger();
            ASSERT_EQ(messages.Texts.size(), 1);
            EXPECT_TRUE(messages.Texts.first().startsWith(QStringLiteral("Маршрут не открыт"))) << messages.Texts.first().toStdString();
            EXPECT_TRUE(messages.Texts.first().contains(QStringLiteral("/maps/dir/"))) << messages.Texts.first().toStdString();
        }
        {
            SCOPED_TRACE("Документы -> Валюты");
            QStringList names;
            // The names are collected while the list is open and compared after it has closed. The
            // comparison includes their order in the data set.
            WhenModalShows<TDictFrm>([&names](TDictFrm *list) {
                DataSet &currencies = *DM->PCurrency;
                for (currencies.First(); !currencies.Eof(); currencies.Next())
                    names << currencies.FieldByName(QStringLiteral("NAME"))->AsString();
                SaveScreenshot(*list, QStringLiteral("user_road_currencies.png"));
                list->ButtonCancel->click();
            });
            NamedAction(*window, "CurrencyA")->trigger();
            EXPECT_EQ(names, (QStringList{QStringLiteral("руб."), QStringLiteral("USD"), QStringLiteral("EURO")}));
        }
        {
            SCOPED_TRACE("Сервис -> Конфигуратор, Курсы и наценки at the window's own size");
            bool shown = false;
            WhenModalShows<TConfigF>([&shown](TConfigF *catalogue) {
                shown = true;
                auto *page = catalogue->findChild<QWidget *>(QStringLiteral("TabSheet3"));
                catalogue->PageControlGlobal->setCurrentWidget(page);
                // Lets the layout of the newly selected page take effect; the sizes measured below
                // would otherwise still be those from before the switch.
                QApplication::processEvents();
                const auto *rates = catalogue->findChild<QWidget *>(QStringLiteral("TabSheetCurrencyGrid"));
                ASSERT_NE(rates, nullptr);
                // A third of the page is the least allowed in each direction: on a page 900 pixels
                // wide the table has to be at least 300 wide.
                EXPECT_GE(rates->width(), page->width() / 3);
                EXPECT_GE(rates->height(), page->height() / 3);
                SaveScreenshot(*catalogue, QStringLiteral("user_road_rates.png"));
                catalogue->reject();
            });
            NamedAction(*window, "MenuItem14")->trigger();
            EXPECT_TRUE(shown);
        }
    });
    // This trigger sets off everything registered above and returns when the orders window has
    // closed. The two calls after it follow in this order while the login still exists.
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}

// The login's language button set to German: the orders window with its menus,
// the designer and the calculation panel, priced and shown again, show no
// Russian text of their own.
TEST(UserRoadTexts, TheMainWindowsShowNoRussianTextInGerman)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    // The language outlives the windows of this test, so the guard puts Russian back even after a
    // failed ASSERT, for the tests that run later in the same process. It is declared after the
    // login and therefore runs before the login is destroyed.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    // Switched before ConnectA opens the orders window, so this window and all that follow are
    // built in German.
    login.Window().DE->trigger();
    MessageLog messages(mrYes);
    WhenModalShows<TViewOffersF>([&](TViewOffersF *window) {
        const auto walk = qScopeGuard([window] { window->done(QDialog::Accepted); });
        window->PageControl1->setCurrentWidget(window->OTab);
        NamedAction(*window, "NewOfferA")->trigger();
        SaveScreenshot(*window, QStringLiteral("user_road_orders_de.png"));
        ExpectNoCyrillic(*window);
        WhenModalShows<TForm1>([&](TForm1 *designer) {
            DrawWindowWithImpostAndSash(*designer);
            SaveScreenshot(*designer, QStringLiteral("user_road_designer_de.png"));
            ExpectNoCyrillic(*designer);
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                // Emptied so that the check for the rouble sign below looks only at what the price
                // button says in this panel.
                messages.Texts.clear();
                Named<QToolButton>(*panel, "ButtonPrice0")->click();
                SaveScreenshot(*panel, QStringLiteral("user_road_ctrl_de.png"));
                ExpectNoCyrillic(*panel);
                // The catalogue's own default trim colour, named as the new catalogue was.
                EXPECT_EQ(Named<QComboBox>(*panel, "ComboBoxFDecors")->currentText(), QStringLiteral("Standard"));
                for (const QString &text : std::as_const(messages.Texts))
                    EXPECT_FALSE(text.contains(QStringLiteral("руб."))) << text.toStdString();
                // Leaves the panel without adding anything. The designer stays open, the panel can
                // be opened a second time, and only the second handler adds the position to the
                // order.
                Named<QPushButton>(*panel, "BitBtnExit")->click();
            });
            // Returns when the first panel has closed, so the handler registered next meets the
            // second panel and not this one.
            designer->BitBtnCalc->click();
            // Shown again, the panel names its price an earlier one.
            WhenModalShows<TCtrl>([&](TCtrl *panel) {
                SaveScreenshot(*panel, QStringLiteral("user_road_ctrl_again_de.png"));
                ExpectNoCyrillic(*panel);
                AddToOrder(*panel);
            });
            designer->BitBtnCalc->click();
            LeaveDesigner(*designer);
        });
        NamedAction(*window, "AddToOfferA")->trigger();
        // AddToOfferA has returned, so the designer is closed and the added position is the
        // current record, whose id the scan needs.
        const int position = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        {
            SCOPED_TRACE("Produktion -> the barcode station, the frame's code, Anzeigen");
            TDraftPreviewF *station = ScanFrameCode(*window, position);
            ASSERT_NE(station, nullptr);
            const auto close = qScopeGuard([station] { station->close(); });
            SaveScreenshot(*station, QStringLiteral("user_road_station_de.png"));
            ExpectNoCyrillic(*station);
            // The memo's content is checked separately, because ExpectNoCyrillic does not read
            // text fields.
            EXPECT_FALSE(station->MemoError->toPlainText().contains(Cyrillic())) << station->MemoError->toPlainText().toStdString();
        }
        NamedAction(*window, "SelectAllA")->trigger();
        {
            SCOPED_TRACE("the printed documents name their own parts in German");
            // Each row names a report, a German text that it must print and the Russian one that
            // must be absent. Both are needed: a document that printed the two languages side by
            // side would pass the first check alone.
            const struct {
                int Report;
                const char16_t *German, *Russian;
            } documents[] = {
                {1, u"Montagezeichnung", u"Сборочный чертёж"},
                {1, u"Beschlagoptionen", u"Фурнитурные опции"},
                {5, u"Angebot Nr.", u"Коммерческое предложение"},
                {5, u"Vielen Dank für Ihre Anfrage!", u"Благодарим Вас"},
                {5, u"Berechnung von Fenstern, Türen und Trennwänden", u"Расчет окон"},
                {6, u"Zu zahlender Gesamtbetrag", u"Итого к оплате"},
                {7, u"Isolierglasanforderung", u"Заявка на стеклопакеты"},
                {7, u"Druckdatum", u"Дата печати"},
                {23, u"Materialspezifikation", u"Спецификация материалов"},
            };
            // Holds the text of each report by its number, so a report that several rows ask about
            // runs once: the nine rows need five runs, for reports 1, 5, 6, 7 and 23.
            QMap<int, QString> printed;
            for (const auto &document : documents) {
                if (!printed.contains(document.Report))
                    printed[document.Report] =
                        PrintedText([&document] { OffersReport()->ExecuteStandartReport(document.Report, true); });
                // A reference into the map, valid for this turn of the loop, as nothing is
                // inserted after it is taken.
                const QString &text = printed[document.Report];
                EXPECT_TRUE(text.contains(QString::fromUtf16(document.German))) << document.Report << '\n' << text.toStdString();
                EXPECT_FALSE(text.contains(QString::fromUtf16(document.Russian))) << document.Report << '\n' << text.toStdString();
            }
        }
        WhenModalShows<TDictFrm>([](TDictFrm *picker) {
            SaveScreenshot(*picker, QStringLiteral("user_road_clients_de.png"));
            ExpectNoCyrillic(*picker);
            const QTableView *list = picker->DBGrid1->View();
            // The visible part has to have room for ten rows of the default height, whether or not
            // there are that many clients: with rows of 24 pixels that is 240.
            EXPECT_GE(list->viewport()->height(), 10 * list->verticalHeader()->defaultSectionSize()) << "the clients list is a sliver";
            picker->ButtonCancel->click();
        });
        NamedAction(*window, "ClientsA")->trigger();
        // OK to leave the catalogue editor.
        messages.Answer = mrOk;
        WhenModalShows<TConfigF>([&login](TConfigF *catalogue) {
            // The rates page has to be current before the picture is taken.
            catalogue->PageControlGlobal->setCurrentWidget(catalogue->findChild<QWidget *>(QStringLiteral("TabSheet3")));
            SaveScreenshot(*catalogue, QStringLiteral("user_road_rates_de.png"));
            // The caption names the client, the server and the base, not the data folder.
            EXPECT_EQ(catalogue->windowTitle(), QStringLiteral("Datenbank-Konfigurator - 000 - ") +
                                                    QSysInfo::machineHostName() + QStringLiteral(" : 0"));
            // The folder's last name is what must not appear: for a folder /tmp/abc/ that is abc,
            // as QDir drops the slash at the end.
            EXPECT_FALSE(catalogue->windowTitle().contains(QDir(login.Folder()).dirName()));
            catalogue->reject();
        });
        NamedAction(*window, "MenuItem14")->trigger();
    });
    // As in the test above, the whole walk runs inside this trigger. German stays on through the
    // two calls after it, until the guard runs at the end of the test.
    login.Window().ConnectA->trigger();
    WaitForClearThread();
    FreeBRSRV();
}
