#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

// The OK and Cancel buttons of a dialog, closing it with accept and reject,
// OK the default and both named "OKButton" and "CancelButton" for tests; Row
// holds them on its right, for the caller to lay out.
struct DialogButtons {
    QPushButton *OK;
    QPushButton *Cancel;
    QHBoxLayout *Row;
};
DialogButtons AddDialogButtons(QDialog *Dialog, const QString &CancelCaption);
// The dialog's own OK and Cancel buttons on the right of a new row: OK the
// default, Cancel rejecting the dialog; what OK does is the caller's.
QHBoxLayout *DialogButtonRow(QDialog *Dialog, QPushButton *OK, QPushButton *Cancel);
