/*
 * Runs the order reports, the calculation export and the price matrix on a handful of orders and
 * reads back what they did. The fixture writes the orders to the database, marks some of them
 * through Select, and passes in recording hosts that keep the calls, script variables and log
 * lines for the checks. When a report loads a position, control comes back into the fixture, which
 * notes how the session was set and feeds material lines or piece counts in return. Much of this
 * goes through process-wide state, so SetUp must fill it before a report runs and TearDown must
 * undo it. The menu list tests need none of this and check plain parsing.
 */
#include "../common/test_support.h"
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"
#include "golden_dump.h"
#include "recording_report_host.h"

#include "calc/state/calc_state.h"
#include "calc/state/combined_list.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "data/settings/settings_values.h"
#include "foundation/format_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/combined_calculation.h"
#include "offers/reports/calc_export.h"
#include "offers/reports/offer_array.h"
#include "offers/reports/offer_exports.h"
#include "offers/reports/report_menus.h"
#include "offers/reports/request_exports.h"
#include "offers/reports/script_reports.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Builds the model bytes stored with a position. The price matrix takes its widths and heights
// from these two texts, so a test can pass a broken range such as "600-x" here to see it refused.
QByteArray Model(const QString &Widths, const QString &Heights)
{
    TECXMLParser model;
    model.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
    model.Root()->NamedItem(QStringLiteral("OfferDSC"))->SetText(Widths);
    model.Root()->NamedItem(QStringLiteral("DrawingDSC"))->SetText(Heights);
    return model.SaveToBytes();
}

// Makes one material line with fixed group, unit and recycler fields, so that lines differ in id,
// name, amount and price alone. The purchase price is half the price: Line(7, ..., 2.5, 4) has
// inprize 2, prize 4 and articul A7.
matlist Line(int ID, const char *Name, double Value, double Price)
{
    matlist line;
    line.id = ID;
    line.prof = QString::fromUtf8(Name);
    line.znach = Value;
    line.recyclers = 5;
    line.redid = 2;
    line.inprize = Price / 2;
    line.prize = Price;
    line.edizm = QStringLiteral("м");
    line.matgroup = QStringLiteral("G");
    line.matgroup1 = QStringLiteral("G1");
    line.articul = QStringLiteral("A") + QString::number(ID);
    return line;
}

} // namespace

// A negative number is a report, a lone minus is a separator, and anything else is dropped,
// including the positive 12, the text "abc" and empty entries. In the second case report 31 is not
// allowed and goes, yet the separators on both sides of it stay, so neighbouring separators are
// not merged.
TEST(ReportMenuListTest, EntriesAreReportsAndSeparators)
{
    const auto all = [](int) { return true; };
    const struct {
        const char *List;
        std::function<bool(int)> Allowed;
        QList<ReportMenuEntry> Expected;
    } cases[] = {
        {"-5,-,12,-31", all, {{false, 5}, {true, 0}, {false, 31}}},
        {"-5,-,-31,-", [](int R) { return R != 31; }, {{false, 5}, {true, 0}, {true, 0}}},
        {"abc,,-7", all, {{false, 7}}},
        {"", all, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseReportMenuList(QString::fromUtf8(c.List), c.Allowed), c.Expected) << c.List;
}

// Up to -300 the script number is the hundreds digit; from -400 on 15 is added to it, so -400
// gives 19 and -500 gives 20. That is why the report -500 further down loads report20.txt.
TEST(ReportMenuListTest, ScriptNumbersSkipFourToEighteen)
{
    const QList<int> numbers{ScriptReports::ScriptNumber(-100), ScriptReports::ScriptNumber(-200),
                             ScriptReports::ScriptNumber(-300), ScriptReports::ScriptNumber(-400),
                             ScriptReports::ScriptNumber(-500), ScriptReports::ScriptNumber(-600)};
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 19, 20, 21}));
}

TEST(ReportMenuListTest, RequestPrefixesDropEmptyEntries)
{
    EXPECT_EQ(RequestExports::RequestPrefixes(QStringLiteral("ПОД,,ЗАГЛУШ")),
              (QStringList{QStringLiteral("ПОД"), QStringLiteral("ЗАГЛУШ")}));
    EXPECT_EQ(RequestExports::RequestPrefixes(QStringLiteral(",МОС,")), (QStringList{QStringLiteral("МОС")}));
}

