// The impost and shtulp commands of the classic builder.

#include "classic_tools_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_builder.h"
#include "designer/designer_seams.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Two sashes 0..500 and 500..1000 (screen Y 0..500) on the impost at X 500.
class ShtulpTest : public ClassicToolsTest {
protected:
    // Each call appends a line record while Impost() reads record 1, so a test that calls this
    // more than once has to start from a new model each time.
    void TwoSashes(int LeftCode, int RightCode)
    {
        SetOpening(1, 0, 0, 500, 500, LeftCode);
        SetOpening(2, 500, 0, 1000, 500, RightCode);
        AddLineRecord({500, 500}, {500, 0});
    }
    const LineRecord &Impost() { return Model().Lines(1); }
};

} // namespace

TEST_F(ShtulpTest, LeftAndRightHandSashesOnOneImpostAskOnceWhichCarriesTheShtulp)
{
    struct Case {
        int LeftCode;
        int RightCode;
        int Answer;
        // The sides the prompt could choose, left then right: 1/0 means that only the left sash
        // was offered as carrier.
        QString Offered;
        int Carrier; // 0: stays an impost
    };
    // The first three rows keep the same pair and vary the answer; the last two have pairs for
    // which only one side is offered.
    const Case cases[] = {
        {1, 2, ShtulpPrompt::LeftResult, "1/1", 1},   {1, 2, ShtulpPrompt::RightResult, "1/1", 2},
        {1, 2, ShtulpPrompt::ImpostResult, "1/1", 0}, {11, 10, ShtulpPrompt::LeftResult, "1/0", 1},
        {13, 2, ShtulpPrompt::RightResult, "0/1", 2},
    };
    for (const Case &c : cases) {
        // The assignment replaces the whole model, line records included, so the tables the
        // fixture bound to it are bound again before the next pair is set.
        Model() = TLineModel();
        Model().SetPoints(&Tables.Points);
        Model().SetDesignLines(&Tables.Lines);
        TwoSashes(c.LeftCode, c.RightCode);
        // The prompt appends to its list, so clearing it here lets the comparison below prove that
        // the question was asked exactly once for this case.
        Prompt.Offers.clear();
        Prompt.Answer = c.Answer;
        Window->SetupShtulp();
        const QString label = QStringLiteral("%1|%2 answer %3").arg(c.LeftCode).arg(c.RightCode).arg(c.Answer);
        EXPECT_EQ(Prompt.Offers, QStringList{c.Offered}) << label.toStdString();
        EXPECT_EQ(Impost().shtulp, c.Carrier != 0) << label.toStdString();
        // With the impost answer there is no carrier, so the partner arithmetic below would have
        // no meaning.
        if (c.Carrier == 0)
            continue;
        // The regions are 1 and 2, so 3 - 1 = 2 and 3 - 2 = 1 give the other one.
        const int partner = 3 - c.Carrier;
        EXPECT_EQ(Impost().noug, c.Carrier) << label.toStdString();
        EXPECT_EQ(Impost().noug1, partner) << label.toStdString();
        // Both marks end up naming the partner: with carrier 1, Marks(1) and Marks(2) both hold 2,
        // so the partner's mark names itself.
        EXPECT_EQ(ModelFile().Marks(c.Carrier).SKSUG, partner) << label.toStdString();
        EXPECT_EQ(ModelFile().Marks(partner).SKSUG, partner) << label.toStdString();
    }
    EXPECT_EQ(Fixture.Panel().ApplyCount, 5 + 5); // each set-up and each of its redraws applies
}

TEST_F(ShtulpTest, TiltTurnPairIsMarkedButNotAsked)
{
    TwoSashes(9, 10);
    // The left answer would turn the line into a shtulp if the question were asked, so the cleared
    // flag below shows that the answer was not used.
    Prompt.Answer = ShtulpPrompt::LeftResult;
    Window->SetupShtulp();
    EXPECT_TRUE(Prompt.Offers.isEmpty());
    EXPECT_FALSE(Impost().shtulp);
    // The red mark shown, then the redraw.
    EXPECT_EQ(Face.Repaints, 2);
}

