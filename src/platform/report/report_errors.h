#pragma once

#include "platform/errors.h"

// A template or a prepared-pages file that cannot be read. The message is the
// user's; the detail says where the reader stopped (line and column, 0 when
// both 1-based) and why.
class EReportFileError : public Exception {
public:
    EReportFileError(const QString &message, qint64 line, qint64 column, const QString &reason);

    qint64 Line() const { return FLine; }
    qint64 Column() const { return FColumn; }

private:
    qint64 FLine;
    qint64 FColumn;
};

BRELMOX_DECLARE_EXCEPTION(EReportTemplateError, EReportFileError)
BRELMOX_DECLARE_EXCEPTION(EPreparedReportError, EReportFileError)

inline const char *const ReportTemplateMessage = "{Файл не является шаблоном отчета}";
inline const char *const PreparedReportMessage = "{Файл готового отчета поврежден}";

// A report that cannot prepare: its script, an expression of an object or a
// data set it names. The message names the place.
BRELMOX_DECLARE_EXCEPTION(EReportError, Exception)
