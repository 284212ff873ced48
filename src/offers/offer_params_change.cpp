/*
 * Changes the calculation parameters of the selected orders in bulk. CollectSets reads the model
 * of each position and keeps one panel per distinct parameter set; after the edit and the
 * uniformity check, WriteEditedModels stores the panels' models in FEdited. Two loader hooks then
 * hand the old and new sets to the recalculation started through RecalcSelOffers. Panel i,
 * FDistinct.Set(i) and child i of FEdited belong together, so all three must be filled in the same
 * order.
 */
#include "offers/offer_params_change.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

namespace {

using ScopedCalcMode = ScopedMode<CalcState, Calc>;

// The selector is held as a member pointer, so one loop can check every row of the table; a row
// counts only while its setting is on.
struct Uniformity {
    int Setting;
    QString PanelSelectors::*Selector;
    const char *Message;
};

// In the order they are checked.
const Uniformity Requirements[] = {
    {10070, &PanelSelectors::ProfSys, "{В заказе не допускаются различные профильные системы}!"},
    {10071, &PanelSelectors::FurnSys, "{В заказе не допускаются различные фурнитуры}!"},
    {10072, &PanelSelectors::ConstrType, "{В заказе не допускаются различные типы конструкций}!"},
    {10073, &PanelSelectors::Lamination, "{В заказе не допускаются различные цвета ламинации}!"},
    {10075, &PanelSelectors::Seal, "{В заказе не допускаются различные уплотнители}!"},
};

QString OptionText(TXMLItem *Model, const QString &ID)
{
    return Model->NamedItem(QStringLiteral("PRICEPARAM"))->NamedItem(QStringLiteral("OC_") + ID)->Text();
}

int IntegerOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

} // namespace

OfferParamsChange::OfferParamsChange(TDM &DM, OfferCommandHost &Host, QStringList OfferOptionIDs)
    : FDM(DM)
    , FHost(Host)
    , FOfferOptionIDs(OfferOptionIDs)
    , FParams(std::move(OfferOptionIDs))
{
}

// Walks the positions of the selected orders. A position whose set is already in FDistinct adds no
// panel: sets A, B, A give two panels.
void OfferParamsChange::CollectSets(ParamPanels &Panels)
{
    DataSet &positions = *FDM.constructions;
    FDM.CollectSelectedOfferIds();
    for (int i = 0; i < FDM.SelectedOffers.size(); ++i) {
        FDM.LocateSelectedOffer(i);
        for (positions.First(); !positions.Eof(); positions.Next()) {
            TECXMLParser work;
            ReadModelDocument(positions.FieldByName(QStringLiteral("MODEL"))->AsBytes(), work);
            if (FDistinct.IndexOf(FParams, work.Root()) < 0) {
                FDistinct.Add(work.Root());
                {
                    ScopedCalcMode stored(&CalcState::StoredRecalculation);
                    ScopedRecalcMode strict(&RecalcSession::StrictCalc);
                    // The position only fills the panel: no designer opens for it.
                    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
                    Recalc().Requests.ReportData = true;
                    if (OffersHooks().LoadConstructionFromBase)
                        OffersHooks().LoadConstructionFromBase(false);
                }
                Panels.KeepPanel(FDistinct.Count() == 1);
            }
            // Compared for each position, also when its set is already known: one position that
            // differs from the first set is enough to show that option's box as mixed.
            for (const QString &id : FOfferOptionIDs) {
                if (OptionText(work.Root(), id) != OptionText(FDistinct.Set(0), id))
                    Panels.MarkMixedOption(id);
            }
        }
    }
}

