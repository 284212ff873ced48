/*
 * Runs scripts on behalf of a host program, which registers classes, functions and variables,
 * supplies the source lines, then compiles, executes or calls single routines. Compile builds a
 * fresh table of globals from the host variables, adds what the parent engines offer and hands it
 * all to ScriptCompile. Execute and Call both go through Run, which supplies the stack and turns
 * script errors into a stored FError. Names are upper-cased before they are stored or looked up
 * here, so their case does not matter. Host variables live apart from the globals and so outlast
 * both Clear and a new compile.
 */
#include "platform/script/script_engine.h"

#include "platform/script/script_compiler.h"
#include "platform/script/script_host.h"
#include "platform/script/script_module.h"
#include "platform/script/script_standard.h"

#include <QScopeGuard>
#include "platform/script/script_stack.h"

namespace {

// A host object's variable has its class, so the compiler knows its members.
ScriptTypeRef HostVariableType(const ScriptValue &value)
{
    // An object with no class offers no members to check against, so it is typed as Variant like
    // any plain value.
    if (value.Kind() != ScriptKind::Object || !value.Object().scriptClass)
        return ScriptTypeInfo::Basic(ScriptType::Variant);
    auto info = std::make_shared<ScriptTypeInfo>();
    info->type = ScriptType::Object;
    info->className = value.Object().scriptClass->Name().toUpper();
    return info;
}

// Room for the deepest recursion a script may reach, committed only as used,
// and the part of it kept for built-in and host routines below the last call.
constexpr std::size_t StackSize = 256u << 20;
// Of the 256 MiB, scripts may use 252: if the lowest address is 0x10000000, Run puts the floor at
// 0x10400000.
constexpr std::size_t StackReserve = 4u << 20;

} // namespace

ScriptEngine::ScriptEngine()
    : FHost(std::make_shared<ScriptHost>())
    , FGlobals(std::make_shared<ScriptGlobals>())
    , FRuntime(std::make_unique<ScriptRuntime>())
{
    // The standard set goes first: AddFunction ignores a name already taken, so a module cannot
    // replace a standard function.
    ScriptRegisterStandard(*this);
    for (ScriptModule *module : GlobalModules().Modules())
        module->Register(*this);
}

ScriptEngine::~ScriptEngine() = default;

// Drops the script, its globals and its error, but keeps the host variables and registrations,
// which the next Compile uses again.
void ScriptEngine::Clear()
{
    FLines.clear();
    FProgram.reset();
    FGlobals = std::make_shared<ScriptGlobals>();
    FCompiled = false;
    FError.reset();
}

void ScriptEngine::SetLines(const QStringList &lines)
{
    FLines = lines;
    // FGlobals stays as it was, so Variable can still read the last run's values until the next
    // Compile.
    FProgram.reset();
    FCompiled = false;
}

bool ScriptEngine::Compile()
{
    FError.reset();
    FProgram.reset();
    // Set before the attempt, so Execute does not compile the same failed text again; it finds no
    // program and returns false, with FError still telling why.
    FCompiled = true;
    ScriptCompileInput input;
    input.text = FLines.join(QLatin1Char('\n'));
    input.globals = std::make_shared<ScriptGlobals>();
    for (auto it = FHostVariables.cbegin(); it != FHostVariables.cend(); ++it)
        input.globals->Add(it.key(), HostVariableType(it.value()), it.value());
    for (const ScriptEngine *parent : Parents()) {
        input.parents.push_back(parent->FGlobals);
        // A parent without a program still lends its globals, just no routines.
        if (parent->FProgram)
            input.parentPrograms.push_back(parent->FProgram);
    }
    input.host = FHost.get();
    FGlobals = input.globals;
    try {
        // Variable and SetVariable already work on the table passed in here, so they see the
        // globals the compiler adds to it.
        FProgram = ScriptCompile(input);
        return true;
    } catch (const EScriptError &error) {
        FError = error;
        return false;
    }
}

