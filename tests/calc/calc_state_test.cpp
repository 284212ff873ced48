// The calculation state: its resets, its bounds, the pane table with its
// resize requests, the pane record's copies, the cell counts, warnings
// without the orders window, and the sorted parallel lists.

#include "calc/state/calc_state.h"
#include "calc/matlist/sort_parallel_lists.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The raw arguments of the range error an action raises: index and table.
QStringList RangeError(const std::function<void()> &action)
{
    // The access inside the action is expected to throw. Only ERangeError is caught here, so an
    // exception of another type leaves the helper and fails the calling test.
    try {
        action();
    } catch (const ERangeError &e) {
        return e.Arguments();
    }
    // One item can never equal the expected pair of index and table, so an access that raises
    // nothing shows up as a mismatch instead of passing.
    return {QStringLiteral("(nothing raised)")};
}

void Fill(MaterialList &List)
{
    // Last comes first because it is the index that the rows are then grown to hold.
    List.Last = 4;
    GrowForIndex(List.Rows, List.Last);
}

// NamedItem makes the child when it is not there yet, so the root ends up with one subitem, and
// that is what IsEmpty counts.
void Fill(TECXMLParser &Document)
{
    Document.Root()->NamedItem(QStringLiteral("Item"))->SetText(QStringLiteral("1"));
}

// Looks only at the root's children. A document whose reset leaves a named root behind, such as
// CalcXML with CurrInfo, still counts as empty.
bool IsEmpty(TECXMLParser &Document)
{
    return Document.Root()->SubItemCount() == 0;
}

// Every list, count, document and table of the state in use, as after a calculation.
void FillEverything(CalcState &State)
{
    // The lists are taken by address so that Fill works on the state's own members and not on
    // copies.
    for (MaterialList *list :
         {&State.CalcSpisok, &State.ProductList, &State.GlassList, &State.SashList, &State.AdditionsList,
          &State.LineModelListA, &State.LineModelListB, &State.LineModelListC, &State.InstallationList,
          &State.WindowUnitList, &State.PaneSizeConstrList, &State.MachiningList, &State.KomPredList})
        Fill(*list);
    for (TECXMLParser *document :
         {&State.ManDataDoc, &State.ImpostScratchDoc, &State.CellCounts, &State.ProfileRowsDoc, &State.StageNamesDoc,
          &State.CalcXML, &State.CalcMessageList, &State.UsedArticlesDoc, &State.UsedBeadsDoc, &State.ProductProfiles,
          &State.KomPredProfiles, &State.DrawInOpeningXML, &State.PaneContours, &State.ElementProps,
          &State.OperationsXML, &State.CalcCacheXML})
        Fill(*document);
    // The counts get values other than zero, so that a zero found after a reset can only come from
    // the reset.
    State.ConstrCount = 3;
    State.SashCount = 2;
    State.PaneCount = 4;
    State.OpeningResizeCount = 1;
    State.ConstrRNPK = 1.5;
    State.ItemNetHeight = 1180;
    State.ItemNetWidth = 780;
    // The count and the vector's size are set apart, 2 against 4, because the Elements reset has
    // to bring both to zero.
    State.ProfilePieceCount = 2;
    State.ProfilePieces.resize(4);
    State.SashSideCount = 5;
    State.ElementCounter = 7;
    // Must differ from 1000, the value that the CalculationDocument reset puts here; otherwise
    // that reset could not be seen.
    State.MinCrossingDistance = 12;
    State.GlobalVarNames << QStringLiteral("ВЕС");
    State.GlobalVarValues << QStringLiteral("3");
    State.OperationElements << QStringLiteral("E1");
    // An empty text is still an entry. The list is no longer empty, which is what the check before
    // the Elements reset relies on.
    State.MachiningElementMarks << QString();
    State.CalcElements.Names << QStringLiteral("E1");
    // Entries 0 and -100 are both filled so that FrameCellZero can be shown to clear the first and
    // leave the second.
    State.RCells[0] = QStringLiteral("(R1)");
    State.RCells[-100] = QStringLiteral("(R2)");
    State.SCells[100] = QStringLiteral("(S1)");
    // 1000 is the last index of PaneCaptions (1001 raises the range error), so a reset that stops
    // short of the end is noticed.
    State.PaneCaptions[1000] = QStringLiteral("4-16-4");
    State.PaneOverrideSuffixes[3] = QStringLiteral("F");
    // These two counts belong to different reset points: Panes and DrawingPanes zero the 5,
    // GlazingBarLines zeroes the 2.
    State.LineModel.SetCConturS(5);
    State.LineModel.SetLinedCount(2);
}

} // namespace

