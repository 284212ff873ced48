/*
 * Runs the panel's offer action and checks what it leaves behind: the text table, the offer
 * document, the money totals, the statistics and the material lists. One fixture marks the
 * calculation and pricing as current and lets each test set sums and rows by hand, so expected
 * amounts can be worked out on paper. The other calculates whole models through the panel and
 * mostly compares the offer with stored results. Both work on state reached through global
 * functions such as Calc(), so inputs must be set before the run, and the first fixture's
 * destructor undoes what would reach later tests. The last tests call two pricing helpers
 * directly.
 */
#include "pricing/offer/offer_document.h"
#include "pricing/offer/offer_lines.h"
#include "pricing/offer/offer_money.h"
#include "pricing/offer/offer_results.h"
#include "pricing/offer/offer_text_table.h"

#include "offer_golden_support.h"
#include "pricing_test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/matlist.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Walks a path such as "A/B" one step at a time from the root. NamedItem creates missing steps, so
// the function serves for writing too, but a read can also add an empty item; use IndexOfName to
// test whether something exists.
TXMLItem *ConfigItem(TECXMLParser &Document, const QString &Path)
{
    TXMLItem *item = Document.Root();
    for (const QString &step : Path.split(QLatin1Char('/')))
        item = item->NamedItem(step);
    return item;
}

// A priced row: qty pieces of znach units at prize (and inprize).
matlist PricedRow(const QString &Vh, double Znach, double Prize, double InPrize = 0, int Redid = 0)
{
    matlist row;
    row.prof = QStringLiteral("Профиль");
    row.vh = Vh;
    row.qty = 1;
    row.znach = Znach;
    // Amounts are divided by mat_type, so 1 leaves znach as it is: 2 units at 7.5 cost 15.
    row.mat_type = 1;
    row.prize = Prize;
    row.inprize = InPrize;
    row.redid = Redid;
    return row;
}

// Last is the index of the last row and not a count, so it must follow Rows; an empty list gets
// -1.
void SetRows(MaterialList &List, const std::vector<matlist> &Rows)
{
    List.Rows = Rows;
    List.Last = int(Rows.size()) - 1;
}

// The panel over the fixture with a calculation and pricing that are already
// current: the run composes the offer of the sums and lists a test sets.
class OfferRunTest : public PanelTest {
protected:
    OfferRunTest()
    {
        Designer.Tip = 1; // a classic model: a current calculation is taken as it is
        CalcState &state = Calc();
        // Both flags tell the run that nothing needs to be calculated again, so the sums a test
        // writes are the ones the offer uses.
        state.CalcValid = true;
        state.PriceValid = true;
        state.ProductQty = 1;
        state.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        // An empty handler, so that executing Apply leaves the prepared state untouched.
        Panel.Action(QStringLiteral("Apply")).OnExecute = [](PanelControl *) {};
        // Registers and rates as their normalising leaves them, which
        // therefore changes nothing and keeps the calculation current.
        CalcPanelState &panel = Panel.State();
        panel.DiscountLineVisible.fill(true);
        panel.RR.fill(QStringLiteral("0"));
        panel.MountingRates.fill(QStringLiteral("0.00"));
        // Replaces the dialogs with a recorder that answers OK, since a real dialog would stop the
        // test. The previous handler is kept for the destructor.
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Shown << Text;
            return int(mrOk);
        });
    }
    ~OfferRunTest() override
    {
        // The handler captures this fixture, so it has to be removed before the fixture is gone.
        // Access, recalculation flags and model profiles are global too and are reset for the next
        // test.
        SetMessageDialogHandler(FPreviousDialog);
        SetAccessGranted(4, false);
        Recalc().Clear();
        ModelFile().AProfile.clear();
        ModelFile().SProfile.clear();
    }

    // Goes through the panel's action, so the tests cover the same entry as a user's command.
    void Run() { Panel.Action(QStringLiteral("KomPred")).Execute(); }
    OfferResults &Offer() { return Panel.Offer; }
    OfferTextTable &Table() { return Panel.Offer.TextTable; }
    TXMLItem *Doc() { return Panel.Offer.ConstrOfferDoc.Root(); }
    TXMLItem *Lines() { return Doc()->NamedItem(QStringLiteral("OFFERITEMS")); }
    // Reading an element that is absent gives an empty text and creates it on the way, as
    // ConfigItem does.
    QString Element(const QString &Path) { return ConfigItem(Panel.Offer.ConstrOfferDoc, Path)->Text(); }
    void SetGlobal(const QString &Path, const QString &Value)
    {
        ConfigItem(Fixture.Environment().GlobalConfigDoc(), Path)->SetText(Value);
    }
    void SetSystem(const char *Name, double Value)
    {
        // Changes the data set's current record; the field can only be written between Edit and
        // Post.
        DataSet &systems = Fixture.Set(QStringLiteral("profsys"));
        systems.Edit();
        systems.FieldByName(QString::fromLatin1(Name))->SetAsFloat(Value);
        systems.Post();
    }
    // Appends an accessory row; Values are its fields.
    void AddAccessory(const std::vector<std::pair<const char *, QVariant>> &Values)
    {
        DataSet &kompl = Fixture.Set(QStringLiteral("curkompl"));
        kompl.Append();
        for (const auto &[name, value] : Values)
            kompl.FieldByName(QString::fromLatin1(name))->SetValue(value);
        kompl.Post();
    }
    // Pane i with a glazing bar.
    void SetPane(int i, const QString &Bar, int Length, double Price, int PaneType = 1)
    {
        CalcState &state = Calc();
        // Panes count from 1. The count only grows, so setting pane 1 again does not drop a pane 2
        // that was set before.
        state.PaneCount = std::max(state.PaneCount, i);
        TPaneSize &pane = state.CalcPanes[i];
        pane.SprossName = Bar;
        pane.SLength = Length;
        pane.SPrice = Price;
        // The cost is half the price, so the two cannot be mistaken for each other.
        pane.SInPrice = Price / 2;
        pane.PaneType = PaneType;
        // 500 by 1000 gives 0.5 m² a pane, the figure the statistics test relies on.
        pane.w = 500;
        pane.h = 1000;
        state.LineModel.SetPaneActive(i, true);
    }

    QStringList Shown;
    QStringList Warnings;

