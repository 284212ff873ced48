// The preparation on the session: stored positions of the calculation
// fixture restored portion by portion into cut jobs, each job's snapshots
// saved for the report buffer and its opthistory row written.

#include "../data/dm/dm_test_support.h"
#include "calc_fixture.h"
#include "fixture_panel.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "foundation/xml/xml_item.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/pricing_panel.h"
#include "production/batch_contents.h"
#include "production/cut_job_preparation.h"
#include "production/session_preparation.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/optimisation_cache.h"

namespace {

QByteArray EmptyDocument(const QString &RootName)
{
    TECXMLParser document;
    document.Root()->SetName(RootName);
    return document.SaveToBytesCompressed(0, 0, 0);
}

// Order 1 with the impost window of the calculation fixture, calculated and
// stored as positions 11 (Q 5) and 12 (Q 3).
class SessionPreparationTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (1, 0, 10, 'N1')"));
        Start();
        DM = dm.get();
        BRSRV = module.get();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        fixture = std::make_unique<CalcFixture>();
        calculation = std::make_unique<FixtureCalculation>(*fixture);
        FixturePanel &panel = fixture->Panel();
        fixture->ListCatalogueInPanel(panel);
        panel.SelectItem(PanelSelector::ConstrType, 0);
        panel.State().Qty = panel.State().ProductQty = 5;
        calculation->Calculate(fixture->RaiseModel(QStringLiteral("impost_window")));
        piece.FrameContours = Calc().ConstrCount;
        piece.Sashes = Calc().SashCount;
        TECXMLParser model;
        SaveModelToXML(panel, calculation->Designer, model);
        model.Root()->Delete(QStringLiteral("CRC"));
        for (const QVariantList &row : QList<QVariantList>{{11, 5}, {12, 3}})
            Exec(Orders,
                 QStringLiteral("insert into constructions (id, pid, pos, q, qq, offer, info, model) "
                                "values (?, 1, ?, ?, ?, ?, ?, ?)"),
                 {row[0], QString(QStringLiteral("K") + row[0].toString()), row[1], row[1], EmptyDocument(QStringLiteral("Offer")),
                  Calc().CalcXML.SaveToBytesCompressed(0, 0, 0), model.SaveToBytesCompressed(0, 0, 0)});
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID = 1"));
        dm->offers->Close();
        dm->offers->Open();
        CalcEnvironment &environment = fixture->Environment();
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        CutWorkspace().Clear();
    }
    void TearDown() override
    {
        DeleteOptimisationCacheFiles();
        CutWorkspace().Clear();
        calculation.reset();
        fixture.reset();
        ModelLoad() = ModelLoadState();
        ModelFile() = ModelFileGlobals();
        DM = nullptr;
        BRSRV = nullptr;
        Recalc().Clear();
        DMTest::TearDown();
    }
    std::vector<CutJob> Prepare(int CellCount)
    {
        PreparationOptions options;
        options.CellCount = CellCount;
        options.FirstCut = 4;
        options.BatchName = QStringLiteral("П1");
        dm->constructions->Locate(QStringLiteral("ID"), 11);
        options.Combinations.push_back(SplitValueReader(*dm).Current(false));
        SessionPreparationWorld world(*dm, options, false, QDate(2026, 3, 2));
        CutJobPreparation preparation(world, options);
        EXPECT_TRUE(preparation.Run({{1, 11, 5, 0}, {1, 12, 3, 0}}));
        return preparation.Jobs();
    }

    std::unique_ptr<CalcFixture> fixture;
    std::unique_ptr<FixtureCalculation> calculation;
    TECXMLParser tableCache;
    PieceCells piece;
};

TEST_F(SessionPreparationTest, StoredPositionsAreSpreadOverJobsWhoseSnapshotsTheReportsRead)
{
    ASSERT_GT(piece.Sashes + piece.FrameContours, 0);
    // room for three pieces a job
    const int cells = 3 * std::max(piece.Sashes, piece.FrameContours);
    const std::vector<CutJob> jobs = Prepare(cells);
    QStringList placed;
    for (const CutJob &job : jobs) {
        QStringList entries;
        for (const JobEntry &entry : job.Entries)
            entries << QStringLiteral("%1:%2+%3").arg(entry.ConstructionID).arg(entry.FirstPiece).arg(entry.Pieces);
        placed << entries.join(u' ');
    }
    EXPECT_EQ(placed, (QStringList{"11:0+3", "11:3+2 12:0+1", "12:1+2"}));
    EXPECT_EQ(jobs[1].Name, QStringLiteral("П1-05"));
    EXPECT_EQ(jobs[1].OrderNumbers, QStringList{"10"});

    // one opthistory row a job, numbered from the first cut
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(sn, ',') from (select sn from opthistory where name = 'П1' "
                                               "order by sn)"))
                  .toString(),
              QStringLiteral("4,5,6"));
    // each job's snapshots are in the cache, the buffers empty between jobs
    TXMLItem *cache = OptimisationCacheDoc().Root();
    for (int job = 1; job <= 3; ++job)
        EXPECT_GE(cache->IndexOfName(QStringLiteral("calculation_buffer_%1").arg(job)), 0) << job;
    EXPECT_EQ(dm->calculation_buffer->RecordCount(), 0);
    ReportCalculation().LoadAllOptCalcBuffer();
    EXPECT_GT(dm->calculation_buffer->RecordCount(), 0);
}

TEST_F(SessionPreparationTest, ADamagedStoredResultEndsThePreparationNamingThePosition)
{
    Exec(Orders, QStringLiteral("update constructions set model = ? where id = 12"), {QByteArray("damaged")});
    dm->constructions->Refresh();
    try {
        Prepare(100);
        FAIL() << "a damaged stored result was used";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Данные расчета повреждены"))) << e.Message().toStdString();
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 12));
        const QString position = dm->constructions->FieldByName(QStringLiteral("POS"))->AsString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\r10-") + position)) << e.Message().toStdString();
    }
}

} // namespace
