/*
 * Builds the pricing dialog in code around a PricingPanel, which holds the logic. Widgets carry
 * the names of the panel's controls, and a PanelMirror ties the two together by those names. The
 * constructor's order matters: actions come before the menus and buttons that use them, widgets
 * before the mirror, hooks before FormCreate. User events go to the panel's handlers inside
 * ShowErrors, and pictures held by the panel are copied into labels afterwards. For a bulk change
 * the form is reduced for a while, and the stored undo functions make it whole again.
 */
#include "pricing/ui/ctrl_f.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/translate_form.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_grid.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/catalogue_menu_builder.h"
#include "pricing/ui/ch_params_to_ctrl.h"
#include "pricing/ui/description_picker.h"
#include "pricing/ui/order_page.h"
#include "pricing/ui/page_buttons_layout.h"
#include "pricing/ui/panel_mirror.h"
#include "pricing/ui/scroll_when_small.h"
#include "pricing/ui/set_all_kompl_f.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

constexpr int FormWidth = 1200;
constexpr int FormHeight = 650;

const QString SelectorHint = QStringLiteral(
    "{Нажатие: левой кнопкой мыши - выпадающий список, правой кнопкой - выпадающее меню}");

// One selector panel of GroupBoxParams: its label over the box and its "..." button.
struct SelectorRow {
    // Panel, Label, Box and Button are object names, which must equal the names of the panel's
    // controls; Caption is the text shown.
    const char *Panel;
    const char *Label;
    const char *Caption;
    const char *Box;
    // Null for a selector without a "..." button; CreateParams then leaves the second column
    // empty.
    const char *Button;
};

// The order here is the order on the form, top to bottom. The box names appear again in
// ConnectSelectorMenus, which gives the boxes their context menus, so a new selector may need an
// entry in both.
constexpr SelectorRow SelectorRows[] = {
    {"PanelPS", "LabelPS", "{Профильная система}", "ComboBoxPS", "ButtonPS"},
    {"PanelFS", "LabelFS", "{Фурнитура}", "ComboBoxFS", "ButtonFS"},
    {"PanelPaneTypes", "LabelPaneTypes", "{Стеклопакет}", "ComboBoxPaneTypes", "ButtonPaneTypes"},
    {"PanelCTypes", "LabelCTypes", "{Тип конструкции}", "ComboBoxCTypes", nullptr},
    {"PanelUTypes", "LabelUTypes", "{Цвет уплотнителя}", "ComboBoxUTypes", nullptr},
    {"PanelLamTypes", "LabelLamTypes", "{Ламинация}", "LamTypesCBX", "ButtonLamTypes"},
    {"PanelLamTypesType", "LabelLamTypesType", "{Тип ламинации}", "LamTypesType", nullptr},
    {"PanelDistLamTypes", "Label5", "{Установка цвета накладок (внутрення/наружная сторона)}", "ComboBoxDistLamTypes",
     nullptr},
    {"PanelFDecors", "LabelFDecors", "{Цвет накладок}", "ComboBoxFDecors", nullptr},
};

// The pages of PageControl in their order, with their design captions.
constexpr std::pair<const char *, const char *> Pages[] = {
    {"TabSheet3", "{Дополнительные параметры}"}, {"TabSheetModel", "{Доп.профили}"}, {"TabSheet4", "{Доп.профили}"},
    {"TabSheet5", "{Уравнять}"},                 {"TabSheet8", "{Шпроссы}"},        {"TabSheetKompl", "{Дополнения}"},
    {"TabSheet7", "{Итог}"},
};

// The action buttons of each page.
struct PageButtons {
    const char *Page;
    // Names of panel actions, for which CreateActions has made a QAction of the same name.
    std::initializer_list<const char *> Actions;
};

// CreatePages gives a content layout only to the pages listed here and later looks those layouts
// up by page name. TabSheet7 has no row and gets its own layout there.
const PageButtons PageActions[] = {
    {"TabSheet3", {"PanesTemplateA", "FixPaneA", "ConstrToComplA"}},
    {"TabSheetModel", {"SProfilesA", "ClearSProfilesA"}},
    {"TabSheet4", {"Raspr", "PricPr"}},
    {"TabSheet5", {"Normalize", "MakeBalRecA"}},
    {"TabSheet8", {"Rasb", "CalcelShA"}},
    {"TabSheetKompl",
     {"EditCurKomplA", "SProfilesSimpleA", "KomplBufferCopyA", "KomplBufferPatveA",
      "KomplBufferClearA"}},
};

// The discount rows of GroupBoxRed: register and label of each edit.
// The discount registers in their rows; their labels come from the panel.
struct DiscountRow {
    const char *Panel;
    std::array<int, 3> Registers;
};

// Register 0 is missing on purpose of the layout: CreateRed places it alone above these rows. A
// number leads to three widgets, for example 4 to LL4, RR4 and SB4.
const DiscountRow DiscountRows[] = {
    {"PanelR1", {1, 2, 4}},
    {"PanelR2", {3, 5, 6}},
    {"PanelR3", {7, 8, 9}},
};

template <class Widget>
Widget *Named(Widget *widget, const char *Name)
{
    // Returning the widget in its own type lets a name be given in the middle of an expression,
    // without a cast.
    widget->setObjectName(QString::fromLatin1(Name));
    return widget;
}

QLabel *Label(const char *Name, const QString &Text, QWidget *parent)
{
    return Named(new QLabel(Text, parent), Name);
}

