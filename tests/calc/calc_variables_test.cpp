// Formula variables of the product, constructions, openings, sashes and
// profile pieces, and the global setters of the calculation form.

#include "calc_fixture.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/form4.h"
#include "calc/product/product_constrs.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/contur_containment.h"
#include "model/zk_image.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// The tests work on the one shared calculation state, while the environment and panel they bind to
// it belong to the fixture member. The constructor therefore starts from a reset state, and the
// destructor has to take out whatever a test put in and undo both bindings.
class VariablesTest : public ::testing::Test {
protected:
    // Besides the general reset, the global variables and the lines of slot 1 are cleared by steps
    // of their own, because tests compare exact contents and the functions under test append to
    // what is there.
    VariablesTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.CalcRootVars[1].clear();
    }
    // Runs after the test body, when a model image held by a local of that body is already
    // destroyed, so ProductImage is set to null before the final reset. The bindings are undone
    // while Fixture is still alive. Only the slots named here are restored; a test that uses
    // others restores them itself.
    ~VariablesTest() override
    {
        State.CalcRootVars[1].clear();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.KomplSnapshot.clear();
        State.SashTable[1] = SashRecord();
        State.SashTable[2] = SashRecord();
        State.ConstrTable[1] = ConstrRecord();
        State.CalcPanes.Clear();
        State.CalcElements = ElementRegistry();
        State.ElementProps.Clear();
        State.CalcXML.Clear();
        State.ProductImage = nullptr;
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }

    // Names and values are parallel lists, so a name's position also finds its value. The "(none)"
    // text keeps a variable that was never set apart from one set to an empty value.
    QString Global(const QString &Name) const
    {
        const int at = State.GlobalVarNames.indexOf(Name);
        return at < 0 ? QStringLiteral("(none)") : State.GlobalVarValues.at(at);
    }
    // The lines of slot 1 whose names begin with Prefix.
    QStringList Lines(const QString &Prefix = {}) const
    {
        QStringList lines;
        // Each stored line starts with an asterisk before its name, so an empty prefix selects the
        // lines of all variables.
        for (const QString &line : State.CalcRootVars[1])
            if (line.startsWith(QLatin1Char('*') + Prefix))
                lines << line;
        return lines;
    }
    // The variable lines a hand-worked entry holds, from its child First on;
    // a quoted text stands for itself without the quotes.
    static QStringList GoldenLines(TXMLItem *Entry, const QString &First = {})
    {
        QStringList lines;
        // With no First the walk starts at child 0. A First that is not found gives a negative
        // index and the loop ends at once with an empty list, which the callers' size checks then
        // catch.
        for (int i = First.isEmpty() ? 0 : Entry->IndexOfName(First); i >= 0 && i < Entry->SubItemCount(); ++i)
            lines << VariableLine(Entry->SubItems(i)->Name(), Unquoted(Entry->SubItems(i)->Text()));
        return lines;
    }
    // Sash k as the sash stage leaves a rectangular opening sash: W x H,
    // rebate FW x FH, verticals from the left.
    SashRecord &RectSash(int k, double W, double H, double FW, double FH)
    {
        // Works on the table's own record and returns it, so the caller can add codes and numbers.
        // It sets only the fields below; side tables filled before the call stay as they are.
        SashRecord &s = State.SashTable[k];
        s.W = W;
        s.H = H;
        s.FW = FW;
        s.FH = FH;
        s.OpeningType = 1;
        // In a rectangle the shortest and the longest vertical are the same, and so are the
        // horizontals, which is why each pair shares one value.
        s.VMin = s.VMax = FH;
        s.HMin = s.HMax = FW;
        s.SMin = s.SMax = -1;
        s.VMinDir = 3;
        s.VMaxDir = 1;
        return s;
    }
    // One line a row, so that a difference reads plainly.
    static std::string Joined(const QStringList &Lines) { return Lines.join(QLatin1Char('\n')).toStdString(); }
    static QString Unquoted(const QString &Text)
    {
        // The length check keeps a single quotation mark from counting as both ends. A quoted dash
        // becomes a bare dash, and a text quoted on one side only stays unchanged.
        return Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"'))
                   ? Text.mid(1, Text.size() - 2)
                   : Text;
    }
    // The additional items as the calculation saves them, from rows of curkompl.
    void Snapshot(const QList<QVariantMap> &Rows)
    {
        // The rows go into the curkompl table first and the whole table is then saved as bytes.
        // The sash code under test reads those bytes, so rows added later do not reach it without
        // another snapshot.
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        for (const QVariantMap &row : Rows)
            AppendRecord(items, [&] {
                for (auto it = row.begin(); it != row.end(); ++it)
                    items.FieldByName(it.key())->SetValue(it.value());
            });
        State.KomplSnapshot = items.SaveToBytes();
    }

    // A row of curkompl with the given fields and KUParams (name, scope, value).
    void AddItem(const QVariantMap &Fields, const QList<std::tuple<const char *, int, const char *>> &Params = {})
    {
        // Leaves KomplSnapshot alone: the tests that use it read the table itself, not the saved
        // bytes.
        DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
        AppendRecord(items, [&] {
            for (auto it = Fields.begin(); it != Fields.end(); ++it)
                items.FieldByName(it.key())->SetValue(it.value());
            // The parameters become a small XML tree with one Item for each, holding Name, Scope
            // and Value, which is stored in the row's KUParams field.
            TECXMLParser tree;
            for (const auto &[name, scope, value] : Params) {
                TXMLItem *param = tree.Root()->New(QStringLiteral("Item"));
                param->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(name));
                param->NamedItem(QStringLiteral("Scope"))->SetAsInteger(scope);
                param->NamedItem(QStringLiteral("Value"))->SetText(QString::fromUtf8(value));
            }
            // An item without parameters keeps its KUParams field unset, so the code under test
            // has to cope with that case too.
            if (!Params.isEmpty())
                SaveToBlob(tree, *items.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
        });
    }
    // NamedItem makes missing steps of the path, so this works on a document that has no such
    // entry yet. The returned item belongs to the fixture's document, and changing it changes what
    // the code under test reads.
    TXMLItem *CacheVars(const char *Kind)
    {
        return Fixture.Document(QStringLiteral("TableCacheDoc"))
            .Root()
            ->NamedItem(QStringLiteral("KUParams"))
            ->NamedItem(QString::fromUtf8(Kind));
    }
    void AddCacheVar(const char *Kind, const char *Name, const char *Item)
    {
        // New adds another Var each time, where NamedItem would return the one already there. The
        // scope test needs two entries whose names differ only in case.
        TXMLItem *var = CacheVars(Kind)->New(QStringLiteral("Var"));
        var->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(Name));
        var->NamedItem(QStringLiteral("KomplName"))->SetText(QString::fromUtf8(Item));
    }
    // The message of the EMathError that Call raises; empty when none.
    template <typename F>
    QString Refusal(F Call)
    {
        // Other exception types pass through and fail the test. When nothing is raised the empty
        // message makes the callers' checks for a name fail.
        try {
            Call();
        } catch (const EMathError &e) {
            return e.Message();
        }
        return QString();
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

TEST_F(VariablesTest, GlobalSetters)
{
    // Names are matched without regard to case: the second call replaces 1.5 by 2 under the
    // spelling that came first and adds no second name.
    Form4().SetGlobalParam(QStringLiteral("Alpha"), 1.5);
    Form4().SetGlobalParam(QStringLiteral("ALPHA"), 2);
    EXPECT_EQ(State.GlobalVarNames, QStringList{QStringLiteral("Alpha")});
    EXPECT_EQ(Global(QStringLiteral("Alpha")), QStringLiteral("2"));

    // With the flag true a repeated equal value is accepted, also under another case, while 6
    // against the stored 5 is refused with the variable's name in the message.
    SetGlobalParamChecked(QStringLiteral("X"), true, 5);
    SetGlobalParamChecked(QStringLiteral("x"), true, 5);
    try {
        SetGlobalParamChecked(QStringLiteral("X"), true, 6);
        ADD_FAILURE() << "no conflict";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"X\""))) << e.Message().toStdString();
    }
    // Zero and negative values do not take part in the conflict check: the stored 5 stays and
    // nothing is raised.
    SetGlobalParamChecked(QStringLiteral("X"), true, 0);
    SetGlobalParamChecked(QStringLiteral("X"), true, -1);
    EXPECT_EQ(Global(QStringLiteral("X")), QStringLiteral("5"));
    // With the flag false the value is written as it is, so 5 becomes 0. That zero then counts as
    // not yet decided, and the 6 after it is taken without a conflict.
    SetGlobalParamChecked(QStringLiteral("X"), false, 0);
    EXPECT_EQ(Global(QStringLiteral("X")), QStringLiteral("0"));
    SetGlobalParamChecked(QStringLiteral("X"), true, 6);
    EXPECT_EQ(Global(QStringLiteral("X")), QStringLiteral("6"));
    // A name that is not there yet is still entered, even with zero.
    SetGlobalParamChecked(QStringLiteral("Y"), true, 0);
    EXPECT_EQ(Global(QStringLiteral("Y")), QStringLiteral("0"));
}

