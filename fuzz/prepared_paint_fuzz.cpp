// Feeds arbitrary bytes to the reader of prepared pages, plain or as a zlib
// stream, and paints every page read on the offscreen platform, as the
// preview and the exports do: no crash, no hang (run with -timeout=5), only
// the damaged-file error. Pages paint into a small picture at a small scale,
// so a page claiming a huge size costs no memory of its own.

#include "platform/report/prepared_report.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// fontconfig keeps its caches for the life of the process
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    PreparedReport report;
    try {
        report.FromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EPreparedReportError &) {
        return 0;
    }
    QImage picture(200, 280, QImage::Format_ARGB32_Premultiplied);
    ReportPagePainter painter;
    for (int i = 0; i < report.PageCount(); ++i) {
        picture.fill(Qt::white);
        QPainter on(&picture);
        painter.Paint(on, report.Page(i), 0.25);
    }
    return 0;
}
