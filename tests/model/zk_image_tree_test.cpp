// The model tree: creation, configuration records, sash codes, edits, undo,
// dimension changes, saving and loading.

#include "model_test_support.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/query_size_values.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Whole trees are compared through this one string, so a test can state that an operation changed
// nothing, or undid everything, without walking the items.
QString Text(TXMLItem *Item)
{
    return Item->GetAsString();
}

// The vertex is looked up by index on each call instead of through a kept pointer. After an
// insertion the same index may therefore mean another vertex: once a vertex is put in at 3, the
// one that was 3 is read as 4.
double VertexField(TZkImage &Image, int Level, int Contur, int Vertex, const char *Name)
{
    return Field(LevelList(Image, Level, QStringLiteral("Conturs"))->SubItems(Contur)->SubItems(Vertex),
                 QString::fromLatin1(Name));
}

} // namespace

// The levels are reached by position as well as by name, so item n of the root has to be the one
// named n. The drawing settings must exist before a document is loaded.
TEST(ZkImageTree, NewModelHasTenLevelsInPlaceAndTheDrawingDefaults)
{
    TZkImage image;
    TXMLItem *root = image.Root();
    // A fatal check, because SubItems(0) to SubItems(11) are read by position below and a shorter
    // root would make those reads meaningless.
    ASSERT_GE(root->Count(), 14);
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(root->SubItems(n)->Name(), QString::number(n));
    EXPECT_EQ(root->SubItems(10)->Name(), QStringLiteral("DConfig"));
    EXPECT_EQ(root->SubItems(11)->Name(), QStringLiteral("PParams"));
    TXMLItem *config = image.DConfig();
    EXPECT_EQ(config->NamedItem(QStringLiteral("MarginX"))->AsInteger(), 50);
    EXPECT_EQ(config->NamedItem(QStringLiteral("SizeDist"))->AsInteger(), 30);
    // Read as a 64-bit number since 0xFFA6CAF0 is greater than 0x7FFFFFFF and would not fit a
    // signed 32-bit integer as a positive value.
    EXPECT_EQ(config->NamedItem(QStringLiteral("PFColor"))->AsInt64(), 0xFFA6CAF0LL);
    EXPECT_TRUE(config->NamedItem(QStringLiteral("NewSortAlgo"))->AsBoolean());
    EXPECT_TRUE(config->NamedItem(QStringLiteral("NewRedAlgo"))->AsBoolean());
    EXPECT_EQ(image.SashCode(), 0);
    EXPECT_EQ(image.Level(), 0);
}

// Ids are handed out in the order of the SetConfigID calls, 1 and then 2, even though the two
// lines have the same ends. ClearDesigner starts the count again at 1 but must leave the catalogue
// under Config alone.
TEST(ZkImageTree, ConfigIdsCountUpAndStartAgainAfterClearDesigner)
{
    TZkImage image;
    TXMLItem *lines = LevelList(image, 1, QStringLiteral("Lines"));
    TXMLItem *a = AddModelLine(lines, 0, 0, 1, 1);
    TXMLItem *b = AddModelLine(lines, 0, 0, 1, 1);
    image.SetConfigID(a);
    image.SetConfigID(b);
    EXPECT_EQ(a->NamedItem(QStringLiteral("ConfigID"))->AsInteger(), 1);
    EXPECT_EQ(b->NamedItem(QStringLiteral("ConfigID"))->AsInteger(), 2);
    EXPECT_FALSE(image.GetConfigRecord(b)->NamedItem(QStringLiteral("Skip"))->AsBoolean());
    image.Root()->NamedItem(QStringLiteral("Config"))->NamedItem(QStringLiteral("L1"))->SetText(QStringLiteral("x"));

    image.ClearDesigner();
    // The Lines list is fetched again instead of reusing the pointer from before the clear, which
    // may no longer belong to the tree.
    TXMLItem *c = AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 0, 0, 1, 1);
    image.SetConfigID(c);
    EXPECT_EQ(c->NamedItem(QStringLiteral("ConfigID"))->AsInteger(), 1);
    // The catalogue configuration survives a clear.
    EXPECT_EQ(image.Root()->NamedItem(QStringLiteral("Config"))->NamedItem(QStringLiteral("L1"))->Text(),
              QStringLiteral("x"));
}

