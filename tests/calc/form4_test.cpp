// The calculation services of the calculation form: pane kinds, designation
// codes, names and named counters, discount groups, base-36 numbers and the
// designer priority.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

namespace {

// Four corners take five vertices, the first repeated at the end to close the contour:
// Rectangle(0, 0, 10, 20) runs (0, 0), (10, 0), (10, 20), (0, 20), (0, 0).
RegionVertices Rectangle(double X1, double Y1, double X2, double Y2)
{
    return {{X1, Y1, 90, 0}, {X2, Y1, 90, 0}, {X2, Y2, 90, 0}, {X1, Y2, 90, 0}, {X1, Y1, 90, 0}};
}

TEST(Form4Test, PaneKindsByName)
{
    // NoPane matters for some names only: "4-16-4" gives 1 without it and 0 with it, while "p24"
    // still gives 2. "sandwich p24" shows that the p part need not open the name.
    struct Case {
        const char *Name;
        bool NoPane;
        int Kind;
    } cases[] = {
        {"4-16-4", false, 1}, {"4-16-4н", false, 0}, {"p32 panel", false, 3}, {"p40", false, 4},
        {"sandwich p24", false, 2}, {"4-16-4", true, 0}, {"p24", true, 2},
    };
    PaneTable &panes = Calc().CalcPanes;
    for (const Case &c : cases) {
        // One name ends in a Cyrillic letter, which is two bytes in UTF-8 and would become two
        // wrong characters through fromLatin1.
        panes[1].name = QString::fromUtf8(c.Name);
        panes[1].NoPane = c.NoPane;
        EXPECT_EQ(GetPaneKind(1), c.Kind) << c.Name;
    }
    // An index equal to the table's length must raise rather than read past the end.
    EXPECT_THROW(GetPaneKind(panes.Length()), ERangeError);
    // The table belongs to the shared calculation state, so it is emptied for the tests that
    // follow.
    panes.Clear();
}

TEST(Form4Test, Base36Pair)
{
    QString text;
    // The width is a minimum, filled with zeros on the left: 36 is "10" in base 36, and width 3
    // makes it "010". A negative value gives an empty text.
    const std::tuple<int, qint64, const char *> written[] = {{4, 0, "0000"}, {0, 35, "Z"}, {3, 36, "010"}, {0, -5, ""}};
    for (const auto &[width, value, expected] : written) {
        IntToBase36(width, text, value);
        EXPECT_EQ(text, QString::fromLatin1(expected)) << value;
    }
    // Lower case counts like upper case: 35 * 36 + 35 = 1295.
    EXPECT_EQ(Base36ToInt(QStringLiteral("zz")), 1295);
    EXPECT_EQ(Base36ToInt(QString()), 0);
    // The largest signed 64-bit value must still convert; the same text with its last digit one
    // higher is among the refused ones below.
    EXPECT_EQ(Base36ToInt(QStringLiteral("1Y2P0IJ32E8E7")), std::numeric_limits<qint64>::max());
    for (const char *bad : {"1-2", "Я", "1Y2P0IJ32E8E8", "ZZZZZZZZZZZZZZZ"}) {
        // The message is checked as well as the type, hence the plain try block. ADD_FAILURE
        // reports a text that raised nothing and lets the loop go on.
        try {
            Base36ToInt(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ошибка конвертации числа: ") + QString::fromUtf8(bad));
        }
    }
}

TEST(Form4Test, NamesGroupsAndDiscountGroups)
{
    // Each entry holds a name, its short name and its group. The first slash ends the group and a
    // later one becomes an underscore, so "A/B/C" gives "B_C" and "A"; "A" alone serves as both.
    // The entries from "RO" on pin names for which one or both results are empty.
    const std::tuple<const char *, const char *, const char *> names[] = {
        {"A/B/C", "B_C", "A"}, {"A/B", "B", "A"}, {"A", "A", "A"}, {"RO", "", ""},
        {"p/x", "x", ""},      {"z_a/b", "b", ""}, {"X/pane", "", "X"}, {"X/Z_1", "", "X"},
    };
    for (const auto &[text, shortName, groupName] : names) {
        QString result;
        GetItemShortName(QString::fromLatin1(text), result);
        EXPECT_EQ(result, QString::fromLatin1(shortName)) << text;
        // The string still holds the short name here, so the call must overwrite it even when the
        // group is empty.
        GetItemGroupName(QString::fromLatin1(text), result);
        EXPECT_EQ(result, QString::fromLatin1(groupName)) << text;
    }
    // For -4 the fallback decides: 1 gives 1, 2 and 3 give 0, and 4 gives 3. The entries with -1,
    // -3 and -10 expect 0, 3 and 10, not their fallback of 9.
    const std::tuple<int, int, int> groups[] = {{-1, 9, 0}, {-3, 9, 3}, {-10, 9, 10}, {-4, 1, 1},
                                                {-4, 2, 0}, {-4, 3, 0}, {-4, 4, 3},   {0, 0, 3}};
    for (const auto &[demont, fallback, group] : groups)
        EXPECT_EQ(TForm4::GetRedIDByDemont(demont, fallback), group) << demont << " " << fallback;
}

TEST(Form4Test, CountersSummaryAndDevPriority)
{
    CalcState &state = Calc();
    state.Reset();
    MaterialList &rows = state.CalcSpisok;
    const auto add = [&rows](const char *Group, int Nor, int Nos, int Qty, double Znach, const char *Dev,
                             int Priority) {
        // Last is an index and not a count, so it is raised first and the rows are then grown to
        // hold it.
        ++rows.Last;
        GrowForIndex(rows.Rows, rows.Last);
        matlist &row = rows.Rows[size_t(rows.Last)];
        // A fresh row clears whatever an earlier use of this slot has left in it.
        row = matlist();
        row.matgroup1 = QString::fromLatin1(Group);
        row.nor = Nor;
        row.nos = Nos;
        row.qty = Qty;
        row.znach = Znach;
        row.devname = QString::fromLatin1(Dev);
        row.devpriority = Priority;
    };
    add("Hinge/_H", 1, 1, 1, 2, "", 0);
    add("Hinge/_H", 1, 1, 1, 1, "B", 5);
    add("Handle/_K", 1, 1, 1, 1, "C", 5);
    add("Handle/_K", 1, 2, 1, 1, "D", 9);
    add("Screw/S", 1, 1, 0, 4, "E", 20); // no amount
    add("p/_x", 1, 1, 1, 1, "", 0);
    QString text;
    // Hinge adds up to 2 + 1 = 3, and a count of 1 is written without a number, so Handle stands
    // alone. The Handle row with nos 2, the Screw row with quantity 0 and the p row, which has no
    // group name, must not show.
    GetMatListSummary(QStringLiteral("SA"), 1, 1, text);
    EXPECT_EQ(text, QStringLiteral("Handle, Hinge=3"));
    // With nos 0 the rows of both numbers count, which brings K to 1 + 1 = 2. Short names are used
    // here, without their leading underscore, and so x appears too.
    GetMatListSummary(QStringLiteral("RO"), 1, 0, text);
    EXPECT_EQ(text, QStringLiteral("H=3, K=2, x"));
    // The counters are shared between calls, so they are cleared first; counting an empty name
    // must then leave no entry.
    ClearNamedCounters();
    CountNamedItem(QString());
    NamedCountersToText(QStringLiteral(", "), text);
    EXPECT_EQ(text, QString());

    // Priority 9 beats the rows with 5, and the row with 20 is passed over because its quantity is
    // 0.
    Form4().UpdateDevPriority();
    TXMLItem *root = state.CalcXML.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("DevName"))->Text(), QStringLiteral("D"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("DevPriority"))->AsInteger(), 9);
    state.Reset();
}

