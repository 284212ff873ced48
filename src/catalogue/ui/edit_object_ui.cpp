// The editor's tabs, bars and menus.
#include "catalogue/catalogue_errors.h"
#include "catalogue/object_rules.h"
#include "catalogue/session_colours.h"
#include "catalogue/stored_colours.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dispatch_list_names.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/currency_values.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A field of a tab: e an edit, c a check box over the field, p a check box
// copied on load and save, m a memo.
struct FieldControl {
    // Serves twice: as the field the editor is bound to and as the editor's object name.
    const char *Field;
    const char *Caption;
    // Entries that give just a field and a caption get 'e', and AddControl also treats a letter it
    // doesn't know as an edit.
    char Kind = 'e';
};

// The box is bound to no data set, so a choice in it has to be reported by hand: BuildForm
// connects the form's plain combos to FChanged.
QComboBox *PlainCombo(QWidget *Parent, const char *Name, const QStringList &Items)
{
    auto *box = new QComboBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->addItems(Items);
    return box;
}

QLabel *Caption(const char *Text, QWidget *Parent)
{
    auto *label = new QLabel(QString::fromUtf8(Text), Parent);
    label->setWordWrap(false);
    return label;
}

// Paints a link row in the colours of its colour mark.
class ColourMarkDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference and not a copy, so the data set has to outlive the delegate.
    ColourMarkDelegate(DataSet &Data, QObject *Parent) : QStyledItemDelegate(Parent), FData(Data) {}

    // Lets the base class fill in the option first and then overrides the background, the text
    // colour and the selection state; in the opposite order the base class would overwrite them.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int field = FData.FieldByName(QStringLiteral("COLORS_ID"))->Index();
        // The view's row number is used directly as the data set's row, so the grid has to show
        // rows in the order of the set. A sorting proxy between them would put colours on the
        // wrong rows.
        const std::optional<SessionColour> colour = FindSessionColour(FData.ValueAt(index.row(), field).toInt());
        // A row without a known mark keeps its normal look. In a selected row only column 0 goes
        // on to be coloured: column 3 returns here and shows the usual highlight, so both the mark
        // and the selection stay visible.
        if (!colour || ((option->state & QStyle::State_Selected) && index.column() > 0))
            return;
        option->backgroundBrush = StoredColour(colour->Background);
        option->palette.setColor(QPalette::Text, StoredColour(colour->Font));
        // With the selected state left on, the style would draw its highlight over the brush set
        // above.
        option->state &= ~QStyle::State_Selected;
    }

private:
    DataSet &FData;
};

} // namespace

