#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class ScriptEngine;

// A memo's text cut into literal runs and the expressions between [ and ]
// (brackets and quotes inside balanced). Text in braces stays literal.
struct MemoTextPart {
    QString Text;
    bool Expression = false;
    int Offset = 0; // of the expression in the memo text
};
QList<MemoTextPart> SplitMemoText(const QString &text);

// What reports know beyond the language's own routines: Time, the moment of
// the day (Date is the language's).
void AddReportFunctions(ScriptEngine &engine);

// SUM, COUNT, AVG, MIN and MAX of a value over the data rows a footer closes.
struct ReportAggregate {
    QString Function; // upper-case
    QString Value;    // the expression summed, empty for COUNT()
    double Sum = 0;
    qint64 Count = 0;
    QVariant Min;
    QVariant Max;

    QVariant Result() const;
};

// Evaluates expressions of a report in the scope of its script: each text is
// compiled once and run on demand. Field references DataSet."FIELD" read the
// current record through the field reader.
class ReportExpressions {
public:
    using FieldReader = std::function<QVariant(const QString &dataSet, const QString &field)>;
    // The value of a name the script does not know, asked at each evaluation; nullopt: none.
    using NameResolver = std::function<std::optional<QVariant>(const QString &name)>;

    ReportExpressions(ScriptEngine &scope, FieldReader reader, NameResolver resolver);
    ~ReportExpressions();

    // Throws EScriptError with the column inside the expression. The scope
    // (the band printing it) keeps the aggregates of equal texts in different
    // bands apart.
    QVariant Evaluate(const QString &expression, const void *scope = nullptr);
    // The aggregates an expression holds, registered once each.
    QList<int> Aggregates(const QString &expression, const void *scope);
    // Adds the current row's value to an aggregate; Reset starts it again.
    void Accumulate(int aggregate);
    void Reset(int aggregate);
    // The running aggregates, kept to take back a record laid out again.
    const QList<ReportAggregate> &AggregateState() const { return FAggregates; }
    void SetAggregateState(const QList<ReportAggregate> &state) { FAggregates = state; }
    // Globals the expressions see (PageNo, RowNo, ...), set before each evaluation.
    void SetValue(const QString &name, const QVariant &value);

private:
    using Key = std::pair<const void *, QString>;

    struct Compilation {
        std::shared_ptr<ScriptEngine> Engine; // null for a bare field reference, read directly
        QStringList LateNames;                // names the resolver answers for
        QString DataSet;
        QString Field;
    };

    Compilation &Compiled(const Key &key);
    void Resolve(ScriptEngine &engine, const QString &name);
    // The expression with its aggregates replaced by calls that read them.
    const QString &Rewritten(const Key &key);

    ScriptEngine &FScope;
    FieldReader FReader;
    NameResolver FResolver;
    QHash<QString, QVariant> FValues;
    QHash<Key, Compilation> FEngines;
    QHash<Key, QString> FRewritten;
    QHash<Key, QList<int>> FAggregateIds;
    QList<ReportAggregate> FAggregates;
};
