/*
 * Repairs the goods and links tables by SQL on the catalogue transaction and keeps an in-memory
 * index of names in step with them. The first lookup fills the index. A rename commits before it
 * moves its index entry, and a merge drops its source only once that row is gone, so the next
 * lookup sees the repair without rereading the table. A merge runs under a savepoint and ends in
 * the catalogue module's delete, whose commit stores it. The geometric test at the end needs no
 * database: it compares offsets of the profiles handed to it.
 */
#include "catalogue/services/object_maintenance.h"

#include "catalogue/object_rules.h"
#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QLocale>

#include <algorithm>

namespace {

const QString MergeSavepoint = QStringLiteral("BRELMOX_OBJECT_MAINTENANCE");

// Both filling and searching FByName must go through this key; a name put in under its own
// spelling would not be found again.
QString Key(const QString &Name)
{
    return Name.toUpper();
}

// Rule texts join as "(a) И (b)", messages as "a / b"; an empty side gives the other.
QString JoinedRule(const QString &Own, const QString &Added)
{
    if (Added.isEmpty())
        return Own;
    // The brackets keep an ИЛИ inside either rule from reaching across the join.
    return Own.isEmpty() ? Added : QLatin1Char('(') + Own + QStringLiteral(") И (") + Added + QLatin1Char(')');
}

QString JoinedMessage(const QString &Own, const QString &Added)
{
    if (Added.isEmpty())
        return Own;
    return Own.isEmpty() ? Added : Own + QStringLiteral(" / ") + Added;
}

struct ObjectFields {
    int MatType = 0;
    QString Params, Rule, Rule1, Msg, Msg1;
};

// An ID without a row gives the defaults, type 0 and empty texts. The values are assigned by
// position, so the select list and the members of ObjectFields must keep the same order.
ObjectFields ReadFields(FbTransaction &T, int ID)
{
    FbStatement query(T, QStringLiteral("select mat_type, params, mat_rule, mat_rule1, msg, msg1 from goods where id = ?"));
    query.SetParam(0, ID);
    query.Execute();
    ObjectFields fields;
    if (query.Fetch())
        fields = {query.Value(0).toInt(),       query.Value(1).toString(), query.Value(2).toString(),
                  query.Value(3).toString(),    query.Value(4).toString(), query.Value(5).toString()};
    query.Close();
    return fields;
}

// The answer rests on the selected value being non-null, which is why the callers select an ID.
bool Exists(FbTransaction &T, const QString &Sql, const QVariantList &Params)
{
    return !FbSelectValue(T, Sql, Params).isNull();
}

// The catalogue module deletes the object as every delete of an object
// does, its price row with it; its apply commits the catalogue transaction.
void DeleteThroughCatalogue(int ID)
{
    if (!DMC)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    DataSet &goods = *DMC->goods;
    // The delete works on the module's own data set, so the row should be in it. The refresh is
    // skipped while changes are pending there.
    if (!goods.Active())
        goods.Open();
    else if (goods.Lookup(QStringLiteral("ID"), ID, QStringLiteral("ID")).isNull() && goods.ChangeCount() == 0)
        goods.Refresh(); // made since the list was read
    bool warnings = false;
    // A count of 0 becomes an exception, which takes MergeObject into its undo path.
    if (DMC->DeleteGood(ID, 0, warnings, true) == 0)
        throw EDatabaseError(QStringLiteral("{Изменения не сохранены}"));
}

} // namespace

ObjectMaintenance::ObjectMaintenance(TBRSRV &Module, ServiceLog Log) : FModule(Module), FLog(std::move(Log)) {}

FbTransaction &ObjectMaintenance::Catalogue() const
{
    return FModule.IBTransactionG();
}

void ObjectMaintenance::Load()
{
    FByName.clear();
    FNameOf.clear();
    // Ascending order here makes each list in FByName ascending, and FindObject relies on that
    // when it takes the first entry as the lowest ID.
    FbStatement query(Catalogue(), QStringLiteral("select id, mat_name from goods order by id"));
    query.Execute();
    while (query.Fetch()) {
        const int id = query.Value(0).toInt();
        const QString name = query.Value(1).toString();
        FNameOf.insert(id, name);
        FByName[Key(name)].append(id);
    }
    FLoaded = true;
}

