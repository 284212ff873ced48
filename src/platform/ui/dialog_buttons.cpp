/*
 * Prepares a dialog's OK and Cancel: AddDialogButtons creates and names the pair, then hands it to
 * DialogButtonRow for the default, the reject connection and the layout.
 */
#include "platform/ui/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout *DialogButtonRow(QDialog *Dialog, QPushButton *OK, QPushButton *Cancel)
{
    OK->setDefault(true);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    // The stretch stands first and takes the spare width, which pushes both buttons right.
    row->addStretch();
    row->addWidget(OK);
    row->addWidget(Cancel);
    return row;
}

DialogButtons AddDialogButtons(QDialog *Dialog, const QString &CancelCaption)
{
    auto *ok = new QPushButton(QStringLiteral("OK"), Dialog);
    auto *cancel = new QPushButton(CancelCaption, Dialog);
    ok->setObjectName(QStringLiteral("OKButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    return {ok, cancel, DialogButtonRow(Dialog, ok, cancel)};
}
