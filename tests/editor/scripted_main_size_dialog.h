/*
 * Stands in for the main size dialog in tests: a test fills the public fields beforehand, and the
 * overrides answer from them without showing a window.
 */
#pragma once

#include "editor/core/main_size_dialog.h"

#include <QString>

#include <map>

// The dialog's answers, read as the user left them.
class ScriptedMainSizeDialog final : public MainSizeDialog {
public:
    bool ShowModal() override { return Accept; }
    int ActiveTag() const override { return Tag; }
    int SpinValue(const QString &Name) const override
    {
        // A name without an entry reads as 0, and as unchecked in Checked.
        const auto found = Spins.find(Name);
        return found == Spins.end() ? 0 : found->second;
    }
    bool Checked(const QString &Name) const override
    {
        const auto found = Checks.find(Name);
        return found != Checks.end() && found->second;
    }

    bool Accept = true;
    int Tag = 0;
    std::map<QString, int> Spins;
    std::map<QString, bool> Checks;
};
