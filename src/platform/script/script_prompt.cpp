#include "platform/script/script_prompt.h"

namespace {

ScriptPrompt *ThePrompt = nullptr;

} // namespace

void SetScriptPrompt(ScriptPrompt *prompt)
{
    ThePrompt = prompt;
}

ScriptPrompt *CurrentScriptPrompt()
{
    return ThePrompt;
}
