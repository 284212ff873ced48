// The cut-job preparation over a stand-in calculation: the fit of portions
// by cells, split groups, the work list, job numbering and marked orders;
// the batch's material groups.

#include "production/batch_material_groups.h"
#include "production/cut_job_preparation.h"

#include "data/matlist.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

struct StandInConstruction {
    int OrderID = 1;
    int Q = 1;
    int StoredQty = 0; // the quantity its stored results restore; 0: as asked
    PieceCells Cells;
    SplitValues Split;
    QString ZRes3;
};

// Cells of one piece. IsProduct false describes a piece whose frames must not count towards a job.
PieceCells Frames(int FrameContours, int Sashes, bool IsProduct = true)
{
    PieceCells cells;
    cells.FrameContours = FrameContours;
    cells.Constructions = FrameContours;
    cells.Sashes = Sashes;
    cells.IsProduct = IsProduct;
    return cells;
}

// Sets two of the six split values, so full names read like "ПВХ-70 / Окно".
SplitValues System(const QString &PS)
{
    SplitValues values;
    values.PS = PS;
    values.CT = QStringLiteral("Окно");
    return values;
}

// Answers the preparation from a map and notes its calls as short strings for the tests to
// compare. Locate() chooses the construction that the calls after it refer to, so it has to come
// before them.
class StandInWorld : public PreparationWorld {
public:
    QMap<int, StandInConstruction> Constructions; // by construction ID
    QStringList Calculations;
    QStringList Closed;
    QStringList Questions;
    bool AnswerYes = true;
    QSet<int> Gone;

    void Stage(const QString &) override {}
    // The current construction is set even when the answer is false. After a failed call nothing
    // else may be asked: operator[] of the map would quietly insert a default construction.
    bool Locate(int, int ConstructionID) override
    {
        FCurrent = ConstructionID;
        return Constructions.contains(ConstructionID) && !Gone.contains(ConstructionID);
    }
    ConstructionFacts Facts() override
    {
        const StandInConstruction &c = Constructions[FCurrent];
        ConstructionFacts facts;
        facts.Split = c.Split;
        facts.OrderNo = QStringLiteral("N%1").arg(c.OrderID);
        facts.Position = QStringLiteral("K%1").arg(FCurrent);
        facts.HasMarkField = true;
        facts.ZRes3 = c.ZRes3;
        return facts;
    }
    bool ConfirmMarkedOrder(const QString &OrderNo) override
    {
        Questions << OrderNo;
        return AnswerYes;
    }
    // With StoredQty set, the answer is that quantity whatever was asked. These calls are not
    // noted; Calculations holds the portions alone.
    int Calculate(int Qty) override
    {
        const StandInConstruction &c = Constructions[FCurrent];
        return c.StoredQty > 0 ? c.StoredQty : Qty;
    }
    void CalculatePortion(int Qty, int FirstPiece) override
    {
        // Written as construction, first piece and quantity: "1:12+8" is pieces 12 to 19 of
        // construction 1, counted from 0.
        Calculations << QStringLiteral("%1:%2+%3").arg(FCurrent).arg(FirstPiece).arg(Qty);
    }
    PieceCells Cells() override { return Constructions[FCurrent].Cells; }
    void PlacePortion(CutJob &, const JobEntry &, const CellCounters &) override {}
    void JobOpened(const CutJob &) override {}
    void JobChanged(const CutJob &) override {}
    void CloseJob(CutJob *Job, const QString &JobName) override
    {
        // A null job is noted as number 0, which is how the close before the first job shows up.
        Closed << QStringLiteral("%1 %2").arg(Job ? Job->Number : 0).arg(JobName);
    }

private:
    int FCurrent = 0;
};

