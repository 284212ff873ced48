/*
 * Turns a prepared report into XML and back, packed with zlib when it goes to a file. Saving runs
 * from ToBytes through ToFileBytes to a device or file; loading ends in FromBytes, which also
 * takes plain XML. Styles and images are written once, ahead of the pages, and objects refer to
 * them by number, so writer and reader must count them alike.
 */
#include "platform/report/prepared_report.h"

#include "platform/report/report_errors.h"
#include "platform/report/report_xml.h"
#include "platform/whole_file.h"

#include <QFile>

#include <zlib.h>

#include <unordered_map>

namespace {

using Reader = ReportXmlReader<EPreparedReportError>;

const auto FormatVersion = QStringLiteral("1");

// For failures met outside the XML, which have no place to name: line and column go in as 0.
[[noreturn]] void Damaged(const QString &reason)
{
    throw EPreparedReportError(QString::fromUtf8(PreparedReportMessage), 0, 0, reason);
}

// A zlib stream inflated whole, refused once it passes the size limit.
QByteArray Inflated(const QByteArray &bytes)
{
    // Zeroed, so that zlib finds null allocator hooks and uses its own.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        Damaged(QStringLiteral("zlib"));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray result;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        result.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        // Tested after every chunk, so a small file that unpacks to a huge one is dropped within
        // 64 KB of passing the limit. The status picks the message below.
        if (result.size() > PreparedReportSizeLimit) {
            status = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means that inflate has nothing more to give,
        // yet the end mark has not come. A full chunk may have output still waiting, so it goes
        // round again.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR; // cut short
            break;
        }
    }
    // Comes before Damaged can throw, since a z_stream does not free its own state.
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        Damaged(status == Z_MEM_ERROR ? QStringLiteral("too large once inflated") : QStringLiteral("bad zlib stream"));
    return result;
}

// zlib's header: deflate with a window of at most 32 KB, and a check sum of the two bytes.
bool IsZlibStream(const QByteArray &bytes)
{
    // ToFileBytes starts its output with 0x78 0xDA: the low four bits are 8, the high four 7, and
    // 0x78DA is 30938, which is 31 * 998. XML that starts with "<" (0x3C) already fails on the low
    // bits.
    return bytes.size() >= 2 && (uchar(bytes[0]) & 0x8f) == 0x08 && (uchar(bytes[0]) >> 4) <= 7 &&
           ((uchar(bytes[0]) << 8) | uchar(bytes[1])) % 31 == 0;
}

// Attributes are read first, as the XML reader holds them only while it stands on the start tag;
// SkipRest then moves past the element.
PreparedStyle ReadStyle(Reader &in)
{
    PreparedStyle style;
    style.Font = ReadFont(in);
    style.Alignment = ReadAlignment(in);
    style.WordWrap = in.Boolean("wordWrap", true);
    style.Rotation = in.Integer("rotation");
    style.Frame = ReadFrame(in);
    style.Fill = in.Color("fill");
    in.SkipRest();
    return style;
}

// Looks up an object's style or image. A missing attribute reads as -1 and fails like any number
// outside the table: with 3 entries only 0 to 2 pass.
template <class T>
const T &Entry(const Reader &in, const std::vector<T> &table, const char *name)
{
    const int index = in.Integer(name, -1);
    if (index < 0 || std::size_t(index) >= table.size())
        in.Fail(QStringLiteral("bad %1").arg(QLatin1StringView(name)));
    return table[std::size_t(index)];
}

PreparedObject ReadObject(Reader &in, ReportObjectKind kind, const std::vector<std::shared_ptr<const PreparedStyle>> &styles,
                          const std::vector<std::shared_ptr<const PreparedImage>> &images)
{
    PreparedObject object;
    object.Kind = kind;
    object.Name = in.Text("name");
    object.BandKind = ReportBandKind(in.Choice("band", BandKindNames()));
    object.BandName = in.Text("bandName");
    object.BandIndex = in.Integer("bandIndex", -1);
    object.Rect = QRectF(in.Number("left"), in.Number("top"), in.Number("width"), in.Number("height"));
    object.Text = in.Text("text");
    // An object without a style has no such attribute and keeps a null pointer; once the attribute
    // is there, it must name an entry read earlier.
    if (in.Text("style").size())
        object.Style = Entry(in, styles, "style");
    if (in.Text("image").size())
        object.Image = Entry(in, images, "image");
    object.Shape = ReportShapeKind(in.Choice("shape", ShapeKindNames()));
    object.BarcodeKind = in.Text("barcode");
    in.SkipRest();
    return object;
}

