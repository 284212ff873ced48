/*
 * Runs a script as a tree of expression and statement nodes that work directly on the values of a
 * ScriptFrame. The ScriptNodes functions near the end build the nodes. An expression is read with
 * Eval, or with Peek when its value is stored and need not be copied, and written with Store or
 * through Ref. A statement tells how it ended by a ScriptFlow, so jumps and script errors travel
 * upwards as return values, with the error itself waiting in the runtime's raised field.
 * EScriptAbort, which ends the whole run, stays a C++ exception that passes through the script's
 * except blocks.
 */
#include "platform/script/script_tree.h"

#include "platform/script/script_host.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void DivisionByZero()
{
    throw EScriptError(QStringLiteral("{Деление на ноль}"));
}

[[noreturn]] void NotAssigned()
{
    throw EScriptError(QStringLiteral("{Объект не задан}"));
}

// Raised where a place to write to is needed and the expression has none.
[[noreturn]] void NoVariable(const QString &what)
{
    throw EScriptError(QStringLiteral("{Требуется переменная}: %s"), {what});
}

// Integer sums are done unsigned, where overflow wraps by definition, and come back through here.
// The largest integer plus 1 thus becomes the smallest one instead of undefined behaviour.
qint64 Wrap(quint64 value)
{
    return qint64(value);
}

// An unassigned value, an object without instance and an empty dispatch pointer all count as nil.
// Null does not; operators and comparisons treat it apart.
bool IsNil(const ScriptValue &value)
{
    switch (value.Kind()) {
    case ScriptKind::Unassigned: return true;
    case ScriptKind::Object: return value.Object().instance == nullptr;
    case ScriptKind::Dispatch: return value.Dispatch() == nullptr;
    default: return false;
    }
}

// The address that tells two objects apart. It is null for nil and also for a value that is no
// object, so a caller has to compare the kinds as well.
const void *Identity(const ScriptValue &value)
{
    if (value.Kind() == ScriptKind::Object)
        return value.Object().instance;
    if (value.Kind() == ScriptKind::Dispatch)
        return value.Dispatch().get();
    return nullptr;
}

using namespace ScriptNodes;

// ---- host objects

[[noreturn]] void UnknownMember(const QString &name)
{
    throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {name});
}

[[noreturn]] void ReadOnly(const QString &name)
{
    throw EScriptError(QStringLiteral("{Свойство только для чтения}: %s"), {name});
}

// For values already known to be objects: adds the check for nil, so that no handler is called
// with a null instance. The reference lives only as long as the value.
const ScriptObject &LiveObject(const ScriptValue &value)
{
    if (IsNil(value))
        NotAssigned();
    return value.Object();
}

// Arguments of a host routine in its parameters' types, defaults filled in.
void PrepareHostArgs(const ScriptSignature &signature, const std::vector<ScriptType> &types,
                     std::vector<ScriptValue> &args, const ScriptRuntime &runtime, const QString &name)
{
    // Too few is measured against the required parameters, too many against all of them, so a
    // missing argument past this point is one that has a default.
    if (int(args.size()) < signature.RequiredCount() || args.size() > signature.params.size())
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {name});
    // After this a handler can read a typed argument with a direct accessor such as String().
    // Variant parameters keep the kind they came with.
    for (size_t i = 0; i < args.size(); ++i)
        if (types[i] != ScriptType::Variant)
            args[i] = ScriptConvert(types[i], std::move(args[i]), runtime);
    // MessageDlg called with three arguments gets its fourth, 0, here.
    for (size_t i = args.size(); i < signature.params.size(); ++i)
        args.push_back(*signature.params[i].defaultValue);
}

// `var` arguments back into the script's variables after a host call.
void WriteBack(const ScriptSignature &signature, const std::vector<ScriptExprPtr> &exprs, std::vector<ScriptValue> &args,
               ScriptFrame &frame)
{
    // An argument that cannot be assigned, such as a constant, is passed over. Parameters filled
    // from defaults have no expression and end the loop.
    for (size_t i = 0; i < exprs.size() && i < signature.params.size(); ++i)
        if (signature.params[i].mode == ScriptParamMode::Var && exprs[i]->IsAssignable())
            exprs[i]->Store(frame, std::move(args[i]));
}

// An indexed property takes as many indices as it declares.
void CheckIndices(const ScriptMember &member, const std::vector<ScriptValue> &indices)
{
    if (indices.size() != size_t(member.indexTypes.size()))
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {member.name});
}

// Reads object[indices] through the default property of the object's class. The suffix on the name
// lets a handler tell a read of an indexed property from a write.
ScriptValue DefaultGet(const ScriptObject &object, const std::vector<ScriptValue> &indices)
{
    const ScriptMember *member = object.scriptClass ? object.scriptClass->DefaultProperty() : nullptr;
    if (!member)
        UnknownMember(QStringLiteral("[]"));
    CheckIndices(*member, indices);
    return member->get(object.instance, *member->owner, member->name + QLatin1String(".GET"), indices);
}

void DefaultSet(const ScriptObject &object, const std::vector<ScriptValue> &indices, const ScriptValue &value)
{
    const ScriptMember *member = object.scriptClass ? object.scriptClass->DefaultProperty() : nullptr;
    if (!member)
        UnknownMember(QStringLiteral("[]"));
    // Refuses a property declared read only and also one that has no set handler to call.
    if (!member->CanWrite() || !member->set)
        ReadOnly(member->name);
    CheckIndices(*member, indices);
    member->set(object.instance, *member->owner, member->name + QLatin1String(".SET"), indices, value);
}

// The general way, for operand kinds that Operate does not settle itself.
ScriptValue Arithmetic(Binary op, const ScriptValue &a, const ScriptValue &b)
{
    // Tested before anything else, so Null wins over other rules: Null div 0 is Null and not a
    // division by zero.
    if (a.IsNull() || b.IsNull())
        return ScriptValue::Null();
    const ScriptKind ka = a.Kind();
    const ScriptKind kb = b.Kind();
    if (op == Binary::Add && (ka == ScriptKind::String || kb == ScriptKind::String)
        && (ka == kb || ka == ScriptKind::Unassigned || kb == ScriptKind::Unassigned)) {
        const QString x = a.ToString();
        const QString y = b.ToString();
        // Checked before the joined text is built, so one that is too long takes no memory.
        ScriptCheckTextLength(x.size() + y.size());
        return ScriptValue(x + y);
    }
    // Unassigned and boolean operands count as integers here, so an unset variant plus 1 stays an
    // integer and does not turn into a real.
    const bool integers = (ka == ScriptKind::Integer || ka == ScriptKind::Boolean || ka == ScriptKind::Unassigned)
                          && (kb == ScriptKind::Integer || kb == ScriptKind::Boolean || kb == ScriptKind::Unassigned);
    switch (op) {
    case Binary::Add:
    case Binary::Subtract:
    case Binary::Multiply: {
        if (integers) {
            const quint64 x = quint64(a.ToInteger());
            const quint64 y = quint64(b.ToInteger());
            return Wrap(op == Binary::Add ? x + y : op == Binary::Subtract ? x - y : x * y);
        }
        const double x = a.ToDouble();
        const double y = b.ToDouble();
        const double r = op == Binary::Add ? x + y : op == Binary::Subtract ? x - y : x * y;
        // One date and one number give a date. Two dates do not, so the difference of two dates is
        // a plain number, and so is any product.
        const bool dates = (ka == ScriptKind::Date) != (kb == ScriptKind::Date) && op != Binary::Multiply;
        return dates ? ScriptValue(ScriptDate{r}) : ScriptValue(r);
    }
    // The result is a real even for 6 / 3. Zero is refused here, as the division itself would
    // quietly give an infinity.
    case Binary::Divide: {
        const double y = b.ToDouble();
        if (y == 0)
            DivisionByZero();
        return a.ToDouble() / y;
    }
    case Binary::Div:
    case Binary::Mod: {
        const qint64 x = a.ToInteger();
        const qint64 y = b.ToInteger();
        if (y == 0)
            DivisionByZero();
        // The smallest 64-bit integer divided by -1 does not fit and is undefined in C++, for the
        // remainder as well. So -1 is handled apart, as a wrapping negation with remainder 0.
        if (y == -1)
            return op == Binary::Div ? Wrap(0 - quint64(x)) : qint64(0);
        // Rounds towards zero: -7 div 2 is -3 and -7 mod 2 is -1.
        return op == Binary::Div ? x / y : x % y;
    }
    // The count is cut to 0 to 63, since a larger shift is undefined in C++: shifting by 65 shifts
    // by 1.
    case Binary::Shl: return Wrap(quint64(a.ToInteger()) << (b.ToInteger() & 63));
    // Shifts the unsigned bits, so zeros come in at the top for negative numbers too: -1 shr 60 is
    // 15.
    case Binary::Shr: return Wrap(quint64(a.ToInteger()) >> (b.ToInteger() & 63));
    case Binary::And:
    case Binary::Or:
    case Binary::Xor: {
        // Two booleans combine as logic and give a boolean; any other pair combines bit by bit, so
        // 6 and 3 is 2.
        if (ka == ScriptKind::Boolean && kb == ScriptKind::Boolean) {
            const bool x = a.Boolean();
            const bool y = b.Boolean();
            return op == Binary::And ? x && y : op == Binary::Or ? x || y : x != y;
        }
        const qint64 x = a.ToInteger();
        const qint64 y = b.ToInteger();
        return op == Binary::And ? x & y : op == Binary::Or ? x | y : x ^ y;
    }
    default: return {};
    }
}

