/*
 * Shows a small dialog with the user, server and database of the session, an exit button and, once
 * OfferCommands has run, a menu of the given commands. The constructor reads the values once,
 * translates the finished form and then makes the dialog the event filter of itself and its
 * children, which is how a lone Alt is noticed whichever of them has the focus. F10 and that Alt
 * both end in OpenMenu, which does nothing while there is no menu. The exit button accepts at
 * once, while reject asks first.
 */
#include "shell/session_stand_in_f.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "platform/message_dialog.h"
#include "shell/help_key.h"
#include "shell/program_info.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Selectable text lets the user copy a server or folder name, and word wrap keeps a long path
// inside the window.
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
    setWindowTitle(ProductTitle());
    const ConnectionValues &values = Connection();
    // An empty prefix means local files. Otherwise the last character is cut off, so "MAIN:" shows
    // as "MAIN".
    const QString server = values.ServerPrefix.isEmpty() ? QStringLiteral("{Локальные файлы}")
                                                         : values.ServerPrefix.chopped(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    UserLabel = Value(this, "UserLabel", BRSRV ? BRSRV->_UserName : QString());
    ServerLabel = Value(this, "ServerLabel", server);
    // A base number above 0 goes in front, as in "3: folder"; otherwise the folder stands alone.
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
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &ShowHelpContents);
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &TSessionStandInF::OpenMenu);
    // Has to follow the creation of the widgets, as findChildren sees just those that exist now;
    // OfferCommands adds the filter to its menu bar itself.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TSessionStandInF::reject()
{
    // Any answer but Yes leaves the dialog open, because the base class's reject is what closes
    // it.
    if (MessageDlg(QStringLiteral("{Завершить работу с программой?}"), TMsgDlgType::mtConfirmation,
                   mbYes | mbNo) == mrYes)
        QDialog::reject();
}

void TSessionStandInF::OpenMenu()
{
    if (!FMenuBar || FMenuBar->actions().isEmpty())
        return;
    FMenuBar->setFocus(Qt::MenuBarFocusReason);
    FMenuBar->setActiveAction(FMenuBar->actions().constFirst());
}

// Alt pressed and released alone opens the menu, as on other desktops'
// windows; the style of this one does not.
bool TSessionStandInF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Each key press decides anew: Alt sets the flag, another key such as the F4 of Alt+F4
        // clears it, and so does an auto-repeated Alt.
        FAltAlone = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
    } else if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt && FAltAlone && !key->isAutoRepeat()) {
            FAltAlone = false;
            OpenMenu();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusOut) {
        // A click or a lost focus, as with Alt+Tab, means Alt was used for something else, so its
        // later release must not open the menu.
        FAltAlone = false;
    }
    return QDialog::eventFilter(watched, event);
}

void TSessionStandInF::OfferCommands(const QList<QAction *> &Commands)
{
    FMenuBar = new QMenuBar(this);
    FMenuBar->setObjectName(QStringLiteral("StandInMenu"));
    // Translated here, since TranslateForm has already run in the constructor.
    QMenu *menu = FMenuBar->addMenu(TranslateText(QStringLiteral("{Сервис}")));
    menu->setObjectName(QStringLiteral("ServiceMenu"));
    for (QAction *command : Commands)
        if (command->isVisible())
            menu->addAction(command);
    layout()->setMenuBar(FMenuBar);
    FMenuBar->installEventFilter(this);
}
