/*
 * Builds the catalogue editor's widgets in code: an outer tab widget whose pages hold read-only
 * lists, the filters above them and rows of command buttons. Lists are bound to data sets through
 * named data sources, and commands are actions registered by name, so an action has to be added
 * before a row of buttons asks for it. Edit commands run through Guarded, which turns an Exception
 * into a message. ApplySortOrders works on the finished tree: it searches for the grids and reads
 * the Tag each one carries.
 */
#include "catalogue/ui/config_f.h"

#include "catalogue/list_columns.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/global_object_labels.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/session_colours.h"
#include "catalogue/stored_colours.h"
#include "catalogue/ui/profile_row_delegate.h"
#include "platform/dataset/field.h"

#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A list over the source with the catalogue's captions, its main columns
// first and the others hidden until the user shows them.
void BindList(TvDBGrid &Grid, DataSource *Source)
{
    DataSet *data = Source ? Source->GetDataSet() : nullptr;
    if (data)
        LabelCatalogueFields(*data);
    Grid.SetDataSource(Source);
    // The grid is bound even when there is no data set yet, but the column order can't be set
    // then, as it is looked up by the data set's name.
    if (!data)
        return;
    const QList<ListColumn> shown = ShownListColumns(data->Name());
    // Goes up from position 0, so each move lands behind the columns already placed: with A, B and
    // C listed, A goes to 0, B to 1 and C to 2, and the rest follow.
    for (int position = 0; position < shown.size(); ++position)
        Grid.MoveColumn(QString::fromLatin1(shown.at(position).Field), position);
}

// Gives the page's vertical layout, making it on the first call, so that several builders can
// append to one page and their order of calls is the order on screen. A page must not get a
// different kind of layout beforehand: the cast would give null, and Qt refuses a second layout on
// a widget that has one.
QVBoxLayout *PageLayout(QWidget *Page)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(Page->layout()))
        return layout;
    return new QVBoxLayout(Page);
}

// The nested tabs go below whatever the page already holds, because the layout appends.
QTabWidget *SubPages(QWidget *Page, const char *Name)
{
    auto *pages = new QTabWidget(Page);
    pages->setObjectName(QString::fromLatin1(Name));
    PageLayout(Page)->addWidget(pages);
    return pages;
}

// Sort order of a grid's data set by the grid's Tag (1: as it comes).
QString SortFields(int Tag)
{
    // An empty result, for Tag 1 and for values not listed, tells ApplySortOrders to leave the
    // data set's order alone.
    switch (Tag) {
    case 0:
        return QStringLiteral("ID");
    case 2:
        return QStringLiteral("SORTID;ID");
    case 3:
        return QStringLiteral("ORDERID;ID");
    case 4:
        return QStringLiteral("CODE;ID");
    default:
        return QString();
    }
}

// One missing field fails the whole list: "SORTID;ID" passes only if both SORTID and ID are found.
// Callers rule out an empty list first, since splitting it would still give one empty name to look
// up.
bool HasFields(const DataSet &Data, const QString &Names)
{
    for (const QString &name : Names.split(u';')) {
        if (!Data.FindField(name))
            return false;
    }
    return true;
}

// The order of the rows is the order of the tabs, except that BuildDictionaryPages slips one more
// page in after TabSheet10. TabSheet10, TabSheet19 and TabSheet59 are searched for again by name
// to hang more buttons on them, so renaming one here means changing that search too. The list is
// built on the first call, and the reference stays valid afterwards.
const QList<DictionaryPage> &DictionaryPages()
{
    static const QList<DictionaryPage> pages = {
        {"TabSheet9", "{Типы конструкций}", 6070100, "ds_constrtypes", "constrtypes", "ConstrTypesPanel", "BitBtn32",
         "BitBtn33", "BitBtn34"},
        {"TabSheet13", "{Уплотнители}", 6070200, "ds_utypes", "utypes", "UtypesPanel", "BitBtn35", "BitBtn36",
         "BitBtn37"},
        {"TabSheet10", "{Ламинация}", 6070300, "ds_lamtypes", "lamtypes", "LamTypesPanel", "BitBtn38", "BitBtn39",
         "BitBtn40"},
        {"TabSheet11", "{Цвета заказов}", 6070500, "ds_colors", "colors", "ColorsPanel", "BitBtn44", "BitBtn45",
         "BitBtn46"},
        {"TabSheet12", "{Типы заказов}", 6070600, "ds_offerType", "offertype", "", "BitBtn47", "BitBtn48", "BitBtn49"},
        {"TabSheet18", "{Источники клиентов}", 6070700, "ds_clientsfrom", "clientsfrom", "", "BitBtn50", "BitBtn51",
         "BitBtn52"},
        {"TabSheet19", "{Цвета накладок}", 6070800, "ds_fdecors", "fdecors", "FDecorsPanel", "BitBtn53", "BitBtn54",
         "BitBtn55"},
        {"TabSheet46", "{Уведомления}", 0, "ds_notice", "notice", "NoticePanel", "BitBtn118", "BitBtn119",
         "BitBtn120"},
        {"TabSheet59", "{Регионы}", 0, "ds_regions", "regions", "PanelRegions", "BitBtn155", "BitBtn168",
         "BitBtn169"},
        {"TabSheet6", "{Направления}", 0, "ds_gdirections", "", "GDirections", "BitBtn173", "BitBtn174",
         "BitBtn175"},
    };
    return pages;
}

// The same kind of rows for the production tabs, in tab order. Their Tag is 0 throughout, so their
// editors get 0 as the topic.
const QList<DictionaryPage> &ProductionPages()
{
    static const QList<DictionaryPage> pages = {
        {"TabSheetNConfig", "{Участки}", 0, "ds_nconfig", "nconfig", "NConfigPanel", "BitBtn126", "BitBtn127",
         "BitBtn128"},
        {"TabSheetStatusNP", "{Статусы}", 0, "ds_statusnp", "statusnp", "StatusNP", "BitBtn129", "BitBtn130",
         "BitBtn131"},
        {"TabSheetNPErrors", "{Ошибки}", 0, "ds_NPerrors", "NPERRORS", "", "BitBtn133", "BitBtn134", "BitBtn135"},
        {"TabSheetNRacks", "{Тележки}", 0, "ds_nracks", "NRACKS", "", "BitBtn136", "BitBtn137", "BitBtn138"},
        {"TabSheetNVPos", "{Виртуальные позиции}", 0, "ds_nvpos", "NVPOS", "PanelNVPos", "BitBtn139", "BitBtn140",
         "BitBtn141"},
        {"TabSheetNUsers", "{Рабочие смены}", 0, "ds_nusers", "NUSERS", "PanelNUsers", "BitBtn152", "BitBtn153",
         "BitBtn154"},
    };
    return pages;
}

} // namespace

