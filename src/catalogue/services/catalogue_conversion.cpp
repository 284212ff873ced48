/*
 * Converts a catalogue database in place: objects under older name variants are merged into or
 * renamed to the current names, then parameter names in the texts of objects and links are
 * rewritten. Run fixes the order, from trimming through the merges by record table and by suffix
 * to the list for manual work, with the rewriting last. The steps share FObjects for the log, the
 * transaction and the lookup by name, which has to be told of changes made by direct SQL through
 * Reload or Forget. Work is committed along the way, so a failure leaves the finished part in the
 * database.
 */
#include "catalogue/services/catalogue_conversion.h"

#include "catalogue/services/object_maintenance.h"
#include "catalogue/services/param_names.h"
#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace {

// Handed to MergeOrRename with the s variants of profiles, as ColourCondition is with their l
// variants; the o, p and f variants go without a condition.
const QString ArcCondition = QStringLiteral("[ПРОФИЛЬАРКА]=0");
const QString ColourCondition = QStringLiteral("[Цвет]>0");

struct IdText {
    int ID = 0;
    QString Text;
};

// Rows of (integer, text), read whole before anything changes them.
QList<IdText> Rows(FbTransaction &T, const QString &Sql, const QVariantList &Params = {})
{
    QList<IdText> rows;
    FbStatement query(T, Sql);
    // Values are bound by position, starting at 0, in the order of the question marks.
    for (int i = 0; i < Params.size(); ++i)
        query.SetParam(i, Params[i]);
    query.Execute();
    // The second column is optional, so a query for IDs alone can use the same reader and gets
    // empty texts.
    while (query.Fetch())
        rows.append({query.Value(0).toInt(), query.ColumnCount() > 1 ? query.Value(1).toString() : QString()});
    return rows;
}

// The text must be the second column, which is why callers select id first even though it is
// dropped here. The order of the rows is kept.
QStringList Names(FbTransaction &T, const QString &Sql)
{
    QStringList names;
    for (const IdText &row : Rows(T, Sql))
        names << row.Text;
    return names;
}

} // namespace

CatalogueConversion::CatalogueConversion(ObjectMaintenance &Objects, Options Options)
    : FObjects(Objects), FOptions(std::move(Options))
{
}

void CatalogueConversion::Run()
{
    const ServiceLog &log = FObjects.Log();
    log.Reset();
    log.Write(TranslateText(QStringLiteral("{Конвертация базы данных 3.1}")));
    FObjects.Reload();
    // Comes before every comparison of names, because a trailing blank would hide a suffix: "A_f "
    // does not end with "_f".
    TrimNames();
    if (FOptions.WithWaybillList)
        MarkWaybillObjects();
    ProfileSystems();
    MainProfiles();
    VariantsOf("pricl", "{Обработка спец. профилей.}");
    VariantsOf("rassh", "{Обработка расширителей.}");
    Additions();
    SubstitutionObjects();
    // The function returns how many characters to cut, with 0 for a name that is not concerned:
    // "A_f" gives 2 and so the base "A".
    MergeSuffixed(QStringLiteral("_f"), [](const QString &Name) {
        return Name.endsWith(QStringLiteral("_f"), Qt::CaseInsensitive) ? 2 : 0;
    });
    // Steel objects are recognised by the word anywhere in the name or by the nine letters of
    // "усилитель" at its start. With a final p or f one character is cut, so "Усилитель 30p" leads
    // to "Усилитель 30".
    MergeSuffixed(QStringLiteral("сталь"), [](const QString &Name) {
        const bool steel = Name.toUpper().contains(QStringLiteral("СТАЛЬ")) ||
                           Name.left(9).compare(QStringLiteral("усилитель"), Qt::CaseInsensitive) == 0;
        return steel && (Name.endsWith(QLatin1Char('p'), Qt::CaseInsensitive) ||
                         Name.endsWith(QLatin1Char('f'), Qt::CaseInsensitive))
                   ? 1
                   : 0;
    });
    // Placed after the merges, so that it names just what they left behind.
    ReviewList();
    // The callback is optional. It works outside the steps here, so the objects are loaded again
    // before the rewriting starts.
    if (FOptions.LinkRecordsToObjects) {
        FOptions.LinkRecordsToObjects();
        FObjects.Reload();
    }
    // Has to precede the two general passes: those run over every object and link with
    // ParamNamesOpening, and would reach the fittings before ParamNamesSash if the order were
    // reversed.
    RewriteFittingsObjects();
    RewriteObjects();
    RewriteLinks();
    log.Done();
}

