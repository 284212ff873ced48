/*
 * Makes the report buffer and the current position's documents callable from scripts. Each entry
 * pairs a signature text with a lambda that unpacks the script's arguments and passes the call on;
 * the work itself is done by ReportCalcBuffer and CurrentDocuments. Procedures without arguments
 * go through AddProcedure, the others read theirs by position. A default value stands both in the
 * signature text and in the helper that reads the argument, so the two must be changed together.
 */
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"

#include "platform/script/script_engine.h"

namespace {

// An argument the script may leave out: its default then.
qint64 IntegerArg(const std::vector<ScriptValue> &Args, size_t Index, qint64 Default = 0)
{
    // The length is tested before the entry is read, so a short argument list and an unassigned
    // entry both end in the default.
    return Index < Args.size() && !Args[Index].IsUnassigned() ? Args[Index].ToInteger() : Default;
}

// A left-out argument counts as false, which matches the defaults written in the signatures.
bool BooleanArg(const std::vector<ScriptValue> &Args, size_t Index)
{
    return Index < Args.size() && !Args[Index].IsUnassigned() && Args[Index].ToBoolean();
}

// Wraps a plain call for the engine: the name and arguments handed in are ignored, and an empty
// value is returned because a procedure has no result.
void AddProcedure(ScriptEngine &Engine, const char *Signature, const char *Category, std::function<void()> Run)
{
    Engine.AddFunction(QString::fromLatin1(Signature),
                       [Run = std::move(Run)](const QString &, std::vector<ScriptValue> &) {
                           Run();
                           return ScriptValue();
                       },
                       QString::fromLatin1(Category));
}

} // namespace

// The lambdas run long after this function has returned. They refer to the session's objects
// behind the two references and not to the local names.
void RegisterCalcBufferScriptFunctions(ScriptEngine &Engine)
{
    ReportCalcBuffer &buffer = ReportCalculation();
    CurrentDocuments &documents = CurrentPositionDocuments();
    const char *brelmox = "Brelmox";
    const char *deprecated = "Deprecated";

    // Arguments are matched by position, so the order in the signature must stay that of the
    // BooleanArg indexes.
    Engine.AddFunction(QStringLiteral("procedure RecalcCurrConstr(Recalc,FastRecalc:boolean; ForceRecalc : boolean = false);"),
                       [&buffer](const QString &, std::vector<ScriptValue> &Args) {
                           buffer.RecalcCurrConstr(BooleanArg(Args, 0), BooleanArg(Args, 1), BooleanArg(Args, 2));
                           return ScriptValue();
                       },
                       QString::fromLatin1(brelmox));
    AddProcedure(Engine, "procedure RecalcCurrConstrAndSave;", brelmox, [&buffer] { buffer.RecalcCurrConstrAndSave(); });
    Engine.AddFunction(QStringLiteral("procedure RestoreConstrBufferFromXML(NewQty : integer = 0; SkipQty : integer = 0; "
                                      "SkipDraw : boolean = false);"),
                       [&buffer](const QString &, std::vector<ScriptValue> &Args) {
                           // A script that names no quantity passes 0, which
                           // RestoreConstrBufferFromXML takes as the whole stored count.
                           buffer.RestoreConstrBufferFromXML(int(IntegerArg(Args, 0)), int(IntegerArg(Args, 1)),
                                                             BooleanArg(Args, 2));
                           return ScriptValue();
                       },
                       QString::fromLatin1(brelmox));
    AddProcedure(Engine, "procedure LoadCurrOffer;", brelmox, [&documents] { documents.LoadCurrOfferToXML(); });
    // RestoreManData is accepted and not used.
    AddProcedure(Engine, "procedure LoadCurrInfo(RestoreManData : boolean = false);", brelmox,
                 [&documents] { documents.LoadCurrInfoToXML(); });
    AddProcedure(Engine, "procedure LoadCurrModel;", brelmox, [&documents] { documents.LoadCurrModelToXML(); });
    AddProcedure(Engine, "procedure ClearCalcBuffer;", brelmox, [&buffer] { buffer.ClearCalcBuffer(); });
    AddProcedure(Engine, "procedure AddConstrToCalcBuffer;", brelmox, [&buffer] { buffer.AddConstrToCalcBuffer(); });
    AddProcedure(Engine, "procedure AddSelectedConstrToCalcBuffer;", brelmox,
                 [&buffer] { buffer.AddSelectedConstrToCalcBuffer(); });
    AddProcedure(Engine, "procedure LoadAllOptCalcBuffer;", brelmox, [&buffer] { buffer.LoadAllOptCalcBuffer(); });
    Engine.AddFunction(QStringLiteral("procedure LoadCutJobsOfPeriod(DateFrom, DateTo: TDateTime);"),
                       [&buffer](const QString &, std::vector<ScriptValue> &Args) {
                           // Both dates are required: at() throws when one is missing. The time of
                           // day is dropped, so the period always covers whole days.
                           buffer.LoadCutJobsOfPeriod(ScriptDateToQDateTime(Args.at(0).ToDouble()).date(),
                                                      ScriptDateToQDateTime(Args.at(1).ToDouble()).date());
                           return ScriptValue();
                       },
                       QString::fromLatin1(brelmox));
    AddProcedure(Engine, "procedure GetStoredCalculation;", brelmox, [&buffer] { buffer.GetStoredCalculation(); });

    // The entries from here on are listed under Deprecated but work like the others, so existing
    // scripts that call them keep running.
    AddProcedure(Engine, "procedure GetCurrOffer;", deprecated, [&documents] { documents.GetCurrOffer(); });
    Engine.AddFunction(QStringLiteral("function GetGlobalParamValue(name:string):string;"),
                       [&documents](const QString &, std::vector<ScriptValue> &Args) {
                           // The one entry here that hands a result back to the script.
                           return ScriptValue(documents.GetGlobalParamValue(Args.at(0).ToString()));
                       },
                       QString::fromLatin1(deprecated));
    AddProcedure(Engine, "procedure LoadPSInDataSets;", deprecated, [&documents] { documents.LoadPSInDataSets(); });
    Engine.AddFunction(QStringLiteral("procedure LoadMatInDataSets(i:integer;j:integer=0);"),
                       [](const QString &, std::vector<ScriptValue> &Args) {
                           // Calls a static method, so the lambda needs no documents object.
                           CurrentDocuments::LoadMatInDataSets(int(IntegerArg(Args, 0)), int(IntegerArg(Args, 1)));
                           return ScriptValue();
                       },
                       QString::fromLatin1(deprecated));
    AddProcedure(Engine, "procedure LoadKomplInDataSets;", deprecated, [] { CurrentDocuments::LoadKomplInDataSets(); });
}
