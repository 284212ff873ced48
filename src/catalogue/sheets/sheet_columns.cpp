/*
 * Turns a list of fixed columns into a header row and record rows. Both functions go through the
 * list in order, so an entry's position is its sheet column and headers and values stay aligned.
 */
#include "catalogue/sheets/sheet_columns.h"

#include "catalogue/sheets/catalogue_sheet.h"
#include "foundation/utils/hex_base64.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>

QStringList FixedHeaders(const QList<FixedColumn> &Columns)
{
    QStringList headers;
    for (const FixedColumn &column : Columns)
        headers << QString::fromUtf8(column.Header);
    return headers;
}

// A column without a field, or one whose field the data set lacks, still gets its cell: 0 for the
// numeric kinds and empty text for Text and Hex. Nulls are treated alike in the numeric and Hex
// cases.
void WriteFixedRow(CatalogueSheet &Sheet, int Row, const DataSet &Data, const QList<FixedColumn> &Columns)
{
    for (int i = 0; i < Columns.size(); ++i) {
        const FixedColumn &column = Columns.at(i);
        const Field *field = column.Field ? Data.FindField(QString::fromLatin1(column.Field)) : nullptr;
        const bool empty = !field || field->IsNull();
        switch (column.Cell) {
        case ColumnCell::Text:
            Sheet.SetText(i, Row, field ? field->AsString() : QString());
            break;
        case ColumnCell::Double:
            Sheet.SetNumber(i, Row, empty ? 0.0 : field->AsFloat());
            break;
        case ColumnCell::Integer:
            Sheet.SetNumber(i, Row, empty ? 0 : field->AsInteger());
            break;
        case ColumnCell::Rounded:
            // The default rounding mode takes halves to the even neighbour.
            Sheet.SetNumber(i, Row, empty ? 0.0 : std::nearbyint(field->AsFloat()));
            break;
        case ColumnCell::Hex:
            Sheet.SetText(i, Row, empty ? QString() : StreamToHex(field->AsBytes()));
            break;
        // The header text itself is the value, whatever the record holds.
        case ColumnCell::Literal:
            Sheet.SetText(i, Row, QString::fromUtf8(column.Header));
            break;
        }
    }
    if (!Columns.isEmpty())
        Sheet.Borders(0, Row, int(Columns.size()) - 1);
}