private:
    MessageDialogHandler FPreviousDialog;
};

TEST_F(OfferRunTest, TheRoundingChainEndsInThePositionTotal)
{
    Calc().MatPriceSum = 1234.625;
    Panel.State().RR[1] = QStringLiteral("10");
    SetSystem("MONTP", 5);
    Panel.State().MountingBox = true;
    SetGlobal(QStringLiteral("ConstrPricePostFormula"), QStringLiteral("[P]*1.2"));
    Run();

    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("1234.62")); // ties to even
    EXPECT_EQ(Table().Cell(6, 5), QStringLiteral("1111.16")); // 1111.158
    EXPECT_EQ(Table().Cell(7, 5), QStringLiteral("61.73"));   // 61.731
    EXPECT_EQ(Table().Cell(8, 5), QStringLiteral("1172.89"));
    // The total keeps the formula's third decimal; only the printed texts round it to 1407.47.
    EXPECT_NEAR(Offer().PositionTotal, 1407.468, 1e-9); // (1111.16 + 61.73) × 1.2
    EXPECT_DOUBLE_EQ(Offer().MountTotal, 61.73);
    EXPECT_EQ(Element(QStringLiteral("PT")), QStringLiteral("1407.47"));
    EXPECT_EQ(Table().Cell(8, Table().RowCount() - 1), QStringLiteral("1407.47"));
    EXPECT_FALSE(Offer().FinalFormula.Failed);
    TXMLItem *product = Lines()->NamedItem(QStringLiteral("Node1"));
    EXPECT_EQ(product->NamedItem(QStringLiteral("PB"))->Text(), QStringLiteral("1234.62"));
    EXPECT_EQ(product->NamedItem(QStringLiteral("PR"))->Text(), QStringLiteral("1111.16"));
    EXPECT_EQ(product->NamedItem(QStringLiteral("PM"))->Text(), QStringLiteral("61.73"));
}

// Amounts are rounded per piece, so that n pieces cost n times one piece and
// the printed unit price multiplies back to the position's sum.
TEST_F(OfferRunTest, APositionOfSeveralPiecesCostsThatManyTimesOnePiece)
{
    Panel.State().RR[1] = QStringLiteral("10");
    SetSystem("MONTP", 5);
    Panel.State().MountingBox = true;
    double onePiece = 0;
    // One piece has to come first, because its total is the measure for the other quantities.
    for (const int pieces : {1, 2, 3, 7}) {
        SCOPED_TRACE(pieces);
        Calc().ProductQty = pieces;
        // The sums in the calculation are for the whole position, so they grow with the number of
        // pieces.
        Calc().MatPriceSum = pieces * 15337.4733;
        SetPane(1, QStringLiteral("Шпросс 26"), 1000, pieces * 10.005);
        Run();
        if (pieces == 1)
            onePiece = Offer().PositionTotal;
        EXPECT_NEAR(Offer().PositionTotal, pieces * onePiece, 1e-6);
        // Dividing the mounting by the pieces must give an amount of whole hundredths, which fails
        // if the rounding is done on the position's sum.
        EXPECT_NEAR(Offer().MountTotal / pieces, RoundMoney(Offer().MountTotal / pieces), 1e-9);
    }
    // The three parts make 14570.09, so seven pieces must cost 101990.63.
    EXPECT_NEAR(onePiece, 13794.72 + 9.00 + 766.37, 1e-6); // 0.9 × 15327.465, 0.9 × 10.005, 5 % of 15327.465
}

TEST_F(OfferRunTest, ThePanelsShareOfThePriceMountsTheProduct)
{
    Calc().MatPriceSum = 228.68;
    Fixture.Settings().Set(QStringLiteral("Flag"), 37, true); // the panel governs mounting
    Panel.State().MPRG = 0;
    // The two rates add up to 9.24 % for mounting as a whole. The second alone gives the
    // dismounting share, 2 % of 228.68, which is 4.57.
    Panel.State().MountingRates[0] = QStringLiteral("7.24");
    Panel.State().MountingRates[1] = QStringLiteral("2.00");
    Panel.State().MountingBox = true;
    Run();

    EXPECT_EQ(Table().Cell(7, 5), QStringLiteral("21.13")); // 228.68 × 9.24 %
    EXPECT_EQ(Table().Cell(8, 5), QStringLiteral("249.81"));
    TXMLItem *product = Lines()->NamedItem(QStringLiteral("Node1"));
    EXPECT_EQ(product->NamedItem(QStringLiteral("PM"))->Text(), QStringLiteral("21.13"));
    EXPECT_EQ(product->NamedItem(QStringLiteral("PDM"))->Text(), QStringLiteral("4.57"));
    EXPECT_DOUBLE_EQ(Offer().MountTotal, 21.13);
    EXPECT_DOUBLE_EQ(Offer().DismountTotal, 4.57);
    // 228.68 + 21.13. The dismounting amount is already inside the 21.13 and must not be added a
    // second time.
    EXPECT_DOUBLE_EQ(Offer().PositionTotal, 249.81);
    EXPECT_EQ(Element(QStringLiteral("PT")), QStringLiteral("249.81"));
}