TEST_F(ShtulpTest, SashesThatDoNotMeetWithTheirLockingSidesGiveNoShtulp)
{
    // Same hand, and the two hands hinged on the impost.
    for (const auto &[left, right] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{2, 1}, std::pair{1, 16}}) {
        Model() = TLineModel();
        TwoSashes(left, right);
        // The flag is set beforehand, so finding it false afterwards proves that the command
        // clears an old shtulp and does not merely leave the line alone.
        Model().Lines(1).shtulp = true;
        Prompt.Answer = ShtulpPrompt::LeftResult;
        // The count runs on across the pairs; it is reset so that zero below means this pair
        // caused no repaint.
        Face.Repaints = 0;
        Window->SetupShtulp();
        EXPECT_TRUE(Prompt.Offers.isEmpty()) << left << "|" << right;
        EXPECT_FALSE(Impost().shtulp) << left << "|" << right;
        EXPECT_EQ(Face.Repaints, 0) << left << "|" << right;
        // Without a shtulp each mark names its own region, unlike a joined pair, where both name
        // the partner.
        EXPECT_EQ(ModelFile().Marks(1).SKSUG, 1);
        EXPECT_EQ(ModelFile().Marks(2).SKSUG, 2);
    }
}

TEST_F(ShtulpTest, ALineOffTheSashSideByMoreThanTheToleranceIsNoShtulp)
{
    TwoSashes(1, 2);
    Model().Lines(1).X1 = 500.000001; // within 1e-5: the same line
    Prompt.Answer = ShtulpPrompt::LeftResult;
    Window->SetupShtulp();
    EXPECT_TRUE(Impost().shtulp);

    Prompt.Offers.clear();
    // Moving one end by 0.001 is a hundred times the tolerance of 1e-5. The flag is still set from
    // the first run, so this run must also take it away.
    Model().Lines(1).X1 = 500.001;
    Window->SetupShtulp();
    EXPECT_TRUE(Prompt.Offers.isEmpty());
    EXPECT_FALSE(Impost().shtulp);
}

TEST_F(ShtulpTest, TheOpeningTypeCommandOfThePanelReachesTheSetUp)
{
    TwoSashes(1, 2);
    Prompt.Answer = ShtulpPrompt::RightResult;
    // The call goes through the ModelDesigner interface, and the right answer reaching the line
    // shows that it ends in the same set-up.
    ModelDesigner &designer = *Window;
    designer.SetupShtulp();
    EXPECT_EQ(Impost().noug, 2);
}

namespace {

// The frame 0..1000 x 0..500 as four design lines (IDs 1 top, 2 right, 3
// bottom, 4 left) and a vertical candidate at X 300.
class ImpostCommandTest : public ClassicToolsTest {
protected:
    ImpostCommandTest()
    {
        AddOutline(Tables, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
        int id = 0;
        // The outline is appended in the order top, right, bottom, left, so counting through the
        // table gives the IDs the tests rely on.
        for (Tables.Lines.First(); !Tables.Lines.Eof(); Tables.Lines.Next()) {
            Tables.Lines.Edit();
            Tables.Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(++id);
            Tables.Lines.Post();
        }
        // New IDs follow those of the drawing.
        for (int i = 0; i < 4; ++i) {
            NextNodeNumber(QStringLiteral("POINTS"));
            NextNodeNumber(QStringLiteral("USELS"));
        }
        Candidate->SetToolMode(ClassicCandidateLine::Vertical);
        // The test candidate divides the position by 3, so this is the point (300, 200) inside the
        // frame. The tool mode must be set first, because the move builds the line from it.
        Candidate->Movef(900, 600);
    }
    struct Row {
        int ID;
        LinePoint P1;
        LinePoint P2;
        double R;
        int AI;
        int IC;
        int RASM;
    };
    // Copies the table in its own order, so the tests can index the outline as rows 0 to 3 and the
    // added lines from row 4. The walk leaves the table's cursor at the end.
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        DataSet &lines = Tables.Lines;
        const auto f = [&lines](const char *Name) { return lines.FieldByName(QLatin1String(Name)); };
        for (lines.First(); !lines.Eof(); lines.Next())
            rows.push_back({f("ID")->AsInteger(),
                            {f("X1")->AsFloat(), f("Y1")->AsFloat()},
                            {f("X2")->AsFloat(), f("Y2")->AsFloat()},
                            f("R")->AsFloat(),
                            f("AI")->AsInteger(),
                            f("IC")->AsInteger(),
                            f("RASM")->AsInteger()});
        return rows;
    }
};

void ExpectRow(const std::vector<LinePoint> &Ends, LinePoint P1, LinePoint P2)
{
    // Stops the helper before it indexes a list that is too short; the calling test itself goes
    // on.
    ASSERT_EQ(Ends.size(), 2u);
    EXPECT_DOUBLE_EQ(Ends[0].X, P1.X);
    EXPECT_DOUBLE_EQ(Ends[0].Y, P1.Y);
    EXPECT_DOUBLE_EQ(Ends[1].X, P2.X);
    EXPECT_DOUBLE_EQ(Ends[1].Y, P2.Y);
}

} // namespace