// The widget for the panel's control of that name: the mirror binds them by name.
QWidget *PageOf(QTabWidget &Tabs, const char *Name)
{
    // The search goes through all levels, because a tab widget keeps its pages in an inner stack
    // and not as direct children.
    return Tabs.findChild<QWidget *>(QString::fromLatin1(Name));
}

// The dictionaries of the order page's lookups and pickers.
DataSet *ListOfTable(TDM &Module, const QString &Table)
{
    if (Table == QLatin1String("managers"))
        return Module.managers;
    if (Table == QLatin1String("Directions"))
        return Module.Directions;
    // A table unknown here gives null, which PickListEntry answers with 0.
    return nullptr;
}

} // namespace

TCtrl::TCtrl(CalcState &Calc, QWidget *parent)
    : QDialog(parent)
    , FPanel(std::make_unique<PricingPanel>(Calc, *this))
{
    setObjectName(QStringLiteral("Ctrl"));
    setWindowTitle(QStringLiteral("{Панель расчета изделия}"));
    // Must precede the menu and the pages: both look the actions up by name and would get null.
    CreateActions();

    auto *layout = new QVBoxLayout(this);
    CreateMenu(*layout);
    auto *row = new ScrollWhenSmall(Qt::Horizontal, this);
    row->Content()->addWidget(CreateParams());
    // Only the pages stretch. The boxes on either side have fixed widths, so extra room goes to
    // the pages and a lack of it makes the row scroll.
    row->Content()->addWidget(CreatePages(), 1);
    row->Content()->addWidget(CreateRed());
    layout->addWidget(row, 1);
    layout->addWidget(CreateOptions());
    layout->addWidget(CreateInfo());
    // Runs once the fixed captions are in place and before the ampersands are added, so that the
    // Alt letter is the first one of the translated caption.
    TranslateForm(this);
    // The menus open by Alt and their first letter.
    for (QAction *menu : findChild<QMenuBar *>()->actions())
        menu->setText(QLatin1Char('&') + menu->text());

    FMirror = std::make_unique<PanelMirror>(FPanel->Controls(), *this);
    // Makes the widgets that depend on the data by the prefix of the control's name: "TS_" gives a
    // tab of the offer options, "OC_" a check box on such a tab. Any other name gives null, which
    // means that no widget is made.
    FMirror->MakeWidget = [this](const PanelControl &Control) -> QWidget * {
        if (Control.Name().startsWith(QLatin1String("TS_")))
            return OfferOptionPage(Control.Name());
        return Control.Name().startsWith(QLatin1String("OC_")) ? AddOfferOptionBox(Control.Name()) : nullptr;
    };
    ConnectSelectorMenus();
    // Covers the widgets that exist now. One made later needs its own PreviewKeys call, as
    // AddOfferOptionBox does, or Escape and F1 pressed in it would bypass the filter.
    for (QWidget *widget : findChildren<QWidget *>())
        PreviewKeys(widget);
    PreviewKeys(this);
    // Enter ends an edit (a discount, the quantity); it must not press the
    // first button of the panel, which opens the client list.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    FPanel->OnShowModal = [this] { exec(); };
    // A bulk change's capture pass: the form is the options dialog until the
    // panel asks for its form anew.
    FPanel->OnShowOptionsDialog = [this] {
        // Stored before exec, because showEvent runs inside exec and tells the options dialog from
        // the whole panel by this function being set.
        FWholePanelAgain = OptionsToCTRL(*this);
        return exec() == QDialog::Accepted;
    };
    FPanel->OnRecreateForm = [this] {
        // The member is emptied before the undo runs, so a second request finds nothing left to
        // undo.
        if (const std::function<void()> whole = std::exchange(FWholePanelAgain, nullptr))
            whole();
    };
    // accessory dialog: the panel takes the focus back when it is shown.
    FPanel->ShowSetAllKompl = [this](SetAllKompl &Installation) {
        const bool accepted = TSetAllKomplF::Run(Installation, this);
        if (isVisible())
            activateWindow();
        return accepted;
    };
    SizeToScreen();
    // Comes last, so that whatever it triggers finds the widgets, the mirror and the hooks in
    // place.
    FPanel->FormCreate();
}

// Defined here, where PricingPanel and PanelMirror are complete types, as unique_ptr needs them to
// be for deletion.
TCtrl::~TCtrl() = default;

void TCtrl::CreateActions()
{
    // Each panel action gets a QAction with the same name, owned by the form. Menus and tool
    // buttons share this one object, so its caption and state need setting in one place only.
    for (const auto &control : FPanel->Actions()) {
        auto *action = new QAction(control->Caption(), this);
        action->setObjectName(control->Name());
        action->setShortcut(control->Shortcut());
        // Added to the form itself, so that the shortcut works even for an action that stands in
        // no menu.
        addAction(action);
    }
}

QAction *TCtrl::Action(const QString &Name) const
{
    // Only direct children are searched, which is where CreateActions puts them; an action of the
    // same name deeper in the form is not taken. The result is null for an unknown name.
    return findChild<QAction *>(Name, Qt::FindDirectChildrenOnly);
}