// Builds the tabs first, then the buttons, then the bars, and last connects the controls that the
// tabs have created. BuildBars attaches ColorMenu and ConditionMenu to its buttons, so BuildMenus
// has to run before this method, and FSources has to hold the sources that the tabs look up.
void TEditObjectF::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    // Has to exist before the tab builders run, since two of them pass it to Scrolled as the
    // parent.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    struct Tab {
        QWidget *Page;
        // Null for the two link tabs: BuildLinksTab has already given those pages their name, Tag
        // and title, and the loop takes just the title from them.
        const char *Name;
        const char *Caption;
        // Becomes the page's Tag property, which keyPressEvent passes to the help on F1.
        int Tag;
    };
    // The builders run in the order written, as a braced list guarantees, and the order is also
    // that of the tabs on screen.
    const Tab tabs[] = {
        {BuildMainTab(), "TabSheetMain", "{Основные}", 6020500},
        {BuildPrintTab(), "TabSheetPrint", "{Печатные формы}", 6020500},
        {BuildOptimisationTab(), "TabSheetOpt", "{Оптимизация}", 6020600},
        {BuildStockTab(), "TabSheetUOP", "{УОП}", 6020500},
        {BuildLinksTab("TabSheetLinks", "{Содержимое}", 6020700, Links, GridLinks), nullptr, "", 0},
        {BuildLinksTab("TabSheetLinksA", "{Подмена}", 6020900, LinksA, GridLinksA), nullptr, "", 0},
        {BuildUsagesTab(), "TabSheetUsages", "{Вхождения}", 6020800},
    };
    for (const Tab &tab : tabs) {
        if (tab.Name) {
            tab.Page->setObjectName(QString::fromLatin1(tab.Name));
            tab.Page->setProperty("Tag", tab.Tag);
            PageControl1->addTab(tab.Page, QString::fromUtf8(tab.Caption));
        } else {
            PageControl1->addTab(tab.Page, tab.Page->windowTitle());
        }
    }
    auto *objects = new QWidget(PageControl1);
    objects->setObjectName(QStringLiteral("TabSheetORS"));
    objects->setProperty("Tag", 6020800);
    auto *objectsLayout = new QVBoxLayout(objects);
    GridORS = new TvDBGrid(objects);
    GridORS->setObjectName(QStringLiteral("GridORS"));
    GridORS->SetReadOnly(true);
    GridORS->SetDataSource(FSources.value(ORS));
    objectsLayout->addWidget(GridORS);
    PageControl1->addTab(objects, QStringLiteral("{Объекты расчета}"));
    layout->addWidget(PageControl1, 1);
    // Connected after the last addTab, because adding the first page already emits currentChanged.
    // By the time the user changes tabs, BuildBars has made the bars that ShowLinksTab moves.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        QWidget *page = PageControl1->currentWidget();
        // The pages are told apart by object name, so these strings have to match those given to
        // BuildLinksTab. Other tabs leave the current link set as it was.
        if (page->objectName() == QLatin1String("TabSheetLinks"))
            ShowLinksTab(false);
        else if (page->objectName() == QLatin1String("TabSheetLinksA"))
            ShowLinksTab(true);
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("{OK}"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    ApplyButton = new QPushButton(QStringLiteral("{Применить}"), this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    CancelButton = new QPushButton(QStringLiteral("{Отмена}"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *button : {OKButton, ApplyButton, CancelButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TEditObjectF::OKButtonClick);
    connect(ApplyButton, &QPushButton::clicked, this, &TEditObjectF::ApplyButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TEditObjectF::reject);
    BuildBars();
    // The controls the form copies to and from the object change it too.
    for (auto *box : findChildren<QCheckBox *>()) {
        // The Plain mark comes from AddControl's 'p' kind; check boxes bound to a field don't have
        // it. The clicked signal isn't sent by setChecked, so loading an object into the form
        // doesn't mark it as changed.
        if (box->property("Plain").toBool())
            connect(box, &QCheckBox::clicked, this, [this] { FChanged = true; });
    }
    // These four are created by the tab builders, so the loop has to come after them. The
    // activated signal stands for a choice by the user and not for an index set from code.
    for (QComboBox *box : {ZGROUP, OptUG, DType, Price_group})
        connect(box, &QComboBox::activated, this, [this] { FChanged = true; });
}

// Hides every field first and then shows the listed ones, so a field left out of Columns
// disappears even if it was visible before. The order of Columns doesn't reorder the fields.
void TEditObjectF::ShowColumns(DataSet &Data, const QList<QPair<const char *, const char *>> &Columns)
{
    for (const auto &field : Data.Fields())
        field->SetVisible(false);
    for (const auto &[name, caption] : Columns) {
        // A listed name that the set doesn't have is skipped, so one list can serve sets that
        // differ in their fields.
        if (Field *field = Data.FindField(QString::fromLatin1(name))) {
            field->SetVisible(true);
            field->SetDisplayLabel(TranslateText(QString::fromUtf8(caption)));
        }
    }
}

namespace {

// Creates the editor for one table entry and appends it as the last row of the form. AttachButton
// relies on that position, and the returned editor lets callers add properties or an event filter.
QWidget *AddControl(QWidget *Page, QFormLayout &Form, DataSource *Source, const FieldControl &Control)
{
    const QString field = QString::fromLatin1(Control.Field);
    QWidget *editor = nullptr;
    switch (Control.Kind) {
    case 'c': {
        auto *box = new DBCheckBox(Page);
        box->setText(QString::fromUtf8(Control.Caption));
        box->SetDataSource(Source);
        box->SetDataField(field);
        editor = box;
        break;
    }
    case 'p': {
        auto *box = new QCheckBox(QString::fromUtf8(Control.Caption), Page);
        // Not bound to Source: the mark lets BuildForm find the box and watch its clicks.
        box->setProperty("Plain", true);
        editor = box;
        break;
    }
    case 'm': {
        auto *memo = new DBMemo(Page);
        memo->SetDataSource(Source);
        memo->SetDataField(field);
        memo->setMaximumHeight(60);
        editor = memo;
        break;
    }
    default: {
        auto *edit = new DBEdit(Page);
        edit->SetDataSource(Source);
        edit->SetDataField(field);
        editor = edit;
    }
    }
    // Other code finds the editor by this name, and eventFilter uses it again as the field name,
    // so it has to stay equal to the field.
    editor->setObjectName(field);
    // Check boxes carry their caption themselves, so their label cell stays empty. Edits and memos
    // get a real QLabel there, which BuildMainTab later fetches by row to change its text.
    if (Control.Kind == 'c' || Control.Kind == 'p')
        Form.addRow(QString(), editor);
    else
        Form.addRow(Caption(Control.Caption, Page), editor);
    return editor;
}

// The new layout belongs to Columns. The stretch of 1 gives forms in the same row an equal share
// of the width.
QFormLayout *AddForm(QHBoxLayout &Columns)
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    Columns.addLayout(form, 1);
    return form;
}

QPushButton *SmallButton(QWidget *Page, const char *Name, const char *Text, const char *Hint)
{
    auto *button = new QPushButton(QString::fromUtf8(Text), Page);
    button->setObjectName(QString::fromLatin1(Name));
    button->setToolTip(QString::fromUtf8(Hint));
    button->setFixedWidth(28);
    return button;
}

// The layout moves the editor under the new row widget, so the row now owns both the editor and
// the button. The stretch lets the editor take the width that the button leaves.
QWidget *WithButton(QWidget *Page, QWidget *Editor, QPushButton *Button)
{
    auto *row = new QWidget(Page);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editor, 1);
    layout->addWidget(Button);
    return row;
}

// A field edit with a button beside it, in place of the plain edit.
void AttachButton(QWidget *Page, QFormLayout &Form, QPushButton *Button)
{
    // Works on the last row, so it has to be called right after the AddControl it belongs to. In
    // BuildMainTab the name is row 0 when the count is 1, and the article is row 1 when the count
    // is 2.
    const int row = Form.rowCount() - 1;
    QLayoutItem *item = Form.itemAt(row, QFormLayout::FieldRole);
    QWidget *editor = item->widget();
    // removeItem takes the item out of the form without deleting it, so it is deleted by hand.
    // That frees the layout item and not the editor, whose pointer was read before.
    Form.removeItem(item);
    delete item;
    // The cell is empty now and the label of the row has stayed, so the combined widget can take
    // the same place.
    Form.setWidget(row, QFormLayout::FieldRole, WithButton(Page, editor, Button));
}

// The scroll area becomes the tab's page, so BuildForm puts the object name and the Tag on the
// area and not on Content.
QScrollArea *Scrolled(QWidget *Content, QWidget *Parent)
{
    auto *area = new QScrollArea(Parent);
    // Lets the content follow the width of the area; scroll bars appear once it can't shrink
    // further.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(Content);
    return area;
}

} // namespace

// Lays out two columns of object fields above the sale and cost boxes, then connects the three
// menu buttons. The row order of the price tables matters, because captions are replaced by row
// number further down.
QWidget *TEditObjectF::BuildMainTab()
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns);
    DataSource *source = FSources.value(goods);
    QFormLayout &left = *AddForm(*columns);
    const FieldControl names[] = {{"MAT_NAME", "{Наименование}"}, {"ARTICUL", "{Артикул}"}};
    // Kept as a member because the article button reads the text that is in the edit at the moment
    // of the click.
    NameEdit = qobject_cast<QLineEdit *>(AddControl(page, left, source, names[0]));
    QPushButton *lamination = SmallButton(page, "NameSuffixButton", "+", "{Добавить приставки ламинации}");
    AttachButton(page, left, lamination);
    AddControl(page, left, source, names[1]);
    QPushButton *article = SmallButton(page, "ArticleButton", "…", "{Артикул из наименования}");
    AttachButton(page, left, article);
    const FieldControl leftFields[] = {
        {"Mat_type", "{К пересчета}"}, {"MAT_WEIGHT", "{Вес, кг.}"}, {"MAT_Recyclers", "{Отход, %}"},
        {"EDIZM", "{Ед. изм.}"},       {"Params", "{Параметры}"},    {"MAT_EXPR", "{Измерение}"},
        {"MatGroup", "{Группа}"},      {"MatGroup1", "{Опция}"},
    };
    for (const FieldControl &control : leftFields)
        AddControl(page, left, source, control);
    // The row is tied to PID, while the names come from the category list through its own source.
    left.addRow(Caption("{Раздел}", page), NewPickerRow(page, QStringLiteral("PIDName"), source, QStringLiteral("PID"),
                                                       ListSource(DMC->goodcat_copy), QStringLiteral("NAME"),
                                                       [] { return PickCatalogueCategory(); }));
    QPushButton *presets = new QPushButton(QStringLiteral("{Задать параметры}"), page);
    presets->setObjectName(QStringLiteral("PresetsButton"));
    left.addRow(QString(), presets);
    ZGROUP = PlainCombo(page, "ZGROUP", {QStringLiteral("{Обычный}"), QStringLiteral("{Ламинация (пленка)}"),
                                         QStringLiteral("{Доп.услуги}")});
    left.addRow(Caption("{Тип объекта}", page), ZGROUP);

    QFormLayout &right = *AddForm(*columns);
    const FieldControl rightFields[] = {
        {"Mat_Rule", "{Условие применения}"},
        {"mat_rule_after", "{Отложенная обработка}", 'c'},
        {"Msg", "{Сообщение при ограничении}"},
        {"Mat_Rule1", "{Условие рекомендуемого применения}"},
        {"mat_rule1_after", "{Отложенная обработка}", 'c'},
        {"Msg1", "{Сообщение при предупреждении}"},
        {"NonStandart", "{Нестандарт}"},
        {"OCName", "{ОЦ Операция}"},
        {"DevName", "{Префикс разбивки}"},
        {"DevPriority", "{Приоритет разбивки}"},
        {"DMODE", "{Режим отладки объекта}", 'p'},
        {"NPOSF", "{Безбумажка - доп.позиция}", 'c'},
        {"AvForSale", "{Доступен для продажи}", 'c'},
        {"HideForSaleD", "{Скрыть для продажи в дил.}", 'c'},
    };
    for (const FieldControl &control : rightFields) {
        QWidget *editor = AddControl(page, right, source, control);
        // DMODE is the one entry of kind 'p' in this table, so it alone gets the mark.
        if (control.Kind == 'p')
            editor->setProperty("OnlyOne", true);
    }
    // Sends double clicks on the two rule edits to eventFilter, which opens the condition composer
    // for them. The lookup isn't checked for null, so both names have to stay in the table above
    // as edits.
    for (const char *rule : {"Mat_Rule", "Mat_Rule1"})
        page->findChild<QLineEdit *>(QString::fromLatin1(rule))->installEventFilter(this);

    auto *prices = new QHBoxLayout;
    outer->addLayout(prices);
    GroupBoxSale = new QGroupBox(QStringLiteral("{ Продажа }"), page);
    GroupBoxSale->setObjectName(QStringLiteral("GroupBoxSale"));
    GroupBoxCost = new QGroupBox(QStringLiteral("{ Себестоимость }"), page);
    GroupBoxCost->setObjectName(QStringLiteral("GroupBoxCost"));
    auto *saleColumns = new QHBoxLayout(GroupBoxSale);
    QFormLayout &sale = *AddForm(*saleColumns);
    const FieldControl saleFields[] = {
        {"GoodP_o5", "{Цена}"}, {"Price_1", "{ГРН}"}, {"Price_2", "USD"}, {"Price_3", "EURO"}};
    for (const FieldControl &control : saleFields)
        AddControl(GroupBoxSale, sale, source, control);
    Price_group = PlainCombo(GroupBoxSale, "Price_group",
                             {QStringLiteral("{нет}"), "A", "B", "C", "D", "E", "F"});
    sale.addRow(Caption("{Поправочный коэффициент}", GroupBoxSale), Price_group);
    sale.addRow(Caption("{Взять цену из}", GroupBoxSale),
                NewPickerRow(GroupBoxSale, QStringLiteral("PriceFromName"), source, QStringLiteral("price_id"),
                             ListSource(DMC->goods_copy1), QStringLiteral("MAT_NAME"),
                             [] { return PickCatalogueObject(TranslateText(QStringLiteral("{Объекты}"))); }));
    QFormLayout &saleAmounts = *AddForm(*saleColumns);
    const FieldControl saleAmountFields[] = {{"P_IN1K", "{К, ГРН}"}, {"P_IN2K", "{К, USD}"}, {"P_IN3K", "{К, EURO}"}};
    // These amounts live in MatPrices, unlike the sale prices above, which are fields of the
    // object itself.
    for (const FieldControl &control : saleAmountFields)
        AddControl(GroupBoxSale, saleAmounts, FSources.value(MatPrices), control);
    auto *cost = new QHBoxLayout(GroupBoxCost);
    QFormLayout &costForm = *AddForm(*cost);
    const FieldControl costFields[] = {{"P_IN1", "{ГРН}"}, {"P_IN2", "USD"}, {"P_IN3", "EURO"}};
    for (const FieldControl &control : costFields)
        AddControl(GroupBoxCost, costForm, FSources.value(MatPrices), control);
    // The first currency is the catalogue's own: its amounts carry its sign.
    const QString sign = CurrencySignOrDefault(QString());
    // An empty sign leaves the captions from the tables in place.
    if (!sign.isEmpty()) {
        // Finds a label by its row, so the numbers below depend on the tables: Price_1 is row 1 of
        // the sale form because GoodP_o5 is row 0, while P_IN1K and P_IN1 are row 0 of theirs. A
        // field inserted before them would shift the sign to the wrong label.
        const auto caption = [](QFormLayout &Form, int Row) {
            return qobject_cast<QLabel *>(Form.itemAt(Row, QFormLayout::LabelRole)->widget());
        };
        caption(sale, 1)->setText(sign);
        caption(saleAmounts, 0)->setText(FillPlaceholders(TranslateText(QStringLiteral("{К, %s}")), {sign}));
        caption(costForm, 0)->setText(sign);
    }
    // The lists behind both lookups are sources of ConfigF, so without that form the two rows are
    // left out.
    if (ConfigF) {
        for (const auto &[field, list, form, box] :
             {std::tuple{"M_ID", "ds_margins", &saleAmounts, GroupBoxSale},
              std::tuple{"C_ID", "ds_currency", &costForm, GroupBoxCost}}) {
            auto *lookup = new DBLookupComboBox(box);
            lookup->setObjectName(QString::fromLatin1(field));
            lookup->SetListSource(ConfigF->Source(QString::fromLatin1(list)));
            lookup->SetKeyField(QStringLiteral("ID"));
            lookup->SetListField(QStringLiteral("NAME"));
            lookup->SetDataSource(FSources.value(MatPrices));
            lookup->SetDataField(QString::fromLatin1(field));
            // The first letter chooses the caption: M_ID gets the margin's and C_ID the
            // currency's. A third lookup would need its own case here.
            form->addRow(Caption(field[0] == 'M' ? "{Наценка}" : "{Валюта}", box), lookup);
        }
    }
    prices->addWidget(GroupBoxSale, 2);
    prices->addWidget(GroupBoxCost, 1);
    outer->addStretch(1);

    // The menu is built anew on each click, so it shows the suffixes and lamination types as they
    // are then. It lives on the stack, which works because exec returns only after the menu has
    // closed.
    connect(lamination, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        static const char *const kinds[] = {"{Наружная - }", "{Внутренняя - }", "{Двухсторонняя - }",
                                            "{Внутренняя + двухсторонняя - }", "{Наружная + двухсторонняя - }",
                                            "{В массе - }"};
        for (int i = 0; i < 6; ++i) {
            // The suffixes are numbered from 1, so i from 0 to 5 asks for 1 to 6. Without ConfigF
            // the item shows just its kind and appends an empty text.
            const QString suffix = ConfigF ? ConfigF->LaminationSuffix(i + 1) : QString();
            // The suffix is captured by value, since the variable ends with each turn of the loop.
            menu.addAction(TranslateText(QString::fromUtf8(kinds[i])) + suffix,
                           this, [this, suffix] { AppendNameSuffix(suffix); });
        }
        menu.addSeparator();
        DataSet &types = *DMC->LamTypes;
        for (types.First(); !types.Eof(); types.Next()) {
            const QString name = types.FieldByName(QStringLiteral("NAME"))->AsString();
            // The space is added here because a type's name is joined straight to the object's
            // name; the suffixes above are passed on as they are.
            menu.addAction(name, this, [this, name] { AppendNameSuffix(QLatin1Char(' ') + name); });
        }
        menu.exec(QCursor::pos());
    });
    connect(article, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        // The choices come from the text in the edit, so a name that is typed but not yet stored
        // counts too.
        for (const QString &choice : ArticleChoices(NameEdit->text()))
            menu.addAction(choice, this, [this, choice] {
                goods->FieldByName(QStringLiteral("ARTICUL"))->SetAsString(choice);
            });
        menu.exec(QCursor::pos());
    });
    connect(presets, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        const char *const items[] = {"{Материал - штучный}", "{Материал - погонажный}",
                                     "{Материал - листовой (двухмерный)}", "{Линк - фурнитура}",
                                     "{Сделать объект линком}"};
        // The item's position is the number SetKindPreset receives, so a new item in the middle
        // would change the meaning of those after it.
        for (int i = 0; i < 5; ++i)
            menu.addAction(TranslateText(QString::fromUtf8(items[i])), this, [this, i] { SetKindPreset(i); });
        menu.exec(QCursor::pos());
    });
    return page;
}

