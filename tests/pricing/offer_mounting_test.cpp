/*
 * Covers how an offer charges mounting and dismantling, for the product as a whole and for its
 * accessories. A test first writes settings, configuration, price system and panel state, because
 * Ready reads them as it prepares the OfferMounting. Accessory then returns the charge of one
 * line, and ProductCharges works out the product's sums from price and quantity. The mounting of a
 * hidden accessory is kept in the object and becomes part of the product's mounting, so such lines
 * are passed in before ProductCharges.
 */
#include "pricing/offer/offer_mounting.h"

#include "pricing_test_support.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// A configuration value at Path ("A/B") of a document, made when missing.
TXMLItem *ConfigItem(TECXMLParser &Document, const QString &Path)
{
    TXMLItem *item = Document.Root();
    for (const QString &step : Path.split(QLatin1Char('/')))
        item = item->NamedItem(step);
    return item;
}

class OfferMountingTest : public PanelTest {
protected:
    OfferMountingTest()
    {
        // Keeps the calculation's warnings for the tests to inspect. The product quantity set
        // below matches the 2 that the tests pass to ProductCharges and Accessory.
        Calc().Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        Calc().ProductQty = 2;
    }

    void SetGlobal(const QString &Path, const QString &Value)
    {
        ConfigItem(Fixture.Environment().GlobalConfigDoc(), Path)->SetText(Value);
    }
    void SetUser(const QString &Path, const QString &Value)
    {
        ConfigItem(Fixture.Environment().UserConfigDoc(), Path)->SetText(Value);
    }
    void SetSystem(const char *Name, double Value)
    {
        DataSet &systems = Fixture.Set(QStringLiteral("profsys"));
        systems.Edit();
        systems.FieldByName(QString::fromLatin1(Name))->SetAsFloat(Value);
        systems.Post();
    }
    // The constructions of the product with their area and perimeter.
    void SetConstructions(int Count, double Area = 1, double Perimeter = 4)
    {
        CalcState &state = Calc();
        state.ConstrCount = Count;
        // ConstrTable is filled from index 1 up to ConstrCount. Margins of 1 leave the amounts
        // unscaled, and the size of 1200 × 1400 keeps the product out of the 1 × 1 placeholder
        // rule that the minimum sum test uses.
        for (int i = 1; i <= Count; ++i) {
            state.ConstrTable[i].Area = Area;
            state.ConstrTable[i].PerimeterM = Perimeter;
            state.ConstrTable[i].ShapeMargin = 1;
            state.ConstrTable[i].MarginCoef = 1;
        }
        state.XG = 1200;
        state.YG = 1400;
    }
    // Rates, flags and first factors as the run reads them.
    OfferMounting Ready()
    {
        OfferMounting mounting(Panel);
        mounting.ReadRates();
        mounting.ReadFlags();
        mounting.StartFactors();
        return mounting;
    }

    QStringList Warnings;
};

