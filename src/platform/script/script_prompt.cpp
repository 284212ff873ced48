/*
 * Chooses who answers a script's questions: the replacement set last, or the platform's dialogs
 * while none is set. The replacement is not owned and must outlive its use.
 */
#include "platform/script/script_prompt.h"

namespace {

class PlatformPrompt : public ScriptPrompt {
public:
    void ShowMessage(const QString &text) override { ::MessageDlg(text, TMsgDlgType::mtCustom, mbOK); }
    int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        // Without "::" the name would find this method and call itself.
        return ::MessageDlg(text, type, buttons);
    }
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        return ::InputQuery(caption, prompt, value);
    }
};

ScriptPrompt *ThePrompt = nullptr;

} // namespace

ScriptPrompt *SetScriptPrompt(ScriptPrompt *prompt)
{
    ScriptPrompt *previous = ThePrompt;
    ThePrompt = prompt;
    return previous;
}

ScriptPrompt &CurrentScriptPrompt()
{
    static PlatformPrompt standard;
    return ThePrompt ? *ThePrompt : standard;
}
