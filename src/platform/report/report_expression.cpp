#include "platform/report/report_expression.h"

#include "platform/script/script_engine.h"

namespace {

const auto ResultName = QStringLiteral("ReportExpressionResult");
const auto FieldFunction = QStringLiteral("ReportField");
// The expression stands on the second line of its script, after this.
const auto Prefix = QStringLiteral("  ReportExpressionResult := ");

// DataSet."FIELD" becomes ReportField('DataSet', 'FIELD'), outside string literals.
QString WithFieldCalls(const QString &expression)
{
    QString result;
    qsizetype i = 0;
    const qsizetype n = expression.size();
    while (i < n) {
        const QChar c = expression[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = expression.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            result += expression.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (expression[j].isLetterOrNumber() || expression[j] == QLatin1Char('_')))
                ++j;
            const qsizetype close = j + 1 < n && expression[j] == QLatin1Char('.') && expression[j + 1] == QLatin1Char('"')
                                        ? expression.indexOf(QLatin1Char('"'), j + 2)
                                        : -1;
            if (close > 0) {
                const QString field = expression.mid(j + 2, close - j - 2);
                result += FieldFunction + QStringLiteral("('") + expression.mid(i, j - i) + QStringLiteral("', '") +
                          QString(field).replace(QLatin1Char('\''), QLatin1String("''")) + QStringLiteral("')");
                i = close + 1;
            } else {
                result += expression.mid(i, j - i);
                i = j;
            }
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

} // namespace

QList<MemoTextPart> SplitMemoText(const QString &text)
{
    QList<MemoTextPart> parts;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i);
            const qsizetype stop = end < 0 ? n : end + 1;
            literal += text.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        int depth = 0;
        QChar quote;
        qsizetype j = i;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= n) { // unbalanced: the rest prints as written
            literal += text.mid(i);
            break;
        }
        if (!literal.isEmpty())
            parts.append({literal, false, 0});
        literal.clear();
        parts.append({text.mid(i + 1, j - i - 1), true, int(i + 1)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append({literal, false, 0});
    return parts;
}

ReportExpressions::ReportExpressions(ScriptEngine &scope, FieldReader reader)
    : FScope(scope)
    , FReader(std::move(reader))
{
}

ReportExpressions::~ReportExpressions() = default;

void ReportExpressions::SetValue(const QString &name, const QVariant &value)
{
    FValues.insert(name, value);
}

ScriptEngine &ReportExpressions::Compiled(const QString &expression)
{
    std::shared_ptr<ScriptEngine> &engine = FEngines[expression];
    if (engine)
        return *engine;
    auto compiled = std::make_shared<ScriptEngine>();
    compiled->SetParent(&FScope);
    compiled->SetVariable(ResultName, ScriptValue());
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it)
        compiled->SetVariable(it.key(), ScriptValue::FromVariant(it.value()));
    compiled->AddFunction(QStringLiteral("function ReportField(DataSet: String; Field: String): Variant;"),
                          [this](const QString &, std::vector<ScriptValue> &args) {
                              return ScriptValue::FromVariant(FReader(args[0].ToString(), args[1].ToString()));
                          });
    compiled->SetLines({QStringLiteral("begin"), Prefix + WithFieldCalls(expression) + QLatin1Char(';'),
                        QStringLiteral("end.")});
    if (!compiled->Compile()) {
        EScriptError error = *compiled->Error();
        FEngines.remove(expression);
        throw error;
    }
    engine = compiled;
    return *engine;
}

QVariant ReportExpressions::Evaluate(const QString &expression)
{
    ScriptEngine &engine = Compiled(expression);
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it)
        engine.SetVariable(it.key(), ScriptValue::FromVariant(it.value()));
    if (!engine.Execute())
        throw *engine.Error();
    return engine.Variable(ResultName).ToVariant();
}
