/*
 * Turns report values into XML attributes and parses the numbers and encoded texts read back from
 * them. Writer methods that take a fallback leave out a value equal to it, and the reader template
 * in the header fills the gap with its own fallback, so both sides have to agree on the defaults.
 * Enumerations travel as names: the position in a name table is the number in memory, and one
 * table serves both directions. WriteFont, WriteFrame and WriteAlignment build on the writer
 * methods and mirror the header's Read functions.
 */
#include "platform/report/report_xml.h"

#include <QLocale>

#include <array>
#include <charconv>

namespace {

// The order of these tables matters, because Choice takes a value as a position here and the
// reader turns the name back into that position. Moving a name changes what a stored number means
// in memory; renaming one makes files with the old spelling fail to load.
const char *const BandKinds[] = {"Title",       "PageHeader",  "DataHeader", "Data",      "DataFooter",
                                 "GroupHeader", "GroupFooter", "Summary",    "PageFooter"};
const char *const ObjectKinds[] = {"Memo", "Picture", "Line", "Shape", "Barcode"};
const char *const ShapeKinds[] = {"Rectangle", "RoundRectangle", "Ellipse", "Triangle", "Diamond"};
const char *const PictureSources[] = {"Embedded", "File", "Field"};
const char *const Orientations[] = {"Portrait", "Landscape"};
const char *const VariableTypes[] = {"String", "Integer", "Float", "Boolean", "Date"};

} // namespace

std::span<const char *const> BandKindNames() { return BandKinds; }
std::span<const char *const> ObjectKindNames() { return ObjectKinds; }
std::span<const char *const> ShapeKindNames() { return ShapeKinds; }
std::span<const char *const> PictureSourceNames() { return PictureSources; }
std::span<const char *const> OrientationNames() { return Orientations; }
std::span<const char *const> VariableTypeNames() { return VariableTypes; }

namespace {

// The text's Latin-1 letters without the blanks around them; false when it
// holds another letter or is too long for a number.
bool AsciiNumber(QStringView text, std::array<char, 64> &buffer, std::size_t &size)
{
    text = text.trimmed();
    // The longest text accepted is 63 characters after trimming.
    if (text.size() >= qsizetype(buffer.size()))
        return false;
    size = std::size_t(text.size());
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = text[qsizetype(i)].unicode();
        if (c > 0x7f)
            return false;
        buffer[i] = char(c);
    }
    return true;
}

