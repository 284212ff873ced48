#pragma once

#include <QString>

class DataSet;
class Field;
class QCheckBox;
class QLineEdit;
class QWidget;

// Small builders the rights editors share: controls named as their items.
QCheckBox *NamedCheck(QWidget *parent, const QString &name, const QString &caption);
QLineEdit *PasswordEdit(QWidget *parent, const QString &name);

// A stored password is shown unscrambled and written back scrambled only
// when the user changed it: its plain and "_" forms do not survive the
// round trip, so writing an unchanged edit would lock the user out.
void ShowStoredPassword(QLineEdit *edit, const Field &stored);
void StoreChangedPassword(const QLineEdit *edit, Field &stored);

// Posts the edited row and applies it: false, with the refusal shown, when
// the database refused it. The row is then taken up again as the user left
// it, so OK can try once more.
bool StoreEditedRow(DataSet &rows);
// An editor cancelled after a refusal: nothing of the row waits for a later
// apply of the list.
void DropEditedRow(DataSet &rows);
