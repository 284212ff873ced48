/*
 * Runs TCutRunner with real models on small inputs and checks what it shows, which model it
 * selects and how a run ends. The runner reports to a view that only records, and its questions go
 * to a handler that answers them. Models report through the main thread's events, so a test starts
 * a run, may interfere while models still wait, and then serves events until the run is over. Only
 * after that are the final results compared.
 */
#include "cut_run_support.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "production/cut_runner.h"
#include "production/cut_runner_view.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>

namespace {

// Marks the end of a model: the view hands this out as the main gauge's colour, and a model gauge
// shown in it is taken as finished. It must differ from the model colours, or Ended would count
// other changes.
constexpr int MainColour = 777;

// Records what a run shows.
class RecordingView : public TCutRunnerView {
public:
    void ShowActionCaption(const QString &caption) override { ActionCaptions << caption; }
    void ShowDebugInfo(const QString &text) override { DebugInfo << text; }
    void ShowGaugePanel(const QString &text) override { GaugePanel = text; }
    void ShowWindowCaption(const QString &text) override { WindowCaption = text; }
    void ShowModelLabel(int copy, const QString &text) override { Labels[copy] = text; }
    void SetModelLabelBold(int copy, bool bold) override { Bold[copy] = bold; }
    void ShowModelGauge(int copy, int colour, int) override
    {
        // The colours are kept in the order shown, because the tests look at the first, the second
        // and the last but one.
        Colours[copy].push_back(colour);
        if (colour == MainColour)
            Ended.push_back(copy);
    }
    void ShowMainGauge(int maximum, int position) override { MainGauge = {maximum, position}; }
    int MainGaugeColour() const override { return MainColour; }
    void ShowResultLines(const QStringList &lines) override { ResultLines = lines; }
    void AddResultLine(const QString &line) override { ResultLines << line; }
    void ShowWaste(const QString &po, const QString &pf, const QString &pq) override { Waste = {po, pf, pq}; }
    void SetGridsReadOnly(bool readOnly) override { GridsReadOnly = readOnly; }
    bool IsWindowVisible() const override { return true; }
    void ShowRunPage() override {}
    void Beep() override {}
    void EnableMakeCut(bool enabled) override { MakeCut = enabled; }

    QStringList ActionCaptions, DebugInfo, ResultLines, Waste;
    QString GaugePanel, WindowCaption;
    std::map<int, QString> Labels;
    std::map<int, bool> Bold;
    std::map<int, std::vector<int>> Colours;
    std::vector<int> Ended;
    std::pair<int, int> MainGauge;
    bool GridsReadOnly = false, MakeCut = false;
};

// A message together with the number of models still unfinished when it appeared, which shows
// whether it came too early.
struct Message {
    QString text;
    int modelsToFinish;
};

// A runner with a recording view whose messages are answered Yes or OK.
class CutRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The handler is process-wide and captures the fixture, so TearDown has to put the
        // previous one back before the fixture goes.
        FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons buttons) {
            Messages.push_back({text, Runner.ModelsToFinish});
            // A question that offers Yes, such as the one asked by Stop, is agreed to.
            return (buttons & mbYes) ? int(mrYes) : int(mrOk);
        });
    }
    void TearDown() override { SetMessageDialogHandler(FPrevious); }

    RecordingView View;
    // Holds a reference to View, so View has to be declared first: it is then built earlier and
    // destroyed later.
    TCutRunner Runner{View};
    std::vector<Message> Messages;

private:
    MessageDialogHandler FPrevious;
};

// Two pieces of 3700 need 7400 and cannot share a bar of 6000, while 3700 and 2200 make 5900 and
// can. The best result is therefore two bars of the five.
const CutInput BarInput = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});

} // namespace

TEST_F(CutRunnerTest, NeverMoreModelsSearchThanTheLimitAndEachEndStartsTheNext)
{
    for (const auto &[processors, limit] : {std::pair{1, 2}, std::pair{8, 8}}) {
        SCOPED_TRACE(processors);
        ASSERT_EQ(TCutRunner::DefaultThreadLimit(processors), limit);
        // The view serves both passes of the loop, so the ends of the first must not count in the
        // second.
        View.Ended.clear();
        Runner.SetThreadLimit(TCutRunner::DefaultThreadLimit(processors));
        Runner.Start(BarInput);
        // No end can have been counted yet, since the reports wait for events that nobody has
        // served since the start.
        EXPECT_EQ(Runner.ModelsToFinish, TCutRunner::ModelCount);
        EXPECT_EQ(View.ActionCaptions.back(), TranslateText(QStringLiteral("{Стоп}")));
        EXPECT_TRUE(View.GridsReadOnly);
        EXPECT_EQ(View.GaugePanel, QStringLiteral("25"));
        EXPECT_EQ(View.DebugInfo.back(), QStringLiteral("Debug Info: 2-2-8-0-13"));
        EXPECT_TRUE(View.DebugInfo.contains(QStringLiteral("Debug Info: 2-2-8-0-7-27-")));
        WaitForRun(Runner);
        // Equality checks both sides: the limit is not exceeded, and it is really reached. The
        // count of ends then shows that the models beyond the limit got their turn.
        EXPECT_EQ(Runner.PeakRunning(), limit);
        EXPECT_EQ(View.Ended.size(), size_t(TCutRunner::ModelCount));
        EXPECT_EQ(Runner.ModelsToFinish, 0);
        EXPECT_FALSE(View.GridsReadOnly);
    }
}

