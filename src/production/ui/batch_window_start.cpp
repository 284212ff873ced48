#include "production/ui/batch_window_start.h"

#include "offers/ui/view_offers_f.h"
#include "production/ui/add_to_man_f.h"

#include <QAction>
#include <QCalendarWidget>
#include <QTabWidget>

void ShowBatchWindow()
{
    BatchWindowContext context;
    context.BatchName = GetPartName();
    context.BatchDate = GetPartDate();
    context.CalendarDate = QDate::currentDate();
    TViewOffersF *orders = ViewOffersF;
    if (orders) {
        context.CalendarDate = orders->MonthCalendar1->selectedDate();
        context.OnBatchesPage = orders->PageControl1->currentIndex() == TViewOffersF::PartsTabPage;
        if (const QWidget *page = orders->PageControl1->currentWidget())
            context.PageName = page->objectName();
        context.LoadOrderHeader = [orders] { orders->LoadParFOf(); };
        context.ShowRemnantStock = [orders] { orders->OstProfilesA->trigger(); };
    }
    TAddToManf window(std::move(context), orders);
    window.RefreshOffers(true);
    window.exec();
}
