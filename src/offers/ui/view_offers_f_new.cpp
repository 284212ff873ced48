/*
 * Creates and connects the commands for new orders and batches, document moves, client, address
 * and payment cells, glazing bar changes and bulk deletion. SetupNewDocumentCommands ties actions
 * to the Execute methods, which mostly ask the user first and then leave the data work to helpers
 * such as NewDocuments and DocumentMoves. The methods work on the current or selected rows of the
 * shared datasets in DM, so the row a dataset stands on is part of their input. Lists and panels
 * owned by other modules are reached through OffersHooks, where an unset hook means no panel or
 * default values.
 */
#include "offers/ui/view_offers_f.h"

#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/settings/access_passwords.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "offers/cut_jobs.h"
#include "offers/document_moves.h"
#include "offers/message_list.h"
#include "offers/new_documents.h"
#include "offers/order_clients.h"
#include "offers/ready_date.h"
#include "offers/ui/command_action.h"
#include "offers/ui/cuts_panel.h"
#include "offers/view_offers_hooks.h"
#include "offers/ui/gmap_f.h"
#include "offers/ui/move_offers_f.h"
#include "offers/ui/payments_dictionary.h"
#include "offers/ui/view_offers_messages.h"
#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_cell_button.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QUrl>

// New orders and batches, document moves, clients, managers, payments and
// the dictionaries of the window.

namespace {

// Operation numbers handed to CheckAccessPassword, so that showing payments and deleting orders
// are checked apart from each other.
constexpr int PaysPasswordOperation = 2;
constexpr int DeleteOrdersPasswordOperation = 5;


QString Text(const char *Source)
{
    return TranslateText(QString::fromUtf8(Source));
}

void LogDone(ViewOffersMessages &Messages)
{
    Messages.Log(Text("{Операция выполнена}."), MessageList::Information);
}

// Forwards mouse presses on the side panels' link images.
class LinkImageFilter : public QObject {
public:
    // The window is both parent and target, so the filter lives as long as the window it refers to
    // and needs no other owner.
    explicit LinkImageFilter(TViewOffersF &Window)
        : QObject(&Window)
        , FWindow(Window)
    {
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The press is forwarded but not consumed: the base class result is returned, so the image
        // still gets its own event. The casts hold because the filter is installed on QLabel
        // objects and the event type has just been tested.
        if (Event->type() == QEvent::MouseButtonPress)
            FWindow.ImageRMouseDown(static_cast<QWidget *>(Watched), static_cast<QMouseEvent *>(Event)->button());
        return QObject::eventFilter(Watched, Event);
    }

private:
    TViewOffersF &FWindow;
};

} // namespace

