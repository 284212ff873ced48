// The product calculation end to end on the fixture's base window: its bill
// of materials against the one worked out by hand, what a repeated, refused
// or re-entered calculation leaves, the messages shown at the end, and the
// window units.

#include "calc_fixture.h"
#include "fixture_tables.h"

#include "calc/pipeline/calc_entry.h"
#include "calc/pipeline/calc_product.h"
#include "calc/state/calc_state.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString Unquoted(const QString &Text)
{
    return Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"'))
               ? Text.mid(1, Text.size() - 2)
               : Text;
}

// The fields of a material row the expected file names, as texts.
QString RowField(const matlist &Row, const QString &Name)
{
    const struct {
        const char *Name;
        QString Value;
    } fields[] = {
        {"prof", Row.prof},
        {"vh", Row.vh},
        {"pid", Row.pid},
        {"cid", Row.cid},
        {"ptypes", Row.ptypes},
        {"numconstrs", Row.numconstrs},
        {"pt", Row.pt},
        {"qty", QString::number(Row.qty)},
        {"znach", QString::number(Row.znach)},
        {"mat_type", QString::number(Row.mat_type)},
        {"prize", QString::number(Row.prize)},
        {"inprize", QString::number(Row.inprize)},
        {"a1", QString::number(Row.a1)},
        {"a2", QString::number(Row.a2)},
        {"nor", QString::number(Row.nor)},
        {"nos", QString::number(Row.nos)},
        {"nop", QString::number(Row.nop)},
        {"nok", QString::number(Row.nok)},
        {"redid", QString::number(Row.redid)},
        {"cost", QString::number(Row.qty * Row.znach / Row.mat_type * (1 + Row.recyclers / 100) * Row.prize)},
    };
    for (const auto &field : fields)
        if (Name == QLatin1String(field.Name))
            return field.Value;
    ADD_FAILURE() << "no row field " << Name.toStdString();
    return QString();
}

bool SameValue(const QString &Actual, const QString &Expected)
{
    bool numbers = false;
    const double expected = Expected.toDouble(&numbers);
    if (numbers && !Expected.isEmpty())
        return std::abs(Actual.toDouble() - expected) < 1e-6;
    return Actual == Expected;
}

// Every expected row (a set: the merging passes move rows) is one row of
// the list, matched by its object, direction and measure, with every named
// field as worked out.
void ExpectRows(const MaterialList &List, TXMLItem *Expected)
{
    QList<int> unmatched;
    for (int r = 0; r <= List.Last; ++r)
        unmatched << r;
    for (int i = 0; i < Expected->Count(); ++i) {
        TXMLItem *want = Expected->SubItems(i);
        if (!want->Name().startsWith(QLatin1Char('R')))
            continue;
        const auto value = [want](const char *Name) {
            return Unquoted(want->NamedItem(QString::fromLatin1(Name))->Text());
        };
        SCOPED_TRACE(QString(want->Name() + QLatin1Char(' ') + value("prof")).toStdString());
        int found = -1;
        for (const int r : unmatched) {
            const matlist &row = List.Rows[size_t(r)];
            if (row.prof == value("prof") && row.vh == value("vh") && SameValue(RowField(row, QStringLiteral("znach")), value("znach")))
                found = r;
        }
        if (found < 0) {
            QStringList rows;
            for (const int r : unmatched)
                rows << List.Rows[size_t(r)].prof + QLatin1Char(' ') + List.Rows[size_t(r)].vh + QLatin1Char(' ') +
                            RowField(List.Rows[size_t(r)], QStringLiteral("znach"));
            FAIL() << "no such row among " << rows.join(QStringLiteral("; ")).toStdString();
        }
        unmatched.removeOne(found);
        for (int k = 0; k < want->Count(); ++k) {
            const TXMLItem *item = want->SubItems(k);
            const QString actual = RowField(List.Rows[size_t(found)], item->Name());
            EXPECT_TRUE(SameValue(actual, Unquoted(item->Text())))
                << item->Name().toStdString() << ": " << actual.toStdString() << " expected "
                << item->Text().toStdString();
        }
    }
    EXPECT_TRUE(unmatched.isEmpty()) << "rows beyond the expected ones: " << unmatched.size();
}

