/*
 * Shows a modal dictionary window with a folder tree beside a list of items, where the user picks
 * a record or adds, renames, moves and deletes entries. ShowDictFrm builds the window on the
 * caller's data sets and returns the chosen ID. On first show the items' filter state is saved and
 * replaced; from then on the current folder sets the filter expression and the search line works
 * through the record callback. The destructor puts the items' filter and a borrowed control back.
 * Number reservation and export come in through process-wide hooks, which have to be set before
 * they are needed.
 */
#include "foundation/ui/dict_u.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/field_type.h"
#include "platform/dataset/field_value.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/dialog_buttons.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>

namespace {

// Captions of the columns the lists share, for fields without a label of
// their own: a grid shows words, not column names.
const std::pair<const char *, const char *> ListColumnCaptions[] = {
    {"ID", "№"},
    {"PID", "{Папка}"},
    {"NAME", "{Наименование}"},
    {"CODE", "{Код}"},
    {"DSC", "{Описание}"},
    {"REMARK", "{Примечание}"},
    {"ZREM", "{Примечание}"},
    {"REGION_ID", "{Регион}"},
    {"MODELNAME", "{Модель}"},
    {"FID", "{Изделие}"},
    {"W", "{Ширина}"},
    {"H", "{Высота}"},
    {"L", "{Длина}"},
    {"Q", "{Количество}"},
    {"QP", "{Заполнений}"},
    {"QPO", "{Открывающихся створок}"},
    {"DELTA", "{Допуск}"},
};

// Only fields whose label still equals their name get a caption, so a label set by the caller
// wins. Names are compared without case: a field called Name matches NAME and gets its translated
// caption.
void CaptionListColumns(DBGrid &Grid, const DataSet &Items)
{
    for (const auto &field : Items.Fields()) {
        if (field->DisplayLabel() != field->FieldName())
            continue;
        for (const auto &[name, caption] : ListColumnCaptions)
            if (field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                Grid.SetColumnCaption(field->FieldName(), TranslateText(QString::fromUtf8(caption)));
    }
}

DictReserveIdHook &ReserveIdSlot()
{
    // A local static is built on first use, so the hook can be set at any moment of start-up.
    // Until then it is empty, and ReserveId throws.
    static DictReserveIdHook hook;
    return hook;
}

DictExportHook &ExportSlot()
{
    static DictExportHook hook;
    return hook;
}

QAction *NewAction(QObject *owner, const char *name, const char *caption)
{
    // The owner is also the parent and deletes the action.
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// --- the name dialog ----------------------------------------------------------------

int &DictNameKind()
{
    // The kind lives for the whole run and passes between the name dialog and its callers in both
    // directions: it selects the button at the start and takes the user's choice at the end. It
    // starts as 2, the client button.
    static int kind = 2;
    return kind;
}

TQueryStringFrm::TQueryStringFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QueryStringFrm"));
    promptLabel = new QLabel(this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    promptLabel->setBuddy(EditText);
    dp = new QWidget(this);
    dp->setObjectName(QStringLiteral("dp"));
    auto *kinds = new QHBoxLayout(dp);
    kinds->setContentsMargins(0, 0, 0, 0);
    auto radio = [&](const char *name, const char *caption) {
        auto *button = new QRadioButton(QString::fromUtf8(caption), dp);
        button->setObjectName(QString::fromLatin1(name));
        kinds->addWidget(button);
        return button;
    };
    RBStore = radio("RBStore", "{Склад}");
    RBClient = radio("RBClient", "{Клиент}");
    RBManager = radio("RBManager", "{Менеджер}");
    RBOffice = radio("RBOffice", "{Офис}");
    const DialogButtons buttons = AddDialogButtons(this, QStringLiteral("{Отмена}"));
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel);
    layout->addWidget(EditText);
    layout->addWidget(dp);
    layout->addLayout(buttons.Row);
    setMinimumWidth(340);
    TranslateForm(this);
}

// Asks for a name and, on request, a kind. Text is both the initial value and the result. It and
// DictNameKind are written back even after a cancel, so a caller must check the returned flag
// before using either.
bool InputDictName(const QString &Caption, const QString &Prompt, QString &Text, bool ShowKinds,
                   const DataSet *Names)
{
    TQueryStringFrm form(QApplication::activeWindow());
    form.setWindowTitle(TranslateText(Caption));
    form.promptLabel->setText(TranslateText(Prompt));
    // The edit stops where the name would be cut.
    if (const Field *name = Names ? Names->FindField(QStringLiteral("NAME")) : nullptr; name && name->Size() > 0)
        form.EditText->setMaxLength(name->Size());
    // Set after the maximum length, so an initial text that is too long is cut here as well.
    form.EditText->setText(Text);
    form.EditText->selectAll();
    form.dp->setVisible(ShowKinds);
    // The numbers are the stored kind values, not positions: 3 has no button, and the order
    // differs from the one on screen.
    const struct {
        QRadioButton *Button;
        int Kind;
    } kinds[] = {{form.RBStore, 0}, {form.RBManager, 1}, {form.RBClient, 2}, {form.RBOffice, 4}};
    // Checked first as the fallback: a kind without a button, such as 3, leaves the client button
    // on and comes back as 2.
    form.RBClient->setChecked(true);
    for (const auto &kind : kinds)
        if (kind.Kind == DictNameKind())
            kind.Button->setChecked(true);
    const bool confirmed = form.exec() == QDialog::Accepted;
    Text = form.EditText->text();
    for (const auto &kind : kinds)
        if (kind.Button->isChecked())
            DictNameKind() = kind.Kind;
    // An empty name counts as a cancel, even after OK.
    return confirmed && !Text.isEmpty();
}

// --- hooks ---------------------------------------------------------------------------

void SetDictReserveId(DictReserveIdHook hook)
{
    ReserveIdSlot() = std::move(hook);
}

void SetDictExport(DictExportHook hook)
{
    // Has to be set before a window is built: the constructor reads the slot once to decide
    // whether the export button shows.
    ExportSlot() = std::move(hook);
}

QString DictTagTable(int Tag)
{
    // Tags count from 1: tag 1 gives GOODS and tag 5 gives CUSTOMERS. Any tag outside 1 to 7 gives
    // an empty name.
    static const char *const tables[] = {"GOODS", "GOODCAT", "INOUT", "INVOICES", "CUSTOMERS", "CUSCAT", "CLIENTS"};
    return Tag >= 1 && Tag <= 7 ? QString::fromLatin1(tables[Tag - 1]) : QString();
}

// --- the window ----------------------------------------------------------------------

TDictFrm::TDictFrm(DataSet *Folders, DataSet *Items, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DictFrm"));
    setWindowTitle(QStringLiteral("{Справочник}"));
    resize(720, 480);
    // The two data sources are the only link to the caller's data sets. Either set may be null,
    // and Folders() and Items() then report it as absent.
    MS = new DataSource(this);
    MS->setObjectName(QStringLiteral("MS"));
    MS->SetDataSet(Folders);
    DS = new DataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    DS->SetDataSet(Items);

    AddCustomer = NewAction(this, "AddCustomer", "{Добавить}");
    DelCustomer = NewAction(this, "DelCustomer", "{Удалить}");
    Move = NewAction(this, "Move", "{Переместить}");
    RenCust = NewAction(this, "RenCust", "{Переименовать}");
    SelectAll = NewAction(this, "SelectAll", "{Выделить все}");
    Print = NewAction(this, "Print", "{Экспорт}");
    HideFolders = NewAction(this, "HideFolders", "{Скрыть Папки}");
    CrtFolder = NewAction(this, "CrtFolder", "{Создать папку}");
    CrtSubFolder = NewAction(this, "CrtSubFolder", "{Создать подпапку}");
    DelFolder = NewAction(this, "DelFolder", "{Удалить папку}");
    AddCustomer->setShortcut(QKeySequence(Qt::Key_Insert));
    DelCustomer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    RenCust->setShortcut(QKeySequence(Qt::Key_F2));
    SelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(AddCustomer, &QAction::triggered, this, &TDictFrm::AddCustomerExecute);
    connect(DelCustomer, &QAction::triggered, this, &TDictFrm::DelCustomerExecute);
    connect(Move, &QAction::triggered, this, &TDictFrm::MoveExecute);
    connect(RenCust, &QAction::triggered, this, &TDictFrm::RenCustExecute);
    connect(SelectAll, &QAction::triggered, this, &TDictFrm::SelectAllExecute);
    connect(Print, &QAction::triggered, this, &TDictFrm::PrintExecute);
    connect(HideFolders, &QAction::triggered, this, &TDictFrm::HideFoldersExecute);
    connect(CrtFolder, &QAction::triggered, this, &TDictFrm::CrtFolderExecute);
    connect(CrtSubFolder, &QAction::triggered, this, &TDictFrm::CrtSubFolderExecute);
    connect(DelFolder, &QAction::triggered, this, &TDictFrm::DelFolderExecute);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({AddCustomer, DelCustomer, Move, RenCust, Print, HideFolders});
    Print->setVisible(bool(ExportSlot()));

    DBTree = new TBvoDBTreeView(this);
    DBTree->setObjectName(QStringLiteral("DBTree"));
    DBTree->SetMasterTreeKeyField(QStringLiteral("ID"));
    DBTree->SetMasterChildField(QStringLiteral("PID"));
    DBTree->SetMasterDisplayField(QStringLiteral("NAME"));
    // The root value matches the 0 that CurrentFolderId returns when there is no folder, so
    // top-level folders carry PID 0.
    DBTree->SetRootValue(QStringLiteral("0"));
    DBTree->SetMasterSource(MS);
    DBTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBTree->addActions({CrtFolder, CrtSubFolder, DelFolder});
    // Both signals are needed: a click on the folder that is already current changes no current
    // item and arrives only as itemClicked.
    connect(DBTree, &QTreeWidget::currentItemChanged, this, &TDictFrm::FolderFilter);
    connect(DBTree, &QTreeWidget::itemClicked, this, &TDictFrm::FolderFilter);

    auto *itemsPanel = new QWidget(this);
    DBGrid1 = new TvDBGrid(itemsPanel);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DS);
    DBGrid1->SetMultiSelect(true);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addActions({AddCustomer, DelCustomer, Move, RenCust, SelectAll});
    // A double click in the list picks the record just as the OK button does.
    DBGrid1->SetOnCellDblClick([this](DBGrid &) { OKExecute(); });
    SearchEdit = new QLineEdit(itemsPanel);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setClearButtonEnabled(true);
    rgStart = new QRadioButton(QStringLiteral("{С начала}"), itemsPanel);
    rgStart->setObjectName(QStringLiteral("rgStart"));
    rgin = new QRadioButton(QStringLiteral("{Содержит}"), itemsPanel);
    rgin->setObjectName(QStringLiteral("rgin"));
    rgin->setChecked(true);
    connect(SearchEdit, &QLineEdit::textChanged, this, &TDictFrm::SearchChanged);
    // clicked leaves out changes made by code, and of the two buttons only the one pressed
    // reports, so a switch refilters once.
    connect(rgStart, &QRadioButton::clicked, this, &TDictFrm::SearchChanged);
    connect(rgin, &QRadioButton::clicked, this, &TDictFrm::SearchChanged);
    auto *search = new QHBoxLayout;
    search->addWidget(SearchEdit, 1);
    search->addWidget(rgStart);
    search->addWidget(rgin);
    auto *itemsLayout = new QVBoxLayout(itemsPanel);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->addWidget(DBGrid1, 1);
    itemsLayout->addLayout(search);
    // A hosted panel below never squeezes the list under a dozen rows.
    DBGrid1->setMinimumHeight(12 * fontMetrics().height());

    auto *splitter = new QSplitter(this);
    splitter->addWidget(DBTree);
    splitter->addWidget(itemsPanel);
    // Extra width goes to the item list; the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 520});

    HostPanel = new QWidget(this);
    HostPanel->setObjectName(QStringLiteral("HostPanel"));
    // The layout installs itself on HostPanel, which then owns it; HostControl relies on it being
    // there.
    new QVBoxLayout(HostPanel);
    HostPanel->layout()->setContentsMargins(0, 0, 0, 0);
    HostPanel->hide();

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    // Double clicks on this panel are caught in eventFilter.
    BottomPanel->installEventFilter(this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), BottomPanel);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("{Отмена}"), BottomPanel);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(ButtonOK, &QPushButton::clicked, this, &TDictFrm::OKExecute);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->addStretch();
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(splitter, 1);
    layout->addWidget(HostPanel);
    layout->addWidget(BottomPanel);

    Move->setVisible(Folders != nullptr);
    // Comes last, since the captions in braces have to be in place before they can be translated.
    TranslateForm(this);
}

