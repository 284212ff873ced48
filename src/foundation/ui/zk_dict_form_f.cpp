/*
 * Shows a modal window for choosing a record of a dictionary, with an optional folder tree on the
 * left and a searchable list on the right. ShowDictionary drives it all: it hands the data sets,
 * the parameter tree and the callbacks to the form, sets up the grid, runs the window and returns
 * the chosen ID. While the window is open, the folder tree, the check box and the search box all
 * end in the grid's ApplyFilter. The form's data sources and Params are null until ShowDictionary
 * sets them, so the handlers check for that first.
 */
#include "foundation/ui/zk_dict_form_f.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/ui/button_edit_delegate.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/cx_utils.h"
#include "foundation/ui/registry_layout_store.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field_value.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>

#include <unordered_set>

namespace {

// Callers use the result without a null check, so they rely on NamedItem giving an item even for a
// name the tree does not hold yet.
TXMLItem *Param(TXMLItem *params, const char *name)
{
    return params->NamedItem(QString::fromLatin1(name));
}

} // namespace

// Builds the whole window without data. Object names are set throughout because the kept texts
// used by RestoreFormTexts are found by them.
TzkDictFormF::TzkDictFormF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("zkDictFormF"));
    setWindowTitle(QStringLiteral("{Справочник}"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(854, 471);

    PanelTree = new QWidget(this);
    PanelTree->setObjectName(QStringLiteral("PanelTree"));
    MasterTree = new TBvoDBTreeView(PanelTree);
    MasterTree->setObjectName(QStringLiteral("MasterTree"));
    MasterTree->SetMasterChildField(QStringLiteral("PID"));
    MasterTree->SetMasterDisplayField(QStringLiteral("NAME"));
    MasterTree->SetMasterTreeKeyField(QStringLiteral("ID"));
    MasterTree->SetRootValue(QStringLiteral("0"));
    MasterTree->SetReadOnly(true);
    Panel1 = new QWidget(PanelTree);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35); // the check box in line with the search row
    CheckBoxFA = new QCheckBox(QStringLiteral("{Не фильтровать по папкам}"), Panel1);
    CheckBoxFA->setObjectName(QStringLiteral("CheckBoxFA"));
    // Ticked at the start, so the list shows the records of all folders until one is chosen.
    CheckBoxFA->setChecked(true);
    auto *panel1 = new QVBoxLayout(Panel1);
    panel1->setContentsMargins(0, 0, 0, 0);
    panel1->addWidget(CheckBoxFA);
    auto *tree = new QVBoxLayout(PanelTree);
    tree->setContentsMargins(5, 5, 5, 5);
    tree->addWidget(MasterTree, 1);
    tree->addWidget(Panel1);

    PanelGrid = new QWidget(this);
    PanelGrid->setObjectName(QStringLiteral("PanelGrid"));
    cxGridDBTableView = new DBGrid(PanelGrid);
    cxGridDBTableView->setObjectName(QStringLiteral("cxGridDBTableView"));
    cxGridDBTableView->SetReadOnly(true);
    PanelDSC = new QWidget(PanelGrid);
    PanelDSC->setObjectName(QStringLiteral("PanelDSC"));
    DBImageDSC = new DBImage(PanelDSC);
    DBImageDSC->setObjectName(QStringLiteral("DBImageDSC"));
    DBImageDSC->setToolTip(QStringLiteral("{Двойной лик левой - загрузить, двойной клик правой - очистить}"));
    DBMemoDSC = new DBMemo(PanelDSC);
    DBMemoDSC->setObjectName(QStringLiteral("DBMemoDSC"));
    DBMemoDSC->setFixedHeight(200);
    auto *dsc = new QVBoxLayout(PanelDSC);
    dsc->setContentsMargins(0, 0, 0, 0);
    dsc->addWidget(DBImageDSC, 1);
    dsc->addWidget(DBMemoDSC);
    // Stays hidden until DDSDataChange finds a picture or a text to show.
    PanelDSC->hide();
    Splitter2 = new QSplitter(PanelGrid);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->addWidget(cxGridDBTableView);
    Splitter2->addWidget(PanelDSC);
    // Extra width goes to the list, while the description keeps its own.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    PanelSearch = new QWidget(PanelGrid);
    PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
    PanelSearch->setFixedHeight(35);
    rgStart = new QRadioButton(QStringLiteral("{С начала}"), PanelSearch);
    rgStart->setObjectName(QStringLiteral("rgStart"));
    rgin = new QRadioButton(QStringLiteral("{Содержит}"), PanelSearch);
    rgin->setObjectName(QStringLiteral("rgin"));
    rgin->setChecked(true);
    SearchEdit = new QLineEdit(PanelSearch);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setClearButtonEnabled(true);
    auto *search = new QHBoxLayout(PanelSearch);
    search->setContentsMargins(0, 4, 0, 4);
    search->addWidget(rgStart);
    search->addWidget(rgin);
    search->addWidget(SearchEdit, 1);
    auto *grid = new QVBoxLayout(PanelGrid);
    grid->setContentsMargins(0, 5, 5, 5); // in line with the tree panel's border
    grid->addWidget(Splitter2, 1);
    grid->addWidget(PanelSearch);

    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(PanelTree);
    Splitter1->addWidget(PanelGrid);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({177, 854 - 177});

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel4 = new QWidget(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    BitBtnOk = new QPushButton(QStringLiteral("OK"), Panel4);
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), Panel4);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *panel4 = new QHBoxLayout(Panel4);
    panel4->setContentsMargins(0, 0, 0, 0);
    panel4->addWidget(BitBtnOk);
    panel4->addWidget(BitBtn2);
    auto *panel2 = new QHBoxLayout(Panel2);
    panel2->setContentsMargins(5, 0, 5, 5);
    panel2->addStretch();
    panel2->addWidget(Panel4);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel2);

    // The search reacts to each change of the text, and a switch between the two radio buttons
    // applies the same text in the other way.
    connect(SearchEdit, &QLineEdit::textChanged, this, &TzkDictFormF::SearchEditChange);
    connect(rgStart, &QRadioButton::clicked, this, &TzkDictFormF::SearchEditChange);
    connect(rgin, &QRadioButton::clicked, this, &TzkDictFormF::SearchEditChange);
    // Uses clicked, which a call of setChecked does not emit. DSDataChange can therefore untick
    // the box without running this handler and filtering twice.
    connect(CheckBoxFA, &QCheckBox::clicked, this, &TzkDictFormF::CheckBoxFAClick);
    connect(MasterTree, &QTreeWidget::itemClicked, this, &TzkDictFormF::MasterTreeClick);
    cxGridDBTableView->SetOnCellDblClick([this](DBGrid &) { cxGridDBTableViewDblClick(); });
    cxGridDBTableView->SetOnFilterRecord([this](const DataSet &dataSet, int record) {
        return cxGridDBTableViewDataControllerFilterRecord(dataSet, record);
    });
    // Translation comes last, when all the widgets and their texts exist.
    FormCreate();
    TranslateForm(this);
}

