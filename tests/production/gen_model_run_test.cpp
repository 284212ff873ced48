/*
 * Runs the cutting model from its input to its result and checks totals, stock use and the limits
 * it puts on sizes and quantities. Input is loaded first, then executed, and the tests compare
 * what was laid out with what was asked for and what is left in the sheet and part entries.
 * Refused input must raise an error whose arguments point to the offending row or set. The closing
 * tests cover the XML header of a result and the reader that turns data sets into the same kind of
 * input.
 */
#include "cut_run_support.h"
#include "gen_model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "production/cut_input_loader.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"


#include <gtest/gtest.h>

#include <cmath>
#include <thread>

TEST(GenModelRun, BarPiecesAreCutFromTwoBars)
{
    const CutInput input = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});
    // Whatever the copy number, the totals must agree, so the check does not hang on how one
    // particular copy searches.
    for (int copy : {1, 7, 19}) {
        SCOPED_TRACE(copy);
        auto model = RunModel(input, copy);
        EXPECT_EQ(model->TotalColLists, 2);
        ExpectEachPieceOnce(*model, input);
        // Two 3700 pieces need two bars, and the 2200 fits beside one of them. That uses 2 x 6000
        // = 12000 for 9600 of parts, a waste of 2400, and leaves 5 - 2 = 3 bars.
        EXPECT_DOUBLE_EQ(model->TUseMat, 12000);
        EXPECT_DOUBLE_EQ(model->TUseCuts, 9600);
        EXPECT_DOUBLE_EQ(model->TotalP, 2400.0 / 9600);
        EXPECT_EQ(model->Panes[1].zqty, 3);
        EXPECT_TRUE(std::isfinite(model->TotalPM));
    }
}

// The waste without the last sheet is 0 when that sheet is the only one.
TEST(GenModelRun, TotalsOfASingleSheet)
{
    const CutInput input = InputOf({SheetRow(1000, 500, 3)}, {PartRow(600, 500, 1), PartRow(200, 250, 2)});
    auto model = RunModel(input);
    ASSERT_EQ(model->TotalColLists, 1);
    ExpectEachPieceOnce(*model, input);
    EXPECT_EQ(model->TotalPM, 0);
    // The parts cover 300000 + 2 x 50000 = 400000 of 500000, so the waste is a quarter of the
    // parts' area.
    EXPECT_DOUBLE_EQ(model->TotalP, (500000.0 - 400000) / 400000);
    EXPECT_DOUBLE_EQ(model->TUseMat, 500000);
    EXPECT_EQ(model->CRecCuts, 1);
    // The two 200 x 250 parts fill one column of the 400 x 500 leftover, and the other column of
    // 200 x 500 is kept as a remnant. Taking it off the waste brings TotalPO to 0.
    EXPECT_EQ(model->RecCuts[1].x * model->RecCuts[1].y, 100000);
    EXPECT_DOUBLE_EQ(model->TotalPO, (500000.0 - 400000 - 100000) / 400000);
}

// A sheet on which no part fits keeps its quantity, however large.
TEST(GenModelRun, WithoutUsableSheetsTheRunEndsAtOnceWithAllPiecesLeft)
{
    // Four ways to have no usable sheet: none in stock, no width, too small, and too small in a
    // huge quantity, where trying sheet after sheet would take far too long.
    for (const CutSheetRow &sheet : {SheetRow(6000, 1, 0), SheetRow(0, 1000, 4), SheetRow(100, 100, 3),
                                     SheetRow(100, 100, 2000000000, 1)}) {
        SCOPED_TRACE(sheet.ZQTY);
        const CutInput input = InputOf({sheet}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});
        auto model = RunModel(input);
        EXPECT_EQ(model->TotalColLists, 0);
        EXPECT_EQ(model->LeftCuts, 3);
        EXPECT_EQ(model->TotalPM, 0);
        // A sheet without a width is expected with quantity 0, whatever its row says; the others
        // keep theirs.
        EXPECT_EQ(model->Panes[1].zqty, sheet.X >= 1 ? sheet.ZQTY : 0);
    }
}

