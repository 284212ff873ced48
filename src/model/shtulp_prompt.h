#pragma once

// The shtulp question "{Установка штульпа}": whether a vertical impost between
// two opening sashes is a left or a right shtulp. The user interface installs
// the dialog; tests install their own answer.
class ShtulpPrompt {
public:
    // Modal results of the question.
    static constexpr int LeftResult = 1;
    static constexpr int ImpostResult = 2;
    static constexpr int RightResult = 3;

    virtual ~ShtulpPrompt() = default;
    // Asks once; LeftEnabled and RightEnabled say which answers are offered.
    virtual int Ask(bool LeftEnabled, bool RightEnabled) = 0;
};

// The process-wide prompt (none at start: then no question is asked and the
// impost stays as it is, to be asked when a user interface is there).
ShtulpPrompt *CurrentShtulpPrompt();
void SetShtulpPrompt(ShtulpPrompt *Prompt);
