/*
 * Moves client, margin and manager data into the order being edited. LocateCurrentClient or
 * AddClient first makes a client the current row of TDM::Clients; SetClientData and SetClientInc
 * then read that row and write the order's fields, while SetManager looks in the managers' own
 * set. These three change field values and leave posting the order to the caller.
 */
#include "offers/order_clients.h"

#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "offers/offer_updates.h"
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
    // Rereads the current row, so it has to follow a successful Locate.
    clients.RefreshRecord();
}

int AddClient(TDM &DM, const QString &Name, const std::function<void(DataSet &Clients)> &Fill)
{
    DataSet &clients = *DM.Clients;
    AppendRecord(clients, [&] {
        Of(clients, QStringLiteral("NAME")).SetAsString(Name);
        // Runs after NAME is set and inside the append, so Fill may still replace the name.
        if (Fill)
            Fill(clients);
    });
    ApplyOrRaise(DM, clients);
    return Of(clients, QStringLiteral("ID")).AsInteger();
}

void SetClientData(TDM &DM)
{
    DataSet &offers = *DM.offers;
    DataSet &clients = *DM.Clients;
    // The client the order had before this change: what the order took from
    // it goes with it, what was typed into the order stays.
    const Field &client = Of(offers, QStringLiteral("ClientID"));
    // The order must already carry the new ClientID and still be unposted, or the old value no
    // longer names the previous client. Going from 5 to 7 counts as switched; from 0 or null to 7,
    // or from 5 to 5, does not.
    const QVariant previous = client.OldValue();
    const bool switched = !previous.isNull() && previous.toInt() != 0 && previous.toInt() != client.AsInteger();
    const auto take = [&](const QString &OrderField, const QString &Value, const QString &ClientField) {
        Field &field = Of(offers, OrderField);
        QString before = switched ? clients.Lookup(QStringLiteral("ID"), previous, ClientField).toString() : QString();
        if (before.startsWith(QLatin1Char('*')))
            before.remove(0, 1);
        // When the new value is empty, an order telephone 555 equal to the previous client's 555
        // is cleared, while a typed 777 stays. A new value that is not empty replaces either.
        if (!Value.isEmpty() || (!before.isEmpty() && field.AsString() == before))
            field.SetAsString(Value);
    };
    Of(offers, QStringLiteral("ClientName")).SetAsString(Of(clients, QStringLiteral("NAME")).AsString());
    Of(offers, QStringLiteral("OfferTypeId")).SetValue(Of(clients, QStringLiteral("CTYPEID")).Value());
    take(QStringLiteral("CUSTOMERTEL"), Of(clients, QStringLiteral("TEL")).AsString(), QStringLiteral("TEL"));
    take(QStringLiteral("CUSTOMERADDR"), DM.GetClientAddr(), QStringLiteral("FullAddr"));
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
    // The names are searched through before the codes, so a NAME match wins even over a CODE match
    // in an earlier row.
    for (const QString &column : {QStringLiteral("NAME"), QStringLiteral("CODE")})
        if (managers.Locate(column, UserName, LocateOption::CaseInsensitive)) {
            Of(*DM.offers, QStringLiteral("ManagerID")).SetValue(Of(managers, QStringLiteral("ID")).Value());
            return;
        }
}
