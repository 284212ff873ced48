/*
 * Decides whether a change to an order, position, batch or shared list may go ahead, and raises
 * ERightsRefused with the user's message when it may not. Loading turns the rule blobs of the
 * statuses and of the logged-in user into two XML documents held by RightsChecks. CheckUserRights
 * then builds a short-lived Check, which finds the status and tab concerned and tests the flags in
 * those documents. Rules must therefore be loaded before a check can find them. Missing rules
 * permit, while rules that cannot be read refuse.
 */
#include "data/rights/rights_checks.h"

#include "data/batch_levels.h"
#include "data/brsrv.h"
#include "data/settings/settings_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/money_right.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <QLoggingCategory>

#include <initializer_list>

namespace {

Q_LOGGING_CATEGORY(lcRights, "brelmox.rights", QtWarningMsg)

const char *const SkipProperty = "brelmoxSkipNextRightsCheck";

// Empty and Unreadable are kept apart because they end in opposite ways: no stored rules forbid
// nothing, damaged rules block changes.
enum class RulesBlob { Empty, Loaded, Unreadable };

// A plain XML text begins with "<" after an optional byte order mark and blanks.
bool StartsWithTag(const QByteArray &block)
{
    // For a byte order mark followed by a blank and "<a/>", the scan starts at 3, stops at 4 and
    // finds the tag. A block of blanks only runs to its end and is not taken as XML.
    qsizetype at = block.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < block.size() && (block[at] == ' ' || block[at] == '\t' || block[at] == '\r' || block[at] == '\n'))
        ++at;
    return at < block.size() && block[at] == '<';
}

// Rules are stored compressed without scrambling, or as plain XML text;
// anything else is damaged, and so is a text past the bounds of XML from
// outside (the blob is shared through the database).
RulesBlob LoadRulesBlob(TECXMLParser &Document, const Field &B)
{
    const QByteArray block = B.AsBytes();
    if (block.isEmpty())
        return RulesBlob::Empty;
    QByteArray text = block;
    if (!StartsWithTag(block)) {
        try {
            // The byte limit is handed to the decompression itself, so a small block cannot expand
            // into a huge text before the bounds are tested.
            text = DecompressBytes(block, XMLTextBounds{}.MaxBytes);
        } catch (const EDecompressionError &) {
            return RulesBlob::Unreadable;
        }
    }
    // Tested for both forms, since a plain text has not passed any size limit yet, and before
    // parsing.
    if (!XMLTextWithin(text))
        return RulesBlob::Unreadable;
    Document.LoadFromBytes(text);
    return RulesBlob::Loaded;
}

// The child of that name, or nullptr; never creates one.
const TXMLItem *Child(const TXMLItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    const int at = item->IndexOfName(name);
    return at < 0 ? nullptr : item->SubItems(at);
}

const TXMLItem *Path(const TXMLItem *item, std::initializer_list<QString> names)
{
    // A missing step turns item into nullptr, which Child passes through, so the remaining names
    // need no test of their own.
    for (const QString &name : names)
        item = Child(item, name);
    return item;
}

// A rule flag is set when its text is a non-zero number; anything else, a
// missing item included, is not.
bool Flag(const TXMLItem *item)
{
    if (!item)
        return false;
    // AsBoolean may throw on a text that is no number. Catching it here keeps one malformed flag
    // from ending the whole check with an unrelated error.
    try {
        return item->AsBoolean();
    } catch (const Exception &) {
        return false;
    }
}

// The lines of a rule text, trimmed, without empty ones.
QStringList Lines(const TXMLItem *item)
{
    QStringList lines;
    if (!item)
        return lines;
    // Trimming also removes the carriage return that a Windows line end leaves after the split,
    // which would otherwise keep a field name from matching.
    for (const QString &line : item->Text().split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            lines << name;
    }
    return lines;
}

