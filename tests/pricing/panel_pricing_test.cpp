/*
 * Checks how the panel prices the rows of a calculation and what its price, drawing and offer
 * buttons do. The tests put rows straight into the calculation state: PrizeCCExecute turns
 * FullSpisok into the price, cost and weight sums, while GetPricesOfID works on CalcSpisok for
 * chosen elements. Sums are kept while PriceValid is set, so a test that prices again clears it
 * first. The state, the access grants, the password prompt and the process flags are shared by the
 * whole program, and the fixture sets them up and takes them back around each test. The last tests
 * check the price text without a panel.
 */
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include "calc_fixture.h"
#include "pricing_test_support.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/matlist.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class NoPrompt : public PanelPrompt {
public:
    int PickDescription(DataSet &, TECXMLParser &) override { return -1; }
    void ShowHelp(int) override {}
};

// Types the next answer of its script at each question; a question without
// one is cancelled.
class ScriptedPasswords : public AccessPasswordPrompt {
public:
    // The question is recorded even when the script is empty and the answer is a refusal. An
    // answer is used up once handed to Accept, whatever Accept says about it.
    bool Ask(int Index, const QString &, const std::function<bool(const QString &)> &Accept) override
    {
        Questions << Index;
        return !Answers.isEmpty() && Accept(Answers.takeFirst());
    }

    QStringList Answers;
    QList<int> Questions;
};

// qty, znach, mat_type, recyclers, prize, inprize, weight.
matlist Row(int Qty, double Znach, double MatType, double Recyclers = 0, double Prize = 0, double InPrize = 0,
            double Weight = 0)
{
    matlist row;
    row.prof = QStringLiteral("Профиль");
    row.qty = Qty;
    row.znach = Znach;
    row.mat_type = MatType;
    row.recyclers = Recyclers;
    row.prize = Prize;
    row.inprize = InPrize;
    row.weight = Weight;
    return row;
}

// The row of the worked example: 99 price, 59.4 cost, 9 weight.
matlist FrameRow()
{
    // The amount is 3 * 1500 / 1000 = 4.5, and with 10 percent waste 4.95. The price is 4.95 * 20
    // = 99 and the cost 4.95 * 12 = 59.4, but the weight leaves the waste out: 4.5 * 2 = 9.
    return Row(3, 1500, 1000, 10, 20, 12, 2);
}

void SetRows(MaterialList &List, const std::vector<matlist> &Rows)
{
    // Last is the index of the last row and has to be set together with Rows; an empty list gives
    // -1.
    List.Rows = Rows;
    List.Last = int(Rows.size()) - 1;
}

// A panel over the program's calculation state, calculated and without
// markups, with the markup password stored empty and asked by a script.
class PanelPricingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Environment.BindDocument(QStringLiteral("GlobalConfigDoc"), &GlobalConfig);
        State.BindEnvironment(&Environment);
        // Marks the calculation as current, so pricing starts at once instead of running the Apply
        // action first.
        State.CalcValid = true;
        SetAccessGranted(MarkupOperation, false);
        SetStoredAccessPassword(MarkupOperation, QString());
        SetAccessPasswordPrompt(&Passwords);
    }

    void TearDown() override
    {
        // The prompt is a member of this fixture, so the program must let go of it before the
        // fixture is destroyed.
        SetAccessPasswordPrompt(nullptr);
        SetAccessGranted(MarkupOperation, false);
        Recalc().Clear();
        Flags().AutomationStarted = false;
        ReturnCalcStateToFresh();
    }

    void ExpectSums(double Price, double Cost, double Weight) const
    {
        EXPECT_DOUBLE_EQ(State.MatPriceSum, Price);
        EXPECT_DOUBLE_EQ(State.MatCostSum, Cost);
        EXPECT_DOUBLE_EQ(State.MatWeightSum, Weight);
    }

    static constexpr int MarkupOperation = 4;
    // A reference to the program's one calculation state, not a state of the test's own: whatever
    // a test writes here stays until TearDown returns it to fresh.
    CalcState &State = Calc();
    CalcEnvironment Environment;
    TECXMLParser GlobalConfig;
    ScriptedPasswords Passwords;
    NoPrompt Prompt;
    // Declared last because it is built from State and Prompt, which must exist by then.
    PricingPanel Panel{State, Prompt};
};

