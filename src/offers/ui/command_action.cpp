/*
 * Ties a command to its action: EAbort ends it quietly, another Exception is shown, and other
 * types are not caught here.
 */
#include "offers/ui/command_action.h"

#include "data/dm/dm_f.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>

// Destroying Context ends the connection, so Run may use what lives as long as Context.
void ConnectCommand(QAction *Action, QObject *Context, std::function<void()> Run)
{
    QObject::connect(Action, &QAction::triggered, Context, [Run = std::move(Run)] {
        try {
            Run();
        } catch (const EAbort &) {
            // the data module has reported the refusal
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
}
