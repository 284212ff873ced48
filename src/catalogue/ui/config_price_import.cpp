// The catalogue editor's price import: the file, the options dialog, the
// progress and the end message around the run of PriceImport.

#include "catalogue/catalogue_hooks.h"
#include "catalogue/price_import.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/import_prices_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/progress_f.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/message_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>

#include <memory>

namespace {

// Takes a snapshot of the dialog's widgets, so it has to run after the dialog is accepted and
// before it is destroyed. The run works from this copy and never goes back to the widgets.
PriceImportOptions OptionsOf(const TImportPricesF &Dialog)
{
    PriceImportOptions options;
    // checkedId() is -1 while no button of the group is checked; qMax turns that into 0, so the
    // cast never receives a negative number. The same holds for the match mode below.
    options.MatchFields = PriceImportOptions::Fields(qMax(0, Dialog.RadioGroup1->checkedId()));
    options.MatchMode = PriceImportOptions::Mode(qMax(0, Dialog.RadioGroup2->checkedId()));
    options.FirstRow = Dialog.SE1->value();
    options.SearchColumn = Dialog.SE2->value();
    options.PriceColumns[0] = Dialog.SE3->value();
    options.PriceColumns[1] = Dialog.SE4->value();
    options.PriceColumns[2] = Dialog.SE5->value();
    options.ArticulColumn = Dialog.SE6->value();
    options.EmptyRows = Dialog.SE7->value();
    // The dialog accepts only an integer.
    options.ExtraMargin = Dialog.EditK->text().trimmed().toInt();
    options.WholeFile = Dialog.CheckBox2->isChecked();
    options.WeightColumn = Dialog.SE_Weight->value();
    options.RecyclersColumn = Dialog.SE_Recyclers->value();
    return options;
}

// Cancels what an edit left in hand and what a stopped run left pending.
void CancelPending(DataSet &Data)
{
    // An edit in hand is dropped first, then the changes already posted but not yet applied.
    if (Data.State() == DataSetState::Edit || Data.State() == DataSetState::Insert)
        Data.Cancel();
    Data.CancelUpdates();
}

} // namespace

// Runs the whole import in one call: the scope guards declared on the way down undo their steps in
// reverse order on every exit, a rethrown exception included.
void TConfigF::ImportPricesFromXLSAExecute()
{
    PriceImportContext context;
    // Shift is sampled once, before the first dialog, so releasing the key later does not change
    // the mode.
    context.RatesAndMargins = IsShiftDown();
    if (context.RatesAndMargins)
        MessageDlg(TranslateText(QStringLiteral("{Режим импорта курсов и наценок!}")), TMsgDlgType::mtInformation,
                   mbOK);
    DataSet &prices = *DMC->MatPrices;
    DataSet &goods = *DMC->goods;
    if (!prices.Active())
        return;
    const QString fileName = DMC->OpenDialog2();
    if (fileName.isEmpty())
        return;
    OfficeParams document;
    document.FileName = fileName;
    document.Hidden = true;
    OO_RunCalc(document);
    // Declared first: the document closes last, after the dialog saved its options.
    DocumentCloser closer(document.Calc);
    // Comes after the closer, so a document refused here is still closed.
    RequireSpreadsheet(document.Calc, fileName);

    goods.DisableControls();
    const auto enable = qScopeGuard([&goods] { goods.EnableControls(); });
    auto dialog = std::make_unique<TImportPricesF>(this);
    // A cancelled dialog skips the import, yet changes pending in both sets are still applied.
    if (dialog->exec() != QDialog::Accepted) {
        prices.ApplyUpdates(-1);
        goods.ApplyUpdates(-1);
        return;
    }
    const PriceImportOptions options = OptionsOf(*dialog);
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    context.ClientID = hooks.ClientID ? hooks.ClientID() : 0;
    context.PriceMethod = PriceMethod ? PriceMethod->currentIndex() : 0;

    QProgressBar &gauge = *ProGressFF->Pr1;
    const auto hide = qScopeGuard([this] { ProGressFF->hide(); });
    // Declared outside the try block so that the handler can finish it; it stays null when reading
    // the sheets fails.
    std::unique_ptr<PriceImport> run;
    try {
        const std::vector<PriceSheet> sheets = ReadPriceSheets(document.Calc, fileName, options, context.RatesAndMargins);
        run = std::make_unique<PriceImport>(*DMC, options, context);
        int rows = 0;
        // The total over all sheets is needed before the first import: sheets of 40 and 60 rows
        // give a gauge of 0 to 100.
        for (const PriceSheet &sheet : sheets)
            rows += run->CountRows(sheet);
        gauge.setRange(0, rows);
        gauge.setValue(0);
        ProGressFF->show();
        for (const PriceSheet &sheet : sheets)
            run->ImportSheet(sheet, [&gauge](int Row) {
                // QProgressBar ignores values beyond its range, so a row of 103 against a maximum
                // of 100 is shown as 100.
                gauge.setValue(qMin(Row, gauge.maximum()));
                QCoreApplication::processEvents();
            });
        run->Finish();
        ProGressFF->hide();
        MessageDlg(run->EndMessage(), TMsgDlgType::mtInformation, mbOK);
        prices.ApplyUpdates(-1);
        goods.ApplyUpdates(-1);
    } catch (const Exception &) {
        // Nothing of a stopped run waits to be written by a later apply; the
        // price rows, currencies and margins it wrote at once stay.
        CancelPending(prices);
        CancelPending(goods);
        // Finish can be called a second time here, because a failing ApplyUpdates comes after the
        // first call.
        if (run)
            run->Finish();
        throw;
    }
}

void RegisterPriceImport()
{
    CatalogueSlots().Commands.insert(QStringLiteral("ImportPricesFromXLSA"),
                                     [](TConfigF &Window) { Window.ImportPricesFromXLSAExecute(); });
}