bool Relation(Binary op, const ScriptValue &a, const ScriptValue &b)
{
    // Null equals only Null, and an order test with Null is false, so a < b and a >= b can both be
    // false.
    if (a.IsNull() || b.IsNull()) {
        const bool same = a.IsNull() && b.IsNull();
        return op == Binary::Equal ? same : op == Binary::NotEqual ? !same : false;
    }
    const int c = ScriptCompare(a, b);
    switch (op) {
    case Binary::Equal: return c == 0;
    case Binary::NotEqual: return c != 0;
    case Binary::Less: return c < 0;
    case Binary::LessEqual: return c <= 0;
    case Binary::Greater: return c > 0;
    default: return c >= 0;
    }
}

// ---- expressions

class ConstantNode : public ScriptExpr {
public:
    ConstantNode(ScriptPosition at, ScriptValue value, ScriptTypeRef type) : ScriptExpr(at, std::move(type)), FValue(std::move(value)) {}
    ScriptValue Eval(ScriptFrame &) const override { return FValue; }
    // Points at the node's own value, so an operator reads a constant without copying it.
    const ScriptValue *Peek(ScriptFrame &) const override { return &FValue; }
    bool IsConstant() const override { return true; }

private:
    ScriptValue FValue;
};

// Base of the nodes for variables. A derived class supplies only Ref, the place of the value for a
// given frame; reading, peeking and storing follow from that.
class VariableNode : public ScriptExpr {
public:
    using ScriptExpr::ScriptExpr;
    ScriptValue Eval(ScriptFrame &frame) const override { return Ref(frame); }
    const ScriptValue *Peek(ScriptFrame &frame) const override { return &Ref(frame); }
    bool IsAssignable() const override { return true; }
    // Allows a var argument to be passed by address, and lets Assign look for an append.
    bool IsPlainVariable() const override { return true; }
    void Store(ScriptFrame &frame, ScriptValue value) const override
    {
        // Converts to the declared type first, so a typed variable goes on holding the kind its
        // type stands for.
        Ref(frame) = ScriptConvert(Type(), std::move(value), *frame.runtime);
    }
};

// The address is fixed when the tree is built, so the storage of the globals must not move its
// elements while the tree is in use.
class GlobalNode : public VariableNode {
public:
    GlobalNode(ScriptPosition at, ScriptValue *value, ScriptTypeRef type) : VariableNode(at, std::move(type)), FValue(value) {}
    ScriptValue &Ref(ScriptFrame &) const override { return *FValue; }

private:
    ScriptValue *FValue;
};

// Only the slot number is fixed; the value is looked up in the frame of the running call, so each
// level of a recursion sees its own.
class LocalNode : public VariableNode {
public:
    LocalNode(ScriptPosition at, int slot, ScriptTypeRef type) : VariableNode(at, std::move(type)), FSlot(slot) {}
    ScriptValue &Ref(ScriptFrame &frame) const override { return frame.values[FSlot]; }

private:
    int FSlot;
};

// A var parameter: the slot holds a pointer to the caller's variable, so writes reach that
// variable at once.
class ReferenceNode : public VariableNode {
public:
    ReferenceNode(ScriptPosition at, int slot, ScriptTypeRef type) : VariableNode(at, std::move(type)), FSlot(slot) {}
    ScriptValue &Ref(ScriptFrame &frame) const override { return *frame.refs[FSlot]; }

private:
    int FSlot;
};

// A variable of an enclosing routine. Used only with at least one hop, as Local picks a simpler
// node otherwise.
class OuterNode : public VariableNode {
public:
    OuterNode(ScriptPosition at, int hops, int slot, bool reference, ScriptTypeRef type)
        : VariableNode(at, std::move(type)), FHops(hops), FSlot(slot), FReference(reference) {}
    ScriptValue &Ref(ScriptFrame &frame) const override
    {
        ScriptFrame *outer = &frame;
        // Follows the links of declaration, not of calls. With two hops it reaches the routine
        // that encloses the enclosing one.
        for (int i = 0; i < FHops; ++i)
            outer = outer->outer;
        return FReference ? *outer->refs[FSlot] : outer->values[FSlot];
    }

private:
    int FHops;
    int FSlot;
    // Tells whether FSlot counts into refs or into values; the two are numbered separately.
    bool FReference;
};

// A binary operator on two values, with integers and reals added and
// compared straight away.
ScriptValue Operate(Binary op, const ScriptValue &a, const ScriptValue &b)
{
    if (a.Kind() == ScriptKind::Integer && b.Kind() == ScriptKind::Integer) {
        const qint64 x = a.Integer();
        const qint64 y = b.Integer();
        // Div and Mod are not listed here, so they fall through to Arithmetic and its checks for 0
        // and -1.
        switch (op) {
        case Binary::Add: return Wrap(quint64(x) + quint64(y));
        case Binary::Subtract: return Wrap(quint64(x) - quint64(y));
        case Binary::Multiply: return Wrap(quint64(x) * quint64(y));
        case Binary::Equal: return x == y;
        case Binary::NotEqual: return x != y;
        case Binary::Less: return x < y;
        case Binary::LessEqual: return x <= y;
        case Binary::Greater: return x > y;
        case Binary::GreaterEqual: return x >= y;
        default: break;
        }
    } else if (a.Kind() == ScriptKind::Double && b.Kind() == ScriptKind::Double) {
        const double x = a.Double();
        const double y = b.Double();
        // Division is left out for the same reason: Arithmetic tests the divisor for zero.
        switch (op) {
        case Binary::Add: return x + y;
        case Binary::Subtract: return x - y;
        case Binary::Multiply: return x * y;
        case Binary::Less: return x < y;
        case Binary::Greater: return x > y;
        default: break;
        }
    }
    // Relies on the order of the enum: the comparison operators start at Equal, and the arithmetic
    // and logical ones stand before it.
    if (op >= Binary::Equal)
        return Relation(op, a, b);
    return Arithmetic(op, a, b);
}

// Evaluates the left operand, then the right, and gives both to Operate. And and Or can end after
// the left one.
class BinaryNode : public ScriptExpr {
public:
    BinaryNode(ScriptPosition at, Binary op, ScriptExprPtr left, ScriptExprPtr right, ScriptTypeRef type)
        : ScriptExpr(at, std::move(type)), FOp(op), FLeft(std::move(left)), FRight(std::move(right)) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        // These hold operands that have to be computed. A stored operand is used by its address
        // instead, so long texts and arrays are not copied.
        ScriptValue leftHolder;
        ScriptValue rightHolder;
        const ScriptValue &a = Operand(*FLeft, frame, leftHolder);
        if (FOp == Binary::And || FOp == Binary::Or) {
            // The test holds for a true left side of Or and a false left side of And, where the
            // right side cannot change the result and is not evaluated. Integers go on, since they
            // combine bit by bit.
            if (a.Kind() == ScriptKind::Boolean && a.Boolean() == (FOp == Binary::Or))
                return a;
        }
        // A variable on the left is held by address, so it is read only after the right operand
        // has run, with any change that made. AppendStmt follows the same order.
        return Operate(FOp, a, Operand(*FRight, frame, rightHolder));
    }

    // Op, Left and Right let Assign take a chain of additions apart.
    Binary Op() const { return FOp; }
    const ScriptExpr &Left() const { return *FLeft; }
    const ScriptExpr &Right() const { return *FRight; }

private:
    static const ScriptValue &Operand(const ScriptExpr &expr, ScriptFrame &frame, ScriptValue &holder)
    {
        if (const ScriptValue *stored = expr.Peek(frame))
            return *stored;
        holder = expr.Eval(frame);
        return holder;
    }

    Binary FOp;
    ScriptExprPtr FLeft;
    ScriptExprPtr FRight;
};

// Handles not and the minus sign. Null stays Null under both.
class UnaryNode : public ScriptExpr {
public:
    UnaryNode(ScriptPosition at, Unary op, ScriptExprPtr operand, ScriptTypeRef type)
        : ScriptExpr(at, std::move(type)), FOp(op), FOperand(std::move(operand)) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        const ScriptValue v = FOperand->Eval(frame);
        switch (v.Kind()) {
        case ScriptKind::Null: return v;
        case ScriptKind::Boolean:
            if (FOp == Unary::Not)
                return !v.Boolean();
            break;
        case ScriptKind::Double: 
            if (FOp == Unary::Negate)
                return -v.Double();
            break;
        default: break;
        }
        // On anything but a boolean, not flips the bits: not 5 is -6.
        if (FOp == Unary::Not)
            return ~v.ToInteger();
        // Negation wraps, so the smallest integer stays itself. Kinds other than integer and
        // unassigned are negated as reals.
        if (v.Kind() == ScriptKind::Integer || v.Kind() == ScriptKind::Unassigned)
            return Wrap(0 - quint64(v.ToInteger()));
        return -v.ToDouble();
    }

private:
    Unary FOp;
    ScriptExprPtr FOperand;
};

// Scripts count letters from 1, QString from 0. In abc index 3 gives c, while 0 and 4 raise the
// error.
QString CharAt(const QString &text, qint64 index)
{
    if (index < 1 || index > text.size())
        throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(index)});
    return QString(text.at(index - 1));
}