class CalcProductTest : public ::testing::Test {
protected:
    CalcProductTest()
    {
        Run.Model = Fixture.RaiseModel(QStringLiteral("base_window"));
        Run.Designer.Model = Run.Model.get();
        State.Hooks.RecalRSPK = [this](arrayofmatlist &List, int Last) { Renumber(List, Last); };
        State.Hooks.ShowProgress = [this](const QString &) { Progress << -1; };
        State.Hooks.SetProgress = [this](int Position) { Progress << Position; };
        State.Hooks.HideProgress = [this] { Progress << -2; };
    }
    ~CalcProductTest() override { Flags().ServiceMode = false; }

    // What the main data module does with the rows of a graphic model: the
    // sash and frame numbers a row lacks, through the calculation document's
    // numbering maps.
    void Renumber(arrayofmatlist &List, int Last) const
    {
        TXMLItem *root = State.CalcXML.Root();
        const auto mapped = [root](const char *Map, int Key) {
            TXMLItem *map = root->NamedItem(QString::fromLatin1(Map));
            const int at = map->IndexOfName(QString::number(Key));
            return at < 0 ? 0 : map->SubItems(at)->AsInteger();
        };
        for (int i = 0; i <= Last; ++i) {
            matlist &row = List[size_t(i)];
            if (row.nop > 0 && row.nos == 0) {
                row.nos = mapped("NOPS", row.nop);
                if (row.nos == 0)
                    row.nor = mapped("NOPR", row.nop);
            }
            if (row.nos != 0 && row.nor == 0)
                row.nor = mapped(row.nos > 0 ? "NOSR" : "NOGR", row.nos);
        }
    }
    // The catalogue's window-unit object, measured by Formula.
    void AddWindowUnitObject(const QString &Formula)
    {
        Run.Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                          QStringLiteral("insert into goods (ID, MAT_NAME, MAT_EXPR, MAT_TYPE, GOODP_O5, ZGROUP) "
                                         "values (106, ?, ?, 1, 1, 0)"),
                          {QStringLiteral("ОконныеЕдиницы"), Formula});
        Run.RestartModule();
    }
    QStringList Messages() const
    {
        QStringList texts;
        TXMLItem *list = State.CalcMessageList.Root();
        for (int i = 0; i < list->Count(); ++i)
            texts << list->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
        return texts;
    }
    // What every path leaves behind: nothing shown, nothing held, nothing quiet.
    void ExpectCleanedUp()
    {
        EXPECT_EQ(Progress.value(0), -1);
        EXPECT_EQ(Progress.constLast(), -2);
        EXPECT_FALSE(Fixture.Environment().curkompl().ControlsDisabled());
        EXPECT_FALSE(State.VirtualConstruction);
        EXPECT_FALSE(Run.Model->Calc());
        EXPECT_FALSE(CalculationGuard::Running());
    }

    CalcFixture Fixture;
    FixtureCalculation Run{Fixture};
    CalcState &State = Calc();
    QList<int> Progress;
    QStringList &Shown = Run.Shown;
};

