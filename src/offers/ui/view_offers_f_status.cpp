/*
 * Runs the status, type and batch commands of the window and decides which orders the calendar and
 * batch tabs show. SetupStatusCommands builds the controls and connects them; most handlers run
 * inside Guarded and pass the work to StatusCommands, which reaches back to the window through
 * StatusHost. Changes of day, page, view or batch level all lead to MonthCalendar1Click, which
 * turns the state of the controls into a condition and reloads the orders if that condition is
 * new. FCalendarCondition and FBatchListLevel remember what was last loaded. GetPartDate and
 * GetPartName answer other modules from the page on show.
 */
#include "offers/ui/view_offers_f.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "offers/batch_filters.h"
#include "offers/design_check.h"
#include "offers/order_selection.h"
#include "offers/status_commands.h"
#include "offers/view_offers_hooks.h"
#include "offers/ui/mrk_frm_f.h"
#include "offers/ui/view_offers_messages.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QLabel>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

// Statuses, types and production batches, the production calendar and the
// batch views, the selections and the design check.

// What the status, batch and selection commands see of the window.
class TViewOffersF::StatusHost : public QObject,
                                 public BatchCommandHost,
                                 public SelectionGrids,
                                 public BatchOrdersHost {
public:
    // The window is the parent and deletes the host, so both references stay usable for as long as
    // commands can run.
    StatusHost(TViewOffersF &Window, ViewOffersMessages &Messages)
        : QObject(&Window)
        , FWindow(Window)
        , FMessages(Messages)
    {
    }

    void Log(const QString &s, int dtype) override { FMessages.Log(s, dtype); }
    void LockControls() override { FMessages.LockControls(); }
    void UnlockControls() override { FMessages.UnlockControls(); }
    void SetWindowShown(bool Shown) override { FMessages.SetWindowShown(Shown); }

    void ClearOfferSelection() override { FWindow.cxGridOffers->ClearSelectedRows(); }
    int PickBatch() override
    {
        // Repainting of the batch grid is off while the picker works on the same dataset, and the
        // guard turns it on again on any exit. Without a hook the result is -1.
        const auto &pick = TDM::Hooks().PickDictionaryEntry;
        FWindow.cxGridParts->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([this] { FWindow.cxGridParts->setUpdatesEnabled(true); });
        return pick ? pick(*DM->parts) : -1;
    }
    void ShowProgress(int Done, int Count) override
    {
        // The maximum must come first, because QProgressBar ignores a value out of range. After a
        // run of 20, showing 30 of 50 in the other order would lose the 30.
        FWindow.ProgressBarOffers->setMaximum(Count);
        FWindow.ProgressBarOffers->setValue(Done);
    }

    void ClearSelections() override
    {
        FWindow.cxGridOffers->ClearSelectedRows();
        FWindow.cxGridParts->ClearSelectedRows();
    }
    bool SelectOffer(int ID) override { return Select(*FWindow.cxGridOffers, ID); }
    bool SelectPart(int ID) override { return Select(*FWindow.cxGridParts, ID); }

    void ShowOrdersTabEmpty() override { FWindow.PageControl1->setCurrentWidget(FWindow.OTab); }
    void SuspendOrdersGrid(bool Suspended) override
    {
        // Suspending also clears the grid's own filter, which could hide orders about to be
        // selected. Resuming does not bring that filter back.
        if (Suspended) {
            FWindow.cxGridOffers->Filter().Clear();
            FWindow.cxGridOffers->ApplyFilter();
        }
        FWindow.cxGridOffers->setUpdatesEnabled(!Suspended);
    }
    void ShowFilterLabel(const QString &Text) override { FWindow.ShowGlobalFilterlabel(Text); }
    void SelectAllOffers() override { FWindow.SelectAllA->trigger(); }

private:
    static bool Select(DBGrid &Grid, int ID)
    {
        // Moves the dataset to the ID and selects that row. The result is false if the grid has no
        // open dataset or the ID is not in it, and the selection is then unchanged.
        DataSet *set = Grid.GetDataSet();
        if (!set || !set->Active() || !set->Locate(QStringLiteral("ID"), ID))
            return false;
        Grid.SelectBookmark(set->GetBookmark(), true);
        return true;
    }

    TViewOffersF &FWindow;
    ViewOffersMessages &FMessages;
};