// Orders 1, 2 and 3 numbered 15, 16 and 17. Order 1 (client "Петров",
// remark "3*2") has positions 11 to 14, order 2 position 21, order 3 none.
// Positions 11 and 12 have stored report figures. The session's loader is
// played by a stand-in that records each load and adds two material lines
// to the combined list while it collects.
class OfferReportsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into clients (id, name) values (5, 'Петров')"));
        // The kind is fixed at 0 and the other eleven columns are bound in the order of the column
        // list, so the value lists below must keep that order.
        const QString order = QStringLiteral(
            "insert into offers (id, ztype, nonakl, noact, clientid, zqty, zsqr, zrem, customeraddr, pay1, zsum, "
            "actdate) values (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The remark "3*2" doubles as the grid of the price matrix: three widths by two heights.
        // The stored quantity 4 differs on purpose from the positions' pieces, which add up to 1 +
        // 2 + 1 + 1 = 5, so a check can tell which of the two was used.
        Exec(Orders, order, {1, 15, 115, 5, 4, 3.5, QStringLiteral("3*2"),
                             QStringLiteral("Lenina 5"), 100, 1000, QDate(2026, 3, 1)});
        Exec(Orders, order, {2, 16, 116, 0, 1, 1.5, QString(), QString(), 0, 200, QDate(2026, 3, 2)});
        Exec(Orders, order, {3, 17, 117, 0, 0, 0, QString(), QStringLiteral("Mira 1a"), 0, 0, QDate(2026, 3, 3)});
        const QString position =
            QStringLiteral("insert into constructions (id, pid, pos, qq, q, s, profname, profsysname, model) "
                           "values (?, ?, ?, ?, 1, 1.5, ?, ?, ?)");
        const QByteArray model = Model(QStringLiteral("600-1800"), QStringLiteral("1000-2000"));
        // Each row holds the position's id, order id, name, pieces and profile. The insert needs
        // the profile twice, as profname and profsysname, so row.at(4) is appended again before
        // the model.
        for (const QVariantList &row : QList<QVariantList>{{11, 1, QStringLiteral("K1"), 1, QStringLiteral("S70")},
                                                           {12, 1, QStringLiteral("K2"), 2, QStringLiteral("S58")},
                                                           {13, 1, QStringLiteral("K3"), 1, QStringLiteral("S70")},
                                                           {14, 1, QStringLiteral("K4"), 1, QStringLiteral("S70")},
                                                           {21, 2, QStringLiteral("K1"), 3, QStringLiteral("S90")}})
            Exec(Orders, position, row + QVariantList{row.at(4), model});
        const QString figure = QStringLiteral("insert into offersrepd (pid, rid, cid, zvalue) values (?, ?, ?, ?)");
        // Report row 1, column 18 has a figure for positions 11 and 12 only; positions 13 and 14
        // have none but still count when the order's average is taken.
        for (const QVariantList &row : QList<QVariantList>{{11, 1, 18, 6}, {12, 1, 18, 2}, {12, 2, 5, 4}})
            Exec(Orders, figure, row);
        Start();
        // The code under test reaches the data modules through these globals. They only borrow the
        // objects, which the fixture keeps owning, so TearDown sets them back to null before the
        // base class tears down.
        DM = dm.get();
        BRSRV = module.get();
        dm->CurrentOfferKind = 0;
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2, 3)"));
        // Closing and opening again makes the dataset read its rows anew, now under the filter
        // that leaves orders 1, 2 and 3.
        dm->offers->Close();
        dm->offers->Open();
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
        // Each message is recorded and answered from the front of the queue. With an empty queue
        // the answer is Yes, so a test that sets no answers agrees to every question.
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
        });
        OffersHooks() = {};
        OffersHooks().ReportProfileSystems = [this] { return &systems; };
        OffersHooks().SaveMainOptions = [this] { options << QStringLiteral("save"); };
        OffersHooks().LoadMainOptions = [this] { options << QStringLiteral("load"); };
        OffersHooks().LoadConstructionFromBase = [this](bool) { LoadPosition(); };
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        // Both rights start granted so that no test is stopped by a password unless it takes one
        // away: right 0 governs the prices in the exported lines, right 1 the script reports.
        SetAccessGranted(0, true);
        SetAccessGranted(1, true);
        OfferReportData().Clear();
        CombinedList().Reset();
    }
    void TearDown() override
    {
        // The hooks hold lambdas that capture this fixture, so they must be emptied before it is
        // destroyed.
        OffersHooks() = {};
        SetAccessGranted(0, false);
        SetAccessGranted(1, false);
        OfferReportData().Clear();
        CombinedList().Reset();
        Recalc().Clear();
        Calc().ShowCalcWarnings = true;
        // The clipboard test ends with a comma as the separator; without this line later tests
        // would format and read numbers with it.
        SetDecimalSeparator(u'.');
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // Reads whichever row the constructions dataset stands on, so the result is right only after
    // the caller has moved to the position it is loading.
    int PositionID() const { return dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(); }
    // Plays the loader: it writes the position and the session's state into one string, such as
    // "11 silent 1800x2000" or "11 silent combined". The tests compare whole strings, so the order
    // of the suffixes matters.
    void LoadPosition()
    {
        const RecalcSession &session = Recalc();
        QString load = QString::number(PositionID());
        if (session.SilentRecalc)
            load += QStringLiteral(" silent");
        if (session.ChangeSizeMode)
            load += QStringLiteral(" %1x%2").arg(session.NewWidth).arg(session.NewHeight);
        if (CombinedDocSwitch()) {
            load += QStringLiteral(" combined");
            // This local list hides the fixture's member of the same name, which holds the
            // bookmarks of the marked orders.
            MaterialList rows;
            // The profile's id depends on the position, 289 for position 11 and 288 for 12, while
            // the gasket has id 7 in every position. The combined list therefore receives both
            // distinct and repeated ids.
            rows.Rows = {Line(300 - PositionID(), "Профиль", PositionID(), 10), Line(7, "Уплотнитель", 2.5, 4)};
            // Last is the index of the last row, not the number of rows, so two rows give 1.
            rows.Last = 1;
            for (matlist &row : rows.Rows)
                row.c_id = PositionID();
            AppendToCombinedList(rows);
        }
        loads << load;
        // The pieces are added up rather than set, so loading several positions gives their sum;
        // the reports read their piece counts from here.
        Recalc().CalcBufferQty += dm->constructions->FieldByName(QStringLiteral("QQ"))->AsInteger();
        // Runs last, when the session still holds the size being loaded, so a test can work out a
        // price from it.
        if (onLoad)
            onLoad();
    }
    // Marks the orders by collecting a bookmark for each, in the given order; the reports get them
    // through the SelectedOfferRows hook. The dataset is left on the last order located. A failed
    // ASSERT leaves only this method, not the test that called it.
    void Select(const QList<int> &OrderIDs)
    {
        rows.clear();
        for (int id : OrderIDs) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            rows << dm->offers->GetBookmark();
        }
    }
    // Unwraps a script value that must be an array. If it is not, the check fails and an empty
    // array is returned, so the caller still has a valid reference to go on with.
    static const OfferArray &Array(const QVariant &Value)
    {
        static const OfferArray none;
        const OfferArray *array = OfferArrayOf(Value);
        EXPECT_TRUE(array);
        return array ? *array : none;
    }
    bool Called(const QString &Call) const { return report.Calls.contains(Call); }

    RecordingHost host;
    RecordingReportHost report;
    QList<int> answers;
    QList<quint64> rows;
    // Handed out by address through the ReportProfileSystems hook, so reports write straight into
    // this list.
    QStringList systems;
    QStringList loads;
    // Shows whether a report saved the calculation parameters before its work and loaded them back
    // afterwards: a full run leaves "save", "load".
    QStringList options;
    std::function<void()> onLoad;
};

