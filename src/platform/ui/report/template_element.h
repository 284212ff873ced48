#pragma once

#include "platform/report/report_template.h"

#include <QVariant>

// The place of a page, a band or an object in a template: the page, the path
// through nested bands and the object's index in its band.
struct TemplateElement {
    int Page = -1;
    QList<int> Bands;
    int Object = -1;

    bool IsValid() const { return Page >= 0; }
    bool IsPage() const { return Page >= 0 && Bands.isEmpty(); }
    bool IsBand() const { return !Bands.isEmpty() && Object < 0; }
    bool IsObject() const { return !Bands.isEmpty() && Object >= 0; }
    // The band of an object, the band itself, nothing for a page.
    TemplateElement Band() const { return {Page, Bands, -1}; }

    QVariant ToVariant() const;
    static TemplateElement FromVariant(const QVariant &value);

    bool operator==(const TemplateElement &) const = default;
};

// Null when the element is not, or no longer, in the template.
ReportPage *FindPage(ReportTemplate &report, const TemplateElement &element);
ReportBand *FindBand(ReportTemplate &report, const TemplateElement &element);
ReportObject *FindObject(ReportTemplate &report, const TemplateElement &element);
const ReportBand *FindBand(const ReportTemplate &report, const TemplateElement &element);
const ReportObject *FindObject(const ReportTemplate &report, const TemplateElement &element);

// The bands of a page as the designer stacks them: each band followed by the
// bands it holds.
QList<TemplateElement> PageBands(const ReportTemplate &report, int page);

// The name of the kind as the designer shows it: "Memo", "Data", ...
QString ObjectKindName(ReportObjectKind kind);
QString BandKindName(ReportBandKind kind);