TEST_F(CalcProductTest, BaseWindowCalculatesToTheHandWorkedBill)
{
    CalcProduct();
    ASSERT_TRUE(State.CalcCurrent);
    ExpectCleanedUp();
    EXPECT_EQ(Progress.mid(1, 3), (QList<int>{0, 1, 5}));
    EXPECT_EQ(Progress.value(Progress.size() - 2), 100);

    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *expected = &file.Root();
    {
        SCOPED_TRACE("CalcSpisok");
        ExpectRows(State.CalcSpisok, expected->NamedItem(QStringLiteral("CalcSpisok")));
        for (int r = 0; r <= State.CalcSpisok.Last; ++r)
            EXPECT_EQ(State.CalcSpisok.Rows[size_t(r)].pos, QStringLiteral("K1")) << r;
    }
    {
        SCOPED_TRACE("KomPredList");
        ExpectRows(State.KomPredList, expected->NamedItem(QStringLiteral("KomPredList")));
    }

    // The pane, in the figures the document and the reports read.
    TXMLItem *pane = expected->NamedItem(QStringLiteral("CalcPanes"))->SubItems(0);
    const TPaneSize &calculated = State.CalcPanes[1];
    EXPECT_EQ(State.PaneCount, 1);
    EXPECT_EQ(calculated.name, pane->NamedItem(QStringLiteral("name"))->Text());
    const std::pair<const char *, double> figures[] = {
        {"w", calculated.w},   {"h", calculated.h},   {"xl", calculated.xl},   {"yl", calculated.yl},
        {"xr", calculated.xr}, {"yr", calculated.yr}, {"nor", double(calculated.nor)},
        {"nos", double(calculated.nos)}, {"GlassW", double(calculated.GlassW)},
    };
    for (const auto &[name, value] : figures)
        EXPECT_DOUBLE_EQ(value, pane->NamedItem(QString::fromLatin1(name))->AsFloat()) << name;

    // The sash entry, with its fitting options now written.
    TXMLItem *sash = expected->NamedItem(QStringLiteral("STVORKI"))->SubItems(0);
    TXMLItem *entry = State.CalcXML.Root()->NamedItem(QStringLiteral("STVORKI"))->NamedItem(sash->Name());
    for (int i = 0; i < sash->Count(); ++i) {
        const QString name = sash->SubItems(i)->Name();
        // The document drops its leaves of 0 once it is complete.
        EXPECT_TRUE(SameValue(entry->NamedItem(name)->Text(), Unquoted(sash->SubItems(i)->Text())))
            << name.toStdString();
    }

    for (const char *map : {"NOPR", "NOPS", "NOSR", "NOGR", "NOGS"}) {
        TXMLItem *want = expected->NamedItem(QString::fromLatin1(map));
        TXMLItem *got = State.CalcXML.Root()->NamedItem(QString::fromLatin1(map));
        ASSERT_EQ(got->Count(), want->Count()) << map;
        for (int i = 0; i < want->Count(); ++i)
            EXPECT_EQ(got->NamedItem(want->SubItems(i)->Name())->Text(), want->SubItems(i)->Text()) << map;
    }

    // The stored sections and the report data sets follow the lists.
    TXMLItem *root = State.CalcXML.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("CALCU"))->Count(), State.CalcSpisok.Last + 1);
    EXPECT_EQ(root->NamedItem(QStringLiteral("Panes"))->Count(), 1);
    EXPECT_FALSE(root->NamedItem(QStringLiteral("ManData"))->Text().isEmpty());
    EXPECT_EQ(root->NamedItem(QStringLiteral("Count"))->AsInteger(), 1);
    EXPECT_EQ(root->NamedItem(QStringLiteral("CountQ"))->AsInteger(), 1);
    EXPECT_EQ(GlobalParamValue(QStringLiteral("КВОТСОЕДИВИЗДЕЛИИ")), QStringLiteral("0"));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('|')).toStdString();
}

// A row of price category 0 is priced with the model margin of the
// designer's mode (7, the graphic editor) and the user's margin and purchase
// discount of price group 1.
TEST_F(CalcProductTest, RowsTakeTheDesignersModelMarginAndTheUsersGroupMargins)
{
    CalcProduct();
    ASSERT_TRUE(State.CalcCurrent);
    const MaterialList plain = State.CalcSpisok;
    DMr->Pricing.ModelMargins[7] = 2;
    State.BaseGroupMargins[1] = 10;
    State.GroupPurchaseDiscounts[1] = 20;
    State.CalcCurrent = false;
    CalcProduct();
    ASSERT_TRUE(State.CalcCurrent);
    EXPECT_EQ(DMr->Pricing.ModelTip, 7);
    ASSERT_EQ(State.CalcSpisok.Last, plain.Last);
    int priced = 0;
    for (int r = 0; r <= plain.Last; ++r) {
        const matlist &before = plain.Rows[size_t(r)];
        const matlist &after = State.CalcSpisok.Rows[size_t(r)];
        ASSERT_EQ(after.prof, before.prof) << r;
        if (before.redid % 100 != 0)
            continue;
        priced += before.prize > 0;
        EXPECT_DOUBLE_EQ(after.prize, before.prize * 2 * 1.1) << r;
        EXPECT_DOUBLE_EQ(after.inprize, before.prize * 2 * 0.8) << r;
    }
    EXPECT_GT(priced, 0);
}

