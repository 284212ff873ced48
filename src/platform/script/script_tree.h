#pragma once

// The compiled form of a script: a tree of expression and statement nodes
// whose names are already resolved to storage slots and whose operators are
// already chosen. Internal to the engine.

#include "platform/script/script_error.h"
#include "platform/script/script_signature.h"
#include "platform/script/script_value.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <new>
#include <optional>

// What the compiler knows of a value's type.
enum class ScriptType : quint8 { Variant, Integer, Real, String, Boolean, Date, Array, Object, None };

// The basic type of an upper-case type name (INTEGER, STRING, ...); none for
// other names.
std::optional<ScriptType> ScriptBasicType(const QString &upperName);

struct ScriptTypeInfo;
struct ScriptHostFunction;
struct ScriptMember;
class ScriptClass;
using ScriptTypeRef = std::shared_ptr<const ScriptTypeInfo>;

struct ScriptTypeInfo {
    ScriptType type = ScriptType::Variant;
    ScriptTypeRef element;                      // arrays
    std::vector<ScriptArray::Bounds> bounds;    // static arrays; none for `array of`
    QString className;                          // objects

    static ScriptTypeRef Basic(ScriptType type);
    // The value a variable of this type starts with; an array is made on
    // first use and shared after that.
    ScriptValue Initial() const;

    mutable std::optional<ScriptValue> arrayInitial;
};

// What a variable holds when its scope starts: a value given in its
// declaration, or else its type's initial value.
struct ScriptStart {
    ScriptTypeRef type;
    ScriptValue value;

    ScriptValue Make() const { return type ? type->Initial() : value; }
};

// How a statement ends: Raise leaves the failure in ScriptRuntime::raised, so
// that the script's own errors travel to their handler without a C++ throw
// at every statement on the way.
enum class ScriptFlow : quint8 { Normal, Break, Continue, Exit, Raise };

// State of one run: the step budget, call depth and errors being handled.
class ScriptRuntime {
public:
    static constexpr int MaxDepth = 4000;
    static constexpr qint64 InterruptInterval = 65536;
    // Letters or cells a built-in routine goes through for one step.
    static constexpr qint64 WorkPerStep = 1024;

    ScriptFormatSettings format;
    qint64 stepLimit = 100'000'000;
    std::function<bool()> interruptCheck;
    std::vector<EScriptError> handled; // the innermost except block's error last
    std::optional<EScriptError> raised; // the failure a ScriptFlow::Raise carries
    // The stack's lowest address a call may reach, with room left below it
    // for built-in and host routines; 0 for no check.
    std::uintptr_t stackFloor = 0;

    void Start();
    void Step()
    {
        if (--FCountdown == 0)
            Checkpoint();
    }
    // Counts the work of a built-in routine over a long text or array, so that
    // the step limit and the interrupt reach it.
    void CountWork(qint64 units)
    {
        FCountdown -= std::max<qint64>(units, 0) / WorkPerStep;
        if (FCountdown <= 0)
            Checkpoint();
    }
    ScriptFlow Raise(EScriptError error)
    {
        raised = std::move(error);
        return ScriptFlow::Raise;
    }
    // Throws the failure a ScriptFlow::Raise left, where a call must end as an
    // expression or the run ends.
    [[noreturn]] void ThrowRaised();
    void Enter()
    {
        const char marker = 0;
        if (FDepth >= MaxDepth || reinterpret_cast<std::uintptr_t>(&marker) < stackFloor)
            throw EScriptAbort(QStringLiteral("{Переполнение стека вызовов}"));
        ++FDepth;
    }
    void Leave() { --FDepth; }

private:
    void Checkpoint();

    qint64 FCountdown = 0;
    qint64 FWindow = 0;
    qint64 FDone = 0;
    qint64 FNextInterrupt = 0;
    int FDepth = 0;
};

struct ScriptFrame {
    ScriptValue *values = nullptr;
    ScriptValue **refs = nullptr;   // `var` parameters
    ScriptFrame *outer = nullptr;   // the frame of the enclosing routine
    ScriptRuntime *runtime = nullptr;
};

// Converts a value for a variable of the type.
ScriptValue ScriptConvert(ScriptType type, ScriptValue value, const ScriptRuntime &runtime);

class ScriptExpr {
public:
    ScriptExpr(ScriptPosition position, ScriptTypeRef type) : position(position), type(std::move(type)) {}
    virtual ~ScriptExpr() = default;

