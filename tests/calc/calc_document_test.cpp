// The calculation document's sections written and read back, and the cell
// references numbered by copies and expanded by the cell offsets.

#include "fixture_databases.h"
#include "fixture_panel.h"

#include "calc/document/calc_document.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Fixture over the shared calculation state, with a panel of its own bound to it. Doc is the
// scratch document that the tests fill by hand or through the store functions, then read back.
class CalcDocumentTest : public ::testing::Test {
protected:
    CalcDocumentTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::Elements);
        State.BindPanel(&Panel);
    }
    // The state outlives the test, so what the tests change is put back here, or later tests would
    // start from these offsets, counts and captions. The panel is unbound while the Panel member
    // still exists.
    ~CalcDocumentTest() override
    {
        State.CellOffsets.fill(0);
        State.ProductQty = 1;
        State.LineModel.SetCConturS(0);
        State.PaneCaptions.Fill(QString());
        State.ResetAt(CalcResetPoint::Elements);
        State.ResetAt(CalcResetPoint::Panes);
        State.CalcElements = ElementRegistry();
        State.BindPanel(nullptr);
        State.Reset();
    }
    // Figures as read from a stored document: the product count its quantities were saved for, and
    // the mounting amount, 0 for none.
    static StoredCalcFigures Stored(int Count, double Mounting = 0) { return {Count, Mounting}; }

    FixturePanel Panel;
    CalcState &State = Calc();
    TECXMLParser Doc;
};

TEST_F(CalcDocumentTest, CellsAreNumberedByCopyThenExpandedByTheOffsets)
{
    // The third argument is the count by which a letter's cells are ranked, smallest first: R2 (1)
    // becomes 1, R1 (2) becomes 2, R3 (3) stays 3. S is ranked by itself, so S1 is 1 although R2
    // has the same count.
    State.SetCountItem(QStringLiteral("R"), 1, 2);
    State.SetCountItem(QStringLiteral("R"), 2, 1);
    State.SetCountItem(QStringLiteral("R"), 3, 3);
    State.SetCountItem(QStringLiteral("S"), 1, 1);
    MaterialList list;
    list.Rows.resize(10);
    for (const char *cid : {"(R1)", "(R2)", "(R3)", "(R1), (R3)", "", "(R9)"})
        list.Rows[size_t(++list.Last)].cid = QString::fromLatin1(cid);
    // Cell texts are indexed by signed numbers, so a negative index has to be rewritten like the
    // others.
    State.RCells[-4] = QStringLiteral("(R2)");
    State.SCells[7] = QStringLiteral("(S1)");
    // Weld groups out of order within a letter, with another letter between.
    State.ProfilePieces.resize(5);
    // Pieces are counted from 1; element 0 is not used, which is why five elements are more than
    // enough for three pieces.
    State.ProfilePieceCount = 3;
    State.ProfilePieces[1].CelNo = QStringLiteral("(R1)"); // copy 2: rank 2
    State.ProfilePieces[2].CelNo = QStringLiteral("(R2)"); // copy 1: rank 1
    State.ProfilePieces[3].CelNo = QStringLiteral("(S1)");

    // The first step turns round brackets into square ones holding the rank, and the second turns
    // square brackets into plain text with the offset added. The brackets tell the stages apart,
    // so the order cannot be swapped. R9 has no count and gets rank 0.
    ReplaceCellRefsInCalc(list.Last, list.Rows);
    QStringList cids;
    for (int i = 0; i <= list.Last; ++i)
        cids << list.Rows[size_t(i)].cid;
    EXPECT_EQ(cids, QStringList({"[R2]", "[R1]", "[R3]", "[R2], [R3]", "", "[R0]"}));
    EXPECT_EQ(State.RCells[-4], QStringLiteral("[R1]"));
    EXPECT_EQ(State.SCells[7], QStringLiteral("[S1]"));
    EXPECT_EQ(State.ProfilePieces[1].CelNo, QStringLiteral("[R1]"));
    EXPECT_EQ(State.ProfilePieces[2].CelNo, QStringLiteral("[R2]"));
    EXPECT_EQ(State.ProfilePieces[3].CelNo, QStringLiteral("[S1]"));

    // The first offset is for R and the second for S: [R2] gives 2 + 10 = R12, [S1] gives 1 + 20 =
    // S21, and the unknown [R0] gives R10.
    State.CellOffsets = {10, 20, 0, 0, 0};
    ExpandAllCellRefs(list.Last, list.Rows);
    cids.clear();
    for (int i = 0; i <= list.Last; ++i)
        cids << list.Rows[size_t(i)].cid;
    EXPECT_EQ(cids, QStringList({"R12", "R11", "R13", "R12, R13", "", "R10"}));
    EXPECT_EQ(State.RCells[-4], QStringLiteral("R11"));
    EXPECT_EQ(State.SCells[7], QStringLiteral("S21"));
    EXPECT_EQ(State.ProfilePieces[1].CelNo, QStringLiteral("R11"));

    // The restoring caller leaves the rows alone.
    list.Rows[0].cid = QStringLiteral("[R1]");
    ExpandAllCellRefs(-1, list.Rows);
    EXPECT_EQ(list.Rows[0].cid, QStringLiteral("[R1]"));
}

