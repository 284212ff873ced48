// The preparation on the session: stored positions of the calculation
// fixture restored portion by portion into cut jobs, each job's snapshots
// saved for the report buffer and its opthistory row written; and the batch
// window over three selected orders. Recalculated portions keep the pages
// of the drawing form, and every portion its glazing-bar records and
// material groups.

#include "../data/dm/dm_test_support.h"
#include "../offers/recording_report_host.h"
#include "calc_fixture.h"
#include "common/widget_support.h"
#include "fixture_panel.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/settings/settings_values.h"
#include "foundation/format_settings.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "offers/view_offers_hooks.h"
#include "offers/profile_extraction.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/report/prepared_report.h"
#include "pricing/pricing_panel.h"
#include "production/batch_contents.h"
#include "production/cut_job_preparation.h"
#include "production/profile_optimisation.h"
#include "production/session_preparation.h"
#include "production/ui/batch_profile_request.h"
#include "production/ui/batch_profile_step.h"
#include "production/cut_job_reports.h"
#include "production/ui/add_to_man_f.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/custom_functions.h"
#include "reports/optimisation_cache.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QAction>
#include <QCheckBox>

namespace {

// Gives a compressed XML document with a named root and nothing under it. SetUp stores one as the
// offer column of each position, so that the column holds a readable document rather than null.
QByteArray EmptyDocument(const QString &RootName)
{
    TECXMLParser document;
    document.Root()->SetName(RootName);
    return document.SaveToBytesCompressed(0, 0, 0);
}

// Orders 1 to 3 (numbers 10, 20, 30) with the impost window of the
// calculation fixture, calculated and stored as the positions Positions()
// lists, of one profile system, construction type and seal type.
class SessionPreparationTest : public DMTest {
protected:
    // One row of the constructions table. Q goes into both the q and the qq column and is also the
    // number of pieces Prepare asks for.
    struct Position {
        int ID;
        int Order;
        int Q;
    };
    // Positions 11 (Q 5) and 12 (Q 3) of order 1.
    virtual QList<Position> Positions() const { return {{11, 1, 5}, {12, 1, 3}}; }

