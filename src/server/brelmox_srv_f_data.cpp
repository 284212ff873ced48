// The automation object: queries, batches, prices, the user's order
// visibility, dates and waiting.

#include "server/brelmox_srv_f.h"
#include "server/session_modules.h"

#include "calc/datamodule/dmr.h"
#include "catalogue/ui/config_opening.h"
#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/process_flags.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/batch_filters.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "reports/script/scripts_cu_db.h"

#include <QDate>
#include <QScopeGuard>
#include <QThread>

#include <cmath>
#include <optional>

namespace {

// The day D.M.Y; a part outside 0 to 65535 is refused before the date is
// built, an impossible date by the conversion.
QDate CheckedDate(int Y, int M, int D)
{
    // The parts are tested before QDate sees them: -1 or 70000 raises ERangeError here, while
    // month 13 passes and is refused below with EConvertError.
    for (const int part : {Y, M, D})
        if (part < 0 || part > 65535)
            throw ERangeError(QStringLiteral("{Неверно введена дата}"));
    const QDate date(Y, M, D);
    // The year limits are tested separately because QDate accepts years beyond 9999, such as
    // 12000, as valid.
    if (!date.isValid() || Y < 1 || Y > 9999)
        throw EConvertError(QStringLiteral("{Неверно введена дата}"));
    return date;
}

// The day of a date value; none for a value that names no day.
std::optional<QDate> DayOf(double Timestamp)
{
    // Infinity, NaN and huge values stop here, because converting them to qint64 below would not
    // be defined. The bound is roughly 8,200 years either side of day zero.
    if (!std::isfinite(Timestamp) || std::fabs(Timestamp) > 3.0e6)
        return std::nullopt;
    // The fraction, the time of day, is cut toward zero: 45000.75 names the same day as 45000, and
    // -1.25 the same as -1.
    const QDate date = DayZero().addDays(qint64(std::trunc(Timestamp)));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return date;
}

// Lets both query calls share one path, with the TFSDDB member to run as a parameter. The returned
// value is empty; the callers take the rows from the module's datasets.
QVariant RunQuery(ScriptValue (TFSDDB::*Run)(const QString &, std::vector<ScriptValue> &), const QString &Sql)
{
    // A named vector is needed because the member takes its arguments by non-const reference.
    std::vector<ScriptValue> arguments{ScriptValue(Sql)};
    (TFSDDB::Instance().*Run)(QString(), arguments);
    return {};
}

// Edits the batch of that name (without regard to case) or appends one,
// dated D.M.Y, and returns its ID.
int PostBatch(DataSet &Parts, const QString &Name, const QDate &Date, bool EditExisting)
{
    // Without EditExisting the search is skipped, so a second batch of the same name is appended.
    // When the search succeeds, the found record is current and Edit works on it.
    if (EditExisting && Parts.Locate(QStringLiteral("NAME"), Name, LocateOption::CaseInsensitive))
        Parts.Edit();
    else
        Parts.Append();
    Parts.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
    Parts.FieldByName(QStringLiteral("ZDATE"))->SetAsDateTime(QDateTime(Date, QTime(0, 0)));
    Parts.Post();
    // Relies on the posted record still being the current one after Post.
    return Parts.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// All batches of the level, which becomes the level the session works on.
DataSet &OpenBatches(TDM &Module, int Level)
{
    DataSet &parts = *Module.parts;
    // The level stays set after the call, so later work in the session sees it.
    Module.Module().BatchKind = Level;
    // Closed first, because the provider, command text and parameters set below describe the query
    // that the next Open runs.
    parts.Close();
    parts.SetProviderName(QStringLiteral("dsp_parts"));
    // The condition 1 = 1 holds for every row, so the name search in PostBatch sees the whole
    // level.
    parts.SetCommandText(BatchRowsSql(Level, QStringLiteral("Parts.*"), QStringLiteral("1 = 1")));
    parts.ClearParams();
    parts.Open();
    return parts;
}

// On success the found record is current, and callers go on to read from it.
bool LocateArticul(DataSet &Goods, const QString &Articul)
{
    return Goods.Locate(QStringLiteral("articul"), Articul, LocateOption::CaseInsensitive);
}

// The purchase prices of every goods record of the articul that has a price
// row; returns the number updated.
int UpdateInPrices(TDMC &Catalogue, const QString &Articul, double P1, double P2, double P3)
{
    DataSet &goods = *Catalogue.goods;
    DataSet &prices = *Catalogue.MatPrices;
    // With the filter off, the walk also reaches goods records that a filter would hide.
    goods.SetFiltered(false);
    // ID is a field the loop does not change, so posting a record cannot move it within the walk.
    goods.SetIndexFieldNames(QStringLiteral("ID"));
    goods.First();
    // Without an open price dataset there is nothing to update, and the answer is 0 instead of an
    // error.
    if (!prices.Active())
        return 0;
    // Both sides are compared in upper case. The walk does not stop at the first match, so goods
    // records sharing the articul are all handled.
    const QString wanted = Articul.toUpper();
    int updated = 0;
    for (; !goods.Eof(); goods.Next()) {
        if (goods.FieldByName(QStringLiteral("ARTICUL"))->AsString().toUpper() != wanted)
            continue;
        // A match without a price row is passed over uncounted, so the result can be lower than
        // the number of matching goods.
        if (!prices.Locate(QStringLiteral("ID"), goods.FieldByName(QStringLiteral("ID"))->AsInteger()))
            continue;
        goods.Edit();
        prices.Edit();
        // A refused record ends the call with the refusal, uncounted.
        try {
            // The price fields hold the encoded form, not the plain number, so code that reads
            // them has to expect that form.
            prices.FieldByName(QStringLiteral("P_IN1"))->SetAsFloat(EncodeStoredValue(P1));
            prices.FieldByName(QStringLiteral("P_IN2"))->SetAsFloat(EncodeStoredValue(P2));
            prices.FieldByName(QStringLiteral("P_IN3"))->SetAsFloat(EncodeStoredValue(P3));
            // the record's own touch first: refused, no price is stored yet
            goods.Post();
            goods.ApplyUpdates(0);
            prices.Post();
            prices.ApplyUpdates(0);
        } catch (...) {
            // Both edits are dropped so that neither dataset stays in edit mode. Records handled
            // earlier in the walk keep their new prices, since each was applied on its own.
            prices.Cancel();
            goods.Cancel();
            throw;
        }
        ++updated;
    }
    return updated;
}

} // namespace

// --- queries ------------------------------------------------------------------------

OleVariantArray TBrelmoxSRV::ExportDS(DataSet &DS, int HighBound, bool ValuesAsText)
{
    // HighBound only sizes the outer array. Elements 1 to 3 are used, so it must be at least 3.
    OleVariantArray result = OleVariantArray::Bounded(1, HighBound);
    if (!DS.Active()) {
        // A closed dataset is reported as the text "0", whereas success puts the number 1 in the
        // same element, so the two differ in type as well.
        result.Set(1, QStringLiteral("0"));
        return result;
    }
    const int fields = DS.FieldCount();
    const int records = DS.RecordCount();
    result.Set(1, QVariant::fromValue(uchar(1)));
    result.Set(2, records);
    // Row 0 carries the field names and the records start at 1: two records of three fields give
    // rows 0 to 2, each with elements 1 to 3.
    OleVariantArray rows = OleVariantArray::Bounded(0, records);
    OleVariantArray names = OleVariantArray::Bounded(1, fields);
    for (int f = 0; f < fields; ++f)
        names.Set(f + 1, DS.Fields().At(f)->FieldName());
    rows.Set(0, names.ToVariant());
    int record = 1;
    for (DS.First(); !DS.Eof(); DS.Next(), ++record) {
        OleVariantArray row = OleVariantArray::Bounded(1, fields);
        for (int f = 0; f < fields; ++f) {
            const Field &field = *DS.Fields().At(f);
            // Numbers go out as floating point unless the caller asked for text; fields of other
            // types are text either way.
            if (IsNumberType(field.DataType()) && !ValuesAsText)
                row.Set(f + 1, field.AsFloat());
            else
                row.Set(f + 1, field.AsString());
        }
        rows.Set(record, row.ToVariant());
    }
    result.Set(3, rows.ToVariant());
    return result;
}

AutomationStatus TBrelmoxSRV::ExecQueryO(const QString &Param1, QVariant &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        RunQuery(&TFSDDB::ExecQueryO, Param1);
        Value = ExportDS(*module.iwqo, 10, false).ToVariant();
    });
}

