/*
 * Holds the values a conversion may overwrite, so that Restore can write them back into the same
 * window and calculation state. The constructor only reads; the two tables are kept as bytes
 * beside the model copy. Restore puts the model in first, then fills the tables reached through
 * it.
 */
#include "designer/conversion/classic_snapshot.h"

#include "calc/state/calc_state.h"
#include "designer/designer_window.h"
#include "platform/dataset/data_set.h"

namespace {

const QString HeightSpin = QStringLiteral("RSpinEdit1");
const QString WidthSpin = QStringLiteral("RSpinEdit2");

QByteArray Saved(DataSet *Table)
{
    return Table && Table->Active() ? Table->SaveToBytes() : QByteArray();
}

void Load(DataSet *Table, const QByteArray &Bytes)
{
    // Empty bytes mean the table was absent or closed when the snapshot was taken; it then keeps
    // its present rows.
    if (Table && !Bytes.isEmpty())
        Table->LoadFromBytes(Bytes);
}

} // namespace

ClassicSnapshot::ClassicSnapshot(DesignerWindow &Window, CalcState &Calc)
    : FModel(Calc.LineModel)
    , FPoints(Saved(Calc.LineModel.Points()))
    , FLines(Saved(Calc.LineModel.DesignLines()))
    , FMarks(ModelFile().Regions)
    , FModelTip(Window.ModelTip())
    , FModelName(Window.ModelName())
    , FSashLinesMode(Window.SashLinesMode)
    , FLineActionCount(Window.LineActionCount)
    , FLinesPerAction(Window.LinesPerAction)
    , FHeight(Window.SpinValue(HeightSpin))
    , FWidth(Window.SpinValue(WidthSpin))
    , FCalcValid(Calc.CalcValid)
{
}

void ClassicSnapshot::Restore(DesignerWindow &Window, CalcState &Calc) const
{
    Calc.LineModel = FModel;
    Load(Calc.LineModel.Points(), FPoints);
    Load(Calc.LineModel.DesignLines(), FLines);
    ModelFile().Regions = FMarks;
    Window.SetModelTip(FModelTip);
    Window.SetModelName(FModelName);
    Window.SashLinesMode = FSashLinesMode;
    Window.LineActionCount = FLineActionCount;
    Window.LinesPerAction = FLinesPerAction;
    Window.SetShapeSize(FHeight, FWidth);
    // Not taken from the snapshot: zero is the resting value PlaceImpost also returns to.
    Window.ImpostRadius = 0;
    Calc.CalcValid = FCalcValid;
}
