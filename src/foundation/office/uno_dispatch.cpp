/*
 * Lets scripts work with office objects by name and converts values both ways. A call first looks
 * up the object's own spelling of the name, turns the script arguments into office values,
 * invokes, and turns the result and the out parameters back. Interfaces, structures and exceptions
 * that come back are wrapped in a new UnoDispatch, so calls can be chained; passed as arguments,
 * they are unwrapped again. Each object makes its invocation adapter on first use and keeps it,
 * because changes to a structure live in that adapter.
 */
#include "foundation/office/uno_dispatch.h"

#include "foundation/office/office_suite.h"
#include "foundation/office/uno_support.h"
#include "platform/script/script_error.h"

#include <com/sun/star/beans/XExactName.hpp>
#include <com/sun/star/beans/XMaterialHolder.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/reflection/InvocationTargetException.hpp>
#include <com/sun/star/reflection/XIdlArray.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/reflection/theCoreReflection.hpp>
#include <com/sun/star/script/Invocation.hpp>
#include <com/sun/star/script/XInvocation2.hpp>

#include <limits>

using namespace css;

namespace {

const uno::Reference<reflection::XIdlReflection> &Reflection()
{
    static uno::Reference<reflection::XIdlReflection> reflection;
    // Fetched on first use and then kept. If the fetch raises, the reference stays empty and the
    // next call tries again.
    if (!reflection.is())
        reflection = reflection::theCoreReflection::get(OfficeLocalContext());
    return reflection;
}

[[noreturn]] void UnknownName(const QString &name)
{
    throw EScriptError(QStringLiteral("{Неизвестный идентификатор}: %s"), {name});
}

// Runs office work; the failure a called method raised is reported, not the
// invocation's wrapping of it.
template <typename Work>
decltype(auto) Invoked(Work &&work)
{
    // The unwrapping happens inside OfficeCall, so the inner failure passes through the same
    // handling as one raised directly.
    return OfficeCall([&]() -> decltype(auto) {
        try {
            return work();
        } catch (const reflection::InvocationTargetException &wrapped) {
            // A failure of a derived type also extracts into the base uno::Exception, which keeps
            // its message. If the wrapper holds no exception, the wrapper itself goes on.
            uno::Exception failure;
            if (wrapped.TargetException >>= failure)
                throw failure;
            throw;
        }
    });
}

uno::Sequence<uno::Any> Arguments(const std::vector<ScriptValue> &values)
{
    uno::Sequence<uno::Any> arguments(sal_Int32(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        arguments.getArray()[i] = ToUnoAny(values[i]);
    return arguments;
}

ScriptValue SequenceValue(const uno::Any &value)
{
    // The element type is known only at run time, and a sequence of strings does not extract as a
    // sequence of Any. Core reflection reads the length and the elements whatever their type.
    const uno::Reference<reflection::XIdlClass> type = Reflection()->forName(value.getValueTypeName());
    const uno::Reference<reflection::XIdlArray> array = type.is() ? type->getArray() : nullptr;
    // A type that reflection cannot resolve to an array gives a default ScriptValue, not an error.
    if (!array.is())
        return ScriptValue();
    uno::Any sequence = value;
    const sal_Int32 length = array->getLen(sequence);
    // A sequence of sequences is a table: its rows, as long as the longest.
    if (type->getComponentType()->getTypeClass() == uno::TypeClass_SEQUENCE) {
        // The rows are collected first, because the width of the table is known only when the
        // longest row has been seen.
        std::vector<uno::Sequence<uno::Any>> rows;
        sal_Int32 width = 0;
        for (sal_Int32 r = 0; r < length; ++r) {
            const uno::Any row = array->get(sequence, r);
            const uno::Reference<reflection::XIdlArray> rowArray =
                Reflection()->forName(row.getValueTypeName())->getArray();
            uno::Any rowValue = row;
            uno::Sequence<uno::Any> cells(rowArray->getLen(rowValue));
            for (sal_Int32 c = 0; c < cells.getLength(); ++c)
                cells.getArray()[c] = rowArray->get(rowValue, c);
            width = std::max(width, cells.getLength());
            rows.push_back(cells);
        }
        // Bounds are inclusive and start at 0: three rows, the longest of four cells, give 0..2
        // and 0..3. A length of 0 gives the high bound -1.
        ScriptValue table = MakeScriptArray({{0, length - 1}, {0, width - 1}});
        ScriptArray &cells = table.MutableArray();
        // The inner loop runs to the length of its own row, not to the width, so the cells past
        // the end of a shorter row are left as the new array has them.
        for (sal_Int32 r = 0; r < length; ++r)
            for (sal_Int32 c = 0; c < rows[size_t(r)].getLength(); ++c) {
                const qint64 at[] = {r, c};
                cells.At(at, 2) = FromUnoAny(rows[size_t(r)][c]);
            }
        return table;
    }
    ScriptValue list = MakeScriptArray({{0, length - 1}});
    ScriptArray &cells = list.MutableArray();
    for (sal_Int32 i = 0; i < length; ++i) {
        const qint64 at = i;
        // FromUnoAny comes back to SequenceValue for an element that is itself a sequence inside
        // an Any, so such lists nest.
        cells.At(&at, 1) = FromUnoAny(array->get(sequence, i));
    }
    return list;
}

uno::Any ArrayAny(const ScriptArray &array)
{
    if (array.DimCount() == 1) {
        const ScriptArray::Bounds bounds = array.DimBounds(0);
        // A script array may start at any index, while a sequence starts at 0, so the low bound is
        // subtracted throughout. Bounds 1..3 give three elements, with script element 1 at
        // position 0.
        uno::Sequence<uno::Any> sequence(sal_Int32(bounds.high - bounds.low + 1));
        for (qint64 i = bounds.low; i <= bounds.high; ++i)
            sequence.getArray()[i - bounds.low] = ToUnoAny(array.At(&i, 1));
        return uno::Any(sequence);
    }
    if (array.DimCount() == 2) {
        const ScriptArray::Bounds rows = array.DimBounds(0);
        const ScriptArray::Bounds columns = array.DimBounds(1);
        uno::Sequence<uno::Sequence<uno::Any>> table(sal_Int32(rows.high - rows.low + 1));
        for (qint64 r = rows.low; r <= rows.high; ++r) {
            uno::Sequence<uno::Any> &row = table.getArray()[r - rows.low];
            // The row must get its length before its buffer is taken, since realloc may replace
            // the buffer.
            row.realloc(sal_Int32(columns.high - columns.low + 1));
            uno::Any *cells = row.getArray();
            for (qint64 c = columns.low; c <= columns.high; ++c) {
                const qint64 at[] = {r, c};
                cells[c - columns.low] = ToUnoAny(array.At(at, 2));
            }
        }
        return uno::Any(table);
    }
    // Reached for any number of dimensions other than one or two.
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"),
                       {QStringLiteral("%1-D array").arg(array.DimCount())});
}

} // namespace

UnoDispatch::UnoDispatch(const uno::Any &object)
    : FObject(object)
{
}

UnoDispatch::~UnoDispatch()
{
    // Releasing a reference is a call to the office and can raise when the connection is gone.
    // Clearing both members here keeps that inside the try; left to the members' own destructors,
    // the exception would escape this destructor and end the program.
    try {
        FInvocation.clear();
        FObject.clear();
    } catch (const uno::Exception &) {
        // The office went away: nothing is left to release.
    }
}

uno::Any UnoDispatch::Object() const
{
    // A structure is a value: the adapter works on its own copy, and fields set through it do not
    // reach FObject, so the changed copy is fetched back. Without an adapter no field can have
    // been set and FObject is still current. An interface refers to the one office object, so
    // FObject serves as it is.
    if (FObject.getValueTypeClass() == uno::TypeClass_STRUCT && FInvocation.is())
        return OfficeCall([&] {
            return uno::Reference<beans::XMaterialHolder>(FInvocation, uno::UNO_QUERY_THROW)->getMaterial();
        });
    return FObject;
}

const uno::Reference<script::XInvocation2> &UnoDispatch::Invocation() const
{
    // Made on first use and kept for the life of this object. A second adapter for a structure
    // would start again from FObject and lose the fields already set.
    if (!FInvocation.is())
        OfficeCall([&] {
            const uno::Reference<lang::XSingleServiceFactory> factory = script::Invocation::create(OfficeLocalContext());
            // The invocation service makes its adapters only through this
            // factory interface, which the type library marks as old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            FInvocation.set(factory->createInstanceWithArguments(uno::Sequence<uno::Any>(&FObject, 1)),
                            uno::UNO_QUERY_THROW);
#pragma GCC diagnostic pop
        });
    return FInvocation;
}