// Setting Flag 3 decides what the heading follows. Off, it is the configured WorkType, with 3
// meaning mounting alone; on, it is the panel's two boxes, and WorkType no longer counts, as the
// last case shows with its " - ".
TEST_F(OfferMountingTest, TheHeadingNamesTheWorkOrdered)
{
    struct Case {
        const char *Name;
        bool Separate;
        int WorkType;
        bool Mount, Dismount;
        QString Heading;
    };
    const Case cases[] = {
        {"together", false, 0, false, false, TranslateText(QStringLiteral("{монт./дем.}"))},
        {"together, work type 3", false, 3, false, false, TranslateText(QStringLiteral("{монт.}"))},
        {"separate, mounting", true, 0, true, false, TranslateText(QStringLiteral("{монт.}"))},
        {"separate, dismantling alone", true, 0, false, true, TranslateText(QStringLiteral("{дем.}"))},
        {"separate, both", true, 0, true, true,
         TranslateText(QStringLiteral("{монт.}/")) + TranslateText(QStringLiteral("{дем.}"))},
        {"separate, none", true, 3, false, false, QStringLiteral(" - ")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        Fixture.Settings().Set(QStringLiteral("Flag"), 3, test.Separate);
        SetGlobal(QStringLiteral("MontConfig/WorkType"), QString::number(test.WorkType));
        Panel.State().MountingOnlyBox = test.Mount;
        Panel.State().DemountingBox = test.Dismount;
        EXPECT_EQ(Ready().Heading(), test.Heading);
    }
}

// With the dismantling box alone ticked, MONTP of 5 has no effect. DEMONTP of 2.4 becomes 2 %, and
// the discount of 50 in CurRedicts[2] halves it: 1000 × 0.02 × 0.5 = 10. ProductMount returns the
// same 10 because it includes the dismantling.
TEST_F(OfferMountingTest, SeparateBoxesWithOnlyDismantlingChargeTheDismantlingShare)
{
    Fixture.Settings().Set(QStringLiteral("Flag"), 3, true);
    SetSystem("MONTP", 5);
    SetSystem("DEMONTP", 2.4); // rounded to whole percent first
    Panel.State().DemountingBox = true;
    Panel.CurRedicts[2] = 50;
    OfferMounting mounting = Ready();
    EXPECT_EQ(mounting.MountOn, 0);
    EXPECT_EQ(mounting.DismountOn, 1);
    EXPECT_DOUBLE_EQ(mounting.DismountMult, 0.5);
    mounting.ProductCharges(1000, 2);
    EXPECT_DOUBLE_EQ(mounting.ProductMount(), 1000 * 0.02 * 0.5);
    EXPECT_DOUBLE_EQ(mounting.ProductDismount(), 1000 * 0.02 * 0.5);
}

// Two constructions at 30 + 10 for two products make 160, of which 2 × 10 × 2 = 40 is dismantling.
// The sum is divided by a base and multiplied back, which can leave a rounding error, hence
// EXPECT_NEAR.
TEST_F(OfferMountingTest, PerPieceMountingOfTwoConstructionsIsIndependentOfThePrice)
{
    SetGlobal(QStringLiteral("MontConfig/MontByCount"), QStringLiteral("1"));
    SetGlobal(QStringLiteral("MontConfig/MontByCountMValue"), QStringLiteral("30"));
    SetGlobal(QStringLiteral("MontConfig/MontByCountDValue"), QStringLiteral("10"));
    SetConstructions(2);
    Panel.State().MountingBox = true;
    // A product priced at 0 keeps its mounting: the factors are multiplied by
    // the base that divided them.
    for (const double price : {1000.0, 237.5, 0.0, -3.0}) {
        SCOPED_TRACE(price);
        OfferMounting mounting = Ready();
        mounting.ProductCharges(price, 2);
        EXPECT_NEAR(mounting.ProductMount(), 2 * (30 + 10) * 2, 1e-9);
        EXPECT_NEAR(mounting.ProductDismount(), 2 * 10 * 2, 1e-9);
        EXPECT_EQ(mounting.ExtraMount, 0);
    }
}

TEST_F(OfferMountingTest, MeasuredModesChargeTheAreaOrTheLengthAtTheirRates)
{
    struct Case {
        const char *Name;
        int Setting;
        const char *MountField;
        const char *DismountField;
        double Expected; // for Qty 2, two constructions of 1.5 m² and 5 m
    };
    // The rate is the system's 12 and 3 plus the 1.0 and 2.0 of the Rates setting, 18 together. By
    // area that gives 2 × 1.5 × 2 × 18 = 108, by length 2 × 5 × 2 × 18 = 360.
    const Case cases[] = {
        {"per square metre", 14, "MS", "DS", 2 * 1.5 * 2 * (12 + 1 + 3 + 2)},
        {"per metre", 18, "MP", "DP", 2 * 5 * 2 * (12 + 1 + 3 + 2)},
    };
    SetConstructions(2, 1.5, 5);
    Panel.State().MountingBox = true;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        // Both Rates entries and the four fields are rewritten in each round; otherwise the mode
        // and rates of the round before would stay on.
        Fixture.Settings().Set(QStringLiteral("Rates"), 14, QVariantList{test.Setting == 14, 1.0, 2.0});
        Fixture.Settings().Set(QStringLiteral("Rates"), 18, QVariantList{test.Setting == 18, 1.0, 2.0});
        SetSystem("MS", 0);
        SetSystem("DS", 0);
        SetSystem("MP", 0);
        SetSystem("DP", 0);
        SetSystem(test.MountField, 12);
        SetSystem(test.DismountField, 3);
        for (const double price : {400.0, 0.0}) {
            OfferMounting mounting = Ready();
            mounting.ProductCharges(price, 2);
            EXPECT_NEAR(mounting.ProductMount(), test.Expected, 1e-9) << price;
        }
    }
}

