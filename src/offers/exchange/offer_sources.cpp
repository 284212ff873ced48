#include "offers/exchange/offer_sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        const QString copy = day + u'/' + QFileInfo(FileName).fileName();
        if (!QDir().mkpath(day))
            return QStringLiteral("{Не удалось создать папку архива} \"") + day + QStringLiteral("\"");
        // the file goes only once a copy of it is kept
        if (!QFile::exists(copy) && !QFile::copy(FileName, copy))
            return QStringLiteral("{Не удалось скопировать файл в архив} \"") + copy + QStringLiteral("\"");
    }
    if (DeleteSource)
        QFile::remove(FileName);
    return QString();
}