TEST_F(CalcDocumentTest, ReferenceTextsOutsideTheirFormsStayAndBadNumbersRaise)
{
    // The fourth offset applies to M, so [M2] becomes 2 + 5 = M7, while Q3 keeps its number.
    State.CellOffsets = {10, 0, 0, 5, 0};
    // A closing bracket ahead of the first opening one leaves the whole text as it is, including
    // the well-formed reference after it. The round-bracket form follows the same rule below.
    EXPECT_EQ(ExpandCellRefs(QStringLiteral("a]b[R1]")), QStringLiteral("a]b[R1]"));
    EXPECT_EQ(ExpandCellRefs(QStringLiteral("[M2] [Q3]")), QStringLiteral("M7 Q3"));
    EXPECT_EQ(ReplaceCellRefsByTable(QStringLiteral("b)(R1)")), QStringLiteral("b)(R1)"));
    EXPECT_THROW(ExpandCellRefs(QStringLiteral("[Rx]")), EConvertError);
    // The sum 2147483647 + 10 = 2147483657 no longer fits a 32-bit int and must come out in full
    // instead of wrapping to a negative number.
    EXPECT_EQ(ExpandCellRefs(QStringLiteral("[R2147483647]")), QStringLiteral("R2147483657"));
    EXPECT_THROW(ReplaceCellRefsByTable(QStringLiteral("()")), EConvertError);
}

TEST_F(CalcDocumentTest, ARenumberedTextIsTakenFromTheCacheAfterwards)
{
    State.SetCountItem(QStringLiteral("R"), 5, 1);
    EXPECT_EQ(ReplaceCellRefsByTable(QStringLiteral("(R5)")), QStringLiteral("[R1]"));
    // With the counts gone, a fresh lookup would find no R5 and give [R0], as the uncounted R9
    // does in the numbering test. Getting [R1] again shows that the answer came from the cache.
    State.CellCounts.Clear();
    EXPECT_EQ(ReplaceCellRefsByTable(QStringLiteral("(R5)")), QStringLiteral("[R1]"));
}

