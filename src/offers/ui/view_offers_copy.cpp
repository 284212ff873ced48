/*
 * Creates the copy, paste, import and service actions, puts them into the menus and runs them. The
 * methods mostly set up a helper object over the data module and the message list, give it
 * callbacks into this window and let it do the work. Copying and pasting meet in the shared
 * OfferCopyBuffer(): FillBuffer fills it, its state enables the paste action, and the paste dialog
 * reads it. The check of saved calculations writes its mismatches both to a Calc sheet and to the
 * message list.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/lang/translation.h"
#include "offers/offer_buffer_paste.h"
#include "offers/offer_copy.h"
#include "offers/offer_services.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/offers_import.h"
#include "offers/saved_calc_check.h"
#include "offers/ui/ch_kompl_f.h"
#include "offers/ui/command_action.h"
#include "offers/ui/offer_buffer_f.h"
#include "offers/ui/view_offers_messages.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"
#include "pricing/closing/position_steps.h"
#include "pricing/pricing_panel.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>

using namespace css;

namespace {

// Shows a document the office opened without a window.
void ShowDocument(const uno::Reference<lang::XComponent> &Document)
{
    // The visible window is reached from the document through its controller and frame.
    // UNO_QUERY_THROW raises instead of giving an empty reference when the component is not a
    // document model.
    OfficeCall([&] {
        uno::Reference<frame::XModel>(Document, uno::UNO_QUERY_THROW)
            ->getCurrentController()
            ->getFrame()
            ->getContainerWindow()
            ->setVisible(true);
    });
}

} // namespace

// Copying orders, the copy buffer, the import of another orders database and
// the service commands.

void TViewOffersF::SetupCopyCommands()
{
    CopyOfferA = MakeAction(QStringLiteral("CopyOfferA"), QStringLiteral("{Скопировать заказ}"));
    CopyOffersA = MakeAction(QStringLiteral("CopyOffersA"), QStringLiteral("{Копировать}"));
    CopyOffersA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    PastveOfferA = MakeAction(QStringLiteral("PastveOfferA"), QStringLiteral("{Вставить}"));
    PastveOfferA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    N190 = MakeAction(QStringLiteral("N190"), QStringLiteral("{Импортировать заказы в базу}"));
    N176 = MakeAction(QStringLiteral("N176"), QStringLiteral("{Проверить сохраненные калькуляции}"));
    N187 = MakeAction(QStringLiteral("N187"), QStringLiteral("{Удалить дубли клиентов}"));
    N1C1 = MakeAction(QStringLiteral("N1C1"), QStringLiteral("{Не показывать в 1C}"));
    N29 = MakeAction(QStringLiteral("N29"), QStringLiteral("{Обновить расчетную базу данных}"));
    N151 = MakeAction(QStringLiteral("N151"), QStringLiteral("{Заполнить монтажников}"));
    ChComplOfferA = MakeAction(QStringLiteral("ChComplOfferA"), QStringLiteral("{Изменить дополнения в заказе}"));
    ChComplOfferA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));

    // S[0], S[5] and N10 are used in this method but not created by it, so they must exist before
    // it runs.
    S[0]->addSeparator();
    S[0]->addActions({CopyOfferA, CopyOffersA, PastveOfferA, ChComplOfferA, N1C1, N151});
    S[5]->addSeparator();
    S[5]->addActions({N190, N176, N187, N29});

    ConnectCommand(CopyOfferA, this, [this] { CopyOfferAExecute(); });
    ConnectCommand(CopyOffersA, this, [this] { CopyOffersAExecute(); });
    ConnectCommand(PastveOfferA, this, [this] { PastveOfferAExecute(); });
    ConnectCommand(ChComplOfferA, this, [this] { ChComplOfferAExecute(); });
    ConnectCommand(N190, this, [this] { N190Click(); });
    ConnectCommand(N176, this, [this] { N176Click(); });
    ConnectCommand(N187, this, [this] { N187Click(); });
    ConnectCommand(N1C1, this, [this] { N1C1Click(); });
    ConnectCommand(N29, this, [this] {
        DM->RefreshCalcBase();
        Log(TranslateText(QStringLiteral("{Операция выполнена}.")), MessageList::Information);
    });
    // pasting waits for positions copied into the buffer
    PastveOfferA->setEnabled(!OfferCopyBuffer().isEmpty());
    // The hook is tested at the click and not at setup, so it may be installed later, and the
    // command does nothing while it is empty.
    ConnectCommand(N10, this, [] {
        if (OffersHooks().ShowUpdates)
            OffersHooks().ShowUpdates();
    });
    ConnectCommand(N151, this, [] { DM->SetOfferDictValue(*DM->makers, QStringLiteral("MakerID")); });
}

void TViewOffersF::CopyOfferAExecute()
{
    OfferCopy copy(*DM, *FMessages);
    // The list of IDs is ignored: SelectLoadedOffers takes the orders to select from
    // LoadedOffersDoc().
    copy.SelectOffers = [this](const QList<int> &) { SelectLoadedOffers(); };
    copy.CopySelectedOffers();
}

void TViewOffersF::ChComplOfferAExecute()
{
    if (!DM->offers->Active() || DM->offers->IsEmpty())
        return;
    // The order of these locals matters. They are destroyed in reverse, so the restore guard runs
    // while the dialog that gave out the change still exists, and the controls are unlocked last.
    ControlsLock lock(*FMessages);
    TChKomplF dialog(*DM, this);
    AdditionsChange &change = dialog.Change();
    change.OID = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    // A CID of 0 stands for an order without a current position.
    change.CID = DM->constructions->Active() && !DM->constructions->IsEmpty()
                     ? DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger()
                     : 0;
    // the order and position of the start are current again however it ends
    const auto restore = qScopeGuard([&change] { change.RestoreCurrent(); });
    change.ListSelected();
    change.RouteToSpread();
    // 1 is QDialog::Accepted; any other result drops the edits. WriteBack runs before the guard
    // makes the starting order and position current again.
    if (dialog.exec() == 1)
        change.WriteBack();
}

void TViewOffersF::CopyOffersAExecute()
{
    OfferCopy(*DM, *FMessages).FillBuffer();
    // The buffer is tested again after the copy, so paste stays disabled if nothing ended up in
    // it.
    PastveOfferA->setEnabled(!OfferCopyBuffer().isEmpty());
}

void TViewOffersF::PastveOfferAExecute()
{
    if (OfferCopyBuffer().isEmpty() || !DM->offers->Active() || DM->offers->IsEmpty())
        return;
    // Without a Ctrl the paste works through steps of its own. That object is declared first
    // because steps may refer to it, and paste and the dialog use steps until the method ends.
    DatabasePositionSteps database;
    PositionSteps &steps = Ctrl ? Ctrl->OrderSteps() : database;
    OfferBufferPaste paste(*DM, steps);
    TOfferBufferF dialog(OfferCopyBuffer(), paste, this);
    dialog.exec();
}

void TViewOffersF::N190Click()
{
    // The Ok message below is reached only when the import returns without an exception.
    OffersImport(*DM, *FMessages).Import(OffersImport::DefaultSourceFile());
    MessageDlg(QStringLiteral("Ok"), TMsgDlgType::mtInformation, mbOK);
}

void TViewOffersF::N187Click()
{
    OfferServices services(*DM, *FMessages);
    // The maximum is set before the value, so the bar accepts the new position: Done 5 of Count 20
    // shows a quarter.
    services.Progress = [this](int Done, int Count) {
        ProgressBarOffers->setMaximum(Count);
        ProgressBarOffers->setValue(Done);
    };
    services.Refresh = [this] { RefreshA->trigger(); };
    services.MergeDuplicateClients();
    ProgressBarOffers->setValue(0);
}

void TViewOffersF::N1C1Click()
{
    OfferServices(*DM, *FMessages).HideFromAccounting();
}

void TViewOffersF::N176Click()
{
    OfficeParams params;
    // The sheet is filled out of sight and shown by the guard below. The guard is set up after
    // OO_RunCalc, so when Calc fails to start there is no attempt to show a document.
    params.Hidden = true;
    OO_RunCalc(params);
    QStringList lines;
    // what was found is shown also when the check stops on an error
    const auto show = qScopeGuard([&] {
        // The guard runs in a destructor, perhaps while another exception is on its way. An
        // exception leaving it would end the program, so it is caught and logged here.
        try {
            ShowDocument(params.Calc);
        } catch (const Exception &error) {
            Log(error.Message(), MessageList::Error);
        }
        if (!lines.isEmpty())
            Log(lines.join(QLatin1Char('\n')), MessageList::Error);
    });
    // The whole check runs before the first cell is written, so an exception in it leaves the
    // sheet and the list of lines empty.
    const QList<SavedCalcCheck::Mismatch> found = SavedCalcCheck(*DM).Run();
    OfficeCall([&] {
        const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(params.Calc);
        const qint32 text = CalcNumberFormatKey(params.Calc, QStringLiteral("@"));
        // There is no heading: mismatch 0 goes to the first row, with the order number in column
        // A.
        for (int row = 0; row < found.size(); ++row) {
            const SavedCalcCheck::Mismatch &mismatch = found.at(row);
            const uno::Reference<table::XCell> no = sheet->getCellByPosition(0, row);
            uno::Reference<beans::XPropertySet>(no, uno::UNO_QUERY_THROW)->setPropertyValue("NumberFormat", uno::Any(text));
            // as text, so that a number keeps its leading zeros
            uno::Reference<text::XText>(no, uno::UNO_QUERY_THROW)->setString(ToOUString(mismatch.No));
            // getCellByPosition takes the column first, then the row. Columns B and C get the
            // stored and the fresh value as numbers, which keeps them usable in formulas.
            sheet->getCellByPosition(1, row)->setValue(mismatch.Stored);
            sheet->getCellByPosition(2, row)->setValue(mismatch.Fresh);
            // Added after its cells, so if writing stops at row 3 the log still lists rows 0 to 2.
            lines << mismatch.Line();
        }
    });
}