void TCtrl::CreateMenu(QBoxLayout &Layout)
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("{Файл}"));
    file->addAction(Action(QStringLiteral("SaveToBmpA")));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("SaveToFileA")));
    // Kept in a member because SetCurrencyAction appends to this menu after it is built.
    FServiceMenu = bar->addMenu(QStringLiteral("{Сервис}"));
    FServiceMenu->setObjectName(QStringLiteral("ServiceMenu"));
    FServiceMenu->addAction(Action(QStringLiteral("ChOpenTypes")));
    FServiceMenu->addSeparator()->setObjectName(QStringLiteral("NDIV"));
    // Set as the layout's menu bar and not added as a widget: the reduced dialogs reach it through
    // layout()->menuBar() to hide it.
    Layout.setMenuBar(bar);
}

void TCtrl::SetCurrencyAction(QAction *Action)
{
    FServiceMenu->addAction(Action);
}

QWidget *TCtrl::CreateParams()
{
    auto *box = Named(new QGroupBox(QStringLiteral(" {Параметры изделия} "), this), "GroupBoxParams");
    box->setFixedWidth(320);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    for (const SelectorRow &row : SelectorRows) {
        auto *panel = Named(new QWidget(box), row.Panel);
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(2, 1, 2, 1);
        grid->setVerticalSpacing(1);
        QLabel *label = Label(row.Label, QString::fromUtf8(row.Caption), panel);
        label->setWordWrap(true);
        // The label takes the whole first line of the grid, over both the box and its button.
        grid->addWidget(label, 0, 0, 1, 2);
        auto *selector = Named(new SelectorBox(panel), row.Box);
        selector->setToolTip(SelectorHint);
        // Sizes the box by a minimum length instead of its longest entry, so that long catalogue
        // names do not press against the fixed width of the group.
        selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        grid->addWidget(selector, 1, 0);
        if (row.Button) {
            auto *button = Named(new QPushButton(QStringLiteral("..."), panel), row.Button);
            button->setFixedWidth(28);
            grid->addWidget(button, 1, 1);
        }
        grid->setColumnStretch(0, 1);
        layout->addWidget(panel);
    }
    auto *quantity = Named(new QWidget(box), "PanelQty");
    auto *row = new QHBoxLayout(quantity);
    row->setContentsMargins(2, 6, 2, 1);
    row->addWidget(Label("LabelQty", QStringLiteral("{Количество конструкций} (Q)"), quantity));
    // Kept in a member because eventFilter treats Escape differently while the quantity has the
    // focus.
    FQty = Named(new QSpinBox(quantity), "SpinEditQty");
    row->addWidget(FQty, 1);
    layout->addWidget(quantity);
    layout->addWidget(Named(new QCheckBox(QStringLiteral("{Виртуальная конструкция}"), box), "CheckBoxVirtual"));
    layout->addWidget(Named(new QCheckBox(QStringLiteral("{Запрет оптимизации}"), box), "CheckBoxOptVeto"));
    layout->addStretch(1);
    return box;
}

QWidget *TCtrl::CreatePages()
{
    auto *tabs = Named(new QTabWidget(this), "PageControl");
    // The pages are made empty first, in the order of the table, so that the code below can find
    // each by name regardless of the order in which it fills them.
    for (const auto &[name, caption] : Pages)
        tabs->addTab(Named(new QWidget(tabs), name), QString::fromUtf8(caption));
    // Each page: its content, and its buttons in a column on the right (or
    // under the content, where the page is too narrow for both).
    QHash<QString, QVBoxLayout *> contents;
    for (const PageButtons &page : PageActions) {
        QWidget *sheet = PageOf(*tabs, page.Page);
        auto *content = new QVBoxLayout;
        auto *column = new QVBoxLayout;
        for (const char *name : page.Actions) {
            auto *button = new QToolButton(sheet);
            // The button takes its caption, its enabled state and its click from the action, so it
            // needs no connection of its own.
            button->setDefaultAction(Action(QString::fromLatin1(name)));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            column->addWidget(button);
        }
        column->addStretch(1);
        new PageButtonsLayout(sheet, content, column);
        // Remembered by page name, since most of the content is added further down and by
        // CreateClassicPictures.
        contents.insert(QString::fromLatin1(page.Page), content);
    }
    QWidget *articles = PageOf(*tabs, "TabSheet3");
    QVBoxLayout *articlesLayout = contents.value(QStringLiteral("TabSheet3"));
    articlesLayout->addWidget(Label("PanelArticulsDSC", QString(), articles));
    FArticles = Named(new DBGrid(articles), "DBGrid2");
    FArticles->SetReadOnly(true);
    // The data source starts without a data set. The current articles may not exist yet, so
    // showEvent supplies them.
    FArticles->SetDataSource(new DataSource(FArticles));
    // The article is the grid's one column: it takes the grid's width.
    FArticles->View()->horizontalHeader()->setStretchLastSection(true);
    articlesLayout->addWidget(FArticles, 1);
    auto *lookup = Named(new DBLookupListBox(articles), "ll1");
    // Shares the grid's data source, so the list gets its data set together with the grid and
    // follows the same current record.
    lookup->SetDataSource(FArticles->GetDataSource());
    lookup->SetListField(QStringLiteral("Nart"));
    articlesLayout->addWidget(lookup);
    articlesLayout->addWidget(Named(new QCheckBox(QStringLiteral("{Фиктивная рама}"), articles), "FBox1"));
    articlesLayout->addWidget(Named(new QCheckBox(QStringLiteral("{Фиктивная створка}"), articles), "FBox2"));
    articlesLayout->addWidget(Named(new QCheckBox(QStringLiteral("{Фиктивный штапик}"), articles), "FBox3"));
    articlesLayout->addWidget(Named(
        new QCheckBox(QStringLiteral("{Несколько типов конструкций в изделии}"), articles), "CheckBoxDistConstrTypes"));
    contents.value(QStringLiteral("TabSheetKompl"))->addWidget(CreateAccessoryLines(PageOf(*tabs, "TabSheetKompl")), 1);
    // These pages get only a stretch here. CreateClassicPictures then inserts their pictures above
    // it, which keeps them at the top.
    for (const char *name : {"TabSheet4", "TabSheet5", "TabSheet8"})
        contents.value(QString::fromLatin1(name))->addStretch(1);

    QWidget *order = PageOf(*tabs, "TabSheet7");
    auto *orderLayout = new QVBoxLayout(order);
    auto *orderPage = new OrderPage(*FPanel, order);
    // DM is looked at on each call and not once here; without a data module the page gets no list.
    orderPage->ListSet = [](const QString &Table) { return DM ? ListOfTable(*DM, Table) : nullptr; };
    // The order's page is the widest: it scrolls alone, so that a narrow
    // window still shows the other pages whole.
    auto *orderScroll = new ScrollWhenSmall(Qt::Vertical, order);
    orderScroll->Content()->addWidget(orderPage);
    orderLayout->addWidget(orderScroll);
    FProfilesPreview = Label("ImageSProfiles", QString(), PageOf(*tabs, "TabSheetModel"));
    FProfilesPreview->setAlignment(Qt::AlignCenter);
    FProfilesPreview->setMinimumSize(200, 150);
    contents.value(QStringLiteral("TabSheetModel"))->insertWidget(0, FProfilesPreview, 1);
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int Index) {
        // Pages are compared as widgets, not by index, so their order in the table can change
        // without touching the handlers.
        if (tabs->widget(Index) == PageOf(*tabs, "TabSheetModel"))
            ShowSpecialProfiles();
    });
    CreateClassicPictures(*tabs, contents);
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int Index) {
        QWidget *page = tabs->widget(Index);
        // Each of the three pages has its own handler in the panel, which runs before the pictures
        // are copied to the labels. For other pages the lambda returns early and copies nothing.
        ShowErrors([&] {
            if (page == PageOf(*tabs, "TabSheet4"))
                FPanel->TabSheet4Show(&FPanel->TabSheet4);
            else if (page == PageOf(*tabs, "TabSheet5"))
                FPanel->TabSheet5Show(&FPanel->TabSheet5);
            else if (page == PageOf(*tabs, "TabSheet8"))
                FPanel->TabSheet8Show(&FPanel->TabSheet8);
            else
                return;
            ShowClassicPictures();
        });
    });
    // The first tab added is current by default, so this changes the page and both handlers run.
    // Neither of them acts on TabSheetKompl, so no page handler of the panel is called during
    // construction.
    tabs->setCurrentWidget(PageOf(*tabs, "TabSheetKompl"));
    return tabs;
}