bool IsNamed(const DataSet &D, const char *name)
{
    return D.Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The ID of the current row, or 0 when there is none. A data set that is empty but in insert state
// still has a row being entered, so its ID field is read.
int CurrentID(const DataSet *D)
{
    if (!D || !D->Active() || (D->IsEmpty() && D->State() != DataSetState::Insert))
        return 0;
    return D->FieldByName(QStringLiteral("ID"))->AsInteger();
}

// Compares the pending value with the one before the edit. Fields of other kinds than Data are
// never counted as changed. Null is settled first: null to null is no change, null to any value is
// one, even when that value is an empty text.
bool ValueChanged(const Field &field)
{
    if (field.Kind() != FieldKind::Data)
        return false;
    const QVariant now = field.Value();
    const QVariant old = field.OldValue();
    const bool nowNull = now.isNull();
    if (nowNull || old.isNull())
        return nowNull != old.isNull();
    return now != old;
}

// Shared by the check of a client's discount fields and by CheckDiscountsRight, so both refuse
// with the same words.
const QString DiscountsRefusal = QStringLiteral("Права пользователя не позволяют изменять скидки!");

// Only the exact text "0" counts as zero here; a text such as "0.0" is a value.
bool Blank(const QVariant &Value)
{
    return Value.isNull() || Value.toString().trimmed().isEmpty() || Value.toString() == QLatin1String("0");
}

// Whether a discount of a client changed: a new client's empty or zero
// discount is no discount given.
bool DiscountChanged(const Field &field)
{
    // With a blank on either side only blankness is compared: null to 0 is no change, 0 to 5 and 5
    // to null are changes. With two real values, 5 to 7 is decided by the plain comparison.
    const QVariant now = field.Value();
    const QVariant old = field.OldValue();
    if (Blank(now) || Blank(old))
        return Blank(now) != Blank(old);
    return now != old;
}

// The client's discounts of groups 1 to 9: the numbers R and their texts RS.
bool ClientDiscountsChanged(const DataSet &Client)
{
    // Looks at R1, RS1, R2, RS2 and so on up to R9, RS9. A field the data set lacks is passed
    // over.
    for (int group = 1; group <= 9; ++group) {
        for (const QString &prefix : {QStringLiteral("R"), QStringLiteral("RS")}) {
            const Field *field = Client.FindField(prefix + QString::number(group));
            if (field && field->Kind() == FieldKind::Data && DiscountChanged(*field))
                return true;
        }
    }
    return false;
}

// Reads the permission and removes it in one step: setting an invalid QVariant deletes a dynamic
// property, so the next call returns false.
bool TakeSkip(DataSet &D)
{
    const bool skip = D.property(SkipProperty).toBool();
    D.setProperty(SkipProperty, QVariant());
    return skip;
}

} // namespace

// The permission is a dynamic property of the data set itself, so it affects no other data set,
// and two calls before a check still give just one pass.
void SkipNextRightsCheck(DataSet &D)
{
    D.setProperty(SkipProperty, true);
}

bool RightsCheckSkipPending(const DataSet &D)
{
    return D.property(SkipProperty).toBool();
}

// One run of the check on one change: the status and tab it concerns, and
// the refusal that cancels the change first.
class RightsChecks::Check {
public:
    // The tab starts as the one the orders window shows; ResolveStatus replaces it when it reads
    // the order's own type.
    Check(RightsChecks &Owner, DataSet &D, const QString &Operation)
        : FOwner(Owner)
        , FD(D)
        , FOperation(Operation)
        , FTab(QString::number(Owner.FOffersTabNo))
    {
    }

