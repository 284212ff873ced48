/*
 * Turns the place of a template element into a storable value and back, and resolves it to the
 * page, band or object it points at. The lookups build on one another, page first, then the band
 * path, then the object, and a bad index at a step ends in null. The pointers lead into the
 * template's own lists, so look them up again after those lists change.
 */
#include "platform/ui/report/template_element.h"

#include "platform/report/report_xml.h"

QVariant TemplateElement::ToVariant() const
{
    // The two fixed numbers come first so that the path can have any length: object 3 in band 1
    // inside band 2 of page 0 becomes 0, 3, 2, 1.
    QVariantList list{Page, Object};
    for (const int band : Bands)
        list << band;
    return list;
}

TemplateElement TemplateElement::FromVariant(const QVariant &value)
{
    const QVariantList list = value.toList();
    TemplateElement element;
    // A value that is no list, or too short, yields the default element, whose page of -1 makes it
    // invalid.
    if (list.size() < 2)
        return element;
    element.Page = list[0].toInt();
    element.Object = list[1].toInt();
    for (qsizetype i = 2; i < list.size(); ++i)
        element.Bands << list[i].toInt();
    return element;
}

ReportPage *FindPage(ReportTemplate &report, const TemplateElement &element)
{
    return element.Page >= 0 && element.Page < report.Pages.size() ? &report.Pages[element.Page] : nullptr;
}

// Walks the path down: 2, 0 means the first band inside the page's third. The object index plays
// no part, so an object's element finds the band that holds it.
ReportBand *FindBand(ReportTemplate &report, const TemplateElement &element)
{
    ReportPage *page = FindPage(report, element);
    if (!page || element.Bands.isEmpty() || element.Bands[0] < 0 || element.Bands[0] >= page->Bands.size())
        return nullptr;
    ReportBand *band = &page->Bands[element.Bands[0]];
    for (qsizetype i = 1; i < element.Bands.size(); ++i) {
        const int index = element.Bands[i];
        if (index < 0 || std::size_t(index) >= band->Bands.size())
            return nullptr;
        band = &band->Bands[std::size_t(index)];
    }
    return band;
}

ReportObject *FindObject(ReportTemplate &report, const TemplateElement &element)
{
    ReportBand *band = FindBand(report, element);
    return band && element.Object >= 0 && element.Object < band->Objects.size() ? &band->Objects[element.Object]
                                                                                : nullptr;
}

const ReportBand *FindBand(const ReportTemplate &report, const TemplateElement &element)
{
    return FindBand(const_cast<ReportTemplate &>(report), element);
}

const ReportObject *FindObject(const ReportTemplate &report, const TemplateElement &element)
{
    return FindObject(const_cast<ReportTemplate &>(report), element);
}

namespace {

// Adds a band before its children, depth first. With two bands inside band 0 and a band 1 after
// it, the page lists 0, then 0-0, 0-1, then 1.
void AddBands(const std::vector<ReportBand> &bands, const TemplateElement &parent, QList<TemplateElement> &result)
{
    for (std::size_t i = 0; i < bands.size(); ++i) {
        TemplateElement element = parent;
        element.Bands << int(i);
        result << element;
        AddBands(bands[i].Bands, element, result);
    }
}

} // namespace

QList<TemplateElement> PageBands(const ReportTemplate &report, int page)
{
    QList<TemplateElement> result;
    if (page < 0 || page >= report.Pages.size())
        return result;
    const QList<ReportBand> &bands = report.Pages[page].Bands;
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const TemplateElement element{page, {int(i)}, -1};
        result << element;
        AddBands(bands[i].Bands, element, result);
    }
    return result;
}

QString ObjectKindName(ReportObjectKind kind)
{
    // The kind's numeric value is the index into the name table, so enum and table must keep the
    // same order.
    return QString::fromLatin1(ObjectKindNames()[std::size_t(kind)]);
}

QString BandKindName(ReportBandKind kind)
{
    return QString::fromLatin1(BandKindNames()[std::size_t(kind)]);
}
