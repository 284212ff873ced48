/*
 * Drives one user script through the report host in a fixed order: load, compile, set variables,
 * execute. A compile failure comes back as false with its text, while an exception from the
 * running script passes on to the caller.
 */
#include "offers/reports/offer_script.h"

#include "offers/exchange/offers_report_host.h"
#include "platform/errors.h"

bool RunOfferScript(OffersReportHost &Host, const OfferScriptSource &Script, const OfferScriptVariables &Variables,
                    QString &Error)
{
    // Also drops what a run that did not compile left loaded, since that path returns before the
    // clearing guard exists.
    Host.ClearMainScript();
    Host.LoadMainScript(Script.ID, Script.Slot, Script.FileName);
    Host.AddCustomFunctions();
    if (!Host.CompileMainScript()) {
        Error = Host.ScriptErrorMessage() + u' ' + Host.ScriptErrorPosition();
        return false;
    }
    for (const auto &[name, value] : Variables)
        Host.SetScriptVariable(name, value);
    // the engine is cleared also when the script fails while it runs
    struct ClearAfter {
        OffersReportHost &Host;
        ~ClearAfter() { Host.ClearMainScript(); }
    } clear{Host};
    Host.ExecuteMainScript();
    return true;
}

OffersReportHost &RequiredReportHost()
{
    OffersReportHost *host = OffersReport();
    if (!host)
        throw Exception(QStringLiteral("{Модуль отчетов не загружен}"));
    return *host;
}