// Has to run after SetupStatusCommands, which creates the NewPartA connected here. MoveToOffersA,
// SetManA and ChRedyDateA must exist by then as well, since they are used without being created.
void TViewOffersF::SetupNewDocumentCommands()
{
    NewOfferA = MakeAction(QStringLiteral("NewOfferA"), QStringLiteral("{Новый} (N)"));
    NewOfferA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MoveToOffersA->setText(QStringLiteral("{Перенести документы}"));
    MoveFromPartA = MakeAction(QStringLiteral("MoveFromPartA"), QStringLiteral("{Удалить заказы из партии}"));
    ManagersA = MakeAction(QStringLiteral("ManagersA"), QStringLiteral("{Менеджеры}"));
    MansA = MakeAction(QStringLiteral("MansA"), QStringLiteral("{Цеха}"));
    MeasuresA = MakeAction(QStringLiteral("MeasuresA"), QStringLiteral("{Замерщики}"));
    ShiftA = MakeAction(QStringLiteral("ShiftA"), QStringLiteral("{Смены}"));
    CurrencyA = MakeAction(QStringLiteral("CurrencyA"), QStringLiteral("{Валюты}"));
    CutsA = MakeAction(QStringLiteral("CutsA"), QStringLiteral("{Оптимизации}"));
    SetManA->setText(QStringLiteral("{Задать цех}"));
    SetManA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ShowPays = MakeAction(QStringLiteral("ShowPays"), QStringLiteral("{Оплаты}"));
    ChInnersA = MakeAction(QStringLiteral("ChInnersA"), QStringLiteral("{Изменить шпроссы}"));
    DeleSelctOA = MakeAction(QStringLiteral("DeleSelctOA"), QStringLiteral("{Удалить выделенные заказы}"));
    ShowHideIDA = MakeAction(QStringLiteral("ShowHideIDA"), QStringLiteral("{Показать/спрятать ID}"));
    CellButtonA = MakeAction(QStringLiteral("CellButtonA"), QStringLiteral("{Выбрать значение ячейки}"));
    CellButtonA->setShortcut(QKeySequence(Qt::Key_F2));
    // Limits F2 to the grid and its children, which is why the action is also added to the grid
    // below.
    CellButtonA->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    cxGridOffers->addAction(CellButtonA);

    // On an empty menu value(0) gives null, and insertAction then appends, so the new order
    // command comes first either way.
    S[0]->insertAction(S[0]->actions().value(0), NewOfferA);
    S[0]->addActions({DeleSelctOA});
    S[1]->addActions({ManagersA, MansA, MeasuresA, ShiftA, CurrencyA, CutsA});
    S[2]->addActions({MoveFromPartA, ChInnersA, ShowPays, ShowHideIDA});

    ConnectCommand(NewOfferA, this, [this] { NewOfferAExecute(true); });
    ConnectCommand(NewPartA, this, [this] { NewPartAExecute(); });
    ConnectCommand(MoveToOffersA, this, [this] { MoveToOffersAExecute(); });
    ConnectCommand(MoveFromPartA, this, [this] { MoveFromPartAExecute(); });
    ConnectCommand(SetManA, this, [this] { SetManAExecute(); });
    ConnectCommand(ChRedyDateA, this, [this] { ChRedyDateAExecute(); });
    ConnectCommand(ShowPays, this, [this] { ShowPaysExecute(); });
    ConnectCommand(ChInnersA, this, [this] { ChInnersAExecute(); });
    ConnectCommand(DeleSelctOA, this, [this] { DeleSelctOAExecute(); });
    ConnectCommand(ShowHideIDA, this, [this] { ShowHideIDAExecute(); });
    // One action serves three columns and chooses by the focused field, ignoring case. With no
    // focused field the name is empty, matches none of the three, and nothing opens.
    ConnectCommand(CellButtonA, this, [this] {
        const Field *focused = cxGridOffers->FocusedField();
        const QString name = focused ? focused->FieldName() : QString();
        if (name.compare(QLatin1String("ClientName"), Qt::CaseInsensitive) == 0)
            cxGridOffersDBTableViewOffersClientNamePropertiesButtonClick();
        else if (name.compare(QLatin1String("CUSTOMERADDR"), Qt::CaseInsensitive) == 0)
            cxGridOffersDBTableViewOffersCUSTOMERADDRPropertiesButtonClick();
        else if (name.compare(QLatin1String("Pays_Sum"), Qt::CaseInsensitive) == 0)
            cxGridOffersDBTableViewOffersPays_SumPropertiesButtonClick();
    });
    // the cells whose picker F2 opens show it as a button too
    for (const char *field : {"ClientName", "CUSTOMERADDR", "Pays_Sum"})
        new GridCellButton(*cxGridOffers, QLatin1String(field), [this, field] {
            // The focus must move before the trigger, because the action's handler decides by the
            // focused column. Otherwise a click in one column could open the picker of another.
            cxGridOffers->SetFocusedField(QLatin1String(field));
            CellButtonA->trigger();
        });
    connect(CheckBox1, &QCheckBox::clicked, this, &TViewOffersF::CheckBox1Click);
    if (DM) {
        // The values are copied into the handler since the loop's bindings are gone by the time of
        // the click. The caption is read at the click, so a text changed after setup is the one
        // shown.
        for (auto [action, set, table] : {std::tuple{ManagersA, DM->managers, "managers"},
                                          std::tuple{MansA, DM->mans, "mans"},
                                          std::tuple{MeasuresA, DM->measures, "measures"},
                                          std::tuple{ShiftA, DM->shift, "shift"},
                                          std::tuple{CurrencyA, DM->PCurrency, "pcurrency"}})
            connect(action, &QAction::triggered, this, [action = action, set = set, table = table] {
                ShowDictFrm(nullptr, set, true, nullptr, QLatin1String(table), true, action->text());
            });
        ConnectCommand(CutsA, this, [this] {
            // The lock lasts until the handler returns, so it covers the reopening and the
            // dictionary call alike, also when one of them throws.
            const ControlsLock lock(*FMessages);
            DM->ReopenDS(*DM->CUTS);
            LabelCutJobColumns(*DM->CUTS);
            QWidget *panel = OffersHooks().CutsPanel ? OffersHooks().CutsPanel() : nullptr;
            // qobject_cast yields null for a missing panel as well as for one of another class, so
            // the report menu is cleared just where there is one.
            if (auto *cuts = qobject_cast<CutJobsPanel *>(panel))
                cuts->PopupMenuReports->clear();
            ShowDictFrm(nullptr, DM->CUTS, false, panel, QStringLiteral("cuts"), false, CutsA->text());
        });
    }
    // The tooltip doubles as the link address, so images whose tooltip does not begin with http
    // get no filter and ignore clicks.
    auto *links = new LinkImageFilter(*this);
    for (QWidget *panel : {R1, r5, R7, R8, RV})
        for (QLabel *image : panel->findChildren<QLabel *>())
            if (image->toolTip().startsWith(QLatin1String("http")))
                image->installEventFilter(links);
}