    void Run(int Status);

private:
    void ResolveStatus(int Status);
    // Never returns, so the checks can simply follow one another: reaching the next one means that
    // the earlier ones passed. The cancel comes before the throw, because nothing after the throw
    // would run.
    [[noreturn]] void Refuse(const QString &message) const
    {
        if (FOperation != QLatin1String("new"))
            FD.Cancel();
        throw ERightsRefused(message);
    }
    // The rules of the status; a status whose rules cannot be read refuses
    // as soon as one of its rules is read.
    const TXMLItem *StatusRule(const QString &name) const
    {
        // No entry for the status means no rules, hence nothing forbidden. An unreadable status
        // does have an entry, made by LoadStatusRules, so it gets past this test and is refused
        // below.
        if (!FRules)
            return nullptr;
        if (FOwner.FUnreadableStatuses.contains(FStatus))
            Refuse(QStringLiteral("Правила статуса \"") + StatusName() +
                   QStringLiteral("\" повреждены и не читаются: изменения запрещены!"));
        return Child(FRules, name);
    }
    bool StatusFlag(const QString &name) const { return Flag(StatusRule(name)); }
    // Reads NAME through Child and not through StatusRule: for an unreadable status StatusRule
    // refuses with a message that needs this name, and the two would call each other without end.
    QString StatusName() const
    {
        const TXMLItem *name = Child(FRules, QStringLiteral("NAME"));
        return name ? name->Text() : QString();
    }
    [[noreturn]] void RefuseByStatus(const QString &what, const QString &forbids) const
    {
        Refuse(QStringLiteral("Стутус ") + what + QStringLiteral(" \"") + StatusName() + QStringLiteral("\" ") +
               forbids);
    }
    // For tab 2 and "BlockNew" the path is Tabs, T2, BlockNew. A step that is missing leaves the
    // flag unset.
    bool UserTabFlag(const QString &name) const
    {
        return Flag(Path(FOwner.FUserRightsDoc->Root(), {QStringLiteral("Tabs"), QLatin1Char('T') + FTab, name}));
    }
    bool UserFlag(std::initializer_list<QString> path) const { return Flag(Path(FOwner.FUserRightsDoc->Root(), path)); }
    bool ChangeAllowedByStatus() const;
    void CheckOrderChange();

    RightsChecks &FOwner;
    DataSet &FD;
    QString FOperation;
    QString FTab;
    int FStatus = -1;
    // Points into the status document of the owner, so it holds only until the rules are reloaded.
    // A Check lives for a single call and must not be kept.
    const TXMLItem *FRules = nullptr;
};

// Sets the status, the rules and, for an order, the tab. A status given by the caller is taken as
// it is, without a query, and leaves the tab of the window in force.
void RightsChecks::Check::ResolveStatus(int Status)
{
    FStatus = Status;
    if (FStatus < 0) {
        FbTransaction &orders = FOwner.FSources.Module->IBTransactionO();
        if (IsNamed(FD, "parts")) {
            // the batch list holds the batches of the level the window shows
            const QString table = CheckSqlName(BatchLevelTable(FOwner.FSources.Module->BatchKind));
            FStatus = FbSelectValue(orders, QStringLiteral("select statusid from ") + table + QStringLiteral(" where id=?"),
                                    {CurrentID(&FD)})
                          .toInt();
        } else {
            // Used for every data set except the batches: a position or a shared list is judged by
            // the status of the current order. If no row is found the status stays -1.
            FbStatement query(orders, QStringLiteral("select statusid, ztype from offers where id=?"));
            query.SetParam(0, CurrentID(FOwner.FSources.offers));
            query.Execute();
            if (query.Fetch()) {
                FStatus = query.Value(0).toInt();
                FTab = QString::number(query.Value(1).toInt());
            }
        }
    }
    FRules = Child(FOwner.FStatusRulesDoc->Root(), QString::number(FStatus));
}