TEST_F(VariablesTest, FittingExtraSashLines)
{
    SashRecord &s = State.SashTable[1];
    // Chosen to end in a half, to show which way sizes are rounded: 1180.5 gives 1180 here and
    // 1181.5 gives 1182 below, so halves go to the even number.
    s.W = 1180.5;
    s.H = 1400;
    s.SashCode = 1;
    s.NOS = 1;
    s.VMinDir = 3;
    s.VMaxDir = 1;
    // Both items have TIP 3, but PAR1 ties them to sashes 1 and 2. Only the first may add a line
    // for sash 1.
    Snapshot({{{QStringLiteral("TIP"), 3}, {QStringLiteral("PAR1"), 1}, {QStringLiteral("GP3"), 7}},
              {{QStringLiteral("TIP"), 3}, {QStringLiteral("PAR1"), 2}, {QStringLiteral("GP4"), 9}}});
    Form4().AddLocalStvParams(1, 1);
    const QStringList lines = Lines();
    // FW and FH are not filled here, and the second pair of lines is the sash size less 40: 1400
    // gives 1360, and 1180.5 gives 1140.5, rounded to the even 1140.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("*ШСТВОРКИ=1180"), QStringLiteral("*ВСТВОРКИ=1400"),
                                            QStringLiteral("*ШСФ=1140"), QStringLiteral("*ВСФ=1360")}));
    EXPECT_TRUE(lines.contains(QStringLiteral("*КОДОТКРЫВАНИЯВТОРОЙСТВОРКИ=0")));
    // No second sash is filled, so its width counts as 0 and the same deduction of 40 leaves -40.
    EXPECT_TRUE(lines.contains(QStringLiteral("*ШСФВТОРОЙСТВОРКИ=-40")));
    // This function writes VMinDir as it stands, 3. AddSashVariables gives the two vertical types
    // crosswise, as the shtulp pair test shows, so the two outputs must not be made alike.
    EXPECT_TRUE(lines.contains(QStringLiteral("*ТИПМЕНЬШЕЙВЕРТИКАЛИ=3")));
    EXPECT_EQ(lines.at(20), QStringLiteral("*КВОВЕРШИНСТВОРКИ=0"));
    // No sides; twenty FP defaults, then FP3 of the item of sash 1 only.
    EXPECT_EQ(lines.at(21), QStringLiteral("*FP1=0"));
    // The 21 sash lines, 20 defaults and one line from the item make 42. The item's FP3 is
    // appended after the defaults and does not replace the *FP3=0 among them.
    EXPECT_EQ(lines.size(), 21 + 20 + 1);
    EXPECT_EQ(lines.last(), QStringLiteral("*FP3=7"));

    // The function appends to the slot, so without this clear the first line would still be that
    // of the earlier call.
    State.CalcRootVars[1].clear();
    s.W = 1181.5;
    Form4().AddLocalStvParams(1, 1);
    EXPECT_EQ(Lines().first(), QStringLiteral("*ШСТВОРКИ=1182"));
}

