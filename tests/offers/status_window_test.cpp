// The orders window's production and batches tabs and its selection form,
// offscreen on the databases of a working session.

#include "offers_window_support.h"

#include "data/brsrv.h"
#include "offers/ui/load_chart.h"
#include "offers/ui/mrk_frm_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include "common/widget_support.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Rows are read by record number through ValueAt, with the ID column looked up once before the
// loop. The result is sorted, so the tests compare which orders are listed and not the order they
// are listed in.
QList<int> ListedIDs()
{
    QList<int> ids;
    const int column = DM->offers->FieldByName(QStringLiteral("ID"))->Index();
    for (int record = 0; record < DM->offers->RecordCount(); ++record)
        ids << DM->offers->ValueAt(record, column).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Works for any grid whose dataset has an ID field, so the tests use it on both the orders grid
// and the batches grid. An empty selection gives an empty list.
QList<int> SelectedIDs(DBGrid &Grid)
{
    DataSet &set = *Grid.GetDataSet();
    // Reading a selected row means moving the grid's own dataset to it. The position is put back
    // afterwards, because the commands under test also work from the current record.
    const Bookmark kept = set.GetBookmark();
    QList<int> ids;
    for (const Bookmark row : Grid.SelectedRows()) {
        set.GotoBookmark(row);
        ids << set.FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    set.GotoBookmark(kept);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Orders 1, 2 and 4 are numbered 10, 20 and 40, due for mounting today;
// orders 1 and 2 are in batch 57 "Май", order 4 in none.
class StatusWindowTest : public OffersWindowTest {
protected:
    // The base SetUp has to come first, since the statements here change the order rows and the
    // data module it prepares. These three orders are the ones the tests below count on.
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        // Midnight of the current day is used, so the rows stay inside "today" and inside the
        // batch tab's period on whatever date the tests run.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        Exec(Orders, QStringLiteral("insert into parts (id, name, zdate) values (57, 'Май', ?)"), {today});
        Exec(Orders, QStringLiteral("insert into parts (id, name, zdate) values (58, 'Июнь', ?)"), {today});
        // Each pair is an order id and its batch: order 2 gets number 20 and batch 57, while order
        // 4 gets number 40 and batch 0, which counts as being in no batch.
        for (auto [order, batch] : {std::pair{1, 57}, std::pair{2, 57}, std::pair{4, 0}})
            Exec(Orders, QStringLiteral("update offers set nonakl = ?, partid = ?, zmakedate = ? where id = ?"),
                 {order * 10, batch, today, order});
        // The batch dataset is closed and opened again so that it reads the two batches just
        // inserted; without this, Locate on 57 or 58 would search the rows loaded earlier.
        DM->parts->Close();
        DM->parts->Open();
    }
    static void Click(QWidget *Control) { QTest::mouseClick(Control, Qt::LeftButton); }
};

// Order 6 is the probe. It is inserted behind the window's back, so its presence in the list tells
// whether the server was asked again.
TEST_F(StatusWindowTest, TheSameDayChosenTwiceQueriesTheServerOnce)
{
    // Filter entry 2 goes by zmakedate, the date SetUp gives orders 1, 2 and 4, so opening the tab
    // lists exactly those three.
    Window().ComboBoxManFilter->setCurrentIndex(2);
    Window().PageControl1->setCurrentWidget(Window().PrTab);
    EXPECT_EQ(ListedIDs(), (QList<int>{1, 2, 4}));
    // a second user's order of the same day shows only after a new query
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, zmakedate) values (6, 0, ?)"),
         {QDateTime(QDate::currentDate(), QTime(0, 0))});
    // The handler is called directly with the calendar still on today. As the day has not changed,
    // the list must still lack order 6.
    Window().MonthCalendar1Click();
    EXPECT_EQ(ListedIDs(), (QList<int>{1, 2, 4}));
    // Moving to tomorrow and back makes the day differ from the last one queried. Tomorrow has no
    // orders, and the return to today runs a new query that brings in order 6.
    Window().MonthCalendar1->setSelectedDate(QDate::currentDate().addDays(1));
    Window().MonthCalendar1Click();
    EXPECT_TRUE(ListedIDs().isEmpty());
    Window().MonthCalendar1->setSelectedDate(QDate::currentDate());
    Window().MonthCalendar1Click();
    EXPECT_EQ(ListedIDs(), (QList<int>{1, 2, 4, 6}));
    EXPECT_TRUE(Window().PanelCX1->isHidden());
}

