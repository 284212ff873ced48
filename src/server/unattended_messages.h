#pragma once

#include "platform/dataset/reconcile_record.h"
#include "platform/message_dialog.h"

#include <QStringList>

// Whether a user can see and answer a message box: not in a process without
// a graphical application, nor on the offscreen and minimal platforms, which
// a process started by the bus without a screen runs on.
bool VisibleScreen();

// Whether nobody answers a box of this process: no visible screen, or a
// process driven by automation or running as the order server worker.
bool NobodyAnswers();

// While it lives in a process where nobody answers boxes, message boxes are
// kept instead of shown, answered with OK: a box there would wait for ever.
// Elsewhere it changes nothing, unless Keep asks to keep them anyway (for a
// call that reports them to its caller instead).
class UnattendedMessages {
public:
    explicit UnattendedMessages(bool Keep = NobodyAnswers());
    ~UnattendedMessages();
    UnattendedMessages(const UnattendedMessages &) = delete;
    UnattendedMessages &operator=(const UnattendedMessages &) = delete;

    // The texts kept, one a line.
    QString Text() const { return FTexts.join(QLatin1Char('\n')); }

private:
    bool FKeeping;
    QStringList FTexts;
    MessageDialogHandler FPrevious;
};

// While it lives in a process where nobody answers, a change the database
// refuses is undone without a dialog; the apply then raises with the
// refusal's text, which the caller reports.
class UnattendedRefusals {
public:
    UnattendedRefusals();
    ~UnattendedRefusals();
    UnattendedRefusals(const UnattendedRefusals &) = delete;
    UnattendedRefusals &operator=(const UnattendedRefusals &) = delete;

private:
    bool FAnswering;
    ReconcileErrorEvent FPrevious;
};