bool ScriptEngine::Execute()
{
    if (!FCompiled && !Compile())
        return false;
    if (!FProgram)
        return false;
    return Run([&](ScriptRuntime &runtime, ScriptFrame &frame) {
        // A value the host gave a name wins over the script's own start.
        for (const ScriptProgram::Global &global : FProgram->globals) {
            auto host = FHostVariables.constFind(global.name);
            *global.value = host == FHostVariables.constEnd() ? global.start.Make()
                                                             : ScriptConvert(global.type->type, *host, runtime);
        }
        // A script exception left unhandled arrives as a flow result, not a C++ exception;
        // ThrowRaised converts it so that Run can record it.
        if (FProgram->main->Run(frame) == ScriptFlow::Raise)
            runtime.ThrowRaised();
    });
}

// Calls one routine of the program compiled earlier, without compiling or resetting globals, so it
// sees the values the last run left. Unlike Execute it reports failure by throwing.
ScriptValue ScriptEngine::Call(const QString &name, std::vector<ScriptValue> args)
{
    const ScriptRoutine *routine = FProgram ? FProgram->FindRoutine(name) : nullptr;
    if (!routine) {
        FError = EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {name});
        throw *FError;
    }
    const std::shared_ptr<const ScriptProgram> program = FProgram; // a handler may recompile
    ScriptValue result;
    const bool done = Run([&](ScriptRuntime &, ScriptFrame &frame) {
        // With three parameters of which two are required, two or three arguments pass; one or
        // four raise the error.
        if (int(args.size()) < routine->requiredCount || args.size() > routine->params.size())
            throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {name});
        // The arguments are the call's variables, so `var` parameters write into them.
        std::vector<ScriptExprPtr> exprs;
        // The nodes keep pointers into args, so it must not grow or shrink before Eval returns.
        for (ScriptValue &arg : args)
            exprs.push_back(ScriptNodes::Global({}, &arg, ScriptTypeInfo::Basic(ScriptType::Variant)));
        result = ScriptNodes::CallRoutine({}, routine, 0, std::move(exprs))->Eval(frame);
    });
    // Run sets FError before each return of false, so there is a value to throw.
    if (!done)
        throw *FError;
    return result;
}

template <typename Body> bool ScriptEngine::Run(Body body)
{
    ScriptRuntime &runtime = *FRuntime;
    // A nested run stays on the current stack, keeps its floor and does not call Start again, so
    // the outer run's state goes on undisturbed.
    if (FRunning > 0) {
        // Called from a host routine of a run: its failure goes up through that run.
        ScriptFrame frame{nullptr, nullptr, nullptr, &runtime};
        body(runtime, frame);
        return true;
    }
    FError.reset();
    runtime.Start();
    ++FRunning;
    // Made before the try block, so the count also drops when an exception of another type leaves
    // Run; otherwise every later run would be taken for a nested one.
    const auto done = qScopeGuard([this] { --FRunning; });
    try {
        RunOnOwnStack(StackSize, [&](const char *lowest) {
            runtime.stackFloor = lowest ? reinterpret_cast<std::uintptr_t>(lowest) + StackReserve : 0;
            ScriptFrame frame{nullptr, nullptr, nullptr, &runtime};
            body(runtime, frame);
        });
        return true;
    } catch (const EScriptError &error) {
        FError = error;
        return false;
    } catch (const std::bad_alloc &) {
        // Outside every statement: the globals' start, a call's arguments.
        FError = EScriptError(QStringLiteral("{Недостаточно памяти}"));
        return false;
    }
}

void ScriptEngine::SetParent(ScriptEngine *parent)
{
    FParent = parent;
    // The parent's globals and routines are compile input, so the next Execute must compile again.
    FCompiled = false;
}

std::vector<const ScriptEngine *> ScriptEngine::Parents() const
{
    std::vector<const ScriptEngine *> parents;
    // Bounded, so parents set in a ring cannot loop.
    for (const ScriptEngine *p = FParent; p && parents.size() < 64; p = p->FParent)
        parents.push_back(p);
    return parents;
}