TzkDictFormF::~TzkDictFormF() = default;

void TzkDictFormF::FormCreate()
{
    SetupGridView(cxGridDBTableView);
}

// Gives null for a missing data source, a missing data set and a closed one alike, so callers need
// a single check.
DataSet *TzkDictFormF::Items() const
{
    DataSet *items = dds ? dds->GetDataSet() : nullptr;
    return items && items->Active() ? items : nullptr;
}

DataSet *TzkDictFormF::Folders() const
{
    DataSet *folders = mds ? mds->GetDataSet() : nullptr;
    return folders && folders->Active() ? folders : nullptr;
}

// Keeps one column layout for each name of the items' data set; dictionaries whose data sets have
// equal names share it. PositionKey does the same for the window's place under another branch.
QString TzkDictFormF::LayoutKey() const
{
    return QStringLiteral("Software\\Qel\\zkDictForm\\") + (dds && dds->GetDataSet() ? dds->GetDataSet()->Name() : QString());
}

QString TzkDictFormF::PositionKey() const
{
    return QStringLiteral("Software\\Qel\\zkDictFormP\\") + (dds && dds->GetDataSet() ? dds->GetDataSet()->Name() : QString());
}

// Acts only when the folder's ID differs from the remembered one, so other data changes in the
// same folder neither untick the box nor filter again. Choosing another folder switches folder
// filtering on by unticking the box.
void TzkDictFormF::DSDataChange()
{
    DataSet *folders = Folders();
    if (!folders || !folders->FindField(QStringLiteral("ID")) || !cxGridDBTableView->GetDataSet() ||
        !DictFormIDChanged(*folders, QStringLiteral("ID")))
        return;
    CheckBoxFA->setChecked(false);
    cxGridDBTableView->ApplyFilter();
}

void TzkDictFormF::MasterTreeClick()
{
    // Forgets the remembered ID, so that a click on the folder that is already current also counts
    // as a change and turns folder filtering on.
    if (DataSet *folders = Folders())
        ResetDictFormID(*folders);
    DSDataChange();
}

