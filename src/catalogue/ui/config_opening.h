#pragma once

#include <QString>

#include <functional>

class SettingsValues;
class TBRSRV;
class TConfigF;

// How the catalogue editor opens: every page with object prices, every page
// but the rates and margins without them, or the user accounts alone.
enum class ConfigPages { All, WithoutPrices, UserAccounts };

// The user-accounts opening's two values, which the window may change.
struct UserAccountValues {
    bool DisableACU = false;
    QString Password;
};

// Creates the editor (and with it the catalogue data module) and the holder
// of its detail panels, shows it modally and frees all three again; after
// any write the main data module reloads the calculation base. Returns the
// number of writes the window caused.
int ShowConfigWindow(TBRSRV &Module, const SettingsValues &Values, ConfigPages Pages,
                     UserAccountValues *Accounts = nullptr);

// Runs Work on the editor made unseen (with its module and panels' holder),
// as the start-up conversion runs the editor's commands, then frees it.
void RunUnseenConfigWindow(TBRSRV &Module, const SettingsValues &Values, const std::function<void(TConfigF &)> &Work);
