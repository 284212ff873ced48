// Price-group margins from the user, client, region and offer; the discount
// check against the purchase price; the weights of material rows; and the
// calculation's own refusal.

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/group_margins.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

namespace {

// Runs the price-group margin loading, the discount check and the weight sums against the
// calculation state that Calc() returns. A test puts its input into the base margins, the client,
// offer and region records or the configuration documents, calls LoadPriceGroupMargins, and reads
// the margin arrays of the state. The discount tests also type values into the panel and call
// CheckGroupDiscounts after the load, with its messages collected in CalcMessageList. The weight
// test needs no load and builds its material lists by hand.
class GroupMarginsTest : public ::testing::Test {
protected:
    GroupMarginsTest()
    {
        // The state is held by reference and is not created per test, so it is reset before the
        // fixture's environment and panel are bound to it.
        State.Reset();
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        // Groups are numbered from 1; index 0 is not used here. Zeroed margins and discounts let a
        // test set just the groups it is about.
        for (int group = 1; group <= CalcState::PriceGroups; ++group) {
            State.BaseGroupMargins[group] = 0;
            State.GroupPurchaseDiscounts[group] = 0;
        }
        State.RequestRegionID = 0;
    }
    ~GroupMarginsTest() override
    {
        // This body runs before the Fixture member is destroyed, so the state lets go of the
        // environment and panel while they still exist.
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
        Flags().ServiceMode = false;
    }

    // Walks a slash-separated path down from the document's root: "Inc/I1" is item I1 inside item
    // Inc. The result belongs to the document and is meant to be written to at once.
    TXMLItem *Document(const char *Name, const char *Path)
    {
        TXMLItem *item = Fixture.Document(QString::fromLatin1(Name)).Root();
        for (const QString &step : QString::fromLatin1(Path).split(QLatin1Char('/')))
            item = item->NamedItem(step);
        return item;
    }

    // A client of the order, with its margin fields.
    void AddClient(int Region, std::initializer_list<std::pair<const char *, double>> Margins)
    {
        // The client's ID 5 is repeated in the offer's CLIENTID below, which ties the client to
        // the order. Type 3 is the value ClientTypeID is later checked for.
        AppendRecord(Fixture.Environment().Clients(), [&] {
            DataSet &clients = Fixture.Environment().Clients();
            clients.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
            clients.FieldByName(QStringLiteral("REGION_ID"))->SetAsInteger(Region);
            clients.FieldByName(QStringLiteral("CTYPEID"))->SetAsInteger(3);
            for (const auto &[field, value] : Margins)
                clients.FieldByName(QString::fromLatin1(field))->SetAsFloat(value);
        });
        SetOffer("CLIENTID", 5);
    }

    void SetOffer(const char *Field, const QVariant &Value)
    {
        DataSet &offers = Fixture.Environment().offers();
        offers.Edit();
        offers.FieldByName(QString::fromLatin1(Field))->SetValue(Value);
        offers.Post();
    }

    void AddRegion(int ID)
    {
        AppendRecord(Fixture.Environment().Regions(),
                     [&] { Fixture.Environment().Regions().FieldByName(QStringLiteral("ID"))->SetAsInteger(ID); });
    }

    // Turns both outcomes into text, so that a test can compare a refusal and a successful load in
    // the same way. The marker in brackets stands for a load that raised nothing.
    QString Refusal()
    {
        try {
            LoadPriceGroupMargins();
        } catch (const Exception &e) {
            return e.RawMessage();
        }
        return QStringLiteral("(nothing raised)");
    }

    QStringList Messages()
    {
        QStringList texts;
        TXMLItem *root = State.CalcMessageList.Root();
        for (int i = 0; i < root->SubItemCount(); ++i)
            texts << root->SubItems(i)->NamedItem(QStringLiteral("NAME"))->Text();
        return texts;
    }

    CalcFixture Fixture;
    CalcState &State = Calc();
};

// For the weight sums, Znach is divided by MatType and multiplied by Qty and Weight. Nor is the
// frame and Nos the sash the row is counted for.
matlist Row(int Qty, double Znach, double MatType, double Weight, int Nor = 0, int Nos = 0)
{
    matlist row;
    row.qty = Qty;
    row.znach = Znach;
    row.mat_type = MatType;
    row.weight = Weight;
    row.nor = Nor;
    row.nos = Nos;
    return row;
}

MaterialList ListOf(std::initializer_list<matlist> Rows)
{
    MaterialList list;
    for (const matlist &row : Rows) {
        // Rows are stored from index 1: Last is raised first and the vector grown to reach it, so
        // index 0 holds no material.
        ++list.Last;
        GrowForIndex(list.Rows, list.Last);
        list.Rows[size_t(list.Last)] = row;
    }
    return list;
}

} // namespace