// What base[i] means is decided at run time by the kind of the base: a letter of a text, a cell of
// an array, the default property of a host object or a property of a dispatch object.
class IndexNode : public ScriptExpr {
public:
    IndexNode(ScriptPosition at, ScriptExprPtr base, std::vector<ScriptExprPtr> indices, ScriptTypeRef type)
        : ScriptExpr(at, std::move(type)), FBase(std::move(base)), FIndices(std::move(indices)) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        // An array held in a variable is indexed where it lies, so only the cell is copied and not
        // the array.
        if (const ScriptValue *cell = Peek(frame))
            return *cell;
        ScriptValue holder = FBase->Eval(frame);
        return Read(frame, holder);
    }

    const ScriptValue *Peek(ScriptFrame &frame) const override
    {
        const ScriptValue *base = FBase->Peek(frame);
        // Leaves before the indices are evaluated: they may call routines, and Read evaluates them
        // itself for the other kinds of base.
        if (!base || base->Kind() != ScriptKind::Array)
            return nullptr;
        QVarLengthArray<qint64, 4> at = Indices(frame);
        return Walk(*base, at);
    }

    bool IsAssignable() const override { return FBase->IsAssignable(); }

    ScriptValue &Ref(ScriptFrame &frame) const override
    {
        // The indices come first, since one of them may call a routine that changes the variable;
        // an address taken earlier could then be stale.
        QVarLengthArray<qint64, 4> at = Indices(frame);
        ScriptValue *value = &FBase->Ref(frame);
        qsizetype used = 0;
        // Walks through arrays of arrays, each level taking as many indices as it has dimensions.
        // For a one-dimensional array of two-dimensional ones, a[1, 2, 3] uses 1 at the first
        // level and 2 and 3 at the second.
        while (used < at.size()) {
            if (value->Kind() != ScriptKind::Array)
                NoVariable(QStringLiteral("[]"));
            ScriptArray &array = value->MutableArray();
            const int take = int(std::min<qsizetype>(array.DimCount(), at.size() - used));
            value = &array.At(at.data() + used, take);
            used += take;
        }
        return *value;
    }

    void Store(ScriptFrame &frame, ScriptValue value) const override
    {
        // Peek shows the kind of the base without copying it. Only a computed base goes into
        // holder, which has to outlive the pointer.
        const ScriptValue *base = FBase->Peek(frame);
        ScriptValue holder;
        if (!base) {
            holder = FBase->Eval(frame);
            base = &holder;
        }
        if (base->Kind() == ScriptKind::String) {
            const qint64 index = FIndices.front()->Eval(frame).ToInteger();
            QString &text = FBase->Ref(frame).String();
            // Called for its range check alone; the result is not needed.
            CharAt(text, index);
            const QString letter = value.ToString(frame.runtime->format);
            // One position takes one letter: with s = abc, s[2] := xy gives axc.
            text.replace(index - 1, 1, letter.left(1));
            return;
        }
        if (base->Kind() == ScriptKind::Object) {
            // The write goes to the object that the base refers to, so the base need not be a
            // variable.
            DefaultSet(LiveObject(*base), Values(frame), value);
            return;
        }
        if (base->Kind() == ScriptKind::Dispatch) {
            std::vector<ScriptValue> at = Values(frame);
            DispatchOf(*base)->SetProperty(QString(), at, value);
            return;
        }
        // Here Type() is the type of the cell, and Ref raises an error if the base turns out not
        // to be an array.
        Ref(frame) = ScriptConvert(Type(), std::move(value), *frame.runtime);
    }

private:
    ScriptValue Read(ScriptFrame &frame, const ScriptValue &base) const
    {
        switch (base.Kind()) {
        case ScriptKind::String: return CharAt(base.String(), FIndices.front()->Eval(frame).ToInteger());
        case ScriptKind::Array: {
            QVarLengthArray<qint64, 4> at = Indices(frame);
            return *Walk(base, at);
        }
        case ScriptKind::Dispatch: return DispatchOf(base)->GetProperty(QString(), Values(frame));
        case ScriptKind::Object: return DefaultGet(LiveObject(base), Values(frame));
        default: throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("[]")});
        }
    }

    static const ScriptValue *Walk(const ScriptValue &base, const QVarLengthArray<qint64, 4> &at)
    {
        const ScriptValue *value = &base;
        qsizetype used = 0;
        while (used < at.size()) {
            if (value->Kind() == ScriptKind::String && used + 1 == at.size())
                return nullptr; // a letter is made, not stored
            if (value->Kind() != ScriptKind::Array)
                throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(at[used])});
            const ScriptArray &array = value->Array();
            const int take = int(std::min<qsizetype>(array.DimCount(), at.size() - used));
            value = &array.At(at.data() + used, take);
            used += take;
        }
        return value;
    }

    // The pointer is borrowed from the value, which has to live until the call through it is over.
    static ScriptDispatch *DispatchOf(const ScriptValue &value)
    {
        if (value.Kind() == ScriptKind::Dispatch && value.Dispatch())
            return value.Dispatch().get();
        if (IsNil(value))
            NotAssigned();
        throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {QStringLiteral("[]")});
    }

    // Evaluated from left to right; up to four indices need no heap memory.
    QVarLengthArray<qint64, 4> Indices(ScriptFrame &frame) const
    {
        QVarLengthArray<qint64, 4> at;
        for (const ScriptExprPtr &index : FIndices)
            at.append(index->Eval(frame).ToInteger());
        return at;
    }

    // Unlike Indices this keeps the kinds as they are, because a property can be indexed by a
    // text, as Values is in string lists.
    std::vector<ScriptValue> Values(ScriptFrame &frame) const
    {
        std::vector<ScriptValue> values;
        for (const ScriptExprPtr &index : FIndices)
            values.push_back(index->Eval(frame));
        return values;
    }

    ScriptExprPtr FBase;
    std::vector<ScriptExprPtr> FIndices;
};

// base.name, with or without arguments, on a host object or a dispatch object. Which of them it is
// shows only at run time, so the type is Variant and the member is looked up during evaluation.
class MemberNode : public ScriptExpr {
public:
    MemberNode(ScriptPosition at, ScriptExprPtr base, QString name, std::vector<ScriptExprPtr> args, bool call,
               const ScriptMember *known)
        : ScriptExpr(at, ScriptTypeInfo::Basic(ScriptType::Variant)), FBase(std::move(base)), FName(std::move(name)),
          FArgs(std::move(args)), FCall(call), FKnown(known) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        const ScriptValue base = FBase->Eval(frame);
        if (base.Kind() == ScriptKind::Object)
            return HostRead(frame, LiveObject(base));
        // The target is settled before the arguments are evaluated, so a call on nil fails without
        // running them.
        ScriptDispatch *target = Target(base);
        std::vector<ScriptValue> args = Values(frame);
        return FCall ? target->Call(FName, args) : target->GetProperty(FName, args);
    }

    bool IsAssignable() const override
    {
        // Without a known member the answer is yes, and Store decides at run time. A read-only
        // property still counts when indices follow it, as the write then goes into the object it
        // gives.
        return !FCall && (!FKnown || (FKnown->kind == ScriptMember::Kind::Property && FKnown->CanWrite())
                          || IndexesValue(*FKnown, FArgs.size()));
    }
    bool IsCall() const override { return FCall; }
    bool MakeCall() override
    {
        FCall = true;
        return true;
    }
    const ScriptMember *HostMember() const override { return FKnown; }
    // Indices after a property make it an indexed property.
    bool TakeIndices(std::vector<ScriptExprPtr> &indices)
    {
        // A call, or a member that has indices already, takes no more: in x.P[1][2] this node
        // takes 1, and 2 goes to an IndexNode around it. The indices are moved out only on
        // success, so after a refusal the caller can still use them.
        if (FCall || !FArgs.empty())
            return false;
        FArgs = std::move(indices);
        // Indices after a plain property index its value, whose type is not known.
        if (!FKnown || FKnown->indexTypes.isEmpty())
            type = ScriptTypeInfo::Basic(ScriptType::Variant);
        return true;
    }

    void Store(ScriptFrame &frame, ScriptValue value) const override
    {
        const ScriptValue base = FBase->Eval(frame);
        if (base.Kind() == ScriptKind::Object) {
            const ScriptObject &object = LiveObject(base);
            const ScriptMember &member = Find(object);
            const std::vector<ScriptValue> indices = Values(frame);
            if (IndexesValue(member, indices.size())) {
                // L.Params[0] := 'x' writes into the object the property gives.
                const ScriptValue holder = PlainRead(object, member);
                if (holder.Kind() != ScriptKind::Object)
                    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("[]")});
                DefaultSet(LiveObject(holder), indices, value);
                return;
            }
            // Checked again here, since the member may have been unknown when the tree was built.
            if (member.kind != ScriptMember::Kind::Property || !member.CanWrite() || !member.set)
                ReadOnly(FName);
            const bool indexed = !member.indexTypes.isEmpty();
            if (indexed)
                CheckIndices(member, indices);
            // Only an indexed property gets the suffix on its name; a plain one is called by the
            // bare name.
            member.set(object.instance, *member.owner, indexed ? FName + QLatin1String(".SET") : FName, indices, value);
            return;
        }
        Target(base)->SetProperty(FName, Values(frame), value);
    }