PreparedPage ReadPage(Reader &in, const std::vector<std::shared_ptr<const PreparedStyle>> &styles,
                      const std::vector<std::shared_ptr<const PreparedImage>> &images)
{
    PreparedPage page;
    page.Size = QSizeF(in.Number("width"), in.Number("height"));
    page.Margins = QMarginsF(in.Number("leftMargin"), in.Number("topMargin"), in.Number("rightMargin"),
                             in.Number("bottomMargin"));
    while (in.NextChild()) {
        // The element's position in ObjectKindNames is its ReportObjectKind. WriteObject takes the
        // name from the same list, so the list and the enumeration must keep one order.
        const int kind = [&] {
            for (std::size_t i = 0; i < ObjectKindNames().size(); ++i)
                if (in.Xml().name() == QLatin1StringView(ObjectKindNames()[i]))
                    return int(i);
            in.Fail(QStringLiteral("unexpected element %1").arg(in.Xml().name()));
        }();
        page.Objects.append(ReadObject(in, ReportObjectKind(kind), styles, images));
    }
    return page;
}

PreparedReport ReadPrepared(const QByteArray &xmlBytes)
{
    QXmlStreamReader xml(xmlBytes);
    Reader in(xml, PreparedReportMessage);
    in.ExpectRoot(u"PreparedReport", FormatVersion, QStringLiteral("not prepared pages"));
    PreparedReport report;
    std::vector<std::shared_ptr<const PreparedStyle>> styles;
    std::vector<std::shared_ptr<const PreparedImage>> images;
    while (in.NextChild()) {
        const QStringView name = xml.name();
        if (name == u"Style") {
            styles.push_back(report.Style(ReadStyle(in)));
        } else if (name == u"Image") {
            images.push_back(report.Image(in.Bytes("data")));
            in.SkipRest();
        } else if (name == u"Page") {
            // Pages see only the entries read so far: a number whose Style or Image comes later in
            // the file is refused.
            report.AddPage(ReadPage(in, styles, images));
        } else {
            in.Fail(QStringLiteral("unexpected element %1").arg(name));
        }
    }
    // Reads on past the root's end tag, so that a fault after the last page is found too; atEnd
    // also turns true on an error.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        in.Fail(xml.errorString());
    return report;
}

// The map must hold the object's style and image, or at() throws; the first pass in ToBytes sees
// to that.
void WriteObject(ReportXmlWriter &out, const PreparedObject &object,
                 const std::unordered_map<const void *, qsizetype> &indexes)
{
    out.Xml().writeStartElement(QLatin1StringView(ObjectKindNames()[std::size_t(object.Kind)]));
    out.Text(QStringLiteral("name"), object.Name);
    out.Choice(QStringLiteral("band"), int(object.BandKind), BandKindNames(), -1);
    out.Text(QStringLiteral("bandName"), object.BandName);
    out.Integer(QStringLiteral("bandIndex"), object.BandIndex, -1);
    out.Number(QStringLiteral("left"), object.Rect.left(), 0);
    out.Number(QStringLiteral("top"), object.Rect.top(), 0);
    out.Number(QStringLiteral("width"), object.Rect.width(), 0);
    out.Number(QStringLiteral("height"), object.Rect.height(), 0);
    out.Text(QStringLiteral("text"), object.Text);
    if (object.Style)
        out.Integer(QStringLiteral("style"), indexes.at(object.Style.get()), -1);
    if (object.Image)
        out.Integer(QStringLiteral("image"), indexes.at(object.Image.get()), -1);
    out.Choice(QStringLiteral("shape"), int(object.Shape), ShapeKindNames());
    out.Text(QStringLiteral("barcode"), object.BarcodeKind);
    out.Xml().writeEndElement();
}

} // namespace

