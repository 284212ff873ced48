/*
 * Follows an order's profile bars through the waste calculation on data sets built in memory. The
 * bars of each construction are gathered into one row per profile and colour, a row becomes the
 * input of a cutting run, and the length of the bars used is turned into waste figures written
 * back to that row. The first tests check these steps one at a time, the later ones run them
 * together through OptimiseRows with a real cutting runner and a silent view. Most helpers work on
 * the current record of Rows, so a row has to be located before it is read, cut or changed.
 */
#include "cut_run_support.h"

#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "production/cut_runner.h"
#include "production/cut_runner_view.h"
#include "production/real_waste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace RealWaste;

namespace {

struct OrderBar {
    int CID, GID;
    const char *Name, *Colour;
    double L;
    int Q;
};

// The bars of an order as the profile extraction leaves them.
void FillProfiles(DataSet &profiles, const std::vector<OrderBar> &bars)
{
    for (const char *name : {"ID", "CID", "GID", "Q"})
        profiles.FieldDefs().Add(QLatin1String(name), FieldType::Integer);
    profiles.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 100);
    profiles.FieldDefs().Add(QStringLiteral("ColorName"), FieldType::WideString, 100);
    profiles.FieldDefs().Add(QStringLiteral("L"), FieldType::Float);
    profiles.CreateDataSet();
    for (const OrderBar &bar : bars) {
        profiles.Append();
        // The appended record is not counted until its Post, so the bars are numbered from 1: the
        // fourth one gets 4, the part ID that the cut input test looks for.
        profiles.FieldByName(QStringLiteral("ID"))->SetAsInteger(profiles.RecordCount() + 1);
        profiles.FieldByName(QStringLiteral("CID"))->SetAsInteger(bar.CID);
        profiles.FieldByName(QStringLiteral("GID"))->SetAsInteger(bar.GID);
        profiles.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(bar.Name));
        profiles.FieldByName(QStringLiteral("ColorName"))->SetAsString(QString::fromUtf8(bar.Colour));
        profiles.FieldByName(QStringLiteral("L"))->SetAsFloat(bar.L);
        profiles.FieldByName(QStringLiteral("Q"))->SetAsInteger(bar.Q);
        profiles.Post();
    }
}

double Value(const DataSet &DS, const char *name)
{
    return DS.FieldByName(QLatin1String(name))->AsFloat();
}

// Base waste in percent by GID. The lookups use at(), so a GID outside the table throws instead of
// passing as a waste of 0.
const std::map<int, double> BaseWaste = {{11, 10.0}, {12, 5.0}, {13, 0.0}};

// Two constructions: the frame in white and in oak, the sash in white.
class RealWasteTest : public testing::Test {
protected:
    void SetUp() override
    {
        FillProfiles(Profiles, {{1, 11, "Рама", "белый", 2500, 2},
                                {1, 11, "Рама", "дуб", 1000, 1},
                                {1, 12, "Створка", "", 2900, 1},
                                {2, 11, "Рама", "белый", 1000.5, 1},
                                {2, 12, "Створка", "", 5800, 1}});
        // Prepared once, ahead of the loop, because both constructions collect into the same rows.
        DefineRecProfiles(Rows);
        // The second pass adds to the rows of the first: the white frame becomes 2 x 2.5 + 1.0005
        // = 6.0005 m and the sash 2.9 + 5.8 = 8.7 m, while oak stays a row of its own with 1 m.
        for (int cid : {1, 2})
            CollectOrderProfiles(Profiles, cid, Rows, [](int gid) { return BaseWaste.at(gid); });
    }

    // Moves Rows to the found record, which Value, RowCutInput and SetRealWaste then work on. The
    // sash has no colour and is found by an empty string.
    bool LocateRow(int gid, const QString &colour)
    {
        return Rows.Locate(QStringLiteral("GID;ColorName"), QVariantList{gid, colour});
    }

    DataSet Profiles, Rows;
};

} // namespace