TDictFrm::~TDictFrm()
{
    // The folder source goes before the tree, which then still reports a new
    // current item; the dialog no longer listens by then.
    disconnect(DBTree, nullptr, this, nullptr);
    // Has to run in this body: the sources, the grid and HostPanel are still alive, and a borrowed
    // control would otherwise be deleted together with HostPanel.
    RestoreDataSets();
}

// A closed data set counts as absent, so callers test only for null and may then read fields at
// once.
DataSet *TDictFrm::Folders() const
{
    DataSet *folders = MS->GetDataSet();
    return folders && folders->Active() ? folders : nullptr;
}

DataSet *TDictFrm::Items() const
{
    DataSet *items = DS->GetDataSet();
    return items && items->Active() ? items : nullptr;
}

// Covers typing in the grid cells only; the add, rename, move and delete actions are governed by
// SetChangesAllowed.
void TDictFrm::SetEditable(bool editable)
{
    DBGrid1->SetReadOnly(!editable);
}

void TDictFrm::SetChangesAllowed(bool allowed)
{
    // Disabling an action also turns off its shortcut and its menu entry. Selecting, exporting and
    // hiding folders change no record and stay enabled.
    for (QAction *action : {AddCustomer, DelCustomer, Move, RenCust, CrtFolder, CrtSubFolder, DelFolder})
        action->setEnabled(allowed);
}