TEST_F(StatusWindowTest, TheBatchViewsListTheirOrders)
{
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    // The batch view lists the orders of the current row of DM->parts, so the row is positioned
    // before the radio button is clicked.
    ASSERT_TRUE(DM->parts->Locate(QStringLiteral("ID"), 57));
    Window().RB_Part->click();
    EXPECT_EQ(ListedIDs(), (QList<int>{1, 2}));
    // The command to add orders to a batch is offered in the view of free orders and hidden in the
    // view of one batch's orders.
    EXPECT_FALSE(Window().AddToPartA->isVisible());
    Window().RB_Free->click();
    EXPECT_EQ(ListedIDs(), (QList<int>{4}));
    EXPECT_TRUE(Window().AddToPartA->isVisible());
    // the free order goes into the current batch
    ASSERT_TRUE(DM->parts->Locate(QStringLiteral("ID"), 58));
    // The command takes its target from the current batch, 58, and its orders from the grid
    // selection, so both are set before it is triggered.
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 4));
    Window().cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
    Window().AddToPartA->trigger();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select partid from offers where id = 4")).toInt(), 58);
    // The selection must not survive the move, since order 4 has just left the list of free
    // orders.
    EXPECT_TRUE(Window().cxGridOffers->SelectedRows().isEmpty());
    // GetPartName gives a name just in the batch view: it is empty while free orders are shown and
    // becomes the current batch's name after the switch below.
    EXPECT_EQ(GetPartName(), QString());
    Window().RB_Part->click();
    EXPECT_EQ(ListedIDs(), (QList<int>{4}));
    EXPECT_EQ(GetPartName(), QStringLiteral("Июнь"));
}

// Box entry 1 stands for batch kind 2, whose batches are in parts1 and whose orders point to them
// by part1id. Order 4 has no first-level batch, so finding it proves that part1id is used.
TEST_F(StatusWindowTest, ABatchLevelListsItsBatchesOfThePeriodAndTheirOrders)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    Exec(Orders, QStringLiteral("insert into parts1 (id, name, zdate) values (3, 'Цех 1', ?)"), {today});
    // A batch dated a year back falls outside the period shown, which is why one record is
    // expected below and not two.
    Exec(Orders, QStringLiteral("insert into parts1 (id, name, zdate) values (4, 'Старая', ?)"), {today.addYears(-1)});
    Exec(Orders, QStringLiteral("update offers set part1id = 3 where id = 4"));
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    Window().ComboBoxParts->setCurrentIndex(1);
    Window().ComboBoxPartsChange();
    EXPECT_EQ(BRSRV->BatchKind, 2);
    ASSERT_EQ(DM->parts->RecordCount(), 1);
    EXPECT_EQ(DM->parts->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Цех 1"));
    EXPECT_EQ(ListedIDs(), (QList<int>{4}));
}

