#pragma once

#include <QString>

#include <functional>

// Passwords of guarded operations 0 to 20. The first check of an operation
// asks its password; a correct answer grants the operation for the rest of
// the program run, until a later prompt or a caller withdraws the grant.
// The stored passwords of operations 0 to 10 are the catalogue settings rows
// 10040 to 10050, taken at every settings load; 11 to 20 have none.

constexpr int AccessPasswordCount = 21;

// The question "{Введите пароль}": the user interface installs the dialog,
// tests install their own answers.
class AccessPasswordPrompt {
public:
    virtual ~AccessPasswordPrompt() = default;
    // Asks for the password of operation Index, showing Caption above the
    // edit when it is not empty. Each entered text goes to Accept; a text it
    // takes closes the prompt with true, a text it refuses leaves the prompt
    // open for another try. Cancelling returns false.
    virtual bool Ask(int Index, const QString &Caption, const std::function<bool(const QString &)> &Accept) = 0;
};

// The name of operation Index as the password settings show it, a source
// text for the translation layer; empty for the operations 9 to 20, which
// have no stored password of their own.
const char *AccessOperationCaption(int Index);

// The process-wide prompt; none at start, and then every check that would
// ask is refused.
AccessPasswordPrompt *CurrentAccessPasswordPrompt();
void SetAccessPasswordPrompt(AccessPasswordPrompt *Prompt);

// True when operation Index is granted, asking when it is not. Password, when
// not empty, is the one to type instead of the stored password of Index.
// Every prompt withdraws the grants of operations 0 to 10 first, also when
// it is cancelled. An index outside 0 to 20 raises ERangeError.
bool CheckAccessPassword(int Index, const QString &Caption, const QString &Password);

// A caller withdraws a grant to make the next check ask again.
bool AccessGranted(int Index);
void SetAccessGranted(int Index, bool Granted);

// Takes a stored (scrambled) password of an operation. A stored text that
// does not unscramble opens the operation only with the caller's password.
void SetStoredAccessPassword(int Index, const QString &Scrambled);
