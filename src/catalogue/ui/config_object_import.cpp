// The catalogue window's imports from catalogue sheets: the frame every kind
// runs in, and the objects with their links from an OBJECT sheet.
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/sheet_import.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScopeGuard>

namespace {

// Drops an edit in hand and the changes still logged.
void CancelPending(DataSet &Data)
{
    // Cancel is called only when an edit or insert is open; the logged changes are dropped in
    // either case.
    if (Data.State() == DataSetState::Edit || Data.State() == DataSetState::Insert)
        Data.Cancel();
    Data.CancelUpdates();
}

} // namespace

// Picks the file, checks its kind, runs Import within one run, commits and reports. Closing the
// file choice ends it with nothing touched.
void TConfigF::RunSheetImport(const QString &Kind, const QString &WrongKind, const QList<DataSet *> &Records,
                              const std::function<SheetImportOutcome(const CatalogueSheetReader &Sheet,
                                                                     CatalogueImportRun &Run)> &Import)
{
    const QString fileName = ChooseCatalogueSheet(this);
    if (fileName.isEmpty())
        return;
    const ImportDocument document(fileName);
    // The kind is checked before the list's controls are disabled and before a run begins.
    document.RequireKind(Kind, WrongKind);

    DataSet &goods = *DMC->goods;
    goods.DisableControls();
    // Runs on each way out from here, exceptions included. It is declared before the run, so it
    // acts after the run is gone and, on success, after the message is closed.
    const auto cleanUp = qScopeGuard([this, &goods] {
        ProGressFF->hide();
        // The guard's code runs in a destructor, where an escaping exception would end the
        // program.
        try {
            for (DataSet *data : {DMC->goods, DMC->Links, DMC->goods_copy})
                CancelPending(*data);
            if (DMC->goods_copy->Active())
                DMC->goods_copy->Refresh();
            goods.SetFiltered(true);
        } catch (const Exception &) {
            // The lists keep what they show; the import's outcome stands.
        }
        // Stands outside the try block so that the controks disabled above are enabled even when
        // the reset fails.
        goods.EnableControls();
    });
    SheetImportOutcome outcome;
    {
        // The inner block ends the run before the message waits for the user. If Import throws,
        // Commit is skipped and no message appears here.
        CatalogueImportRun run(*DMC, Records);
        outcome = Import(document.Sheet(), run);
        run.Commit();
    }
    MessageDlg(outcome.Message, outcome.Warned ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, mbOK);
}

void TConfigF::ImportObjectAExecute()
{
    RunSheetImport(QStringLiteral("OBJECT"), QStringLiteral("{Файл не является файлом экспорта объектов!}"), {},
                   [this](const CatalogueSheetReader &Sheet, CatalogueImportRun &Run) {
                       // The category comes first because the tree rebuilt next should show it and
                       // ImportObjectsFromOO returns to it at the end.
                       Run.CreateImportCategory();
                       RebuildTree(BvoDBTreeView1);
                       // With the filter off, objects outside the current category can be found.
                       // ImportObjectsFromOO then notes the filter as off and puts it back so; the
                       // guard in RunSheetImport turns it on again.
                       DMC->goods->SetFiltered(false);
                       QString MSG, NFO, NFOL;
                       ImportObjectsFromOO(Sheet, 4, Run, ObjectNameList, MSG, NFO, NFOL);
                       // Text in either NFO or NFOL turns the closing message into a warning.
                       return SheetImportOutcome{MSG, !NFO.isEmpty() || !NFOL.isEmpty()};
                   });
}

// Wraps the free function of the same name with the window's locking, question and progress. The
// output arguments are cleared first and filled only after it returns, so a failed import leaves
// them empty.
void TConfigF::ImportObjectsFromOO(const CatalogueSheetReader &Sheet, int kk, CatalogueImportRun &Run,
                                   QStringList &a9, QString &MSG, QString &NFO, QString &NFOL)
{
    LockFormControls(this);
    DataSet &goods = *DMC->goods;
    DataSet &categories = *DMC->goodcat;
    const bool filtered = goods.Filtered();
    a9.clear();
    MSG.clear();
    NFO.clear();
    NFOL.clear();
    // Unlocks the form and rebuilds the tree after success and failure alike; a failure to reset
    // the lists must not hide the import's own.
    const auto restore = qScopeGuard([&] {
        UnlockFormControls(this);
        try {
            categories.Locate(QStringLiteral("ID"), Run.ImportCategory());
            goods.SetFiltered(filtered);
        } catch (const Exception &) {
            // The lists stay as they are; the import's own failure is the one told.
        }
        RebuildTree(BvoDBTreeView1);
    });
    // Without Shift the question is not asked and update stays false; it takes both Shift and a
    // Yes to update existing objects.
    const bool update =
        IsShiftDown() && MessageDlg(TranslateText(QStringLiteral("{Обновить существующие объекты из файла импорта?}")),
                                    TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    QProgressBar &gauge = *ProGressFF->Pr1;
    ObjectImportProgress progress;
    progress.Start = [this, &gauge](int First, int End) {
        gauge.setRange(First, End);
        gauge.setValue(First);
        ProGressFF->show();
        // Lets the progress window paint during the import while holding back clicks and keys,
        // which could otherwise start another command.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A progress bar ignores values beyond its range, so the row is capped: with an end of 200,
    // row 205 shows as 200.
    progress.Step = [&gauge](int Row) { gauge.setValue(qMin(Row, gauge.maximum())); };
    const ObjectImportResult result = ::ImportObjectsFromOO(Sheet, kk, update, Run, progress);
    // When the import throws, this line is not reached and the guard in RunSheetImport hides the
    // window instead.
    ProGressFF->hide();
    a9 = result.Names;
    NFO = result.NFO;
    NFOL = result.NFOL;
    MSG = result.Message();
}

// Ties the command name to the method; the import cannot be found under that name in the slots
// before this has run.
void RegisterObjectImport()
{
    CatalogueSlots().Commands.insert(QStringLiteral("ImportObjectA"),
                                     [](TConfigF &Window) { Window.ImportObjectAExecute(); });
}
