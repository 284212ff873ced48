/*
 * Turns the bracketed expressions of report memos into values. SplitMemoText cuts a memo's text
 * apart. ReportExpressions then rewrites each expression into a small script, replacing aggregates
 * with indexed calls and field references with reader calls, compiles it under the report's own
 * script engine and keeps it for later runs. Aggregates live in one list and are known by their
 * index there: Aggregates registers them, Accumulate feeds them per row, Reset clears them, and a
 * compiled script reads their current state. Rewritten texts and compilations are cached by scope
 * and text together.
 */
#include "platform/report/report_expression.h"

#include "platform/script/script_engine.h"

#include <QDateTime>
#include <QRegularExpression>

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
        // A doubled apostrophe needs no case of its own: 'it''s' is copied as two adjoining
        // literals, 'it' and 's'.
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
            // Only a name followed directly by a dot and a double quote is a field reference.
            // Without the closing quote close stays -1 and the name is copied as it is.
            const qsizetype close = j + 1 < n && expression[j] == QLatin1Char('.') && expression[j + 1] == QLatin1Char('"')
                                        ? expression.indexOf(QLatin1Char('"'), j + 2)
                                        : -1;
            if (close > 0) {
                const QString field = expression.mid(j + 2, close - j - 2);
                // Orders."Sum" becomes ReportField('Orders', 'Sum'). An apostrophe in the field
                // name is doubled so that it does not end the script literal.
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

const char *const AggregateFunctions[] = {"SUM", "COUNT", "AVG", "MIN", "MAX"};

// The index of the parenthesis closing the one at open, -1 when none does.
qsizetype ClosingParenthesis(const QString &text, qsizetype open)
{
    // The scan starts on the opening parenthesis itself, which brings depth to 1. Parentheses
    // inside apostrophes do not count.
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('(') && ++depth)
            continue;
        else if (!quoted && c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

bool LessThan(const QVariant &a, const QVariant &b)
{
    // Values that cannot be ordered compare as unordered, which reads as not less, so they leave a
    // stored extreme in place.
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

// Function holds one of the upper-case names from AggregateFunctions; MAX is the fall-through
// case. With no rows added the result is 0 for each function, which spares AVG a division by zero.
QVariant ReportAggregate::Result() const
{
    if (Function == QLatin1String("COUNT"))
        return Count;
    if (Function == QLatin1String("SUM"))
        return Sum;
    if (Function == QLatin1String("AVG"))
        return Count ? Sum / double(Count) : 0.0;
    const QVariant &extreme = Function == QLatin1String("MIN") ? Min : Max;
    return extreme.isValid() ? extreme : QVariant(0);
}

void AddReportFunctions(ScriptEngine &engine)
{
    // The moment is put on the script's day 0, the mark by which ReportDisplayText recognises a
    // time without a date.
    engine.AddFunction(QStringLiteral("function Time: TDateTime;"), [](const QString &, std::vector<ScriptValue> &) {
        return ScriptValue(ScriptDate{ScriptDateFromQDateTime(QDateTime(ScriptDateToQDateTime(0).date(), QTime::currentTime()))});
    });
}

QList<MemoTextPart> SplitMemoText(const QString &text)
{
    QList<MemoTextPart> parts;
    QString literal;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            // A brace that is not closed takes the rest of the text as literal. The braces
            // themselves stay in the output.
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
        // The scan begins on the opening bracket, so depth is 1 after the first step and returns
        // to 0 at its partner. Brackets inside either kind of quotes are passed over; a null quote
        // means outside quotes.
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
        // The offset is zero-based and points past the bracket: in "Sum: [RowNo]" the expression
        // RowNo has offset 6.
        parts.append({text.mid(i + 1, j - i - 1), true, int(i + 1)});
        i = j + 1;
    }
    if (!literal.isEmpty())
        parts.append({literal, false, 0});
    return parts;
}

ReportExpressions::ReportExpressions(ScriptEngine &scope, FieldReader reader, NameResolver resolver)
    : FScope(scope)
    , FReader(std::move(reader))
    , FResolver(std::move(resolver))
{
}

ReportExpressions::~ReportExpressions() = default;

void ReportExpressions::SetValue(const QString &name, const QVariant &value)
{
    // Only stored here; Evaluate copies the values into the engine before each run, so a script
    // compiled earlier sees the new value too.
    FValues.insert(name, value);
}

// Registers the aggregates of an expression as a side effect, which is why the result is cached: a
// second pass over the same key would append them again under new indexes. As the first aggregate
// registered, SUM(Orders."Amount") / 2 becomes ReportAggregate(0) / 2.
const QString &ReportExpressions::Rewritten(const Key &key)
{
    if (const auto found = FRewritten.constFind(key); found != FRewritten.constEnd())
        return *found;
    QString text = key.second;
    QList<int> ids;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            i = end < 0 ? text.size() : end;
            continue;
        }
        // A match must start a word, so the COUNT inside ACCOUNT(1) is left alone.
        if (i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_')))
            continue;
        for (const char *function : AggregateFunctions) {
            const QLatin1StringView name(function);
            qsizetype open = i + name.size();
            if (!text.mid(i, name.size()).startsWith(name, Qt::CaseInsensitive))
                continue;
            while (open < text.size() && text[open].isSpace())
                ++open;
            // Requiring a parenthesis after the name, spaces allowed, keeps longer words such as
            // SUMMARY from matching SUM.
            const qsizetype close = open < text.size() && text[open] == QLatin1Char('(') ? ClosingParenthesis(text, open) : -1;
            if (close < 0)
                continue;
            // The index in FAggregates is the identity of the aggregate and is written into the
            // script text, so entries must not be removed or reordered.
            ids.append(int(FAggregates.size()));
            ReportAggregate aggregate;
            aggregate.Function = QString(name);
            aggregate.Value = text.mid(open + 1, close - open - 1).trimmed();
            FAggregates.append(aggregate);
            const QString call = QStringLiteral("ReportAggregate(%1)").arg(ids.last());
            text.replace(i, close + 1 - i, call);
            // Moves to the last character of the inserted call, so the loop goes on behind it and
            // does not scan the replacement.
            i += call.size() - 1;
            break;
        }
    }
    // Stored even when the list is empty, under the same key as the text, so both caches stay in
    // step.
    FAggregateIds.insert(key, ids);
    // The reference points into the hash and holds only until the next insertion.
    return *FRewritten.insert(key, text);
}

QList<int> ReportExpressions::Aggregates(const QString &expression, const void *scope)
{
    const Key key(scope, expression);
    Rewritten(key);
    return FAggregateIds.value(key);
}

void ReportExpressions::Accumulate(int aggregate)
{
    // The value is copied and the target is looked up only after Evaluate, because evaluating can
    // register further aggregates and so move the list's elements. Evaluating without a scope lets
    // equal values share one compilation.
    const QString value = FAggregates[aggregate].Value;
    const QVariant current = value.isEmpty() ? QVariant() : Evaluate(value);
    ReportAggregate &target = FAggregates[aggregate];
    // The count rises for each row, whatever its value; COUNT() has no value at all and adds 0 to
    // the sum.
    ++target.Count;
    target.Sum += current.toDouble();
    if (!target.Min.isValid() || LessThan(current, target.Min))
        target.Min = current;
    if (!target.Max.isValid() || LessThan(target.Max, current))
        target.Max = current;
}

void ReportExpressions::Reset(int aggregate)
{
    // Function and Value survive, so compiled scripts can go on using the same index.
    ReportAggregate &target = FAggregates[aggregate];
    ReportAggregate fresh;
    fresh.Function = target.Function;
    fresh.Value = target.Value;
    target = fresh;
}

// Gives the cached compilation of a key or builds it. A compilation is stored only once it
// succeeds, so an expression that failed is compiled again on its next use.
ReportExpressions::Compilation &ReportExpressions::Compiled(const Key &key)
{
    if (const auto found = FEngines.find(key); found != FEngines.end())
        return *found;
    Compilation compilation;
    // Most expressions only name a field: they need no script run.
    static const QRegularExpression FieldOnly(QStringLiteral(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\."([^"]*)"\s*$)re"));
    if (const QRegularExpressionMatch match = FieldOnly.match(key.second); match.hasMatch()) {
        compilation.DataSet = match.captured(1);
        compilation.Field = match.captured(2);
        return *FEngines.insert(key, compilation);
    }
    auto &compiled = compilation.Engine;
    compiled = std::make_shared<ScriptEngine>();
    // Names the expression does not define itself are looked up in the report's script. That
    // engine is held by reference and must outlive this object.
    compiled->SetParent(&FScope);
    compiled->SetVariable(ResultName, ScriptValue());
    // The globals have to exist before compiling, or names such as PageNo would be reported as
    // unknown.
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it)
        compiled->SetVariable(it.key(), ScriptValue::FromVariant(it.value()));
    compiled->AddFunction(QStringLiteral("function ReportField(DataSet: String; Field: String): Variant;"),
                          [this](const QString &, std::vector<ScriptValue> &args) {
                              return ScriptValue::FromVariant(FReader(args[0].ToString(), args[1].ToString()));
                          });
    // Reads the list when the script runs, so one compilation shows the running total of the
    // moment. The callback captures this, which ties the engine to this object.
    compiled->AddFunction(QStringLiteral("function ReportAggregate(Index: Integer): Variant;"),
                          [this](const QString &, std::vector<ScriptValue> &args) {
                              return ScriptValue::FromVariant(FAggregates.value(int(args[0].ToInteger())).Result());
                          });
    AddReportFunctions(*compiled);
    compiled->SetLines({QStringLiteral("begin"), Prefix + WithFieldCalls(Rewritten(key)) + QLatin1Char(';'),
                        QStringLiteral("end.")});
    // A name the script does not know becomes a global when the resolver answers for it.
    while (!compiled->Compile()) {
        const EScriptError error = *compiled->Error();
        const QString name = error.Arguments().value(0);
        // The comparison uses the untranslated message, so this text must match the script
        // engine's own. A name already added is not tried twice, which keeps the loop from
        // repeating forever.
        const bool unknown = error.RawMessage() == QStringLiteral("{Неизвестный идентификатор}: %s") &&
                             !compilation.LateNames.contains(name, Qt::CaseInsensitive);
        const std::optional<QVariant> value = unknown && FResolver ? FResolver(name) : std::nullopt;
        if (!value)
            throw error;
        // Remembered so that Evaluate asks the resolver again before each run; the value set here
        // serves to make the name known to the compiler.
        compilation.LateNames.append(name);
        compiled->SetVariable(name, ScriptValue::FromVariant(*value));
    }
    return *FEngines.insert(key, compilation);
}

void ReportExpressions::Resolve(ScriptEngine &engine, const QString &name)
{
    // A name that no longer has an answer becomes an empty value instead of keeping the one from
    // the previous run.
    const std::optional<QVariant> value = FResolver(name);
    engine.SetVariable(name, ScriptValue::FromVariant(value ? *value : QVariant()));
}

QVariant ReportExpressions::Evaluate(const QString &expression, const void *scope)
{
    Compilation &compilation = Compiled(Key(scope, expression));
    // A bare field reference has no engine and goes straight to the reader, so an exception raised
    // there passes through unchanged.
    if (!compilation.Engine)
        return FReader(compilation.DataSet, compilation.Field);
    ScriptEngine &engine = *compilation.Engine;
    // Globals and late names must be refreshed before Execute, since the engine is reused and
    // still holds those of its last run.
    for (auto it = FValues.cbegin(); it != FValues.cend(); ++it)
        engine.SetVariable(it.key(), ScriptValue::FromVariant(it.value()));
    for (const QString &name : compilation.LateNames)
        Resolve(engine, name);
    if (!engine.Execute())
        throw *engine.Error();
    return engine.Variable(ResultName).ToVariant();
}
