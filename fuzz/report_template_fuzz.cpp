// Any bytes read as a report template give a template that writes and reads
// back the same, or the template error: no crash, no other exception.
#include "platform/report/report_errors.h"
#include "platform/report/report_template.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const ReportTemplate report =
            ReadReportTemplate(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        if (!(ReadReportTemplate(WriteReportTemplate(report)) == report))
            std::abort();
    } catch (const EReportTemplateError &error) {
        if (error.Line() < 1 || error.Column() < 1)
            std::abort();
    }
    return 0;
}
