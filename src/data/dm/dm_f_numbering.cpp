/*
 * Gives orders their numbers and keeps numbers and GUIDs from being stored twice. UseNumberingSet
 * loads the rules into FNumbering, which the other methods read, and GetNewOfNo works out a number
 * by them. A number taken from a maximum is only provisional: it is remembered in FMaximumNumber,
 * and offersBeforePost works it out again under a lock. That lock outlives the post, and
 * StoreOffers releases it once the order has been applied. The single-value queries go through
 * SelectValue on the shared query iwqo.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/schema_lock.h"
#include "data/settings/settings_values.h"
#include "foundation/utils/date_format.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QScopeGuard>

namespace {

constexpr SettingTable Common = SettingTable::Catalogue;
constexpr SettingTable Personal = SettingTable::Personal;

// Orders, queued orders and offers carry numbers; calculations do not.
bool IsNumberedKind(int ZType)
{
    // The queries below repeat this set as "ztype in (0,2,3)"; a new numbered kind has to be added
    // in both places.
    return ZType == 0 || ZType == 2 || ZType == 3;
}

// The first and last day of the year that bounds the numbering.
struct YearRange {
    QDateTime First;
    QDateTime Last;
};

// Begins with "and", so it can only be appended to a statement that already has a where clause.
const QString YearCondition = QStringLiteral(" and actdate>=:NDATE and actdate<=:EDATE");

// "[token]" parts of a number template become the current date and time in
// the token's format; DAYOFYEAR the day of the year in three digits.
QString SubstituteTokens(QString text)
{
    // Each pass takes the first token and replaces all its equal copies. On 5 February, the 36th
    // day, "A-[DAYOFYEAR]" becomes "A-036".
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // Ends the loop when no pair is left. A closing bracket ahead of the first opening one
        // also ends it, so "x]-[DAYOFYEAR]" comes back unchanged.
        if (open < 0 || close < 0 || open > close)
            return text;
        const QString token = text.mid(open + 1, close - open - 1);
        const QDateTime now = QDateTime::currentDateTime();
        const QString value = token.compare(QLatin1String("DAYOFYEAR"), Qt::CaseInsensitive) == 0
                                  ? QString::number(now.date().dayOfYear()).rightJustified(3, QLatin1Char('0'))
                                  : FormatDateTime(token, now);
        text.replace(QLatin1Char('[') + token + QLatin1Char(']'), value);
    }
}

} // namespace

void TDM::UpdateUserNP()
{
    UseNumberingSet(Config.Values().Flag(1014, Personal));
}

void TDM::UseNumberingSet(bool PersonalSet)
{
    const SettingsValues &v = Config.Values();
    // The rules are gathered in a local and assigned in one step at the end, so a failure while
    // reading leaves the former rules whole.
    NumberingSettings n;
    n.Personal = PersonalSet;
    const SettingTable from = n.Personal ? Personal : Common;
    n.ByMaximum = v.Flag(13, from);
    n.ByGenerator = v.Flag(51, from);
    n.TextNumbers = v.Flag(52, from);
    n.UniqueNumbers = v.Flag(53, from);
    // The per-client flags have different numbers in the two tables, so they cannot be read
    // through "from" like the rest.
    n.PerClient = n.Personal ? v.Flag(1015, Personal) : v.Flag(10015, Common);
    n.PerClientAndFtpID = n.Personal ? v.Flag(1016, Personal) : v.Flag(10017, Common);
    n.WithinYear = v.Flag(102200, from);
    n.TemplateOnly = v.Flag(102201, from);
    FNumbering = n;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. Callers
// rely on this: existence checks test isValid, and for a maximum toInt turns an invalid or null
// value into 0.
QVariant TDM::SelectValue(DataSet &Query, const QString &Sql, const QVariantMap &Params)
{
    Query.Close();
    Query.SetCommandText(Sql);
    Query.ClearParams();
    for (auto it = Params.constBegin(); it != Params.constEnd(); ++it)
        Query.SetParam(it.key(), it.value());
    Query.Open();
    // The value is taken out before the query closes, since the row is gone afterwards.
    const QVariant value = Query.IsEmpty() ? QVariant() : Query.Fields().At(0)->Value();
    Query.Close();
    return value;
}

namespace {

// The year of the order's date, or of the server's clock when it has none.
YearRange OrderYear(DataSet &offers, TBRSRV &module)
{
    const Field *actDate = offers.FieldByName(QStringLiteral("ACTDATE"));
    const int year = actDate->IsNull() ? module.GetServerTime().date().year() : actDate->AsDateTime().date().year();
    return {QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1).addDays(-1), QTime(0, 0))};
}

void AddYear(QString &Sql, QVariantMap &Params, const YearRange &Range)
{
    // The condition and its two parameters are added together, so the SQL never names a date that
    // is not bound.
    Sql += YearCondition;
    Params.insert(QStringLiteral("NDATE"), Range.First);
    Params.insert(QStringLiteral("EDATE"), Range.Last);
}

} // namespace

// The sources are tried in the order maximum, client, generator, and a later one replaces the
// number and text of an earlier one. With none switched on, the number stays and only the text is
// worked over.
void TDM::GetNewOfNo()
{
    if (!IsNumberedKind(offers->FieldByName(QStringLiteral("ZType"))->AsInteger()))
        return;
    const NumberingSettings &n = FNumbering;
    YearRange year;
    if (n.WithinYear)
        year = OrderYear(*offers, FModule);
    // Takes both arguments by value so that the year can be added to the copies. A highest number
    // of 41 gives 42; with no orders yet the result is 1.
    const auto maximum = [&](QString sql, QVariantMap params) {
        if (n.WithinYear)
            AddYear(sql, params, year);
        return SelectValue(*iwqo, sql, params).toInt() + 1;
    };
    const QString prefix = Config.Values().Text(1203, Personal);
    // Everything is worked out first: a failure leaves the record as it was.
    const Field *nonakl = offers->FieldByName(QStringLiteral("NONAKL"));
    int number = nonakl->AsInteger();
    bool numbered = false;
    QString text = offers->FieldByName(QStringLiteral("NoText"))->AsString();
    // Captures number by reference, so each call uses the value just worked out. Head "A-" with
    // number 42 gives "A-42", or just "A-" under TemplateOnly.
    const auto withNumber = [&](const QString &head) { return n.TemplateOnly ? head : head + QString::number(number); };

    if (n.ByMaximum) {
        number = maximum(QStringLiteral("select max(nonakl) from offers where ztype in (0,2,3)"), {});
        numbered = true;
        if (n.TextNumbers)
            text = withNumber(prefix);
    }
    if (n.PerClient || n.PerClientAndFtpID) {
        const QVariant client = offers->FieldByName(QStringLiteral("ClientID"))->Value();
        // The result lists the values in the order of the names asked for, hence row.at(0) for ID,
        // 1 for OfferCode and 2 for FTPID. For an unknown client the number found so far stands.
        const QVariant found = Clients->Lookup(QStringLiteral("ID"), client, QStringLiteral("ID;OfferCode;FTPID"));
        if (found.isValid()) {
            const QVariantList row = found.toList();
            QVariantMap params = {{QStringLiteral("CLIENTID"), row.at(0)}};
            QString sql =
                QStringLiteral("select max(nonakl) from offers where ztype in (0,2,3) and (ClientID = :ClientID");
            if (n.PerClientAndFtpID) {
                // Both branches close the bracket opened before ClientID. Without it the year
                // condition, added later with "and", would bind only to the part after "or".
                sql += QStringLiteral(" or ClientID in (select id from clients where FtpID = :FtpID and FtpID <> ''))");
                params.insert(QStringLiteral("FTPID"), row.at(2).toString());
            } else {
                sql += QLatin1Char(')');
            }
            number = maximum(sql, params);
            numbered = true;
            if (n.TextNumbers) {
                const QString code = row.at(1).toString();
                // Client 17 without a code gets "17/5" for number 5; with the code "AB" the text
                // is "AB5".
                text = withNumber(code.isEmpty() ? row.at(0).toString() + QLatin1Char('/') : code);
            }
        }
    }
    if (n.ByGenerator) {
        const bool personal = n.Personal || !Config.Values().Flag(51, Common);
        // Each pass through here takes a fresh number from the generator, so repeating GetNewOfNo
        // under this rule would use up another one.
        number = personal ? FModule.ReserveUId(QStringLiteral("offersno"))
                          : FModule.ReserveOId(QStringLiteral("offersno"), 1);
        numbered = true;
        if (n.TextNumbers)
            text = withNumber(prefix);
    }
    if (!n.TextNumbers)
        text = QString::number(number);

    // Written only when some source produced a number; otherwise the record keeps the one it has.
    if (numbered)
        offers->FieldByName(QStringLiteral("NONAKL"))->SetAsInteger(number);
    offers->FieldByName(QStringLiteral("NoText"))->SetAsString(SubstituteTokens(text));
    // Another office may take the same maximum before this order is stored;
    // a generator's numbers are the order's alone.
    FMaximumNumber.reset();
    if (numbered && !n.ByGenerator)
        FMaximumNumber = MaximumNumber{number, offers->FieldByName(QStringLiteral("ID"))->AsInteger()};
}

// Tells whether the current order still carries the number GetNewOfNo took from a maximum. A
// number changed since then no longer counts and is not worked out again.
bool TDM::MaximumNumberPending() const
{
    if (!FMaximumNumber || offers->FieldByName(QStringLiteral("NONAKL"))->AsInteger() != FMaximumNumber->Number)
        return false;
    const int id = offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    // If the order had an ID when it was numbered, that ID decides. If it had none, it may have
    // received one since, so the order is recognised by an ID still at 0 or by being newly
    // inserted.
    if (FMaximumNumber->ID != 0)
        return id == FMaximumNumber->ID;
    return id == 0 || offers->RecordUpdateStatus() == UpdateStatus::Inserted;
}

// Under the order-number lock: a maximum another office stored meanwhile
// gives the order being posted the next free number.
void TDM::RenumberWhenTaken()
{
    Field *number = offers->FieldByName(QStringLiteral("NONAKL"));
    Field *text = offers->FieldByName(QStringLiteral("NoText"));
    const int given = number->AsInteger();
    const QString givenText = text->AsString();
    GetNewOfNo();
    // GetNewOfNo has rebuilt the text as well. If 42 is still free, the earlier text is put back,
    // with any change made by hand; if 42 was stored meanwhile, the order keeps 43 and its new
    // text.
    if (number->AsInteger() == given)
        text->SetAsString(givenText);
}

void TDM::StoreOffers(int MaxErrors)
{
    FMaximumNumber.reset();
    {
        // the lock the post of a number from a maximum took ends with its store
        const auto release = qScopeGuard([this] { ReleaseOrderNumbers(); });
        try {
            offers->ApplyUpdates(MaxErrors);
        } catch (...) {
            // Runs while the guard is still in scope, so the lock is released only after this.
            KeepPendingChangeRecords();
            throw;
        }
    }
    // Reached only when the updates were applied without an exception, and after the lock has been
    // released.
    WriteChangeRecords();
    WriteDeletionRecords();
    ReApplyUpdates();
}

void TDM::ReleaseOrderNumbers()
{
    // May be called when no lock was taken, as happens for orders whose number did not come from a
    // maximum.
    if (FOrderNumbersLock)
        FOrderNumbersLock->Release();
    FOrderNumbersLock.reset();
}

void TDM::offersCalcFields(DataSet &DataSet)
{
    offersViewCalcFields(DataSet);
    // FindField, not FieldByName: this also serves sets that have no No field, and those stop
    // here.
    Field *number = DataSet.FindField(QStringLiteral("No"));
    if (!number)
        return;
    QString no = FNumbering.TextNumbers ? DataSet.FieldByName(QStringLiteral("NoText"))->AsString()
                                        : DataSet.FieldByName(QStringLiteral("NONAKL"))->AsString();
    // A text number that is still empty is shown by the ID, so order 125 appears as "ID_125".
    if (no.isEmpty() && FNumbering.TextNumbers)
        no = QStringLiteral("ID_") + DataSet.FieldByName(QStringLiteral("ID"))->AsString();
    number->SetAsString(no);
}

void TDM::CheckUniqueOfferGUID()
{
    const QString guid = offers->FieldByName(QStringLiteral("GUID"))->AsString();
    if (guid.isEmpty() || UserConfigDoc().Root()->NamedItem(QStringLiteral("DisableGuidCheck"))->AsBoolean())
        return;
    // The order's own row is excluded by its ID, or saving an existing order again would find
    // itself.
    const QVariant other = SelectValue(
        *iwqo, QStringLiteral("select id from offers where ztype in (0,2,3) and guid = :guid and id <> :id"),
        {{QStringLiteral("GUID"), guid},
         {QStringLiteral("ID"), offers->FieldByName(QStringLiteral("ID"))->AsInteger()}});
    if (other.isValid())
        throw EDatabaseError(QStringLiteral("{Дублирование GUID заказов не допускается}!\r\r%s\r\r%s"),
                             {offers->FieldByName(QStringLiteral("No"))->AsString(), guid});
}

void TDM::CheckUniqueOfferNumber()
{
    // No is the calculated field that offersCalcFields fills, so the check sees the number as the
    // user does.
    const QString no = offers->FieldByName(QStringLiteral("No"))->AsString();
    if (!IsNumberedKind(offers->FieldByName(QStringLiteral("ZType"))->AsInteger()) || !FNumbering.UniqueNumbers ||
        no.isEmpty())
        return;
    // Orders that share a number from before keep it through every other
    // change: only a new or changed number must be free.
    if (offers->State() == DataSetState::Edit) {
        const auto unchanged = [this](const QString &name) {
            const Field &field = *offers->FieldByName(name);
            return field.Value() == offers->OldValue(field.Index());
        };
        // Kind and date matter as well as the number: an order with number 12 moved from 2023 to
        // 2024 may meet another 12 there when numbering runs by year.
        if (unchanged(FNumbering.TextNumbers ? QStringLiteral("NoText") : QStringLiteral("NONAKL")) &&
            unchanged(QStringLiteral("ZType")) && (!FNumbering.WithinYear || unchanged(QStringLiteral("ACTDATE"))))
            return;
    }
    QString sql;
    QVariantMap params = {{QStringLiteral("ID"), offers->FieldByName(QStringLiteral("ID"))->AsInteger()}};
    if (FNumbering.TextNumbers) {
        sql = QStringLiteral("select id from offers where ztype in (0,2,3) and NoText = :NO and id <> :ID");
        params.insert(QStringLiteral("NO"), no);
    } else {
        bool isNumber = false;
        const int number = no.toInt(&isNumber);
        // A number shown as text (no integer yet) collides with none.
        if (!isNumber)
            return;
        sql = QStringLiteral("select id from offers where ztype in (0,2,3) and Nonakl = :NO and id <> :ID");
        params.insert(QStringLiteral("NO"), number);
    }
    // With yearly numbering the same number may recur in another year, so only the order's own
    // year is searched.
    if (FNumbering.WithinYear)
        AddYear(sql, params, OrderYear(*offers, FModule));
    if (SelectValue(*iwqo, sql, params).isValid())
        throw EDatabaseError(QStringLiteral("{Дублирование номеров заказов не допускается}!\r\r%s"), {no});
}

// On success the lock stays held when this returns, and StoreOffers gives it up; on failure it is
// released here. Sets other than offers get only the post rules.
void TDM::offersBeforePost(DataSet &DataSet)
{
    if (&DataSet != offers) {
        offersPostRules(DataSet);
        return;
    }
    CheckUniqueOfferGUID();
    try {
        // Another office may have stored the same maximum: the number is made
        // sure of, and checked, under the lock, held until the order is stored.
        if (MaximumNumberPending()) {
            // Held in a member because it must outlast this method. It is assigned before Acquire,
            // so the catch below also cleans up after a failed attempt.
            FOrderNumbersLock = std::make_unique<SchemaLock>(SchemaLock::OrderNumbers);
            FOrderNumbersLock->Acquire(FModule.IBDatabaseO());
            RenumberWhenTaken();
        }
        // Comes after the renumbering, so that the number tested is the one that will be stored.
        CheckUniqueOfferNumber();
        offersPostRules(DataSet);
    } catch (...) {
        ReleaseOrderNumbers();
        throw;
    }
}
