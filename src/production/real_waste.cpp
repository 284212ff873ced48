/*
 * Gathers the bars of orders into one row per goods and colour, cuts each row as a problem of its
 * own and writes back how much bar length the result took. DefineRecProfiles has to open the
 * dataset before CollectOrderProfiles fills it; OptimiseRows then walks the rows and hands each
 * input to the run callback. The settings do not go with the input but through the shared
 * UnitCutSettings(). WaitForRow and SetRealWaste write to the current row, so the cursor has to
 * stay on it, in edit mode, until OptimiseRows posts it.
 */
#include "production/real_waste.h"

#include "data/matlist.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "production/cut_result_check.h"
#include "production/cut_runner.h"
#include "production/gen_model.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace RealWaste {

namespace {

Field &F(const DataSet &DS, const char *name)
{
    // The result is dereferenced at once, so name has to be a field the dataset has.
    return *DS.FieldByName(QLatin1String(name));
}

// Halves to even, as the optimiser's input and the progress figure round.
int RoundEven(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
    // and 4.
    return int(std::nearbyint(value));
}

void AddField(DataSet &DS, const char *name, FieldType type, const QString &format = {}, int size = 0,
    FieldKind kind = FieldKind::Data)
{
    Field &field = *DS.AddField(std::make_unique<Field>(QLatin1String(name), type, size, kind));
    field.SetDisplayFormat(format);
}

} // namespace

void DefineRecProfiles(DataSet &recprofiles)
{
    recprofiles.Close();
    const QString real = QStringLiteral("0.000");
    const QString percent = QStringLiteral("0.0 %");
    AddField(recprofiles, "ID", FieldType::Integer);
    AddField(recprofiles, "GID", FieldType::Integer);
    AddField(recprofiles, "CKB", FieldType::Boolean);
    AddField(recprofiles, "FullName", FieldType::WideString, {}, 255, FieldKind::Calculated);
    AddField(recprofiles, "NAME", FieldType::WideString, {}, 100);
    AddField(recprofiles, "ColorName", FieldType::WideString, {}, 100);
    AddField(recprofiles, "BaseRecPercent", FieldType::Float, percent);
    for (const char *name : {"Qty", "RecQty", "QtyTotal"})
        AddField(recprofiles, name, FieldType::Float, real);
    AddField(recprofiles, "RealRecPercent", FieldType::Float, percent);
    for (const char *name : {"RealRecQty", "RealQtyTotal", "QtyToOffer"})
        AddField(recprofiles, name, FieldType::Float, real);
    // FullName follows from NAME and ColorName, so code that fills a row sets only those two.
    recprofiles.Events().OnCalcFields = [](DataSet &DS) {
        F(DS, "FullName")
            .SetAsString(AddStrValue(F(DS, "NAME").AsString(), F(DS, "ColorName").AsString(), QStringLiteral(" ")));
    };
    recprofiles.CreateDataSet();
}

void MarkOffcutAdditionRows(DataSet &Additions, MaterialList &List)
{
    // The calculation numbers the additions by their place, from 1, into
    // the rows' nok: an offcut addition is appended without a NO.
    int number = 0;
    for (Additions.First(); !Additions.Eof(); Additions.Next()) {
        // Additions that are skipped below count too, since nok is a place among all of them: with
        // the KIDs 5, -1, 7 only rows with nok 2 are marked.
        ++number;
        if (F(Additions, "KID").AsInteger() != -1)
            continue;
        // Last is an inclusive index. The loop does not stop at a match, because several rows may
        // carry the same nok.
        for (int r = 0; r <= List.Last; ++r) {
            if (List.Rows[std::size_t(r)].nok == number)
                List.Rows[std::size_t(r)].extr = 1;
        }
    }
}

// Calls for several constructions add up in the same rows, so calling twice for one CID counts its
// bars twice.
void CollectOrderProfiles(
    DataSet &profiles, int CID, DataSet &recprofiles, const std::function<double(int GID)> &BaseWaste)
{
    for (profiles.First(); !profiles.Eof(); profiles.Next()) {
        if (F(profiles, "CID").AsInteger() != CID)
            continue;
        const int gid = F(profiles, "GID").AsInteger();
        const QString colour = F(profiles, "ColorName").AsString();
        if (recprofiles.Locate(QStringLiteral("GID;ColorName"), QVariantList {gid, colour})) {
            recprofiles.Edit();
        } else {
            // Counted before Append, so the new row is not included and the first one gets 1.
            const int id = recprofiles.RecordCount() + 1;
            recprofiles.Append();
            F(recprofiles, "ID").SetAsInteger(id);
            F(recprofiles, "GID").SetAsInteger(gid);
            F(recprofiles, "CKB").SetAsBoolean(true);
            F(recprofiles, "NAME").SetAsString(F(profiles, "NAME").AsString());
            F(recprofiles, "ColorName").SetAsString(colour);
            F(recprofiles, "BaseRecPercent").SetAsFloat(BaseWaste(gid));
        }
        // Two bars of 1500 mm add 3 m; with a base waste of 10 % RecQty becomes 0.3 and QtyTotal
        // 3.3. Both are worked out again from the whole sum each time.
        const double qty
            = F(recprofiles, "Qty").AsFloat() + F(profiles, "L").AsFloat() / 1000 * F(profiles, "Q").AsFloat();
        const double recQty = F(recprofiles, "BaseRecPercent").AsFloat() * qty / 100;
        F(recprofiles, "Qty").SetAsFloat(qty);
        F(recprofiles, "RecQty").SetAsFloat(recQty);
        F(recprofiles, "QtyTotal").SetAsFloat(qty + recQty);
        recprofiles.Post();
    }
}