private:
    ScriptDispatch *Target(const ScriptValue &base) const
    {
        if (base.Kind() == ScriptKind::Dispatch && base.Dispatch())
            return base.Dispatch().get();
        if (IsNil(base))
            NotAssigned();
        UnknownMember(FName);
    }

    // The member for the object's class, remembered for the next object of the same class.
    const ScriptMember &Find(const ScriptObject &object) const
    {
        // In a loop over objects of one class the name is looked up only once. A failed lookup is
        // remembered too and raises the error each time.
        if (object.scriptClass != FLastClass) {
            FLastMember = object.scriptClass ? object.scriptClass->FindMember(FName) : nullptr;
            FLastClass = object.scriptClass;
            // Kept in step with the remembered member, as HostRead converts the arguments by these
            // types.
            FParamTypes = FLastMember ? ScriptParamTypes(FLastMember->signature) : std::vector<ScriptType>();
        }
        if (!FLastMember)
            UnknownMember(FName);
        return *FLastMember;
    }

    ScriptValue HostRead(ScriptFrame &frame, const ScriptObject &object) const
    {
        // Handled before the lookup, so a class need not declare it, and a class without a destroy
        // handler ignores it. The comparison is exact, so names have to arrive in upper case.
        if (FName == QLatin1String("FREE")) {
            if (const ScriptDestroyHandler *destroy = object.scriptClass ? object.scriptClass->Destroyer() : nullptr)
                (*destroy)(object.instance);
            return {};
        }
        const ScriptMember &member = Find(object);
        std::vector<ScriptValue> args = Values(frame);
        if (member.kind == ScriptMember::Kind::Method) {
            PrepareHostArgs(member.signature, FParamTypes, args, *frame.runtime, FName);
            ScriptValue result = member.method(object.instance, *member.owner, FName, args);
            // Reached only if the method returns, so a method that throws leaves the script's
            // variables as they were.
            WriteBack(member.signature, FArgs, args, frame);
            return result;
        }
        if (!member.CanRead())
            throw EScriptError(QStringLiteral("{Свойство только для записи}: %s"), {FName});
        // A property that declares indices gets them all itself; otherwise they belong to the
        // value it returns, as below.
        if (!member.indexTypes.isEmpty()) {
            CheckIndices(member, args);
            return member.get(object.instance, *member.owner, FName + QLatin1String(".GET"), args);
        }
        ScriptValue value = PlainRead(object, member);
        // Indices after a plain property index its value: Item.Params[0] reaches the list's default property.
        if (!args.empty() && value.Kind() == ScriptKind::Object)
            return DefaultGet(LiveObject(value), args);
        return value;
    }

    static bool IndexesValue(const ScriptMember &member, size_t indexCount)
    {
        return member.kind == ScriptMember::Kind::Property && member.indexTypes.isEmpty() && indexCount > 0;
    }

    ScriptValue PlainRead(const ScriptObject &object, const ScriptMember &member) const
    {
        if (!member.CanRead())
            throw EScriptError(QStringLiteral("{Свойство только для записи}: %s"), {FName});
        return member.get(object.instance, *member.owner, FName, {});
    }

    std::vector<ScriptValue> Values(ScriptFrame &frame) const
    {
        std::vector<ScriptValue> values;
        values.reserve(FArgs.size());
        for (const ScriptExprPtr &arg : FArgs)
            values.push_back(arg->Eval(frame));
        return values;
    }

    ScriptExprPtr FBase;
    QString FName;
    std::vector<ScriptExprPtr> FArgs;
    // Chooses between Call and GetProperty for a dispatch object. For a host object the member's
    // own kind decides.
    bool FCall;
    // The member found when the tree was built, or null if it was not known then. Evaluation looks
    // the member up by the actual class instead.
    const ScriptMember *FKnown;
    // These three change during evaluation although the methods are const, so one tree must not
    // run on two threads at once.
    mutable const ScriptClass *FLastClass = nullptr;
    mutable const ScriptMember *FLastMember = nullptr;
    mutable std::vector<ScriptType> FParamTypes;
};

// Tries the items from left to right and stops at the first match, so later ones are not
// evaluated. Null is in no set.
class InNode : public ScriptExpr {
public:
    InNode(ScriptPosition at, ScriptExprPtr value, std::vector<SetItem> items)
        : ScriptExpr(at, ScriptTypeInfo::Basic(ScriptType::Boolean)), FValue(std::move(value)), FItems(std::move(items)) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        const ScriptValue value = FValue->Eval(frame);
        if (value.IsNull())
            return false;
        for (const SetItem &item : FItems) {
            const ScriptValue low = item.low->Eval(frame);
            // An item without an upper bound is a single value. In a range both ends belong to it,
            // and the upper one is evaluated only once the lower one has been passed.
            if (!item.high) {
                if (ScriptCompare(value, low) == 0)
                    return true;
            } else if (ScriptCompare(value, low) >= 0 && ScriptCompare(value, item.high->Eval(frame)) <= 0) {
                return true;
            }
        }
        return false;
    }

private:
    ScriptExprPtr FValue;
    std::vector<SetItem> FItems;
};

// Builds an array counted from 0 and spreads ranges out: [1, 4..6] gives the four cells 1, 4, 5
// and 6.
class ArrayOfNode : public ScriptExpr {
public:
    ArrayOfNode(ScriptPosition at, std::vector<SetItem> items)
        : ScriptExpr(at, ScriptTypeInfo::Basic(ScriptType::Array)), FItems(std::move(items)) {}

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        std::vector<ScriptValue> values;
        for (const SetItem &item : FItems) {
            ScriptValue low = item.low->Eval(frame);
            if (!item.high) {
                values.push_back(std::move(low));
                continue;
            }
            const qint64 high = item.high->Eval(frame).ToInteger();
            // Tested before the loop, so a huge range fails at once instead of filling memory.
            if (high - low.ToInteger() >= ScriptArray::MaxCells)
                throw EScriptError(QStringLiteral("{Слишком большой массив}"));
            // A long range counts as work towards the step limit, though it is a single
            // expression.
            frame.runtime->CountWork(high - low.ToInteger());
            for (qint64 i = low.ToInteger(); i <= high; ++i)
                values.push_back(i);
        }
        // With no items the bounds are 0 to -1, an array without cells.
        ScriptValue result = MakeScriptArray({{0, qint64(values.size()) - 1}});
        ScriptArray &array = result.MutableArray();
        for (qint64 i = 0; i < qint64(values.size()); ++i)
            array.At(&i, 1) = std::move(values[size_t(i)]);
        return result;
    }

private:
    std::vector<SetItem> FItems;
};

// Puts the frame and depth of a call in place and takes them away after it.
class CallGuard {
public:
    explicit CallGuard(ScriptRuntime &runtime) : FRuntime(runtime) { runtime.Enter(); }
    // Runs on each way out of the call, exceptions included, so the depth matches the calls really
    // open.
    ~CallGuard() { FRuntime.Leave(); }
    CallGuard(const CallGuard &) = delete;
    CallGuard &operator=(const CallGuard &) = delete;

private:
    ScriptRuntime &FRuntime;
};

// Calls a routine written in the script: builds its frame, fills in the parameters, runs the body
// and stores copied var arguments back. Each script call nests C++ calls, so recursion in the
// script uses the native stack.
class CallRoutineNode : public ScriptExpr {
public:
    CallRoutineNode(ScriptPosition at, const ScriptRoutine *routine, int hops, std::vector<ScriptExprPtr> args)
        : ScriptExpr(at, routine->isFunction ? routine->resultType : ScriptTypeInfo::Basic(ScriptType::None)),
          FRoutine(routine), FHops(hops), FArgs(std::move(args)) {}
    bool IsCall() const override { return true; }

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        const ScriptRoutine &r = *FRoutine;
        // In place before the arguments are evaluated, so calls made inside them count as one
        // level deeper.
        CallGuard guard(*frame.runtime);
        // The routine's variables and value parameters live here; slot 0 of a function holds its
        // result.
        std::vector<ScriptValue> values(size_t(r.slotCount));
        QVarLengthArray<ScriptValue *, 4> refs(r.refCount);
        // `var` arguments that are parts of variables are copied in and back.
        QVarLengthArray<std::pair<const ScriptExpr *, ScriptValue>, 2> copies;
        // Start values are made anew for each call. Slots not listed begin unassigned.
        for (const auto &[slot, start] : r.initials)
            values[size_t(slot)] = start.Make();
        for (size_t i = 0; i < r.params.size(); ++i) {
            const ScriptParam &p = r.params[i];
            if (i >= FArgs.size()) {
                // The call gave fewer arguments than there are parameters, so the rest take their
                // defaults.
                values[size_t(p.slot)] = *p.defaultValue;
            } else if (p.mode != ScriptParamMode::Var) {
                values[size_t(p.slot)] = ScriptConvert(p.type->type, FArgs[i]->Eval(frame), *frame.runtime);
            } else if (FArgs[i]->IsPlainVariable()) {
                // The routine works on the caller's variable itself, so a change shows there even
                // before the call ends.
                refs[p.slot] = &FArgs[i]->Ref(frame);
            } else {
                // A cell may move when its array changes, and a property has no address at all, so
                // such an argument is worked on as a copy.
                copies.append({FArgs[i].get(), FArgs[i]->Eval(frame)});
            }
        }
        // The addresses are taken only now that the list of copies is complete, since appending
        // can move its elements. c counts the copies in the order in which the first loop made
        // them.
        for (size_t i = 0, c = 0; i < r.params.size() && i < FArgs.size(); ++i)
            if (r.params[i].mode == ScriptParamMode::Var && !FArgs[i]->IsPlainVariable())
                refs[r.params[i].slot] = &copies[qsizetype(c++)].second;
        ScriptFrame inner{values.data(), refs.data(), Outer(frame), frame.runtime};
        // An expression has no flow to return, so a raised error goes on as a C++ exception. The
        // copies are then not stored back.
        if (r.body->Run(inner) == ScriptFlow::Raise)
            frame.runtime->ThrowRaised();
        for (auto &[target, value] : copies)
            target->Store(frame, std::move(value));
        return r.isFunction ? std::move(values[0]) : ScriptValue();
    }

private:
    // The frame of the routine in which the called one is declared, which need not be the caller.
    // With 0 hops it is declared directly in the caller; a nested routine that calls itself needs
    // 1. A routine of level 1 has no outer frame.
    ScriptFrame *Outer(ScriptFrame &frame) const
    {
        if (FRoutine->level == 1)
            return nullptr;
        ScriptFrame *outer = &frame;
        for (int i = 0; i < FHops; ++i)
            outer = outer->outer;
        return outer;
    }

    const ScriptRoutine *FRoutine;
    int FHops;
    std::vector<ScriptExprPtr> FArgs;
};

