#pragma once

#include <QString>
#include <QStringList>

// What ShowMessage, MessageDlg and InputQuery of scripts ask the user; the
// user-interface layer puts in an answerer, tests put in their own.
class ScriptPrompt {
public:
    // The dialog kinds and buttons as scripts name them (mtWarning, mbYes, ...).
    enum class Kind { Warning, Error, Information, Confirmation, Custom };

    virtual ~ScriptPrompt() = default;
    virtual void ShowMessage(const QString &text) = 0;
    // buttons: the mb* bits; returns the mr* result of the chosen button.
    virtual int MessageDlg(const QString &text, Kind kind, int buttons) = 0;
    // true with value changed when the user confirms.
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
};

// The answerer used by scripts; null answers nothing (no message shown,
// MessageDlg gives mrCancel, InputQuery false).
void SetScriptPrompt(ScriptPrompt *prompt);
ScriptPrompt *CurrentScriptPrompt();