namespace {

// A command's handler: a failure is shown, not passed to the event loop.
void Guarded(const std::function<void()> &Run)
{
    // Catches these two types and no others. Run is called before Guarded returns, so handlers may
    // capture locals by reference.
    try {
        Run();
    } catch (const EAbort &) {
        // the data module has reported the refusal
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// The section of a menu item: the number of separators above it.
int SectionOf(const QMenu *Menu, const QAction *Item)
{
    // For the items A, separator, B, separator, C the results are 0 for A, 1 for B and 2 for C. An
    // item that is not directly in this menu, such as one of a submenu, gives -1.
    int section = 0;
    for (const QAction *action : Menu->actions()) {
        if (action == Item)
            return section;
        if (action->isSeparator())
            ++section;
    }
    return -1;
}

int TagOf(const QObject *Item)
{
    // An object without the property gives 0, the same as a tag of 0.
    return Item->property("Tag").toInt();
}

void RememberOption(const std::function<void(ViewOffersOptions &)> &Change)
{
    const ViewOffersHooks &hooks = OffersHooks();
    if (!hooks.LoadOptions || !hooks.StoreOptions)
        return;
    // Loads the whole set, changes one value and stores it all, so the other options keep their
    // latest state. Both hooks are needed; with one missing nothing is remembered.
    ViewOffersOptions options = hooks.LoadOptions();
    Change(options);
    hooks.StoreOptions(options);
}

} // namespace

void TViewOffersF::SetupStatusCommands()
{
    // Created first, because the handlers connected below dereference it.
    FStatusHost = new StatusHost(*this, *FMessages);
    NewPartA = MakeAction(QStringLiteral("NewPartA"), QStringLiteral("{Новая партия}"));
    StatusPartA = MakeAction(QStringLiteral("StatusPartA"), QStringLiteral("{Статус партии}"));
    AddToPartA = MakeAction(QStringLiteral("AddToPartA"), QStringLiteral("{Добавить заказы в партию}"));
    AddToPartsFromOffersA =
        MakeAction(QStringLiteral("AddToPartsFromOffersA"), QStringLiteral("{Добавить заказы в партию из списка}"));
    AddToPartsFromOffersA->setShortcut(QKeySequence(Qt::Key_F4));
    DeletePartA = MakeAction(QStringLiteral("DeletePartA"), QStringLiteral("{Удалить партию}"));
    MakeFiltOnSortA = MakeAction(QStringLiteral("MakeFiltOnSortA"), QStringLiteral("{Задать фильтр}"));
    SelectOfA = MakeAction(QStringLiteral("SelectOfA"), QStringLiteral("{Выделить заказы}"));
    SelectOffersByPartsA =
        MakeAction(QStringLiteral("SelectOffersByPartsA"), QStringLiteral("{Выделить заказы по партиям}"));
    CheckNewDesignA = MakeAction(QStringLiteral("CheckNewDesignA"),
                                 QStringLiteral("{Проверить заказ в новом графическом редакторе}"));
    CheckNewDesignA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    for (QAction *action : {NewPartA, StatusPartA, AddToPartA, DeletePartA})
        action->setToolTip(action->text());
    S[0]->addAction(MakeFiltOnSortA);
    S[2]->addActions({SelectOfA, SelectOffersByPartsA});
    // the orders of batches need batches to choose
    connect(S[2], &QMenu::aboutToShow, this,
            [this] { SelectOffersByPartsA->setEnabled(DM && DM->parts->Active() && !DM->parts->IsEmpty()); });
    S[8]->addAction(CheckNewDesignA);

    // --- the batch views above the batch list
    RB_Part = new QRadioButton(QStringLiteral("{Партия}"));
    RB_Part->setObjectName(QStringLiteral("RB_Part"));
    RB_Parts = new QRadioButton(QStringLiteral("{Партии}"));
    RB_Parts->setObjectName(QStringLiteral("RB_Parts"));
    RB_Free = new QRadioButton(QStringLiteral("{Свободные}"));
    RB_Free->setObjectName(QStringLiteral("RB_Free"));
    RB_Query = new QRadioButton(QStringLiteral("{Очередь}"));
    RB_Query->setObjectName(QStringLiteral("RB_Query"));
    // the queue switch stands beside the views, not among them
    RB_Query->setAutoExclusive(false);
    // A QButtonGroup is exclusive by default, so exactly these three views switch each other off.
    auto *views = new QButtonGroup(this);
    for (QRadioButton *view : {RB_Part, RB_Parts, RB_Free})
        views->addButton(view);
    RB_Part->setChecked(true);
    Panel10 = new QLabel;
    Panel10->setObjectName(QStringLiteral("Panel10"));
    QWidget *bar = ComboBoxParts->parentWidget();
    auto *barLayout = static_cast<QBoxLayout *>(bar->layout());
    // The index grows with each insertion, which keeps the listed order: with the combo box at 2,
    // the buttons land at 3, 4, 5 and 6.
    int at = barLayout->indexOf(ComboBoxParts) + 1;
    for (QWidget *control : std::initializer_list<QWidget *>{RB_Part, RB_Parts, RB_Free, RB_Query})
        barLayout->insertWidget(at++, control);
    barLayout->addWidget(Panel10);
    // The batch commands take a row of their own below the views: beside
    // them, their captions ran wider than the window in longer languages.
    auto *commands = new QWidget;
    commands->setObjectName(QStringLiteral("PanelPartsCommands"));
    auto *commandsLayout = new QHBoxLayout(commands);
    commandsLayout->setContentsMargins(barLayout->contentsMargins());
    commandsLayout->setSpacing(barLayout->spacing());
    for (QAction *action :
         {NewPartA, StatusPartA, AddToPartA, AddToPartsFromOffersA, DeletePartA, SelectOffersByPartsA}) {
        auto *button = new QPushButton(action->text());
        button->setObjectName(QStringLiteral("Btn") + action->objectName());
        button->setToolTip(action->toolTip());
        // The button triggers the action instead of calling the handler, so shortcut, menu and
        // button share one path.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // MonthCalendar1Click shows and hides AddToPartA by view; this connection makes the button
        // follow its action.
        connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
        commandsLayout->addWidget(button);
    }
    commandsLayout->addStretch(1);
    auto *column = static_cast<QBoxLayout *>(bar->parentWidget()->layout());
    // One place after the bar's own index puts the row directly beneath it.
    column->insertWidget(column->indexOf(bar) + 1, commands);
    // The grid gives up the row's height, so the panel still shrinks to its
    // smallest share of the tab: a header and a line of batches.
    cxGridParts->setMinimumHeight(48);

    // --- events
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, [this] { Guarded([this] { MonthCalendar1Click(); }); });
    connect(ComboBoxManFilter, &QComboBox::activated, this, [this] { Guarded([this] { MonthCalendar1Click(); }); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { Guarded([this] { MonthCalendar1Click(); }); });
    // Clicked is used rather than toggled: a switch between exclusive views toggles two buttons
    // and would run the handler twice, and setChecked in code would start it too.
    for (QRadioButton *view : {RB_Part, RB_Parts, RB_Free, RB_Query})
        connect(view, &QRadioButton::clicked, this, [this] { Guarded([this] { MonthCalendar1Click(); }); });
    connect(ComboBoxParts, &QComboBox::activated, this, [this] { Guarded([this] { ComboBoxPartsChange(); }); });
    connect(S[9], &QMenu::triggered, this, &TViewOffersF::OnStatusMenu);
    connect(SParts, &QMenu::triggered, this, &TViewOffersF::OnBatchMenu);
    connect(ZR, &QMenu::triggered, this, &TViewOffersF::ZR0Click);
    connect(StatusPartA, &QAction::triggered, this, [this] { SParts->popup(QCursor::pos()); });
    connect(AddToPartA, &QAction::triggered, this, [this] {
        Guarded([this] {
            // With no open batch list or an empty one there is no batch to add to, and the click
            // does nothing.
            if (DM->parts->Active() && !DM->parts->IsEmpty())
                UpdatePartsInSelected(DM->parts->FieldByName(QStringLiteral("ID"))->AsInteger());
        });
    });
    // StatusCommands is built anew for each command and keeps nothing between clicks; what lasts
    // is held by DM and the host.
    connect(AddToPartsFromOffersA, &QAction::triggered, this,
            [this] { Guarded([this] { StatusCommands(*DM, *FStatusHost).AddToPartsFromOffers(); }); });
    connect(DeletePartA, &QAction::triggered, this,
            [this] { Guarded([this] { StatusCommands(*DM, *FStatusHost).DeletePart(); }); });
    connect(MakeFiltOnSortA, &QAction::triggered, this, &TViewOffersF::MakeFiltOnSortAExecute);
    connect(SelectOfA, &QAction::triggered, this, &TViewOffersF::SelectOfAExecute);
    connect(SelectOffersByPartsA, &QAction::triggered, this,
            [this] { Guarded([this] { SelectOffersByPartsAExecute(); }); });
    connect(CheckNewDesignA, &QAction::triggered, this, [this] { Guarded([this] { CheckNewDesignAExecute(); }); });

    // The offer form and the strip's rows are kept with the session's options.
    for (auto [form, tag] : {std::pair{FO1, 0}, std::pair{FO2, 1}, std::pair{FO3, 2}}) {
        form->setProperty("Tag", tag);
        // Changing the form toggles two buttons, and only the one going on is stored. Going from
        // FO1 to FO2, the off signal is ignored and FO2 stores 1.
        connect(form, &QRadioButton::toggled, this, [form = form](bool on) {
            if (on)
                RememberOption([form](ViewOffersOptions &Options) { Options.DNoForm = TagOf(form); });
        });
    }
    for (QRadioButton *rows : {RadioButton1, RadioButton2, RadioButton3})
        connect(rows, &QRadioButton::toggled, this, [rows](bool on) {
            if (on)
                RememberOption([rows](ViewOffersOptions &Options) { Options.ColCountInOffers = TagOf(rows); });
        });
}

// The section chooses the kind of change and the tag its value. An added or removed separator
// shifts the sections, so the switch must be changed together with the menu.
void TViewOffersF::OnStatusMenu(QAction *Item)
{
    if (!DM || Item->isSeparator())
        return;
    const int tag = TagOf(Item);
    Guarded([this, Item, tag] {
        StatusCommands commands(*DM, *FStatusHost);
        switch (SectionOf(S[9], Item)) {
        case 0:
            commands.ChangeOfferStatus(tag);
            break;
        case 1:
            commands.ChangeOfferType(tag);
            break;
        case 2:
            commands.ChangeProductionStatus(tag);
            break;
        default:
            break;
        }
    });
}

// As in OnStatusMenu, separators decide the command: section 0 sets the batch status and section 1
// fills the reserve field with the item's tag and text. Later sections and submenu items, which
// give -1, fall to the default.
void TViewOffersF::OnBatchMenu(QAction *Item)
{
    if (!DM || Item->isSeparator())
        return;
    const int tag = TagOf(Item);
    // the colour items below have handlers of their own
    Guarded([this, Item, tag] {
        StatusCommands commands(*DM, *FStatusHost);
        switch (SectionOf(SParts, Item)) {
        case 0:
            commands.ChangePartStatus(tag);
            break;
        case 1:
            commands.FillPartReserve(tag, Item->text());
            break;
        default:
            break;
        }
    });
}

// Errors are not caught here. They go to the caller, which for AddToPartA is a Guarded handler.
void TViewOffersF::UpdatePartsInSelected(int PartID)
{
    StatusCommands(*DM, *FStatusHost).UpdatePartsInSelected(PartID);
}

void TViewOffersF::ZR0Click(QAction *Item)
{
    if (!DM)
        return;
    QString text;
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод текста}")),
                    TranslateText(QStringLiteral("{Введите текст для заполнения}")), text))
        return;
    // Capturing the text by reference works because Guarded runs the function at once. An empty
    // text that was confirmed is passed on too.
    Guarded([this, Item, &text] { StatusCommands(*DM, *FStatusHost).AppendToOfferReserve(TagOf(Item), text); });
}

