// The rules of the small dictionaries that orders refer to.

#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/dm/session_cache.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_names.h"
#include "platform/message_dialog.h"

// Wires each list's events to the shared rules. The handlers receive the data set that raised the
// event, so one set of lambdas serves lists with different names.
void TDM::InstallListHandlers()
{
    auto listBeforePost = [this](DataSet &DS) { ListBeforePost(DS); };
    auto listBeforeDelete = [this](DataSet &DS) { ListBeforeDelete(DS); };
    auto afterPost = [this](DataSet &DS) { offersAfterPost(DS); };
    auto listAfterDelete = [this](DataSet &DS) { ListAfterDelete(DS); };
    for (DataSet *list : {mans, makers, managers, drivers, automobils, shift, measures, Directions, PCurrency}) {
        list->Events().BeforePost = listBeforePost;
        list->Events().BeforeDelete = listBeforeDelete;
        list->Events().AfterPost = afterPost;
        list->Events().AfterDelete = listAfterDelete;
    }
    // Has to follow the loop, which has just given mans the common after-delete; set earlier, this
    // handler would be overwritten.
    mans->Events().AfterDelete = [this](DataSet &DS) { offersAfterDelete(DS); };
    // Their after-post applies through the replay (BROAfterPost).
    for (DataSet *list : {OstConstructions, Ostpanes, Stock1Dim, UList1, UList2, UList3, UList4, UList5, UList6,
                          UList7, UList8, UList9}) {
        list->Events().BeforePost = listBeforePost;
        list->Events().BeforeDelete = listBeforeDelete;
    }
    // The offcut stock lists are production's records, not dictionaries.
    Rights.SetDictionaries({Clients, mans, makers, managers, drivers, automobils, shift, measures, Directions,
                            PCurrency, UList1, UList2, UList3, UList4, UList5, UList6, UList7, UList8, UList9});
    Holidays->Events().BeforePost = [this](DataSet &DS) { HolidaysBeforePost(DS); };
    Holidays->Events().AfterPost = afterPost;
}

void TDM::ListBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    if (id->AsInteger() == 0) {
        // The ID may be read-only, so it is opened just for this assignment. Both the normal path
        // and the catch put the former state back, so a failed reservation does not leave the
        // field writable.
        const bool readOnly = id->ReadOnly();
        id->SetReadOnly(false);
        try {
            // The data set's own name selects the generator, so renaming a list also changes where
            // its IDs come from.
            id->SetAsInteger(FModule.ReserveOId(DataSet.Name(), 1));
        } catch (...) {
            id->SetReadOnly(readOnly);
            throw;
        }
        id->SetReadOnly(readOnly);
    }
    CheckUserRights(DataSet, QStringLiteral("edit"), -1);
}

// The column name becomes part of the SQL text, since a name cannot be bound as a parameter, and
// so passes CheckSqlName first. One row is enough: only its existence counts.
bool TDM::OfferRefersTo(const QString &Column, int ID)
{
    return SelectValue(*iwqo,
                       QStringLiteral("select first 1 id from offers where ") + CheckSqlName(Column) +
                           QStringLiteral(" = :id"),
                       {{QStringLiteral("ID"), ID}})
        .isValid();
}

// OfferListFields maps a list's name to the offers column that holds its ID. A list without an
// entry skips the query and goes straight to the rights check.
void TDM::ListBeforeDelete(DataSet &DataSet)
{
    TXMLItem *columns = SessionCacheDoc().Root()->NamedItem(QStringLiteral("OfferListFields"));
    if (columns->IndexOfName(DataSet.Name()) >= 0 &&
        OfferRefersTo(columns->NamedItem(DataSet.Name())->Text(), DataSet.FieldByName(QStringLiteral("ID"))->AsInteger())) {
        MessageDlg(TranslateText(QStringLiteral("{Запись не может быть удалена, так как на нее есть ссылки в заказах}!")),
                   TMsgDlgType::mtError, mbOK);
        // The user has already seen the reason, so the exception carries no text; it only stops
        // the delete.
        throw EAbort(QString());
    }
    CheckUserRights(DataSet, QStringLiteral("delete"), -1);
}

void TDM::ListAfterDelete(DataSet &DataSet)
{
    DataSet.ApplyUpdates(-1);
}

// Unlike ListBeforePost, this checks no user rights.
void TDM::HolidaysBeforePost(DataSet &DataSet)
{
    Field *id = DataSet.FieldByName(QStringLiteral("ID"));
    if (id->AsInteger() == 0)
        id->SetAsInteger(FModule.ReserveOId(QStringLiteral("holidays"), 1));
}
