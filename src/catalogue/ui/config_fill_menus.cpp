// The catalogue editor's fill menus: one field written into every selected
// row of a grid, F3 repeating the last item of the objects menu, select
// all, and the commands that derive values of many records at once.
#include "catalogue/bulk_values.h"
#include "catalogue/bulk_writer.h"
#include "catalogue/kuparams_buffer.h"
#include "catalogue/pricing_service.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/record_editor_f.h"
#include "catalogue/ui/record_editors.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QToolButton>
#include <QWidget>

namespace {

// Gives callers a reference, so that reads and assignments chain straight on to it. The looked-up
// pointer is dereferenced at once, so Name has to be a field of Data.
Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

void Inform(const QString &Key)
{
    MessageDlg(TranslateText(Key), TMsgDlgType::mtInformation, mbOK);
}

// Anything but OK counts as a refusal, closing the box included, so callers can simply return on
// false.
bool Confirmed(const QString &Key)
{
    return MessageDlg(TranslateText(Key), TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk;
}

// Asks for a value as every fill item does; false on Cancel.
bool AskValue(QString &Value)
{
    // Value goes in as well as out: callers that want to offer the present text put it there
    // before the call.
    return InputQuery(TranslateText(QStringLiteral("{Ввод значения}")), TranslateText(QStringLiteral("{Введите значение}")),
                      Value);
}

// An item's name: "Fill", the field and, for a fixed value, the value.
QString FillItemName(const char *Field, const char *Value = nullptr)
{
    // Builds the object name, which is also how findChild can reach an item: "OPTUG" with "10"
    // gives "FillOPTUG_10", and "Price_group" without a value gives "FillPrice_group". A minus
    // sign in the value becomes "m", so "-1" would end in "_m1".
    QString name = QStringLiteral("Fill") + QString::fromLatin1(Field);
    if (Value)
        name += u'_' + QString::fromLatin1(Value).replace(u'-', u'm');
    return name;
}

// The asked fields of a menu: caption and field.
struct AskItem {
    // UTF-8 text without braces; the helper that makes the item adds them.
    const char *Caption;
    // Latin-1; it serves as the field to write, as part of the item's object name and as its
    // property "Field".
    const char *Field;
};

// Fixed values of a field: caption and value.
struct ValueItem {
    const char *Caption;
    const char *Value;
};

// The grid's selected rows of the glass-unit types, made current in turn.
template <typename Do>
void ForEachSelected(DataSet &Data, TvDBGrid &Grid, Do &&Run)
{
    // Moves the data set's own cursor, so Run works on the current record and the last visited row
    // stays current afterwards. Rows whose bookmark no longer holds are passed over without a
    // message.
    for (const Bookmark bookmark : Grid.SelectedRows()) {
        if (!Data.BookmarkValid(bookmark))
            continue;
        Data.GotoBookmark(bookmark);
        Run();
    }
}

// Tells by name whether a link of a glass unit's object is one that FillDetailsAExecute replaces.
// The trailing blank in the two prefixes matters: "Стекло 4" matches, "Стеклопакет" does not. The
// third name has to match whole, so "Пакет" matches and "Пакет 24" does not.
bool IsPaneMember(const QString &Name)
{
    const QString name = Name.toLower();
    return name.startsWith(QStringLiteral("стекло ")) || name.startsWith(QStringLiteral("рамка ")) ||
           name == QStringLiteral("пакет");
}

} // namespace

// Builds the four fill menus, then the actions that open them, then the bars above the grids. The
// grids and the pricing actions have to exist before it runs, because both are looked up by name
// here and used at once. An item only sets the fill target and calls a member that asks or writes;
// the writing itself goes through RunBulk.
void TConfigF::BuildFillMenus()
{
    // Without a Parent the menu belongs to the window, which deletes it and through which
    // ClearAndSetShortCut finds it with findChildren.
    const auto menu = [this](const char *Name, QWidget *Parent = nullptr) {
        auto *m = new QMenu(Parent ? Parent : this);
        m->setObjectName(QString::fromLatin1(Name));
        return m;
    };
    // Repeats: the item takes F3 before it runs. Items that write a field
    // carry its name in the property "Field".
    const auto item = [this](QMenu *Menu, const QString &Name, const char *Caption, std::function<void()> Run,
                             bool Repeats = false) {
        // An empty caption gets no braces: the discount items start without text and receive it
        // each time FillKomplA opens their menu.
        const QString caption = QString::fromUtf8(Caption);
        QAction *action = Menu->addAction(caption.isEmpty() ? caption : u'{' + caption + u'}');
        action->setObjectName(Name);
        // F3 shows beside the item; ClickLastMenuItemA is the one that answers it.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (Repeats)
            connect(action, &QAction::triggered, this, [this, action] { ClearAndSetShortCut(action); });
        // Qt calls slots in the order they were connected, so this one runs after the F3 one
        // above. An item that is cancelled or fails has therefore already become the one that F3
        // repeats. Guarded keeps a failure from leaving the slot and passing through Qt's event
        // handling.
        connect(action, &QAction::triggered, this, [Run = std::move(Run)] { Guarded(Run); });
        // Returned so that the caller can attach the property "Field".
        return action;
    };
    // Items of the objects menu write into the objects and become the item F3 repeats.
    const auto objects = [this] { SetFillTarget(DMC->goods, VDBGrid1); };
    // The target is set inside the command and not only when the menu opens. F3 can run the item
    // with no menu shown, and by then another menu may have pointed the target at glass units or
    // additions. The field name is copied into the closure, since Ask may hold pointers to
    // short-lived text.
    const auto ask = [this, item, objects](QMenu *Menu, const AskItem &Ask) {
        item(Menu, FillItemName(Ask.Field), Ask.Caption, [this, objects, field = QString::fromLatin1(Ask.Field)] {
            objects();
            EnterAndSetGoodValue(field);
        }, true)->setProperty("Field", QString::fromLatin1(Ask.Field));
    };
    // These items write their value without asking for it. Each value gets an item of its own, so
    // F3 repeats the field together with that value.
    const auto values = [this, item, objects](QMenu *Menu, const char *Field, std::initializer_list<ValueItem> Items) {
        for (const ValueItem &value : Items) {
            item(Menu, FillItemName(Field, value.Value), value.Caption,
                 [this, objects, field = QString::fromLatin1(Field), v = QString::fromLatin1(value.Value)] {
                     objects();
                     SetGoodValue(field, v);
                 }, true)->setProperty("Field", QString::fromLatin1(Field));
        }
    };
    const auto asks = [ask](QMenu *Menu, std::initializer_list<AskItem> Items) {
        for (const AskItem &a : Items)
            ask(Menu, a);
    };

    FillMenu = menu("FillMenu");
    connect(FillMenu, &QMenu::aboutToShow, this, [this] { FillMenuPopup(); });
    // These are the window's shared actions and not items made here, so running one does not hand
    // it F3. As members of the menu they still lose any shortcut of their own when
    // ClearAndSetShortCut runs.
    for (const char *name : {"SetCurrA", "SetMarginA", "SetCurrIDExA", "SetPriceIDA", "SetPriceidExA", "ClearPriceIDA"})
        FillMenu->addAction(Action(QString::fromLatin1(name)));
    ask(FillMenu, {"Установить поправочный коэффициент", "Price_group"});
    // Made without Repeats, so F3 stays with the item that had it before. The same holds for the
    // other items below that are added directly through the item helper.
    item(FillMenu, QStringLiteral("FillPID"), "Установить раздел", [this, objects] {
        objects();
        const int id = PickCatalogueCategory();
        // -1 stands for no choice; the objects then keep their category.
        if (id != -1)
            SetGoodValue(QStringLiteral("PID"), QString::number(id));
    });
    QMenu *drawing = FillMenu->addMenu(QStringLiteral("{Чертеж}"));
    values(drawing, "DType",
           {{"Не показывать на четеже", "0"}, {"Показывать с списке профилей", "1"},
            {"Показывать в списке фурнитуры", "2"}, {"Показывать в списке дополнений", "3"}});
    values(drawing, "DGroup", {{"Не группировать позиции", "0"}, {"Группировать позициии", "1"}});
    asks(drawing, {{"Очередь", "DORDER"}, {"Спец. позиция", "DrawingRemark"}});
    QMenu *stock = FillMenu->addMenu(QStringLiteral("{УОП}"));
    asks(stock, {{"Номенклатурная группа", "UOP_Nom_Group"},
                 {"Поставщик", "UOP_Provider"},
                 {"Кратность упаковки", "UOP_Qty_Provider"},
                 {"Кратность перемещения", "UOP_Qty_Stock"}});
    // No field or value is passed because the function given as PerRow works out what each row
    // gets.
    item(stock, QStringLiteral("FillUOP_Qty_Stock_OptL"), "Кратность перемещения = длина профиля", [this, objects] {
        objects();
        SetGoodValue(QString(), QString(), ::SetUPOPQtyStock);
    });
    asks(FillMenu, {{"Артикул", "ARTICUL"},
                    {"Вес", "MAT_WEIGHT"},
                    {"Отход", "MAT_Recyclers"},
                    {"Единица измерения", "EDIZM"},
                    {"Группа", "MatGroup"},
                    {"Опция", "MatGroup1"},
                    {"ОЦ Операция", "OCName"},
                    {"Заказ", "Offer"},
                    {"Этикетка", "Labels"}});
    item(FillMenu, QStringLiteral("N79"), "Выделить артикул из наименования", [this, objects] {
        objects();
        N79Click();
    });
    asks(FillMenu, {{"Доступен для продажи", "AvForSale"},
                    {"Скрыть для продажи в дилерской версии", "HideForSaleD"},
                    {"Безбумажка - доп.позиции", "NPos"},
                    {"Безбумажка - доп.позиции в фиктивной конструкции", "NPosF"}});
    QMenu *notes = FillMenu->addMenu(QStringLiteral("{Примечания}"));
    for (int n = 1; n <= 10; ++n) {
        // The two byte arrays have to live until ask returns, as AskItem holds bare pointers into
        // them. Both texts are copied during the call, so they may go at the end of the pass. For
        // n = 3 the item is named "FillSP3" and writes SP3.
        const QByteArray caption = QStringLiteral("Примечание %1").arg(n).toUtf8();
        const QByteArray field = QStringLiteral("SP%1").arg(n).toLatin1();
        ask(notes, {caption.constData(), field.constData()});
    }
    item(FillMenu, QStringLiteral("FillOfferRem"), "Доп. описание для предложения", [this, objects] {
        objects();
        EnterAndSetMultiGoodValue(3, QStringLiteral("OfferRem"));
    });
    asks(FillMenu, {{"Отображать в заявках", "Demands"},
                    {"Номер списка в отправном листе", "ComplList"},
                    {"Номер списка в отправном листе при фиктивной раме", "ComplListF"}});
    values(FillMenu, "COMPLLISTC",
           {{"Добавить цвет в отправном листе", "1"}, {"Не добавлять цвет в отправном листе", "0"}});
    asks(FillMenu, {{"Прив. сопр. мат. (Rzn)", "Rzn"},
                    {"Лин. К. дистанц. планки (Lzn)", "Lzn"},
                    {"Параметры", "PARAMS"},
                    {"Измерение", "MAT_EXPR"},
                    {"К пересчета", "MAT_TYPE"}});
    QMenu *kinds = FillMenu->addMenu(QStringLiteral("{Тип объекта}"));
    kinds->setObjectName(QStringLiteral("RMI6"));
    // The number is what RMI6Click writes into ZGROUP, and it also ends the item's name, as in
    // "RMI6_2". It is captured as tag = tag because a structured binding cannot be captured
    // directly in every C++ standard.
    for (const auto &[caption, tag] : {std::pair{"Обычный", 0}, std::pair{"Ламинация (пленка)", 2}, std::pair{"Доп.услуги", 6}}) {
        item(kinds, QStringLiteral("RMI6_%1").arg(tag), caption, [this, objects, tag = tag] {
            objects();
            RMI6Click(tag);
        });
    }
    asks(FillMenu, {{"Ограничение расчета", "Mat_rule"},
                    {"Сообщение при ограничении", "MSG"},
                    {"Предупреждение расчета", "Mat_rule1"},
                    {"Сообщение при предупреждении", "MSG1"},
                    {"Отложенная обработка условий", "mat_rule_after"},
                    {"Нестандарт", "NonStandart"}});
    values(FillMenu, "TN1", {{"Отображать на общей накладной", "1"}, {"Не отображать на общей накладной", "0"}});
    QMenu *cutting = FillMenu->addMenu(QStringLiteral("{Оптимизация}"));
    asks(cutting, {{"Код профиля", "OptCode"},
                   {"Длина", "OptL"},
                   {"Ликвидный остаток", "OptRS"},
                   {"Кромка", "OptX"},
                   {"Толщина реза", "OptCW"},
                   {"Уменьшение остатка", "OptUR"},
                   {"Профиль оптимизации", "OptNPS"},
                   {"Номер формы этикетки", "OptLN"},
                   {"Номер формы наряда", "OptNoF"},
                   {"Порядок в задании", "OptOrder"},
                   {"Номер тележки для остатков", "RecNo"},
                   {"Количество палок для сообщения", "OptQWarning"},
                   {"Условные потери на остатке", "OptKRest"},
                   {"Добавлять к размеру нестандарта", "OptNonAdd"},
                   {"Минимальный размер для оптимизации", "OptMinX"},
                   {"Максимальный размер для оптимизации", "OptMaxX"},
                   {"Индивидуальная тележка", "OptIndRec"}});
    values(cutting, "OPTUG",
           {{"Тип раскроя - взять из параметров", "0"},
            {"Тип раскроя - всегда в 1 профиль", "1"},
            {"Тип раскроя - всегда в 2 профиля", "10"}});
    values(cutting, "OPTCT", {{"Хранить остатки по цветам", "1"}, {"Не хранить остатки по цветам", "0"}});
    asks(cutting, {{"Не хранить тип ламинации", "OptCC"},
                   {"Условие цвета", "OptColorRule"},
                   {"Подмена цвета в артикуле", "OptCCOld"}});
    values(cutting, "OPTUC", {{"Отмечать при подготовке", "0"}, {"Не отмечать при подготовке", "1"}});
    asks(cutting, {{"Не кроить арочные профиля", "OptDOA"},
                   {"Не кроить нест. профиля", "OptDON"},
                   {"Всегда кроить из новых палок", "OptFromNew"},
                   {"Не кроить стандартные профиля в нестандарнты конструкциях", "OptDONS"},
                   {"Обратная сортировка профиля при оптимизации", "OptRevSort"},
                   {"Шаг округления остатков", "OptRoundS"},
                   {"Неликвидный остаток", "OptCRL"}});
    values(cutting, "OPTCRS",
           {{"Включить контроль ликвидных остатков", "1"}, {"Отключить контроль ликвидных остаткв", "0"}});
    // Adds ten items, OptP1 to OptP5 and then OptSP1 to OptSP5; the prefix decides which of the
    // two captions is used.
    for (const char *kind : {"OptP", "OptSP"}) {
        for (int n = 1; n <= 5; ++n) {
            const QByteArray caption = (QLatin1String(kind) == QLatin1String("OptP") ? QStringLiteral("Параметр %1")
                                                                                      : QStringLiteral("Текстовый параметр %1"))
                                           .arg(n)
                                           .toUtf8();
            const QByteArray field = (QString::fromLatin1(kind) + QString::number(n)).toLatin1();
            ask(cutting, {caption.constData(), field.constData()});
        }
    }
    // Unlike the pricing actions above, this one may be absent, and the menu then simply ends
    // without it.
    if (QAction *lamination = Action(QStringLiteral("N64")))
        FillMenu->addAction(lamination);

    // The other menus write into their own lists.
    const auto plain = [this, item](QMenu *Menu, DataSet *Data, const char *GridName,
                                    std::initializer_list<AskItem> Items) {
        // The grid is looked up by name only when an item runs. The closure keeps the bare
        // GridName pointer, which holds because the callers pass string literals. No Repeats is
        // given, so running one of these items leaves F3 with the objects menu.
        for (const AskItem &a : Items) {
            item(Menu, FillItemName(a.Field), a.Caption, [this, Data, GridName, field = QString::fromLatin1(a.Field)] {
                SetFillTarget(Data, findChild<TvDBGrid *>(QString::fromLatin1(GridName)));
                EnterAndSetGoodValue(field);
            })->setProperty("Field", QString::fromLatin1(a.Field));
        }
    };
    FillMenuKompl = menu("FillMenuKompl");
    connect(FillMenuKompl, &QMenu::aboutToShow, this, [this] { FillMenuKomplPopup(); });
    item(FillMenuKompl, QStringLiteral("FillKomplPID"), "Раздел", [this] {
        // Called directly so that the target is the additions even when the item is triggered
        // without the menu having opened.
        FillMenuKomplPopup();
        const int id = ShowDictFrm(DMC->KOMLCAT_copy, nullptr, false, nullptr, QStringLiteral("komplcat"), false,
                                   TranslateText(QStringLiteral("{Разделы}")));
        // As with the objects, -1 means that no category was picked and nothing is written.
        if (id != -1)
            SetGoodValue(QStringLiteral("PID"), QString::number(id));
    });
    plain(FillMenuKompl, DMC->kompl, "VDBGridKompl",
          {{"Не отображать в дилерской версии", "NSID"},
           {"Не отображать цену на предложении", "SKP"},
           {"Выводить в подвале предложения", "UP5"},
           {"Группы доступа", "Group_IDS"},
           {"Не отображать в программе", "HIA"},
           {"Заявки", "Demands"},
           {"Пометка при наружной ламинации", "MarkNL"},
           {"Номер списка отправного листа", "ComplList"},
           {"Этикетки", "Labels"},
           {"Примечание 1", "SP1"},
           {"Примечание 2", "SP2"},
           {"Примечание 3", "SP3"},
           {"Примечание 4", "SP4"},
           {"Примечание 5", "SP5"}});
    QMenu *discounts = FillMenuKompl->addMenu(QStringLiteral("{Группа скидок}"));
    discounts->setObjectName(QStringLiteral("KR"));
    // Pairs the item number with the code stored in Demont. The two do not run in parallel at the
    // start: 0 stores -3, 1 stores -1 and 3 stores -2. From 4 on the code is minus the number plus
    // one, so KR5 stores -6. Changing a pair changes what the item means for records already
    // stored.
    for (const auto &[group, code] : {std::pair{0, "-3"}, std::pair{1, "-1"}, std::pair{3, "-2"}, std::pair{4, "-5"},
                                      std::pair{5, "-6"}, std::pair{6, "-7"}, std::pair{7, "-8"}, std::pair{8, "-9"},
                                      std::pair{9, "-10"}}) {
        item(discounts, QStringLiteral("KR%1").arg(group), "", [this, value = QString::fromLatin1(code)] {
            FillMenuKomplPopup();
            SetGoodValue(QStringLiteral("Demont"), value);
        });
    }

    FillMenuPanes = menu("FillMenuPanes");
    connect(FillMenuPanes, &QMenu::aboutToShow, this, [this] { FillMenuPanesPopup(); });
    plain(FillMenuPanes, DMC->PaneTypes, "VDBGridPanes",
          {{"Папка", "ZGROUP"},
           {"Толщина", "W"},
           {"Количество камер", "QS"},
           {"Примечание", "ZREM"},
           {"Группы доступа", "Group_IDS"},
           {"Сортировка", "SortID"}});
    item(FillMenuPanes, QStringLiteral("FillPanesPID"), "Добавить профильную систему", [this] {
        FillMenuPanesPopup();
        EnterAndAddGoodValue(QStringLiteral("PID"));
    });
    // This item and the next one work on the rows selected in the glass-unit grid and do not use
    // the fill target, so they need not set it.
    item(FillMenuPanes, QStringLiteral("FillDetailsA"), "Заполнить комплектующие", [this] { FillDetailsAExecute(); });
    item(FillMenuPanes, QStringLiteral("ID1"), "Заполнить ID для замены", [this] { ID1Click(); });

    FillMenuLamTypes = menu("FillMenuLamTypes");
    connect(FillMenuLamTypes, &QMenu::aboutToShow, this, [this] { FillMenuLamTypesPopup(); });
    plain(FillMenuLamTypes, DMC->LamTypes, "TabSheet10Grid",
          {{"Папка", "ZGROUP"}, {"Сортировка", "SortID"}, {"Декор по умолчанию", "FDecor"}});

    AddAction("FillObjectsA", "{Заполнить}", [this] { FillMenu->popup(QCursor::pos()); });
    AddAction("FillKomplA", "{Заполнить}", [this] {
        // The discount groups as the settings name them (group 2 has no item).
        const QStringList names = CatalogueDiscountGroupNames();
        findChild<QAction *>(QStringLiteral("KR0"))->setText(TranslateText(QStringLiteral("{всегда 0}")));
        // The list of names is 0-based while the items count from 1: KR1 shows entry 0 and KR9
        // entry 8. QStringList::value gives an empty text when the list is shorter, so a missing
        // name does not fail. The texts are set at every opening and so follow the settings.
        for (const int group : {1, 3, 4, 5, 6, 7, 8, 9})
            findChild<QAction *>(QStringLiteral("KR%1").arg(group))->setText(TranslateText(names.value(group - 1)));
        FillMenuKompl->popup(QCursor::pos());
    });
    AddAction("FillPanesA", "{Заполнить}", [this] { FillMenuPanes->popup(QCursor::pos()); });
    AddAction("FillMenulamTypesA", "{Заполнить}", [this] { FillMenuLamTypes->popup(QCursor::pos()); });
    // The grid is found and dereferenced when the action runs, so the name has to match a grid's
    // object name exactly.
    const auto selectAll = [this](const char *Name, DataSet *Data, const char *GridName) {
        AddAction(Name, "{Выделить все}", [this, Data, GridName] {
            SelectAll(*Data, *findChild<TvDBGrid *>(QString::fromLatin1(GridName)));
        });
    };
    selectAll("SelectAllA", DMC->goods, "VDBGrid1");
    selectAll("KomplSelectAllA", DMC->kompl, "VDBGridKompl");
    selectAll("PanesSelectAllA", DMC->PaneTypes, "VDBGridPanes");
    selectAll("LamTypesSelectAllA", DMC->LamTypes, "TabSheet10Grid");
    QAction *repeat = AddAction("ClickLastMenuItemA", "{Повторить}", [this] { ClickLastMenuItemAExecute(); });
    repeat->setShortcut(QKeySequence(Qt::Key_F3));
    repeat->setShortcutContext(Qt::WindowShortcut);
    // Qt answers a shortcut only for an action that has been added to a widget. Without this line
    // F3 would do nothing, since the action sits in none of the menus or bars built here.
    addAction(repeat);
    AddAction("CheckDA", "{Показать дубли артикулов}", [this] { CheckDAExecute(); });

    // The command bars above the lists.
    const auto bar = [this](const char *GridName, const char *BarName, const QStringList &Actions) {
        // Expects the grid to exist already and to sit in a widget with a box layout.
        auto *grid = findChild<TvDBGrid *>(QString::fromLatin1(GridName));
        QWidget *host = grid->parentWidget();
        auto *panel = new QWidget(host);
        panel->setObjectName(QString::fromLatin1(BarName));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        for (const QString &name : Actions) {
            auto *button = new QToolButton(panel);
            button->setObjectName(name + QStringLiteral("Button"));
            // The button takes its text and enabled state from the action and follows later
            // changes, so both are set in one place.
            button->setDefaultAction(Action(name));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            row->addWidget(button);
        }
        row->addStretch();
        // The cast is unchecked, so the grid's host must be laid out by a QBoxLayout. Inserting at
        // the grid's own index puts the bar directly before it.
        auto *layout = static_cast<QBoxLayout *>(host->layout());
        layout->insertWidget(layout->indexOf(grid), panel);
        return panel;
    };
    bar("VDBGrid1", "PanelFillObjects",
        {QStringLiteral("FillObjectsA"), QStringLiteral("SelectAllA"), QStringLiteral("CheckDA")});
    bar("VDBGridKompl", "PanelFillKompl", {QStringLiteral("FillKomplA"), QStringLiteral("KomplSelectAllA")});
    // Shift and a double click on the glass units' bar set their thickness from their names.
    bar("VDBGridPanes", "Panel22", {QStringLiteral("FillPanesA"), QStringLiteral("PanesSelectAllA")})
        ->installEventFilter(this);
    bar("TabSheet10Grid", "PanelFillLamTypes",
        {QStringLiteral("FillMenulamTypesA"), QStringLiteral("LamTypesSelectAllA")});
    AddButtons(findChild<QWidget *>(QStringLiteral("TabSheet3")), {QStringLiteral("RecalcGoodsA")});
}

// Sets the two members that the EnterAnd... methods and RunBulk read. They have to be set before
// any fill command, because those methods dereference them without a test. The window only borrows
// the pointers.
void TConfigF::SetFillTarget(DataSet *Data, TvDBGrid *Grid)
{
    FillTargetDataSet = Data;
    FillTargetGrid = Grid;
}

void TConfigF::FillMenuPopup()
{
    SetFillTarget(DMC->goods, VDBGrid1);
}

// Serves both as the handler for the opening menu and as the first step of items that write to the
// additions.
void TConfigF::FillMenuKomplPopup()
{
    SetFillTarget(DMC->kompl, VDBGridKompl);
}

void TConfigF::FillMenuPanesPopup()
{
    SetFillTarget(DMC->PaneTypes, findChild<TvDBGrid *>(QStringLiteral("VDBGridPanes")));
}

void TConfigF::FillMenuLamTypesPopup()
{
    SetFillTarget(DMC->LamTypes, findChild<TvDBGrid *>(QStringLiteral("TabSheet10Grid")));
}

// Goes through every menu below the window, submenus included, so at most one menu item shows F3.
// Item itself is cleared too, which is why its key is set only after the loop. The action
// ClickLastMenuItemA keeps its own F3, as it is attached to the window and not to a fill menu.
void TConfigF::ClearAndSetShortCut(QAction *Item)
{
    for (QMenu *menu : findChildren<QMenu *>()) {
        for (QAction *action : menu->actions())
            action->setShortcut(QKeySequence());
    }
    LastMenuItem = Item;
    Item->setShortcut(QKeySequence(Qt::Key_F3));
}

void TConfigF::ClickLastMenuItemAExecute()
{
    // Null until a repeating item has run once, and F3 then does nothing. Triggering runs the
    // whole item again, so an asking item asks for its value anew.
    if (LastMenuItem)
        LastMenuItem->trigger();
}

void TConfigF::SelectAll(DataSet &Data, TvDBGrid &Grid)
{
    Data.DisableControls();
    // Declared right after the controls are disabled, so they come back even when a step below
    // raises.
    const auto resume = qScopeGuard([&Data] { Data.EnableControls(); });
    Data.First();
    Grid.ClearSelectedRows();
    Grid.SelectAllRows();
}

// Turns the selection into IDs, which still identify the rows after a refresh, when RunBulk has to
// select them again. Invalid bookmarks are left out, so the list can be shorter than the
// selection. The data set's cursor moves to the last row read.
QList<int> TConfigF::SelectedIDs(DataSet &Data, TvDBGrid &Grid) const
{
    QList<int> ids;
    for (const Bookmark bookmark : Grid.SelectedRows()) {
        if (!Data.BookmarkValid(bookmark))
            continue;
        Data.GotoBookmark(bookmark);
        ids << F(Data, "ID").AsInteger();
    }
    return ids;
}

void TConfigF::RunBulk(const std::function<void(BulkWriter &, const QList<int> &)> &Run, bool Done, DataSet *Data,
                       TvDBGrid *Grid)
{
    // Data and Grid override the fill target when given; a caller that leaves one out must have
    // set the target first.
    DataSet &data = Data ? *Data : *FillTargetDataSet;
    TvDBGrid &grid = Grid ? *Grid : *FillTargetGrid;
    // Collected before anything is locked or written, because the rows are rebuilt into a
    // selection from these IDs at the end.
    const QList<int> ids = SelectedIDs(data, grid);
    LockFormControls(this);
    ProGressFF->Pr1->setMaximum(int(ids.size()));
    ProGressFF->Pr1->setValue(0);
    ProGressFF->show();
    data.DisableControls();
    {
        // Runs when the block is left, whether Run returned or raised, so the window cannot stay
        // locked with the progress showing. It also runs before the closing message, which
        // therefore appears over an unlocked window.
        const auto restore = qScopeGuard([&] {
            UnlockFormControls(this);
            // Only a data set with a provider is read again; one without keeps its rows as they
            // are.
            if (data.Provider())
                data.Refresh();
            grid.ClearSelectedRows();
            // A row that the refreshed list no longer holds, for instance because the written
            // value takes it out of the filter, is not selected again.
            for (const int id : ids) {
                if (data.Locate(QStringLiteral("ID"), id))
                    grid.SelectBookmark(data.GetBookmark(), true);
            }
            ProGressFF->hide();
            data.EnableControls();
            // A failure in the middle of a row can leave it in edit; the half-made change is
            // dropped here.
            if (data.State() != DataSetState::Browse)
                data.Cancel();
            // The run counts as one write however many rows it had. It counts after a failure too,
            // since earlier rows may already have been stored. An empty selection counts nothing.
            if (!ids.isEmpty())
                CountWrite();
        });
        // Declared after the guard and so destroyed before it: by the time the list is refreshed
        // and selected again, the writer is gone.
        BulkWriter writer(data);
        writer.Progress = [this](int Rows) {
            ProGressFF->Pr1->setValue(Rows);
            // Lets the progress bar repaint during the run. User input is held back, so that a
            // click or key cannot start another command while rows are being written.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        Run(writer, ids);
    }
    // Reached only when Run returned, as an exception leaves the function before it. Callers that
    // report in their own way pass false.
    if (Done)
        Inform(QStringLiteral("{Операция выполнена}"));
}

// The leading :: is needed to reach the free function that does the rows; inside the class the
// bare name would mean this member.
void TConfigF::SetGoodValue(const QString &Field, const QString &Value, const std::function<void(DataSet &)> &PerRow)
{
    RunBulk([&](BulkWriter &Writer, const QList<int> &IDs) { ::SetGoodValue(Writer, IDs, Field, Value, PerRow); });
}

void TConfigF::AddGoodValue(const QString &Field, const QString &Value)
{
    RunBulk([&](BulkWriter &Writer, const QList<int> &IDs) { ::AddGoodValue(Writer, IDs, Field, Value); });
}

// Offers the value of the current record, which need not be one of the selected rows, and an empty
// text when the list is empty. What is confirmed goes into all selected rows; Cancel writes
// nothing.
void TConfigF::EnterAndSetGoodValue(const QString &Field)
{
    DataSet &data = *FillTargetDataSet;
    QString value = data.IsEmpty() ? QString() : data.FieldByName(Field)->AsString();
    if (AskValue(value))
        SetGoodValue(Field, value);
}

void TConfigF::EnterAndAddGoodValue(const QString &Field)
{
    DataSet &data = *FillTargetDataSet;
    QString value = data.IsEmpty() ? QString() : data.FieldByName(Field)->AsString();
    if (!AskValue(value))
        return;
    // A leading minus switches from adding to replacing: "12" is added to what the rows hold,
    // while "-12" sets the field to "12". A minus alone sets it to an empty text.
    if (value.startsWith(u'-'))
        SetGoodValue(Field, value.mid(1));
    else
        AddGoodValue(Field, value);
}

// Asks Lines times, starting empty each time instead of showing the present text. Cancel at any
// prompt discards the lines already typed. Empty lines are kept: "a", "" and "b" are stored as
// "a", a blank line and "b", parted by CR LF.
void TConfigF::EnterAndSetMultiGoodValue(int Lines, const QString &Field)
{
    QStringList lines;
    for (int n = 0; n < Lines; ++n) {
        QString line;
        if (!AskValue(line))
            return;
        lines << line;
    }
    SetGoodValue(Field, lines.join(QStringLiteral("\r\n")));
}

void TConfigF::N79Click()
{
    QString text;
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод количества пробелов}")),
                    TranslateText(QStringLiteral("{Введите количество пробелов}")), text))
        return;
    // Refused before anything is locked or written.
    const int blanks = StrToInt(text);
    SetFillTarget(DMC->goods, VDBGrid1);
    // Uses the bulk frame directly because the value differs by row: each article is worked out
    // from that row's own MAT_NAME and the number of blanks.
    RunBulk([blanks](BulkWriter &Writer, const QList<int> &IDs) {
        Writer.ForEach(IDs, [blanks](DataSet &Row) {
            F(Row, "ARTICUL").SetAsString(ArticleFromName(F(Row, "MAT_NAME").AsString(), blanks));
        });
    });
}

