#pragma once

#include <QString>

// The tabs of the orders window and the small rules of their views.

// The document kind a page lists (orders 0, calculations 1, work queue 2,
// proposals 3); -1 for a page that lists none of its own.
int DocKindOfPage(int Page);
// Whether the page shows the order list at all (the information and log
// pages do not).
bool IsListPage(int Page);

// The batch panel's height: the stored one kept between 20 % and 80 % of
// the tab's height, each bound rounded to whole pixels.
int ClampBatchPanelHeight(int Stored, int TabHeight);

// The loading progress moves only when the shown share of RecordCount
// changes by a whole per cent: true (and ShownRows set to Rows) when the bar
// should move to Rows.
bool ProgressStep(int RecordCount, int &ShownRows, int Rows);

// The totals label: "<pieces> шт.  -  <area> м.кв. <units> о.е." with the
// units translated.
QString OffersTotalsText(double Pieces, double Area, double Units);