// Lays out the print fields in two columns inside a scroll area. The fields come from tables,
// while the list number's menu, the display combo and the picture are added by hand.
QWidget *TEditObjectF::BuildPrintTab()
{
    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    DataSource *source = FSources.value(goods);
    QFormLayout &left = *AddForm(*columns);
    const FieldControl leftFields[] = {
        {"Demands", "{Отображать в заявках}"}, {"ComplList", "{Номер списка в отправном листе}"},
        {"ComplListF", "{Номер списка (фикт. рама)}"}, {"Offer", "{Заказ}"}, {"Labels", "{Этикетка}"},
        {"SP1", "{Примечание1}"}, {"SP2", "{Примечание2}"}, {"SP3", "{Примечание3}"}, {"SP4", "{Примечание4}"},
        {"SP5", "{Примечание5}"}, {"SP6", "{Примечание6}"}, {"SP7", "{Примечание7}"}, {"SP8", "{Примечание8}"},
        {"SP9", "{Примечание9}"}, {"SP10", "{Примечание10}"},
    };
    for (const FieldControl &control : leftFields)
        AddControl(content, left, source, control);
    content->findChild<QLineEdit *>(QStringLiteral("ComplListF"))->setToolTip(QStringLiteral("{При фиктивной раме}"));
    // The list number is picked from the named lists.
    auto *list = content->findChild<QLineEdit *>(QStringLiteral("ComplList"));
    // Replaces the edit's standard context menu with the request handled below.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // ComplListMenu is read when the menu is asked for, not here. The position arrives in the
    // edit's own coordinates and has to be turned into screen coordinates for exec.
    connect(list, &QLineEdit::customContextMenuRequested, this,
            [this, list](const QPoint &At) { ComplListMenu->exec(list->mapToGlobal(At)); });
    QFormLayout &right = *AddForm(*columns);
    const FieldControl rightFields[] = {
        {"OfferRem", "{Доп. описание для предложения (ID/Наименование/Текст)}", 'm'},
        {"Rzn", "{Прив. сопр. мат. (Rzn)}"}, {"Lzn", "{Лин. К. дистанц. планки (Lzn)}"},
        {"KGlass", "{К пропускания света}"}, {"SoundInsulation", "{Звукоизоляция}"},
        {"SunProtectionFactor", "{Общий коэф. пропускания солн. энергии}"}, {"FieldFF", "{Показатель}"},
        {"DOrder", "{Очередь} "}, {"DrawingRemark", "{Спец. позиция}"},
        {"DGroup", "{Группировать позиции}", 'p'}, {"TN1", "{Отображать на общей накладной}", 'p'},
        {"ComplListC", "{Добавлять цвет к наименованию}", 'p'},
    };
    for (const FieldControl &control : rightFields)
        AddControl(content, right, source, control);
    DType = PlainCombo(content, "DType", {QStringLiteral("{не отображать}"), QStringLiteral("{отображать в профилях}"),
                                          QStringLiteral("{отображать в фурнитуре}"),
                                          QStringLiteral("{отображать в дополнениях}")});
    right.addRow(Caption(" {Отображение}  ", content), DType);
    auto *picture = new DBImage(content);
    // eventFilter recognises the picture by this name and passes it on as the field name, so it
    // has to equal the data field set below.
    picture->setObjectName(QStringLiteral("IMG"));
    picture->SetDataSource(source);
    picture->SetDataField(QStringLiteral("IMG"));
    picture->setMinimumSize(120, 120);
    picture->installEventFilter(this);
    right.addRow(Caption("{Изображение}", content), picture);
    return Scrolled(content, PageControl1);
}