QWidget *TCtrl::CreateRed()
{
    auto *box = Named(new QGroupBox(QStringLiteral(" {Скидки} "), this), "GroupBoxRed");
    box->setFixedWidth(340);
    auto *outer = new QVBoxLayout(box);
    // One container for the discounts and the mounting rates, so that showEvent can hide them
    // together when money is not to be seen.
    FRedicts = Named(new QWidget(box), "PanelRedicts");
    outer->addWidget(FRedicts);
    auto *layout = new QVBoxLayout(FRedicts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DiscountRegister(0, box));
    for (const DiscountRow &row : DiscountRows) {
        auto *panel = Named(new QWidget(box), row.Panel);
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(2);
        int column = 0;
        for (const int number : row.Registers) {
            QWidget *cell = DiscountRegister(number, panel);
            // A pricing shows or hides the construction's discount groups:
            // their rows keep their place, so that nothing below them moves.
            for (QWidget *part : cell->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // The policy is set on the label, the edit and the arrows, since these named parts
                // are what gets hidden. On the unnamed cell around them it would have no effect.
                QSizePolicy policy = part->sizePolicy();
                policy.setRetainSizeWhenHidden(true);
                part->setSizePolicy(policy);
            }
            grid->addWidget(cell, 0, column++, Qt::AlignLeft);
        }
        layout->addWidget(panel);
    }
    auto *fill = Named(new QPushButton(box), "ButtonFillRedicts");
    fill->setFixedWidth(32);
    layout->addWidget(fill, 0, Qt::AlignRight);

    auto *mode = Named(new QGroupBox(box), "MPRG");
    auto *modes = new QVBoxLayout(mode);
    // The radio buttons have no names; they stand in the order of the panel's items, so that a
    // position in the group corresponds to an item index.
    for (const QString &item : FPanel->MPRG.Items())
        modes->addWidget(new QRadioButton(item, mode));
    layout->addWidget(mode);
    for (int group = 0; group < 4; ++group) {
        // The group number recurs in the names of its edits: GBM2 holds MV2 and DV2.
        auto *rates = Named(new QGroupBox(box), qPrintable(QStringLiteral("GBM%1").arg(group)));
        auto *grid = new QGridLayout(rates);
        grid->addWidget(new QLabel(QStringLiteral("{Монтаж}"), rates), 0, 0);
        grid->addWidget(Named(new QLineEdit(rates), qPrintable(QStringLiteral("MV%1").arg(group))), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("{Демонтаж}"), rates), 0, 1);
        grid->addWidget(Named(new QLineEdit(rates), qPrintable(QStringLiteral("DV%1").arg(group))), 1, 1);
        layout->addWidget(rates);
    }
    layout->addWidget(Named(new QCheckBox(QStringLiteral("{Монтаж}/{Демонтаж}"), box), "CheckBox1"));
    layout->addWidget(Named(new QCheckBox(QStringLiteral("{Монтаж}"), box), "CheckBox2"));
    layout->addWidget(Named(new QCheckBox(QStringLiteral("{Демонтаж}"), box), "CheckBox3"));
    // From here on widgets go below the container and not into it, so the price buttons and price
    // lines stay when FRedicts is hidden.
    layout = outer;
    // Two rows, so that every caption shows in full in the narrow box: the
    // price commands, then the cost and the offer.
    auto *buttons = Named(new QWidget(box), "PanelButtonsPr");
    auto *strip = new QGridLayout(buttons);
    strip->setContentsMargins(0, 0, 0, 0);
    auto *calculate = Named(new QToolButton(buttons), "ButtonCP");
    calculate->setDefaultAction(Action(QStringLiteral("CP")));
    strip->addWidget(calculate, 0, 0);
    // The position's price in the base currency, the offers' and the additional one.
    for (int tag = 0; tag < 3; ++tag) {
        auto *price = Named(new QToolButton(buttons), qPrintable(QStringLiteral("ButtonPrice%1").arg(tag)));
        if (tag == 0)
            price->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
        else
            price->setText(QStringLiteral("$"));
        // The tag is captured by value: the loop variable is gone by the time of a click. It tells
        // the handler which of the three prices is meant.
        connect(price, &QToolButton::clicked, this, [this, tag] { ShowErrors([&] { FPanel->ButtonPriceClick(tag); }); });
        strip->addWidget(price, 0, 1 + tag);
    }
    auto *cost = Named(new QToolButton(buttons), "BitBtn7");
    cost->setDefaultAction(Action(QStringLiteral("Prize")));
    strip->addWidget(cost, 1, 0);
    auto *offer = Named(new QToolButton(buttons), "ButtonOffer");
    offer->setText(QStringLiteral("{Предложение}"));
    connect(offer, &QToolButton::clicked, this, [this] { ShowErrors([&] { FPanel->ButtonOfferClick(nullptr); }); });
    // Spans columns 1 to 3, exactly under the three price buttons, while the empty column 4 takes
    // the remaining width.
    strip->addWidget(offer, 1, 1, 1, 3);
    strip->setColumnStretch(4, 1);
    layout->addWidget(buttons);
    // The price lines grow below the buttons, so that "Расчет цены" stays
    // where the user clicked it.
    auto *price = Label("LabelPriceInfo", QString(), box);
    price->setWordWrap(true);
    layout->addWidget(price);
    layout->addStretch(1);
    return box;
}

