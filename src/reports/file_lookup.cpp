/*
 * Resolves a path one part at a time against the directories on disk. FindFileFoldingCase tries
 * the path as given, then has MatchEntry pick the real entry for each part and searches the next
 * part inside it.
 */
#include "reports/file_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The entry of Folder whose name equals Name apart from case; exact names win.
QString MatchEntry(const QString &Folder, const QString &Name)
{
    const QDir dir(Folder.isEmpty() ? QStringLiteral(".") : Folder);
    if (QFileInfo::exists(dir.filePath(Name)))
        return dir.filePath(Name);
    const QString folded = Name.toCaseFolded();
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.toCaseFolded() == folded)
            return dir.filePath(entry);
    return QString();
}

} // namespace

QString FindFileFoldingCase(const QString &Path)
{
    QString path = Path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).isFile())
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For a relative path the empty start makes MatchEntry list the current directory.
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        const QString next = MatchEntry(current, part);
        if (next.isEmpty())
            return QString();
        current = next;
    }
    // MatchEntry accepts folders too, so the last match must still prove to be a file.
    return QFileInfo(current).isFile() ? current : QString();
}