// Lays out three columns: two of edits, the second ending with ten numbered parameters, and a
// third with the cutting mode and check boxes. The result is wrapped in a scroll area.
QWidget *TEditObjectF::BuildOptimisationTab()
{
    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    DataSource *source = FSources.value(goods);
    QFormLayout &first = *AddForm(*columns);
    const FieldControl firstFields[] = {
        {"OptCode", "{Код профиля}"}, {"OptL", "{Длина}"}, {"OptL1", "{Длина 2}"}, {"OptRS", "{Ликвидный остаток}"},
        {"OptX", "{Кромка}"}, {"OptCW", "{Толщина реза (-1 = 0мм)}"}, {"OptUR", "{Уменьшение остатка}"},
        {"OptNPS", "{Профиль оптимизации}"}, {"OptLN", "{Номер формы этикетки}"}, {"OptNoF", "{Номер формы наряда}"},
        {"OptCRL", "{Неликвидный остаток}"}, {"OptMinX", "{Мин. размер для оптимизации}"},
        {"OptMaxX", "{Макс. размер для оптимизации}"}, {"OptOrder", "{Порядок в задании}"},
    };
    for (const FieldControl &control : firstFields)
        AddControl(content, first, source, control);
    QFormLayout &second = *AddForm(*columns);
    const FieldControl secondFields[] = {
        {"RecNo", "{Номер тележки для остатков}"}, {"OptRoundS", "{Шаг округления остатков}"},
        {"OptMaxRemSize", "{Макс. размер остатка}"}, {"OptMaxRemSizeDiv", "{Деление остатка}"},
        {"OptQWarning", "{Количество палок для сообщения}"}, {"OptKRest", "{Условные потери на остатке}"},
        {"OptNonAdd", "{Добавить к длине нестандарта}"}, {"OptIndRec", "{Индивидуальная тележка}"},
        {"OptColorRule", "{Условие цвета}"},
    };
    for (const FieldControl &control : secondFields)
        AddControl(content, second, source, control);
    // Without DM there is no configuration to read, and the numbered parameters keep their
    // built-in labels.
    TECXMLParser *config = DM ? &DM->GlobalConfigDoc() : nullptr;
    // Gives the fields OptP1 to OptP5 and then OptSP1 to OptSP5. Their labels are made at run
    // time, so the rows are built here and not through a FieldControl table.
    for (const char *prefix : {"OptP", "OptSP"}) {
        for (int i = 1; i <= 5; ++i) {
            const QString field = QString::fromLatin1(prefix) + QString::number(i);
            // The fourth character tells the prefixes apart: it is 'P' in OptP and 'S' in OptSP.
            auto *label = new QLabel(prefix[3] == 'S' ? TranslateText(QStringLiteral("{Текстовый параметр %1}")).arg(i)
                                                      : TranslateText(QStringLiteral("{Параметр%1}")).arg(i),
                                     content);
            label->setObjectName(QStringLiteral("Label") + field);
            if (config) {
                const QString caption =
                    config->Root()->GetNamedItem(QStringLiteral("Goods"))->GetNamedItem(field)->Text();
                // The configuration may name a parameter under Goods, in an entry called like the
                // field; an empty text there keeps the numbered label.
                if (!caption.isEmpty())
                    label->setText(caption);
            }
            auto *edit = new DBEdit(content);
            edit->setObjectName(field);
            edit->SetDataSource(source);
            edit->SetDataField(field);
            second.addRow(label, edit);
        }
    }
    QFormLayout &third = *AddForm(*columns);
    OptUG = PlainCombo(content, "OptUG", {QStringLiteral("{взять из параметров}"),
                                          QStringLiteral("{всегда в 1 профиль}"),
                                          QStringLiteral("{всегда в 2 профиля}")});
    third.addRow(Caption(" {Тип раскроя} ", content), OptUG);
    const FieldControl checks[] = {
        {"OptCT", "{Хранить остатки по цветам}", 'p'}, {"OptUC", "{Не отмечать при подготовке}", 'p'},
        {"OptCRS", "{Контроль ликвидных остатков}", 'p'}, {"OptDOA", "{Не кроить арочные профиля}", 'p'},
        {"OptDON", "{Не кроить нест. профиля}", 'p'}, {"OptRWMans", "{Единый склад обрезков}", 'p'},
        {"Opt4head", "{Опт. для 4-головой сварки}", 'p'}, {"OptFromNew", "{Всегда кроить из новых палок}", 'c'},
        {"OptCC", "{Не хранить тип ламинации}", 'c'}, {"OptDONS", "{Не кроить нест. профиля в ст.}", 'c'},
        {"OptRevSort", "{Обр. сортировка при опт.}", 'c'}, {"OptLamAfter", "{Ламинация после оптимизац.}", 'c'},
        {"OptCCOld", "{Подмена цвета в артикуле}", 'c'},
    };
    for (const FieldControl &control : checks) {
        QWidget *box = AddControl(content, third, source, control);
        // Only these two of the check boxes get the mark. qstrcmp compares the characters;
        // comparing the pointers with == would not be reliable.
        if (qstrcmp(control.Field, "OptCT") == 0 || qstrcmp(control.Field, "OptUC") == 0)
            box->setProperty("OnlyOne", true);
    }
    return Scrolled(content, PageControl1);
}