void ObjectMaintenance::Reload()
{
    // Only the flag drops; the tables are read again by the next FindObject, not here.
    FLoaded = false;
}

int ObjectMaintenance::FindObject(const QString &Name)
{
    if (!FLoaded)
        Load();
    const auto ids = FByName.constFind(Key(Name));
    return ids == FByName.cend() || ids->isEmpty() ? 0 : ids->first();
}

// Changes the index only and runs no SQL, so it suits a row that is already deleted as well as the
// first half of a rename.
void ObjectMaintenance::Forget(int ID)
{
    // An index not yet read has nothing to drop; the later load sees the table as it is by then.
    if (!FLoaded)
        return;
    const auto name = FNameOf.constFind(ID);
    if (name == FNameOf.cend())
        return;
    QList<int> &ids = FByName[Key(*name)];
    ids.removeOne(ID);
    if (ids.isEmpty())
        FByName.remove(Key(*name));
    // The entry in FNameOf goes last because its name is still needed above as the key into
    // FByName.
    FNameOf.erase(name);
}

// The index must be loaded before this is called: RenameObject ensures it through FindObject,
// ExcludeDuplicates through Load. The commit comes before the index changes, so a failed statement
// leaves the index with the old name, as the table has it.
void ObjectMaintenance::Rename(int ID, const QString &To)
{
    FbExecute(Catalogue(), QStringLiteral("update goods set mat_name = ? where id = ?"), {To, ID});
    TBRSRV::CommitTransaction(Catalogue());
    Forget(ID);
    FNameOf.insert(ID, To);
    QList<int> &ids = FByName[Key(To)];
    // Inserting in order keeps the lowest ID first: when object 7 takes a name held by 3 and 9,
    // the list becomes 3, 7, 9 and FindObject still answers 3.
    ids.insert(std::lower_bound(ids.begin(), ids.end(), ID), ID);
}

// Returns false only from the checks ahead of the savepoint; a failure after it leaves as an
// exception.
bool ObjectMaintenance::MergeObject(const QString &N1, const QString &N2, const QString &U)
{
    const int from = FindObject(N1);
    const int to = FindObject(N2);
    // An object merged into itself would only be deleted.
    if (from == 0 || to == 0 || from == to)
        return false;
    FbTransaction &catalogue = Catalogue();
    const ObjectFields source = ReadFields(catalogue, from);
    if (source.MatType != 0)
        return false;
    // The source must not be the g_id of a link, since only g_pid is moved below. Nor may it have
    // a link to the target: after the move that link would have the target on both its ends.
    if (Exists(catalogue, QStringLiteral("select first 1 id from links where g_id = ?"), {from}) ||
        Exists(catalogue, QStringLiteral("select first 1 id from links where g_id = ? and g_pid = ?"), {to, from}))
        return false;
    // The names are taken before Merged forgets the source, and in their stored spelling, so the
    // log does not show the letter case the caller typed.
    const QString fromName = FNameOf.value(from);
    const QString toName = FNameOf.value(to);
    catalogue.EnsureActive();
    catalogue.SetSavepoint(MergeSavepoint);
    try {
        if (!U.isEmpty()) {
            // The conditions are collected and the query closed before the same rows are updated.
            QList<QPair<int, QString>> conditions;
            FbStatement links(catalogue, QStringLiteral("select id, confexpr from links where g_pid = ?"));
            links.SetParam(0, from);
            links.Execute();
            while (links.Fetch())
                conditions.append({links.Value(0).toInt(), links.Value(1).toString()});
            links.Close();
            // With U "b=2", a link whose condition is "a=1" gets "(a=1) И b=2", and one without a
            // condition gets "b=2".
            for (const auto &[id, condition] : conditions)
                FbExecute(catalogue, QStringLiteral("update links set confexpr = ? where id = ?"),
                          {condition.isEmpty() ? U : QLatin1Char('(') + condition + QStringLiteral(") И ") + U, id});
        }
        // This follows the change of conditions because afterwards the source's links can no
        // longer be told from those the target already had.
        FbExecute(catalogue, QStringLiteral("update links set g_pid = ? where g_pid = ?"), {to, from});
        ObjectFields target = ReadFields(catalogue, to);
        // The source's parameters win only when they continue the target's text: "A=1" gives way
        // to "A=1,B=2". A target with empty or differently starting parameters keeps its own.
        if (!target.Params.isEmpty() && target.Params != source.Params && source.Params.startsWith(target.Params))
            target.Params = source.Params;
        FbExecute(catalogue,
                  QStringLiteral("update goods set params = ?, mat_rule = ?, mat_rule1 = ?, msg = ?, msg1 = ? where id = ?"),
                  {target.Params, JoinedRule(target.Rule, source.Rule), JoinedRule(target.Rule1, source.Rule1),
                   JoinedMessage(target.Msg, source.Msg), JoinedMessage(target.Msg1, source.Msg1), to});
        // The delete's commit takes the whole merge with it.
        DeleteThroughCatalogue(from);
    } catch (...) {
        // A refusal of the price row comes after that commit: the merge is
        // stored, and the refusal is what the user is told.
        if (!UndoToSavepoint(catalogue, MergeSavepoint) &&
            !Exists(catalogue, QStringLiteral("select id from goods where id = ?"), {from}))
            Merged(from, fromName, toName);
        // The error goes on to the caller in both cases. The index and the log change only if the
        // undo failed and the source row is really gone.
        throw;
    }
    Merged(from, fromName, toName);
    return true;
}