// Builds the cell of one register: the label across the top, the edit and its two arrows below.
// The number makes the names, so register 5 gets LL5, RR5 and SB5; the cell itself stays unnamed.
QWidget *TCtrl::DiscountRegister(int Number, QWidget *Parent)
{
    auto *cell = new QWidget(Parent);
    // Three to a row, each its own width whichever are shown.
    cell->setFixedWidth(104);
    auto *grid = new QGridLayout(cell);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    auto *label = Label(qPrintable(QStringLiteral("LL%1").arg(Number)), QString(), cell);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(Named(new QLineEdit(cell), qPrintable(QStringLiteral("RR%1").arg(Number))), 1, 0);
    auto *spin = Named(new QWidget(cell), qPrintable(QStringLiteral("SB%1").arg(Number)));
    auto *arrows = new QVBoxLayout(spin);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    for (const auto &[name, arrow] : {std::pair{"Up", Qt::UpArrow}, std::pair{"Down", Qt::DownArrow}}) {
        // The names Up and Down recur in each register, so an arrow can be found only by searching
        // within its own SB widget.
        auto *button = Named(new QToolButton(spin), name);
        button->setArrowType(arrow);
        button->setFixedSize(14, 10);
        arrows->addWidget(button);
    }
    grid->addWidget(spin, 1, 1);
    return cell;
}

QWidget *TCtrl::CreateOptions()
{
    FOptions = Named(new QTabWidget(this), "PageControlOpt");
    FOptions->setDocumentMode(true);
    // Height is limited to what the tabs need, so that spare height goes to the row above. The
    // tabs themselves appear later, as OfferOptionPage is asked for them.
    FOptions->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return FOptions;
}

QWidget *TCtrl::OfferOptionPage(const QString &Name)
{
    // Finds the page or makes it, because a check box may ask for its page before the page's own
    // control does. Either order gives one tab for each name.
    if (auto *page = FOptions->findChild<QWidget *>(Name))
        return page;
    auto *page = new QWidget(FOptions);
    page->setObjectName(Name);
    // The group's boxes side by side, as wide as their captions.
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(4, 2, 4, 2);
    // This stretch must remain the last item of the row: AddOfferOptionBox counts on it when it
    // places a box.
    row->addStretch(1);
    FOptions->addTab(page, QString());
    return page;
}

QWidget *TCtrl::AddOfferOptionBox(const QString &Name)
{
    // The number follows the three characters of the prefix: "OC_12" asks for the group of option
    // 12. A rest that is no number gives 0.
    const PanelPage *group = FPanel->OfferOptionPage(Name.mid(3).toInt());
    // An option without a group goes to the page TS_0, which is made if it does not exist.
    QWidget *page = OfferOptionPage(group ? group->Name() : QStringLiteral("TS_0"));
    auto *box = new QCheckBox(page);
    box->setObjectName(Name);
    auto *row = static_cast<QBoxLayout *>(page->layout());
    // The last item is the stretch, so count() - 1 places the box just before it: with two boxes
    // and the stretch the count is 3 and the new box goes to index 2.
    row->insertWidget(row->count() - 1, box);
    PreviewKeys(box);
    return box;
}