// Returns the ID that NewOffer gives back, or 0 without DM. The session carries the window's part
// of the job as callbacks: the client picker and the adding of positions.
int TViewOffersF::NewOfferAExecute(bool FromUser)
{
    if (!DM)
        return 0;
    NewDocuments::Session session;
    // Without the hook the session keeps the margins it was constructed with.
    if (const auto &margins = OffersHooks().DefaultGroupMargins)
        session.DefaultMargins = margins();
    session.PickClient = [] {
        QWidget *panel = OffersHooks().ClientsPanel ? OffersHooks().ClientsPanel() : nullptr;
        return ShowDictFrm(nullptr, DM->Clients, false, panel, QStringLiteral("clients"), false,
                           TranslateText(QStringLiteral("{Заказчики}")));
    };
    session.AddPositions = [this] { AddToOfferA->trigger(); };
    const int id = NewDocuments(*DM, std::move(session)).NewOffer(FromUser);
    // The selection changes only if the new ID is found in the order list; otherwise the user's
    // earlier selection stays.
    if (DM->offers->Locate(QStringLiteral("ID"), id))
        SelectOnlyCurrentOffer();
    return id;
}

// The batch list is brought to the shown level before the name is asked for, so cancelling the
// question can still leave a freshly loaded list.
void TViewOffersF::NewPartAExecute()
{
    if (!DM)
        return;
    // the batch joins the list of the level the box shows
    if (const int level = SyncBatchLevel(); FBatchListLevel != level || !DM->parts->Active())
        LoadBatchList(level);
    QString name;
    if (!InputQuery(Text("{Новая партия}"), Text("{Наименование партии}"), name))
        return;
    NewDocuments(*DM, {}).NewPart(name.trimmed());
    // The old selection is dropped first, so that the row parts stands on after NewPart ends up as
    // the one selected.
    cxGridParts->ClearSelectedRows();
    cxGridParts->SelectBookmark(DM->parts->GetBookmark(), true);
}

