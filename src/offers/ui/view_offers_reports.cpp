/*
 * Creates the report, export and request actions, keeps the menus in step with the report host and
 * the stored report lists, and starts the runs. SetupReportCommands builds the fixed actions once;
 * UpdateUsermenus can run again at any time to rebuild the user entries and refresh captions and
 * enabling. The handlers collect what the window knows, such as a report number, a held key or the
 * calendar date, and pass it to a runner object made for that call. The Tag property is shared by
 * these steps: its sign decides about hiding and disabling, its value names the report.
 */
#include "offers/ui/view_offers_f.h"

#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/open_link.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/reports/calc_export.h"
#include "offers/reports/offer_exports.h"
#include "offers/reports/offer_script.h"
#include "offers/reports/report_menus.h"
#include "offers/reports/request_exports.h"
#include "offers/reports/script_reports.h"
#include "offers/ui/command_action.h"
#include "offers/ui/view_offers_messages.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDir>
#include <QMenu>

// The report menus, the script reports, the exports of orders and the
// requests: the window's side of the commands in offers/reports.

namespace {

const QString DefaultMapService = QStringLiteral("https://www.google.com");

// Asks for the state of the keys at the moment of the call, not the state at the last event Qt has
// processed. Where a question was shown first, the key counts as it is after the answer.
bool ShiftHeld()
{
    return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool CtrlHeld()
{
    return QApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// The map service of the address picker's setting.
QString MapService()
{
    // The default service stands in for a missing DM, a missing setting and an empty setting
    // alike.
    if (!DM)
        return DefaultMapService;
    TXMLItem *root = DM->GlobalConfigDoc().Root();
    const int index = root->IndexOfName(QStringLiteral("MapServiceURL"));
    // A negative index means that the setting is absent, so the item is fetched only after this
    // test.
    const QString configured = index < 0 ? QString() : root->SubItems(index)->Text();
    return configured.isEmpty() ? DefaultMapService : configured;
}

// The popup menu and the insert position of report menu slot 1 to 6.
struct MenuSlot {
    int Menu; // index into S
    // Index before which the first entry goes; -1 appends to the end of the menu.
    int Position;
};
// Row n - 1 belongs to slot n. Slot 3, for example, is {0, 3}: its entries go into S[0] from index
// 3 on.
constexpr MenuSlot MenuSlots[] = {{2, -1}, {4, -1}, {0, 3}, {7, -1}, {1, -1}, {3, -1}};

} // namespace

void TViewOffersF::SetupReportCommands()
{
    // A positive Tag hides the action (FormShow): other windows run it.
    const struct {
        // Address of the window's member, so that the loop can store the new action in it.
        QAction **Action;
        int Number;
        QKeySequence Shortcut;
        bool Hidden = false;
    } standard[] = {
        {&StandartReport_4, 4, {}},   {&StandartReport_9, 9, {}},   {&StandartReport_10, 10, {}},
        {&StandartReport_11, 11, {}}, {&StandartReport_21, 21, {}},
        {&StandartReport_26, 26, QKeySequence(Qt::CTRL | Qt::Key_H)}, {&StandartReport_28, 28, {}},
        {&StandartReport_1, 1, {}, true}, {&StandartReport_23, 23, {}, true},
    };
    // Report 4 becomes StandartReport_4 with caption "4" and Tag -4, while the hidden report 1
    // gets Tag 1. UpdateUsermenus depends on both the name and the bare number: it finds the
    // action by the first and recognises a report without a template by the second.
    for (const auto &report : standard) {
        *report.Action = MakeAction(QStringLiteral("StandartReport_") + QString::number(report.Number),
                                    QString::number(report.Number), report.Hidden ? report.Number : -report.Number);
        QAction *action = *report.Action;
        action->setShortcut(report.Shortcut);
        ConnectCommand(action, this, [this, action] { StandartReportExecute(action); });
    }
    // Reports 5, 6 and 25 are not in the table above and must already exist here. Reports 1 and 23
    // are created above but stay out of this menu.
    S[4]->addActions({StandartReport_4, StandartReport_5, StandartReport_6, StandartReport_9, StandartReport_10,
                      StandartReport_11, StandartReport_21, StandartReport_25, StandartReport_26, StandartReport_28});
    S[4]->addSeparator();
    for (int i = 0; i < 6; ++i) {
        // The Tags run in steps of 100, from -100 for Report1A to -600 for Report6A. Being
        // negative, they leave the actions visible and subject to the host check.
        QAction *report = MakeAction(QStringLiteral("Report%1A").arg(i + 1),
                                     QStringLiteral("{Отчет} №") + QString::number(i + 1), -100 * (i + 1));
        ReportA[size_t(i)] = report;
        ConnectCommand(report, this, [this, report] { ReportAExecute(report); });
        S[4]->addAction(report);
    }
    ChPaysA = MakeAction(QStringLiteral("ChPaysA"), QStringLiteral("{Проверить оплаты}"));
    StorereadyA = MakeAction(QStringLiteral("StorereadyA"), QStringLiteral("{Отправить готовность заказов}"));
    S[4]->addAction(ChPaysA);
    S[5]->addAction(StorereadyA);

    OffersToExcelA = MakeAction(QStringLiteral("OffersToExcelA"), QStringLiteral("{Заказы в Excel}"));
    OffersFromExcel = MakeAction(QStringLiteral("OffersFromExcel"), QStringLiteral("{Заказы из Excel}"));
    OffersNoToClipboardA = MakeAction(QStringLiteral("OffersNoToClipboardA"),
                                      QStringLiteral("{Скопировать номера заказов в буфер обмена}"));
    OffersNoToClipboardA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    CopyPricesToClipA = MakeAction(QStringLiteral("CopyPricesToClipA"),
                                   QStringLiteral("{Скопировать строку цен в буфер обмена}"));
    MakePriceXYA = MakeAction(QStringLiteral("MakePriceXYA"), QStringLiteral("{Сформировать матрицу цен}"));
    // Ctrl+M stays with the mail command
    GmapPathA = MakeAction(QStringLiteral("GmapPathA"), QStringLiteral("{Проложить маршрут в GMap}"));
    S[0]->addSeparator();
    S[0]->addActions({OffersNoToClipboardA, CopyPricesToClipA, MakePriceXYA, GmapPathA});
    S[7]->addActions({OffersToExcelA, OffersFromExcel});

    const char *requests[] = {"{Заявка на подоконники}", "{Заявка на отливы и козырьки}",
                              "{Заявка на москитные сетки}"};
    S[7]->addSeparator();
    // k counts from 1 for the action name and for OfAExecute, while both arrays count from 0: Of1A
    // uses requests[0] and is kept in OfA[0].
    for (int k = 1; k <= 3; ++k) {
        QAction *request = MakeAction(QStringLiteral("Of%1A").arg(k), QString::fromUtf8(requests[k - 1]));
        OfA[size_t(k - 1)] = request;
        ConnectCommand(request, this, [this, k] { OfAExecute(k); });
        S[7]->addAction(request);
    }
    CustomScriptA = MakeAction(QStringLiteral("CustomScriptA"), QStringLiteral("{Доп. операция} 1"));
    S[5]->addAction(CustomScriptA);
    // This action joins no menu here.
    SpecA1 = MakeAction(QStringLiteral("SpecA1"), QStringLiteral("{Спецификация} 1"), 1);

    // The list deduces one pair type, so each handler in it must be a void method without
    // parameters. Handlers that need an argument are connected separately above.
    for (const auto &[action, run] : {std::pair{ChPaysA, &TViewOffersF::ChPaysAExecute},
                                      std::pair{StorereadyA, &TViewOffersF::StorereadyAExecute},
                                      std::pair{OffersToExcelA, &TViewOffersF::OffersToExcelAExecute},
                                      std::pair{OffersFromExcel, &TViewOffersF::OffersFromExcelExecute},
                                      std::pair{OffersNoToClipboardA, &TViewOffersF::OffersNoToClipboardAExecute},
                                      std::pair{CopyPricesToClipA, &TViewOffersF::CopyPricesToClipAExecute},
                                      std::pair{MakePriceXYA, &TViewOffersF::MakePriceXYAExecute},
                                      std::pair{GmapPathA, &TViewOffersF::GmapPathAExecute},
                                      std::pair{CustomScriptA, &TViewOffersF::CustomScriptAExecute},
                                      std::pair{SpecA1, &TViewOffersF::SpecA1Execute}})
        ConnectCommand(action, this, [this, run = run] { (this->*run)(); });
    // Has to come last, since it dereferences the actions created above.
    UpdateReportActions();
}

void TViewOffersF::UpdateReportActions()
{
    const bool hosted = OffersReport() != nullptr;
    // The actions that depend on the report host. Copying order numbers and opening the route are
    // left out because they work from DM alone.
    QList<QAction *> needHost{StandartReport_4,  StandartReport_5,  StandartReport_6,  StandartReport_9,
                              StandartReport_10, StandartReport_11, StandartReport_21, StandartReport_25,
                              StandartReport_26, StandartReport_28, ChPaysA,           StorereadyA,
                              OffersToExcelA,    OffersFromExcel,   CopyPricesToClipA, MakePriceXYA,
                              CustomScriptA};
    for (QAction *action : ReportA)
        needHost << action;
    for (QAction *action : OfA)
        needHost << action;
    // Actions with a positive Tag keep their state. A missing Tag reads as 0 and therefore counts
    // as one to switch.
    for (QAction *action : std::as_const(needHost))
        if (action->property("Tag").toInt() <= 0)
            action->setEnabled(hosted);
}

// Enabling is refreshed even without DM; everything after it needs the data module. Repeated calls
// do not pile up entries, because UpdateUserMenu first removes those of the previous build.
void TViewOffersF::UpdateUsermenus()
{
    UpdateReportActions();
    if (!DM)
        return;
    for (int slot = 1; slot <= 6; ++slot) {
        const MenuSlot &place = MenuSlots[slot - 1];
        UpdateUserMenu(S[size_t(place.Menu)], ReportMenuListText(*DM, slot), place.Position);
    }
    if (OffersReportHost *host = OffersReport()) {
        // Numbers without an action are skipped. The search covers direct children of the window
        // only, so the user entries, which belong to their menus, are not found here.
        for (int i = 1; i <= 99; ++i) {
            auto *report = findChild<QAction *>(QStringLiteral("StandartReport_") + QString::number(i),
                                                Qt::FindDirectChildrenOnly);
            if (!report)
                continue;
            // The host gets its chance to set a caption before the test below looks at it; in the
            // reverse order each report would still show its number and be hidden.
            host->UpdateActionByReport(report, i);
            // Still captioned by its bare number, the report has no template
            // to name it and would print nothing: it is not offered.
            if (report->property("Tag").toInt() <= 0 && report->text() == QString::number(i))
                report->setVisible(false);
        }
    }
    ShowOfferedCategories();
}

// Replaces the user entries of one menu with those listed in STR and leaves its other actions
// alone. DM must exist, as the check of report rights dereferences it.
void TViewOffersF::UpdateUserMenu(QMenu *MENU, const QString &STR, int NIndex)
{
    for (QAction *item : MENU->actions()) {
        // Both marks are needed: a Tag of 1 alone also occurs on fixed actions, such as
        // StandartReport_1. The loop runs over a copy of the action list, so removals do not
        // disturb it.
        if (item->property("Tag").toInt() == 1 && item->property("UserMenuItem").toBool()) {
            MENU->removeAction(item);
            // Deletion waits for the event loop, because the entry may be the very one whose
            // trigger is still being handled.
            item->deleteLater();
        }
    }
    const QList<ReportMenuEntry> entries =
        ParseReportMenuList(STR, [](int R) { return ReportAllowedForUser(*DM, R); });
    OffersReportHost *host = OffersReport();
    int position = NIndex;
    for (const ReportMenuEntry &entry : entries) {
        QAction *item = nullptr;
        if (entry.Separator) {
            item = new QAction(MENU);
            item->setSeparator(true);
        } else {
            item = new QAction(TranslateText(QStringLiteral("{Универсальный отчет} №")) + QString::number(entry.Report),
                               MENU);
            item->setObjectName(QStringLiteral("UserReport_%1").arg(entry.Report));
            // Keeps the report number apart, since Tag is set to 1 below for every entry.
            item->setProperty("ReportTag", entry.Report);
            ConnectCommand(item, this, [this, item] { StandartReportExecute(item); });
            if (host)
                host->UpdateActionByReport(item, entry.Report);
            // Set after the host's update, so the presence of a host has the last word on the
            // enabled state.
            item->setEnabled(host != nullptr);
        }
        // the items of a build carry Tag 1 so that the next build finds them
        item->setProperty("Tag", 1);
        item->setProperty("UserMenuItem", true);
        // The list is read again on each pass because the previous entry has changed it. Starting
        // at 3, the first entry goes to index 3 and the second to index 4, which keeps the order
        // of STR. A position past the end appends instead.
        const QList<QAction *> items = MENU->actions();
        if (position >= 0 && position < items.size())
            MENU->insertAction(items.at(position), item);
        else
            MENU->addAction(item);
        if (position >= 0)
            ++position;
    }
}

void TViewOffersF::StandartReportExecute(QAction *Report)
{
    // the menu entries carry their report apart from their Tag of 1
    const QVariant menuReport = Report->property("ReportTag");
    // A menu entry yields its positive report number. A fixed action has no ReportTag and yields
    // its signed Tag, such as -4 for report 4.
    const int tag = menuReport.isValid() ? menuReport.toInt() : Report->property("Tag").toInt();
    ScriptReports(*DM, *FMessages, RequiredReportHost()).RunStandardReport(tag);
}

void TViewOffersF::ReportAExecute(QAction *Report)
{
    // The whole Tag is passed on, -100 to -600 for the six actions, without turning it back into 1
    // to 6.
    ScriptReports(*DM, *FMessages, RequiredReportHost()).ReportAExecute(Report->property("Tag").toInt());
}

void TViewOffersF::ChPaysAExecute()
{
    ScriptReports(*DM, *FMessages, RequiredReportHost()).ChPaysAExecute();
}

void TViewOffersF::StorereadyAExecute()
{
    ScriptReports(*DM, *FMessages, RequiredReportHost()).StorereadyAExecute();
}

void TViewOffersF::CalcXlAExecute()
{
    // The folder and the date must be set before the run starts. The folder is the working
    // directory of the process at this moment, and the date is the one selected in the window's
    // calendar.
    CalcExport run(*DM, *FMessages, RequiredReportHost());
    run.StartFolder = QDir::currentPath();
    run.CalendarDate = MonthCalendar1->selectedDate();
    run.CalcXlAExecute(ShiftHeld());
}

void TViewOffersF::OffersToExcelAExecute()
{
    OfferExports(*DM, *FMessages, RequiredReportHost()).OffersToExcelAExecute();
}

void TViewOffersF::OffersFromExcelExecute()
{
    OfferExports(*DM, *FMessages, RequiredReportHost()).OffersFromExcelExecute();
}

void TViewOffersF::OffersNoToClipboardAExecute()
{
    // Replaces whatever the clipboard held and needs no report host.
    QApplication::clipboard()->setText(SelectedOrderNumbers(*DM));
}

void TViewOffersF::CopyPricesToClipAExecute()
{
    OfferExports(*DM, *FMessages, RequiredReportHost()).CopyPricesToClipAExecute();
}

void TViewOffersF::MakePriceXYAExecute()
{
    OfferExports exports(*DM, *FMessages, RequiredReportHost());
    // Hands over the function itself, not its result, so the key is read whenever the export asks.
    exports.CtrlHeld = CtrlHeld;
    exports.MakePriceXYAExecute();
}

void TViewOffersF::GmapPathAExecute()
{
    OpenLink(SelectedOrdersRoute(*DM, MapService()), QStringLiteral("{Маршрут не открыт: в системе не выбран браузер}"));
}

// K is the request number from 1 to 3, as bound in SetupReportCommands.
void TViewOffersF::OfAExecute(int K)
{
    RequestExports(*DM, *FMessages, RequiredReportHost()).OfAExecute(K);
}

void TViewOffersF::CustomScriptAExecute()
{
    RequestExports(*DM, *FMessages, RequiredReportHost()).CustomScriptAExecute();
}

void TViewOffersF::SpecA1Execute()
{
    // Only Yes goes on; Cancel or closing the question ends the command. The export then reads
    // Shift after this answer, not when the command was chosen.
    if (MessageDlg(TranslateText(QStringLiteral("{Подготовить спецификацию?}")), TMsgDlgType::mtWarning,
                   mbYes | mbCancel)
        != mrYes)
        return;
    CalcXlAExecute();
}
