/*
 * Builds and runs the main orders window, with its widgets, menus, actions and signal links made
 * in code instead of a form file. CreateComponents makes the controls and their static wiring;
 * FormCreate then adds the commands, binds the data module's sets, loads options and picks the
 * first tab with its signals blocked. The first show event queues FormActivate, which lists that
 * tab once the window is up. One order grid serves several tabs and is moved between them, so
 * column layouts are kept as byte streams in GridLayoutStreams. The destructor unhooks the data
 * and saves layouts and options while the widgets still exist.
 */
#include "offers/ui/view_offers_f.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/ui/cx_filter_form_f.h"
#include "foundation/ui/cx_utils.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/batch_name_compare.h"
#include "offers/grid_texts.h"
#include "offers/offer_tabs.h"
#include "offers/ui/command_action.h"
#include "offers/view_offers_hooks.h"
#include "offers/ui/load_chart.h"
#include "offers/ui/position_strip_delegate.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

// The current window, or null when there is none. The constructor sets it before any control
// exists, and the destructor clears it only if it still points to the same instance, so a newer
// window is not lost when an older one goes.
TViewOffersF *ViewOffersF = nullptr;

namespace {

// The page gets its vertical layout here because callers add their controls through
// page->layout(). The Tag is read back by keyReleaseEvent as the help topic of the current page.
QWidget *AddPage(QTabWidget *tabs, const QString &name, const QString &caption, int helpTag)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    page->setProperty("Tag", helpTag);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    tabs->addTab(page, caption);
    return page;
}

// Without a parent the widget belongs to nobody until a layout, splitter or scroll area adopts it,
// so each parentless control must be placed somewhere.
template <class W> W *Named(const QString &name, QWidget *parent = nullptr)
{
    auto *widget = new W(parent);
    widget->setObjectName(name);
    return widget;
}

