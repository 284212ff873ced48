#pragma once

#include <QString>

class QTextDocument;

// Replaces the document's content with the rendering of a small markup:
// colour tags (red, black, blue, cyan, gray/grey, green, pink, purple,
// yellow), b/i/u and their closings, br, and font tags with face and size;
// the entities &lt; &gt; &amp; stand for < > &. Attributes persist until
// changed; any other tag is shown literally. A leading empty line (a text
// that opens with a line break) is dropped. A font size that is not an integer
// raises EConvertError.
void HtmlToRichEdit(const QString &st, QTextDocument &rchHTML);