// Calls a built-in function on a plain array of values. Bit i of varMask marks argument i as var,
// so a mask of 5 marks the first and the third.
class CallBuiltinNode : public ScriptExpr {
public:
    CallBuiltinNode(ScriptPosition at, const ScriptBuiltin *builtin, std::vector<ScriptExprPtr> args)
        : ScriptExpr(at, ScriptTypeInfo::Basic(builtin->result)), FBuiltin(builtin), FArgs(std::move(args)) {}
    bool IsCall() const override { return true; }

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        QVarLengthArray<ScriptValue, 6> values(qsizetype(FArgs.size()));
        // Without var arguments nothing has to be written back, so this shorter way is enough.
        if (FBuiltin->varMask == 0) {
            for (size_t i = 0; i < FArgs.size(); ++i)
                values[qsizetype(i)] = FArgs[i]->Eval(frame);
            return FBuiltin->fn(*frame.runtime, values.data(), int(values.size()));
        }
        // A `var` argument's value moves in and back, so an array is not
        // copied; it moves after the other arguments have read it.
        for (size_t i = 0; i < FArgs.size(); ++i)
            if (!(FBuiltin->varMask & (1u << i)))
                values[qsizetype(i)] = FArgs[i]->Eval(frame);
        QVarLengthArray<ScriptValue *, 4> places;
        for (size_t i = 0; i < FArgs.size(); ++i) {
            if (FBuiltin->varMask & (1u << i)) {
                ScriptValue &place = FArgs[i]->Ref(frame);
                values[qsizetype(i)] = std::move(place);
                // Kept in argument order, which MoveBack counts on when it pairs places with
                // values.
                places.append(&place);
            }
        }
        struct MoveBack {
            const CallBuiltinNode &node;
            QVarLengthArray<ScriptValue, 6> &values;
            QVarLengthArray<ScriptValue *, 4> &places;
            ScriptRuntime &runtime;
            // Runs also when the function throws, so the variables get their values back and are
            // not left emptied by the move.
            ~MoveBack()
            {
                for (size_t i = 0, p = 0; i < node.FArgs.size(); ++i)
                    if (node.FBuiltin->varMask & (1u << i))
                        *places[qsizetype(p++)] = std::move(values[qsizetype(i)]);
            }
        } moveBack{*this, values, places, *frame.runtime};
        ScriptValue result = FBuiltin->fn(*frame.runtime, values.data(), int(values.size()));
        // The function may have left another kind in a var argument. It is converted here, before
        // moveBack is destroyed and moves the values out.
        for (size_t i = 0; i < FArgs.size(); ++i)
            if (FBuiltin->varMask & (1u << i))
                values[qsizetype(i)] = ScriptConvert(FArgs[i]->Type(), std::move(values[qsizetype(i)]), *frame.runtime);
        return result;
    }

private:
    const ScriptBuiltin *FBuiltin;
    std::vector<ScriptExprPtr> FArgs;
};

// An exception the script raises: its message as a value.
class NewExceptionNode : public ScriptExpr {
public:
    NewExceptionNode(ScriptPosition at, ScriptExprPtr message)
        : ScriptExpr(at, ScriptTypeInfo::Basic(ScriptType::Object)), FMessage(std::move(message)) {}
    // The value is a text although the node's type says Object; RaiseStmt reads it with String().
    ScriptValue Eval(ScriptFrame &frame) const override { return FMessage->Eval(frame).ToString(frame.runtime->format); }

private:
    ScriptExprPtr FMessage;
};

// Calls a global function of the host. The shared pointer keeps the function alive for as long as
// the tree refers to it.
class CallHostNode : public ScriptExpr {
public:
    CallHostNode(ScriptPosition at, std::shared_ptr<const ScriptHostFunction> function, std::vector<ScriptExprPtr> args)
        : ScriptExpr(at, ResultType(*function)), FFunction(std::move(function)), FArgs(std::move(args)) {}
    bool IsCall() const override { return true; }

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        // The argument array of the last call is used again, so a call
        // allocates nothing; a call made while it is out gets its own.
        std::vector<ScriptValue> values = std::move(FSpare);
        values.clear();
        values.reserve(FFunction->signature.params.size());
        for (const ScriptExprPtr &arg : FArgs)
            values.push_back(arg->Eval(frame));
        PrepareHostArgs(FFunction->signature, FFunction->paramTypes, values, *frame.runtime, FFunction->name);
        ScriptValue result = FFunction->handler(FFunction->name, values);
        // After the handler and before the array is emptied, as the new values of var arguments
        // are still in it.
        WriteBack(FFunction->signature, FArgs, values, frame);
        // Drops the values at once, so no long text is held until the next call, but keeps the
        // memory. After an exception FSpare is just empty, and the next call allocates anew.
        values.clear();
        FSpare = std::move(values);
        return ScriptConvert(Type(), std::move(result), *frame.runtime);
    }

private:
    static ScriptTypeRef ResultType(const ScriptHostFunction &function)
    {
        // A function without a stated result type gives a Variant, and a procedure gives None.
        if (!function.signature.HasResult())
            return ScriptTypeInfo::Basic(function.signature.isFunction ? ScriptType::Variant : ScriptType::None);
        // A result type that is not a basic one, such as a class name, also counts as Variant.
        return ScriptTypeInfo::Basic(
            ScriptBasicType(function.signature.resultType.toUpper()).value_or(ScriptType::Variant));
    }

    std::shared_ptr<const ScriptHostFunction> FFunction;
    std::vector<ScriptExprPtr> FArgs;
    mutable std::vector<ScriptValue> FSpare;
};

// Creates a host object through the creator of its class. The arguments go there as they are, with
// no count check or conversion, so the creator has to look at them itself.
class CreateObjectNode : public ScriptExpr {
public:
    CreateObjectNode(ScriptPosition at, const ScriptClass *scriptClass, std::vector<ScriptExprPtr> args,
                     ScriptTypeRef type)
        : ScriptExpr(at, std::move(type)), FClass(scriptClass), FArgs(std::move(args)) {}
    bool IsCall() const override { return true; }

    ScriptValue Eval(ScriptFrame &frame) const override
    {
        const ScriptCreateHandler *create = FClass->Creator();
        if (!create)
            UnknownMember(FClass->Name() + QLatin1String(".Create"));
        std::vector<ScriptValue> args;
        for (const ScriptExprPtr &arg : FArgs)
            args.push_back(arg->Eval(frame));
        return ScriptObject{(*create)(*FClass, args), FClass};
    }

private:
    const ScriptClass *FClass;
    std::vector<ScriptExprPtr> FArgs;
};

// ---- statements

class EmptyStmt : public ScriptStmt {
public:
    using ScriptStmt::ScriptStmt;

protected:
    ScriptFlow Exec(ScriptFrame &) const override { return ScriptFlow::Normal; }
};

// A call used as a statement; its result is dropped.
class EvaluateStmt : public ScriptStmt {
public:
    EvaluateStmt(ScriptPosition at, ScriptExprPtr call) : ScriptStmt(at), FCall(std::move(call)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        FCall->Eval(frame);
        return ScriptFlow::Normal;
    }

private:
    ScriptExprPtr FCall;
};

class AssignStmt : public ScriptStmt {
public:
    AssignStmt(ScriptPosition at, ScriptExprPtr target, ScriptExprPtr value)
        : ScriptStmt(at), FTarget(std::move(target)), FValue(std::move(value)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        // The value is computed before the target is touched, so index expressions on the left run
        // after the right side. Store converts to the target's type.
        FTarget->Store(frame, FValue->Eval(frame));
        return ScriptFlow::Normal;
    }

private:
    ScriptExprPtr FTarget;
    ScriptExprPtr FValue;
};

// `s := s + x + y`: the texts go onto the end of the variable's own text,
// which grows in place while no other value shares it, so that a loop of
// appends takes linear time. Until the last part is evaluated the variable
// keeps its old text, as a plain assignment would; whatever is no text goes
// the general way.
class AppendStmt : public ScriptStmt {
public:
    AppendStmt(ScriptPosition at, ScriptExprPtr target, ScriptExprPtr value, const ScriptExpr *first,
               std::vector<const ScriptExpr *> parts)
        : ScriptStmt(at), FTarget(std::move(target)), FValue(std::move(value)), FFirst(first), FParts(std::move(parts))
    {
    }

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        // Compared by address at run time, because a var parameter can be another name for the
        // same variable. If the two differ, this is a plain assignment of the whole sum.
        if (&FFirst->Ref(frame) != &FTarget->Ref(frame)) {
            FTarget->Store(frame, FValue->Eval(frame));
            return ScriptFlow::Normal;
        }
        // The variable is read after the first part, as the expression reads it.
        ScriptValue part = FParts.front()->Eval(frame);
        ScriptValue &target = FTarget->Ref(frame);
        // A number or Null in the variable or the part needs the general operator. Finish goes on
        // at 1, as part 0 is already in the sum.
        if (target.Kind() != ScriptKind::String || part.Kind() != ScriptKind::String)
            return Finish(frame, Operate(Binary::Add, target, part), 1);
        qint64 length = target.String().size() + part.String().size();
        ScriptCheckTextLength(length);
        // With a single part nothing can change the variable between reading and appending, so it
        // needs no check.
        if (FParts.size() == 1) {
            target.String().append(part.String());
            return ScriptFlow::Normal;
        }
        // Held while the other parts are evaluated: a part that changes the
        // variable gives it a text of its own.
        ScriptValue before = target;
        QVarLengthArray<ScriptValue, 4> texts;
        texts.append(std::move(part));
        for (size_t i = 1; i < FParts.size(); ++i) {
            ScriptValue next = FParts[i]->Eval(frame);
            // The sum up to here is rebuilt from the saved text, and the general operator takes
            // over from this part on.
            if (next.Kind() != ScriptKind::String)
                return Finish(frame, Operate(Binary::Add, Joined(before, texts), next), i + 1);
            // length counts the whole result so far, so the limit is met before the appending
            // starts.
            length += next.String().size();
            ScriptCheckTextLength(length);
            texts.append(std::move(next));
        }
        ScriptValue &now = FTarget->Ref(frame);
        // Address and size are compared instead of letters: before shares the text, so both still
        // match unless a part has written to the variable. If one has, the sum is built from the
        // old text and that write is overwritten, as in a plain assignment.
        if (now.Kind() != ScriptKind::String || now.String().constData() != before.String().constData()
            || now.String().size() != before.String().size()) {
            FTarget->Store(frame, Joined(before, texts));
            return ScriptFlow::Normal;
        }
        // The second holder has to go first; while it shares the text, the append would copy all
        // of it.
        before = ScriptValue();
        for (const ScriptValue &text : texts)
            now.String().append(text.String());
        return ScriptFlow::Normal;
    }

