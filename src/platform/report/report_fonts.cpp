/*
 * Maps three office font names to their Liberation counterparts through a small table.
 */
#include "platform/report/report_fonts.h"

QString ReportFontFamily(const QString &family)
{
    static const struct {
        QLatin1StringView Office;
        QLatin1StringView Liberation;
    } Faces[] = {
        {QLatin1StringView("Arial"), QLatin1StringView("Liberation Sans")},
        {QLatin1StringView("Times New Roman"), QLatin1StringView("Liberation Serif")},
        {QLatin1StringView("Courier New"), QLatin1StringView("Liberation Mono")},
    };
    // Surrounding spaces and letter case are ignored in the comparison; a family without a match
    // is returned exactly as it was passed.
    const QString name = family.trimmed();
    for (const auto &face : Faces)
        if (name.compare(face.Office, Qt::CaseInsensitive) == 0)
            return face.Liberation;
    return family;
}
