/*
 * Finds the holders through Linux's /proc, where a process's fd directory has a symbolic link for
 * each open descriptor: a link whose target equals the file's canonical path marks that process as
 * a holder.
 */
#include "platform/fb/fb_file_holders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QStringList FileHolders(const QString &File)
{
    const QString target = QFileInfo(File).canonicalFilePath();
    QStringList holders;
    // A file that does not exist has no canonical path, and an empty target would match entries
    // whose link cannot be read.
    if (target.isEmpty())
        return holders;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QDir files(processes.filePath(pid + QStringLiteral("/fd")));
        const QStringList entries = files.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(entries.begin(), entries.end(), [&](const QString &Entry) {
            return QFile::symLinkTarget(files.filePath(Entry)) == target;
        });
        if (!holds)
            continue;
        QFile name(processes.filePath(pid + QStringLiteral("/comm")));
        // A process that ended meanwhile is still listed, with an empty name before its PID.
        const QString program = name.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(name.readAll()).trimmed() : QString();
        holders << QStringLiteral("%1 (PID %2)").arg(program, pid);
    }
    return holders;
}
