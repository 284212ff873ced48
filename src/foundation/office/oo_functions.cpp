/*
 * Carries out the calls that a script makes to the office, picking the work by the function's
 * name. The branches read their arguments from one shared vector, turn them into the strings,
 * numbers or office objects that the helpers take, and then return a value, fall through to an
 * empty one or write results back into the vector. RunCalc puts wrapped office objects into the
 * first arguments; when a script passes such objects to later calls, Interface unwraps them again.
 */
#include "foundation/office/oo_functions.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_dispatch.h"
#include "foundation/office/uno_support.h"
#include "platform/script/script_error.h"

#include <com/sun/star/frame/XStorable.hpp>

using namespace css;

namespace {

// Lets a trailing argument be left out: an index past the end gives a default ScriptValue. That
// value is static because the function returns a reference, which must outlive the call.
const ScriptValue &Argument(const std::vector<ScriptValue> &args, size_t index)
{
    static const ScriptValue missing;
    return index < args.size() ? args[index] : missing;
}

QString Path(const ScriptValue &value)
{
    return value.ToString().replace(QLatin1Char('\\'), QLatin1Char('/'));
}

uno::Reference<uno::XInterface> Interface(const ScriptValue &value)
{
    uno::Reference<uno::XInterface> object(UnoObjectOf(value), uno::UNO_QUERY);
    // An empty reference becomes a conversion error here, so the callers can use the result
    // without a check of their own.
    if (!object.is())
        throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("variant")});
    return object;
}

void RunCalc(std::vector<ScriptValue> &args)
{
    if (args.size() < 5)
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {QStringLiteral("OO_RunCalc")});
    OfficeParams params;
    params.FileName = Path(args[3]);
    params.Hidden = args[4].ToBoolean();
    params.FilterName = Argument(args, 5).ToString();
    params.FilterFlags = Argument(args, 6).ToString();
    OO_RunCalc(params);
    // The results are written only after OO_RunCalc has returned, so a start or load that throws
    // leaves the script's variables as they were.
    args[0] = ScriptValue(std::make_shared<UnoDispatch>(uno::Any(params.ServiceManager)));
    args[1] = ScriptValue(std::make_shared<UnoDispatch>(uno::Any(params.Desktop)));
    args[2] = ScriptValue(std::make_shared<UnoDispatch>(uno::Any(params.Calc)));
}

// Takes the document from args[1]; args[0] counts towards the four required arguments but is not
// read.
void SaveDoc(const std::vector<ScriptValue> &args)
{
    if (args.size() < 4)
        throw EScriptError(QStringLiteral("{Неверное число параметров}: %s"), {QStringLiteral("OO_SaveDoc")});
    const uno::Reference<frame::XStorable> document(Interface(args[1]), uno::UNO_QUERY);
    if (!document.is())
        throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("variant")});
    const QString filterName = Argument(args, 4).ToString();
    std::vector<beans::PropertyValue> properties{
        MakeCalcPropertyValue(QStringLiteral("Overwrite"), uno::Any(args[3].ToBoolean()))};
    // Filter flags count only together with a filter name: with args[4] empty or left out, args[5]
    // is ignored.
    if (!filterName.isEmpty()) {
        properties.push_back(MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(ToOUString(filterName))));
        properties.push_back(MakeCalcPropertyValue(QStringLiteral("FilterFlags"),
                                                   uno::Any(ToOUString(Argument(args, 5).ToString()))));
    }
    OfficeCall([&] {
        document->storeToURL(ToOUString(OfficeFileUrl(Path(args[2]))),
                             uno::Sequence<beans::PropertyValue>(properties.data(), sal_Int32(properties.size())));
    });
}

} // namespace

ScriptValue OOFunctions(const QString &name, std::vector<ScriptValue> &args)
{
    if (name == QLatin1String("OO_RUNCALC")) {
        RunCalc(args);
    } else if (name == QLatin1String("OO_SAVEDOC")) {
        SaveDoc(args);
    } else if (name == QLatin1String("OO_SETBORDER")) {
        SetCalcThinBorders(Interface(Argument(args, 1)));
    } else if (name == QLatin1String("OO_SETTITLECEL")) {
        SetCalcHeaderStyle(Interface(Argument(args, 1)));
    } else if (name == QLatin1String("OO_SETBGCOLOR")) {
        SetCalcCellBackground(Interface(Argument(args, 1)), qint32(Argument(args, 2).ToInteger()));
    } else if (name == QLatin1String("OO_GETNUMBERFORMAT")) {
        // The document is the first argument here, unlike the styling calls, which take their
        // range from the second.
        const uno::Reference<lang::XComponent> document(Interface(Argument(args, 0)), uno::UNO_QUERY);
        if (!document.is())
            throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {QStringLiteral("variant")});
        return qint64(CalcNumberFormatKey(document, Argument(args, 1).ToString()));
    } else if (name == QLatin1String("OO_GETCELLNAME")) {
        return CalcCellName(int(Argument(args, 0).ToInteger()), int(Argument(args, 1).ToInteger()));
    } else if (name == QLatin1String("CLEARVARIANT")) {
        if (!args.empty())
            args[0] = ScriptValue();
    }
    return {};
}