// The layout is always a QHBoxLayout. Callers rely on that when they cast layout() to it to add
// stretch.
QWidget *Row(const QString &name, QWidget *parent = nullptr)
{
    auto *row = Named<QWidget>(name, parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return row;
}

// The container must already have a layout, as pages and rows do. Adding a widget also gives it
// its parent, which is how controls made by Named without one get an owner.
void AddTo(QWidget *container, std::initializer_list<QWidget *> widgets)
{
    for (QWidget *widget : widgets)
        container->layout()->addWidget(widget);
}

// A click triggers the action, and the action's changed signal carries text, visibility and
// enabled state back to the button. Translating, hiding or disabling the action is therefore
// enough. The tool tip is copied only once, here.
QPushButton *ActionButton(const QString &name, QAction *action)
{
    auto *button = Named<QPushButton>(name);
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setVisible(action->isVisible());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

} // namespace

// FormCreate uses the controls unchecked, so CreateComponents has to run first.
TViewOffersF::TViewOffersF(QWidget *parent) : QDialog(parent)
{
    ViewOffersF = this;
    setObjectName(QStringLiteral("ViewOffersF"));
    setWindowTitle(QStringLiteral("{Заказы}"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1280, 800);
    CreateComponents();
    FormCreate();
}

// The hooks are removed first, so data events stop before saving starts. FormDestroy still reads
// the controls, which works because Qt deletes child widgets only after this body has finished.
TViewOffersF::~TViewOffersF()
{
    RemoveDataHooks();
    FormDestroy();
    if (ViewOffersF == this)
        ViewOffersF = nullptr;
}

// Adding the action to the window makes its shortcut work even if no menu or tool bar shows it.
// FActions collects the actions made here, so that FormCreate can go over them by Tag.
QAction *TViewOffersF::MakeAction(const QString &Name, const QString &Caption, int Tag)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setProperty("Tag", Tag);
    addAction(action);
    FActions << action;
    return action;
}

// Makes the controls and connects them, without touching the data module. Values set before the
// signals are connected, such as the filter dates and radio buttons, cause no saving or redrawing.
void TViewOffersF::CreateComponents()
{
    // --- actions
    RefreshA = MakeAction(QStringLiteral("RefreshA"), QStringLiteral("{Обновить}"));
    RefreshA->setShortcut(QKeySequence(Qt::Key_F5));
    ApplyFilterA = MakeAction(QStringLiteral("ApplyFilterA"), QStringLiteral("{Применить}"));
    FilterOfferByNoA = MakeAction(QStringLiteral("FilterOfferByNoA"), QStringLiteral("{Найти заказ}"));
    CancelSort = MakeAction(QStringLiteral("CancelSort"), QStringLiteral("{Отменить сортировку}"));
    UsersA = MakeAction(QStringLiteral("UsersA"), QStringLiteral("{Учетные записи}"));
    WmControlA = MakeAction(QStringLiteral("WmControlA"), QStringLiteral("{Сервер заказов}"));
    for (int i = 0; i < 9; ++i)
        NU[size_t(i)] = MakeAction(QStringLiteral("NU") + QString::number(i + 1),
                                   QStringLiteral("{Список} ") + QString::number(i + 1));
    ClientsA = MakeAction(QStringLiteral("ClientsA"), QStringLiteral("{Заказчики}"));
    DriversA = MakeAction(QStringLiteral("DriversA"), QStringLiteral("{Водители}"));
    AutomobilsA = MakeAction(QStringLiteral("AutomobilsA"), QStringLiteral("{Автомобили}"));
    MontA = MakeAction(QStringLiteral("MontA"), QStringLiteral("{Монтажники}"));
    SelectAllA = MakeAction(QStringLiteral("SelectAllA"), QStringLiteral("{Выделить все}"));
    MoveToOffersA = MakeAction(QStringLiteral("MoveToOffersA"), QStringLiteral("{Перенести в заказы}"));
    ChRedyDateA = MakeAction(QStringLiteral("ChRedyDateA"), QStringLiteral("{Дата готовности}"));
    SetManA = MakeAction(QStringLiteral("SetManA"), QStringLiteral("{Цех}"));
    LoadOfferA = MakeAction(QStringLiteral("LoadOfferA"), QStringLiteral("{Загрузить заказ}"));
    LoadOfferAllA = MakeAction(QStringLiteral("LoadOfferAllA"), QStringLiteral("{Загрузить все заказы из папки}"));
    FixCPriceA = MakeAction(QStringLiteral("FixCPriceA"), QStringLiteral("{Зафиксировать цены}"));
    FixCurrA = MakeAction(QStringLiteral("FixCurrA"), QStringLiteral("{Зафиксировать курс}"));
    OstProfilesA = MakeAction(QStringLiteral("OstProfilesA"), QStringLiteral("{Остатки профилей}"));
    ExportGridToExcelA = MakeAction(QStringLiteral("ExportGridToExcelA"), QStringLiteral("{Экспорт}"));
    ExportGridToExcelA->setToolTip(QStringLiteral("{Экспорт в Ексель}"));
    N10 = MakeAction(QStringLiteral("N10"), QStringLiteral("{Загрузить обновления}"));
    MenuItem14 = MakeAction(QStringLiteral("MenuItem14"), QStringLiteral("{Конфигуратор}"));
    StandartReport_5 = MakeAction(QStringLiteral("StandartReport_5"), QStringLiteral("{Предложение}"), -5);
    StandartReport_6 = MakeAction(QStringLiteral("StandartReport_6"), QStringLiteral("{Предложение}"), -6);
    StandartReport_25 = MakeAction(QStringLiteral("StandartReport_25"), QStringLiteral("{Предложение}"), -25);
    // Each row holds the address of a member pointer, so one loop can create the action and store
    // it in its member.
    const struct {
        QAction **Action;
        const char *Name;
        const char *Caption;
        int Tag;
    } categories[] = {
        {&SOffersA, "SOffersA", "{Заказ}", -1},          {&SDocumentA, "SDocumentA", "{Документы}", -2},
        {&SManufactA, "SManufactA", "{Производство}", -3}, {&SCalcA, "SCalcA", "{Калькуляции}", -4},
        {&STotalA, "STotalA", "{Отчеты}", -5},           {&SInternalA, "SInternalA", "{Служебные}", -6},
        {&SReqA, "SReqA", "{Заявки}", 7},                {&SExpA, "SExpA", "{Экспорт}", -8},
        {&SConstrA, "SConstrA", "{Конструкции}", -9},    {&StatusA, "StatusA", "{Статус}", -10},
        {&ColorsA, "ColorsA", "{Цвета заказов}", -11},
    };
    for (const auto &category : categories) {
        *category.Action = MakeAction(QLatin1String(category.Name), QString::fromUtf8(category.Caption), category.Tag);
        // The lambda captures the action pointer by value, since the table and the loop variable
        // are gone when the action is triggered.
        QAction *action = *category.Action;
        connect(action, &QAction::triggered, this, [this, action] { SOffersAExecute(action); });
    }
    NoticeA = MakeAction(QStringLiteral("NoticeA"), QStringLiteral("{Уведомления}"));
    NoticeA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    DeleteA = MakeAction(QStringLiteral("DeleteA"), QStringLiteral("{Удалить}"));
    DeleteConstrA = MakeAction(QStringLiteral("DeleteConstrA"), QStringLiteral("{Удалить}"));
    EditModelA = MakeAction(QStringLiteral("EditModelA"), QStringLiteral("{Редактировать}"));
    ChSizeA = MakeAction(QStringLiteral("ChSizeA"), QStringLiteral("{Изменить размеры}"));
    ChModelA = MakeAction(QStringLiteral("ChModelA"), QStringLiteral("{Изменить модель}"));
    AddToOfferA = MakeAction(QStringLiteral("AddToOfferA"), QStringLiteral("{Добавить позиции} (D)"));
    AddToOfferA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    UngroupConstrA = MakeAction(QStringLiteral("UngroupConstrA"), QStringLiteral("{Разбить изделие на позиции}"));
    AddRecyclersA =
        MakeAction(QStringLiteral("AddRecyclersA"), QStringLiteral("{Добавить обрезки в стоимость заказа}"));
    AddRecyclersA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    MontCostA = MakeAction(QStringLiteral("MontCostA"), QStringLiteral("{Стоимость монтажа}"));

    connect(RefreshA, &QAction::triggered, this, &TViewOffersF::RefreshAExecute);
    connect(ApplyFilterA, &QAction::triggered, this, &TViewOffersF::ApplyFilterAExecute);
    connect(FilterOfferByNoA, &QAction::triggered, this, &TViewOffersF::FilterOfferByNoAExecute);
    connect(CancelSort, &QAction::triggered, this, &TViewOffersF::CancelSortExecute);
    connect(UsersA, &QAction::triggered, this, &TViewOffersF::UsersAExecute);
    connect(WmControlA, &QAction::triggered, this, &TViewOffersF::WmControlAExecute);
    connect(ExportGridToExcelA, &QAction::triggered, this, &TViewOffersF::ExportGridToExcelAExecute);
    // The grid does not exist yet at this point. The lambda reads cxGridOffers only when the
    // action is triggered, by which time it has been made.
    connect(SelectAllA, &QAction::triggered, this, [this] { cxGridOffers->SelectAllRows(); });
    LoadOfferA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    LoadOfferAllA->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    // The loading commands may throw, and an exception must not leave a Qt slot, so both go
    // through one wrapper. EAbort is caught ahead of Exception and stays silent, so a refusal is
    // not shown a second time.
    for (const auto &[action, run] : {std::pair{LoadOfferA, &TViewOffersF::LoadOfferAExecute},
                                      std::pair{LoadOfferAllA, &TViewOffersF::LoadOfferAllAExecute}}) {
        connect(action, &QAction::triggered, this, [this, run = run] {
            try {
                (this->*run)();
            } catch (const EAbort &) {
                // the data module has reported the refusal
            } catch (const Exception &error) {
                ShowError(error);
            }
        });
    }

    // --- menus
    for (int i = 0; i < 10; ++i) {
        // Array places count from 0 and object names from 1: S[0] is the menu named S1, S[8] the
        // one named S9.
        S[size_t(i)] = Named<QMenu>(QStringLiteral("S") + QString::number(i + 1), this);
    }
    s11 = Named<QMenu>(QStringLiteral("s11"), this);
    SParts = Named<QMenu>(QStringLiteral("SParts"), this);
    PR = Named<QMenu>(QStringLiteral("PR"), this);
    PR->setTitle(QStringLiteral("{Пометить резерв}"));
    ZR = Named<QMenu>(QStringLiteral("ZR"), this);
    ZR->setTitle(QStringLiteral("{Заполнить резерв}"));
    UListMenu = Named<QMenu>(QStringLiteral("UListMenu"), this);
    UListMenu->setTitle(QStringLiteral("{Списки}"));
    HelpMenu = Named<QMenu>(QStringLiteral("HelpMenu"), this);
    S[0]->addActions({RefreshA, ApplyFilterA, FilterOfferByNoA, CancelSort});
    S[0]->addSeparator();
    S[0]->addActions({AddToOfferA, DeleteA, LoadOfferA, LoadOfferAllA});
    S[0]->addSeparator();
    S[0]->addMenu(PR);
    S[0]->addMenu(ZR);
    S[1]->addActions({ClientsA, DriversA, AutomobilsA, MontA});
    S[1]->addMenu(UListMenu);
    for (QAction *list : NU)
        UListMenu->addAction(list);
    S[2]->addActions({SelectAllA, MoveToOffersA, ChRedyDateA, SetManA});
    // NoticeA keeps its key but does nothing, so no menu offers it
    S[5]->addActions({UsersA, WmControlA, MenuItem14, N10, FixCPriceA, FixCurrA, OstProfilesA});
    S[7]->addAction(ExportGridToExcelA);
    S[8]->addActions({EditModelA, ChSizeA, ChModelA, DeleteConstrA, UngroupConstrA, MontCostA, AddRecyclersA});

    // --- the tool bar
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    PanelTools = Named<QToolBar>(QStringLiteral("PanelTools"), this);
    PanelTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *category : {SOffersA, SDocumentA, SManufactA, SCalcA, STotalA, SInternalA, SReqA, SExpA, SConstrA,
                              StatusA, ColorsA})
        PanelTools->addAction(category);
    PanelTools->addSeparator();
    PanelTools->addAction(RefreshA);
    root->addWidget(PanelTools);
    auto *labels = Row(QStringLiteral("PanelLabels"));
    Olabel1 = Named<QLabel>(QStringLiteral("Olabel1"));
    Vlabel1 = Named<QLabel>(QStringLiteral("Vlabel1"));
    VLabel11 = Named<QLabel>(QStringLiteral("VLabel11"));
    AddTo(labels, {Olabel1, Vlabel1, VLabel11});
    labels->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding));
    root->addWidget(labels);

    // --- the tabs
    PageControl1 = Named<QTabWidget>(QStringLiteral("PageControl1"), this);
    // The order of these calls fixes the tab indexes. OTabPage, InfoPage, LogPage and the saved
    // CurrView option all refer to tabs by index, so a page inserted or moved here changes what
    // they point to.
    PTab = AddPage(PageControl1, QStringLiteral("PTab"), QStringLiteral("{Просчеты}"), 2020000);
    POTab = AddPage(PageControl1, QStringLiteral("POTab"), QStringLiteral("{Предложения}"), 0);
    QTab = AddPage(PageControl1, QStringLiteral("QTab"), QStringLiteral("{Очередь в работу}"), 0);
    OTab = AddPage(PageControl1, QStringLiteral("OTab"), QStringLiteral("{Заказы}"), 2020000);
    PrTab = AddPage(PageControl1, QStringLiteral("PrTab"), QStringLiteral("{Производство}"), 2030000);
    PartsTab = AddPage(PageControl1, QStringLiteral("PartsTab"), QStringLiteral("{Партии}"), 2040000);
    TabSheetInfo = AddPage(PageControl1, QStringLiteral("TabSheetInfo"), QStringLiteral("{Информация}"), 0);
    TabSheetLog = AddPage(PageControl1, QStringLiteral("TabSheetLog"), QStringLiteral("{Журнал сообщений}"), 0);
    root->addWidget(PageControl1, 1);

    // The proposals tab's notes, hidden a minute after each refresh.
    LabelA1 = Named<QLabel>(QStringLiteral("LabelA1"));
    LabelA2 = Named<QLabel>(QStringLiteral("LabelA2"));
    LabelFB1 = Named<QLabel>(QStringLiteral("LabelFB1"));
    LabelFB2 = Named<QLabel>(QStringLiteral("LabelFB2"));
    for (QLabel *note : {LabelA1, LabelA2, LabelFB1, LabelFB2}) {
        note->hide();
        POTab->layout()->addWidget(note);
    }

    // --- the order grid with its filter bar
    PanelOffers = Named<QWidget>(QStringLiteral("PanelOffers"));
    auto *offersLayout = new QVBoxLayout(PanelOffers);
    offersLayout->setContentsMargins(0, 0, 0, 0);
    offersLayout->setSpacing(2);
    PanelOffersFilter = Row(QStringLiteral("PanelOffersFilter"));
    PanelCX1 = Row(QStringLiteral("PanelCX1"));
    FRBDoc = Named<QRadioButton>(QStringLiteral("FRBDoc"));
    FRBDoc->setText(QStringLiteral("{Дата документа}"));
    FRBPart = Named<QRadioButton>(QStringLiteral("FRBPart"));
    FRBPart->setText(QStringLiteral("{Дата партии}"));
    FRBDoc->setChecked(true);
    DTOBegin = Named<QDateEdit>(QStringLiteral("DTOBegin"));
    DTOEnd = Named<QDateEdit>(QStringLiteral("DTOEnd"));
    // The dates are set before dateChanged is connected further down, so filling in today's date
    // does not run SavePeriod.
    for (QDateEdit *edit : {DTOBegin, DTOEnd}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setDate(QDate::currentDate());
    }
    BitBtn37 = Named<QPushButton>(QStringLiteral("BitBtn37"));
    BitBtn37->setText(QStringLiteral("..."));
    BitBtn37->setMaximumWidth(32);
    FOwnDocsCBX = Named<QCheckBox>(QStringLiteral("FOwnDocsCBX"));
    FOwnDocsCBX->setToolTip(QStringLiteral("{Только свои документы}"));
    FOwnDocsCBX->setText(QStringLiteral("{Свои}"));
    FGlobalFilterCBX = Named<QCheckBox>(QStringLiteral("FGlobalFilterCBX"));
    FGlobalFilterCBX->setToolTip(QStringLiteral("{Фильтрация заказов на сервере перед выборкой}"));
    FGlobalFilterCBX->setText(QStringLiteral("{На сервере}"));
    FCommonSettingsCBX = Named<QCheckBox>(QStringLiteral("FCommonSettingsCBX"));
    FCommonSettingsCBX->setToolTip(QStringLiteral("{Единый период для всех закладок}"));
    FCommonSettingsCBX->setText(QStringLiteral("{Единый период}"));
    AddTo(PanelCX1, {FRBDoc, FRBPart, DTOBegin, DTOEnd, BitBtn37, FOwnDocsCBX, FGlobalFilterCBX, FCommonSettingsCBX});
    PanelCX3 = Row(QStringLiteral("PanelCX3"));
    BitBtnApply = ActionButton(QStringLiteral("BitBtnApply"), ApplyFilterA);
    BitBtnFNO = ActionButton(QStringLiteral("BitBtnFNO"), FilterOfferByNoA);
    AddTo(PanelCX3, {BitBtnApply, BitBtnFNO});
    Panel41 = Row(QStringLiteral("Panel41"));
    AddTo(Panel41, {ActionButton(QStringLiteral("BitBtnExport"), ExportGridToExcelA)});
    PanelProgress = Row(QStringLiteral("PanelProgress"));
    ProgressBarOffers = Named<QProgressBar>(QStringLiteral("ProgressBarOffers"));
    ProgressBarOffers->setTextVisible(false);
    ProgressBarOffers->setMaximumHeight(12);
    // The gauge gives way first when a longer language's captions need the row.
    ProgressBarOffers->setMinimumWidth(24);
    AddTo(PanelProgress, {ProgressBarOffers});
    AddTo(PanelOffersFilter, {PanelCX1, PanelCX3, Panel41});
    PanelOffersFilter->layout()->addWidget(PanelProgress);
    static_cast<QHBoxLayout *>(PanelOffersFilter->layout())->setStretchFactor(PanelProgress, 1);
    LabelGlobalOffersFilter = Named<QLabel>(QStringLiteral("LabelGlobalOffersFilter"));
    LabelGlobalOffersFilter->setStyleSheet(QStringLiteral("color: red"));
    LabelGlobalOffersFilter->setWordWrap(true);
    LabelGlobalOffersFilter->hide();
    cxGridOffers = Named<DBGrid>(QStringLiteral("cxGridOffers"));
    cxGridOffers->SetMultiSelect(true);
    cxGridOffers->SetReadOnly(true);
    cxGridOffers->SetFooterVisible(true);
    // The list reopens on every refilter, also from the barcode station and
    // the scripts: the user's columns stay over that.
    cxGridOffers->SetKeepsColumns(true);
    cxGridOffers->SetDataSource(new DataSource(cxGridOffers));
    offersLayout->addWidget(PanelOffersFilter);
    offersLayout->addWidget(LabelGlobalOffersFilter);
    offersLayout->addWidget(cxGridOffers, 1);
    PanelOP = Row(QStringLiteral("PanelOP"));
    // The button starts on StandartReport_5. SetOfferButtonAction later points its click to the
    // report that belongs to the chosen form.
    BitBtnOffer = ActionButton(QStringLiteral("BitBtnOffer"), StandartReport_5);
    FO1 = Named<QRadioButton>(QStringLiteral("FO1"));
    FO2 = Named<QRadioButton>(QStringLiteral("FO2"));
    FO3 = Named<QRadioButton>(QStringLiteral("FO3"));
    FO1->setText(QStringLiteral("1"));
    FO2->setText(QStringLiteral("2"));
    FO3->setText(QStringLiteral("3"));
    AddTo(PanelOP, {BitBtnOffer, FO1, FO2, FO3});
    static_cast<QHBoxLayout *>(PanelOP->layout())->addStretch(1);
    // The list and its bar start on the first tab; each tab change takes
    // them to the tab shown.
    PTab->layout()->addWidget(PanelOffers);
    PTab->layout()->addWidget(PanelOP);
    PanelQueue = Row(QStringLiteral("PanelQueue"));
    AddTo(PanelQueue, {ActionButton(QStringLiteral("BitBtnSelectAll"), SelectAllA),
                       ActionButton(QStringLiteral("BitBtnMoveToOffers"), MoveToOffersA),
                       ActionButton(QStringLiteral("BitBtnChRedyDate"), ChRedyDateA),
                       ActionButton(QStringLiteral("BitBtnSetMan"), SetManA)});
    static_cast<QHBoxLayout *>(PanelQueue->layout())->addStretch(1);
    QTab->layout()->addWidget(PanelQueue);

    // --- production: calendar and load chart above the list
    PageControl2 = Named<QTabWidget>(QStringLiteral("PageControl2"));
    PageControl2->setMaximumHeight(260);
    ManTab = AddPage(PageControl2, QStringLiteral("ManTab"), QStringLiteral("{Календарь}"), 0);
    ZTab = AddPage(PageControl2, QStringLiteral("ZTab"), QStringLiteral("{Загрузка}"), 0);
    auto *calendarRow = Row(QStringLiteral("PanelCalendar"));
    MonthCalendar1 = Named<QCalendarWidget>(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setMaximumWidth(300);
    ComboBoxManFilter = Named<QComboBox>(QStringLiteral("ComboBoxManFilter"));
    // The position in this list is what the ViewByReady option stores, so entries can be added at
    // the end but not reordered without changing the meaning of saved options.
    ComboBoxManFilter->addItems({QStringLiteral("{Изготовление}"), QStringLiteral("{Готовность}"),
                                 QStringLiteral("{Монтаж}"), QStringLiteral("{Отгрузка}"),
                                 QStringLiteral("{Производство}"), QStringLiteral("{Отгрузка план}"),
                                 QStringLiteral("{Отгрузка факт}")});
    AddTo(calendarRow, {MonthCalendar1, ComboBoxManFilter});
    static_cast<QHBoxLayout *>(calendarRow->layout())->addStretch(1);
    ManTab->layout()->addWidget(calendarRow);
    auto *chartOptions = Row(QStringLiteral("PanelChartOptions"));
    RadioButton6 = Named<QRadioButton>(QStringLiteral("RadioButton6"));
    RadioButton6->setText(QStringLiteral("{Кол-во}"));
    RadioButton7 = Named<QRadioButton>(QStringLiteral("RadioButton7"));
    RadioButton7->setText(QStringLiteral("{Площадь}"));
    RadioButton10 = Named<QRadioButton>(QStringLiteral("RadioButton10"));
    RadioButton10->setText(QStringLiteral("{О.е.}"));
    RadioButton10->setChecked(true);
    // Radio buttons exclude each other among the children of one parent. The start date pair gets
    // a parent of its own, or choosing "today" would uncheck the unit chosen with the other three
    // buttons.
    auto *startGroup = Row(QStringLiteral("PanelChartStart"));
    RadioButton8 = Named<QRadioButton>(QStringLiteral("RadioButton8"));
    RadioButton8->setText(QStringLiteral("{Сегодня}"));
    RadioButton8->setChecked(true);
    RadioButton9 = Named<QRadioButton>(QStringLiteral("RadioButton9"));
    RadioButton9->setText(QStringLiteral("{Календарь}"));
    AddTo(startGroup, {RadioButton8, RadioButton9});
    SpinEdit1 = Named<QSpinBox>(QStringLiteral("SpinEdit1"));
    // The spin box clamps whatever it is given: a saved ShowPDays of 5 becomes 10, and 120 becomes
    // 90.
    SpinEdit1->setRange(10, 90);
    MansComboBox = Named<QComboBox>(QStringLiteral("MansComboBox"));
    ShiftComboBox = Named<QComboBox>(QStringLiteral("ShiftComboBox"));
    AddTo(chartOptions, {RadioButton6, RadioButton7, RadioButton10, startGroup, SpinEdit1, MansComboBox, ShiftComboBox});
    static_cast<QHBoxLayout *>(chartOptions->layout())->addStretch(1);
    ChartMan = Named<TLoadChart>(QStringLiteral("ChartMan"));
    ZTab->layout()->addWidget(chartOptions);
    ZTab->layout()->addWidget(ChartMan);
    PrTab->layout()->addWidget(PageControl2);
    auto *totals = Row(QStringLiteral("PanelTotals"));
    Label8 = Named<QLabel>(QStringLiteral("Label8"));
    // Made together with the totals label, but placed in the bar above the batch grid further
    // down.
    Panel30 = Named<QLabel>(QStringLiteral("Panel30"));
    AddTo(totals, {Label8});
    PrTab->layout()->addWidget(totals);

    // --- batches above the list
    auto *partsSplitter = Named<QSplitter>(QStringLiteral("SplitterParts"));
    partsSplitter->setOrientation(Qt::Vertical);
    PanelParts = Named<QWidget>(QStringLiteral("PanelParts"));
    auto *partsLayout = new QVBoxLayout(PanelParts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    ComboBoxParts = Named<QComboBox>(QStringLiteral("ComboBoxParts"));
    auto *partsBar = Row(QStringLiteral("PanelPartsBar"));
    AddTo(partsBar, {ComboBoxParts, Panel30});
    static_cast<QHBoxLayout *>(partsBar->layout())->addStretch(1);
    cxGridParts = Named<DBGrid>(QStringLiteral("cxGridParts"));
    cxGridParts->SetMultiSelect(true);
    cxGridParts->SetReadOnly(true);
    cxGridParts->SetDataSource(new DataSource(cxGridParts));
    partsLayout->addWidget(partsBar);
    partsLayout->addWidget(cxGridParts, 1);
    partsSplitter->addWidget(PanelParts);
    partsSplitter->addWidget(Named<QWidget>(QStringLiteral("PanelPartsOffers")));
    partsSplitter->widget(1)->setLayout(new QVBoxLayout);
    partsSplitter->widget(1)->layout()->setContentsMargins(0, 0, 0, 0);
    PartsTab->layout()->addWidget(partsSplitter);
    // The saved height of the batch panel can be applied only once the splitter has a size. Its
    // resize events reach eventFilter, which then calls ApplyBatchPanelHeight.
    partsSplitter->installEventFilter(this);

    // --- information and log tabs
    NoticePanel = Named<QFrame>(QStringLiteral("NoticePanel"));
    NoticePanel->setFrameShape(QFrame::StyledPanel);
    NoticePanel->hide();
    auto *noticeLayout = new QVBoxLayout(NoticePanel);
    NoticePanelCaption = Named<QLabel>(QStringLiteral("NoticePanelCaption"));
    NoticePanelCaption->setCursor(Qt::PointingHandCursor);
    ScrollBoxNotice = Named<QScrollArea>(QStringLiteral("ScrollBoxNotice"));
    ImageNotice = Named<QLabel>(QStringLiteral("ImageNotice"));
    ImageNotice->setAlignment(Qt::AlignCenter);
    ScrollBoxNotice->setWidget(ImageNotice);
    ScrollBoxNotice->setWidgetResizable(true);
    auto *noticeButtons = Row(QStringLiteral("PanelNoticeButtons"));
    BitBtnNoticePrior = Named<QPushButton>(QStringLiteral("BitBtnNoticePrior"));
    BitBtnNoticePrior->setText(QStringLiteral("<"));
    BitBtnNoticeNext = Named<QPushButton>(QStringLiteral("BitBtnNoticeNext"));
    BitBtnNoticeNext->setText(QStringLiteral(">"));
    BitBtnNoticeHide = Named<QPushButton>(QStringLiteral("BitBtnNoticeHide"));
    BitBtnNoticeHide->setText(QStringLiteral("X"));
    AddTo(noticeButtons, {BitBtnNoticePrior, BitBtnNoticeNext, BitBtnNoticeHide});
    static_cast<QHBoxLayout *>(noticeButtons->layout())->addStretch(1);
    noticeLayout->addWidget(NoticePanelCaption);
    noticeLayout->addWidget(ScrollBoxNotice, 1);
    noticeLayout->addWidget(noticeButtons);
    TabSheetInfo->layout()->addWidget(NoticePanel);
    R1 = Named<QWidget>(QStringLiteral("R1"), TabSheetInfo);
    r5 = Named<QWidget>(QStringLiteral("r5"), TabSheetInfo);
    R7 = Named<QWidget>(QStringLiteral("R7"), TabSheetInfo);
    R8 = Named<QWidget>(QStringLiteral("R8"), TabSheetInfo);
    RV = Named<QWidget>(QStringLiteral("RV"), TabSheetInfo);
    for (QWidget *side : {R1, r5, R7, R8, RV})
        side->hide();
    LogBig = Named<QTextBrowser>(QStringLiteral("LogBig"));
    TabSheetLog->layout()->addWidget(LogBig);

    // --- the position strip and the small log
    auto *bottom = Row(QStringLiteral("PanelBottom"));
    DBCtrlGrid1 = Named<QListView>(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setViewMode(QListView::IconMode);
    DBCtrlGrid1->setMaximumHeight(150);
    auto *stripOptions = Named<QWidget>(QStringLiteral("PanelStripOptions"));
    auto *stripLayout = new QVBoxLayout(stripOptions);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = Named<QRadioButton>(QStringLiteral("RadioButton1"));
    RadioButton2 = Named<QRadioButton>(QStringLiteral("RadioButton2"));
    RadioButton3 = Named<QRadioButton>(QStringLiteral("RadioButton3"));
    // The Tag holds the number of columns, 2, 3 or 4. The toggled handler passes it to
    // SetStripColumns, and FormCreate compares it with the saved option to find the button to
    // check.
    for (auto [button, count] : {std::pair{RadioButton1, 2}, std::pair{RadioButton2, 3}, std::pair{RadioButton3, 4}}) {
        button->setText(QString::number(count));
        button->setProperty("Tag", count);
        stripLayout->addWidget(button);
    }
    CheckBox1 = Named<QCheckBox>(QStringLiteral("CheckBox1"));
    CheckBox1->setText(QStringLiteral("{Выводить предупреждения}"));
    stripLayout->addWidget(CheckBox1);
    PanelLog = Named<QWidget>(QStringLiteral("PanelLog"));
    auto *logLayout = new QHBoxLayout(PanelLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    LogSmall = Named<QTextBrowser>(QStringLiteral("LogSmall"));
    LogSmall->setMaximumHeight(150);
    BitBtnLog = Named<QPushButton>(QStringLiteral("BitBtnLog"));
    BitBtnLog->setText(QStringLiteral("X"));
    BitBtnLog->setMaximumWidth(28);
    logLayout->addWidget(LogSmall, 1);
    logLayout->addWidget(BitBtnLog, 0, Qt::AlignTop);
    PanelLog->hide();
    AddTo(bottom, {DBCtrlGrid1, stripOptions, PanelLog});
    static_cast<QHBoxLayout *>(bottom->layout())->setStretchFactor(DBCtrlGrid1, 2);
    static_cast<QHBoxLayout *>(bottom->layout())->setStretchFactor(PanelLog, 1);
    root->addWidget(bottom);

    TimerHide = Named<QTimer>(QStringLiteral("TimerHide"), nullptr);
    TimerHide->setParent(this);
    // 45 seconds for the information panels and, below, 60 for the proposal notes. Neither timer
    // is started here.
    TimerHide->setInterval(45000);
    TimerHideW = Named<QTimer>(QStringLiteral("TimerHideW"), nullptr);
    TimerHideW->setParent(this);
    TimerHideW->setInterval(60000);
    connect(TimerHide, &QTimer::timeout, this, &TViewOffersF::HideInfoPanels);
    connect(TimerHideW, &QTimer::timeout, this, [this] {
        // A QTimer repeats by default. Stopping it first makes each start hide the notes once.
        TimerHideW->stop();
        for (QLabel *note : {LabelA1, LabelA2, LabelFB1, LabelFB2})
            note->hide();
    });

    // --- events of the controls
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Qt sends currentChanged after the switch, so currentIndex() already names the new tab
        // when these two calls run. The leaving step still comes before the entering step.
        PageControl1Changing();
        PageControl1Change();
    });
    // The clicked signal comes from the user's action and not from setChecked, so checks set by
    // code do not run SaveFilterChecks.
    for (QCheckBox *check : {FOwnDocsCBX, FGlobalFilterCBX, FCommonSettingsCBX})
        connect(check, &QCheckBox::clicked, this, &TViewOffersF::SaveFilterChecks);
    for (QRadioButton *radio : {FRBDoc, FRBPart})
        connect(radio, &QRadioButton::clicked, this, &TViewOffersF::SaveFilterChecks);
    // Unlike clicked, dateChanged is also sent when code calls setDate, so a period set by the
    // program runs SavePeriod too.
    for (QDateEdit *edit : {DTOBegin, DTOEnd})
        connect(edit, &QDateEdit::dateChanged, this, &TViewOffersF::SavePeriod);
    for (QRadioButton *radio : {RadioButton6, RadioButton7, RadioButton8, RadioButton9, RadioButton10})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            // A change within a group sends toggled twice, once for the button going off and once
            // for the one going on. Acting only on the latter draws the chart once.
            if (on)
                ZTabShow();
        });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TViewOffersF::ZTabShow);
    connect(ChartMan, &TLoadChart::BarClicked, this, &TViewOffersF::ChartManClickSeries);
    for (QRadioButton *columns : {RadioButton1, RadioButton2, RadioButton3})
        connect(columns, &QRadioButton::toggled, this, [this, columns](bool on) {
            if (on)
                SetStripColumns(columns->property("Tag").toInt());
        });
    // Each pair ties a form button to the address of an action member: FO1 to StandartReport_5,
    // FO2 to StandartReport_6, FO3 to StandartReport_25. FormCreate maps the DNoForm option the
    // same way, so the two must be changed together.
    for (auto [form, report] : {std::pair{FO1, &StandartReport_5}, std::pair{FO2, &StandartReport_6},
                                std::pair{FO3, &StandartReport_25}})
        connect(form, &QRadioButton::toggled, this, [this, report = report](bool on) {
            if (on)
                SetOfferButtonAction(*report);
        });
    for (QAction *report : {StandartReport_5, StandartReport_6, StandartReport_25})
        ConnectCommand(report, this, [this, report] { StandartReportExecute(report); });
    // Scroll areas receive mouse and wheel events on their viewport, so the filter is put there.
    // Key presses go to the view itself, which is why the two grids are watched without
    // viewport().
    LogSmall->viewport()->installEventFilter(this);
    DBCtrlGrid1->viewport()->installEventFilter(this);
    ScrollBoxNotice->viewport()->installEventFilter(this);
    cxGridOffers->View()->installEventFilter(this);
    cxGridParts->View()->installEventFilter(this);
    StdHeaderMenu1 = Named<QMenu>(QStringLiteral("StdHeaderMenu1"), this);
    StdHeaderMenu2 = Named<QMenu>(QStringLiteral("StdHeaderMenu2"), this);
    for (DBGrid *grid : {cxGridOffers, cxGridParts}) {
        // a mouse's context-menu event goes to the header's viewport
        grid->View()->horizontalHeader()->installEventFilter(this);
        grid->View()->horizontalHeader()->viewport()->installEventFilter(this);
        grid->SetOnCellDblClick([](DBGrid &Grid) { CXUTIL().cxGridOffersDBTableViewOffersCellDblClick(Grid); });
    }
    // Without this Qt would send neither dragEnterEvent nor dropEvent to the window.
    setAcceptDrops(true);
}