TEST_F(VariablesTest, BaseWindowSashLinesMatchTheHandWorkedOnes)
{
    // Sash 1 of the base window as the sash stage leaves it (the hand-worked
    // entry of base_window.expected.xml): sash contour 40..1160 x 40..1360,
    // outer contour 60..1140 x 60..1340 drawn from its top left, clockwise.
    TXMLItem outer;
    for (const auto &[x, y] : {std::pair{60.0, 1340.0}, {1140.0, 1340.0}, {1140.0, 60.0}, {60.0, 60.0}}) {
        TXMLItem *vertex = outer.New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(x);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(y);
    }
    // Orders the contour's sides for sash 1 before the sizes are set; the side lines compared
    // below depend on it.
    OrderContourSegments(1, -1, &outer, QStringLiteral("LI_1"), nullptr);
    // The sizes follow from the two contours: 1160 - 40 = 1120 and 1360 - 40 = 1320 for the sash,
    // 1140 - 60 = 1080 and 1340 - 60 = 1280 for the outer contour.
    SashRecord &s = RectSash(1, 1120, 1320, 1080, 1280);
    s.SashCode = 1;
    s.NOS = 1;
    AddSashVariables(1, 1);

    const FixtureFile expected(QStringLiteral("base_window.expected.xml"));
    TXMLItem *entry = expected.Root().NamedItem(QStringLiteral("STVORKI"))->NamedItem(QStringLiteral("1"));
    QStringList golden;
    // The entry also holds fields that are not variables; the variable lines begin at this name
    // and run to the entry's end.
    for (int i = entry->IndexOfName(QStringLiteral("ШСТВОРКИ")); i >= 0 && i < entry->SubItemCount(); ++i)
        golden << VariableLine(entry->SubItems(i)->Name(), entry->SubItems(i)->Text());
    // 23 lines for the sash, five side blocks of six lines and 30 FP lines, 83 in all. The size is
    // checked first so that a damaged expectation is not mistaken for a wrong result.
    ASSERT_EQ(golden.size(), 23 + 5 * 6 + 30);
    EXPECT_EQ(Lines(), golden);
}

// The base window's pane (CalcPanes R1 of base_window.expected.xml) and its
// top frame piece (Profiles R1 there), registered as element 1_1 with the
// frame's WR 60 and no further lengths.
TEST_F(VariablesTest, BaseWindowOpeningAndProfileLines)
{
    // Only the fields that the lines depend on are filled; the others keep their defaults and
    // account for the zeros in the expected text.
    TPaneSize &pane = State.CalcPanes[1];
    pane.w = 960;
    pane.h = 1160;
    pane.InSash = pane.u90 = pane.Convex = pane.IFStvOnBottomLine = pane.IFStvOnVertLine = true;
    pane.SType = 2;
    pane.SashCode = 1;
    pane.CS = 1;
    pane.PaneType = 1;
    pane.pw = 24;
    pane.qc = 1;
    pane.GlassW = 8;
    pane.panetypes_id = 1;
    QStringList opening;
    AddOpeningVariables(1, opening);
    // Joined into one text, so the order of the lines is compared together with their values.
    EXPECT_EQ(opening.join(QLatin1Char(' ')),
              QStringLiteral("*ШИРИНА=960 *ВЫСОТА=1160 *ДЛИНА=1160 *ВСТВОРКЕ=1 *КОДОТКРЫВАНИЯ=1 *ПАКЕТАРКА=0 "
                             "*ВСТВОРКЕСИМПОСТОМ=0 *РАЗБИТШПРОССОМ=0 *КВОТСОЕД=0 *КВОХСОЕД=0 "
                             "*КВОСЕКЦИЙШПРОССА=1 *ШПРОССАРКА=0 *НОМЕРШПРОССА=0 *ПРЯМОУГОЛЬНЫЙ=1 *ВЫПУКЛЫЙ=1 "
                             "*ДЛИНАШПРОССА=0 *ЕСТЬСТВОРКАНАУРОВНЕ=1 *ПАКЕТНАПОРОГЕ=0 "
                             "*ЕСТЬСТВОРКАПОВЕРТИКАЛИ=1 *ТИППРОЕМА=1 *ШИРИНАПАКЕТА=24 *ТОЛЩИНАПАКЕТА=24 "
                             "*КВОКАМЕР=1 *ТОЛЩИНАСТЕКОЛ=8"));
    State.CalcPanes.Clear();

    // The registry and the element properties go together: an element is registered in the first
    // and its widths are looked up by the same name in the second, so both start empty.
    State.CalcElements = ElementRegistry();
    State.ElementProps.Clear();
    // The piece runs along the top from 0, 1400 to 1200, 1400, and its cut length is 1216. The two
    // lengths differ, which keeps the axis length and the piece length apart in the expected
    // lines.
    RegisterCalcElement(QStringLiteral("1_1"), 1, 0, 1400, 1200, 1400, 0, 1, 0, 1216, {}, {}, 1, 0, false);
    // With 45 degrees at both ends this width is taken off the length twice: 1216 - 60 - 60 =
    // 1096, the inner length expected below.
    State.ElementProps.Root()->NamedItem(QStringLiteral("1_1"))->NamedItem(QStringLiteral("WR"))->SetAsFloat(60);
    const FixtureFile expected(QStringLiteral("base_window.expected.xml"));
    TXMLItem piece;
    // A copy, so that the change to Type below does not reach the tree of the expected file.
    piece.CopyFrom(expected.Root().NamedItem(QStringLiteral("Profiles"))->NamedItem(QStringLiteral("R1")));
    piece.NamedItem(QStringLiteral("Type"))->SetText(QStringLiteral("-")); // written quoted in the file
    // AddProfileVariables takes no slot argument and writes to the current one, so it has to be
    // set before the call and put back to -1 after it.
    State.CurrentSlot = 1;
    AddProfileVariables(&piece);
    State.CurrentSlot = -1;
    // The row has no joint, alignment or arc fields: those lines stay empty.
    // 1_1 runs right (2); X = L 1216 without LR, less |cot 45| x WR 60 at
    // each end; no W5S. NOR 1 names no construction yet; the article's own
    // parameters ГАБАРИТ 65 and ШТАПИК 0 close the list.
    EXPECT_EQ(Lines().join(QLatin1Char(' ')).toStdString(),
              QStringLiteral("*ДЛИНА=1216 *ДЛИНАПООСИ=1200 *УГОЛ1=45 *УГОЛ2=45 *ВЕРТИКАЛЬ=0 *ГОРИЗОНТАЛЬ=1 "
                             "*ПОДУГЛОМ=0 *ПРОФИЛЬАРКА=0 *РАДИУС=0 *ПРОФИЛЬВРАМЕ=1 *ТИПСОЕДИНЕНИЯ1= "
                             "*ТИПСОЕДИНЕНИЯ2= *СТВОРКАВОЗЛЕСОЕДИНЕНИЯ1= *СТВОРКАВОЗЛЕСОЕДИНЕНИЯ2= "
                             "*СОЕДИНЕНИЕАРКА1= *СОЕДИНЕНИЕАРКА2= *СТВОРКАНАПРОТИВСОЕДИНЕНИЯ1= "
                             "*СТВОРКАНАПРОТИВСОЕДИНЕНИЯ2= *ТИПУРАВНИВАНИЯ= *ТС1=1 *ТС2=1 *ШП1=0 *ШП2=0 "
                             "*ТИППРОФИЛЯ=2 *ГЛТИППРОФИЛЯ=0 *NV= *QV= *QI= *TQI= *TQIS= *ИМПОСТНАПОРОГЕ= "
                             "*ДЛИНА1=0 *ДЛИНА2=0 *СКЛЕЕНДО= *СКЛЕЕНПОСЛЕ= *РАЗБИТИМПОСТОМ=0 "
                             "*ПЕТЛИНАИМПОСТЕ= *РУЧКАНАИМПОСТЕ= *СТВОРКАНАИМПОСТЕ= *СКЛЕЕН= *ВНДЛИНА=1096 "
                             "*ДЛИНАСТ=1216 *ОТСТУПСТ1=0 *ОТСТУПСТ2=0 *ГАБАРИТ=65 *ШТАПИК=0")
                  .toStdString());
    State.CalcElements = ElementRegistry();
    State.ElementProps.Clear();
}