void CatalogueConversion::TrimNames()
{
    const ServiceLog &log = FObjects.Log();
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    log.Write(TranslateText(QStringLiteral("{Удаление пробелов в конце названия.}")));
    for (const IdText &object : Rows(catalogue, QStringLiteral("select id, mat_name from goods order by id"))) {
        if (!object.Text.endsWith(QLatin1Char(' ')))
            continue;
        QString name = object.Text;
        // Takes off plain blanks one at a time, so a name made of nothing else ends up empty.
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        FbExecute(catalogue, QStringLiteral("update goods set mat_name = ? where id = ?"), {name, object.ID});
        TBRSRV::CommitTransaction(catalogue);
        log.WriteNamed(QStringLiteral("{Исправлен объект %s}"), {name});
    }
    // The names were changed by SQL behind the back of FObjects, and the following steps look
    // objects up by name.
    FObjects.Reload();
}

void CatalogueConversion::MarkWaybillObjects()
{
    const ServiceLog &log = FObjects.Log();
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    log.Write(TranslateText(QStringLiteral("{Обновление привязок позиций для общей накладной.}")));
    const QStringList waybill = Names(catalogue, QStringLiteral("select id, name from othergoods"));
    const QList<IdText> objects = Rows(catalogue, QStringLiteral("select id, mat_name from goods order by id"));
    for (const QString &entry : waybill) {
        // An entry matches anywhere in an object's name, letter case ignored: "замок" marks "Замок
        // врезной". An object matched by several entries is updated and logged once for each.
        const QString part = entry.toUpper();
        for (const IdText &object : objects) {
            if (!object.Text.toUpper().contains(part))
                continue;
            FbExecute(catalogue, QStringLiteral("update goods set tn1 = 1 where id = ?"), {object.ID});
            TBRSRV::CommitTransaction(catalogue);
            log.WriteNamed(QStringLiteral("{Исправлен объект %s}"), {object.Text});
        }
    }
    // Emptied only when every mark is committed; after an earlier failure the entries are still
    // there for another run.
    FbExecute(catalogue, QStringLiteral("delete from othergoods"));
    TBRSRV::CommitTransaction(catalogue);
}

void CatalogueConversion::ProfileSystems()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Обработка профильных систем.}")));
    // These names are fixed and belong to no single system, so they are handled once, before the
    // loop over the systems. Several old names lead to the same target.
    const QList<QPair<const char *, const char *>> common = {
        {"OCONSTRUCTION", "Конструкция"}, {"PCONSTRUCTION", "Конструкция"},   {"MCONSTRUCTION", "Конструкция"},
        {"PConstruction_K", "Наценки"},   {"Stvorka", "СтворкаВСборе"},       {"PStvorka", "СтворкаВСборе"}};
    for (const auto &[from, to] : common)
        FObjects.MergeOrRename(QString::fromUtf8(from), QString::fromUtf8(to));
    // Both halves are appended to the name of a system: for a system X, "X_Steklop" goes to
    // "X_Стеклопакет". Every system is tried with every pair.
    const QList<QPair<const char *, const char *>> bySystem = {
        {"_PConstruction", "_Конструкция"}, {"_OConstruction", "_Конструкция"}, {"_FConstruction", "_Конструкция"},
        {"_Steklop", "_Стеклопакет"},       {"_Steklof", "_Стеклопакет"},       {"_PStvorka", "_СтворкаВСборе"},
        {"_створкаp", "_створка"},          {"_створкаo", "_створка"},          {"_створкаf", "_створка"},
        {"_створкаs", "_створка"},          {"_штапикp", "_штапик"},            {"_штапикo", "_штапик"},
        {"_штапикf", "_штапик"},            {"_штапикs", "_штапик"}};
    const QStringList systems =
        Names(FObjects.Module().IBTransactionG(), QStringLiteral("select id, profname from profsys order by id"));
    for (const QString &system : systems)
        for (const auto &[from, to] : bySystem)
            FObjects.MergeOrRename(system + QString::fromUtf8(from), system + QString::fromUtf8(to));
}