namespace {

// Reads a direct child of the document root. Callers take an empty text to mean that the setting
// is not filled in.
QString ConfigText(TECXMLParser &Doc, const QString &Name)
{
    return Doc.Root()->NamedItem(Name)->Text();
}

// A hook that is not set counts as "no". When the answer is yes, the window neither restores the
// batch grid's layout nor saves any layouts, so an automated run leaves the user's columns alone.
bool StartedByAutomation()
{
    const auto &automation = OffersHooks().StartedByAutomation;
    return automation && automation();
}

} // namespace

// Both hooks are optional and leave their part empty when unset. With server "A" and base "7" the
// title ends in "A : 7".
QString TViewOffersF::WindowCaption() const
{
    const ViewOffersHooks &hooks = OffersHooks();
    return TranslateText(QStringLiteral("{Программа расчета окон} Brelmox - ")) +
           (hooks.ServerName ? hooks.ServerName() : QString()) + QStringLiteral(" : ") +
           (hooks.BaseNumber ? hooks.BaseNumber() : QString());
}

// The index of the tab shown, comparable with the page constants. FormDestroy saves it as
// CurrView.
int TViewOffersF::ActivePage() const
{
    return PageControl1->currentIndex();
}

// Fills the window in a fixed order. Commands are created first, so that translation and the Tag
// pass below reach them; then the data sets are bound and the design layouts taken; then options
// are put into the controls and the starting tab is chosen. DM may be null, and the window then
// opens without data.
void TViewOffersF::FormCreate()
{
    // The setChecked, setValue and setCurrentIndex calls below send the same signals as a user's
    // input. The flag stays up until the options are in, marking those changes as loading.
    FLoadingSettings = true;
    SetupLogAndNotices();
    SetupOrderCommands();
    SetupStatusCommands();
    SetupNewDocumentCommands();
    SetupListActions();
    SetupBatchActions();
    SetupRecalcCommands();
    SetupExchangeCommands();
    SetupCopyCommands();
    SetupReportCommands();
    ConnectDictionaryCommands();
    InstallDataHooks();
    if (DM) {
        const bool eventsHidden = DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("EventsHide"))->AsBoolean();
        // Hiding a tab keeps the indexes of the others, where removing it would shift every page
        // constant after it.
        PageControl1->setTabVisible(InfoPage, !eventsHidden);
        N10->setVisible(!ConfigText(DM->GlobalConfigDoc(), QStringLiteral("UpdatesURL")).isEmpty());
    }
    LastSearchText.clear();
    // Runs after the commands are made and before the configured folder and list names are filled
    // in, so those names are not treated as captions to translate.
    TranslateForm(this);
    if (DM) {
        ShowLoadFolder(ConfigText(DM->UserConfigDoc(), QStringLiteral("LoadOfferDir")));
        // Configured names count from 1 and the array from 0: entry 3 renames NU[2] and the column
        // UList3_Name. An empty entry leaves the default caption in place.
        for (int i = 1; i <= 9; ++i) {
            const QString name = DM->GlobalConfigDoc()
                                     .Root()
                                     ->NamedItem(QStringLiteral("ULIST"))
                                     ->NamedItem(QString::number(i))
                                     ->Text();
            if (name.isEmpty())
                continue;
            NU[size_t(i - 1)]->setText(name);
            cxGridOffers->SetColumnCaption(QStringLiteral("UList") + QString::number(i) + QStringLiteral("_Name"),
                                           name);
        }
    }
    setWindowTitle(WindowCaption());

    cxGridOffers->GetDataSource()->SetDataSet(DM ? DM->offers : nullptr);
    BindPositionStrip();
    cxGridParts->GetDataSource()->SetDataSet(DM ? DM->parts : nullptr);
    if (DM) {
        // batch names sort by their numbers: 2 and 2a before 12
        DM->parts->SetSortCompare(QStringLiteral("NAME"), CompareBatchNames);
        // The identifier is compared as text, so only the exact string "136" shows the PAYCODE
        // column.
        const bool payCode = ConfigText(DM->GlobalConfigDoc(), QStringLiteral("ClientID")) == QLatin1String("136");
        cxGridOffers->SetColumnVisible(QStringLiteral("PAYCODE"), payCode);
        // The window may open on a tab that lists nothing: the rights hold from the start.
        ApplyRights();
    }
    // The record filter serves as a progress counter. It returns true for each record, so nothing
    // is filtered out. Record numbers start at 0, hence the + 1: at record 99 the count is 100.
    cxGridOffers->SetOnFilterRecord([this](const DataSet &, int record) {
        FLoadedRows = record + 1;
        AfterGetRecordCX();
        return true;
    });
    CxLocalize();
    for (auto [menu, grid] : {std::pair{StdHeaderMenu1, cxGridOffers}, std::pair{StdHeaderMenu2, cxGridParts}}) {
        connect(menu->addAction(GridText(QStringLiteral("HeaderBestFitAll"))), &QAction::triggered, grid,
                [grid = grid] { grid->SizeVisibleColumnsToContents(); });
    }
    cxGridOffers->View()->setToolTip(GridText(QStringLiteral("GroupByBoxHint")));
    // Must come before the user's layout is restored below, or the stored design would already
    // contain the user's changes.
    StoreDesignLayouts();
    if (!StartedByAutomation()) {
        // The layout is kept in the registry as hex text under the same value name that
        // FormDestroy writes. Storing and restoring must use the same LayoutBytes::Key().
        LayoutBytes parts = LayoutBytes::FromHex(
            LoadStringFromRegistry(RegistryCurrentUser, OffersRegistryKey(), QStringLiteral("PartsTabS")));
        cxGridParts->RestoreLayout(parts, LayoutBytes::Key());
    }

    const ViewOffersOptions options = OffersHooks().LoadOptions ? OffersHooks().LoadOptions() : ViewOffersOptions();
    // A saved index outside the list is pulled to its nearest end: with seven entries, 9 becomes 6
    // and -1 becomes 0.
    ComboBoxManFilter->setCurrentIndex(std::clamp(options.ViewByReady, 0, ComboBoxManFilter->count() - 1));
    ComboBoxParts->clear();
    // Five captions, from text numbers 102301 to 102305. The position in the list plus 1 is the
    // batch kind handed to BRSRV below.
    for (int n = 0; n < 5; ++n)
        ComboBoxParts->addItem(DM ? DM->Values().Text(102301 + n) : QString());
    // DPartNo counts from 1 and the list from 0, so 3 selects index 2. Values outside 1 to 5, such
    // as 0 or 6, fall back to the first entry.
    ComboBoxParts->setCurrentIndex(options.DPartNo >= 1 && options.DPartNo <= 5 ? options.DPartNo - 1 : 0);
    if (BRSRV)
        BRSRV->BatchKind = ComboBoxParts->currentIndex() + 1;
    FillWorkshopChoices();
    UpdateObnLabels();
    MenuItem14->setVisible(true);

    // The saved tab may be out of range or hidden by now, for example the information tab when
    // EventsHide is set. The first tab is used then.
    int page = options.CurrView;
    if (page < 0 || page >= PageCount || !PageControl1->isTabVisible(page))
        page = 0;
    // MarkNoticesToday stands last in the condition, so it is called only when there are notices
    // and the tab that shows them is visible. If it agrees, the information tab replaces the saved
    // one.
    if (DM && DM->Notice->Active() && DM->Notice->RecordCount() > 0 && PageControl1->isTabVisible(InfoPage) &&
        OffersHooks().MarkNoticesToday && OffersHooks().MarkNoticesToday())
        page = InfoPage;
    PageControl2->setCurrentIndex(0);

    // The limits match the Tags of the three buttons, so one of them always matches: an option of
    // 0 gives 2, and 7 gives 4.
    const int columns = std::clamp(options.ColCountInOffers, 2, 4);
    for (QRadioButton *button : {RadioButton1, RadioButton2, RadioButton3})
        button->setChecked(button->property("Tag").toInt() == columns);
    SetStripColumns(columns);
    CheckBox1->setChecked(options.ShowGWarnings != 0);
    // DNoForm 1 selects FO2 and 2 selects FO3; any other value selects FO1. The button's action is
    // then set by the same mapping.
    QRadioButton *form = options.DNoForm == 1 ? FO2 : options.DNoForm == 2 ? FO3 : FO1;
    form->setChecked(true);
    SetOfferButtonAction(options.DNoForm == 1   ? StandartReport_6
                         : options.DNoForm == 2 ? StandartReport_25
                                                : StandartReport_5);
    // 1 checks the quantity button and 2 the area button. With any other value RadioButton10 stays
    // checked, as CreateComponents left it. FormDestroy writes the same coding back.
    RadioButton6->setChecked(options.ViewQTY == 1);
    RadioButton7->setChecked(options.ViewQTY == 2);
    RadioButton8->setChecked(options.StartFromCurrent != 0);
    RadioButton9->setChecked(options.StartFromCurrent == 0);
    SpinEdit1->setValue(options.ShowPDays);
    BuildReserveMenus();

    // Actions with a Tag above zero are withdrawn: SReqA with 7 is, SOffersA with -1 is not.
    // Disabling comes on top of hiding so that neither a shortcut nor a linked button can run
    // them.
    for (QAction *action : std::as_const(FActions)) {
        if (action->property("Tag").toInt() > 0) {
            action->setVisible(false);
            action->setEnabled(false);
        }
    }
    for (QAction *action : {FixCPriceA, FixCurrA})
        action->setVisible(false);
    // A command whose window the session does not have is not offered.
    WmControlA->setVisible(bool(OffersHooks().ShowServerPanel));
    OstProfilesA->setVisible(bool(OffersHooks().ShowRemnantStock));
    DraftPreviewA->setVisible(bool(OffersHooks().ShowBarcodeStation));
    AddRecyclersA->setVisible(bool(OffersHooks().ShowRealWaste));
    SOffersA->setEnabled(true);
    UpdateUsermenus();

    MonthCalendar1->setSelectedDate(QDate::currentDate());
    RefreshOVData();
    // Starts on the last batch in the list.
    if (DM && DM->parts->Active())
        DM->parts->Last();
    FLoadingSettings = false;
    // The tab chosen now is refreshed by the first activation.
    const QSignalBlocker quiet(PageControl1);
    // With the signals blocked PageControl1Change does not run here. FormActivate calls it once
    // the window is on screen.
    PageControl1->setCurrentIndex(page);
    // Set by hand, because the tab change above was silent. A click on the small log uses it to
    // return from the log page.
    FLeftTab = page;
    // The blocker lives until the end of this method, so a tab change made inside this call is
    // silent as well, and FormActivate lists whichever tab is current by then.
    RunGetSupport();
}