// The lookup takes the region number from NOR of the vertex, finds the entry S2 under the level's
// ConstrTypes and uses its ID to choose Config/FT/7. When a link of that chain is not there, the
// result falls back to Config itself.
TEST(ZkImageTree, ConfigRootFollowsTheConstructionTypeOfTheRegion)
{
    TZkImage image;
    TXMLItem *config = image.Root()->NamedItem(QStringLiteral("Config"));
    TXMLItem *vertex = AddContur(LevelList(image, 1, QStringLiteral("Conturs")), {{0, 0}})->SubItems(0);
    vertex->NamedItem(QStringLiteral("NOR"))->SetAsInteger(2);
    // No construction types in the catalogue: the root itself.
    EXPECT_EQ(image.GetConfigRootOfItem(vertex), config);

    // The catalogue now has a construction type, but region 2 has not been given one yet, so the
    // root is still the answer.
    config->NamedItem(QStringLiteral("ConstrTypes"))->New(QStringLiteral("T"));
    EXPECT_EQ(image.GetConfigRootOfItem(vertex), config);
    LevelList(image, 1, QStringLiteral("ConstrTypes"))->NamedItem(QStringLiteral("S2"))->NamedItem(QStringLiteral("ID"))->SetAsInteger(7);
    EXPECT_EQ(image.GetConfigRootOfItem(vertex),
              config->NamedItem(QStringLiteral("FT"))->NamedItem(QStringLiteral("7")));
}

// DrawConturIndex counts from 1 while SubItems counts from 0: the value 2 selects
// fields->SubItems(1), the right half from x = 500 to 1000. The contour still comes from level 1
// when the image stands at level 9.
TEST(ZkImageTree, DrawConturOfTheResultLevelIsTakenFromLevelOne)
{
    TZkImage image;
    AddRectFrame(image, 1000, 1000);
    // A line of width 0 drawn in the frame divides it into two fields.
    AddModelLine(LevelList(image, 0, QStringLiteral("Lines")), 500, 0, 500, 1000);
    // With no index set there is no chosen contour, and callers have to be ready for a null
    // pointer.
    EXPECT_EQ(image.GetDrawContur(), nullptr);
    image.DConfig()->NamedItem(QStringLiteral("DrawConturIndex"))->SetAsInteger(2);
    // Raising to level 9 also works out the levels below, and that is what fills the level 1
    // contours read next.
    image.SetLevel(9);
    TXMLItem *fields = LevelList(image, 1, QStringLiteral("Conturs"));
    ASSERT_EQ(fields->Count(), 2);
    EXPECT_EQ(image.GetDrawContur(), fields->SubItems(1));
    EXPECT_EQ(FindContur(fields, {500, 0, 1000, 1000}), 1);
    EXPECT_TRUE(image.ConturInDrawContur(fields->SubItems(1)));
    EXPECT_FALSE(image.ConturInDrawContur(fields->SubItems(0)));
}

TEST(ZkImageTree, SashCodesGoToEveryContourAtThePointAndOnlyWhenACodeIsArmed)
{
    TZkImage image;
    image.SetLevel(2);
    TXMLItem *conturs = LevelList(image, 2, QStringLiteral("Conturs"));
    // The point (50, 50) used below lies inside the first two squares, which are nested, and
    // outside the third, which begins at x = 200. The codes must therefore land in S0 and S1 but
    // not in S2.
    AddContur(conturs, {{0, 100}, {100, 100}, {100, 0}, {0, 0}});
    AddContur(conturs, {{10, 90}, {90, 90}, {90, 10}, {10, 10}});
    AddContur(conturs, {{200, 100}, {300, 100}, {300, 0}, {200, 0}});
    TXMLItem *codes = LevelList(image, 2, QStringLiteral("SashCodes"));

    // No code has been chosen yet, so the click must not even create an empty entry in SashCodes.
    image.SetupSashCode(50, 50);
    EXPECT_EQ(codes->Count(), 0);

    image.SetSashCode(9);
    image.SetupSashCode(50, 50);
    EXPECT_EQ(codes->NamedItem(QStringLiteral("S0"))->AsInteger(), 9);
    EXPECT_EQ(codes->NamedItem(QStringLiteral("S1"))->AsInteger(), 9);
    EXPECT_GT(codes->NamedItem(QStringLiteral("S0"))->NamedItem(QStringLiteral("Time"))->AsFloat(), 40000.0);
    // IndexOfName is used because NamedItem would create the missing S2 while asking for it.
    EXPECT_EQ(codes->IndexOfName(QStringLiteral("S2")), -1);

    // The sash code around an inner contour: the last level-2 contour that holds it.
    TXMLItem *probe = AddContur(LevelList(image, 3, QStringLiteral("Conturs")), {{40, 60}, {60, 60}, {60, 40}, {40, 40}});
    EXPECT_EQ(image.EnclosingSashCode(probe), 9);
}

