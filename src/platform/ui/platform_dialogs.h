#pragma once

#include "platform/message_dialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The Qt faces of the platform's questions: the message dialog behind
// MessageDlg, the input box behind InputQuery and the reconcile dialog (see
// reconcile_error_form.h). Texts pass the installed translator. The shell
// installs them at start; tests answer the dialogs by their buttons' names.

// A translated text with the given buttons, each named after its kind ("Yes",
// "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All") and closing the
// dialog with its modal result. Enter presses OK or else Yes; Escape and
// closing the window give Cancel, else No, else OK. A text with a detail
// (MessageWithDetail) shows the detail, hidden until "Details" opens it.
class MessageForm : public QDialog {
    Q_OBJECT
public:
    MessageForm(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent = nullptr);

    QLabel *Message = nullptr;
    // Null without a detail.
    QPushButton *DetailButton = nullptr;
    QPlainTextEdit *Detail = nullptr;
    QPushButton *Button(TMsgDlgBtn kind) const;

    void reject() override;

private:
    int FEscapeResult = mrCancel;
};

// One line of text with a prompt, OK and Cancel.
class InputQueryForm : public QDialog {
    Q_OBJECT
public:
    InputQueryForm(const QString &caption, const QString &prompt, const QString &value, QWidget *parent = nullptr);

    QLabel *Prompt = nullptr;
    QLineEdit *Edit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

// The application's title, which names the session's data: the caption of a
// message of no kind of its own and of the script guard. It is kept apart
// from the application's display name, which the window system adds to every
// window's title; until set it is that display name.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// Installs the dialogs and the save question (from the main thread; a
// question from another thread is shown on the main thread, which the asking
// thread waits for).
void InstallPlatformDialogs();