void CatalogueConversion::MainProfiles()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Обработка основных профилей.}")));
    // Base is the name the variants end up under. The colour variant is left out for the general
    // part names below and taken for articles.
    const auto variants = [this](const QString &Base, bool WithColour) {
        FObjects.MergeOrRename(Base + QLatin1Char('o'), Base);
        FObjects.MergeOrRename(Base + QLatin1Char('p'), Base);
        FObjects.MergeOrRename(Base + QLatin1Char('f'), Base);
        FObjects.MergeOrRename(Base + QLatin1Char('s'), Base, ArcCondition);
        if (WithColour)
            FObjects.MergeOrRename(Base + QLatin1Char('l'), Base, ColourCondition);
    };
    for (const char *base : {"рама", "створка", "импост", "вн.импост", "штульп", "штапик"})
        variants(QString::fromUtf8(base), false);
    const QStringList profiles =
        Names(FObjects.Module().IBTransactionG(), QStringLiteral("select id, articul from articuls order by id"));
    for (const QString &profile : profiles) {
        // FindObject gives 0 when no object has the name. The article is then skipped altogether,
        // its SStvorka_ object included.
        if (FObjects.FindObject(profile) == 0)
            continue;
        variants(profile, true);
        FObjects.MergeOrRename(QStringLiteral("SStvorka_") + profile, QStringLiteral("СтворкаВСборе_") + profile);
    }
}

void CatalogueConversion::VariantsOf(const char *Table, const char *Heading)
{
    FObjects.Log().Write(TranslateText(QString::fromUtf8(Heading)));
    // A table name cannot be a statement parameter, so it is joined into the text; Run passes
    // fixed literals.
    const QStringList names = Names(FObjects.Module().IBTransactionG(),
                                    QStringLiteral("select id, name from ") + QString::fromLatin1(Table) +
                                        QStringLiteral(" order by id"));
    for (const QString &name : names) {
        // Without an object under the plain name there is no target for the variants, and they
        // stay as they are.
        if (FObjects.FindObject(name) == 0)
            continue;
        for (const char suffix : {'o', 'p', 'f', 's'})
            FObjects.MergeOrRename(name + QLatin1Char(suffix), name);
        FObjects.MergeOrRename(name + QLatin1Char('l'), name, ColourCondition);
    }
}

void CatalogueConversion::Additions()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Обработка комплектующих.}")));
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    // Names are compared upper-cased, so an addition that shares its name with a glazing bar is
    // passed over whatever the letter case.
    QSet<QString> bars;
    for (const QString &bar : Names(catalogue, QStringLiteral("select id, name from inners")))
        bars.insert(bar.toUpper());
    for (const QString &addition : Names(catalogue, QStringLiteral("select id, name from kompl order by id"))) {
        if (bars.contains(addition.toUpper()))
            continue;
        // The target is the "_Объект" name and not the bare one, so no check for an object called
        // like the addition comes first. The s variant carries no arc condition here.
        for (const char suffix : {'o', 'p', 'f', 's'})
            FObjects.MergeOrRename(addition + QLatin1Char(suffix), addition + QStringLiteral("_Объект"));
    }
}