// Tag is stored as it is: the menu passes 0, 2 or 6. The target is set here as well, so a caller
// need not have opened the menu.
void TConfigF::RMI6Click(int Tag)
{
    SetFillTarget(DMC->goods, VDBGrid1);
    SetGoodValue(QStringLiteral("ZGROUP"), QString::number(Tag));
}

void TConfigF::FillDetailsAExecute()
{
    if (!Confirmed(QStringLiteral("{Заполнить комплектующие к стеклопакетам?}")))
        return;
    // Locate below must also find objects that the list's filter hides.
    DMC->goods->SetFiltered(false);
    DataSet &panes = *DMC->PaneTypes;
    auto *grid = findChild<TvDBGrid *>(QStringLiteral("VDBGridPanes"));
    ForEachSelected(panes, *grid, [this, &panes] {
        // A glass unit without an object ID, or with one that is not among the objects, is skipped
        // and the loop goes on.
        const int object = F(panes, "OR_ID").AsInteger();
        if (object <= 0 || !DMC->goods->Locate(QStringLiteral("ID"), object))
            return;
        // A new editor for each glass unit, so no state carries over from one object to the next.
        // It is used without being shown.
        TEditObjectF editor(DMC->Module(), this);
        editor.LoadGood(object);
        DataSet &links = *editor.Links;
        // Removes the present glass, spacer and unit links, so that the filling below does not
        // come on top of them. Next is called only when nothing was deleted, because Delete leaves
        // the following record current; calling both would skip a link.
        for (links.First(); !links.Eof();) {
            if (IsPaneMember(F(links, "GoodName").AsString()))
                links.Delete();
            else
                links.Next();
        }
        editor.FillPaneDetails();
        editor.Save();
        CountWrite();
    });
}

