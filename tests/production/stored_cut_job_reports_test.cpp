// The reports of cut jobs stored in the cutting database, run again from the
// job list: each job restored into the report data, its orders selected,
// the ticked reports or the standard set run in the report mode.

#include "../data/dm/dm_test_support.h"
#include "../offers/packed_job_documents.h"
#include "../offers/recording_report_host.h"

#include "data/brsrv.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/cut_jobs.h"
#include "offers/ui/cuts_panel.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "production/compressed_data_set.h"
#include "production/cut_job_storage.h"
#include "production/stored_cut_job_reports.h"
#include "reports/calc_buffer.h"
#include "reports/optimisation_cache.h"
#include "reports/report_start.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProgressBar>

namespace {

// Writes cut jobs as rows of the cuts table, runs them through StoredCutJobReports and checks what
// a recording report host saw. AddJob packs a job document and data set images into blobs and then
// empties the sets it filled, so rows that a report finds there came from the stored job. Run
// starts the jobs with a view that counts its callbacks. At each report the host's callback copies
// the current document, rows, orders and mode into seenReports, since the next job replaces them.
// A test's own OnReport runs after that copy and can spoil the cache files in the middle of a run.
const QString Cutting = QStringLiteral("BRCUTS.FDB");

// What the host saw when a report ran.
struct SeenReport {
    int NO = 0;
    QString Job;      // the current cut-job document's PartName
    QString Buffer;   // the NAMEs of calculation_buffer
    QString Profiles; // the NAMEs of profiles
    QString Selected; // the selected orders
    bool OptMode = false;
};

// Joins the NAMEs in row order and leaves the set's cursor at the end; an empty set gives an empty
// string.
QString StoredJobNames(DataSet &Set)
{
    QStringList names;
    for (Set.First(); !Set.Eof(); Set.Next())
        names << Set.FieldByName(QStringLiteral("NAME"))->AsString();
    return names.join(u',');
}

// Orders 1 to 3 and batch 5; jobs of batch 5 are added by the tests, each
// with its own row in calculation_buffer and profiles.
class StoredCutJobReportsTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, notext, partid) values (?, 0, ?, ?, 5)");
        // Order 2, for example, gets nonakl 20 and notext N2.
        for (int id : {1, 2, 3})
            Exec(Orders, order, {id, id * 10, QStringLiteral("N%1").arg(id)});
        Exec(Orders, QStringLiteral("insert into parts (id, name) values (5, 'Партия 5')"));
        // The executeafteropt flag brings report 80 into the standard set, where it is expected
        // after 39 to 69.
        Exec(Catalogue, QStringLiteral("insert into reports (id, name, executeafteropt) values (80, 'После', 1)"));
        Start();
        DM = dm.get();
        BRSRV = module.get();
        SetOffersReport(&host);
        host.OnReport = [this](int NO) {
            SeenReport seen;
            seen.NO = NO;
            seen.Job = OptResultDoc().Root()->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("PartName"))->Text();
            seen.Buffer = StoredJobNames(*dm->calculation_buffer);
            seen.Profiles = StoredJobNames(*dm->profiles);
            seen.Selected = dm->SelectedOffers.join(u',');
            // The hook is unset outside a run, so it is tested before it is called.
            seen.OptMode = ReportStartHooks().OptMode && ReportStartHooks().OptMode();
            seenReports << seen;
            // The record is stored first, so a report whose callback spoils something still counts
            // in Ran.
            if (OnReport)
                OnReport(NO);
        };
    }
    void TearDown() override
    {
        SetOffersReport(nullptr);
        // The files and the job document are shared beyond one fixture, so they are cleared here,
        // or the next test would start with this one's jobs.
        DeleteOptimisationCacheFiles();
        OptResultDoc().Clear();
        OffersHooks().RunCutJobReports = nullptr;
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }

    // A job row of batch PID: B1 the job document, B2..B12 the snapshots with
    // one row in calculation_buffer, B13 GMGS, B14 profiles; Label (the SN
    // when empty) names the job and its rows.
    void AddJob(int ID, int SN, const QString &Orders, const QByteArray &B1 = {}, int PID = 5, QString Label = {})
    {
        // Jobs with equal serial numbers need a Label of their own, or their names and rows could
        // not be told apart.
        if (Label.isEmpty())
            Label = QString::number(SN);
        TECXMLParser document;
        TXMLItem *settings = document.Root()->NamedItem(QStringLiteral("Settings"));
        settings->NamedItem(QStringLiteral("PartName"))->SetText(QStringLiteral("Раскрой ") + Label);
        settings->NamedItem(QStringLiteral("PartID"))->SetAsInteger(PID);
        settings->NamedItem(QStringLiteral("OptProfile"))->SetAsInteger(2);
        settings->NamedItem(QStringLiteral("SelectedOffers"))->SetText(Orders);
        settings->NamedItem(QStringLiteral("SelectedParts"))->SetText(PID == 0 ? QString() : QString::number(PID));
        AppendRecord(*dm->calculation_buffer,
                     [&] { dm->calculation_buffer->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("buffer") + Label); });
        AppendRecord(*dm->profiles,
                     [&] { dm->profiles->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("profile") + Label); });
        // The values follow the column order of the insert below. A null B1 stores the document
        // built above; a test that wants a bad one passes its own bytes.
        QVariantList values{ID, PID, SN, QString(QStringLiteral("Раскрой ") + Label),
                            B1.isNull() ? document.SaveToBytesCompressed(CutJobStartKey, CutJobMultKey, CutJobAddKey) : B1};
        // The order of SnapshotDataSets picks the column: the first set goes to b2, the eleventh
        // to b12.
        for (DataSet *set : SnapshotDataSets())
            values << CompressedDataSetImage(*set);
        values << CompressedDataSetImage(*dm->GMGS) << CompressedDataSetImage(*dm->profiles);
        Exec(Cutting,
             QStringLiteral("insert into cuts (id, pid, sn, name, getrec, storerec, b1, b2, b3, b4, b5, b6, b7, b8, b9, "
                            "b10, b11, b12, b13, b14) values (?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
        // Without this the next AddJob would pack this job's row into its own images too.
        EmptyClientDataSet(*dm->calculation_buffer);
        EmptyClientDataSet(*dm->profiles);
    }
    // Report numbers in the order they ran, one entry for each call of the host, so two jobs with
    // report 41 give 41, 41.
    QList<int> Ran() const
    {
        QList<int> numbers;
        for (const SeenReport &seen : seenReports)
            numbers << seen.NO;
        return numbers;
    }
    // An empty Reports asks for the standard set. The view is new for each call, but selections
    // and done keep counting through the whole test.
    void Run(const QList<int> &Jobs, const QList<int> &Reports)
    {
        StoredJobReportsView view;
        view.SelectLoadedOrders = [this] { ++selections; };
        view.JobDone = [this] { ++done; };
        StoredCutJobReports(*dm, view).Run(Jobs, Reports);
    }

    RecordingReportHost host;
    // Optional; a test sets it to act while a report is running.
    std::function<void(int NO)> OnReport;
    QList<SeenReport> seenReports;
    int selections = 0;
    int done = 0;
};

