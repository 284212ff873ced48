/*
 * Lets the user keep the remnant stock in a dialog with a stock page and a history page. The
 * chosen workshop and profile are held in the fields ID3 and ID4 of DM->IDTData; the data module's
 * filters read them back through hooks the constructor sets and the destructor clears. Whoever
 * changes the choice in code must then call MansComboBoxCloseUp, or the grids keep showing the old
 * selection. DM has to exist before the window is built, and FormCreate runs last because it fills
 * widgets that the page builders create. Commands run through actions, which report their
 * exceptions in one place.
 */
#include "production/ui/rec_form_f.h"

#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/button_edit_delegate.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "offers/exchange/offers_report_host.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "production/stock_history.h"
#include "production/stock_restore.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so readers must expect null while no
// window exists.
TRecFormF *RecFormF = nullptr;

namespace {

// The lamination types by name, in their order.
QStringList RemnantLaminationNames()
{
    DataSet &laminations = *DM->LamTypes;
    // The list is opened on demand and left open, with its cursor at the end.
    if (!laminations.Active())
        laminations.Open();
    QStringList names;
    for (laminations.First(); !laminations.Eof(); laminations.Next())
        names << laminations.FieldByName(QStringLiteral("NAME"))->AsString();
    return names;
}

// Stored in SideName exactly as written here, without translation. Changing a word would leave the
// rows already stored with the old one.
const QStringList RemnantSideNames
    = {QStringLiteral("внутренняя"), QStringLiteral("наружная"), QStringLiteral("двухсторонняя")};

// The stock's looked-up columns and the fields they are keyed by.
const QString WorkshopName = QStringLiteral("MANNAME");
const QString ProfileName = QStringLiteral("prof");

DataSource *SourceOf(DataSet *Data, QObject *Owner)
{
    // The owner frees the source; the data set itself is only referred to.
    auto *source = new DataSource(Owner);
    source->SetDataSet(Data);
    return source;
}

TvDBGrid *Grid(const char *Name, DataSource *Source, QWidget *Parent)
{
    auto *grid = new TvDBGrid(Parent);
    grid->setObjectName(QLatin1String(Name));
    grid->SetDataSource(Source);
    return grid;
}

// Name is a field name, Caption a UTF-8 literal that ShowColumns puts through TranslateText.
struct GridColumn {
    const char *Name;
    const char *Caption;
};

// Shows only these fields of the grid, in this order, under their captions;
// the fields keep them, so a reopened data set shows the same.
void ShowColumns(DBGrid &Grid, std::initializer_list<GridColumn> Columns)
{
    DataSet &data = *Grid.GetDataSet();
    QStringList shown;
    for (const GridColumn &column : Columns) {
        Field *field = data.FindField(QLatin1String(column.Name));
        // A field can be absent: prof exists only when the catalogue module does. The position
        // comes from the fields shown so far, so a skipped one leaves no gap: if the second of
        // three is missing, the third moves to position 1.
        if (!field)
            continue;
        field->SetDisplayLabel(TranslateText(QString::fromUtf8(column.Caption)));
        Grid.SetColumnCaption(field->FieldName(), field->DisplayLabel());
        Grid.MoveColumn(field->FieldName(), int(shown.size()));
        shown << field->FieldName();
    }
    // Runs over all fields of the data set, so those not named in Columns are hidden.
    for (const auto &field : data.Fields()) {
        field->SetVisible(shown.contains(field->FieldName()));
        Grid.SetColumnVisible(field->FieldName(), field->Visible());
    }
    Grid.SizeVisibleColumnsToContents();
}

// True when the catalogue record has OptRWMans equal to 1. Without an open catalogue the answer is
// false. RestoreStockFromHistory receives this function as its test for a profile.
bool SharedProfile(int ProfileID)
{
    return DMr && DMr->t_parts->Active() &&
           DMr->t_parts->Lookup(QStringLiteral("ID"), ProfileID, QStringLiteral("OptRWMans")).toInt() == 1;
}

} // namespace

