#pragma once

#include "platform/message_dialog.h"

// What ShowMessage, MessageDlg and InputQuery of scripts ask the user. The
// standard answerer goes through MessageDlg and InputQuery of the platform,
// which the user interface fills; tests put in their own.
class ScriptPrompt {
public:
    virtual ~ScriptPrompt() = default;
    virtual void ShowMessage(const QString &text) = 0;
    // Returns the modal result of the chosen button.
    virtual int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // true, with value changed, when the user confirms.
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
};

// The answerer scripts use; null puts the standard one back. Returns the one
// it replaces (null for the standard one), so tests can restore it.
ScriptPrompt *SetScriptPrompt(ScriptPrompt *prompt);
ScriptPrompt &CurrentScriptPrompt();
