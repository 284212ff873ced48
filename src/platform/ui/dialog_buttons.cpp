#include "platform/ui/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons AddDialogButtons(QDialog *Dialog, const QString &CancelCaption)
{
    DialogButtons buttons{new QPushButton(QStringLiteral("OK"), Dialog), new QPushButton(CancelCaption, Dialog),
                          new QHBoxLayout};
    buttons.OK->setObjectName(QStringLiteral("OKButton"));
    buttons.OK->setDefault(true);
    buttons.Cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons.OK, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(buttons.Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    buttons.Row->addStretch();
    buttons.Row->addWidget(buttons.OK);
    buttons.Row->addWidget(buttons.Cancel);
    return buttons;
}
