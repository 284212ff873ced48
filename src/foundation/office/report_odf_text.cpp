/*
 * Turns a prepared report into one XML document in three steps: OdfStyles collects the distinct
 * page sizes and object styles, writes them out as named styles, and the body loop then refers to
 * those names while it writes the pages. A numbered name is a prefix plus an index into the
 * collected lists, so the lists must stay as they are between the steps. The helpers share a
 * single QXmlStreamWriter, and where their output lands depends on which element is still open
 * when they are called.
 */
#include "foundation/office/report_odf_text.h"

#include "platform/report/export_pictures.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_measure.h"
#include "platform/report/report_painter.h"

#include <QLineF>
#include <QXmlStreamWriter>

namespace {

// These serve both for the declarations on the root element and as the namespace of the names
// written later; the writer finds the prefix by comparing the URI, so both uses must give the same
// string.
const QString Office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString Style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString Text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString Draw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString Fo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString Svg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString Dc = QStringLiteral("http://purl.org/dc/elements/1.1/");

QString Millimetres(double units)
{
    // QString::number writes a decimal point whatever the locale, as XML lengths need: a distance
    // of 12.5 millimetres gives "12.50mm".
    return QString::number(units / UnitsPerMillimetre, 'f', 2) + QStringLiteral("mm");
}

QString Colour(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

// True for a frame with some sides but not all, which is drawn as separate lines. OdfStyles::Write
// and WriteMemo both ask here, so a Side style exists for the lines that name it.
bool PartlyFramed(const PreparedStyle &style)
{
    return style.Frame.Sides != FrameNone && style.Frame.Sides != FrameAll;
}

// The page sizes and looks of the pages, each named once, in order.
class OdfStyles {
public:
    // Styles are told apart by address, not by content: two equal styles held separately give two
    // entries, while objects that share one give one. A null style is an entry too. The list keeps
    // bare pointers, so the report's styles must outlive this object.
    explicit OdfStyles(const PreparedReport &pages)
    {
        for (const PreparedPage &page : pages.Pages()) {
            if (!FPageSizes.contains(page.Size))
                FPageSizes.append(page.Size);
            for (const PreparedObject &object : page.Objects)
                if (!FLooks.contains(object.Style.get()))
                    FLooks.append(object.Style.get());
        }
    }

    // The paragraph that starts a page of that size.
    QString PageStart(const QSizeF &size) const { return QStringLiteral("PageStart%1").arg(FPageSizes.indexOf(size)); }
    QString Frame(const PreparedObject &object) const { return QStringLiteral("Frame%1").arg(Look(object)); }
    // The lines of a frame with only some sides.
    QString Side(const PreparedObject &object) const { return QStringLiteral("Side%1").arg(Look(object)); }
    QString Paragraph(const PreparedObject &object) const { return QStringLiteral("Text%1").arg(Look(object)); }
    // Pictures drawn of lines, shapes and barcodes: no padding, frame or fill.
    static QString Drawn() { return QStringLiteral("Drawn"); }

    // Indexes tie the styles together: paragraph style PageStart0 names master page Page0, which
    // names page layout Layout0. The first loop writes the layouts and paragraph styles, and the
    // loop under master-styles closes the chain. The looks are numbered in the same way with
    // Frame, Side and Text.
    void Write(QXmlStreamWriter &xml) const
    {
        xml.writeStartElement(Office, QStringLiteral("automatic-styles"));
        for (int i = 0; i < FPageSizes.size(); ++i) {
            xml.writeStartElement(Style, QStringLiteral("page-layout"));
            xml.writeAttribute(Style, QStringLiteral("name"), QStringLiteral("Layout%1").arg(i));
            // writeEmptyElement leaves the tag open for attributes until something else is
            // written, so the attribute calls below belong to it and not to the page-layout around
            // it.
            xml.writeEmptyElement(Style, QStringLiteral("page-layout-properties"));
            xml.writeAttribute(Fo, QStringLiteral("page-width"), Millimetres(FPageSizes[i].width()));
            xml.writeAttribute(Fo, QStringLiteral("page-height"), Millimetres(FPageSizes[i].height()));
            for (const char *margin : {"margin-top", "margin-bottom", "margin-left", "margin-right"})
                xml.writeAttribute(Fo, QString::fromLatin1(margin), QStringLiteral("0mm"));
            xml.writeEndElement();

            xml.writeStartElement(Style, QStringLiteral("style"));
            xml.writeAttribute(Style, QStringLiteral("name"), PageStart(FPageSizes[i]));
            xml.writeAttribute(Style, QStringLiteral("family"), QStringLiteral("paragraph"));
            // Naming a master page makes the paragraph begin a new page with that layout, which is
            // how pages of different sizes can follow each other.
            xml.writeAttribute(Style, QStringLiteral("master-page-name"), QStringLiteral("Page%1").arg(i));
            // RTF keeps a page break only where it is written out.
            xml.writeEmptyElement(Style, QStringLiteral("paragraph-properties"));
            xml.writeAttribute(Fo, QStringLiteral("break-before"), QStringLiteral("page"));
            // The paragraph holds anchored objects and no text of its own, so a tiny font keeps
            // its empty line from taking up room.
            xml.writeEmptyElement(Style, QStringLiteral("text-properties"));
            xml.writeAttribute(Fo, QStringLiteral("font-size"), QStringLiteral("1pt"));
            xml.writeEndElement();
        }
        for (int i = 0; i < FLooks.size(); ++i) {
            const PreparedStyle style = FLooks[i] ? *FLooks[i] : PreparedStyle();
            WriteFrameStyle(xml, style, QStringLiteral("Frame%1").arg(i), ReportMemoPadding);
            if (PartlyFramed(style))
                WriteSideStyle(xml, style, QStringLiteral("Side%1").arg(i));
            WriteParagraphStyle(xml, style, QStringLiteral("Text%1").arg(i));
        }
        WriteFrameStyle(xml, PreparedStyle(), Drawn(), 0);
        xml.writeEndElement();

        xml.writeStartElement(Office, QStringLiteral("master-styles"));
        for (int i = 0; i < FPageSizes.size(); ++i) {
            xml.writeEmptyElement(Style, QStringLiteral("master-page"));
            xml.writeAttribute(Style, QStringLiteral("name"), QStringLiteral("Page%1").arg(i));
            xml.writeAttribute(Style, QStringLiteral("page-layout-name"), QStringLiteral("Layout%1").arg(i));
        }
        xml.writeEndElement();
    }

private:
    // indexOf gives -1 for an unknown style, so objects must come from the report that the
    // constructor read; otherwise the name would be one such as "Frame-1", which is not written as
    // a style.
    qsizetype Look(const PreparedObject &object) const { return FLooks.indexOf(object.Style.get()); }

    // Continues the graphic-properties tag that StartGraphicStyle left open, so no other element
    // may start before the last attribute. Positions count from the page's top left corner, which
    // is what the coordinates in StartFrame rely on.
    static void WriteFrameStyle(QXmlStreamWriter &xml, const PreparedStyle &style, const QString &name,
                                double padding)
    {
        StartGraphicStyle(xml, name);
        xml.writeAttribute(Style, QStringLiteral("vertical-pos"), QStringLiteral("from-top"));
        xml.writeAttribute(Style, QStringLiteral("vertical-rel"), QStringLiteral("page"));
        xml.writeAttribute(Style, QStringLiteral("horizontal-pos"), QStringLiteral("from-left"));
        xml.writeAttribute(Style, QStringLiteral("horizontal-rel"), QStringLiteral("page"));
        xml.writeAttribute(Fo, QStringLiteral("padding"), Millimetres(padding));
        // Without these the office fills and outlines the frame in its own
        // colours; a whole frame is its outline, as frames may come in as shapes.
        const bool outlined = style.Frame.Sides == FrameAll;
        xml.writeAttribute(Draw, QStringLiteral("stroke"), outlined ? QStringLiteral("solid") : QStringLiteral("none"));
        if (outlined)
            WriteStroke(xml, style);
        // The fill is given twice, as a drawing fill and as a background colour, so that it holds
        // whether the frame is taken as a shape or as a text frame.
        xml.writeAttribute(Draw, QStringLiteral("fill"), style.Fill.isValid() ? QStringLiteral("solid") : QStringLiteral("none"));
        if (style.Fill.isValid())
            xml.writeAttribute(Draw, QStringLiteral("fill-color"), Colour(style.Fill));
        xml.writeAttribute(Fo, QStringLiteral("background-color"),
                           style.Fill.isValid() ? Colour(style.Fill) : QStringLiteral("transparent"));
        // Some sides are lines of their own: the office drops a frame's
        // single borders when it takes the frame in as a shape.
        xml.writeAttribute(Fo, QStringLiteral("border"),
                           outlined ? QStringLiteral("%1pt solid %2").arg(StrokeWidth(style), Colour(style.Frame.Color))
                                    : QStringLiteral("none"));
        // The mask strips the horizontal bits, so that AlignVCenter combined with AlignLeft still
        // compares equal. Without a vertical bit, or with one such as AlignTop, the text goes to
        // the top.
        const Qt::Alignment vertical = style.Alignment & Qt::AlignVertical_Mask;
        xml.writeAttribute(Draw, QStringLiteral("textarea-vertical-align"),
                           vertical == Qt::AlignVCenter  ? QStringLiteral("middle")
                           : vertical == Qt::AlignBottom ? QStringLiteral("bottom")
                                                         : QStringLiteral("top"));
        xml.writeEndElement();
    }

    static QString StrokeWidth(const PreparedStyle &style) { return QString::number(style.Frame.Width, 'f', 2); }

    // A style of drawn objects: placed over the text, which runs through.
    static void StartGraphicStyle(QXmlStreamWriter &xml, const QString &name)
    {
        // Ends with the properties tag still open: callers add their own attributes next and then
        // close the style element with one writeEndElement, as the empty element needs no closing.
        xml.writeStartElement(Style, QStringLiteral("style"));
        xml.writeAttribute(Style, QStringLiteral("name"), name);
        xml.writeAttribute(Style, QStringLiteral("family"), QStringLiteral("graphic"));
        xml.writeEmptyElement(Style, QStringLiteral("graphic-properties"));
        xml.writeAttribute(Style, QStringLiteral("wrap"), QStringLiteral("run-through"));
        xml.writeAttribute(Style, QStringLiteral("run-through"), QStringLiteral("foreground"));
    }

    static void WriteStroke(QXmlStreamWriter &xml, const PreparedStyle &style)
    {
        xml.writeAttribute(Svg, QStringLiteral("stroke-width"), StrokeWidth(style) + QStringLiteral("pt"));
        xml.writeAttribute(Svg, QStringLiteral("stroke-color"), Colour(style.Frame.Color));
    }

    static void WriteSideStyle(QXmlStreamWriter &xml, const PreparedStyle &style, const QString &name)
    {
        StartGraphicStyle(xml, name);
        xml.writeAttribute(Draw, QStringLiteral("stroke"), QStringLiteral("solid"));
        WriteStroke(xml, style);
        xml.writeEndElement();
    }

    static void WriteParagraphStyle(QXmlStreamWriter &xml, const PreparedStyle &style, const QString &name)
    {
        xml.writeStartElement(Style, QStringLiteral("style"));
        xml.writeAttribute(Style, QStringLiteral("name"), name);
        xml.writeAttribute(Style, QStringLiteral("family"), QStringLiteral("paragraph"));
        xml.writeEmptyElement(Style, QStringLiteral("paragraph-properties"));
        const Qt::Alignment horizontal = style.Alignment & Qt::AlignHorizontal_Mask;
        // The bits are tested in turn, so center wins if several are set, and left or no alignment
        // falls through to start.
        xml.writeAttribute(Fo, QStringLiteral("text-align"),
                           horizontal & Qt::AlignHCenter   ? QStringLiteral("center")
                           : horizontal & Qt::AlignRight   ? QStringLiteral("end")
                           : horizontal & Qt::AlignJustify ? QStringLiteral("justify")
                                                           : QStringLiteral("start"));
        xml.writeEmptyElement(Style, QStringLiteral("text-properties"));
        const ReportFont &font = style.Font;
        xml.writeAttribute(Fo, QStringLiteral("font-family"), ReportFontFamily(font.Family));
        xml.writeAttribute(Fo, QStringLiteral("font-size"), QString::number(font.Size) + QStringLiteral("pt"));
        xml.writeAttribute(Fo, QStringLiteral("color"), Colour(font.Color));
        if (font.Bold)
            xml.writeAttribute(Fo, QStringLiteral("font-weight"), QStringLiteral("bold"));
        if (font.Italic)
            xml.writeAttribute(Fo, QStringLiteral("font-style"), QStringLiteral("italic"));
        if (font.Underline) {
            xml.writeAttribute(Style, QStringLiteral("text-underline-style"), QStringLiteral("solid"));
            xml.writeAttribute(Style, QStringLiteral("text-underline-width"), QStringLiteral("auto"));
            xml.writeAttribute(Style, QStringLiteral("text-underline-color"), QStringLiteral("font-color"));
        }
        xml.writeEndElement();
    }

    QList<QSizeF> FPageSizes;
    QList<const PreparedStyle *> FLooks;
};

// Frames stand in the paragraph that starts their page, placed from the
// page's corner: text formats without page anchors (RTF) keep them on their
// page that way.
void StartFrame(QXmlStreamWriter &xml, const QString &style, const QRectF &rect)
{
    // The frame stays open for its content; the caller writes a text box or an image into it and
    // then closes it.
    xml.writeStartElement(Draw, QStringLiteral("frame"));
    xml.writeAttribute(Draw, QStringLiteral("style-name"), style);
    xml.writeAttribute(Text, QStringLiteral("anchor-type"), QStringLiteral("paragraph"));
    xml.writeAttribute(Svg, QStringLiteral("x"), Millimetres(rect.left()));
    xml.writeAttribute(Svg, QStringLiteral("y"), Millimetres(rect.top()));
    xml.writeAttribute(Svg, QStringLiteral("width"), Millimetres(rect.width()));
    xml.writeAttribute(Svg, QStringLiteral("height"), Millimetres(rect.height()));
}

void WriteSides(QXmlStreamWriter &xml, const QString &style, const QRectF &rect, int sides)
{
    // Each side bit is paired with the edge between two corners: FrameLeft | FrameBottom writes
    // the left and the bottom line and skips the other two. The coordinates are on the page, like
    // those of the frames.
    const std::pair<int, QLineF> lines[] = {{FrameLeft, {rect.topLeft(), rect.bottomLeft()}},
                                            {FrameTop, {rect.topLeft(), rect.topRight()}},
                                            {FrameRight, {rect.topRight(), rect.bottomRight()}},
                                            {FrameBottom, {rect.bottomLeft(), rect.bottomRight()}}};
    for (const auto &[side, line] : lines) {
        if ((sides & side) == 0)
            continue;
        xml.writeEmptyElement(Draw, QStringLiteral("line"));
        xml.writeAttribute(Draw, QStringLiteral("style-name"), style);
        xml.writeAttribute(Text, QStringLiteral("anchor-type"), QStringLiteral("paragraph"));
        xml.writeAttribute(Svg, QStringLiteral("x1"), Millimetres(line.x1()));
        xml.writeAttribute(Svg, QStringLiteral("y1"), Millimetres(line.y1()));
        xml.writeAttribute(Svg, QStringLiteral("x2"), Millimetres(line.x2()));
        xml.writeAttribute(Svg, QStringLiteral("y2"), Millimetres(line.y2()));
    }
}

void WriteMemo(QXmlStreamWriter &xml, const OdfStyles &styles, const PreparedObject &memo)
{
    // WriteFrameStyle gives a partly framed look neither stroke nor border, so these lines are
    // what shows of its frame. A memo without a style has no sides to draw.
    if (memo.Style && PartlyFramed(*memo.Style))
        WriteSides(xml, styles.Side(memo), memo.Rect, memo.Style->Frame.Sides);
    StartFrame(xml, styles.Frame(memo), memo.Rect);
    xml.writeStartElement(Draw, QStringLiteral("text-box"));
    // Each line becomes a paragraph of the same style: "a", an empty line and "b" give three
    // paragraphs, and an empty text still gives one.
    for (const QString &line : memo.Text.split(QLatin1Char('\n'))) {
        xml.writeStartElement(Text, QStringLiteral("p"));
        xml.writeAttribute(Text, QStringLiteral("style-name"), styles.Paragraph(memo));
        xml.writeCharacters(line);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

void WritePicture(QXmlStreamWriter &xml, const QString &style, const QRectF &rect, const EmbeddedPicture &picture)
{
    StartFrame(xml, style, rect);
    // Without bytes the frame is still written, so a missing image keeps its place and the look of
    // its style.
    if (!picture.Bytes.isEmpty()) {
        xml.writeStartElement(Draw, QStringLiteral("image"));
        // A flat document has no package to hold picture files, so the bytes go inline as base64.
        xml.writeTextElement(Office, QStringLiteral("binary-data"), QString::fromLatin1(picture.Bytes.toBase64()));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

QByteArray FlatOdfText(const PreparedReport &pages, const QString &title)
{
    const OdfStyles styles(pages);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Written before any element is open, these declarations land on the root element that
    // follows. Without them the writer would make up prefixes of its own.
    for (const auto &[prefix, uri] : {std::pair{"office", &Office}, {"style", &Style}, {"text", &Text},
                                      {"draw", &Draw}, {"fo", &Fo}, {"svg", &Svg}, {"dc", &Dc}})
        xml.writeNamespace(*uri, QString::fromLatin1(prefix));
    xml.writeStartElement(Office, QStringLiteral("document"));
    xml.writeAttribute(Office, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeAttribute(Office, QStringLiteral("mimetype"), QStringLiteral("application/vnd.oasis.opendocument.text"));
    xml.writeStartElement(Office, QStringLiteral("meta"));
    xml.writeTextElement(Dc, QStringLiteral("title"), title);
    xml.writeEndElement();
    styles.Write(xml);

    xml.writeStartElement(Office, QStringLiteral("body"));
    xml.writeStartElement(Office, QStringLiteral("text"));
    ReportPagePainter painter;
    for (const PreparedPage &page : pages.Pages()) {
        // One paragraph starts the page and holds the anchors of its objects, so it must stay open
        // until the last of them is written.
        xml.writeStartElement(Text, QStringLiteral("p"));
        xml.writeAttribute(Text, QStringLiteral("style-name"), styles.PageStart(page.Size));
        for (const PreparedObject &object : page.Objects) {
            if (object.Kind == ReportObjectKind::Memo) {
                WriteMemo(xml, styles, object);
            } else if (object.Kind == ReportObjectKind::Picture) {
                // A picture takes the Frame style of its look, so it can have a fill and an
                // outline like a memo. A null image passes an empty picture, which leaves a bare
                // frame.
                WritePicture(xml, styles.Frame(object), object.Rect,
                             object.Image ? EmbedPicture(*object.Image) : EmbeddedPicture());
            } else {
                // The frame is placed at the area that comes back with the drawing, not at the
                // object's own Rect, so that the picture and its frame match.
                const DrawnObjectPicture drawn = DrawObjectPicture(painter, object);
                WritePicture(xml, OdfStyles::Drawn(), drawn.Area, EmbedPicture(drawn.Image));
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
