// The catalogue window's import of profile systems: the objects of the
// sheet first, then every system and profile as a new record.
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/profsys_import.h"
#include "catalogue/sheets/sheet_import.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"

// Passes RunSheetImport the expected sheet kind, the message for a wrong one, the four tables
// concerned and the callback that does the work.
void TConfigF::ImportProfAExecute()
{
    RunSheetImport(QStringLiteral("PROFSYS"), QStringLiteral("{Файл не является файлом экспорта профилей!}"),
                   {DMC->Profsys, DMC->articuls, DMC->pricl, DMC->Rassh},
                   [this](const CatalogueSheetReader &Sheet, CatalogueImportRun &Run) {
                       // The sheet is parsed before the category is created, so one that cannot be
                       // read fails with nothing written by this callback.
                       const ProfSysSheet read = ReadProfSysSheet(Sheet);
                       Run.CreateImportCategory();
                       RebuildTree(BvoDBTreeView1);
                       DMC->goods->SetFiltered(false);
                       QString MSG, NFO, NFOL;
                       // Must precede the profile records. The call also fills the three strings:
                       // MSG goes into the closing text, and NFO or NFOL being non-empty sets the
                       // outcome's flag.
                       ImportObjectsFromOO(Sheet, read.Blocks.FirstObjectRow(), Run, ObjectNameList, MSG, NFO, NFOL);
                       const int systems = ImportProfSysRecords(Sheet, read, *DMC, Run);
                       return SheetImportOutcome{
                           TranslateText(QStringLiteral("{Импорт завершен. Импортировано профильных систем: }")) +
                               QString::number(systems) + QStringLiteral("\r\r") + MSG,
                           !NFO.isEmpty() || !NFOL.isEmpty()};
                   });
}

void RegisterProfSysImport()
{
    // The lambda captures nothing; the window comes with each call, so one registration serves
    // every window.
    CatalogueSlots().Commands.insert(QStringLiteral("ImportProfA"), [](TConfigF &Window) { Window.ImportProfAExecute(); });
}
