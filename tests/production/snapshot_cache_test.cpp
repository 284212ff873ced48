// The snapshot files of cut jobs: saved data sets read back by the report
// host's buffer, and loaded again for a later report of the same job.

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/optimisation_cache.h"

#include <QFile>

namespace {

// Saves rows of the data module's tables to per-job cache files and checks what comes back from
// them. Rows are told apart by NAME alone: AddRow writes it and Names joins it in row order.
// Saving a data set also empties it, so a test can fill the same set again for the next job. One
// test reads the files of all jobs through ReportCalculation, the other loads one job at a time.
// The globals DM and BRSRV point at the fixture's objects only while a test runs.
class SnapshotCacheTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        DM = dm.get();
        BRSRV = module.get();
    }
    void TearDown() override
    {
        // The files go while DM and BRSRV are still set; the globals are cleared before the base
        // class tears down.
        DeleteOptimisationCacheFiles();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    static void AddRow(DataSet &Set, const QString &Name)
    {
        Set.Append();
        Set.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
        Set.Post();
    }
    static QString Names(DataSet &Set)
    {
        QStringList names;
        for (Set.First(); !Set.Eof(); Set.Next())
            names << Set.FieldByName(QStringLiteral("NAME"))->AsString();
        return names.join(u',');
    }
};

TEST_F(SnapshotCacheTest, TheSnapshotsOfTwoJobsAreReadBackByTheReportBuffer)
{
    const QList<DataSet *> snapshots = SnapshotDataSets();
    ASSERT_EQ(snapshots.size(), 11);
    EXPECT_EQ(snapshots.first(), dm->panes);
    EXPECT_EQ(snapshots.last(), dm->constructions_arc_buffer);
    for (int job = 1; job <= 2; ++job) {
        AddRow(*dm->calculation_buffer, QStringLiteral("job%1").arg(job));
        AddRow(*dm->panes, QStringLiteral("pane%1").arg(job));
        for (DataSet *set : snapshots)
            SaveDataSetToCacheFile(*set, job);
        // Were the rows kept, job 2's file would hold job1 as well and the read-back would give
        // job1 twice.
        EXPECT_EQ(dm->calculation_buffer->RecordCount(), 0);
    }
    TXMLItem *cache = OptimisationCacheDoc().Root();
    // The entry is the data set's name and the job number; the path is read now to be checked
    // after the cleanup.
    const QString file = cache->NamedItem(QStringLiteral("panes_2"))->NamedItem(QStringLiteral("FileName"))->Text();
    EXPECT_TRUE(QFile::exists(file));

    ReportCalculation().LoadAllOptCalcBuffer();
    EXPECT_EQ(Names(*dm->calculation_buffer), QStringLiteral("job1,job2"));
    EXPECT_EQ(Names(*dm->panes), QStringLiteral("pane1,pane2"));

    DeleteOptimisationCacheFiles();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SnapshotCacheTest, ASavedJobIsLoadedAgainAfterItsSnapshotWasSaved)
{
    DataSet &buffer = *dm->calculation_buffer;
    const int code = buffer.Tag();
    AddRow(buffer, QStringLiteral("first"));
    SaveDataSetToCacheFile(buffer, 1);
    LoadDataSetFromCacheFile(buffer, 1);
    EXPECT_EQ(Names(buffer), QStringLiteral("first"));
    EXPECT_EQ(buffer.Tag(), code); // the database code stays

    // This row exists only in memory, so a second read of the file would drop it.
    AddRow(buffer, QStringLiteral("extra"));
    LoadDataSetFromCacheFile(buffer, 1); // loaded for that job already
    EXPECT_EQ(Names(buffer), QStringLiteral("first,extra"));

    // saving empties it: the next report of the job must load it again
    SaveDataSetToCacheFile(buffer, 2);
    LoadDataSetFromCacheFile(buffer, 1);
    EXPECT_EQ(Names(buffer), QStringLiteral("first"));
    LoadDataSetFromCacheFile(buffer, 2);
    EXPECT_EQ(Names(buffer), QStringLiteral("first,extra"));

    // Job 3 was never saved: the load throws.
    EXPECT_THROW(LoadDataSetFromCacheFile(buffer, 3), EFileError);
}

} // namespace