TEST_F(OfferReportsTest, ScriptReportHandsTheSelectedOrdersToItsScript)
{
    Select({1, 2, 3});
    ScriptReports(*dm, host, report).ReportAExecute(-500);

    // Only the first four and the last two calls are pinned down; whatever the report does between
    // compiling and executing is left open.
    EXPECT_EQ(report.Calls.mid(0, 4), (QStringList{QStringLiteral("clear"), QStringLiteral("load 626 26 report20.txt"),
                                                   QStringLiteral("functions"), QStringLiteral("compile")}));
    EXPECT_EQ(report.Calls.mid(report.Calls.size() - 2), (QStringList{QStringLiteral("execute"), QStringLiteral("clear")}));
    EXPECT_EQ(report.Variables.value(QStringLiteral("QO")).toInt(), 3);
    EXPECT_EQ(report.Variables.value(QStringLiteral("RepCount")).toInt(), 10);
    const OfferArray &rep = Array(report.Variables.value(QStringLiteral("REP")));
    ASSERT_EQ(rep.Low(), 1);
    ASSERT_EQ(rep.High(), 3);
    // (1, 18) of order 1 is averaged over its four positions: (6 + 2) / 4
    EXPECT_DOUBLE_EQ(Array(Array(rep[1])[3]).At(1, 18).toDouble(), 2.0);
    EXPECT_EQ(Array(report.Variables.value(QStringLiteral("RN")))[3].toString(), QStringLiteral("подоконник"));
    ExpectGolden(QStringLiteral("rep.txt"), DumpScriptValue(QStringLiteral("REP"), rep));
    // One save and one load for the whole run, although several positions are handled.
    EXPECT_EQ(options, (QStringList{QStringLiteral("save"), QStringLiteral("load")}));
    EXPECT_EQ(host.Locks, 1);
    EXPECT_EQ(host.Unlocks, 1);
    EXPECT_EQ(host.Logged.last(), QStringLiteral("2:Операция выполнена."));
}