// A stock of two billion sheets that no part fits on: a stopped run ends,
// the stock untouched (how soon is cutting_decoder_bench's figure), and a
// commit of a layout that does hold pieces stops with the run.
TEST(GenModelRun, AStopEndsEvenHugeQuantities)
{
    constexpr int Huge = 2000000000;
    // A hundred rows of 2000 x 2000 parts against stock sheets of 1000 x 1000: no piece fits,
    // turned or not.
    CutInput input = InputOf({}, std::vector<CutPartRow>(100, PartRow(2000, 2000, 1)));
    input.UseStock = true;
    input.Stock = {{QStringLiteral("Стекло 4"), 1000, 1000, Huge, QString(), QString(), QString()}};
    TGenModel model;
    model.NoCopy = 1;
    model.GetInitialData(input);
    std::thread run([&model] { model.Execute(); });
    // Terminate may arrive before Execute has begun or in the middle of it; the run must end
    // either way. The stock is read after join, when the other thread no longer touches the model.
    model.Terminate();
    run.join();
    EXPECT_EQ(model.Panes[1].zqty, Huge);

    // One bar holds exactly one 6000 piece, so pieces and bars would last equally long, for two
    // billion copies. After Terminate the commit must return 0 and take nothing from either.
    auto bars = MakeModel({Part(6000, 1, Huge, 0)}, {Sheet(6000, 1, Huge)});
    bars->PanesNo[1] = 1;
    bars->ListGenom[1] = GenomeOf({1});
    bars->Tins[1][1] = true;
    bars->CurrQtyOfCuts = 1;
    bars->Terminate();
    EXPECT_EQ(bars->CommitSheet(), 0);
    EXPECT_EQ(bars->Panes[1].zqty, Huge);
    EXPECT_EQ(bars->Cuts[1].zqty, Huge);
}

// The decoder adds coordinates in 32 bits: a sheet of the list or the stock
// longer than it can measure is refused with its row and field.
TEST(GenModelRun, SheetsTooLargeToMeasureAreRefusedWithTheirRow)
{
    const int tooLong = TGenModel::MaxSheetSide + 1;
    CutInput fromList = InputOf({SheetRow(6000, 1, 1), SheetRow(1000, tooLong, 1)}, {PartRow(500, 1, 1)});
    CutInput fromStock = InputOf({}, {PartRow(500, 1, 1)});
    // Both stock rows are too long, but the second is of another material, so the error has to
    // name row 1.
    fromStock.UseStock = fromStock.StockFromEnd = true;
    fromStock.Stock = {{QStringLiteral("Стекло 4"), 2147483647, 1, 1, QString(), QString(), QString()},
                       {QStringLiteral("Стекло 6"), tooLong, 1, 1, QString(), QString(), QString()}};
    const struct {
        CutInput Input;
        QStringList Arguments;
    } cases[] = {
        {fromList, {QStringLiteral("curpanes"), QStringLiteral("2"), QStringLiteral("Y")}},
        {fromStock, {QStringLiteral("store"), QStringLiteral("1"), QStringLiteral("X")}},
    };
    for (const auto &c : cases) {
        TGenModel model;
        model.NoCopy = 1;
        try {
            model.GetInitialData(c.Input);
            // Reached just when the load did not raise, so an accepted sheet is reported along
            // with the arguments that were expected.
            ADD_FAILURE() << c.Arguments.join(u' ').toStdString();
        } catch (const ERangeError &error) {
            EXPECT_EQ(error.Arguments(), c.Arguments);
        }
    }
    // MaxSheetSide itself still loads and is cut; the refusal starts one above it.
    auto model = RunModel(InputOf({SheetRow(TGenModel::MaxSheetSide, 1, 1)}, {PartRow(500, 1, 3)}));
    EXPECT_EQ(model->LeftCuts, 0);
}

TEST(GenModelRun, EmptyAndUnusablePartsAreMovedBehindAndIgnored)
{
    const CutInput input = InputOf({SheetRow(2000, 1000, 2)},
                                   {PartRow(500, 400, 0), PartRow(0.0, 300, 2), PartRow(700, 600, 2), PartRow(300, -1, 1)});
    auto model = RunModel(input);
    // During the run the unusable rows sit behind the count, and afterwards the count covers all
    // four again.
    EXPECT_EQ(model->colcuts, 4) << "the result walks every row again";
    EXPECT_EQ(model->LeftCuts, 0);
    ExpectEachPieceOnce(*model, input);

    TGenModel loaded;
    loaded.NoCopy = 1;
    loaded.GetInitialData(input);
    // Just row 3 has both sides and a quantity above zero, so it moves to the front. Its 2 pieces
    // are the whole total, and the unusable rows do not show up as pieces left over.
    EXPECT_EQ(loaded.colcuts, 1);
    EXPECT_EQ(loaded.Cuts[1].fno, 3);
    EXPECT_EQ(loaded.totcolcuts, 2);

    TGenModel huge;
    // 1e12 is far beyond 32 bits, so the load raises instead of treating the row as one more
    // unusable part.
    EXPECT_THROW(huge.GetInitialData(InputOf({SheetRow(2000, 1000, 2)}, {PartRow(1e12, 10, 1)})), ERangeError);

    auto empty = RunModel(InputOf({SheetRow(2000, 1000, 2)}, {}));
    EXPECT_EQ(empty->TotalColLists, 0);
    EXPECT_EQ(empty->LeftCuts, 0);
}