// Keeps the raw value for later compiles and runs, and also updates the current globals at once. A
// name the script declared gets the value converted to its declared type; an unknown name is added
// as a Variant.
void ScriptEngine::SetVariable(const QString &name, const ScriptValue &value)
{
    const QString key = name.toUpper();
    FHostVariables.insert(key, value);
    auto it = FGlobals->names.find(key);
    if (it != FGlobals->names.end())
        *it->value = ScriptConvert(it->type->type, value, *FRuntime);
    else
        FGlobals->Add(key, ScriptTypeInfo::Basic(ScriptType::Variant), value);
}

ScriptValue ScriptEngine::Variable(const QString &name) const
{
    const QString key = name.toUpper();
    auto it = FGlobals->names.constFind(key);
    if (it != FGlobals->names.constEnd())
        return *it->value;
    // Reached, for example, after Clear, when the globals are empty but the host's values remain;
    // a name unknown to both gives a default value.
    return FHostVariables.value(key);
}

void ScriptEngine::AddObject(const QString &name, void *instance, const QString &className)
{
    // The class must be registered beforehand; otherwise this raises and no variable is set.
    ScriptClass *scriptClass = FindClass(className);
    if (!scriptClass)
        throw EScriptError(QStringLiteral("{Неизвестный класс}: %s"), {className});
    SetVariable(name, ScriptObject{instance, scriptClass});
}

ScriptClass &ScriptEngine::AddClass(const QString &name, const QString &parentName)
{
    return FHost->Add(name, parentName);
}

bool ScriptEngine::KnowsClass(const QString &name) const
{
    return FindClass(name) != nullptr;
}

ScriptClass *ScriptEngine::FindClass(const QString &name) const
{
    return FHost->Find(name.toUpper());
}

void ScriptEngine::AddFunction(const QString &signature, ScriptFunctionHandler handler, const QString &category,
                               const QString &description)
{
    auto function = std::make_shared<ScriptHostFunction>();
    function->signature = ParseScriptSignature(signature);
    function->name = function->signature.name.toUpper();
    function->paramTypes = ScriptParamTypes(function->signature);
    function->info = {signature, category, description};
    function->handler = std::move(handler);
    // The first registration of a name wins and a later one is silently dropped, even if its
    // parameters differ.
    if (FHost->functions.contains(function->name))
        return;
    FHost->functions.insert(function->name, function);
    FHost->functionOrder.push_back(function);
}

// Groups functions by category, both in order of registration: functions filed under A, B, A give
// A with two entries, then B with one.
std::vector<ScriptFunctionCategory> ScriptEngine::FunctionCategories() const
{
    std::vector<ScriptFunctionCategory> categories;
    for (const auto &function : FHost->functionOrder) {
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const ScriptFunctionCategory &c) { return c.name == function->info.category; });
        // Inserting may move the vector's storage, so the iterator is taken from the result of
        // insert.
        if (it == categories.end())
            it = categories.insert(categories.end(), {function->info.category, {}});
        it->functions.push_back(function->info);
    }
    return categories;
}



QString ScriptEngine::ErrorMessage() const
{
    return FError ? FError->Summary() : QString();
}

int ScriptEngine::ErrorLine() const
{
    return FError ? FError->Line() : 0;
}

int ScriptEngine::ErrorColumn() const
{
    return FError ? FError->Column() : 0;
}

void ScriptEngine::SetStepLimit(qint64 steps)
{
    // A negative limit is stored as 0.
    FRuntime->stepLimit = std::max<qint64>(0, steps);
}

void ScriptEngine::SetInterruptCheck(std::function<bool()> check)
{
    FRuntime->interruptCheck = std::move(check);
}

void ScriptEngine::SetFormatSettings(const ScriptFormatSettings &settings)
{
    FRuntime->format = settings;
}

const ScriptFormatSettings &ScriptEngine::FormatSettings() const
{
    return FRuntime->format;
}