QWidget *TEditObjectF::BuildStockTab()
{
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    QFormLayout &form = *AddForm(*columns);
    const FieldControl fields[] = {{"UOP_Nom_Group", "{Номенклатурная группа}"}, {"UOP_Provider", "{Поставщик}"},
                                   {"UOP_Qty_Provider", "{Кратность упаковки}"},
                                   {"UOP_Qty_Stock", "{Кратность перемещения}"}};
    // The filter catches a double click on each of these edits. eventFilter matches them by the
    // UOP_ prefix, so a field added here needs that prefix to behave the same.
    for (const FieldControl &control : fields)
        AddControl(page, form, FSources.value(goods), control)->installEventFilter(this);
    columns->addStretch(1);
    return page;
}

// Builds the page for one link set and hands its grid back through Grid, so the same code fills
// GridLinks and GridLinksA. It sets the page's name, Tag and title itself, which is why BuildForm
// lists these tabs without a name. The bars are not added here: ShowLinksTab moves them in.
QWidget *TEditObjectF::BuildLinksTab(const char *Name, const char *Caption, int Tag, DataSet *Data,
                                     TvDBGrid *&Grid)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(Name));
    page->setProperty("Tag", Tag);
    page->setWindowTitle(QString::fromUtf8(Caption));
    auto *layout = new QVBoxLayout(page);
    Grid = new TvDBGrid(page);
    // The name follows the data set's, which keeps the two grids distinct.
    Grid->setObjectName(QStringLiteral("Grid") + Data->Name());
    Grid->SetMultiSelect(true);
    Grid->SetDataSource(FSources.value(Data));
    // A view doesn't take ownership of its delegate, so the grid is made the parent and deletes
    // it.
    Grid->View()->setItemDelegate(new ColourMarkDelegate(*Data, Grid));
    Grid->SetOnCellDblClick([this](DBGrid &) { GoToMember(); });
    layout->addWidget(Grid, 1);
    return page;
}

