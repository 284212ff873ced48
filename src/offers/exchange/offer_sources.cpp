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

void ArchiveOfferFile(const QString &FileName, const QString &SaveDir, bool DeleteSource, const QDate &Today)
{
    if (const QString root = TrimmedSaveDir(SaveDir); !root.isEmpty()) {
        const QString day = root + u'/' + Today.toString(QStringLiteral("yyyy.MM")) + u'/' + Today.toString(QStringLiteral("dd"));
        const QString copy = day + u'/' + QFileInfo(FileName).fileName();
        if (QDir().mkpath(day) && !QFile::exists(copy))
            QFile::copy(FileName, copy);
    }
    if (DeleteSource)
        QFile::remove(FileName);
}