// Every model cuts the same two bars with the same remnants: the lowest copy is shown.
TEST_F(CutRunnerTest, EqualCompleteModelsShowTheLowestCopyAndOneResult)
{
    Runner.Start(BarInput);
    WaitForRun(Runner);
    ASSERT_NE(Runner.SelectedModel, nullptr);
    EXPECT_EQ(Runner.SelectedModel->NoCopy, 1);
    EXPECT_EQ(Runner.SelectedModel->TotalColLists, 2);
    ExpectEachPieceOnce(*Runner.SelectedModel, BarInput);
    // Bold marks the label of the model being shown.
    EXPECT_TRUE(View.Bold[1]);
    EXPECT_FALSE(View.Bold[2]);
    EXPECT_EQ(View.ResultLines.size(), 2);
    EXPECT_TRUE(View.ResultLines[0].startsWith(QStringLiteral("1:  ")));
    EXPECT_EQ(View.MainGauge, std::make_pair(125, 125));
    // A gauge starts red, turns sky blue next and reaches green later on. The tests below use
    // green as the sign of a completed search, which stopped and failing models do not show.
    EXPECT_EQ(View.Colours[1].front(), TGenModel::ColourRed);
    EXPECT_EQ(View.Colours[1][1], TGenModel::ColourSkyBlue);
    EXPECT_NE(std::find(View.Colours[1].begin(), View.Colours[1].end(), TGenModel::ColourGreen), View.Colours[1].end());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].text, TranslateText(QStringLiteral("{Оптимизация успешно завершена!}")));
    // The closing message must wait until the last model has ended.
    EXPECT_EQ(Messages[0].modelsToFinish, 0);
    // Stays off after a complete result; the run that leaves pieces over expects it on.
    EXPECT_FALSE(View.MakeCut);
    EXPECT_EQ(View.ActionCaptions.back(), TranslateText(QStringLiteral("{Раскрой}")));
}

TEST_F(CutRunnerTest, WhenEveryModelLeavesPiecesTheFirstFinishedStaysShown)
{
    // With one model at a time the ends come in a definite order, so the first finished one is
    // known.
    Runner.SetThreadLimit(1);
    // Two pieces of 3700 need 7400 and the only bar has 6000, so every model places one, leaves
    // one, and none is better than another.
    const CutInput input = InputOf({SheetRow(6000, 1, 1)}, {PartRow(3700, 1, 2)});
    Runner.Start(input);
    WaitForRun(Runner);
    EXPECT_EQ(Runner.PeakRunning(), 1);
    ASSERT_NE(Runner.SelectedModel, nullptr);
    EXPECT_EQ(Runner.SelectedModel->NoCopy, View.Ended.front());
    EXPECT_EQ(Runner.SelectedModel->LeftCuts, 1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].text.startsWith(TranslateText(QStringLiteral("{Остались нераскроенные детали: }")) + QStringLiteral("1 !")));
    EXPECT_TRUE(View.MakeCut);
}

TEST_F(CutRunnerTest, StoppingStartsWaitingModelsOnlyToEndThem)
{
    Runner.SetThreadLimit(2);
    Runner.Start(BarInput);
    // Remembered before any event is served, to compare with the selection after the stop.
    TGenModel *shownAtStart = Runner.SelectedModel;
    ASSERT_TRUE(Runner.Stop());
    // The caption changes back as soon as the stop is accepted, while models are still ending.
    EXPECT_EQ(View.ActionCaptions.back(), TranslateText(QStringLiteral("{Раскрой}")));
    WaitForRun(Runner);
    EXPECT_EQ(Runner.SelectedModel, shownAtStart) << "a stopped model is never chosen";
    // Sky blue shows that even the waiting models were started, the missing green that none
    // completed, and -1 that none has a result.
    for (int copy = 1; copy <= TCutRunner::ModelCount; ++copy) {
        const auto &colours = View.Colours[copy];
        EXPECT_NE(std::find(colours.begin(), colours.end(), TGenModel::ColourSkyBlue), colours.end()) << copy;
        EXPECT_EQ(std::find(colours.begin(), colours.end(), TGenModel::ColourGreen), colours.end()) << copy;
        EXPECT_EQ(Runner.GenModels[size_t(copy - 1)]->TotalColLists, -1);
    }
    // The question whether to stop comes first, the closing message second.
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].text, TranslateText(QStringLiteral("{Прервать оптимизацию ?}")));
    EXPECT_EQ(Messages[1].modelsToFinish, 0) << "the final message comes after the last model";
}