TEST_F(CalcDocumentTest, IndividualCellsAreSharedByPidAndCountOnAcrossTheBatch)
{
    MaterialList list;
    list.Rows.resize(10);
    const auto add = [&](const char *pid, const char *indrec, int qty) {
        matlist &row = list.Rows[size_t(++list.Last)];
        row.pid = QString::fromLatin1(pid);
        row.indrec = QString::fromLatin1(indrec);
        row.qty = qty;
        row.cid = QStringLiteral("old");
    };
    // A row without a pid is skipped, so it keeps its old cid even though it names a list.
    add("", "A", 1);
    add("e1", "", 1); // takes the list of the later row with the same pid
    add("e1", "A", 2);
    add("e2", "B", 1);
    ResolveIndCells(list.Last, list.Rows);
    EXPECT_EQ(list.Rows[0].cid, QStringLiteral("old"));
    // The list name is repeated once per piece of the row that carries it: quantity 2 gives {A}
    // twice. The first e1 row shows both although its own quantity is 1.
    EXPECT_EQ(list.Rows[1].cid, QStringLiteral("{A}, {A}"));
    EXPECT_EQ(list.Rows[2].cid, QStringLiteral("{A}, {A}"));
    EXPECT_EQ(list.Rows[3].cid, QStringLiteral("{B}"));

    DataSet profiles;
    FieldDefList defs;
    defs.Add(QStringLiteral("IDS"), FieldType::WideMemo);
    defs.Add(QStringLiteral("CELLS"), FieldType::WideMemo);
    profiles.FieldDefs() = defs;
    profiles.CreateDataSet();
    // The third record repeats the ids of the first with another text, and the last has no ids, to
    // show which of the two fields decides the result.
    for (const auto &[ids, cells] : {std::pair{"e1", "{A}, {A}"}, {"e2", "{A}, {B}"}, {"e1", "stale"}, {"", "{A}"}}) {
        profiles.Append();
        profiles.FieldByName(QStringLiteral("IDS"))->SetAsString(QString::fromLatin1(ids));
        profiles.FieldByName(QStringLiteral("CELLS"))->SetAsString(QString::fromLatin1(cells));
        profiles.Post();
    }
    FillIndCells(profiles);
    QStringList cells;
    for (profiles.First(); !profiles.Eof(); profiles.Next())
        cells << profiles.FieldByName(QStringLiteral("CELLS"))->AsString();
    // Each letter has a counter that runs on through the records: e1 takes A1 and A2, so e2 goes
    // on with A3 and starts B at 1. The repeated e1 gets the numbers already given, whatever its
    // own text says, and the record without ids stays unnumbered.
    EXPECT_EQ(cells, QStringList({"A1, A2", "A3, B1", "A1, A2", "{A}"}));
}

TEST_F(CalcDocumentTest, PanesLandAtTheirNumbersWithGapsAndRescaledQuantities)
{
    // Quantities were saved for 3 products and are wanted for 5: whole division first, then
    // multiplication. 6 gives 6 div 3 = 2, times 5 = 10; 5 gives 1 times 5 = 5; 3 gives 5 as well.
    State.ProductQty = 5;
    for (const auto &[number, qty] : {std::pair{1, 6}, {2, 5}, {5, 3}}) {
        TXMLItem *pane = Doc.Root()->New();
        pane->NamedItem(QStringLiteral("NOP"))->SetAsInteger(number);
        pane->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("4-16-4"));
        pane->NamedItem(QStringLiteral("Q"))->SetAsInteger(qty);
        pane->NamedItem(QStringLiteral("W"))->SetAsFloat(500.5);
    }
    // Number 3 is missing from the document, so this slot is a gap, and what an earlier
    // calculation left in it has to be wiped by the load.
    State.CalcPanes[3].name = QStringLiteral("left over");
    State.CalcPanes[3].qtyp = 7;
    LoadPanesFromXML(Doc.Root(), Stored(3));
    // The count is the highest pane number, not the three panes read, so loops up to PaneCount
    // have to ask PaneActive for each slot.
    EXPECT_EQ(State.PaneCount, 5);
    for (int i : {1, 2, 5})
        EXPECT_TRUE(State.LineModel.PaneActive(i)) << i;
    for (int i : {3, 4}) {
        EXPECT_FALSE(State.LineModel.PaneActive(i)) << i;
        EXPECT_TRUE(State.CalcPanes[i].name.isEmpty()) << i;
        EXPECT_EQ(State.CalcPanes[i].qtyp, 0) << i;
    }
    EXPECT_EQ(State.CalcPanes[1].qtyp, 10);
    EXPECT_EQ(State.CalcPanes[2].qtyp, 5);
    EXPECT_EQ(State.CalcPanes[5].qtyp, 5);
    EXPECT_EQ(State.CalcPanes[5].znoi, 5);
    EXPECT_DOUBLE_EQ(State.CalcPanes[5].w, 500.5);

    // Written back, the gaps are left out and every field survives.
    State.ProductQty = 3;
    State.CalcPanes[2].SprossName = QStringLiteral("bar");
    State.CalcPanes[2].IFStvOnVertLine = true;
    State.CalcPanes[2].SashCode = 4;
    TECXMLParser out;
    StorePanesToXML(out.Root());
    // Only the active slots 1, 2 and 5 are written. Each carries its number, which is how the
    // second load arrives at a count of 5 again from three items.
    ASSERT_EQ(out.Root()->SubItemCount(), 3);
    LoadPanesFromXML(out.Root(), Stored(3));
    EXPECT_EQ(State.CalcPanes[2].SprossName, QStringLiteral("bar"));
    EXPECT_TRUE(State.CalcPanes[2].IFStvOnVertLine);
    EXPECT_EQ(State.CalcPanes[2].SashCode, 4);
    EXPECT_EQ(State.PaneCount, 5);
}

