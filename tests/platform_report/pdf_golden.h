#pragma once

#include <QByteArray>
#include <QString>

// Goldens of exported PDFs, read back through poppler's tools: the text as
// pdftotext -layout gives it, compared exactly, and pages rendered by
// pdftoppm at 50 dots an inch, compared allowing 0.5 % of the pixels to
// differ by more than 32 levels. PDF bytes themselves are never compared.
// BRELMOX_UPDATE_GOLDENS=1 rewrites the goldens instead, for review.

// The document's text, page by page.
QString PdfText(const QByteArray &pdf);
// A field of pdfinfo's answer: "Title", "Pages", ...
QString PdfInfo(const QByteArray &pdf, const QString &field);

void ExpectPdfTextGolden(const QString &name, const QByteArray &pdf);
// Pages 1 and 2 against <stem>_1.png and <stem>_2.png; a one-page document
// against <stem>_1.png alone.
void ExpectPdfPageGoldens(const QString &stem, const QByteArray &pdf);