QWidget *TCtrl::CreateInfo()
{
    auto *panel = Named(new QFrame(this), "PanelInfo");
    panel->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    auto *warning = Label("LabelN90S", QString(), panel);
    warning->setStyleSheet(QStringLiteral("color: red"));
    // The warning takes the spare width, which keeps the buttons at the right edge even while it
    // is empty.
    row->addWidget(warning, 1);
    auto *draft = Named(new QPushButton(QStringLiteral("{Чертёж}"), panel), "BitBtnDraft");
    draft->setToolTip(QStringLiteral("{Показать чертёж и расход материалов}"));
    row->addWidget(draft);
    // These two buttons get no click handler here. AddDialogButtons finds them by name, moves them
    // to a strip of its own as OK and Cancel, and later puts them back at their index in this row.
    row->addWidget(Named(new QPushButton(QStringLiteral("{Назад}"), panel), "BitBtnBack"));
    row->addWidget(Named(new QPushButton(QStringLiteral("{Далее}"), panel), "BitBtnNext"));
    auto *add = Named(new QToolButton(panel), "ButtonAddToOffer");
    add->setDefaultAction(Action(QStringLiteral("AddToOfferA")));
    add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(add);
    auto *exit = Named(new QPushButton(QStringLiteral("{Выход}"), panel), "BitBtnExit");
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(exit);
    return panel;
}

void TCtrl::PreviewKeys(QWidget *Widget)
{
    // Popups (a selector's open list) keep their own keys.
    if (Widget->window() == this)
        Widget->installEventFilter(this);
}

QWidget *TCtrl::CreateAccessoryLines(QWidget *Page)
{
    auto *lines = new QWidget(Page);
    auto *layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *add = Named(new QPushButton(QStringLiteral("{Добавить}"), lines), "BitBtnAddKompl");
    add->setToolTip(QStringLiteral("{Нажатие: левой кнопкой мыши - справочник, правой кнопкой - выпадающее меню}"));
    add->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(add, &QWidget::customContextMenuRequested, this, [this, add](const QPoint &At) {
        ShowErrors([&] {
            // The panel brings its menu tree up to date first. The QMenu is then filled from it,
            // and as exec waits for the choice, the tree is still there when an action clicks its
            // item.
            FPanel->PopupMenuKomplPopup();
            QMenu menu(add);
            FillCatalogueMenu(menu, FPanel->PopupMenuKompl);
            menu.exec(add->mapToGlobal(At));
        });
    });
    row->addWidget(add);
    row->addWidget(Named(new QPushButton(QStringLiteral("{Удалить}"), lines), "BitBtn14"));
    row->addStretch(1);
    layout->addLayout(row);
    FAccessories = Named(new DBGrid(lines), "DBGridCurKompl");
    FAccessories->SetReadOnly(true);
    FAccessories->SetMultiSelect(true);
    FAccessories->SetDataSource(new DataSource(FAccessories));
    // Passes the selection on at each change, so that the panel's actions work on the selected
    // rows without knowing the grid.
    connect(FAccessories->View()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { FPanel->DBGridCurKomplSelected = FAccessories->SelectedRows(); });
    FAccessories->SetOnCellDblClick(
        [this](DBGrid &) { ShowErrors([&] { FPanel->Action(QStringLiteral("EditCurKomplA")).Execute(); }); });
    layout->addWidget(FAccessories, 1);
    return lines;
}

// The lines show what the user entered for them; the catalogue copy they
// carry stays out of sight.
void TCtrl::ShowAccessoryColumns()
{
    static const std::pair<const char *, const char *> columns[] = {
        {"NAME", "{Наименование}"}, {"ZDESC", "{Описание}"}, {"PAR1", "{Размер 1 / № проема}"},
        {"PAR2", "{Размер 2}"},     {"PAR3", "{Размер 3}"},  {"COL", "{Кол-во}"},
    };
    // Hides each column first, so that a field added to the data set stays out of sight until it
    // is listed above. This needs a bound data set; before that the grid has no columns to go
    // through.
    for (int position = 0; position < FAccessories->ColumnCount(); ++position)
        FAccessories->SetColumnVisible(FAccessories->ColumnField(position)->FieldName(), false);
    for (int position = 0; position < int(std::size(columns)); ++position) {
        const QString field = QString::fromLatin1(columns[position].first);
        FAccessories->SetColumnVisible(field, true);
        // Translated here, because the columns come with the data set, after TranslateForm has
        // gone over the form.
        FAccessories->SetColumnCaption(field, TranslateText(QString::fromUtf8(columns[position].second)));
        // The columns are moved in ascending order: once NAME is at 0, moving ZDESC to 1 leaves it
        // there.
        FAccessories->MoveColumn(field, position);
    }
}