TEST_F(CalcDocumentTest, DamagedCountsAndPaneNumbersRefuseTheDocument)
{
    // The number picks the slot a pane is written to, so anything outside the slots has to be
    // refused: 0 and -3 lie below the first pane, 1001 above the highest number allowed.
    for (int number : {0, -3, 1001}) {
        Doc.Clear();
        Doc.Root()->New()->NamedItem(QStringLiteral("NOP"))->SetAsInteger(number);
        EXPECT_THROW(LoadPanesFromXML(Doc.Root(), Stored(1)), EDamagedCalcDocument) << number;
    }
    // A quantity that overflows once rescaled to the current product count.
    State.ProductQty = 2;
    Doc.Clear();
    TXMLItem *pane = Doc.Root()->New();
    pane->NamedItem(QStringLiteral("NOP"))->SetAsInteger(1);
    // Saved for 1 product and wanted for 2, the quantity would be 2147483647 x 2 = 4294967294,
    // past the range of int. The document is refused instead of loading a wrapped quantity.
    pane->NamedItem(QStringLiteral("Q"))->SetAsInteger(std::numeric_limits<int>::max());
    EXPECT_THROW(LoadPanesFromXML(Doc.Root(), Stored(1)), EDamagedCalcDocument);
    TECXMLParser construction;
    // The count divides the stored quantities when they are rescaled, so zero, a negative number
    // and an empty text all stop the read.
    for (const char *count : {"0", "-2", ""}) {
        construction.Root()->NamedItem(QStringLiteral("Count"))->SetText(QString::fromLatin1(count));
        EXPECT_THROW(ReadStoredCalcFigures(construction.Root(), nullptr), EDamagedCalcDocument) << count;
    }
    TECXMLParser offer;
    construction.Root()->NamedItem(QStringLiteral("Count"))->SetAsInteger(3);
    // The mounting amount comes from the offer's MT, while the count comes from the construction.
    offer.Root()->NamedItem(QStringLiteral("MT"))->SetAsFloat(300);
    const StoredCalcFigures figures = ReadStoredCalcFigures(construction.Root(), offer.Root());
    EXPECT_EQ(figures.Count, 3);
    EXPECT_DOUBLE_EQ(figures.MountingAmount, 300);
}