void TzkDictFormF::CheckBoxFAClick()
{
    cxGridDBTableView->ApplyFilter();
}

// Decides whether the list shows a record; whenever folder filtering cannot apply, the answer is
// yes. That covers a ticked box, a missing tree source, closed folders and a folder field that the
// items do not have.
bool TzkDictFormF::cxGridDBTableViewDataControllerFilterRecord(const DataSet &dataSet, int record) const
{
    const DataSet *folders = Folders();
    if (CheckBoxFA->isChecked() || !MasterTree->MasterSource() || !folders || !Params)
        return true;
    const Field *pid = dataSet.FindField(Param(Params, "PIDFilter")->Text());
    const Field *folderId = folders->FindField(QStringLiteral("ID"));
    if (!pid || !folderId)
        return true;
    bool numeric = false;
    // Reads the value by record number, so filtering does not move the current record. With folder
    // 7 current, a record with 7 stays, one with 12 is hidden, and one whose value is not a number
    // stays.
    const qlonglong value = dataSet.ValueAt(record, pid->Index()).toLongLong(&numeric);
    return !numeric || value == folderId->AsLargeInt();
}

// Shows the description panel only for records that have a picture or a non-empty text. The work
// is done once for each new ID; ShowDictionary resets the remembered ID before its first call, so
// that call gets through.
void TzkDictFormF::DDSDataChange()
{
    DataSet *items = Items();
    if (!items || !items->FindField(QStringLiteral("ID")) || !DictFormIDChanged(*items, QStringLiteral("ID")))
        return;
    const Field *picture = DBImageDSC->DataLink().GetField();
    const Field *text = DBMemoDSC->DataLink().GetField();
    PanelDSC->setVisible((picture && !picture->IsNull()) || (text && !text->AsString().isEmpty()));
}

// Rebuilds the search conditions from the fields listed under "MainFilter". The text "ab" becomes
// "ab%" with rgStart checked and "%ab%" otherwise.
void TzkDictFormF::SearchEditChange()
{
    if (!Params)
        return;
    GridFilter &filter = cxGridDBTableView->Filter();
    TXMLItem *fields = Param(Params, "MainFilter");
    const QString text = SearchEdit->text();
    for (int i = 0; i < fields->Count(); ++i) {
        const QString name = fields->SubItems(i)->Text();
        // The old condition goes first, or every typed letter would add another one. With an empty
        // text nothing is added, which ends the search on this field.
        filter.RemoveField(name);
        if (!text.isEmpty())
            filter.Add(name, (rgStart->isChecked() ? QString() : QStringLiteral("%")) + text + QLatin1Char('%'));
    }
    // A record is found when at least one of the fields matches.
    filter.SetJoin(GridFilter::Join::Or);
    filter.SetActive(true);
    cxGridDBTableView->ApplyFilter();
}

void TzkDictFormF::cxGridDBTableViewDblClick()
{
    if (Callbacks.DblClick) {
        Callbacks.DblClick();
        // Once the callback has taken the double click, OK is disabled and the choice can no
        // longer be confirmed with that button.
        BitBtnOk->setEnabled(false);
    } else {
        BitBtnOk->click();
    }
}

void TzkDictFormF::showEvent(QShowEvent *event)
{
    // Runs at the first show only, so that hiding and showing the window again does not undo the
    // user's changes. FormShow comes first because the splitter sizes are worked out from the
    // restored width.
    if (!FShown) {
        FShown = true;
        FormShow();
        // The tree 177 pixels wide; the description 400, but never more than
        // 40 % of the list's panel, so that at the designed size the list keeps
        // room for its columns.
        Splitter1->setSizes({177, std::max(width() - 177, 0)});
        // A list panel 600 pixels wide gives min(400, 240) = 240; from 1000 pixels up the
        // description gets its full 400.
        const int description = std::min(400, PanelGrid->width() * 2 / 5);
        Splitter2->setSizes({std::max(PanelGrid->width() - description, 0), description});
    }
    QDialog::showEvent(event);
}