QString UnoDispatch::ExactName(const QString &name) const
{
    // The lookup ignores case and answers with an empty string when the object has no such name.
    const rtl::OUString exact = OfficeCall([&] {
        return uno::Reference<beans::XExactName>(Invocation(), uno::UNO_QUERY_THROW)->getExactName(ToOUString(name));
    });
    if (exact.isEmpty())
        UnknownName(name);
    return ToQString(exact);
}

ScriptValue UnoDispatch::Call(const QString &name, std::vector<ScriptValue> &arguments)
{
    // Handled before the name lookup, which would otherwise search the office object for it.
    if (name.compare(QLatin1String("Bridge_GetStruct"), Qt::CaseInsensitive) == 0) {
        if (arguments.size() != 1)
            throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {name});
        return Bridge_GetStruct(arguments[0].ToString());
    }
    const rtl::OUString exact = ToOUString(ExactName(name));
    const uno::Reference<script::XInvocation2> &invocation = Invocation();
    // A name that is no method can still be a property, but a property takes no arguments. With
    // arguments the name is therefore reported as unknown, and without them its value is read.
    if (!Invoked([&] { return invocation->hasMethod(exact); })) {
        if (!arguments.empty())
            UnknownName(name);
        return Invoked([&] { return FromUnoAny(invocation->getValue(exact)); });
    }
    uno::Sequence<sal_Int16> outIndices;
    uno::Sequence<uno::Any> outValues;
    const uno::Any result =
        Invoked([&] { return invocation->invoke(exact, Arguments(arguments), outIndices, outValues); });
    // Only out parameters come back, and outIndices tells which argument each value belongs to: an
    // index of 2 in first place puts outValues[0] into arguments[2]. A position beyond the
    // arguments given is passed over.
    for (sal_Int32 i = 0; i < outIndices.getLength(); ++i)
        if (size_t(outIndices[i]) < arguments.size())
            arguments[size_t(outIndices[i])] = FromUnoAny(outValues[i]);
    return FromUnoAny(result);
}

