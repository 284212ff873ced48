// Cut jobs, offcut stock and the calculated fields of production data sets.

#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "model/line_model/line_model.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QScopeGuard>

#include <cmath>

// The handlers capture this, so the module must outlive the data sets' use of them. The scroll
// signal is tied to this as receiver, and Qt drops that connection when the module is destroyed.
void TDM::InstallStockHandlers()
{
    CUTS->Events().BeforeDelete = [this](DataSet &DS) { CUTSBeforeDelete(DS); };
    ostprofiles->SetOnFilterRecord([this](DataSet &DS) { return ostprofilesFilterRecord(DS); });
    OstProfilesHistory->SetOnFilterRecord([this](DataSet &DS) { return OstProfilesHistoryFilterRecord(DS); });
    Regions->SetOnFilterRecord([this](DataSet &DS) { return RegionsFilterRecord(DS); });
    connect(OstProfilesHistory, &DataSet::DataSetScrolled, this, &TDM::ds_ostprofileshistoryDataChange);
    Ostpanes->Events().OnCalcFields = [this](DataSet &DS) { OstpanesCalcFields(DS); };
    cuttings->Events().OnCalcFields = [this](DataSet &DS) { cuttingsCalcFields(DS); };
    TNHistory->Events().OnCalcFields = [this](DataSet &DS) { TNHistoryCalcFields(DS); };
    main_t1->Events().OnCalcFields = [this](DataSet &DS) { main_t1CalcFields(DS); };
}

// Throwing here stops the deletion, so a cut job can go only when both GETREC and STOREREC are 0.
// If both are set, the GETREC message comes first.
void TDM::CUTSBeforeDelete(DataSet &DataSet)
{
    if (DataSet.FieldByName(QStringLiteral("GETREC"))->AsInteger() != 0)
        throw EDatabaseError(QStringLiteral("{Необходимо вернуть обрезки на склад перед удалением оптимизации}!"));
    if (DataSet.FieldByName(QStringLiteral("STOREREC"))->AsInteger() != 0)
        throw EDatabaseError(QStringLiteral("{Необходимо забрать обрезки со склада перед удалением оптимизации}!"));
}

// A row must pass both selectors. A missing hook or a choice of 0 or less does not filter:
// workshop 3 rejects a row with MANID 5, workshop 0 lets it through.
bool TDM::ostprofilesFilterRecord(DataSet &DataSet)
{
    if (Hooks().WorkshopSelector) {
        const int workshop = Hooks().WorkshopSelector();
        if (workshop > 0 && DataSet.FieldByName(QStringLiteral("MANID"))->AsInteger() != workshop)
            return false;
    }
    if (Hooks().StockSelector) {
        const int stock = Hooks().StockSelector();
        if (stock > 0 && DataSet.FieldByName(QStringLiteral("PID"))->AsInteger() != stock)
            return false;
    }
    return true;
}

bool TDM::OstProfilesHistoryFilterRecord(DataSet &DataSet)
{
    if (!Hooks().HistoryWorkshopSelector)
        return true;
    const int workshop = Hooks().HistoryWorkshopSelector();
    return workshop <= 0 || DataSet.FieldByName(QStringLiteral("ManID"))->AsInteger() == workshop;
}

bool TDM::RegionsFilterRecord(DataSet &)
{
    return true;
}

void TDM::ds_ostprofileshistoryDataChange()
{
    if (!OstProfilesHistory->Active() || OstProfilesHistory->IsEmpty())
        return;
    // A false result ends the method here, so the profiles are reopened only after the filter call
    // has returned true for this history row.
    if (!FModule.SetOstProfilesHistoryFLT(OstProfilesHistory->FieldByName(QStringLiteral("ID"))->AsInteger()))
        return;
    OstProfilesProfiles->DisableControls();
    const auto enable = qScopeGuard([this] { OstProfilesProfiles->EnableControls(); });
    // Closing and opening makes the set read its rows again for the new ID; the guard above turns
    // the controls back on even if the opening throws.
    OstProfilesProfiles->Close();
    OstProfilesProfiles->Open();
}

// RN is the row's position in the data set, not a stored number, so it changes with the order of
// the rows.
void TDM::OstpanesCalcFields(DataSet &DataSet)
{
    if (Field *number = DataSet.FindField(QStringLiteral("RN")))
        number->SetAsInteger(DataSet.RecNo());
}

void TDM::cuttingsCalcFields(DataSet &DataSet)
{
    if (Field *number = DataSet.FindField(QStringLiteral("DrawNo")))
        number->SetAsInteger(DataSet.RecNo());
}

void TDM::TNHistoryCalcFields(DataSet &DataSet)
{
    Field *name = DataSet.FindField(QStringLiteral("name"));
    Field *description = DataSet.FindField(QStringLiteral("DSC"));
    Field *quantity = DataSet.FindField(QStringLiteral("CurrQty"));
    const int rid = DataSet.FieldByName(QStringLiteral("RID"))->AsInteger();
    // Outside the request export, or outside its eight groups, the texts stay empty.
    if (name && description && rid > 0 && Hooks().ExtOfferResultLists) {
        // rid packs two numbers: 305 is group 3, entry 5. Group 1 keeps its two texts the other
        // way round, so 105 takes the name from list 2 and the description from list 1. A rid
        // below 100 gives group 0 and sets nothing.
        const int group = rid / 100;
        const int entry = rid % 100;
        if (group >= 1 && group <= 8) {
            name->SetAsString(Hooks().ExtOfferResultLists(group, group == 1 ? 2 : 1, entry));
            description->SetAsString(Hooks().ExtOfferResultLists(group, group == 1 ? 1 : 2, entry));
        }
    }
    if (!quantity)
        return;
    int sum = 0;
    for (int n = 1; n <= 10; ++n) {
        const Field *count = DataSet.FindField(QStringLiteral("i") + QString::number(n));
        // Of i1 to i10, only fields that exist and are read-only count towards CurrQty; editable
        // ones are left out of the sum.
        if (count && count->ReadOnly())
            sum += count->AsInteger();
    }
    quantity->SetAsInteger(sum);
}

void TDM::main_t1CalcFields(DataSet &DataSet)
{
    Field *length = DataSet.FindField(QStringLiteral("LL"));
    const TLineModel *model = Hooks().CurrentLineModel ? Hooks().CurrentLineModel() : nullptr;
    if (!length || !model)
        return;
    auto value = [&DataSet](const char *name) { return DataSet.FieldByName(QLatin1String(name))->AsFloat(); };
    // The straight distance between the two end points, times the model's scale: from (0, 0) to
    // (30, 40) is 50, which a scale of 2 turns into 100. Without a model LL is not set.
    length->SetAsFloat(std::hypot(value("Y2") - value("Y1"), value("X2") - value("X1")) * model->DrawScale());
}