// Fills a state of its own, resets it once and then checks both sides: what must be gone and what
// must still be there. The second half matters as much, because a general reset that also emptied
// the window units, the machining rows or the calculation document would take data from stages
// that clear them themselves.
TEST(CalcState, TheGeneralResetEmptiesTheProductsListsCountsMessagesCachesAndCells)
{
    auto state = std::make_unique<CalcState>();
    FillEverything(*state);
    state->Reset();
    for (const MaterialList *list :
         {&state->CalcSpisok, &state->ProductList, &state->GlassList, &state->SashList, &state->AdditionsList,
          &state->LineModelListA, &state->LineModelListB, &state->LineModelListC, &state->InstallationList,
          &state->KomPredList})
        EXPECT_TRUE(list->IsEmpty());
    for (TECXMLParser *document : {&state->CellCounts, &state->CalcMessageList, &state->UsedBeadsDoc,
                                   &state->CalcCacheXML})
        EXPECT_TRUE(IsEmpty(*document));
    EXPECT_EQ(state->ConstrCount, 0);
    EXPECT_EQ(state->SashCount, 0);
    EXPECT_EQ(state->PaneCount, 0);
    EXPECT_EQ(state->OpeningResizeCount, 0);
    EXPECT_EQ(state->ConstrRNPK, 0);
    EXPECT_EQ(state->ItemNetHeight, 0);
    EXPECT_EQ(state->ItemNetWidth, 0);
    // Entries far from 0 are checked along with 0, so a clear that covers only part of the index
    // range does not pass.
    EXPECT_TRUE(state->RCells[0].isEmpty());
    EXPECT_TRUE(state->RCells[-100].isEmpty());
    EXPECT_TRUE(state->SCells[100].isEmpty());
    // Emptied by the pipeline's own points, not here.
    EXPECT_FALSE(state->WindowUnitList.IsEmpty());
    EXPECT_FALSE(state->MachiningList.IsEmpty());
    EXPECT_FALSE(IsEmpty(state->CalcXML));
}