TEST(Form4Test, DesignationCodesOfAConstruction)
{
    CalcFixture fixture;
    CalcState &state = Calc();
    state.BindEnvironment(&fixture.Environment());
    TLineModel &model = state.LineModel;
    model.SetCConturR(0);
    model.SetCContur(1);
    model.Regions(0) = Rectangle(0, 0, 1200, 1500);
    // Region 1 lies 50 inside region 0 on every side.
    model.Regions(1) = Rectangle(50, 50, 1150, 1450);
    model.SetSashCodeByNOS(1, 1);
    // The expected codes give the size in hundreds, height first: 1500 by 1200 becomes "15-12".
    state.ConstrTable[1].H = 1500;
    state.ConstrTable[1].W = 1200;
    DataSet &panes = fixture.Environment().panetypes();

    // Going from QS 0 to 1 changes the letters before the size, and kind 1 changes the prefix.
    struct Case {
        int QS;
        int Kind;
        const char *Code;
        const char *CodeEx;
    } cases[] = {
        {0, 0, "ОП О15-12Л", "ВП ОС15-12ПЛ"},
        {1, 0, "ОП ОСП15-12Л", "ВП О15-12ПЛ"},
        {0, 1, "БП О15-12", "БП ОС15-12Од"},
    };
    for (const Case &c : cases) {
        // The code functions get no QS argument and read it from the bound data set, so it must be
        // posted before they are called.
        panes.Edit();
        panes.FieldByName(QStringLiteral("QS"))->SetAsInteger(c.QS);
        panes.Post();
        QString code;
        GetConstrCode(1, c.Kind, code);
        EXPECT_EQ(code, QString::fromUtf8(c.Code));
        GetConstrCodeEx(1, c.Kind, code);
        EXPECT_EQ(code, QString::fromUtf8(c.CodeEx));
    }
    // The state outlives the local fixture, so the model and the construction record are put back
    // and the environment is unbound before the fixture is destroyed.
    model.SetCContur(0);
    model.SetCConturR(1);
    state.ConstrTable[1] = ConstrRecord();
    state.BindEnvironment(nullptr);
}