    // Builds the database first, then calculates the impost window once and stores that single
    // result under each position. The catalogue and order rows are written before Start(), and the
    // calculation must finish before the inserts into constructions because they serialise its
    // XML.
    void SetUp() override
    {
        DMTest::SetUp();
        // The three IDs 901, 801 and 701 are the ones each stored position refers to below, and
        // the batch window shows their names in its list entry.
        Exec(Catalogue, QStringLiteral("insert into profsys (id, profname) values (901, 'ПВХ-70')"));
        Exec(Catalogue, QStringLiteral("insert into constrtypes (id, name) values (801, 'Окно')"));
        Exec(Catalogue, QStringLiteral("insert into utypes (id, name) values (701, 'Чёрный')"));
        for (int order = 1; order <= 3; ++order)
            Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (?, 0, ?, ?)"),
                 {order, order * 10, QStringLiteral("N%1").arg(order)});
        Start();
        // Both globals are plain pointers to objects the fixture owns, so TearDown sets them back
        // to null before the base class releases those objects.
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
        // The cells one piece takes are measured from the calculation rather than written as
        // numbers. Tests multiply the larger of the two counts by the pieces wanted in a job, so
        // they still hold if the window model changes.
        piece.FrameContours = Calc().ConstrCount;
        piece.Sashes = Calc().SashCount;
        TECXMLParser model;
        SaveModelToXML(panel, calculation->Designer, model);
        // The CRC item goes before the model is serialised, so each stored copy is without it.
        model.Root()->Delete(QStringLiteral("CRC"));
        // The positions share the calculated info and model and differ only in ID, order, name and
        // quantity. Position 11 is named K11, for example.
        for (const Position &position : Positions())
            Exec(Orders,
                 QStringLiteral("insert into constructions (id, pid, pos, q, qq, psid, ctid, utypeid, offer, info, model) "
                                "values (?, ?, ?, ?, ?, 901, 801, 701, ?, ?, ?)"),
                 {position.ID, position.Order, QStringLiteral("K%1").arg(position.ID), position.Q, position.Q,
                  EmptyDocument(QStringLiteral("Offer")), Calc().CalcXML.SaveToBytesCompressed(0, 0, 0),
                  model.SaveToBytesCompressed(0, 0, 0)});
        module->ReFilterOffersByQuery(QStringLiteral("offers.ID > 0"));
        dm->offers->Close();
        dm->offers->Open();
        CalcEnvironment &environment = fixture->Environment();
        // The environment finds the datasets and the table cache by these names. It is handed
        // addresses, so the bound objects have to outlive the fixture that holds the environment.
        environment.BindDataSet(QStringLiteral("offers"), dm->offers);
        environment.BindDataSet(QStringLiteral("constructions"), dm->constructions);
        environment.BindDocument(QStringLiteral("TableCacheDoc"), &tableCache);
        // The cut workspace is shared by the whole process. It is cleared here and again in
        // TearDown so that one test's jobs don't show up in the next.
        CutWorkspace().Clear();
        // Prepare looks up position 11 first, and that position belongs to this order.
        dm->offers->Locate(QStringLiteral("ID"), 1);
    }
    // Releases in the reverse order of use: the world refers to the data module, and the
    // calculation was made on the fixture. All of them go before DMTest::TearDown ends the
    // database side.
    void TearDown() override
    {
        world.reset();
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
    // Runs the whole preparation over Positions() and returns a copy of its jobs. The world is
    // kept in a member because a test may still ask it for the material groups afterwards; a
    // second call would replace it.
    std::vector<CutJob> Prepare(int CellCount, bool ForceRecalc = false)
    {
        PreparationOptions options;
        options.CellCount = CellCount;
        // Cut numbers start here while jobs count from 1, so job 1 is cut 4 and job 2 is cut 5.
        // The different start lets a test tell the two numberings apart.
        options.FirstCut = 4;
        options.BatchName = QStringLiteral("П1");
        dm->constructions->Locate(QStringLiteral("ID"), 11);
        // The split values are read from the current row, hence the Locate just before. One
        // combination is enough because the positions share profile system, construction type and
        // seal type.
        options.Combinations.push_back(SplitValueReader(*dm).Current(false));
        world = std::make_unique<SessionPreparationWorld>(*dm, options, ForceRecalc, QDate(2026, 3, 2));
        CutJobPreparation preparation(*world, options);
        std::vector<WorkItem> work;
        for (const Position &position : Positions())
            work.push_back({position.Order, position.ID, position.Q, 0});
        // ASSERT_TRUE can't be used here, since it returns without a value and this function
        // returns the jobs.
        EXPECT_TRUE(preparation.Run(work));
        return preparation.Jobs();
    }

    // The calculation is built on the fixture and so is declared after it; members are destroyed
    // in reverse order should TearDown not have reset them.
    std::unique_ptr<CalcFixture> fixture;
    std::unique_ptr<FixtureCalculation> calculation;
    TECXMLParser tableCache;
    PieceCells piece;
    std::unique_ptr<SessionPreparationWorld> world;
};

// Spreads 5 pieces of position 11 and 3 of position 12 over jobs of three. Job 1 takes three of
// position 11, job 2 its last two and the first of position 12, and job 3 the remaining two.
TEST_F(SessionPreparationTest, StoredPositionsAreSpreadOverJobsWhoseSnapshotsTheReportsRead)
{
    // A piece without cells would make the job capacity below zero cells, and the expected spread
    // would mean nothing.
    ASSERT_GT(piece.Sashes + piece.FrameContours, 0);
    // room for three pieces a job
    const int cells = 3 * std::max(piece.Sashes, piece.FrameContours);
    const std::vector<CutJob> jobs = Prepare(cells);
    QStringList placed;
    for (const CutJob &job : jobs) {
        QStringList entries;
        // Each entry is written as position:first+count with the first piece counted from 0, so
        // 11:3+2 means the fourth and fifth piece of position 11.
        for (const JobEntry &entry : job.Entries)
            entries << QStringLiteral("%1:%2+%3").arg(entry.ConstructionID).arg(entry.FirstPiece).arg(entry.Pieces);
        placed << entries.join(u' ');
    }
    EXPECT_EQ(placed, (QStringList{"11:0+3", "11:3+2 12:0+1", "12:1+2"}));
    // The name is the batch name and the cut number in two digits. Index 1 is the second job, and
    // with a first cut of 4 that gives 05.
    EXPECT_EQ(jobs[1].Name, QStringLiteral("П1-05"));
    // This job holds pieces of two positions, but both belong to order 10, so the number is listed
    // once.
    EXPECT_EQ(jobs[1].OrderNumbers, QStringList{"10"});
    for (const CutJob &job : jobs) {
        // restored portions drew nothing: an empty drawing each
        EXPECT_EQ(job.Drawings, std::vector<QByteArray>(job.Entries.size())) << job.Number;
        // the glazing-bar records of the pieces each portion placed
        ASSERT_FALSE(job.GlazingBars.empty()) << job.Number;
        for (const GlazingBarRecord &bar : job.GlazingBars) {
            EXPECT_EQ(bar.SN, job.Number);
            // The bar's q counts pieces from 1 while FirstPiece counts from 0, which is why the
            // lower bound is strict and the upper one is not. For the entry 11:3+2 the pieces 4
            // and 5 match and 3 does not.
            EXPECT_TRUE(std::any_of(job.Entries.begin(), job.Entries.end(), [&bar](const JobEntry &Entry) {
                return Entry.ConstructionID == bar.cid && bar.q > Entry.FirstPiece &&
                       bar.q <= Entry.FirstPiece + Entry.Pieces;
            })) << job.Number << " " << bar.cid << ":" << bar.q;
        }
    }

    // one opthistory row a job, numbered from the first cut
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(sn, ',') from (select sn from opthistory where name = 'П1' "
                                               "order by sn)"))
                  .toString(),
              QStringLiteral("4,5,6"));
    // each job's snapshots are in the cache, the buffers empty between jobs
    TXMLItem *cache = OptimisationCacheDoc().Root();
    // The cache names use the job number within the batch, 1 to 3, and not the cut numbers 4 to 6
    // written to opthistory.
    for (int job = 1; job <= 3; ++job)
        EXPECT_GE(cache->IndexOfName(QStringLiteral("calculation_buffer_%1").arg(job)), 0) << job;
    // The empty buffer is checked before the load, so the records counted after it can only have
    // come from the saved snapshots.
    EXPECT_EQ(dm->calculation_buffer->RecordCount(), 0);
    ReportCalculation().LoadAllOptCalcBuffer();
    EXPECT_GT(dm->calculation_buffer->RecordCount(), 0);
}