// Borrows a control from another window and shows it under the list. Its parent, place and
// visibility are noted first, because adding it to HostPanel changes all of them; RestoreDataSets
// uses the notes to give it back.
void TDictFrm::HostControl(QWidget *control)
{
    if (!control)
        return;
    FHosted = control;
    FHostedParent = control->parentWidget();
    // isHidden reports the control's own flag; isVisible would also be false merely because its
    // parent is not on screen.
    FHostedVisible = !control->isHidden();
    if (FHostedParent && FHostedParent->layout())
        FHostedIndex = FHostedParent->layout()->indexOf(control);
    HostPanel->layout()->addWidget(control);
    control->show();
    HostPanel->show();
    // The window grows by the control's preferred height, so that the list does not have to give
    // up that space.
    resize(width(), height() + control->sizeHint().height());
}

// Chooses the fields the search line looks in. A visible name field is used alone; a hidden one is
// replaced by the visible text fields, so that a match can be seen in the grid. With no name field
// at all the list is empty and SearchAccepts lets every record pass.
QList<const Field *> TDictFrm::SearchFields() const
{
    DataSet *items = Items();
    if (!items)
        return {};
    const Field *named = items->FindField(QStringLiteral("name"));
    if (!named)
        for (const auto &field : items->Fields())
            if (field->FieldName().contains(QLatin1String("NAME"), Qt::CaseInsensitive))
                named = field.get();
    if (!named || named->Visible())
        return named ? QList<const Field *>{named} : QList<const Field *>{};
    QList<const Field *> shown;
    for (const auto &field : items->Fields())
        if (field->Visible() && IsTextType(field->DataType()))
            shown << field.get();
    return shown;
}