// Whether every changed field of the order is one the status allows to
// change although it blocks any change.
bool RightsChecks::Check::ChangeAllowedByStatus() const
{
    // The exemption covers edits of the order row alone; deleting an order or changing a position
    // never gets it.
    if (!IsNamed(FD, "offers") || FOperation != QLatin1String("edit"))
        return false;
    // Without a list nothing is exempt. With one, a single changed field outside it is enough to
    // lose the exemption, and an edit that changed no field keeps it.
    const QStringList allowed = Lines(StatusRule(QStringLiteral("OffersAllowFields")));
    if (allowed.isEmpty())
        return false;
    for (const auto &field : FD.Fields()) {
        if (ValueChanged(*field) && !allowed.contains(field->FieldName(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The general checks of an order or a position of it.
void RightsChecks::Check::CheckOrderChange()
{
    const bool allowed = ChangeAllowedByStatus();
    // When D is a position, the creator comes from the current order, so the orders data set must
    // stand on the order that the position belongs to.
    const DataSet *order = IsNamed(FD, "offers") ? &FD : FOwner.FSources.offers;
    const int creator = order && order->Active() ? order->FieldByName(QStringLiteral("CreatorID"))->AsInteger() : 0;
    const int user = FOwner.FSources.Module->_UserId;
    // Creator 0, meaning none recorded or no active order, passes this test, but BlockEditAnother
    // below treats it as someone else's unless the user's ID is 0 too.
    if (!FOwner.FSources.Settings->Flag(1204, SettingTable::Personal) && creator > 0 && creator != user)
        Refuse(QStringLiteral("Заказ может быть отредактирован только создателем!"));
    if (UserTabFlag(QStringLiteral("BlockAll")))
        Refuse(QStringLiteral("Права пользователя не позволяют производить любые изменения!"));
    // The allowed fields lift only this block of the status; the user's own BlockAll and the
    // creator tests apply regardless.
    if (!allowed && StatusFlag(QStringLiteral("OffersBlockAll")))
        RefuseByStatus(QStringLiteral("заказа"), QStringLiteral("не позволяет производить любые изменения!"));
    if (UserTabFlag(QStringLiteral("BlockEditAnother")) && creator != user)
        Refuse(QStringLiteral("Права пользователя не позволяют редактировать чужие заказы!"));
    if (IsNamed(FD, "offers") && FOperation == QLatin1String("del")) {
        if (StatusFlag(QStringLiteral("OffersBlockDelete")))
            RefuseByStatus(QStringLiteral("заказа"), QStringLiteral("не позволяет удалять заказы!"));
        if (UserTabFlag(QStringLiteral("BlockDel")))
            Refuse(QStringLiteral("Права пользователя не позволяют удялять заказы!"));
        if (UserTabFlag(QStringLiteral("BlockDelAnother")) && creator != user)
            Refuse(QStringLiteral("Права пользователя не позволяют удялять чужие заказы!"));
    }
}

void RightsChecks::Check::Run(int Status)
{
    // Comes before the status is looked up, so unreadable user rights refuse every operation,
    // "opt" and "new" included, without a query.
    if (FOwner.FUserRightsUnreadable)
        Refuse(QStringLiteral("Права пользователя \"") + FOwner.FSources.Module->_UserName +
               QStringLiteral("\" повреждены и не читаются: изменения запрещены!"));
    ResolveStatus(Status);
    const bool offers = IsNamed(FD, "offers");
    const bool parts = IsNamed(FD, "parts");
    const bool constructions = IsNamed(FD, "constructions");

    // Operations checked alone.
    if (FOperation == QLatin1String("opt") && (offers || parts)) {
        // Optimizing returns after its own flag, so an order closed to changes by OffersBlockAll
        // can still be optimized unless OffersBlockOpt is set too.
        if (offers && StatusFlag(QStringLiteral("OffersBlockOpt")))
            RefuseByStatus(QStringLiteral("заказа"), QStringLiteral("не позволяет проводить оптимизацию!"));
        if (parts && StatusFlag(QStringLiteral("PartsBlockOpt")))
            RefuseByStatus(QStringLiteral("партии"), QStringLiteral("не позволяет проводить оптимизацию!"));
        return;
    }
    if (offers && FOperation == QLatin1String("new")) {
        // A new order is tested by the user's right on the tab alone; the creator and status tests
        // further down are not reached.
        if (UserTabFlag(QStringLiteral("BlockNew")))
            Refuse(QStringLiteral("Права пользователя не позволяют создавать новый заказ!"));
        return;
    }

    if (offers || constructions)
        CheckOrderChange();
    // A position has passed the order's checks by now; this flag closes the positions while the
    // order row itself may stay editable.
    if (constructions && StatusFlag(QStringLiteral("OffersBlockAllConstructions")))
        RefuseByStatus(QStringLiteral("заказа"), QStringLiteral("не позволяет производить любые изменения с позициями!"));
    // Matched by the address of the data set, not by its name, so only the very objects handed to
    // SetDictionaries count.
    if (FOwner.FDictionaries.contains(&FD) && UserFlag({QStringLiteral("List"), QStringLiteral("BlockAll")}))
        Refuse(QStringLiteral("Права пользователя не позволяют редактировать справочники!"));
    if (IsNamed(FD, "Clients") && UserFlag({QStringLiteral("BlockRedicts")}) && ClientDiscountsChanged(FD))
        Refuse(DiscountsRefusal);
    // the payment currencies carry their rates
    if (IsNamed(FD, "PCurrency") && UserFlag({QStringLiteral("BlockCurr")})) {
        // Only a changed rate is refused; other fields of the currency can still be edited under
        // this right.
        const Field *rate = FD.FindField(QStringLiteral("K"));
        if (rate && ValueChanged(*rate))
            Refuse(QStringLiteral("Права пользователя не позволяют изменять курсы валют!"));
    }
    if (offers && FOperation == QLatin1String("edit")) {
        // Runs after the general checks, so a field named in both OffersAllowFields and
        // OffersBlockFields is still refused. Names that match no field of the order are ignored.
        for (const QString &name : Lines(StatusRule(QStringLiteral("OffersBlockFields")))) {
            const Field *field = FD.FindField(name);
            if (field && ValueChanged(*field))
                Refuse(QStringLiteral("Стутус заказа \"") + StatusName() +
                       QStringLiteral("\" не позволяет изменять поле заказа \"") + field->DisplayLabel() +
                       QStringLiteral("\" !"));
        }
    }
    if (parts) {
        if (StatusFlag(QStringLiteral("PartsBlockAll")))
            RefuseByStatus(QStringLiteral("партии"), QStringLiteral("не позволяет производить любые изменения!"));
        if (UserFlag({QStringLiteral("BlockParts")}))
            Refuse(QStringLiteral("Права пользователя не позволяют редактировать партии!"));
        // Concerns the contents of the batch only; other batch operations are not affected by
        // PartsBlockOffers.
        if ((FOperation == QLatin1String("include") || FOperation == QLatin1String("exclude")) &&
            StatusFlag(QStringLiteral("PartsBlockOffers")))
            RefuseByStatus(QStringLiteral("партии"), QStringLiteral("не позволяет производить изменения с составом!"));
    }
}

RightsChecks::RightsChecks(const Sources &Sources)
    : FSources(Sources)
    , FStatusRulesDoc(std::make_unique<TECXMLParser>())
    , FUserRightsDoc(std::make_unique<TECXMLParser>())
{
}

RightsChecks::~RightsChecks()
{
    // the next session's user starts without the right of this one
    if (FPricesHidden)
        SetMoneyHidden(false);
}

void RightsChecks::CheckUserRights(DataSet &D, const QString &Operation, int Status)
{
    // Taken before the suspension is looked at, so a check that passes because of the suspension
    // uses the permission up as well. Otherwise it would linger and let a later change through.
    const bool skip = TakeSkip(D);
    if (FRightsCheckSuspended || skip)
        return;
    Check(*this, D, Operation).Run(Status);
}

// Judges the removal as an "exclude" on the batches data set, so the rules for batches apply.
// Passing the status found here keeps ResolveStatus from reading that of the current batch
// instead, and a refusal cancels a pending change of the batches.
void RightsChecks::CheckRecordStatusRights(const QString &TableName, int ID)
{
    if (ID <= 0)
        return;
    const QString sql = QStringLiteral("select statusid from ") + CheckSqlName(TableName) + QStringLiteral(" where id=?");
    const int status = FbSelectValue(FSources.Module->IBTransactionO(), sql, {ID}).toInt();
    CheckUserRights(*FSources.parts, QStringLiteral("exclude"), status);
}

void RightsChecks::SetDictionaries(QList<const DataSet *> Dictionaries)
{
    FDictionaries = std::move(Dictionaries);
}

bool RightsChecks::DiscountsBlocked() const
{
    return Flag(Child(FUserRightsDoc->Root(), QStringLiteral("BlockRedicts")));
}

// Needs no data set: unlike CheckUserRights it cancels nothing and neither honours nor uses up a
// skip permission.
void RightsChecks::CheckDiscountsRight() const
{
    if (!FRightsCheckSuspended && DiscountsBlocked())
        throw ERightsRefused(DiscountsRefusal);
}

void RightsChecks::LoadRightsData()
{
    LoadStatusRules();
    LoadUserRights();
}

void RightsChecks::LoadStatusRules()
{
    // Cleared before the data set is tested, so a missing or closed catalogue leaves no rules of
    // an earlier load behind.
    FStatusRulesDoc->Clear();
    FUnreadableStatuses.clear();
    DataSet *statuses = FSources.status_offers;
    if (!statuses || !statuses->Active())
        return;
    // The filter state is remembered because it must be off to reach all statuses, and is put back
    // on both the normal and the failing path. Controls stay disabled meanwhile, so the user does
    // not see the rows run past.
    const bool filtered = statuses->Filtered();
    statuses->DisableControls();
    const EnableControlsOnExit enable(*statuses);
    statuses->SetFiltered(false);
    try {
        TXMLItem *root = FStatusRulesDoc->Root();
        for (statuses->First(); !statuses->Eof(); statuses->Next()) {
            const Field &adata = *statuses->FieldByName(QStringLiteral("ADATA"));
            if (adata.IsNull())
                continue;
            const int id = statuses->FieldByName(QStringLiteral("ID"))->AsInteger();
            // Each blob is parsed into a document of its own, and its top-level rules are then
            // copied under the item named by the status ID, for example "7".
            TECXMLParser rules;
            const RulesBlob loaded = LoadRulesBlob(rules, adata);
            // Created even when the blob is unreadable, because StatusRule needs the entry to
            // reach its refusal and StatusName needs the name.
            TXMLItem *item = root->NamedItem(QString::number(id));
            if (loaded == RulesBlob::Unreadable) {
                qCWarning(lcRights) << "the rules of status" << id << "cannot be read";
                FUnreadableStatuses.insert(id);
            }
            const TXMLItem *stored = rules.Root();
            // Testing the result in the loop condition means nothing is copied from an empty or
            // unreadable blob; such a status keeps only its NAME.
            for (int i = 0; loaded == RulesBlob::Loaded && i < stored->SubItemCount(); ++i)
                item->New(stored->SubItems(i)->Name())->CopyFrom(stored->SubItems(i));
            item->NamedItem(QStringLiteral("NAME"))->SetText(statuses->FieldByName(QStringLiteral("Name"))->AsString());
        }
    } catch (...) {
        statuses->SetFiltered(filtered);
        throw;
    }
    statuses->SetFiltered(filtered);
}

void RightsChecks::LoadUserRights()
{
    FUserRightsDoc->Clear();
    // Reset on each load, so damage found in an earlier load does not go on refusing changes.
    FUserRightsUnreadable = false;
    DataSet *users = FSources.users;
    // Without a row for the logged-in user the document stays empty and no user flag is set.
    if (users && users->Active() && users->Locate(QStringLiteral("ID"), FSources.Module->_UserId)) {
        if (LoadRulesBlob(*FUserRightsDoc, *users->FieldByName(QStringLiteral("ADATA"))) ==
            RulesBlob::Unreadable) {
            qCWarning(lcRights) << "the rights of user" << FSources.Module->_UserId << "cannot be read";
            FUserRightsUnreadable = true;
        }
    }
    // Rights that cannot be read hide the prices too.
    FPricesHidden = FUserRightsUnreadable || Flag(Child(FUserRightsDoc->Root(), QStringLiteral("BlockPrices")));
    // Called with false as well, so that reloading rights without BlockPrices shows the prices
    // again.
    SetMoneyHidden(FPricesHidden);
}