// An offer option whose only charge is its mounting a piece (500) adds it,
// for each of the position's two pieces and less the mounting discount, to
// its offer line and the position total, with mounting not ticked.
TEST_F(OfferRunTest, AnOfferOptionsMountingAPieceIsCharged)
{
    Calc().MatPriceSum = 1000;
    Calc().ProductQty = 2;
    TXMLItem *option =
        Fixture.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"))->NamedItem(QStringLiteral("K7"));
    option->NamedItem(QStringLiteral("ID"))->SetText(QStringLiteral("7"));
    option->NamedItem(QStringLiteral("ZDESC"))->SetText(QStringLiteral("Вывоз мусора"));
    option->NamedItem(QStringLiteral("Demont"))->SetText(QStringLiteral("-3"));
    option->NamedItem(QStringLiteral("MQTY"))->SetText(QStringLiteral("500"));
    // The index is the option's ID, 7, the same number as in the K7 item above.
    Panel.State().OfferOptions[7] = true;
    // Two pieces at 500 make 1000, and a mounting discount of 10 % leaves 900. The position total
    // is then 2000 or 1900.
    for (const auto &[discount, mount] : {std::pair{"0", 1000.0}, {"10", 900.0}}) {
        SCOPED_TRACE(discount);
        Panel.State().RR[2] = QString::fromLatin1(discount);
        Run();
        // The option's line is found by its type 4, so the test does not depend on its place among
        // the lines. The assertion after the loop stops the test before a missing line is used.
        TXMLItem *line = nullptr;
        for (int i = 0; i < Lines()->Count(); ++i) {
            if (Lines()->SubItems(i)->NamedItem(QStringLiteral("type"))->AsInteger() == 4)
                line = Lines()->SubItems(i);
        }
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->NamedItem(QStringLiteral("dsc"))->Text(), QStringLiteral("Вывоз мусора"));
        EXPECT_DOUBLE_EQ(line->NamedItem(QStringLiteral("PM"))->AsFloat(), mount);
        EXPECT_DOUBLE_EQ(Offer().PositionTotal, 1000 + mount);
    }
}

// The button must show the sum after the final formula: 100 × 1.5 plus the quantity 1 gives
// 151.00. Only the start of the message is compared, so text may follow it.
TEST_F(OfferRunTest, APriceButtonShowsTheOffersPositionTotal)
{
    Calc().MatPriceSum = 100;
    SetGlobal(QStringLiteral("ConstrPricePostFormula"), QStringLiteral("[P]*1.5+[Q]"));
    Panel.ButtonPriceClick(0);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(TranslateText(QStringLiteral("{Цена данной конструкции}: ")) + QStringLiteral("151.00")))
        << Shown[0].toStdString();
}

TEST_F(OfferRunTest, ThePriceLabelNamesTheNewestPriceAndTheEarlierOnes)
{
    // the pricing itself stands still: the sums are the test's
    Panel.Action(QStringLiteral("PrizeCC")).OnExecute = [](PanelControl *) { Calc().PriceValid = true; };
    // Valid decides whether the run prices again. With false the replaced PrizeCC action runs and
    // merely sets the flag, so the sum given here counts as a new price.
    const auto price = [this](double Sum, bool Valid) {
        Calc().MatPriceSum = Sum;
        Calc().PriceValid = Valid;
        Run();
        return Panel.LabelPriceInfo.Caption();
    };
    EXPECT_EQ(price(567.09, false), QStringLiteral("Цена позиции: 567.09 $"));
    EXPECT_EQ(price(510.38, false), QStringLiteral("Цена позиции: 510.38 $\nПредыдущие расчеты: 567.09"));
    // The sum 400 came with a price that was already current, so the label and its history stay as
    // they were.
    EXPECT_EQ(price(400, true), QStringLiteral("Цена позиции: 510.38 $\nПредыдущие расчеты: 567.09"))
        << "an offer of a current price adds nothing";
    // The price shown before moves to the front of the earlier ones, newest first.
    EXPECT_EQ(price(600, false), QStringLiteral("Цена позиции: 600.00 $\nПредыдущие расчеты: 510.38; 567.09"));
}

TEST_F(OfferRunTest, AFailedFinalFormulaKeepsTheSumAndIsRecorded)
{
    Calc().MatPriceSum = 100;
    // The bracket is not closed, so the formula cannot be evaluated. The message shows it with the
    // variable in upper case.
    SetGlobal(QStringLiteral("ConstrPricePostFormula"), QStringLiteral("[p]*(1.2"));
    Run();
    // The amount from before the formula stays in force, so a broken formula does not turn the
    // price into zero.
    EXPECT_DOUBLE_EQ(Offer().PositionTotal, 100);
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("[P]*(1.2")));
    EXPECT_TRUE(Offer().FinalFormula.Failed);
    // The recorded message is the very text that was shown, once, to the user.
    EXPECT_EQ(Offer().FinalFormula.Message, Shown[0]);
    EXPECT_EQ(Element(QStringLiteral("PT")), QStringLiteral("100"));
}

// An accessory named "fix" sets the product's price from its COL, here 5000 for 50.00, and the
// calculated 873.4 no longer counts.
TEST_F(OfferRunTest, AFixedPriceReplacesTheProductsRemainder)
{
    Calc().MatPriceSum = 873.4;
    AddAccessory({{"NAME", QStringLiteral("fix")}, {"COL", 5000}, {"TIP", 0}});
    Run();
    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("50.00"));
    EXPECT_DOUBLE_EQ(Offer().PositionTotal, 50);
}

TEST_F(OfferRunTest, AnEmptyConstructionHasOnlyTheProductLineAndNineRows)
{
    Calc().MatPriceSum = 10;
    Run();
    EXPECT_EQ(Lines()->Count(), 1);
    EXPECT_EQ(Lines()->SubItems(0)->Name(), QStringLiteral("Node1"));
    // Nine rows is the size of the table with the product alone; each further line adds one, as
    // the underscore test below shows with ten.
    EXPECT_EQ(Table().RowCount(), 9);
    EXPECT_EQ(Table().Column(7).size(), Table().Column(1).size() + 37);
    EXPECT_TRUE(Table().Column(9).isEmpty());
    // Has to stand before the Element call, which would itself create the item and make this check
    // pass without proof.
    EXPECT_GE(Doc()->IndexOfName(QStringLiteral("DecorName")), 0);
    EXPECT_EQ(Element(QStringLiteral("DecorName")), QString());
    EXPECT_TRUE(Shown.isEmpty());
}

