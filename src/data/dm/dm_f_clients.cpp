// Clients and their payments.

#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <memory>
#include <utility>

namespace {

constexpr int ClientsPasswordOperation = 11;
constexpr int PaysPasswordOperation = 2;

} // namespace

// Clients shares its after-post and after-delete handlers with the offers. The connections name
// this object as context, so Qt drops them when it is destroyed.
void TDM::InstallClientHandlers()
{
    Clients->Events().BeforePost = [this](DataSet &DS) { ClientsBeforePost(DS); };
    Clients->Events().BeforeDelete = [this](DataSet &DS) { ClientsBeforeDelete(DS); };
    Clients->Events().AfterPost = [this](DataSet &DS) { offersAfterPost(DS); };
    Clients->Events().AfterDelete = [this](DataSet &DS) { offersAfterDelete(DS); };
    Pays->Events().BeforePost = [this](DataSet &DS) { PaysBeforePost(DS); };
    Pays->Events().BeforeDelete = [this](DataSet &DS) { PaysBeforeDelete(DS); };
    Pays->Events().OnCalcFields = [this](DataSet &DS) { PaysCalcFields(DS); };
    Pays->SetOnFilterRecord([this](DataSet &DS) { return PaysFilterRecord(DS); });
    connect(Pays, &DataSet::RecordChanged, this, [this](Field *changed) {
        // A change that names no field is ignored. PaysCurrency_NameChange itself writes K, which
        // does not match this name and so cannot start it again.
        if (changed && changed->FieldName().compare(QLatin1String("Currency_ID"), Qt::CaseInsensitive) == 0)
            PaysCurrency_NameChange();
    });
    connect(IDTData, &DataSet::RecordChanged, this, [this](Field *changed) {
        if (changed)
            ds_IDTDataDataChange(changed->FieldName());
    });
}

void TDM::ClientsBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    Field *creator = DataSet.FieldByName(QStringLiteral("CreatorID"));
    // Tests for ID 0 before a number is reserved below. In the other order a new record that
    // arrived with a CreatorID already filled in would keep that creator.
    if (id->AsInteger() == 0 || creator->AsInteger() == 0)
        creator->SetAsInteger(FModule._UserId);
    if (id->AsInteger() == 0)
        id->SetAsInteger(FModule.ReserveOId(QStringLiteral("clients"), 1));
    Field *ftp = DataSet.FieldByName(QStringLiteral("FTPID"));
    // Needs the final ID, so it follows the reservation: a new client with ID 71 and no FTPID gets
    // "71", if the user's settings ask for it.
    if (UserConfigDoc().Root()->NamedItem(QStringLiteral("AutoFTPID"))->AsBoolean() && ftp->AsString().isEmpty())
        ftp->SetAsString(id->AsString());
    if (Field *group = DataSet.FieldByName(QStringLiteral("Group_ID")); group->IsNull())
        group->SetAsInteger(FModule._UserGroup);
    // The client's own ID is passed along with the name, and any result other than 0 stops the
    // post. The ID is already set by then, so another try with the same record reserves no second
    // one.
    if (FModule.GetSameClientID(DataSet.FieldByName(QStringLiteral("NAME"))->AsString(), id->AsInteger()) != 0)
        throw EDatabaseError(QStringLiteral("{Дублирование наименований клиентов не допускается}!"));
    // The password is asked for only if the offer settings hold one; without it the rights check
    // below decides alone.
    const QString password = OfferConfigDoc().Root()->NamedItem(QStringLiteral("ClientsEditPSW"))->Text();
    if (!password.isEmpty() && !CheckAccessPassword(ClientsPasswordOperation, QString(), password))
        throw EDatabaseError(QStringLiteral("{Для редактирование клиентов необходим пароль}!"));
    CheckUserRights(DataSet, QStringLiteral("edit"), -1);
}

void TDM::ClientsBeforeDelete(DataSet &DataSet)
{
    if (OfferRefersTo(QStringLiteral("clientid"), DataSet.FieldByName(QStringLiteral("ID"))->AsInteger())) {
        MessageDlg(QStringLiteral("Клиент не может быть удален, так как у него есть заказы!"), TMsgDlgType::mtError, mbOK);
        // The user has already seen the message, so the exception carries no text and serves only
        // to stop the deletion.
        throw EAbort(QString());
    }
    CheckUserRights(DataSet, QStringLiteral("delete"), -1);
}

QString TDM::GetClientName(int ClientID)
{
    const QVariant name = Clients->Lookup(QStringLiteral("ID"), ClientID, QStringLiteral("NAME"));
    // An unknown ID gives an invalid value, which is returned as an empty name.
    return name.isValid() ? name.toString() : QString();
}

QString TDM::GetClientAddr()
{
    QString address = Clients->FieldByName(QStringLiteral("FullAddr"))->AsString();
    // Removes one leading asterisk, so "*Town" is returned as "Town". The stored address is not
    // changed.
    if (address.startsWith(QLatin1Char('*')))
        address.remove(0, 1);
    return address;
}

