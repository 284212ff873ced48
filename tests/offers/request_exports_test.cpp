/*
 * Checks the request exports, which calculate the positions of the selected orders, pick goods by
 * name prefix and pass the rows to a report script. Here the load hook plays the calculation: when
 * a collector is active it writes fixed goods into the collector's lists, otherwise it only notes
 * the load. The export filters those rows and sets them as the script variables ND and NC on a
 * recording host, where the tests read them back. Message boxes are answered from a queue. The
 * recalculation session and the hooks are global, so the fixture resets them after each test.
 */
#include "../common/test_support.h"
#include "../data/dm/dm_test_support.h"
#include "command_test_support.h"
#include "golden_dump.h"
#include "recording_report_host.h"

#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_hooks.h"
#include "data/settings/settings_values.h"
#include "offers/reports/offer_array.h"
#include "offers/reports/request_exports.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/offer/offer_request_collector.h"

namespace {

// The commercial offer's lists as the stand-in calculation fills them.
class ListsCollector : public OfferRequestCollector {
public:
    explicit ListsCollector(RequestSummary &Lists)
        : Lists(Lists)
    {
    }
    // The collecting calls do nothing, because the load hook writes to Lists directly.
    void AddProduct(int, const QString &, int) override {}
    void AddProfileSlot(const SegmentProfileSlot &, bool, int) override {}
    void AddAccessory(const DataSet &, int) override {}
    void AddMaterialRows(const MaterialList &, int) override {}

    // A reference to the export's own lists, which therefore have to outlive the collector.
    RequestSummary &Lists;
};

} // namespace

// Orders 1 (number 15, positions 11 and 12) and 2 (number 16, position 21).
// Each collecting calculation of a position adds a sill, an end cap and a
// corner to the accessories and a net to the other goods; position 12 adds
// a sill written in lower case.
class RequestExportsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl) values (?, 0, ?)");
        Exec(Orders, order, {1, 15});
        Exec(Orders, order, {2, 16});
        const QString position = QStringLiteral("insert into constructions (id, pid, pos) values (?, ?, ?)");
        for (const QVariantList &row : QList<QVariantList>{{11, 1, QStringLiteral("K1")},
                                                           {12, 1, QStringLiteral("K2")},
                                                           {21, 2, QStringLiteral("K1")}})
            Exec(Orders, position, row);
        Start();
        DM = dm.get();
        BRSRV = module.get();
        dm->CurrentOfferKind = 0;
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (1, 2)"));
        dm->offers->Close();
        dm->offers->Open();
        SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            // With an empty queue every question is answered with yes, so a test lists only the
            // answers that differ.
            return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
        });
        OffersHooks() = {};
        OffersHooks().LoadConstructionFromBase = [this](bool) { LoadPosition(); };
        TDM::Hooks().SelectedOfferRows = [this] { return rows; };
        // Bookmarks can be taken only from the current row, so each order is located in turn. The
        // order of this list is the order in which the exports go through them.
        for (int id : {1, 2}) {
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), id));
            rows << dm->offers->GetBookmark();
        }
    }
    void TearDown() override
    {
        OffersHooks() = {};
        Recalc().Clear();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    void LoadPosition()
    {
        const int id = dm->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
        // Null when no collector is active, which marks a plain load of the position.
        auto *collector = dynamic_cast<ListsCollector *>(RequestCollector());
        // A plain load gives "11", a collecting one within a request "11 collect unsaved".
        loads << QStringLiteral("%1%2%3")
                     .arg(id)
                     .arg(collector ? QStringLiteral(" collect") : QString())
                     .arg(Recalc().Requests.ExternalOffer ? QStringLiteral(" unsaved") : QString());
        if (!collector)
            return;
        // Runs before this position adds its rows, so a test sees what the earlier positions left.
        if (duringRun)
            duringRun();
        RequestSummary::Group &accessories = collector->Lists[3];
        const QStringList names = id == 12 ? QStringList{QStringLiteral("Подоконник 300"), QStringLiteral("под 200")}
                                           : QStringList{QStringLiteral("ПОДОКОННИК 250"), QStringLiteral("Заглушка"),
                                                         QStringLiteral("Уголок")};
        for (const QString &name : names) {
            // Names, Params and Counts are parallel lists: an entry needs one value in each, or
            // the later rows would shift against each other.
            accessories.Names << name;
            accessories.Params << QStringLiteral("p") + QString::number(id);
            // The last digit of the id serves as the quantity: 1 for positions 11 and 21, 2 for
            // position 12.
            accessories.Counts << QString::number(id % 10);
        }
        for (int n = 0; n < extraRows; ++n) {
            accessories.Names << QStringLiteral("Прочее");
            accessories.Params << QString();
            accessories.Counts << QStringLiteral("1");
        }
        RequestSummary::Group &goods = collector->Lists[4];
        goods.Names << QStringLiteral("Москитная сетка");
        goods.Params << QString();
        goods.Counts << QStringLiteral("1.5");
    }
    RequestExports Exports()
    {
        RequestExports exports(*dm, host, report);
        // Makes the export use the collector that the load hook recognises; with another type the
        // hook would add no goods.
        exports.MakeCollector = [](RequestSummary &Lists) { return std::make_unique<ListsCollector>(Lists); };
        return exports;
    }
    // Turns the script's array into texts of the form name/order number/position/position id.
    // Elements that are not rows become "-", and a value that is no array gives an empty list.
    QStringList Rows(const QVariant &ND)
    {
        QStringList texts;
        const OfferArray *nd = OfferArrayOf(ND);
        if (!nd)
            return texts;
        // The bounds come from the array itself, as it need not start at 0.
        for (int i = nd->Low(); i <= nd->High(); ++i) {
            const OfferArray *row = OfferArrayOf((*nd)[i]);
            texts << (row ? QStringLiteral("%1/%2/%3/%4").arg((*row)[1].toString(), (*row)[4].toString(),
                                                             (*row)[5].toString(), (*row)[6].toString())
                          : QStringLiteral("-"));
        }
        return texts;
    }

    RecordingHost host;
    RecordingReportHost report;
    QList<int> answers;
    QList<quint64> rows;
    QStringList loads;
    int extraRows = 0;
    std::function<void()> duringRun;
};