// The same negative discount is tried three ways: refused without access, accepted in a silent
// batch recalculation, and accepted once access 4 is granted.
TEST_F(OfferRunTest, ANegativeDiscountNeedsAccessFourOutsideABatch)
{
    Panel.State().RR[1] = QStringLiteral("-5");
    // Caught by hand because the raw message is compared, still in its untranslated form with
    // braces.
    try {
        Run();
        FAIL() << "a negative discount was taken without access";
    } catch (const Exception &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Расчет с отрицательными скидками требует пароль}!"));
    }
    // The refusal must come before any output, so that no half-written offer remains.
    EXPECT_EQ(Doc()->Count(), 0); // nothing written

    // a stored order's markup recalculates in a batch
    Recalc().SilentRecalc = true;
    Recalc().BatchLoad = true;
    EXPECT_NO_THROW(Run());
    // Ends the batch, so the last run can pass only because of the access granted next. The
    // fixture's destructor withdraws that access.
    Recalc().Clear();
    SetAccessGranted(4, true);
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(Table().Cell(5, 5), QStringLiteral("-5"));
}

// The offer's other conditions print for the customer, unless they are only
// the widths of a price matrix.
TEST_F(OfferRunTest, OtherConditionsThatAreOnlyASizeRangeDoNotPrint)
{
    // The whole text must be a range to be left out, with spaces allowed around the numbers. The
    // third text contains the same range among words and is printed unchanged.
    for (const auto &[typed, printed] : {std::pair{"600-1800", ""}, {" 600 - 1800 ", ""}, {"Доставка 600-1800 руб.", "Доставка 600-1800 руб."}}) {
        Panel.State().OfferDSC = QString::fromUtf8(typed);
        Run();
        EXPECT_EQ(Element(QStringLiteral("OfferDSC")), QString::fromUtf8(printed)) << typed;
    }
}

// Two panes share a bar name, so lengths and prices are added: 1000 + 1320 is printed as 2.320,
// and 5 + 6.6 makes 11.6. That price leaves the product, 111.6 - 11.6 = 100.
TEST_F(OfferRunTest, GlazingBarsOfOneNameMakeOneLine)
{
    SetPane(1, QStringLiteral("Шпросс 26"), 1000, 5);
    SetPane(2, QStringLiteral("Шпросс 26"), 1320, 6.6);
    Calc().MatPriceSum = 111.6;
    Run();
    ASSERT_EQ(Offer().MatTable.Count(), 1);
    const OfferMatRecord &bar = Offer().MatTable[0];
    EXPECT_EQ(bar.QtyText, QStringLiteral("2.320")); // one piece: no "*1"
    EXPECT_DOUBLE_EQ(bar.Price, 11.6);
    EXPECT_EQ(bar.Kind, OfferMatRecord::GlazingBar);
    EXPECT_EQ(Table().Cell(0, 6), QStringLiteral("Шпросс"));
    EXPECT_EQ(Table().Cell(1, 6), QStringLiteral("26"));
    EXPECT_EQ(Table().Cell(2, 6), QStringLiteral("AL"));
    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("100.00")); // the bars' price out of the product

    // With two pieces the length stays that of one piece and the number of pieces is appended.
    Calc().ProductQty = 2;
    Run();
    EXPECT_EQ(Offer().MatTable[0].QtyText, QStringLiteral("2.320*2"));
}

// The row costs 2 × 7.5 = 15. As a line of its own it lowers the product from 100 to 85; with the
// underscore there is no extra line and the product keeps the full 100.
TEST_F(OfferRunTest, AMaterialWhoseNameStartsWithAnUnderscoreStaysInTheProduct)
{
    for (const char *material : {"Клей", "_Клей"}) {
        SCOPED_TRACE(material);
        // Removes the accessory of the previous round, which would otherwise still produce its
        // line.
        Fixture.Set(QStringLiteral("curkompl")).EmptyDataSet();
        AddAccessory({{"NAME", QStringLiteral("Клей")}, {"MAT", QString::fromUtf8(material)}, {"TIP", 6}, {"KID", 9}});
        SetRows(Calc().CalcSpisok, {PricedRow(QString::fromUtf8(material), 2, 7.5, 4)});
        Calc().MatPriceSum = 100;
        Run();
        const bool separate = material[0] != '_';
        EXPECT_EQ(Offer().MatTable.Count(), separate ? 1 : 0);
        EXPECT_EQ(Table().RowCount(), separate ? 10 : 9);
        EXPECT_EQ(Table().Cell(4, 5), separate ? QStringLiteral("85.00") : QStringLiteral("100.00"));
    }
}

// The two rows differ in their id alone, so equality is decided by the remark's text and not by
// the goods it came from.
TEST_F(OfferRunTest, EqualRemarksAppearOnce)
{
    matlist first = PricedRow(QStringLiteral("*"), 1, 1);
    first.offerrem = QStringLiteral("R1\nГарантия\n5 лет");
    first.id = 4;
    matlist second = first;
    second.id = 5;
    SetRows(Calc().CalcSpisok, {first, second});
    Run();
    EXPECT_EQ(Doc()->NamedItem(QStringLiteral("OfferREM"))->Count(), 1);
}

// The quantities in the document become 0, yet the product line still shows its price of 300, so
// the price must not be multiplied by the printed quantity.
TEST_F(OfferRunTest, AVirtualConstructionCountsNoPiecesButKeepsItsPrices)
{
    Calc().MatPriceSum = 300;
    Panel.State().CheckBoxVirtual = true;
    Run();
    EXPECT_EQ(Element(QStringLiteral("COUNT")), QStringLiteral("0"));
    EXPECT_EQ(Element(QStringLiteral("QTY")), QStringLiteral("0"));
    EXPECT_EQ(Lines()->NamedItem(QStringLiteral("Node1"))->NamedItem(QStringLiteral("PB"))->Text(), QStringLiteral("300"));
}

