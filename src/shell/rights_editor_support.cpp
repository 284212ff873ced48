/*
 * Gives the rights editors their named controls, the showing and storing of passwords, and the
 * saving of a row. StoreEditedRow leaves a refused row open for another try, and DropEditedRow
 * clears it away when the user gives up instead.
 */
#include "shell/rights_editor_support.h"

#include "foundation/utils/password_scrambling.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

QCheckBox *NamedCheck(QWidget *parent, const QString &name, const QString &caption)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QLineEdit *PasswordEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}


void ShowStoredPassword(QLineEdit *edit, const Field &stored)
{
    edit->setText(UnscrambleStoredPassword(stored.AsString()));
}

void StoreChangedPassword(const QLineEdit *edit, Field &stored)
{
    if (edit->text() != UnscrambleStoredPassword(stored.AsString()))
        stored.SetValue(ScrambleStoredPassword(edit->text()));
}

bool StoreEditedRow(DataSet &rows)
{
    try {
        rows.Post();
        rows.ApplyUpdates(-1);
    } catch (const Exception &error) {
        ShowError(error);
        // A refused Post leaves the row in editing; a refused ApplyUpdates comes after Post has
        // taken it back to browsing, and only then is Edit needed.
        if (rows.State() == DataSetState::Browse)
            rows.Edit();
        return false;
    }
    return true;
}

void DropEditedRow(DataSet &rows)
{
    // Cancel ends an edit still open; CancelUpdates then drops changes that were posted but not
    // applied.
    if (rows.State() != DataSetState::Browse)
        rows.Cancel();
    rows.CancelUpdates();
}
