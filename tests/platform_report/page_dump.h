#pragma once

#include "platform/report/prepared_report.h"

#include <QString>

// Prepared pages as canonical text: per page its size and margins, per
// object its kind, band, name, rectangle to 0.1 unit and text. Tests of
// reports compare pages through it.
QString DumpPages(const PreparedReport &report);

// Compares text with the golden file tests/fixtures/reports/<name>; with
// BRELMOX_UPDATE_GOLDENS=1 in the environment rewrites the file instead, for review.
void ExpectGolden(const QString &name, const QString &text);