TEST_F(CalcDocumentTest, DrawingStateRoundTripsThroughTheTable)
{
    // A reference to the bound panel's own state, so the values set here are what the store reads,
    // and the assignment of a fresh CalcPanelState further down wipes that same object.
    CalcPanelState &panel = Panel.State();
    panel.otir = 1.5;
    panel.hshnakl = 7;
    panel.otshig = 12;
    panel.otshtvni = 13;
    panel.mehpar = true;
    panel.FBox2 = true;
    panel.ColorChoice = 3;
    panel.ColorSideA = 1;
    panel.ColorSideB = 2;
    panel.ColorMass = 2;
    panel.DrawingColor = 0xC0C0C0;
    panel.ColorCode = 77;
    panel.LamColorName = QStringLiteral("Дуб");
    panel.ramap = QStringLiteral("Frame60");
    State.SashCount = 4;
    State.ImpostCount = 2;
    State.paketc = 3;
    State.RCells[-100] = QStringLiteral("R1");
    State.SCells[100] = QStringLiteral("S3");
    // Set to 2 while only Pane_1 is given points, so that the trip also covers a contour without
    // any.
    State.LineModel.SetCConturS(2);
    State.PaneCaptions[2] = QStringLiteral("4-16-4");
    TXMLItem *contour = State.PaneContours.Root()->NamedItem(QStringLiteral("Pane_1"));
    for (const auto &[x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, -20.5}}) {
        TXMLItem *point = contour->New();
        point->NamedItem(QStringLiteral("x"))->SetAsFloat(x);
        point->NamedItem(QStringLiteral("y"))->SetAsFloat(y);
        point->NamedItem(QStringLiteral("r"))->SetAsFloat(0);
    }
    StoreCalcStateToXML(Doc.Root());
    // IndexOfName is used because NamedItem would create the item it is asked for.
    EXPECT_EQ(Doc.Root()->IndexOfName(QStringLiteral("Rcells5")), -1); // empty texts are not written

    // Everything that was stored is wiped first; otherwise the checks below would pass on values
    // that had never left memory.
    panel = CalcPanelState();
    State.SashCount = State.ImpostCount = State.paketc = 0;
    State.RCells.Fill(QString());
    State.SCells.Fill(QString());
    State.PaneCaptions.Fill(QString());
    State.PaneContours.Clear();
    // This text has no item in the document, since empty texts are left out on writing. The
    // restore therefore has to clear the cells before it fills them, or the text would survive.
    State.RCells[5] = QStringLiteral("stale");
    RestoreCalcStateFromXML(Doc.Root());

    EXPECT_DOUBLE_EQ(panel.otir, 1.5);
    EXPECT_DOUBLE_EQ(panel.hshnakl, 7);
    EXPECT_DOUBLE_EQ(panel.otshtvni, 13);
    EXPECT_TRUE(panel.mehpar);
    EXPECT_FALSE(panel.FBox1);
    EXPECT_TRUE(panel.FBox2);
    EXPECT_EQ(QList<int>({panel.ColorChoice, panel.ColorSideA, panel.ColorSideB, panel.ColorMass}),
              QList<int>({3, 1, 2, 2}));
    EXPECT_EQ(panel.DrawingColor, 0xC0C0C0);
    EXPECT_EQ(panel.ColorCode, 77);
    EXPECT_EQ(panel.LamColorName, QStringLiteral("Дуб"));
    EXPECT_EQ(panel.ramap, QStringLiteral("Frame60"));
    EXPECT_EQ(State.SashCount, 4);
    EXPECT_EQ(State.ImpostCount, 2);
    EXPECT_EQ(State.paketc, 3);
    EXPECT_EQ(State.RCells[-100], QStringLiteral("R1"));
    EXPECT_EQ(State.SCells[100], QStringLiteral("S3"));
    EXPECT_TRUE(State.RCells[5].isEmpty());
    EXPECT_EQ(State.PaneCaptions[2], QStringLiteral("4-16-4"));
    TXMLItem *restored = State.PaneContours.Root()->NamedItem(QStringLiteral("Pane_1"));
    // Stops the test here if points are missing, because the next line reaches for the third one
    // by index.
    ASSERT_EQ(restored->SubItemCount(), 3);
    EXPECT_DOUBLE_EQ(restored->SubItems(2)->NamedItem(QStringLiteral("y"))->AsFloat(), -20.5);
    EXPECT_EQ(State.PaneContours.Root()->NamedItem(QStringLiteral("Pane_2"))->SubItemCount(), 0);
}

