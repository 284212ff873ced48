/*
 * Splits the text of the server field into a local folder or a host with a database number. Parse
 * makes the full split, and HostOf and TitleText answer narrower questions about the same text.
 */
#include "shell/server_field.h"

#include "shell/program_info.h"

#include <QSysInfo>

namespace {

QString WithoutUncPrefix(const QString &text)
{
    return text.startsWith(QLatin1String("\\\\")) ? text.mid(2) : text;
}

} // namespace

ServerField ServerField::Parse(const QString &FieldText, int ShownNumber)
{
    ServerField field;
    field.Text = WithoutUncPrefix(FieldText);
    // A folder shows as itself; a "\" before it is the older way of writing one.
    if (field.Text.startsWith(QLatin1String("\\/")))
        field.Text.remove(0, 1);
    if (field.Text.startsWith(QLatin1Char('/'))) {
        field.LocalFolder = true;
        field.Folder = WithTrailingSlash(field.Text);
        return field;
    }
    field.BaseNumber = ShownNumber;
    const qsizetype colon = field.Text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const qsizetype next = field.Text.indexOf(QLatin1Char(':'), colon + 1);
        bool ok = false;
        // "srv:3:x" gives number 3 and the text "srv", and "srv:3" reads to the end of the text.
        // "srv:abc" fails toInt, so the whole text becomes the host and ShownNumber stays.
        const int number = field.Text.mid(colon + 1, next < 0 ? -1 : next - colon - 1).toInt(&ok);
        if (ok) {
            field.BaseNumber = number;
            field.Text = field.Text.left(colon);
        }
    }
    field.Host = field.Text;
    return field;
}

QString ServerField::LocalFolderText(const QString &Folder)
{
    return WithTrailingSlash(Folder);
}

QString ServerField::HostOf(const QString &FieldText)
{
    const QString text = WithoutUncPrefix(FieldText);
    // Without a colon indexOf gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf(QLatin1Char(':')));
}

QString ServerField::TitleText(const QString &FieldText)
{
    // The number passed does not matter, as only LocalFolder is read from the result.
    return Parse(FieldText, 0).LocalFolder ? QSysInfo::machineHostName() : FieldText;
}