CutInput RowCutInput(DataSet &recprofiles, DataSet &profiles, const Goods &goods)
{
    if (goods.OptL <= 0)
        throw Exception(QStringLiteral("{Профиль \"%s\" не раскраивается: у него не задана длина хлыста (OptL).}"),
            {F(recprofiles, "NAME").AsString()});
    CutInput input;
    // A second length of 0 adds no sheet, so SheetsUsed of the later check has one or two entries,
    // OptL first.
    for (const int length : {goods.OptL, goods.OptL1}) {
        if (length <= 0)
            continue;
        CutSheetRow sheet;
        // Both lengths share this ID; CheckCutResult tells them apart by X and Y.
        sheet.ID = 1;
        sheet.X = length;
        sheet.Y = 1;
        sheet.ZQTY = 10000;
        input.Sheets.push_back(sheet);
    }
    // Only the bars of the row's colour: each colour has a row of its own.
    const int gid = F(recprofiles, "GID").AsInteger();
    const QString colour = F(recprofiles, "ColorName").AsString();
    for (profiles.First(); !profiles.Eof(); profiles.Next()) {
        if (F(profiles, "GID").AsInteger() != gid || F(profiles, "ColorName").AsString() != colour)
            continue;
        CutPartRow part;
        // Numbered from 1 without gaps in the order of the parts; CheckCutResult finds the pieces
        // of a part again by this number.
        part.DrawNo = int(input.Parts.size()) + 1;
        part.ID = F(profiles, "ID").AsInteger();
        // The optimiser takes whole millimetres: 1200.5 goes in as 1200, 1201.5 as 1202.
        part.X = RoundEven(F(profiles, "L").AsFloat());
        part.Y = 1;
        part.ZQTY = F(profiles, "Q").AsInteger();
        input.Parts.push_back(part);
    }
    input.Params.Open = true;
    input.Params.MAT = F(recprofiles, "NAME").AsString();
    return input;
}

// Fits the input of RowCutInput, where sheets and parts all have Y 1 and only X carries a length:
// pairs, rotation and roll mode are off.
CutSettings RowCutSettings(const Goods &goods)
{
    CutSettings settings;
    settings.RemnantStep = 1;
    settings.RemnantAllowance = 0;
    settings.SawWidth = std::max(0, goods.OptCW);
    settings.PairMode = false;
    settings.TrimX = goods.OptX;
    settings.MinRemnantX = 0;
    // Copies the value set just above, so the two lines must keep their order.
    settings.RollMinX = settings.MinRemnantX;
    settings.MinRemnantY = 1;
    settings.NoRotation = true;
    settings.RollMode = false;
    settings.RollStep = 0;
    settings.PickSheetMode = true;
    return settings;
}

CutCheck CheckCutResult(const TGenModel &model, const CutInput &input)
{
    CutCheck check;
    check.SheetsUsed.assign(input.Sheets.size(), 0);
    // Gives the first row of that size, so if OptL and OptL1 are equal all bars are counted on the
    // first row and the second stays at 0.
    const auto sheetRow = [&input](int x, int y) -> int {
        for (size_t i = 0; i < input.Sheets.size(); ++i) {
            if (input.Sheets[i].X == x && input.Sheets[i].Y == y)
                return int(i);
        }
        return -1;
    };
    for (int e = 1; e <= model.fcollists; ++e) {
        const TGenModel::Pane &sheet = model.Panes[model.PanesNo[e]];
        // The size is looked up as it stands first and with its sides swapped only if that fails,
        // so a turned sheet still finds its row.
        int row = sheetRow(sheet.x, sheet.y);
        if (row < 0)
            row = sheetRow(sheet.y, sheet.x);
        if (row < 0)
            check.UnknownSheets << QString::number(sheet.x) + QStringLiteral(" x ") + QString::number(sheet.y);
        else
            check.SheetsUsed[size_t(row)] += model.zqty[e];
    }
    const std::map<int, int> laidOut = LaidOutPieces(model);
    // PiecesCut and PiecesLeft get one entry per part, in the order of input.Parts. A part the
    // result does not hold counts as 0 cut; 3 cut of 5 leaves 2, and more cut than requested gives
    // a negative rest.
    for (const CutPartRow &part : input.Parts) {
        const auto found = laidOut.find(part.DrawNo);
        const int cut = found == laidOut.end() ? 0 : found->second;
        check.PiecesCut.push_back(cut);
        check.PiecesLeft.push_back(part.ZQTY - cut);
    }
    return check;
}