// Three positions of order 1 priced 27101.04, 27101.04 and 27101.03: the
// list shows 81303.11 where their figures' unrounded sums make 81303.12. The
// product's row takes the list's total less the other report position's sum
// and the mounting, each in whole kopecks.
TEST_F(OfferReportsTest, ScriptReportSumsAddUpToTheOrdersListTotal)
{
    // The product's own figures add up to 81153.1215, but the row must show 81303.11 - 100 - 50 =
    // 81153.11. The hundredth lost in the list's rounding is taken from the product, so that the
    // three figures still add up to the total the user sees.
    const QString price = QStringLiteral("update constructions set zsumb = ? where id = ?");
    const QString figure = QStringLiteral("insert into offersrepd (pid, rid, cid, zvalue) values (?, ?, ?, ?)");
    for (const QVariantList &row : QList<QVariantList>{{27101.04, 11}, {27101.04, 12}, {27101.03, 13}})
        Exec(Orders, price, row);
    for (const QVariantList &row : QList<QVariantList>{{11, 1, 2, 27101.0405},
                                                       {12, 1, 2, 27001.0405},
                                                       {12, 2, 2, 100.004},
                                                       {13, 1, 2, 27051.0405},
                                                       {13, 1, 4, 50.004}})
        Exec(Orders, figure, row);
    // The open dataset still holds the total from before the price updates, so it has to be read
    // again before the order is marked.
    dm->offers->Close();
    dm->offers->Open();
    Select({1});
    ScriptReports(*dm, host, report).ReportAExecute(-100);

    const OfferArray &figures = Array(Array(Array(report.Variables.value(QStringLiteral("REP")))[1])[3]);
    EXPECT_DOUBLE_EQ(figures.At(1, 2).toDouble(), 81303.11 - 100 - 50);
    EXPECT_DOUBLE_EQ(figures.At(2, 2).toDouble(), 100);
    EXPECT_DOUBLE_EQ(figures.At(1, 4).toDouble(), 50);
}

// With no order marked nothing is asked or run: the user is told to mark
// the orders again, as the printed reports of the selection say it.
TEST_F(OfferReportsTest, ScriptReportWithoutAMarkedOrderSaysSo)
{
    Select({});
    // The inner catch checks the text and throws the exception on, because EXPECT_THROW can only
    // check the type and needs to see it leave the block.
    EXPECT_THROW(
        {
            try {
                ScriptReports(*dm, host, report).ReportAExecute(-100);
            } catch (const Exception &error) {
                EXPECT_EQ(error.Message(), QStringLiteral("Не обнаружена выделенная запись в наборе данных! "
                                                          "Повторите выделение данных!"));
                throw;
            }
        },
        Exception);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(report.Calls.isEmpty());
    EXPECT_EQ(host.Locks, 0);
}

TEST_F(OfferReportsTest, ScriptThatDoesNotCompileIsLoggedAndRunsNothing)
{
    Select({1});
    report.CompileError = QStringLiteral("Undeclared identifier");
    ScriptReports(*dm, host, report).ReportAExecute(-100);

    EXPECT_TRUE(Called(QStringLiteral("load 607 7 report1.txt")));
    EXPECT_FALSE(Called(QStringLiteral("execute")));
    EXPECT_TRUE(report.Variables.isEmpty());
    EXPECT_TRUE(host.Logged.contains(QStringLiteral("1:Undeclared identifier 3:7")));
    // The lock must be released on this early way out as well, or the host would stay locked after
    // a script that fails to compile.
    EXPECT_EQ(host.Locks, host.Unlocks);

    // the other scripts show it in a box
    messages.clear();
    ScriptReports(*dm, host, report).ChPaysAExecute();
    EXPECT_EQ(messages.last(), QStringLiteral("Undeclared identifier 3:7"));
}

