// The optimisation step of a production batch: a profile row cut from bars
// and remnants by the optimiser, and a cut job stored with its document, its
// snapshots and history and its stock moves; the order IDs of a stored job.

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/cut_jobs.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "production/cut_job_step.h"
#include "production/cut_job_storage.h"
#include "production/profile_cut.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"
#include "six_metre_bars_source.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace {

// Pieces by length over every bar of a cut.
std::map<int, int> RowPiecesCut(const ProfileCutResult &Result)
{
    // A pattern stands for Qty equal bars, so its pieces count that many times: two 1700 pieces in
    // a pattern with Qty 3 add 6.
    std::map<int, int> pieces;
    for (const BarPattern &bar : Result.Bars)
        for (const int length : bar.Pieces)
            pieces[length] += bar.Qty;
    return pieces;
}

// Builds a row for 6000 mm bars with 4 mm lost to each cut, 10 mm of trim and offcuts counted in
// steps of 100 mm. The tests below repeat these numbers in their own sums.
ProfileCutRequest RowRequest(std::vector<ProfilePieces> Pieces, std::vector<RemnantBars> Remnants = {})
{
    ProfileCutRequest request;
    request.Material = QStringLiteral("P-70");
    request.Goods = {6000, 0, 4, 10};
    request.Pieces = std::move(Pieces);
    request.Remnants = std::move(Remnants);
    request.OffcutStep = 100;
    return request;
}

ProfileCutResult CutRow(const ProfileCutRequest &Request)
{
    SilentOptimiser optimiser;
    // The callback borrows the local optimiser by reference, so it must not be called once
    // CutProfile has returned.
    return CutProfile(Request, [&optimiser](const CutInput &Input, const CutSettings &Settings) {
        return optimiser.Run(Input, Settings);
    });
}

// Lengths are rounded down to a multiple of the step: 1250 gives 1200, and 99 gives 0. Negative
// leftovers count as 0, and a step of 0 leaves the length as it is, like a step of 1.
TEST(ProfileCut, OffcutsCountInWholeStepsAndShorterOnesAreWaste)
{
    const struct {
        int Length, Step, Usable;
    } cases[] = {{1250, 100, 1200}, {100, 100, 100}, {99, 100, 0}, {0, 100, 0}, {-4, 100, 0}, {737, 1, 737}, {737, 0, 737}};
    for (const auto &c : cases)
        EXPECT_EQ(UsableOffcut(c.Length, c.Step), c.Usable) << c.Length << " / " << c.Step;
}

TEST(ProfileCut, ARowsPiecesComeFromNewBarsWithTheirOffcutsAndPairCutsHalveThem)
{
    const ProfileCutResult cut = CutRow(RowRequest({{1700, 5}, {900, 3}}));
    EXPECT_EQ(RowPiecesCut(cut), (std::map<int, int>{{900, 3}, {1700, 5}}));
    EXPECT_EQ(cut.PiecesLeft, 0);
    EXPECT_EQ(cut.StockBarCount(), 0);
    for (const BarPattern &bar : cut.Bars) {
        EXPECT_EQ(bar.Length, 6000);
        // The sum starts with the trim, and each piece then takes its length plus one cut. A bar
        // with two 1700 and two 900 pieces uses 10 + 3408 + 1808 = 5226, which leaves 774 and so
        // at most 700 for both offcuts together.
        int used = 10;
        for (const int length : bar.Pieces)
            used += length + 4;
        // offcuts are whole steps and fit beside the pieces
        EXPECT_EQ(bar.RecLength1 % 100, 0);
        EXPECT_EQ(bar.RecLength2 % 100, 0);
        EXPECT_LE(bar.RecLength1 + bar.RecLength2, 6000 - used);
    }

    // Half of five pieces is rounded up to three, and doubling the bars gives six, one more than
    // asked for. An even Qty on each pattern is what lets the bars be cut in pairs.
    ProfileCutRequest pair = RowRequest({{1700, 5}});
    pair.PairCut = true;
    const ProfileCutResult halved = CutRow(pair);
    // three pieces a profile, every bar cut twice
    EXPECT_EQ(RowPiecesCut(halved), (std::map<int, int>{{1700, 6}}));
    for (const BarPattern &bar : halved.Bars)
        EXPECT_EQ(bar.Qty % 2, 0);
}

