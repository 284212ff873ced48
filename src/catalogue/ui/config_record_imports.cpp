// The catalogue window's imports of record sheets: fittings systems,
// additions and glass units with the objects below their records, lamination
// types and regions. Each reads its whole sheet before it writes and writes
// in one transaction, so a sheet that does not convert or a record the
// database refuses leaves the catalogue as it was.
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/record_import.h"
#include "catalogue/sheets/regions_import.h"
#include "catalogue/sheets/sheet_import.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

using Command = std::function<void(TConfigF &Window)>;

int CurrentID(const DataSet &Data)
{
    const Field *id = Data.Active() && !Data.IsEmpty() ? Data.FindField(QStringLiteral("ID")) : nullptr;
    return id ? id->AsInteger() : 0;
}

// The records of a sheet of the kind; below the records of every kind but
// lamination types, the objects they use, imported first.
Command RecordImport(RecordSheetKind Kind, DataSet *TDMC::*Table)
{
    return [=](TConfigF &Window) {
        const RecordImportTexts &texts = ImportTextsOf(Kind);
        DataSet &table = *(DMC->*Table);
        // An addition goes into the category selected in the additions tree.
        const int category = Kind == RecordSheetKind::Kompl ? CurrentID(*DMC->KOMLCAT) : 0;
        Window.RunSheetImport(
            texts.Kind, texts.WrongKind, {&table}, [&](const CatalogueSheetReader &Sheet, CatalogueImportRun &Run) {
                const SheetRecords records(Kind, Sheet, table);
                QString MSG, NFO, NFOL;
                if (Kind != RecordSheetKind::LamTypes) {
                    Run.CreateImportCategory();
                    DMC->goods->SetFiltered(false);
                    Window.ImportObjectsFromOO(Sheet, records.EndRow() + 3, Run, Window.ObjectNameList, MSG, NFO, NFOL);
                }
                const RecordImportResult result =
                    ImportSheetRecords(records, *DMC, DMC->Module(), Run.Writes(), Run.Objects(), category);
                return TConfigF::SheetImportOutcome{RecordImportMessage(texts, result, MSG),
                                                    !result.Refused.isEmpty() || !NFO.isEmpty() || !NFOL.isEmpty()};
            });
    };
}

// The regions of a sheet in place of all regions; nothing is shown when it
// went well.
void ImportRegions(TConfigF &Window)
{
    const QString file = ChooseCatalogueSheet(&Window);
    if (file.isEmpty())
        return;
    const ImportDocument document(file);
    const RegionRows rows(document.Sheet(), *DMC->Regions);
    ReplaceRegions(rows, *DMC);
}

} // namespace

void RegisterRecordImports()
{
    QHash<QString, Command> &commands = CatalogueSlots().Commands;
    commands.insert(QStringLiteral("ImportFurnA"), RecordImport(RecordSheetKind::Furn, &TDMC::Furn));
    commands.insert(QStringLiteral("ImportKomplA"), RecordImport(RecordSheetKind::Kompl, &TDMC::kompl));
    commands.insert(QStringLiteral("ImportPanesA"), RecordImport(RecordSheetKind::Panes, &TDMC::PaneTypes));
    commands.insert(QStringLiteral("ImportLamTypesA"), RecordImport(RecordSheetKind::LamTypes, &TDMC::LamTypes));
    commands.insert(QStringLiteral("ImportRegionsA"), ImportRegions);
}
