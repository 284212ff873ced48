/*
 * Checks three sets of rules used when an order is recalculated: fitting its total to a wanted
 * sum, reading numbers from text, and comparing, copying and gathering the parameter sets of
 * models. The fitting cases are rows of a table run through one test body, where two callbacks
 * stand in for changing the order and recalculating it. The model cases build small XML documents
 * from text lines and hand their roots to one shared parameter object. Each test makes its own
 * documents, so copying into a model in one test cannot affect another.
 */
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/model_params.h"
#include "offers/sum_fitting.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// --- fitting an order's total to a sum ---------------------------------------

struct FittingCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *Name;
    SumFitting::Lever By;
    // The total before the first step. Later steps are scaled by the change since this value, not
    // since the previous step.
    double S0;
    double Target;
    // Needs one entry per step, because each step is followed by one recalculation.
    QList<double> Totals; // what the recalculations after each step give
    QList<double> Steps;  // the steps expected, in order
    const char *Error;    // nullptr: none
};

class SumFittingTest : public testing::TestWithParam<FittingCase> {};

TEST_P(SumFittingTest, TakesItsStepsAndStopsAsExpected)
{
    const FittingCase &c = GetParam();
    QList<double> steps;
    int recalculations = 0;
    // The first callback only notes the step, the second hands out the prepared totals in turn.
    // Past the end of the list it gives -1 instead of reading out of range, and the count checked
    // at the end shows the surplus call. Both capture locals by reference, so the fitting must not
    // outlive this body.
    SumFitting fitting(c.By, {[&steps](double d) { steps << d; },
                              [&] { return c.Totals.value(recalculations++, -1.0); }});
    // Stays empty when Fit returns normally, which keeps a missing error apart from an error with
    // an empty text.
    std::optional<QString> error;
    try {
        fitting.Fit(c.S0, c.Target);
    } catch (const Exception &e) {
        error = e.RawMessage();
    }
    if (c.Error)
        EXPECT_EQ(error.value_or(QStringLiteral("none")), QString::fromUtf8(c.Error));
    else
        EXPECT_FALSE(error) << error->toStdString();
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(steps.size(), c.Steps.size());
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], c.Steps[i], 1e-9) << i;
    // Steps and recalculations must pair up: no step may go unmeasured, and no recalculation may
    // run without a step.
    EXPECT_EQ(recalculations, steps.size());
}

// The test compares the raw message, so the braces are part of the expected text.
const char *const MarginsNoEffect = "{Наценки не влияют на цену заказа}!";
const char *const DiscountsNoEffect = "{Скидки не влияют на цену заказа}!";
using L = SumFitting::Lever;

// The steps after the first follow the measured effect: first step * (target - total) / (total -
// starting total). At 1050 that is 0.11 * 50 / 50 = 0.11; at 1090 it is 0.11 * 10 / 90. A total of
// 1100.9 is 0.9 off and ends the fitting, while 1090 is 10 off and needs a third step. A change of
// 0.004, a change in the wrong direction or a return to 1000 leaves nothing to scale by, so the
// fitting ends with the lever's error. A zero or negative starting total gives that error before
// any step.
INSTANTIATE_TEST_SUITE_P(
    Cases, SumFittingTest,
    testing::Values(
        FittingCase{"SecondStepReachesTheTarget", L::Margins, 1000, 1100, {1050, 1100}, {0.11, 0.11}, nullptr},
        FittingCase{"WithinOneNeedsNoThirdStep", L::Margins, 1000, 1100, {1050, 1100.9}, {0.11, 0.11}, nullptr},
        FittingCase{"ThirdStepWhenStillOffByMoreThanOne", L::Margins, 1000, 1100, {1050, 1090, 1100},
                    {0.11, 0.11, 0.11 * 10 / 90}, nullptr},
        FittingCase{"MarginsWithoutEffect", L::Margins, 1000, 1100, {1000}, {0.11}, MarginsNoEffect},
        FittingCase{"MarginsLoweringTheTotal", L::Margins, 1000, 1100, {990}, {0.11}, MarginsNoEffect},
        FittingCase{"DiscountsMoveTheTotalDown", L::Discounts, 1000, 900, {950, 900}, {0.09, 0.09}, nullptr},
        FittingCase{"ChangeBelowACentIsNone", L::Discounts, 1000, 900, {1000.004}, {0.09}, DiscountsNoEffect},
        FittingCase{"ZeroTotalTakesNoStep", L::Margins, 0, 1100, {}, {}, MarginsNoEffect},
        FittingCase{"NegativeTotalTakesNoStep", L::Discounts, -5, 100, {}, {}, DiscountsNoEffect},
        FittingCase{"SecondStepUndoingTheFirstEndsBeforeAThird", L::Margins, 1000, 1100, {1050, 1000}, {0.11, 0.11},
                    MarginsNoEffect}),
    [](const testing::TestParamInfo<FittingCase> &info) { return std::string(info.param.Name); });