// Forced recalculations with the drawing form 7 of the user's settings and a
// report host that prepares one page of it.
class RecalculatedPreparation : public SessionPreparationTest {
protected:
    void SetUp() override
    {
        SessionPreparationTest::SetUp();
        // This form number has to equal the key in ReportPages below, or the host would have no
        // page prepared for the form the preparation asks for.
        std::get<int>(dm->Values().At(SettingsValues::IndexOf<int>(31))) = 7;
        PreparedReport pages;
        pages.AddPage(PreparedPage{QSizeF(210, 297), QMarginsF(), {}});
        report.ReportPages[7] = pages.ToBytes();
        SetOffersReport(&report);
        // Stands in for loading a construction into the editor: whichever position is asked for,
        // the same window is raised and calculated. The hook captures this fixture, so TearDown
        // clears it before the base class releases the calculation.
        OffersHooks().LoadConstructionFromBase = [this](bool) {
            calculation->Calculate(fixture->RaiseModel(QStringLiteral("impost_window")));
        };
    }
    void TearDown() override
    {
        OffersHooks().LoadConstructionFromBase = nullptr;
        SetOffersReport(nullptr);
        SessionPreparationTest::TearDown();
    }

    // The host is registered by address only; TearDown unregisters it while this member still
    // exists.
    RecordingReportHost report;
};

