/*
 * Collects the batch name, dates and page state from the orders window, fills a batch window with
 * the selected orders and runs it modally if they hold any construction.
 */
#include "production/ui/batch_window_start.h"

#include "foundation/lang/translation.h"
#include "offers/ui/view_offers_f.h"
#include "platform/message_dialog.h"
#include "production/ui/add_to_man_f.h"

#include <QAction>
#include <QCalendarWidget>
#include <QTabWidget>

void ShowBatchWindow()
{
    BatchWindowContext context;
    context.BatchName = GetPartName();
    context.BatchDate = GetPartDate();
    // Today stands in when there is no orders window to give its calendar date.
    context.CalendarDate = QDate::currentDate();
    TViewOffersF *orders = ViewOffersF;
    if (orders) {
        context.CalendarDate = orders->MonthCalendar1->selectedDate();
        context.OnBatchesPage = orders->PageControl1->currentIndex() == TViewOffersF::PartsTabPage;
        if (const QWidget *page = orders->PageControl1->currentWidget())
            context.PageName = page->objectName();
        // Both callbacks hold a bare pointer to the orders window, so the context must not outlive
        // it.
        context.LoadOrderHeader = [orders] { orders->LoadParFOf(); };
        context.ShowRemnantStock = [orders] { orders->OstProfilesA->trigger(); };
    }
    TAddToManf window(std::move(context), orders);
    // Filled before exec, so an error raised here leaves the function with no window shown.
    window.RefreshOffers(true);
    // A window without a construction would offer a run that makes nothing.
    if (window.Contents().Constructions.empty()) {
        MessageDlg(TranslateText(QStringLiteral("{В выделенных заказах нет изделий для производства}.")),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }
    window.exec();
}