// The strip shows the current order's positions with their drawings; it
// follows the data set's current position and moves it, and a double click
// or Enter opens the position.
void TViewOffersF::BindPositionStrip()
{
    auto *source = new DataSource(DBCtrlGrid1);
    source->SetDataSet(DM ? DM->constructions : nullptr);
    auto *positions = new DataSetModel(DBCtrlGrid1);
    positions->SetSource(source);
    // Setting a model gives the view a new selection model, so the currentChanged link below can
    // only be made after this line.
    DBCtrlGrid1->setModel(positions);
    DBCtrlGrid1->setItemDelegate(
        new PositionStripDelegate(QStringLiteral("POS"), QStringLiteral("Constr"), DBCtrlGrid1));
    // View and data set follow each other, and each side acts only when the other differs. Moving
    // the data set to row 4 sets the view to row 4; the view's signal then finds the row already
    // current and the loop ends. A model reset clears the view's current item, so it runs this
    // too.
    const auto showCurrent = [this, positions] {
        const QModelIndex current = positions->index(positions->CurrentRow(), DBCtrlGrid1->modelColumn());
        if (current.isValid() && DBCtrlGrid1->currentIndex() != current)
            DBCtrlGrid1->setCurrentIndex(current);
    };
    connect(positions, &DataSetModel::CurrentRowChanged, DBCtrlGrid1, showCurrent);
    connect(positions, &QAbstractItemModel::modelReset, DBCtrlGrid1, showCurrent);
    connect(DBCtrlGrid1->selectionModel(), &QItemSelectionModel::currentChanged, positions,
            [positions](const QModelIndex &Current) {
                if (Current.isValid() && Current.row() != positions->CurrentRow())
                    positions->MoveTo(Current.row());
            });
    // The strip edits nothing in place: a double click opens the position.
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(DBCtrlGrid1, &QListView::activated, EditModelA, &QAction::trigger);
}