// The same spread as in the stored case, but with the recalculation forced, so each entry has to
// bring a drawing of its own instead of an empty one.
TEST_F(RecalculatedPreparation, EachPortionKeepsItsDrawingPagesGlazingBarsAndMaterialGroups)
{
    const int cells = 3 * std::max(piece.Sashes, piece.FrameContours);
    const std::vector<CutJob> jobs = Prepare(cells, true);
    ASSERT_EQ(jobs.size(), 3u);
    for (const CutJob &job : jobs) {
        // Drawings run parallel to Entries, one for each portion and not one for each position.
        // Position 11 is split over two jobs and so is drawn in both.
        ASSERT_EQ(job.Drawings.size(), job.Entries.size()) << job.Number;
        for (const QByteArray &drawing : job.Drawings) {
            PreparedReport pages;
            // A job keeps its drawings compressed; the bytes must be unpacked before a report can
            // be read from them.
            pages.FromBytes(DecompressBytes(drawing));
            EXPECT_EQ(pages.PageCount(), 1) << job.Number;
        }
        // the weld groups of each portion's calculation, tagged with the job
        ASSERT_FALSE(job.GlazingBars.empty()) << job.Number;
        for (const GlazingBarRecord &bar : job.GlazingBars) {
            EXPECT_EQ(bar.SN, job.Number);
            EXPECT_TRUE(job.HoldsOrder(bar.oid)) << bar.oid;
            EXPECT_FALSE(bar.celno.isEmpty());
        }
    }

    // the groups merged by name; the report host finds them while the batch lasts
    const QStringList names = world->MaterialGroups().Names();
    // At least two names are needed because the checks below look up the second one.
    ASSERT_GE(names.size(), 2);
    // A set drops repeated names, so equal sizes prove that groups of the same name from different
    // portions were merged.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    EXPECT_EQ(world->MaterialGroups().Document().Root()->SubItemCount(), names.size());
    // IndexOfProfile counts from 1 and gives 0 for a name it doesn't find. The second name is
    // therefore 2 here and 0 once the world is gone.
    EXPECT_EQ(IndexOfProfile(names.at(1)), 2);
    world.reset();
    EXPECT_EQ(IndexOfProfile(names.at(1)), 0);
}

// Only position 12 is damaged, after SetUp has stored a good model for both. The error must name
// the order and the position, here ending in 10-K12, so that the user can find the row.
TEST_F(SessionPreparationTest, ADamagedStoredResultEndsThePreparationNamingThePosition)
{
    Exec(Orders, QStringLiteral("update constructions set model = ? where id = 12"), {QByteArray("damaged")});
    dm->constructions->Refresh();
    try {
        // The exception has to pass out of Run and Prepare to reach the handler; an ordinary
        // return lands on FAIL.
        Prepare(100);
        FAIL() << "a damaged stored result was used";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Данные расчета повреждены"))) << e.Message().toStdString();
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), 12));
        const QString position = dm->constructions->FieldByName(QStringLiteral("POS"))->AsString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\r10-") + position)) << e.Message().toStdString();
    }
}

// One position of 5 pieces in each of the three orders, all three selected
// in the orders grid, and the batch window over them.
class BatchWindowRoad : public SessionPreparationTest {
protected:
    // Three equal orders of 5 pieces: a job capacity of five pieces gives each order a job of its
    // own, so job n holds order n with number n * 10.
    QList<Position> Positions() const override { return {{11, 1, 5}, {21, 2, 5}, {31, 3, 5}}; }

