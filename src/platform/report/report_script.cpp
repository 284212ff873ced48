/*
 * Describes the report and its data sources to the script engine as classes, and puts live
 * instances into it under names. The engine passes each instance back to the handlers as an
 * untyped pointer, which SourceOf or ReportOf casts to its C++ type. The class name given with an
 * object therefore decides which cast is applied, and the object must live as long as scripts can
 * reach it.
 */
#include "platform/report/report_script.h"

#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/script/script_engine.h"

namespace {

const auto ReportClass = QStringLiteral("TfrxReport");
const auto DataSetClass = QStringLiteral("TfrxDataSet");

// The cast holds only for a pointer that was a ReportDataSource pointer when it became void.
// GetDataSet and AddDataSourceObject both pass one; a derived class's own pointer could have
// another address.
ReportDataSource &SourceOf(void *instance)
{
    return *static_cast<ReportDataSource *>(instance);
}

Report &ReportOf(void *instance)
{
    return *static_cast<Report *>(instance);
}

// The member pointer is captured by value, as the handler is called long after this function
// returns. The empty ScriptValue stands for a procedure's missing result.
void AddMove(ScriptClass &dataSet, const QString &signature, void (ReportDataSource::*move)())
{
    dataSet.AddMethod(signature, [move](void *instance, const ScriptClass &, const QString &, std::vector<ScriptValue> &) {
        (SourceOf(instance).*move)();
        return ScriptValue();
    });
}

// A template, so that the result reaches the ScriptValue constructor in the type the reader
// returns.
template <typename Read>
void AddReadOnly(ScriptClass &dataSet, const QString &name, const QString &type, Read read)
{
    dataSet.AddProperty(name, type, ScriptAccess::Read,
                        [read](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &) {
                            return ScriptValue(read(SourceOf(instance)));
                        });
}

void AddDataSetClasses(ScriptEngine &engine)
{
    ScriptClass &dataSet = engine.AddClass(DataSetClass, QStringLiteral("TComponent"));
    AddMove(dataSet, QStringLiteral("procedure First;"), &ReportDataSource::First);
    AddMove(dataSet, QStringLiteral("procedure Next;"), &ReportDataSource::Next);
    AddMove(dataSet, QStringLiteral("procedure Prior;"), &ReportDataSource::Prior);
    AddReadOnly(dataSet, QStringLiteral("Eof"), QStringLiteral("Boolean"), [](ReportDataSource &s) { return s.Eof(); });
    AddReadOnly(dataSet, QStringLiteral("RecNo"), QStringLiteral("Integer"), [](ReportDataSource &s) { return s.RecNo(); });
    AddReadOnly(dataSet, QStringLiteral("RecordCount"), QStringLiteral("Integer"),
                [](ReportDataSource &s) { return s.RecordCount(); });
    AddReadOnly(dataSet, QStringLiteral("UserName"), QStringLiteral("String"), [](ReportDataSource &s) { return s.UserName(); });
    // The empty braces stand where a writer would go, matching the read-only access. The index
    // arrives as a list whose first element is the field name.
    dataSet.AddIndexedProperty(
        QStringLiteral("Value"), QStringLiteral("String"), QStringLiteral("Variant"), ScriptAccess::Read,
        [](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &field) {
            return ScriptValue::FromVariant(SourceOf(instance).Value(field.at(0).ToString()));
        },
        {}, true);
    // Both classes add no members and take theirs from the base.
    engine.AddClass(QStringLiteral("TfrxDBDataset"), DataSetClass);
    engine.AddClass(QStringLiteral("TfrxUserDataset"), DataSetClass);
}

void AddReportClass(ScriptEngine &engine)
{
    ScriptClass &report = engine.AddClass(ReportClass, QStringLiteral("TComponent"));
    // The handlers capture nothing: the engine whose variables are read or set is the one of the
    // report instance.
    report.AddIndexedProperty(
        QStringLiteral("Variables"), QStringLiteral("String"), QStringLiteral("Variant"), ScriptAccess::ReadWrite,
        [](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &name) {
            return ReportOf(instance).Engine().Variable(name.at(0).ToString());
        },
        [](void *instance, const ScriptClass &, const QString &, const std::vector<ScriptValue> &name, const ScriptValue &value) {
            ReportOf(instance).Engine().SetVariable(name.at(0).ToString(), value);
        });
    report.AddMethod(QStringLiteral("function GetDataSet(const Name: String): TfrxDataSet;"),
                     [](void *instance, const ScriptClass &, const QString &, std::vector<ScriptValue> &args) {
                         Report &owner = ReportOf(instance);
                         ReportDataSource &source = owner.DataSource(args.at(0).ToString());
                         // The source's address goes out with the class its own ScriptClassName
                         // names, so the script gets the specific class, not just the declared
                         // TfrxDataSet.
                         return ScriptValue(ScriptObject{&source, owner.Engine().FindClass(source.ScriptClassName())});
                     });
}

} // namespace

void AddReportClasses(ScriptEngine &engine)
{
    // Registered first, because GetDataSet's declaration names TfrxDataSet.
    AddDataSetClasses(engine);
    AddReportClass(engine);
}

void AddReportObject(ScriptEngine &engine, Report &report)
{
    engine.AddObject(QStringLiteral("Report"), &report, ReportClass);
}

void AddDataSourceObject(ScriptEngine &engine, ReportDataSource &source)
{
    engine.AddObject(source.UserName(), &source, source.ScriptClassName());
}
