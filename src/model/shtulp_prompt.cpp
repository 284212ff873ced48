/*
 * Holds the current prompt as a plain pointer, which it never deletes itself.
 */
#include "model/shtulp_prompt.h"

namespace {

ShtulpPrompt *&PromptSlot()
{
    static ShtulpPrompt *prompt = nullptr;
    return prompt;
}

} // namespace

ShtulpPrompt *CurrentShtulpPrompt()
{
    return PromptSlot();
}

void SetShtulpPrompt(ShtulpPrompt *Prompt)
{
    PromptSlot() = Prompt;
}