// The load chart's workshop and shift choices: all, then each row.
void TViewOffersF::FillWorkshopChoices()
{
    // Both lists are filled by the same loop. A missing or closed data set leaves just the "all"
    // entry.
    for (auto [combo, rows] : {std::pair{MansComboBox, DM ? DM->mans : nullptr},
                               std::pair{ShiftComboBox, DM ? DM->shift : nullptr}}) {
        combo->clear();
        // The value 0 stands for all. The other entries carry their record's ID, and FormDestroy
        // saves the workshop's value as MANID.
        combo->addItem(TranslateText(QStringLiteral("{Все}")), 0);
        if (!rows || !rows->Active())
            continue;
        const int id = rows->FieldByName(QStringLiteral("ID"))->Index();
        const Field *name = rows->FindField(QStringLiteral("NAME"));
        // Values are read by record number, so the loop does not move the data set's current
        // record. Without a NAME field no rows are added.
        for (int record = 0; record < rows->RecordCount() && name; ++record)
            combo->addItem(rows->ValueAt(record, name->Index()).toString(), rows->ValueAt(record, id));
    }
}

// Rebuilds both submenus from the configured reserve names. Clearing a menu deletes the actions it
// owns, so the method can be called again without leaving doubles.
void TViewOffersF::BuildReserveMenus()
{
    PR->clear();
    ZR->clear();
    for (int j = 0; DM && j <= 20; ++j) {
        // The names are texts 400 to 420, so reserve 5 is text 405. Number 3 is left out, as is a
        // number with an empty name.
        const QString name = j == 3 ? QString() : DM->Values().Text(400 + j);
        if (name.isEmpty())
            continue;
        QAction *mark = PR->addAction(TranslateText(QStringLiteral("{Пометить} ")) + name);
        // The Tag tells PR0Click which reserve was chosen. These actions are made by the menu and
        // not by MakeAction, so they are not in FActions, and the pass that hides positive Tags
        // does not reach them.
        mark->setProperty("Tag", j);
        connect(mark, &QAction::triggered, this, [this, mark] { PR0Click(mark); });
        QAction *fill = ZR->addAction(TranslateText(QStringLiteral("{Заполнить} ")) + name);
        fill->setProperty("Tag", j);
    }
    // without named reserves the two submenus would open empty
    for (QMenu *menu : {PR, ZR})
        menu->menuAction()->setVisible(!menu->isEmpty());
}

