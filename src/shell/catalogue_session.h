#pragma once

// The catalogue editor's commands of the session: "ConfiGA" and
// "ConfiGOnlyA" of the main form and the orders window's user accounts;
// the calculation base reloads after an editor that changed something.
void RegisterCatalogueCommands();
// The orders window's user-accounts command (set when the window is made).
void FillCatalogueOrdersHook();