TEST_F(GroupMarginsTest, TheUsersIncrementCompoundsTheBaseMargin)
{
    State.BaseGroupMargins[1] = 20;
    // The increment multiplies rather than adds: (100 + 20) * 1.1 - 100 = 32, not 30.
    Document("UserRightsDoc", "Inc/I1")->SetAsFloat(10);
    State.BaseGroupMargins[3] = -10; // a negative margin counts as 0
    LoadPriceGroupMargins();
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[1], 20);
    EXPECT_DOUBLE_EQ(State.IncGroupMargins[1], 32);
    EXPECT_DOUBLE_EQ(State.GroupMargins[1], 32);
    EXPECT_DOUBLE_EQ(State.IncGroupMargins[3], 0);
    EXPECT_EQ(State.DiscountGroupNames[3], QStringLiteral("Комплектующие"));
    EXPECT_EQ(State.ClientTypeID, 0);
}

TEST_F(GroupMarginsTest, ClientAndOfferFieldsReplaceTheirGroupsMargins)
{
    State.BaseGroupMargins[4] = 7;
    AddClient(0, {{"I4", 15}, {"I2", 30}, {"I3", 12}, {"I9", 0}});
    // The offer is given only GI1, so group 1 takes 40 while the other groups keep what the client
    // or the base margin gave them.
    SetOffer("GI1", 40);
    LoadPriceGroupMargins();
    // I4 sets group 2; I2 is not read and group 4 keeps the base margin.
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[2], 15);
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[4], 7);
    // An offer field left empty keeps the client's value; a given 0 counts.
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[3], 12);
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[1], 40);
    EXPECT_DOUBLE_EQ(State.SetGroupMargins[9], 0);
    EXPECT_NEAR(State.GroupMargins[2], 15, 1e-9);
    EXPECT_EQ(State.ClientTypeID, 3);
}

TEST_F(GroupMarginsTest, AMissingRegionRefusesOnlyWhenTheChoiceMatters)
{
    const QString refusal = QStringLiteral("{Ошибка получения данных региона}!");
    // Region 99 matches no region record. That is accepted while there is one region to choose
    // from and refused once AddRegion makes it two.
    AddClient(99, {});
    // One region record: the calculation goes on with it.
    EXPECT_EQ(Refusal(), QStringLiteral("(nothing raised)"));
    AddRegion(2);
    EXPECT_EQ(Refusal(), refusal);

    // The user's region alike; an order-server request's region always.
    Fixture.Environment().Clients().EmptyDataSet();
    // With the clients emptied the user's RegionID decides: 77 is unknown and refuses, 2 is the
    // region added above and passes.
    Document("UserRightsDoc", "RegionID")->SetAsInteger(77);
    EXPECT_EQ(Refusal(), refusal);
    Document("UserRightsDoc", "RegionID")->SetAsInteger(2);
    EXPECT_EQ(Refusal(), QStringLiteral("(nothing raised)"));
    // The request's region 3 is unknown and refuses even though the user's region 2 was accepted
    // just before.
    State.RequestRegionID = 3;
    EXPECT_EQ(Refusal(), refusal);
}

TEST_F(GroupMarginsTest, TheRegionsCoefficientsAndTheUsersPricesEnterEveryGroup)
{
    TXMLItem *coefficients = Document("TableCacheDoc", "Regions/1/KS");
    coefficients->NamedItem(QStringLiteral("II_5"))->SetAsFloat(0.1);
    coefficients->NamedItem(QStringLiteral("PS_1"))->SetAsFloat(0.5);
    // R5 takes 10 percent off (factor 0.9) and I5 adds 20 percent (factor 1.2); the region's 0.1
    // above becomes factor 1.1.
    Document("UserConfigDoc", "GPrice/R5")->SetAsFloat(10);
    Document("UserConfigDoc", "GPrice/I5")->SetAsFloat(20);
    State.BaseGroupMargins[5] = 50;
    LoadPriceGroupMargins();
    // 1.1 * (50 + 100) * (0.9 * 1.2) - 100
    EXPECT_DOUBLE_EQ(State.IncGroupMargins[5], 50);
    // 1.1 * 150 is 165, and 165 * 1.08 is 178.2, which leaves 78.2. These factors enter
    // GroupMargins only; IncGroupMargins stays at the base 50.
    EXPECT_NEAR(State.GroupMargins[5], 78.2, 1e-9);
    // Group 1 takes the profile system's coefficient: 1.5 * (0 + 100) - 100.
    EXPECT_DOUBLE_EQ(State.GroupMargins[1], 50);
}