TEST(ProfileCut, RemnantsAreCutBeforeNewBars)
{
    const ProfileCutResult cut = CutRow(RowRequest({{1200, 4}}, {{2500, 3}}));
    EXPECT_EQ(RowPiecesCut(cut), (std::map<int, int>{{1200, 4}}));
    // A 2500 remnant holds two 1200 pieces, so four pieces take two of the three remnants. The
    // equal total bar count shows that no new bar was opened.
    EXPECT_EQ(cut.StockBarCount(), 2);
    EXPECT_EQ(cut.BarCount(), 2);
    for (const BarPattern &bar : cut.Bars) {
        EXPECT_TRUE(bar.FromStock);
        EXPECT_EQ(bar.Length, 2500);
        EXPECT_EQ(bar.RecLength1, 0); // 72 mm left: waste
    }
}

// Lines are trimmed, blank ones are skipped and both line endings are accepted. Text that is not a
// plain decimal number raises EConvertError, even the hexadecimal form, so it cannot reach the
// query.
TEST(StoredJobOrders, EachLineIsAnIntegerBoundAsAParameter)
{
    EXPECT_EQ(JobOrderIDs(QStringLiteral("11\r\n12\n\n 13 \r\n")), (QList<int>{11, 12, 13}));
    EXPECT_TRUE(JobOrderIDs(QString()).isEmpty());
    for (const char *bad : {"11\r\n12 or 1=1", "0x1F", "1;drop table offers"})
        EXPECT_THROW(JobOrderIDs(QString::fromUtf8(bad)), EConvertError) << bad;

    // The condition text carries parameter names numbered from 1, and the IDs travel separately in
    // Values.
    const JobOrdersCondition filter = JobOrdersFilter({11, 12});
    EXPECT_EQ(filter.Condition, QStringLiteral("offers.id = :JOB_ORDER1 or offers.id = :JOB_ORDER2"));
    EXPECT_EQ(filter.Values.value(QStringLiteral("JOB_ORDER2")).toInt(), 12);
    // An empty list gives a condition that is false for all rows, so a job without orders selects
    // nothing instead of the whole table.
    EXPECT_EQ(JobOrdersFilter({}).Condition, QStringLiteral("1 = 0"));
}

// The id and the profile name must match the goods row inserted in SetUp, and Stock() reads the
// remnants under the same id 5.
matlist StepBar(double Length, double Qty)
{
    matlist row;
    row.id = 5;
    row.prof = QStringLiteral("P-70");
    row.znach = Length;
    row.qty = Qty;
    row.mat_type = 1000;
    return row;
}