TEST_F(OfferReportsTest, ScriptReportStopsAtACancelOrARefusedPassword)
{
    Select({1});
    // The first run stops at the cancelled question. The second has no answer queued, so any
    // question would get a Yes; that it still does nothing is due to the missing right 1.
    answers = {mrCancel};
    ScriptReports(*dm, host, report).ReportAExecute(-100);
    EXPECT_TRUE(report.Calls.isEmpty());

    SetAccessGranted(1, false);
    ScriptReports(*dm, host, report).ReportAExecute(-100);
    EXPECT_TRUE(report.Calls.isEmpty());
    EXPECT_EQ(host.Locks, 0);
}

TEST_F(OfferReportsTest, PaymentCheckAndReadinessUploadRunTheirScripts)
{
    Select({1, 3});
    ScriptReports(*dm, host, report).ChPaysAExecute();
    EXPECT_TRUE(Called(QStringLiteral("load 620 20 comparepays.txt")));
    EXPECT_EQ(report.Variables.value(QStringLiteral("CO")).toInt(), 2);
    const OfferArray &orders = Array(report.Variables.value(QStringLiteral("O")));
    // Item 2 is the order number as text and item 8 the amount paid, 100 for order 1.
    EXPECT_EQ(Array(orders[1])[2].toString(), QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(Array(orders[1])[8].toDouble(), 100);

    report.Calls.clear();
    ScriptReports(*dm, host, report).StorereadyAExecute();
    // The storeready call must come last, after the script has been executed and cleared away.
    EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("clear"), QStringLiteral("load 631 31 storeready.txt"),
                                         QStringLiteral("functions"), QStringLiteral("compile"),
                                         QStringLiteral("execute"), QStringLiteral("clear"),
                                         QStringLiteral("storeready 1")}));
}

TEST_F(OfferReportsTest, StandardReportIsMarkedCurrentWhileItRuns)
{
    // The report throws while it runs, so the test shows two things at once: report 26 was current
    // during the run, and the mark goes back to -1 even when the run fails.
    report.OnReport = [](int) { throw Exception(QStringLiteral("{Нет шаблона}")); };
    EXPECT_THROW(ScriptReports(*dm, host, report).RunStandardReport(-26), Exception);
    EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("report 26 1 current 26")}));
    EXPECT_EQ(report.Current, -1);
}

TEST_F(OfferReportsTest, CalculationRowsFollowTheChosenGrouping)
{
    Select({1, 2, 3});
    CalcExport exportRun(*dm, host, report);
    int count = 0;
    const OfferArray all = exportRun.CollectRows(CalcExport::Grouping::AllOrders, true, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Array(all[1])[7].toString(), QStringLiteral("15, 16, 17"));
    EXPECT_DOUBLE_EQ(Array(all[1])[4].toDouble(), 8); // the orders' piece counts
    EXPECT_EQ(Array(all[1])[5].toInt(), 9);           // five positions, two lines each
    ExpectGolden(QStringLiteral("calc.txt"), DumpScriptValue(QStringLiteral("CALC"), all));

    // Order 3 has no positions but still gets a row of its own, hence 3 and not 2.
    exportRun.CollectRows(CalcExport::Grouping::PerOrder, true, count);
    EXPECT_EQ(count, 3);

    Select({1});
    // Drops the loads of the two groupings above, so that first() and at(1) belong to the run per
    // position.
    loads.clear();
    const OfferArray positions = exportRun.CollectRows(CalcExport::Grouping::PerPosition, true, count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Array(positions[2])[7].toString(), QStringLiteral("15 - K2"));
    EXPECT_DOUBLE_EQ(Array(positions[2])[4].toDouble(), 2);
    // Position 11 is loaded twice in a row: once with the combined list switched on, to collect
    // its lines, and once without it.
    EXPECT_EQ(loads.first(), QStringLiteral("11 silent combined"));
    EXPECT_EQ(loads.at(1), QStringLiteral("11 silent"));
}