template <typename T>
std::optional<T> Parse(QStringView text)
{
    std::array<char, 64> buffer{};
    std::size_t size = 0;
    if (!AsciiNumber(text, buffer, size))
        return std::nullopt;
    T value{};
    // from_chars ignores the locale, skips no blanks and takes no leading plus. Comparing end with
    // the end of the text refuses leftovers, so "12pt" fails instead of giving 12. "inf" does
    // parse as a double; the reader's Number turns it away.
    const auto [end, error] = std::from_chars(buffer.data(), buffer.data() + size, value);
    if (error != std::errc() || end != buffer.data() + size || size == 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> ParseReportNumber(QStringView text)
{
    return Parse<double>(text);
}

std::optional<int> ParseReportInteger(QStringView text)
{
    return Parse<int>(text);
}

bool XmlCarriesText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // Each half of a surrogate pair is checked from its own side: D83D DE00 passes as one
        // character, while either unit alone is refused.
        if (QChar::isHighSurrogate(c) && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return false;
        if (QChar::isLowSurrogate(c) && (i == 0 || !text[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}

QString EncodeReportText(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<QString> DecodeReportText(QStringView encoded)
{
    // Without the abort option Qt skips characters that are not Base64 and would return an altered
    // text instead of a failure.
    const auto bytes = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

void ReportXmlWriter::Text(const QString &name, const QString &value, const std::optional<QString> &fallback)
{
    // An empty optional equals no string, so passing nullopt writes even an empty value. Null and
    // empty strings compare equal, so the default fallback leaves out both.
    if (value == fallback)
        return;
    if (XmlCarriesText(value))
        FXml.writeAttribute(name, value);
    else
        FXml.writeAttribute(name + EncodedTextSuffix, EncodeReportText(value));
}

void ReportXmlWriter::Number(const QString &name, double value, double fallback)
{
    // The shortest form that reads back as the same double: 0.1 stays "0.1". Large or tiny values
    // may get an exponent, which ParseReportNumber accepts.
    if (value != fallback)
        FXml.writeAttribute(name, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void ReportXmlWriter::Integer(const QString &name, qint64 value, qint64 fallback)
{
    if (value != fallback)
        FXml.writeAttribute(name, QString::number(value));
}

void ReportXmlWriter::Boolean(const QString &name, bool value, bool fallback)
{
    if (value != fallback)
        FXml.writeAttribute(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void ReportXmlWriter::Color(const QString &name, const QColor &value)
{
    // An opaque colour becomes #rrggbb, any other #aarrggbb, so the alpha survives. An invalid
    // colour is left out, and the reader answers a missing attribute with an invalid colour.
    if (value.isValid())
        FXml.writeAttribute(name, value.name(value.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
}

void ReportXmlWriter::Bytes(const QString &name, const QByteArray &value)
{
    if (!value.isEmpty())
        FXml.writeAttribute(name, QString::fromLatin1(value.toBase64()));
}

void ReportXmlWriter::Choice(const QString &name, int value, std::span<const char *const> names, int fallback)
{
    // The value must be a position in names, and the fallback must be the one the reader uses for
    // a missing attribute.
    if (value != fallback)
        FXml.writeAttribute(name, QLatin1StringView(names[std::size_t(value)]));
}

namespace {

// Name and flag at the same position belong together, and the loops in HorizontalIndex and
// VerticalIndex repeat the table sizes 4 and 3, so a new entry has to be added in all these
// places.
const char *const HorizontalAlignments[] = {"Left", "Right", "Center", "Justify"};
const Qt::Alignment HorizontalFlags[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
const char *const VerticalAlignments[] = {"Top", "Bottom", "Center"};
const Qt::Alignment VerticalFlags[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter};

} // namespace

std::span<const char *const> HorizontalAlignmentNames() { return HorizontalAlignments; }
std::span<const char *const> VerticalAlignmentNames() { return VerticalAlignments; }

Qt::Alignment AlignmentFrom(int horizontal, int vertical)
{
    // Expects positions inside the tables, as ReadAlignment gets them from Choice.
    return HorizontalFlags[horizontal] | VerticalFlags[vertical];
}

int HorizontalIndex(Qt::Alignment alignment)
{
    // The first matching flag wins, and an alignment without a horizontal flag counts as Left:
    // AlignVCenter alone gives 0 here and 2 in VerticalIndex.
    for (int i = 0; i < 4; ++i)
        if (alignment & HorizontalFlags[i])
            return i;
    return 0;
}

int VerticalIndex(Qt::Alignment alignment)
{
    for (int i = 0; i < 3; ++i)
        if (alignment & VerticalFlags[i])
            return i;
    return 0;
}

void WriteFont(ReportXmlWriter &out, const ReportFont &font)
{
    // ReadFont starts from the same default ReportFont, so an attribute left out here comes back
    // as that default.
    const ReportFont plain;
    out.Text(QStringLiteral("font"), font.Family, plain.Family);
    out.Number(QStringLiteral("fontSize"), font.Size, plain.Size);
    out.Boolean(QStringLiteral("bold"), font.Bold, false);
    out.Boolean(QStringLiteral("italic"), font.Italic, false);
    out.Boolean(QStringLiteral("underline"), font.Underline, false);
    // Color has no fallback parameter, so the comparison with the default is made here.
    if (font.Color != plain.Color)
        out.Color(QStringLiteral("fontColor"), font.Color);
}

void WriteFrame(ReportXmlWriter &out, const ReportFrame &frame)
{
    const ReportFrame plain;
    // ReadFrame takes a missing frame as FrameNone, so the default Sides must equal it.
    out.Integer(QStringLiteral("frame"), frame.Sides, plain.Sides);
    out.Number(QStringLiteral("frameWidth"), frame.Width, plain.Width);
    if (frame.Color != plain.Color)
        out.Color(QStringLiteral("frameColor"), frame.Color);
}

void WriteAlignment(ReportXmlWriter &out, Qt::Alignment alignment)
{
    // Left and Top sit at position 0, the fallback on both sides, and so are not written.
    out.Choice(QStringLiteral("halign"), HorizontalIndex(alignment), HorizontalAlignments);
    out.Choice(QStringLiteral("valign"), VerticalIndex(alignment), VerticalAlignments);
}
