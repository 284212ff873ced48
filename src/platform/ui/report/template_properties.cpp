/*
 * Gives the properties of a template's pages, bands and objects as name and text pairs, and takes
 * edited text back. A table for each of the three kinds of element holds a row per property with
 * its reader, its writer and a test of whether the element has it. Both public functions resolve
 * the element first and then run the matching table through the same two templates, so a new
 * property needs just a new row. Text that a writer refuses leaves the template as it was.
 */
#include "platform/ui/report/template_properties.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString Number(double value)
{
    // Ten significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, and 12.5 gets no
    // trailing zeros.
    return QString::number(value, 'g', 10);
}

// Accepts a decimal comma as well as a point, so "12,5" reads as 12.5, while "1,234.5" ends up
// with two points and fails. Both limits are inclusive, and value is written only on success.
bool ReadNumber(const QString &text, double &value, double minimum)
{
    bool ok = false;
    const double read = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read) || read < minimum || read > 10000)
        return false;
    value = read;
    return true;
}

// Takes ASCII identifiers and does not trim: "Memo_1" passes, "1Memo" and " Memo" are refused.
bool ReadName(const QString &text, QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(text).hasMatch())
        return false;
    name = text;
    return true;
}

// Ignores case and outer spaces, so " True " is true, but "1" or "yes" is refused and leaves value
// alone.
bool ReadBoolean(const QString &text, bool &value)
{
    const QString word = text.trimmed().toLower();
    if (word != QLatin1String("true") && word != QLatin1String("false"))
        return false;
    value = word == QLatin1String("true");
    return true;
}

QString Boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One row of a property table. Plain function pointers are enough because the lambdas in the
// tables capture nothing. Set returns false to refuse the text; Shown governs both listing and
// setting.
template <class T>
struct Property {
    const char *Name;
    QString (*Get)(const T &);
    bool (*Set)(T &, const QString &);
    bool (*Shown)(const T &);
};

// An edge or a size of an object's rectangle, in millimetres.
template <qreal (QRectF::*Get)() const>
QString RectGet(const ReportObject &object)
{
    return Number((object.Rect.*Get)());
}

// The setter passed in decides what else moves: with left 10 and width 50, moveLeft to 20 keeps
// the width and shifts the right edge to 70, whereas setWidth keeps the left edge. Positions may
// be negative, sizes may not.
template <void (QRectF::*Set)(qreal), int Minimum>
bool RectSet(ReportObject &object, const QString &text)
{
    double value = 0;
    if (!ReadNumber(text, value, Minimum))
        return false;
    (object.Rect.*Set)(value);
    return true;
}

bool Always(const ReportObject &) { return true; }
bool IsMemo(const ReportObject &object) { return object.Kind == ReportObjectKind::Memo; }
bool HasText(const ReportObject &object)
{
    return object.Kind == ReportObjectKind::Memo || object.Kind == ReportObjectKind::Barcode;
}
bool IsBarcode(const ReportObject &object) { return object.Kind == ReportObjectKind::Barcode; }

// The row order is the order of the resulting list. Writers of free text assign and then yield
// true through the comma operator; where a check stands before &&, the assignment happens only if
// it passes.
const Property<ReportObject> ObjectProperties[] = {
    {"Name", [](const ReportObject &o) { return o.Name; }, [](ReportObject &o, const QString &t) { return ReadName(t, o.Name); },
     Always},
    {"Left", RectGet<&QRectF::left>, RectSet<&QRectF::moveLeft, -10000>, Always},
    {"Top", RectGet<&QRectF::top>, RectSet<&QRectF::moveTop, -10000>, Always},
    {"Width", RectGet<&QRectF::width>, RectSet<&QRectF::setWidth, 0>, Always},
    {"Height", RectGet<&QRectF::height>, RectSet<&QRectF::setHeight, 0>, Always},
    {"Text", [](const ReportObject &o) { return o.Text; }, [](ReportObject &o, const QString &t) { return o.Text = t, true; },
     HasText},
    {"Font", [](const ReportObject &o) { return o.Font.Family; },
     [](ReportObject &o, const QString &t) { return !t.trimmed().isEmpty() && (o.Font.Family = t.trimmed(), true); },
     IsMemo},
    {"FontSize", [](const ReportObject &o) { return Number(o.Font.Size); },
     [](ReportObject &o, const QString &t) {
         // Read into a local first, because the upper limit here is tighter than ReadNumber's:
         // 1200 passes there but must not reach the font.
         double v = 0;
         return ReadNumber(t, v, 1) && v <= 1000 && (o.Font.Size = v, true);
     },
     IsMemo},
    {"Bold", [](const ReportObject &o) { return Boolean(o.Font.Bold); },
     [](ReportObject &o, const QString &t) { return ReadBoolean(t, o.Font.Bold); }, IsMemo},
    {"DisplayFormat", [](const ReportObject &o) { return o.DisplayFormat; },
     [](ReportObject &o, const QString &t) { return o.DisplayFormat = t, true; }, IsMemo},
    {"Barcode", [](const ReportObject &o) { return o.BarcodeKind; },
     [](ReportObject &o, const QString &t) { return !t.trimmed().isEmpty() && (o.BarcodeKind = t.trimmed(), true); },
     IsBarcode},
};

