/*
 * Lets the user pick a table record from a description list and carries the choice into a combo
 * box. The click handlers name the table and its fields; ShowList fills the shared picker
 * parameters, asks the prompt and then fires the box's OnChange, so the rest of the panel follows
 * as after a choice in the box.
 */
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

namespace {

// Moves the data set back to the record it was on when this was made, also
// when the work between raises.
class KeepCurrentID {
public:
    explicit KeepCurrentID(DataSet &DS)
        : FDataSet(DS)
        , FID(DS.IsEmpty() ? QVariant() : DS.FieldByName(QStringLiteral("ID"))->Value())
    {
    }
    ~KeepCurrentID()
    {
        // The table may have been closed in the meantime, and a closed one is not searched.
        if (!FID.isNull() && FDataSet.Active())
            FDataSet.Locate(QStringLiteral("ID"), FID);
    }
    KeepCurrentID(const KeepCurrentID &) = delete;
    KeepCurrentID &operator=(const KeepCurrentID &) = delete;

private:
    DataSet &FDataSet;
    QVariant FID;
};

} // namespace

void PricingPanel::ShowList(PanelComboBox &CB, DataSet &ds, const QString &NAME, const QString &DSC_IMG,
                            const QString &DSC_TEXT)
{
    int chosen = -1;
    {
        const KeepCurrentID keep(ds);
        FPickerParams.Clear();
        TXMLItem *params = FPickerParams.Root();
        params->NamedItem(QStringLiteral("MainFilter"))->New()->SetText(NAME);
        params->NamedItem(QStringLiteral("DSC_IMG"))->SetText(DSC_IMG);
        params->NamedItem(QStringLiteral("DSC_TEXT"))->SetText(DSC_TEXT);
        chosen = Prompt().PickDescription(ds, FPickerParams);
    }
    // The inner block has to end first: its guard has put the table back on the old record, so a
    // cancelled pick changes nothing. Inside the block, the guard would undo this Locate.
    if (chosen == -1 || !ds.Locate(QStringLiteral("ID"), chosen))
        return;
    CB.SelectText(ds.FieldByName(NAME)->AsString());
    Fire(CB.OnChange, nullptr);
}

void PricingPanel::LabelPSClick(PanelControl *)
{
    ShowList(ComboBoxPS, FCalc.Environment().profsys(), QStringLiteral("PROFNAME"), QStringLiteral("DSC_IMG"),
             QStringLiteral("DSC_TEXT"));
}

void PricingPanel::LabelFSClick(PanelControl *)
{
    Action(QStringLiteral("FilterP")).Execute();
    ShowList(ComboBoxFS, FCalc.Environment().furn(), QStringLiteral("FURN"), QStringLiteral("DSC_IMG"),
             QStringLiteral("DSC_TEXT"));
}

void PricingPanel::LabelPaneTypesClick(PanelControl *)
{
    Action(QStringLiteral("FilterP")).Execute();
    ShowList(ComboBoxPaneTypes, FCalc.Environment().panetypes(), QStringLiteral("NAME"), QStringLiteral("DSC_IMG"),
             QStringLiteral("DSC_TEXT"));
}