TEST_F(CalcDocumentTest, DrawingStateReadRules)
{
    CalcPanelState &panel = Panel.State();
    // Without otshtvni (or with 0) it takes otshig.
    for (const char *stored : {"", "0"}) {
        Doc.Clear();
        Doc.Root()->NamedItem(QStringLiteral("otshig"))->SetAsFloat(9);
        if (*stored)
            Doc.Root()->NamedItem(QStringLiteral("otshtvni"))->SetText(QString::fromLatin1(stored));
        RestoreCalcStateFromXML(Doc.Root());
        EXPECT_DOUBLE_EQ(panel.otshtvni, 9) << stored;
    }
    for (const char *name : {"colorBcolor", "ColorValue"}) {
        Doc.Clear();
        // 2 to the power 33 needs more than 32 bits, and its low 32 bits are all zero. Cutting it
        // down would silently give colour 0, so the read has to raise.
        Doc.Root()->NamedItem(QString::fromLatin1(name))->SetAsInt64(qint64(1) << 33);
        EXPECT_THROW(RestoreCalcStateFromXML(Doc.Root()), ERangeError) << name;
    }
    Doc.Clear();
    State.LineModel.SetCConturS(1);
    // Two billion still fits an int, so it is the size itself that is refused, as damage and not
    // as a range error.
    Doc.Root()->NamedItem(QStringLiteral("GPC_1"))->SetAsInteger(2000000000);
    EXPECT_THROW(RestoreCalcStateFromXML(Doc.Root()), EDamagedCalcDocument);
}

TEST_F(CalcDocumentTest, ClearingTheListsEmptiesTheRegistryAndPropsAndTheImagesOnlyWhenAsked)
{
    // Stands in for the image table: ClearCalcLists finds it through the environment under the
    // name GMGS.
    DataSet images;
    images.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    images.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    images.CreateDataSet();
    CalcEnvironment environment;
    environment.BindDataSet(QStringLiteral("GMGS"), &images);
    State.BindEnvironment(&environment);
    ElementRegistry &elements = State.CalcElements;
    // The uncleared pass comes first, so its record is still there when the second pass adds
    // another. The clearing call therefore has two records to remove.
    for (const bool clearImages : {false, true}) {
        SCOPED_TRACE(clearImages);
        elements.Names << QStringLiteral("R1");
        for (QStringList *column :
             {&elements.Directions, &elements.Rev, &elements.ArmSideP, &elements.Makes, &elements.Further})
            *column << QStringLiteral("R1");
        elements.NOR = {3};
        elements.Q = {2};
        State.ElementProps.Root()->NamedItem(QStringLiteral("R1"))->NamedItem(QStringLiteral("W"))->SetAsInteger(60);
        images.Append();
        images.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        images.Post();

        ClearCalcLists(clearImages);
        EXPECT_EQ(elements.Count(), 0);
        for (const QStringList *column : {&elements.Directions, &elements.Rev, &elements.ArmSideP, &elements.Makes,
                                          &elements.Further})
            EXPECT_TRUE(column->isEmpty());
        // The numeric columns keep their length for the next registration.
        EXPECT_EQ(elements.NOR.size(), 1u);
        EXPECT_EQ(State.ElementProps.Root()->Count(), 0);
        EXPECT_EQ(images.RecordCount(), clearImages ? 0 : 1);
    }
    // The environment is a local of this test and is gone before the fixture's destructor runs, so
    // it is unbound here.
    State.BindEnvironment(nullptr);
}