void CatalogueConversion::SubstitutionObjects()
{
    const ServiceLog &log = FObjects.Log();
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    log.WriteNamed(QStringLiteral("{Обработка объектов %s}"), {QStringLiteral("chl")});
    for (const IdText &object : Rows(catalogue, QStringLiteral("select id, mat_name from goods order by id"))) {
        // The list was read before the loop began deleting. A row counts only while the lookup
        // still leads from its name to its own ID, which also leaves out a second object of the
        // same name.
        if (FObjects.FindObject(object.Text) != object.ID)
            continue;
        const QString chlName = object.Text + QStringLiteral("_chl");
        const int chl = FObjects.FindObject(chlName);
        if (chl == 0 || chl == object.ID)
            continue;
        // The substitution object goes whatever else uses it; its content
        // moves with its removal or not at all.
        CommitAllOrNothing(catalogue, [&] {
            // The links are marked while they still belong to the old owner. Marked after the
            // move, they could not be told from the object's own links, which must keep their
            // type. With A as 5 and A_chl as 9, the links of 9 get ztype 1, then owner 5, and 9 is
            // deleted.
            FbExecute(catalogue, QStringLiteral("update links set ztype = 1 where g_pid = ?"), {chl});
            FbExecute(catalogue, QStringLiteral("update links set g_pid = ? where g_pid = ?"), {object.ID, chl});
            FbExecute(catalogue, QStringLiteral("delete from goods where id = ?"), {chl});
        });
        // Follows the commit, so a failed deletion leaves the object known.
        FObjects.Forget(chl);
        log.WriteNamed(QStringLiteral("{Удален объект %s. Содержимое привязано к объекту %s в подмену.}"),
                       {chlName, object.Text});
    }
}

void CatalogueConversion::MergeSuffixed(const QString &Word, const std::function<int(const QString &Name)> &SuffixLength)
{
    FObjects.Log().WriteNamed(QStringLiteral("{Удаление линков %s}"), {Word});
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    for (const IdText &object : Rows(catalogue, QStringLiteral("select id, mat_name from goods order by id"))) {
        const int length = SuffixLength(object.Text);
        // As the merging changes objects while the list stays as read, a row whose name no longer
        // leads to its ID is skipped.
        if (length == 0 || FObjects.FindObject(object.Text) != object.ID)
            continue;
        const QString base = object.Text.chopped(length);
        // Merges but does not rename: if "A" does not exist, "A_f" keeps its name.
        if (FObjects.FindObject(base) != 0)
            FObjects.MergeObject(object.Text, base);
    }
}

void CatalogueConversion::ReviewList()
{
    const ServiceLog &log = FObjects.Log();
    log.Write(QString());
    log.Write(TranslateText(QStringLiteral("{Внимание! Необходимо вручную обработать следующие объекты:}")));
    // A suffix alone is not enough; the name without it must also belong to an object, otherwise
    // the last letter is taken as part of an ordinary name.
    const auto baseExists = [this](const QString &Name, const QString &Suffix) {
        return Name.endsWith(Suffix, Qt::CaseInsensitive) && FObjects.FindObject(Name.chopped(Suffix.size())) != 0;
    };
    // Each suffix is tested separately, so "A_f" is looked up both as "A_" and as "A" and is
    // written once for each that exists.
    for (const IdText &object :
         Rows(FObjects.Module().IBTransactionG(), QStringLiteral("select id, mat_name from goods order by id")))
        for (const char *suffix : {"p", "f", "_f", "o", "s"})
            if (baseExists(object.Text, QString::fromLatin1(suffix)))
                log.Write(object.Text);
}

