// The object editor's exchange with spreadsheets: its links as a LINK
// sheet and back, the objects that use it as an OBJECT sheet.
#include "catalogue/object_name_index.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/record_sheets.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScopeGuard>

// The rows are gathered in a CatalogueSheet first and reach the new document in one Write call, so
// the link set is walked just once.
void TEditObjectF::ExportLinkAExecute()
{
    DataSet &links = *CLinks();
    // The grid keeps the order of the sheet.
    links.SetIndexFieldNames(QStringLiteral("ID"));
    const ExportDocument document;
    CatalogueSheet sheet;
    WriteLinkSheet(sheet, links);
    document.Write(sheet);
}

// Adds the sheet's rows to the links already there; none of the existing ones is removed or
// compared. A cancelled file choice ends it before the office is started.
void TEditObjectF::ImportLinkAExecute()
{
    const QString fileName = ChooseCatalogueSheet(this);
    if (fileName.isEmpty())
        return;
    OfficeParams params;
    params.FileName = fileName;
    params.Hidden = true;
    OO_RunCalc(params);
    // Declared outside the inner block because the rows have to outlive the document: the closer
    // ends with that block, before the first link is appended, and also when reading throws.
    QList<SheetLink> rows;
    {
        const DocumentCloser closer(params.Calc);
        rows = ReadLinkSheet(CatalogueSheetReader(params.Calc));
    }
    QStringList missing;
    ObjectNameIndex &objects = ObjectNameIndex::Of(*DMC->goods_copy);
    for (const SheetLink &row : std::as_const(rows)) {
        // A result of 0 means that no object has this name. Such a row is skipped and the import
        // goes on; a name that is missing twice is also reported twice.
        if (const int member = objects.Find(row.Object))
            AppendLink(*CLinks(), member, row.Params, row.ConfExpr, row.Remark);
        else
            missing << row.Object;
    }
    if (missing.isEmpty()) {
        MessageDlg(TranslateText(QStringLiteral("{Импорт успешно завершен!}")), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    MessageDlg(TranslateText(QStringLiteral("{Импорт завершен. Внимание! При импорте не были найдены следующие объекты:}")) +
                   QStringLiteral("\n\n") + missing.join(QLatin1Char('\n')),
               TMsgDlgType::mtWarning, mbOK);
}

void TEditObjectF::ExportTObjectsAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Экспортировать объекты?}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    LockFormControls(this);
    TProgressF *progress = ConfigF ? ConfigF->ProGressFF : nullptr;
    // The guard runs on every way out from here, exceptions included, so the form can't stay
    // locked or the progress window stay open after a failed export.
    const auto unlock = qScopeGuard([this, progress] {
        if (progress)
            progress->hide();
        UnlockFormControls(this);
    });
    QStringList names;
    {
        // The loop moves the cursor of the set that the usages grid shows. The controls stay
        // detached until the block ends, so the grid does not follow each step.
        TObjects->DisableControls();
        const EnableControlsOnExit enable(*TObjects);
        for (TObjects->First(); !TObjects->Eof(); TObjects->Next())
            names << TObjects->FieldByName(QStringLiteral("GoodName"))->AsString();
    }
    ObjectBlockHooks hooks;
    // Without a progress window both hooks stay empty and WriteObjectSheet gets them that way.
    if (progress) {
        hooks.Start = [progress](int Count) {
            progress->Pr1->setRange(0, Count);
            progress->Pr1->setValue(0);
            progress->show();
        };
        hooks.Step = [progress] {
            progress->Pr1->setValue(progress->Pr1->value() + 1);
            // Lets the bar repaint during the long write while holding back clicks and keys, so
            // the user can't start another command halfway.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }
    // Declared after the guard, so it is destroyed before the form is unlocked.
    const ExportDocument document;
    CatalogueSheet sheet;
    WriteObjectSheet(sheet, *DMC, names, hooks);
    document.Write(sheet);
}
