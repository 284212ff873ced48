#pragma once

// Fills the working session's slots with the instances that exist (the
// calculation data module, the main data module, the stand-in of the orders
// window) and the hooks the lower layers call, and ties the session to the
// login window. Start-up calls it once, before the first window.
void InstallSessionFactories();

// The UI handlers every window relies on: the message, input and reconcile
// dialogs, the password prompt, the shtulp question, the XML view, the
// translation of error messages and the pickers' new IDs.
void InstallUiHandlers();