// Edge n runs from vertex n to the next one, so a vertex that splits edge n is inserted at n + 1.
// Afterwards the selection moves from the edge (type 2) to the new vertex (type 1), which is why
// the test sets type 2 again before each further split.
TEST(ZkImageTree, AddNewVertexSplitsStraightAndArcEdgesInTheMiddle)
{
    TZkImage image;
    TXMLItem *frame = AddFrame(image, {{0, 1000}, {1000, 1000, 500}, {1000, 0}, {0, 0}});
    // The bottom edge (1000, 0) -> (0, 0) is edge 2.
    image.SetSelectContur(0);
    image.SetSelectIndex(2);
    image.SetSelectType(2);
    image.AddNewVertex();
    ASSERT_EQ(frame->Count(), 5);
    // The middle of (1000, 0) and (0, 0) is (500, 0). It becomes vertex 3, and the old vertex 3 at
    // (0, 0) moves up to 4.
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 3, "X"), 500);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 3, "Y"), 0);
    EXPECT_EQ(image.SelectType(), 1);
    EXPECT_EQ(image.SelectIndex(), 3);

    // The right edge (1000, 1000) -> (1000, 0) is a half circle of radius 500
    // bulging to the right: its middle is (1500, 500), and it keeps the radius.
    image.SetSelectIndex(1);
    image.SetSelectType(2);
    image.AddNewVertex();
    ASSERT_EQ(frame->Count(), 6);
    // The chord is 1000 long, twice the radius, so the centre is (1000, 500) and the middle of the
    // arc lies 500 to its right. The tolerance leaves room for rounding in the arc calculation.
    EXPECT_NEAR(VertexField(image, 0, 0, 2, "X"), 1500, 1e-6);
    EXPECT_NEAR(VertexField(image, 0, 0, 2, "Y"), 500, 1e-6);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 2, "R"), 500);
    // The radius is kept on the vertex where an edge starts. Both halves need it, or one of them
    // would turn into a straight line.
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 1, "R"), 500);

    // Wrong selection types do nothing.
    image.SetSelectType(2);
    // An edge is selected here, so DeleteVertex has no vertex to remove and the count stays at 6.
    image.DeleteVertex();
    EXPECT_EQ(frame->Count(), 6);
}

// Each deletion stores a copy before it changes the model, and each restore takes back the latest
// copy and removes it. The line count goes 2, 1, 0 on the way down and 0, 1, 2 on the way back.
TEST(ZkImageTree, UndoTwiceRestoresTheModelExactly)
{
    TZkImage image;
    LoadTestConfig(image);
    AddRectFrame(image, 1000, 1400);
    TXMLItem *lines = LevelList(image, 1, QStringLiteral("Lines"));
    AddModelLine(lines, 500, 0, 500, 1400);
    AddModelLine(lines, 0, 700, 500, 700);
    const QString before = Text(image.Root());

    image.RestoreFromHistory(); // empty history: nothing happens
    EXPECT_EQ(Text(image.Root()), before);

    image.SetLevel(1);
    // Type 5 with index 0 selects the first line of the current level, so DeleteLine takes one
    // line and leaves one for DeleteAllLines.
    image.SetSelectType(5);
    image.SetSelectIndex(0);
    image.DeleteLine(); // first undo copy
    image.DeleteAllLines(); // second undo copy
    EXPECT_EQ(LevelList(image, 1, QStringLiteral("Lines"))->Count(), 0);
    EXPECT_EQ(image.HistoryCount(), 2);

    image.RestoreFromHistory();
    EXPECT_EQ(LevelList(image, 1, QStringLiteral("Lines"))->Count(), 1);
    // Kept to show that the second restore reaches an older state and does not bring back the
    // first one again.
    const QString afterFirstRaise = Text(image.Root());
    image.RestoreFromHistory();
    EXPECT_EQ(image.HistoryCount(), 0);
    EXPECT_EQ(LevelList(image, 1, QStringLiteral("Lines"))->Count(), 2);
    EXPECT_NE(Text(image.Root()), afterFirstRaise);
    // Restored as it was when the first copy was taken, after raising to level 1.
    TZkImage reference;
    LoadTestConfig(reference);
    AddRectFrame(reference, 1000, 1400);
    TXMLItem *referenceLines = LevelList(reference, 1, QStringLiteral("Lines"));
    AddModelLine(referenceLines, 500, 0, 500, 1400);
    AddModelLine(referenceLines, 0, 700, 500, 700);
    // The first copy was taken after SetLevel(1), so the string saved in before, taken ahead of
    // the raise, is not what to expect. A second model built by the same steps and raised to the
    // same level is.
    reference.SetLevel(1);
    EXPECT_EQ(Text(image.Root()), Text(reference.Root()));
}

