/*
 * Creates orders and batches in the data module's shared data sets. NewOffer opens the insert, has
 * FillNewOffer set the fields, requests the order number and posts; only then does it write the
 * history entry and, if wanted, go on to positions. The session's callbacks supply the client and
 * the follow-up command, and either may be unset.
 */
#include "offers/new_documents.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/order_clients.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QDateTime>
#include <QScopeGuard>

namespace {

constexpr int PickClientSetting = 102700;
constexpr int AddPositionsSetting = 102701;
constexpr int NewOfferAction = 0;

Field &Of(DataSet &Set, const QString &Name)
{
    return *Set.FieldByName(Name);
}

QDateTime Today()
{
    return QDate::currentDate().startOfDay();
}

} // namespace

NewDocuments::NewDocuments(TDM &DM, Session Session)
    : FDM(DM)
    , FSession(std::move(Session))
{
}

int NewDocuments::NewOffer(bool FromUser)
{
    DataSet &offers = *FDM.offers;
    int id = 0;
    try {
        {
            // Inserting is allowed for the Append alone; the guard withdraws the permission even
            // when Append throws.
            FDM.AllowOfferInsert = true;
            const auto forbid = qScopeGuard([this] { FDM.AllowOfferInsert = false; });
            offers.Append();
        }
        FillNewOffer();
        id = Of(offers, QStringLiteral("ID")).AsInteger();
        FDM.GetNewOfNo();
        // a new order is one "new" entry in its history, not a list of field changes
        FDM.LogOfferChanges = false;
        offers.Post();
    } catch (...) {
        FDM.LogOfferChanges = true;
        // The exception may come from Append itself, when no insert is open, so the state is
        // checked before cancelling.
        if (offers.State() == DataSetState::Insert)
            offers.Cancel();
        throw;
    }
    // Reached only after a successful post, so a failed order gets no history entry.
    OffersChangeDoc().Clear();
    FDM.MakeOfferCH(id, 0, NewOfferAction);
    if (FromUser && FSession.AddPositions && FDM.Values().Flag(AddPositionsSetting, SettingTable::Personal))
        FSession.AddPositions();
    return id;
}

void NewDocuments::FillNewOffer()
{
    DataSet &offers = *FDM.offers;
    TBRSRV &module = FDM.Module();
    // Reserved while filling, because NewOffer reads the ID back for the history entry and its
    // return value.
    Of(offers, QStringLiteral("ID")).SetAsInteger(module.ReserveOId(QStringLiteral("offers"), 1));
    Of(offers, QStringLiteral("CreatorID")).SetAsInteger(module._UserId);
    Of(offers, QStringLiteral("GRoup_ID")).SetAsInteger(module._UserGroup);
    SetManager(FDM, module._UserName);
    Of(offers, QStringLiteral("ACTDATE")).SetAsDateTime(Today());
    Of(offers, QStringLiteral("ZType")).SetAsInteger(FDM.CurrentOfferKind);
    if (FDM.Values().Flag(PickClientSetting, SettingTable::Personal) && FSession.PickClient) {
        if (const int client = FSession.PickClient(); client > 0) {
            // SetClientData is given no ID, so the client is located and stored in the order
            // first. A pick of 0 or less skips all three steps.
            LocateCurrentClient(FDM, client);
            Of(offers, QStringLiteral("ClientID")).SetAsInteger(client);
            SetClientData(FDM);
        }
    }
    // List 3, for example, takes UList/3/DefValue into Ulist3_ID.
    TXMLItem *lists = FDM.UserConfigDoc().Root()->NamedItem(QStringLiteral("UList"));
    for (int i = 1; i <= 9; ++i)
        Of(offers, QStringLiteral("Ulist") + QString::number(i) + QStringLiteral("_ID"))
            .SetAsInteger(lists->NamedItem(QString::number(i))->NamedItem(QStringLiteral("DefValue"))->AsInteger());
    // Groups count from 1 and the array from 0, so group 4 would read DefaultMargins[3] into GI4.
    // The index is unchecked: groups must stay within 1 to 9.
    for (const int group : OrderMarginGroups)
        Of(offers, QStringLiteral("GI") + QString::number(group)).SetAsFloat(FSession.DefaultMargins[size_t(group - 1)]);
    // Read back from the record, so a client set by other means than the picker counts too; one
    // that cannot be located is skipped.
    const int client = Of(offers, QStringLiteral("ClientID")).AsInteger();
    if (client > 0 && FDM.Clients->Locate(QStringLiteral("ID"), client))
        SetClientInc(FDM);
}

// A name of blanks alone is refused before an ID is reserved; any other is stored as given, outer
// blanks included.
void NewDocuments::NewPart(const QString &Name)
{
    // the lists and the selection know a batch by its name
    if (Name.trimmed().isEmpty())
        throw Exception(QStringLiteral("{Введите наименование}"));
    DataSet &parts = *FDM.parts;
    AppendRecord(parts, [&] {
        Of(parts, QStringLiteral("ID")).SetAsInteger(FDM.Module().ReserveOId(QStringLiteral("parts"), 1));
        Of(parts, QStringLiteral("ZDATE")).SetAsDateTime(Today());
        Of(parts, QStringLiteral("NAME")).SetAsString(Name);
    });
}