// Applies to a single selected order only; several orders may differ from each other. Three panels
// are compared as 0-1, 0-2 and 1-2, and the first breach throws, which ends the command before any
// model is written.
void OfferParamsChange::CheckUniform(const ParamPanels &Panels) const
{
    if (FDM.SelectedOffers.size() != 1)
        return;
    for (int i = 0; i < Panels.Count(); ++i) {
        for (int j = i + 1; j < Panels.Count(); ++j) {
            const PanelSelectors a = Panels.Selectors(i);
            const PanelSelectors b = Panels.Selectors(j);
            for (const Uniformity &requirement : Requirements) {
                if (FDM.Values().Flag(requirement.Setting) && a.*requirement.Selector != b.*requirement.Selector)
                    throw Exception(QString::fromUtf8(requirement.Message));
            }
        }
    }
}

void OfferParamsChange::WriteEditedModels(ParamPanels &Panels)
{
    FEdited.Root()->Clear();
    const QMap<QString, bool> options = Panels.ChosenOptions();
    for (int i = 0; i < Panels.Count(); ++i) {
        TECXMLParser model;
        Panels.WriteModel(i, model);
        TXMLItem *prices = model.Root()->NamedItem(QStringLiteral("PRICEPARAM"));
        // Only options the user decided get Change and a value; those left mixed keep what
        // WriteModel put there.
        for (auto option = options.begin(); option != options.end(); ++option) {
            TXMLItem *item = prices->NamedItem(QStringLiteral("OC_") + option.key());
            item->NamedItem(QStringLiteral("Change"))->SetAsBoolean(true);
            item->SetAsBoolean(option.value());
        }
        FEdited.Root()->New()->CopyFrom(model.Root());
    }
}

// The position is looked up only when its order was found. ID 0 stands for a dataset that was
// empty at the start.
void OfferParamsChange::LocateRemembered(int OrderID, int PositionID)
{
    if (FDM.offers->Locate(QStringLiteral("ID"), OrderID))
        FDM.constructions->Locate(QStringLiteral("ID"), PositionID);
}

void OfferParamsChange::ChOfferParamsA(ParamPanels &Panels)
{
    const int orderID = FDM.offers->IsEmpty() ? 0 : IntegerOf(*FDM.offers, "ID");
    const int positionID = FDM.constructions->IsEmpty() ? 0 : IntegerOf(*FDM.constructions, "ID");
    // Set up before the walk moves the cursors, so that each way out, a cancel or an exception
    // included, returns to the remembered records.
    const auto locate = qScopeGuard([&] { LocateRemembered(orderID, positionID); });
    FDistinct.Clear();
    FEdited.Root()->Clear();
    CollectSets(Panels);
    if (FDistinct.Count() == 0) {
        MessageDlg(TranslateText(QStringLiteral("{В заказе нет позиций}!")), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if (!Panels.Edit())
        return;
    CheckUniform(Panels);
    WriteEditedModels(Panels);

    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    // The hooks capture this object, so they are cleared on exceptions too and no later load can
    // call into it.
    const auto unhook = qScopeGuard([&hooks] {
        hooks.CompareXMLParams = nullptr;
        hooks.ChangeParamSets = nullptr;
    });
    // The hook receives Apply before Replacement, while CompareXMLParams takes them the other way
    // round.
    hooks.CompareXMLParams = [this](TXMLItem *P1, TXMLItem *P2, bool Apply, TXMLItem *Replacement) {
        return FParams.CompareXMLParams(P1, P2, Replacement, Apply);
    };
    // Pairs set i with its edited model, up to the end of the shorter list. The pointers lead into
    // FDistinct and FEdited, which must stay unchanged while the recalculation runs.
    hooks.ChangeParamSets = [this] {
        QList<std::pair<TXMLItem *, TXMLItem *>> sets;
        for (int i = 0; i < FDistinct.Count() && i < FEdited.Root()->Count(); ++i)
            sets.append(std::make_pair(FDistinct.Set(i), FEdited.Root()->SubItems(i)));
        return sets;
    };
    {
        ScopedLoadMode change(&ModelLoadState::ChangeOfferParamsMode);
        if (RecalcSelOffers)
            RecalcSelOffers(TranslateText(QStringLiteral("{изменение параметров}")));
    }
    FHost.Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
}