// Shows the objects that use this one, with commands to open, export, delete or replace the
// usages. The rows are coloured by the same delegate as the links, so TObjects needs a COLORS_ID
// field as well.
QWidget *TEditObjectF::BuildUsagesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    BitBtn7 = new QPushButton(QStringLiteral("{Удалить все ссылки на объект}"), page);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn5 = new QPushButton(QStringLiteral("{Заменить ссылки на другой объект}"), page);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn7->setToolTip(QStringLiteral("{Только с нажатой клавишей Shift}"));
    BitBtn5->setToolTip(QStringLiteral("{Только с нажатой клавишей Shift}"));
    auto *open = new QPushButton(QStringLiteral("{Перейти на объект}"), page);
    open->setObjectName(QStringLiteral("UsageOpenButton"));
    auto *exportUsages = new QPushButton(QStringLiteral("{Экспорт}"), page);
    exportUsages->setObjectName(QStringLiteral("ExportTObjectsAButton"));
    // ExportTObjectsA is created later, in BuildBars. The lambda reads the pointer at the click;
    // connecting to the action itself would need it to exist here already.
    connect(exportUsages, &QPushButton::clicked, this, [this] { ExportTObjectsA->trigger(); });
    bar->addWidget(open);
    bar->addWidget(exportUsages);
    bar->addStretch(1);
    bar->addWidget(BitBtn7);
    bar->addWidget(BitBtn5);
    layout->addLayout(bar);
    GridTObjects = new TvDBGrid(page);
    GridTObjects->setObjectName(QStringLiteral("GridTObjects"));
    GridTObjects->SetDataSource(FSources.value(TObjects));
    GridTObjects->View()->setItemDelegate(new ColourMarkDelegate(*TObjects, GridTObjects));
    layout->addWidget(GridTObjects, 1);
    connect(BitBtn7, &QPushButton::clicked, this, &TEditObjectF::DeleteAllUsages);
    connect(BitBtn5, &QPushButton::clicked, this, &TEditObjectF::ReplaceAllUsages);
    connect(open, &QPushButton::clicked, this, [this] {
        if (TObjects->IsEmpty() || !ConfigF)
            return;
        // Remembered and put back below, so that opening a user of this object and the Edit and
        // Post that follow don't count as a change to the object in this form.
        const bool changed = FChanged;
        ConfigF->EditObjectOf(TObjects->FieldByName(QStringLiteral("G_PID"))->AsInteger());
        // No field is assigned between Edit and Post; the pair just puts the current row through a
        // post after the other object was edited.
        TObjects->Edit();
        TObjects->Post();
        FChanged = changed;
    });
    return page;
}

// Each call creates a new source owned by the form, so callers don't have to delete it.
DataSource *TEditObjectF::ListSource(DataSet *List)
{
    auto *source = new DataSource(this);
    source->SetDataSet(List);
    return source;
}