TEST_F(VariablesTest, SashLinesOfAShtulpPair)
{
    // The shtulp window's pair, filled by hand as the sash stage would.
    SashRecord &left = State.SashTable[1];
    // The values are chosen so that each line's source can be told: 600 and 1400 for the sash, 560
    // and 1360 for the rebate, 21.5 for the weight.
    left.W = 600;
    left.H = 1400;
    left.FW = 560;
    left.FH = 1360;
    left.OpeningType = 1;
    left.SashCode = 1;
    left.Shtulp = 1;
    // The partner's number is how the lines about the second sash find its record; both records
    // have to name each other.
    left.Partner = 2;
    left.NOS = 1;
    left.Weight = 21.5;
    left.VMin = left.VMax = 1400;
    left.HMin = left.HMax = 600;
    left.VMinDir = 3;
    left.VMaxDir = 1;
    // Three sides are filled, but five side blocks are written. Blocks 4 and 5 are expected as
    // zeros, so that formulas naming them still find a value.
    left.VertexCount = 3;
    // The first length, 600.4, is written as 600, which shows that side lengths are rounded too.
    left.SideLength = {600.4, 1400, 1520};
    left.SideDirection = {2, 3, 5};
    left.SideStartAngle = {270, 270, 245};
    left.SideEndAngle = {270, 245, 245};
    SashRecord &right = State.SashTable[2];
    // The right sash starts as a full copy, so only the fields set after it can tell the two
    // apart. Its code 2 and FW 570 have to appear in the second sash's lines of sash 1, where 1 or
    // 560 would mean that the sash had read itself.
    right = left;
    right.SashCode = 2;
    right.FW = 570;
    right.Partner = 1;
    right.NOS = 2;
    AddSashVariables(1, 1);
    const char *expected[] = {
        "*ШСТВОРКИ=600", "*ВСТВОРКИ=1400", "*ШСФ=560", "*ВСФ=1360", "*ТИПОТКРЫВАНИЯ=1", "*КОДОТКРЫВАНИЯ=1",
        "*ШТУЛЬП=1", "*СТВОРКАВСТВОРКЕ=0", "*ВЕССТВОРКИ=21.5", "*ИМПОСТВСТВОРКЕ=0", "*НОМЕРСТВОРКИ=1",
        "*КОДОТКРЫВАНИЯВТОРОЙСТВОРКИ=2", "*ШСФВТОРОЙСТВОРКИ=570", "*МЕНЬШАЯВЕРТИКАЛЬ=1400",
        "*БОЛЬШАЯВЕРТИКАЛЬ=1400", "*МЕНЬШАЯГОРИЗОНТАЛЬ=600", "*БОЛЬШАЯГОРИЗОНТАЛЬ=600", "*МЕНЬШАЯПОДУГЛОМ=0",
        "*БОЛЬШАЯПОДУГЛОМ=0", "*РАДИУССТВОРКИ=0",
        // crosswise, as catalogue formulas expect
        "*ТИПМЕНЬШЕЙВЕРТИКАЛИ=1", "*ТИПБОЛЬШЕЙВЕРТИКАЛИ=3", "*КВОВЕРШИНСТВОРКИ=3",
        "*1_ДЛИНА=600", "*1_РАДИУС=0", "*1_ТИП=2", "*1_УГОЛ1=270", "*1_УГОЛ2=270", "*1_ТИППРИМЫКАНИЯ=0",
        "*2_ДЛИНА=1400", "*2_РАДИУС=0", "*2_ТИП=3", "*2_УГОЛ1=270", "*2_УГОЛ2=245", "*2_ТИППРИМЫКАНИЯ=0",
        "*3_ДЛИНА=1520", "*3_РАДИУС=0", "*3_ТИП=5", "*3_УГОЛ1=245", "*3_УГОЛ2=245", "*3_ТИППРИМЫКАНИЯ=0",
        "*4_ДЛИНА=0", "*4_РАДИУС=0", "*4_ТИП=0", "*4_УГОЛ1=0", "*4_УГОЛ2=0", "*4_ТИППРИМЫКАНИЯ=0",
        "*5_ДЛИНА=0", "*5_РАДИУС=0", "*5_ТИП=0", "*5_УГОЛ1=0", "*5_УГОЛ2=0", "*5_ТИППРИМЫКАНИЯ=0"};
    QStringList golden;
    for (const char *line : expected)
        golden << QString::fromUtf8(line);
    const QStringList lines = Lines();
    // Compared by position and not just by presence, since the order of the lines is part of the
    // result. The 30 FP lines after them are checked by their number and the last one.
    EXPECT_EQ(lines.mid(0, golden.size()), golden);
    EXPECT_EQ(lines.size(), golden.size() + 30);
    EXPECT_EQ(lines.last(), QStringLiteral("*FP30=0"));

    // More than eleven sides is refused; what was filled stays.
    left.VertexCount = 12;
    EXPECT_THROW(AddSashVariables(1, 1), ERangeError);
    EXPECT_EQ(Lines().size(), golden.size() + 30);
}

