/*
 * Connects F1 and direct calls to the help service. AddHelpKey routes the key to ShowHelpTopic,
 * which, like ShowHelpContents, catches Exception so that a failed request does not escape into
 * Qt's event loop.
 */
#include "shell/help_key.h"

#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "shell/help.h"

#include <QShortcut>
#include <QWidget>

void ShowHelpTopic(int ID)
{
    try {
        Help().ShowHelpByID(ID);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void ShowHelpContents()
{
    try {
        Help().ShowHelpIndex();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void AddHelpKey(QWidget *Window, int ID)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), Window);
    key->setObjectName(QStringLiteral("HelpKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, Window, [ID] { ShowHelpTopic(ID); });
}