TRecFormF::TRecFormF(QWidget *parent)
    : QDialog(parent)
    , FStock(SourceOf(DM->ostprofiles, this))
    , FHistory(SourceOf(DM->OstProfilesHistory, this))
    , FHistoryRows(SourceOf(DM->OstProfilesProfiles, this))
    , FChoice(SourceOf(DM->IDTData, this))
    , FWorkshops(SourceOf(DM->mans, this))
{
    setObjectName(QStringLiteral("RecFormF"));
    setWindowTitle(QStringLiteral("{Управление складом остатков}"));
    resize(980, 620);
    RecFormF = this;
    // The lambdas hold this, and the data module's hooks live longer than the window, so the
    // destructor has to take them back. The stock and history workshop selectors both read ID3:
    // one choice serves both pages.
    DMHooks &hooks = TDM::Hooks();
    hooks.WorkshopSelector = [this] { return Chosen("ID3"); };
    hooks.StockSelector = [this] { return Chosen("ID4"); };
    hooks.HistoryWorkshopSelector = [this] { return Chosen("ID3"); };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(BuildStockPage(), QStringLiteral("{Склад}"));
    PageControl1->addTab(BuildHistoryPage(), QStringLiteral("{История}"));
    auto *close = new QPushButton(QStringLiteral("{Закрыть}"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    ColorMenu = new QMenu(this);
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    CellMenu = new QMenu(this);
    CellMenu->setObjectName(QStringLiteral("CellMenu"));
    // Runs once all widgets and actions have their captions in braces. Captions set later, in
    // FormCreate, pass through TranslateText themselves.
    TranslateForm(this);
    FormCreate();
}

TRecFormF::~TRecFormF()
{
    // Cleared first, while the window is still whole, so no filter can call into a window that is
    // being destroyed.
    DMHooks &hooks = TDM::Hooks();
    hooks.WorkshopSelector = nullptr;
    hooks.StockSelector = nullptr;
    hooks.HistoryWorkshopSelector = nullptr;
    RecFormF = nullptr;
}

QAction *TRecFormF::AddAction(const char *Name, const QString &Caption, void (TRecFormF::*Slot)())
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QLatin1String(Name));
    // Qt does not support exceptions leaving a slot, so errors of the Exception family are shown
    // here. Execute methods can therefore simply throw when started through their action; a direct
    // call from code has no such protection.
    connect(action, &QAction::triggered, this, [this, Slot] {
        try {
            (this->*Slot)();
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
    addAction(action);
    return action;
}

// The button triggers the action instead of calling the method, so a click gets the error handling
// set up in AddAction. Auto-default is off to keep Enter in the dialog from pressing it.
QPushButton *TRecFormF::ActionButton(QAction *Action, QWidget *Parent)
{
    auto *button = new QPushButton(Action->text(), Parent);
    button->setAutoDefault(false);
    button->setObjectName(Action->objectName() + QStringLiteral("Button"));
    connect(button, &QPushButton::clicked, Action, &QAction::trigger);
    return button;
}

// Both workshop boxes are built here and bound to the same field ID3, so they share one choice.
DBLookupComboBox *TRecFormF::WorkshopBox(const char *Name, QWidget *Parent)
{
    auto *box = new DBLookupComboBox(Parent);
    box->setObjectName(QLatin1String(Name));
    box->SetDataSource(FChoice);
    box->SetDataField(QStringLiteral("ID3"));
    box->SetListSource(FWorkshops);
    box->SetKeyField(QStringLiteral("ID"));
    box->SetListField(QStringLiteral("NAME"));
    box->installEventFilter(this);
    // The activated signal comes only from a choice made by the user. Code that changes ID3 has to
    // refresh the filters itself, as eventFilter does.
    connect(box, &QComboBox::activated, this, &TRecFormF::MansComboBoxCloseUp);
    return box;
}

QWidget *TRecFormF::BuildStockPage()
{
    // Created without a parent; the tab widget takes ownership in addTab.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    // The actions come before the layout because ActionButton copies their text and object name.
    AddRecA = AddAction("AddRecA", QStringLiteral("{Добавить}"), &TRecFormF::AddRecAExecute);
    DeleteRecA = AddAction("DeleteRecA", QStringLiteral("{Удалить}"), &TRecFormF::DeleteRecAExecute);
    ExportRecA = AddAction("ExportRecA", QStringLiteral("{Экспорт}"), &TRecFormF::ExportRecAExecute);
    SaveCurrStockA = AddAction("SaveCurrStockA", QStringLiteral("{Сохранить в историю остатков}"),
                               &TRecFormF::SaveCurrStockAExecute);
    SetManA = AddAction("SetManA", QStringLiteral("{Задать цех}"), &TRecFormF::SetManAExecute);
    SetColorA = AddAction("SetColorA", QStringLiteral("{Задать ламинацию}"), &TRecFormF::SetColorAExecute);

    MansComboBox = WorkshopBox("MansComboBox", page);
    Edit8 = new QLineEdit(page);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    // Only displays the name of the profile in ID4. The value changes through CButton or is
    // cleared with Backspace, which the event filter catches.
    Edit8->setReadOnly(true);
    Edit8->installEventFilter(this);
    CButton = new QPushButton(QStringLiteral("..."), page);
    CButton->setObjectName(QStringLiteral("CButton"));
    CButton->setAutoDefault(false);
    CButton->setFixedWidth(CButton->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 2);
    connect(CButton, &QPushButton::clicked, this, &TRecFormF::CButtonClick);
    auto *workshop = new QLabel(QStringLiteral("{Цех}"), page);
    workshop->setBuddy(MansComboBox);
    auto *profile = new QLabel(QStringLiteral("{Профиль}"), page);
    profile->setBuddy(Edit8);

    auto *selectors = new QHBoxLayout;
    selectors->addWidget(workshop);
    selectors->addWidget(MansComboBox, 1);
    selectors->addWidget(profile);
    selectors->addWidget(Edit8, 2);
    selectors->addWidget(CButton);
    selectors->addWidget(ActionButton(AddRecA, page));
    selectors->addWidget(ActionButton(DeleteRecA, page));
    selectors->addWidget(ActionButton(ExportRecA, page));

    VDBGrid1 = Grid("VDBGrid1", FStock, page);
    // SetSelected writes a workshop or lamination to the rows selected here.
    VDBGrid1->SetMultiSelect(true);
    // Key presses arrive at the inner view, not at the grid widget around it, so the filter is
    // installed there and eventFilter compares with View().
    VDBGrid1->View()->installEventFilter(this);
    auto *commands = new QHBoxLayout;
    commands->addWidget(ActionButton(SaveCurrStockA, page));
    commands->addStretch();
    commands->addWidget(ActionButton(SetManA, page));
    commands->addWidget(ActionButton(SetColorA, page));

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(selectors);
    layout->addWidget(VDBGrid1, 1);
    layout->addLayout(commands);
    return page;
}

// The upper grid lists the saved entries and the lower one the rows of an entry. Both are
// read-only: the current entry of the upper grid is what LoadFromHistoryAExecute restores.
QWidget *TRecFormF::BuildHistoryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    LoadFromHistoryA = AddAction("LoadFromHistoryA", QStringLiteral("{Восстановить остатки из истории}"),
                                 &TRecFormF::LoadFromHistoryAExecute);
    HistoryComboBox = WorkshopBox("HistoryComboBox", page);
    auto *workshop = new QLabel(QStringLiteral("{Цех}"), page);
    workshop->setBuddy(HistoryComboBox);
    auto *top = new QHBoxLayout;
    top->addWidget(workshop);
    top->addWidget(HistoryComboBox, 1);
    top->addStretch(1);
    top->addWidget(ActionButton(LoadFromHistoryA, page));
    VDBGrid2 = Grid("VDBGrid2", FHistory, page);
    VDBGrid2->SetReadOnly(true);
    VDBGrid2->NotChangeSort = true;
    VDBGrid3 = Grid("VDBGrid3", FHistoryRows, page);
    VDBGrid3->SetReadOnly(true);
    VDBGrid3->NotChangeSort = true;
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(VDBGrid2, 1);
    layout->addWidget(VDBGrid3, 1);
    return page;
}

void TRecFormF::FormCreate()
{
    try {
        if (OffersReport())
            OffersReport()->UpdateActionByReport(ExportRecA, 12);
    } catch (const Exception &) {
        // Without its template the export keeps its own caption.
    }
    PageControl1->setCurrentIndex(0);
    // The workshops feed the lookup column and the boxes, and the history must be open before its
    // current ID is read below.
    for (DataSet *dataSet : {DM->mans, DM->OstProfilesHistory})
        if (!dataSet->Active())
            dataSet->Open();
    // The rows of the entry the history stands on (none without entries).
    DataSet &history = *DM->OstProfilesHistory;
    DM->Module().SetOstProfilesHistoryFLT(history.IsEmpty() ? 0 : history.FieldByName(QStringLiteral("ID"))->AsInteger());
    // Opened after the entry has been set, so that its first rows already belong to that entry.
    if (!DM->OstProfilesProfiles->Active())
        DM->OstProfilesProfiles->Open();
    // Must come before ShowColumns, which silently skips fields that do not exist yet, and would
    // leave out the workshop and profile columns.
    PrepareStockFields();
    DataSet &stock = *DM->ostprofiles;
    // The data set belongs to the data module and may carry a filter text from elsewhere. Here it
    // is emptied and filtering is switched off; MansComboBoxCloseUp below switches it on again.
    stock.SetFilter(QString());
    stock.SetFiltered(false);
    stock.SetIndexFieldNames(QStringLiteral("ID"));
    ShowColumns(*VDBGrid1, {{"ID", "№"},
                            {"MANNAME", "{Цех}"},
                            {"prof", "{Профиль}"},
                            {"Profile", "{ПО}"},
                            {"ColorName", "{Цвет}"},
                            {"SideName", "{Ламинация}"},
                            {"ZVALUE", "{Длина}"},
                            {"ZQTY", "{К-во}"},
                            {"NoCel", "{Ячейка}"},
                            {"ZREM", "{Примечание}"}});
    ShowColumns(*VDBGrid2, {{"NAME", "{Наименование}"}, {"ZDATE", "{Дата сохранения}"}, {"ZREM", "{Примечание}"}});
    ShowColumns(*VDBGrid3, {{"P_ID", "{Профиль}"},
                            {"ColorName", "{Цвет}"},
                            {"SideName", "{Ламинация}"},
                            {"ZVALUE", "{Длина}"},
                            {"ZQTY", "{К-во}"},
                            {"CelNO", "{Ячейка}"},
                            {"ZREM", "{Примечание}"}});
    AddCellButtons();
    // IDTData can still hold a choice made before this window opened, so the filters and the
    // profile name are brought into line with it.
    MansComboBoxCloseUp();
    ShowProfileName();
}

// Adds lookup fields that show names in place of keys: a row with PID 5 shows Mat_name of the
// catalogue record whose ID is 5. The fields stay in the data set, so the next window finds
// MANNAME and returns at once.
void TRecFormF::PrepareStockFields()
{
    DataSet &stock = *DM->ostprofiles;
    if (stock.FindField(WorkshopName))
        return;
    // Closed first because the fields are added while the data set is being opened again.
    stock.Close();
    OpenWithPersistentFields(stock, [](DataSet &data) {
        auto lookup = [&data](const QString &Name, FieldType Type, DataSet *List, const QString &Result,
                              const QString &Key) {
            // Text fields get a size of 80; the integer one needs none and gets 0.
            auto field = std::make_unique<Field>(Name, Type, Type == FieldType::WideString ? 80 : 0, FieldKind::Lookup);
            field->SetLookup(List, QStringLiteral("ID"), Result, Key);
            data.AddField(std::move(field));
        };
        lookup(WorkshopName, FieldType::WideString, DM->mans, QStringLiteral("NAME"), QStringLiteral("MANID"));
        // Without the catalogue module the stock still opens, just without the profile name and
        // OptRWMans.
        if (DMr) {
            lookup(ProfileName, FieldType::WideString, DMr->t_parts, QStringLiteral("Mat_name"), QStringLiteral("PID"));
            lookup(QStringLiteral("OptRWMans"), FieldType::Integer, DMr->t_parts, QStringLiteral("OptRWMans"),
                   QStringLiteral("PID"));
        }
    });
}

// Gives 0 while IDTData is closed, so the filter hooks can ask at any time. Callers here treat 0
// as nothing chosen.
int TRecFormF::Chosen(const char *FieldName) const
{
    const DataSet &choice = *DM->IDTData;
    return choice.Active() ? choice.FieldByName(QLatin1String(FieldName))->AsInteger() : 0;
}

void TRecFormF::SetChosen(const char *FieldName, int Value)
{
    DataSet &choice = *DM->IDTData;
    // Edit is called only from Browse; a record already being edited just takes the new value.
    // Nothing is posted here, so the record stays in its editing state.
    if (choice.State() == DataSetState::Browse)
        choice.Edit();
    choice.FieldByName(QLatin1String(FieldName))->SetAsInteger(Value);
}

// Has to be called after each change of ID4, as Edit8 is not bound to the field. The text is empty
// when no profile is chosen, the catalogue is not open or the profile is not found in it.
void TRecFormF::ShowProfileName()
{
    const int profile = Chosen("ID4");
    const QVariant name = DMr && profile > 0 && DMr->t_parts->Active()
                              ? DMr->t_parts->Lookup(QStringLiteral("ID"), profile, QStringLiteral("Mat_name"))
                              : QVariant();
    Edit8->setText(profile > 0 && name.isValid() ? name.toString() : QString());
}

// The filters read the choice through hooks, so the data sets do not notice when it changes.
// Switching filtering off and on makes them test their rows again.
void TRecFormF::MansComboBoxCloseUp()
{
    for (DataSet *dataSet : {DM->ostprofiles, DM->OstProfilesHistory}) {
        dataSet->SetFiltered(false);
        dataSet->SetFiltered(true);
    }
}

void TRecFormF::AddRecAExecute()
{
    // A remnant needs a profile, so nothing is added without one. The workshop is optional and
    // MANID is then left unset.
    const int profile = Chosen("ID4");
    if (profile <= 0)
        return;
    DataSet &stock = *DM->ostprofiles;
    stock.Append();
    try {
        stock.FieldByName(QStringLiteral("PID"))->SetAsInteger(profile);
        if (const int workshop = Chosen("ID3"); workshop > 0)
            stock.FieldByName(QStringLiteral("MANID"))->SetAsInteger(workshop);
        stock.Post();
    } catch (...) {
        // Takes the half-filled row away so that the stock does not stay in insert state, then
        // passes the error on to the handler in AddAction.
        stock.Cancel();
        throw;
    }
}

void TRecFormF::DeleteRecAExecute()
{
    DataSet &stock = *DM->ostprofiles;
    if (stock.IsEmpty())
        return;
    if (MessageDlg(TranslateText(QStringLiteral("{Удалить остаток из базы?}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) == mrOk)
        stock.Delete();
}

void TRecFormF::ExportRecAExecute()
{
    // The 12 has to stay the same as the number given to UpdateActionByReport in FormCreate, which
    // sets this action up for that report.
    if (OffersReport())
        OffersReport()->ExecuteStandartReport(12, true);
}

void TRecFormF::SaveCurrStockAExecute()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Сохранить текущие остатки?}")), TMsgDlgType::mtConfirmation,
                   mbYes | mbCancel) != mrYes)
        return;
    QString name = TranslateText(QStringLiteral("{ручное сохранение}"));
    InputQuery(TranslateText(QStringLiteral("{Ввод наименования}")),
               TranslateText(QStringLiteral("{Введите наименование}")), name);
    // The entry is saved for the workshop chosen at this moment; 0 is passed when none is chosen.
    SaveStockToHistory(name, Chosen("ID3"), 0);
    MessageDlg(TranslateText(QStringLiteral("{Операция выполнена}.")), TMsgDlgType::mtInformation, mbOK);
}

void TRecFormF::LoadFromHistoryAExecute()
{
    DataSet &history = *DM->OstProfilesHistory;
    if (history.IsEmpty() ||
        MessageDlg(TranslateText(QStringLiteral("{Восстановить остатки из истории?}")), TMsgDlgType::mtConfirmation,
                   mbYes | mbCancel) != mrYes)
        return;
    // Remembered before the save below, which writes to the history and can move its cursor. The
    // Locate afterwards returns to the entry the user confirmed.
    const int entry = history.FieldByName(QStringLiteral("ID"))->AsInteger();
    SaveCurrStockAExecute();
    history.Locate(QStringLiteral("ID"), entry);
    DataSet &stock = *DM->ostprofiles;
    // A row still being edited is posted first, so that it is not left pending while the restore
    // changes the table underneath.
    if (stock.State() == DataSetState::Edit || stock.State() == DataSetState::Insert)
        stock.Post();
    RestoreStockFromHistory(DM->Module().IBTransactionO(), entry, Chosen("ID3"), SharedProfile);
    // The restore works on the transaction, not through this data set, so the rows have to be read
    // again before they are filtered.
    stock.Refresh();
    MansComboBoxCloseUp();
    MessageDlg(TranslateText(QStringLiteral("{Операция выполнена}.")), TMsgDlgType::mtInformation, mbOK);
}

void TRecFormF::SetSelected(const QString &FieldName, const QString &Value)
{
    // With no selection the current row is used. For an empty stock the list stays empty.
    QList<quint64> rows = VDBGrid1->SelectedRows();
    if (rows.isEmpty() && !DM->ostprofiles->IsEmpty())
        rows << DM->ostprofiles->GetBookmark();
    DM->SetDataSetValue(*DM->ostprofiles, rows, true, Value, FieldName);
}

void TRecFormF::SetManAExecute()
{
    const int workshop = ShowDictFrm(nullptr, DM->mans, false, nullptr, QStringLiteral("mans"), false,
                                     TranslateText(QStringLiteral("{Цех}")));
    // A negative result means nothing was picked. The key is passed as text because SetSelected
    // takes text for every field.
    if (workshop >= 0)
        SetSelected(QStringLiteral("MANID"), QString::number(workshop));
}

void TRecFormF::SetColorAExecute()
{
    // Refilled on each call, so laminations added meanwhile appear. popup returns at once and the
    // value is written later, when an entry is picked; the lambdas therefore hold their own copy
    // of the name.
    ColorMenu->clear();
    for (const QString &name : RemnantLaminationNames())
        ColorMenu->addAction(name, this, [this, name] { SetSelected(QStringLiteral("ColorName"), name); });
    ColorMenu->addSeparator();
    for (const QString &name : RemnantSideNames)
        ColorMenu->addAction(name, this, [this, name] { SetSelected(QStringLiteral("SideName"), name); });
    ColorMenu->popup(QCursor::pos());
}

void TRecFormF::ColorNameButtonClick()
{
    PickCurrentRowValue(QStringLiteral("ColorName"), RemnantLaminationNames());
}

void TRecFormF::SideNameButtonClick()
{
    PickCurrentRowValue(QStringLiteral("SideName"), RemnantSideNames);
}

// Unlike SetColorAExecute, which writes to all selected rows, this changes only the row that is
// current when an entry is picked.
void TRecFormF::PickCurrentRowValue(const QString &FieldName, const QStringList &Values)
{
    CellMenu->clear();
    for (const QString &value : Values) {
        CellMenu->addAction(value, this, [FieldName, value] {
            DataSet &stock = *DM->ostprofiles;
            // Tested when the entry is picked, not when the menu is built, because the menu does
            // not block.
            if (stock.IsEmpty())
                return;
            if (stock.State() == DataSetState::Browse)
                stock.Edit();
            stock.FieldByName(FieldName)->SetAsString(value);
            // Posts at once, together with any other changes pending in the same row.
            stock.Post();
        });
    }
    CellMenu->popup(QCursor::pos());
}

// The colour and side columns carry a "…" button.
void TRecFormF::AddCellButtons()
{
    const struct {
        const char *Field;
        void (TRecFormF::*Click)();
    } buttons[] = {{"ColorName", &TRecFormF::ColorNameButtonClick}, {"SideName", &TRecFormF::SideNameButtonClick}};
    for (const auto &button : buttons) {
        // A negative index means the grid has no such column, and the button is left out.
        const int column = VDBGrid1->Model()->ColumnOf(QLatin1String(button.Field));
        if (column < 0)
            continue;
        // Copied because the table of buttons is local and gone by the time a button is clicked.
        const auto click = button.Click;
        // Qt views do not take ownership of a delegate, so the grid is handed to it as parent.
        VDBGrid1->View()->setItemDelegateForColumn(
            column, new ButtonEditDelegate([this, click] { (this->*click)(); }, VDBGrid1));
    }
}

void TRecFormF::CButtonClick()
{
    if (!DMr)
        return;
    const int profile = ShowDictFrm(nullptr, DMr->t_parts, false, nullptr, QStringLiteral("t_parts"), false,
                                    TranslateText(QStringLiteral("{Профиль}")));
    // A negative result means the dictionary was closed without a choice, and the old profile
    // stays.
    if (profile < 0)
        return;
    // The order matters: the name and the filters both read the value stored here.
    SetChosen("ID4", profile);
    ShowProfileName();
    MansComboBoxCloseUp();
}

// A lookup column has no value of its own, so Delete clears the key behind it: on prof it empties
// PID, and the name goes with it. Other columns are left alone. The row is not posted here; that
// happens later, at the latest in closeEvent.
void TRecFormF::VDBGrid1KeyDown(QKeyEvent *Event)
{
    const Field *focused = VDBGrid1->FocusedField();
    if (!focused || focused->Kind() != FieldKind::Lookup || DM->ostprofiles->IsEmpty())
        return;
    DataSet &stock = *DM->ostprofiles;
    if (stock.State() == DataSetState::Browse)
        stock.Edit();
    stock.FieldByName(focused->KeyFields())->Clear();
    Event->accept();
}

bool TRecFormF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Delete in the grid ends here even when VDBGrid1KeyDown changes nothing, so the view never
    // handles it.
    if (watched == VDBGrid1->View() && key->key() == Qt::Key_Delete) {
        VDBGrid1KeyDown(key);
        return true;
    }
    const Field *focused = watched == VDBGrid1->View() ? VDBGrid1->FocusedField() : nullptr;
    // Ctrl+Enter is the keyboard's way to the cell buttons. In other columns the key goes on to
    // the default handling.
    if (focused && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && key->modifiers().testFlag(Qt::ControlModifier)) {
        if (focused->FieldName().compare(QLatin1String("ColorName"), Qt::CaseInsensitive) == 0) {
            ColorNameButtonClick();
            return true;
        }
        if (focused->FieldName().compare(QLatin1String("SideName"), Qt::CaseInsensitive) == 0) {
            SideNameButtonClick();
            return true;
        }
    }
    if (key->key() != Qt::Key_Backspace)
        return QDialog::eventFilter(watched, event);
    // Backspace in a box or in Edit8 means no restriction: the choice becomes 0 and the filters
    // run again. Elsewhere, as in the grid, the key passes through.
    if (watched == MansComboBox || watched == HistoryComboBox) {
        SetChosen("ID3", 0);
    } else if (watched == Edit8) {
        SetChosen("ID4", 0);
        ShowProfileName();
    } else {
        return QDialog::eventFilter(watched, event);
    }
    MansComboBoxCloseUp();
    return true;
}

void TRecFormF::closeEvent(QCloseEvent *event)
{
    DataSet &stock = *DM->ostprofiles;
    try {
        // An unfinished row would otherwise stay in edit state in the data module's data set,
        // which outlives the window. An error is shown here because it must not leave a Qt event
        // handler.
        if (stock.State() == DataSetState::Edit || stock.State() == DataSetState::Insert)
            stock.Post();
    } catch (const Exception &error) {
        ShowError(error);
    }
    QDialog::closeEvent(event);
}

void ShowRemnantStockWindow()
{
    TRecFormF window;
    window.exec();
}