TEST(SumFittingTargetTest, MarginsRefuseATargetBelowTheTotalDiscountsDoNot)
{
    // CheckTarget judges the two sums alone, so callbacks that do nothing are enough here.
    const SumFitting::Steps none{[](double) {}, [] { return 0.0; }};
    try {
        SumFitting(L::Margins, none).CheckTarget(1000, 900);
        // Without this line the test would pass when no exception is thrown, because the check in
        // the handler would not run.
        ADD_FAILURE() << "a target below the total was taken";
    } catch (const Exception &e) {
        EXPECT_EQ(e.RawMessage(), QStringLiteral("{Требуемая сумма меньше суммы заказа}!"));
    }
    // The limit itself is allowed: margins may aim at exactly the present total.
    EXPECT_NO_THROW(SumFitting(L::Margins, none).CheckTarget(1000, 1000));
    EXPECT_NO_THROW(SumFitting(L::Discounts, none).CheckTarget(1000, 900));
}

TEST(StrToFloatTest, ReadsEitherSeparatorAndRefusesText)
{
    // Spaces around the number are ignored, and a comma reads the same as a point.
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral(" 1100,5 ")), 1100.5);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1100.5")), 1100.5);
    // An empty text, a number followed by a letter and a value too large for a double are all
    // errors; none of them is read as zero or as its leading digits.
    for (const char *text : {"", "abc", "12x", "1e999"})
        EXPECT_THROW(StrToFloat(QString::fromLatin1(text)), EConvertError) << text;
}

// --- comparing and copying the parameter sets of models ----------------------

// A model with the selectors given as "Group/Child=Text" lines.
class ParamSet {
public:
    explicit ParamSet(std::initializer_list<const char *> Values)
    {
        Root()->SetName(QStringLiteral("BrelmoxModelFile"));
        for (const char *value : Values)
            Set(QString::fromUtf8(value));
    }
    TXMLItem *Root() { return FDocument.Root(); }
    // Walks the path from the root with NamedItem, which creates a missing level; that is how a
    // set grows out of an empty document. Setting a path again replaces its text.
    void Set(const QString &Line)
    {
        const QString path = Line.section(u'=', 0, 0);
        TXMLItem *item = Root();
        for (const QString &name : path.split(u'/'))
            item = item->NamedItem(name);
        // Takes everything after the first equals sign, so a value may contain further ones.
        item->SetText(Line.section(u'=', 1));
    }
    // Gives an empty text for a path that was not set. The walk uses NamedItem too and may add the
    // missing items, so take an Xml() snapshot before reading such a path.
    QString Text(const QString &Path)
    {
        TXMLItem *item = Root();
        for (const QString &name : Path.split(u'/'))
            item = item->NamedItem(name);
        return item->Text();
    }
    QString Xml() { return FDocument.Root()->GetAsString(); }

private:
    TECXMLParser FDocument;
};

// The selectors of a typical position.
ParamSet Standard()
{
    // The document is built directly in the caller's variable, so every call gives an independent
    // set and nothing is copied.
    return ParamSet{"ProfSys/Name=Rehau 70",  "FurnSys/Name=Roto",      "PaneType/NAME=4-16-4",
                    "ConstrType/NAME=Окно",   "UType/NAME=Серый",       "LamType/NAME=Дуб",
                    "LamType/SideIndex=1",    "LamType/ColorIOIndex=0", "DecorType/NAME=Нет",
                    "PRICEPARAM/R1=5",        "PRICEPARAM/MV0=100"};
}

// The numbers match the OC_3 and OC_7 entries under PRICEPARAM that the update test sets.
const ModelParams Params({QStringLiteral("3"), QStringLiteral("7")});