void TConfigF::ID1Click()
{
    if (!Confirmed(QStringLiteral("{Заполнить ID для замены стеклопакетов?}")))
        return;
    DataSet &panes = *DMC->PaneTypes;
    auto *grid = findChild<TvDBGrid *>(QStringLiteral("VDBGridPanes"));
    ForEachSelected(panes, *grid, [this, &panes] {
        // The row has to be in edit before the pane editor opens on it, since the editor works on
        // this same data set.
        panes.Edit();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TEditPaneF editor(panes, this);
        // Does by code what a user would do in the dialog: a double click on the label, then OK.
        // Only an accepted OK counts as a write.
        editor.LabelEX_IDDblClick();
        if (editor.BitBtn1Click())
            CountWrite();
        // A row still in edit after the editor has finished was not saved, so it is put back
        // before the next one is visited.
        if (panes.State() != DataSetState::Browse)
            panes.Cancel();
    });
}

// Goes through the whole list, not just the selected rows, and asks nothing. Only a thickness of 0
// is filled in, so values already entered stay. A name that yields 0 leaves its row to be tried
// again the next time.
void TConfigF::Panel22DblClick()
{
    DataSet &panes = *DMC->PaneTypes;
    for (panes.First(); !panes.Eof(); panes.Next()) {
        if (F(panes, "W").AsInteger() != 0)
            continue;
        panes.Edit();
        F(panes, "W").SetAsInteger(ThicknessFromName(F(panes, "NAME").AsString()));
        panes.Post();
        // Each row is sent on its own with no errors tolerated, so rows finished before a failure
        // stay stored and each counts as a write.
        panes.ApplyUpdates(0);
        CountWrite();
    }
    panes.First();
}