// Where is either empty or a whole clause starting with "where", because the order is appended
// after it.
QList<CatalogueConversion::ObjectTexts> CatalogueConversion::ObjectRows(FbTransaction &T, const QString &Where,
                                                                       const QVariantList &Params)
{
    QList<ObjectTexts> rows;
    FbStatement query(T, QStringLiteral("select id, mat_name, params, mat_expr, mat_rule, mat_rule1, rdb$db_key "
                                        "from goods ") +
                             Where + QStringLiteral(" order by id"));
    for (int i = 0; i < Params.size(); ++i)
        query.SetParam(i, Params[i]);
    query.Execute();
    // The four texts keep the order params, mat_expr, mat_rule, mat_rule1, on which RewriteObject
    // relies both for choosing the replacement and for binding. The record key is carried as raw
    // bytes.
    while (query.Fetch())
        rows.append({query.Value(0).toInt(), query.Value(1).toString(),
                     {query.Value(2).toString(), query.Value(3).toString(), query.Value(4).toString(),
                      query.Value(5).toString()},
                     query.Value(6).toByteArray()});
    return rows;
}

// Rewrites are many small writes: their statements are prepared once, find
// their row by its record key (the tables need no index on ID for it), are
// committed in batches, and what was written before a failure is committed
// before the failure goes on, so a later run continues from there. Rows are
// only updated meanwhile, so their keys stay valid.
struct CatalogueConversion::Writes {
    static constexpr int Batch = 500;

    explicit Writes(FbTransaction &T)
        : Transaction(T)
        , Object(T, QStringLiteral("update goods set params = ?, mat_expr = ?, mat_rule = ?, mat_rule1 = ? "
                                   "where rdb$db_key = ?"))
        , Link(T, QStringLiteral("update links set params = ?, confexpr = ? where rdb$db_key = ?"))
    {
    }
    // To be called after each executed update. With 1250 updates it commits at 500 and at 1000,
    // and the closing Commit in Rewriting takes the last 250.
    void Written()
    {
        if (++Pending >= Batch)
            Commit();
    }
    void Commit()
    {
        // Nothing pending means no commit, so a pass that changed nothing ends without one.
        if (Pending > 0)
            TBRSRV::CommitTransaction(Transaction);
        Pending = 0;
    }

    FbTransaction &Transaction;
    FbStatement Object;
    FbStatement Link;
    int Pending = 0;
};

// Runs Work with one set of prepared statements. Updates must go through RewriteObject or
// RewriteLink, which count them; an uncounted one could miss the final commit.
void CatalogueConversion::Rewriting(const std::function<void(Writes &)> &Work)
{
    Writes writes(FObjects.Module().IBTransactionG());
    try {
        Work(writes);
    } catch (...) {
        writes.Commit();
        throw;
    }
    writes.Commit();
}

bool CatalogueConversion::RewriteObject(Writes &Out, const ObjectTexts &Object, int Mode)
{
    const QStringList &old = Object.Texts;
    // The first text goes through ReplaceParams and the three others through ReplacePrmvalues, all
    // with the same Mode.
    const QStringList rewritten = {ReplaceParams(old[0], Mode), ReplacePrmvalues(old[1], Mode),
                                   ReplacePrmvalues(old[2], Mode), ReplacePrmvalues(old[3], Mode)};
    // A row whose texts come out the same costs neither a write nor a log line.
    if (rewritten == old)
        return false;
    for (int i = 0; i < 4; ++i)
        Out.Object.SetParam(i, rewritten[i]);
    // The key is the fifth parameter, after the four texts at 0 to 3.
    Out.Object.SetParam(4, Object.Key);
    Out.Object.Execute();
    Out.Written();
    FObjects.Log().WriteNamed(QStringLiteral("{Исправлен объект %s}"), {Object.Name});
    return true;
}

bool CatalogueConversion::RewriteLink(Writes &Out, const LinkTexts &Link, int Mode)
{
    const QString params = ReplaceParams(Link.Params, Mode);
    const QString condition = ReplacePrmvalues(Link.Condition, Mode);
    // One changed text is enough, and then both are written, since the statement sets the two
    // columns together.
    if (params == Link.Params && condition == Link.Condition)
        return false;
    Out.Link.SetParam(0, params);
    Out.Link.SetParam(1, condition);
    Out.Link.SetParam(2, Link.Key);
    Out.Link.Execute();
    Out.Written();
    FObjects.Log().WriteNamed(QStringLiteral("{Исправлен элемент линка %s}"), {Link.MemberName});
    return true;
}