TEST(CompareXMLParamsTest, EqualSelectorsMatchAndEachDifferenceOrCaseBreaksIt)
{
    ParamSet a = Standard();
    ParamSet b = Standard();
    // The comparison has to stay true although R1 is 5 in one set and 9 in the other.
    b.Set(QStringLiteral("PRICEPARAM/R1=9")); // prices are no part of the set
    b.Set(QStringLiteral("PROFSYS/NAME=Rehau 70"));
    // Comparing without updating must leave the first model as it was, so its whole text is
    // checked after each call.
    const QString before = a.Xml();
    EXPECT_TRUE(Params.CompareXMLParams(a.Root(), b.Root(), nullptr, false));
    EXPECT_EQ(a.Xml(), before);
    // Each entry changes one selector of a fresh set, so a selector left out of the comparison
    // shows up by name. The first differs only in the case of one letter.
    for (const char *change : {"ProfSys/Name=rehau 70", "FurnSys/Name=Maco", "PaneType/NAME=4-10-4-10-4",
                               "ConstrType/NAME=Дверь", "UType/NAME=Черный", "LamType/NAME=Орех", "LamType/SideIndex=2",
                               "LamType/ColorIOIndex=1", "DecorType/NAME=Раскладка"}) {
        ParamSet other = Standard();
        other.Set(QString::fromUtf8(change));
        EXPECT_FALSE(Params.CompareXMLParams(a.Root(), other.Root(), nullptr, false)) << change;
        EXPECT_EQ(a.Xml(), before) << change;
    }
}

TEST(CompareXMLParamsTest, UpdateWithNothingToCopyIsFalseAndLeavesTheModel)
{
    ParamSet model = Standard();
    ParamSet before = Standard();
    ParamSet after = Standard();
    const QString xml = model.Xml();
    // The sets before and after the edit are equal, so there is nothing to carry over, although
    // the model matches both.
    EXPECT_FALSE(Params.CompareXMLParams(model.Root(), before.Root(), after.Root(), true));
    EXPECT_EQ(model.Xml(), xml);
}

TEST(CompareXMLParamsTest, UpdateCopiesTheEditedSelectorsAndPrices)
{
    ParamSet model = Standard();
    // Colour, index and the two OC entries exist only in this model. They show what an update
    // replaces and what it leaves alone.
    model.Set(QStringLiteral("ProfSys/Color=white"));
    model.Set(QStringLiteral("LamType/Index=4"));
    model.Set(QStringLiteral("PRICEPARAM/OC_3=0"));
    model.Set(QStringLiteral("PRICEPARAM/OC_7=1"));
    ParamSet before = Standard();
    ParamSet after = Standard();
    after.Set(QStringLiteral("ProfSys/Name=KBE 58"));
    after.Set(QStringLiteral("ProfSys/ID=12"));
    after.Set(QStringLiteral("LamType/NAME=Орех"));
    after.Set(QStringLiteral("LamType/Index=9"));
    after.Set(QStringLiteral("LamType/SideIndex=2"));
    after.Set(QStringLiteral("PRICEPARAM/R1=7"));
    after.Set(QStringLiteral("PRICEPARAM/OC_3=1"));
    // This mark lets the value 1 replace the model's 0; OC_7 carries no mark and stays 1.
    after.Set(QStringLiteral("PRICEPARAM/OC_3/Change=1"));
    after.Set(QStringLiteral("PRICEPARAM/OC_7=0")); // not marked changed: each position keeps its own
    ASSERT_TRUE(Params.CompareXMLParams(model.Root(), before.Root(), after.Root(), true));
    EXPECT_EQ(model.Text(QStringLiteral("ProfSys/Name")), QStringLiteral("KBE 58"));
    EXPECT_EQ(model.Text(QStringLiteral("ProfSys/ID")), QStringLiteral("12"));
    EXPECT_TRUE(model.Text(QStringLiteral("ProfSys/Color")).isEmpty()) << "the whole group is replaced";
    EXPECT_EQ(model.Text(QStringLiteral("LamType/NAME")), QStringLiteral("Орех"));
    EXPECT_EQ(model.Text(QStringLiteral("LamType/Index")), QStringLiteral("9"));
    EXPECT_EQ(model.Text(QStringLiteral("LamType/SideIndex")), QStringLiteral("2"));
    EXPECT_EQ(model.Text(QStringLiteral("FurnSys/Name")), QStringLiteral("Roto"));
    EXPECT_EQ(model.Text(QStringLiteral("PRICEPARAM/R1")), QStringLiteral("7"));
    // MV0 is the same before and after the edit, so the model keeps its own value.
    EXPECT_EQ(model.Text(QStringLiteral("PRICEPARAM/MV0")), QStringLiteral("100"));
    EXPECT_EQ(model.Text(QStringLiteral("PRICEPARAM/OC_3")), QStringLiteral("1"));
    EXPECT_EQ(model.Text(QStringLiteral("PRICEPARAM/OC_3/Change")), QStringLiteral("1"));
    EXPECT_EQ(model.Text(QStringLiteral("PRICEPARAM/OC_7")), QStringLiteral("1"));
    EXPECT_TRUE(model.Text(QStringLiteral("PRICEPARAM/OC_7/Change")).isEmpty());
}