// Ignores the selection and takes the duplicates from the pricing service. The memo is emptied
// first, then gets one line for each article, such as: Дубль артикула: "A-100" !
void TConfigF::CheckDAExecute()
{
    if (!Confirmed(QStringLiteral("{Показать дубли артикулов?}")))
        return;
    Memo1->clear();
    Memo1->appendPlainText(TranslateText(QStringLiteral("{Поиск дублей артикулов.}")));
    for (const QString &article : CataloguePricing(*DMC).DuplicateArticles())
        Memo1->appendPlainText(TranslateText(QStringLiteral("{Дубль артикула: }")) + u'"' + article + QStringLiteral("\" !"));
    Memo1->appendPlainText(QString());
    Memo1->appendPlainText(TranslateText(QStringLiteral("{Операция выполнена.}")));
    Inform(QStringLiteral("{Операция выполнена.}"));
}

// The rows are passed on by ID, and collecting those moves the cursor of Params to the last
// selected row.
void TConfigF::CopyKUParamsToBuf(DataSet &Params, TvDBGrid &Grid)
{
    CopyRowsToBuffer(Params, SelectedIDs(Params, Grid));
    Inform(QStringLiteral("{Выделенные строки скопированы в буфер.}"));
}

void TConfigF::PasteKUParamsFromBuf(DataSet &Params)
{
    // With an empty buffer the method returns without a word; the question comes only when there
    // are rows to insert.
    if (KUParamsBuffer().Root()->SubItemCount() == 0 || !Confirmed(QStringLiteral("{Вставить строки из буфера?}")))
        return;
    PasteRowsFromBuffer(Params);
}
