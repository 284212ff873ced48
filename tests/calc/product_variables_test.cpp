// The product's global variables, the Params item of the calculation
// document, and the root objects of each walk on the fixture's base window,
// walked on the embedded catalogue with the fixture's optional root objects.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/product/product_constrs.h"
#include "calc/product/product_variables.h"
#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Computes a product's global variables from the shared calculation state and reads them back by
// name. The constructor binds the panel and environment, copies the colours from the panel and
// raises the base window, so the constructions exist before SetProductVariables is called. Tests
// then alter State, the panel, the settings or the model and call it again. RootWalksTest builds
// on this with a catalogue and follows the root objects into their material lists.
class ProductVariablesTest : public ::testing::Test {
protected:
    ProductVariablesTest()
    {
        State.Reset();
        State.ResetAt(CalcResetPoint::GlobalVariables);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        // Quantity and shape coefficient start at 1, the neutral value for a factor.
        State.ProductQty = 1;
        State.ShapeCoef = 1;
        // An empty handler takes the warnings raised during a calculation; the destructor removes
        // it again.
        State.Hooks.AddCalcWarning = [](const QString &) {};
        TakeColours();
        Model("base_window");
    }
    ~ProductVariablesTest() override
    {
        State.Hooks.AddCalcWarning = nullptr;
        State.ResetAt(CalcResetPoint::GlobalVariables);
        // Root slots 0 to 3 are emptied by hand, variables and request alike, so a later test
        // cannot read a slot that its own walk did not fill.
        for (int k = 0; k <= 3; ++k) {
            State.CalcRootVars[k].clear();
            State.CalcRootReq[k] = ttipr();
        }
        State.CalcRootNames.clear();
        State.CurrentSlot = -1;
        State.ConstrTable[1] = ConstrRecord();
        State.CalcPanes.Clear();
        State.LineModel.SetCConturS(0);
        State.ProfileRowsDoc.Clear();
        State.CalcXML.Clear();
        State.ProductImage = nullptr;
        State.ShapeCoef = 1;
        State.ColorChoice = State.ColorSideA = State.ColorSideB = State.ColorCode = 0;
        State.CV = State.CN = State.ColorMass = 0;
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    // The colour refresh's values, as the calculation takes them from the panel.
    void TakeColours()
    {
        // Copied once, in the constructor. A test that wants other colours writes them into State
        // afterwards; changing the panel alone would have no effect here.
        const CalcPanelState &panel = Fixture.Panel().State();
        State.ColorChoice = panel.ColorChoice;
        State.ColorSideA = panel.ColorSideA;
        State.ColorSideB = panel.ColorSideB;
        State.ColorMass = panel.ColorMass;
        State.CV = panel.CV;
        State.CN = panel.CN;
        State.ColorCode = panel.ColorCode;
    }
    void Model(const char *Name)
    {
        // Replaces the base window when a test asks for another model. The constructions are
        // recalculated at once, but the global variables keep their old values until
        // SetProductVariables runs.
        FImage = Fixture.RaiseModel(QString::fromUtf8(Name));
        State.ProductImage = FImage.get();
        CalcProductConstrs();
    }
    QString Global(const QString &Name) const
    {
        // Names and values are parallel lists joined by index, and the first match counts. A
        // missing name gives "(none)", so it can be told apart from a variable that exists with an
        // empty value.
        const int at = State.GlobalVarNames.indexOf(Name);
        return at < 0 ? QStringLiteral("(none)") : State.GlobalVarValues.at(at);
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
    std::unique_ptr<TZkImage> FImage;
};

TEST_F(ProductVariablesTest, TheProductsValuesInTheirOrder)
{
    SetProductVariables();
    const QStringList &names = State.GlobalVarNames;
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("PSID"), QStringLiteral("СВАРКА"), QStringLiteral("FSID"),
                                            QStringLiteral("НОМЕРИЗДЕЛИЯ")}));
    EXPECT_EQ(names.last(), QStringLiteral("R9"));
    // One construction of 1200 x 1400: its sizes, then "0" up to the third.
    const int first = int(names.indexOf(QStringLiteral("GH1")));
    // The index is asserted because both slices below start from it.
    ASSERT_GE(first, 0);
    const QStringList sizes = {"GH1", "ВЫСОТА1", "GW1", "ШИРИНА1", "GH2", "ВЫСОТА2",
                               "GW2", "ШИРИНА2", "GH3", "ВЫСОТА3", "GW3", "ШИРИНА3"};
    // A size comes under two names in a row, the height before the width, which is why 1400 and
    // 1200 each appear twice. The list is padded with zeros to three constructions and no further,
    // so GH4 must not exist.
    EXPECT_EQ(names.mid(first, sizes.size()), sizes);
    EXPECT_EQ(State.GlobalVarValues.mid(first, sizes.size()),
              (QStringList{"1400", "1400", "1200", "1200", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_FALSE(names.contains(QStringLiteral("GH4")));

    const struct {
        const char *Name;
        const char *Value;
    } cases[] = {{"PSID", "1"},   {"СВАРКА", "3"},  {"НОМЕРИЗДЕЛИЯ", "1"}, {"C", "1"},          {"CT", "0/0"},
                 {"M", "1"},      {"F", "0"},       {"QTY", "1"},          {"QTYC", "1"},       {"MT", "7"},
                 {"UT", "0"},     {"ФР", "0"},      {"АРКА", "0"},         {"НЕСТАНДАРТ", "0"}, {"GP20", "0"},
                 {"ОПЦИЯ5", "0"}, {"DMV", "0"},     {"ДЕКОРПОУМОЛЧАНИЮ", "0"},
                 {"ШИРИНАПАКЕТАПОУМОЛЧАНИЮ", "24"}, {"КВОКАМЕРПОУМОЛЧАНИЮ", "1"}};
    // Several names are Cyrillic, so they are decoded as UTF-8; QLatin1String would turn them into
    // different text and the lookup would fail.
    for (const auto &c : cases)
        EXPECT_EQ(Global(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Value)) << c.Name;
    EXPECT_EQ(State.ShapeCoef, 1.0);
    EXPECT_FALSE(State.ProductNoPane);
}

TEST_F(ProductVariablesTest, LaminatedSidesAndColourCode)
{
    // Left of the slash stands ColorSideA and right of it ColorSideB. A side value of 1 sets its
    // half of ЦЛН, and 2 sets its half of ЦЛВ: A = 1 with B = 2 gives ЦЛН 1/0 and ЦЛВ 0/1. ЦВЕТ is
    // the colour code, or 1 when a laminated product has none, or 0 without lamination.
    const struct {
        int Choice, A, B, Code;
        const char *Outside, *Inside, *Colour;
    } cases[] = {
        {1, 0, 0, 0, "0/0", "0/0", "0"}, // no lamination
        {3, 1, 1, 5, "0/0", "1/1", "5"}, // outside only
        {2, 2, 2, 0, "1/1", "0/0", "1"}, // inside, a colour without a code counts 1
        {2, 1, 2, 0, "0/1", "1/0", "1"},
    };
    for (const auto &c : cases) {
        State.ColorChoice = c.Choice;
        State.ColorSideA = c.A;
        State.ColorSideB = c.B;
        State.ColorCode = c.Code;
        // Called again for each case with no reset between. Global returns the first match, so the
        // values can be right only if each call starts the lists afresh.
        SetProductVariables();
        EXPECT_EQ(Global(QStringLiteral("ЦЛВ")), QLatin1String(c.Outside)) << c.Choice << c.A << c.B;
        EXPECT_EQ(Global(QStringLiteral("ЦЛН")), QLatin1String(c.Inside)) << c.Choice << c.A << c.B;
        EXPECT_EQ(Global(QStringLiteral("ЦВЕТ")), QLatin1String(c.Colour)) << c.Choice << c.A << c.B;
        // Both names must carry the same pair whatever the colours are.
        EXPECT_EQ(Global(QStringLiteral("ЛАМИНАЦИЯ")), Global(QStringLiteral("CT")));
    }
}

TEST_F(ProductVariablesTest, InstallationBoxesByTheWayOfWork)
{
    CalcPanelState &panel = Fixture.Panel().State();
    TXMLItem *mounting = Fixture.Document(QStringLiteral("UserConfigDoc")).Root()->NamedItem(QStringLiteral("UserMont"));
    // While Enable is on, DistinctWork decides whether the two kinds of work are chosen apart;
    // otherwise flag 3 of the settings does. The second and fourth cases set the two against each
    // other to show which one counts.
    const struct {
        bool Enable, Distinct, Setting;
        const char *MV, *DMV;
    } cases[] = {
        {false, false, false, "1", "0"}, // together: the joint box
        {true, true, false, "0", "1"},   // apart by the user's configuration
        {false, true, true, "0", "1"},   // apart by the setting
        {true, false, true, "1", "0"},   // the user's configuration wins
    };
    // The boxes are set to differ so that the result tells which was read. Together, МОНТАЖ
    // follows MountingBox and gives 1 while ДЕМОНТАЖ is 0; apart, МОНТАЖ follows MountingOnlyBox
    // and gives 0, and ДЕМОНТАЖ follows DemountingBox and gives 1.
    panel.MountingBox = true;
    panel.MountingOnlyBox = false;
    panel.DemountingBox = true;
    for (const auto &c : cases) {
        mounting->NamedItem(QStringLiteral("Enable"))->SetAsBoolean(c.Enable);
        mounting->NamedItem(QStringLiteral("DistinctWork"))->SetAsBoolean(c.Distinct);
        Fixture.Settings().Set(QStringLiteral("Flag"), 3, c.Setting);
        SetProductVariables();
        EXPECT_EQ(Global(QStringLiteral("МОНТАЖ")), QLatin1String(c.MV)) << c.Enable << c.Distinct << c.Setting;
        EXPECT_EQ(Global(QStringLiteral("ДЕМОНТАЖ")), QLatin1String(c.DMV)) << c.Enable << c.Distinct << c.Setting;
        EXPECT_EQ(Global(QStringLiteral("MV")), QLatin1String(c.MV));
    }
}

TEST_F(ProductVariablesTest, AnArchedPaneRaisesTheShapeCoefficient)
{
    // Kind 3 is the balcony door's margin, kind 4 the arch's.
    Fixture.Settings().Set(QStringLiteral("ModelCoefficient"), 3, 1.9);
    Fixture.Settings().Set(QStringLiteral("ModelCoefficient"), 4, 1.4);
    // The arched model takes the place of the constructor's base window. Kind 3 is given the
    // larger 1.9, so a result of 1.4 shows that the door's margin was not applied along with the
    // arch's.
    Model("arch_window");
    SetProductVariables();
    EXPECT_EQ(Global(QStringLiteral("АРКА")), QStringLiteral("1"));
    EXPECT_EQ(Global(QStringLiteral("IR")), QStringLiteral("1"));
    EXPECT_EQ(Global(QStringLiteral("НЕСТАНДАРТ")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(State.ShapeCoef, 1.4);
}

TEST_F(ProductVariablesTest, ParamsReadBothSidesOfAPair)
{
    // SetProductVariables is not called here: the constructor left the lists empty, so these three
    // are the whole set and the count below can be exact.
    AppendGlobalVariable(QStringLiteral("CT"), QStringLiteral("2/1"));
    AppendGlobalVariable(QStringLiteral("PSID"), QStringLiteral("12"));
    AppendGlobalVariable(QStringLiteral("ZS"), QStringLiteral("1.68"));
    // NamedItem creates a child that does not exist yet, so this plants a leftover from an earlier
    // calculation. The count of 3 afterwards shows that storing empties Params first.
    State.CalcXML.Root()->NamedItem(QStringLiteral("Params"))->NamedItem(QStringLiteral("OLD"));
    StoreParamsInCalcXML();
    TXMLItem *params = State.CalcXML.Root()->NamedItem(QStringLiteral("Params"));
    ASSERT_EQ(params->SubItemCount(), 3);
    // A pair is split at the slash, so 2/1 gives Value 2 and ValueI 1. Text without a slash goes
    // into both, as 12 and 1.68 do.
    const struct {
        const char *Name;
        double Value, ValueI;
    } cases[] = {{"CT", 2, 1}, {"PSID", 12, 12}, {"ZS", 1.68, 1.68}};
    for (const auto &c : cases) {
        TXMLItem *child = params->NamedItem(QLatin1String(c.Name));
        EXPECT_DOUBLE_EQ(child->NamedItem(QStringLiteral("Value"))->AsFloat(), c.Value) << c.Name;
        EXPECT_DOUBLE_EQ(child->NamedItem(QStringLiteral("ValueI"))->AsFloat(), c.ValueI) << c.Name;
    }

    // Values have to be numbers; text that does not convert stops the storing with an exception.
    AppendGlobalVariable(QStringLiteral("R1"), QStringLiteral("abc"));
    EXPECT_THROW(StoreParamsInCalcXML(), EConvertError);
}

// The walks on the embedded catalogue, with the optional root objects.
class RootWalksTest : public ProductVariablesTest {
protected:
    // The base constructor has already raised the model when this body starts. The extra goods go
    // into the database before the module and TDMr are made over it, and the global variables come
    // last, so the walks find both ready.
    RootWalksTest()
    {
        const FixtureFile roots(QStringLiteral("catalogue_roots.xml"));
        TXMLItem *goods = roots.Table(QStringLiteral("goods"));
        for (int i = 0; i < goods->SubItemCount(); ++i) {
            TXMLItem *row = goods->SubItems(i);
            // Three question marks take the row's ID, name and expression in that order; the
            // remaining columns are the same for all the rows.
            Databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                              QStringLiteral("insert into goods (ID, MAT_NAME, MAT_EXPR, MAT_TYPE, GOODP_O5, ZGROUP) "
                                             "values (?, ?, ?, 1, 1, 0)"),
                              {row->NamedItem(QStringLiteral("ID"))->AsInteger(),
                               row->NamedItem(QStringLiteral("Mat_name"))->Text(),
                               row->NamedItem(QStringLiteral("Mat_expr"))->Text()});
        }
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        // DMr is a global bare pointer, while FDmr owns the object.
        DMr = FDmr.get();
        SetProductVariables();
    }
    // Runs before the members are destroyed and before the base destructor, so the global pointer
    // is cleared while the object still exists. The two lists reset here are not touched by name
    // in the base class.
    ~RootWalksTest() override
    {
        DMr = nullptr;
        for (MaterialList *list : {&State.PaneSizeConstrList, &State.WindowUnitList})
            list->Reset();
    }
    // The objects of the rows of List after row First.
    static QStringList Objects(const MaterialList &List, int First = -1)
    {
        QStringList names;
        // Last is the index of the final row, not a count, so the loop includes it. Walks append
        // to their list: a test notes Last beforehand and passes it as First to see just the new
        // rows, while the default -1 starts at row 0.
        for (int r = First + 1; r <= List.Last; ++r)
            names << List.Rows[size_t(r)].prof;
        return names;
    }

    // TDMr refers to the module and the module comes from the databases, so the declaration order
    // matters: destruction runs backwards and takes the user down before what it uses.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
};

TEST_F(RootWalksTest, EveryWalkReachesItsList)
{
    WalkMarginObjects();
    EXPECT_EQ(Objects(State.ProductList), QStringList{QStringLiteral("Наценки")});
    EXPECT_DOUBLE_EQ(State.ConstrTable[1].MarginCoef, 1.1);

    // The flag is written to the current constrtypes record and posted before the pane-size walk
    // starts.
    DataSet &types = Fixture.Set(QStringLiteral("constrtypes"));
    types.Edit();
    types.FieldByName(QStringLiteral("ChangePaneSizes"))->SetAsInteger(1);
    types.Post();
    WalkPaneSizeObjects();
    // One construction yields two objects, the one prefixed SYS60_ first and the plain one second.
    // They occupy root slots 0 and 1.
    EXPECT_EQ(Objects(State.PaneSizeConstrList),
              (QStringList{QStringLiteral("SYS60_Конструкция"), QStringLiteral("Конструкция")}));
    EXPECT_EQ(State.CalcRootReq[1].nor, 1);

    // The margin object is already in ProductList, so the position is noted to leave it out of the
    // comparison.
    int before = State.ProductList.Last;
    WalkConstructionObjects(1);
    EXPECT_EQ(Objects(State.ProductList, before),
              (QStringList{QStringLiteral("SYS60_Конструкция"), QStringLiteral("Конструкция")}));
    EXPECT_EQ(Objects(State.InstallationList),
              (QStringList{QStringLiteral("SYS60_Конструкция_Монтаж"), QStringLiteral("Конструкция_Монтаж")}));
    EXPECT_EQ(State.CalcRootReq[0].redid, 3);
    EXPECT_EQ(State.CalcRootReq[1].redid, 3);
    // Slots are refilled by each walk. After the construction walk they hold named values,
    // starting with the base window's width and height.
    EXPECT_EQ(State.CalcRootVars[1].mid(0, 3),
              (QStringList{QStringLiteral("*ШИРИНА=1200"), QStringLiteral("*ВЫСОТА=1400"), QStringLiteral("*ВЕС=0")}));

    WalkWindowUnitObjects();
    EXPECT_EQ(Objects(State.WindowUnitList), QStringList{QStringLiteral("ОконныеЕдиницы")});

    TXMLItem *profiles = State.ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles"));
    // Two rows that differ in Type alone; both must become objects, even though their name and
    // sizes are equal.
    for (const char *type : {"|", "-"}) {
        TXMLItem *row = profiles->New();
        for (const auto &[name, value] : {std::pair{"Name", "рама"}, {"L", "1400"}, {"A1", "45"}, {"A2", "45"},
                                          {"Q", "2"}, {"PIR", "1"}, {"NOR", "1"}, {"IDS", "1_1"}})
            row->NamedItem(QLatin1String(name))->SetText(QString::fromUtf8(value));
        row->NamedItem(QStringLiteral("Type"))->SetText(QLatin1String(type));
    }
    // The position is taken again, because the construction walk has added rows since it was last
    // noted.
    before = State.ProductList.Last;
    WalkFrameProfileObjects();
    EXPECT_EQ(Objects(State.ProductList, before), (QStringList{QStringLiteral("рама"), QStringLiteral("рама")}));
    // Slot 1 now belongs to the second profile row, and its values stand without names, led by the
    // length and the two angles from L, A1 and A2.
    EXPECT_EQ(State.CalcRootVars[1].mid(0, 12), (QStringList{"1400", "45", "45", "0", "1", "1", "0", "0", "0", "0",
                                                             "1", "1"}));
    // The quantity and the pid come straight from the row's Q and IDS.
    EXPECT_EQ(State.CalcRootQty[1], 2);
    EXPECT_EQ(State.CalcRootReq[1].pid, QStringLiteral("1_1"));
    EXPECT_EQ(State.CalcRootReq[1].pt, QStringLiteral("1"));
}

TEST_F(RootWalksTest, GlassUnitWidthsRoundHalvesToEven)
{
    // With the contour count at 1 the walk has a single pane to visit; panes are numbered from 1,
    // hence CalcPanes[1].
    State.LineModel.SetCConturS(1);
    // Both widths are exact in binary, so they are true halves. Rounding halves up would give 1001
    // and 1002; rounding to even gives 1000 and 1002, so the first case tells the two rules apart.
    for (const auto &[width, text] : {std::pair{1000.5, "1000"}, {1001.5, "1002"}}) {
        TPaneSize &pane = State.CalcPanes[1];
        pane.nor = 1;
        pane.w = width;
        pane.h = 800;
        // Taken inside the loop, since the second pass appends its rows after those of the first.
        const int before = State.ProductList.Last;
        WalkGlassUnitObjects();
        EXPECT_EQ(State.CalcRootVars[0].at(7), QLatin1String(text)) << width;
        EXPECT_EQ(State.CalcRootVars[0].at(8), QStringLiteral("800"));
        // Slots 0 and 1 stand for the prefixed and the plain object of the same pane, so their
        // variables have to be equal.
        EXPECT_EQ(State.CalcRootVars[1], State.CalcRootVars[0]);
        EXPECT_EQ(Objects(State.ProductList, before),
                  (QStringList{QStringLiteral("SYS60_Стеклопакет"), QStringLiteral("Стеклопакет")}));
        EXPECT_EQ(State.CalcRootReq[1].nop, 1);
    }
}

TEST_F(RootWalksTest, OnlyCheckedOptionsBecomeObjects)
{
    CalcPanelState &panel = Fixture.Panel().State();
    TXMLItem *options = Fixture.Document(QStringLiteral("TableCacheDoc")).Root()->NamedItem(QStringLiteral("OfferOptions"));
    // Option 8 has no box on the panel, option 9 an unchecked one.
    for (const int id : {7, 8, 9}) {
        TXMLItem *option = options->New(QString::number(id));
        option->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
        option->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("Вариант") + QString::number(id));
        option->NamedItem(QStringLiteral("Demont"))->SetAsInteger(-2);
    }
    // Replaces the panel's whole map. At this point option 7 has no box either, so none of the
    // three may become an object.
    panel.OfferOptions = {{9, false}};

    int before = State.ProductList.Last;
    WalkOptionObjects();
    // -1 means that no root slot was filled; the walk must also leave no names and no new rows
    // behind.
    EXPECT_EQ(State.CurrentSlot, -1);
    EXPECT_TRUE(State.CalcRootNames.isEmpty());
    EXPECT_EQ(State.ProductList.Last, before);

    // Now one offer option and the first order option are checked. Options 8 and 9 stay as they
    // were and must still be missing from the names.
    panel.OfferOptions.insert(7, true);
    panel.OrderOptions[0] = true;
    WalkOptionObjects();
    // The order option takes slot 0 and the offer option slot 1. The offer's object name is its
    // NAME with _Объект added, and its vh is built from the ID: 7 becomes OC_7.
    EXPECT_EQ(State.CalcRootNames, (QStringList{QStringLiteral("Опция 1"), QStringLiteral("Вариант7_Объект")}));
    EXPECT_EQ(State.CalcRootReq[0].vh, QStringLiteral("Опция 1"));
    EXPECT_EQ(State.CalcRootReq[0].redid, 3); // the setting's code -3
    EXPECT_EQ(State.CalcRootReq[1].vh, QStringLiteral("OC_7"));
    // The Demont value -2 given to the option above arrives in the request as 1.
    EXPECT_EQ(State.CalcRootReq[1].redid, 1);
    // Having a slot is not the same as having a row: the offer option is named and requested, but
    // only the order option adds a material.
    EXPECT_EQ(Objects(State.ProductList, before), QStringList{QStringLiteral("Опция 1")});
}

} // namespace
