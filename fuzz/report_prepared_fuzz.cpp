// Any bytes read as prepared pages, plain or as a zlib stream, give pages
// that write and read back the same, or the damaged-file error that leaves
// the pages held before: no crash, no other exception.
#include "platform/report/prepared_report.h"
#include "platform/report/report_errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PreparedReport report;
    report.AddPage(PreparedPage{QSizeF(100, 100), {}, {}});
    try {
        report.FromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        const QByteArray written = report.ToBytes();
        PreparedReport again;
        again.FromBytes(written);
        if (again.ToBytes() != written)
            std::abort();
    } catch (const EPreparedReportError &) {
        if (report.PageCount() != 1)
            std::abort();
    }
    return 0;
}