// Copies requested before the clear must not turn up in the history later. The final count of 1
// shows it: only the copy requested after the clear is there, not 3.
TEST(ZkImageTree, ClearingTheDesignerDropsUndoCopiesStillBeingTaken)
{
    TZkImage image;
    AddRectFrame(image, 1000, 1400);
    image.SaveToHistory();
    image.SaveToHistory();
    image.ClearDesigner();
    EXPECT_EQ(image.HistoryCount(), 0);
    image.SaveToHistory();
    EXPECT_EQ(image.HistoryCount(), 1);
}

// The dimension runs from 0 to 1000, the full width of the frame, so the coordinates in between
// are scaled in proportion. Level 0 lines are scaled along with the vertices, or they would no
// longer fit the frame.
TEST(ZkImageTree, ChangingTheOverallWidthScalesTheFrameToWholeMillimetres)
{
    TZkImage image;
    AddFrame(image, {{0, 1000}, {300, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    AddModelLine(LevelList(image, 0, QStringLiteral("Lines")), 250, 0, 250, 1000);
    image.UpdateDrawing(false); // level 0's extent into Params
    // The size dialog's values are state outside the image, and ChangeSizeOk reads them from
    // there. Record and Size have to be filled before the call.
    QuerySize().Record = LevelList(image, 0, QStringLiteral("SizeRecord"));
    TXMLItem *rec = QuerySize().Record;
    rec->NamedItem(QStringLiteral("T"))->SetAsInteger(1);
    rec->NamedItem(QStringLiteral("XN"))->SetAsFloat(0);
    rec->NamedItem(QStringLiteral("XK"))->SetAsFloat(1000);
    QuerySize().Size = 1333;
    image.ChangeSizeOk(1);
    // Record points into this image's tree, which is destroyed at the end of the test, so the
    // pointer is dropped before it can dangle.
    QuerySize().Record = nullptr;

    // x' = 0 + x * 1333 / 1000, rounded: 300 -> 399.9 -> 400, 1000 -> 1333.
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 1, "X"), 400);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 2, "X"), 1333);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 3, "X"), 1333);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 4, "X"), 0);
    // The line: 250 -> 333.25 -> 333, and its drawn points follow.
    TXMLItem *line = LevelList(image, 0, QStringLiteral("Lines"))->SubItems(0);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("XN")), 333);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("XK")), 333);
    // The whole resize is a single undo step, although it moves vertices and a line.
    EXPECT_EQ(image.HistoryCount(), 1);
    EXPECT_EQ(image.Level(), 0);
}

TEST(ZkImageTree, ChangingAnInnerDimensionMovesOnlyTheMatchingCoordinates)
{
    TZkImage image;
    AddFrame(image, {{0, 1000}, {600.005, 1000}, {1000, 1000}, {1000, 0}, {600, 0}, {0, 0}});
    image.UpdateDrawing(false);
    // This dimension ends at 600, inside the frame, so nothing is scaled: vertices at 600 go to
    // 650, and those at 0 and 1000 stay. A vertex at 600.005 counts as lying at 600, so a tiny
    // difference in stored coordinates does not tear the two ends of a straight line apart.
    image.ChangeXInVertexes(0, 600, 650, 0);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 1, "X"), 650);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 4, "X"), 650);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 2, "X"), 1000);
    EXPECT_DOUBLE_EQ(VertexField(image, 0, 0, 5, "X"), 0);
}