// The minimum is 40 a piece, so 80 for two. The charge of 5 % of 200 is 10, and ExtraMount takes
// the missing 70.
TEST_F(OfferMountingTest, TheMinimumSumTopsUpTheProductMounting)
{
    SetSystem("MONTP", 5);
    Fixture.Settings().Set(QStringLiteral("Float"), 47, 40.0);
    SetGlobal(QStringLiteral("MontConfig/MinMontF"), QStringLiteral("15"));
    SetConstructions(1);
    Panel.State().MountingBox = true;

    OfferMounting mounting = Ready();
    mounting.ProductCharges(200, 2); // 10 charged, 80 the minimum
    EXPECT_DOUBLE_EQ(mounting.ExtraMount, 70);
    EXPECT_DOUBLE_EQ(mounting.ProductMount(), 80);

    // A product of 1 × 1 model units is a placeholder: its minimum is MinMontF a piece.
    Calc().XG = 1;
    Calc().YG = 1;
    OfferMounting placeholder = Ready();
    placeholder.ProductCharges(200, 2);
    EXPECT_DOUBLE_EQ(placeholder.ProductMount(), 30);

    // The size is still 1 × 1 here, so the charge of 50 is measured against 2 × 15 = 30 and not
    // against 80.
    OfferMounting above = Ready();
    above.ProductCharges(1000, 2); // 50 charged, above the minimum
    EXPECT_DOUBLE_EQ(above.ExtraMount, 0);
}

// With no mounting box ticked the factor is 0, and neither the mode nor the minimum comes into
// play. What remains is the calculation's MountingTotal of 30 less the 10 % in CurRedicts[2],
// which is 27. AModeOutsideZeroToThreeIsRefused uses the same pair of mode settings with the box
// ticked.
TEST_F(OfferMountingTest, WithMountingOffOnlyTheCalculationsOwnMountingIsCharged)
{
    SetSystem("MONTP", 5);
    SetGlobal(QStringLiteral("MontConfig/MontByCount"), QStringLiteral("1"));
    Fixture.Settings().Set(QStringLiteral("Rates"), 14, QVariantList{true, 0.0, 0.0}); // mode 4, never read
    Fixture.Settings().Set(QStringLiteral("Float"), 47, 40.0);
    Calc().MountingTotal = 30;
    Panel.CurRedicts[2] = 10;
    OfferMounting mounting = Ready();
    mounting.ProductCharges(500, 2);
    EXPECT_EQ(mounting.MountFactor, 0);
    EXPECT_DOUBLE_EQ(mounting.ExtraMount, 27);
    EXPECT_DOUBLE_EQ(mounting.ProductMount(), 27);
    EXPECT_EQ(mounting.ProductDismount(), 0);
}

// The panel's rates of 6 and 2 add up to 8 % mounting, of which 2 % is dismantling: 40 and 10 on a
// price of 500. The minimum of 30 a piece is 60 for two, which raises the 40 but not the 80 of the
// last case. Dismantling is not raised with it.
TEST_F(OfferMountingTest, ThePanelsShareOfThePriceKeepsHiddenLinesAndTheMinimum)
{
    Fixture.Settings().Set(QStringLiteral("Flag"), 37, true); // the panel governs mounting
    Panel.State().MPRG = 0;
    Panel.State().MountingRates[0] = QStringLiteral("6");
    Panel.State().MountingRates[1] = QStringLiteral("2");
    Panel.State().MountingBox = true;
    SetConstructions(1);
    struct Case {
        const char *Name;
        double Price;
        bool Hidden;    // a hidden accessory of 2 × 7.005 mounting
        double Minimum; // per piece
        double Mount, Dismount;
    };
    const Case cases[] = {
        {"share alone", 500, false, 0, 500 * 0.08, 500 * 0.02},
        {"with a hidden line", 500, true, 0, 500 * 0.08 + 2 * 7.00, 500 * 0.02},
        {"topped up to the minimum", 500, false, 30, 60, 500 * 0.02},
        {"above the minimum", 1000, false, 30, 1000 * 0.08, 1000 * 0.02},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        Fixture.Settings().Set(QStringLiteral("Float"), 47, test.Minimum);
        OfferMounting mounting = Ready();
        // The hidden line goes in before ProductCharges so that the product's mounting includes
        // it. 7.005 is rounded to 7.00 a piece and then doubled, giving 14 and not 14.01.
        if (test.Hidden) {
            OfferAccessory a;
            a.TIP = 4;
            a.COL = 1;
            a.SKP = 1;
            a.MONT = 7.005;
            a.p1 = QStringLiteral("1");
            double rest = test.Price;
            mounting.Accessory(a, 2, rest);
        }
        mounting.ProductCharges(test.Price, 2);
        EXPECT_NEAR(mounting.ProductMount(), test.Mount, 1e-9);
        EXPECT_NEAR(mounting.ProductDismount(), test.Dismount, 1e-9);
    }
}