TEST_F(PanelPricingTest, SumsTheRowsWhoseAmountIsPositive)
{
    struct Case {
        const char *Name;
        std::vector<matlist> Rows;
        double Price, Cost, Weight;
    };
    // In the third case four rows have a zero or negative amount and add nothing to the frame row.
    // In the last, 2 * 1 / 1 = 2 pieces add 11 to the price, 8 to the cost and 0.5 to the weight.
    const Case cases[] = {
        {"empty list", {}, 0, 0, 0},
        {"waste on the price and cost, not on the weight", {FrameRow()}, 99, 59.4, 9},
        {"no pieces, no value, negative value or pieces",
         {Row(0, 1500, 1000, 0, 20, 12, 2), FrameRow(), Row(3, 0, 1000, 0, 20, 12, 2),
          Row(3, -1500, 1000, 0, 20, 12, 2), Row(-3, 1500, 1000, 0, 20, 12, 2)},
         99, 59.4, 9},
        {"pieces counted with divisor 1", {Row(2, 1, 1, 0, 5.5, 4, 0.25), FrameRow()}, 110, 67.4, 9.5},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        // Without this the second case would find the first case's prices still valid and keep
        // their sums.
        State.PriceValid = false;
        SetRows(State.FullSpisok, test.Rows);
        Panel.PrizeCCExecute(nullptr);
        EXPECT_TRUE(State.PriceValid);
        ExpectSums(test.Price, test.Cost, test.Weight);
    }
    // A row left out because its amount is not positive is no reason for a warning, unlike a row
    // that cannot be priced.
    EXPECT_EQ(State.CalcMessageList.Root()->Count(), 0);
}

// Two ways to have no price: a divisor of 0, and a price so large that 4.95 times it overflows.
// Three such rows give two messages, as the repeated one is reported once.
TEST_F(PanelPricingTest, ARowWithoutAPriceCountsNowhereAndIsWarnedAboutOnce)
{
    matlist noDivisor = FrameRow();
    noDivisor.prof = QStringLiteral("Уплотнитель");
    noDivisor.mat_type = 0;
    matlist overflowing = FrameRow();
    overflowing.prof = QStringLiteral("Шпросс");
    overflowing.prize = std::numeric_limits<double>::max();
    SetRows(State.FullSpisok, {noDivisor, FrameRow(), noDivisor, overflowing});
    Panel.PrizeCCExecute(nullptr);
    ExpectSums(99, 59.4, 9);

    TXMLItem *messages = State.CalcMessageList.Root();
    ASSERT_EQ(messages->Count(), 2);
    const auto message = [&](int Index) { return messages->SubItems(Index)->NamedItem(QStringLiteral("NAME"))->Text(); };
    EXPECT_TRUE(message(0).contains(QStringLiteral("Уплотнитель")));
    EXPECT_TRUE(message(1).contains(QStringLiteral("Шпросс")));

    // The start values of -1 show that both results are really written. The unpriceable rows must
    // give 0 here too, not an infinite or undefined sum.
    double price = -1, cost = -1;
    SetRows(State.CalcSpisok, {noDivisor, overflowing});
    State.CalcSpisok.Rows[0].pid = State.CalcSpisok.Rows[1].pid = QStringLiteral("A");
    Panel.GetPricesOfID(QStringLiteral("A"), price, cost);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(cost, 0);
}