// Creates the three popup menus that the print tab and the bottom bar use. It reads the list
// names, colours and templates once, so later changes to them don't appear in a form that is
// already built.
void TEditObjectF::BuildMenus()
{
    ComplListMenu = new QMenu(this);
    ComplListMenu->setObjectName(QStringLiteral("ComplListMenu"));
    const QStringList lists = DispatchListNames();
    // n is the list number stored in the object and starts at 1, hence the index n - 1.
    for (int n = 1; n <= lists.size(); ++n) {
        // Splits the menu between lists 10 and 11. The test comes before the one for empty names,
        // so the separator is added even if list 11 has no name.
        if (n == 11)
            ComplListMenu->addSeparator();
        // Unnamed lists are left out but keep their number: with names for 1 and 3 alone, the menu
        // offers 1 and 3, not 1 and 2.
        if (lists[n - 1].isEmpty())
            continue;
        QAction *item = ComplListMenu->addAction(QString::number(n) + QStringLiteral(" - ") + lists[n - 1], this, [this, n] {
            // Assigning a field needs an edit state. A set that is already being edited or
            // inserted into is left as it is, so the user's pending input goes on.
            if (goods->State() == DataSetState::Browse)
                goods->Edit();
            goods->FieldByName(QStringLiteral("ComplList"))->SetAsInteger(n);
        });
        item->setData(n);
    }
    ColorMenu = new QMenu(this);
    ColorMenu->setObjectName(QStringLiteral("ColorMenu"));
    for (const SessionColour &colour : SessionColours()) {
        QPixmap swatch(16, 16);
        swatch.fill(StoredColour(colour.Background));
        // The handler captures a copy of the ID, since colour is a reference that ends with the
        // loop.
        QAction *item = ColorMenu->addAction(QIcon(swatch), colour.Name, this,
                                             [this, id = colour.ID] { SetLinksColor(id); });
        item->setData(colour.ID);
    }
    ConditionMenu = new QMenu(this);
    ConditionMenu->setObjectName(QStringLiteral("ConditionMenu"));
    // Without ConfigF there are no templates, and the menu offers the composer alone.
    const QStringList templates = ConfigF ? ConfigF->ConditionTemplates() : QStringList();
    // Reads FCLinks at the click, so one menu serves both link tabs. It does nothing before a link
    // tab has been shown or when the set is empty; otherwise it replaces the whole condition of
    // the current row.
    auto setCondition = [this](const QString &Text) {
        if (!FCLinks || FCLinks->IsEmpty())
            return;
        if (FCLinks->State() == DataSetState::Browse)
            FCLinks->Edit();
        FCLinks->FieldByName(QStringLiteral("ConfExpr"))->SetAsString(Text);
    };
    for (const QString &line : templates)
        ConditionMenu->addAction(line, this, [setCondition, line] { setCondition(line); });
    ConditionMenu->addSeparator();
    ConditionMenu->addAction(TranslateText(QStringLiteral("{Конструктор стандартных условий}")), this,
                             [this, setCondition] {
                                 // The composer starts from the current row's condition, or from
                                 // an empty text if there is no row. The text is written back only
                                 // when ComposeCondition returns true.
                                 QString text = FCLinks && !FCLinks->IsEmpty()
                                                    ? FCLinks->FieldByName(QStringLiteral("ConfExpr"))->AsString()
                                                    : QString();
                                 if (ComposeCondition(text))
                                     setCondition(text);
                             });
}

// Creates the link actions and the two bars that both link tabs share. The bars start as children
// of the form and belong to no tab until ShowLinksTab places them.
void TEditObjectF::BuildBars()
{
    // Stores the new action in the member passed by reference and connects it to a method of the
    // form. Run is a member pointer without arguments, which is why FillLinksA, whose method takes
    // a flag, is connected separately below.
    auto action = [this](QAction *&Action, const char *Name, const char *Caption, auto Run) {
        Action = new QAction(QString::fromUtf8(Caption), this);
        Action->setObjectName(QString::fromLatin1(Name));
        connect(Action, &QAction::triggered, this, [this, Run] {
            // The exception is caught inside the handler because Qt doesn't support exceptions
            // that leave a slot and pass through its event loop.
            try {
                (this->*Run)();
            } catch (const Exception &error) {
                ShowError(error);
            }
        });
        // Adding the action to the form lets its shortcut work while no menu or button holds the
        // action itself.
        addAction(Action);
    };
    action(CopyLinksA, "CopyLinksA", "{Копировать}", &TEditObjectF::CopyLinksAExecute);
    action(PastLinkA, "PastLinkA", "{Вставить}", &TEditObjectF::PastLinkAExecute);
    action(ReplaceLinksA, "ReplaceLinksA", "{Замена текста}", &TEditObjectF::ReplaceLinksAExecute);
    action(ExportLinkA, "ExportLinkA", "{Экспорт}", &TEditObjectF::ExportLinkAExecute);
    action(ImportLinkA, "ImportLinkA", "{Импорт}", &TEditObjectF::ImportLinkAExecute);
    action(ExportTObjectsA, "ExportTObjectsA", "{Экспорт}", &TEditObjectF::ExportTObjectsAExecute);
    ReplaceLinksA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    FillLinksA = new QAction(QStringLiteral("{Заполнить}"), this);
    FillLinksA->setObjectName(QStringLiteral("FillLinksA"));
    connect(FillLinksA, &QAction::triggered, this, [this] {
        try {
            FillLinksAExecute(true);
        } catch (const Exception &error) {
            ShowError(error);
        }
    });

    TopBar = new QWidget(this);
    TopBar->setObjectName(QStringLiteral("TopBar"));
    TopBar->setToolTip(QStringLiteral("{Shift + двойной щелчок: заполнить стеклопакет по наименованию}"));
    auto *top = new QHBoxLayout(TopBar);
    top->setContentsMargins(0, 0, 0, 0);
    for (QAction *item : {CopyLinksA, PastLinkA, ReplaceLinksA, ExportLinkA, ImportLinkA}) {
        auto *button = new QPushButton(item->text(), TopBar);
        // The names built here are looked up later: ReplaceLinksA gives ReplaceLinksAButton, which
        // the code after the loop finds in order to add the shortcut letter to its text.
        button->setObjectName(item->objectName() + QStringLiteral("Button"));
        connect(button, &QPushButton::clicked, item, &QAction::trigger);
        top->addWidget(button);
    }
    findChild<QPushButton *>(QStringLiteral("ReplaceLinksAButton"))->setText(QStringLiteral("{Замена текста (R)}"));
    top->addStretch(1);

    BottomBar = new QWidget(this);
    BottomBar->setObjectName(QStringLiteral("BottomBar"));
    auto *bottom = new QHBoxLayout(BottomBar);
    bottom->setContentsMargins(0, 0, 0, 0);
    struct Button {
        // A reference to the form's member, so the loop fills BitBtn35 and the others through the
        // table.
        QPushButton *&Target;
        const char *Name;
        const char *Caption;
        void (TEditObjectF::*Run)();
    };
    const Button buttons[] = {
        {BitBtn35, "BitBtn35", "{Перейти на объект}", &TEditObjectF::GoToMember},
        {BitBtn36, "BitBtn36", "{Новый}", &TEditObjectF::AddMembers},
        {BitBtn37, "BitBtn37", "{Удалить}", &TEditObjectF::DeleteLink},
        {BitBtn4, "BitBtn4", "{Новый объект}", &TEditObjectF::NewMemberObject},
        {BitBtn60, "BitBtn60", "{Копировать объект}", &TEditObjectF::CopyMemberObject},
    };
    for (const Button &item : buttons) {
        item.Target = new QPushButton(QString::fromUtf8(item.Caption), BottomBar);
        item.Target->setObjectName(QString::fromLatin1(item.Name));
        // The method pointer is copied into the handler, because the table is local and is gone by
        // the time of a click.
        connect(item.Target, &QPushButton::clicked, this, [this, run = item.Run] {
            try {
                (this->*run)();
            } catch (const Exception &error) {
                ShowError(error);
            }
        });
        bottom->addWidget(item.Target);
    }
    // The copy button can be used only if the CopyObjectA command is registered at the time the
    // bars are built; it isn't checked again here.
    BitBtn60->setEnabled(CatalogueSlots().Commands.contains(QStringLiteral("CopyObjectA")));
    BitBtn18 = new QPushButton(QStringLiteral("{Цвета}"), BottomBar);
    BitBtn18->setObjectName(QStringLiteral("BitBtn18"));
    // The menus are attached by pointer, so BuildMenus has to have created them already.
    BitBtn18->setMenu(ColorMenu);
    bottom->addWidget(BitBtn18);
    auto *conditions = new QPushButton(QStringLiteral("{Условие}"), BottomBar);
    conditions->setObjectName(QStringLiteral("ConditionButton"));
    conditions->setMenu(ConditionMenu);
    bottom->addWidget(conditions);
    auto *fill = new QPushButton(FillLinksA->text(), BottomBar);
    fill->setObjectName(QStringLiteral("FillLinksAButton"));
    connect(fill, &QPushButton::clicked, FillLinksA, &QAction::trigger);
    bottom->addWidget(fill);
    bottom->addStretch(1);
    BottomBar->setToolTip(QStringLiteral("{Shift + двойной щелчок: все линки каталога}"));
    // Shift with a double click on either bar is handled in eventFilter, which compares the
    // watched object with these two pointers.
    TopBar->installEventFilter(this);
    BottomBar->installEventFilter(this);
}