TEST_F(OfferReportsTest, CalculationExportAsksAndHandsItsVariables)
{
    Select({1, 2, 3});
    const struct {
        bool Shift;
        int Answer;
        // Answering No puts all orders in one row and Yes gives a row per order. With Shift no
        // question is asked and each position gets a row: four from order 1, one from order 2 and
        // none from order 3, which makes 5.
        int QC;
    } cases[] = {{false, mrNo, 1}, {false, mrYes, 3}, {true, mrNo, 5}};
    for (const auto &c : cases) {
        answers = {c.Answer};
        messages.clear();
        CalcExport exportRun(*dm, host, report);
        exportRun.StartFolder = QStringLiteral("/opt/brelmox");
        exportRun.CalendarDate = QDate(2026, 3, 14);
        exportRun.CalcXlAExecute(c.Shift);
        EXPECT_EQ(messages.size(), c.Shift ? 0 : 1);
        EXPECT_EQ(report.Variables.value(QStringLiteral("QC")).toInt(), c.QC);
        EXPECT_EQ(report.Variables.value(QStringLiteral("SDATE")).toString(), QStringLiteral("03.2026"));
        // The start folder was set without a closing slash; the script gets it with one, so it can
        // append a file name directly.
        EXPECT_EQ(report.Variables.value(QStringLiteral("FDIR")).toString(), QStringLiteral("/opt/brelmox/"));
        EXPECT_TRUE(Called(QStringLiteral("load 623 23 specification1.txt")));
        // the rows stay for GetCalcElement
        EXPECT_EQ(LastCalcRows().High(), CalcExport::MaxRows);
    }
}

TEST_F(OfferReportsTest, LinesCarryNoPricesWithoutAccessRightZero)
{
    Select({2});
    SetAccessGranted(0, false);
    answers = {mrNo};
    CalcExport(*dm, host, report).CalcXlAExecute(false);
    // Item 6 of a calculation row is the array of its material lines. Items 6 and 7 of a line must
    // be zero although the fixture's lines have prices of 10 and 4; item 2 must survive, which
    // shows that the lines themselves were collected.
    const OfferArray &lines = Array(Array(Array(report.Variables.value(QStringLiteral("CALC")))[1])[6]);
    for (int i = lines.Low(); i <= lines.High(); ++i) {
        EXPECT_EQ(Array(lines[i])[6].toDouble(), 0) << i;
        EXPECT_EQ(Array(lines[i])[7].toDouble(), 0) << i;
        EXPECT_NE(Array(lines[i])[2].toDouble(), 0) << i;
    }
}

TEST_F(OfferReportsTest, PriceMatrixCoversTheGridOfSizes)
{
    Select({1});
    double total = 0;
    // Makes the price a fingerprint of the size that was loaded: 600 by 1000 gives 601 and 1800 by
    // 2000 gives 1802. A price stored under the wrong size, or taken before its load, would show
    // at once.
    onLoad = [&total] { total = Recalc().NewWidth + Recalc().NewHeight / 1000.0; };
    OfferExports exports(*dm, host, report);
    exports.PositionTotal = [&total] { return total; };
    ASSERT_TRUE(exports.BuildPriceMatrix());
    TXMLItem *root = PriceMatrixDoc().Root();
    ASSERT_EQ(root->Count(), 4);
    TXMLItem *first = root->SubItems(0);
    EXPECT_EQ(first->NamedItem(QStringLiteral("CID"))->AsInteger(), 11);
    TXMLItem *prices = first->NamedItem(QStringLiteral("Prices"));
    ASSERT_EQ(prices->Count(), 6);
    QStringList points;
    for (int i = 0; i < prices->Count(); ++i) {
        TXMLItem *p = prices->SubItems(i);
        points << QStringLiteral("%1x%2 %3,%4 %5")
                      .arg(p->NamedItem(QStringLiteral("X"))->AsInteger())
                      .arg(p->NamedItem(QStringLiteral("Y"))->AsInteger())
                      .arg(p->NamedItem(QStringLiteral("XT"))->AsInteger())
                      .arg(p->NamedItem(QStringLiteral("YT"))->AsInteger())
                      .arg(p->NamedItem(QStringLiteral("price"))->AsFloat());
    }
    // The grid "3*2" splits 600-1800 into 600, 1200 and 1800 and 1000-2000 into its two ends. XT
    // and YT count from 1, and the width runs fastest.
    EXPECT_EQ(points, (QStringList{QStringLiteral("600x1000 1,1 601"), QStringLiteral("1200x1000 2,1 1201"),
                                   QStringLiteral("1800x1000 3,1 1801"), QStringLiteral("600x2000 1,2 602"),
                                   QStringLiteral("1200x2000 2,2 1202"), QStringLiteral("1800x2000 3,2 1802")}));
    EXPECT_TRUE(loads.contains(QStringLiteral("11 silent 1800x2000")));
}