// The run counts its pieces in 32 bits: a quantity that cannot be taken as
// optional pieces names its row, a total past the count names the set; the
// quantities below stay within it.
TEST(GenModelRun, QuantitiesARunCannotCountAreRefusedWithTheirRowOrSet)
{
    const struct {
        std::vector<int> Quantities;
        QStringList Arguments; // empty: loaded
    } cases[] = {
        {{2147483647, 1}, {QStringLiteral("cuttings"), QStringLiteral("2147483647")}},
        {{5, -2147483647 - 1}, {QStringLiteral("2")}},
        {{2147483647, -2147483647}, {}},
        {{1000000000, 1000000000, 147483647}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        std::vector<CutPartRow> parts;
        for (size_t i = 0; i < c.Quantities.size(); ++i)
            parts.push_back(PartRow(1000 + 100 * double(i), 1, c.Quantities[i]));
        TGenModel model;
        model.NoCopy = 1;
        try {
            model.GetInitialData(InputOf({SheetRow(6000, 1, 5)}, parts));
            // Loading without an error is right just for the cases that expect no arguments.
            EXPECT_TRUE(c.Arguments.isEmpty());
            EXPECT_EQ(model.totcolcuts, 2147483647);
            EXPECT_EQ(model.CurrQtyOfCuts, 2147483647);
        } catch (const ERangeError &error) {
            EXPECT_EQ(error.Arguments(), c.Arguments);
        }
    }
}

TEST(GenModelRun, RemnantsAreUsedBeforeFullSheets)
{
    CutInput input = InputOf({SheetRow(3000, 2000, 5)}, {PartRow(900, 800, 3)});
    input.UseStock = true;
    // The 1000 x 900 remnant has room for one 900 x 800 part; the other two must come from the
    // full sheet.
    input.Stock = {{QStringLiteral("Стекло 4"), 1000, 900, 1, QString(), QStringLiteral("A1"), QString()},
                   {QStringLiteral("Стекло 6"), 5000, 5000, 1, QString(), QString(), QString()}};
    auto model = RunModel(input);
    ASSERT_EQ(model->colpanes, 2) << "the stock of another material is left out";
    // The stock remnant is placed ahead of the listed sheet and keeps its cell A1, and the result
    // sheets follow that order.
    EXPECT_EQ(model->Panes[1].t, 1);
    EXPECT_EQ(model->Panes[1].cel, QStringLiteral("A1"));
    ASSERT_GE(model->TotalColLists, 2);
    EXPECT_EQ(model->PanesNo[1], 1);
    EXPECT_EQ(model->PanesNo[2], 2);
    ExpectEachPieceOnce(*model, input);
}

// A copy that takes no part in list order gives a sheet back when the sheet
// after it on the same stock got a better mark.
TEST(GenModelRun, ADepthZeroCopyGivesBackTheWorseSheet)
{
    // Written out by hand as the state after two sheets: of 4 pieces each part has 2 left, of 6
    // sheets 4 are left, and 4 of the 8 pieces are still to be cut.
    auto model = MakeModel({Part(500, 400, 4), Part(300, 300, 4)}, {Sheet(2000, 1000, 6)});
    model->RDepth = 0;
    model->SetColLists(2);
    for (int e : {1, 2}) {
        model->PanesNo[e] = 1;
        model->zqty[e] = 1;
        model->GenCutsQty[e] = 2;
        model->ListGenom[e] = GenomeOf({e, e});
        model->Tins[e][1] = model->Tins[e][2] = true;
        // Clearing first leaves both marks equal except for criterion 11, 0.1 against 0.2, which
        // decides that the first sheet is the worse one.
        TGenModel::ClearMark(model->ListMark[e]);
        model->ListMark[e][11] = 0.1 * e;
        model->ListF[e] = 0.1 * e;
    }
    model->Cuts[1].zqty = model->Cuts[2].zqty = 2;
    model->Panes[1].zqty = 4;
    model->CurrQtyOfCuts = 4;
    model->GiveBackWorseSheets();
    // The better sheet moves down into slot 1. Giving the other back returns its 2 pieces to part
    // 1 and one sheet to the stock: 2 + 2 = 4, 4 + 2 = 6 and 4 + 1 = 5.
    EXPECT_EQ(model->fcollists, 1);
    EXPECT_DOUBLE_EQ(model->ListF[1], 0.2);
    EXPECT_EQ(model->ListGenom[1][1].noi, 2);
    EXPECT_EQ(model->Cuts[1].zqty, 4) << "the pieces of the worse sheet are back";
    EXPECT_EQ(model->CurrQtyOfCuts, 6);
    EXPECT_EQ(model->Panes[1].zqty, 5);
}

TEST(GenModelRun, ResultHeaderNamesThePartAndItsFolder)
{
    CutInput input = InputOf({SheetRow(2000, 1000, 1)}, {PartRow(500, 500, 1)});
    input.Params.OfferDate = QDate(2026, 3, 9);
    TGenModel model;
    model.NoCopy = 1;
    model.GetInitialData(input);
    TECXMLParser document;
    model.StoreToXML(document, QStringLiteral("/opt/brelmox/"));
    TXMLItem *root = document.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("GlarimoOptResult"));
    EXPECT_FALSE(root->NamedItem(QStringLiteral("OptMode"))->AsBoolean());
    // Without an offer text the date serves as the name; the folder is built from month and year,
    // followed by that name.
    EXPECT_EQ(root->NamedItem(QStringLiteral("PartName"))->Text(), QStringLiteral("09.03.2026"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("DefaultPartDir"))->Text(),
              QStringLiteral("/opt/brelmox/GLOPT/03.2026/09.03.2026/"));
    model.Params.Offer = QStringLiteral("Заказ 12");
    // root was fetched before this second store and is read after it, so the test relies on the
    // same root item being filled again.
    model.StoreToXML(document, QStringLiteral("/opt/brelmox/"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("PartName"))->Text(), QStringLiteral("Заказ 12"));
}

