/*
 * Opens the catalogue editor in one of two ways: modally for the user, or unseen with a callback
 * run on it. In both, the window is built before the panels' holder, because the holder looks its
 * sources up through the window, and a scope guard tears them down in the opposite order before it
 * deletes the global DMC. The modal way also counts the window's writes, and that count decides
 * whether the main data module reloads.
 */
#include "catalogue/ui/config_opening.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/process_flags.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <memory>

namespace {

// Reads the texts numbered 1001 to 1009 in order, so the text for n sits at index n - 1.
QStringList GroupNames(const SettingsValues &Values)
{
    QStringList names;
    for (int n = 1; n <= 9; ++n)
        names << Values.Text(1000 + n);
    return names;
}

// The window's life: made, shown and freed, its writes counted.
int ShowConfigWindowOnly(TBRSRV &Module, const SettingsValues &Values, ConfigPages Pages, UserAccountValues *Accounts)
{
    const bool prices = Flags().ObjectPrices;
    Flags().ObjectPrices = Pages == ConfigPages::All;
    std::unique_ptr<TConfigF> window;
    std::unique_ptr<TTempConfigF> panels;
    // The panels' holder first, then the window, then the module they show.
    const auto free = qScopeGuard([&] {
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
        Flags().ObjectPrices = prices;
    });
    window = std::make_unique<TConfigF>(Module, Values);
    panels = std::make_unique<TTempConfigF>([&window](const QString &Name) { return window->Source(Name); },
                                            GroupNames(Values));
    if (Pages == ConfigPages::WithoutPrices)
        window->DisableTab(window->findChild<QWidget *>(QStringLiteral("TabSheet3")));
    if (Pages == ConfigPages::All)
        window->ShowFittingsGridIfStored();
    if (Pages == ConfigPages::UserAccounts && Accounts) {
        window->KeepUserAccountsOnly();
        // Set before exec, so the user starts from the caller's values.
        window->CBXDisableACU->setChecked(Accounts->DisableACU);
        window->UsersEditPSW->setText(Accounts->Password);
    }
    window->exec();
    if (Pages == ConfigPages::UserAccounts && Accounts) {
        Accounts->DisableACU = window->CBXDisableACU->isChecked();
        Accounts->Password = window->UsersEditPSW->text();
    }
    return window->WriteCount();
}

} // namespace

int ShowConfigWindow(TBRSRV &Module, const SettingsValues &Values, ConfigPages Pages, UserAccountValues *Accounts)
{
    // The editor and DMC are already gone when this returns, so the reload below runs without
    // them.
    const int writes = ShowConfigWindowOnly(Module, Values, Pages, Accounts);
    // The installed catalogue's update marker stays as it is: other
    // workstations read these edits at their next start or refresh.
    if (writes > 0 && DM)
        DM->RefreshCalcBase();
    return writes;
}

// Exceptions from Work reach the caller after the guard has freed everything. Neither a write
// count nor a reload follows here.
void RunUnseenConfigWindow(TBRSRV &Module, const SettingsValues &Values, const std::function<void(TConfigF &)> &Work)
{
    std::unique_ptr<TConfigF> window;
    std::unique_ptr<TTempConfigF> panels;
    const auto free = qScopeGuard([&] {
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
    });
    window = std::make_unique<TConfigF>(Module, Values);
    panels = std::make_unique<TTempConfigF>([&window](const QString &Name) { return window->Source(Name); },
                                            GroupNames(Values));
    Work(*window);
}