// A laminated product's coloured rows carry the colour's code with its side
// and the colour's name as the panel shows it.
TEST_F(CalcProductTest, ColouredRowsOfALaminatedProductCarryTheColoursName)
{
    Fixture.LoadPanelVariant(QStringLiteral("panel_laminated.xml"));
    Run.Databases.Execute(QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("update goods set OptCT = 1"));
    Run.RestartModule();
    CalcProduct();
    ASSERT_TRUE(State.CalcCurrent);
    int coloured = 0;
    for (int r = 0; r <= State.CalcSpisok.Last; ++r) {
        const matlist &row = State.CalcSpisok.Rows[size_t(r)];
        if (row.color_art.isEmpty())
            continue;
        ++coloured;
        EXPECT_TRUE(row.color_art.startsWith(QStringLiteral("5"))) << row.prof.toStdString();
        EXPECT_EQ(row.color_name, QStringLiteral("Золотой дуб")) << row.prof.toStdString();
    }
    EXPECT_GT(coloured, 0);
}

// A second entry without a change in between does nothing at all; after a
// change (CalcCurrent cleared) it calculates again. Through the entry itself.
TEST_F(CalcProductTest, ASecondEntryWithoutChangeDoesNothing)
{
    Form4().FormActivate();
    const int applied = Fixture.Panel().ApplyCount;
    const int rows = State.CalcSpisok.Last;
    State.CalcXML.Root()->NamedItem(QStringLiteral("Marker"))->SetText(QStringLiteral("kept"));
    Progress.clear();
    Form4().FormActivate();
    EXPECT_EQ(Fixture.Panel().ApplyCount, applied);
    EXPECT_EQ(State.CalcSpisok.Last, rows);
    EXPECT_EQ(State.CalcXML.Root()->NamedItem(QStringLiteral("Marker"))->Text(), QStringLiteral("kept"));
    EXPECT_TRUE(Progress.isEmpty());

    State.CalcCurrent = false;
    Form4().FormActivate();
    EXPECT_EQ(Fixture.Panel().ApplyCount, applied + 1);
    EXPECT_EQ(State.CalcXML.Root()->IndexOfName(QStringLiteral("Marker")), -1);
    EXPECT_EQ(State.CalcSpisok.Last, rows);
}

// A laminated colour without a side is refused before any stage; the
// refusal cleans up and leaves the product to be calculated again.
TEST_F(CalcProductTest, ARefusalCleansUpAndTheNextEntryCalculates)
{
    CalcPanelState &panel = Fixture.Panel().State();
    panel.ColorChoice = 2;
    panel.ColorSideA = 0;
    panel.CheckBoxVirtual = true;
    try {
        CalcProduct();
        ADD_FAILURE() << "the lamination without a side was calculated";
    } catch (const Exception &e) {
        EXPECT_EQ(e.RawMessage(), QStringLiteral("{Необходимо выбрать тип ламинации}!"));
    }
    EXPECT_EQ(Fixture.Panel().ApplyCount, 0);
    EXPECT_EQ(State.CalcXML.Root()->IndexOfName(QStringLiteral("Params")), -1);
    EXPECT_FALSE(State.CalcCurrent);
    ExpectCleanedUp();

    panel.ColorSideA = 1;
    panel.CheckBoxVirtual = false;
    Progress.clear();
    CalcProduct();
    EXPECT_TRUE(State.CalcCurrent);
    EXPECT_FALSE(State.CalcSpisok.IsEmpty());
    ExpectCleanedUp();
}

TEST_F(CalcProductTest, WithoutTheCalculationModuleNothingIsCalculated)
{
    DMr = nullptr;
    EXPECT_THROW(CalcProduct(), EDatabaseError);
    EXPECT_FALSE(State.CalcCurrent);
    EXPECT_FALSE(CalculationGuard::Running());
    EXPECT_FALSE(Fixture.Environment().curkompl().ControlsDisabled());
    Run.RestartModule();
    CalcProduct();
    EXPECT_TRUE(State.CalcCurrent);
}

// A failure after the results were marked current (here the message box at
// the end) leaves CalcCurrent clear, so the next entry calculates.
TEST_F(CalcProductTest, ALateFailureLeavesTheResultsOutOfDate)
{
    Fixture.Panel().State().NonRectSashWarning = QStringLiteral("{Внимание}!");
    SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) -> int {
        throw Exception(QStringLiteral("closed"));
    });
    EXPECT_THROW(CalcProduct(), Exception);
    EXPECT_FALSE(State.CalcCurrent);
    ExpectCleanedUp();
    State.ShowCalcWarnings = false;
    CalcProduct();
    State.ShowCalcWarnings = true;
    EXPECT_TRUE(State.CalcCurrent);
}