// --- the production calendar and the batch views ---------------------------------------------

int TViewOffersF::SyncBatchLevel()
{
    // Levels count from 1 and combo entries from 0: the first entry gives level 1, the third level
    // 3, and no choice (-1) gives 0.
    const int level = ComboBoxParts->currentIndex() + 1;
    BRSRV->BatchKind = level;
    return level;
}

// Reads the controls afresh instead of taking arguments, so any of them can call it. Labels,
// panels and action visibility are updated on every run that passes the page test; the query
// itself runs only for a changed condition.
void TViewOffersF::MonthCalendar1Click()
{
    const int page = ActivePage();
    if ((page != PrTabPage && page != PartsTabPage) || !DM || !BRSRV)
        return;
    const int level = SyncBatchLevel();
    DataSet &offers = *DM->offers;
    ShowGlobalFilterlabel(QString());
    if (offers.Active())
        offers.CheckBrowseMode();
    if (page == PrTabPage) {
        PanelCX1->hide();
        PanelCX3->hide();
    } else if (PanelCX1->isHidden()) {
        // PanelCX1 stands for both panels in the test above, so they must be shown and hidden
        // together.
        PanelCX1->show();
        PanelCX3->show();
    }
    cxGridOffers->setUpdatesEnabled(false);
    // The queue switch selects document kind 2 and is independent of the three views, so it
    // combines with any of them.
    const int docKind = RB_Query->isChecked() ? 2 : 0;
    const auto idOf = [](const DataSet &Set) {
        return Set.Active() && !Set.IsEmpty() ? Set.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    };
    // The IDs are taken before anything closes, as the guard needs them to find the same order and
    // position in the reloaded list.
    const int offerID = idOf(offers);
    const int positionID = idOf(*DM->constructions);
    // Runs on every exit from here on, also after an error or when nothing was reloaded; without
    // it the grid could stay frozen. The order is located before positionID is tested, so it is
    // found again even if it had no position.
    const auto finish = qScopeGuard([&] {
        if (offers.Active() && offerID > 0 && offers.Locate(QStringLiteral("ID"), offerID) && positionID > 0 &&
            DM->constructions->Active())
            DM->constructions->Locate(QStringLiteral("ID"), positionID);
        cxGridOffers->setUpdatesEnabled(true);
        CalcOFParams();
    });
    if (offers.Active())
        offers.CancelUpdates();

    OfferCondition condition;
    if (page == PartsTabPage) {
        const DataSet &parts = *DM->parts;
        BatchViewChoice choice;
        // The current batch is the fallback when neither of the other two buttons is checked.
        choice.View = RB_Parts->isChecked() ? BatchView::Selected : RB_Free->isChecked() ? BatchView::Free : BatchView::Current;
        choice.Level = level;
        choice.CurrentBatchID = idOf(parts);
        choice.DocKind = docKind;
        if (choice.View == BatchView::Selected) {
            // The selected IDs are gathered from the grid just for the view that uses them; the
            // other views leave the list empty.
            DM->CollectSelectedPartIds();
            choice.SelectedBatchIDs = DM->SelectedParts;
        }
        // The window's global filter goes in as text, SQL and values, so the batch condition can
        // take it into account.
        condition = BatchOffersCondition(choice, {GlobalFilterSQL, GlobalFilterText, GlobalFilterValues});
        if (choice.View == BatchView::Free)
            ShowGlobalFilterlabel(condition.Text);
        // Adding is offered for free orders and removing for the current batch. The second action
        // is looked up by its object name, so renaming it would silently end this switching.
        AddToPartA->setVisible(choice.View == BatchView::Free);
        if (auto *moveFrom = findChild<QAction *>(QStringLiteral("MoveFromPartA")))
            moveFrom->setVisible(choice.View == BatchView::Current);
        const bool batchShown = parts.Active() && !parts.IsEmpty();
        Panel10->setText(QStringLiteral(" ") +
                         (batchShown ? parts.FieldByName(QStringLiteral("ZDATE"))->AsString() +
                                           QStringLiteral(" - ") + parts.FieldByName(QStringLiteral("NAME"))->AsString()
                                     : QString()));
    } else {
        const QDate day = MonthCalendar1->selectedDate();
        // The index of the combo box tells which date kind is meant. A box without data gives 0
        // for the worker or the shift.
        condition = ProductionDayCondition(ComboBoxManFilter->currentIndex(), day, MansComboBox->currentData().toInt(),
                                           ShiftComboBox->currentData().toInt());
        Panel10->setText(QStringLiteral(" ") + FormatFilterDate(day) + QStringLiteral(" - ") +
                         MansComboBox->currentText() + QStringLiteral(" - ") + ShiftComboBox->currentText());
        // the load chart follows the day, the date kind and the worker
        ZTabShow();
    }
    // SQL and values are compared together, since another day may change only the values. A closed
    // list always counts as changed, which ComboBoxPartsChange relies on.
    const bool changed = !offers.Active() || !FCalendarCondition || FCalendarCondition->Sql != condition.Sql ||
                         FCalendarCondition->Values != condition.Values;
    if (!changed)
        return;
    offers.Close();
    DM->SetOffersTabNo(docKind);
    DM->CurrentOfferKind = docKind;
    // Forgotten before the query and stored again only after Open. If either step throws, no
    // condition is remembered and the next click tries again instead of being taken for unchanged.
    FCalendarCondition.reset();
    BRSRV->ReFilterOffersByQuery(condition.Sql, condition.Values);
    offers.Open();
    FCalendarCondition = condition;
}