private:
    static ScriptValue Joined(const ScriptValue &start, const QVarLengthArray<ScriptValue, 4> &texts)
    {
        QString joined = start.String();
        for (const ScriptValue &text : texts)
            joined.append(text.String());
        return joined;
    }

    // The rest of the sum the general way, from part index from on.
    ScriptFlow Finish(ScriptFrame &frame, ScriptValue sum, size_t from) const
    {
        for (size_t i = from; i < FParts.size(); ++i)
            sum = Operate(Binary::Add, sum, FParts[i]->Eval(frame));
        FTarget->Store(frame, std::move(sum));
        return ScriptFlow::Normal;
    }

    ScriptExprPtr FTarget;
    ScriptExprPtr FValue; // the whole sum, for a target that is not its first operand
    // This and FParts point into nodes owned by FValue, so FValue has to stay even when only the
    // parts are used.
    const ScriptExpr *FFirst;
    std::vector<const ScriptExpr *> FParts; // the operands after the first, in FValue
};

// The first statement that does not end normally stops the block, and its flow goes up unchanged.
class BlockStmt : public ScriptStmt {
public:
    BlockStmt(ScriptPosition at, std::vector<ScriptStmtPtr> statements) : ScriptStmt(at), FStatements(std::move(statements)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        for (const ScriptStmtPtr &statement : FStatements) {
            const ScriptFlow flow = statement->Run(frame);
            if (flow != ScriptFlow::Normal)
                return flow;
        }
        return ScriptFlow::Normal;
    }

private:
    std::vector<ScriptStmtPtr> FStatements;
};

// Null counts as false, so `if` takes the else branch and `repeat` goes on.
bool Condition(const ScriptExpr &condition, ScriptFrame &frame)
{
    const ScriptValue value = condition.Eval(frame);
    return value.Kind() == ScriptKind::Boolean ? value.Boolean() : !value.IsNull() && value.ToBoolean();
}

class IfStmt : public ScriptStmt {
public:
    IfStmt(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr then, ScriptStmtPtr otherwise)
        : ScriptStmt(at), FCondition(std::move(condition)), FThen(std::move(then)), FElse(std::move(otherwise)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        if (Condition(*FCondition, frame))
            return FThen->Run(frame);
        return FElse ? FElse->Run(frame) : ScriptFlow::Normal;
    }

private:
    ScriptExprPtr FCondition;
    ScriptStmtPtr FThen;
    ScriptStmtPtr FElse;
};

// Runs a loop body: true when the loop goes on, with `flow` set when it ends it.
bool LoopBody(const ScriptStmt &body, ScriptFrame &frame, ScriptFlow &flow)
{
    // Each pass counts as a step, so a loop with an empty body uses up steps too.
    frame.runtime->Step();
    const ScriptFlow f = body.Run(frame);
    // Break ends only this loop: flow stays Normal, and the statement after the loop runs.
    if (f == ScriptFlow::Break)
        return false;
    // These two have to leave the enclosing statements as well, so they are passed on through
    // flow.
    if (f == ScriptFlow::Exit || f == ScriptFlow::Raise) {
        flow = f;
        return false;
    }
    return true;
}

class WhileStmt : public ScriptStmt {
public:
    WhileStmt(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr body)
        : ScriptStmt(at), FCondition(std::move(condition)), FBody(std::move(body)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        ScriptFlow flow = ScriptFlow::Normal;
        // The condition stands first, so the body may not run at all, and it is not tested again
        // after a break.
        while (Condition(*FCondition, frame) && LoopBody(*FBody, frame, flow)) {
        }
        return flow;
    }

private:
    ScriptExprPtr FCondition;
    ScriptStmtPtr FBody;
};

// The body runs at least once. After a break or exit the condition is not evaluated.
class RepeatStmt : public ScriptStmt {
public:
    RepeatStmt(ScriptPosition at, ScriptStmtPtr body, ScriptExprPtr condition)
        : ScriptStmt(at), FBody(std::move(body)), FCondition(std::move(condition)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        ScriptFlow flow = ScriptFlow::Normal;
        while (LoopBody(*FBody, frame, flow) && !Condition(*FCondition, frame)) {
        }
        return flow;
    }

private:
    ScriptStmtPtr FBody;
    ScriptExprPtr FCondition;
};

class ForStmt : public ScriptStmt {
public:
    ForStmt(ScriptPosition at, ScriptExprPtr variable, ScriptExprPtr from, ScriptExprPtr to, bool down, ScriptStmtPtr body)
        : ScriptStmt(at), FVariable(std::move(variable)), FFrom(std::move(from)), FTo(std::move(to)), FDown(down),
          FBody(std::move(body)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        // Both bounds are evaluated once, before the first pass, so a body that changes them does
        // not change the number of passes.
        const qint64 first = FFrom->Eval(frame).ToInteger();
        const qint64 last = FTo->Eval(frame).ToInteger();
        ScriptValue &counter = FVariable->Ref(frame);
        ScriptFlow flow = ScriptFlow::Normal;
        // An empty range leaves the counter as it was.
        if (FDown ? first < last : first > last)
            return flow;
        // The end is tested after the body and before the step, so i does not go past last. A loop
        // up to the largest integer ends instead of overflowing.
        for (qint64 i = first;; FDown ? --i : ++i) {
            // The counter is set from i on each pass, so a body that assigns to it does not steer
            // the loop.
            counter = i;
            if (!LoopBody(*FBody, frame, flow) || i == last)
                break;
        }
        return flow;
    }

private:
    ScriptExprPtr FVariable;
    ScriptExprPtr FFrom;
    ScriptExprPtr FTo;
    bool FDown;
    ScriptStmtPtr FBody;
};

// The selector is evaluated once, and the first branch with a matching range wins. A single label
// has to come as a range with equal ends.
class CaseStmt : public ScriptStmt {
public:
    CaseStmt(ScriptPosition at, ScriptExprPtr selector, std::vector<CaseBranch> branches, ScriptStmtPtr otherwise)
        : ScriptStmt(at), FSelector(std::move(selector)), FBranches(std::move(branches)), FElse(std::move(otherwise)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        const ScriptValue value = FSelector->Eval(frame);
        for (const CaseBranch &branch : FBranches)
            for (const auto &[low, high] : branch.ranges)
                if (ScriptCompare(value, low) >= 0 && ScriptCompare(value, high) <= 0)
                    return branch.body->Run(frame);
        return FElse ? FElse->Run(frame) : ScriptFlow::Normal;
    }

private:
    ScriptExprPtr FSelector;
    std::vector<CaseBranch> FBranches;
    ScriptStmtPtr FElse;
};

// A jump does nothing itself; the loop or routine around it acts on the flow it returns.
class JumpStmt : public ScriptStmt {
public:
    JumpStmt(ScriptPosition at, ScriptFlow flow) : ScriptStmt(at), FFlow(flow) {}

protected:
    ScriptFlow Exec(ScriptFrame &) const override { return FFlow; }

private:
    ScriptFlow FFlow;
};

// To be called only after a Raise flow, when raised holds an error. The field is emptied so that a
// handled error does not linger.
EScriptError TakeRaised(ScriptRuntime &runtime)
{
    EScriptError error = std::move(*runtime.raised);
    runtime.raised.reset();
    return error;
}

// Keeps the handled error for ExceptionMessage and `raise;` while its block runs.
class HandledGuard {
public:
    // A stack and not a single field, because a handler can contain another try; the innermost
    // error is at the back.
    HandledGuard(ScriptRuntime &runtime, EScriptError error) : FRuntime(runtime) { runtime.handled.push_back(std::move(error)); }
    ~HandledGuard() { FRuntime.handled.pop_back(); }
    HandledGuard(const HandledGuard &) = delete;
    HandledGuard &operator=(const HandledGuard &) = delete;

private:
    ScriptRuntime &FRuntime;
};

// Acts on a Raise flow only. EScriptAbort goes straight through, so a script cannot keep itself
// running with an except block.
class TryExceptStmt : public ScriptStmt {
public:
    TryExceptStmt(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr handler)
        : ScriptStmt(at), FBody(std::move(body)), FHandler(std::move(handler)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        const ScriptFlow flow = FBody->Run(frame);
        if (flow != ScriptFlow::Raise)
            return flow;
        // The guard lives until the handler has run, so a failure inside the handler still finds
        // the error for `raise;`.
        HandledGuard guard(*frame.runtime, TakeRaised(*frame.runtime));
        return FHandler->Run(frame);
    }

private:
    ScriptStmtPtr FBody;
    ScriptStmtPtr FHandler;
};