// CALCU over the fixture's embedded catalogue with a few objects of its own.
class SpecRowsTest : public CalcDocumentTest {
protected:
    // The goods go in before the module and the data module are built over the database. 9202 has
    // a colour rule, 9203 has type 0, and 9204 is the only one in the group монтаж. DMr is a plain
    // global pointer, and FDmr is the owner.
    SpecRowsTest()
    {
        const auto goods = [&](int id, const char *name, int matType, int optCT, const char *rule, const char *group) {
            Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                              QStringLiteral("insert into goods (ID, MAT_NAME, MAT_TYPE, MAT_EXPR, GOODP_O5, ZGROUP, "
                                             "OptCT, OptColorRule, matgroup1) values (?, ?, ?, '1', 10, 0, ?, ?, ?)"),
                              {id, QString::fromUtf8(name), matType, optCT, QString::fromLatin1(rule),
                               QString::fromUtf8(group)});
        };
        goods(9201, "Профиль_d", 1, 0, "", "");
        goods(9202, "Ламинат_d", 1, 1, "R", "");
        goods(9203, "Пусто_d", 0, 0, "", "");
        goods(9204, "Монтаж_d", 1, 0, "", "монтаж");
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
    }
    // Clears the global before FDmr is destroyed, so nothing is left pointing at the dead object.
    ~SpecRowsTest() override { DMr = nullptr; }

    // Adds a catalogue row as a saved document holds it, with the same colour and side each time,
    // so that differences after loading come from Gid, Qty and Ver.
    TXMLItem *StoredRow(int Gid, int Qty, int Ver = 1)
    {
        TXMLItem *row = Doc.Root()->New();
        row->NamedItem(QStringLiteral("GID"))->SetAsInteger(Gid);
        row->NamedItem(QStringLiteral("QTY"))->SetAsInteger(Qty);
        row->NamedItem(QStringLiteral("VER"))->SetAsInteger(Ver);
        row->NamedItem(QStringLiteral("color_name"))->SetText(QStringLiteral("Дуб"));
        row->NamedItem(QStringLiteral("color_side"))->SetText(QStringLiteral("Н"));
        return row;
    }

    // The order of these members matters: they are destroyed from the last up, so FDmr goes before
    // the module it refers to, and the module before the databases.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    MaterialList List;
};

TEST_F(SpecRowsTest, StoredRowsComeBackRescaledFilledAndColoured)
{
    // The row checked last needs this goods id, so there is no point in going on without it.
    ASSERT_EQ(DMr->MountingGoodsID, 9204);
    State.ProductQty = 5;
    StoredRow(9201, 6);
    StoredRow(9203, 6); // produces nothing: dropped
    StoredRow(4711, 6); // gone from the catalogue: dropped
    StoredRow(9201, 5);
    // Two rows alike but for VER: with 0 the colour becomes the unknown-colour text and the side
    // is emptied, with 1 the stored colour and side are kept.
    StoredRow(9202, 3, 0);
    StoredRow(9202, 3, 1);
    // Room for one row only, so the load has to enlarge the array itself. Last at -1 means that
    // nothing is in use yet and filling starts at index 0.
    List.Rows.resize(1);
    List.Last = -1;
    LoadSpecRowsFromXML(Doc.Root(), List.Last, List.Rows, Stored(3, 300));

    // Six stored rows less the two dropped leave four, and the mounting row added at the end makes
    // five.
    ASSERT_EQ(List.Last, 4);
    const arrayofmatlist &rows = List.Rows;
    EXPECT_EQ(rows[0].prof, QStringLiteral("Профиль_d"));
    EXPECT_EQ(rows[0].qty, 10);
    EXPECT_EQ(rows[1].qty, 5); // 5 div 3 = 1, times 5
    EXPECT_EQ(rows[2].color_name, QStringLiteral("Неизвестный цвет"));
    EXPECT_TRUE(rows[2].color_side.isEmpty());
    EXPECT_EQ(rows[3].color_name, QStringLiteral("Дуб"));
    EXPECT_EQ(rows[3].color_side, QStringLiteral("Н"));
    // The amount of 300 becomes a row of its own, spread over the stored count: quantity 3 at a
    // price of 300 / 3 = 100. The quantity is not rescaled to the current 5 products.
    const matlist &mounting = rows[4];
    EXPECT_EQ(mounting.id, 9204);
    EXPECT_EQ(mounting.qty, 3);
    EXPECT_DOUBLE_EQ(mounting.prize, 100);
    EXPECT_EQ(mounting.redid, 3);
    EXPECT_EQ(mounting.vh, QStringLiteral("*"));
    EXPECT_DOUBLE_EQ(mounting.mat_type, 1);
}

