// Feeds arbitrary bytes to the reader of the help archive: refused only as
// damaged, and what it reads stays under its cap, every file under a plain
// name of its own that cannot leave the help folder.

#include "platform/errors.h"
#include "shell/help_archive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QList<std::pair<QString, QByteArray>> files;
    try {
        files = ReadHelpArchive(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EDecompressionError &) {
        return 0;
    }
    qint64 total = 0;
    for (const auto &[name, content] : files) {
        total += content.size();
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')))
            std::abort();
    }
    if (total > MaxHelpArchiveSize)
        std::abort();
    return 0;
}