class TryFinallyStmt : public ScriptStmt {
public:
    TryFinallyStmt(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr finally)
        : ScriptStmt(at), FBody(std::move(body)), FFinally(std::move(finally)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        ScriptFlow flow;
        try {
            flow = FBody->Run(frame);
        } catch (const EScriptAbort &) {
            // The block runs even when the whole script is being stopped. Its own flow is ignored,
            // because the abort goes on anyway.
            FFinally->Run(frame);
            throw;
        }
        if (flow != ScriptFlow::Raise) {
            // A break, exit or failure in the finally block replaces the way the body ended;
            // otherwise the body's flow goes on.
            const ScriptFlow after = FFinally->Run(frame);
            return after != ScriptFlow::Normal ? after : flow;
        }
        // The body's failure goes on after the finally block, unless that block fails itself.
        EScriptError error = TakeRaised(*frame.runtime);
        // The body's error was taken out beforehand because the finally block may raise and handle
        // errors of its own through the same field.
        if (FFinally->Run(frame) == ScriptFlow::Raise)
            return ScriptFlow::Raise;
        // An exit or break from the finally block does not cancel the failure.
        return frame.runtime->Raise(std::move(error));
    }

private:
    ScriptStmtPtr FBody;
    ScriptStmtPtr FFinally;
};

// Raises a new error from a text or, without an expression, the handled one again.
class RaiseStmt : public ScriptStmt {
public:
    RaiseStmt(ScriptPosition at, ScriptExprPtr exception) : ScriptStmt(at), FException(std::move(exception)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        ScriptRuntime &runtime = *frame.runtime;
        // The script's own text is shown as written: never translated, its braces kept.
        if (FException)
            return runtime.Raise(EScriptError(QStringLiteral("%s"), {FException->Eval(frame).String()}, position));
        // A bare `raise;` outside a handler has nothing to repeat and becomes an error itself.
        if (runtime.handled.empty())
            return runtime.Raise(EScriptError(QStringLiteral("{Ожидается} %s"), {QStringLiteral("'except'")}, position));
        return runtime.Raise(runtime.handled.back());
    }

private:
    ScriptExprPtr FException;
};

// Evaluates the object once into a holder variable, so the body can reach its members without
// evaluating the expression again each time.
class WithStmt : public ScriptStmt {
public:
    WithStmt(ScriptPosition at, ScriptExprPtr holder, ScriptExprPtr object, ScriptStmtPtr body)
        : ScriptStmt(at), FHolder(std::move(holder)), FObject(std::move(object)), FBody(std::move(body)) {}

protected:
    ScriptFlow Exec(ScriptFrame &frame) const override
    {
        FHolder->Ref(frame) = FObject->Eval(frame);
        return FBody->Run(frame);
    }

private:
    ScriptExprPtr FHolder;
    ScriptExprPtr FObject;
    ScriptStmtPtr FBody;
};

} // namespace

// Gives one shared object for each basic type, built at the first call.
ScriptTypeRef ScriptTypeInfo::Basic(ScriptType type)
{
    static const std::vector<ScriptTypeRef> types = [] {
        std::vector<ScriptTypeRef> all;
        // The list is indexed by the enum's number, so the enumerators have to run from 0 without
        // gaps, with None as the last.
        for (int t = 0; t <= int(ScriptType::None); ++t) {
            auto info = std::make_shared<ScriptTypeInfo>();
            info->type = ScriptType(t);
            all.push_back(std::move(info));
        }
        return all;
    }();
    return types[size_t(type)];
}

// The value a new variable of this type starts with. Types without a case of their own start
// unassigned.
ScriptValue ScriptTypeInfo::Initial() const
{
    switch (type) {
    case ScriptType::Integer: return qint64(0);
    case ScriptType::Real: return 0.0;
    case ScriptType::String: return QString();
    case ScriptType::Boolean: return false;
    case ScriptType::Date: return ScriptDate{};
    case ScriptType::Object: return ScriptObject{};
    case ScriptType::Array:
        // The start array is built once and then copied out. A type without bounds is an open
        // array and starts with no cells, 0 to -1; with bounds each cell starts with the element's
        // own start value, which for arrays of arrays comes back through here.
        if (!arrayInitial)
            arrayInitial = bounds.empty() ? MakeScriptArray({{0, -1}}) : MakeScriptArray(bounds, element->Initial());
        return *arrayInitial;
    default: return {};
    }
}

// Clears the errors and counters of an earlier run, so it has to come before the tree runs again.
void ScriptRuntime::Start()
{
    handled.clear();
    raised.reset();
    FDepth = 0;
    FDone = 0;
    FNextInterrupt = InterruptInterval;
    // The window is the number of steps until the next checkpoint. It is one more than the limit
    // because the test there is for more than the limit: with 100 allowed, step 101 stops the
    // script. A limit of 0 or less means none.
    FWindow = stepLimit > 0 ? std::min(InterruptInterval, stepLimit + 1) : InterruptInterval;
    FCountdown = FWindow;
}

// Carries an error kept by a Raise flow over into a C++ exception. raised is emptied first, so the
// same error is not found twice.
void ScriptRuntime::ThrowRaised()
{
    EScriptError error = std::move(*raised);
    raised.reset();
    throw error;
}

void ScriptRuntime::Checkpoint()
{
    // Adds what was used of the window: with a window of 1000 and a countdown of -50, that is 1050
    // steps.
    FDone += FWindow - FCountdown; // counted work may have gone past the window
    if (stepLimit > 0 && FDone > stepLimit)
        throw EScriptAbort(QStringLiteral("{Выполнение скрипта прервано}"));
    if (FDone >= FNextInterrupt) {
        // Reckoned from the present count and not from the old mark, so a big piece of work leads
        // to one check and not to several in a row.
        FNextInterrupt = FDone + InterruptInterval;
        if (interruptCheck && interruptCheck())
            throw EScriptAbort(QStringLiteral("{Выполнение скрипта прервано}"));
    }
    // The next window ends at whichever comes first. With 500 steps to the interrupt check and 30
    // left before the limit, it is 31. Both distances are at least 1 here, so the countdown starts
    // above zero.
    FWindow = FNextInterrupt - FDone;
    if (stepLimit > 0)
        FWindow = std::min(FWindow, stepLimit + 1 - FDone);
    FCountdown = FWindow;
}

// Brings a value to the kind that a declared type holds. One that already has that kind is
// returned as it is; types without a case, such as Variant and Object, let any value through
// unchecked.
ScriptValue ScriptConvert(ScriptType type, ScriptValue value, const ScriptRuntime &runtime)
{
    switch (type) {
    case ScriptType::Integer:
        return value.Kind() == ScriptKind::Integer ? value : ScriptValue(value.ToInteger());
    case ScriptType::Real:
        return value.Kind() == ScriptKind::Double ? value : ScriptValue(value.ToDouble());
    case ScriptType::String:
        // Numbers and dates become text by the formats of the runtime, so the result can differ
        // from a plain ToString().
        return value.Kind() == ScriptKind::String ? value : ScriptValue(value.ToString(runtime.format));
    case ScriptType::Boolean:
        return value.Kind() == ScriptKind::Boolean ? value : ScriptValue(value.ToBoolean());
    case ScriptType::Date:
        return value.Kind() == ScriptKind::Date ? value : ScriptValue(ScriptDate{value.ToDouble()});
    default: return value;
    }
}

// The default for expressions without a place of their own. Properties count among them:
// MemberNode overrides Store and leaves this as it is.
ScriptValue &ScriptExpr::Ref(ScriptFrame &) const
{
    NoVariable(QString());
}

void ScriptExpr::Store(ScriptFrame &frame, ScriptValue value) const
{
    Ref(frame) = ScriptConvert(Type(), std::move(value), *frame.runtime);
}

// The lookup is exact, so the name has to be in upper case already. The integer names all mean one
// type, so BYTE or WORD does not limit the range of a value.
std::optional<ScriptType> ScriptBasicType(const QString &upperName)
{
    static const QHash<QString, ScriptType> basic = {
        {QStringLiteral("INTEGER"), ScriptType::Integer}, {QStringLiteral("INT64"), ScriptType::Integer},
        {QStringLiteral("CARDINAL"), ScriptType::Integer}, {QStringLiteral("WORD"), ScriptType::Integer},
        {QStringLiteral("BYTE"), ScriptType::Integer},     {QStringLiteral("REAL"), ScriptType::Real},
        {QStringLiteral("DOUBLE"), ScriptType::Real},      {QStringLiteral("EXTENDED"), ScriptType::Real},
        {QStringLiteral("CURRENCY"), ScriptType::Real},    {QStringLiteral("BOOLEAN"), ScriptType::Boolean},
        {QStringLiteral("CHAR"), ScriptType::String},      {QStringLiteral("STRING"), ScriptType::String},
        {QStringLiteral("VARIANT"), ScriptType::Variant},  {QStringLiteral("TDATETIME"), ScriptType::Date},
    };
    if (auto it = basic.constFind(upperName); it != basic.constEnd())
        return it.value();
    return std::nullopt;
}

const ScriptRoutine *ScriptProgram::FindRoutine(const QString &name) const
{
    // Nested routines are left out, as they need the frame of an enclosing call.
    for (const auto &routine : routines)
        if (routine->level == 1 && routine->name.compare(name, Qt::CaseInsensitive) == 0)
            return routine.get();
    return nullptr;
}

ScriptValue *ScriptGlobals::Add(const QString &name, ScriptTypeRef type, ScriptValue initial)
{
    // The address of the element is handed out and kept in GlobalNode, so values has to be a
    // container that does not move its elements when it grows.
    values.push_back(std::move(initial));
    ScriptValue *value = &values.back();
    if (!name.isEmpty()) // the compiler's own holders have no name
        names.insert(name, Entry{value, std::move(type)});
    return value;
}

