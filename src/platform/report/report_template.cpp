/*
 * Converts report templates to XML and back. Reading is a single forward pass: each Read function
 * takes the attributes of the element the stream stands on, then walks its children, and Fail ends
 * the whole read by throwing. Pages hold bands, bands hold objects and, for Data bands, further
 * bands, which ReadBand and WriteBand follow by recursion. The Write functions use the same
 * attribute names and defaults as the Read functions, so a change to one side needs the same
 * change on the other.
 */
#include "platform/report/report_template.h"

#include "platform/report/report_errors.h"
#include "platform/report/report_xml.h"
#include "platform/whole_file.h"

#include <QDate>
#include <QFile>

namespace {

using Reader = ReportXmlReader<EReportTemplateError>;

// Serves both directions: written as the root's version attribute and passed to the root check on
// reading.
const auto FormatVersion = QStringLiteral("1");
// Limits the recursion in ReadBand, so a deeply nested file ends in an error rather than an
// exhausted stack. Page bands are depth 0, so depth 16 still passes and 17 fails.
constexpr int MaxBandDepth = 16;

QVariant VariableValue(const Reader &in, ReportVariableType type)
{
    const QString text = in.Text("value");
    switch (type) {
    case ReportVariableType::String:
        return text;
    case ReportVariableType::Integer:
        return qint64(in.Number("value"));
    case ReportVariableType::Float:
        return in.Number("value");
    case ReportVariableType::Boolean:
        return in.Boolean("value", false);
    case ReportVariableType::Date: {
        // An empty text gives a null date and is accepted, because VariableText writes a null date
        // as an empty text. Only a text that is there but does not parse is an error.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!text.isEmpty() && !date.isValid())
            in.Fail(QStringLiteral("bad date"));
        return date;
    }
    }
    // Every enumerator returns above; this is for a value outside the enum.
    return {};
}

// The reverse of VariableValue: dates go out in the ISO form it parses. The value is converted by
// the declared type, so a Boolean variable holding the integer 1 is written as true, not as 1.
QString VariableText(const ReportVariable &variable)
{
    if (variable.Type == ReportVariableType::Date)
        return variable.Value.toDate().toString(Qt::ISODate);
    if (variable.Type == ReportVariableType::Boolean)
        return variable.Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return variable.Value.toString();
}

// Left and top may be negative, and a size may be zero; only negative sizes are refused.
QRectF ReadRect(const Reader &in)
{
    const QRectF rect(in.Number("left"), in.Number("top"), in.Number("width"), in.Number("height"));
    if (rect.width() < 0 || rect.height() < 0)
        in.Fail(QStringLiteral("negative size"));
    return rect;
}

// Takes the attributes of all kinds whatever the kind is, as WriteObject writes them, so a memo's
// leftover shape or barcode setting survives loading and saving.
ReportObject ReadObject(Reader &in, ReportObjectKind kind)
{
    ReportObject object;
    object.Kind = kind;
    object.Name = in.Text("name");
    object.Rect = ReadRect(in);
    object.Text = in.Text("text");
    object.DisplayFormat = in.Text("format");
    object.Font = ReadFont(in);
    object.Alignment = ReadAlignment(in);
    object.WordWrap = in.Boolean("wordWrap", true);
    object.AutoWidth = in.Boolean("autoWidth", false);
    object.Rotation = in.Integer("rotation");
    // Leaves exactly 0, 90, 180 and 270: 45 fails the first test, -90 the second and 360 the
    // third.
    if (object.Rotation % 90 != 0 || object.Rotation < 0 || object.Rotation >= 360)
        in.Fail(QStringLiteral("bad rotation"));
    object.Frame = ReadFrame(in);
    object.Fill = in.Color("fill");
    // Choice yields the name's position in the table and the cast makes it the enumerator, so the
    // tables must keep the order of their enums.
    object.PictureSource = ReportPictureSource(in.Choice("source", PictureSourceNames()));
    object.FileName = in.Text("file");
    object.DataSet = in.Text("dataSet");
    object.Field = in.Text("field");
    object.Image = in.Bytes("image");
    object.Shape = ReportShapeKind(in.Choice("shape", ShapeKindNames()));
    object.BarcodeKind = in.Text("barcode");
    // Moves the stream past the object's end, after which its attributes are gone; every attribute
    // must be read before this.
    in.SkipRest();
    return object;
}

// The kinds that belong inside a Data band and are refused directly on a page.
bool NestedKind(ReportBandKind kind)
{
    return kind == ReportBandKind::DataHeader || kind == ReportBandKind::DataFooter ||
           kind == ReportBandKind::GroupHeader || kind == ReportBandKind::GroupFooter;
}

ReportBand ReadBand(Reader &in, int depth)
{
    if (depth > MaxBandDepth)
        in.Fail(QStringLiteral("bands nested too deep"));
    ReportBand band;
    // The default of -1 tells a missing kind from Title, whose value is 0.
    band.Kind = ReportBandKind(in.Choice("kind", BandKindNames(), -1));
    if (int(band.Kind) < 0)
        in.Fail(QStringLiteral("band without kind"));
    // A GroupHeader at depth 0 and a Title at depth 1 both make the two sides differ and are
    // refused. Data is exempt, as it may stand on a page or as a detail inside another Data band.
    if (NestedKind(band.Kind) != (depth > 0) && band.Kind != ReportBandKind::Data)
        in.Fail(QStringLiteral("band out of place"));
    band.Name = in.Text("name");
    band.Height = in.Number("height");
    if (band.Height < 0)
        in.Fail(QStringLiteral("negative size"));
    band.DataSet = in.Text("dataSet");
    band.Condition = in.Text("condition");
    band.StartNewPage = in.Boolean("startNewPage", false);
    band.PrintOnFirstPage = in.Boolean("printOnFirstPage", true);
    band.CanGrow = in.Boolean("canGrow", false);
    band.CanShrink = in.Boolean("canShrink", false);
    band.KeepTogether = in.Boolean("keepTogether", false);
    band.Columns = in.Integer("columns", 1);
    // The same range of 1 to 100 holds for a page's columns in ReadPage.
    if (band.Columns < 1 || band.Columns > 100)
        in.Fail(QStringLiteral("bad column count"));
    band.ColumnWidth = in.Number("columnWidth");
    band.ColumnGap = in.Number("columnGap");
    // NextChild moves the stream off the band's start tag, so the band's own attributes have to be
    // read above this loop.
    while (in.NextChild()) {
        // The view refers to the reader's own data and goes stale when the stream advances. That
        // is why the branches below leave by continue or break once ReadBand or ReadObject has
        // run, without comparing it again.
        const QStringView name = in.Xml().name();
        if (name == u"Band") {
            // With this check a header, footer or group band can have only a Data band as its
            // parent, so the depth test at the top of ReadBand is enough.
            if (band.Kind != ReportBandKind::Data)
                in.Fail(QStringLiteral("band out of place"));
            band.Bands.push_back(ReadBand(in, depth + 1));
            continue;
        }
        bool known = false;
        // The element's name is the object's kind: its position in the table is the enumerator,
        // the reverse of the lookup in WriteObject.
        for (std::size_t i = 0; i < ObjectKindNames().size(); ++i)
            if (name == QLatin1StringView(ObjectKindNames()[i])) {
                band.Objects.append(ReadObject(in, ReportObjectKind(i)));
                known = true;
                break;
            }
        // Skipping an unknown element would lose it at the next save, so it ends the read instead.
        if (!known)
            in.Fail(QStringLiteral("unexpected element %1").arg(name));
    }
    return band;
}

ReportPage ReadPage(Reader &in)
{
    ReportPage page;
    page.Name = in.Text("name");
    // Without attributes the page is 210 by 297 mm with margins of 10 mm, the same values a new
    // ReportPage starts with.
    page.PaperSize = QSizeF(in.Number("width", 210), in.Number("height", 297));
    // Unlike a band's height, a paper side of zero is refused.
    if (page.PaperSize.width() <= 0 || page.PaperSize.height() <= 0)
        in.Fail(QStringLiteral("bad paper size"));
    page.Orientation = ReportOrientation(in.Choice("orientation", OrientationNames()));
    page.Margins = QMarginsF(in.Number("leftMargin", 10), in.Number("topMargin", 10), in.Number("rightMargin", 10),
                             in.Number("bottomMargin", 10));
    page.Columns = in.Integer("columns", 1);
    if (page.Columns < 1 || page.Columns > 100)
        in.Fail(QStringLiteral("bad column count"));
    page.ColumnWidth = in.Number("columnWidth");
    while (in.NextChild()) {
        in.ExpectElement(u"Band");
        page.Bands.append(ReadBand(in, 0));
    }
    return page;
}

// Appends to the list, so several Variables elements add up. Names must not be empty but may
// repeat; FindVariable then finds the first.
void ReadVariables(Reader &in, ReportTemplate &report)
{
    while (in.NextChild()) {
        in.ExpectElement(u"Variable");
        ReportVariable variable;
        variable.Name = in.Text("name");
        if (variable.Name.isEmpty())
            in.Fail(QStringLiteral("variable without name"));
        // The type comes before the value because it decides how the value's text is parsed.
        variable.Type = ReportVariableType(in.Choice("type", VariableTypeNames()));
        variable.Value = VariableValue(in, variable.Type);
        report.Variables.append(variable);
        in.SkipRest();
    }
}

// The numeric and Boolean defaults passed here equal those ReadObject assumes for a missing
// attribute. If they differed, an object could come back changed after a save.
void WriteObject(ReportXmlWriter &out, const ReportObject &object)
{
    out.Xml().writeStartElement(QLatin1StringView(ObjectKindNames()[std::size_t(object.Kind)]));
    out.Text(QStringLiteral("name"), object.Name);
    out.Number(QStringLiteral("left"), object.Rect.left(), 0);
    out.Number(QStringLiteral("top"), object.Rect.top(), 0);
    out.Number(QStringLiteral("width"), object.Rect.width(), 0);
    out.Number(QStringLiteral("height"), object.Rect.height(), 0);
    out.Text(QStringLiteral("text"), object.Text);
    out.Text(QStringLiteral("format"), object.DisplayFormat);
    WriteFont(out, object.Font);
    WriteAlignment(out, object.Alignment);
    out.Boolean(QStringLiteral("wordWrap"), object.WordWrap, true);
    out.Boolean(QStringLiteral("autoWidth"), object.AutoWidth, false);
    out.Integer(QStringLiteral("rotation"), object.Rotation, 0);
    WriteFrame(out, object.Frame);
    out.Color(QStringLiteral("fill"), object.Fill);
    out.Choice(QStringLiteral("source"), int(object.PictureSource), PictureSourceNames());
    out.Text(QStringLiteral("file"), object.FileName);
    out.Text(QStringLiteral("dataSet"), object.DataSet);
    out.Text(QStringLiteral("field"), object.Field);
    out.Bytes(QStringLiteral("image"), object.Image);
    out.Choice(QStringLiteral("shape"), int(object.Shape), ShapeKindNames());
    out.Text(QStringLiteral("barcode"), object.BarcodeKind);
    out.Xml().writeEndElement();
}

void WriteBand(ReportXmlWriter &out, const ReportBand &band)
{
    out.Xml().writeStartElement(QStringLiteral("Band"));
    // No band has the kind -1, so even Title, with value 0, differs from the default; ReadBand
    // refuses a band without a kind.
    out.Choice(QStringLiteral("kind"), int(band.Kind), BandKindNames(), -1);
    out.Text(QStringLiteral("name"), band.Name);
    out.Number(QStringLiteral("height"), band.Height, 0);
    out.Text(QStringLiteral("dataSet"), band.DataSet);
    out.Text(QStringLiteral("condition"), band.Condition);
    out.Boolean(QStringLiteral("startNewPage"), band.StartNewPage, false);
    out.Boolean(QStringLiteral("printOnFirstPage"), band.PrintOnFirstPage, true);
    out.Boolean(QStringLiteral("canGrow"), band.CanGrow, false);
    out.Boolean(QStringLiteral("canShrink"), band.CanShrink, false);
    out.Boolean(QStringLiteral("keepTogether"), band.KeepTogether, false);
    out.Integer(QStringLiteral("columns"), band.Columns, 1);
    out.Number(QStringLiteral("columnWidth"), band.ColumnWidth, 0);
    out.Number(QStringLiteral("columnGap"), band.ColumnGap, 0);
    // Objects go first and child bands after them. ReadBand sorts them into two lists, so the
    // order within each list is kept, but not how the two were mixed in a file.
    for (const ReportObject &object : band.Objects)
        WriteObject(out, object);
    for (const ReportBand &child : band.Bands)
        WriteBand(out, child);
    out.Xml().writeEndElement();
}

void WritePage(ReportXmlWriter &out, const ReportPage &page)
{
    out.Xml().writeStartElement(QStringLiteral("Page"));
    out.Text(QStringLiteral("name"), page.Name);
    // The paper defaults are repeated from ReadPage; changing them on one side alone would resize
    // pages saved at the old default.
    out.Number(QStringLiteral("width"), page.PaperSize.width(), 210);
    out.Number(QStringLiteral("height"), page.PaperSize.height(), 297);
    out.Choice(QStringLiteral("orientation"), int(page.Orientation), OrientationNames());
    out.Number(QStringLiteral("leftMargin"), page.Margins.left(), 10);
    out.Number(QStringLiteral("topMargin"), page.Margins.top(), 10);
    out.Number(QStringLiteral("rightMargin"), page.Margins.right(), 10);
    out.Number(QStringLiteral("bottomMargin"), page.Margins.bottom(), 10);
    out.Integer(QStringLiteral("columns"), page.Columns, 1);
    out.Number(QStringLiteral("columnWidth"), page.ColumnWidth, 0);
    for (const ReportBand &band : page.Bands)
        WriteBand(out, band);
    out.Xml().writeEndElement();
}

} // namespace