TEST_F(RealWasteTest, RowsGatherTheBarsOfOneProfileAndColourInMetres)
{
    ASSERT_EQ(Rows.RecordCount(), 3);
    struct Expected {
        int gid;
        const char *colour, *fullName;
        int id;
        double qty, base;
    };
    // The IDs follow the first appearance of each profile and colour. For white the base waste is
    // 6.0005 x 10 / 100 = 0.60005 m, which makes a total of 6.60055 m.
    for (const Expected &e : {Expected{11, "белый", "Рама белый", 1, 6.0005, 10.0},
                              Expected{11, "дуб", "Рама дуб", 2, 1.0, 10.0},
                              Expected{12, "", "Створка", 3, 8.7, 5.0}}) {
        SCOPED_TRACE(e.fullName);
        ASSERT_TRUE(LocateRow(e.gid, QString::fromUtf8(e.colour)));
        EXPECT_EQ(Rows.FieldByName(QStringLiteral("FullName"))->AsString(), QString::fromUtf8(e.fullName));
        EXPECT_EQ(Rows.FieldByName(QStringLiteral("ID"))->AsInteger(), e.id);
        // Rows start out checked; OptimiseRows later drops those whose mark has been taken away.
        EXPECT_TRUE(Rows.FieldByName(QStringLiteral("CKB"))->AsBoolean());
        EXPECT_DOUBLE_EQ(Value(Rows, "Qty"), e.qty);
        EXPECT_DOUBLE_EQ(Value(Rows, "BaseRecPercent"), e.base);
        EXPECT_DOUBLE_EQ(Value(Rows, "RecQty"), e.qty * e.base / 100);
        EXPECT_DOUBLE_EQ(Value(Rows, "QtyTotal"), e.qty * (1 + e.base / 100));
    }
}

// A profile in two colours: each row cuts only its own colour's bars, lengths rounded half to even.
TEST_F(RealWasteTest, ARowCutsOnlyTheBarsOfItsColourFromItsBarLengths)
{
    ASSERT_TRUE(LocateRow(11, QStringLiteral("белый")));
    // The second bar length is 0, so it gives no sheet and only the one of 6000 is left.
    const CutInput white = RowCutInput(Rows, Profiles, {6000, 0, 4, 10});
    ASSERT_EQ(white.Sheets.size(), 1u);
    EXPECT_EQ(white.Sheets[0].X, 6000);
    EXPECT_EQ(white.Sheets[0].Y, 1);
    EXPECT_EQ(white.Sheets[0].ZQTY, 10000);
    ASSERT_EQ(white.Parts.size(), 2u);
    EXPECT_EQ(white.Parts[0].X, 2500);
    EXPECT_EQ(white.Parts[0].ZQTY, 2);
    EXPECT_EQ(white.Parts[1].X, 1000); // 1000.5
    // A part keeps the ID of its bar record, here the fourth of Profiles, and not its place among
    // the parts of the row.
    EXPECT_EQ(white.Parts[1].ID, 4);

    ASSERT_TRUE(LocateRow(11, QStringLiteral("дуб")));
    const CutInput oak = RowCutInput(Rows, Profiles, {6000, 3000, 4, 10});
    ASSERT_EQ(oak.Sheets.size(), 2u);
    EXPECT_EQ(oak.Sheets[1].X, 3000);
    ASSERT_EQ(oak.Parts.size(), 1u);
    EXPECT_EQ(oak.Parts[0].X, 1000);

    try {
        // A first length of 0 is refused even though the second is 3000, and the message has to
        // name the profile so that the user can find it.
        RowCutInput(Rows, Profiles, {0, 3000, 4, 10});
        FAIL() << "a profile without a bar length was cut";
    } catch (const Exception &refused) {
        EXPECT_TRUE(refused.Message().contains(QStringLiteral("Рама"))) << refused.Message().toStdString();
    }
}

