/*
 * Keeps one process-wide handler that callers can swap and that answers the save questions.
 */
#include "platform/save_file_name.h"

#include <utility>

namespace {

SaveFileNameHandler &HandlerSlot()
{
    // Built on first use, so a handler can be installed during static initialization too.
    static SaveFileNameHandler handler;
    return handler;
}

} // namespace

QString GetFileNameForSave(const QString &Mask, const QString &Description, const QString &FileName)
{
    const SaveFileNameHandler &handler = HandlerSlot();
    return handler ? handler(Mask, Description, FileName) : QString();
}

SaveFileNameHandler SetSaveFileNameHandler(SaveFileNameHandler Handler)
{
    return std::exchange(HandlerSlot(), std::move(Handler));
}