namespace {

// Builds a parts table with a quantity of 2 on each row. ID, ZOR, ZPR and Name are defined but
// left unset, so the reader also meets fields without a value. The definitions have to be in place
// before CreateDataSet.
std::unique_ptr<DataSet> PartsSet(const std::vector<std::pair<double, double>> &sizes)
{
    auto set = std::make_unique<DataSet>();
    for (const char *name : {"ID", "ZQTY", "ZOR", "ZPR"})
        set->FieldDefs().Add(QString::fromLatin1(name), FieldType::Integer);
    set->FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
    set->FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
    set->FieldDefs().Add(QStringLiteral("Name"), FieldType::String, 40);
    set->CreateDataSet();
    for (const auto &[x, y] : sizes) {
        set->Append();
        set->FieldByName(QStringLiteral("X"))->SetAsFloat(x);
        set->FieldByName(QStringLiteral("Y"))->SetAsFloat(y);
        set->FieldByName(QStringLiteral("ZQTY"))->SetAsInteger(2);
        set->Post();
    }
    return set;
}

} // namespace

TEST(CutInputLoader, ReadsRowsAndRefusesSizesAndCountsARunCannotHold)
{
    auto parts = PartsSet({{1200.4, 1}, {300, 200}});
    // Data sets that are absent are passed as null: no sheets are read and the parameters keep
    // Open false. Parts are numbered from 1 in row order, and a size keeps its fraction, 1200.4.
    const CutInput input = ReadCutInput(nullptr, parts.get(), nullptr, nullptr);
    ASSERT_EQ(input.Parts.size(), 2u);
    EXPECT_EQ(input.Parts[0].DrawNo, 1);
    EXPECT_EQ(input.Parts[1].DrawNo, 2);
    EXPECT_DOUBLE_EQ(input.Parts[0].X, 1200.4);
    EXPECT_EQ(input.Parts[1].ZQTY, 2);
    EXPECT_TRUE(input.Sheets.empty());
    EXPECT_FALSE(input.Params.Open);

    auto huge = PartsSet({{300, 200}, {300, 5e9}});
    try {
        ReadCutInput(nullptr, huge.get(), nullptr, nullptr);
        ADD_FAILURE() << "a width beyond 32 bits was read";
    } catch (const ERangeError &error) {
        // The arguments give the set, the row counted from 1 and the field, here the 5e9 in Y of
        // the second row.
        EXPECT_EQ(error.Arguments(), (QStringList{QStringLiteral("cuttings"), QStringLiteral("2"), QStringLiteral("Y")}));
    }
    // One row more than MaxParts. That all the rows are equal does not help, since the reader's
    // limit applies to rows and not to different sizes.
    auto many = PartsSet(std::vector<std::pair<double, double>>(TGenModel::MaxParts + 1, {10, 10}));
    EXPECT_THROW(ReadCutInput(nullptr, many.get(), nullptr, nullptr), ERangeError);
}