class PreparationTest : public ::testing::Test {
protected:
    // Construction ID of order OrderID, in the work list in the order added.
    void Add(int ID, int Q, const PieceCells &Cells, const SplitValues &Split = System(QStringLiteral("ПВХ-70")),
             int OrderID = 1, const QString &ZRes3 = QString(), int StoredQty = 0)
    {
        StandInConstruction Construction;
        Construction.OrderID = OrderID;
        Construction.Q = Q;
        Construction.StoredQty = StoredQty;
        Construction.Cells = Cells;
        Construction.Split = Split;
        Construction.ZRes3 = ZRes3;
        world.Constructions[ID] = Construction;
        work.push_back({Construction.OrderID, ID, Construction.Q, 0});
        bool known = false;
        // Each different full name is put among the checked combinations once, so whatever a test
        // adds is also selected for cutting.
        for (const SplitValues &values : options.Combinations)
            known = known || FullName(values) == FullName(Construction.Split);
        if (!known)
            options.Combinations.push_back(Construction.Split);
    }
    // Each run uses a new preparation, so its jobs start from nothing, but the notes in world
    // carry on until a test clears them.
    bool Run()
    {
        preparation = std::make_unique<CutJobPreparation>(world, options);
        return preparation->Run(work);
    }
    // Per job, its entries as "construction:first+pieces".
    QStringList Jobs() const
    {
        QStringList jobs;
        for (const CutJob &job : preparation->Jobs()) {
            QStringList entries;
            for (const JobEntry &entry : job.Entries)
                entries << QStringLiteral("%1:%2+%3").arg(entry.ConstructionID).arg(entry.FirstPiece).arg(entry.Pieces);
            jobs << entries.join(u' ');
        }
        return jobs;
    }

    // world and options are declared before preparation, so they outlive it.
    StandInWorld world;
    PreparationOptions options;
    std::vector<WorkItem> work;
    std::unique_ptr<CutJobPreparation> preparation;
};

TEST(CutJobFit, PortionsFillTheCellsOfAJob)
{
    struct Case {
        PieceCells Piece;
        int Q;
        QList<int> Portions;
    };
    const QList<Case> cases{
        {Frames(1, 2), 20, {12, 8}}, // 24 sashes fit, 26 would not
        {Frames(1, 0), 25, {25}},
        {Frames(1, 0), 26, {25, 1}},
        {Frames(0, 0), 40, {40}}, // uses no cells
    };
    for (const Case &c : cases) {
        QList<int> portions;
        // The loop plays the caller's part: it adds each portion to the counters and starts empty
        // ones when nothing more fits. Frames and sashes are counted apart, each against the limit
        // of 25.
        CellCounters used;
        bool fresh = false;
        for (int q = c.Q; q > 0;) {
            const int fit = FitPortion(25, used, c.Piece, q);
            if (fit == 0) {
                // If even an empty job takes nothing, q would never shrink and the loop would not
                // end, so this stops the test.
                ASSERT_FALSE(fresh) << "an empty job takes no piece";
                used = {};
                fresh = true;
                continue;
            }
            portions << fit;
            used.Frames += c.Piece.FrameContours * fit;
            used.Sashes += c.Piece.Sashes * fit;
            q -= fit;
            fresh = false;
        }
        EXPECT_EQ(portions, c.Portions) << c.Q;
    }
}

TEST_F(PreparationTest, PiecesAreSpreadOverJobsByTheCellCount)
{
    Add(1, 20, Frames(1, 2));
    ASSERT_TRUE(Run());
    // Two sashes per piece: 12 pieces use 24 of 25 cells and a 13th would need 26, so the other 8
    // go to a second job.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+12", "1:12+8"}));
    EXPECT_EQ(preparation->Jobs()[0].Pieces, 12);
    EXPECT_EQ(preparation->Jobs()[0].Sashes, 24);
    // every portion but a whole construction is calculated for itself
    EXPECT_EQ(world.Calculations, (QStringList{"1:0+12", "1:12+8"}));
    EXPECT_EQ(world.Closed.size(), 3); // before the first job, then each job

    // the next construction fills the cells the last job left
    Add(2, 26, Frames(1, 0));
    world.Calculations.clear();
    ASSERT_TRUE(Run());
    // The second job holds 8 frames and 16 sashes. Construction 2 has frames only, so 17 more fit,
    // 8 + 17 = 25, and the remaining 9 open a third job.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+12", "1:12+8 2:0+17", "2:17+9"}));
    EXPECT_EQ(world.Calculations, (QStringList{"1:0+12", "1:12+8", "2:0+17", "2:17+9"}));
}