// Both vertices have x = 500, so the width to divide by is 0. The error has to come before the
// first vertex is changed, because the contours are compared as text afterwards.
TEST(ZkImageTree, ScalingAFrameWithoutWidthIsRefusedAndChangesNothing)
{
    TZkImage image;
    AddFrame(image, {{500, 1000}, {500, 0}});
    image.UpdateDrawing(false);
    const QString before = Text(image.LevelItem(0)->NamedItem(QStringLiteral("Conturs")));
    EXPECT_THROW(image.ChangeXInVertexes(500, 500, 800, 0), EMathError);
    EXPECT_EQ(Text(image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))), before);

    // Through the size dialog: refused as well, and no undo step is left.
    QuerySize().Record = LevelList(image, 0, QStringLiteral("SizeRecord"));
    QuerySize().Record->NamedItem(QStringLiteral("T"))->SetAsInteger(1);
    QuerySize().Record->NamedItem(QStringLiteral("XN"))->SetAsFloat(500);
    QuerySize().Record->NamedItem(QStringLiteral("XK"))->SetAsFloat(500);
    QuerySize().Size = 300;
    // Compared after the refusal: a failed resize must not leave a copy behind, or the next undo
    // would appear to do nothing.
    const int undoSteps = image.HistoryCount();
    EXPECT_THROW(image.ChangeSizeOk(1), EMathError);
    // EXPECT_THROW catches the error, so this line is reached and the shared dialog state is reset
    // for later tests.
    QuerySize().Record = nullptr;
    EXPECT_EQ(image.HistoryCount(), undoSteps);
    EXPECT_EQ(Text(image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))), before);
}

TEST(ZkImageTree, SavedAndReloadedModelKeepsNamesAndLevelOrder)
{
    TZkImage image;
    LoadTestConfig(image);
    AddRectFrame(image, 1000, 1400);
    AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 500, 0, 500, 1400);
    image.SetLevel(9);
    // Saved after the raise to level 9, so the results of the levels go into the bytes together
    // with the input.
    const QByteArray saved = image.Data()->SaveToBytes();

    TZkImage loaded;
    loaded.Data()->LoadFromBytes(saved);
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(loaded.Root()->SubItems(n)->Name(), QString::number(n));
    EXPECT_EQ(Text(loaded.Root()), Text(image.Root()));
    // The caches came along: raising the loaded model again rebuilds nothing.
    loaded.SetLevel(9);
    // A count above 0 would mean that the level was worked out again despite the stored results.
    // The level number is added to the message to show which one.
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(loaded.BlockRuns(n), 0) << n;
}

// The document has Config ahead of level 0 and none of the other levels. Loading must add what is
// missing and bring the levels to positions 0 to 9, since they are also read by position.
TEST(ZkImageTree, ModelWithMissingSectionsLoadsWithLevelsPutInPlace)
{
    TZkImage image;
    image.Data()->LoadFromBytes(QByteArrayLiteral(
        "<Model><Config/><0><Conturs><C><V><X>0</X><Y>500</Y></V><V><X>800</X><Y>500</Y></V>"
        "<V><X>800</X><Y>0</Y></V><V><X>0</X><Y>0</Y></V></C></Conturs></0></Model>"));
    EXPECT_EQ(image.LevelItem(1)->Name(), QStringLiteral("1"));
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(image.Root()->SubItems(n)->Name(), QString::number(n));
    image.SetLevel(9);
    EXPECT_EQ(image.Level(), 9);
    // Without a catalogue every width is 0: the field is the frame itself.
    ASSERT_EQ(LevelList(image, 1, QStringLiteral("Conturs"))->Count(), 1);
    EXPECT_EQ(FindContur(LevelList(image, 6, QStringLiteral("Conturs")), {0, 0, 800, 500}), 0);
}

// The shared edge runs from (100, 100) to (100, 0) in the left contour and the opposite way in the
// right one. Joining puts the right contour's two outer vertices between those ends, so 4 + 4 - 2
// shared vertices gives 6, and the result is written into the first argument.
TEST(ZkImageTree, CombineConturJoinsContoursAlongASharedEdge)
{
    TZkImage image;
    TXMLItem *list = LevelList(image, 0, QStringLiteral("Conturs"));
    TXMLItem *left = AddContur(list, {{0, 100}, {100, 100}, {100, 0}, {0, 0}});
    TXMLItem *right = AddContur(list, {{100, 100}, {200, 100}, {200, 0}, {100, 0}});
    TXMLItem *apart = AddContur(list, {{500, 100}, {600, 100}, {600, 0}});
    // Contours without a common edge are refused, and left must stay as it was, because the next
    // call joins it.
    EXPECT_FALSE(image.CombineConturs(left, apart));
    ASSERT_TRUE(image.CombineConturs(left, right));
    ASSERT_EQ(left->Count(), 6);
    EXPECT_DOUBLE_EQ(Field(left->SubItems(2), QStringLiteral("X")), 200);
    EXPECT_DOUBLE_EQ(Field(left->SubItems(2), QStringLiteral("Y")), 100);
    EXPECT_DOUBLE_EQ(Field(left->SubItems(3), QStringLiteral("X")), 200);
    EXPECT_DOUBLE_EQ(Field(left->SubItems(3), QStringLiteral("Y")), 0);
}