TEST_F(OfferReportsTest, PriceMatrixOfAUserBarredFromPricesHasTheSizesWithoutPrices)
{
    // The user's rules are stored as compressed XML. The users dataset must then be reopened and
    // the rights loaded again, or the module would go on with the rules it read at the start.
    Exec(Orders, QStringLiteral("update users set adata = ? where id = ?"),
         {CompressBytes(QByteArrayLiteral("<Rules><BlockPrices>1</BlockPrices></Rules>")), module->_UserId});
    dm->ReopenDS(*dm->users);
    dm->LoadRightsData();
    ASSERT_TRUE(dm->PricesHidden());
    Select({1});
    OfferExports exports(*dm, host, report);
    // The calculation does return a price, so the zeros below can only come from the barred right.
    exports.PositionTotal = [] { return 601.0; };
    ASSERT_TRUE(exports.BuildPriceMatrix());
    TXMLItem *prices = PriceMatrixDoc().Root()->SubItems(0)->NamedItem(QStringLiteral("Prices"));
    ASSERT_EQ(prices->Count(), 6);
    for (int i = 0; i < prices->Count(); ++i) {
        TXMLItem *point = prices->SubItems(i);
        EXPECT_GT(point->NamedItem(QStringLiteral("X"))->AsInteger(), 0) << i;
        EXPECT_EQ(point->NamedItem(QStringLiteral("price"))->AsFloat(), 0) << i;
    }
}

TEST_F(OfferReportsTest, PriceMatrixIsRefusedWithoutAGrid)
{
    Select({1});
    // "1*5" is well formed but has a single column, and it is refused just like an empty remark;
    // "2*2" further down is enough.
    for (const char *remark : {"1*5", ""}) {
        Exec(Orders, QStringLiteral("update offers set zrem = ? where id = 1"), {QString::fromUtf8(remark)});
        // The update goes past the open dataset, so the row is refreshed and the order marked
        // again before the matrix reads the remark.
        dm->offers->Refresh();
        Select({1});
        messages.clear();
        report.Calls.clear();
        // Two answers, since a refused run shows a second box after its opening one; the accepted
        // run below queues just one.
        answers = {mrOk, mrOk};
        OfferExports(*dm, host, report).MakePriceXYAExecute();
        EXPECT_EQ(messages.last(), QStringLiteral("На основе данного заказа невозможно сформировать матрицу цен!\n"
                                                  "Примечание заказа: столбцы и строки матрицы, например 3*3"))
            << remark;
        EXPECT_FALSE(Called(QStringLiteral("report 27 1 current -1"))) << remark;
    }
    answers = {mrOk};
    Exec(Orders, QStringLiteral("update offers set zrem = '2*2' where id = 1"));
    dm->offers->Refresh();
    Select({1});
    OfferExports(*dm, host, report).MakePriceXYAExecute();
    EXPECT_TRUE(Called(QStringLiteral("report 27 1 current -1")));
}

// A range that is empty, no number or upside down refuses the matrix as a
// missing grid does, and the parameters come back.
TEST_F(OfferReportsTest, SizeRangeThatIsNoRangeRefusesTheMatrix)
{
    for (const char *range : {"", "600-x", "1800-600"}) {
        // Only position 11 gets the bad range while the other three keep good ones: one unusable
        // position is enough to refuse the whole matrix.
        Exec(Orders, QStringLiteral("update constructions set model = ? where id = 11"),
             {Model(QString::fromUtf8(range), QStringLiteral("1000-2000"))});
        Select({1});
        messages.clear();
        report.Calls.clear();
        answers = {mrOk, mrOk};
        options.clear();
        OfferExports(*dm, host, report).MakePriceXYAExecute();
        EXPECT_EQ(messages.last(),
                  QStringLiteral("На основе данного заказа невозможно сформировать матрицу цен!\n"
                                 "Прочие условия для ком.предложения позиции: ширины, мм, например 600-1800"))
            << range;
        EXPECT_FALSE(Called(QStringLiteral("report 27 1 current -1"))) << range;
        // The refusal comes after the parameters were saved, so they must be loaded back on this
        // way out too.
        EXPECT_EQ(options, (QStringList{QStringLiteral("save"), QStringLiteral("load")})) << range;
    }
    EXPECT_EQ(host.Locks, host.Unlocks);
    EXPECT_EQ(SizeRange(QStringLiteral("600-1800")), (std::pair{600, 1800}));
    // A half that is not a number becomes 0 and the other half is kept; the caller has to reject
    // the zero.
    EXPECT_EQ(MatrixGrid(QStringLiteral("5*x")), (std::pair{5, 0}));
}

