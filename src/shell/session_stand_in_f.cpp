#include "shell/session_stand_in_f.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *Value(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TSessionStandInF::TSessionStandInF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SessionStandInF"));
    setWindowTitle(QStringLiteral("Brelmox 3.5"));
    const ConnectionValues &values = Connection();
    const QString server = values.ServerPrefix.isEmpty() ? QStringLiteral("{Локальные файлы}")
                                                         : values.ServerPrefix.chopped(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    UserLabel = Value(this, "UserLabel", BRSRV ? BRSRV->_UserName : QString());
    ServerLabel = Value(this, "ServerLabel", server);
    DatabaseLabel = Value(this, "DatabaseLabel",
                          values.BaseNumber > 0 ? QString::number(values.BaseNumber) + QStringLiteral(": ") +
                                                      values.DataFolder
                                                : values.DataFolder);
    form->addRow(Caption(this, "UserCaption", QStringLiteral("{Пользователь}:")), UserLabel);
    form->addRow(Caption(this, "ServerCaption", QStringLiteral("{Сервер}:")), ServerLabel);
    form->addRow(Caption(this, "DatabaseCaption", QStringLiteral("{База данных}:")), DatabaseLabel);
    layout->addLayout(form);
    layout->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ExitButton = new QPushButton(QStringLiteral("{Выход}"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setDefault(true);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(ExitButton);
    layout->addLayout(bottom);
    resize(520, 170);
    TranslateForm(this);
}

void TSessionStandInF::OfferCommands(const QList<QAction *> &Commands)
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("StandInMenu"));
    QMenu *menu = bar->addMenu(TranslateText(QStringLiteral("{Сервис}")));
    menu->setObjectName(QStringLiteral("ServiceMenu"));
    for (QAction *command : Commands)
        if (command->isVisible())
            menu->addAction(command);
    layout()->setMenuBar(bar);
}