// The shtulp pair against the hand-worked shtulp_pair.expected.xml: the
// construction as CalcProductConstrs leaves it for the raised model, both
// panes and sashes filled by hand as the glass and sash stages would (the
// side tables from the kernel's outer contours and the shtulp line), and the
// shtulp piece with its element, which brings its sash and construction.
TEST_F(VariablesTest, ShtulpPairLinesMatchTheHandWorkedOnes)
{
    const FixtureFile expected(QStringLiteral("shtulp_pair.expected.xml"));
    auto &golden = expected.Root();
    // Held for the whole test, because the state keeps only a plain pointer to the image.
    const auto image = Fixture.RaiseModel(QStringLiteral("shtulp_window"));
    State.ProductImage = image.get();
    // Reads the product image, so it has to come after the pointer is set. It fills ConstrTable,
    // from which the construction lines are then made.
    CalcProductConstrs();
    ASSERT_EQ(State.ConstrCount, 1);
    AddConstrVariables(1, 1);
    // Kept until the end, where the same 24 lines are expected again after the profile's own.
    const QStringList constr = GoldenLines(golden.NamedItem(QStringLiteral("CONSTR")));
    ASSERT_EQ(constr.size(), 24);
    EXPECT_EQ(Joined(Lines()), Joined(constr));

    for (const int k : {1, 2}) {
        TPaneSize &pane = State.CalcPanes[k];
        // Both panes have the same size; only the sash code differs, so a mix-up of the two shows
        // in the opening code.
        pane.w = 390;
        pane.h = 1160;
        pane.InSash = pane.u90 = pane.Convex = pane.IFStvOnBottomLine = pane.IFStvOnVertLine = true;
        pane.SType = 2;
        pane.SashCode = k;
        pane.CS = 1;
        pane.PaneType = 1;
        pane.pw = 24;
        pane.qc = 1;
        pane.GlassW = 8;
        pane.panetypes_id = 1;
        QStringList opening;
        AddOpeningVariables(k, opening);
        EXPECT_EQ(Joined(opening),
                  Joined(GoldenLines(golden.NamedItem(QStringLiteral("Openings"))->NamedItem(QString::number(k)))))
            << "pane " << k;
    }

    TXMLItem *outer = image->LevelItem(2)->NamedItem(QStringLiteral("FSashConturs"));
    // Must hold before the loop below asks for contours 0 and 1.
    ASSERT_EQ(outer->SubItemCount(), 2);
    State.SashCount = 2;
    QList<QStringList> sashLines;
    for (const int k : {1, 2}) {
        // Sashes are counted from 1 and the contours in the image from 0, hence k - 1. The lines
        // of level 1 are passed as well, as the pair shares the shtulp line.
        OrderContourSegments(k, -1, outer->SubItems(k - 1), QStringLiteral("LI_1"),
                             image->LevelItem(1)->NamedItem(QStringLiteral("Lines")));
        SashRecord &s = RectSash(k, 550, 1320, 510, 1280);
        // For this pair the code, the shtulp mark and the number all happen to equal k: 1 for the
        // first sash, 2 for the second.
        s.SashCode = s.Shtulp = s.NOS = k;
        // Gives 2 for sash 1 and 1 for sash 2, so the two records point at each other.
        s.Partner = 3 - k;
        s.NOR = 1;
    }
    // Each sash reads its partner's code and FW, so both are filled first.
    for (const int k : {1, 2}) {
        sashLines << GoldenLines(golden.NamedItem(QStringLiteral("STVORKI"))->NamedItem(QString::number(k)),
                                 QStringLiteral("ШСТВОРКИ"));
        ASSERT_EQ(sashLines.last().size(), 23 + 5 * 6 + 30);
        // Lines are appended, so without this the first comparison would still see the
        // construction's lines and the second those of sash 1.
        State.CalcRootVars[1].clear();
        AddSashVariables(1, k);
        EXPECT_EQ(Joined(Lines()), Joined(sashLines.last())) << "sash " << k;
    }

    // The shtulp element as the shtulp stage registers it.
    TXMLItem *element = golden.NamedItem(QStringLiteral("Elements"))->NamedItem(QStringLiteral("R1"));
    const QString name = element->NamedItem(QStringLiteral("Name"))->Text();
    // The upright stands at 600 and runs from 60 to 1340, between the two sashes. Its length of
    // 1312 is given separately and is not the distance of 1280 between the ends.
    RegisterCalcElement(name, 5, 600, 60, 600, 1340, 0, 1, 2, 1312, {}, {}, 1, 0, false);
    const int j = State.CalcElements.Names.indexOf(name);
    ASSERT_GE(j, 0);
    // Checks the direction and GPT that registration worked out before the profile lines are built
    // on them, so a difference is found where it arises.
    EXPECT_EQ(State.CalcElements.Directions.at(j), element->NamedItem(QStringLiteral("Code"))->Text());
    EXPECT_EQ(State.CalcElements.GPT.at(size_t(j)), element->NamedItem(QStringLiteral("GPT"))->AsInteger());
    TXMLItem *props = State.ElementProps.Root()->NamedItem(name);
    TXMLItem *handProps = golden.NamedItem(QStringLiteral("ElementProps"))->NamedItem(name);
    // Copies the hand-worked properties one by one into the registered element's entry; what
    // registration wrote under other names stays.
    for (int i = 0; i < handProps->SubItemCount(); ++i)
        props->NamedItem(handProps->SubItems(i)->Name())->SetText(handProps->SubItems(i)->Text());
    TXMLItem piece;
    piece.CopyFrom(golden.NamedItem(QStringLiteral("Profiles"))->NamedItem(QStringLiteral("R1")));
    piece.NamedItem(QStringLiteral("Type"))->SetText(Unquoted(piece.NamedItem(QStringLiteral("Type"))->Text()));
    // Emptied so that the slot shows only what the one call below adds: the piece's own lines,
    // then those of sash 1, then those of construction 1.
    State.CalcRootVars[1].clear();
    State.CurrentSlot = 1;
    AddProfileVariables(&piece);
    State.CurrentSlot = -1;
    EXPECT_EQ(Joined(Lines()),
              Joined(GoldenLines(golden.NamedItem(QStringLiteral("ProfileVariables"))) + sashLines.first() + constr));
}