    void SetUp() override
    {
        SessionPreparationTest::SetUp();
        // what the window shows, whatever the calculation fixture installed
        FShown = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType Kind, TMsgDlgButtons) {
            // Records the text and the kind of each box at the same index and answers OK at once,
            // so no test waits for a user.
            messages << Text;
            kinds << Kind;
            return int(mrOk);
        });
        // Stands in for the selection in the orders grid. A bookmark belongs to the current
        // record, so the offers cursor is moved to each order in turn and is left on order 3.
        TDM::Hooks().SelectedOfferRows = [this] {
            QList<quint64> rows;
            for (int order = 1; order <= 3; ++order) {
                dm->offers->Locate(QStringLiteral("ID"), order);
                rows << dm->offers->GetBookmark();
            }
            return rows;
        };
        BatchWindowContext context;
        context.BatchName = QStringLiteral("П1");
        context.BatchDate = context.CalendarDate = QDate(2026, 3, 2);
        context.PageName = QStringLiteral("OTab");
        window = std::make_unique<TAddToManf>(context);
        window->RefreshOffers(true);
        window->resize(900, 620);
        window->show();
    }
    // The window closes first, while the data module and the message handler it may use are still
    // there; only then is the earlier handler put back.
    void TearDown() override
    {
        window.reset();
        SetMessageDialogHandler(FShown);
        SessionPreparationTest::TearDown();
    }

    // Processes the batch in jobs of five pieces.
    void Process()
    {
        // The capacity is given in cells, not pieces, hence the factor. The click runs the
        // preparation to its end, so the jobs can be read straight after it; a second click on the
        // same button starts the optimisation step.
        window->SpinEdit1->setValue(5 * std::max(piece.Sashes, piece.FrameContours));
        window->MakeBTN->click();
    }

    std::unique_ptr<TAddToManf> window;
    QList<TMsgDlgType> kinds;

private:
    MessageDialogHandler FShown;
};

TEST_F(BatchWindowRoad, ProcessingThreeOrdersShowsAJobRowEach)
{
    // The three positions agree in each property the list is grouped by, so they fall into one
    // entry whose quantity is 3 * 5 = 15.
    ASSERT_EQ(window->CheckListBoxOptConstrs->count(), 1);
    EXPECT_EQ(window->CheckListBoxOptConstrs->item(0)->text(),
              QStringLiteral("ПВХ-70 / Окно / Прямоугольное / Чёрный - 15 шт. (0 шт.)"));
    Process();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(window->Jobs().size(), 3u);
    for (int job = 1; job <= 3; ++job) {
        // The row widgets are created while the batch is processed and are found by object name,
        // which ends in the job number.
        const auto *orders = window->findChild<QLabel *>(QStringLiteral("CheckBoxN%1").arg(job));
        ASSERT_NE(orders, nullptr) << job;
        EXPECT_EQ(orders->text(), QStringLiteral("( %1 )").arg(job * 10));
        const auto *caption = window->findChild<QLabel *>(QStringLiteral("CheckBoxL%1").arg(job));
        ASSERT_NE(caption, nullptr) << job;
        EXPECT_TRUE(caption->text().startsWith(QStringLiteral("0%1. ").arg(job))) << caption->text().toStdString();
    }
    // the button now carries the optimisation step; the preparation runs once
    EXPECT_EQ(window->MakeBTN->text(), QStringLiteral("Оптимизация"));
    EXPECT_FALSE(window->PrepareOptA->isEnabled());
    EXPECT_FALSE(window->Panel3->isEnabled());
    EXPECT_TRUE(window->MakeStoreA->isEnabled());
}

