/*
 * Builds small optimiser inputs and runs single models on them. Rows go into InputOf, its result
 * into RunModel or a runner's start, and the finished model is then checked against that same
 * input.
 */
#include "cut_run_support.h"

#include "common/event_wait.h"
#include "production/cut_result_check.h"
#include "production/cut_runner.h"

#include <gtest/gtest.h>

CutPartRow PartRow(double x, double y, int quantity, int priority)
{
    CutPartRow row;
    row.X = x;
    row.Y = y;
    row.ZQTY = quantity;
    row.ZPR = priority;
    return row;
}

CutSheetRow SheetRow(int x, int y, int quantity, int remnant)
{
    CutSheetRow row;
    row.X = x;
    row.Y = y;
    row.ZQTY = quantity;
    row.Rec = remnant;
    return row;
}

CutInput InputOf(std::vector<CutSheetRow> sheets, std::vector<CutPartRow> parts)
{
    CutInput input;
    input.Sheets = std::move(sheets);
    input.Parts = std::move(parts);
    // Numbers the parts by their place, overwriting what the rows held: the first gets DrawNo 1
    // and ID 101, the second 2 and 102.
    for (size_t i = 0; i < input.Parts.size(); ++i) {
        input.Parts[i].DrawNo = int(i) + 1;
        input.Parts[i].ID = int(i) + 101;
    }
    input.Params.Open = true;
    input.Params.MAT = QStringLiteral("Стекло 4");
    return input;
}

std::unique_ptr<TGenModel> RunModel(const CutInput &input, int copy)
{
    auto model = std::make_unique<TGenModel>();
    model->NoCopy = copy;
    // The seed depends on the copy alone, 2000 for copy 2, so a repeated run starts from the same
    // seed.
    model->_RandSeed = quint32(copy * 1000);
    model->GetInitialData(input);
    model->Execute();
    return model;
}

void ExpectEachPieceOnce(const TGenModel &model, const CutInput &input)
{
    const QStringList faults = CutResultFaults(model, input);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
}

void WaitForRun(const TCutRunner &runner)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ServeEventsUntil([&runner] { return !runner.Running(); }));
}