void ObjectMaintenance::Merged(int From, const QString &FromName, const QString &ToName)
{
    Forget(From);
    FLog.WriteNamed(QStringLiteral("{Удален объект %s. Содержимое привязано к объекту %s.}"), {FromName, ToName});
}

bool ObjectMaintenance::RenameObject(const QString &N1, const QString &N2)
{
    const int id = FindObject(N1);
    if (id == 0)
        return false;
    // The object itself does not hold the new name against it.
    const int holder = FindObject(N2);
    // Changing "frame" to "Frame" finds the same ID as holder, so a change of letter case alone
    // goes through.
    if (holder != 0 && holder != id)
        return false;
    Rename(id, N2);
    FLog.WriteNamed(QStringLiteral("{Переименован объект %s на %s.}"), {N1, N2});
    return true;
}

// Both results are dropped on purpose of the sequence: if N2 does not exist the merge declines and
// the rename does the work, and if N2 exists but the merge is refused, the rename is refused too
// because the name is held.
void ObjectMaintenance::MergeOrRename(const QString &N1, const QString &N2, const QString &U)
{
    MergeObject(N1, N2, U);
    RenameObject(N1, N2);
}

int ObjectMaintenance::ExcludeDuplicates()
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Исключение дублей объектов.}")));
    Load();
    // The loop runs over a copy of the keys, since Rename changes FNameOf on the way.
    QList<int> ids = FNameOf.keys();
    std::sort(ids.begin(), ids.end(), std::greater<int>());
    int renamed = 0;
    for (const int id : ids) {
        const QString name = FNameOf.value(id);
        // The list is looked up anew for each ID because every rename shortens it. With 3, 7 and 9
        // sharing a name, 9 sees three entries and 7 sees two, so both are renamed; 3 sees one and
        // keeps the name.
        if (FByName.value(Key(name)).size() < 2)
            continue;
        const QString newName = QStringLiteral("Дубль_") + QString::number(id) + QLatin1Char('_') + name;
        Rename(id, newName);
        FLog.WriteNamed(QStringLiteral("{Исправлен объект %s.}"), {newName});
        ++renamed;
    }
    FLog.Done();
    return renamed;
}