QByteArray PreparedReport::ToBytes() const
{
    // Written to a text and encoded once: a device would encode every small write.
    QString text;
    QXmlStreamWriter xml(&text);
    ReportXmlWriter out(xml);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("PreparedReport"));
    xml.writeAttribute(QStringLiteral("version"), FormatVersion);
    // Each look and picture once, numbered in the order the pages first use them.
    std::unordered_map<const void *, qsizetype> indexes;
    // Counted apart because the reader keeps two tables; one map serves both, as its keys are the
    // addresses of distinct objects.
    qsizetype styleCount = 0;
    qsizetype imageCount = 0;
    for (const PreparedPage &page : FPages)
        for (const PreparedObject &object : page.Objects) {
            // emplace succeeds only at the first meeting. Objects with styles A, B, A give A
            // number 0 and B number 1, and the third writes nothing.
            if (object.Style && indexes.emplace(object.Style.get(), styleCount).second) {
                ++styleCount;
                const PreparedStyle &style = *object.Style;
                xml.writeStartElement(QStringLiteral("Style"));
                WriteFont(out, style.Font);
                WriteAlignment(out, style.Alignment);
                out.Boolean(QStringLiteral("wordWrap"), style.WordWrap, true);
                out.Integer(QStringLiteral("rotation"), style.Rotation, 0);
                WriteFrame(out, style.Frame);
                out.Color(QStringLiteral("fill"), style.Fill);
                xml.writeEndElement();
            }
            if (object.Image && indexes.emplace(object.Image.get(), imageCount).second) {
                ++imageCount;
                xml.writeStartElement(QStringLiteral("Image"));
                xml.writeAttribute(QStringLiteral("data"), QString::fromLatin1(object.Image->Data.toBase64()));
                xml.writeEndElement();
            }
        }
    for (const PreparedPage &page : FPages) {
        xml.writeStartElement(QStringLiteral("Page"));
        out.Number(QStringLiteral("width"), page.Size.width(), 0);
        out.Number(QStringLiteral("height"), page.Size.height(), 0);
        out.Number(QStringLiteral("leftMargin"), page.Margins.left(), 0);
        out.Number(QStringLiteral("topMargin"), page.Margins.top(), 0);
        out.Number(QStringLiteral("rightMargin"), page.Margins.right(), 0);
        out.Number(QStringLiteral("bottomMargin"), page.Margins.bottom(), 0);
        for (const PreparedObject &object : page.Objects)
            WriteObject(out, object, indexes);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    QByteArray bytes = text.toUtf8();
    // Loading refuses text beyond the same limit, so a longer one could not be read again.
    if (bytes.size() > PreparedReportSizeLimit)
        throw EFileError(QStringLiteral("{Готовый отчет слишком велик для сохранения: %s страниц}"),
                         {QString::number(FPages.size())});
    return bytes;
}

QByteArray PreparedReport::ToFileBytes() const
{
    const QByteArray text = ToBytes();
    // The worst-case size. compress2 takes it as the room it has and puts back the length it used,
    // to which the buffer is then cut.
    uLongf size = compressBound(uLong(text.size()));
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(bytes.data()), &size, reinterpret_cast<const Bytef *>(text.constData()),
                  uLong(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc(); // compress2 fails only for want of memory
    bytes.truncate(qsizetype(size));
    return bytes;
}

// The limit is tested here on the bytes as given and in Inflated on the unpacked text. A failure
// throws before the assignment, so the held pages stay.
void PreparedReport::FromBytes(const QByteArray &bytes)
{
    if (bytes.size() > PreparedReportSizeLimit)
        Damaged(QStringLiteral("too large"));
    *this = ReadPrepared(IsZlibStream(bytes) ? Inflated(bytes) : bytes);
}

void PreparedReport::Save(QIODevice &device) const
{
    const QByteArray bytes = ToFileBytes();
    if (device.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {device.objectName()}, device.errorString());
}

void PreparedReport::Load(QIODevice &device)
{
    // One byte beyond the limit is asked for, so that FromBytes can tell a file that is too long
    // from one that just fits; otherwise it would get a cut-off text.
    FromBytes(device.read(PreparedReportSizeLimit + 1));
}

void PreparedReport::SaveToFile(const QString &fileName) const
{
    SaveWholeFile(fileName, ToFileBytes());
}

void PreparedReport::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {fileName, file.errorString()});
    Load(file);
}