void TDM::PaysBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    if (id->AsInteger() == 0) {
        // ID is normally read-only for the user, so the lock is lifted for this one assignment and
        // then set back to what it was.
        const bool readOnly = id->ReadOnly();
        id->SetReadOnly(false);
        id->SetAsInteger(FModule.ReserveOId(QStringLiteral("Pays"), 1));
        id->SetReadOnly(readOnly);
    }
    // PaysUnlocked is good for one operation. It is taken before the state is looked at, so a post
    // of a new payment uses it up as well, although that needs no password.
    const bool unlocked = std::exchange(PaysUnlocked, false);
    if (DataSet.State() == DataSetState::Insert || unlocked)
        return;
    if (!CheckAccessPassword(PaysPasswordOperation, QString(), QString()))
        throw EAbort(QString());
}

void TDM::PaysBeforeDelete(DataSet &)
{
    // The unlock is consumed first, and the password is asked for only if there was none. A
    // refusal aborts the deletion without a message from here.
    if (!std::exchange(PaysUnlocked, false) && !CheckAccessPassword(PaysPasswordOperation, QString(), QString()))
        throw EAbort(QString());
}

void TDM::PreparePays()
{
    // The columns are read from no row. The provider keeps the last query it
    // was given, so the data set names its whole query from then on.
    Pays->SetCommandText(QStringLiteral("select * from pays where id = 0"));
    // Currency_Name is looked up in PCurrency through Currency_ID, and Total is filled by
    // PaysCalcFields. Neither is a column of the table, so both are added as fields of the data
    // set.
    OpenWithPersistentFields(*Pays, [this](DataSet &pays) {
        auto currency =
            std::make_unique<Field>(QStringLiteral("Currency_Name"), FieldType::WideString, 80, FieldKind::Lookup);
        currency->SetLookup(PCurrency, QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("Currency_ID"));
        pays.AddField(std::move(currency));
        pays.AddField(std::make_unique<Field>(QStringLiteral("Total"), FieldType::Float, 0, FieldKind::Calculated));
    });
    // The data set is left closed with the full query set; whoever needs the payments opens it.
    Pays->Close();
    Pays->SetCommandText(QStringLiteral("select * from pays"));
}

void TDM::PaysCalcFields(DataSet &DataSet)
{
    Field *total = DataSet.FindField(QStringLiteral("Total"));
    // The handler can be installed before PreparePays has added Total, so a missing field is not
    // an error.
    if (!total)
        return;
    const double sum = DataSet.FieldByName(QStringLiteral("ZSum"))->AsFloat();
    const double k = DataSet.FieldByName(QStringLiteral("K"))->AsFloat();
    // A negative K divides by its absolute value. A sum of 100 gives 200 for K 2 and 25 for K -4;
    // K 0 leaves it at 100.
    total->SetAsFloat(k > 0 ? sum * k : k < 0 ? sum * (-1 / k) : sum);
}

void TDM::PaysCurrency_NameChange()
{
    // Copies the currency's K into the payment only while the record is being edited or inserted,
    // so moving between records changes nothing.
    if (Pays->State() != DataSetState::Edit && Pays->State() != DataSetState::Insert)
        return;
    if (!PCurrency->Locate(QStringLiteral("ID"), Pays->FieldByName(QStringLiteral("Currency_ID"))->Value()))
        return;
    const double k = PCurrency->FieldByName(QStringLiteral("K"))->AsFloat();
    Field *paymentK = Pays->FieldByName(QStringLiteral("K"));
    // An equal value is not written again, which avoids a needless change to the record.
    if (paymentK->AsFloat() != k)
        paymentK->SetAsFloat(k);
}

bool TDM::PaysFilterRecord(DataSet &DataSet)
{
    // Without an open IDTData, or with 0 in its filter field, all payments show. With 57 only
    // those whose Offers_ID is 57 do.
    const int order = IDTData->Active() ? IDTData->FieldByName(QStringLiteral("ID_pays_filter_1"))->AsInteger() : 0;
    return order == 0 || order == DataSet.FieldByName(QStringLiteral("Offers_ID"))->AsInteger();
}

void TDM::ds_IDTDataDataChange(const QString &FieldName)
{
    const QString name = FieldName.toUpper();
    if (name == QLatin1String("ID_PAYS_FILTER_1") || name == QLatin1String("ID_PAYS_FILTER_2")) {
        if (Pays->Active()) {
            // Switching the filter off and on makes the data set ask PaysFilterRecord again for
            // its records; the new order number alone would not change what is shown.
            Pays->SetFiltered(false);
            Pays->SetFiltered(true);
        }
    } else if ((name == QLatin1String("ID_MANS_WORK") || name == QLatin1String("ID_SHIFT_WORK")) &&
               Hooks().ReloadOffers) {
        Hooks().ReloadOffers();
    }
}