TEST_F(GroupMarginsTest, ADiscountBelowThePurchasePriceIsReportedOncePerGroup)
{
    std::array<QString, 10> &typed = Fixture.Panel().State().RR;
    // A purchase discount of 30 means buying at 0.7 of the price, the limit the typed discount is
    // held against.
    State.GroupPurchaseDiscounts[3] = 30;
    State.GroupPurchaseDiscounts[2] = 30;
    typed[2] = QStringLiteral("90"); // group 2 is never checked
    LoadPriceGroupMargins();

    typed[3] = QStringLiteral("30"); // sell 0.7 = buy 0.7 passes
    CheckGroupDiscounts();
    EXPECT_TRUE(Messages().isEmpty());

    // Selling at 0.69 is below the purchase price of 0.7, so exactly one message appears, and the
    // 90 typed for group 2 adds none.
    typed[3] = QStringLiteral("31");
    CheckGroupDiscounts();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Внимание! Скидка \"Комплектующие\" выше закупочной цены!")});

    // The order server does not check.
    State.CalcMessageList.Clear();
    Flags().ServiceMode = true;
    CheckGroupDiscounts();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(GroupMarginsTest, ADiscountThatIsNoNumberStopsNamingItsField)
{
    Document("GlobalConfigDoc", "ControlMaxR")->SetAsBoolean(true);
    Fixture.Panel().State().RR[5] = QStringLiteral("5%");
    Fixture.Panel().State().RR[4] = QStringLiteral("2,5"); // a decimal comma is a number
    LoadPriceGroupMargins();
    // The error has to carry the field name and the typed text as arguments, so that the user can
    // be told which entry to correct.
    try {
        CheckGroupDiscounts();
        FAIL() << "a discount of 5% passed";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Arguments(), (QStringList{QStringLiteral("RR5"), QStringLiteral("5%")}));
    }
}

TEST_F(GroupMarginsTest, WeightsCountTheAmountOfMaterialOfTheirRows)
{
    int renumbered = 0;
    // The hook counts its calls through a reference to a local variable, so it is removed again
    // before the test ends. The two sums below account for two calls.
    State.Hooks.RecalRSPK = [&renumbered](arrayofmatlist &, int) { ++renumbered; };
    MaterialList frames = ListOf({Row(3, 1, 2, 4, 1),      // 3 * 1 / 2 * 4 = 6
                                  Row(0, 500, 1000, 2, 1), // no amount, no weight
                                  Row(-1, 500, 1000, 2, 1),
                                  Row(2, 500, 0, 2, 1),    // no unit divisor
                                  Row(1, 1000, 1000, 5, 2)});
    // Only the first row of frame 1 contributes. A quantity of 0 or less and a divisor of 0 give
    // no weight, so the latter causes no division by zero.
    EXPECT_DOUBLE_EQ(SumFrameMaterialWeight(frames, 1), 6);
    EXPECT_DOUBLE_EQ(SumFrameMaterialWeight(frames, 2), 5);
    EXPECT_EQ(renumbered, 2);
    MaterialList none;
    EXPECT_DOUBLE_EQ(SumFrameMaterialWeight(none, 1), 0);

    // Rows of sash -2 (inside sash 1, by NOGS) count for sash 1.
    State.CalcXML.Root()->NamedItem(QStringLiteral("NOGS"))->NamedItem(QStringLiteral("-2"))->SetAsInteger(1);
    // Sash 1 sums its own row of 1 and the 2 of sash -2, giving 3. Sash -3 has no NOGS entry and
    // sash 2 is another sash, so their 4 and 8 stay out.
    MaterialList sashes = ListOf({Row(1, 1, 1, 1, 1, 1), Row(1, 1, 1, 2, 1, -2), Row(1, 1, 1, 4, 1, -3),
                                  Row(1, 1, 1, 8, 1, 2)});
    EXPECT_DOUBLE_EQ(SumSashRowsWeight(sashes, 1), 3);
    EXPECT_DOUBLE_EQ(SumSashRowsWeight(sashes, -2), 2);

    State.ProductList = sashes;
    State.GlassList = ListOf({Row(2, 1, 1, 10, 1, 1)});
    State.ProductQty = 2;
    State.SashTable[1].NOS = 1;
    // A leftover weight shows that the sum replaces the value instead of adding to it.
    State.SashTable[1].Weight = 99;
    SumSashMaterialWeight(1);
    // Both lists cover the whole quantity of 2, so each sum is divided by it: 3 / 2 from the
    // product rows plus 20 / 2 from the glass gives 11.5.
    EXPECT_DOUBLE_EQ(State.SashTable[1].Weight, 3.0 / 2 + 20.0 / 2);
    EXPECT_THROW(SumSashMaterialWeight(1001), ERangeError);
    State.Hooks.RecalRSPK = nullptr;
    State.CalcXML.Clear();
    State.ProductQty = 1;
}

// The percent sign in the text must come through unchanged, so the message may not be treated as a
// format string. Returning from the handler keeps the failure below for the case where nothing was
// raised.
TEST(GroupMargins, TheCalculationErrorIsTheMathErrorWithItsText)
{
    try {
        RaiseCalcError(QStringLiteral("Рамы пересекаются 100%"));
    } catch (const EMathError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Рамы пересекаются 100%"));
        return;
    }
    FAIL() << "no math error";
}