// The first match wins. The pointer refers to an element of Variables and stays good only until
// that list changes.
const ReportVariable *ReportTemplate::FindVariable(const QString &name) const
{
    for (const ReportVariable &variable : Variables)
        if (variable.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &variable;
    return nullptr;
}

// Works on a local template and returns it only at the end, so a failure leaves the caller without
// a half-read one. Variables and Page elements may come in any order and repeat, while a second
// Script falls through to the unexpected element error.
ReportTemplate ReadReportTemplate(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    Reader in(xml, ReportTemplateMessage);
    in.ExpectRoot(u"BrelmoxReport", FormatVersion, QStringLiteral("not a report template"));
    ReportTemplate report;
    bool scriptRead = false;
    while (in.NextChild()) {
        const QStringView name = xml.name();
        if (name == u"Variables") {
            ReadVariables(in, report);
        } else if (name == u"Script" && !scriptRead) {
            // The attribute has to be read first, since readElementText moves the stream to the
            // closing tag.
            const bool encoded = in.Text("encoding") == EncodedTextSuffix;
            // A tag inside the script is an error, which the check below turns into a failed read.
            report.Script = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml.hasError())
                in.Fail(xml.errorString());
            if (encoded) {
                // DecodeReportText gives no value for text it cannot decode. Fail must throw
                // there, as the next step takes the value unchecked.
                const std::optional<QString> script = DecodeReportText(report.Script);
                if (!script)
                    in.Fail(QStringLiteral("bad base64 in Script"));
                report.Script = *script;
            }
            scriptRead = true;
        } else if (name == u"Page") {
            report.Pages.append(ReadPage(in));
        } else {
            in.Fail(QStringLiteral("unexpected element %1").arg(name));
        }
    }
    // Whatever follows the root must still be well formed.
    while (!xml.atEnd())
        xml.readNext();
    // An error also ends the loop above, because atEnd is true then; this check tells it from a
    // proper end of the document.
    if (xml.hasError())
        in.Fail(xml.errorString());
    return report;
}