// Equal messages are shown once, sorted, in one box; the order server
// (service mode) gets no discount message.
TEST_F(CalcProductTest, MessagesShownOnceAndNoDiscountMessageInServiceMode)
{
    Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root()->NamedItem(QStringLiteral("ControlMaxR"))->SetAsBoolean(true);
    CalcPanelState &panel = Fixture.Panel().State();
    panel.RR[1] = QStringLiteral("50");
    panel.OverlayColorIndex = 1;
    panel.OverlayColorName = QStringLiteral("Золото");
    const QString overlay = QStringLiteral("Внимание! В конструкции установлены цвета накладок: Золото!");
    panel.NonRectSashWarning = overlay;

    for (const bool service : {false, true}) {
        SCOPED_TRACE(service);
        Flags().ServiceMode = service;
        State.CalcCurrent = false;
        Shown.clear();
        CalcProduct();
        ASSERT_EQ(Shown.size(), 1);
        const QStringList parts = Shown.first().split(QStringLiteral(" * "));
        EXPECT_EQ(parts.count(overlay), 1);
        EXPECT_EQ(parts.size(), service ? 1 : 2);
        EXPECT_EQ(Messages(), parts);
    }

    // Callers that collect the messages themselves see no box.
    State.ShowCalcWarnings = false;
    State.CalcCurrent = false;
    Shown.clear();
    CalcProduct();
    State.ShowCalcWarnings = true;
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_FALSE(Messages().isEmpty());
}

TEST_F(CalcProductTest, CrossJointsAreCountedOncePerJoint)
{
    for (const auto &[joints, text] : {std::pair{3, "1"}, std::pair{4, "2"}, std::pair{1, "0"}}) {
        State.XJointCount = joints;
        State.TJointCount = 2;
        StoreJointCounts();
        EXPECT_EQ(GlobalParamValue(QStringLiteral("КВОХСОЕДИВИЗДЕЛИИ")), QString::fromLatin1(text)) << joints;
        EXPECT_EQ(GlobalParamValue(QStringLiteral("КВОТСОЕДИВИЗДЕЛИИ")), QStringLiteral("2"));
    }
}

// The window units are counted beside the bill: a count that fails leaves
// -1 with a message naming the position, never a part of the sum, and the
// calculation completes.
TEST_F(CalcProductTest, WindowUnitsFailingLeaveMinusOneAndAMessage)
{
    AddWindowUnitObject(QStringLiteral("2"));
    CalcProduct();
    EXPECT_DOUBLE_EQ(State.WindowUnitCount, 2.0);

    Run.Databases.Execute(QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("update goods set MAT_EXPR = ? where ID = 106"),
                      {QStringLiteral("2*(")});
    Run.RestartModule();
    State.CalcCurrent = false;
    Shown.clear();
    CalcProduct();
    EXPECT_TRUE(State.CalcCurrent);
    EXPECT_DOUBLE_EQ(State.WindowUnitCount, -1.0);
    EXPECT_TRUE(State.WindowUnitList.IsEmpty());
    // The walk reports what failed; the count says which position lost it.
    const QString position = Fixture.Environment().constructions().FieldByName(QStringLiteral("POS"))->AsString();
    const QStringList named = Messages().filter(QStringLiteral("Оконные единицы не рассчитаны"));
    ASSERT_EQ(named.size(), 1) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(named.first().contains(QLatin1Char(' ') + position + QStringLiteral(": ")));
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_FALSE(State.CalcSpisok.IsEmpty());
}

// A hook of the calculation that enters it again is refused; the running
// calculation goes on to its end.
TEST_F(CalcProductTest, AReEntrantEntryIsRefused)
{
    QStringList refusals;
    State.Hooks.SetProgress = [&refusals](int Position) {
        if (Position != 50)
            return;
        try {
            Form4().FormActivate();
        } catch (const Exception &e) {
            refusals << e.RawMessage();
        }
    };
    CalcProduct();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("{Расчет изделия уже выполняется}")));
    EXPECT_TRUE(State.CalcCurrent);
    EXPECT_FALSE(CalculationGuard::Running());
}

} // namespace