// A batch job of workshop 1 (batch 40, SN 7) with one row of P-70 (planned
// waste 10 %), its snapshots saved in the cache.
class CutJobStepTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name, optl, optl1, optcw, optx, mat_recyclers, optct, "
                                       "optlamafter, optrwmans, recno) values (5, 'P-70', 6000, 0, 4, 10, 10, 0, 0, 0, 0)"));
        Start();
        // The global pointers are set to the fixture's own modules without taking ownership;
        // TearDown resets them before the base class takes the fixture down.
        DM = dm.get();
        BRSRV = module.get();
        // The workspace and the result document are reached through global functions, so leftovers
        // of an earlier test would mix with this job unless cleared here.
        CutWorkspace().Clear();
        dm->profiles->EmptyDataSet();
        OptResultDoc().Clear();
        Job.Number = 1;
        Job.SerialNumber = 7;
        Job.Name = QStringLiteral("Партия-07");
        // Order 11 appears twice with order 12 between, so the stored SelectedOffers must drop the
        // repeat and keep the order of first appearance: 11, 12.
        Job.Entries = {{11, 101, 1, QStringLiteral("110"), QStringLiteral("1"), 0},
                       {12, 102, 1, QStringLiteral("120"), QStringLiteral("1"), 0},
                       {11, 103, 1, QStringLiteral("110"), QStringLiteral("2"), 0}};
        Options.Workshop = 1;
        Options.OptProfile = -1;
        Options.BatchName = QStringLiteral("Партия");
        Options.BatchID = 40;
        Options.BatchDate = QDate(2026, 3, 2);
    }
    void TearDown() override
    {
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    // Extracts the rows into dm->profiles and then gathers them into the job's rows with 10 %
    // planned waste. Several lengths of P-70 become one row, hence the size of 1. A failed ASSERT
    // leaves this helper only, and the calling test goes on.
    void Bars(arrayofmatlist List)
    {
        SixMetreBarsSource source;
        ASSERT_TRUE(CutWorkspace().ExtractProfiles(int(List.size()) - 1, List, 1, 1, source, *dm->profiles,
                                                   QDate(2026, 3, 2)));
        Profiles = JobProfileRows(CutWorkspace(), 1, [](int) { return 10.0; });
        ASSERT_EQ(Profiles.size(), 1u);
    }
    // Set Options before calling this, as the step is built from them here. The step fills the
    // Table of Profiles, and its waste flag is copied out because the step ends with this
    // function.
    int Run()
    {
        SilentOptimiser optimiser;
        CutJobStep step(*dm, Options, [&optimiser](const CutInput &Input, const CutSettings &Settings) {
            return optimiser.Run(Input, Settings);
        });
        const int id = step.Run(Job, Profiles);
        WasteOverPlan = step.WasteOverPlan();
        return id;
    }
    TXMLItem *StoredBars()
    {
        TXMLItem *data = OptResultDoc().Root()->NamedItem(QStringLiteral("OptData"));
        EXPECT_EQ(data->Count(), 1);
        return data->SubItems(0)->NamedItem(QStringLiteral("Bars"));
    }
    // "length:pieces:workshop" of the stock rows of P-70.
    QString Stock()
    {
        // A null workshop would make the whole joined text null and drop the row from the list, so
        // it is read as 0. The sorting keeps the expected text stable.
        return Committed(Orders, QStringLiteral("select list(r, ' ') from (select zvalue || ':' || zqty || ':' || "
                                                "coalesce(manid, 0) as r from ostprofiles where pid = 5 "
                                                "order by manid, zvalue)"))
            .toString();
    }
    QString Flags()
    {
        // There is no where clause, so this relies on the test having stored a single job. The
        // first flag turns 1 when remnants are used, the second when offcuts are put into stock.
        return Committed(QStringLiteral("BRCUTS.FDB"), QStringLiteral("select getrec || '/' || storerec from cuts"))
            .toString();
    }

    CutJob Job;
    CutJobStepOptions Options;
    std::vector<JobProfileRow> Profiles;
    bool WasteOverPlan = false;
};

// The test's reader of a stored data set image: inflated and loaded.
void LoadCompressedImage(DataSet &Set, const QByteArray &Image)
{
    Set.LoadFromBytes(DecompressBytes(Image));
}

