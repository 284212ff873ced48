/*
 * Holds the program's shared ProgramInfo record and prepares the version texts, labels, folder
 * names and build number that start-up and the windows use.
 */
#include "shell/program_info.h"

#include "foundation/lang/translation.h"

#include <QFile>
#include <QRegularExpression>

ProgramInfo &Program()
{
    static ProgramInfo info;
    return info;
}

QString BuiltVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(BRELMOX_VERSION_MAJOR)
        .arg(BRELMOX_VERSION_MINOR)
        .arg(BRELMOX_VERSION_PATCH)
        .arg(BRELMOX_VERSION_TWEAK);
}

QString ProductVersion()
{
    return QStringLiteral("%1.%2").arg(BRELMOX_VERSION_MAJOR).arg(BRELMOX_VERSION_MINOR);
}

QString ProductTitle()
{
    return QStringLiteral("Brelmox ") + ProductVersion();
}

QString ShownUpdateLabel(const QString &Label)
{
    return Label == QLatin1String("N/A") ? TranslateText(QStringLiteral("{нет данных}")) : Label;
}

int ReadBuildNumber(const QString &FileName, int Current)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Current;
    // Leading blanks and a sign are accepted and the text after the digits is ignored: "  34 beta"
    // gives 34, while "v34" does not match and leaves Current.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = integer.match(QString::fromUtf8(file.read(64)));
    if (!match.hasMatch())
        return Current;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    // Digits beyond the range of int, such as 99999999999, match the pattern but fail toInt, so
    // Current is kept.
    return ok ? number : Current;
}

QString WithTrailingSlash(const QString &Folder)
{
    // An empty folder comes back as "/".
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}