void TViewOffersF::ComboBoxPartsChange()
{
    if (!DM || !BRSRV)
        return;
    // The level must reach BRSRV and the batch list before the orders are reloaded, because the
    // condition is built from the level and the current batch.
    const int level = SyncBatchLevel();
    RememberOption([level](ViewOffersOptions &Options) { Options.DPartNo = level; });
    LoadBatchList(level);
    const int page = ActivePage();
    // Closing the orders forces the reload in MonthCalendar1Click even if the condition comes out
    // the same. The earlier order is then not located again, as a closed list yields no ID.
    if (page == PrTabPage || page == PartsTabPage)
        DM->offers->Close();
    MonthCalendar1Click();
}

// Replaces the batch list with that of the given level and period, trying to stay on the same
// batch.
void TViewOffersF::LoadBatchList(int Level)
{
    DataSet &parts = *DM->parts;
    const int kept = parts.Active() && !parts.IsEmpty() ? parts.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
    parts.Close();
    parts.SetCommandText(BatchListSql(Level));
    // Both bounds are passed as midnight at the start of their day, whatever the time of the call.
    parts.SetParam(QStringLiteral("DT1"), QDateTime(DTOBegin->date(), QTime(0, 0)));
    parts.SetParam(QStringLiteral("DT2"), QDateTime(DTOEnd->date(), QTime(0, 0)));
    parts.Open();
    // Set after Open has succeeded, so NewPartAExecute does not take a failed load for the level
    // on show.
    FBatchListLevel = Level;
    // The last batch is the default position; the earlier one takes its place if the new list
    // still holds it.
    parts.Last();
    if (kept > 0)
        parts.Locate(QStringLiteral("ID"), kept);
}

