// The readers of outside spreadsheets, fed cells without the office suite
// (see sheet_cells.h): a byte choosing the reader, then the sheet. The
// clients import into a data set, the LINK sheet, the record sheets of the
// four kinds, a supplier's price list read whole and the REGIONS sheet. Refused only with the
// system's exceptions; a refused import leaves the data set as it was.
#include "catalogue/price_import.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/record_import.h"
#include "catalogue/sheets/record_sheets.h"
#include "catalogue/sheets/regions_import.h"
#include "foundation/office/calc_data_set.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "sheet_cells.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void ReadSheet(std::uint8_t Reader, const std::shared_ptr<const FuzzSheet> &Sheet)
{
    const RecordSheetKind kinds[] = {RecordSheetKind::Furn, RecordSheetKind::Kompl, RecordSheetKind::Panes,
                                     RecordSheetKind::LamTypes};
    switch (Reader % 8) {
    case 0: {
        const std::unique_ptr<DataSet> clients = TableOfEachKind();
        try {
            ImportSheetToDataSet(*Sheet, *clients, false);
        } catch (const Exception &) {
            if (clients->RecordCount() != 0)
                std::abort();
            throw;
        }
        return;
    }
    case 1:
        ReadLinkSheet(CatalogueSheetReader(Sheet));
        return;
    case 7: {
        const std::unique_ptr<DataSet> regions = TableOfEachKind();
        const RegionRows rows(CatalogueSheetReader(Sheet), *regions);
        if (rows.Regions().isEmpty())
            std::abort();
        return;
    }
    case 6: {
        const PriceSheet prices = PriceSheet::Read(*Sheet, PriceImportOptions(), true);
        for (int row = 0; row < prices.Rows(); ++row)
            for (int column = 0; column <= Sheet->LastColumn(); ++column) {
                prices.Value(column, row);
                prices.Text(column, row);
                prices.Formula(column, row);
            }
        return;
    }
    default: {
        const std::unique_ptr<DataSet> target = TableOfEachKind();
        const SheetRecords records(kinds[Reader % 8 - 2], CatalogueSheetReader(Sheet), *target);
        if (records.ByName().RecordCount() != records.Count())
            std::abort();
        return;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto sheet =
        std::make_shared<const FuzzSheet>(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    try {
        ReadSheet(data[0], sheet);
    } catch (const Exception &) {
    }
    return 0;
}