TEST_F(RequestExportsTest, SillRequestPicksItsPrefixesPerOrder)
{
    RequestExports exports = Exports();
    exports.OfAExecute(1);

    EXPECT_EQ(messages, (QStringList{QStringLiteral("Показать заявку?")}));
    // Each position is loaded twice, first plainly and then with the collector in place.
    EXPECT_EQ(loads, (QStringList{QStringLiteral("11"), QStringLiteral("11 collect unsaved"), QStringLiteral("12"),
                                  QStringLiteral("12 collect unsaved"), QStringLiteral("21"),
                                  QStringLiteral("21 collect unsaved")}));
    EXPECT_EQ(report.Calls.mid(0, 2), (QStringList{QStringLiteral("clear"), QStringLiteral("load 610 10 req1.txt")}));
    // Positions 11 and 21 each give a sill and an end cap and position 12 gives two sills, 6 rows
    // in all; the corners match no prefix. ND is longer than NC, and its unused elements show as
    // "-".
    EXPECT_EQ(report.Variables.value(QStringLiteral("NC")).toInt(), 6);
    // without grouping by position every row of order 1 carries its last position
    EXPECT_EQ(Rows(report.Variables.value(QStringLiteral("ND"))),
              (QStringList{QStringLiteral("ПОДОКОННИК 250/15/K2/12"), QStringLiteral("Заглушка/15/K2/12"),
                           QStringLiteral("Подоконник 300/15/K2/12"), QStringLiteral("под 200/15/K2/12"),
                           QStringLiteral("ПОДОКОННИК 250/16/K1/21"), QStringLiteral("Заглушка/16/K1/21"),
                           QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                           QStringLiteral("-")}));
    ExpectGolden(QStringLiteral("nd.txt"), DumpScriptValue(QStringLiteral("ND"), report.Variables.value(QStringLiteral("ND"))));
    // Every lock of the window must be matched by an unlock, and the hook for the run lists must
    // be gone after the run.
    EXPECT_EQ(host.Locks, host.Unlocks);
    EXPECT_FALSE(TDM::Hooks().ExtOfferResultLists);
}