// Makes one link set and its grid current and moves the single pair of bars onto that tab.
// Handlers that read FCLinks therefore act on the tab shown last, and they have no set to work on
// until this has run once.
void TEditObjectF::ShowLinksTab(bool Substitution)
{
    FCLinks = Substitution ? LinksA : Links;
    FCGrid = Substitution ? GridLinksA : GridLinks;
    // Relies on BuildLinksTab putting the grid straight into a page with a vertical layout. The
    // cast isn't checked, so another kind of layout there would leave a null pointer.
    auto *layout = qobject_cast<QVBoxLayout *>(FCGrid->parentWidget()->layout());
    TopBar->setParent(FCGrid->parentWidget());
    BottomBar->setParent(FCGrid->parentWidget());
    // Position 0 puts the top bar above the grid, while addWidget puts the bottom bar after it.
    layout->insertWidget(0, TopBar);
    layout->addWidget(BottomBar);
    // setParent hides a widget, so both bars have to be shown again after each move.
    TopBar->show();
    BottomBar->show();
    // Filling belongs to the substitution tab: elsewhere the action is disabled and its button
    // hidden.
    FillLinksA->setEnabled(Substitution);
    if (auto *fill = BottomBar->findChild<QPushButton *>(QStringLiteral("FillLinksAButton")))
        fill->setVisible(Substitution);
}

// F1 opens the help for the tab in view, using the page's Tag as the topic number. The key is
// consumed even when ConfigF is absent; other keys go on to the dialog, which handles Enter and
// Escape.
void TEditObjectF::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        if (ConfigF)
            ConfigF->ShowHelpByID(PageControl1->currentWidget()->property("Tag").toInt());
        return;
    }
    QDialog::keyPressEvent(event);
}

// Handles double clicks on the bars, the picture, the rule edits and the stock edits. Returning
// true stops the event from reaching the widget; a double click that matches no case goes to the
// base class.
bool TEditObjectF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    try {
        // Without Shift the bars match none of the later cases either, so a plain double click on
        // them has no special effect.
        if (watched == TopBar && IsShiftDown()) {
            FillPaneDetails();
            return true;
        }
        if (watched == BottomBar && IsShiftDown()) {
            ShowAllLinks();
            return true;
        }
        const QString name = watched->objectName();
        if (name == QLatin1String("IMG")) {
            // The cast holds because the test at the top lets only double clicks through, and Qt
            // delivers those as QMouseEvent.
            PictureFieldDoubleClick(this, static_cast<QMouseEvent *>(event)->button(), *goods, name);
            return true;
        }
        if (name == QLatin1String("Mat_Rule") || name == QLatin1String("Mat_Rule1")) {
            QString text = goods->FieldByName(name)->AsString();
            // The field is written only when the composer returns true. The event is consumed in
            // both cases, so the edit doesn't also select a word.
            if (ComposeCondition(text))
                goods->FieldByName(name)->SetAsString(text);
            return true;
        }
        // While the category list is closed there is nothing to look up, and the double click
        // keeps its normal effect in the edit.
        if (name.startsWith(QLatin1String("UOP_")) && DMC->goodcat_copy->Active()) {
            // Finds the category whose ID is the object's PID and copies its NAME into MatGroup,
            // whichever of the stock edits was clicked.
            const QVariant category = DMC->goodcat_copy->Lookup(
                QStringLiteral("ID"), goods->FieldByName(QStringLiteral("PID"))->AsInteger(), QStringLiteral("NAME"));
            goods->FieldByName(QStringLiteral("MatGroup"))->SetAsString(category.toString());
            return true;
        }
    } catch (const Exception &error) {
        // The failed command counts as handled, so the double click isn't passed on after the
        // message, and the exception doesn't travel into Qt's event delivery.
        ShowError(error);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
