#pragma once

#include "platform/ui/report/template_element.h"

// The properties the designer's table shows for a page, a band or an
// object, as texts: numbers in millimetres with a dot.
struct TemplateProperty {
    QString Name;
    QString Value;
};

QList<TemplateProperty> ElementProperties(const ReportTemplate &report, const TemplateElement &element);
// Sets one property from a typed text; false when the text does not fit it
// (the template then stays as it was).
bool SetElementProperty(ReportTemplate &report, const TemplateElement &element, const QString &name,
                        const QString &text);
// A millimetre value on the designer's grid of 0.5 mm.
double SnapMillimetres(double value);