TEST_F(CutJobStepTest, AJobCutFromNewBarsIsStoredWithItsDocumentSnapshotsAndHistory)
{
    Bars({StepBar(1700, 5), StepBar(900, 3)});
    for (const QString &name : {QStringLiteral("Окно 1"), QStringLiteral("Окно 2")}) {
        dm->panes->Append();
        dm->panes->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        dm->panes->Post();
    }
    // The snapshots are written under job number 1 before the run, because the stored job is
    // compared with these cache files afterwards.
    for (DataSet *set : SnapshotDataSets())
        SaveDataSetToCacheFile(*set, 1);

    const int id = Run();

    // the pieces of the row come back whole from 6 m bars
    int pieces1700 = 0, pieces900 = 0, bars = 0;
    TXMLItem *stored = StoredBars();
    for (int b = 0; b < stored->Count(); ++b) {
        TXMLItem *bar = stored->SubItems(b);
        const int qty = bar->NamedItem(QStringLiteral("QTY"))->AsInteger();
        EXPECT_EQ(bar->NamedItem(QStringLiteral("Length"))->AsInteger(), 6000);
        EXPECT_EQ(bar->NamedItem(QStringLiteral("TYPE"))->AsInteger(), 0);
        bars += qty;
        // A length other than 1700 counts as 900, so a stray piece would show up as a wrong count
        // of 900s.
        for (const QString &piece : bar->NamedItem(QStringLiteral("Pieces"))->Text().split(QStringLiteral(", ")))
            (piece == QStringLiteral("1700") ? pieces1700 : pieces900) += qty;
    }
    EXPECT_EQ(pieces1700, 5);
    EXPECT_EQ(pieces900, 3);
    TXMLItem *settings = OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"));
    EXPECT_EQ(OptResultDoc().Root()->Name(), QStringLiteral("OptResult"));
    EXPECT_EQ(settings->NamedItem(QStringLiteral("SelectedOffers"))->Text(), QStringLiteral("11\r\n12"));
    EXPECT_EQ(settings->NamedItem(QStringLiteral("SN"))->AsInteger(), 7);
    EXPECT_EQ(settings->NamedItem(QStringLiteral("ManID"))->AsInteger(), 1);
    // the row's table: bars, their metres, and a waste within the plan
    EXPECT_DOUBLE_EQ(Profiles[0].Table[BarsColumn], bars);
    EXPECT_DOUBLE_EQ(Profiles[0].Table[BarMetresColumn], 6.0 * bars);
    EXPECT_DOUBLE_EQ(Profiles[0].Table[RemnantsUsedColumn], 0);
    // The waste depends on the patterns the optimiser finds, so the flag is compared with the
    // row's own percentage and not with a fixed answer.
    EXPECT_EQ(WasteOverPlan, Profiles[0].Table[WastePercentColumn] > 10);

    // the row: no stock moved, the document under the job key, the snapshots
    // in their order, the batch's profiles
    const std::vector<StoredCutJob> jobs = ReadBatchCutJobs(module->Transaction(dbCutting), 40);
    ASSERT_EQ(jobs.size(), 1u);
    const StoredCutJob &job = jobs.front();
    EXPECT_EQ(job.ID, id);
    EXPECT_EQ(job.SN, 7);
    EXPECT_EQ(job.Name, QStringLiteral("Партия-07"));
    EXPECT_EQ(Flags(), QStringLiteral("0/0"));
    TECXMLParser document;
    LoadCutJobDocument(document, job.Blob(1), job.Name);
    EXPECT_EQ(document.SaveToBytes(), OptResultDoc().SaveToBytes());
    const QList<DataSet *> snapshots = SnapshotDataSets();
    for (int s = 0; s < snapshots.size(); ++s) {
        DataSet restored;
        // Blob 1 holds the job document and the snapshots follow from blob 2 in the order of
        // SnapshotDataSets(). Moving a set within that list shifts its blob; panes is expected in
        // 2 and profiles in 14.
        LoadCompressedImage(restored, job.Blob(2 + s));
        // The live set is overwritten with its cached image first, so the comparison is with what
        // was saved before the run.
        LoadDataSetFromCacheFile(*snapshots.at(s), 1);
        EXPECT_EQ(restored.SaveToBytes(), snapshots.at(s)->SaveToBytes()) << snapshots.at(s)->Name().toStdString();
    }
    DataSet panes;
    LoadCompressedImage(panes, job.Blob(2));
    EXPECT_EQ(panes.RecordCount(), 2);
    DataSet profiles;
    LoadCompressedImage(profiles, job.Blob(14));
    // The profiles set keeps one record per length, 1700 and 900, although the job treats them as
    // one row.
    EXPECT_EQ(profiles.RecordCount(), 2);

    // the job document as the report host reads it back
    ReportCalculation().LoadAllOptCalcBuffer();
    TXMLItem *history = ReportCalculation().OPTHistory().Root();
    ASSERT_EQ(history->Count(), 1);
    // The entry is named after the job's number, 1, while the serial number 7 is kept inside its
    // Settings.
    EXPECT_EQ(history->SubItems(0)->Name(), QStringLiteral("1"));
    EXPECT_EQ(history->SubItems(0)->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("SN"))->AsInteger(), 7);
}