    virtual ScriptValue Eval(ScriptFrame &frame) const = 0;
    // The stored value without a copy, for variables and cells.
    virtual const ScriptValue *Peek(ScriptFrame &) const { return nullptr; }
    // Variables and their parts; a plain variable is one that a `var`
    // parameter may point at for the whole call.
    virtual bool IsAssignable() const { return false; }
    virtual bool IsPlainVariable() const { return false; }
    virtual bool IsConstant() const { return false; }
    // Calls: a routine, or an object's method; a property read turns into a
    // method call when it stands as a statement.
    virtual bool IsCall() const { return false; }
    virtual bool MakeCall() { return false; }
    // The host class member this expression names, when known at compile time.
    virtual const ScriptMember *HostMember() const { return nullptr; }
    virtual ScriptValue &Ref(ScriptFrame &frame) const;
    virtual void Store(ScriptFrame &frame, ScriptValue value) const;

    ScriptType Type() const { return type->type; }

    ScriptPosition position;
    ScriptTypeRef type;
};
using ScriptExprPtr = std::unique_ptr<ScriptExpr>;

class ScriptStmt {
public:
    explicit ScriptStmt(ScriptPosition position) : position(position) {}
    virtual ~ScriptStmt() = default;

    // Counts a step; a failure below it takes this statement's position and
    // goes on as ScriptFlow::Raise. A stopped run goes on as EScriptAbort.
    ScriptFlow Run(ScriptFrame &frame) const
    {
        frame.runtime->Step();
        try {
            return Exec(frame);
        } catch (EScriptAbort &abort) {
            if (!abort.HasPosition())
                abort.SetPosition(position);
            throw;
        } catch (EScriptError &error) {
            if (!error.HasPosition())
                error.SetPosition(position);
            return frame.runtime->Raise(std::move(error));
        } catch (const Exception &error) {
            return frame.runtime->Raise(EScriptError(error.RawMessage(), error.Arguments(), position, error.Detail()));
        } catch (const std::bad_alloc &) {
            return frame.runtime->Raise(EScriptError(QStringLiteral("{Недостаточно памяти}"), {}, position));
        }
    }

    ScriptPosition position;

protected:
    virtual ScriptFlow Exec(ScriptFrame &frame) const = 0;
};
using ScriptStmtPtr = std::unique_ptr<ScriptStmt>;

struct ScriptParam {
    QString name;
    ScriptParamMode mode = ScriptParamMode::Value;
    ScriptTypeRef type;
    std::optional<ScriptValue> defaultValue;
    int slot = 0; // the value slot, or the reference slot of a `var`
};

struct ScriptRoutine {
    QString name;
    int level = 1;                 // nesting of its body; 1 for a routine of the script
    bool isFunction = false;
    ScriptTypeRef resultType;
    std::vector<ScriptParam> params;
    int requiredCount = 0;
    int slotCount = 1;             // slot 0 holds Result
    int refCount = 0;
    std::vector<std::pair<int, ScriptStart>> initials; // locals that start other than Unassigned
    ScriptStmtPtr body;
};

// Built-in routines receive their arguments in order; a `var` argument's
// value is moved in and moved back after the call.
using ScriptBuiltinFn = ScriptValue (*)(ScriptRuntime &runtime, ScriptValue *args, int count);

struct ScriptBuiltin {
    const char *name;
    int minArgs;
    int maxArgs;
    quint32 varMask;    // bit n: argument n is a `var`
    ScriptType result;  // None for a procedure
    ScriptBuiltinFn fn;
};

// The storage of a script's global variables; a child script holding it
// keeps it alive.
struct ScriptGlobals {
    struct Entry {
        ScriptValue *value;
        ScriptTypeRef type;
    };
    std::deque<ScriptValue> values;
    QHash<QString, Entry> names;

    ScriptValue *Add(const QString &name, ScriptTypeRef type, ScriptValue initial);
};

// A compiled script.
struct ScriptProgram {
    std::vector<std::unique_ptr<ScriptRoutine>> routines;
    struct Global {
        QString name;
        ScriptValue *value;
        ScriptTypeRef type;
        ScriptStart start;
    };
    std::vector<Global> globals; // the script's own, set when a run starts
    std::vector<std::shared_ptr<ScriptGlobals>> parents;
    // Parents whose routines the script calls, kept while it lives.
    std::vector<std::shared_ptr<const ScriptProgram>> parentPrograms;
    ScriptStmtPtr main;