// F4 on the second batch level puts the selected order into the picked
// batch of that level; its first-level batch stays.
TEST_F(StatusWindowTest, TheBatchPickerPutsOrdersIntoABatchOfTheLevelShown)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    Exec(Orders, QStringLiteral("insert into parts1 (id, name, zdate) values (3, 'Цех 1', ?)"), {today});
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    Window().ComboBoxParts->setCurrentIndex(1);
    Window().ComboBoxPartsChange();
    // Free is judged on the level shown: order 1 is in batch 57 of the first level but has no
    // part1id, so it is listed here.
    Window().RB_Free->click();
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 1));
    Window().cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
    QStringList offered;
    // The hook answers in place of the picker dialog. It notes the name on the current row of the
    // dataset it is handed and returns 3, the id of the batch to use. Comparing the whole list
    // also proves that it was asked once.
    TDM::Hooks().PickDictionaryEntry = [&offered](DataSet &Batches) {
        offered << Batches.FieldByName(QStringLiteral("NAME"))->AsString();
        return 3;
    };
    Window().AddToPartsFromOffersA->trigger();
    EXPECT_EQ(offered, QStringList{QStringLiteral("Цех 1")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select part1id from offers where id = 1")).toInt(), 3);
    // Putting the order into a second-level batch writes part1id alone, so partid must still be
    // 57.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select partid from offers where id = 1")).toInt(), 57);
    Window().RB_Part->click();
    EXPECT_EQ(ListedIDs(), (QList<int>{1}));
}

// The load chart follows the calendar filter: a day chosen starts it when
// it counts from the calendar, and a date kind changes what it counts.
TEST_F(StatusWindowTest, TheLoadChartFollowsTheCalendarFilter)
{
    // The construction belongs to order 1, which is due today, and gives the chart something to
    // count: the first bar is expected to be 2.
    Exec(Orders, QStringLiteral("insert into constructions (id, pid, pos, qq, q, s) values (31, 1, 'K1', 2, 1, 1)"));
    Window().ComboBoxManFilter->setCurrentIndex(2);
    Window().PageControl1->setCurrentWidget(Window().PrTab);
    Window().RadioButton6->setChecked(true);
    Window().RadioButton9->setChecked(true);
    Window().PageControl2->setCurrentWidget(Window().ZTab);
    // The bars are fetched anew at each call, because the chart is filled again whenever the day
    // or the date kind changes.
    const auto bars = [this] { return Window().ChartMan->Bars(); };
    ASSERT_FALSE(bars().isEmpty());
    EXPECT_EQ(bars().first().Day, QDate::currentDate());
    EXPECT_EQ(bars().first().Value, 2);
    const QDate later = QDate::currentDate().addDays(3);
    Window().MonthCalendar1->setSelectedDate(later);
    Window().MonthCalendar1Click();
    EXPECT_EQ(bars().first().Day, later);
    // The day goes back to today so that the date kind is the one difference from the first check.
    // By entry 3 no order falls on today, so the bar drops to 0 and the list is empty.
    Window().MonthCalendar1->setSelectedDate(QDate::currentDate());
    Window().ComboBoxManFilter->setCurrentIndex(3);
    Window().MonthCalendar1Click();
    EXPECT_EQ(bars().first().Value, 0);
    EXPECT_TRUE(ListedIDs().isEmpty());
}

// The level the box shows at start-up is the level the batch tab lists,
// not the data module's first-level list.
TEST_F(StatusWindowTest, TheBatchTabOpensOnTheLevelTheBoxShows)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    Exec(Orders, QStringLiteral("insert into parts2 (id, name, zdate) values (5, 'Участок', ?)"), {today});
    Exec(Orders, QStringLiteral("update offers set part2id = 5 where id = 2"));
    // The options are read when the window starts, so the window from SetUp is of no use here and
    // is opened again with the hook in place. DPartNo counts from one and the box from zero: 3
    // selects entry 2.
    ReopenWindow([] {
        OffersHooks().LoadOptions = [] {
            ViewOffersOptions options;
            options.DPartNo = 3;
            return options;
        };
    });
    ASSERT_EQ(Window().ComboBoxParts->currentIndex(), 2);
    // ComboBoxPartsChange is deliberately not called here: opening the tab must by itself bring
    // the batch list to the level in the box.
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    EXPECT_EQ(BRSRV->BatchKind, 3);
    ASSERT_EQ(DM->parts->RecordCount(), 1);
    EXPECT_EQ(DM->parts->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Участок"));
    Window().RB_Part->click();
    EXPECT_EQ(ListedIDs(), (QList<int>{2}));
}

TEST_F(StatusWindowTest, TheSortFilterTextIsKeptWithTheSessionsOptions)
{
    QString kept = QStringLiteral("old");
    // The two hooks make the local string play the part of the stored option: the command reads
    // the old text through one and writes the new text through the other.
    OffersHooks().SortFilterText = [&kept] { return kept; };
    OffersHooks().SetSortFilterText = [&kept](const QString &Text) { kept = Text; };
    QString offered;
    // Value arrives holding the text offered to the user and leaves holding the answer; returning
    // true accepts it. The earlier handler is kept and put back right after the command.
    const auto previous = SetInputQueryHandler([&offered](const QString &, const QString &, QString &Value) {
        offered = Value;
        Value = QStringLiteral("ZSUM > 0");
        return true;
    });
    Window().PageControl1->setCurrentWidget(Window().OTab);
    ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 2));
    Window().MakeFiltOnSortA->trigger();
    SetInputQueryHandler(previous);
    EXPECT_EQ(offered, QStringLiteral("old"));
    EXPECT_EQ(kept, QStringLiteral("ZSUM > 0"));
    // Applying the new text must leave the user on the same order, which is why order 2 was made
    // current first.
    EXPECT_EQ(DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

// The status menu's items reach the command of their section: order
// statuses, then order types, then production statuses.
TEST_F(StatusWindowTest, EachSectionOfTheStatusMenuChangesItsOwnField)
{
    Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p) values (31, 'Принят в цех', 1, 0)"));
    Exec(Catalogue, QStringLiteral("insert into offertype (id, name) values (32, 'Тип тридцать два')"));
    Exec(Catalogue, QStringLiteral("insert into statusnp (id, name) values (33, 'Собран полностью')"));
    // The lookup datasets are reopened before RefreshOVData, so that the new rows are loaded by
    // the time the window refreshes what it shows from them.
    for (DataSet *rows : {DM->status_offers, DM->offertype, DM->statusnp}) {
        rows->Close();
        rows->Open();
    }
    Window().RefreshOVData();
    Window().PageControl1->setCurrentWidget(Window().OTab);
    // Finds a menu item by its caption. A missing one is recorded as a failure and gives null, on
    // which the caller stops. The cast is needed because both returns of the lambda must have the
    // same type.
    const auto item = [this](const QString &Caption) {
        for (QAction *action : Window().S[9]->actions()) {
            if (action->text() == Caption)
                return action;
        }
        ADD_FAILURE() << Caption.toStdString();
        return static_cast<QAction *>(nullptr);
    };
    // The three ids differ, so a command that wrote the value of another section, or wrote to
    // another field, would not pass.
    const struct {
        const char *Caption;
        const char *Field;
        int Value;
    } cases[] = {{"Принят в цех", "statusid", 31}, {"Тип тридцать два", "offertypeid", 32}, {"Собран полностью", "statusnpid", 33}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caption);
        ASSERT_TRUE(DM->offers->Locate(QStringLiteral("ID"), 2));
        // The selection is cleared on each round so that order 2 alone is changed; order 1 serves
        // as the control and must keep 0 in the same field.
        Window().cxGridOffers->ClearSelectedRows();
        Window().cxGridOffers->SelectBookmark(DM->offers->GetBookmark(), true);
        QAction *action = item(QString::fromUtf8(c.Caption));
        ASSERT_NE(action, nullptr);
        action->trigger();
        // A column name cannot be bound as a parameter, so it is joined into the text while the
        // order id is bound. The coalesce makes an unset field read as 0.
        const QString sql = QStringLiteral("select coalesce(") + QLatin1String(c.Field) + QStringLiteral(", 0) from offers where id = ?");
        EXPECT_EQ(Committed(Orders, sql, {2}).toInt(), c.Value);
        EXPECT_EQ(Committed(Orders, sql, {1}).toInt(), 0);
    }
}