TEST_F(PreparationTest, AConstructionThatIsNoProductAddsNoFrames)
{
    Add(1, 20, Frames(1, 0));
    Add(2, 5, Frames(1, 0, false));
    Add(3, 5, Frames(1, 0));
    ASSERT_TRUE(Run());
    // Frames come to 20 + 5 = 25, just full. Had construction 2 counted, the sum would be 30 and
    // construction 3 would have been split. Its 5 pieces are missing from the piece count as well.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+20 2:0+5 3:0+5"}));
    EXPECT_EQ(preparation->Jobs()[0].Pieces, 25);
    // the job opened after the first calculation renumbers its cells; the
    // others keep the calculation they had
    EXPECT_EQ(world.Calculations, QStringList{"1:0+20"});
}

TEST_F(PreparationTest, EachSplitGroupOpensAJobButAConstructionWithoutCellsJoinsTheOpenOne)
{
    // Splits by the first value alone, the profile system.
    options.Split = {true, false, false, false, false, false};
    Add(1, 2, Frames(1, 0));
    Add(2, 3, Frames(0, 0), System(QStringLiteral("ПВХ-60")));
    Add(3, 2, Frames(1, 1), System(QStringLiteral("ПВХ-60")));
    Add(4, 1, Frames(1, 0));
    ASSERT_TRUE(Run());
    EXPECT_EQ(preparation->GroupKeys(), (QStringList{"ПВХ-70", "ПВХ-60"}));
    // Construction 4 joins 1 although it was added last, since groups are worked through one after
    // the other. Construction 2 uses no cells and so goes into the job still open from the group
    // before; construction 3 needs cells and opens the job of its own group.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+2 4:0+1 2:0+3", "3:0+2"}));
    EXPECT_EQ(preparation->Jobs()[1].Key, QStringLiteral("ПВХ-60"));

    // cutting in one job: one group, still split by the cells
    world = StandInWorld();
    work.clear();
    options = PreparationOptions();
    options.OneJob = true;
    options.Split = {true, false, false, false, false, false};
    Add(1, 20, Frames(1, 0));
    Add(2, 10, Frames(1, 0), System(QStringLiteral("ПВХ-60")));
    ASSERT_TRUE(Run());
    // 20 + 5 = 25 frames fill the first job across both systems, and the other 5 pieces go to the
    // second.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+20 2:0+5", "2:5+5"}));
}

TEST_F(PreparationTest, AntitenderSpreadsPiecesRoundByRoundAndRebuildsEachPiece)
{
    options.Antitender = true;
    // The stored quantity equals the ordered one, so Calculate() answers 3 here even if a single
    // piece is asked for.
    Add(1, 3, Frames(1, 0), System(QStringLiteral("ПВХ-70")), 1, QString(), 3);
    Add(2, 1, Frames(1, 0), System(QStringLiteral("ПВХ-70")), 1, QString(), 1);
    ASSERT_TRUE(Run());
    // The first round takes one piece of each construction; later rounds go on with construction
    // 1, which still has pieces. Construction 2 consists of that one piece and keeps its
    // calculation, so it is missing from the list below.
    EXPECT_EQ(Jobs(), (QStringList{"1:0+1 2:0+1 1:1+1 1:2+1"}));
    EXPECT_EQ(world.Calculations, (QStringList{"1:0+1", "1:1+1", "1:2+1"}));
}

TEST_F(PreparationTest, JobsAreNumberedFromTheFirstCut)
{
    options.FirstCut = 7;
    options.BatchName = QStringLiteral("П5");
    // One cell per job puts each of the three pieces in a job of its own.
    options.CellCount = 1;
    Add(1, 3, Frames(1, 0));
    ASSERT_TRUE(Run());
    ASSERT_EQ(preparation->Jobs().size(), 3u);
    EXPECT_EQ(preparation->Jobs()[2].SerialNumber, 9);
    // The serial number is the first cut plus the job number less one: job 3 gives 7 + 3 - 1 = 9.
    // The close before the first job therefore carries the number before the first cut, 06.
    EXPECT_EQ(world.Closed, (QStringList{"0 П5-06", "1 П5-07", "2 П5-08", "3 П5-09"}));

    // Numbers are padded to two digits and longer ones are kept whole. MarkJobName() does not pad.
    EXPECT_EQ(PreparationJobName(QString(), 7, 1), QStringLiteral("-07"));
    EXPECT_EQ(PreparationJobName(QStringLiteral("П5"), 100, 1), QStringLiteral("П5-100"));
    EXPECT_EQ(MarkJobName(QStringLiteral("П5"), 7, 1), QStringLiteral("П5-7"));
}

