#pragma once

#include <QString>

class SettingsValues;
class TBRSRV;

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