TEST_F(PanelPricingTest, PricesOnceUntilAChangeClearsPriceValid)
{
    SetRows(State.FullSpisok, {FrameRow()});
    Panel.Action(QStringLiteral("PrizeCC")).Execute();
    // Doubles the price without clearing PriceValid, so the old 99 stays. Once the flag is
    // cleared, the same row gives 4.95 * 40 = 198 with the cost unchanged.
    State.FullSpisok.Rows[0].prize = 40;
    Panel.PrizeCCExecute(nullptr);
    ExpectSums(99, 59.4, 9);
    // A discount register's change clears it.
    State.PriceValid = false;
    Panel.PrizeCCExecute(nullptr);
    ExpectSums(198, 59.4, 9);
}

TEST_F(PanelPricingTest, RecalculatesFirstWhileTheCalculationIsNotCurrent)
{
    FixtureDesigner designer;
    designer.Tip = 1; // a classic model: only a current calculation passes
    State.BindDesigner(&designer);
    SetRows(State.FullSpisok, {FrameRow()});
    State.MatPriceSum = 7;
    State.CalcValid = false;
    int applied = 0;
    // This handler counts but leaves CalcValid false, so pricing must stop with the calculation's
    // error. The 7 set above shows that the old sums are not touched.
    Panel.Action(QStringLiteral("Apply")).OnExecute = [&](PanelControl *) { ++applied; };
    try {
        Panel.PrizeCCExecute(nullptr);
        FAIL() << "the calculation's refusal was swallowed";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("32 сборка рассчитывает только конструкции в НГР!"));
    }
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(State.PriceValid);
    EXPECT_EQ(State.MatPriceSum, 7);

    // Now Apply makes the calculation current, and the same call goes on to price the rows.
    Panel.Action(QStringLiteral("Apply")).OnExecute = [&](PanelControl *) { State.CalcValid = true; };
    Panel.PrizeCCExecute(nullptr);
    EXPECT_TRUE(State.PriceValid);
    ExpectSums(99, 59.4, 9);
}

TEST_F(PanelPricingTest, MarkupsAskThePasswordOnceAndARefusalKeepsTheSums)
{
    SetRows(State.FullSpisok, {FrameRow()});
    Panel.PrizeCCExecute(nullptr);
    EXPECT_TRUE(Passwords.Questions.isEmpty());

    State.SetGroupMargins[3] = 5;
    State.SetGroupMargins[7] = -2;
    // The new price would change the sum, so the 99 found after the refusal proves that nothing
    // was priced.
    State.FullSpisok.Rows[0].prize = 40;
    State.PriceValid = false;
    try {
        Panel.PrizeCCExecute(nullptr);
        FAIL() << "a refused password priced with markups";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Расчет с наценками требует пароля}!"));
    }
    EXPECT_FALSE(State.PriceValid);
    ExpectSums(99, 59.4, 9);

    // Asked again, granted, and not asked by the next pricing.
    Passwords.Answers << QString();
    // PriceValid is still false after the refusal, so this call prices without a further reset.
    // The sum is 4.95 * 40 = 198, with no part of the group margins in it.
    Panel.PrizeCCExecute(nullptr);
    ExpectSums(198, 59.4, 9);
    State.PriceValid = false;
    Panel.PrizeCCExecute(nullptr);
    EXPECT_TRUE(State.PriceValid);
    EXPECT_EQ(Passwords.Questions, (QList<int>{MarkupOperation, MarkupOperation}));
}

TEST_F(PanelPricingTest, MarkupsNeedNoPasswordWhenTheConfigurationABatchOrAutomationSparesIt)
{
    State.SetGroupMargins[1] = 5;
    TXMLItem *spare = GlobalConfig.Root()->NamedItem(QStringLiteral("IncWithOutPassword"));
    const auto prices = [&] {
        State.PriceValid = false;
        Panel.PrizeCCExecute(nullptr);
        // Each exemption is withdrawn after its pricing, so the next one has to work alone.
        spare->SetAsBoolean(false);
        Recalc().Clear();
        Flags().AutomationStarted = false;
    };
    spare->SetAsBoolean(true);
    prices();
    Recalc().SilentRecalc = Recalc().BatchLoad = true;
    prices();
    Flags().AutomationStarted = true;
    prices();
    EXPECT_TRUE(Passwords.Questions.isEmpty());

    // A silent recalculation alone is no batch.
    Recalc().SilentRecalc = true;
    // The script has no answer, so the question is refused and the pricing throws. The resets at
    // the end of the lambda are then passed over, and TearDown clears the recalculation flags.
    EXPECT_THROW(prices(), Exception);
    EXPECT_EQ(Passwords.Questions.size(), 1);
}