// Stands between the handlers and Qt's signal delivery, through which an exception must not
// travel. What isn't derived from Exception still passes on, so handlers should throw that family
// of types.
void TConfigF::Guarded(const std::function<void()> &Do)
{
    try {
        Do();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// The Tag is kept as a dynamic property on the page, where AddDictionaryPage reads it back when a
// button is clicked. Captions hold Cyrillic text and are therefore read as UTF-8, while object
// names are plain ASCII.
QWidget *TConfigF::AddPage(QTabWidget *Pages, const char *Name, const char *Caption, int Tag)
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QString::fromLatin1(Name));
    page->setProperty("Tag", Tag);
    Pages->addTab(page, QString::fromUtf8(Caption));
    return page;
}

// Appends a read-only list that takes the page's spare height, so rows of buttons or filters added
// before it keep their natural height and stand above it. SortTag does nothing yet: it is stored
// on the grid for ApplySortOrders.
TvDBGrid *TConfigF::AddGrid(QWidget *Page, const char *Name, DataSet *Data, int SortTag)
{
    auto *grid = new TvDBGrid(Page);
    grid->setObjectName(QString::fromLatin1(Name));
    grid->setProperty("Tag", SortTag);
    grid->SetReadOnly(true);
    grid->SetMultiSelect(true);
    BindList(*grid, SourceOf(Data));
    PageLayout(Page)->addWidget(grid, 1);
    return grid;
}

QAction *TConfigF::AddAction(const char *Name, const char *Caption, std::function<void()> Run, bool Available)
{
    auto *action = new QAction(QString::fromUtf8(Caption), this);
    action->setObjectName(QString::fromLatin1(Name));
    // An action without a callable Run stays disabled whatever Available says, because calling an
    // empty std::function throws.
    action->setEnabled(Available && Run);
    // Run is copied into the connection, so callers may pass a temporary lambda. What that lambda
    // captures by reference must still live as long as the window does.
    connect(action, &QAction::triggered, this, [Run] { Guarded(Run); });
    // The object name is the key under which the action is registered, so names have to be unique
    // across the pages.
    FActions.insert(action->objectName(), action);
    return action;
}

// Makes one row of buttons from actions that are already registered, since each name is looked up
// at once. A button takes its text, enabled state and command from the action, so a later change
// to the action shows on the button without further work.
void TConfigF::AddButtons(QWidget *Page, const QStringList &Actions)
{
    auto *row = new QHBoxLayout;
    for (const QString &name : Actions) {
        auto *button = new QToolButton(Page);
        // The suffix keeps the button's name apart from the action's: AddGoodCat gets the button
        // AddGoodCatButton.
        button->setObjectName(name + QStringLiteral("Button"));
        button->setDefaultAction(Action(name));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(button);
    }
    row->addStretch();
    PageLayout(Page)->addLayout(row);
}

// Builds an Edit, New and Delete row above a list of one table. With Pages the result is a new
// tab; with Pages null it is a plain widget inside Host, which must then be given, and the caption
// goes unused.
QWidget *TConfigF::AddDictionaryPage(QTabWidget *Pages, const DictionaryPage &Page, QWidget *Host)
{
    QWidget *page = nullptr;
    if (Pages) {
        page = AddPage(Pages, Page.Name, Page.Caption, Page.Tag);
    } else {
        page = new QWidget(Host);
        page->setObjectName(QString::fromLatin1(Page.Name));
        page->setProperty("Tag", Page.Tag);
        PageLayout(Host)->addWidget(page, 1);
    }
    DataSource *source = Source(QString::fromLatin1(Page.Source));
    auto *grid = new TvDBGrid(page);
    // The grid gets a name but no Tag of its own. A missing property reads as 0, so
    // ApplySortOrders sorts these lists by ID where the table has that field.
    grid->setObjectName(QString::fromLatin1(Page.Name) + QStringLiteral("Grid"));
    grid->SetReadOnly(true);
    grid->SetMultiSelect(true);
    BindList(*grid, source);
    auto *row = new QHBoxLayout;
    const QString table = QString::fromLatin1(Page.Table);
    const QString panel = QString::fromLatin1(Page.Panel);
    // Reads the Tag at the time of the click, not now, so a Tag changed on the page later is the
    // one passed on.
    const auto topic = [page] { return page->property("Tag").toInt(); };
    // The lambdas copy the source pointer, the names and topic, because these locals are gone by
    // the time a button is clicked.
    const QList<QPair<const char *, std::function<void()>>> buttons = {
        {Page.Edit, [=, this] { EditRecord(*source, table, topic(), panel); }},
        {Page.New, [=, this] { AddRecord(*source, table, topic(), panel); }},
        {Page.Delete, [=, this] { DeleteRecord(*source); }},
    };
    // Runs parallel to the buttons list: index 0 edits, 1 adds and 2 deletes. Changing the order
    // of one means changing the other.
    const char *captions[] = {"{Редактировать}", "{Новый}", "{Удалить}"};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(QString::fromUtf8(captions[i]), page);
        button->setObjectName(QString::fromLatin1(buttons.at(i).first));
        connect(button, &QPushButton::clicked, this, [run = buttons.at(i).second] { Guarded(run); });
        row->addWidget(button);
    }
    row->addStretch();
    PageLayout(page)->addLayout(row);
    PageLayout(page)->addWidget(grid, 1);
    // Double-clicking edits the row just as the Edit button does, but an empty list is left alone,
    // as there is no record to open.
    grid->SetOnCellDblClick([this, source, table, topic, panel](DBGrid &) {
        if (source->GetDataSet() && !source->GetDataSet()->IsEmpty())
            Guarded([=, this] { EditRecord(*source, table, topic(), panel); });
    });
    return page;
}