// The batch's constructions are calculated into one set of element lists
// while the window is open; once it closes, a calculation lists its own
// elements alone again. The frame's elements are named after their position's
// ID in base 36: 11 is B, 21 L and 31 V.
TEST_F(BatchWindowRoad, TheBatchsCalculationsShareTheirElementListsUntilTheWindowCloses)
{
    // A failed ASSERT leaves only this lambda, not the test. The order is located before its
    // position, as elsewhere in these tests.
    const auto calculatePosition = [this](int Order, int Position) {
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), Order));
        ASSERT_TRUE(dm->constructions->Locate(QStringLiteral("ID"), Position));
        calculation->Calculate(fixture->RaiseModel(QStringLiteral("impost_window")));
    };
    // Which of the three positions have elements listed.
    const auto positionsListed = [] {
        // Letters are added in the fixed order B, L, V, so the result doesn't depend on the order
        // of the element list. The underscore in the prefix keeps B from matching a longer ID that
        // merely begins with B.
        QString positions;
        for (const char *const position : {"B", "L", "V"})
            if (std::any_of(Calc().CalcElements.Names.begin(), Calc().CalcElements.Names.end(),
                            [position](const QString &Name) { return Name.startsWith(QLatin1String(position) + u'_'); }))
                positions += QLatin1String(position);
        return positions;
    };
    calculatePosition(1, 11);
    calculatePosition(2, 21);
    EXPECT_EQ(positionsListed(), QStringLiteral("BL"));

    window.reset();
    EXPECT_TRUE(Calc().CalcElements.Names.isEmpty());
    // Without the window each calculation replaces the list: the result is V and then B, where a
    // list still shared would give BV.
    calculatePosition(3, 31);
    EXPECT_EQ(positionsListed(), QStringLiteral("V"));
    calculatePosition(1, 11);
    EXPECT_EQ(positionsListed(), QStringLiteral("B"));
}

TEST_F(BatchWindowRoad, NoToAMarkedOrderClosesTheJobAndLeavesNoOptimisationStep)
{
    // This value in zres3 is what marks order 20 as processed. The dataset is reopened after the
    // update so that the window reads the new value.
    Exec(Orders, QStringLiteral("update offers set zres3 = '10' where id = 2"));
    dm->offers->Close();
    dm->offers->Open();
    QStringList asked;
    // Replaces the fixture's handler for this one run, so the question lands in asked and not in
    // messages, and the answer is No.
    const MessageDialogHandler previous = SetMessageDialogHandler([&asked](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        asked << Text;
        return int(mrNo);
    });
    Process();
    SetMessageDialogHandler(previous);
    EXPECT_EQ(asked, QStringList{"Внимание! Заказ 20 помечен как обработанный! Продолжить?"});
    // the open job is closed, the preparation ends without its step
    ASSERT_EQ(window->Jobs().size(), 1u);
    // Only the job of order 10 was finished before the question, and it keeps its history row.
    // Order 30 comes after the refusal and is never reached.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from opthistory")).toInt(), 1);
    EXPECT_EQ(window->MakeBTN->text(), QStringLiteral("Обработать"));
    EXPECT_FALSE(window->MakeBTN->isEnabled());
}

TEST_F(BatchWindowRoad, TheOptimisationStepCopiesTheStockRunsTheOptimiserAndReports)
{
    int optimised = 0;
    // The hook is global and captures a local by reference, so it is set back to null before the
    // test ends.
    ProfileOptimisationHook() = [&optimised] { ++optimised; };
    window->CheckBoxUseStock->setChecked(true);
    Process();
    // The first click, inside Process, prepared the jobs; this one runs the optimisation step.
    window->MakeBTN->click();
    ProfileOptimisationHook() = nullptr;
    EXPECT_EQ(optimised, 1);
    EXPECT_EQ(messages, QStringList{"Оптимизация раскроя завершена."});
    EXPECT_EQ(kinds, QList<TMsgDlgType>{TMsgDlgType::mtInformation});
    // the stock kept under the calendar date and the first cut
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from OstProfilesHistory where name = ?"),
                        {QString(QDate(2026, 3, 2).toString(ShortDateFormat()) + QStringLiteral("-1"))})
                  .toInt(),
              1);
    // the step runs once; the panels are back
    EXPECT_FALSE(window->MakeBTN->isEnabled());
    EXPECT_TRUE(window->Panel3->isEnabled());
}