TEST_F(RequestExportsTest, GroupingByPositionKeepsEachRowsOwnPosition)
{
    // This setting turns on the grouping; the rest of the run is the same as in the test above.
    dm->Values().Value<bool>(SettingTable::Catalogue, 44) = true;
    RequestExports exports = Exports();
    exports.OfAExecute(1);
    const QStringList nd = Rows(report.Variables.value(QStringLiteral("ND")));
    // The rows from position 11 now show K1/11, where the ungrouped run gives K2/12.
    EXPECT_EQ(nd.mid(0, 4), (QStringList{QStringLiteral("ПОДОКОННИК 250/15/K1/11"), QStringLiteral("Заглушка/15/K1/11"),
                                         QStringLiteral("Подоконник 300/15/K2/12"), QStringLiteral("под 200/15/K2/12")}));
}

TEST_F(RequestExportsTest, PrefixesAreComparedAsWrittenAndMayMatchTwice)
{
    // The goods' names are compared in upper case but the prefixes as written. "ПОД" matches four
    // sills, one from position 11, two from 12 and one from 21. "ПОДО" matches three, as "под 200"
    // drops out. A row is added once for each matching prefix, so the pair gives 4 + 3 = 7. An
    // empty prefix would match every name, which is why it is dropped; the nets then give one row
    // per position, 3 in all.
    const struct {
        const char *Setting;
        int NC;
    } cases[] = {
        {"под", 0},          // a lower-case prefix matches nothing
        {",МОС", 3},         // the empty prefix is dropped: nets only
        {"ПОД,ПОДО", 7},     // three sills match both
    };
    for (const auto &c : cases) {
        loads.clear();
        RequestExports exports = Exports();
        exports.MakeExtOffer(3, QStringLiteral("req3.txt"), false,
                             RequestExports::RequestPrefixes(QString::fromUtf8(c.Setting)));
        // Each run overwrites NC, so it has to be read before the next case starts.
        EXPECT_EQ(report.Variables.value(QStringLiteral("NC")).toInt(), c.NC) << c.Setting;
    }
    EXPECT_TRUE(report.Calls.contains(QStringLiteral("load 612 12 req3.txt")));
}

TEST_F(RequestExportsTest, RunListsAreOfferedWhileTheRequestRuns)
{
    QStringList seen;
    duringRun = [&seen] {
        // If the hook were not set during the run, fewer than three entries would be gathered and
        // the check below would fail.
        if (TDM::Hooks().ExtOfferResultLists)
            seen << TDM::Hooks().ExtOfferResultLists(3, 1, 0);
    };
    Exports().OfAExecute(2);
    // the run lists take an order's rows once all of its positions are in
    EXPECT_EQ(seen, (QStringList{QString(), QString(), QStringLiteral("ПОДОКОННИК 250")}));
}

TEST_F(RequestExportsTest, TooManyRowsRaiseTheRangeErrorWithTheWindowUnlocked)
{
    // Adds 400 rows to each position, which makes 403 accessories for position 11 alone.
    extraRows = 400;
    RequestExports exports = Exports();
    EXPECT_THROW(exports.OfAExecute(1), ERangeError);
    // The error must pass through the export without leaving anything behind: the window is
    // unlocked, the script has not run, and neither the collector nor the flag of the session
    // stays set.
    EXPECT_EQ(host.Locks, 1);
    EXPECT_EQ(host.Unlocks, 1);
    EXPECT_FALSE(report.Calls.contains(QStringLiteral("execute")));
    EXPECT_FALSE(RequestCollector());
    EXPECT_FALSE(Recalc().Requests.ExternalOffer);
}

TEST_F(RequestExportsTest, CancelCompileErrorAndCustomScript)
{
    // The single answer is used up by the first run, so the question of the next one gets the
    // default yes.
    answers = {mrCancel};
    Exports().OfAExecute(1);
    EXPECT_TRUE(loads.isEmpty());

    report.CompileError = QStringLiteral("Syntax error");
    Exports().OfAExecute(1);
    // The message joins the error text and its position with a space.
    EXPECT_EQ(messages.last(), QStringLiteral("Syntax error 3:7"));
    // Calls still holds the lines of both runs so far, so this covers the cancelled one as well.
    EXPECT_FALSE(report.Calls.contains(QStringLiteral("execute")));

    report.CompileError.clear();
    report.Calls.clear();
    Exports().CustomScriptAExecute();
    // The custom script passes no variables, and the script is cleared again after it has run.
    EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("clear"), QStringLiteral("load 628 28 custscript1.txt"),
                                         QStringLiteral("functions"), QStringLiteral("compile"),
                                         QStringLiteral("execute"), QStringLiteral("clear")}));
}