void TViewOffersF::MoveToOffersAExecute()
{
    if (!DM || !DM->offers->Active() || DM->offers->IsEmpty())
        return;
    // The kind comes from the current order alone, even when several orders are selected.
    const int kind = DM->offers->FieldByName(QStringLiteral("ZType"))->AsInteger();
    TMoveOffersF dialog(kind, DM->Rights.UserRightsDoc().Root(),
                        DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ClientID"))->Text(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DocumentMoves moves(*DM, *FMessages);
    // The question appears only if AsksForNewNumbers says so; otherwise && stops early and
    // newNumbers is false, with no dialog shown.
    const bool newNumbers =
        moves.AsksForNewNumbers() && MessageDlg(Text("{Задать новые номера для документов?}"),
                                                TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
    // A negative kind means that no target was chosen, and nothing is moved.
    if (dialog.ChosenKind() >= 0)
        moves.MoveSelected(dialog.ChosenKind(), newNumbers);
}

void TViewOffersF::MoveFromPartAExecute()
{
    if (MessageDlg(Text("{Подтвердите удаление заказов из партии}."), TMsgDlgType::mtWarning, mbOK | mbCancel) != mrOk)
        return;
    // Batch ID 0 stands for no batch: the same routine that puts orders into a batch takes them
    // out.
    UpdatePartsInSelected(0);
}

void TViewOffersF::SetManAExecute()
{
    if (DM)
        DM->SetOfferDictValue(*DM->mans, QStringLiteral("ManID"));
}

void TViewOffersF::cxGridOffersDBTableViewOffersClientNamePropertiesButtonClick()
{
    DataSet &offers = *DM->offers;
    DataSet &clients = *DM->Clients;
    // Puts the dictionary on the order's present client, so the list opens there.
    clients.Locate(QStringLiteral("ID"), offers.FieldByName(QStringLiteral("ClientID"))->AsInteger());
    QWidget *panel = OffersHooks().ClientsPanel ? OffersHooks().ClientsPanel() : nullptr;
    const int id = ShowDictFrm(nullptr, &clients, false, panel, QStringLiteral("clients"), false,
                               TranslateText(QStringLiteral("{Заказчики}")));
    // Zero or a negative result means no client was picked; leaving here keeps the order out of
    // edit mode.
    if (id <= 0)
        return;
    LocateCurrentClient(*DM, id);
    offers.Edit();
    // A failure after Edit would leave the order in edit mode, so the change is cancelled before
    // the error goes on to the caller.
    try {
        offers.FieldByName(QStringLiteral("ClientID"))->SetAsInteger(id);
        SetClientData(*DM);
        const TDM::NumberingSettings &numbering = DM->Numbering();
        // A new number is offered only where numbering depends on the client. It is drawn after
        // ClientID is set and before Post, so client and number are saved together.
        if ((numbering.PerClient || numbering.PerClientAndFtpID) &&
            MessageDlg(Text("{Задать новый номер заказа?}"), TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes)
            DM->GetNewOfNo();
        offers.Post();
    } catch (...) {
        offers.Cancel();
        throw;
    }
}

void TViewOffersF::cxGridOffersDBTableViewOffersCUSTOMERADDRPropertiesButtonClick()
{
    const ControlsLock lock(*FMessages);
    // the grid is read-only here: the address is kept at once
    if (ChooseOrderAddress(*DM->offers, this))
        DM->offers->Post();
}

void TViewOffersF::cxGridOffersDBTableViewOffersPays_SumPropertiesButtonClick()
{
    // The callback lets the payments dictionary refresh the window through the same command the
    // user has.
    PaymentsDictionary(*DM, [this] { RefreshA->trigger(); }).Show();
}

void TViewOffersF::ShowPaysExecute()
{
    // The payments are sums, which a user barred from prices does not see.
    if (DM && DM->PricesHidden())
        throw Exception(QStringLiteral("{Доступ закрыт}!"));
    // The password is asked for on hiding the columns too, as the call does not look at their
    // present state.
    if (!CheckAccessPassword(PaysPasswordOperation, QString(), QString()))
        return;
    // Each column is flipped by itself: with PAY1 shown and the other two hidden, the result is
    // PAY1 hidden and the others shown.
    for (const QString &column : {QStringLiteral("PAY1"), QStringLiteral("PAY2"), QStringLiteral("PAY3")})
        cxGridOffers->SetColumnVisible(column, !cxGridOffers->ColumnVisible(column));
}

void TViewOffersF::ChRedyDateAExecute()
{
    if (DM)
        ChangeReadyDate(*DM);
}

void TViewOffersF::ChInnersAExecute()
{
    if (!DM)
        return;
    // A negative result ends the command before the recalculation session is touched. Otherwise
    // the new bar's name is read from the row the dictionary was left on.
    if (ShowDictionary(nullptr, DM->t_inners, nullptr) < 0)
        return;
    RecalcSession &recalc = Recalc();
    recalc.NewGlazingBarName = DM->t_inners->FieldByName(QStringLiteral("NAME"))->AsString();
    recalc.ChangeGlazingBarMode = true;
    // The mode is a flag on the shared session. The guard clears it even if the recalculation
    // throws, since a flag left on would carry over into later recalculations.
    const auto off = qScopeGuard([&recalc] { recalc.ChangeGlazingBarMode = false; });
    RecalcSelOffers(Text("{изменение шпроссов}"), false, false);
    LogDone(*FMessages);
}

void TViewOffersF::DeleSelctOAExecute()
{
    // The confirmation comes first, so a user who cancels is not asked for a password.
    if (MessageDlg(Text("{Удалить выделенные заказы}?"), TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes ||
        !CheckAccessPassword(DeleteOrdersPasswordOperation, QString(), QString()))
        return;
    DM->CollectSelectedOfferIds();
    // The copy fixes the number of passes before the first deletion, whatever happens to the list
    // in DM meanwhile.
    const QStringList selected = DM->SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        DM->LocateSelectedOffer(i);
        DeleteAExecute(false);
    }
    LogDone(*FMessages);
}

void TViewOffersF::ShowHideIDAExecute()
{
    cxGridOffers->SetColumnVisible(QStringLiteral("ID"), !cxGridOffers->ColumnVisible(QStringLiteral("ID")));
}

void TViewOffersF::CheckBox1Click()
{
    // Kept in the shared calculation state, so the choice reaches beyond this window's own code.
    Calc().ShowCalcWarnings = CheckBox1->isChecked();
}

void TViewOffersF::ImageRMouseDown(QWidget *Image, Qt::MouseButton Button)
{
    // The left button opens the address held in the tooltip and the right one hides the panels;
    // other buttons do nothing.
    if (Button == Qt::LeftButton)
        QDesktopServices::openUrl(QUrl(Image->toolTip()));
    else if (Button == Qt::RightButton)
        HideInfoPanels();
}
