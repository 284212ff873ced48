/*
 * Runs the order list: it switches tabs, turns the form's settings into query conditions, reopens
 * the orders and derives totals, progress and the load chart from them. PageControl1Changing
 * stores the layout and current order of the tab being left, and PageControl1Change then places
 * the shared grid, loads the settings, opens the list and finds the order again. Refreshing and
 * applying the filter replay this pair, in that order. The GlobalFilter fields carry a condition
 * from the tab change to ShowOffers, and TabCurrentOffer holds remembered orders along with
 * progress state in slots 10 and 11.
 */
#include "offers/ui/view_offers_f.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "data/dm/session_cache.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_tabs.h"
#include "offers/order_period.h"
#include "offers/production_load.h"
#include "offers/view_offers_hooks.h"
#include "offers/ui/load_chart.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QLayout>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTime>
#include <QTimer>

namespace {

// Asks for the state of the keys right now, not at the last event handled, so ApplyFilterAExecute
// can notice that Shift was let go during a long reload.
bool ShiftHeld()
{
    return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// 65000 ms gives 00:01:05. The time of day starts again at zero after 24 hours.
QString Duration(qint64 Msecs)
{
    return QTime(0, 0).addMSecs(int(Msecs)).toString(QStringLiteral("hh:mm:ss"));
}

// Page 3 gives OfferTab_3. Saving and loading build their registry keys from this name, so
// changing it would orphan the settings already stored.
QString TabSettingsName(int Page)
{
    return QStringLiteral("OfferTab_") + QString::number(Page);
}

QString Flag(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

CriterionField CriterionFieldOf(const Field &F)
{
    // Tested before the data type, because a lookup field has a data type too and would otherwise
    // be taken for a plain number or text.
    if (F.Kind() == FieldKind::Lookup)
        return CriterionField::Lookup;
    switch (F.DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return CriterionField::Number;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return CriterionField::DateTime;
    default:
        return CriterionField::Text;
    }
}

// Runs a closing step on the way out of a failure; the failure that is on
// its way is the one the user learns of.
void ReopenQuietly(const std::function<void()> &Step)
{
    // Callers run this inside a catch block and rethrow afterwards. An Exception let out of the
    // step would take the place of the first failure.
    try {
        Step();
    } catch (const Exception &) {
    }
}

} // namespace

// --- the tab change -------------------------------------------------------------------

void TViewOffersF::PageControl1Changing()
{
    // FShownPage is set by PageControl1Change, so it still names the tab being left even if the
    // page control has already moved on. A value out of range means there is no tab to store.
    const int page = FShownPage;
    if (page < 0 || page >= PageCount)
        return;
    if (IsListPage(page) && cxGridOffers->GetDataSet()) {
        LayoutBytes layout;
        cxGridOffers->StoreLayout(layout, LayoutBytes::Key());
        GridLayoutStreams[OfferLayoutStreams::TabStream(page)] = layout.Bytes();
    }
    // Slots 10 and 11 of TabCurrentOffer hold the row count and the progress state, so a page
    // number must not reach them. An empty list leaves the order remembered earlier in place.
    if (DM && DM->offers->Active() && !DM->offers->IsEmpty() && page < 10)
        TabCurrentOffer[size_t(page)] = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    FLeftTab = page;
}

// The steps depend on each other: LoadTabSettings sets the checks and dates that the global filter
// and ListFilter read, so it has to come before both. Totals and the remembered order come last,
// as they need the reopened list.
void TViewOffersF::PageControl1Change()
{
    const int page = ActivePage();
    if (!IsListPage(page)) {
        FShownPage = page;
        HideInfoPanels();
        QWidget *host = page == InfoPage ? static_cast<QWidget *>(ScrollBoxNotice) : TabSheetLog;
        for (QWidget *side : {R1, r5, R7, R8, RV}) {
            side->setParent(host == ScrollBoxNotice ? TabSheetInfo : TabSheetLog);
            // Puts the panel 30 pixels from the right edge and 10 from the top: a panel 200 wide
            // in a host of 800 lands at x 570.
            side->move(host->width() - side->width() - 30, 10);
        }
        // HideInfoPanels has just hidden RV, so it is shown again here. It depends on whether the
        // info tab is offered, on the log page as well.
        RV->setVisible(PageControl1->isTabVisible(InfoPage));
        if (page == InfoPage && DM && DM->Notice->Active()) {
            DM->Notice->Last();
            ShowNotice(true);
        }
        return;
    }
    if (!DM || !BRSRV)
        return;
    FShownPage = page;
    QElapsedTimer total;
    total.start();
    qint64 prepared = 0;
    LockFormControls(this);
    cxGridOffers->setUpdatesEnabled(false);
    // Runs on each way out, also when ShowOffers throws; without it a failed query would leave the
    // form locked and the grid frozen. The tooltip splits the time: 2 s prepared of 5 s in all
    // reads 00:00:02 + 00:00:03 = 00:00:05.
    const auto finish = qScopeGuard([&] {
        UnlockFormControls(this);
        cxGridOffers->setUpdatesEnabled(true);
        setWindowTitle(WindowCaption());
        const qint64 all = total.elapsed();
        ProgressBarOffers->setToolTip(Duration(prepared) + QStringLiteral(" + ") + Duration(all - prepared) +
                                      QStringLiteral(" = ") + Duration(all));
    });

    // The sum in the display currency names its currency.
    const QString sign = OffersHooks().CurrencySign ? OffersHooks().CurrencySign() : QString();
    cxGridOffers->SetColumnCaption(QStringLiteral("ZSUMV"),
                                   cxGridOffers->ColumnCaption(QStringLiteral("ZSUM")) + QStringLiteral(", ") + sign);

    for (DataSet *set : {DM->offers, DM->parts}) {
        if (set->Active())
            set->CheckBrowseMode();
    }
    // The order and the construction are noted before the reload, because reopening the orders
    // loses the place in the list.
    const int rememberedOffer = TabCurrentOffer[size_t(page)];
    int rememberedPosition = 0;
    if (DM->constructions->Active() && !DM->constructions->IsEmpty())
        rememberedPosition = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    PlaceOrderGrid(page);
    LabelGlobalOffersFilter->hide();

    // With common settings checked, the period and checks now on the form carry over to the new
    // tab instead of being replaced by its own.
    if (!FCommonSettingsCBX->isChecked())
        LoadTabSettings(page);
    const bool designLayout = CxGridRestoreParams();
    RefreshClientLists();

    // Cleared even when the global filter is off, so a condition from the tab shown before does
    // not narrow this list.
    GlobalFilterSQL.clear();
    GlobalFilterText.clear();
    GlobalFilterValues.clear();
    if (FGlobalFilterCBX->isChecked()) {
        const OfferCondition global = GlobalFilterCondition(GridFilterItems());
        GlobalFilterSQL = global.Sql;
        GlobalFilterText = global.Text;
        GlobalFilterValues = global.Values;
    }
    prepared = total.elapsed();

    if (page == PrTabPage || page == PartsTabPage) {
        const int level = SyncBatchLevel();
        // The batch list is costly enough to keep: it is loaded again just when it is closed or
        // its level has changed.
        if (!DM->parts->Active() || FBatchListLevel != level)
            LoadBatchList(level);
        // These two tabs fill the list through the calendar handler, where the others call
        // ShowOffers. The condition kept from an earlier visit is dropped first.
        FCalendarCondition.reset();
        MonthCalendar1Click();
    } else {
        ShowOffers(DocKindOfPage(page), rememberedOffer);
    }

    // ApplyRights has to come first: it hides fields, and ProcessShownColumns then hides the grid
    // columns of the hidden fields.
    ApplyRights();
    ProcessShownColumns();
    // The design layout was sized without rows: fit it to the first ones.
    if (designLayout)
        cxGridOffers->SizeVisibleColumnsToContents();

    TimerHideW->start();
    CalcOFParams();
    if (DM->offers->Active()) {
        // An ID of 0 or less means nothing was remembered. In that case, or when the order is no
        // longer in the list, the last order becomes current. The construction is looked for just
        // after its order was found.
        if (rememberedOffer > 0 && DM->offers->Locate(QStringLiteral("ID"), rememberedOffer)) {
            if (rememberedPosition > 0 && DM->constructions->Active())
                DM->constructions->Locate(QStringLiteral("ID"), rememberedPosition);
        } else {
            DM->offers->Last();
        }
    }
}

void TViewOffersF::HideInfoPanels()
{
    TimerHide->stop();
    for (QWidget *side : {R1, r5, R7, R8, RV})
        side->hide();
    ScrollBoxNoticeResize();
}

// There is one order panel for all the list tabs, moved into the layout of the tab to be shown.
// Steps that use the grid on the new tab rely on this having run.
void TViewOffersF::PlaceOrderGrid(int Page)
{
    QWidget *host = PageControl1->widget(Page);
    // PanelParts has to sit directly in a QSplitter, or the cast gives null. The order grid goes
    // into the second pane.
    if (Page == PartsTabPage)
        host = qobject_cast<QSplitter *>(PanelParts->parentWidget())->widget(1);
    if (PanelOffers->parentWidget() != host) {
        host->layout()->addWidget(PanelOffers);
        // Changing a widget's parent hides it, so the panel has to be shown again after the move.
        PanelOffers->show();
    }
    if (Page == PTabPage || Page == OTabPage || Page == POTabPage) {
        host->layout()->addWidget(PanelOP);
        PanelOP->show();
    }
    // The work queue keeps its own bar below the list.
    if (Page == QTabPage)
        QTab->layout()->addWidget(PanelQueue);
}

void TViewOffersF::LoadTabSettings(int Page)
{
    // Setting the controls below can fire their change handlers. While the flag is up,
    // SaveFilterChecks and SavePeriod return at once, so half-loaded values are not written back.
    // The guard lowers it even if loading throws.
    FLoadingSettings = true;
    const auto done = qScopeGuard([this] { FLoadingSettings = false; });
    // Without a stored period the dates already in the two edits stay as they are.
    if (const std::optional<OrderPeriod> period = LoadOrderPeriod(TabSettingsName(Page), QDate::currentDate())) {
        DTOBegin->setDate(period->Begin.date());
        DTOEnd->setDate(period->End.date());
    }
    const QString key = OrderPeriodKey(TabSettingsName(Page));
    // Anything but the text 1 counts as unchecked, which matches what Flag writes.
    const auto checked = [&](const QString &name) {
        return LoadStringFromRegistry(RegistryCurrentUser, key, name) == QLatin1String("1");
    };
    FOwnDocsCBX->setChecked(checked(QStringLiteral("FOwnDocs")));
    FGlobalFilterCBX->setChecked(checked(QStringLiteral("FGlobalFilter")));
    FCommonSettingsCBX->setChecked(checked(QStringLiteral("FCommonSettings")));
    FRBPart->setChecked(checked(QStringLiteral("FRBPart")));
    if (!FRBPart->isChecked())
        FRBDoc->setChecked(true);
}

void TViewOffersF::SaveFilterChecks()
{
    if (FLoadingSettings)
        return;
    // The key follows the active page, so the checks are kept per tab. A failed write is shown to
    // the user and goes no further.
    const QString key = OrderPeriodKey(TabSettingsName(ActivePage()));
    try {
        SaveStringsToRegistry(RegistryCurrentUser, key,
                              {{QStringLiteral("FOwnDocs"), Flag(FOwnDocsCBX->isChecked())},
                               {QStringLiteral("FGlobalFilter"), Flag(FGlobalFilterCBX->isChecked())},
                               {QStringLiteral("FCommonSettings"), Flag(FCommonSettingsCBX->isChecked())},
                               {QStringLiteral("FRBPart"), Flag(FRBPart->isChecked())}});
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TViewOffersF::SavePeriod()
{
    if (FLoadingSettings)
        return;
    try {
        // The period runs from midnight of the first day to the last millisecond of the last, so
        // the whole closing day belongs to it. LoadTabSettings takes just the dates back.
        SaveOrderPeriod(TabSettingsName(ActivePage()),
                        {CustomPeriod, QDateTime(DTOBegin->date(), QTime(0, 0)),
                         QDateTime(DTOEnd->date(), QTime(23, 59, 59, 999))});
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TViewOffersF::ApplyRights()
{
    TXMLItem *rights = DM->Rights.UserRightsDoc().Root();
    cxGridOffers->SetColumnCustomizable(QStringLiteral("CREATORNAME"),
                                        !rights->NamedItem(QStringLiteral("BlockCreator"))->AsBoolean());
    cxGridOffers->SetColumnCustomizable(QStringLiteral("MANAGERNAME"),
                                        !rights->NamedItem(QStringLiteral("BlockManager"))->AsBoolean());
    cxGridOffers->SetColumnCustomizable(QStringLiteral("ClientNameS"), false);
    // Commands that show an order's sums are none of a barred user's.
    for (QAction *command : {ShowPays, AdaptOfferSumA, AllignMarginsToSumA})
        command->setVisible(!DM->PricesHidden());
    // What follows is for users barred from prices; the others keep the price fields and the sum
    // label.
    if (!DM->PricesHidden())
        return;
    if (OffersHooks().HidePriceGroups)
        OffersHooks().HidePriceGroups();
    // Covers RS1 to RS9 and I1 to I9 of the clients, and R1 to R9 and GI1 to GI9 of the orders. A
    // name the data set does not have is passed over.
    for (int i = 1; i <= 9; ++i) {
        const QString n = QString::number(i);
        // Real strings: a deduced pair would keep builders over temporaries.
        const std::pair<DataSet *, QString> hidden[] = {{DM->Clients, QStringLiteral("RS") + n},
                                                        {DM->Clients, QStringLiteral("I") + n},
                                                        {DM->offers, QStringLiteral("R") + n},
                                                        {DM->offers, QStringLiteral("GI") + n}};
        for (const auto &[set, name] : hidden) {
            if (Field *field = set->FindField(name))
                field->SetVisible(false);
        }
    }
    // the sums, payments and discounts of the grid are withheld by the grids'
    // one rule
    Olabel1->hide();
}

void TViewOffersF::ProcessShownColumns()
{
    int shown = 0;
    for (int position = 0; position < cxGridOffers->ColumnCount(); ++position) {
        const Field *field = cxGridOffers->ColumnField(position);
        // A withheld column's field is hidden by the same right; its layout
        // keeps what the user left.
        if (!field->Visible() && !cxGridOffers->ColumnWithheld(field->FieldName()))
            cxGridOffers->SetColumnVisible(field->FieldName(), false);
        if (cxGridOffers->ColumnVisible(field->FieldName()))
            ++shown;
    }
    // Rights and an old layout together can leave no column visible, and the user would face an
    // empty grid; the default columns come back instead.
    if (shown == 0)
        ResetSettings1();
}

void TViewOffersF::RefreshClientLists()
{
    QString clients = QStringLiteral("select * from clients");
    TXMLItem *tabs = DM->Rights.UserRightsDoc().Root()->NamedItem(QStringLiteral("Tabs"));
    for (int t = 0; t <= 4; ++t) {
        // One tab with ViewSelfGroup is enough to narrow the client list for the whole form, and
        // the break keeps the where clause from being added twice. User 7 of group 3 gets clients
        // of group -1, of group 3, or created by 7.
        if (tabs->NamedItem(QStringLiteral("T") + QString::number(t))->NamedItem(QStringLiteral("ViewSelfGroup"))->AsBoolean()) {
            clients += QStringLiteral(" where clients.Group_ID = -1 or clients.Group_ID = ") +
                       QString::number(BRSRV->_UserGroup) + QStringLiteral(" or clients.CreatorID = ") +
                       QString::number(BRSRV->_UserId);
            break;
        }
    }
    // The set is closed just when the query text really changes, so an unchanged list stays open.
    if (DM->Clients->CommandText() != clients) {
        DM->Clients->Close();
        DM->Clients->SetCommandText(clients);
    }
    // A failure in one list skips those after it. It is shown rather than thrown, so the tab
    // change goes on to the orders.
    try {
        DM->RefreshList(*DM->Clients, QStringLiteral("clients"));
        DM->RefreshList(*DM->Directions, QStringLiteral("directions"));
        DM->RefreshList(*DM->Parts_all, QStringLiteral("parts"));
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// Turns the grid's own filter into items for the query. Conditions joined by Or become one item
// holding them as a group, while those joined by And become one item each: A or B gives one item,
// A and B gives two.
QList<OfferFilterItem> TViewOffersF::GridFilterItems() const
{
    QList<OfferFilterItem> items;
    const GridFilter &filter = cxGridOffers->Filter();
    const DataSet *set = cxGridOffers->GetDataSet();
    if (!set || !filter.Active())
        return items;
    QList<OfferFilterCriterion> criteria;
    for (const GridFilter::Condition &condition : filter.Conditions()) {
        const Field *field = set->FindField(condition.FieldName);
        // A condition on a field the data set does not have is dropped, and the rest still apply.
        if (!field)
            continue;
        OfferFilterCriterion criterion;
        criterion.FieldName = field->FieldName();
        criterion.KeyFields = field->KeyFields();
        criterion.Label = field->DisplayLabel();
        criterion.Type = CriterionFieldOf(*field);
        // A pattern without wildcards asks for equality.
        criterion.Equal = !condition.Pattern.contains(QLatin1Char('%')) && !condition.Pattern.contains(QLatin1Char('_'));
        criterion.Value = condition.Pattern;
        criterion.DisplayText = condition.Pattern;
        criteria << criterion;
    }
    if (filter.JoinKind() == GridFilter::Join::Or && criteria.size() > 1) {
        items << OfferFilterItem{{}, criteria};
    } else {
        for (const OfferFilterCriterion &criterion : std::as_const(criteria))
            items << OfferFilterItem{criterion, {}};
    }
    return items;
}

// --- the list ---------------------------------------------------------------------------

OfferListFilter TViewOffersF::ListFilter(int DocKind) const
{
    OfferListFilter filter;
    filter.DocKind = DocKind;
    filter.OwnDocs = FOwnDocsCBX->isChecked();
    // Without BRSRV the user ID is 0.
    filter.UserID = BRSRV ? BRSRV->_UserId : 0;
    filter.ByDocDate = FRBDoc->isChecked();
    filter.ByBatchDate = FRBPart->isChecked();
    filter.Begin = DTOBegin->date();
    filter.End = DTOEnd->date();
    return filter;
}

// i1 is the document kind, used for the condition, the tab number and documents made from now on;
// i2 is the ID of the order to stand on afterwards.
void TViewOffersF::ShowOffers(int i1, int i2)
{
    if (PanelCX3->isHidden()) {
        PanelCX1->show();
        PanelCX3->show();
    }
    DataSet &offers = *DM->offers;
    offers.Close();
    DM->SetOffersTabNo(i1);
    // documents made or loaded now are of the kind shown
    DM->CurrentOfferKind = i1;
    // The data set's own filter is cleared so that it does not hide rows the query condition lets
    // through.
    offers.SetFilter(QString());
    offers.SetFiltered(false);
    const OfferCondition condition =
        ListCondition(ListFilter(i1), {GlobalFilterSQL, GlobalFilterText, GlobalFilterValues});
    // Shared by the normal path and the failure path, so the set closed above is opened again
    // either way. The progress slots are reset before Open, so the rows of the new list are
    // counted from the start.
    const auto reopen = [&] {
        ShowGlobalFilterlabel(GlobalFilterText);
        TabCurrentOffer[10] = -1;
        TabCurrentOffer[11] = 0;
        offers.Open();
        offers.Locate(QStringLiteral("ID"), i2);
    };
    try {
        BRSRV->ReFilterOffersByQuery(condition.Sql, condition.Values);
    } catch (const Exception &) {
        // The list opens and finds its order before the failure goes on.
        ReopenQuietly(reopen);
        // The caller still learns of the failure after the list is back, and the guard in
        // PageControl1Change unlocks the form on the way.
        throw;
    }
    reopen();
}

void TViewOffersF::ShowGlobalFilterlabel(const QString &GF)
{
    LabelGlobalOffersFilter->setText(GF);
    LabelGlobalOffersFilter->setVisible(!GF.isEmpty());
}

QString TViewOffersF::FormatFilterDate(const QDate &Date) const
{
    return ::FormatFilterDate(Date);
}

void TViewOffersF::AfterGetRecordCX()
{
    if (!DM || !DM->offers->Active())
        return;
    const int count = DM->offers->RecordCount();
    // The maximum is renewed just when the count changes, which spares a repaint for each row.
    // repaint draws at once, without waiting for the event loop, which may be held up by the load.
    if (count != ProgressBarOffers->maximum()) {
        ProgressBarOffers->setMaximum(count);
        TabCurrentOffer[10] = count;
        ProgressBarOffers->repaint();
    }
    // ProgressStep, given the state in slot 11, decides whether this row is due a redraw.
    if (count >= 1 && ProgressStep(count, TabCurrentOffer[11], FLoadedRows)) {
        ProgressBarOffers->setValue(FLoadedRows);
        ProgressBarOffers->repaint();
    }
}

void TViewOffersF::CalcOFParams()
{
    const int page = ActivePage();
    if ((page != PrTabPage && page != PartsTabPage) || !DM || !DM->offers->Active())
        return;
    const DataSet &offers = *DM->offers;
    const auto index = [&](const char *name) {
        const Field *field = offers.FindField(QLatin1String(name));
        // A missing field gives -1, and its total then stays 0.
        return field ? field->Index() : -1;
    };
    const int area = index("ZSQR");
    const int pieces = index("ZQTY");
    const int units = index("OE");
    double sums[3] = {0, 0, 0};
    for (int row = 0; row < cxGridOffers->RowCount(); ++row) {
        // The sum runs over the rows of the grid, not the records of the set, so the totals match
        // what the grid lists. RecordOf finds the record behind a row.
        const int record = cxGridOffers->Model()->RecordOf(row);
        int slot = 0;
        // Pieces, area and units fill slots 0, 1 and 2, the order OffersTotalsText is given them
        // in. Null adds nothing: pieces of 2, null and 3 make 5.
        for (int field : {pieces, area, units}) {
            const QVariant value = field >= 0 ? offers.ValueAt(record, field) : QVariant();
            if (!value.isNull())
                sums[slot] += value.toDouble();
            ++slot;
        }
    }
    const QString text = OffersTotalsText(sums[0], sums[1], sums[2]);
    Label8->setText(text);
    Panel30->setText(text);
}

// --- commands of the list ---------------------------------------------------------------------

void TViewOffersF::RefreshAExecute()
{
    // The cached lists are emptied before the tab change is replayed, since that replay asks for
    // the clients, directions and parts again.
    SessionCacheDoc().Root()->NamedItem(QStringLiteral("Lists"))->Clear();
    PageControl1Changing();
    PageControl1Change();
}

void TViewOffersF::ApplyFilterAExecute()
{
    const bool shift = ShiftHeld();
    const auto copyQuery = [&] {
        // Shift must be down both when the command starts and when the reload ends. OffersSQL is
        // read after the reload, so the copied text is the query just built.
        if (!shift || !ShiftHeld() || !BRSRV)
            return;
        QApplication::clipboard()->setText(BRSRV->OffersSQL);
        Log(QStringLiteral("Запрос скопирован в буфер обмена."), 2);
    };
    // The reset has to come before PageControl1Changing, which stores the grid's layout for this
    // tab. Putting the same bytes under all tabs lets CxGridRestoreParams find them ahead of the
    // registry.
    if (shift) {
        ResetSettings1();
        LayoutBytes reset;
        cxGridOffers->StoreLayout(reset, LayoutBytes::Key());
        GridLayoutStreams.SetAllTabs(reset.Bytes());
    }
    try {
        PageControl1Changing();
        PageControl1Change();
    } catch (const Exception &) {
        // The query is copied after a failure too, when its text is of most use, and the failure
        // then goes on.
        ReopenQuietly(copyQuery);
        throw;
    }
    copyQuery();
}

void TViewOffersF::FilterOfferByNoAExecute()
{
    if (!DM || !BRSRV)
        return;
    LockFormControls(this);
    cxGridOffers->setUpdatesEnabled(false);
    // Also covers the return when the user cancels the prompt.
    const auto unlock = qScopeGuard([this] {
        UnlockFormControls(this);
        cxGridOffers->setUpdatesEnabled(true);
    });
    QString text = LastSearchText;
    const QString prompt = TranslateText(QStringLiteral("{Введите номер заказа}"));
    if (!InputQuery(prompt, prompt, text))
        return;
    LastSearchText = text;
    DM->offers->Close();
    // The search takes the place of the global filter, and just its text is kept for the label.
    // The next tab change clears that as well.
    GlobalFilterSQL.clear();
    GlobalFilterValues.clear();
    const auto label = [&](const char *name) {
        const Field *field = DM->offers->FindField(QLatin1String(name));
        return field ? field->DisplayLabel() : QLatin1String(name);
    };
    // This condition is used without ListFilter, so the period and the own-documents check are not
    // part of it.
    const OfferCondition search = SearchCondition(text, label("NoText"), label("ClientName"));
    GlobalFilterText = search.Text;
    ShowGlobalFilterlabel(search.Text);
    const auto reopen = [] {
        DM->offers->SetFiltered(false);
        DM->offers->Open();
    };
    try {
        BRSRV->ReFilterOffersByQuery(search.Sql, search.Values);
    } catch (const Exception &) {
        // The orders were closed above, so they are opened again before the failure goes on.
        ReopenQuietly(reopen);
        throw;
    }
    reopen();
}

void TViewOffersF::CancelSortExecute()
{
    if (DataSet *set = cxGridOffers->GetDataSet())
        set->SetIndexFieldNames(QString());
}

// --- the production load ----------------------------------------------------------------------

void TViewOffersF::ZTabShow()
{
    // Returns while settings are loading and unless the chart's page is the one in view, so the
    // query does not run for a chart nobody sees.
    if (FLoadingSettings || !DM || !BRSRV || PageControl2->currentWidget() != ZTab || ActivePage() != PrTabPage)
        return;
    const QString field = LoadDateField(ComboBoxManFilter->currentIndex());
    const QDate start = RadioButton9->isChecked() ? MonthCalendar1->selectedDate() : QDate::currentDate();
    const int days = SpinEdit1->value();
    // Built on the query of the current list, so the chart follows the filter last applied to the
    // orders.
    const QString sql = ProductionLoadSql(BRSRV->OffersSQL, field, MansComboBox->currentData().toInt(),
                                          ShiftComboBox->currentData().toInt());
    QList<LoadRow> rows;
    try {
        FbStatement query(BRSRV->IBTransactionO());
        query.Prepare(sql);
        for (int i = 0; i < query.ParamCount(); ++i) {
            const QString name = query.ParamName(i);
            // DT1 gets the start and any other parameter the end: with a start of 1 March and 14
            // days these are 1 March and 15 March, both at midnight.
            query.SetParam(i, QDateTime(name == QLatin1String("DT1") ? start : start.addDays(days), QTime(0, 0)));
        }
        query.Execute();
        // The date is column 3 of the query but comes first in LoadRow, so a change to the column
        // order in ProductionLoadSql has to be matched here.
        while (query.Fetch())
            rows << LoadRow{query.Value(3).toDateTime().date(), query.Value(0).toDouble(), query.Value(1).toDouble(),
                            query.Value(2).toDouble()};
        query.Close();
    } catch (const Exception &error) {
        // The chart is still redrawn below with the rows fetched so far, so bars of an earlier
        // query do not stay on screen.
        ShowError(error);
    }
    const LoadMeasure measure = RadioButton6->isChecked()   ? LoadMeasure::Pieces
                                : RadioButton7->isChecked() ? LoadMeasure::Area
                                                            : LoadMeasure::Units;
    ChartMan->SetBars(LoadBars(start, days, measure, rows));
}