AutomationStatus TBrelmoxSRV::ExecQueryG(const QString &Param1, QVariant &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        RunQuery(&TFSDDB::ExecQueryG, Param1);
        Value = ExportDS(*module.iwqg, 3, true).ToVariant();
        // Closing comes last, because ExportDS must have copied the rows out of iwqg first.
        BRSRV->CloseGBase();
    });
}

// --- batches ---------------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::CreateNewPart(const QString &Param1, int Param2, int Param3, int Param4, int &Value)
{
    return AutomationCall([&] {
        // The caller gives day, month, year, and the order is turned round here. Checking before
        // OpenBatches means a bad date leaves the session's batch level unchanged.
        const QDate date = CheckedDate(Param4, Param3, Param2);
        Value = PostBatch(OpenBatches(MainModule(), 1), Param1, date, false);
    });
}

AutomationStatus TBrelmoxSRV::CreateNewPartEx(const QString &Param1, const QString &Param2, int Param3, int Param4,
                                              int Param5, int &Value)
{
    return AutomationCall([&] {
        const int level = BatchLevelOfTable(Param1);
        // Level 0 means the name is not a batch table; the refusal comes before anything is
        // opened.
        if (level == 0)
            throw EDatabaseError(QStringLiteral("{Таблица %s не является таблицей партий}"), {Param1});
        const QDate date = CheckedDate(Param5, Param4, Param3);
        Value = PostBatch(OpenBatches(MainModule(), level), Param2, date, true);
    });
}

