// The object block of a catalogue sheet, fed without the office suite (see
// sheet_cells.h): a byte choosing the first object row (2 to 9), then the
// sheet. Its rows are read and converted as the object import reads them
// before it writes, and each row's by-name block (from AW, its names two
// rows above the first object row) fills a table of a field of each kind.
// Refused only with the system's exceptions; every object read has a name
// within the width of MAT_NAME and the same number of converted columns.
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_import.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"
#include "sheet_cells.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// AW: the object rows' by-name block.
constexpr int GenericColumn = 48;

void ReadObjects(int First, const CatalogueSheetReader &Sheet)
{
    const QList<ObjectRow> rows = ReadObjectRows(Sheet, First);
    TECXMLParser names;
    LoadFNamesToXML(Sheet, GenericColumn, First - 2, names);
    const std::unique_ptr<DataSet> goods = TableOfEachKind();
    int next = First;
    for (const ObjectRow &row : rows) {
        if (row.Row != next || row.Name.isEmpty() || row.Name.size() > 80 ||
            row.Values.size() != rows.first().Values.size())
            std::abort();
        for (const LinkRow &link : row.Links)
            if (link.Member.isEmpty() || link.Values.size() != row.Links.first().Values.size())
                std::abort();
        next = row.Row + 1 + int(row.Links.size());
        goods->Append();
        LoadFValuesToDataSet(Sheet, GenericColumn, row.Row, *goods, names);
        goods->Post();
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
    const CatalogueSheetReader sheet(
        std::make_shared<const FuzzSheet>(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))));
    try {
        ReadObjects(2 + data[0] % 8, sheet);
    } catch (const Exception &) {
    }
    return 0;
}
