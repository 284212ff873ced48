#include "offers/order_clients.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

Field &Of(DataSet &Set, const QString &Name)
{
    return *Set.FieldByName(Name);
}

} // namespace

void LocateCurrentClient(TDM &DM, int ClientID)
{
    DataSet &clients = *DM.Clients;
    if (!clients.Locate(QStringLiteral("ID"), ClientID))
        throw EDatabaseError(QStringLiteral("{Запись не найдена или изменена другим пользователем}"));
    clients.RefreshRecord();
}

void SetClientData(TDM &DM)
{
    DataSet &offers = *DM.offers;
    DataSet &clients = *DM.Clients;
    Of(offers, QStringLiteral("ClientName")).SetAsString(Of(clients, QStringLiteral("NAME")).AsString());
    Of(offers, QStringLiteral("OfferTypeId")).SetValue(Of(clients, QStringLiteral("CTYPEID")).Value());
    if (const QString tel = Of(clients, QStringLiteral("TEL")).AsString(); !tel.isEmpty())
        Of(offers, QStringLiteral("CUSTOMERTEL")).SetAsString(tel);
    if (const QString address = DM.GetClientAddr(); !address.isEmpty())
        Of(offers, QStringLiteral("CUSTOMERADDR")).SetAsString(address);
    for (const QString &name : {QStringLiteral("DirectID"), QStringLiteral("ManagerID")})
        if (const int id = Of(clients, name).AsInteger(); id != 0)
            Of(offers, name).SetAsInteger(id);
}

void SetClientInc(TDM &DM)
{
    for (const int group : OrderMarginGroups) {
        const Field &margin = Of(*DM.Clients, QStringLiteral("I") + QString::number(group));
        if (!margin.IsNull())
            Of(*DM.offers, QStringLiteral("GI") + QString::number(group)).SetAsFloat(margin.AsFloat());
    }
}

void SetManager(TDM &DM, const QString &UserName)
{
    DataSet &managers = *DM.managers;
    if (!managers.Active())
        return;
    for (const QString &column : {QStringLiteral("NAME"), QStringLiteral("CODE")})
        if (managers.Locate(column, UserName, LocateOption::CaseInsensitive)) {
            Of(*DM.offers, QStringLiteral("ManagerID")).SetValue(Of(managers, QStringLiteral("ID")).Value());
            return;
        }
}