// A getter written without brackets (Calc.getSheets) reads as a property.
ScriptValue UnoDispatch::GetProperty(const QString &name, const std::vector<ScriptValue> &indices)
{
    // Call writes out parameters into the vector it is given, so it gets a copy; what it writes
    // there is dropped.
    std::vector<ScriptValue> arguments = indices;
    return Call(name, arguments);
}

void UnoDispatch::SetProperty(const QString &name, const std::vector<ScriptValue> &indices, const ScriptValue &value)
{
    // Properties with an index cannot be set; this is raised before the office is asked for the
    // name.
    if (!indices.empty())
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {name});
    const rtl::OUString exact = ToOUString(ExactName(name));
    // For a structure this changes the adapter's copy, which Object() reads back when the
    // structure is passed on.
    Invoked([&] { Invocation()->setValue(exact, ToUnoAny(value)); });
}

ScriptValue Bridge_GetStruct(const QString &typeName)
{
    return OfficeCall([&] {
        // An unknown name gives an empty reference. Interfaces, enums and other types that are not
        // structures are refused too.
        const uno::Reference<reflection::XIdlClass> type = Reflection()->forName(ToOUString(typeName));
        if (!type.is() || type->getTypeClass() != uno::TypeClass_STRUCT)
            throw EOfficeError(QStringLiteral("{Неизвестный тип %s}"), {typeName});
        uno::Any object;
        type->createObject(object);
        return ScriptValue(std::make_shared<UnoDispatch>(object));
    });
}