TEST_F(PreparationTest, MarkedOrders)
{
    struct Case {
        const char *Name;
        bool Skip, NoWarning, Yes;
        bool Finished;
        QStringList Jobs;
        int Questions;
    };
    // Finished is what Run() returns: false when the question was answered with no. In each case
    // at most one question is asked, although two constructions of the marked order are in the
    // work.
    const QList<Case> cases{
        {"skip", true, false, true, true, {"3:0+1"}, 0},
        {"no question", false, true, true, true, {"1:0+1 2:0+1 3:0+1"}, 0},
        {"yes", false, false, true, true, {"1:0+1 2:0+1 3:0+1"}, 1},
        {"no", false, false, false, false, {"3:0+1"}, 1},
    };
    for (const Case &c : cases) {
        world = StandInWorld();
        work.clear();
        options = PreparationOptions();
        options.OptProfile = -1;
        options.SkipMarked = c.Skip;
        options.NoMarkWarning = c.NoWarning;
        world.AnswerYes = c.Yes;
        // Construction 3 belongs to another order and carries no mark. It is in a job before the
        // question comes up, so the "no" case still has a job to keep and close.
        Add(3, 1, Frames(1, 0), System(QStringLiteral("ПВХ-70")), 2);
        Add(1, 1, Frames(1, 0), System(QStringLiteral("ПВХ-70")), 1, QStringLiteral("12"));
        Add(2, 1, Frames(1, 0), System(QStringLiteral("ПВХ-70")), 1, QStringLiteral("12"));
        EXPECT_EQ(Run(), c.Finished) << c.Name;
        // The entries of a job are sorted, so the comparison covers which constructions share it
        // and not their order.
        QStringList jobs = Jobs();
        for (QString &job : jobs) {
            QStringList entries = job.split(u' ');
            entries.sort();
            job = entries.join(u' ');
        }
        EXPECT_EQ(jobs, c.Jobs) << c.Name;
        EXPECT_EQ(world.Questions.size(), c.Questions) << c.Name;
        // No closes the open job
        EXPECT_EQ(world.Closed.last(), QStringLiteral("1 -01")) << c.Name;
    }
}