TEST(RealWasteSettings, NegativeSawWidthCutsWithoutKerfAndBarsPickTheirLength)
{
    for (const auto &[optCW, saw] : {std::pair{-5, 0}, std::pair{0, 0}, std::pair{4, 4}}) {
        // The four figures are the two bar lengths, the saw width and the trim. Only the saw width
        // varies here; the other settings must come out the same for each case.
        const CutSettings settings = RowCutSettings({6000, 0, optCW, 15});
        EXPECT_EQ(settings.SawWidth, saw);
        EXPECT_EQ(settings.TrimX, 15);
        EXPECT_EQ(settings.MinRemnantX, 0);
        EXPECT_EQ(settings.MinRemnantY, 1);
        EXPECT_TRUE(settings.NoRotation);
        EXPECT_TRUE(settings.PickSheetMode);
        EXPECT_FALSE(settings.PairMode);
        EXPECT_EQ(settings.RemnantStep, 1);
        EXPECT_EQ(settings.RemnantAllowance, 0);
        EXPECT_EQ(settings.RollMinX, 0);
        EXPECT_FALSE(settings.RollMode);
        EXPECT_EQ(settings.RollStep, 0);
    }
}

TEST_F(RealWasteTest, WasteFiguresFollowTheUsedBarsAndOfferOnlyWhatExceedsTheBase)
{
    struct Case {
        double used, percent, realRec, toOffer;
    };
    // Qty 8.7, base 5 %: RecQty 0.435.
    ASSERT_TRUE(LocateRow(12, QString()));
    // With 12 m used the real waste is 12 - 8.7 = 3.3 m, of which 3.3 - 0.435 = 2.865 m exceeds
    // the base. Divided by 1.05 this gives about 2.7286 m, which with 5 % on top is 2.865 m again.
    // With 9 m used the waste of 0.3 m is below the base, and the offer is 0 instead of a negative
    // length.
    for (const Case &c : {Case{12.0, (12.0 / 8.7 - 1) * 100, 3.3, (3.3 - 0.435) / 1.05},
                          Case{9.0, (9.0 / 8.7 - 1) * 100, 0.3, 0.0}}) {
        // SetRealWaste writes into the current record and leaves Edit and Post to its caller. The
        // second case overwrites the figures of the first in the same row.
        Rows.Edit();
        SetRealWaste(Rows, c.used);
        Rows.Post();
        EXPECT_DOUBLE_EQ(Value(Rows, "RealQtyTotal"), c.used);
        EXPECT_NEAR(Value(Rows, "RealRecPercent"), c.percent, 1e-9);
        EXPECT_NEAR(Value(Rows, "RealRecQty"), c.realRec, 1e-9);
        EXPECT_NEAR(Value(Rows, "QtyToOffer"), c.toOffer, 1e-9);
    }
}

TEST(RealWasteProgress, MeanOfRoundedGaugeFigures)
{
    // Without gauges the mean is 0, so there is no division by their count.
    EXPECT_EQ(ProgressMean({}), 0);
    EXPECT_EQ(ProgressMean({{0, 5}, {0, 1}}), 0); // the gauges never move
    EXPECT_EQ(ProgressMean({{1, 2}, {1, 8}}), 31); // 50 and 12 (12.5 to even)
    // A gauge with a maximum of 0 counts as 0 % but still takes part in the mean: (100 + 0) / 2 =
    // 50.
    EXPECT_EQ(ProgressMean({{1, 1}, {0, 0}}), 50);
}

namespace {

// Two pieces of 3700 need 7400 and cannot share a bar of 6000, while 2200 fits beside one of them
// (5900). The run therefore uses two bars.
const CutInput CheckInput = InputOf({SheetRow(6000, 1, 10)}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});

// Gives each test a finished run of CheckInput, so that the tests can vary the input it is checked
// against without cutting again.
class ResultCheckTest : public testing::Test {
protected:
    std::unique_ptr<TGenModel> Model = RunModel(CheckInput);
};

} // namespace

