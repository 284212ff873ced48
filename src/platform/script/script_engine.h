#pragma once

#include "platform/script/script_class.h"
#include "platform/script/script_error.h"
#include "platform/script/script_value.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ScriptRuntime;
struct ScriptGlobals;
struct ScriptHost;
struct ScriptProgram;

// A host function receives its upper-case name and the arguments in the
// order of its signature; what it stores into a `var` argument is written
// back to the script's variable.
using ScriptFunctionHandler = std::function<ScriptValue(const QString &name, std::vector<ScriptValue> &args)>;

// A registered function as the designer lists it.
struct ScriptFunctionInfo {
    QString signature;   // as registered
    QString category;
    QString description;
};
struct ScriptFunctionCategory {
    QString name;        // empty for functions registered without one
    std::vector<ScriptFunctionInfo> functions;
};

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

    // A host object under the name; the engine never owns it.
    void AddObject(const QString &name, void *instance, const QString &className);
    // A class with its parent ("TObject" and others are known from the start);
    // adding a known name gives the known class.
    ScriptClass &AddClass(const QString &name, const QString &parentName);
    bool KnowsClass(const QString &name) const;
    // Null for an unknown name.
    ScriptClass *FindClass(const QString &name) const;
    // signature: "function STRFormA(s:string;d:integer;ds:string):string;". A
    // name already known keeps its first registration; a text that does not
    // read raises EScriptError naming it.
    void AddFunction(const QString &signature, ScriptFunctionHandler handler, const QString &category = {},
                     const QString &description = {});
    // The registered functions by category, in order of registration.
    std::vector<ScriptFunctionCategory> FunctionCategories() const;

    // Calls a routine of the compiled script by name (an event handler); a
    // failure raises EScriptError and is kept as the engine's error.
    ScriptValue Call(const QString &name, std::vector<ScriptValue> args = {});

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
    std::vector<const ScriptEngine *> Parents() const;
    template <typename Body> bool Run(Body body);

    QStringList FLines;
    QHash<QString, ScriptValue> FHostVariables;
    std::shared_ptr<ScriptHost> FHost;
    std::shared_ptr<ScriptGlobals> FGlobals;
    std::shared_ptr<const ScriptProgram> FProgram;
    ScriptEngine *FParent = nullptr;
    int FRunning = 0; // runs under way; an event called during a run joins it
    bool FCompiled = false;
    std::optional<EScriptError> FError;
    std::unique_ptr<ScriptRuntime> FRuntime;
};