TEST_F(PreparationTest, RefusalsKeepTheJobsMadeSoFar)
{
    Add(1, 2, Frames(1, 0));
    // 26 sashes in a single piece exceed the 25 cells of even an empty job, so no split can help.
    // The message ends with the order number and position of the piece.
    Add(2, 1, Frames(1, 26));
    try {
        Run();
        FAIL() << "a piece larger than a job was placed";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("N1-K2"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Jobs(), QStringList{"1:0+2"});

    // A construction in the work list that can no longer be found makes the run throw instead of
    // being skipped.
    world.Gone.insert(1);
    EXPECT_THROW(Run(), Exception);
}

TEST(CutJobCaptions, RowsReadTheirNumberKeyAndPieces)
{
    CutJob job;
    job.Number = 3;
    job.Key = QStringLiteral("ПВХ-70 / Окно");
    // Without entries the key is shortened: 13 characters leave "ПВ", and the four of "Окно" below
    // leave nothing. Once the job has an entry and pieces, the key appears whole, followed by the
    // sashes in brackets.
    EXPECT_EQ(JobRowCaption(job, false), QStringLiteral("03. ПВ - 0 шт."));
    EXPECT_EQ(JobRowCaption(job, true), QStringLiteral("03. * - 0 шт."));
    job.Key = QStringLiteral("Окно");
    EXPECT_EQ(JobRowCaption(job, false), QStringLiteral("03.  - 0 шт."));
    // An empty entry is enough, as the caption takes its quantities from Pieces and Sashes.
    job.Entries.push_back({});
    job.Pieces = 4;
    job.Sashes = 6;
    EXPECT_EQ(JobRowCaption(job, false), QStringLiteral("03. Окно - 4 шт. (6 шт.)"));
    EXPECT_EQ(JobRowCaption(job, true), QStringLiteral("03. * - 4 шт. (6 шт.)"));
    job.OrderNumbers = QStringList{"12", "A-7"};
    EXPECT_EQ(JobOrdersCaption(job), QStringLiteral("( 12, A-7 )"));
}

TEST(CutJobSelection, AFullNameThatBeginsACheckedOneIsSelected)
{
    StandInWorld world;
    PreparationOptions options;
    SplitValues checked = System(QStringLiteral("ПВХ-70"));
    checked.LT = QStringLiteral("Белый");
    options.Combinations.push_back(checked);
    CutJobPreparation preparation(world, options);
    // The name asked for has to be the beginning of a checked full name, here "ПВХ-70 / Окно /
    // Белый", or that name itself. No run is needed, as the answer depends on the options alone.
    EXPECT_TRUE(preparation.IsCombinationSelected(QStringLiteral("ПВХ-70 / Окно")));
    EXPECT_TRUE(preparation.IsCombinationSelected(QStringLiteral("ПВХ-70 / Окно / Белый")));
    EXPECT_FALSE(preparation.IsCombinationSelected(QStringLiteral("ПВХ-60 / Окно")));
}

// Builds a list in which Last is the index of the last valid row, so it is -1 when no rows are
// given.
MaterialList RowsOf(const QList<std::pair<QString, int>> &NameAndQty)
{
    MaterialList list;
    for (const auto &row : NameAndQty) {
        matlist line;
        line.prof = row.first;
        line.qty = row.second;
        list.Rows.push_back(line);
    }
    // A reader that goes by the size of Rows instead of Last would pick this blank row up.
    list.Rows.push_back({}); // beyond the last index
    list.Last = int(NameAndQty.size()) - 1;
    return list;
}

// Reads the quantities in the order of the group's rows, so the tests check the order too.
QList<int> QuantitiesIn(TXMLItem *Group)
{
    QList<int> quantities;
    for (int i = 0; i < Group->SubItemCount(); ++i)
        quantities << Group->SubItems(i)->NamedItem(QStringLiteral("QTY"))->AsInteger();
    return quantities;
}

TEST(BatchMaterialGroups, NamesComeOnceAndEachNameKeepsTheRowsOfItsLastPortion)
{
    BatchMaterialGroups groups;
    // rows of no quantity or no name form no group
    groups.Merge(RowsOf({{"Рама 70", 4}, {"Штапик", 8}, {"Рама 70", 2}, {"", 5}, {"Уплотнитель", 0}}));
    // Rows of one name are gathered even when others stand between them, and they are kept apart
    // rather than summed: 4 and 2, not 6.
    EXPECT_EQ(QuantitiesIn(groups.Document().Root()->NamedItem(QStringLiteral("Рама 70"))), (QList<int>{4, 2}));
    groups.Merge(RowsOf({{"Створка 70", 6}, {"Рама 70", 3}}));
    // A name keeps the place of its first appearance. The second merge replaces the rows of "Рама
    // 70", 4 and 2, by 3, and leaves "Штапик", which it does not mention, with its 8.
    EXPECT_EQ(groups.Names(), (QStringList{"Рама 70", "Штапик", "Створка 70"}));
    TXMLItem *root = groups.Document().Root();
    ASSERT_EQ(root->SubItemCount(), 3);
    EXPECT_EQ(QuantitiesIn(root->NamedItem(QStringLiteral("Рама 70"))), (QList<int>{3}));
    EXPECT_EQ(QuantitiesIn(root->NamedItem(QStringLiteral("Штапик"))), (QList<int>{8}));
    EXPECT_EQ(QuantitiesIn(root->NamedItem(QStringLiteral("Створка 70"))), (QList<int>{6}));
}

} // namespace