uno::Any ToUnoAny(const ScriptValue &value)
{
    switch (value.Kind()) {
    case ScriptKind::Unassigned:
    // Both kinds become a void Any, so the difference between them is lost on the way to the
    // office.
    case ScriptKind::Null:
        return {};
    case ScriptKind::Boolean:
        return uno::Any(value.Boolean());
    case ScriptKind::Integer: {
        const qint64 number = value.Integer();
        // An integer goes as a 32-bit value whenever it fits, because a 64-bit Any does not
        // extract into a 32-bit parameter. 2147483647 still goes as sal_Int32, 2147483648 as
        // sal_Int64.
        if (number >= std::numeric_limits<sal_Int32>::min() && number <= std::numeric_limits<sal_Int32>::max())
            return uno::Any(sal_Int32(number));
        return uno::Any(sal_Int64(number));
    }
    case ScriptKind::Double:
        return uno::Any(value.Double());
    case ScriptKind::Date:
        // Goes as its bare day number without a mark that it was a date, so it comes back as a
        // plain number.
        return uno::Any(value.DateDays());
    case ScriptKind::String:
        return uno::Any(ToOUString(value.String()));
    case ScriptKind::Array:
        return ArrayAny(value.Array());
    case ScriptKind::Dispatch:
        return UnoObjectOf(value);
    case ScriptKind::Object:
        // A host object has no office counterpart and leaves the switch for the error below.
        break;
    }
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("object")});
}

ScriptValue FromUnoAny(const uno::Any &value)
{
    switch (value.getValueTypeClass()) {
    case uno::TypeClass_VOID:
        return {};
    case uno::TypeClass_BOOLEAN:
        return value.get<bool>();
    case uno::TypeClass_BYTE:
    case uno::TypeClass_SHORT:
    case uno::TypeClass_UNSIGNED_SHORT:
    case uno::TypeClass_LONG:
    case uno::TypeClass_UNSIGNED_LONG:
    case uno::TypeClass_HYPER:
        // The 64-bit extraction widens all the smaller integer types, signed or unsigned, so one
        // line serves them.
        return qint64(value.get<sal_Int64>());
    case uno::TypeClass_UNSIGNED_HYPER:
        return qint64(value.get<sal_uInt64>());
    case uno::TypeClass_FLOAT:
    case uno::TypeClass_DOUBLE:
        return value.get<double>();
    case uno::TypeClass_CHAR:
        return QString(QChar(*static_cast<const sal_Unicode *>(value.getValue())));
    case uno::TypeClass_STRING:
        return ToQString(value.get<rtl::OUString>());
    case uno::TypeClass_TYPE:
        return ToQString(value.get<uno::Type>().getTypeName());
    case uno::TypeClass_ENUM:
        // The enum's C++ type is not known here, so the value is read straight from the Any, where
        // an enum is stored as a 32-bit integer. Scripts get the number, not the name.
        return qint64(*static_cast<const sal_Int32 *>(value.getValue()));
    case uno::TypeClass_SEQUENCE:
        return SequenceValue(value);
    case uno::TypeClass_INTERFACE: {
        // An Any can have an interface type and still hold no object. Scripts then see Null, not a
        // UnoDispatch on which each call would fail.
        const uno::Reference<uno::XInterface> object(value, uno::UNO_QUERY);
        return object.is() ? ScriptValue(std::make_shared<UnoDispatch>(value)) : ScriptValue::Null();
    }
    case uno::TypeClass_STRUCT:
    case uno::TypeClass_EXCEPTION:
        return ScriptValue(std::make_shared<UnoDispatch>(value));
    default:
        return {};
    }
}

uno::Any UnoObjectOf(const ScriptValue &value)
{
    // Other classes may stand behind a Dispatch value, so its real type is checked. A different
    // class or an empty pointer fails the cast and ends in the error below.
    if (value.Kind() == ScriptKind::Dispatch)
        if (const auto *object = dynamic_cast<const UnoDispatch *>(value.Dispatch().get()))
            return object->Object();
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("variant")});
}