// A stopped run of a stock that no part fits on leaves its quantity.
TEST_F(CutRunnerTest, AStoppedRunLeavesAStockNoPartFitsOn)
{
    // Close to the largest int, 2147483647. The parts of 2000 x 2000 do not fit the 1000 x 1000
    // stock either way round, so the quantity must come back unchanged.
    constexpr int Huge = 2000000000;
    CutInput input = InputOf({}, std::vector<CutPartRow>(100, PartRow(2000, 2000, 1)));
    input.UseStock = true;
    input.Stock = {{QStringLiteral("Стекло 4"), 1000, 1000, Huge, QString(), QString(), QString()}};
    Runner.Start(input);
    ASSERT_TRUE(Runner.Stop());
    WaitForRun(Runner);
    for (const auto &model : Runner.GenModels)
        EXPECT_EQ(model->Panes[1].zqty, Huge) << model->NoCopy;
}

TEST_F(CutRunnerTest, AModelThatFailsTurnsRedAndTheRunStillEnds)
{
    // Four models start at once, so copy 5, at index 4, is still waiting and its pane can be
    // changed before its search reads it.
    Runner.SetThreadLimit(4);
    Runner.Start(InputOf({SheetRow(6000, 100, 5)}, {PartRow(700, 50, 3)}));
    Runner.GenModels[4]->Panes[1].defect = QStringLiteral("(10)"); // waiting: its first decode fails
    WaitForRun(Runner);
    const auto &failed = View.Colours[5];
    ASSERT_GE(failed.size(), 3u);
    // The last colour is the end mark, so the red of the failure stands just before it. The size
    // check above keeps the index valid.
    EXPECT_EQ(failed[failed.size() - 2], TGenModel::ColourRed);
    EXPECT_TRUE(View.WindowCaption.startsWith(QStringLiteral("DEBUG ERROR G: ")));
    EXPECT_TRUE(View.WindowCaption.contains(QStringLiteral("(10)")));
    // These copies start both before and after the failing one, so its failure neither stops the
    // running models nor holds up the waiting ones.
    for (int copy : {1, 4, 6, 27}) {
        const auto &colours = View.Colours[copy];
        EXPECT_NE(std::find(colours.begin(), colours.end(), TGenModel::ColourGreen), colours.end()) << copy;
    }
    ASSERT_NE(Runner.SelectedModel, nullptr);
    EXPECT_NE(Runner.SelectedModel->NoCopy, 5);
    EXPECT_EQ(Runner.SelectedModel->LeftCuts, 0);
}

// A start frees the old models after forgetting the shown one; a start that
// fails frees what it made and gives the caption back.
TEST_F(CutRunnerTest, AFailedStartLeavesNothingBehind)
{
    Runner.Start(BarInput);
    WaitForRun(Runner);
    ASSERT_NE(Runner.SelectedModel, nullptr);
    CutInput tooMany = BarInput;
    // One part more than a model can take, which makes the start itself throw.
    tooMany.Parts.assign(TGenModel::MaxParts + 1, PartRow(10, 1, 1));
    EXPECT_THROW(Runner.Start(tooMany), ERangeError);
    // The selected model belonged to the earlier run and has been freed, so the pointer must be
    // null and not left dangling.
    EXPECT_EQ(Runner.SelectedModel, nullptr);
    EXPECT_EQ(Runner.ModelsToFinish, 0);
    EXPECT_FALSE(Runner.Running());
    EXPECT_EQ(View.ActionCaptions.back(), TranslateText(QStringLiteral("{Раскрой}")));
    for (const auto &model : Runner.GenModels)
        EXPECT_EQ(model, nullptr);

    Runner.Start(BarInput); // and the next start runs as usual
    WaitForRun(Runner);
    ASSERT_NE(Runner.SelectedModel, nullptr);
    EXPECT_EQ(Runner.SelectedModel->TotalColLists, 2);
}
