#include "offers/exchange/offer_sources.h"

#include "foundation/utils/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool SameContent(const QString &A, const QString &B)
{
    QFile a(A);
    QFile b(B);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size() && a.readAll() == b.readAll();
}

} // namespace

QString TrimmedSaveDir(const QString &SaveDir)
{
    QString folder = SaveDir;
    while (folder.size() > 1 && (folder.endsWith(u'\\') || folder.endsWith(u'/')))
        folder.chop(1);
    return folder;
}

QString ArchiveOfferFile(const QString &FileName, const QString &SaveDir, bool DeleteSource, const QDate &Today)
{
    if (const QString root = TrimmedSaveDir(SaveDir); !root.isEmpty()) {
        const QString day = root + u'/' + Today.toString(QStringLiteral("yyyy.MM")) + u'/' + Today.toString(QStringLiteral("dd"));
        if (!QDir().mkpath(day))
            return QStringLiteral("{Не удалось создать папку архива} \"") + day + QStringLiteral("\"");
        // a copy of the same content is kept once; another file of the same
        // name is kept beside it under a name of its own
        const QString copy = FreeFileName(day + u'/' + QFileInfo(FileName).fileName(), [&FileName](const QString &Name) {
            return QFile::exists(Name) && !SameContent(Name, FileName);
        });
        // the file goes only once a copy of it is kept
        if (!QFile::exists(copy) && !QFile::copy(FileName, copy))
            return QStringLiteral("{Не удалось скопировать файл в архив} \"") + copy + QStringLiteral("\"");
    }
    if (DeleteSource)
        QFile::remove(FileName);
    return QString();
}
