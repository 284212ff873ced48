#pragma once

#include <QString>
#include <QStringList>

class PricingPanel;

// The differences of the panel's last offer from the golden file
// tests/fixtures/pricing/<Golden>.xml: its CONSTROFFER element by element
// ("*" stands for any text), its Table cell by cell. With differences the
// offer is left beside the test as <Golden>.actual.xml, never over the file.
QStringList CompareOfferWithGolden(PricingPanel &Panel, const QString &Golden);
