/*
 * Keeps one current prompt of each kind for the whole process, read and replaced through a pair of
 * functions.
 */
#include "editor/core/editor_prompts.h"

namespace {

// Each Prompt type gets its own function and so its own static pointer. The slot does not own the
// prompt: whoever installs one must clear the slot before destroying it.
template <class Prompt>
Prompt *&PromptSlot()
{
    static Prompt *prompt = nullptr;
    return prompt;
}

} // namespace

BarPropertiesPrompt *CurrentBarPropertiesPrompt()
{
    return PromptSlot<BarPropertiesPrompt>();
}

void SetBarPropertiesPrompt(BarPropertiesPrompt *Prompt)
{
    PromptSlot<BarPropertiesPrompt>() = Prompt;
}

QuerySizePrompt *CurrentQuerySizePrompt()
{
    return PromptSlot<QuerySizePrompt>();
}

void SetQuerySizePrompt(QuerySizePrompt *Prompt)
{
    PromptSlot<QuerySizePrompt>() = Prompt;
}

ConstrTypePrompt *CurrentConstrTypePrompt()
{
    return PromptSlot<ConstrTypePrompt>();
}

void SetConstrTypePrompt(ConstrTypePrompt *Prompt)
{
    PromptSlot<ConstrTypePrompt>() = Prompt;
}

DivParamsPrompt *CurrentDivParamsPrompt()
{
    return PromptSlot<DivParamsPrompt>();
}

void SetDivParamsPrompt(DivParamsPrompt *Prompt)
{
    PromptSlot<DivParamsPrompt>() = Prompt;
}