// Table-driven: each case pairs a reset point with a predicate that has to be false on a filled
// state and true after ResetAt. A new reset point needs a row here, and FillEverything has to fill
// whatever that row's predicate looks at.
TEST(CalcState, EachResetPointEmptiesItsItems)
{
    struct Case {
        CalcResetPoint Point;
        const char *Name;
        // Takes the state as a parameter because every case runs on a new one that does not exist
        // yet when the table is built.
        std::function<bool(CalcState &)> Emptied;
    };
    const Case cases[] = {
        {CalcResetPoint::FrameCellZero, "FrameCellZero",
         [](CalcState &s) { return s.RCells[0].isEmpty() && !s.RCells[-100].isEmpty(); }},
        {CalcResetPoint::Messages, "Messages",
         [](CalcState &s) { return IsEmpty(s.CalcMessageList) && IsEmpty(s.ManDataDoc); }},
        {CalcResetPoint::CalculationDocument, "CalculationDocument",
         [](CalcState &s) {
             // This point restores starting values and not blanks: the root is named CurrInfo and
             // the distance goes from the filled 12 back to 1000.
             return IsEmpty(s.CalcXML) && s.CalcXML.Root()->Name() == QStringLiteral("CurrInfo") &&
                    s.MinCrossingDistance == 1000;
         }},
        {CalcResetPoint::GlobalVariables, "GlobalVariables",
         [](CalcState &s) { return s.GlobalVarNames.isEmpty() && s.GlobalVarValues.isEmpty(); }},
        {CalcResetPoint::UsedArticles, "UsedArticles", [](CalcState &s) { return IsEmpty(s.UsedArticlesDoc); }},
        {CalcResetPoint::Panes, "Panes",
         [](CalcState &s) {
             return s.PaneCount == 0 && s.OpeningResizeCount == 0 && IsEmpty(s.DrawInOpeningXML) &&
                    IsEmpty(s.PaneContours) && s.LineModel.CConturS() == 0;
         }},
        {CalcResetPoint::Elements, "Elements",
         [](CalcState &s) {
             // The name lookup is asked as well as the list's size, so that a lookup still knowing
             // E1 after the names are gone would be noticed.
             return IsEmpty(s.OperationsXML) && s.OperationElements.isEmpty() &&
                    !s.OperationElements.contains(QStringLiteral("E1")) && s.MachiningElementMarks.isEmpty() &&
                    s.MachiningList.IsEmpty() && IsEmpty(s.ProductProfiles) && IsEmpty(s.KomPredProfiles) &&
                    s.ProfilePieces.empty() && s.ProfilePieceCount == 0 && s.SashSideCount == 0 &&
                    s.ElementCounter == 0;
         }},
        {CalcResetPoint::PaneTexts, "PaneTexts",
         [](CalcState &s) { return s.PaneCaptions[1000].isEmpty() && s.PaneOverrideSuffixes[3].isEmpty(); }},
        {CalcResetPoint::PaneSizeConstructions, "PaneSizeConstructions",
         [](CalcState &s) { return s.PaneSizeConstrList.IsEmpty(); }},
        {CalcResetPoint::ProfileRows, "ProfileRows", [](CalcState &s) { return IsEmpty(s.ProfileRowsDoc); }},
        {CalcResetPoint::Sashes, "Sashes", [](CalcState &s) { return s.SashCount == 0 && s.SashList.IsEmpty(); }},
        {CalcResetPoint::DrawingPanes, "DrawingPanes", [](CalcState &s) { return s.LineModel.CConturS() == 0; }},
        {CalcResetPoint::ProductRows, "ProductRows", [](CalcState &s) { return s.ProductList.IsEmpty(); }},
        {CalcResetPoint::WindowUnits, "WindowUnits", [](CalcState &s) { return s.WindowUnitList.IsEmpty(); }},
        {CalcResetPoint::ManData, "ManData", [](CalcState &s) { return IsEmpty(s.ManDataDoc); }},
        {CalcResetPoint::GlazingBarLines, "GlazingBarLines", [](CalcState &s) { return s.LineModel.LinedCount() == 0; }},
        {CalcResetPoint::ProfileStage, "ProfileStage", [](CalcState &s) { return IsEmpty(s.ImpostScratchDoc); }},
        {CalcResetPoint::StageNames, "StageNames", [](CalcState &s) { return IsEmpty(s.StageNamesDoc); }},
        {CalcResetPoint::Additions, "Additions", [](CalcState &s) { return s.AdditionsList.IsEmpty(); }},
        {CalcResetPoint::Registry, "Registry",
         [](CalcState &s) { return s.CalcElements.Count() == 0 && IsEmpty(s.ElementProps); }},
    };
    for (const Case &c : cases) {
        // A new state for each case, since some points overlap: Messages and ManData both empty
        // ManDataDoc, and Panes and DrawingPanes both zero CConturS. With a shared state the later
        // case would find its work already done.
        auto state = std::make_unique<CalcState>();
        FillEverything(*state);
        // Shows that the predicate really depends on the filling; without it a predicate that is
        // true from the start would pass whatever ResetAt does.
        EXPECT_FALSE(c.Emptied(*state)) << c.Name;
        state->ResetAt(c.Point);
        EXPECT_TRUE(c.Emptied(*state)) << c.Name;
        // Nothing else: the product's merged list stays.
        EXPECT_FALSE(state->CalcSpisok.IsEmpty()) << c.Name;
    }
}