TEST_F(StoredCutJobReportsTest, AStoredImageReplacesTheRowsAndADamagedOneChangesNothing)
{
    DataSet &buffer = *dm->calculation_buffer;
    const auto add = [&buffer](const char *Name) {
        AppendRecord(buffer, [&] { buffer.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(Name)); });
    };
    add("b1");
    add("b2");
    const QByteArray image = CompressedDataSetImage(buffer);
    EmptyClientDataSet(buffer);
    // This row shows that the load replaces the rows: appending would give old,b1,b2.
    add("old");
    LoadDataSetFromCompressedBlob(buffer, image);
    EXPECT_EQ(StoredJobNames(buffer), QStringLiteral("b1,b2"));
    // Half an image cannot be unpacked, and the rows loaded before must survive the failure.
    EXPECT_THROW(LoadDataSetFromCompressedBlob(buffer, image.left(image.size() / 2)), EDecompressionError);
    EXPECT_EQ(StoredJobNames(buffer), QStringLiteral("b1,b2"));
    // a job stored without that snapshot
    LoadDataSetFromCompressedBlob(buffer, QByteArray());
    EXPECT_EQ(buffer.RecordCount(), 0);
}

TEST_F(StoredCutJobReportsTest, EachJobOfABatchRunsTheTickedReportsOrTheStandardSetOnItsOwnData)
{
    // The job with serial number 2 is stored first and also passed first, so running in serial
    // order cannot come from the order of the input.
    AddJob(11, 2, QStringLiteral("2\r\n3"));
    AddJob(10, 1, QStringLiteral("1"));

    Run({11, 10}, {41});
    ASSERT_EQ(Ran(), (QList<int>{41, 41}));
    // in the jobs' serial order, each on its own document, snapshots and orders
    EXPECT_EQ(seenReports[0].Job, QStringLiteral("Раскрой 1"));
    EXPECT_EQ(seenReports[0].Buffer, QStringLiteral("buffer1"));
    EXPECT_EQ(seenReports[0].Selected, QStringLiteral("1"));
    EXPECT_EQ(seenReports[1].Job, QStringLiteral("Раскрой 2"));
    EXPECT_EQ(seenReports[1].Buffer, QStringLiteral("buffer2"));
    // The document separates the orders by line breaks; the selection holds them as single
    // entries.
    EXPECT_EQ(seenReports[1].Selected, QStringLiteral("2,3"));
    // the profile list of the batch is the last job's
    EXPECT_EQ(seenReports[1].Profiles, QStringLiteral("profile2"));
    for (const SeenReport &seen : seenReports)
        EXPECT_TRUE(seen.OptMode);
    // The mode ends with the run, or later reports would still be taken for those of a cut job.
    EXPECT_FALSE(ReportStartHooks().OptMode);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(done, 2);
    // the orders list holds the last job's orders
    QStringList listed;
    for (dm->offers->First(); !dm->offers->Eof(); dm->offers->Next())
        listed << dm->offers->FieldByName(QStringLiteral("ID"))->AsString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"2", "3"}));
    // the job documents read back as the batch's history
    ReportCalculation().LoadAllOptCalcBuffer();
    TXMLItem *history = ReportCalculation().OPTHistory().Root();
    // One history entry for each job, in serial order, so index 1 is the second job.
    ASSERT_EQ(history->Count(), 2);
    EXPECT_EQ(history->SubItems(1)->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("PartName"))->Text(),
              QStringLiteral("Раскрой 2"));

    seenReports.clear();
    Run({10}, {});
    QList<int> standard;
    // The 31 reports 39 to 69 come first, then the flagged report 80.
    for (int no = 39; no <= 69; ++no)
        standard << no;
    EXPECT_EQ(Ran(), standard << 80);
}

