// The catalogue window's sheet exports: each asks, locks the window, writes
// its sheet into a new document and shows the document when done.
#include "catalogue/object_names.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/record_sheets.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace {

// Table also serves as the key into ConfigSlots::RecordNames, so its spelling has to match the key
// used there.
struct KindNames {
    RecordKind Kind;
    const char *Table;
    const char *NameField;
};

// The record kinds whose editors generate object names, with their table's
// slot key and name field.
const QList<KindNames> &NamedKinds()
{
    // Built once, on the first call. A kind handed to GeneratedNames needs a row here, because the
    // lookup there uses the found row directly.
    static const QList<KindNames> kinds = {
        {RecordKind::ProfSys, "Profsys", "ProfName"}, {RecordKind::Kompl, "kompl", "NAME"},
        {RecordKind::Articul, "articuls", "ARTICUL"}, {RecordKind::Pane, "PaneTypes", "NAME"},
        {RecordKind::Furn, "Furn", "FURN"},           {RecordKind::Pricl, "pricl", "NAME"},
        {RecordKind::Rassh, "Rassh", "NAME"},         {RecordKind::Inner, "Inners", "NAME"},
    };
    return kinds;
}

// The names the kind's editor publishes for the current record; a kind
// without an editor gives the names of its slots.
QStringList GeneratedNames(TConfigF &Window, RecordKind Kind, DataSet &Data)
{
    const auto kind = std::find_if(NamedKinds().begin(), NamedKinds().end(),
                                   [Kind](const KindNames &entry) { return entry.Kind == Kind; });
    GlobalObjectTable &table = GlobalObjects();
    // The name table is global, so it is emptied first; otherwise names left from an earlier
    // record would be collected with this one's.
    table.ClearGlobalObjectNames();
    // A missing key gives an empty std::function, which tests false and leads to the slot branch.
    // An editor returns nothing: its result is what it leaves in the global table.
    if (const auto editor = CatalogueSlots().RecordNames.value(QString::fromLatin1(kind->Table))) {
        editor(Window, Data);
    } else {
        // MAT is optional: a table without it gives null here, and an empty string goes on in its
        // place.
        const Field *mat = Data.FindField(QStringLiteral("MAT"));
        for (const GeneratedObjectName &slot : RecordObjectSlots(
                 Kind, Data.FieldByName(QString::fromLatin1(kind->NameField))->AsString(), mat ? mat->AsString() : QString()))
            table.GlobalObjectNames[GlobalObjectTable::EntryOf(slot.Slot)] = slot.Name;
    }
    QStringList names;
    for (const QString &name : std::as_const(table.GlobalObjectNames)) {
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool Confirmed(const char *Question)
{
    // Only OK counts as consent; any other result of the dialog means no.
    return MessageDlg(TranslateText(QString::fromUtf8(Question)), TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

// The window locked and the progress window shown while an export runs;
// both come back when it ends, also after a failure.
class ExportRun {
public:
    // Locks at once but leaves the progress window alone until Start. The commands create the run
    // after their questions, so that the window is not yet locked while they are asked.
    explicit ExportRun(TConfigF &Window)
        : FWindow(Window)
    {
        LockFormControls(&FWindow);
    }
    // Runs on normal exit and while an exception unwinds. Hiding does no harm if Start was not
    // called.
    ~ExportRun()
    {
        FWindow.ProGressFF->hide();
        UnlockFormControls(&FWindow);
    }
    ExportRun(const ExportRun &) = delete;
    ExportRun &operator=(const ExportRun &) = delete;

    // Count becomes the gauge's maximum. With 0, as for an empty selection, the range is 0 to 0,
    // which Qt draws as a busy indicator.
    void Start(int Count)
    {
        FWindow.ProGressFF->Pr1->setRange(0, Count);
        FWindow.ProGressFF->Pr1->setValue(0);
        FWindow.ProGressFF->show();
        // Lets the progress window paint while the export holds the thread; user input stays
        // queued, so a click cannot start another command midway.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void Step()
    {
        QProgressBar &gauge = *FWindow.ProGressFF->Pr1;
        // Counts on from the gauge's own value: with Count 3, three steps give 1, 2, 3, and
        // QProgressBar ignores a step beyond its maximum.
        gauge.setValue(gauge.value() + 1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The hooks keep a pointer to this run, so they must not be called after it is destroyed.
    ObjectBlockHooks Block()
    {
        ObjectBlockHooks hooks;
        hooks.Start = [this](int Count) { Start(Count); };
        hooks.Step = [this] { Step(); };
        hooks.Warn = [](const QString &Text) { MessageDlg(Text, TMsgDlgType::mtWarning, mbOK); };
        return hooks;
    }
    RecordSheetHooks Records()
    {
        RecordSheetHooks hooks;
        hooks.Block = Block();
        hooks.GeneratedNames = [this](RecordKind Kind, DataSet &Data) { return GeneratedNames(FWindow, Kind, Data); };
        return hooks;
    }

private:
    TConfigF &FWindow;
};

// Finds the grid by object name and type. Without such a child the result is an empty list, the
// same as for a grid with nothing selected.
QList<Bookmark> Selected(TConfigF &Window, const char *Grid)
{
    const auto *grid = Window.findChild<TvDBGrid *>(QString::fromLatin1(Grid));
    return grid ? grid->SelectedRows() : QList<Bookmark>();
}

// Writes into a new document hidden while written and shown at the end.
void Export(const std::function<void(CatalogueSheet &Sheet)> &Write)
{
    const ExportDocument document;
    CatalogueSheet sheet;
    // The sheet is filled completely before the document receives it; if Write throws,
    // document.Write is not reached.
    Write(sheet);
    document.Write(sheet);
}

using Command = std::function<void(TConfigF &Window)>;

// The exports of the record tables with an object block.
Command RecordExport(const char *Question, const char *Grid,
                     void (*Write)(CatalogueSheet &, TDMC &, const QList<Bookmark> &, QStringList &,
                                   const RecordSheetHooks &))
{
    // Capturing by value copies only the pointers. The command lives on in the static slot table,
    // so Question and Grid have to be string literals or otherwise last as long.
    return [=](TConfigF &Window) {
        if (!Confirmed(Question))
            return;
        ExportRun run(Window);
        Export([&](CatalogueSheet &Sheet) {
            Write(Sheet, *DMC, Selected(Window, Grid), Window.ObjectNameList, run.Records());
        });
    };
}

} // namespace

void TConfigF::AddSheetActions()
{
    const ConfigSlots &slots = CatalogueSlots();
    const QList<QPair<const char *, const char *>> commands = {
        {"ExportLamTypesA", "{Экспорт}"}, {"ExportRegionsA", "{Экспорт}"}, {"ExportFurnA", "{Экспорт}"},
        {"ExportPanesA", "{Экспорт}"},    {"ExportKomplA", "{Экспорт}"},   {"ExportProfA", "{Экспорт}"},
        {"ExportPricesA", "{Экспорт цен}"}, {"ExportCurrA", "{Экспорт}"},  {"ExportObjectA", "{Экспорт}"},
        {"ImportObjectA", "{Импорт}"},    {"ImportFurnA", "{Импорт}"},     {"ImportKomplA", "{Импорт}"},
        {"ImportPanesA", "{Импорт}"},     {"ImportLamTypesA", "{Импорт}"}, {"ImportRegionsA", "{Импорт}"},
        {"ImportProfA", "{Импорт}"},
    };
    for (const auto &[name, caption] : commands) {
        const QString key = QString::fromLatin1(name);
        // The handler is looked up by key when the action is triggered, but the contains test is
        // made once, here. The Register functions therefore have to run before this method for
        // their actions to be enabled.
        AddAction(name, caption, [this, key] { CatalogueSlots().Commands.value(key)(*this); },
                  slots.Commands.contains(key));
    }
}

void RegisterCatalogueSheets()
{
    // The handlers reach DMC only when triggered, so registering them does not need it yet.
    QHash<QString, Command> &commands = CatalogueSlots().Commands;
    commands.insert(QStringLiteral("ExportLamTypesA"), [](TConfigF &Window) {
        Export([&](CatalogueSheet &Sheet) { WriteLamTypesSheet(Sheet, *DMC->LamTypes, Selected(Window, "TabSheet10Grid")); });
    });
    commands.insert(QStringLiteral("ExportRegionsA"), [](TConfigF &) {
        // Written into the shown document as it opens.
        CatalogueSheet sheet;
        WriteRegionsSheet(sheet, *DMC->Regions);
        OfficeParams params;
        params.Hidden = false;
        OO_RunCalc(params);
        sheet.WriteTo(params.Calc, FirstSheet(params.Calc));
    });
    commands.insert(QStringLiteral("ExportFurnA"), RecordExport("{Экспортировать фурнитуру?}", "VDBGrid6", WriteFurnSheet));
    commands.insert(QStringLiteral("ExportPanesA"),
                    RecordExport("{Экспортировать стеклопакеты?}", "VDBGridPanes", WritePanesSheet));
    commands.insert(QStringLiteral("ExportKomplA"),
                    RecordExport("{Экспортировать комплектующие?}", "VDBGridKompl", WriteKomplSheet));
    commands.insert(QStringLiteral("ExportProfA"), [](TConfigF &Window) {
        if (!Confirmed("{Экспортировать профильные системы?}"))
            return;
        // Without Shift the substitutions are exported with no further question. With Shift held
        // once the first dialog has closed, the second one decides; Cancel there leaves out the
        // substitutions but still exports.
        const bool substitutions = !IsShiftDown() || Confirmed("{Экспортировать подмены?}");
        ExportRun run(Window);
        Export([&](CatalogueSheet &Sheet) {
            WriteProfSysSheet(Sheet, *DMC, Selected(Window, "VDBGrid8"), Window.ObjectNameList, substitutions,
                              run.Records());
        });
    });
    commands.insert(QStringLiteral("ExportObjectA"), [](TConfigF &Window) {
        if (!Confirmed("{Экспортировать объекты?}"))
            return;
        QStringList &names = Window.ObjectNameList;
        // names refers to the window's own list, so the previous content is replaced, not
        // extended.
        names.clear();
        DataSet &goods = *DMC->goods;
        for (const Bookmark bookmark : Window.VDBGrid1->SelectedRows()) {
            // A selected row may no longer exist; its bookmark is skipped. The loop moves the
            // cursor of goods and leaves it on the last valid row.
            if (!goods.BookmarkValid(bookmark))
                continue;
            goods.GotoBookmark(bookmark);
            names << goods.FieldByName(QStringLiteral("MAT_NAME"))->AsString();
        }
        ExportRun run(Window);
        Export([&](CatalogueSheet &Sheet) { WriteObjectSheet(Sheet, *DMC, names, run.Block()); });
    });
    commands.insert(QStringLiteral("ExportPricesA"), [](TConfigF &Window) {
        if (!Confirmed("{Экспортировать цены объектов?}"))
            return;
        const QList<Bookmark> rows = Window.VDBGrid1->SelectedRows();
        ExportRun run(Window);
        // One gauge unit per selected row. Start comes before the first Step so that counting
        // begins at 0.
        run.Start(int(rows.size()));
        Export([&](CatalogueSheet &Sheet) { WritePricesSheet(Sheet, *DMC, rows, [&run] { run.Step(); }); });
    });
    commands.insert(QStringLiteral("ExportCurrA"), [](TConfigF &Window) {
        if (!Confirmed("{Экспортировать курсы валют?}"))
            return;
        ExportRun run(Window);
        run.Start(DMC->Currency->RecordCount());
        Export([&](CatalogueSheet &Sheet) { WriteRatesSheet(Sheet, *DMC->Currency, [&run] { run.Step(); }); });
    });
}