// Takes the default columns of both grids as byte streams, kept in GridLayoutStreams beside the
// tabs' own layouts.
void TViewOffersF::StoreDesignLayouts()
{
    ShowDefaultOfferColumns();
    for (auto [grid, stream] : {std::pair{cxGridOffers, OfferLayoutStreams::OffersDesign},
                                std::pair{cxGridParts, OfferLayoutStreams::PartsDesign}}) {
        LayoutBytes layout;
        grid->StoreLayout(layout, LayoutBytes::Key());
        GridLayoutStreams[stream] = layout.Bytes();
    }
}

// Loads the order files found under a folder given to the session, and does nothing when no folder
// or no file is there.
void TViewOffersF::RunGetSupport()
{
    const auto &value = OffersHooks().GetSupportValue;
    const QString switchValue = value ? value() : QString();
    if (switchValue.isEmpty())
        return;
    // The first character of the value is not part of the path: "=/in" gives "/in".
    const QString folder = switchValue.mid(1);
    // The names are collected before the first load, because loading removes files and the folder
    // should not change while it is being walked.
    QStringList files;
    QDirIterator found(folder, {QStringLiteral("*.bxo")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    if (files.isEmpty())
        return;
    PageControl1->setCurrentIndex(OTabPage);
    // A file goes only once it has loaded: a failed or declined one stays.
    const auto &load = OffersHooks().LoadOfferFromXMLFile;
    for (const QString &file : std::as_const(files)) {
        // The try block is inside the loop, so a file that fails is reported and the remaining
        // ones are still loaded.
        try {
            if (load && load(file))
                QFile::remove(file);
        } catch (const Exception &error) {
            ShowError(error);
        }
    }
}

// Runs once, from the zero timer set in the first showEvent.
void TViewOffersF::FormActivate()
{
    repaint();
    // The window shows before its first page is listed, but takes no input
    // until then: an order made before the listing would be of no page's kind.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The guard sets the flag on leaving the method, even if listing the page throws. Otherwise a
    // failed first listing would leave the window marked as not yet listed.
    const auto listed = qScopeGuard([this] { FFirstPageListed = true; });
    PageControl1Change();
    RestoreBatchPanelHeight();
}

// Only notes the wanted height in FPartsPanelHeight, with the panel's present height as the
// default, and tries to apply it. If the batch tab is not visible yet, the value waits for a later
// splitter resize.
void TViewOffersF::RestoreBatchPanelHeight()
{
    FPartsPanelHeight = LoadIntegerFromRegistry(RegistryCurrentUser, OffersRegistryKey(),
                                                QStringLiteral("PanelPartsHeight"), PanelParts->height());
    ApplyBatchPanelHeight();
}

// FPartsPanelHeight is a pending request, and a negative value means there is none. It is reset to
// -1 once applied, so later resizes do not undo a height the user has dragged.
void TViewOffersF::ApplyBatchPanelHeight()
{
    auto *splitter = qobject_cast<QSplitter *>(PanelParts->parentWidget());
    // The batch tab gets its height once it is laid out.
    if (FPartsPanelHeight < 0 || !splitter || splitter->height() <= 0 || !PartsTab->isVisible())
        return;
    const int height = ClampBatchPanelHeight(FPartsPanelHeight, PartsTab->height());
    FPartsPanelHeight = -1;
    // The lower pane gets what is left after the handle: with a splitter of 600, a panel of 200
    // and a handle of 5 it is 395. The max keeps it from going negative in a very low window.
    splitter->setSizes({height, std::max(0, splitter->height() - height - splitter->handleWidth())});
}

// Called from the destructor, where an escaping exception would end the program, so each registry
// write catches its own Exception and the steps after it still run.
void TViewOffersF::FormDestroy()
{
    try {
        SaveStringToRegistry(RegistryCurrentUser, OffersRegistryKey(), QStringLiteral("PanelPartsHeight"),
                             QString::number(PanelParts->height()));
    } catch (const Exception &) {
        // The height is a convenience: a registry that refuses it loses nothing else.
    }
    if (!StartedByAutomation()) {
        try {
            // The current tab goes through the leaving step one last time before the streams are
            // read.
            PageControl1Changing();
            QList<std::pair<QString, QString>> values;
            for (int page = 0; page < 10; ++page) {
                // Several pages may share a stream through TabStream. An empty stream is skipped,
                // so a stored layout is not overwritten with nothing.
                const QByteArray &stream = GridLayoutStreams[OfferLayoutStreams::TabStream(page)];
                if (!stream.isEmpty())
                    values.append({OfferTabLayoutName(page), LayoutBytes(stream).ToHex()});
            }
            LayoutBytes parts;
            cxGridParts->StoreLayout(parts, LayoutBytes::Key());
            values.append({QStringLiteral("PartsTabS"), parts.ToHex()});
            // The values are gathered first and written together, so an error while collecting
            // them leaves the registry as it was.
            SaveStringsToRegistry(RegistryCurrentUser, OffersRegistryKey(), values);
        } catch (const Exception &) {
            // Layouts that cannot be kept leave the stored ones for the next run.
        }
    }
    // The workshop is kept under a key that includes the client ID, so each client has its own
    // last choice. An empty list has index -1 and writes nothing.
    if (DM && MansComboBox->currentIndex() >= 0) {
        try {
            SaveStringToRegistry(RegistryCurrentUser,
                                 QStringLiteral("Software\\Qel\\Brelmox_1_") + QString::number(DM->GetClientID()),
                                 QStringLiteral("MANID"), MansComboBox->currentData().toString());
        } catch (const Exception &) {
            // MANID is a convenience, as above.
        }
    }
    if (const auto &store = OffersHooks().StoreOptions) {
        // The options are loaded again and only the fields this window owns are replaced. Others,
        // such as ColCountInOffers and DPartNo, keep the values they have in the store.
        ViewOffersOptions options = OffersHooks().LoadOptions ? OffersHooks().LoadOptions() : ViewOffersOptions();
        options.ViewByReady = ComboBoxManFilter->currentIndex();
        // Gives 1 for quantity, 2 for area and 0 when RadioButton10 is checked, which is the
        // coding FormCreate reads.
        options.ViewQTY = int(RadioButton6->isChecked()) + 2 * int(RadioButton7->isChecked());
        options.StartFromCurrent = RadioButton8->isChecked() ? 1 : 0;
        options.ShowPDays = SpinEdit1->value();
        options.CurrView = ActivePage();
        options.ShowGWarnings = CheckBox1->isChecked() ? 1 : 0;
        store(options);
    }
}

// Builds the service menu on the tool bar from the given commands, which stay owned by their
// creator.
void TViewOffersF::OfferCommands(const QList<QAction *> &Commands)
{
    auto *menu = Named<QMenu>(QStringLiteral("ServiceMenu"), this);
    menu->setTitle(TranslateText(QStringLiteral("{Сервис}")));
    for (QAction *command : Commands) {
        // Visibility is checked once, while the menu is built. A command hidden at that moment is
        // left out for good, so visibility must be settled before this call.
        if (command->isVisible())
            menu->addAction(command);
    }
    auto *button = Named<QToolButton>(QStringLiteral("ServiceButton"), PanelTools);
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    PanelTools->addWidget(button);
    // F10 opens the menu from the keyboard.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The menu opens at the button's lower left corner, where a click on the button would show it.
    connect(key, &QShortcut::activated, menu, [menu, button] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// Loading a whole folder needs a folder, so an empty one disables the command and gives it the
// general caption. Otherwise the caption names the path with the platform's separators. It
// translates its own texts, so it may be called after TranslateForm.
void TViewOffersF::ShowLoadFolder(const QString &Folder)
{
    LoadOfferAllA->setEnabled(!Folder.isEmpty());
    LoadOfferAllA->setText(Folder.isEmpty() ? TranslateText(QStringLiteral("{Загрузить все заказы из папки}"))
                                            : FillPlaceholders(TranslateText(QStringLiteral(
                                                                   "{Загрузить все заказы из папки \"%s\"}")),
                                                               {QDir::toNativeSeparators(Folder)}));
}

// The count is remembered because the cell width depends on the window's width, and resizeEvent
// calls this again with the same count.
void TViewOffersF::SetStripColumns(int Count)
{
    FStripColumns = Count;
    // The width is the viewport divided by the count, less 4 pixels, and at least 80. For 820
    // pixels and 4 columns that is 201; for 300 pixels it would be 71 and becomes 80. The inner
    // max prevents division by zero.
    const int width = std::max(80, DBCtrlGrid1->viewport()->width() / std::max(1, Count) - 4);
    DBCtrlGrid1->setGridSize(QSize(width, DBCtrlGrid1->maximumHeight() - 8));
}

void TViewOffersF::SetOfferButtonAction(QAction *Report)
{
    // Drops the links that start at the button, meaning its former click target. Without this, one
    // click would run both the old and the new report.
    BitBtnOffer->disconnect();
    connect(BitBtnOffer, &QPushButton::clicked, Report, &QAction::trigger);
    BitBtnOffer->setProperty("Action", Report->objectName());
}

// --- window events ------------------------------------------------------------------

void TViewOffersF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show puts the window's top at the top of the usable screen area and keeps its
    // horizontal position.
    if (const QScreen *screen = this->screen())
        move(x(), screen->availableGeometry().top());
    // Show events come again whenever the window is shown after being hidden, but the first
    // listing must happen once.
    if (!FActivated) {
        FActivated = true;
        // The zero timer fires after this event has been handled, so a slow listing does not hold
        // back the window itself.
        QTimer::singleShot(0, this, &TViewOffersF::FormActivate);
    }
}

void TViewOffersF::closeEvent(QCloseEvent *event)
{
    // A termination signal ends the session unasked, also while the question is open.
    const auto ending = [] { return Flags().EndingBySignal; };
    // The state is asked twice: before the question, to skip it, and after it, because the signal
    // may arrive while the message is open. In that case the answer no longer counts.
    if (!ending() &&
        MessageDlg(QStringLiteral("{Выйти из программы?}"), TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk &&
        !ending()) {
        event->ignore();
        return;
    }
    // Pending order changes are written before the window goes. An error is shown but does not
    // keep the window open.
    if (DM && DM->offers->Active()) {
        try {
            DM->offersApplyUpdates(-1);
        } catch (const Exception &error) {
            ShowError(error);
        }
    }
    event->accept();
    // Ends the dialog through done(), because reject() is overridden to call close() and would
    // lead back here.
    done(QDialog::Rejected);
}

// Esc ends in reject(), which would normally hide the dialog at once. Going through close() brings
// the question and the saving in closeEvent into play.
void TViewOffersF::reject()
{
    close();
}

void TViewOffersF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The strip's cell width is derived from the viewport, so it is worked out again for the new
    // size.
    SetStripColumns(FStripColumns);
}

void TViewOffersF::keyReleaseEvent(QKeyEvent *event)
{
    // The help topic is the Tag that AddPage stored on the current page. Without a help hook the
    // key goes on to the normal handling.
    if (event->key() == Qt::Key_F1 && OffersHooks().ShowHelpTopic) {
        OffersHooks().ShowHelpTopic(PageControl1->currentWidget()->property("Tag").toInt());
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TViewOffersF::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything with URLs is let in here; dropEvent sorts out which of them are local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TViewOffersF::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Web links and other addresses that are not local files are passed over. If none remain,
        // the hook is not called.
        if (url.isLocalFile())
            files << url.toLocalFile().toLower();
    }
    event->acceptProposedAction();
    if (!files.isEmpty() && OffersHooks().LoadOfferFiles)
        OffersHooks().LoadOfferFiles(files);
}

void TViewOffersF::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Minimising the working window minimises the whole program.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            // Hidden windows are skipped because showMinimized would bring them up on the task
            // bar. This window is skipped as it is already minimised.
            if (window != this && window->isVisible())
                window->showMinimized();
        }
    }
}

