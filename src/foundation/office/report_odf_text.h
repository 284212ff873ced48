#pragma once

#include <QByteArray>
#include <QString>

class PreparedReport;

// Report pages as a flat ODF text document (the single XML file the office
// reads as "OpenDocument Text Flat XML"): a page of the document for each
// page, in its size and without margins, and every object a frame on its
// page at its exact place from the page's corner. Memos keep their text,
// font, alignment, fill and frame sides; pictures, lines, shapes and barcodes
// go in as embedded pictures.
QByteArray FlatOdfText(const PreparedReport &pages, const QString &title);