TEST_F(ImpostCommandTest, TheCandidateBecomesAnImpostThatCutsTheLinesItEndsOn)
{
    // The candidate runs up from the bottom line to the top line.
    ASSERT_EQ(Candidate->StartLine(), 3);
    ASSERT_EQ(Candidate->EndLine(), 1);
    Window->ImpostRadius = 0;
    Window->SashLinesMode = 1;
    // The command records its count under this number, which is why LinesPerAction is read at 4
    // below.
    Window->LineActionCount = 4;
    Window->AddImpExecute();

    ASSERT_EQ(Model().LineCount(), 1);
    const LineRecord &line = Model().Lines(1);
    ExpectRow({line.End1(), line.End2()}, {300, 500}, {300, 0});
    EXPECT_TRUE(line.nastvor);
    EXPECT_FALSE(line.shtulp);
    EXPECT_DOUBLE_EQ(line.a1, 90);
    EXPECT_DOUBLE_EQ(line.a2, 90);
    EXPECT_EQ(Window->LinesPerAction[4], 2);

    const std::vector<Row> rows = Rows();
    // Four outline rows, the impost itself and one remainder for each of the two lines it cuts.
    ASSERT_EQ(rows.size(), 4u + 3u);
    // The new line, then the second part of each cut line.
    const Row &placed = rows[4];
    ExpectRow({placed.P1, placed.P2}, {300, 500}, {300, 0});
    EXPECT_EQ(placed.AI, 0);
    // The bottom line runs from X 1000 to 0, so the cut at 300 leaves 1000..300 in its old row,
    // and 300..0 goes to a new one.
    const Row &bottom = rows[2];
    ExpectRow({bottom.P1, bottom.P2}, {1000, 500}, {300, 500});
    EXPECT_EQ(bottom.IC, 1);
    EXPECT_EQ(bottom.RASM, 1);
    const Row &bottomRest = rows[5];
    ExpectRow({bottomRest.P1, bottomRest.P2}, {300, 500}, {0, 500});
    EXPECT_EQ(bottomRest.AI, 3);
    EXPECT_EQ(bottomRest.IC, 2);
    EXPECT_EQ(bottomRest.RASM, 1);
    // The end line keeps its RASM behind a straight cut start line.
    const Row &top = rows[0];
    ExpectRow({top.P1, top.P2}, {0, 0}, {300, 0});
    EXPECT_EQ(top.RASM, 0);
    EXPECT_EQ(rows[6].AI, 1);
    EXPECT_EQ(rows[6].RASM, 0);
    // The cuts fall on the impost's own ends, so those two points are the only new ones.
    EXPECT_EQ(Tables.Points.RecordCount(), 4 + 2);
}

