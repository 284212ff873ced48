/*
 * Connects the catalogue editor to the running session. RegisterCatalogueCommands fills the
 * editor's hooks and then adds two commands to the main form's table, while
 * FillCatalogueOrdersHook separately sets the callback of the orders window. These three entries
 * reach the configuration window through OpenCatalogue, which differs only in the pages and the
 * account values it is given. The hooks that use session globals look them up when they are
 * called, not when they are set, so registration can come before those objects exist.
 */
#include "shell/catalogue_session.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/config_slots.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/network/http_exchange.h"
#include "data/settings/proxy_settings.h"
#include "data/settings/settings_values.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/report.h"
#include "platform/report/report_template.h"
#include "reports/ui/reports_f.h"
#include "shell/edit_status_f.h"
#include "shell/edit_user_f.h"
#include "shell/help_key.h"
#include "shell/login_f.h"
#include "shell/server_field.h"
#include "shell/main_f.h"
#include "shell/program_info.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>

namespace {

// Without DM or BRSRV this returns silently and leaves Accounts as it was. An Exception is shown
// here and goes no further, so the caller cannot tell a failed opening from a closed window.
void OpenCatalogue(ConfigPages Pages, UserAccountValues *Accounts = nullptr)
{
    if (!DM || !BRSRV)
        return;
    try {
        ShowConfigWindow(*BRSRV, DM->Config.Values(), Pages, Accounts);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void FillCatalogueHooks()
{
    CatalogueHooks &hooks = CatalogueSessionHooks();
    hooks.ShowHelpByID = ShowHelpTopic;
    hooks.ClientID = [] { return DM ? DM->GetClientID() : 0; };
    hooks.ServerName = [] { return LoginF ? ServerField::TitleText(LoginF->UServer->currentText()) : QString(); };
    hooks.BaseNumber = [] { return LoginF ? QString::number(LoginF->UBase->value()) : QString(); };
    hooks.EditUser = [](DataSet &Users) {
        QStringList groups;
        // Group n has its name in setting 1000 + n, so group 9 reads 1009. Without DM the list
        // still gets nine empty entries, which keeps group n at position n - 1.
        for (int n = 1; n <= 9; ++n)
            groups << (DM ? DM->Config.Values().Text(1000 + n) : QString());
        TEditUserF editor(Users, DMC ? DMC->Regions : nullptr, groups);
        editor.exec();
    };
    hooks.HttpGet = [](const QUrl &Url) {
        HttpExchange http;
        ProxyParams proxy;
        if (BRSRV)
            ApplyProxySettings(*BRSRV, proxy);
        http.SetProxy(proxy);
        const HttpAnswer answer = http.Get(Url);
        // A failed request leaves as an exception, so the editor receives a body only from a
        // successful answer.
        if (!answer.Ok())
            throw Exception(QStringLiteral("{Сервер не ответил: %s}"), {answer.Error});
        return answer.Body;
    };
    hooks.ProgramBuild = [] { return Program().BuildNumber; };
    hooks.ReportTemplate = [](int ReportID) -> QByteArray {
        if (!ReportsF)
            throw Exception(QStringLiteral("{Отчеты недоступны}"));
        // The action merely serves the call below; the template is read from the shared report
        // object of ReportsF, not from this action.
        QAction action;
        ReportsF->UpdateActionByReport(&action, ReportID);
        return WriteReportTemplate(ReportsF->BrelmoxReport->Target().Template());
    };
    hooks.EditStatus = [](DataSet &Status) {
        TEditStatusF editor(Status, DMC ? DMC->colors : nullptr);
        editor.exec();
    };
    DMCHooks &module = TDMC::Hooks();
    module.GetTipName = TDM::GetTipName;
    module.MainDataModule = []() -> QObject * { return DM; };
}

} // namespace

void RegisterCatalogueCommands()
{
    FillCatalogueHooks();
    RegisterObjectEditor();
    RegisterRecordEditors();
    RegisterPriceImport();
    RegisterCatalogueSheets();
    RegisterObjectImport();
    RegisterRecordImports();
    RegisterProfSysImport();
    MainCommandHooks().insert(QStringLiteral("ConfiGA"), [] { OpenCatalogue(ConfigPages::All); });
    MainCommandHooks().insert(QStringLiteral("ConfiGOnlyA"), [] { OpenCatalogue(ConfigPages::WithoutPrices); });
}

void FillCatalogueOrdersHook()
{
    OffersHooks().ShowUsersAccounts = [](bool &DisableACU, QString &Password) {
        // The window works on this struct, and both references are written back afterwards. If
        // OpenCatalogue returns early, they simply get their own values again.
        UserAccountValues values{DisableACU, Password};
        OpenCatalogue(ConfigPages::UserAccounts, &values);
        DisableACU = values.DisableACU;
        Password = values.Password;
    };
}