QList<CatalogueConversion::LinkTexts> CatalogueConversion::LinkRows(FbTransaction &T, const QString &Where,
                                                                   const QVariantList &Params)
{
    QList<LinkTexts> rows;
    // The left join keeps links whose member object is missing; they are rewritten too, with an
    // empty name in the log. As goods and links both have id and params, conditions in Where need
    // the prefix "l.".
    FbStatement query(T, QStringLiteral("select l.id, l.params, l.confexpr, g.mat_name, l.rdb$db_key from links l "
                                        "left join goods g on g.id = l.g_id ") +
                             Where + QStringLiteral(" order by l.id"));
    for (int i = 0; i < Params.size(); ++i)
        query.SetParam(i, Params[i]);
    query.Execute();
    while (query.Fetch())
        rows.append({query.Value(0).toInt(), query.Value(1).toString(), query.Value(2).toString(),
                     query.Value(3).toString(), query.Value(4).toByteArray()});
    return rows;
}


void CatalogueConversion::RewriteFittingsObjects()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Переименование параметров и формул объектов фурнитуры.}")));
    FbTransaction &catalogue = FObjects.Module().IBTransactionG();
    // Breadth first from the fittings systems, the profile systems' sash
    // objects and the additions of type 3, each object once.
    QList<int> work;
    // Stops repeats and endless loops: if 5 contains 8 and 8 contains 5, the second 5 is refused
    // and the walk ends.
    QSet<int> listed;
    const auto add = [&work, &listed](int ID) {
        if (!listed.contains(ID)) {
            listed.insert(ID);
            work.append(ID);
        }
    };
    // The starting IDs may repeat, within one table or across them; add lets each in once.
    for (const IdText &row : Rows(catalogue, QStringLiteral("select or_id from furn where or_id > 0 union all "
                                                            "select or3_id from profsys where or3_id > 0 union all "
                                                            "select or_id from kompl where tip = 3")))
        add(row.ID);
    Rewriting([&](Writes &Out) {
        // Counted by index because add appends to work during the loop, which would invalidate
        // iterators. Starting from 5 with members 8 and 9 the list grows to 5, 8, 9, and the
        // members of 8 follow after 9.
        for (qsizetype i = 0; i < work.size(); ++i) {
            const int id = work.at(i);
            for (const ObjectTexts &object : ObjectRows(catalogue, QStringLiteral("where id = ?"), {id}))
                RewriteObject(Out, object, ParamNamesSash);
            // These are the links in which the object is the member, wherever it is used, while
            // the search for further objects below follows the links it owns.
            for (const LinkTexts &link : LinkRows(catalogue, QStringLiteral("where l.g_id = ?"), {id}))
                RewriteLink(Out, link, ParamNamesSash);
            for (const IdText &member : Rows(catalogue, QStringLiteral("select g_id from links where g_pid = ?"), {id}))
                add(member.ID);
        }
    });
}

void CatalogueConversion::RewriteObjects()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Переименование параметров и формул объектов.}")));
    // Read after the fittings pass, so its results are the starting texts here. The whole table is
    // held in memory, and the batch commits do not cut a read short.
    const QList<ObjectTexts> objects = ObjectRows(FObjects.Module().IBTransactionG(), QString());
    Rewriting([&](Writes &Out) {
        for (const ObjectTexts &object : objects)
            RewriteObject(Out, object, ParamNamesOpening);
    });
}

void CatalogueConversion::RewriteLinks()
{
    FObjects.Log().Write(TranslateText(QStringLiteral("{Переименование параметров и условий содержимого.}")));
    // Covers every link, also those the fittings pass has handled, which are read here with their
    // new texts.
    const QList<LinkTexts> links = LinkRows(FObjects.Module().IBTransactionG(), QString());
    Rewriting([&](Writes &Out) {
        for (const LinkTexts &link : links)
            RewriteLink(Out, link, ParamNamesOpening);
    });
}