TEST_F(ResultCheckTest, PiecesAreCountedPerRowAndSheetsByEitherOrientation)
{
    const CutCheck complete = CheckCutResult(*Model, CheckInput);
    EXPECT_EQ(complete.PiecesCut, (std::vector<int>{2, 1}));
    EXPECT_EQ(complete.PiecesLeft, (std::vector<int>{0, 0}));
    EXPECT_EQ(complete.SheetsUsed, (std::vector<int>{2}));

    // The same model is held against a changed demand of 1 and 2 pieces. It cut 2 and 1, so the
    // first row has one too many, shown as -1, and the second lacks one.
    CutInput other = CheckInput;
    other.Parts[0].ZQTY = 1;
    other.Parts[1].ZQTY = 2;
    EXPECT_EQ(CheckCutResult(*Model, other).PiecesLeft, (std::vector<int>{-1, 1}));

    // Found by "Y;X" as well as "X;Y"; a sheet of neither counts nowhere.
    CutInput turned = CheckInput;
    turned.Sheets = {SheetRow(1, 6000, 10), SheetRow(5000, 1, 10)};
    EXPECT_EQ(CheckCutResult(*Model, turned).SheetsUsed, (std::vector<int>{2, 0}));
    other = CheckInput;
    // Each used sheet that matches no row is listed by itself, so two bars of one size give two
    // entries.
    other.Sheets = {SheetRow(5000, 1, 10)};
    const CutCheck unknown = CheckCutResult(*Model, other);
    EXPECT_EQ(unknown.SheetsUsed, (std::vector<int>{0}));
    EXPECT_EQ(unknown.UnknownSheets, (QStringList{QStringLiteral("6000 x 1"), QStringLiteral("6000 x 1")}));
}

namespace {

// Adds a real cutting run to the collected rows and keeps the messages shown on the way, so that a
// refusal can be checked without a dialog.
class RealWasteRunTest : public RealWasteTest {
protected:
    void SetUp() override
    {
        RealWasteTest::SetUp();
        FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Messages << text;
            return int(mrOk);
        });
    }
    // The handler captures the fixture, so it must be replaced before the fixture is destroyed.
    void TearDown() override { SetMessageDialogHandler(FPrevious); }

    // Each row in a runner of its own, as each row has its own cutting window.
    bool Run(const CutInput &input, bool checkPasses = true)
    {
        SilentCutRunnerView view;
        TCutRunner runner(view);
        RowRunHooks hooks;
        hooks.Progress = [] { return 42; };
        hooks.WhileWaiting = [this] { ++Waits; };
        // Called once the runner has a selected model, and compares it with the very input that
        // was started. A row passes only when each count left is exactly 0, so surplus pieces fail
        // it as well. With checkPasses false the run is real but its result is turned down.
        hooks.CheckResult = [&] {
            const std::vector<int> left = CheckCutResult(*runner.SelectedModel, input).PiecesLeft;
            return checkPasses && std::all_of(left.begin(), left.end(), [](int pieces) { return pieces == 0; });
        };
        // The hooks refer to the local runner and to the input, which both live until WaitForRow
        // returns.
        runner.Start(input);
        return WaitForRow(runner, Rows, hooks);
    }

    QStringList Messages;
    int Waits = 0;

private:
    MessageDialogHandler FPrevious;
};

} // namespace