TEST_F(VariablesTest, OpeningAndConstructionLines)
{
    TPaneSize &pane = State.CalcPanes[1];
    // A negative width gives a positive line: 561.6 is rounded to 562. The height of 1260.5 falls
    // to the even 1260.
    pane.w = -561.6;
    pane.h = 1260.5;
    pane.pw = 24;
    pane.qc = 1;
    pane.PaneType = 1;
    pane.u90 = true;
    pane.panetypes_id = 1;
    QStringList list;
    // Index -1 is accepted and adds nothing, whereas index 500, for which no pane was made, raises
    // the range error below. The lookup must therefore not lengthen the table as a write would.
    AddOpeningVariables(-1, list);
    EXPECT_TRUE(list.isEmpty());
    AddOpeningVariables(1, list);
    EXPECT_EQ(list.mid(0, 3), (QStringList{QStringLiteral("*ШИРИНА=562"), QStringLiteral("*ВЫСОТА=1260"),
                                           QStringLiteral("*ДЛИНА=1260")}));
    EXPECT_TRUE(list.contains(QStringLiteral("*ШИРИНАПАКЕТА=24")));
    EXPECT_TRUE(list.contains(QStringLiteral("*ТОЛЩИНАПАКЕТА=24")));
    EXPECT_EQ(list.size(), 24);
    EXPECT_THROW(AddOpeningVariables(500, list), ERangeError);
    State.CalcPanes.Clear();

    ConstrRecord &c = State.ConstrTable[1];
    c.W = 1200;
    c.H = 1400;
    // Given by hand as 1.2 x 1.4 and expected with its decimals, unlike the width and height,
    // which are written as whole numbers.
    c.Area = 1.68;
    c.Scheme = 1;
    c.IsRect = true;
    c.Sashes = 1;
    c.FrameBlanks = 4;
    AddConstrVariables(1, 1);
    // Checked by position, since the construction's 24 lines have a fixed order.
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines.at(0), QStringLiteral("*ШКОНСТРУКЦИИ=1200"));
    EXPECT_EQ(lines.at(4), QStringLiteral("*ПЛОЩАДЬКОНСТРУКЦИИ=1.68"));
    EXPECT_EQ(lines.at(6), QStringLiteral("*ПРЯМОУГОЛЬНАЯ=1"));
    EXPECT_EQ(lines.at(23), QStringLiteral("*КВОЗАГОТОВОКРАМ=4"));
    // ConstrTable ends at 100, so 101 is the first construction number past the end.
    EXPECT_THROW(AddConstrVariables(101, 1), ERangeError);
}

