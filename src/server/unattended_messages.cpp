/*
 * Decides whether anyone could answer a box, and swaps the message and reconcile handlers for as
 * long as a scope object lives; each destructor puts back the handler its constructor replaced, so
 * nested scopes have to end in reverse order.
 */
#include "server/unattended_messages.h"

#include "foundation/process_flags.h"

#include <QGuiApplication>

bool VisibleScreen()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool NobodyAnswers()
{
    return !VisibleScreen() || Flags().AutomationMode || Flags().ServiceMode;
}

UnattendedMessages::UnattendedMessages(bool Keep)
    : FKeeping(Keep)
{
    // The handler captures this, so the object has to stay in place until its destructor restores
    // FPrevious.
    if (FKeeping)
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            FTexts << MessageText(Text);
            return int(mrOk);
        });
}

UnattendedMessages::~UnattendedMessages()
{
    if (FKeeping)
        SetMessageDialogHandler(FPrevious);
}

UnattendedRefusals::UnattendedRefusals()
    : FAnswering(NobodyAnswers())
{
    if (FAnswering)
        FPrevious = SetReconcileDialog(
            [](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) { return ReconcileAction::Cancel; });
}

UnattendedRefusals::~UnattendedRefusals()
{
    if (FAnswering)
        SetReconcileDialog(FPrevious);
}
