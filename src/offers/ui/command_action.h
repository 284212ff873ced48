#pragma once

#include <functional>

class QAction;
class QObject;

// Runs Run when the action triggers; a failure is shown to the user, not
// passed to the event loop (a refusal the data module reported is quiet).
void ConnectCommand(QAction *Action, QObject *Context, std::function<void()> Run);