TEST_F(ImpostCommandTest, TheBuildersCandidateLineServesTheCommand)
{
    // Replaces the fixture's test candidate with the program's builder. Given the same position it
    // must find the same lines and ends.
    ClassicSeams().CandidateLine = [](DesignerWindow &On) { return &ProgramClassicBuilder().ProgramCandidate(On); };
    ClassicCandidateLine &builder = ProgramClassicBuilder().ProgramCandidate(*Window);
    builder.SetToolMode(ClassicCandidateLine::Vertical);
    builder.Movef(900, 600);
    EXPECT_EQ(builder.StartLine(), 3);
    EXPECT_EQ(builder.EndLine(), 1);
    Window->AddImpExecute();
    ASSERT_EQ(Model().LineCount(), 1);
    ExpectRow({Model().Lines(1).End1(), Model().Lines(1).End2()}, {300, 500}, {300, 0});
    // The builder is reached through a program-wide accessor and is not owned by the fixture, so
    // its tool is put back here.
    builder.SetToolMode(NoTool);
}

TEST_F(ImpostCommandTest, TwiceInARowPlacesTheSameImpostTwice)
{
    // The ends are 500 apart, so 250 is the smallest radius that can span them: a half circle.
    Window->ImpostRadius = 250;
    Window->AddImpExecute();
    // The candidate is not moved in between, so the second run starts from the same ends although
    // the first has already cut the outline there.
    Window->AddImpExecute();
    ASSERT_EQ(Model().LineCount(), 2);
    for (int i : {1, 2}) {
        ExpectRow({Model().Lines(i).End1(), Model().Lines(i).End2()}, {300, 500}, {300, 0});
        EXPECT_DOUBLE_EQ(Model().Lines(i).R, 250);
    }
}

TEST_F(ImpostCommandTest, ACandidateWithoutLinesIsPlacedUncut)
{
    // 4500 / 3 = 1500, to the right of the frame's edge at 1000, so the vertical crosses no line.
    Candidate->Movef(4500, 600); // beyond the frame: collapses
    ASSERT_EQ(Candidate->StartLine(), -1);
    Window->AddImpExecute();
    EXPECT_EQ(Model().LineCount(), 1);
    // Only the impost's own row joins the four of the outline, since there was nothing to cut.
    EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(ImpostCommandTest, AFullLineListRefusesBeforeAnythingIsAdded)
{
    // The refusal has to come before the tables are written; otherwise rows and points would
    // remain without a line record.
    Model().SetLineCount(TLineModel::MaxLines);
    EXPECT_THROW(Window->AddImpExecute(), ERangeError);
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(Tables.Points.RecordCount(), 4);
}

TEST_F(ShtulpTest, SashesOfOtherShapesAreOrderedByTheirLowerEdge)
{
    // Region 1 the right-hand sash reaching lower (Y 600), region 2 the
    // left-hand one; neither is a rectangle.
    Model().Regions(1) = {{500, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 600, 0, 0}, {500, 500, 0, 0}, {500, 0, 0, 0}};
    Model().Regions(2) = {{0, 100, 0, 0}, {500, 0, 0, 0}, {500, 500, 0, 0}, {0, 500, 0, 0}, {0, 100, 0, 0}};
    Model().SetSashCodeByNOS(1, 2);
    Model().SetSashCodeByNOS(2, 1);
    // The regions are filled directly and not through SetOpening, so the region count has to be
    // set by hand.
    Model().SetCContur(2);
    // This line runs downwards, against the direction TwoSashes uses, and must still be recognised
    // as the common side.
    AddLineRecord({500, 0}, {500, 500});
    Prompt.Answer = ShtulpPrompt::LeftResult;
    Window->SetupShtulp();
    ASSERT_TRUE(Impost().shtulp);
    // The region with the higher lower edge comes first and carries it.
    EXPECT_EQ(Impost().noug, 2);
    EXPECT_EQ(Impost().noug1, 1);

    // Both rectangles: the first region found carries it.
    ModelFile().Regions[1].U90 = ModelFile().Regions[2].U90 = true;
    Window->SetupShtulp();
    EXPECT_EQ(Impost().noug, 1);
}