TEST_F(OfferReportsTest, ClipboardTextsAndRoute)
{
    Select({1, 2, 3});
    EXPECT_EQ(SelectedOrderNumbers(*dm), QStringLiteral("15, 16, 17"));
    // Order 2 has no address and is left out of the route instead of leaving an empty stop; spaces
    // in the addresses become plus signs.
    EXPECT_EQ(SelectedOrdersRoute(*dm, QStringLiteral("https://maps.example/")).toString(),
              QStringLiteral("https://maps.example/maps/dir/Lenina+5/Mira+1a"));

    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 1));
    OfferExports exports(*dm, host, report);
    for (QChar separator : {QChar(u'.'), QChar(u',')}) {
        SetDecimalSeparator(separator);
        report.OfferTotals = {1000, 1234.567, 0.5, 2};
        report.OffersMade = 0;
        // Amounts are rounded to two decimals without trailing zeros, so 1234.567 gives 1234.57
        // and 0.5 stays 0.5. The decimal separator follows the global setting, which is why both
        // are tried.
        EXPECT_EQ(exports.PricesLine(), QStringLiteral("1000 1234.57 0.5 2").replace(u'.', separator));
    }
}

TEST_F(OfferReportsTest, OrdersToSpreadsheetCollectTheirSystemsAndFields)
{
    Select({1, 2});
    const OfferExports::ExcelData data = OfferExports(*dm, host, report).CollectExcelData();
    EXPECT_EQ(data.CFields, dm->offers->FieldCount());
    ExpectGolden(QStringLiteral("off.txt"), DumpScriptValue(QStringLiteral("OFF"), data.OFF));
    // 1 + 2 + 1 + 1 from the loaded positions, not the 4 stored with the order.
    EXPECT_EQ(Array(data.OFF[1])[7].toInt(), 5); // pieces counted by the calculations
    // the full rows, for a few fields that every database has
    const OfferArray &labels = Array(data.OFFFull[0]);
    // Two heading rows stand before the orders: -1 and 0, the latter with the labels. The orders
    // themselves start at 1.
    EXPECT_EQ(data.OFFFull.Low(), -1);
    EXPECT_EQ(Array(data.OFFFull[-1]).High(), data.CFields);
    QString dump;
    for (const char *name : {"ID", "No", "ZREM", "CUSTOMERADDR"}) {
        // Field indexes start at 0 and the columns of the full rows at 1, hence the added one.
        const int f = dm->offers->FieldByName(QLatin1String(name))->Index() + 1;
        dump += QStringLiteral("%1: %2 %3").arg(QLatin1String(name), labels[f].toString(),
                                              Array(data.OFFFull[-1])[f].toString());
        for (int i = 1; i <= 2; ++i)
            dump += u' ' + Array(data.OFFFull[i])[f].toString();
        dump += u'\n';
    }
    ExpectGolden(QStringLiteral("offfull.txt"), dump);
}

TEST_F(OfferReportsTest, OrdersToAndFromSpreadsheetRunTheirScripts)
{
    // An order without positions can still be exported and counts as one.
    Select({3});
    OfferExports(*dm, host, report).OffersToExcelAExecute();
    EXPECT_TRUE(Called(QStringLiteral("load 613 13 oftoexcel.txt")));
    EXPECT_EQ(report.Variables.value(QStringLiteral("QO")).toInt(), 1);
    report.Calls.clear();
    // Cleared so that the check at the end proves that the import script gets no variables of its
    // own, rather than finding those of the export.
    report.Variables.clear();
    OfferExports(*dm, host, report).OffersFromExcelExecute();
    EXPECT_TRUE(Called(QStringLiteral("load 621 21 offromexcel.txt")));
    EXPECT_TRUE(report.Variables.isEmpty());
}
