#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class ScriptEngine;

// A memo's text cut into literal runs and the expressions between [ and ]
// (brackets and quotes inside balanced). Text in braces stays literal.
struct MemoTextPart {
    QString Text;
    bool Expression = false;
    int Offset = 0; // of the expression in the memo text
};
QList<MemoTextPart> SplitMemoText(const QString &text);

// Evaluates expressions of a report in the scope of its script: each text is
// compiled once and run on demand. Field references DataSet."FIELD" read the
// current record through the field reader.
class ReportExpressions {
public:
    using FieldReader = std::function<QVariant(const QString &dataSet, const QString &field)>;

    ReportExpressions(ScriptEngine &scope, FieldReader reader);
    ~ReportExpressions();

    // Throws EScriptError with the column inside the expression.
    QVariant Evaluate(const QString &expression);
    // Globals the expressions see (PageNo, RowNo, ...), set before each evaluation.
    void SetValue(const QString &name, const QVariant &value);

private:
    ScriptEngine &Compiled(const QString &expression);

    ScriptEngine &FScope;
    FieldReader FReader;
    QHash<QString, QVariant> FValues;
    QHash<QString, std::shared_ptr<ScriptEngine>> FEngines;
};