// By hand, saw width 0: white 2500 x 2 + 1000 fill one bar of 6000; oak 1000 one bar; the sash's
// 2900 and 5800 take a bar of 3000 and one of 6000. The unchecked third row goes.
TEST_F(RealWasteRunTest, RowsAreCutFromTheirBarsAndUncheckedRowsDisappear)
{
    ASSERT_TRUE(LocateRow(11, QStringLiteral("дуб")));
    Rows.Edit();
    Rows.FieldByName(QStringLiteral("CKB"))->SetAsBoolean(false);
    Rows.Post();
    // The saw width of -5 counts as 0, and the white bars depend on it: 2 x 2500 + 1000 fill 6000
    // exactly, so any kerf would call for a second bar.
    const std::map<int, Goods> goods = {{11, {6000, 0, -5, 0}}, {12, {6000, 3000, 0, 0}}};
    const bool complete = OptimiseRows(Rows, Profiles, [&](int gid) { return goods.at(gid); },
                                       [this](const CutInput &input) { return Run(input); });
    EXPECT_TRUE(complete);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    // Shows that the waiting hook was called while the rows were cut.
    EXPECT_GT(Waits, 0);
    ASSERT_EQ(Rows.RecordCount(), 2);
    EXPECT_FALSE(LocateRow(11, QStringLiteral("дуб")));
    ASSERT_TRUE(LocateRow(11, QStringLiteral("белый")));
    EXPECT_DOUBLE_EQ(Value(Rows, "RealQtyTotal"), 6.0);
    // The cut takes the last bar as 1000 while Qty still holds 1000.5, so the waste is 6 - 6.0005
    // m. A waste below zero offers nothing.
    EXPECT_NEAR(Value(Rows, "RealRecQty"), -0.0005, 1e-9);
    EXPECT_DOUBLE_EQ(Value(Rows, "QtyToOffer"), 0.0);
    ASSERT_TRUE(LocateRow(12, QString()));
    EXPECT_DOUBLE_EQ(Value(Rows, "RealQtyTotal"), 9.0);
    EXPECT_NEAR(Value(Rows, "RealRecPercent"), (9.0 / 8.7 - 1) * 100, 1e-9);
    EXPECT_NEAR(Value(Rows, "QtyToOffer"), 0.0, 1e-9); // 0.3 m real is below the base 0.435 m
}

TEST_F(RealWasteRunTest, ARefusedRowLetsTheOthersGoOnAndAFailedCheckLeavesNoWaste)
{
    // GID 11 has no bar length and is refused before any cutting; GID 12 is cut, but its check is
    // made to fail.
    const std::map<int, Goods> goods = {{11, {0, 0, 0, 0}}, {12, {6000, 0, 0, 0}}};
    const bool complete = OptimiseRows(Rows, Profiles, [&](int gid) { return goods.at(gid); },
                                       [this](const CutInput &input) { return Run(input, false); });
    EXPECT_FALSE(complete);
    ASSERT_EQ(Messages.size(), 2); // both frame rows refused by name
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Рама")));
    ASSERT_TRUE(LocateRow(12, QString()));
    // The figures stay null and not 0, which keeps a row without a valid result apart from one
    // without waste.
    EXPECT_TRUE(Rows.FieldByName(QStringLiteral("RealQtyTotal"))->IsNull());
    EXPECT_TRUE(Rows.FieldByName(QStringLiteral("QtyToOffer"))->IsNull());
}

// The rows of the offcut additions (KID -1) are marked taken by the
// additions' places, which the calculation gives the rows as nok; an offcut
// addition carries no NO of its own, and the product's rows (nok 0) and
// those of other additions stay to be cut.
TEST(RealWasteOffcutRows, TheRowsOfTheOffcutAdditionsAreTakenByTheirPlace)
{
    DataSet additions;
    additions.FieldDefs().Add(QStringLiteral("NO"), FieldType::Integer);
    additions.FieldDefs().Add(QStringLiteral("KID"), FieldType::Integer);
    additions.CreateDataSet();
    // The places count from 1, so the two offcut additions stand at 2 and 4.
    for (const int kid : {5, -1, 0, -1}) {
        additions.Append();
        // NO is 0 in each addition, so a match by NO could not tell them apart.
        additions.FieldByName(QStringLiteral("NO"))->SetAsInteger(0);
        additions.FieldByName(QStringLiteral("KID"))->SetAsInteger(kid);
        additions.Post();
    }
    MaterialList list;
    // Place 2 appears twice, since one addition can bring several rows and each of them has to be
    // marked.
    const std::vector<int> noks{0, 1, 2, 3, 4, 2};
    list.Rows.resize(noks.size());
    for (std::size_t r = 0; r < noks.size(); ++r)
        list.Rows[r].nok = noks[r];
    // Last is the index of the last row, not the number of rows.
    list.Last = int(noks.size()) - 1;
    MarkOffcutAdditionRows(additions, list);
    std::vector<int> taken;
    for (const matlist &row : list.Rows)
        taken.push_back(row.extr);
    EXPECT_EQ(taken, (std::vector<int>{0, 0, 1, 0, 1, 1}));
}