void TViewOffersF::MakeFiltOnSortAExecute()
{
    const ViewOffersHooks &hooks = OffersHooks();
    QString text = hooks.SortFilterText ? hooks.SortFilterText() : QString();
    if (!InputQuery(QStringLiteral("Ввод фильра"), QStringLiteral("Введите фильтр"), text))
        return;
    // The text is stored before the order list is checked, so it is kept for later even when no
    // list is open.
    if (hooks.SetSortFilterText)
        hooks.SetSortFilterText(text);
    if (!DM || !DM->offers->Active())
        return;
    DataSet &offers = *DM->offers;
    // Bookmark, index and filter state are read before the filter goes off, as the steps below
    // need all three to put the list back.
    const Bookmark kept = offers.GetBookmark();
    const QString index = offers.IndexFieldNames();
    const bool filtered = offers.Filtered();
    // the list is filtered and sorted afresh under the new text
    offers.SetFiltered(false);
    offers.SetIndexFieldNames(index);
    offers.SetFiltered(filtered);
    // The order may have dropped out under the new text, so its bookmark is tested before use.
    if (offers.BookmarkValid(kept))
        offers.GotoBookmark(kept);
}

// --- selections and the design check -------------------------------------------------------

void TViewOffersF::SelectOfAExecute()
{
    if (!MrkFrm)
        return;
    // The host serves as the form's access to both grids and must be set before exec, which
    // returns only when the form closes.
    MrkFrm->SetGrids(FStatusHost);
    MrkFrm->exec();
}

