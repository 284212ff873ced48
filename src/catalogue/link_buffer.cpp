#include "catalogue/link_buffer.h"

#include "platform/errors.h"

void LinkBuffer::Store(const QList<LinkBufferEntry> &Entries)
{
    if (Entries.size() > Capacity)
        throw ERangeError(QStringLiteral("{Нельзя скопировать больше %d линков за раз.}"),
                          {QString::number(Capacity)});
    FEntries = Entries;
}

LinkBuffer &ProgramLinkBuffer()
{
    static LinkBuffer buffer;
    return buffer;
}