// --- prices ---------------------------------------------------------------------------------

AutomationStatus TBrelmoxSRV::GetInPriceByArticul(const QString &Param1, double &Value)
{
    return AutomationCall([&] {
        TDMr &dmr = CalcModule();
        // An unknown articul gives -1 instead of an error.
        Value = LocateArticul(*dmr.t_parts, Param1) ? dmr.GetInPriceFromTparts() : -1;
    });
}

// Value receives the number of goods records updated, so 0 means that nothing matched or had a
// price row.
AutomationStatus TBrelmoxSRV::UpdateInPriceByArticul(const QString &Articul, double P1, double P2, double P3,
                                                     int &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        // An existing catalogue module is used directly. Otherwise the update runs inside an
        // unseen configuration window, whose callback counts on DMC being there by then.
        if (DMC) {
            Value = UpdateInPrices(*DMC, Articul, P1, P2, P3);
            return;
        }
        const bool prices = Flags().ObjectPrices;
        Flags().ObjectPrices = true;
        // The flag's earlier value comes back even when the window or the update throws.
        const auto restore = qScopeGuard([prices] { Flags().ObjectPrices = prices; });
        RunUnseenConfigWindow(module.Module(), module.Values(),
                              [&](TConfigF &) { Value = UpdateInPrices(*DMC, Articul, P1, P2, P3); });
    });
}

OleVariantArray TBrelmoxSRV::cf_GetPriceInfoByID(int)
{
    return OleVariantArray::Bounded(1, 100);
}

OleVariantArray TBrelmoxSRV::cf_GetPriceInfoByArticul(const QString &Articul)
{
    // The module is tested, not requested, so a missing module or an unknown articul gives an
    // unfilled array and no error.
    if (DMr && LocateArticul(*DMr->t_parts, Articul))
        return cf_GetPriceInfoByID(DMr->t_parts->FieldByName(QStringLiteral("ID"))->AsInteger());
    return OleVariantArray::Bounded(1, 100);
}

