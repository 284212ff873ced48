#include "catalogue/kuparams_buffer.h"

#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

TECXMLParser &KUParamsBuffer()
{
    static TECXMLParser buffer;
    return buffer;
}

void CopyRowsToBuffer(DataSet &Params, const QList<int> &IDs)
{
    TXMLItem &rows = *KUParamsBuffer().Root();
    rows.Clear();
    for (const int id : IDs) {
        if (Params.Locate(QStringLiteral("ID"), id))
            LoadRecordFromDataSet(*rows.New(QStringLiteral("R%1").arg(rows.SubItemCount() + 1)), Params);
    }
}

int PasteRowsFromBuffer(DataSet &Params)
{
    TXMLItem &rows = *KUParamsBuffer().Root();
    for (int r = 0; r < rows.SubItemCount(); ++r) {
        const TXMLItem &row = *rows.SubItems(r);
        Params.Append();
        for (int i = 0; i < row.SubItemCount(); ++i) {
            Field *field = Params.FindField(row.SubItems(i)->Name());
            if (!field || field->Kind() != FieldKind::Data)
                continue;
            try {
                field->SetAsString(row.SubItems(i)->Text());
            } catch (const Exception &) {
                // A value that does not convert stays out of the row.
            }
        }
        Params.Post();
    }
    return rows.SubItemCount();
}