// A row's price is split evenly over the entries of its pid: "A, A, B" gives 99 / 3 = 33 per
// entry, so 66 for A and 33 for B. Rows with redid 2 or 6 add nothing, and "AB, A1" does not match
// A, because whole names are compared.
TEST_F(PanelPricingTest, PricesOfElementsShareARowAmongItsListedElements)
{
    matlist shared = FrameRow(); // 99 and 59.4
    shared.pid = QStringLiteral("A, A, B");
    matlist longer = FrameRow();
    longer.pid = QStringLiteral("AB, A1");
    matlist laminated = FrameRow();
    laminated.pid = QStringLiteral("A");
    laminated.redid = 2;
    matlist service = laminated;
    service.redid = 6;
    matlist negative = Row(-1, 1000, 1000, 0, 10, 5);
    negative.pid = QStringLiteral("B");
    SetRows(State.CalcSpisok, {shared, longer, laminated, service, negative});

    struct Case {
        const char *ID;
        double Price, Cost;
    };
    // The row of -1 piece lowers B by 10 and 5, although the sums over the whole construction skip
    // such rows. Naming A twice or ending with a comma does not count it twice.
    const Case cases[] = {
        {"A, B", 99 - 10, 59.4 - 5},
        {"A", 66, 39.6},
        {"A,A,", 66, 39.6},
        {"B", 33 - 10, 19.8 - 5},
        {"", 0, 0},
        {"C", 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.ID);
        double price = -1, cost = -1;
        Panel.GetPricesOfID(QString::fromUtf8(test.ID), price, cost);
        // A tolerance is needed because a third of a price has no exact binary value.
        EXPECT_NEAR(price, test.Price, 1e-9);
        EXPECT_NEAR(cost, test.Cost, 1e-9);
    }
}

TEST_F(PanelPricingTest, PrizeShowsTheCostAndCPShowsThePanel)
{
    QStringList shown;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            shown << text;
            return int(mrOk);
        });
    // Nothing has priced these rows yet, so the action has to do it before it can show the cost,
    // 59.4 and not the price of 99.
    SetRows(State.FullSpisok, {FrameRow()});
    Panel.Action(QStringLiteral("Prize")).Execute();
    SetMessageDialogHandler(previous);
    EXPECT_EQ(shown, QStringList{TranslateText(QStringLiteral("{Себестоимость данной конструкции}: ")) +
                                 FormatFloat(QStringLiteral("0.00"), 59.4)});

    int modal = 0;
    Panel.OnShowModal = [&] { ++modal; };
    Panel.Action(QStringLiteral("CP")).Execute();
    EXPECT_EQ(modal, 1);
}