// Jobs optimised from an orders page have no batch, and their serial
// numbers restart each day: each reprint shows the job chosen.
TEST_F(StoredCutJobReportsTest, JobsWithoutABatchFromTwoDaysEachRunOnTheirOwnData)
{
    // Both jobs get batch 0 and serial number 1, so neither value can tell them apart; only the id
    // and the day differ.
    AddJob(20, 1, QStringLiteral("1"), {}, 0, QStringLiteral("Day1"));
    // AddJob does not write zdate, so the day is set afterwards.
    Exec(Cutting, QStringLiteral("update cuts set zdate = '2026-12-15' where id = 20"));
    AddJob(21, 1, QStringLiteral("2\r\n3"), {}, 0, QStringLiteral("Day2"));
    Exec(Cutting, QStringLiteral("update cuts set zdate = '2026-12-16' where id = 21"));
    const struct {
        QList<int> Jobs;
        QStringList Seen; // job, buffer, profiles, orders of each report
    } cases[] = {
        {{20}, {"Раскрой Day1", "bufferDay1", "profileDay1", "1"}},
        {{21}, {"Раскрой Day2", "bufferDay2", "profileDay2", "2,3"}},
        {{21, 20}, {"Раскрой Day1", "bufferDay1", "profileDay1", "1", "Раскрой Day2", "bufferDay2", "profileDay2", "2,3"}},
    };
    // Each report adds four strings to seen. The last case passes the later job first and still
    // expects the earlier one to run first, so its list has eight strings.
    for (const auto &c : cases) {
        seenReports.clear();
        Run(c.Jobs, {41});
        QStringList seen;
        for (const SeenReport &report : seenReports)
            seen << report.Job << report.Buffer << report.Profiles << report.Selected;
        EXPECT_EQ(seen, c.Seen);
    }
}

TEST_F(StoredCutJobReportsTest, AnErrorDuringAJobClosesItAndEndsTheRun)
{
    AddJob(10, 1, QStringLiteral("1"));
    AddJob(11, 2, QStringLiteral("2"));
    // the snapshot files go away while the first report runs
    OnReport = [](int) { DeleteOptimisationCacheFiles(); };
    // Report 41 of job 10 has run when its files are gone; the next read of them throws, so
    // neither report 42 nor job 11 is reached.
    EXPECT_THROW(Run({10, 11}, {41, 42}), EFileError);
    EXPECT_EQ(Ran(), QList<int>{41});
    EXPECT_FALSE(ReportStartHooks().OptMode);
    // JobDone is called for the job that failed as well, but not for job 11, which never began.
    EXPECT_EQ(done, 1);
}

