/*
 * Keeps the current prompt in one function-local static pointer; replacing it deletes nothing, so
 * ownership stays outside.
 */
#include "reports/script/scripts_prompt.h"

#include <utility>

namespace {

ScriptsPrompt *&Slot()
{
    static ScriptsPrompt *prompt = nullptr;
    return prompt;
}

} // namespace

ScriptsPrompt *SetScriptsPrompt(ScriptsPrompt *Prompt)
{
    return std::exchange(Slot(), Prompt);
}

ScriptsPrompt *CurrentScriptsPrompt()
{
    return Slot();
}