// Handles events of child controls that have no signal of their own for them. Returning true ends
// the event here; whatever falls through goes to the base class and then to the control.
bool TViewOffersF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LogSmall->viewport() && event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A click on the small log works as a switch: to the log page, and from there back to the
        // tab remembered in FLeftTab.
        if (ActivePage() == LogPage) {
            PageControl1->setCurrentIndex(FLeftTab);
        } else {
            // Called here while the old page is still current, since currentChanged comes only
            // after the switch.
            PageControl1Changing();
            PageControl1->setCurrentIndex(LogPage);
        }
        return true;
    } else if (event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (watched == DBCtrlGrid1->viewport() && DM && DM->constructions->Active()) {
            // Turning the wheel down goes to the next position, up to the previous one. Only the
            // data set is moved; the strip follows through the links made in BindPositionStrip.
            if (wheel->angleDelta().y() < 0)
                DM->constructions->Next();
            else
                DM->constructions->Prior();
            return true;
        }
        if (watched == ScrollBoxNotice->viewport()) {
            QScrollBar *bar = ScrollBoxNotice->verticalScrollBar();
            // The wheel's angle is used directly as the scroll distance, and a usual notch is 120.
            // From position 50, one notch up would give -70, which is clamped to 0.
            bar->setValue(std::clamp(bar->value() - wheel->angleDelta().y(), 0, bar->maximum()));
            return true;
        }
    } else if (event->type() == QEvent::KeyPress &&
               (watched == cxGridOffers->View() || watched == cxGridParts->View())) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+F is left to the grid.
        if (key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) {
            ShowGridFilterForm(watched == cxGridOffers->View() ? cxGridOffers : cxGridParts);
            return true;
        }
    } else if (event->type() == QEvent::Resize && watched == PanelParts->parentWidget()) {
        // The event is not swallowed, because the splitter still has to lay out its own panes.
        ApplyBatchPanelHeight();
    } else if (event->type() == QEvent::ContextMenu) {
        // A header menu may be requested on the header itself or on its viewport, so both count as
        // the grid's titles.
        const auto titles = [watched](const DBGrid *Grid) {
            const QHeaderView *header = Grid->View()->horizontalHeader();
            return watched == header || watched == header->viewport();
        };
        // The numbers tell ShowHeaderMenu which grid was meant: 1 for orders, 2 for batches. The
        // return then keeps the event from opening another menu.
        for (const int grid : {1, 2}) {
            if (titles(grid == 1 ? cxGridOffers : cxGridParts)) {
                ShowHeaderMenu(grid, static_cast<QContextMenuEvent *>(event)->globalPos());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