// The record filter installed by FirstActivation, called for one record at a time. Both sides are
// put in upper case: for a record named Oak door, the text oak passes in both modes, while door
// passes only with rgin checked.
bool TDictFrm::SearchAccepts(DataSet &items) const
{
    const QString text = SearchEdit->text().toUpper();
    if (text.isEmpty())
        return true;
    const QList<const Field *> fields = SearchFields();
    if (fields.isEmpty())
        return true;
    return std::any_of(fields.begin(), fields.end(), [&](const Field *field) {
        // The fields were chosen from Items(), but the value is read by index from the data set
        // handed to the filter.
        const QString value = items.Fields().At(field->Index())->AsString().toUpper();
        return rgin->isChecked() ? value.contains(text) : value.startsWith(text);
    });
}

// The record stays current when it still passes.
void TDictFrm::SearchChanged()
{
    DataSet *items = Items();
    // While the items are unfiltered the callback does not take part, so there is nothing to run
    // again.
    if (!items || !items->Filtered())
        return;
    if (items->FindField(QStringLiteral("ID")))
        RefilterKeepID(*items, true);
    else {
        // Without an ID there is nothing to find the record by again; switching the filter off and
        // on only makes it pass over the records anew.
        items->SetFiltered(false);
        items->SetFiltered(true);
    }
}

void TDictFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window again must not save the state a second time, or the dialog's own filter
    // would be kept as the caller's.
    if (ft == 0)
        FirstActivation();
    SearchEdit->setFocus();
}