// Per-piece mounting and the per square metre setting switched on together give mode 4. Ready
// still succeeds; the refusal comes from ProductCharges. Comparing the raw message keeps the test
// independent of the language.
TEST_F(OfferMountingTest, AModeOutsideZeroToThreeIsRefused)
{
    SetGlobal(QStringLiteral("MontConfig/MontByCount"), QStringLiteral("1"));
    Fixture.Settings().Set(QStringLiteral("Rates"), 14, QVariantList{true, 0.0, 0.0});
    Panel.State().MountingBox = true;
    OfferMounting mounting = Ready();
    try {
        mounting.ProductCharges(500, 2);
        FAIL() << "mode 4 was accepted";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Неверные настройки монтажа}!"));
    }
}

// A rate may be written with a comma or a point, 5,5 or 1.5, and is stored as a fraction, 0.055 or
// 0.015. After the exception the same object can read its rates again once the panel's text is
// corrected.
TEST_F(OfferMountingTest, APanelRateThatIsNotANumberStopsTheRates)
{
    Fixture.Settings().Set(QStringLiteral("Flag"), 37, true); // the panel governs mounting
    Panel.State().MountingRates[0] = QStringLiteral("5,5");
    Panel.State().MountingRates[1] = QStringLiteral("x1");
    OfferMounting mounting(Panel);
    EXPECT_THROW(mounting.ReadRates(), EConvertError);
    Panel.State().MountingRates[1] = QStringLiteral("1.5");
    mounting.ReadRates();
    EXPECT_DOUBLE_EQ(mounting.MountRate, 0.055);
    EXPECT_DOUBLE_EQ(mounting.DismountShare, 0.015);
}

// An accessory of 1 piece a construction priced 200 for the position.
OfferAccessory Accessory(int Tip = 4)
{
    OfferAccessory a;
    a.TIP = Tip;
    a.KID = 17;
    a.COL = 1;
    a.PPrice = 200;
    a.PInPrice = 120;
    a.NAME = QStringLiteral("Подоконник 300");
    a.ZDESC = QStringLiteral("Подоконник");
    a.p1 = QStringLiteral("1");
    return a;
}

// MONT of 0.1 works as a share: 10 % of the piece price of 100 is 10, or 20 for two pieces. In the
// hidden accessory tests 7.005 is an amount a piece instead. MinMont of 25 exceeds the 10 and
// replaces it. The accessory is not hidden, so rest keeps its value.
TEST_F(OfferMountingTest, AShareOfThePriceThenTheMinimumMountsAnAccessory)
{
    Panel.State().MountingBox = true;
    OfferAccessory a = Accessory();
    a.MONT = 0.1;
    OfferMounting mounting = Ready();
    double rest = 1000;
    AccessoryCharge line = mounting.Accessory(a, 2, rest);
    EXPECT_DOUBLE_EQ(line.P, 100);
    EXPECT_DOUBLE_EQ(line.M, 10);
    EXPECT_DOUBLE_EQ(line.MountPart, 20);
    EXPECT_DOUBLE_EQ(line.PR, 200);
    EXPECT_EQ(rest, 1000);

    a.MinMont = 25;
    line = mounting.Accessory(a, 2, rest);
    EXPECT_DOUBLE_EQ(line.M, 25);
    EXPECT_DOUBLE_EQ(line.PM(), 50);
}