AutomationStatus TBrelmoxSRV::GetPriceInfoByArticul(const QString &Param1, QVariant &Value)
{
    return AutomationCall([&] { Value = cf_GetPriceInfoByArticul(Param1).ToVariant(); });
}

AutomationStatus TBrelmoxSRV::GetMatArticulByID(int Param1, QString &Value)
{
    return AutomationCall([&] {
        DataSet &goods = *CalcModule().t_parts;
        // An unknown ID gives an empty text, not an error.
        Value = goods.Locate(QStringLiteral("ID"), Param1) ? goods.FieldByName(QStringLiteral("articul"))->AsString()
                                                           : QString();
    });
}

// --- the user's order visibility ------------------------------------------------------------

AutomationStatus TBrelmoxSRV::GetUserAccesData(int OfType, QVariant &Value)
{
    return AutomationCall([&] {
        TDM &module = MainModule();
        // The rights are read from the tab named T plus the number: OfType 2 reads Tabs, T2.
        TXMLItem *tab = module.Rights.UserRightsDoc()
                            .Root()
                            ->NamedItem(QStringLiteral("Tabs"))
                            ->NamedItem(QStringLiteral("T") + QString::number(OfType));
        const QString user = QString::number(BRSRV->_UserId);
        // The text begins with "and" so that it can follow an existing condition. With neither
        // right set it stays empty and restricts nothing.
        QString condition;
        if (tab->NamedItem(QStringLiteral("ViewSelf"))->AsBoolean())
            condition = QStringLiteral(" and OFFERS.CreatorID=") + user;
        // Replaces the condition above when both rights are set. Nothing is lost, because the
        // group condition also admits the user's own orders.
        if (tab->NamedItem(QStringLiteral("ViewSelfGroup"))->AsBoolean())
            condition = QStringLiteral(" and (OFFERS.Group_ID=") + QString::number(BRSRV->_UserGroup) +
                        QStringLiteral(" or OFFERS.CreatorID=") + user + QLatin1Char(')');
        // Element 1 is the condition, 2 the tab's own filter text and 3 the user's ID; the others
        // stay unset.
        OleVariantArray access = OleVariantArray::Bounded(1, 100);
        access.Set(1, condition);
        access.Set(2, tab->NamedItem(QStringLiteral("OffersFilter"))->Text());
        access.Set(3, BRSRV->_UserId);
        Value = access.ToVariant();
    });
}

// --- dates and waiting ----------------------------------------------------------------------

double TBrelmoxSRV::GetTimeStamp(int Y, int M, int D)
{
    // The result is a plain number without a status, so a refused date is turned into 0 here and
    // does not leave as an exception.
    try {
        return double(DateToDays(CheckedDate(Y, M, D)));
    } catch (const Exception &) {
        return 0;
    }
}

// Gives 0 for a value that names no day, which cannot be mistaken for a month.
int TBrelmoxSRV::M(double timestamp)
{
    const std::optional<QDate> day = DayOf(timestamp);
    return day ? day->month() : 0;
}

// A float holds whole days exactly throughout the range DayOf accepts.
int TBrelmoxSRV::D(float timestamp)
{
    const std::optional<QDate> day = DayOf(timestamp);
    return day ? day->day() : 0;
}

int TBrelmoxSRV::Y(float timestamp)
{
    const std::optional<QDate> day = DayOf(timestamp);
    return day ? day->year() : 0;
}

AutomationStatus TBrelmoxSRV::Wait(int Param1)
{
    return AutomationCall([&] {
        // Tested before the cast, since a negative number made unsigned would become an enormous
        // wait.
        if (Param1 < 0)
            throw ERangeError(QStringLiteral("{Неверное значение}: %d"), {QString::number(Param1)});
        // Blocks the calling thread for that many milliseconds, and its events are not handled
        // meanwhile.
        QThread::msleep(ulong(Param1));
    });
}