void TDictFrm::FirstActivation()
{
    // A non-zero ft lets FolderFilter act and tells RestoreDataSets that the items' state has been
    // taken over.
    ft = 1;
    DataSet *items = Items();
    if (items) {
        // Expression, switch and callback are all saved before any of them is replaced;
        // RestoreDataSets hands back exactly these three.
        Zfilt = items->Filter();
        ZF = items->Filtered();
        FCallerFilterRecord = items->OnFilterRecord();
        const Field *idField = items->FindField(QStringLiteral("ID"));
        // The value is copied before filtering, which can move the cursor; the Locate below uses
        // it to return to the caller's record.
        const QVariant id = idField ? idField->Value() : QVariant();
        items->DisableControls();
        const EnableControlsOnExit enable(*items);
        // The callback holds this, so it must be off the data set before the dialog is gone.
        items->SetOnFilterRecord([this](DataSet &dataSet) { return SearchAccepts(dataSet); });
        items->SetFiltered(true);
        if (idField && !IsNullValue(id))
            items->Locate(QStringLiteral("ID"), id);
        CaptionListColumns(*DBGrid1, *items);
    }
    // The side without an open data set is hidden. The grid's parent is the panel that also holds
    // the search line, so both go together, and the hide button makes sense only when both sides
    // exist.
    DBTree->setVisible(Folders() != nullptr);
    DBGrid1->parentWidget()->setVisible(items != nullptr);
    HideFolders->setVisible(Folders() && items);
}

// Gives 0 when there is no open folder set, no ID field or no folder, which is the key of the
// tree's root.
int TDictFrm::CurrentFolderId() const
{
    const DataSet *folders = Folders();
    const Field *id = folders ? folders->FindField(QStringLiteral("ID")) : nullptr;
    return id && !folders->IsEmpty() ? id->AsInteger() : 0;
}

// Limits the items to the current folder by rebuilding the filter expression from the caller's
// saved one, so conditions of earlier folders never pile up. It does nothing before the first
// activation, when Zfilt is not yet saved.
void TDictFrm::FolderFilter()
{
    DataSet *items = Items();
    if (FFiltering || !items || !DBGrid1->parentWidget()->isVisible() || ft == 0)
        return;
    // Guards against coming back in here while the filter is being changed.
    FFiltering = true;
    try {
        QString filter = Zfilt;
        // With the tree hidden only the caller's own filter remains, and items of all folders are
        // listed.
        if (!DBTree->isHidden() && Folders()) {
            // The caller's filter keeps its own precedence.
            const QString folder = QStringLiteral("PID=") + QString::number(CurrentFolderId());
            // With Zfilt A=1 OR B=2 and folder 7 this gives (A=1 OR B=2) AND PID=7; without the
            // brackets the folder would bind to B=2 alone.
            filter = Zfilt.trimmed().isEmpty() ? folder : QLatin1Char('(') + Zfilt + QStringLiteral(") AND ") + folder;
        }
        items->SetFiltered(false);
        items->SetFilter(filter);
        // Switched on even when the expression is empty, because the search callback works only
        // while the set is filtered.
        items->SetFiltered(true);
    } catch (const Exception &) {
    }
    // Reached after a failed filter too; if the flag stayed set, later folder changes would be
    // ignored.
    FFiltering = false;
}

void TDictFrm::HideFoldersExecute()
{
    DBTree->setVisible(DBTree->isHidden());
    // The caption names what the next click will do, so it is chosen after the tree has been
    // switched.
    HideFolders->setText(TranslateText(DBTree->isHidden() ? QStringLiteral("{Показать папки}")
                                                          : QStringLiteral("{Скрыть папки}")));
    // The expression depends on whether the tree is hidden, so it is built again.
    FolderFilter();
}

// The result comes from the items when they have an id field, and from the folders only when they
// do not. A null id gives -1, which ShowDictFrm's caller cannot tell from a cancel.
void TDictFrm::OKExecute()
{
    const DataSet *items = Items();
    const DataSet *folders = Folders();
    const Field *id = items ? items->FindField(QStringLiteral("id")) : nullptr;
    if (!id && folders)
        id = folders->FindField(QStringLiteral("id"));
    ID = id && !id->IsNull() ? id->AsInteger() : -1;
    accept();
}