// The drawing button and the offer button run the orders window's report
// actions: the drawing (1), with Shift the material specification (23), the
// offer (4). An order without positions has no offer to print: the offer
// button says so instead.
TEST_F(PanelPricingTest, TheDrawingAndOfferButtonsRunTheOrdersWindowsReports)
{
    // One position is enough for the order to count as filled, so the offer button first runs its
    // report.
    const std::unique_ptr<DataSet> positions = MemoryTable(QStringLiteral("constructions"), {QStringLiteral("ID")}, {{7}});
    Environment.BindDataSet(QStringLiteral("constructions"), positions.get());
    QList<int> reports;
    Panel.OnOrdersReport = [&reports](int Report) { reports << Report; };
    // The simulated keys hold for the whole process, so they are released even if the test ends
    // early.
    const auto keys = qScopeGuard([] { SetKeyboardModifiersForTests(std::nullopt); });
    SetKeyboardModifiersForTests(Qt::NoModifier);
    Panel.BitBtnDraft.Click();
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    Panel.BitBtnDraft.Click();
    // Shift is still held here and the offer remains report 4; the key changes only the drawing
    // button.
    Panel.ButtonOfferClick(nullptr);
    EXPECT_EQ(reports, (QList<int>{1, 23, 4}));

    QStringList shown;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            shown << Text;
            return int(mrOk);
        });
    const auto messages = qScopeGuard([previous] { SetMessageDialogHandler(previous); });
    positions->EmptyDataSet();
    Panel.ButtonOfferClick(nullptr);
    // The count is still 3: for the emptied order the message replaces the report.
    EXPECT_EQ(reports.size(), 3);
    EXPECT_EQ(shown, QStringList{TranslateText(QStringLiteral("{В заказе нет позиций}! {Предложение печатается по позициям "
                                                              "заказа: сначала добавьте изделие в заказ}."))});
}

TEST(PositionPriceText, WarnsOfProfileOffcutsNamedAsWholeCodes)
{
    struct Case {
        const char *OptNPS;
        int uOptProfile;
        bool Warning;
    };
    // 97, 98 and 99 must stand as a whole code, either in the list or in the number. "12,97"
    // warns, while "197", "9,7" and 199 merely contain the digits.
    const Case cases[] = {
        {"12,97", 0, true}, {"197", 0, false}, {"9,7", 0, false}, {"98", 0, true}, {"", 99, true}, {"", 199, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.OptNPS);
        MaterialList rows;
        matlist row;
        row.OptNPS = QString::fromUtf8(test.OptNPS);
        row.uOptProfile = test.uOptProfile;
        // The blank row in front makes sure that the search goes beyond the first row.
        SetRows(rows, {matlist(), row});
        EXPECT_EQ(PositionPriceText(100, 0, rows).Warning, test.Warning);
    }
}

TEST(PositionPriceText, ShowsTheTotalInTheButtonsCurrency)
{
    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    // The hooks and the currency index belong to the program, so both are kept here and put back
    // at the end.
    const ModelLoaderHooks saved = hooks;
    const int currency = CurrencyIndex();
    SetCurrencyIndex(-1); // a base currency without a sign
    // A negative rate divides and a positive one multiplies: 400 at "-40" is 10 EUR, and 400 at
    // "2" is 800 USD.
    hooks.CurrencyRates = {QStringLiteral("1"), QStringLiteral("-40"), QStringLiteral("2")};
    hooks.CurrencySigns = {QString(), QStringLiteral("EUR"), QStringLiteral("USD")};
    MaterialList offcuts;
    matlist row;
    row.uOptProfile = 97;
    SetRows(offcuts, {row});
    const QString price = TranslateText(QStringLiteral("{Цена данной конструкции}: "));
    const QString warning = TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
    const auto amount = [](double Value) { return FormatFloat(QStringLiteral("0.00"), Value); };

    EXPECT_EQ(PositionPriceText(400, 1, MaterialList()).Text, price + amount(10) + QStringLiteral(" EUR"));
    EXPECT_EQ(PositionPriceText(400, 2, offcuts).Text, price + amount(800) + QStringLiteral(" USD\r\r") + warning);
    // The currency at index 0 has no sign, and the warning then follows after a blank instead of
    // the two line breaks used behind "USD".
    EXPECT_EQ(PositionPriceText(400, 0, offcuts).Text, price + amount(400) + QLatin1Char(' ') + warning);
    // Index 5 lies beyond the three rates, so the amount stays unconverted and without a sign.
    EXPECT_EQ(PositionPriceText(400, 5, MaterialList()).Text, price + amount(400) + QLatin1Char(' '));
    hooks = saved;
    SetCurrencyIndex(currency);
}

} // namespace