// A completed optimisation whose waste is over the plan is still a success:
// the note comes in an information box.
TEST_F(BatchWindowRoad, AWasteOverThePlanIsNotedInTheCompletionBox)
{
    // The flag is raised from inside the optimiser hook, so the step has to read it after the hook
    // returns for the note to appear. The note joins the completion text in the same box.
    ProfileOptimisationHook() = [this] { window->WasteOverPlanFlag = true; };
    Process();
    window->MakeBTN->click();
    ProfileOptimisationHook() = nullptr;
    EXPECT_EQ(messages, QStringList{"Оптимизация раскроя завершена.\r\rВнимание! На некоторые позиции общий отход "
                                    "получился больше планового!"});
    EXPECT_EQ(kinds, QList<TMsgDlgType>{TMsgDlgType::mtInformation});
}

TEST_F(BatchWindowRoad, TheProfileStepStoresEachJobWithItsHistoryAndRunsItsReports)
{
    QList<int> reported;
    ProfileOptimisationHook() = [this] { RunBatchProfileStep(*window); };
    CutJobReportsHook() = [&reported](int Job) { reported << Job; };
    Process();
    window->MakeBTN->click();
    ProfileOptimisationHook() = nullptr;
    CutJobReportsHook() = nullptr;
    EXPECT_EQ(messages, QStringList{"Оптимизация раскроя завершена."});
    EXPECT_EQ(reported, (QList<int>{1, 2, 3}));
    // Each row is written as cut number, name and the two flags side by side, so 00 means that
    // getrec and storerec are both 0. This batch starts at cut 1, and cut and job numbers agree.
    EXPECT_EQ(Committed(QStringLiteral("BRCUTS.FDB"),
                        QStringLiteral("select list(r, ' ') from (select sn || ':' || name || ':' || getrec || storerec "
                                       "as r from cuts order by sn)"))
                  .toString(),
              QStringLiteral("1:П1-01:00 2:П1-02:00 3:П1-03:00"));
    // each job's document is in the cache for the report host
    ReportCalculation().LoadAllOptCalcBuffer();
    TXMLItem *history = ReportCalculation().OPTHistory().Root();
    ASSERT_EQ(history->Count(), 3);
    // SubItems counts from 0, so this is the second job. SelectedOffers holds the order's ID, 2,
    // and not its number, 20.
    EXPECT_EQ(history->SubItems(1)->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("SelectedOffers"))->Text(),
              QStringLiteral("2"));
}

TEST_F(BatchWindowRoad, WithoutReportsTheStepStoresTheJobsOnly)
{
    int reported = 0;
    ProfileOptimisationHook() = [this] { RunBatchProfileStep(*window); };
    CutJobReportsHook() = [&reported](int) { ++reported; };
    // The box is ticked before processing; the step then skips the report hook for each job but
    // still writes the three rows to cuts.
    window->CheckBoxDR->setChecked(true);
    Process();
    window->MakeBTN->click();
    ProfileOptimisationHook() = nullptr;
    CutJobReportsHook() = nullptr;
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(Committed(QStringLiteral("BRCUTS.FDB"), QStringLiteral("select count(*) from cuts")).toInt(), 3);
}

// The step runs each job's reports on the job's own data; the files they
// register open from the job's row button.
TEST_F(BatchWindowRoad, TheJobsReportsRecordTheirOutputsForTheJobsMenu)
{
    RecordingReportHost host;
    SetOffersReport(&host);
    host.OnReport = [this, &host](int NO) {
        // The outputs are emptied at each report, so a file registered by report 39 is not counted
        // again for the reports run after it.
        host.Outputs.clear();
        if (NO == 39)
            host.Outputs = {{QString(), QStringLiteral("/tmp/П1/%1.fp3").arg(window->CurrentJob()), QString()}};
    };
    ProfileOptimisationHook() = [this] { RunBatchProfileStep(*window); };
    Process();
    window->MakeBTN->click();
    ProfileOptimisationHook() = nullptr;
    SetOffersReport(nullptr);
    // The space after the number keeps a longer number that begins with 39 from matching.
    EXPECT_EQ(host.Calls.filter(QStringLiteral("report 39 ")).size(), 3);
    for (int job = 1; job <= 3; ++job) {
        ASSERT_EQ(window->JobReports().Outputs(job).size(), 1) << job;
        EXPECT_EQ(window->JobReports().Outputs(job).first().FileName, QStringLiteral("/tmp/П1/%1.fp3").arg(job));
    }
    QPushButton *rowButton = nullptr;
    // The row buttons carry their job number in the Tag property. A button without one reads as 0
    // and can't be taken for job 2.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->property("Tag").toInt() == 2)
            rowButton = button;
    ASSERT_NE(rowButton, nullptr);
    rowButton->click();
    EXPECT_EQ(window->SelectedJob(), 2);
    const QList<QAction *> items = window->StReportPM->actions();
    // The job's own file is the last of the four entries. Its tooltip holds the full path, which
    // shows that the menu was built for job 2.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->toolTip(), QStringLiteral("/tmp/П1/2.fp3"));
    window->StReportPM->hide();
    EXPECT_TRUE(window->ShowDraftA->isEnabled());
    EXPECT_TRUE(window->BitBtn5->isEnabled());
}

