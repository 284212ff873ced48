/*
 * Connects script calls to the program's databases and to the material list in memory.
 * Registration walks a table of signatures and gives the engine a lambda for each entry, which
 * calls the matching handler on one shared object. Handlers read their arguments by position and
 * reach the data through the globals DM, BRSRV, DMr and OptSpisok. The shared object holds no
 * data, so results travel through the data sets, the return value or the `var` arguments.
 */
#include "reports/script/scripts_cu_db.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/opt_spisok.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/script/script_engine.h"
#include "reports/script/opt_spisok_views.h"

namespace {

using Handler = ScriptValue (TFSDDB::*)(const QString &, std::vector<ScriptValue> &);

struct Registration {
    const char *signature;
    const char *category;
    Handler handler;
};

// Each handler is bound by pointer, so its spelling may differ from the script name, as with
// FilterOfferByID. Parameter order fixes the indexes the handlers use: in GetOptSpisokBySP, s is
// 0, C is 1, D is 2 and s1 is 3. Moving a parameter means changing the handler too, and StoreView
// for C and D.
const Registration Functions[] = {
    {"procedure ExecQueryO(query:string);", "Brelmox", &TFSDDB::ExecQueryO},
    {"procedure ExecQueryG(query:string);", "Brelmox", &TFSDDB::ExecQueryG},
    {"procedure ExecQueryU(query:string);", "Brelmox", &TFSDDB::ExecQueryU},
    {"function GetMatRecyclers(s:string):real;", "Deprecated", &TFSDDB::GetMatRecyclers},
    {"procedure ClearOffersFilter;", "Deprecated", &TFSDDB::ClearOffersFilter},
    {"procedure FilterOfferByID(i:integer);", "Deprecated", &TFSDDB::FilterOfferById},
    {"function RecordCount(s:string):integer;", "Deprecated", &TFSDDB::RecordCount},
    {"function RecNo(s:string):integer;", "Deprecated", &TFSDDB::RecNo},
    {"procedure GetOptSpisokByGroup(s:string;Var C:integer;Var D:Variant);", "Deprecated", &TFSDDB::GetOptSpisokByGroup},
    {"procedure GetOptSpisokByGroup1(s:string;Var C:integer;Var D:Variant);", "Deprecated",
     &TFSDDB::GetOptSpisokByGroup1},
    {"procedure GetOptSpisokByPID(s:string;Var C:integer;Var D:Variant);", "Deprecated", &TFSDDB::GetOptSpisokByPID},
    {"procedure SetIndexName(s1,s2:string);", "Deprecated", &TFSDDB::SetIndexName},
    {"procedure GetOptSpisokBySP(s:string;Var C:integer;Var D:Variant;s1:string);", "Deprecated",
     &TFSDDB::GetOptSpisokBySP},
};

// Tests BRSRV along with DM, so a handler that calls this first may use either pointer afterwards.
TDM &MainModule()
{
    if (!DM || !BRSRV)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    return *DM;
}

// Runs the query on the free-SQL data set and commits its database with
// retaining, so the connection keeps its transaction.
void ExecQuery(DataSet &query, FbTransaction &transaction, const QString &text)
{
    // The same data set is reused from call to call, so the earlier result is closed before its
    // text and parameters are replaced.
    query.Close();
    query.SetCommandText(text);
    query.ClearParams();
    // Open leaves the rows in the data set for the caller to read. An exception from either branch
    // leaves the function before the commit.
    if (IsSelectStatement(text))
        query.Open();
    else
        query.Execute();
    TBRSRV::CommitTransaction(transaction);
}

DataSet &ModuleDataSet(const QString &name)
{
    // The name is matched with the child's QObject name, case included; a data set nested deeper
    // in the module is not found.
    auto *found = MainModule().findChild<DataSet *>(name, Qt::FindDirectChildrenOnly);
    if (!found)
        throw EDatabaseError(QStringLiteral("{Набор данных не найден}: %s"), {name});
    return *found;
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Fills C and D of the list functions. The view is complete before this runs, so an exception
// while building it leaves the script's arguments as they were.
ScriptValue StoreView(std::vector<ScriptValue> &args, const OptSpisokView &view)
{
    args.at(1) = qint64(view.Count);
    args.at(2) = view.Rows;
    return {};
}

} // namespace

bool IsSelectStatement(const QString &query)
{
    QString compact;
    compact.reserve(6);
    // Collects at most six non-blank characters, so a long statement is not copied whole: "
    // select id" stops at "select" and gives true, "update t" stops at "update" and gives false,
    // and an empty text gives false.
    for (const QChar c : query) {
        if (c.isSpace())
            continue;
        compact += c;
        if (compact.size() == 6)
            break;
    }
    return SameText(compact, QStringLiteral("SELECT"));
}

TFSDDB &TFSDDB::Instance()
{
    static TFSDDB instance;
    return instance;
}

ScriptValue TFSDDB::ExecQueryO(const QString &, std::vector<ScriptValue> &args)
{
    // The data set and the transaction must belong to the same database, or the commit would not
    // cover the statement just run.
    ExecQuery(*MainModule().iwqo, BRSRV->IBTransactionO(), args.at(0).ToString());
    return {};
}

ScriptValue TFSDDB::ExecQueryG(const QString &, std::vector<ScriptValue> &args)
{
    ExecQuery(*MainModule().iwqg, BRSRV->IBTransactionG(), args.at(0).ToString());
    return {};
}

ScriptValue TFSDDB::ExecQueryU(const QString &, std::vector<ScriptValue> &args)
{
    ExecQuery(*MainModule().iwqu, BRSRV->IBTransactionU(), args.at(0).ToString());
    return {};
}

// Returns the number from the first row whose name matches, case ignored. It walks the rows by
// index through a const reference instead of moving the current record, and gives -1 when no name
// matches, which a script can tell from a stored 0.
ScriptValue TFSDDB::GetMatRecyclers(const QString &, std::vector<ScriptValue> &args)
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    const DataSet &parts = *DMr->t_parts;
    const QString wanted = args.at(0).ToString();
    const Field *name = parts.FieldByName(QStringLiteral("mat_name"));
    const Field *recyclers = parts.FieldByName(QStringLiteral("Mat_recyclers"));
    for (int i = 0; i < parts.RecordCount(); ++i)
        if (SameText(parts.ValueAt(i, name->Index()).toString(), wanted))
            return parts.ValueAt(i, recyclers->Index()).toDouble();
    return -1.0;
}