// Gets a new number through the hook and never returns a negative one: it either succeeds within
// two attempts or throws.
int TDictFrm::ReserveId(const QString &table)
{
    const DictReserveIdHook &reserve = ReserveIdSlot();
    if (!reserve)
        throw EDatabaseError(QStringLiteral("{Не удалось получить новый номер для таблицы %s}"), {table});
    // One retry: a failed first reservation is often a passing lock.
    for (int attempt = 1;; ++attempt) {
        try {
            const int id = reserve(table);
            if (id >= 0)
                return id;
            // A negative answer counts as a failure like an exception. On the first attempt the
            // loop simply goes round; on the second this throw lands in the handler below, which
            // passes it on because attempt is 2.
            if (attempt == 2)
                throw EDatabaseError(QStringLiteral("{Не удалось получить новый номер для таблицы %s}"), {table});
        } catch (const Exception &) {
            if (attempt == 2)
                throw;
        }
    }
}

void TDictFrm::AddCustomerExecute()
{
    DataSet *items = Items();
    if (!items)
        return;
    // A list without names (the ready-made stock) is filled in its grid: no
    // name is asked, and its PID names a system, not a folder.
    Field *nameField = items->FindField(QStringLiteral("NAME"));
    // Each new item starts from the client kind, whatever the previous dialog left behind.
    DictNameKind() = 2;
    QString name = TranslateText(QStringLiteral("{Без Имени}"));
    // The kind buttons show only for tag 5, the CUSTOMERS list.
    if (nameField && !InputDictName(QStringLiteral("{Создание}"), QStringLiteral("{Введите наименование}"), name,
                                    items->Tag() == 5, items))
        return;
    try {
        // Reserved after the name is confirmed, so a cancel uses up no number, and before Append,
        // so a failed reservation leaves no half-made record. An explicit TableName goes before
        // the one found by tag.
        const int id = ReserveId(TableName.isEmpty() ? DictTagTable(items->Tag()) : TableName);
        // Without a folder set the items go to folder 1; with one that has no folders they go to
        // 0.
        const int folder = Folders() ? CurrentFolderId() : 1;
        items->Append();
        try {
            if (Field *field = items->FindField(QStringLiteral("ID"))) {
                // The ID may be read-only for the user; the lock is lifted for this one write and
                // then put back as it was.
                const bool readOnly = field->ReadOnly();
                field->SetReadOnly(false);
                field->SetAsInteger(id);
                field->SetReadOnly(readOnly);
            }
            if (nameField) {
                if (Field *field = items->FindField(QStringLiteral("PID")))
                    field->SetAsInteger(folder);
                if (Field *field = items->FindField(QStringLiteral("ZType")))
                    field->SetAsInteger(DictNameKind());
                nameField->SetAsString(name);
            }
            items->Post();
        } catch (...) {
            // Takes back the appended record before the error goes on to the outer handler, which
            // shows it.
            items->Cancel();
            throw;
        }
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TDictFrm::DelCustomerExecute()
{
    DataSet *items = Items();
    if (!items || items->IsEmpty())
        return;
    // A list without a NAME field still asks, with nothing between the quotes.
    const Field *name = items->FindField(QStringLiteral("NAME"));
    const QString text = FillPlaceholders(TranslateText(QStringLiteral("{Удалить \"%s\" ?}")), {name ? name->AsString() : QString()});
    if (MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    try {
        items->Delete();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TDictFrm::RenCustExecute()
{
    DataSet *items = Items();
    if (!items || items->IsEmpty())
        return;
    Field *kind = items->FindField(QStringLiteral("Ztype"));
    Field *nameField = items->FindField(QStringLiteral("Name"));
    QString name = nameField ? nameField->AsString() : QString();
    // Loads the record's kind into the shared value, so the dialog opens on it; after OK the same
    // value holds the new choice. Lists without the field show no kind buttons.
    if (kind)
        DictNameKind() = kind->AsInteger();
    if (!InputDictName(QStringLiteral("{Переименование}"), QStringLiteral("{Введите наименование}"), name, kind != nullptr,
                       items))
        return;
    try {
        items->Edit();
        if (nameField)
            nameField->SetAsString(name);
        if (kind)
            kind->SetAsInteger(DictNameKind());
        items->Post();
    } catch (const Exception &error) {
        // Leaves edit mode, so the record shows its stored values again.
        items->Cancel();
        ShowError(error);
    }
}

// Moves the selected rows to a folder picked in a second window of the same kind, by writing the
// folder's ID into each row's PID.
void TDictFrm::MoveExecute()
{
    DataSet *items = Items();
    DataSet *folders = Folders();
    const QList<Bookmark> selected = DBGrid1->SelectedRows();
    if (!items || !folders || selected.isEmpty())
        return;
    // With no items passed, OKExecute takes the ID from the folders. Changes are off, so the
    // picker cannot add or delete folders; a cancel gives -1 and ends the move.
    const int folder = ShowDictFrm(folders, nullptr, true, nullptr, QString(), false);
    if (folder <= 0)
        return;
    const bool filtered = items->Filtered();
    items->DisableControls();
    const EnableControlsOnExit enable(*items);
    try {
        // A row given another PID would drop out of the folder filter in the middle of the loop,
        // so the filter is off until all rows are done.
        items->SetFiltered(false);
        Field *pid = items->FieldByName(QStringLiteral("PID"));
        for (Bookmark bookmark : selected) {
            // Rows whose bookmark no longer leads to a record are passed over.
            if (!items->BookmarkValid(bookmark))
                continue;
            items->GotoBookmark(bookmark);
            items->Edit();
            pid->SetAsInteger(folder);
            items->Post();
        }
        // With a provider behind the set, the posted rows are sent on together after the loop.
        if (items->Provider())
            items->ApplyUpdates(-1);
    } catch (const Exception &error) {
        // Drops only the edit that was open; rows posted before the error are not taken back here.
        items->Cancel();
        ShowError(error);
    }
    // Runs after success and failure alike; moved rows then leave the view if the folder filter
    // was on.
    items->SetFiltered(filtered);
    DBGrid1->ClearSelectedRows();
}

void TDictFrm::SelectAllExecute()
{
    DBGrid1->SelectAllRows();
}

void TDictFrm::PrintExecute()
{
    // The hook gets the whole set along with the selected rows, and is tested again because it can
    // be replaced while the window is open.
    if (DataSet *items = Items(); items && ExportSlot())
        ExportSlot()(*items, DBGrid1->SelectedRows());
}

// The level of the selected folder is read again (the whole tree at the top).
void TDictFrm::RebuildLevel(const QVariant &parentKey)
{
    DBTree->UpdateNode(IsNullValue(parentKey) ? nullptr : DBTree->FindNode(parentKey, true));
    // Reading nodes again loses the selection, so the tree is put back on the folder set's current
    // record.
    if (DataSet *folders = Folders(); folders && !folders->IsEmpty())
        DBTree->SelectNode(folders->FieldByName(QStringLiteral("ID"))->Value(), true);
}

// The key of the level the selected folder stands on. It is null for a top-level folder or no
// selection, which RebuildLevel takes as the whole tree.
QVariant TDictFrm::SelectedParentKey() const
{
    const TBvoDBTreeNode *selected = DBTree->Selected();
    const auto *parent = selected ? static_cast<const TBvoDBTreeNode *>(selected->parent()) : nullptr;
    return parent ? parent->FKeyValue : QVariant();
}

void TDictFrm::CrtFolderExecute()
{
    DataSet *folders = Folders();
    if (!folders)
        return;
    // Serves both create actions and tells them apart by the signal's sender; a call from outside
    // a signal makes a folder beside the current one.
    const bool sub = sender() == CrtSubFolder;
    if (sub && !DBTree->Selected())
        return;
    QString name;
    if (!InputDictName(QStringLiteral("{Создание}"), QStringLiteral("{Введите наименование}"), name, false, folders))
        return;
    try {
        // With current folder 12 lying in folder 3, a subfolder gets PID 12 and a plain folder
        // gets PID 3. In an empty set the parent stays 0.
        int parent = 0;
        if (sub)
            parent = CurrentFolderId();
        else if (const Field *pid = folders->FindField(QStringLiteral("PID")); pid && !folders->IsEmpty())
            parent = pid->AsInteger();
        const int id = ReserveId(DictTagTable(folders->Tag()));
        // Read before the append, which moves the folder set to the new record. For a subfolder it
        // is still the level above the selected folder, so that folder is read again together with
        // its new child.
        const QVariant level = SelectedParentKey();
        // The tree must not follow the half-filled record. The lock is released on both ways out,
        // and before RebuildLevel needs the tree.
        DBTree->SetUpdateLocked(true);
        try {
            AppendRecord(*folders, [&] {
                folders->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
                folders->FieldByName(QStringLiteral("PID"))->SetAsInteger(parent);
                folders->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
            });
        } catch (...) {
            DBTree->SetUpdateLocked(false);
            throw;
        }
        DBTree->SetUpdateLocked(false);
        RebuildLevel(level);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TDictFrm::CrtSubFolderExecute()
{
    // A direct call keeps sender() as it is, so CrtFolderExecute still sees CrtSubFolder and makes
    // a subfolder.
    CrtFolderExecute();
}

void TDictFrm::DelFolderExecute()
{
    DataSet *folders = Folders();
    TBvoDBTreeNode *selected = DBTree->Selected();
    if (!folders || !selected)
        return;
    // The indicator alone is enough to refuse: Qt can show it on a node that holds no child items
    // yet.
    if (selected->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || selected->childCount() > 0) {
        MessageDlg(TranslateText(QStringLiteral("{Выбраную папку нельзя удалять}!\r{В папке есть вложеные папки}!")),
                   TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Taken while the node still exists; after the delete there is no selected folder to ask.
    const QVariant level = SelectedParentKey();
    DBTree->SetUpdateLocked(true);
    try {
        folders->Delete();
    } catch (const Exception &) {
    }
    DBTree->SetUpdateLocked(false);
    try {
        // Done whether or not the delete went through, so the tree shows what the folder set
        // really holds.
        RebuildLevel(level);
    } catch (const Exception &) {
    }
}

// A double click on the bottom panel shows or hides the items' first column.
bool TDictFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BottomPanel && event->type() == QEvent::MouseButtonDblClick) {
        if (const DataSet *items = Items(); items && items->FieldCount() > 0) {
            // First in the order of the data set's fields, not in the order of the grid's columns.
            const QString first = items->Fields().At(0)->FieldName();
            DBGrid1->SetColumnVisible(first, !DBGrid1->ColumnVisible(first));
        }
        // The double click is used up here and does not reach the panel, even when there was no
        // column to switch.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Gives back what the dialog borrowed, and does so once. Each data set has its own try block, so a
// failure in one does not keep the other, or the hosted control, from being returned.
void TDictFrm::RestoreDataSets()
{
    if (FRestored)
        return;
    FRestored = true;
    // While ft is 0 nothing was saved, and writing back would wipe the caller's filter.
    if (DataSet *items = Items(); items && ft) {
        try {
            // Filtering goes off first and comes back last, so the caller's expression is never
            // combined with the dialog's search callback.
            items->SetFiltered(false);
            items->SetFilter(Zfilt);
            items->SetOnFilterRecord(FCallerFilterRecord);
            items->SetFiltered(ZF);
        } catch (const Exception &) {
        }
    }
    if (DataSet *folders = Folders()) {
        try {
            folders->SetFiltered(false);
            // Unlike the items' filter, the folders' filter is cleared rather than put back to an
            // earlier value.
            folders->SetFilter(QString());
        } catch (const Exception &) {
        }
    }
    if (FHosted) {
        // Setting the parent takes the control out of HostPanel and also hides it, which is why
        // its visibility is set last.
        FHosted->setParent(FHostedParent);
        if (auto *box = FHostedParent ? qobject_cast<QBoxLayout *>(FHostedParent->layout()) : nullptr)
            box->insertWidget(FHostedIndex < 0 ? box->count() : FHostedIndex, FHosted);
        FHosted->setVisible(FHostedVisible);
    }
}

int ShowDictFrm(DataSet *Folders, DataSet *Items, bool Editable, QWidget *Hosted, const QString &TableName,
                bool ChangesAllowed, const QString &Caption)
{
    // The form is local, so the data sets and the hosted control are restored by the time the
    // caller has the result.
    TDictFrm form(Folders, Items, QApplication::activeWindow());
    if (!Caption.isEmpty())
        form.setWindowTitle(TranslateText(Caption));
    form.TableName = TableName;
    form.SetEditable(Editable);
    form.SetChangesAllowed(ChangesAllowed);
    form.Move->setVisible(Folders != nullptr);
    // Done before exec, so the window opens at its enlarged height; a null control changes
    // nothing.
    form.HostControl(Hosted);
    return form.exec() == QDialog::Accepted ? form.ID : -1;
}
