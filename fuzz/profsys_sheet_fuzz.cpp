// A profile-system sheet, fed without the office suite (see sheet_cells.h):
// its four blocks are found and their rows read and converted as the
// import reads them before it writes; the profiles' system lists are
// translated to new IDs (the systems numbered 1, 2, ... in sheet order) and
// the main profiles' by-name block fills a table of a field of each kind.
// Refused only with the system's exceptions; each block holds the rows
// between its first row and the empty row that ends it, and a translated
// list names only new IDs, each once.
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/profsys_import.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"
#include "sheet_cells.h"

#include <QGuiApplication>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void RequireBlock(const QList<ProfSysRow> &Rows, int First, int End)
{
    if (End < First || Rows.size() != End - First)
        std::abort();
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows.at(i).Row != First + i || Rows.at(i).Values.size() != Rows.first().Values.size())
            std::abort();
}

void RequireNewIDs(const QString &Translated, int Systems)
{
    if (Translated.isEmpty())
        return;
    QSet<int> seen;
    for (const QString &id : Translated.split(QLatin1Char(','))) {
        bool number = false;
        const int value = id.toInt(&number);
        if (!number || value < 1 || value > Systems || seen.contains(value))
            std::abort();
        seen.insert(value);
    }
}

void ReadProfSys(const CatalogueSheetReader &Sheet)
{
    const ProfSysSheet read = ReadProfSysSheet(Sheet);
    const ProfSysBlocks &blocks = read.Blocks;
    RequireBlock(read.Systems, ProfSysBlocks::SystemsFirst, blocks.E1);
    RequireBlock(read.Profiles, blocks.ProfilesFirst(), blocks.E2);
    RequireBlock(read.Specials, blocks.SpecialsFirst(), blocks.E3);
    RequireBlock(read.Expanders, blocks.ExpandersFirst(), blocks.E4);
    if (read.ByNameColumn != -1 && (read.ByNameColumn < 18 || read.ByNameColumn > 101))
        std::abort();

    SystemIdMap map;
    for (int i = 0; i < read.Systems.size(); ++i)
        map.Add(read.Systems.at(i).Key, i + 1);
    for (const QList<ProfSysRow> *rows : {&read.Profiles, &read.Specials, &read.Expanders})
        for (const ProfSysRow &row : *rows)
            RequireNewIDs(map.Translate(row.Key), int(read.Systems.size()));

    if (read.ByNameColumn < 0)
        return;
    TECXMLParser names;
    LoadFNamesToXML(Sheet, read.ByNameColumn, blocks.ProfileNames(), names);
    const std::unique_ptr<DataSet> profiles = TableOfEachKind();
    for (const ProfSysRow &row : read.Profiles) {
        profiles->Append();
        LoadFValuesToDataSet(Sheet, read.ByNameColumn, row.Row, *profiles, names);
        profiles->Post();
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
    const CatalogueSheetReader sheet(
        std::make_shared<const FuzzSheet>(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    try {
        ReadProfSys(sheet);
    } catch (const Exception &) {
    }
    return 0;
}