    // A routine of the script's own level by upper-case name; null when none.
    const ScriptRoutine *FindRoutine(const QString &name) const;
};

// Node factories, so the parser stays apart from the node classes.
namespace ScriptNodes {

enum class Binary : quint8 { Add, Subtract, Multiply, Divide, Div, Mod, Shl, Shr, And, Or, Xor,
                             Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class Unary : quint8 { Negate, Not };

ScriptExprPtr Constant(ScriptPosition at, ScriptValue value, ScriptTypeRef type);
ScriptExprPtr Global(ScriptPosition at, ScriptValue *value, ScriptTypeRef type);
ScriptExprPtr Local(ScriptPosition at, int hops, int slot, bool reference, ScriptTypeRef type);
ScriptExprPtr MakeBinary(ScriptPosition at, Binary op, ScriptExprPtr left, ScriptExprPtr right, ScriptTypeRef type);
ScriptExprPtr MakeUnary(ScriptPosition at, Unary op, ScriptExprPtr operand, ScriptTypeRef type);
ScriptExprPtr Index(ScriptPosition at, ScriptExprPtr base, std::vector<ScriptExprPtr> indices, ScriptTypeRef type);
// known: the host member the compiler found for the base's class, if any.
ScriptExprPtr Member(ScriptPosition at, ScriptExprPtr base, QString name, std::vector<ScriptExprPtr> args, bool call,
                     const ScriptMember *known = nullptr);
// base[indices]; an object's property read with indices when base is one.
ScriptExprPtr IndexOrProperty(ScriptPosition at, ScriptExprPtr base, std::vector<ScriptExprPtr> indices, ScriptTypeRef type);
struct SetItem {
    ScriptExprPtr low;
    ScriptExprPtr high; // null for a single value
};
ScriptExprPtr In(ScriptPosition at, ScriptExprPtr value, std::vector<SetItem> items);
ScriptExprPtr ArrayOf(ScriptPosition at, std::vector<SetItem> items);
ScriptExprPtr CallRoutine(ScriptPosition at, const ScriptRoutine *routine, int hops, std::vector<ScriptExprPtr> args);
ScriptExprPtr CallBuiltin(ScriptPosition at, const ScriptBuiltin *builtin, std::vector<ScriptExprPtr> args);
ScriptExprPtr NewException(ScriptPosition at, ScriptExprPtr message);
ScriptExprPtr CallHost(ScriptPosition at, std::shared_ptr<const ScriptHostFunction> function,
                       std::vector<ScriptExprPtr> args);
// `TSomeClass.Create(...)`: an object of the host class.
ScriptExprPtr CreateObject(ScriptPosition at, const ScriptClass *scriptClass, std::vector<ScriptExprPtr> args,
                           ScriptTypeRef type);

ScriptStmtPtr Empty(ScriptPosition at);
ScriptStmtPtr Evaluate(ScriptPosition at, ScriptExprPtr call);
ScriptStmtPtr Assign(ScriptPosition at, ScriptExprPtr target, ScriptExprPtr value);
ScriptStmtPtr Block(ScriptPosition at, std::vector<ScriptStmtPtr> statements);
ScriptStmtPtr If(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr then, ScriptStmtPtr otherwise);
ScriptStmtPtr While(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr body);
ScriptStmtPtr Repeat(ScriptPosition at, ScriptStmtPtr body, ScriptExprPtr condition);
ScriptStmtPtr For(ScriptPosition at, ScriptExprPtr variable, ScriptExprPtr from, ScriptExprPtr to, bool down,
                  ScriptStmtPtr body);
struct CaseBranch {
    std::vector<std::pair<ScriptValue, ScriptValue>> ranges;
    ScriptStmtPtr body;
};
ScriptStmtPtr Case(ScriptPosition at, ScriptExprPtr selector, std::vector<CaseBranch> branches, ScriptStmtPtr otherwise);
ScriptStmtPtr Jump(ScriptPosition at, ScriptFlow flow);
ScriptStmtPtr TryExcept(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr handler);
ScriptStmtPtr TryFinally(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr finally);
ScriptStmtPtr Raise(ScriptPosition at, ScriptExprPtr exception); // null: raise again
ScriptStmtPtr With(ScriptPosition at, ScriptExprPtr holder, ScriptExprPtr object, ScriptStmtPtr body);

} // namespace ScriptNodes

// Compares as the script's `=` and `<` do: negative, 0 or positive; equal
// kinds that have no order compare by identity.
int ScriptCompare(const ScriptValue &left, const ScriptValue &right);