void TViewOffersF::SelectOffersByPartsAExecute()
{
    SelectOffersByParts(*DM, *FStatusHost);
}

void TViewOffersF::CheckNewDesignAExecute()
{
    DesignCheck(*DM, *FStatusHost).CheckNewDesignAExecute();
}

// --- the batch date and name of production preparation ----------------------------------------

namespace {

// Takes a snapshot of what the window shows. Without a window or DM the source keeps its default
// values.
BatchDateSource ShownBatchSource()
{
    BatchDateSource source;
    const TViewOffersF *window = ViewOffersF;
    if (!window || !DM)
        return source;
    const int page = window->PageControl1->currentIndex();
    const auto dateOf = [](const DataSet &Set, const char *Name) {
        // A closed or empty set, a missing field and a null value all give an invalid QDate, so
        // the receiver has one case to test for.
        const Field *field = Set.Active() && !Set.IsEmpty() ? Set.FindField(QLatin1String(Name)) : nullptr;
        return field && !field->IsNull() ? field->AsDateTime().date() : QDate();
    };
    if (page == TViewOffersF::PrTabPage) {
        source.Shown = BatchDateSource::Tab::Production;
        source.CalendarDate = window->MonthCalendar1->selectedDate();
    } else if (page == TViewOffersF::PartsTabPage) {
        source.Shown = BatchDateSource::Tab::Batches;
        // Tells whether the current batch is the view on show; the batch's date and name are
        // filled in either way.
        source.CurrentBatchView = window->RB_Part->isChecked();
        source.BatchDate = dateOf(*DM->parts, "ZDATE");
        if (DM->parts->Active() && !DM->parts->IsEmpty())
            source.BatchName = DM->parts->FieldByName(QStringLiteral("NAME"))->AsString();
    } else {
        // Outside the two production pages the date comes from the current order, and no batch
        // name is given.
        source.OrderPartDate = dateOf(*DM->offers, "PartDate");
    }
    return source;
}

} // namespace

QDate GetPartDate()
{
    // The state is read anew on each call, so a date and a name asked for in turn belong together
    // only if page and row did not change in between.
    return BatchDateOf(ShownBatchSource(), QDate::currentDate());
}

QString GetPartName()
{
    return BatchNameOf(ShownBatchSource(), QDate::currentDate());
}
