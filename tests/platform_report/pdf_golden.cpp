/*
 * Reads a PDF back through poppler's command line tools and checks the result against goldens.
 * RunTool writes the bytes into a temporary folder, runs one tool there and returns its output.
 * The text functions use that output, while the page check picks up the PNG files that the tool
 * leaves in the same folder. Text is compared by ExpectGolden and pages by ExpectImageGolden, and
 * both obey the same environment variable.
 */
#include "pdf_golden.h"

#include "common/test_support.h"
#include "page_dump.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Also the last page asked of pdftoppm. The check after the page loop looks for a _2 golden by
// name, so it has to change together with this number.
constexpr int PagesCompared = 2;
constexpr int LevelTolerance = 32;
constexpr double PixelTolerance = 0.005;

bool UpdatingGoldens()
{
    return qEnvironmentVariable("BRELMOX_UPDATE_GOLDENS") == QLatin1String("1");
}

// Runs a poppler tool on the PDF written to dir; its standard output.
QByteArray RunTool(const QTemporaryDir &dir, const QString &tool, QStringList arguments, const QByteArray &pdf)
{
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    // A PDF already in the folder is used again and the bytes passed are ignored, so one folder
    // must serve one PDF.
    if (!file.exists()) {
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // Closing flushes the buffered bytes before the tool opens the file.
        file.close();
    }
    // The list must hold %in as a whole argument: without it indexOf gives -1, which is no valid
    // index for replace.
    arguments.replace(arguments.indexOf(QStringLiteral("%in")), input);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(tool, arguments);
    // The tool gets 60 seconds. These expectations record a failure without leaving the function,
    // so the caller still receives whatever was printed.
    EXPECT_TRUE(process.waitForFinished(60000)) << tool.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Pixels whose channels differ by more than the level tolerance.
qint64 DifferentPixels(const QImage &actual, const QImage &golden)
{
    qint64 count = 0;
    for (int y = 0; y < actual.height(); ++y) {
        // Reading a line as QRgb needs 32-bit pixels, and the loops run to the size of the actual
        // image. The caller therefore converts both images to RGB32 and checks that their sizes
        // match first.
        const QRgb *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
        const QRgb *g = reinterpret_cast<const QRgb *>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // The largest channel difference decides: red 10 against 50 gives 40 and counts the
            // pixel, while three channels that are each off by 30 do not.
            const int diff = qMax(qMax(qAbs(qRed(a[x]) - qRed(g[x])), qAbs(qGreen(a[x]) - qGreen(g[x]))),
                                  qAbs(qBlue(a[x]) - qBlue(g[x])));
            count += diff > LevelTolerance;
        }
    }
    return count;
}

void ExpectImageGolden(const QString &name, const QImage &rendered)
{
    const QString path = FixturePath(QStringLiteral("reports/") + name);
    if (UpdatingGoldens()) {
        ASSERT_TRUE(rendered.save(path, "PNG")) << path.toStdString();
        return;
    }
    // A missing file gives a null image, which stays null through the conversion and is caught by
    // the next assertion.
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString();
    const QImage actual = rendered.convertToFormat(QImage::Format_RGB32);
    // Lies outside the QTemporaryDir of the caller, so the rendering outlives the test.
    const QString kept = QDir::temp().filePath(name);
    ASSERT_EQ(actual.size(), golden.size()) << name.toStdString();
    const qint64 differing = DifferentPixels(actual, golden);
    // The product is cut to a whole number: a page of 400 by 600 pixels has 240000, so 1200 of
    // them may differ.
    const qint64 allowed = qint64(PixelTolerance * double(actual.width()) * actual.height());
    if (differing > allowed)
        actual.save(kept, "PNG");
    EXPECT_LE(differing, allowed) << name.toStdString() << " differs; the rendering is kept in " << kept.toStdString()
                                  << " (BRELMOX_UPDATE_GOLDENS=1 rewrites the golden)";
}

} // namespace

QString PdfText(const QByteArray &pdf)
{
    QTemporaryDir dir;
    return QString::fromUtf8(RunTool(dir, QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                      QStringLiteral("%in"), QStringLiteral("-")},
                                     pdf));
}

QString PdfInfo(const QByteArray &pdf, const QString &field)
{
    QTemporaryDir dir;
    // The colon ends the field name, so asking for "Page" does not match the line "Pages:". A
    // field that is not found gives an empty string.
    const QString prefix = field + QLatin1Char(':');
    const QString info = QString::fromUtf8(RunTool(dir, QStringLiteral("pdfinfo"), {QStringLiteral("%in")}, pdf));
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}

void ExpectPdfTextGolden(const QString &name, const QByteArray &pdf)
{
    ExpectGolden(name, PdfText(pdf));
}

void ExpectPdfPageGoldens(const QString &stem, const QByteArray &pdf)
{
    QTemporaryDir dir;
    RunTool(dir, QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QString::number(PagesCompared), QStringLiteral("%in"),
             dir.filePath(QStringLiteral("page"))},
            pdf);
    // The tool pads page numbers to the width of the page count, so names are matched by pattern
    // and name order is page order. Golden names use the loop index instead and stay unpadded.
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(pages.isEmpty());
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].toStdString());
        ExpectImageGolden(stem + QStringLiteral("_%1.png").arg(i + 1), QImage(dir.filePath(pages[i])));
    }
    // a one-page document has no golden of a second page
    if (pages.size() < PagesCompared) {
        const QString second = FixturePath(QStringLiteral("reports/") + stem + QStringLiteral("_2.png"));
        if (UpdatingGoldens())
            QFile::remove(second);
        // When updating, this confirms that the outdated golden was really removed.
        EXPECT_FALSE(QFile::exists(second)) << second.toStdString();
    }
}
