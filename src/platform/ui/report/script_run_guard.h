#pragma once

#include <QElapsedTimer>

#include <memory>

class QDialog;
class ScriptEngine;

// Keeps the user interface alive while a script runs on its thread: at each
// interrupt check of the engine the window messages other than input run,
// and once the script has run for the delay a small modal window offers to
// stop it. Pressing its
// button stops the script with the engine's own message. The guard holds the
// engine's interrupt check for its life.
class ScriptRunGuard {
public:
    explicit ScriptRunGuard(ScriptEngine &engine, int delayMilliseconds = 2000);
    ~ScriptRunGuard();
    ScriptRunGuard(const ScriptRunGuard &) = delete;
    ScriptRunGuard &operator=(const ScriptRunGuard &) = delete;

    // Null until the script has run for the delay.
    QDialog *Window() const { return FWindow.get(); }
    bool Stopped() const { return FStopped; }

private:
    bool Check();
    void ShowWindow();

    ScriptEngine &FEngine;
    int FDelay;
    QElapsedTimer FClock;
    bool FStopped = false;
    std::unique_ptr<QDialog> FWindow;
};
