/*
 * Handles the commands that split marked regions with glazing bars and that cancel the bars again.
 * Splitting hands over to CheckAndCalcMarkedRegions once the designer's dialog is accepted;
 * cancelling strips the bars from the model and then refreshes the picture and the tab.
 */
#include "pricing/classic/rasb.h"

#include "calc/model_file/model_designer.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "model/line_model/line_model.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"

namespace {

// The split lays its bars by the arrangement alone.
constexpr int SplitDelta = 2147483647;

} // namespace

void RemoveGlazingBars(TLineModel &Model)
{
    Model.SetLinedCount(0);
    for (int region = 1; region <= Model.CConturS(); ++region)
        Model.SetRegionHasBars(region, false);
    DataSet *lines = Model.DesignLines();
    // A model whose design lines are not open has no rows to clean; its bar count and flags are
    // already reset by now.
    if (!lines || !lines->Active())
        return;
    Field *ai = lines->FieldByName(QStringLiteral("AI"));
    lines->First();
    while (!lines->Eof()) {
        // A deleted row's successor becomes the current one.
        if (ai->AsInteger() < 0)
            lines->Delete();
        else
            lines->Next();
    }
}

void PricingPanel::RasbExecute(PanelControl *)
{
    Action(QStringLiteral("Apply")).Execute();
    if (FCalc.Environment().t_inners().IsEmpty())
        return;
    if (!FCalc.Designer().ShowRasbIn())
        return;
    // With the largest int as the limit, differing region sizes practically never refuse a split;
    // only the arrangement does.
    CheckAndCalcMarkedRegions(SplitDelta);
}

void PricingPanel::CalcelShAExecute(PanelControl *)
{
    if (MessageDlg(TranslateText(QStringLiteral("{Отменить шпроссы?}")), TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
        return;
    RemoveGlazingBars(FCalc.LineModel);
    FCalc.Designer().Image1redraw();
    TabSheet8Show();
}