TEST_F(StoredCutJobReportsTest, BadStoredJobsAreRefusedBeforeAnyReportRuns)
{
    // Two cases spoil the stored document itself. The other two leave B1 null, so AddJob packs a
    // readable document and only the serial number or the order list is bad.
    const struct {
        int SN;
        const char *Orders;
        QByteArray B1;
        const char *Error; // a part of the message
    } cases[] = {
        {1, "1", QByteArrayLiteral("not a job"), "Раскрой 1"},
        {1, "1", InflatingJobDocument(), "Раскрой 1"},
        {101, "1", {}, "101"},
        {1, "1 or 1=1", {}, "1 or 1=1"},
    };
    for (const auto &c : cases) {
        // Each case stores its job under id 10 again, so the previous row has to go first.
        Exec(Cutting, QStringLiteral("delete from cuts"));
        AddJob(10, c.SN, QString::fromUtf8(c.Orders), c.B1);
        seenReports.clear();
        try {
            Run({10}, {41});
            // Reached only when Run did not throw.
            ADD_FAILURE() << c.Error;
        } catch (const Exception &error) {
            // The message must name what was refused: the job, its serial number or the text of
            // its order list.
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.Error))) << error.Message().toStdString();
        }
        EXPECT_TRUE(Ran().isEmpty()) << c.Error;
    }
}

// A job's history file is read within the bounds of XML from outside, like
// the stored document it was written from.
TEST_F(StoredCutJobReportsTest, AHistoryFileThatInflatesPastTheBoundsIsNotRead)
{
    AddJob(10, 1, QStringLiteral("1"));
    AddJob(11, 2, QStringLiteral("2"));
    OnReport = [](int) {
        // The entry of job 2 is already there while job 1's report runs, so the history files of
        // both jobs are written before the first report.
        QFile file(OptimisationCacheDoc().Root()->NamedItem(QStringLiteral("History_2"))->NamedItem(QStringLiteral("FileName"))->Text());
        // ASSERT_TRUE returns only from this lambda, not from the test; the run would go on with
        // the file unchanged.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(InflatingJobDocument({OptHistoryStartKey, OptHistoryMultKey, OptHistoryAddKey}));
    };
    try {
        Run({10, 11}, {41});
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &error) {
        // The error carries the name of the job whose history could not be read, here the second
        // one.
        EXPECT_EQ(error.Arguments(), QStringList{QStringLiteral("Раскрой 2")});
    }
    EXPECT_EQ(Ran(), QList<int>{41});
    // Job 1 finished and job 2 failed before its report; both are counted as done.
    EXPECT_EQ(done, 2);
}

TEST_F(StoredCutJobReportsTest, TheJobListRunsTheSelectedJobsWithTheTickedReports)
{
    QList<int> jobs;
    QList<int> reports;
    // Stands in for the real run: it keeps what the panel passes and reports one finished job,
    // which moves the progress bar to 1.
    OffersHooks().RunCutJobReports = [&](const QList<int> &Jobs, const QList<int> &Reports,
                                         const std::function<void()> &JobDone) {
        jobs = Jobs;
        reports = Reports;
        JobDone();
    };
    AddJob(10, 1, QStringLiteral("1"));
    // The row was inserted by a statement of its own, so the list is reopened to read it.
    dm->CUTS->Close();
    dm->CUTS->Open();
    CutJobsPanel panel;
    panel.show();
    EXPECT_TRUE(panel.CutsRunReportsA->isEnabled());
    // The report items are taken from the menu after its popup handler has run; each carries its
    // report number in data().
    panel.PopupMenuReportsPopup();
    // Sets every item, so a tick left on another report cannot get into the list.
    for (QAction *item : panel.PopupMenuReports->actions())
        item->setChecked(item->data().toInt() == 80);
    panel.CutsRunReportsA->trigger();
    EXPECT_EQ(jobs, QList<int>{10});
    EXPECT_EQ(reports, QList<int>{80});
    EXPECT_EQ(panel.ProgressBarOpt->value(), 1);
    // The panel must accept input again once the run has returned.
    EXPECT_TRUE(panel.isEnabled());

    OffersHooks().RunCutJobReports = nullptr;
    // The action's state is worked out again when the panel is shown, so it is hidden and shown
    // after the hook is removed.
    panel.hide();
    panel.show();
    EXPECT_FALSE(panel.CutsRunReportsA->isEnabled());
}

} // namespace