// The sets a report reads after the calculation: none may show the
// previous construction's rows.
const char *const ResultSetNames[] = {"constructions_calculation", "constructions_calculationU", "panes_images",
                                      "constructions_panes",       "constructions_spanels",      "constructions_nopanes",
                                      "constructions_arc"};

// The main form's picture blobs: the logo and the construction's drawings.
const char *const DrawingFields[] = {"i2", "i3", "i4", "constructions_img_big", "constructions_addrawing1",
                                     "constructions_addrawing2", "constructions_addrawing3"};

TEST(Form4Test, ResetEmptiesTheStateTheResultSetsAndTheDrawingsButKeepsTheLogo)
{
    CalcFixture fixture;
    CalcState &state = Calc();
    state.BindEnvironment(&fixture.Environment());
    // Each set gets a record first, as a count of zero after the reset would otherwise prove
    // nothing.
    for (const char *name : ResultSetNames)
        AppendRecord(fixture.Set(QString::fromLatin1(name)), [] {});
    DataSet &pictures = fixture.Set(QStringLiteral("LogoCD"));
    // Logo and drawings share one record, so the reset cannot simply empty this set: it has to
    // clear the drawing fields and leave i1 alone.
    AppendRecord(pictures, [&] {
        pictures.FieldByName(QStringLiteral("i1"))->SetAsBytes(QByteArray("logo"));
        for (const char *field : DrawingFields)
            pictures.FieldByName(QString::fromLatin1(field))->SetAsBytes(QByteArray("previous construction"));
    });
    state.CalcSpisok.Last = 3;
    state.SashCount = 2;
    state.AddCalcMessage(QStringLiteral("old"));
    ResetCalcState();
    for (const char *name : ResultSetNames)
        EXPECT_EQ(fixture.Set(QString::fromLatin1(name)).RecordCount(), 0) << name;
    // Clearing the drawings means editing the record; Browse shows that no edit was left open.
    EXPECT_EQ(pictures.State(), DataSetState::Browse);
    EXPECT_EQ(pictures.FieldByName(QStringLiteral("i1"))->AsBytes(), QByteArray("logo"));
    for (const char *field : DrawingFields)
        EXPECT_TRUE(pictures.FieldByName(QString::fromLatin1(field))->AsBytes().isEmpty()) << field;
    // An empty list has -1 here, because 0 would mean that one row is in use.
    EXPECT_EQ(state.CalcSpisok.Last, -1);
    EXPECT_EQ(state.SashCount, 0);
    EXPECT_EQ(state.CalcMessageList.Root()->SubItemCount(), 0);
    state.BindEnvironment(nullptr);
    // Unbound, the reset refuses rather than leave the result sets as they were.
    EXPECT_THROW(ResetCalcState(), EDatabaseError);
}

TEST(Form4Test, ResetLoadsThePaneFillSwitchFromTheUserConfiguration)
{
    CalcFixture fixture;
    CalcState &state = Calc();
    state.BindEnvironment(&fixture.Environment());
    TXMLItem *root = fixture.Environment().UserConfigDoc().Root();
    struct Case {
        const char *Name;
        const char *Text; // nullptr: no item
        bool Switch;
    };
    const Case cases[] = {
        {"no item", nullptr, false}, {"empty", "", false}, {"off", "0", false}, {"on", "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Removing the item first gives the "no item" case a document without one and keeps a case
        // from inheriting the text of the case before it.
        root->DeleteItemsByName(QStringLiteral("DisablePanesFill"));
        if (c.Text)
            root->NamedItem(QStringLiteral("DisablePanesFill"))->SetText(QString::fromLatin1(c.Text));
        // The switch starts opposite to the expected value, so the check fails if the reset does
        // not write it.
        Flags().DisablePanesFill = !c.Switch;
        ResetCalcState();
        EXPECT_EQ(Flags().DisablePanesFill, c.Switch);
    }
    // The flags outlive the test, so the switch is turned off again for the tests that follow.
    root->DeleteItemsByName(QStringLiteral("DisablePanesFill"));
    Flags().DisablePanesFill = false;
    state.BindEnvironment(nullptr);
}

} // namespace