// One construction of two pieces counts as 2 unless something blocks it. A size blocks only when
// neither side is over 1, so 1 by 900 still counts. The frame box and FConstrR 1 block too, while
// FConstrR 2 makes a framed one count again.
TEST_F(OfferRunTest, TheCountedConstructionsAreZeroForPlaceholdersAndBlockedOnes)
{
    struct Case {
        const char *Name;
        double W, H;
        bool Frame;
        const char *FConstrR;
        const char *Qty;
    };
    const Case cases[] = {
        {"a window", 1200, 1400, false, "0", "2"},
        {"placeholder 1 x 1", 1, 1, false, "0", "0"},
        {"neither side over 1", 1, 0.5, false, "0", "0"},
        {"one side over 1", 1, 900, false, "0", "2"},
        {"fictitious frame", 1200, 1400, true, "0", "0"},
        {"FConstrR set", 1200, 1400, false, "1", "0"},
        {"FConstrR 2 lifts the block", 1200, 1400, true, "2", "2"},
    };
    Calc().ConstrCount = 1;
    Calc().ProductQty = 2;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        Calc().XG = test.W;
        Calc().YG = test.H;
        Panel.State().FBox1 = test.Frame;
        SetGlobal(QStringLiteral("FConstrR"), QString::fromLatin1(test.FConstrR));
        Run();
        EXPECT_EQ(Element(QStringLiteral("QTY")), QString::fromLatin1(test.Qty));
        // The quantity is kept in the document and in the table's trailer, and both must agree.
        EXPECT_EQ(Table().TrailerCell(3), QString::fromLatin1(test.Qty));
    }
}

TEST_F(OfferRunTest, TheCurrencyTextFollowsThePricingThroughCurrencies)
{
    FixtureSettings &settings = Fixture.Settings();
    // Gives the nine rates the values 1 to 9, so each number in the expected text tells which
    // setting it came from.
    for (int id = 1601; id <= 1609; ++id)
        settings.Set(QStringLiteral("Float"), id, double(id - 1600));
    // Mode 1 prints all nine in three groups stepping by three, with a space at the end that
    // belongs to the text. Mode 2 prints the first rate alone and mode 0 nothing.
    const std::pair<int, const char *> cases[] = {
        {1, "(1-4-7 / 2-5-8 / 3-6-9) "}, {2, "(1)"}, {0, ""}};
    for (const auto &[mode, text] : cases) {
        settings.Set(QStringLiteral("Integer"), 1600, mode);
        Run();
        EXPECT_EQ(Element(QStringLiteral("CURRENCY")), QString::fromLatin1(text)) << mode;
        EXPECT_EQ(Table().TrailerCell(19), QString::fromLatin1(text)) << mode;
    }
}

// Width and height are taken separately: 1200 comes from the first construction and 2100 from the
// second, so the printed pair need not belong to any real one.
TEST_F(OfferRunTest, TheTrailerTakesTheWidestConstruction)
{
    CalcState &state = Calc();
    state.ConstrCount = 2;
    state.ConstrTable[1].W = 1200;
    state.ConstrTable[1].H = 1400;
    state.ConstrTable[2].W = 800;
    state.ConstrTable[2].H = 2100;
    Run();
    EXPECT_EQ(Table().TrailerCell(21), QStringLiteral("1200"));
    EXPECT_EQ(Table().TrailerCell(22), QStringLiteral("2100"));
    EXPECT_EQ(Table().Column(7).size(), Table().Column(1).size() + 37);
}

// Row 1 takes the construction and its panes: area 1.68 × 2 pieces is 3.36, and one glass and one
// filled pane each give 2 pieces and 2 × 0.5 m² = 1. The pane of type 0 is not counted. The sill
// goes into row 3.
TEST_F(OfferRunTest, TheStatisticsCountTheConstructionItsPanesAndItsAccessories)
{
    CalcState &state = Calc();
    state.ProductQty = 2;
    state.ConstrCount = 1;
    state.LineModel.Figures().TotalArea = 1.68;
    SetPane(1, QString(), 0, 0, 1); // glass 0.5 m² a piece
    SetPane(2, QString(), 0, 0, 2); // a filled panel
    SetPane(3, QString(), 0, 0, 0); // no pane
    // A sill of report position 3 (identified by "ПОДОК") and an accessory of none.
    AddAccessory({{"NAME", QStringLiteral("Подоконник 300")}, {"ZDESC", QStringLiteral("Подоконник")}, {"TIP", 4},
                  {"COL", 2}, {"PAR1", 1200}, {"PAR2", 7}, {"PPrice", 80}, {"PInPrice", 50}, {"p1", QStringLiteral("2*1.2")}});
    AddAccessory({{"NAME", QStringLiteral("Ручка")}, {"ZDESC", QStringLiteral("Ручка")}, {"TIP", 4}, {"COL", 1},
                  {"PPrice", 20}, {"PInPrice", 10}, {"p1", QStringLiteral("1")}});
    state.MatPriceSum = 500;
    Run();
    const OfferStatsTable &stats = Offer().OfferStats;
    EXPECT_EQ(stats.At(1, 1), 2);   // 2 pieces of one construction
    EXPECT_DOUBLE_EQ(stats.At(1, 6), 3.36);
    EXPECT_EQ(stats.At(1, 11), 2);
    EXPECT_DOUBLE_EQ(stats.At(1, 12), 1);
    EXPECT_EQ(stats.At(1, 14), 2);
    EXPECT_DOUBLE_EQ(stats.At(1, 15), 1);
    EXPECT_EQ(stats.At(3, 1), 4);   // COL × Qty
    EXPECT_EQ(stats.At(3, 11), 1200);
    EXPECT_EQ(stats.At(3, 12), 7);
    EXPECT_DOUBLE_EQ(stats.At(3, 2), 80);
    EXPECT_DOUBLE_EQ(stats.At(3, 3), 50);
    // The quantity text "2*1.2" is evaluated to 2.4.
    EXPECT_DOUBLE_EQ(stats.At(3, 5), 2.4);
    EXPECT_DOUBLE_EQ(stats.At(1, 5), 1);
    // The totals accumulate over runs; the statistics start afresh.
    Run();
    EXPECT_EQ(Offer().OfferStats.At(3, 1), 4);
    // The pieces add up over the two runs, 4 + 4, while the sill's size in the next check stays
    // 1200 because adding sizes would mean nothing.
    EXPECT_EQ(Offer().OfferStatsTotal.At(3, 1), 8);
    EXPECT_EQ(Offer().OfferStatsTotal.At(3, 11), 1200);
}