// The selection form, driven by keys on both grids: Enter adds the typed
// entries, "{Выделить}" replaces the selection unless "{Довыделить}" is on,
// and an entry not found is reported while the others are selected.
TEST_F(StatusWindowTest, TheSelectionFormSelectsTypedNumbersAndBatchNames)
{
    TMrkFrm form(QStringLiteral("7"));
    Window().PageControl1->setCurrentWidget(Window().OTab);
    // The callback is registered before SelectOfA is triggered, because the trigger does not
    // return until the modal form is closed. The clicks and checks therefore run inside that call.
    WhenModal([&](QWidget *) {
        form.Edit1->setFocus();
        // Splitting at commas leaves blank entries between some numbers; these are dropped, so
        // "10, ,40,,99" becomes three lines. The text then stays selected, so the next typing
        // replaces it.
        QTest::keyClicks(form.Edit1, QStringLiteral("10, ,40,,99"));
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("10\n40\n99"));
        EXPECT_TRUE(form.Edit1->hasSelectedText());
        Click(form.BitBtn4);
        // Numbers 10 and 40 belong to orders 1 and 4. No order has number 99, so it is named in a
        // message and does not stop the other two from being selected.
        EXPECT_EQ(SelectedIDs(*Window().cxGridOffers), (QList<int>{1, 4}));
        EXPECT_EQ(messages, QStringList{QStringLiteral("Заказ \"99\" не найден!")});

        form.Memo1->setPlainText(QStringLiteral("20"));
        Click(form.BitBtn4);
        EXPECT_EQ(SelectedIDs(*Window().cxGridOffers), (QList<int>{2}));
        form.CheckBox1->setChecked(true);
        form.Memo1->setPlainText(QStringLiteral("10"));
        Click(form.BitBtn4);
        // With the box checked, order 1 joins order 2 from the step before; without it the result
        // would be order 1 alone, as in the replacement just above.
        EXPECT_EQ(SelectedIDs(*Window().cxGridOffers), (QList<int>{1, 2}));

        form.CheckBox1->setChecked(false);
        // Item 2 switches the search to batch names, so the match is selected in the batches grid
        // and the orders selection is emptied.
        form.GOP1Items[2]->setChecked(true);
        form.Memo1->setPlainText(QStringLiteral("Июнь"));
        Click(form.BitBtn4);
        EXPECT_EQ(SelectedIDs(*Window().cxGridParts), (QList<int>{58}));
        EXPECT_TRUE(SelectedIDs(*Window().cxGridOffers).isEmpty());
        // This click closes the form and so lets the trigger below return.
        Click(form.BitBtn1);
    });
    Window().SelectOfA->trigger();
    EXPECT_FALSE(form.isVisible());
}

