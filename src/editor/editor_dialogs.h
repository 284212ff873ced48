#pragma once

#include <functional>

// Installs the editor's dialogs as the prompts of its commands (profile,
// size, construction type and division) and of the shtulp question. ShowHelp
// opens a help topic for the dialogs that offer one on F1.
void InstallEditorDialogs(std::function<void(int Topic)> ShowHelp = {});