// Builds the whole document in memory. Empty parts are left out: no variables means no Variables
// element, and an empty script that plain XML can carry gets no Script element. Both read back as
// empty.
QByteArray WriteReportTemplate(const ReportTemplate &report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    ReportXmlWriter out(xml);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("BrelmoxReport"));
    xml.writeAttribute(QStringLiteral("version"), FormatVersion);
    if (!report.Variables.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Variables"));
        for (const ReportVariable &variable : report.Variables) {
            xml.writeStartElement(QStringLiteral("Variable"));
            xml.writeAttribute(QStringLiteral("name"), variable.Name);
            out.Choice(QStringLiteral("type"), int(variable.Type), VariableTypeNames());
            out.Text(QStringLiteral("value"), VariableText(variable), std::nullopt);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // A script XML cannot carry as plain text is encoded and marked with the encoding attribute,
    // the one ReadReportTemplate compares before decoding.
    if (XmlCarriesText(report.Script)) {
        if (!report.Script.isEmpty())
            xml.writeTextElement(QStringLiteral("Script"), report.Script);
    } else {
        xml.writeStartElement(QStringLiteral("Script"));
        xml.writeAttribute(QStringLiteral("encoding"), EncodedTextSuffix);
        xml.writeCharacters(EncodeReportText(report.Script));
        xml.writeEndElement();
    }
    for (const ReportPage &page : report.Pages)
        WritePage(out, page);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// A file that does not open raises EFileError with the system's reason, while bad content raises
// the reader's own error. The QFile closes itself on either path.
ReportTemplate LoadReportTemplateFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {fileName, file.errorString()});
    return ReadReportTemplate(file.readAll());
}

// The XML is complete before SaveWholeFile is called, so an exception while building it leaves the
// file on disk untouched.
void SaveReportTemplateFile(const ReportTemplate &report, const QString &fileName)
{
    SaveWholeFile(fileName, WriteReportTemplate(report));
}
