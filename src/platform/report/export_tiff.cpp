/*
 * Writes the pages as directories of one TIFF through libtiff, which is given a QBuffer in place
 * of a file by way of small callbacks. ExportToStream paints a page, then WritePage sets its tags
 * and sends its rows. The TIFF handle has to close before the buffer is copied to the device,
 * since closing writes out what libtiff still holds.
 */
#include "platform/report/export_tiff.h"

#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_painter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <memory>

namespace {

constexpr double DotsPerInch = 96; // a page unit

// libtiff seeks back to patch offsets, so the file is built in memory and the
// target, which may be any stream, is written in one go.
tsize_t ReadBuffer(thandle_t handle, tdata_t data, tsize_t size)
{
    return static_cast<QBuffer *>(handle)->read(static_cast<char *>(data), size);
}

tsize_t WriteBuffer(thandle_t handle, tdata_t data, tsize_t size)
{
    return static_cast<QBuffer *>(handle)->write(static_cast<const char *>(data), size);
}

toff_t SeekBuffer(thandle_t handle, toff_t offset, int whence)
{
    // Offsets from the start are taken as they are; SEEK_END with 0 on a 500-byte buffer gives
    // 500. A failed seek returns -1 cast to toff_t, libtiff's sign of an error.
    auto *buffer = static_cast<QBuffer *>(handle);
    qint64 position = qint64(offset);
    if (whence == SEEK_CUR)
        position += buffer->pos();
    else if (whence == SEEK_END)
        position += buffer->size();
    if (position > buffer->size()) // a seek past the end leaves a gap of zeros
        buffer->buffer().resize(position);
    return buffer->seek(position) ? toff_t(position) : toff_t(-1);
}

int CloseBuffer(thandle_t)
{
    // The buffer belongs to ExportToStream, which still reads it after the TIFF is closed.
    return 0;
}

toff_t BufferSize(thandle_t handle)
{
    return toff_t(static_cast<QBuffer *>(handle)->size());
}

int MapNothing(thandle_t, tdata_t *, toff_t *)
{
    // Zero says the file cannot be mapped, so libtiff keeps to the read callback.
    return 0;
}

void UnmapNothing(thandle_t, tdata_t, toff_t) {}

struct TiffCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

[[noreturn]] void RaiseWriteFailure()
{
    throw EFileError(QStringLiteral("{Не удалось записать файл TIFF}"));
}

void WritePage(TIFF *tiff, const QImage &image, int page, int pageCount)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Compression comes before the predictor, because that tag is known to libtiff only once the
    // deflate codec is chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    // The default strip size is worked out from the row length, so width, bits and samples must be
    // set by now.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(DotsPerInch));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(DotsPerInch));
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    // Rows go singly because QImage pads each to a multiple of 4 bytes: 5 pixels take 15 bytes in
    // a 16-byte line.
    for (int y = 0; y < image.height(); ++y)
        if (TIFFWriteScanline(tiff, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) < 0)
            RaiseWriteFailure();
    if (!TIFFWriteDirectory(tiff))
        RaiseWriteFailure();
}

} // namespace

void TiffExport::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("report.tif", "w", &buffer, ReadBuffer, WriteBuffer,
                                                              SeekBuffer, CloseBuffer, BufferSize, MapNothing,
                                                              UnmapNothing));
        if (!tiff)
            RaiseWriteFailure();
        ReportPagePainter pagePainter;
        for (int i = 0; i < pages.PageCount(); ++i) {
            const PreparedPage &page = pages.Page(i);
            // RGB888 stores red, green and blue bytes in that order, matching the three contiguous
            // 8-bit samples WritePage declares.
            QImage image(page.Size.toSize(), QImage::Format_RGB888);
            image.fill(Qt::white);
            QPainter painter(&image);
            pagePainter.Paint(painter, page, 1); // one pixel a page unit
            painter.end();
            WritePage(tiff.get(), image, i, pages.PageCount());
            Progress(i + 1, pages.PageCount());
        }
    }
    if (device.write(buffer.data()) != buffer.size())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {FileName()}, device.errorString());
}