// The groups are handled in order: the profile system matches and is copied, then the fittings
// differ from the set before the edit and the call returns false. A false result of an update
// therefore does not mean that the model is unchanged.
TEST(CompareXMLParamsTest, AFittingsDifferenceStopsAfterTheProfileSystemWasCopied)
{
    ParamSet model = Standard();
    ParamSet before = Standard();
    before.Set(QStringLiteral("FurnSys/Name=Maco"));
    ParamSet after = Standard();
    after.Set(QStringLiteral("ProfSys/Name=KBE 58"));
    after.Set(QStringLiteral("FurnSys/Name=Siegenia"));
    EXPECT_FALSE(Params.CompareXMLParams(model.Root(), before.Root(), after.Root(), true));
    EXPECT_EQ(model.Text(QStringLiteral("ProfSys/Name")), QStringLiteral("KBE 58"));
    EXPECT_EQ(model.Text(QStringLiteral("FurnSys/Name")), QStringLiteral("Roto"));
}

TEST(CompareXMLParamsTest, ACopiedGlassUnitWithATemplateTakesTheLastTemplateEntry)
{
    ParamSet model = Standard();
    TXMLItem *kompl = model.Root()->NamedItem(QStringLiteral("KOMPL"));
    // I1 and I3 both have TIP -2, I2 does not. Only the last of the two may receive the copied
    // entry.
    kompl->New(QStringLiteral("I1"))->NamedItem(QStringLiteral("TIP"))->SetText(QStringLiteral("-2"));
    kompl->New(QStringLiteral("I2"))->NamedItem(QStringLiteral("TIP"))->SetText(QStringLiteral("3"));
    TXMLItem *own = kompl->New(QStringLiteral("I3"));
    own->NamedItem(QStringLiteral("TIP"))->SetText(QStringLiteral("-2"));
    own->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("old"));
    ParamSet before = Standard();
    ParamSet after = Standard();
    after.Set(QStringLiteral("PaneType/NAME=4-10-4-10-4"));
    after.Set(QStringLiteral("PaneType/Template=T2"));
    TXMLItem *source = after.Root()->NamedItem(QStringLiteral("KOMPL"));
    // Both source entries qualify; the expected name "second" shows that the later one wins.
    for (const char *name : {"first", "second"}) {
        TXMLItem *entry = source->New(QStringLiteral("S"));
        entry->NamedItem(QStringLiteral("TIP"))->SetText(QStringLiteral("-2"));
        entry->NamedItem(QStringLiteral("NAME"))->SetText(QString::fromLatin1(name));
    }
    ASSERT_TRUE(Params.CompareXMLParams(model.Root(), before.Root(), after.Root(), true));
    ASSERT_EQ(kompl->Count(), 3);
    // The entry takes over the contents but keeps its own item name and place, and the number of
    // entries stays at three.
    EXPECT_EQ(kompl->SubItems(2)->Name(), QStringLiteral("I3"));
    EXPECT_EQ(kompl->SubItems(2)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("second"));
    EXPECT_TRUE(kompl->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text().isEmpty());
    EXPECT_EQ(model.Text(QStringLiteral("PaneType/Template")), QStringLiteral("T2"));
}

TEST(DistinctModelsDocTest, GathersOneSetPerDistinctSelectors)
{
    ParamSet a = Standard();
    ParamSet sameButPrices = Standard();
    sameButPrices.Set(QStringLiteral("PRICEPARAM/R1=20"));
    ParamSet other = Standard();
    other.Set(QStringLiteral("ProfSys/Name=KBE 58"));
    DistinctModelsDoc sets;
    // Follows the way callers gather sets: look up first, add only on a negative index. The second
    // model differs in price alone and the last is a repeat, so four models give two sets.
    for (ParamSet *model : {&a, &sameButPrices, &other, &a}) {
        if (sets.IndexOf(Params, model->Root()) < 0)
            sets.Add(model->Root());
    }
    ASSERT_EQ(sets.Count(), 2);
    EXPECT_EQ(sets.IndexOf(Params, other.Root()), 1);
    // The set keeps the prices of the first model that brought it in, 5 and not 20.
    EXPECT_EQ(sets.Set(0)->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("R1"))->Text(),
              QStringLiteral("5"));
}

} // namespace
