#pragma once

#include <QString>

#include <functional>

class Exception;

// The one way lower layers show a message or ask a question. The user
// interface installs a handler that shows a dialog; tests install one that
// answers; without a handler the message goes to the log and a question takes
// its cautious answer (Cancel, else No, else OK).

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons as flags, combinable with |.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
};
using TMsgDlgButtons = unsigned;

// Modal results. The numbers are fixed: callers compare against them and pass
// them on as results.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

using MessageDialogHandler =
    std::function<int(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)>;

// Shows the text (translated by the handler's side) and returns the modal result.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same with a detail (the database engine's own text, say) that the
// dialog shows apart, below the text; it is not translated. The handler
// receives the two joined by MessageWithDetail.
int MessageDlg(const QString &text, const QString &detail, TMsgDlgType type, TMsgDlgButtons buttons);
// Shows a failure's message as an error, with OK, and its detail; refusals
// the reconcile dialog showed already are not shown again.
void ShowError(const Exception &error);

// A message text that carries a detail, and its two parts again: the text
// and the detail are kept apart by a control character that no user text
// holds, so a handler that reads the whole text still finds both.
QString MessageWithDetail(const QString &text, const QString &detail);
QString MessageText(const QString &message);
QString MessageDetail(const QString &message);
// Installs the handler; returns the previous one so tests can restore it.
MessageDialogHandler SetMessageDialogHandler(MessageDialogHandler handler);

// Asks for one line of text, in the same way: the handler shows the caption,
// the prompt and an edit holding value, and returns whether the user
// confirmed (value then holds the text). Without a handler nothing is asked
// and the answer is false, value unchanged.
using InputQueryHandler = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
// The text the user confirmed, or the default on Cancel.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
InputQueryHandler SetInputQueryHandler(InputQueryHandler handler);