int ObjectMaintenance::CreateSubstitutionRules(const QStringList &Suffixes, const QList<LaminationType> &Types)
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Создание правил замены объектов.}")));
    FbTransaction &catalogue = Catalogue();
    // The objects are read in full first, so the query is finished before the commits in the loop
    // below.
    QList<QPair<int, QString>> objects;
    {
        FbStatement query(catalogue, QStringLiteral("select id, mat_name from goods where mat_type = 1000 order by id"));
        query.Execute();
        while (query.Fetch())
            objects.append({query.Value(0).toInt(), query.Value(1).toString()});
    }
    const ObjectFinder find = [this](const QString &Name) { return FindObject(Name); };
    int filled = 0;
    for (const auto &[id, name] : objects) {
        // An object that has a substitution link is passed over, so a second run does not add its
        // links again.
        if (Exists(catalogue, QStringLiteral("select first 1 id from links where g_pid = ? and ztype = 1"), {id}))
            continue;
        const QList<FilledLink> links = LaminationLinks(name, Suffixes, Types, find);
        if (links.isEmpty())
            continue;
        // The links of one object are stored together or not at all, while objects done earlier
        // stay stored. The id is copied into the capture because C++17 does not let a lambda
        // capture a structured binding.
        CommitAllOrNothing(Catalogue(), [&, id = id] {
            for (const FilledLink &link : links)
                FbExecute(catalogue,
                          QStringLiteral("insert into links (id, g_pid, g_id, params, confexpr, ztype) "
                                         "values (?, ?, ?, ?, ?, 1)"),
                          {FModule.ReserveGID(QStringLiteral("links")), id, link.G_ID, link.Params, link.ConfExpr});
        });
        FLog.WriteNamed(QStringLiteral("{Исправлен объект %s.}"), {name});
        ++filled;
    }
    FLog.Done();
    return filled;
}

void ObjectMaintenance::SweepEmptyFolders()
{
    // Deleting a folder can leave its parent empty for the next pass: a chain of three nested
    // empty folders is gone by the third. Each pass commits on its own, and all ten run even when
    // nothing is left to delete.
    for (int level = 0; level < 10; ++level) {
        FbExecute(Catalogue(), QStringLiteral("delete from goodcat g1 where not exists (select * from goods g where "
                                              "g.pid = g1.id) and not exists (select * from goodcat g2 where g2.pid = "
                                              "g1.id)"));
        TBRSRV::CommitTransaction(Catalogue());
    }
}

QString TestGeometricParams(const QList<MainProfileGeometry> &Profiles)
{
    // Values in the order first met, each with the last profile that had it.
    struct Offsets {
        QString Heading;
        QList<QPair<QString, QString>> Values;
        void Note(double Value, const QString &Name)
        {
            // Values are compared as text of 15 significant digits, so rounding noise makes no
            // difference of its own: 0.1 + 0.2 and 0.3 both read as 0.3.
            const QString text = QLocale().toString(Value, 'g', 15);
            for (auto &entry : Values)
                if (entry.first == text) {
                    entry.second = Name;
                    return;
                }
            Values.append({text, Name});
        }
    };
    Offsets impost{TranslateText(QStringLiteral("{В параметрах существует несколько разных отступов для импоста:}")), {}};
    Offsets sash{TranslateText(QStringLiteral("{В параметрах существует несколько разных отступов для створки:}")), {}};
    Offsets pane{TranslateText(QStringLiteral("{В параметрах существует несколько разных отступов для пакета:}")), {}};
    static const QList<int> allThree = {0, 1, 2, 6, 14, 20, 202, 210, 211};
    for (const MainProfileGeometry &profile : Profiles) {
        if (profile.W5 == 0)
            continue;
        // A ParentTip of 203 counts for the impost and pane offsets but not for the sash; one
        // outside both sets is skipped.
        const bool all = allThree.contains(profile.ParentTip);
        if (!all && profile.ParentTip != 203)
            continue;
        impost.Note(profile.W5 - profile.W1, profile.Articul);
        if (all)
            sash.Note(profile.W5 - profile.W2, profile.Articul);
        pane.Note(profile.W6 - profile.W5, profile.Articul);
    }
    QStringList lines;
    for (const Offsets *offsets : {&impost, &sash, &pane}) {
        // One value means the profiles agree. With W5 = 20, W1 values of 5 and 2 give 15 and 18,
        // two values, and the impost section is printed.
        if (offsets->Values.size() < 2)
            continue;
        lines << QString() << offsets->Heading;
        for (const auto &[value, name] : offsets->Values)
            lines << name + QStringLiteral(" НГР - ") + value + QStringLiteral(" мм.");
    }
    // Each section starts with an empty line as separator; the one before the first section goes.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}