// A missing or unreadable value ends the restoring where it stands.
void TzkDictFormF::FormShow()
{
    const QString key = PositionKey();
    int values[4];
    const char *names[] = {"Left", "Top", "Width", "Height"};
    int read = 0;
    // Counts how many values could be read in a row. If Left and Top are there but Width is not,
    // read stops at 2: the window is moved and keeps its designed size.
    for (; read < 4; ++read) {
        bool ok = false;
        values[read] = LoadStringFromRegistry(RegistryCurrentUser, key, QString::fromLatin1(names[read])).toInt(&ok);
        if (!ok)
            break;
    }
    if (read >= 2)
        move(values[0], values[1]);
    if (read == 4)
        resize(values[2], values[3]);
    // Applied after the move and the resize, so the kept place is already set when the window is
    // maximised.
    if (LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("WindowState")) == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TzkDictFormF::FormClose()
{
    const bool maximized = windowState() & Qt::WindowMaximized;
    // A maximised window keeps the place it comes back to.
    const QRect place = maximized && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    // A registry failure is swallowed, so it cannot keep the window from closing.
    try {
        SaveStringsToRegistry(RegistryCurrentUser, PositionKey(),
                              {{QStringLiteral("Left"), QString::number(place.x())},
                               {QStringLiteral("Top"), QString::number(place.y())},
                               {QStringLiteral("Width"), QString::number(place.width())},
                               {QStringLiteral("Height"), QString::number(place.height())},
                               {QStringLiteral("WindowState"), maximized ? QStringLiteral("1") : QStringLiteral("0")}});
    } catch (const ERegistryException &) {
    }
}

// Accepting, rejecting and closing the dialog all pass through here, so the place is kept however
// the window ends. It is saved before the base class hides the window.
void TzkDictFormF::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Returns the ID of the current item after OK and -1 after Cancel, and also -1 when the items are
// missing, closed or without an "ID" field. Folders, Items and Params may each be null. With
// "MultiSelect" set, the chosen IDs are also written to "SelectedRows" in the caller's tree.
int ShowDictionary(DataSet *Folders, DataSet *Items, TECXMLParser *Params, const DictionaryCallbacks &Callbacks)
{
    // 1. Without a tree the window works on its own, freed on return.
    std::unique_ptr<TECXMLParser> ownParams;
    if (!Params) {
        ownParams = std::make_unique<TECXMLParser>();
        // ownParams is declared before the form and therefore destroyed after it, so the plain
        // pointer in form.Params stays valid for the form's whole life.
        Params = ownParams.get();
        Params->Root()->NamedItem(QStringLiteral("FreeOnExit"))->SetAsBoolean(true);
    }
    TXMLItem *params = Params->Root();

    // 2.-7.
    TzkDictFormF form(QApplication::activeWindow());
    form.Callbacks = Callbacks;
    form.dds = new DataSource(&form);
    form.dds->setObjectName(QStringLiteral("dds"));
    form.dds->SetDataSet(Items);
    // Connected after the data set is assigned, so the assignment itself does not reach the
    // handler; the first update is the direct call of DDSDataChange below.
    QObject::connect(form.dds, &DataSource::DataChange, &form, &TzkDictFormF::DDSDataChange);
    const QString image = Param(params, "DSC_IMG")->Text();
    const QString text = Param(params, "DSC_TEXT")->Text();
    // One name is enough to bind both controls; DDSDataChange treats a control without a field as
    // empty.
    if (!image.isEmpty() || !text.isEmpty()) {
        form.DBImageDSC->SetDataSource(form.dds);
        form.DBImageDSC->SetDataField(image);
        form.DBMemoDSC->SetDataSource(form.dds);
        form.DBMemoDSC->SetDataField(text);
    }
    form.Params = params;
    form.mds = new DataSource(&form);
    form.mds->setObjectName(QStringLiteral("mds"));
    form.mds->SetDataSet(Folders);
    // Only a folder chosen in the window unticks "all folders".
    if (Folders && Folders->Active() && Folders->FindField(QStringLiteral("ID")))
        DictFormIDChanged(*Folders, QStringLiteral("ID"));
    QObject::connect(form.mds, &DataSource::DataChange, &form, &TzkDictFormF::DSDataChange);
    form.PanelTree->setVisible(Folders != nullptr);
    // Without folders the tree gets no source, and the record filter then lets every record
    // through.
    if (Folders)
        form.MasterTree->SetMasterSource(form.mds);
    DBGrid *grid = form.cxGridDBTableView;
    grid->SetDataSource(form.dds);
    if (Items && Items->Active())
        ResetDictFormID(*Items); // the description shows for the first record whatever was remembered
    form.DDSDataChange();

    // 8. Columns: visible fields, the folder field and, when asked, all.
    const QString pidFilter = Param(params, "PIDFilter")->Text();
    const bool showAll = Param(params, "ShowAllColumns")->AsBoolean();
    // Lets the folder field in even when it is not visible. Such a column is made customizable but
    // still starts hidden, because the visibility loop further down also asks field->Visible().
    auto added = [&](const Field &field) {
        return field.Visible() || field.FieldName().compare(pidFilter, Qt::CaseInsensitive) == 0 || showAll;
    };
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const Field *field = grid->Model()->FieldAt(column);
        grid->SetColumnCustomizable(field->FieldName(), added(*field));
    }
    // 9.-13.
    form.PanelSearch->setVisible(Param(params, "MainFilter")->Count() > 0);
    // The panel belongs to the caller and is only borrowed. QPointer turns null if the panel or
    // its former parent is deleted while the window is open.
    QPointer<QWidget> topPanel = Callbacks.TopFilterPanel;
    QPointer<QWidget> topParent = topPanel ? topPanel->parentWidget() : nullptr;
    if (topPanel) {
        // The cast holds because the constructor gives PanelGrid a QVBoxLayout; index 0 puts the
        // panel above the list.
        static_cast<QBoxLayout *>(form.PanelGrid->layout())->insertWidget(0, topPanel);
        topPanel->show();
    }
    if (Param(params, "ShowColumnsOrNames")->AsBoolean())
        for (int column = 0; column < grid->ColumnCount(); ++column)
            grid->SetColumnCaption(grid->Model()->FieldAt(column)->FieldName(), grid->Model()->FieldAt(column)->FieldName());
    grid->SetMultiSelect(Param(params, "MultiSelect")->AsBoolean());
    TXMLItem *columns = Param(params, "Columns");
    // Each child of "Columns" is named after a field. Names without a column in the grid and
    // properties other than "ButtonEdit" are skipped.
    for (int i = 0; i < columns->Count(); ++i) {
        TXMLItem *column = columns->SubItems(i);
        const int index = grid->Model()->ColumnOf(column->Name());
        if (index < 0 ||
            column->NamedItem(QStringLiteral("Property"))->Text().compare(QLatin1String("ButtonEdit"), Qt::CaseInsensitive) != 0)
            continue;
        for (auto click = Callbacks.PropertyClick.constBegin(); click != Callbacks.PropertyClick.constEnd(); ++click)
            if (click.key().compare(column->Name(), Qt::CaseInsensitive) == 0)
                grid->View()->setItemDelegateForColumn(index, new ButtonEditDelegate(click.value(), grid));
    }
    // 14.-15.
    RegistryLayoutStore store;
    // The order matters: the kept layout comes first, then the visibility from the fields and
    // parameters overrides it, and the widths are fitted last, when it is settled which columns
    // show.
    grid->RestoreLayout(store, form.LayoutKey());
    // The grid's filter here is the search box's, which starts empty: a kept
    // one would hide records for no reason the window shows.
    grid->Filter().Clear();
    grid->ApplyFilter();
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        const Field *field = grid->Model()->FieldAt(column);
        grid->SetColumnVisible(field->FieldName(), showAll || (field->Visible() && added(*field)));
    }
    grid->SizeVisibleColumnsToContents();

    // 16.-17.
    int result = -1;
    // The data set is checked again after exec, as it may have been closed while the window was
    // open.
    if (form.exec() == QDialog::Accepted && Items && Items->Active() && Items->FindField(QStringLiteral("ID"))) {
        const Field *id = Items->FieldByName(QStringLiteral("ID"));
        result = id->AsInteger();
        if (Param(params, "MultiSelect")->AsBoolean()) {
            TXMLItem *selected = Param(params, "SelectedRows");
            // Removes the IDs of an earlier call, so the tree holds this choice alone. After
            // Cancel the old list stays untouched.
            selected->Clear();
            const QList<Bookmark> rows = grid->SelectedRows();
            const std::unordered_set<Bookmark> chosen(rows.begin(), rows.end());
            // Walks the grid's rows rather than the selection, so the IDs come in the order shown
            // on screen and not in the order of clicking. The set keeps the test for each row
            // quick.
            for (int row = 0; row < grid->RowCount(); ++row)
                if (chosen.count(grid->Model()->BookmarkOf(row)))
                    selected->New(QStringLiteral("ID"))
                        ->SetAsInteger(Items->ValueAt(grid->Model()->RecordOf(row), id->Index()).toInt());
            // With no row selected the current record counts as the choice: for ID 42 the list
            // gets the single entry 42. An ID of 0 leaves it empty.
            if (selected->Count() == 0 && result != 0)
                selected->New(QStringLiteral("ID"))->SetAsInteger(result);
        }
    }
    // 18.-19.
    grid->StoreLayout(store, form.LayoutKey());
    // Gives the panel back before the form is destroyed; as a child of the form it would be
    // deleted with it. If its former parent is gone, it ends up hidden and without a parent.
    if (topPanel) {
        topPanel->hide();
        topPanel->setParent(topParent);
    }
    return result;
}