TEST_F(OfferRunTest, TheColourAndServicesLinesTakeTheRowsOfTheirCategories)
{
    SetRows(Calc().FullSpisok, {PricedRow(QStringLiteral("*"), 1, 20, 5, 2), PricedRow(QStringLiteral("*"), 1, 30, 10, 106),
                                PricedRow(QStringLiteral("*"), 1, 50, 40)});
    Calc().MatPriceSum = 100;
    Calc().MatCostSum = 55;
    Run();
    EXPECT_EQ(Table().Cell(4, 3), QStringLiteral("20.00"));
    EXPECT_EQ(Table().Cell(0, 6), TranslateText(QStringLiteral("{доп.услуги}")));
    EXPECT_EQ(Table().Cell(4, 6), QStringLiteral("30.00"));
    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("50.00"));
    // The statistics take the cost sum as a whole, not reduced by the colour and services rows.
    EXPECT_DOUBLE_EQ(Offer().OfferStats.At(1, 3), 55);
}

// Entry 1 of the setting names two profiles and feeds column 18; entry 2 feeds column 19. The
// frame gives 2 × 6 = 12, the impost adds nothing because its amount is 0, and the bead gives 3 ×
// 2 = 6 although its full name is longer than the one in the list.
TEST_F(OfferRunTest, TheCostListsOfAReportPositionSumTheirProfiles)
{
    Fixture.Settings().Set(QStringLiteral("ReportPosition"), 502,
                           QStringList{QString(), QStringLiteral("R60,I80"), QStringLiteral("Штапик")});
    matlist frame = PricedRow(QStringLiteral("*"), 2, 10, 6);
    frame.prof = QStringLiteral("R60");
    matlist bead = PricedRow(QStringLiteral("*"), 3, 10, 2);
    bead.prof = QStringLiteral("Штапик B20F");
    matlist impost = PricedRow(QStringLiteral("*"), 0, 10, 5); // no amount
    impost.prof = QStringLiteral("I80");
    SetRows(Calc().FullSpisok, {frame, bead, impost});
    Run();
    EXPECT_DOUBLE_EQ(Offer().OfferStats.At(2, 18), 12);
    EXPECT_DOUBLE_EQ(Offer().OfferStats.At(2, 19), 6);
}

// An accessory with Par4 and Par5 filled in becomes a line of type 3, carrying a width and a cred
// code.
TEST_F(OfferRunTest, AProfileLikeAccessoryIsWrittenAsATypeThreeLine)
{
    AddAccessory({{"NAME", QStringLiteral("Расширитель")}, {"ZDESC", QStringLiteral("Расширитель 30")}, {"TIP", 1},
                  {"COL", 1}, {"Par4", -1}, {"Par5", 30}, {"PPrice", 40}, {"p1", QStringLiteral("1")}});
    Calc().MatPriceSum = 100;
    Run();
    TXMLItem *line = Lines()->NamedItem(QStringLiteral("Node2"));
    EXPECT_EQ(line->NamedItem(QStringLiteral("type"))->Text(), QStringLiteral("3"));
    EXPECT_EQ(line->NamedItem(QStringLiteral("w"))->Text(), QStringLiteral("60"));
    EXPECT_EQ(line->NamedItem(QStringLiteral("cred"))->Text(), QStringLiteral("-4"));
}

// A classic extender or special-profile slot 1500 long over element E1.
SegmentProfileRecord ProfileRecord(const QString &Dsc, int Group)
{
    SegmentProfileRecord record;
    // Only the first slot is filled in; the others keep their initial values.
    record.Set = true;
    SegmentProfileSlot &slot = record.Slots[0];
    slot.ARTICUL = QStringLiteral("SP30");
    slot.W = 30;
    slot.L = 1500;
    slot.DSC = Dsc;
    slot.RGroup = Group;
    // The link to the price: the slot takes the rows whose pid is the same text.
    slot.IDS = QStringLiteral("E1");
    return record;
}