ScriptValue TFSDDB::ClearOffersFilter(const QString &, std::vector<ScriptValue> &)
{
    TDM &dm = MainModule();
    // The condition is replaced before the list is closed and opened, so that the rows are read
    // again under the new one.
    BRSRV->ReFilterOffersByQuery(QString());
    dm.offers->Close();
    dm.offers->Open();
    return {};
}

ScriptValue TFSDDB::FilterOfferById(const QString &, std::vector<ScriptValue> &args)
{
    TDM &dm = MainModule();
    // The id travels as a bound parameter, so the text of the condition is the same for each
    // order.
    BRSRV->ReFilterOffersByQuery(QStringLiteral(" id = :SCRIPT_ID"),
                                 {{QStringLiteral("SCRIPT_ID"), args.at(0).ToInteger()}});
    dm.offers->Close();
    dm.offers->Open();
    return {};
}

ScriptValue TFSDDB::RecordCount(const QString &, std::vector<ScriptValue> &args)
{
    // An unknown name raises an error in ModuleDataSet instead of passing for an empty data set.
    return qint64(ModuleDataSet(args.at(0).ToString()).RecordCount());
}

ScriptValue TFSDDB::RecNo(const QString &, std::vector<ScriptValue> &args)
{
    return qint64(ModuleDataSet(args.at(0).ToString()).RecNo());
}

ScriptValue TFSDDB::GetOptSpisokByGroup(const QString &, std::vector<ScriptValue> &args)
{
    const QString key = args.at(0).ToString();
    return StoreView(args, ViewOptSpisok(OptSpisok, [&](const matlist &row) { return SameText(row.matgroup, key); }));
}

ScriptValue TFSDDB::GetOptSpisokByGroup1(const QString &, std::vector<ScriptValue> &args)
{
    const QString key = args.at(0).ToString();
    return StoreView(args, ViewOptSpisok(OptSpisok, [&](const matlist &row) { return SameText(row.matgroup1, key); }));
}

ScriptValue TFSDDB::GetOptSpisokByPID(const QString &, std::vector<ScriptValue> &args)
{
    const QString key = args.at(0).ToString();
    return StoreView(args, ViewOptSpisok(OptSpisok, [&](const matlist &row) { return SameText(row.pid, key); }, 17));
}

ScriptValue TFSDDB::SetIndexName(const QString &, std::vector<ScriptValue> &args)
{
    // Does its own search instead of calling ModuleDataSet, so an unknown name is passed over
    // without an error. The second argument is handed on as field names, not as the name of an
    // index.
    if (auto *found = MainModule().findChild<DataSet *>(args.at(0).ToString(), Qt::FindDirectChildrenOnly))
        found->SetIndexFieldNames(args.at(1).ToString());
    return {};
}

// A row whose goods record is missing is not taken: comparing the record
// of the previous lookup would take rows by another material's value.
ScriptValue TFSDDB::GetOptSpisokBySP(const QString &, std::vector<ScriptValue> &args)
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
    DataSet &parts = *DMr->t_parts;
    const QString key = args.at(0).ToString();
    const QString fieldName = args.at(3).ToString();
    // Locate makes the goods record of the row current in t_parts, and the field is then read from
    // that record; && keeps the field from being read when there is none. The current record of
    // t_parts therefore moves during the pass.
    return StoreView(args, ViewOptSpisok(OptSpisok, [&](const matlist &row) {
                         return parts.Locate(QStringLiteral("ID"), row.id)
                                && SameText(parts.FieldByName(fieldName)->AsString(), key);
                     }));
}

void RegisterScriptDBFunctions(ScriptEngine &Script)
{
    // The class added below marks the engine as served, so a second call does not register the
    // functions twice.
    if (Script.KnowsClass(QStringLiteral("TFSDDB")))
        return;
    Script.AddClass(QStringLiteral("TFSDDB"), QStringLiteral("TObject"));
    TFSDDB &db = TFSDDB::Instance();
    for (const Registration &r : Functions) {
        // Copied so that the lambda keeps the pointer by value; db may be held by reference
        // because the instance is static.
        const Handler handler = r.handler;
        Script.AddFunction(
            QString::fromUtf8(r.signature),
            [&db, handler](const QString &name, std::vector<ScriptValue> &args) { return (db.*handler)(name, args); },
            QString::fromUtf8(r.category));
    }
}