TEST_F(VariablesTest, ProfileLinesOfARegisteredElement)
{
    State.CalcElements = ElementRegistry();
    State.ElementProps.Clear();
    // An upright from 0, 0 to 0, 1400, which is why the vertical line is expected as 1 and the
    // horizontal one as 0.
    RegisterCalcElement(QStringLiteral("E1"), 3, 0, 0, 0, 1400, 0, 1, 2, 1400, {}, {}, 1, 0, false);
    TXMLItem *props = State.ElementProps.Root()->NamedItem(QStringLiteral("E1"));
    // When LR is given it is used as the inner length as it stands, 1330. The base window's piece
    // has none, and there the length is worked out from L and WR.
    props->NamedItem(QStringLiteral("LR"))->SetAsFloat(1330);
    props->NamedItem(QStringLiteral("WR"))->SetAsFloat(60);
    props->NamedItem(QStringLiteral("W5S"))->SetAsFloat(20);
    TXMLItem element;
    // IDSR names two elements but only E1 is registered, so the values expected below have to come
    // from E1.
    for (const auto &[name, value] : {std::pair{"L", "1400"}, {"A1", "90"}, {"A2", "90"}, {"TYPE", "|"},
                                      {"IDSR", "E1,E2"}})
        element.NamedItem(QString::fromUtf8(name))->SetText(QString::fromUtf8(value));
    State.CurrentSlot = 1;
    AddProfileVariables(&element);
    const QStringList lines = Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("*ВЕРТИКАЛЬ=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("*ГОРИЗОНТАЛЬ=0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("*ГЛТИППРОФИЛЯ=2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("*ВНДЛИНА=1330")));
    EXPECT_TRUE(lines.contains(QStringLiteral("*ДЛИНАСТ=1330")));

    // Without IDSR the defaults, the lengths from L.
    State.CalcRootVars[1].clear();
    // E1 is still registered, but the piece no longer names it. The inner length then falls back
    // to L, 1400, and the profile type to 0.
    element.NamedItem(QStringLiteral("IDSR"))->SetText(QString());
    AddProfileVariables(&element);
    EXPECT_TRUE(Lines().contains(QStringLiteral("*ВНДЛИНА=1400")));
    EXPECT_TRUE(Lines().contains(QStringLiteral("*ТИППРОФИЛЯ=0")));
    State.CurrentSlot = -1;
    State.CalcElements = ElementRegistry();
    State.ElementProps.Clear();
}

TEST_F(VariablesTest, ProductGlobals)
{
    State.ConstrCount = 1;
    ConstrRecord &c = State.ConstrTable[1];
    c.ConstrNo = c.NOR = 1;
    c.MarginCoef = 1;
    c.ShapeMargin = 1;
    c.HasTSash = true;
    // The array counts from 0 and the variables from 1, so element 1 is read back as PP2.
    c.GlobalPP[1] = 4;
    State.ColorSideA = 1;
    State.ColorChoice = 2;
    // The construction type supplies F = 3 through the table cache.
    Fixture.Document(QStringLiteral("TableCacheDoc"))
        .Root()
        ->NamedItem(QStringLiteral("ConstrTypes"))
        ->NamedItem(QStringLiteral("Окно"))
        ->NamedItem(QStringLiteral("F"))
        ->SetText(QStringLiteral("3"));
    DataSet &params = Fixture.Set(QStringLiteral("uparams"));
    AppendRecord(params, [&params] {
        params.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        params.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Double"));
        // Refers to F in lower case, so the formula needs both a lookup that ignores case and F
        // already set: 3 * 2 = 6. The result is stored under the upper-cased name DOUBLE.
        params.FieldByName(QStringLiteral("EXPR"))->SetAsString(QStringLiteral("[f]*2"));
    });
    // Argument 0 means the first construction, which is slot 1 of ConstrTable; -1 further down
    // means the whole product.
    SetProductParams(0);
    EXPECT_EQ(Global(QStringLiteral("F")), QStringLiteral("3"));
    EXPECT_EQ(Global(QStringLiteral("DOUBLE")), QStringLiteral("6"));
    EXPECT_EQ(Global(QStringLiteral("PP2")), QStringLiteral("4"));
    EXPECT_EQ(Global(QStringLiteral("ТСТВОРКА")), QStringLiteral("1"));
    EXPECT_EQ(Global(QStringLiteral("ЛАМИНАЦИЯ")), QStringLiteral("1/2"));
    EXPECT_EQ(Global(QStringLiteral("ЦЛВ")), QStringLiteral("0/1"));
    // With the choice equal to side A, both 1, the second part of each colour variable becomes 0:
    // ЦЛВ goes from 0/1 to 0/0 and ЛАМИНАЦИЯ from 1/2 to 1/0.
    State.ColorChoice = 1;
    SetProductParams(0);
    EXPECT_EQ(Global(QStringLiteral("ЦЛВ")), QStringLiteral("0/0"));
    // Two calls with a T-sash alone have given no message, so the two counted below come from the
    // two calls that follow.
    EXPECT_EQ(State.CalcMessageList.Root()->SubItemCount(), 0);

    // T- and plain sashes together are worth a message; so is a later call
    // without the T-sash the product has.
    c.HasPlainSash = true;
    SetProductParams(0);
    c.HasTSash = false;
    SetProductParams(0);
    TXMLItem *messages = State.CalcMessageList.Root();
    ASSERT_EQ(messages->SubItemCount(), 2);
    EXPECT_TRUE(messages->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text().contains(QStringLiteral("T и Z")));
    EXPECT_TRUE(messages->SubItems(1)->NamedItem(QStringLiteral("NAME"))->Text().contains(
        QStringLiteral("присутствует T створка")));
    EXPECT_EQ(Global(QStringLiteral("ЛАМИНАЦИЯ")), QStringLiteral("1/0"));
    c.HasTSash = true;
    c.HasPlainSash = false;

    // Two constructions asking PP2 3 and 4: the whole product keeps 4, one
    // construction its own.
    State.ConstrCount = 2;
    // Copied before PP2 of the first construction changes, so slot 2 keeps 4 while slot 1 goes to
    // 3. The order of these lines makes the two requests differ.
    State.ConstrTable[2] = c;
    State.ConstrTable[2].ConstrNo = State.ConstrTable[2].NOR = 2;
    c.GlobalPP[1] = 3;
    State.ShapeCoefCopy = 1.2;
    State.ConstrTable[2].ShapeMargin = 1.5;
    State.ConstrTable[2].MarginCoef = 1.1;
    SetProductParams(-1);
    EXPECT_EQ(Global(QStringLiteral("PP2")), QStringLiteral("4"));
    // For the whole product the greater values apply: 1.5 out of 1 and 1.5, and 1.1 out of 1 and
    // 1.1.
    EXPECT_EQ(State.ShapeCoef, 1.5);
    EXPECT_EQ(State.MarginCoef, 1.1);
    SetProductParams(0);
    // Back to the first construction's own ShapeMargin, so the product-wide 1.5 does not linger.
    EXPECT_EQ(State.ShapeCoef, 1);
    EXPECT_EQ(Global(QStringLiteral("PP2")), QStringLiteral("3"));
    // The fixture's destructor restores only slot 1 of this table, so the second record is put
    // back here.
    State.ConstrTable[2] = ConstrRecord();

    // An expression that does not evaluate names its parameter.
    params.Edit();
    params.FieldByName(QStringLiteral("EXPR"))->SetAsString(QStringLiteral("[F]*("));
    params.Post();
    try {
        SetProductParams(-1);
        ADD_FAILURE() << "no refusal";
    } catch (const EMathError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DOUBLE"))) << e.Message().toStdString();
    }
}

TEST_F(VariablesTest, ItemParameterScopes)
{
    // The first becomes a global with the value 0 even though no item in the table sets it. The
    // second is only a name that a global variable may not take, which is tried further down.
    AddCacheVar("GVars", "Ход", "Москитная сетка");
    AddCacheVar("PVars", "Отлив", "Отлив 200");
    // The scopes decide where a parameter goes: scope 1 becomes a global variable, 0 and 4 become
    // local lines of the item, and the one with scope 2 must not appear among those lines.
    AddItem({{QStringLiteral("NAME"), QStringLiteral("Ручка")}, {QStringLiteral("TIP"), 1},
             {QStringLiteral("GP2"), 5}},
            {{"Цвет", 1, "3"}, {"Длина", 0, "120"}, {"Шаг", 4, "7"}, {"Проем", 2, "1"}});
    // The same GP2 value as in the first item, so the two agree and no conflict arises until it is
    // changed to 6 at the end.
    AddItem({{QStringLiteral("NAME"), QStringLiteral("Петля")}, {QStringLiteral("TIP"), 1},
             {QStringLiteral("GP2"), 5}});
    CheckItemParamScopes();
    EXPECT_EQ(Global(QStringLiteral("ХОД")), QStringLiteral("0"));
    EXPECT_EQ(Global(QStringLiteral("GP2")), QStringLiteral("5"));
    EXPECT_EQ(Global(QStringLiteral("ЦВЕТ")), QStringLiteral("3"));

    // Local lines of the current item, upper-cased; none of another scope.
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    // AddLocalParamVariables reads the row the table stands on, so the first item has to be made
    // current.
    items.First();
    QStringList local;
    AddLocalParamVariables(local);
    EXPECT_EQ(local, (QStringList{QStringLiteral("*ДЛИНА=120"), QStringLiteral("*ШАГ=7")}));

    // Conflicts name the variable and the item; the lists keep what was filled.
    Form4().SetGlobalParam(QStringLiteral("шаг"), 1);
    // The global was set in lower case and still clashes with the item's parameter, so this check
    // ignores case as well.
    local.clear();
    QString message = Refusal([&local] { AddLocalParamVariables(local); });
    EXPECT_TRUE(message.contains(QStringLiteral("\"ШАГ\"")) && message.contains(QStringLiteral("\"Ручка\"")))
        << message.toStdString();
    // ДЛИНА comes before ШАГ in the item, so its line was already added when the conflict stopped
    // the call.
    EXPECT_EQ(local, QStringList{QStringLiteral("*ДЛИНА=120")});

    // Each conflict is tried on its own: the globals are dropped first so that the earlier one
    // cannot raise in its place.
    State.ResetAt(CalcResetPoint::GlobalVariables);
    Form4().SetGlobalParam(QStringLiteral("ОТЛИВ"), 1);
    message = Refusal([] { CheckItemParamScopes(); });
    EXPECT_TRUE(message.contains(QStringLiteral("\"ОТЛИВ\"")) && message.contains(QStringLiteral("Отлив 200")))
        << message.toStdString();

    State.ResetAt(CalcResetPoint::GlobalVariables);
    // The same name as the first entry but for its case, from another item; the message names the
    // item that came second.
    AddCacheVar("GVars", "ход", "Жалюзи");
    message = Refusal([] { CheckItemParamScopes(); });
    EXPECT_TRUE(message.contains(QStringLiteral("\"ХОД\"")) && message.contains(QStringLiteral("Жалюзи")))
        << message.toStdString();

    // Removes the two clashing entries, which would otherwise be reported before the GP2 conflict
    // is reached.
    CacheVars("GVars")->Clear();
    State.ResetAt(CalcResetPoint::GlobalVariables);
    items.Last();
    items.Edit();
    // Now 6 against the 5 of the first item: two different values for one global are refused.
    items.FieldByName(QStringLiteral("GP2"))->SetAsInteger(6);
    items.Post();
    message = Refusal([] { CheckItemParamScopes(); });
    EXPECT_TRUE(message.contains(QStringLiteral("\"GP2\""))) << message.toStdString();
}

// An item may give a point instead of a contour number. PAR1 is then 999 and PAR2 and PAR3 hold X
// and Y. The check replaces PAR1 by the number of the contour found there, counted from 1, and
// sets PAR2 to 0.
TEST_F(VariablesTest, ItemsPlacedByAPoint)
{
    const auto image = Fixture.RaiseModel(QStringLiteral("impost_window"));
    State.ProductImage = image.get();
    // The sash stands right of the impost at X 600, the fixed glass left.
    AddItem({{QStringLiteral("TIP"), 3}, {QStringLiteral("PAR1"), 999}, {QStringLiteral("PAR2"), 900},
             {QStringLiteral("PAR3"), 700}});
    AddItem({{QStringLiteral("TIP"), 4}, {QStringLiteral("PAR1"), 999}, {QStringLiteral("PAR2"), 300},
             {QStringLiteral("PAR3"), 700}});
    // X 5000 lies outside the window, so no contour is found and PAR1 becomes 0.
    AddItem({{QStringLiteral("TIP"), 4}, {QStringLiteral("PAR1"), 999}, {QStringLiteral("PAR2"), 5000},
             {QStringLiteral("PAR3"), 700}});
    CheckItemParamScopes();
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    QList<double> placed;
    for (items.First(); !items.Eof(); items.Next()) {
        placed << items.FieldByName(QStringLiteral("PAR1"))->AsFloat();
        EXPECT_EQ(items.FieldByName(QStringLiteral("PAR2"))->AsFloat(), 0);
    }
    TXMLItem *sashes = image->LevelItem(2)->NamedItem(QStringLiteral("Conturs"));
    TXMLItem *glass = image->LevelItem(6)->NamedItem(QStringLiteral("Conturs"));
    ASSERT_EQ(sashes->SubItemCount(), 2);
    ASSERT_EQ(glass->SubItemCount(), 2);
    // TIP 3 is looked up among the sash contours of level 2 and TIP 4 among those of level 6. The
    // search counts from 0, hence the 1 added.
    EXPECT_EQ(placed, (QList<double>{double(FindConturAtPoint(sashes, 900, 700) + 1),
                                     double(FindConturAtPoint(glass, 300, 700) + 1), 0}));
    // The expected values come from the same search, so both sides would agree on 0 if it found
    // nothing. These two checks rule that out.
    EXPECT_GT(placed[0], 0);
    EXPECT_GT(placed[1], 0);
}

TEST_F(VariablesTest, CopiedSlots)
{
    State.CalcRootVars[1] = QStringList{QStringLiteral("*A=1")};
    State.CalcRootQty[1] = 3;
    State.CalcRootReq[1].nor = 2;
    State.CalcRootVars[2] = QStringList{QStringLiteral("*B=2")};
    // Copies from the first slot to the second and replaces the target's lines instead of adding
    // to them: *B=2 is gone afterwards. The quantity and the requisites go along.
    Form4().CopyReq(1, 2);
    EXPECT_EQ(State.CalcRootVars[2], QStringList{QStringLiteral("*A=1")});
    EXPECT_EQ(State.CalcRootQty[2], 3);
    EXPECT_EQ(State.CalcRootReq[2].nor, 2);
    EXPECT_THROW(Form4().CopyReq(1, 2001), ERangeError);
    // The fixture clears only the lines of slot 1, so the second slot and both slots' quantities
    // and requisites are put back here for the tests that follow.
    State.CalcRootVars[2].clear();
    State.CalcRootQty[1] = State.CalcRootQty[2] = 0;
    State.CalcRootReq[1] = State.CalcRootReq[2] = ttipr();
}

} // namespace