// Gives a negative number, zero or a positive one. Null is sorted out by callers such as Relation.
int ScriptCompare(const ScriptValue &left, const ScriptValue &right)
{
    const ScriptKind a = left.Kind();
    const ScriptKind b = right.Kind();
    // Case counts here, unlike in the comparisons of string lists.
    if (a == ScriptKind::String && b == ScriptKind::String)
        return left.String().compare(right.String());
    // Compared as integers, since a double cannot tell very large neighbours apart.
    if (a == ScriptKind::Integer && b == ScriptKind::Integer)
        return left.Integer() < right.Integer() ? -1 : left.Integer() > right.Integer() ? 1 : 0;
    const bool objects = a == ScriptKind::Object || a == ScriptKind::Dispatch || b == ScriptKind::Object
                         || b == ScriptKind::Dispatch;
    if (objects) {
        // Any two forms of nil are equal, such as an unassigned variant and an object without
        // instance.
        if (IsNil(left) && IsNil(right))
            return 0;
        // Objects have no order. Different ones give 1 whichever side they stand on, so only equal
        // and not equal mean anything.
        return Identity(left) == Identity(right) && a == b ? 0 : 1;
    }
    // Beside a text, an unassigned value is compared as text and not as a number. Two unassigned
    // values are settled here too.
    if ((a == ScriptKind::String || a == ScriptKind::Unassigned) && (b == ScriptKind::String || b == ScriptKind::Unassigned))
        return left.ToString().compare(right.ToString());
    const double x = left.ToDouble();
    const double y = right.ToDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace ScriptNodes {

ScriptExprPtr Constant(ScriptPosition at, ScriptValue value, ScriptTypeRef type)
{
    return std::make_unique<ConstantNode>(at, std::move(value), std::move(type));
}

ScriptExprPtr Global(ScriptPosition at, ScriptValue *value, ScriptTypeRef type)
{
    return std::make_unique<GlobalNode>(at, value, std::move(type));
}

// Picks the node that does the least work: frames are walked only for a variable of an enclosing
// routine.
ScriptExprPtr Local(ScriptPosition at, int hops, int slot, bool reference, ScriptTypeRef type)
{
    if (hops > 0)
        return std::make_unique<OuterNode>(at, hops, slot, reference, std::move(type));
    if (reference)
        return std::make_unique<ReferenceNode>(at, slot, std::move(type));
    return std::make_unique<LocalNode>(at, slot, std::move(type));
}

ScriptExprPtr MakeBinary(ScriptPosition at, Binary op, ScriptExprPtr left, ScriptExprPtr right, ScriptTypeRef type)
{
    return std::make_unique<BinaryNode>(at, op, std::move(left), std::move(right), std::move(type));
}

ScriptExprPtr MakeUnary(ScriptPosition at, Unary op, ScriptExprPtr operand, ScriptTypeRef type)
{
    return std::make_unique<UnaryNode>(at, op, std::move(operand), std::move(type));
}

ScriptExprPtr Index(ScriptPosition at, ScriptExprPtr base, std::vector<ScriptExprPtr> indices, ScriptTypeRef type)
{
    return std::make_unique<IndexNode>(at, std::move(base), std::move(indices), std::move(type));
}

// known is null if the member could not be found when the tree was built; the checks then wait
// until run time.
ScriptExprPtr Member(ScriptPosition at, ScriptExprPtr base, QString name, std::vector<ScriptExprPtr> args, bool call,
                     const ScriptMember *known)
{
    return std::make_unique<MemberNode>(at, std::move(base), std::move(name), std::move(args), call, known);
}

// Indices that follow a member name belong to that member, so its node takes them and is returned
// itself. In the other cases they are still unmoved and go into an IndexNode.
ScriptExprPtr IndexOrProperty(ScriptPosition at, ScriptExprPtr base, std::vector<ScriptExprPtr> indices, ScriptTypeRef type)
{
    if (auto *member = dynamic_cast<MemberNode *>(base.get()); member && member->TakeIndices(indices))
        return base;
    return Index(at, std::move(base), std::move(indices), std::move(type));
}

ScriptExprPtr In(ScriptPosition at, ScriptExprPtr value, std::vector<SetItem> items)
{
    return std::make_unique<InNode>(at, std::move(value), std::move(items));
}

ScriptExprPtr ArrayOf(ScriptPosition at, std::vector<SetItem> items)
{
    return std::make_unique<ArrayOfNode>(at, std::move(items));
}

// The result type is read here and the body only at the call, so a routine can be called in the
// tree before its body is built, as recursion needs.
ScriptExprPtr CallRoutine(ScriptPosition at, const ScriptRoutine *routine, int hops, std::vector<ScriptExprPtr> args)
{
    return std::make_unique<CallRoutineNode>(at, routine, hops, std::move(args));
}

ScriptExprPtr CallBuiltin(ScriptPosition at, const ScriptBuiltin *builtin, std::vector<ScriptExprPtr> args)
{
    return std::make_unique<CallBuiltinNode>(at, builtin, std::move(args));
}

ScriptExprPtr NewException(ScriptPosition at, ScriptExprPtr message)
{
    return std::make_unique<NewExceptionNode>(at, std::move(message));
}

ScriptExprPtr CallHost(ScriptPosition at, std::shared_ptr<const ScriptHostFunction> function,
                       std::vector<ScriptExprPtr> args)
{
    return std::make_unique<CallHostNode>(at, std::move(function), std::move(args));
}

ScriptExprPtr CreateObject(ScriptPosition at, const ScriptClass *scriptClass, std::vector<ScriptExprPtr> args,
                           ScriptTypeRef type)
{
    return std::make_unique<CreateObjectNode>(at, scriptClass, std::move(args), std::move(type));
}

ScriptStmtPtr Empty(ScriptPosition at)
{
    return std::make_unique<EmptyStmt>(at);
}

ScriptStmtPtr Evaluate(ScriptPosition at, ScriptExprPtr call)
{
    return std::make_unique<EvaluateStmt>(at, std::move(call));
}

// Chooses between a plain assignment and an append, which avoids copying a text that grows in a
// loop.
ScriptStmtPtr Assign(ScriptPosition at, ScriptExprPtr target, ScriptExprPtr value)
{
    // A sum of texts or variants whose first operand is a variable may be
    // an append to the target.
    if (target->IsPlainVariable() && (value->Type() == ScriptType::String || value->Type() == ScriptType::Variant)) {
        std::vector<const ScriptExpr *> parts;
        const ScriptExpr *first = value.get();
        // s + a + b is built as (s + a) + b, so walking down the left side collects b, then a, and
        // ends at s. The parts are turned round afterwards.
        while (const auto *sum = dynamic_cast<const BinaryNode *>(first)) {
            if (sum->Op() != Binary::Add)
                break;
            parts.push_back(&sum->Right());
            first = &sum->Left();
        }
        // That the sum starts with some variable is enough here; whether it is the target itself
        // is tested by AppendStmt at run time.
        if (!parts.empty() && first->IsPlainVariable()) {
            std::reverse(parts.begin(), parts.end());
            // first and the parts stay valid, since moving the pointer to the sum does not move
            // its nodes.
            return std::make_unique<AppendStmt>(at, std::move(target), std::move(value), first, std::move(parts));
        }
    }
    return std::make_unique<AssignStmt>(at, std::move(target), std::move(value));
}

ScriptStmtPtr Block(ScriptPosition at, std::vector<ScriptStmtPtr> statements)
{
    return std::make_unique<BlockStmt>(at, std::move(statements));
}

// otherwise may be null when there is no else branch.
ScriptStmtPtr If(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr then, ScriptStmtPtr otherwise)
{
    return std::make_unique<IfStmt>(at, std::move(condition), std::move(then), std::move(otherwise));
}

ScriptStmtPtr While(ScriptPosition at, ScriptExprPtr condition, ScriptStmtPtr body)
{
    return std::make_unique<WhileStmt>(at, std::move(condition), std::move(body));
}

ScriptStmtPtr Repeat(ScriptPosition at, ScriptStmtPtr body, ScriptExprPtr condition)
{
    return std::make_unique<RepeatStmt>(at, std::move(body), std::move(condition));
}

// The variable has to offer Ref, as the counter is written in place; a property cannot serve.
ScriptStmtPtr For(ScriptPosition at, ScriptExprPtr variable, ScriptExprPtr from, ScriptExprPtr to, bool down, ScriptStmtPtr body)
{
    return std::make_unique<ForStmt>(at, std::move(variable), std::move(from), std::move(to), down, std::move(body));
}

// otherwise may be null; a selector that matches no branch then does nothing.
ScriptStmtPtr Case(ScriptPosition at, ScriptExprPtr selector, std::vector<CaseBranch> branches, ScriptStmtPtr otherwise)
{
    return std::make_unique<CaseStmt>(at, std::move(selector), std::move(branches), std::move(otherwise));
}

ScriptStmtPtr Jump(ScriptPosition at, ScriptFlow flow)
{
    return std::make_unique<JumpStmt>(at, flow);
}

ScriptStmtPtr TryExcept(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr handler)
{
    return std::make_unique<TryExceptStmt>(at, std::move(body), std::move(handler));
}

ScriptStmtPtr TryFinally(ScriptPosition at, ScriptStmtPtr body, ScriptStmtPtr finally)
{
    return std::make_unique<TryFinallyStmt>(at, std::move(body), std::move(finally));
}

// A null exception stands for the bare `raise;`.
ScriptStmtPtr Raise(ScriptPosition at, ScriptExprPtr exception)
{
    return std::make_unique<RaiseStmt>(at, std::move(exception));
}

// The holder is written through Ref without conversion, and the body's nodes have to refer to that
// same variable.
ScriptStmtPtr With(ScriptPosition at, ScriptExprPtr holder, ScriptExprPtr object, ScriptStmtPtr body)
{
    return std::make_unique<WithStmt>(at, std::move(holder), std::move(object), std::move(body));
}

} // namespace ScriptNodes
