/*
 * Runs the body of an automation call under UnattendedRefusals and turns an Exception or
 * std::exception into a failure status; anything else thrown passes on to the caller.
 */
#include "server/automation_status.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "server/unattended_messages.h"

#include <exception>

AutomationStatus AutomationCall(const std::function<void()> &Body)
{
    try {
        const UnattendedRefusals refusals;
        Body();
        return {};
    } catch (const Exception &e) {
        return AutomationStatus::Failed(TranslateText(e.Message()));
    } catch (const std::exception &e) {
        return AutomationStatus::Failed(QString::fromLocal8Bit(e.what()));
    }
}