void TCtrl::SizeToScreen()
{
    resize(FormWidth, FormHeight);
    const QScreen *display = screen();
    // Being too small in one direction is enough: on an available area of 1366 by 640 the width
    // fits but the height does not, and the form opens maximised. The other state flags are kept.
    if (display && (display->availableSize().width() < FormWidth || display->availableSize().height() < FormHeight))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Sees the events of the form's widgets before they do. Returning true ends the handling there;
// for events it does not deal with, the base class decides.
bool TCtrl::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && (watched == FClassicPictures[1] || watched == FClassicPictures[4])) {
        // The position is relative to the label. As its picture is aligned to the top left, the
        // same numbers are the position in the picture.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const int image = watched == FClassicPictures[1] ? 1 : 4;
        ShowErrors([&] {
            FPanel->Image1MouseDown(image, event->type() == QEvent::MouseButtonDblClick, at.x(), at.y());
            // The press may have changed the marked regions, so the pictures are copied to the
            // labels again.
            ShowClassicPictures();
        });
        return true;
    }
    // The list's clicks reach its viewport.
    if (event->type() == QEvent::MouseButtonDblClick && watched->parent()
        && watched->parent()->objectName() == QLatin1String("ll1")) {
        const bool right = static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        ShowErrors([&] { FPanel->ll1MouseDown(right, true); });
        // A right double click ends here. A left one goes on to the list, which still handles it
        // in its own way.
        return right;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // F1 acts on release and is consumed, so that the parents of the focused widget do not see the
    // same key again.
    if (event->type() == QEvent::KeyRelease && key == Qt::Key_F1) {
        ShowErrors([&] { FPanel->FormKeyUp(key); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && key == Qt::Key_Escape) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The focus usually lies in the spin box's inner editor, hence the test for a descendant.
        // Here the panel decides, and the form closes only if it asks for that.
        if (widget && (widget == FQty || FQty->isAncestorOf(widget))) {
            ShowErrors([&] { FPanel->SpinEditQtyKeyPress(key); });
            if (FPanel->CloseRequested())
                accept();
        } else if (auto *exit = findChild<QPushButton *>(QStringLiteral("BitBtnExit")); exit->isVisibleTo(this)) {
            // On the whole panel Escape does the same as the exit button. The reduced dialogs hide
            // that button, and there Escape cancels instead.
            exit->click();
        } else {
            reject();
        }
        // Consumed even if the panel does not ask to close; passed on, the key would reach
        // QDialog, which rejects on Escape.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TCtrl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window system shows the panel again when it is restored after
    // stepping aside for a bar dialog: no new showing, or the special-profile
    // page would ask its bar dialogs again without end.
    if (event->spontaneous())
        return;
    ShowErrors([&] {
        // The current articles exist once the session has bound the calculation.
        CalcEnvironment &environment = FPanel->Calc().Environment();
        // Binds the grid only once: after the first success it has a data set and later showings
        // skip this. If the set does not exist yet, the next showing tries again.
        if (!FArticles->GetDataSet() && environment.HasDataSet(QStringLiteral("curarticuls")))
            FArticles->GetDataSource()->SetDataSet(&environment.curarticuls());
        if (!FAccessories->GetDataSet() && environment.HasDataSet(QStringLiteral("curkompl"))) {
            FAccessories->GetDataSource()->SetDataSet(&environment.curkompl());
            // Only after the data set is bound, since the columns come from its fields.
            ShowAccessoryColumns();
        }
        // Follows the binding, so that the panel's own showing code works with grids that already
        // have their data.
        FPanel->FormShow();
    });
    FRedicts->setVisible(!MoneyHidden());
    // The options dialog as large as its boxes, once the window has laid
    // them out: a form shown for the first time knows their sizes only then.
    if (FWholePanelAgain) {
        // The function is tested again when the timer fires, as the form may have become the whole
        // panel in the meantime and must then keep its size.
        QTimer::singleShot(0, this, [this] {
            if (FWholePanelAgain)
                resize(sizeHint());
        });
    }
    // The whole panel that a bulk profile change shows after its options
    // dialog: the change takes the articles alone from it.
    if (ModelLoad().CapturePass && Recalc().ArticlesDialogMode && !FWholePanelAgain && !FAllChoicesAgain)
        FAllChoicesAgain = ArticlesToCTRL(*this);
    // If the page was already current before the showing, no tab change comes to draw its picture,
    // so it is drawn here.
    auto *pages = findChild<QTabWidget *>(QStringLiteral("PageControl"));
    if (pages->currentWidget() == PageOf(*pages, "TabSheetModel"))
        ShowSpecialProfiles();
}

void TCtrl::done(int Result)
{
    // Accepting, rejecting and closing the window all lead through done, so the panel hears of the
    // end in one place, while the dialog is still open.
    ShowErrors([&] { FPanel->FormClose(); });
    QDialog::done(Result);
    // Undone after QDialog::done has hidden the form, so the change back is not seen. The exchange
    // empties the member, and the next capture pass can set it anew.
    if (const std::function<void()> all = std::exchange(FAllChoicesAgain, nullptr))
        all();
}

int TCtrl::PickDescription(DataSet &Items, TECXMLParser &Params)
{
    return PickDescriptionWithDictionary(Items, Params);
}

void TCtrl::FocusControl(const PanelControl &Control)
{
    // A control that has no widget is passed over.
    if (auto *widget = findChild<QWidget *>(Control.Name()))
        widget->setFocus();
}

void TCtrl::ShowHelp(int Topic)
{
    // The hook is optional; without it a request for help does nothing.
    if (HelpHook)
        HelpHook(Topic);
}

int TCtrl::PickListEntry(const QString &Table, bool Editable)
{
    CalcEnvironment &environment = FPanel->Calc().Environment();
    // The clients come from the environment of the calculation, the other dictionaries from the
    // data module. Without a module, or for a table it does not offer, there is no list and the
    // answer is 0.
    DataSet *items = Table == QLatin1String("Clients") ? &environment.Clients() : DM ? ListOfTable(*DM, Table) : nullptr;
    if (!items)
        return 0;
    // The clients panel is fetched only when the list may be edited and a hook supplies it;
    // otherwise the dictionary opens without one.
    QWidget *hosted = Editable && ClientsPanelHook ? ClientsPanelHook() : nullptr;
    return ShowDictFrm(nullptr, items, Editable, hosted, Table, Editable);
}

void TCtrl::SetPanelShown(bool Shown)
{
    // Hiding would end a modal panel's loop: it steps aside minimised instead,
    // which minimises nothing else.
    FSteppingAside = !Shown;
    // Only the minimised flag changes, so a maximised panel comes back maximised. FSteppingAside
    // is set beforehand because this call can bring changeEvent at once, which reads it.
    setWindowState(Shown ? windowState() & ~Qt::WindowMinimized : windowState() | Qt::WindowMinimized);
    if (Shown) {
        raise();
        activateWindow();
    }
}

void TCtrl::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Tells the user's own minimising, which the panel must hear of, from SetPanelShown stepping
    // aside, which it must not.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !FSteppingAside)
        FPanel->WMSysCommand(PricingPanel::MinimiseCommand);
}

void TCtrl::ShowSpecialProfiles()
{
    // The size goes to the panel before its handler runs, so that the picture is made for the
    // label as it is now; after that it is copied over.
    FPanel->ImageSProfilesSize = FProfilesPreview->size();
    ShowErrors([&] { FPanel->TabSheetModelShow(&FPanel->TabSheetModel); });
    FProfilesPreview->setPixmap(QPixmap::fromImage(FPanel->ImageSProfiles));
}

// classic profiles
// The classic previews: Image2 and Image3 on the special-profile page,
// Image1 on the equalize page and Image4 on the glazing-bar page, where a
// press marks regions.
void TCtrl::CreateClassicPictures(QTabWidget &Pages, const QHash<QString, QVBoxLayout *> &Contents)
{
    const std::pair<const char *, int> pictures[] = {{"TabSheet5", 1}, {"TabSheet4", 2}, {"TabSheet4", 3}, {"TabSheet8", 4}};
    QHash<QString, QHBoxLayout *> rows;
    for (const auto &[page, image] : pictures) {
        // The hash entry starts as null and is taken by reference, so the first picture of a page
        // makes the row and a later one reuses it: images 2 and 3 stand side by side on TabSheet4.
        QHBoxLayout *&row = rows[QString::fromLatin1(page)];
        if (!row) {
            row = new QHBoxLayout;
            Contents.value(QString::fromLatin1(page))->insertLayout(0, row);
        }
        QLabel *label = Label(qPrintable(QStringLiteral("Image%1").arg(image)), QString(), PageOf(Pages, page));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(label);
        // Stored under the image's own number, the index the panel's Images use as well. Entry 0
        // is not filled, and ShowClassicPictures therefore starts at 1.
        FClassicPictures[std::size_t(image)] = label;
        if (image == 1 || image == 4)
            label->installEventFilter(this);
    }
    // Added once the rows are complete, so that the pictures stay together on the left.
    for (QHBoxLayout *row : std::as_const(rows))
        row->addStretch(1);
    FPanel->ClassicPicturesChanged = [this] { ShowClassicPictures(); };
}

void TCtrl::ConnectSelectorMenus()
{
    for (const char *name : {"ComboBoxPS", "ComboBoxFS", "ComboBoxPaneTypes", "ComboBoxCTypes", "ComboBoxUTypes",
                             "LamTypesCBX", "LamTypesType", "ComboBoxDistLamTypes", "ComboBoxFDecors"}) {
        auto *box = findChild<QComboBox *>(QString::fromLatin1(name));
        auto *selector = dynamic_cast<PanelComboBox *>(FPanel->Controls().Find(QString::fromLatin1(name)));
        // Both sides are needed, the widget to open the menu at and the panel's selector to fill
        // it; a name that lacks either is skipped.
        if (!box || !selector)
            continue;
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box, selector](const QPoint &At) {
            ShowErrors([&] {
                // The general menu serves most selectors. Glazing units and laminations have trees
                // of their own, and in each case the matching handler prepares the tree before it
                // is shown.
                const CatalogueMenuItem *tree = &FPanel->PopupMenu;
                if (selector == &FPanel->ComboBoxPaneTypes) {
                    FPanel->PopupMenuPanesPopup();
                    tree = &FPanel->PopupMenuPanes;
                } else if (selector == &FPanel->LamTypesCBX) {
                    FPanel->PopupMenuLamTypesPopup();
                    tree = &FPanel->PopupMenuLamTypes;
                } else {
                    FPanel->PopupMenuPopup(*selector);
                }
                QMenu menu(box);
                // Must follow the handlers above, since the actions point into the tree as it is
                // at this moment.
                FillCatalogueMenu(menu, *tree);
                menu.exec(box->mapToGlobal(At));
            });
        });
    }
}

void TCtrl::ShowClassicPictures()
{
    // Copies the panel's pictures to the labels of the same number. The labels must exist by then,
    // so CreateClassicPictures sets the panel's hook to this only after making them.
    for (std::size_t image = 1; image < FClassicPictures.size(); ++image)
        FClassicPictures[image]->setPixmap(QPixmap::fromImage(FPanel->Images[image]));
}
