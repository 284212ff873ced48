#pragma once

// Gives the automation object, the order server and its control panel the
// session's login window, model-selection window and working session.
void InstallServerShellHooks();