// The user's node is found by the accessory's KID, 17. While its three values are 0, the
// accessory's own MQTY of 4 applies. Setting one of them makes the whole node replace the
// accessory's data, so the result is 10 and not 10 + 4.
TEST_F(OfferMountingTest, TheUsersAccessoryValuesApplyOnlyWhenOneIsSet)
{
    SetUser(QStringLiteral("UserMont/Enable"), QStringLiteral("1"));
    Panel.State().MountingBox = true;
    OfferAccessory a = Accessory();
    a.MQTY = 4;
    SetUser(QStringLiteral("UserMont/Kompl/17/MQTY"), QStringLiteral("0"));
    SetUser(QStringLiteral("UserMont/Kompl/17/MPERCENT"), QStringLiteral("0"));
    SetUser(QStringLiteral("UserMont/Kompl/17/MLENGTH"), QStringLiteral("0"));
    double rest = 0;
    EXPECT_DOUBLE_EQ(Ready().Accessory(a, 2, rest).M, 4);
    SetUser(QStringLiteral("UserMont/Kompl/17/MPERCENT"), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(Ready().Accessory(a, 2, rest).M, 10); // 10 % of 100, the node's MQTY 0
}

TEST_F(OfferMountingTest, TheDiscountRulesOfAnAccessoryLaterRulesWinning)
{
    // From entry 1 on, entry n of CurRedicts holds 10 + n, so the expected R tells which entry was
    // used: DEMONT of -6 picks entry 5, value 15, and -10 picks entry 9, value 19. A price group
    // beats the name, and SKP of 1 beats the price group with entry 1, value 11.
    Panel.CurRedicts = {0, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    Panel.GroupRedicts[1] = 21;
    Panel.State().RR[3] = QStringLiteral("7,5");
    struct Case {
        const char *Name;
        int Tip;
        const char *Article;
        double Demont;
        int Skp;
        double R;
        int Code;
    };
    const Case cases[] = {
        {"plain", 4, "Подоконник", 0, 0, 0, -3},
        {"mounting kind", 1, "Подоконник", 0, 0, 7.5, -4},
        {"kind 2", 2, "Подоконник", 0, 0, 21, -1},
        {"kind 3", 3, "Подоконник", 0, 0, 21, -1},
        {"glazing bar by name", 4, "шпросс 26", 0, 0, 11, -1},
        {"price group", 2, "Подоконник", -6, 0, 15, -6},
        {"price group over the name", 4, "Шпросс 26", -10, 0, 19, -10},
        {"in the product", 1, "Подоконник", -6, 1, 11, -1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        OfferAccessory a = Accessory(test.Tip);
        a.NAME = QString::fromUtf8(test.Article);
        a.DEMONT = test.Demont;
        a.SKP = test.Skp;
        double rest = 0;
        const AccessoryCharge line = Ready().Accessory(a, 2, rest);
        EXPECT_DOUBLE_EQ(line.R, test.R);
        EXPECT_EQ(line.Code, test.Code);
    }
}

// Type 3 takes both a TIP of 1 or 12 and a negative Par4. The last two cases lack one condition
// each and remain type 1 with W 0. The width is twice Par5, 2 × 65 = 130.
TEST_F(OfferMountingTest, AProfileLikeAccessoryIsATypeThreeLineTwiceItsWidth)
{
    struct Case {
        int Tip;
        double Par4;
        int LineType;
    };
    for (const Case &test : {Case{1, -1, 3}, Case{12, -2, 3}, Case{1, 0, 1}, Case{4, -1, 1}}) {
        OfferAccessory a = Accessory(test.Tip);
        a.Par4 = test.Par4;
        a.Par5 = 65;
        double rest = 0;
        const AccessoryCharge line = Ready().Accessory(a, 2, rest);
        EXPECT_EQ(line.LineType, test.LineType) << test.Tip << " " << test.Par4;
        EXPECT_EQ(line.W, test.LineType == 3 ? 130 : 0);
    }
}

// The expression 2*( cannot be evaluated. While no mounting depends on the quantity, the outcome
// is a warning and Evaluated of 0. With TIP 5 and MLENGTH of 2 the mounting needs the quantity, so
// an exception naming the accessory takes the place of a charge.
TEST_F(OfferMountingTest, AQuantityThatDoesNotEvaluateCountsZeroOrRefusesTheMountingThatNeedsIt)
{
    Panel.State().MountingBox = true;
    OfferAccessory a = Accessory();
    a.p1 = QStringLiteral("2*(");
    double rest = 0;
    const AccessoryCharge line = Ready().Accessory(a, 2, rest);
    EXPECT_EQ(line.Evaluated, 0);
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].contains(QStringLiteral("Подоконник")));

    a.TIP = 5;
    a.MLENGTH = 2;
    try {
        Ready().Accessory(a, 2, rest);
        FAIL() << "a mounting by an unknown quantity was charged";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Arguments().contains(QStringLiteral("Подоконник")));
    }
}

// The price moved into rest is PQ, 3 a piece, and not PPrice of 200. The line itself reports P and
// PM as 0, so the amounts are not charged twice.
TEST_F(OfferMountingTest, AHiddenAccessoryMovesItsPriceAndMountingIntoTheProduct)
{
    Panel.State().MountingBox = true;
    OfferAccessory a = Accessory();
    a.SKP = 1;
    a.MONT = 7.005; // a piece: D 0, M 7.005
    a.PQ = 3;
    double rest = 1000;
    OfferMounting mounting = Ready();
    const AccessoryCharge line = mounting.Accessory(a, 2, rest);
    EXPECT_EQ(line.P, 0);
    EXPECT_EQ(line.PM(), 0);
    EXPECT_DOUBLE_EQ(rest, 1006);                // 1 × 3 × 2 added
    EXPECT_DOUBLE_EQ(mounting.ExtraMount, 14);    // 7.005 rounded to cents per piece, × 2
}

} // namespace