// A bar counts with its full length, whatever is left over from it: a length of 6000 with zqty 3
// gives 18 m. The product is formed in double, so it cannot overflow an int.
double UsedBarLength(const TGenModel &model)
{
    double length = 0;
    for (int e = 1; e <= model.fcollists; ++e)
        length += double(model.Panes[model.PanesNo[e]].x) * model.zqty[e];
    return length / 1000;
}

// Rounds each gauge and then the mean: 1 of 3 and 1 of 2 give 33 and 50, their mean 41.5 becomes
// 42. A gauge without a maximum adds 0 but still counts in the divisor.
int ProgressMean(const std::vector<std::pair<int, int>> &gauges)
{
    if (gauges.empty())
        return 0;
    int sum = 0;
    for (const auto &[position, maximum] : gauges)
        sum += maximum > 0 ? RoundEven(double(position) / maximum * 100) : 0;
    return RoundEven(double(sum) / double(gauges.size()));
}

// With Qty 10, a base of 10 % and RecQty 1, a used length of 13.2 gives 32 % real waste and
// RealRecQty 3.2. The 2.2 above the base waste is divided by 1.1, so QtyToOffer is 2: that length
// plus its own base waste makes up the excess. Waste below the base gives 0, and a Qty of 0 gives
// 0 % instead of a division by zero.
void SetRealWaste(DataSet &recprofiles, double realQtyTotal)
{
    const double qty = F(recprofiles, "Qty").AsFloat();
    const double realRecQty = realQtyTotal - qty;
    const double base = F(recprofiles, "BaseRecPercent").AsFloat();
    F(recprofiles, "RealQtyTotal").SetAsFloat(realQtyTotal);
    F(recprofiles, "RealRecPercent").SetAsFloat(qty > 0 ? (realQtyTotal / qty - 1) * 100 : 0);
    F(recprofiles, "RealRecQty").SetAsFloat(realRecQty);
    F(recprofiles, "QtyToOffer")
        .SetAsFloat(std::max(0.0, (realRecQty - F(recprofiles, "RecQty").AsFloat()) / (base / 100 + 1)));
}

bool WaitForRow(TCutRunner &runner, DataSet &recprofiles, const RowRunHooks &hooks)
{
    while (runner.ModelsToFinish > 0) {
        // The nested loop keeps events flowing while this function blocks, so other handlers can
        // run between two looks at ModelsToFinish.
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
        // The percentage only borrows this field while the run lasts; below it is either
        // overwritten with metres or cleared.
        if (hooks.Progress)
            F(recprofiles, "RealQtyTotal").SetAsFloat(hooks.Progress());
        if (hooks.WhileWaiting)
            hooks.WhileWaiting();
    }
    // CheckResult has to be set, as it is called without a test, while the other two hooks may
    // stay empty.
    if (runner.SelectedModel && hooks.CheckResult()) {
        SetRealWaste(recprofiles, UsedBarLength(*runner.SelectedModel));
        return true;
    }
    // A progress figure must not stand for a waste that was never found.
    F(recprofiles, "RealQtyTotal").Clear();
    return false;
}

bool OptimiseRows(
    DataSet &recprofiles, DataSet &profiles, const std::function<Goods(int GID)> &GoodsOf, const RowRunner &run)
{
    bool complete = true;
    recprofiles.First();
    while (!recprofiles.Eof()) {
        if (!F(recprofiles, "CKB").AsBoolean()) {
            // No Next here: the loop relies on Delete leaving the cursor on the following row, and
            // moving on as well would skip that one.
            recprofiles.Delete();
            continue;
        }
        const Goods goods = GoodsOf(F(recprofiles, "GID").AsInteger());
        CutInput input;
        try {
            input = RowCutInput(recprofiles, profiles, goods);
        } catch (const Exception &refused) {
            // A refused row leaves complete as it is, so the result speaks only of the rows that
            // were run.
            MessageDlg(refused.Message(), TMsgDlgType::mtError, mbOK);
            recprofiles.Next();
            continue;
        }
        // Has to be in place before run, which receives nothing but the input.
        UnitCutSettings() = RowCutSettings(goods);
        recprofiles.Edit();
        try {
            // The call stands before the &&, so an incomplete row does not keep the later ones
            // from being run.
            complete = run(input) && complete;
        } catch (...) {
            // Drops the half-made edit of this row and ends the whole pass; rows posted before
            // keep their figures.
            recprofiles.Cancel();
            throw;
        }
        recprofiles.Post();
        recprofiles.Next();
    }
    return complete;
}

} // namespace RealWaste