// "Новая партия" beside the batch commands makes a batch of the level the
// box shows under the name the user gives; the batch list shows it and the
// selection form finds it by that name.
TEST_F(StatusWindowTest, ANewBatchIsMadeOnTheLevelShownUnderItsName)
{
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    Window().ComboBoxParts->setCurrentIndex(1);
    Window().ComboBoxPartsChange();
    auto *button = Window().findChild<QPushButton *>(QStringLiteral("BtnNewPartA"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Новая партия"));
    QString asked;
    const auto previous = SetInputQueryHandler([&asked](const QString &, const QString &Prompt, QString &Value) {
        asked = Prompt;
        // The spaces around the name are there on purpose: the row is looked up below as 'Цех-7',
        // so the name has to be trimmed before it is stored.
        Value = QStringLiteral(" Цех-7 ");
        return true;
    });
    button->click();
    SetInputQueryHandler(previous);
    EXPECT_EQ(asked, QStringLiteral("Наименование партии"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const int id = Committed(Orders, QStringLiteral("select id from parts1 where name = 'Цех-7'")).toInt();
    // A query that finds no row gives an invalid value, which converts to 0, so this check stops
    // the test before the id is used.
    ASSERT_GT(id, 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zdate from parts1 where id = ?"), {id}).toDate(), QDate::currentDate());
    EXPECT_FALSE(Committed(Orders, QStringLiteral("select id from parts where id = ?"), {id}).isValid());
    // The new batch is also made the current row of the list, ready for the commands that work on
    // the current batch.
    EXPECT_EQ(DM->parts->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
    // a cancelled name or a blank one makes no batch; the blank one is told
    SetInputQueryHandler([](const QString &, const QString &, QString &) { return false; });
    button->click();
    SetInputQueryHandler([](const QString &, const QString &, QString &Value) {
        Value = QStringLiteral("  ");
        return true;
    });
    button->click();
    SetInputQueryHandler(previous);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from parts1")).toInt(), 1);
    // Of the two refused attempts, the cancelled one is silent, so the single message comes from
    // the blank name.
    EXPECT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();

    TMrkFrm form(QStringLiteral("7"));
    WhenModal([&](QWidget *) {
        form.GOP1Items[2]->setChecked(true);
        form.Memo1->setPlainText(QStringLiteral("Цех-7"));
        Click(form.BitBtn4);
        // The form must find the batch on the second level, since the window is still showing that
        // level.
        EXPECT_EQ(SelectedIDs(*Window().cxGridParts), QList<int>{id});
        Click(form.BitBtn1);
    });
    Window().SelectOfA->trigger();
}

// The inner block destroys the first form before the others are built, so the choice has to be
// stored by then. It is stored under the client string: "7" gets its 1 back, while "8" starts from
// 0.
TEST_F(StatusWindowTest, TheSelectionFormKeepsItsKindPerClient)
{
    {
        TMrkFrm form(QStringLiteral("7"));
        form.GOP1Items[1]->setChecked(true);
    }
    EXPECT_EQ(TMrkFrm(QStringLiteral("7")).SelectType(), 1);
    EXPECT_EQ(TMrkFrm(QStringLiteral("8")).SelectType(), 0);
}

// A suite name of its own lets the screenshot tests be run or left out with a test filter, on the
// same data as the other tests.
class StatusScreenshots : public StatusWindowTest {};

TEST_F(StatusScreenshots, TheSelectionForm)
{
    TMrkFrm form(QStringLiteral("7"));
    form.Memo1->setPlainText(QStringLiteral("12\n13\n14"));
    // The form is opened with show, which returns at once, so no modal callback is needed to take
    // the picture.
    form.show();
    SaveScreenshot(form, QStringLiteral("mrk_frm.png"));
}

TEST_F(StatusScreenshots, TheBatchesTab)
{
    Window().show();
    Window().PageControl1->setCurrentWidget(Window().PartsTab);
    SaveScreenshot(Window(), QStringLiteral("orders_batches_tab.png"));
}
