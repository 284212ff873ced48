#pragma once

#include "platform/script/script_error.h"
#include "platform/script/script_value.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ScriptRuntime;
struct ScriptGlobals;
struct ScriptProgram;

// Compiles and runs one script of the system's Pascal dialect. A script that
// does not compile runs nothing; the first error, compile or run time, is kept
// with its message and 1-based line and column.
class ScriptEngine {
public:
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // Forgets the text, the compiled script and its variables; the host's
    // variables stay.
    void Clear();
    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return FLines; }

    bool Compile();
    // Compiles first when the text changed since the last compile.
    bool Execute();

    // The script whose globals this one sees (a global unit); it must stay
    // compiled while this one runs.
    void SetParent(ScriptEngine *parent);

    // A global the script sees under the name; read back after a run.
    void SetVariable(const QString &name, const ScriptValue &value);
    ScriptValue Variable(const QString &name) const;

    // Class names the script may use in declarations and typecasts.
    void AddClassName(const QString &name);
    bool KnowsClass(const QString &name) const;

    QString ErrorMessage() const;
    int ErrorLine() const;
    int ErrorColumn() const;
    // The whole failure, raw message and arguments included; empty after success.
    const std::optional<EScriptError> &Error() const { return FError; }

    // Executed statements and loop rounds a run may take (100,000,000 unless
    // set); 0 for no limit.
    void SetStepLimit(qint64 steps);
    // Asked every 65,536 steps; a true answer stops the run.
    void SetInterruptCheck(std::function<bool()> check);
    void SetFormatSettings(const ScriptFormatSettings &settings);
    const ScriptFormatSettings &FormatSettings() const;

private:
    std::vector<std::shared_ptr<ScriptGlobals>> ParentGlobals() const;

    QStringList FLines;
    QHash<QString, ScriptValue> FHostVariables;
    QSet<QString> FClassNames;
    std::shared_ptr<ScriptGlobals> FGlobals;
    std::unique_ptr<ScriptProgram> FProgram;
    ScriptEngine *FParent = nullptr;
    bool FCompiled = false;
    std::optional<EScriptError> FError;
    std::unique_ptr<ScriptRuntime> FRuntime;
};