// Checks the far side of each table's bounds first and then writes to the last valid entries, so a
// bound that is one too small fails as surely as one that is one too large.
TEST(CalcState, AnIndexOutsideATableRaisesTheRangeErrorNamingTableAndIndex)
{
    auto state = std::make_unique<CalcState>();
    struct Case {
        // The access is wrapped in a function so that nothing is indexed while the table of cases
        // is built; it runs later, inside RangeError's try.
        std::function<void()> Access;
        QStringList Expected;
    };
    // The lower bounds differ: ConstrTable already refuses 0, while PaneIsRectangle is tried at
    // -1001. The access through ObjectQty reports CalcRootQty, because the error carries the
    // table's own name and not the name used to reach it.
    const Case cases[] = {
        {[&] { state->ConstrTable[101].H = 1; }, {QStringLiteral("101"), QStringLiteral("ConstrTable")}},
        {[&] { state->ConstrTable[0].H = 1; }, {QStringLiteral("0"), QStringLiteral("ConstrTable")}},
        {[&] { state->SashTable[1001].W = 1; }, {QStringLiteral("1001"), QStringLiteral("SashTable")}},
        {[&] { state->CalcRootVars[2001].clear(); }, {QStringLiteral("2001"), QStringLiteral("CalcRootVars")}},
        {[&] { state->ObjectQty[-1] = 1; }, {QStringLiteral("-1"), QStringLiteral("CalcRootQty")}},
        {[&] { state->CalcRootReq[2001].nor = 1; }, {QStringLiteral("2001"), QStringLiteral("CalcRootReq")}},
        {[&] { state->CalcPanes[1001].w = 1; }, {QStringLiteral("1001"), QStringLiteral("CalcPanes")}},
        {[&] { state->PaneCaptions[1001].clear(); }, {QStringLiteral("1001"), QStringLiteral("PaneCaptions")}},
        {[&] { state->PaneIsRectangle[-1001] = 1; }, {QStringLiteral("-1001"), QStringLiteral("PaneIsRectangle")}},
        {[&] { state->RCells[101].clear(); }, {QStringLiteral("101"), QStringLiteral("RCells")}},
        {[&] { state->SashSideList[10001].NOS = 1; }, {QStringLiteral("10001"), QStringLiteral("SashSideList")}},
        {[&] { state->GroupMargins[10] = 1; }, {QStringLiteral("10"), QStringLiteral("GroupMargins")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RangeError(c.Access), c.Expected);
    // The last entries are there.
    state->ConstrTable[100].H = 1;
    state->SashTable[1000].W = 1;
    state->CalcRootVars[2000] << QStringLiteral("*A=1");
    state->CalcRootReq[2000].nor = 1;
    // The pane table starts with no entries and makes them on access, so this write also shows
    // that it can grow up to its upper bound.
    state->CalcPanes[1000].w = 1;
    state->SashSideList[10000].NOS = 1;
    // The line was appended through CalcRootVars and is counted through ObjectVarLists, so the one
    // entry is seen under both names.
    EXPECT_EQ(state->ObjectVarLists[2000].size(), 1);
}

// Traces the growth of the pane table step by step and then fills it past its first hundred
// entries, to show that earlier panes and the separate resize requests survive.
TEST(CalcState, ThePaneTableGrowsByTheRuleAndKeepsResizeRequestsApart)
{
    auto state = std::make_unique<CalcState>();
    EXPECT_EQ(state->CalcPanes.Length(), 0);
    // The first access to an empty table makes 100 entries, which is index 0 plus 100.
    state->CalcPanes[0].name = QStringLiteral("4-16-4");
    EXPECT_EQ(state->CalcPanes.Length(), 100);
    // Index 90 of 100 entries leaves the length alone, but 91 lengthens the table to 91 + 100 =
    // 191. Growth therefore starts shortly before the end is reached, not at it.
    state->CalcPanes[90].w = 1;
    EXPECT_EQ(state->CalcPanes.Length(), 100);
    state->CalcPanes[91].w = 1;
    EXPECT_EQ(state->CalcPanes.Length(), 191);
    // Growing from 100 to 191 entries has to carry the records already filled across.
    EXPECT_EQ(state->CalcPanes[0].name, QStringLiteral("4-16-4"));
    // An entry that was never made cannot be read.
    const CalcState &constant = *state;
    // With 191 entries the last index is 190. Access through a const state cannot make entries, so
    // 191 raises here although the same index on the changeable state would lengthen the table.
    EXPECT_EQ(RangeError([&] { (void)constant.CalcPanes[191]; }),
              (QStringList{QStringLiteral("191"), QStringLiteral("CalcPanes")}));

    // A product of more than 100 panes leaves the resize requests as they were.
    state->OpeningResizeCount = 1;
    // The request lives in its own table under the same index 1 as a pane. Writing pane 1 below
    // must not touch its 600 or its znoi.
    TPaneSize &request = state->OpeningResizeRequests[1];
    request.w = 600;
    request.h = 800;
    request.znoi = 2;
    request.nor = 1;
    for (int pane = 1; pane <= 150; ++pane)
        state->CalcPanes[pane].w = pane;
    state->PaneCount = 150;
    EXPECT_EQ(state->OpeningResizeRequests[1].w, 600);
    EXPECT_EQ(state->OpeningResizeRequests[1].znoi, 2);
    EXPECT_EQ(state->CalcPanes[101].w, 101);
}

namespace {

// The 58 fields of the pane record, for the copy test.
#define PANE_FIELDS(X)                                                                                                 \
    X(zno) X(zres) X(name) X(shpros) X(nooffer) X(SprossName) X(nopos) X(w) X(h) X(xl) X(yl) X(xr) X(yr) X(rxl) X(ryl)  \
        X(rxr) X(ryr) X(SPrice) X(SInPrice) X(Skin) X(InS) X(R1) X(R2) X(R3) X(R4) X(u90) X(Porog) X(Podelen)          \
            X(IFStvOnBottomLine) X(IFStvOnVertLine) X(InSash) X(Arka) X(Convex) X(NoPane) X(ShprossR) X(x) X(S_ORID)   \
                X(SID) X(znoi) X(TC) X(XC) X(CS) X(SN) X(SLength) X(OID) X(CID) X(qtyp) X(panetypes_id) X(SType)       \
                    X(nor) X(nos) X(pw) X(qc) X(PaneType) X(SashCode) X(ca) X(cu) X(GlassW)

// The overloads give each field a value worked out from its running number, so that two swapped
// fields show. Field 3, name, becomes "text 3", and field 8, w, becomes 8.25.
void Distinct(QString &Value, int n) { Value = QStringLiteral("text %1").arg(n); }
// A quarter is exact in binary, so the copies can be compared with plain equality, and it would be
// lost if the value passed through an integer.
void Distinct(double &Value, int n) { Value = n + 0.25; }
void Distinct(int &Value, int n) { Value = n * 7; }
// True is the one value that differs from the false of an empty record; the number is not needed.
void Distinct(bool &Value, int) { Value = true; }
// Each element gets its own value. x is field 36, so it holds 36000 to 36099, and a copy that
// takes only part of the array is noticed.
void Distinct(std::array<double, 100> &Value, int n)
{
    for (size_t i = 0; i < Value.size(); ++i)
        Value[i] = n * 1000 + double(i);
}

} // namespace

// Fills a record through PANE_FIELDS, passes it through the table and compares the copy field by
// field. The macro list is kept by hand: a field added to the record is checked only once it is
// also added there and the expected 58 is raised.
TEST(CalcState, ACopiedPaneRecordKeepsAll58FieldsTheArrayXToo)
{
    TPaneSize pane;
    // Incremented once for each field that the macro expands to, so it serves both as the seed of
    // the values and as the count.
    int n = 0;
#define DISTINCT(field) Distinct(pane.field, ++n);
    PANE_FIELDS(DISTINCT)
#undef DISTINCT
    EXPECT_EQ(n, 58);

    auto state = std::make_unique<CalcState>();
    state->CalcPanes[3] = pane;
    // Two copies are under test, from pane into the table and from the table into copy. The
    // untouched local pane stays the reference for both.
    TPaneSize copy = state->CalcPanes[3];
    // The copy owns its values: a change of the table's record leaves it.
    state->CalcPanes[3].x[99] = -1;
    state->CalcPanes[3].name.clear();
    // A record with default values. Comparing against it shows that each filled value differs from
    // the default, as a field that was never copied would otherwise go unnoticed.
    const TPaneSize empty;
#define SAME(field)                                                                                                    \
    EXPECT_EQ(copy.field, pane.field) << #field;                                                                       \
    EXPECT_NE(copy.field, empty.field) << #field;
    PANE_FIELDS(SAME)
#undef SAME
}

// Compares addresses and not values, because two separate variables could hold equal values by
// chance. Being one variable means that a write under either name is seen under the other.
TEST(CalcState, NamesFromOtherPartsOfTheSystemAreTheSameVariables)
{
    auto state = std::make_unique<CalcState>();
    EXPECT_EQ(&state->CalcValid, &state->CalcCurrent);
    EXPECT_EQ(&state->QuietCalc, &state->VirtualConstruction);
    EXPECT_EQ(&state->RuleChecksOn, &state->ReportRefusals);
    EXPECT_EQ(&state->CalcWarningList, &state->CalcMessageList);
    EXPECT_EQ(&state->ObjectNames, &state->CalcRootNames);
    EXPECT_EQ(&state->ObjectVarLists, &state->CalcRootVars);
    EXPECT_EQ(&state->ObjectQty, &state->CalcRootQty);
    EXPECT_EQ(&state->ObjectRequisites, &state->CalcRootReq);
    EXPECT_EQ(&state->FittingRowList, &state->SashList);
    EXPECT_EQ(&state->MachiningRowList, &state->MachiningList);
    EXPECT_EQ(&state->ShtulpSideTable, &state->SashSideList);
    EXPECT_EQ(&state->MachiningOpsDoc, &state->OperationsXML);
    EXPECT_EQ(&state->MachiningElementNames, &state->OperationElements);
    // Refusals are reported and warnings shown until someone says otherwise.
    EXPECT_TRUE(state->ReportRefusals);
    EXPECT_TRUE(state->ShowCalcWarnings);
    EXPECT_FALSE(state->CalcCurrent);
}

// Duplicates stay in the list, but a lookup gives the first position: B stands at 0 and 2 and is
// found at 0. Case counts, so "b" is not found.
TEST(CalcState, AnIndexedNameListFindsEachNameAtItsFirstPosition)
{
    IndexedNameList list;
    list << QStringLiteral("B") << QStringLiteral("A") << QStringLiteral("B");
    EXPECT_EQ(list, QStringList({"B", "A", "B"}));
    EXPECT_EQ(list.indexOf(QStringLiteral("B")), 0);
    EXPECT_EQ(list.indexOf(QStringLiteral("A")), 1);
    EXPECT_EQ(list.indexOf(QStringLiteral("b")), -1);
    list.clear();
    EXPECT_FALSE(list.contains(QStringLiteral("A")));
    // A was at 1 before the clear and has to be at 0 now, so the lookup may not keep positions
    // from before.
    list << QStringLiteral("A");
    EXPECT_EQ(list.indexOf(QStringLiteral("A")), 0);
}

// The arguments are the group, the piece and the copy. Piece 3 is recorded with copy 1 and later
// with copy 2: the second call overwrites Q instead of adding an item, so the group still has two
// items, in the order the pieces first came.
TEST(CalcState, SetCountItemRecordsTheCopyOfEachPieceOfACellGroup)
{
    auto state = std::make_unique<CalcState>();
    state->SetCountItem(QStringLiteral("M"), 3, 1);
    state->SetCountItem(QStringLiteral("M"), 4, 2);
    state->SetCountItem(QStringLiteral("M"), 3, 2);
    TXMLItem *group = state->CellCounts.Root()->NamedItem(QStringLiteral("M"));
    ASSERT_EQ(group->SubItemCount(), 2);
    EXPECT_EQ(group->SubItems(0)->Name(), QStringLiteral("3"));
    EXPECT_EQ(group->SubItems(0)->NamedItem(QStringLiteral("Q"))->AsInteger(), 2);
    EXPECT_EQ(group->SubItems(1)->NamedItem(QStringLiteral("Q"))->AsInteger(), 2);
}

TEST(CalcState, AWarningJoinsTheMessagesUntilTheOrdersWindowTakesIt)
{
    // AddCalcWarning takes no state, so this test has to work on the shared one and reset it
    // before and after.
    CalcState &state = Calc();
    state.Reset();
    AddCalcWarning(QStringLiteral("{Не найден объект}"));
    ASSERT_EQ(state.CalcMessageList.Root()->SubItemCount(), 1);
    EXPECT_EQ(state.CalcMessageList.Root()->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(),
              QStringLiteral("{Не найден объект}"));

    QStringList taken;
    // The hook keeps a reference to the local list, so it must be removed before the test ends; a
    // later warning would otherwise write to a list that is gone.
    state.Hooks.AddCalcWarning = [&taken](const QString &Text) { taken << Text; };
    AddCalcWarning(QStringLiteral("{Второе}"));
    state.Hooks.AddCalcWarning = nullptr;
    EXPECT_EQ(taken, QStringList{QStringLiteral("{Второе}")});
    // Still one: a warning taken by the hook does not join the messages as well.
    EXPECT_EQ(state.CalcMessageList.Root()->SubItemCount(), 1);
    state.Reset();
}

// The first list decides the order and its partners move along: 9 belongs to b, so "10, 9, 100"
// with "a, b, c" gives "b, a, c". Comparing as text would have put 10 and 100 before 9.
TEST(CalcState, ParallelListsSortByTheFirstListsItemsAsNumbers)
{
    struct Case {
        const char *First;
        const char *Second;
        const char *SortedFirst;
        const char *SortedSecond;
    };
    const Case cases[] = {
        {"10, 9, 100", "a, b, c", "9, 10, 100", "b, a, c"},
        {"2, 1, 2", "x, y, z", "1, 2, 2", "y, x, z"},     // equal items keep their order
        {"b_3, A_2", "", "A_2, b_3", ""},                 // no partners: the second stays empty
        {"3, 1", "p", "3, 1", "p"},                       // counts differ: unchanged
        {"", "", "", ""},
    };
    // Answers are kept between calls, so an entry left by earlier work would be returned in place
    // of a real sort.
    Calc().CalcCacheXML.Clear();
    for (const Case &c : cases) {
        // The function rewrites both of its arguments in place, so each case sorts its own copies.
        QString first = QString::fromLatin1(c.First);
        QString second = QString::fromLatin1(c.Second);
        SortParallelLists(first, second);
        EXPECT_EQ(first, QString::fromLatin1(c.SortedFirst)) << c.First;
        EXPECT_EQ(second, QString::fromLatin1(c.SortedSecond)) << c.First;
    }
    // A second call with the same lists answers from the cache.
    TXMLItem *cells = Calc().CalcCacheXML.Root()->NamedItem(QStringLiteral("Cells"));
    // The cache key is the two lists joined by an underscore. Planting a text that no sort could
    // give in C1 makes it visible whether the next call reads the cache.
    cells->NamedItem(QStringLiteral("10, 9, 100_a, b, c"))->NamedItem(QStringLiteral("C1"))->SetText(QStringLiteral("cached"));
    QString first = QStringLiteral("10, 9, 100");
    QString second = QStringLiteral("a, b, c");
    SortParallelLists(first, second);
    EXPECT_EQ(first, QStringLiteral("cached"));
    // Only the first list's entry was changed, so the second still comes back as the first call
    // stored it.
    EXPECT_EQ(second, QStringLiteral("b, a, c"));
    // Removes the planted text, which would otherwise be given to a later call with the same two
    // lists.
    Calc().CalcCacheXML.Clear();
}