// Order matters here. AddButtons looks its actions up at once, so the sheet actions come before
// the rates page, which shows one of them, and the kind, service and pricing actions come before
// the pages built after them. The order of the page builders is also the order of the outer tabs.
void TConfigF::BuildPages()
{
    auto *layout = new QVBoxLayout(this);
    PageControlGlobal = new QTabWidget(this);
    PageControlGlobal->setObjectName(QStringLiteral("PageControlGlobal"));
    layout->addWidget(PageControlGlobal, 1);
    AddSheetActions();

    QWidget *rates = AddPage(PageControlGlobal, "TabSheet3", "{Курсы и наценки}", 6010000);
    // The rates and the margins share the page's width half and half.
    auto *ratesRow = new QHBoxLayout;
    ratesRow->setSpacing(10);
    PanelCurr = new QWidget(rates);
    PanelCurr->setObjectName(QStringLiteral("PanelCurr"));
    ratesRow->addWidget(PanelCurr, 1);
    auto *margins = new QWidget(rates);
    margins->setObjectName(QStringLiteral("PanelMargins"));
    ratesRow->addWidget(margins, 1);
    PageLayout(rates)->addLayout(ratesRow, 1);
    // Each half gets a tab widget of its own with a single tab, whose caption serves as the
    // heading of that half. The empty name is only a start: it becomes the page's name plus
    // "Pages", for instance TabSheetCurrencyPages.
    const auto ratesPart = [this](QWidget *Panel, const DictionaryPage &Page) {
        auto *pages = SubPages(Panel, "");
        pages->setObjectName(QString::fromLatin1(Page.Name) + QStringLiteral("Pages"));
        AddDictionaryPage(pages, Page);
    };
    ratesPart(PanelCurr, {"TabSheetCurrency", "{ Курсы }", 6010000, "ds_currency", "currency", "CurrPanel", "BitBtn80",
                          "BitBtn79", "BitBtn81"});
    // The search goes through all levels below PanelCurr, which it must, as the page sits inside
    // the nested tab widget.
    AddButtons(PanelCurr->findChild<QWidget *>(QStringLiteral("TabSheetCurrency")), {QStringLiteral("ExportCurrA")});
    ratesPart(margins, {"TabSheetMargins", "{ Наценки }", 6010000, "ds_margins", "margins", "MarginsPanel",
                        "BitBtn83", "BitBtn82", "BitBtn84"});

    AddKindActions();
    AddServiceActions();
    AddPricingActions();
    BuildGoodsPage();
    BuildKomplPage();
    BuildProfilePages();
    BuildDictionaryPages();
    BuildSettingsPages();
    BuildServicePage();
    BuildFillMenus();

    // Added to the outer layout after the tab widget, so both buttons stay in view below whichever
    // page is open.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnApply = new QPushButton(QStringLiteral("{Применить}"), this);
    BtnApply->setObjectName(QStringLiteral("BtnApply"));
    connect(BtnApply, &QPushButton::clicked, this, [this] { Guarded([this] { BtnApplyClick(); }); });
    auto *close = new QPushButton(QStringLiteral("{Закрыть}"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    connect(close, &QPushButton::clicked, this, &TConfigF::reject);
    buttons->addWidget(BtnApply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Lays out the folder tree with its commands on the left and the filters, commands and list of
// objects on the right. The first argument of the category commands selects the tree: true means
// this one, and BuildKomplPage passes false. The second argument of AddCategory asks for a
// subfolder.
void TConfigF::BuildGoodsPage()
{
    QWidget *page = AddPage(PageControlGlobal, "TabSheetGoods", "{Объекты}", 6020000);
    auto *split = new QSplitter(page);
    auto *folders = new QWidget(split);
    BvoDBTreeView1 = new TBvoDBTreeView(folders);
    BvoDBTreeView1->setObjectName(QStringLiteral("BvoDBTreeView1"));
    AddAction("AddGoodCat", "{Добавить раздел}", [this] { AddCategory(true, false); });
    AddAction("AddGoodCatP", "{Добавить подраздел}", [this] { AddCategory(true, true); });
    AddAction("DeleteGoodCat", "{Удалить раздел}", [this] { DeleteGoodCat(); });
    AddAction("MoveGoodCat", "{Переместить}", [this] { MoveCategory(true); });
    AddAction("MoveTopGoodCat", "{В корень}", [this] { MoveCategoryToRoot(true); });
    AddButtons(folders, {QStringLiteral("AddGoodCat"), QStringLiteral("AddGoodCatP"), QStringLiteral("DeleteGoodCat")});
    AddButtons(folders, {QStringLiteral("MoveGoodCat"), QStringLiteral("MoveTopGoodCat")});
    AddButtons(folders, {QStringLiteral("RenameObjectA")});
    PageLayout(folders)->addWidget(BvoDBTreeView1, 1);

    auto *objects = new QWidget(split);
    auto *filter = new QHBoxLayout;
    FilterCheckBox = new QCheckBox(QStringLiteral("{Показывать все объекты}"), objects);
    FilterCheckBox->setObjectName(QStringLiteral("FilterCheckBox"));
    FilterEdit = new QLineEdit(objects);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setPlaceholderText(TranslateText(QStringLiteral("{Поиск по наименованию или артикулу}")));
    DBLookupComboBoxCurrency = new DBLookupComboBox(objects);
    DBLookupComboBoxCurrency->setObjectName(QStringLiteral("DBLookupComboBoxCurrency"));
    DBLookupComboBoxMargins = new DBLookupComboBox(objects);
    DBLookupComboBoxMargins->setObjectName(QStringLiteral("DBLookupComboBoxMargins"));
    // Both boxes are set up alike and differ only in the list source and the tooltip, which are
    // picked by comparing the pointer.
    for (DBLookupComboBox *box : {DBLookupComboBoxCurrency, DBLookupComboBoxMargins}) {
        box->SetListSource(Source(box == DBLookupComboBoxCurrency ? QStringLiteral("ds_currency")
                                                                   : QStringLiteral("ds_margins")));
        box->SetKeyField(QStringLiteral("ID"));
        box->SetListField(QStringLiteral("NAME"));
        box->setToolTip(TranslateText(box == DBLookupComboBoxCurrency ? QStringLiteral("{Валюта}")
                                                                      : QStringLiteral("{Наценка}")));
        // The activated signal comes from a choice by the user and not from code that changes the
        // index, so setting a box in code doesn't filter the list by itself.
        connect(box, &QComboBox::activated, this, [this] { RefilterList(DMC->goods); });
        box->installEventFilter(this);
    }
    filter->addWidget(FilterCheckBox);
    filter->addWidget(FilterEdit, 1);
    filter->addWidget(DBLookupComboBoxCurrency);
    filter->addWidget(DBLookupComboBoxMargins);
    PageLayout(objects)->addLayout(filter);
    connect(FilterCheckBox, &QCheckBox::toggled, this, [this] { RefilterGoods(); });
    // Fires on each change of the text, whether typed or set by code, and so also when the clear
    // button empties the field.
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { RefilterList(DMC->goods); });

    // The object editors are supplied from outside through these slots. Whether an action is
    // enabled is settled here, once, while its lambda fetches the slot again on each run. A slot
    // therefore has to be filled before the window is made, and must stay filled while the window
    // lives.
    const ConfigSlots &slots = CatalogueSlots();
    AddAction("EditObjectA", "{Редактировать}", [this] {
        if (!DMC->goods->IsEmpty())
            CatalogueSlots().EditObject(*this, DMC->goods->FieldByName(QStringLiteral("ID"))->AsInteger());
    }, bool(slots.EditObject));
    // An ID of 0 asks the editor for a new object; EditObjectA passes the ID of the current record
    // instead.
    AddAction("AddObjectA", "{Новый}", [this] { CatalogueSlots().EditObject(*this, 0); }, bool(slots.EditObject));
    AddAction("EditNewObjectA", "{Новый по образцу}", [this] { CatalogueSlots().EditNewObject(*this); },
              bool(slots.EditNewObject));
    AddAction("DeleteObjectA", "{Удалить}", [this] { DeleteRecordOfKind(QStringLiteral("goods")); });
    // Looking up a name that isn't there would give an empty function, and calling that throws, so
    // the action is enabled only if the command is registered.
    AddAction("TreeA", "{Дерево}", [this] { CatalogueSlots().Commands.value(QStringLiteral("TreeA"))(*this); },
              slots.Commands.contains(QStringLiteral("TreeA")));
    AddAction("N64", "{Создать ламинацию}", [this] { CatalogueSlots().Commands.value(QStringLiteral("N64"))(*this); },
              slots.Commands.contains(QStringLiteral("N64")));
    AddButtons(objects, {QStringLiteral("EditObjectA"), QStringLiteral("AddObjectA"), QStringLiteral("EditNewObjectA"),
                         QStringLiteral("DeleteObjectA"),
                         QStringLiteral("TreeA"), QStringLiteral("N64")});
    AddButtons(objects, {QStringLiteral("CopyObjectA"), QStringLiteral("CopyObjectsToBufA"),
                         QStringLiteral("DeleteObjectsGA"), QStringLiteral("ExportObjectA"),
                         QStringLiteral("ExportPricesA")});
    AddAction("ImportPricesFromXLSA", "{Импорт цен}",
              [this] { CatalogueSlots().Commands.value(QStringLiteral("ImportPricesFromXLSA"))(*this); },
              slots.Commands.contains(QStringLiteral("ImportPricesFromXLSA")));
    AddButtons(objects, {QStringLiteral("ImportObjectA"), QStringLiteral("ImportPricesFromXLSA")});
    VDBGrid1 = AddGrid(objects, "VDBGrid1", DMC->goods);
    // Goes through the action instead of calling the editor directly, so a double click obeys the
    // same enabled state as the button and gets the same error handling.
    VDBGrid1->SetOnCellDblClick([this](DBGrid &) {
        if (!DMC->goods->IsEmpty() && Action(QStringLiteral("EditObjectA"))->isEnabled())
            Action(QStringLiteral("EditObjectA"))->trigger();
    });
    split->addWidget(folders);
    split->addWidget(objects);
    // When the window grows, the extra width goes to the objects' side, as the folders keep a
    // stretch of 0. The sizes 280 and 1000 are just the starting proportions.
    split->setStretchFactor(1, 3);
    split->setSizes({280, 1000});
    PageLayout(page)->addWidget(split, 1);
    // Each return to this page switches the goods filter on, whatever state it was left in while
    // another page was open.
    connect(PageControlGlobal, &QTabWidget::currentChanged, this, [this, page] {
        if (PageControlGlobal->currentWidget() == page)
            DMC->goods->SetFiltered(true);
    });
}

// Follows the plan of the goods page, with the second tree and its own filter fields. Folders are
// edited as records here, through the KomplCatPanel panel, where the goods page has a rename
// command.
void TConfigF::BuildKomplPage()
{
    QWidget *page = AddPage(PageControlGlobal, "TabSheet1", "{Дополнения}", 6030000);
    auto *split = new QSplitter(page);
    auto *folders = new QWidget(split);
    BvoDBTreeView2 = new TBvoDBTreeView(folders);
    BvoDBTreeView2->setObjectName(QStringLiteral("BvoDBTreeView2"));
    AddAction("AddKomplCat", "{Добавить}", [this] { AddCategory(false, false); });
    AddAction("DeleteKomplCat", "{Удалить}", [this] { DeleteKomplCat(); });
    AddAction("EditKomplCatA", "{Изменить}", [this] {
        EditRecord(*Source(QStringLiteral("ds_komplcat")), QStringLiteral("komplcat"), 0,
                   QStringLiteral("KomplCatPanel"));
    });
    AddAction("MoveKomplCatA", "{Переместить}", [this] { MoveCategory(false); });
    AddAction("MoveTopKomlCatA", "{В корень}", [this] { MoveCategoryToRoot(false); });
    AddButtons(folders, {QStringLiteral("AddKomplCat"), QStringLiteral("DeleteKomplCat"),
                         QStringLiteral("EditKomplCatA")});
    AddButtons(folders, {QStringLiteral("MoveKomplCatA"), QStringLiteral("MoveTopKomlCatA")});
    PageLayout(folders)->addWidget(BvoDBTreeView2, 1);

    auto *items = new QWidget(split);
    auto *filter = new QHBoxLayout;
    FilterCheckBoxK = new QCheckBox(QStringLiteral("{Показывать все объекты}"), items);
    FilterCheckBoxK->setObjectName(QStringLiteral("FilterCheckBoxK"));
    FilterEditK = new QLineEdit(items);
    FilterEditK->setObjectName(QStringLiteral("FilterEditK"));
    FilterEditK->setClearButtonEnabled(true);
    filter->addWidget(FilterCheckBoxK);
    filter->addWidget(FilterEditK, 1);
    PageLayout(items)->addLayout(filter);
    connect(FilterCheckBoxK, &QCheckBox::toggled, this, [this] { RefilterKompl(); });
    connect(FilterEditK, &QLineEdit::textChanged, this, [this] { RefilterList(DMC->kompl); });
    AddKindButtons(items, QStringLiteral("kompl"));
    AddButtons(items, {QStringLiteral("ExportKomplA"), QStringLiteral("ImportKomplA")});
    VDBGridKompl = AddGrid(items, "VDBGridKompl", DMC->kompl);
    // EditKomplA is looked up at the double click, not while the page is built, and its enabled
    // state is respected.
    VDBGridKompl->SetOnCellDblClick([this](DBGrid &) {
        if (!DMC->kompl->IsEmpty() && Action(QStringLiteral("EditKomplA"))->isEnabled())
            Action(QStringLiteral("EditKomplA"))->trigger();
    });
    split->addWidget(folders);
    split->addWidget(items);
    split->setStretchFactor(1, 3);
    split->setSizes({280, 1000});
    PageLayout(page)->addWidget(split, 1);
}

// Adds a box that offers the profile systems but is tied to no record: it gets a list source and
// no data source, so a choice writes to no field. It is left to the caller to connect the box or
// read it in a filter.
DBLookupComboBox *TConfigF::AddSystemBox(QWidget *Page, const char *Name, QHBoxLayout *Row)
{
    auto *box = new DBLookupComboBox(Page);
    box->setObjectName(QString::fromLatin1(Name));
    box->SetListSource(Source(QStringLiteral("ds_profsys_copy")));
    box->SetKeyField(QStringLiteral("ID"));
    box->SetListField(QStringLiteral("ProfName"));
    Row->addWidget(box);
    return box;
}

// Builds four outer tabs: the glass panes, the profile systems with four tabs of their own, the
// fittings, and the fittings grid, which starts hidden.
void TConfigF::BuildProfilePages()
{
    QWidget *panes = AddPage(PageControlGlobal, "TabSheet7", "{Стеклопакеты}", 6040100);
    auto *paneFilter = new QHBoxLayout;
    EditPanesFilter = new QLineEdit(panes);
    EditPanesFilter->setObjectName(QStringLiteral("EditPanesFilter"));
    paneFilter->addWidget(EditPanesFilter, 1);
    DBLCBProfsysPanes = AddSystemBox(panes, "DBLCBProfsysPanes", paneFilter);
    AddAction("FilterPanesA", "{Отобрать}", [this] { RefilterList(DMC->PaneTypes); });
    // Typing filters at once, but the system box has no connection of its own: a newly chosen
    // system takes effect with the next filter command or change of the text.
    connect(EditPanesFilter, &QLineEdit::textChanged, this, [this] { RefilterList(DMC->PaneTypes); });
    PageLayout(panes)->addLayout(paneFilter);
    AddAction("ClearPanesFilterA", "{Все}", [this] {
        // An index of -1 means nothing is chosen. Setting it runs no filter, hence the explicit
        // trigger after it. The typed text is left as it is.
        DBLCBProfsysPanes->setCurrentIndex(-1);
        Action(QStringLiteral("FilterPanesA"))->trigger();
    });
    AddButtons(panes, {QStringLiteral("FilterPanesA"), QStringLiteral("ClearPanesFilterA")});
    AddKindButtons(panes, QStringLiteral("PaneTypes"));
    AddButtons(panes, {QStringLiteral("ExportPanesA"), QStringLiteral("ImportPanesA")});
    AddGrid(panes, "VDBGridPanes", DMC->PaneTypes);

    QWidget *profiles = AddPage(PageControlGlobal, "TabSheet4", "{Профильные системы}", 6050000);
    PageControl3 = SubPages(profiles, "PageControl3");
    QWidget *systems = AddPage(PageControl3, "TabSheet14", "{Системы}", 6050100);
    AddKindButtons(systems, QStringLiteral("Profsys"));
    AddButtons(systems, {QStringLiteral("ExportProfA"), QStringLiteral("ImportProfA")});
    AddGrid(systems, "VDBGrid8", DMC->Profsys);
    AddGlobalObjectLabels(systems, GlobalLabelPage::Systems);

    QWidget *articuls = AddPage(PageControl3, "TabSheet17", "{Основные профили}", 6050200);
    auto *articulsFilter = new QHBoxLayout;
    // Unlike the boxes from AddSystemBox, these are bound to fields of the ds_tids record, so the
    // user's choice is held in that record as data.
    const auto tidsBox = [this, articuls, articulsFilter](const char *Name, const char *Field, const char *List,
                                                          const char *Display) {
        auto *box = new DBLookupComboBox(articuls);
        box->setObjectName(QString::fromLatin1(Name));
        box->SetDataSource(Source(QStringLiteral("ds_tids")));
        box->SetDataField(QString::fromLatin1(Field));
        box->SetListSource(Source(QString::fromLatin1(List)));
        box->SetKeyField(QStringLiteral("ID"));
        box->SetListField(QString::fromLatin1(Display));
        articulsFilter->addWidget(box);
        return box;
    };
    DBLookupComboBox1 = tidsBox("DBLookupComboBox1", "PS_ID", "ds_profsys_copy", "ProfName");
    DBLookupComboBox4 = tidsBox("DBLookupComboBox4", "CT_ID", "ds_constrtypes_copy", "NAME");
    AddAction("FilterProfilesA", "{Отобрать}", [this] {
        // Settles an edit still pending in the TIDS record before the list is filtered by it.
        // Without this step the filter could run while the latest choice is not yet in the record.
        DMC->TIDS->CheckBrowseMode();
        RefilterList(DMC->articuls);
    });
    // Turns the filter off without touching the two boxes, so their values are still there for the
    // next filtering.
    AddAction("ClearProfilesFilterA", "{Показать все}", [] { DMC->articuls->SetFiltered(false); });
    PageLayout(articuls)->addLayout(articulsFilter);
    AddButtons(articuls, {QStringLiteral("FilterProfilesA"), QStringLiteral("ClearProfilesFilterA"),
                          QStringLiteral("TestGParamsA")});
    AddKindButtons(articuls, QStringLiteral("articuls"));
    BuildColorsMenu(articuls);
    TvDBGrid *articulsGrid = AddGrid(articuls, "VDBGridArticuls", DMC->articuls);
    // A view doesn't take ownership of its delegate, so the grid is passed a second time as the
    // parent that will delete it.
    articulsGrid->View()->setItemDelegate(new ProfileRowDelegate(*articulsGrid, articulsGrid));
    AddGlobalObjectLabels(articuls, GlobalLabelPage::MainProfiles);

    // Makes one tab with a system box, a pair of filter commands and a list, for the two pages
    // that differ only in names and data set. It returns the box so that the caller can keep it in
    // a member.
    const auto systemFiltered = [this](const char *PageName, const char *Caption, int Tag, const char *BoxName,
                                       const char *FilterName, DataSet *Data, const QString &Kind,
                                       const char *GridName) {
        QWidget *page = AddPage(PageControl3, PageName, Caption, Tag);
        auto *row = new QHBoxLayout;
        DBLookupComboBox *box = AddSystemBox(page, BoxName, row);
        row->addStretch();
        PageLayout(page)->addLayout(row);
        AddAction(FilterName, "{Отобрать}", [Data] {
            // Switched off and on again so that the rows are tested anew, even if the filter was
            // already on when another system was chosen.
            Data->SetFiltered(false);
            Data->SetFiltered(true);
        });
        // Derives the second action's name from the first: FilterPriclA gives FilterPriclAOff. The
        // converted name lives until the AddAction call ends, which is enough, as AddAction makes
        // its own string of it.
        const QString clear = QString::fromLatin1(FilterName) + QStringLiteral("Off");
        AddAction(clear.toLatin1().constData(), "{Показать все}", [Data] { Data->SetFiltered(false); });
        AddButtons(page, {QString::fromLatin1(FilterName), clear});
        AddKindButtons(page, Kind);
        AddGrid(page, GridName, Data);
        return box;
    };
    DBLookupComboBox2 = systemFiltered("TabSheet15", "{Спец. профиля}", 6050300, "DBLookupComboBox2", "FilterPriclA",
                                       DMC->pricl, QStringLiteral("pricl"), "VDBGrid10");
    DBLookupComboBox3 = systemFiltered("TabSheet16", "{Расширители}", 6050400, "DBLookupComboBox3", "FilterRasshA",
                                       DMC->Rassh, QStringLiteral("Rassh"), "VDBGrid11");

    QWidget *furn = AddPage(PageControlGlobal, "TabSheet5", "{Фурнитура}", 6060000);
    AddKindButtons(furn, QStringLiteral("Furn"));
    AddButtons(furn, {QStringLiteral("ExportFurnA"), QStringLiteral("ImportFurnA")});
    AddGrid(furn, "VDBGrid6", DMC->Furn);
    AddGlobalObjectLabels(furn, GlobalLabelPage::Fittings);
    QWidget *grid = AddPage(PageControlGlobal, "TabFS", "{Фурнитурная сетка}", 0);
    BuildFittingsGrid(grid);
    // The tab is hidden, not removed, so it can be shown later and keeps its index.
    // ShowConfigWindowOnly calls ShowFittingsGridIfStored when the editor opens with all pages.
    PageControlGlobal->setTabVisible(PageControlGlobal->indexOf(grid), false);
}

// Fills the menu from the session's colours as they stand at this moment, one entry per colour
// with a 16 by 16 swatch of its background.
void TConfigF::BuildColorsMenu(QWidget *Page)
{
    ColorsMenu = new QMenu(this);
    ColorsMenu->setObjectName(QStringLiteral("ColorsMenu"));
    for (const SessionColour &colour : SessionColours()) {
        QPixmap icon(16, 16);
        icon.fill(StoredColour(colour.Background));
        QAction *item = ColorsMenu->addAction(QIcon(icon), colour.Name);
        // The ID is copied into the handler, because the loop's reference to the colour isn't
        // valid once the menu is used.
        connect(item, &QAction::triggered, this, [this, id = colour.ID] { Guarded([this, id] { ColorMenuAClick(id); }); });
    }
    auto *button = new QPushButton(QStringLiteral("{Цвета}"), Page);
    button->setObjectName(QStringLiteral("BitBtnArticulsColors"));
    // With no colours there would be nothing to pop up, so the button is disabled.
    button->setEnabled(!ColorsMenu->isEmpty());
    connect(button, &QPushButton::clicked, this, [this] { ColorsMenu->popup(QCursor::pos()); });
    // The left alignment keeps the button at its natural width; without it the vertical layout
    // would stretch it across the page.
    static_cast<QBoxLayout *>(PageLayout(Page))->addWidget(button, 0, Qt::AlignLeft);
}

// Puts the chosen colour on the current record alone, even when several rows of the grid are
// selected. Edit must come before the field is set and Post before ApplyUpdates, which works on
// posted changes. A failure on the way reaches the user through the menu entry's Guarded call.
void TConfigF::ColorMenuAClick(int ID)
{
    DataSet &articuls = *DMC->articuls;
    if (articuls.IsEmpty())
        return;
    articuls.Edit();
    articuls.FieldByName(QStringLiteral("fill_Colors_ID"))->SetAsInteger(ID);
    articuls.Post();
    articuls.ApplyUpdates(0);
}

// Builds the dictionaries from the table of pages, then adds the parts that don't fit it: extra
// commands on some pages and two pages with editors of their own. The production tabs follow as a
// separate outer page.
void TConfigF::BuildDictionaryPages()
{
    QWidget *lists = AddPage(PageControlGlobal, "TabSheetList", "{Справочники}", 6070000);
    PageControlList = SubPages(lists, "PageControlList");
    const QList<DictionaryPage> &pages = DictionaryPages();
    for (int i = 0; i < pages.size(); ++i) {
        AddDictionaryPage(PageControlList, pages.at(i));
        // Puts the Inners page straight after TabSheet10, which keeps the Tags ascending: 6070300,
        // then 6070400, then 6070500 for TabSheet11. In tab indexes, TabSheet10 is 2, the added
        // page 3 and TabSheet11 4.
        if (QLatin1String(pages.at(i).Name) == QLatin1String("TabSheet10")) {
            QWidget *inners = AddPage(PageControlList, "TabSheetLists", "{Шпроссы}", 6070400);
            AddKindButtons(inners, QStringLiteral("Inners"));
            AddGrid(inners, "VDBGridInners", DMC->Inners);
        }
    }
    // These searches have to follow the loop, since the pages they look for are made there.
    AddButtons(PageControlList->findChild<QWidget *>(QStringLiteral("TabSheet10")),
               {QStringLiteral("CopylamTypesA"), QStringLiteral("ExportLamTypesA"), QStringLiteral("ImportLamTypesA")});
    AddButtons(PageControlList->findChild<QWidget *>(QStringLiteral("TabSheet59")),
               {QStringLiteral("ExportRegionsA"), QStringLiteral("ImportRegionsA")});
    AddAction("CopyDecorA", "{Копировать}", [this] { CopyDecor(); });
    QWidget *decors = PageControlList->findChild<QWidget *>(QStringLiteral("TabSheet19"));
    auto *copyDecor = new QPushButton(QStringLiteral("{Копировать}"), decors);
    copyDecor->setObjectName(QStringLiteral("BitBtn178"));
    // Connected to the action's trigger, so the click runs the handler that AddAction has already
    // wrapped in Guarded.
    connect(copyDecor, &QPushButton::clicked, Action(QStringLiteral("CopyDecorA")), &QAction::trigger);
    // AddDictionaryPage has given the page its layout already. Position 0 places the button above
    // the row of Edit, New and Delete.
    static_cast<QBoxLayout *>(decors->layout())->insertWidget(0, copyDecor, 0, Qt::AlignLeft);
    // A counterpart of AddDictionaryPage for tables whose records are edited by a supplied
    // function instead of a detail panel. The function gets the data set already in edit or insert
    // state and has to post the record itself. The grid here has no double click and no multiple
    // selection.
    const auto byEditor = [this](const char *Name, const char *Caption, int Tag, const char *SourceName,
                                 const char *Edit, const char *New, const char *Delete,
                                 std::function<void(DataSet &)> Editor) {
        QWidget *page = AddPage(PageControlList, Name, Caption, Tag);
        DataSource *source = Source(QString::fromLatin1(SourceName));
        auto *row = new QHBoxLayout;
        const char *captions[] = {"{Редактировать}", "{Новый}", "{Удалить}"};
        const char *names[] = {Edit, New, Delete};
        for (int i = 0; i < 3; ++i) {
            auto *button = new QPushButton(QString::fromUtf8(captions[i]), page);
            button->setObjectName(QString::fromLatin1(names[i]));
            // Edit and New need the supplied function and are disabled without it; Delete, at
            // index 2, works regardless.
            button->setEnabled(i == 2 || bool(Editor));
            connect(button, &QPushButton::clicked, this, [this, i, source, Editor] {
                Guarded([this, i, source, Editor] {
                    DataSet &data = *source->GetDataSet();
                    // Index 2 deletes, 0 edits the current record, and 1, the remaining case,
                    // appends a new one. Delete leaves before the guard below is set up, as no
                    // edit has been opened.
                    if (i == 2) {
                        DeleteRecord(*source);
                        return;
                    }
                    if (i == 0) {
                        if (data.IsEmpty())
                            return;
                        data.Edit();
                    } else {
                        AppendWithID(data, data.Name());
                    }
                    // Whatever the editor leaves unposted is dropped, whether it returns normally
                    // or throws, so the data set isn't left in edit state and an abandoned new
                    // record doesn't stay behind.
                    const auto cancel = qScopeGuard([&data] { data.Cancel(); });
                    Editor(data);
                });
            });
            row->addWidget(button);
        }
        row->addStretch();
        PageLayout(page)->addLayout(row);
        auto *grid = new TvDBGrid(page);
        grid->setObjectName(QString::fromLatin1(Name) + QStringLiteral("Grid"));
        grid->SetReadOnly(true);
        BindList(*grid, source);
        PageLayout(page)->addWidget(grid, 1);
        return page;
    };
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    // The hook is copied into the buttons now, so it has to be set before the window is made.
    // Setting it later changes neither the handler nor the disabled buttons.
    byEditor("TabSheet20", "{Статусы}", 6070900, "ds_status", "BitBtn56", "BitBtn57", "BitBtn58", hooks.EditStatus);
    QWidget *users = byEditor("UsersTabSheet", "{Учетные записи}", 6071000, "ds_users", "BitBtn115", "BitBtn116",
                              "BitBtn117", hooks.EditUser);
    auto *usersRow = new QHBoxLayout;
    usersRow->addWidget(new QLabel(QStringLiteral("{Пароль для настроек}:"), users));
    // ShowConfigWindowOnly fills this field and the check box below before a user-accounts opening
    // and reads both back after it, so they must stay reachable as members.
    UsersEditPSW = new QLineEdit(users);
    UsersEditPSW->setObjectName(QStringLiteral("UsersEditPSW"));
    UsersEditPSW->setEchoMode(QLineEdit::Password);
    usersRow->addWidget(UsersEditPSW);
    CBXDisableACU = new QCheckBox(QStringLiteral("{Отключить автосоздание пользователей при подключении}"), users);
    CBXDisableACU->setObjectName(QStringLiteral("CBXDisableACU"));
    usersRow->addWidget(CBXDisableACU);
    usersRow->addStretch();
    PageLayout(users)->addLayout(usersRow);
    // The textEdited signal reports typing only, not setText, so filling in the stored password on
    // opening doesn't count as a change.
    connect(UsersEditPSW, &QLineEdit::textEdited, this, [this] { PasswordsChanged = true; });

    QWidget *production = AddPage(PageControlGlobal, "TabSheetNMans", "{Безбумажное производство}", 0);
    PageControl7 = SubPages(production, "PageControl7");
    for (const DictionaryPage &page : ProductionPages())
        AddDictionaryPage(PageControl7, page);
}

// BuildSettingsControls goes first, because BuildUserReportsPage searches for its tab by name and
// needs it to exist.
void TConfigF::BuildSettingsPages()
{
    QWidget *settings = AddPage(PageControlGlobal, "TabSheetGlobalSettings", "{Глобальные настройки}", 6080000);
    PageControl4 = SubPages(settings, "PageControl4");
    BuildSettingsControls();
    BuildUserReportsPage();
}

// Fills a page that exists already with two groups that share its height equally: the connected
// reports above and, if the main data module is there, the built-in ones below.
void TConfigF::BuildUserReportsPage()
{
    // A built-in template reaches a menu once it is saved to the reports
    // folder and connected here: the page holds both lists.
    QWidget *page = findChild<QWidget *>(QStringLiteral("TabSheetUserReports"));
    const auto group = [page](const char *Name, const char *Caption) {
        auto *box = new QGroupBox(QString::fromUtf8(Caption), page);
        box->setObjectName(QString::fromLatin1(Name));
        PageLayout(page)->addWidget(box, 1);
        return box;
    };
    // Pages is null, so the list is placed straight into the group box and the empty caption is
    // never shown.
    QWidget *connected = AddDictionaryPage(nullptr,
                                           {"TabSheetReports", "", 0, "ds_reports", "reports", "Reportpanel",
                                            "BitBtn107", "BitBtn121", "BitBtn122"},
                                           group("GroupBoxReports", "{ Подключенные отчеты }"));
    AddButtons(connected, {QStringLiteral("SaveStandartReportA")});
    // The built-in reports belong to the main data module, so without it the page ends with the
    // connected ones.
    if (!DM)
        return;
    auto *internalReports = new DataSource(this);
    internalReports->setObjectName(QStringLiteral("ds_intreports"));
    internalReports->SetDataSet(DM->IntReports);
    // Registered before the grid is made, because AddGrid asks SourceOf for the data set's source.
    // The source object is the window's child, while the data set stays with DM.
    FSources.insert(internalReports->objectName(), internalReports);
    QGroupBox *builtIn = group("GroupBoxInternalReports", "{ Встроенные отчеты }");
    AddButtons(builtIn, {QStringLiteral("SaveInternalReportA")});
    TvDBGrid *grid = AddGrid(builtIn, "GridInternalReports", DM->IntReports);
    // AddGrid switches multiple selection on, so it has to be switched off after the grid is made.
    grid->SetMultiSelect(false);
    grid->SetColumnVisible(QStringLiteral("ID"), false);
    grid->SetColumnVisible(QStringLiteral("REPORT"), false);
    grid->SetColumnCaption(QStringLiteral("NO"), TranslateText(QStringLiteral("{Код}")));
}

// Builds the log page. A change of the log's text lets Qt handle waiting events, but not user
// input, so a long command can repaint its progress without a click starting a second command in
// the middle. Timers and queued calls may still run at that point, so code that writes to the log
// must allow for them.
void TConfigF::BuildServicePage()
{
    QWidget *service = AddPage(PageControlGlobal, "TabSheetService", "{Служебные}", 6110000);
    Memo1 = new QPlainTextEdit(service);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setToolTip(QStringLiteral("{Shift + щелчок: системы клиентских баз}"));
    // The filter goes on the viewport because a scrolling text widget gets its mouse events there,
    // not on the outer widget.
    Memo1->viewport()->installEventFilter(this);
    // Long commands write here as they go; the log paints meanwhile.
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    PageLayout(service)->addWidget(Memo1, 1);
    BuildServiceButtons(service);
}

// Must run after the pages are built, since it finds the grids by searching the window. Where two
// grids share a data set, the one visited last sets the order.
void TConfigF::ApplySortOrders()
{
    for (TvDBGrid *grid : findChildren<TvDBGrid *>()) {
        DataSet *data = grid->GetDataSet();
        const QString fields = SortFields(grid->property("Tag").toInt());
        // A sort order that names a field the table lacks keeps the table's order.
        if (data && !fields.isEmpty() && HasFields(*data, fields))
            data->SetIndexFieldNames(fields);
    }
    // Replaces the order the loop may have set for this data set: PARENTTIP first, then ORDERID,
    // with ID to settle ties. If one of the three fields is missing, the order from the loop
    // remains.
    const QString articuls = QStringLiteral("PARENTTIP;ORDERID;ID");
    if (HasFields(*DMC->articuls, articuls))
        DMC->articuls->SetIndexFieldNames(articuls);
    // Both folder trees are linked alike: a record's PID names the ID of its parent, so a PID of 7
    // hangs it under the folder with ID 7, and a PID of 0 puts it at the top level. The source is
    // set last, when the field names and root value are already in place.
    for (TBvoDBTreeView *tree : {BvoDBTreeView1, BvoDBTreeView2}) {
        tree->SetMasterTreeKeyField(QStringLiteral("ID"));
        tree->SetMasterChildField(QStringLiteral("PID"));
        tree->SetMasterDisplayField(QStringLiteral("NAME"));
        tree->SetRootValue(QStringLiteral("0"));
        tree->SetMasterSource(Source(tree == BvoDBTreeView1 ? QStringLiteral("ds_goodcat")
                                                            : QStringLiteral("ds_komplcat")));
    }
}