// Both profiles point at E1, so each takes that element's full 2 × 20 = 40 and the product keeps
// 140 - 80 = 60. Group -6 selects discount register 5, which brings the special profile to 36,
// while the extender has no discount. Mounting is 5 % of the undiscounted 40, so 2 for each.
TEST_F(OfferRunTest, ClassicExtendersAndSpecialProfilesTakeTheirElementsPrices)
{
    matlist row = PricedRow(QStringLiteral("*"), 2, 20, 12); // 40 price, 24 cost for both pieces
    row.pid = QStringLiteral("E1");
    SetRows(Calc().CalcSpisok, {row});
    Calc().MatPriceSum = 140;
    Calc().ProductQty = 2;
    Panel.State().RR[5] = QStringLiteral("10");
    SetSystem("MONTP", 5);
    Panel.State().MountingBox = true;
    ModelFile().AProfile = {ProfileRecord(QString(), 0)};
    ModelFile().SProfile = {ProfileRecord(QStringLiteral("Спецпрофиль 30"), -6)};
    ModelFile().SProfile[0].Slots[1].ARTICUL.clear(); // an empty slot adds nothing
    Run();

    // The nine cells of a table column in order. The extender's length is in metres, 1.500, and
    // the special profile's in millimetres, 1500.
    const QStringList extender = {TranslateText(QStringLiteral("{расширитель}")), QStringLiteral("30"),
                                  QStringLiteral("ПВХ/сталь"), QStringLiteral("1.500*2"), QStringLiteral("40.00"),
                                  QStringLiteral("0"), QStringLiteral("40.00"), QStringLiteral("2.00"),
                                  QStringLiteral("42.00")};
    const QStringList special = {TranslateText(QStringLiteral("{спец.профиль}")), QStringLiteral("Спецпрофиль 30"),
                                 QStringLiteral(" "), QStringLiteral("1500*2"), QStringLiteral("40.00"),
                                 QStringLiteral("10"), QStringLiteral("36.00"), QStringLiteral("2.00"),
                                 QStringLiteral("38.00")};
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(Table().Cell(column, 6), extender[column]) << column;
        EXPECT_EQ(Table().Cell(column, 7), special[column]) << column;
    }
    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("60.00")); // 140 less the two profiles
    // The run also writes the price and mounting it found back into the model's slots.
    EXPECT_EQ(ModelFile().AProfile[0].Slots[0].PRICE, 40);
    EXPECT_DOUBLE_EQ(ModelFile().SProfile[0].Slots[0].PRICEM, 2);
    TXMLItem *first = Lines()->NamedItem(QStringLiteral("Node2"));
    EXPECT_EQ(first->NamedItem(QStringLiteral("type"))->Text(), QStringLiteral("2"));
    // An extender's line must not have the code at all, which is checked by index so that the
    // check does not create it.
    EXPECT_LT(first->IndexOfName(QStringLiteral("cred")), 0);
    TXMLItem *second = Lines()->NamedItem(QStringLiteral("Node3"));
    EXPECT_EQ(second->NamedItem(QStringLiteral("type"))->Text(), QStringLiteral("3"));
    EXPECT_EQ(second->NamedItem(QStringLiteral("cred"))->Text(), QStringLiteral("-6"));

    // Hidden prices: the lines show 0 and the product keeps the price and its mounting.
    Fixture.Settings().Set(QStringLiteral("Flag"), 40, true);
    Run();
    EXPECT_EQ(Table().Cell(4, 6), QStringLiteral("0.00"));
    EXPECT_EQ(Table().Cell(4, 5), QStringLiteral("140.00"));
    // The product's own mounting is 7, and the two profiles add 2 each, so hiding their prices
    // does not lose their mounting.
    EXPECT_EQ(Table().Cell(7, 5), QStringLiteral("11.00")); // 140 × 5 % + 2 × (2 × 20 × 5 %)
}

TEST_F(OfferRunTest, MoreThanAThousandMaterialRowsRefuseTheOffer)
{
    std::vector<matlist> rows;
    DataSet &kompl = Fixture.Set(QStringLiteral("curkompl"));
    // Runs from 0 to 1000 inclusive, which is 1001 rows. Each has a name of its own, so none are
    // merged and the table really has to overflow.
    for (int i = 0; i <= 1000; ++i) {
        const QString material = QStringLiteral("Лента %1").arg(i);
        kompl.Append();
        kompl.FieldByName(QStringLiteral("NAME"))->SetValue(material);
        kompl.FieldByName(QStringLiteral("MAT"))->SetValue(material);
        kompl.FieldByName(QStringLiteral("TIP"))->SetValue(6);
        kompl.Post();
        rows.push_back(PricedRow(material, 1, 1));
    }
    SetRows(Calc().CalcSpisok, rows);
    EXPECT_THROW(Run(), Exception);
    // The table is filled up to its capacity and the row beyond it is refused with the exception
    // rather than stored.
    EXPECT_EQ(Offer().MatTable.Count(), OfferMatTable::Capacity);
}