TEST_F(CutJobStepTest, RemnantsOfTheWorkshopAreUsedFirstAndLeaveTheStock)
{
    // The two stock rows differ in the workshop alone, so the remaining stock shows whose remnants
    // were taken.
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, manid) values (1, 5, 2500, 3, 1)"));
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, manid) values (2, 5, 2500, 3, 2)"));
    // Moves the generator past the IDs inserted by hand, so that a stock row added later cannot
    // collide with them.
    Exec(Orders, QStringLiteral("set generator ostprofiles_id to 10"));
    dm->ostprofiles->Close();
    dm->ostprofiles->Open();
    Bars({StepBar(1200, 4)});
    Options.UseStock = true;
    Run();
    TXMLItem *stored = StoredBars();
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("TYPE"))->AsInteger(), 1);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("Length"))->AsInteger(), 2500);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("QTY"))->AsInteger(), 2);
    EXPECT_DOUBLE_EQ(Profiles[0].Table[RemnantsUsedColumn], 2);
    // the other workshop's remnants stay
    EXPECT_EQ(Stock(), QStringLiteral("2500:1:1 2500:3:2"));
    EXPECT_EQ(Flags(), QStringLiteral("1/0"));
}

TEST_F(CutJobStepTest, MakingStockPutsTheUsableOffcutsIn)
{
    Bars({StepBar(1700, 3)});
    Options.MakeStock = true;
    Run();
    // one bar: 10 trim, three pieces with their cuts, 878 left: 800 usable
    TXMLItem *stored = StoredBars();
    ASSERT_EQ(stored->Count(), 1);
    // Three pieces use 10 + 3 * 1704 = 5122 of the 6000. The usable 800 stays in one offcut, which
    // enters the stock of workshop 1 and counts as 0.8 metres in the row's table.
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("RecLength1"))->AsInteger(), 800);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("RecLength2"))->AsInteger(), 0);
    EXPECT_EQ(Stock(), QStringLiteral("800:1:1"));
    EXPECT_EQ(Flags(), QStringLiteral("0/1"));
    EXPECT_DOUBLE_EQ(Profiles[0].Table[OffcutMetresColumn], 0.8);
}

TEST_F(CutJobStepTest, AStoredJobsOrdersAreSelectedThroughBoundIDs)
{
    // Order 12 is inserted but not named in the job's text, so its absence shows that the filter
    // really narrows the set.
    for (int order = 11; order <= 13; ++order)
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (?, 0, ?, ?)"),
             {order, order * 10, QStringLiteral("N%1").arg(order)});
    const JobOrdersCondition filter = JobOrdersFilter(JobOrderIDs(QStringLiteral("11\r\n13")));
    module->ReFilterOffersByQuery(filter.Condition, filter.Values);
    dm->offers->Close();
    dm->offers->Open();
    QList<int> shown;
    for (dm->offers->First(); !dm->offers->Eof(); dm->offers->Next())
        shown << dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    // The filter sets no order of rows, so the IDs are sorted before they are compared.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<int>{11, 13}));
}

} // namespace