TEST_F(SpecRowsTest, WrittenRowsReadBackWithTheirStoredValues)
{
    // The row's pid names E1, and its direction 12 is what the store writes as PTYPE. E2 is not
    // registered.
    State.CalcElements.Names << QStringLiteral("E1");
    State.CalcElements.Directions << QStringLiteral("12");
    List.Rows.resize(3);
    List.Last = 0;
    matlist &row = List.Rows[0];
    row.id = 9201;
    row.ver = 1;
    row.qty = 4;
    row.znach = 1234.5;
    row.rznach = QStringLiteral("L-5");
    row.prize = 42;
    row.inprize = 21;
    row.a1 = 45;
    row.pid = QStringLiteral("E1, E2");
    row.cid = QStringLiteral("[R1], [R2]");
    row.nos = 2;
    row.IsNonStandart = true;
    row.matgroup1 = QStringLiteral("stored group");
    row.calcrem = QStringLiteral("remark");
    row.uOptProfile = 6;
    row.no = QStringLiteral("7");
    StoreSpecRowsToXML(Doc.Root(), List.Last, List.Rows);
    // With -1 as the last index no row is in use, so this call must add nothing to the one item
    // already written.
    StoreSpecRowsToXML(Doc.Root(), -1, List.Rows);
    ASSERT_EQ(Doc.Root()->SubItemCount(), 1);
    EXPECT_EQ(Doc.Root()->SubItems(0)->NamedItem(QStringLiteral("PTYPE"))->AsInteger(), 12);

    // Equal counts leave the quantity unchanged: 4 div 2 = 2, times 2 = 4.
    State.ProductQty = 2;
    // Last is still 0, so the loaded row goes after the existing one, at index 1. The mounting
    // amount is 0, and no mounting row follows.
    LoadSpecRowsFromXML(Doc.Root(), List.Last, List.Rows, Stored(2));
    ASSERT_EQ(List.Last, 1);
    const matlist &back = List.Rows[1];
    // The name was never set on the written row; it is filled in from the catalogue by the goods
    // id.
    EXPECT_EQ(back.prof, QStringLiteral("Профиль_d"));
    EXPECT_EQ(back.qty, 4);
    EXPECT_DOUBLE_EQ(back.znach, 1234.5);
    EXPECT_EQ(back.rznach, QStringLiteral("L-5"));
    EXPECT_DOUBLE_EQ(back.prize, 42);
    EXPECT_DOUBLE_EQ(back.inprize, 21);
    EXPECT_DOUBLE_EQ(back.a1, 45);
    EXPECT_EQ(back.cid, QStringLiteral("[R1], [R2]"));
    EXPECT_EQ(back.nos, 2);
    EXPECT_TRUE(back.IsNonStandart);
    // The catalogue has an empty group for this goods, so the stored text has to win over it.
    EXPECT_EQ(back.matgroup1, QStringLiteral("stored group"));
    EXPECT_EQ(back.calcrem, QStringLiteral("remark"));
    EXPECT_EQ(back.uOptProfile, 6);
    // The 7 set before storing does not come back: this field is left empty by the load.
    EXPECT_TRUE(back.no.isEmpty());
    EXPECT_THROW(LoadSpecRowsFromXML(Doc.Root(), List.Last, List.Rows, Stored(0)), EDamagedCalcDocument);

    Doc.Clear();
    // Going from 1 product to 3 would need 2147483647 x 3 = 6442450941, so rows are refused on
    // overflow just as panes are.
    StoredRow(9201, std::numeric_limits<int>::max());
    State.ProductQty = 3;
    EXPECT_THROW(LoadSpecRowsFromXML(Doc.Root(), List.Last, List.Rows, Stored(1)), EDamagedCalcDocument);
}

} // namespace