// The fixture's window calculated through the real panel and then offered.
class OfferGoldenTest : public ::testing::Test {
protected:
    OfferGoldenTest()
    {
        // The filter reads the set of article kinds each time it is called, so it follows later
        // changes in the calculation state.
        World.Fixture.Set(QStringLiteral("articuls")).SetOnFilterRecord([](DataSet &DS) {
            return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
    }

    // Model calculated through the panel, which then prices it.
    void Calculate(const QString &Model)
    {
        // The order matters: the calculation is created on the fixture, the panel is bound to its
        // state and the filter is executed, and only then is the model calculated.
        Calculation = std::make_unique<FixtureCalculation>(World.Fixture);
        Calc().BindPanel(&World.Panel);
        World.Panel.FilterPExecute();
        Calculation->Calculate(World.Fixture.RaiseModel(Model));
    }
    void Run() { World.Panel.Action(QStringLiteral("KomPred")).Execute(); }

    QStringList Compare(const QString &Golden) { return CompareOfferWithGolden(World.Panel, Golden); }

    // Declared before the calculation that is built on its fixture. Members are destroyed in
    // reverse order, so the calculation goes while the fixture still exists.
    PanelWorld World;
    std::unique_ptr<FixtureCalculation> Calculation;
};

// The comparison returns one text per difference, so an empty list means agreement and a failure
// prints all differences together.
TEST_F(OfferGoldenTest, TheBaseWindow)
{
    Calculate(QStringLiteral("base_window"));
    Run();
    const QStringList differences = Compare(QStringLiteral("base_window.offer"));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OfferGoldenTest, TheLaminatedWindow)
{
    // "Золотой дуб" outside, as a user chooses it.
    PricingPanel &panel = World.Panel;
    // Follows the steps of a user: refresh the list, choose the colour, run its change handler,
    // choose the side, refresh the colour information. All of this precedes the calculation, which
    // has to work with the colour.
    panel.RefreshLamTypes(true);
    panel.LamTypesCBX.SelectText(QStringLiteral("Золотой дуб"));
    panel.LamTypesCBXChange(nullptr);
    panel.LamTypesType.SelectText(QStringLiteral("Наружная"));
    panel.RefreshColorInfo();
    Calculate(QStringLiteral("base_window"));
    // The side adds a letter to the colour's name. Asserted first, so that a failed choice is
    // reported as such and not as a long list of differing prices.
    ASSERT_EQ(panel.State().FullColorName, QStringLiteral("Золотой дубН"));
    Run();
    const QStringList differences = Compare(QStringLiteral("laminated.offer"));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

// Covers the glazing-bar lines with a calculated model, where the earlier test sets the panes by
// hand.
TEST_F(OfferGoldenTest, TheGlazingBarWindow)
{
    Calculate(QStringLiteral("bars_window"));
    Run();
    const QStringList differences = Compare(QStringLiteral("bars_window.offer"));
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OfferGoldenTest, TheMountingRowIsAddedReplacedAndRemoved)
{
    Calculate(QStringLiteral("base_window"));
    CalcState &state = Calc();
    // Taken before any offer is made; both lists must return to exactly these lengths once
    // mounting is switched off.
    const int rows = state.CalcSpisok.Last;
    const int fullRows = state.FullSpisok.Last;
    // The handle's goods stand in for the catalogue's mounting goods.
    const int goods = state.CalcSpisok.Rows[0].id;
    // An id from an existing row is used, so the mounting row refers to goods that the fixture
    // knows.
    DMr->MountingGoodsID = goods;
    DataSet &systems = World.Fixture.Set(QStringLiteral("profsys"));
    systems.Edit();
    systems.FieldByName(QStringLiteral("MONTP"))->SetAsFloat(10);
    systems.Post();
    World.Panel.State().MountingBox = true;
    state.ProductQty = 1;

    // The second run must find the mounting row of the first and replace it; if it only appended,
    // Last would be rows + 2.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Run();
        ASSERT_EQ(state.CalcSpisok.Last, rows + 1);
        ASSERT_EQ(state.FullSpisok.Last, fullRows + 1);
        const matlist &row = state.CalcSpisok.Rows[std::size_t(state.CalcSpisok.Last)];
        EXPECT_EQ(row.id, goods);
        EXPECT_EQ(row.redid, 3);
        EXPECT_EQ(row.vh, QStringLiteral("*"));
        // With one piece, the row's price is the whole mounting total.
        EXPECT_DOUBLE_EQ(row.prize, World.Panel.Offer.MountTotal);
        EXPECT_GT(row.prize, 0);
        EXPECT_EQ(state.FullSpisok.Rows[std::size_t(state.FullSpisok.Last)].prize, row.prize);
    }
    World.Panel.State().MountingBox = false;
    Run();
    EXPECT_EQ(state.CalcSpisok.Last, rows);
    EXPECT_EQ(state.FullSpisok.Last, fullRows);
}

TEST_F(OfferGoldenTest, APriceOptionLoadedWithTheModelKeepsItsOfferLine)
{
    TECXMLParser model;
    model.Root()->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("O1"))->SetText(QStringLiteral("1"));
    // The option is loaded before the model is calculated, as the calculation must already see it
    // to produce its rows.
    LoadPriceParamsSection(World.Panel, model.Root(), true);
    // The catalogue's root object of option 1 among the optional roots.
    Calculation = std::make_unique<FixtureCalculation>(World.Fixture);
    // The extra table has to be added between creating the calculation and using it, which is why
    // the steps of Calculate are written out here.
    Calculation->AddTables(QStringLiteral("catalogue_roots.xml"));
    Calc().BindPanel(&World.Panel);
    World.Panel.FilterPExecute();
    Calculation->Calculate(World.Fixture.RaiseModel(QStringLiteral("base_window")));
    Run();

    const double option =
        PriceOfRows(Calc().CalcSpisok, [](const matlist &Row) { return Row.vh == QStringLiteral("Опция 1"); }).Price;
    // Without a priced option row the later comparisons could pass with zeros, so the test stops
    // here.
    ASSERT_GT(option, 0);
    TXMLItem *items = World.Panel.Offer.ConstrOfferDoc.Root()->NamedItem(QStringLiteral("OFFERITEMS"));
    QList<TXMLItem *> options;
    for (int i = 0; i < items->Count(); ++i) {
        if (items->SubItems(i)->NamedItem(QStringLiteral("type"))->AsInteger() == 4)
            options << items->SubItems(i);
    }
    ASSERT_EQ(options.size(), 1);
    EXPECT_DOUBLE_EQ(options[0]->NamedItem(QStringLiteral("PB"))->AsFloat(), RoundMoney(option));
    const double product = items->NamedItem(QStringLiteral("Node1"))->NamedItem(QStringLiteral("PB"))->AsFloat();
    // The option's price has been taken out of the product, so the two must give the whole sum
    // again. The amounts are rounded separately, hence a tolerance of just over one hundredth.
    EXPECT_NEAR(product + option, RoundMoney(Calc().MatPriceSum), 0.011);
}

TEST(SelectRedictByGroupTest, EachCodeTakesItsRegister)
{
    // Each register holds its own index, so the result tells which one was taken.
    const std::array<double, 10> registers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The codes do not simply count up: -2 takes register 3 and -4 register 2, and from -5 to -10
    // the register is one less than the code without its sign. Codes outside the table, such as
    // -11 or 3, give 0.
    const std::pair<int, double> cases[] = {{-1, 1}, {-2, 3}, {-3, 0}, {-4, 2}, {-5, 4}, {-6, 5},
                                            {-7, 6}, {-8, 7}, {-9, 8}, {-10, 9}, {-11, 0}, {0, 0}, {3, 0}};
    for (const auto &[code, register_] : cases)
        EXPECT_EQ(SelectRedictByGroup(registers, code), register_) << code;
}

// The amount is 3 × 1500 / 1000 = 4.5, and 10 % waste makes it 4.95. At 20 that is 99 and at the
// cost of 12 it is 59.4. Row B is left out by the selection.
TEST(PriceOfRowsTest, TheSelectedRowsWithWasteAtPriceAndCost)
{
    MaterialList rows;
    matlist a = PricedRow(QStringLiteral("A"), 1500, 20, 12);
    a.qty = 3;
    a.mat_type = 1000;
    a.recyclers = 10;
    matlist noUnit = a;
    // This row passes the selection, but with a divisor of 0 it must add nothing to either sum.
    noUnit.mat_type = 0;
    SetRows(rows, {a, PricedRow(QStringLiteral("B"), 1, 50, 40), noUnit});
    const RowsPrice price = PriceOfRows(rows, [](const matlist &Row) { return Row.vh == QStringLiteral("A"); });
    EXPECT_DOUBLE_EQ(price.Price, 99);
    EXPECT_DOUBLE_EQ(price.Cost, 59.4);
}

} // namespace
