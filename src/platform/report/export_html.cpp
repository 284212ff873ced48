/*
 * Builds one web page in a string and writes it to the device in a single call at the end.
 * ExportToStream puts down the head and style sheet, then an HtmlWriter appends a block a page and
 * sends its objects on by kind: memos become styled text, pictures are embedded, the rest is
 * painted to an image first. The inline styles lean on the classes page, memo and object in the
 * style sheet, so change the two together.
 */
#include "platform/report/export_html.h"

#include "platform/errors.h"
#include "platform/report/export_pictures.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_measure.h"
#include "platform/report/report_painter.h"

namespace {

// QString::number writes a decimal point whatever the user's locale, as CSS needs; 96 page units
// give "25.40mm".
QString Millimetres(double units)
{
    return QString::number(units / UnitsPerMillimetre, 'f', 2) + QStringLiteral("mm");
}

QString Placement(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(Millimetres(rect.left()), Millimetres(rect.top()), Millimetres(rect.width()),
             Millimetres(rect.height()));
}

// Alpha is dropped, and an invalid colour would come out as black, which is why Fill is tested
// before it is passed here.
QString Colour(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

QString Borders(const ReportFrame &frame)
{
    QString css;
    // Shared by the sides whose bit is set: width 0.5 in black on left and bottom gives
    // "border-left:0.50pt solid #000000;border-bottom:0.50pt solid #000000;".
    const QString line = QStringLiteral("%1pt solid %2;").arg(QString::number(frame.Width, 'f', 2), Colour(frame.Color));
    for (const auto &[side, name] : {std::pair{FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"},
                                     {FrameBottom, "bottom"}})
        if ((frame.Sides & side) != 0)
            css += QStringLiteral("border-%1:").arg(QLatin1String(name)) + line;
    return css;
}

QString DataUri(const EmbeddedPicture &picture)
{
    // The empty result tells Picture to write a plain block instead of an image with no source.
    if (picture.Bytes.isEmpty())
        return {};
    return QStringLiteral("data:image/%1;base64,%2")
        .arg(QString::fromLatin1(picture.Format), QString::fromLatin1(picture.Bytes.toBase64()));
}

class HtmlWriter {
public:
    explicit HtmlWriter(QString &html)
        : FHtml(html)
    {
    }

    void Page(const PreparedPage &page)
    {
        FHtml += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                     .arg(Millimetres(page.Size.width()), Millimetres(page.Size.height()));
        // Order matters: the blocks are positioned without a z-index, so later objects cover
        // earlier ones.
        for (const PreparedObject &object : page.Objects) {
            switch (object.Kind) {
            case ReportObjectKind::Memo:
                Memo(object);
                break;
            case ReportObjectKind::Picture:
                Picture(object);
                break;
            case ReportObjectKind::Line:
            case ReportObjectKind::Shape:
            case ReportObjectKind::Barcode:
                Drawn(object);
                break;
            }
        }
        FHtml += QStringLiteral("</div>\n");
    }

private:
    static const PreparedStyle &StyleOf(const PreparedObject &object)
    {
        // Static, so the reference returned stays valid for an object without a style.
        static const PreparedStyle plain;
        return object.Style ? *object.Style : plain;
    }

    void Memo(const PreparedObject &memo)
    {
        const PreparedStyle &style = StyleOf(memo);
        const ReportFont &font = style.Font;
        QString css = Placement(memo.Rect) + Borders(style.Frame);
        css += QStringLiteral("padding:%1;").arg(Millimetres(ReportMemoPadding));
        css += QStringLiteral("font-family:'%1','%2';font-size:%3pt;color:%4;")
                   .arg(font.Family, ReportFontFamily(font.Family), QString::number(font.Size), Colour(font.Color));
        if (font.Bold)
            css += QStringLiteral("font-weight:bold;");
        if (font.Italic)
            css += QStringLiteral("font-style:italic;");
        if (font.Underline)
            css += QStringLiteral("text-decoration:underline;");
        if (style.Fill.isValid())
            css += QStringLiteral("background:%1;").arg(Colour(style.Fill));
        if (!style.WordWrap)
            css += QStringLiteral("white-space:pre;");
        if (style.Alignment & Qt::AlignHCenter)
            css += QStringLiteral("text-align:center;");
        else if (style.Alignment & Qt::AlignRight)
            css += QStringLiteral("text-align:right;");
        else if (style.Alignment & Qt::AlignJustify)
            css += QStringLiteral("text-align:justify;");
        // The memo is a flex column, so justify-content moves the text vertically; top needs no
        // rule.
        if (style.Alignment & Qt::AlignVCenter)
            css += QStringLiteral("justify-content:center;");
        else if (style.Alignment & Qt::AlignBottom)
            css += QStringLiteral("justify-content:flex-end;");
        // Brings the angle into 0 to 359, since % keeps the sign in C++: -90 gives 270 and 450
        // gives 90. CSS turns clockwise for positive angles, so the minus makes Rotation count
        // counter-clockwise.
        const int rotation = ((style.Rotation % 360) + 360) % 360;
        if (rotation != 0)
            css += QStringLiteral("transform:rotate(-%1deg);").arg(rotation);
        // Both values go in with one arg call, so a "%1" inside the memo's text is not taken for a
        // placeholder.
        FHtml += QStringLiteral("<div class=\"memo\" style=\"%1\"><span>%2</span></div>\n")
                     .arg(css, memo.Text.toHtmlEscaped());
    }

    void Picture(const PreparedObject &picture)
    {
        const PreparedStyle &style = StyleOf(picture);
        QString css = Placement(picture.Rect) + Borders(style.Frame);
        if (style.Fill.isValid())
            css += QStringLiteral("background:%1;").arg(Colour(style.Fill));
        const QString uri = picture.Image ? DataUri(EmbedPicture(*picture.Image)) : QString();
        // A missing or undecodable picture still leaves its block, so that frame and fill show.
        if (uri.isEmpty())
            FHtml += QStringLiteral("<div class=\"object\" style=\"%1\"></div>\n").arg(css);
        else
            FHtml += QStringLiteral("<img class=\"object\" style=\"%1\" src=\"%2\" alt=\"\">\n").arg(css, uri);
    }

    void Drawn(const PreparedObject &object)
    {
        // Placed by Area, not Rect, because the image includes a margin round the object; a
        // barcode's value ends up as the alt text.
        const DrawnObjectPicture drawn = DrawObjectPicture(FPainter, object);
        FHtml += QStringLiteral("<img class=\"object\" style=\"%1\" src=\"%2\" alt=\"%3\">\n")
                     .arg(Placement(drawn.Area), DataUri(EmbedPicture(drawn.Image)), object.Text.toHtmlEscaped());
    }

    QString &FHtml;
    ReportPagePainter FPainter;
};

} // namespace

void HtmlExport::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title)
{
    QString html = QStringLiteral(
                       "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                       "body{margin:0;background:#808080}\n"
                       ".page{position:relative;overflow:hidden;margin:5mm auto;background:#ffffff}\n"
                       ".memo,.object{position:absolute;box-sizing:border-box;overflow:hidden}\n"
                       ".memo{display:flex;flex-direction:column;white-space:pre-wrap;overflow-wrap:anywhere;"
                       "line-height:1.15}\n"
                       "</style>\n</head>\n<body>\n")
                       .arg(title.toHtmlEscaped());
    // The title is filled in before pages are appended, so percent signs in page text never meet
    // arg.
    HtmlWriter writer(html);
    for (int i = 0; i < pages.PageCount(); ++i) {
        writer.Page(pages.Page(i));
        Progress(i + 1, pages.PageCount());
    }
    html += QStringLiteral("</body>\n</html>\n");
    const QByteArray bytes = html.toUtf8();
    // Compared in bytes after encoding; a short write counts as a failure.
    if (device.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {FileName()}, device.errorString());
}
