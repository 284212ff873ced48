/*
 * Puts line, column and reason into the detail text, as in "12:5: bad style".
 */
#include "platform/report/report_errors.h"

EReportFileError::EReportFileError(const QString &message, qint64 line, qint64 column, const QString &reason)
    : Exception(message, {}, QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(reason))
    , FLine(line)
    , FColumn(column)
{
}