bool AnyBand(const ReportBand &) { return true; }
bool IsDataBand(const ReportBand &band) { return band.Kind == ReportBandKind::Data; }
bool IsGroupHeader(const ReportBand &band) { return band.Kind == ReportBandKind::GroupHeader; }

// DataSet accepts an empty text, which clears the name, and otherwise demands an identifier.
// Condition takes the text unchecked.
const Property<ReportBand> BandProperties[] = {
    {"Name", [](const ReportBand &b) { return b.Name; }, [](ReportBand &b, const QString &t) { return ReadName(t, b.Name); },
     AnyBand},
    {"Height", [](const ReportBand &b) { return Number(b.Height); },
     [](ReportBand &b, const QString &t) { return ReadNumber(t, b.Height, 0); }, AnyBand},
    {"DataSet", [](const ReportBand &b) { return b.DataSet; },
     [](ReportBand &b, const QString &t) { return t.isEmpty() ? (b.DataSet.clear(), true) : ReadName(t, b.DataSet); },
     IsDataBand},
    {"Condition", [](const ReportBand &b) { return b.Condition; },
     [](ReportBand &b, const QString &t) { return b.Condition = t, true; }, IsGroupHeader},
    {"StartNewPage", [](const ReportBand &b) { return Boolean(b.StartNewPage); },
     [](ReportBand &b, const QString &t) { return ReadBoolean(t, b.StartNewPage); }, AnyBand},
};

bool AnyPage(const ReportPage &) { return true; }

const Property<ReportPage> PageProperties[] = {
    {"Name", [](const ReportPage &p) { return p.Name; }, [](ReportPage &p, const QString &t) { return ReadName(t, p.Name); },
     AnyPage},
    {"PaperWidth", [](const ReportPage &p) { return Number(p.PaperSize.width()); },
     [](ReportPage &p, const QString &t) {
         // The width is changed through a setter, so the number goes through a local and arrives
         // only if it is at least 10.
         double v = 0;
         return ReadNumber(t, v, 10) && (p.PaperSize.setWidth(v), true);
     },
     AnyPage},
    {"PaperHeight", [](const ReportPage &p) { return Number(p.PaperSize.height()); },
     [](ReportPage &p, const QString &t) {
         double v = 0;
         return ReadNumber(t, v, 10) && (p.PaperSize.setHeight(v), true);
     },
     AnyPage},
};

template <class T, std::size_t N>
QList<TemplateProperty> List(const Property<T> (&properties)[N], const T &element)
{
    QList<TemplateProperty> result;
    for (const Property<T> &property : properties)
        if (property.Shown(element))
            result.append({QString::fromLatin1(property.Name), property.Get(element)});
    return result;
}

// The name must match exactly, case included. A property the element does not show is refused just
// like an unknown name, so text cannot be set on a line or picture object, for instance, by naming
// it directly.
template <class T, std::size_t N>
bool Set(const Property<T> (&properties)[N], T &element, const QString &name, const QString &text)
{
    for (const Property<T> &property : properties)
        if (name == QLatin1String(property.Name) && property.Shown(element)) {
            // The writer works on a copy, which replaces the element only on success. For a band
            // the copy includes its nested bands, so pointers to those taken earlier must not be
            // used afterwards.
            T changed = element;
            if (!property.Set(changed, text))
                return false;
            element = std::move(changed);
            return true;
        }
    return false;
}

} // namespace

QList<TemplateProperty> ElementProperties(const ReportTemplate &report, const TemplateElement &element)
{
    if (element.IsObject()) {
        const ReportObject *object = FindObject(report, element);
        return object ? List(ObjectProperties, *object) : QList<TemplateProperty>();
    }
    if (element.IsBand()) {
        const ReportBand *band = FindBand(report, element);
        return band ? List(BandProperties, *band) : QList<TemplateProperty>();
    }
    // Whatever is neither object nor band is tried as a page; an invalid element finds none and
    // gives an empty list. The cast is needed because FindPage has no const form.
    const ReportPage *page = FindPage(const_cast<ReportTemplate &>(report), element);
    return page ? List(PageProperties, *page) : QList<TemplateProperty>();
}

// False covers an element that is gone, a name it does not have and a text that was refused; the
// caller cannot tell them apart.
bool SetElementProperty(ReportTemplate &report, const TemplateElement &element, const QString &name,
                        const QString &text)
{
    if (element.IsObject()) {
        ReportObject *object = FindObject(report, element);
        return object && Set(ObjectProperties, *object, name, text);
    }
    if (element.IsBand()) {
        ReportBand *band = FindBand(report, element);
        return band && Set(BandProperties, *band, name, text);
    }
    ReportPage *page = FindPage(report, element);
    return page && Set(PageProperties, *page, name, text);
}

double SnapMillimetres(double value)
{
    // Snaps to a half-millimetre grid: 12.3 doubles to 24.6, rounds to 25 and gives 12.5. Ties go
    // away from zero, so 0.25 becomes 0.5 and -0.25 becomes -0.5.
    return std::round(value * 2) / 2;
}
