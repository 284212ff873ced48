/*
 * Reads a REGIONS sheet into memory and then replaces the whole regions table by it. The two
 * halves are kept apart on purpose: RegionRows raises on a wrong or empty sheet before
 * ReplaceRegions has deleted anything. The type of each stored value carries the number or text
 * decision from the reading half to the writing half.
 */
#include "catalogue/sheets/regions_import.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/sheet_import.h"
#include "data/dmc/dmc.h"
#include "data/regions_key.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_value.h"

namespace {

// Rows of the sheet (0-based).
constexpr int NamesRow = 3;
// The reader stops at the first row whose column A is empty, so anything below a gap is not read.
constexpr int FirstRegionRow = 4;

} // namespace

RegionRows::RegionRows(const CatalogueSheetReader &Sheet, const DataSet &Regions)
{
    if (Sheet.Kind() != QLatin1String("REGIONS"))
        throw EConfigError(QStringLiteral("{Файл не является файлом экспорта регионов!}"));
    // The columns read: those named like a field, with the field's kind.
    struct Column {
        int Index;
        QString Name;
        bool Number;
    };
    QList<Column> columns;
    for (int column = 0;; ++column) {
        const QString name = Sheet.Text(column, NamesRow);
        if (name.isEmpty())
            break;
        // A column whose name matches no field is passed over but does not end the search. With
        // ID, an unknown name and NAME, columns 0 and 2 are kept, which is why the sheet index is
        // stored with each one.
        if (const Field *field = Regions.FindField(name))
            columns.append({column, field->FieldName(), IsNumberType(field->DataType())});
    }
    for (int row = FirstRegionRow; !Sheet.Text(0, row).isEmpty(); ++row) {
        Values region;
        for (const Column &column : std::as_const(columns))
            region.append({column.Name, column.Number ? QVariant(Sheet.Number(column.Index, row))
                                                      : QVariant(Sheet.Text(column.Index, row))});
        FRegions.append(region);
    }
    // Replacing the regions by none would lose every region.
    if (FRegions.isEmpty())
        throw EConfigError(QStringLiteral("{В файле нет ни одного региона: регионы не изменены.}"));
}

void ReplaceRegions(const RegionRows &Rows, TDMC &Module)
{
    DataSet &regions = *Module.Regions;
    regions.DisableControls();
    const EnableControlsOnExit enable(regions);
    // The old regions go and the new ones come in one transaction.
    ImportTransaction writes({&regions});
    EmptyClientDataSet(regions);
    for (const RegionRows::Values &values : Rows.Regions()) {
        AppendRecord(regions, [&] {
            TECXMLParser document;
            for (const auto &[name, value] : values) {
                // True for the cells RegionRows read as numbers.
                const bool number = value.typeId() == QMetaType::Double;
                document.Root()->New(name)->SetText(number ? XMLFloatToText(value.toDouble()) : value.toString());
                Field &field = *regions.FieldByName(name);
                // Calculated fields, such as the coefficients, and blobs are not assigned here;
                // their values reach the table only through the document.
                if (field.Kind() == FieldKind::Data && !field.IsBlob())
                    field.SetValue(number ? ToFieldValue(field.DataType(), value) : value);
            }
            // Saved after the loop, when the document holds every value of the region.
            SaveToBlob(document, *regions.FieldByName(QStringLiteral("DATA")), RegionsStartKey, RegionsMultKey,
                       RegionsKey);
        });
    }
    writes.Apply(regions);
    writes.Commit();
    // Every region's coefficients are read again from its DATA.
    Module.PriceCache().Root()->NamedItem(QStringLiteral("3"))->Clear();
    regions.Refresh();
}