// The profile request reads the jobs' rows: their checked profile items,
// their orders and their profile tables.
TEST_F(BatchWindowRoad, TheProfileRequestReadsTheJobRows)
{
    Process();
    ASSERT_EQ(window->Jobs().size(), 3u);
    // a profile item of job 1 as its row shows it
    JobProfileRow frame;
    // The item number has to agree with the box name below: ProfName0102 is job 01, item 02. In
    // the request the job becomes row 0 and the item becomes column 3, one more than its number.
    frame.Item = 2;
    frame.Caption = QStringLiteral("Рама 70");
    // Value addresses this table by its index from 0: index 1 gives 12.5 and index 6 gives 4.2.
    frame.Table = {0, 12.5, 3, 18, 0, 0, 4.2};
    window->JobProfiles(1).push_back(frame);
    // The window is the parent, so it owns the box and findChild can reach it by name.
    auto *box = new QCheckBox(frame.Caption, window.get());
    box->setObjectName(QStringLiteral("ProfName0102"));
    box->setChecked(true);

    const BatchProfileRequest request(*window);
    EXPECT_EQ(request.ColumnCount(0), 3);
    EXPECT_EQ(request.RowCaption(0), QStringLiteral("( 10 )"));
    EXPECT_EQ(request.ColumnText(0, 3), QStringLiteral("Рама 70"));
    EXPECT_TRUE(request.ColumnChecked(0, 3));
    EXPECT_DOUBLE_EQ(request.Value(0, 3, 1), 12.5);
    EXPECT_DOUBLE_EQ(request.Value(0, 3, 6), 4.2);
    // The request was made while the box was ticked. It must read the box at each call instead of
    // keeping a copy, or this change would go unnoticed.
    box->setChecked(false);
    EXPECT_FALSE(request.ColumnChecked(0, 3));
    // no item before the first, no job beyond the last
    EXPECT_FALSE(request.ColumnChecked(0, 1));
    // Rows count from 0, so the three jobs are rows 0 to 2 and row 3 has no columns.
    EXPECT_EQ(request.ColumnCount(3), 0);

    // the drawings of the job opened last go to the preview in one set
    RecordingReportHost host;
    SetOffersReport(&host);
    // Building the menu for job 1 makes it the job opened last, which is the one the drawing
    // action works on.
    window->BuildStReportMenu(1);
    window->ShowDraftA->trigger();
    SetOffersReport(nullptr);
    EXPECT_EQ(host.Calls.filter(QStringLiteral("show ")).size(), 1);
}

// Adds nothing to the fixture; the separate suite name lets the screenshots be run or filtered on
// their own.
class BatchScreenshots : public BatchWindowRoad {};

TEST_F(BatchScreenshots, BeforeAndAfterThePreparation)
{
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // window.
    QCoreApplication::processEvents();
    SaveScreenshot(*window, QStringLiteral("batch_window.png"));
    Process();
    QCoreApplication::processEvents();
    SaveScreenshot(*window, QStringLiteral("batch_window_jobs.png"));
    EXPECT_EQ(window->Jobs().size(), 3u);
}

} // namespace
