/*
 * Registers the script classes through which report scripts reach fields, parameters, data sets,
 * report data sets and string lists. Each member is a name with small functions kept by
 * TFunctions; when a script uses it, the function gets a ScriptCall whose self is a plain object
 * pointer and casts it back to the C++ type. The class name given to call.Object therefore has to
 * fit the pointer handed over, as the casts rely on it. Reading a field's value passes the money
 * check first, while writing goes straight to the field.
 */
#include "foundation/money_right.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/report/report_data_source.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_standard.h"
#include "reports/script/script_functions.h"
#include "reports/script/script_objects.h"
#include "reports/script/scripts_prompt.h"

#include <QHash>

#include <map>
#include <memory>

namespace {

using Args = std::vector<ScriptValue>;

// TParam of scripts: one named parameter of a data set. Made on first use
// and kept for the run, so a script may hold it.
struct ScriptParam {
    DataSet *data;
    // In upper case, as ParamOf makes it.
    QString name;
};

// The key is the data set and the upper-case name, so ParamByName('id') and ParamByName('ID') on
// one data set give the same object. Its address stays the same while other parameters are added,
// which lets a script keep it in a variable.
ScriptParam &ParamOf(DataSet &data, const QString &name)
{
    static std::map<std::pair<DataSet *, QString>, std::unique_ptr<ScriptParam>> params;
    std::unique_ptr<ScriptParam> &param = params[{&data, name.toUpper()}];
    if (!param)
        param = std::make_unique<ScriptParam>(ScriptParam{&data, name.toUpper()});
    return *param;
}

// Used for TDataSet and TParams alike, so an object of either class must carry a DataSet pointer.
DataSet &Data(const ScriptCall &call)
{
    return *static_cast<DataSet *>(call.self);
}

// Here self is the report's source, not a DataSet; the data set behind it is asked for at each
// call and not kept.
DataSet &Bound(const ScriptCall &call)
{
    return static_cast<DataSetSource *>(call.self)->Data();
}

Field &FieldOf(const ScriptCall &call)
{
    return *static_cast<Field *>(call.self);
}

// What a script reads of a field: nothing of a money field for a user barred
// from prices, as the report's data sources give it.
bool Withheld(const ScriptCall &call)
{
    return MoneyWithheld(FieldOf(call));
}

ScriptParam &Param(const ScriptCall &call)
{
    return *static_cast<ScriptParam *>(call.self);
}

ScriptStringList &List(const ScriptCall &call)
{
    return *static_cast<ScriptStringList *>(call.self);
}

// The empty value a procedure's body returns, since method bodies give a ScriptValue in any case.
ScriptValue None()
{
    return {};
}

// Shared by TDataSet and TfrxDBDataset: the first index is the field name, and the script gets the
// field itself, not a copy of its value, so what it assigns lands in the data set's field.
ScriptValue FieldObject(const ScriptCall &call, DataSet &data, const Args &index)
{
    return call.Object(data.FieldByName(index.at(0).ToString()), QStringLiteral("TField"));
}

// A withheld field reads as the neutral value of the property's type: empty text, 0 or 0.0. The
// check is made at each read, so a field object a script has kept gives no price either.
void AddFieldMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TField"), QStringLiteral("TComponent"));
    c.Property(
        QStringLiteral("AsString"), QStringLiteral("String"),
        [](const ScriptCall &call, const Args &) {
            return ScriptValue(Withheld(call) ? QString() : FieldOf(call).AsString());
        },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { FieldOf(call).SetAsString(v.ToString()); });
    c.Property(
        QStringLiteral("AsInteger"), QStringLiteral("Integer"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Withheld(call) ? 0 : FieldOf(call).AsInteger()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { FieldOf(call).SetAsInteger(int(v.ToInteger())); });
    c.Property(
        QStringLiteral("AsFloat"), QStringLiteral("Real"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Withheld(call) ? 0.0 : FieldOf(call).AsFloat()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { FieldOf(call).SetAsFloat(v.ToDouble()); });
    c.Property(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [](const ScriptCall &call, const Args &) {
            // A withheld field passes on a null QVariant that still carries the field's type,
            // rather than one with no type at all.
            const Field &field = FieldOf(call);
            return ScriptValue::FromVariant(Withheld(call) ? QVariant(field.Value().metaType()) : field.Value());
        },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { FieldOf(call).SetValue(v.ToVariant()); });
    c.Property(QStringLiteral("IsNull"), QStringLiteral("Boolean"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(FieldOf(call).IsNull()); });
}

void AddParamMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder param(functions, engine, QStringLiteral("TParam"), QStringLiteral("TPersistent"));
    // ScriptParam holds no value of its own: reads and writes go to the data set's parameters, so
    // an object the script fetched earlier also shows what was set since.
    param.Property(
        QStringLiteral("Value"), QStringLiteral("Variant"),
        [](const ScriptCall &call, const Args &) {
            return ScriptValue::FromVariant(Param(call).data->Params().value(Param(call).name));
        },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) {
            Param(call).data->SetParam(Param(call).name, v.ToVariant());
        });
    param.Method(QStringLiteral("procedure LoadFromStream(MS: TStream);"), [](const ScriptCall &call, Args &a) {
        QIODevice &stream = ScriptStreamOf(a.at(0));
        // A stream the script has just filled stands at its end, where readAll would give no
        // bytes; going back to the start takes the whole content.
        stream.seek(0);
        Param(call).data->SetParam(Param(call).name, stream.readAll());
        return None();
    });
    TFunctions::ClassBuilder params(functions, engine, QStringLiteral("TParams"), QStringLiteral("TPersistent"));
    params.Method(QStringLiteral("function ParamByName(const Value: string): TParam;"),
                  [](const ScriptCall &call, Args &a) {
                      return call.Object(&ParamOf(Data(call), a.at(0).ToString()), QStringLiteral("TParam"));
                  });
}

void AddDataSetMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    c.Property(QStringLiteral("RecNo"), QStringLiteral("Integer"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Data(call).RecNo()); });
    c.Property(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Data(call).RecordCount()); });
    c.Property(QStringLiteral("Eof"), QStringLiteral("Boolean"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Data(call).Eof()); });
    // The last argument makes this the default property, so DS['ID'] gives the same TField as
    // DS.FieldByName('ID').
    c.Indexed(QStringLiteral("FieldByName"), QStringLiteral("String"), QStringLiteral("TField"),
              [](const ScriptCall &call, const Args &i) { return FieldObject(call, Data(call), i); }, true);
    c.Property(
        QStringLiteral("CommandText"), QStringLiteral("String"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(Data(call).CommandText()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { Data(call).SetCommandText(v.ToString()); });
    // There is no separate parameter list object: the data set's own pointer goes out under the
    // class TParams, and ParamByName reads it back through Data.
    c.Property(QStringLiteral("Params"), QStringLiteral("TParams"),
               [](const ScriptCall &call, const Args &) { return call.Object(call.self, QStringLiteral("TParams")); });
    // The position moved is the data set's own, shared with whoever else reads it, so a script
    // that walks the rows leaves it where the walk ended.
    c.Method(QStringLiteral("procedure First"), [](const ScriptCall &call, Args &) {
        Data(call).First();
        return None();
    });
    c.Method(QStringLiteral("procedure Next"), [](const ScriptCall &call, Args &) {
        Data(call).Next();
        return None();
    });
    c.Method(QStringLiteral("procedure Close"), [](const ScriptCall &call, Args &) {
        Data(call).Close();
        return None();
    });
    c.Method(QStringLiteral("procedure ExecQuery"), [](const ScriptCall &call, Args &) {
        Data(call).Execute();
        return None();
    });
    c.Method(QStringLiteral("procedure OpenQuery"), [](const ScriptCall &call, Args &) {
        Data(call).Open();
        return None();
    });
    c.Method(QStringLiteral("procedure ApplyUpdates"), [](const ScriptCall &call, Args &) {
        Data(call).ApplyUpdates(-1);
        return None();
    });
    // Without a prompt there is no window to show the rows in; the call then does nothing and the
    // script goes on.
    c.Method(QStringLiteral("procedure Show"), [](const ScriptCall &call, Args &) {
        if (ScriptsPrompt *prompt = CurrentScriptsPrompt())
            prompt->ShowDataSet(Data(call));
        return None();
    });
}

// Report data sets answer from the data set they are bound to. FieldByName
// is not their default property: templates read values as DS['NAME'].
void AddReportDataSetMembers(TFunctions &functions, ScriptEngine &engine)
{
    // The parent has to be known before the builder below names it, and it is added only when the
    // engine does not have it yet.
    if (!engine.KnowsClass(QStringLiteral("TfrxDataSet")))
        engine.AddClass(QStringLiteral("TfrxDataSet"), QStringLiteral("TComponent"));
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TfrxDBDataset"), QStringLiteral("TfrxDataSet"));
    c.Property(QStringLiteral("RecNo"), QStringLiteral("Integer"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Bound(call).RecNo()); });
    c.Property(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Bound(call).RecordCount()); });
    c.Property(QStringLiteral("BOF"), QStringLiteral("Boolean"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Bound(call).Bof()); });
    c.Property(QStringLiteral("EOF"), QStringLiteral("Boolean"),
               [](const ScriptCall &call, const Args &) { return ScriptValue(Bound(call).Eof()); });
    c.Indexed(QStringLiteral("FieldByName"), QStringLiteral("String"), QStringLiteral("TField"),
              [](const ScriptCall &call, const Args &i) { return FieldObject(call, Bound(call), i); });
    // The data set it is bound to, for what takes a data set (a template fills
    // its scratch tables through it).
    c.Property(QStringLiteral("DataSet"), QStringLiteral("TDataSet"),
               [](const ScriptCall &call, const Args &) { return call.Object(&Bound(call), QStringLiteral("TDataSet")); });
}

void AddStringListMembers(TFunctions &functions, ScriptEngine &engine)
{
    TFunctions::ClassBuilder c(functions, engine, QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    c.Property(
        QStringLiteral("Delimiter"), QStringLiteral("Char"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(QString(List(call).delimiter)); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) {
            // A Char takes the first character of the text, so ';,' sets ';'. An empty text has no
            // first character and raises, leaving the old delimiter in place.
            const QString text = v.ToString();
            if (text.isEmpty())
                throw ERangeError(QStringLiteral("{Индекс вне границ}: %s"), {QStringLiteral("Delimiter")});
            List(call).delimiter = text.at(0);
        });
    c.Property(
        QStringLiteral("DelimitedText"), QStringLiteral("String"),
        [](const ScriptCall &call, const Args &) { return ScriptValue(List(call).CommaText()); },
        [](const ScriptCall &call, const Args &, const ScriptValue &v) { List(call).SetCommaText(v.ToString()); });
}

} // namespace

// Run by TFunctions::Register for each engine. The getters look up the class of the object they
// return only when they run, so for them it does not matter that TField is added before TDataSet;
// a parent class, however, has to come before its child.
void AddDataMembers(TFunctions &functions, ScriptEngine &engine)
{
    AddFieldMembers(functions, engine);
    AddParamMembers(functions, engine);
    AddDataSetMembers(functions, engine);
    AddReportDataSetMembers(functions, engine);
    AddStringListMembers(functions, engine);
}
