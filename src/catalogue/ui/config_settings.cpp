/*
 * Builds the settings pages from one table of control descriptions and moves values between those
 * controls and their stores. BuildSettingsControls has to run first, because LoadSettings and
 * StoreSettings find widgets by the object names it gives them. Values live in numbered settings
 * or in two XML documents; storing gathers and converts the input before it writes, so a bad entry
 * stops it early. FFirm selects which organisation's requisites and logo are in use. The order
 * numerator stands apart: it is a database generator, set directly and not through StoreSettings.
 */
#include "catalogue/ui/config_f.h"

#include "catalogue/ui/catalogue_pickers.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/settings/access_passwords.h"
#include "data/settings/settings_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/metafile_picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QAbstractButton>

#include <algorithm>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// The kind decides how a value is read from the widget: check boxes and radio buttons give flags,
// a combo box gives the index of the chosen entry, the others give text.
enum class Control { Check, Edit, Combo, Memo, Password, Radio };

// The configuration document an item of a control lives in.
enum class ConfigDocument { Global, Offer };

} // namespace

// One control of the settings pages and the setting it edits: a numbered
// setting of a table, or (ID 0) an item of a configuration document (the
// global one unless Document says otherwise) at the path Item
// ("DrawConfig/PanesFontSize"). A password item is kept as typed, a numbered
// password scrambled. Part picks one
// number of a setting that holds two. A radio button edits a flag; the
// radio buttons in a row share one group, the first of them without a
// setting when it stands for "no".
struct SettingControl {
    // Object name of the page's widget. A page absent from SettingsPages, such as TabSheet3 or
    // TabSheet7, must already exist in the window; its settings then go into a strip below the
    // list.
    const char *Page;
    // Becomes the widget's object name, by which loading and storing find it again, so it has to
    // be unique in the window.
    const char *Name;
    const char *Caption;
    Control Kind;
    // Used when Flags is empty and Item is null, since loading and storing test those two first.
    // With none of the three set, as for FIH, the control is shown but has no value of its own to
    // load or store.
    int ID;
    // Part of the search key next to ID: a number is matched within its table.
    SettingTable Table = SettingTable::Catalogue;
    const char *Item = nullptr;
    // Entries of a combo box in stored order. The position of an entry is its value, so inserting
    // or moving one changes the meaning of settings already saved.
    QStringList Items = {};
    // 0 for the first number, 1 for the second, -1 for a setting with a single value. Setting 14,
    // for example, is split between MP2 with part 0 and MP3 with part 1.
    int Part = -1;
    // Shown after the caption when above 0 (rows of like controls).
    int Number = 0;
    // A choice among flags: item k > 0 turns flag k - 1 on and the others
    // off, item 0 turns them all off.
    QList<int> Flags = {};
    ConfigDocument Document = ConfigDocument::Global;
};

namespace {

// One tab to be made by AddPage; the controls refer to it by Name.
struct SettingsPage {
    const char *Name;
    const char *Caption;
    int Tag;
};

// The tabs are created in this order. A page renamed here needs the same change in
// SettingControls, or its controls no longer find their form.
const QList<SettingsPage> &SettingsPages()
{
    static const QList<SettingsPage> pages = {
        {"TabSheetGeneral", "{Общие}", 6080100},
        {"TabSheetGroups", "{Группы скидок}", 6080200},
        {"TabSheetDrawing", "{Чертеж и оптимизация}", 6080300},
        {"TabSheetPrintForms", "{Печатные формы}", 0},
        {"TabSheet24", "{Заказы}", 6080400},
        {"TabSheetMont", "{Монтаж}", 6080500},
        {"TabSheetRequests", "{Заявки}", 6080600},
        {"TabSheetPasswords", "{Пароли доступа}", 0},
        {"TabSheetReportGroups", "{Группы отчетов}", 6080700},
        {"TabSheetLamination", "{Ламинация}", 6080800},
        {"TabSheetDealer", "{Дилерская версия}", 6080900},
        {"TabSheetMachining", "{Обрабатывающий центр}", 6080000},
        {"TabSheetUParams", "{Пользовательские параметры}", 6080000},
        {"TabSheetUserReports", "{Пользовательские отчеты}", 6081100},
        {"TabSheetTemplates", "{Шаблоны условий}", 0},
    };
    return pages;
}

// The one place that ties each settings control to its setting. A name
// ending in a setting number edits that numbered setting; the others are
// matched by meaning.
const QList<SettingControl> &SettingControls()
{
    // Built once, on the first call, then shared by building, loading and storing. The order
    // counts: rows appear on their pages in it, and neighbouring radio buttons form one group.
    static const QList<SettingControl> controls = [] {
        QList<SettingControl> c = {
            {"TabSheetGeneral", "GP1", "{Базовая валюта}", Control::Combo, 2, SettingTable::Catalogue, nullptr,
             {QStringLiteral("USD"), QStringLiteral("EURO"), QStringLiteral("UAH"), QStringLiteral("RUB"),
              QStringLiteral("LEI"), QStringLiteral("KZT")}},
            {"TabSheetGeneral", "PriceMethod", "{Метод расчета цены}", Control::Combo, 1600, SettingTable::Catalogue,
             nullptr,
             {QStringLiteral("{по продажным ценам}"), QStringLiteral("{по продажным ценам с учетом курсов валют}"),
              QStringLiteral("{по продажным с учетом базовой валюты}")}},
            {"TabSheet3", "EditBaseC", "{Курс базовой валюты}", Control::Edit, 0, SettingTable::Catalogue,
             "BaseCurRate"},
            {"TabSheetGeneral", "GP3", "{Максимальная длина арки, мм}", Control::Edit, 5},
            {"TabSheetGeneral", "GP4", "{Технологический отход от арки, мм}", Control::Edit, 4},
            {"TabSheetGeneral", "GP5", "{Режим отладки цен}", Control::Check, 10},
            {"TabSheetGeneral", "GP6", "{Скрывать цену на спец. профиля}", Control::Check, 40},
            {"TabSheetGeneral", "GP7", "{Скрывать цену шпроссов}", Control::Check, 0, SettingTable::Catalogue,
             "HideInnersPrice"},
            {"TabSheetGeneral", "GP8", "{Считать площадь нестандартов по габариту}", Control::Check, 63},
            {"TabSheetGeneral", "GP9", "{Разрешить выбор цвета фурнитуры}", Control::Check, 7},
            {"TabSheetGeneral", "GP10", "{Сообщение о расчете без фурнитуры у нестандартов}", Control::Check, 8},
            {"TabSheetGeneral", "UCP1000", "{Разрешить створку откидную наоборот}", Control::Check, 10000},
            {"TabSheetGeneral", "GP102600", "{Запретить арочную модель без импоста  в шов}", Control::Check, 102600},
            {"TabSheetGeneral", "GP11", "{Прямоугольное}", Control::Edit, 301},
            {"TabSheetGeneral", "GP12", "{Многоугольник}", Control::Edit, 302},
            {"TabSheetGeneral", "GP13", "{Балконный блок}", Control::Edit, 303},
            {"TabSheetGeneral", "GP14", "{Арка}", Control::Edit, 304},
            {"TabSheetGeneral", "GP15", "{Круг}", Control::Edit, 306},
            {"TabSheetGeneral", "GP16", "{Косой элемент в прямоугольной модели}", Control::Edit, 310},
            {"TabSheetGeneral", "UserRekv", "{ Реквизиты }", Control::Memo, 0, SettingTable::Catalogue, "UserRekv"},
            {"TabSheetGeneral", "EditUpdatesURL", "{Сервер дилерских обновлений}", Control::Edit, 0,
             SettingTable::Catalogue, "UpdatesURL"},
            {"TabSheetGeneral", "EditUpdatesPSW", "{Пароль для синхронизации клиентов}", Control::Edit, 0,
             SettingTable::Catalogue, "UpdatesPSW"},
            {"TabSheetDrawing", "DP10", "{Размер шрифта на чертеже}", Control::Edit, 205},
            {"TabSheetDrawing", "DP11", "{Размер шрифта на этикетке}", Control::Edit, 206},
            {"TabSheetDrawing", "PP10011", "{Обоначение энерго стеклопакетов}", Control::Edit, 10011},
            {"TabSheetDrawing", "DP4", "{Вывод размера импоста от створки}", Control::Check, 23},
            {"TabSheetDrawing", "DP6", "{Рамные ячейки на импостах/штульпах}", Control::Check, 61},
            {"TabSheetDrawing", "DP7", "{Этикетка на створку как на изделие}", Control::Check, 62},
            {"TabSheetDrawing", "DP13", "{Размер импоста в створке на этикетке}", Control::Check, 208},
            {"TabSheetDrawing", "GP102400", "{Использовать ячейки для штапиков}", Control::Check, 102400},
            {"TabSheet24", "GOP2", "{Текстовые номера заказов}", Control::Check, 52},
            {"TabSheet24", "GOP3", "{Контроль уникальности номеров}", Control::Check, 53},
            {"TabSheet24", "CP102200", "{Нумерация в пределах текущего года}", Control::Check, 102200},
            {"TabSheet24", "GOP4", "{Предупреждение: разные профиля в заказе}", Control::Check, 56},
            {"TabSheet24", "GOP5", "{Предупреждение: разные фурнитуры в заказе}", Control::Check, 57},
            {"TabSheet24", "GOP6", "{Предупреждение: разные цвета в заказе}", Control::Check, 58},
            {"TabSheet24", "GOP7", "{Предупреждение: разные уплотнители в заказе}", Control::Check, 59},
            {"TabSheet24", "CP10070", "{Запрет: разные профиля в заказе}", Control::Check, 10070},
            {"TabSheet24", "CP10071", "{Запрет: разные фурнитуры в заказе}", Control::Check, 10071},
            {"TabSheet24", "CP10072", "{Запрет: разные типы конструкций в заказе}", Control::Check, 10072},
            {"TabSheet24", "CP10073", "{Запрет: разные цвета ламинации в заказе}", Control::Check, 10073},
            {"TabSheet24", "CP10074", "{Запрет: стандарт + нестандарт в заказе}", Control::Check, 10074},
            {"TabSheet24", "CP10075", "{Запрет: разные уплотнители в заказе}", Control::Check, 10075},
            {"TabSheetMont", "GP2", "{Раздельный монтаж/демонтаж}", Control::Check, 3},
            {"TabSheet7", "PP1", "{Не группировать пакеты в заявках в разных конструкциях}", Control::Check, 21},
            {"TabSheet7", "PP2", "{Отключить все группировки пакетов в заявках}", Control::Check, 41},
            {"TabSheet7", "PP4", "{Не сортировать пакеты по формулам в пределах заказа}", Control::Check, 50},
            {"TabSheet7", "GP10012",
             "{Применять правила наценки маленьких и больших пакетов для нестандартных (правила только по площади)}",
             Control::Check, 10012},
            {"TabSheet7", "GP10080", "{Сортировать по формулам в пределах заявки}", Control::Check, 10080},
            {"TabSheet7", "PP3", "{Наценка для нестандартных пакетов}", Control::Edit, 49},
            {"TabSheet7", "PP5", "{Наценка для \"маленького\" пакета}", Control::Edit, 59},
            {"TabSheet7", "PP6", "{Наценка для \"большого\" пакета}", Control::Edit, 60},
            {"TabSheet7", "PP7", "{Считать \"маленькие\" пакеты при площади менее ... кв.м.}", Control::Edit, 29},
            {"TabSheet7", "PP8", "{Считать \"большие\" пакеты при площади более ... кв.м.}", Control::Edit, 34},
            {"TabSheetGeneral", "GP33", "{Максимальная длина арки с ножками, мм}", Control::Edit, 0,
             SettingTable::Catalogue, "ArcMaxLL"},
            {"TabSheetGeneral", "ArcMergeAngle", "{Граничный угол (порезки) склеивания арки и ножек}", Control::Edit,
             0, SettingTable::Catalogue, "ArcMergeAngle"},
            {"TabSheetGeneral", "IsPortal", "{Разрешить портальные типы открываний}", Control::Check, 0,
             SettingTable::Catalogue, "IsPortal"},
            {"TabSheetGeneral", "GPIncWithoutPassword", "{Наценки без пароля}", Control::Check, 0,
             SettingTable::Catalogue, "IncWithOutPassword"},
            {"TabSheetGeneral", "GPHideEvents", "{Не показывать уведомления при запуске программы}", Control::Check, 0,
             SettingTable::Catalogue, "HideEvents"},
            {"TabSheetGeneral", "GPEventsHide", "{Скрыть уведомления и рекламу разработчика}", Control::Check, 0,
             SettingTable::Catalogue, "EventsHide"},
            {"TabSheetGeneral", "GPAllKomPredProfiles", "{Показывать все доступные профиля в предложении}",
             Control::Check, 0, SettingTable::Catalogue, "AllKomPredProfiles"},
            {"TabSheetGeneral", "GPIncSSqr", "{Включать площадь спец.профилей в площадь заказа}", Control::Check, 0,
             SettingTable::Catalogue, "IncSSqr"},
            {"TabSheetGeneral", "FIH", "{Цельные импоста при создании: горизонтальные}", Control::Radio, 0},
            {"TabSheetGeneral", "FIV", "{Цельные импоста при создании: вертикальные}", Control::Radio, 0,
             SettingTable::Catalogue, "FIV"},
            {"TabSheetGeneral", "FConstrR", "{ Фиктивная конструкция }", Control::Combo, 0, SettingTable::Catalogue,
             "FConstrR", {QStringLiteral("{Рама + Створка}"), QStringLiteral("{Рама}"), QStringLiteral("{1 x 1 мм}")}},
            {"TabSheetDrawing", "DrawDrawASizes", "{Выводить углы на чертеж}", Control::Check, 0,
             SettingTable::Catalogue, "DrawConfig/Draw/DrawASizes"},
            {"TabSheetDrawing", "PrintSPanelRealName", "{Выводить обозначение сендвича из объекта}", Control::Check, 0,
             SettingTable::Catalogue, "PrintSPanelRealName"},
            {"TabSheetDrawing", "OfferFontFize", "{Размер шрифта в заказе}", Control::Edit, 0, SettingTable::Catalogue,
             "DrawConfig/OfferFontSize"},
            {"TabSheetDrawing", "PanesFontFize", "{Размер шрифта на чертеже пакетов}", Control::Edit, 0,
             SettingTable::Catalogue, "DrawConfig/PanesFontSize"},
            {"TabSheetDrawing", "LabelSize", "{Размер этикетки в пикселях}", Control::Edit, 0, SettingTable::Catalogue,
             "DrawConfig/LabelSize"},
            {"TabSheetDrawing", "LabelLineW", "{Толщина линии открывания на этикетке}", Control::Edit, 0,
             SettingTable::Catalogue, "DrawConfig/LabelLineW"},
            {"TabSheet24", "GOP1", "{ Автонумерация }", Control::Combo, 0, SettingTable::Catalogue, nullptr,
             {QStringLiteral("{нет}"), QStringLiteral("{обычная}"), QStringLiteral("{с заданого значения}"),
              QStringLiteral("{по каждому клиенту}"), QStringLiteral("{по каждому клиенту и ID для обмена}")},
             -1, 0, {13, 51, 10015, 10017}},
            {"TabSheet24", "CBXNosMask", "{Нумерация только по шаблону}", Control::Check, 102201},
            {"TabSheetMont", "MP2", "{Монтаж, м2}", Control::Edit, 14, SettingTable::Catalogue, nullptr, {}, 0},
            {"TabSheetMont", "MP3", "{Демонтаж, м2}", Control::Edit, 14, SettingTable::Catalogue, nullptr, {}, 1},
            {"TabSheetMont", "MP6", "{Монтаж, м.пог.}", Control::Edit, 18, SettingTable::Catalogue, nullptr, {}, 0},
            {"TabSheetMont", "MP7", "{Демонтаж, м.пог.}", Control::Edit, 18, SettingTable::Catalogue, nullptr, {}, 1},
            {"TabSheet24", "GPConstrPricePostFormula", "{Формула обрабоки стоимости позиции}", Control::Edit, 0,
             SettingTable::Catalogue, "ConstrPricePostFormula"},
            {"TabSheet24", "ClientsEditPSWN", "{Пароль на редактирование заказчиков}", Control::Password, 0,
             SettingTable::Catalogue, "ClientsEditPSW", {}, -1, 0, {}, ConfigDocument::Offer},
            {"TabSheet24", "AddrExFields", "{Дополнительные поля адреса}", Control::Edit, 0, SettingTable::Catalogue,
             "AddrExFields"},
            {"TabSheet24", "ConstrPosName", "{Нумерация позиций}", Control::Combo, 0, SettingTable::Catalogue,
             "ConstrPosName",
             {QStringLiteral("K1, K2, K3"), QStringLiteral("1 / 5, 2 / 5"), QStringLiteral("1-2 / 5, 2-5 / 5"),
              QStringLiteral("ID"), QStringLiteral("{временно отключить}")}},
            {"TabSheetMont", "MP4", "{Умножать монтаж на наценку (м2)}", Control::Check, 15},
            {"TabSheetMont", "MP8", "{Умножать монтаж на наценку (м.пог.)}", Control::Check, 19},
            {"TabSheetMont", "MP9", "{Монтаж на ламинацию (пленку)}", Control::Check, 20},
            {"TabSheetMont", "MP10", "{Монтаж на спец. профиля}", Control::Check, 17},
            {"TabSheetMont", "MP11", "{Настройки доступны пользователю}", Control::Check, 24},
            {"TabSheetMont", "MP12", "{Настройки при расчете цены}", Control::Check, 37},
            {"TabSheetMont", "MP13", "{Минимальная сумма монтажа}", Control::Edit, 47},
            {"TabSheetMont", "MinMontF", "{Минимальная сумма монтажа фикт.}", Control::Edit, 0, SettingTable::Catalogue,
             "MontConfig/MinMontF"},
            {"TabSheetMont", "MontByCountMValue", "{Монтаж, шт.}", Control::Edit, 0, SettingTable::Catalogue,
             "MontConfig/MontByCountMValue"},
            {"TabSheetMont", "MontByCountDValue", "{Демонтаж, шт.}", Control::Edit, 0, SettingTable::Catalogue,
             "MontConfig/MontByCountDValue"},
            {"TabSheetMont", "MontByCountK", "{Умножать монтаж на наценку (шт.)}", Control::Check, 0,
             SettingTable::Catalogue, "MontConfig/MontByCountK"},
            {"TabSheetMont", "MPRG", "{ Расчет монтажа }", Control::Combo, 0, SettingTable::Catalogue,
             "MontConfig/WorkType",
             {QStringLiteral("{процент от стоимости}"), QStringLiteral("{за квадратный метр}"),
              QStringLiteral("{за погонный метр}"), QStringLiteral("{за штуку}")}},
            {"TabSheetRequests", "RP1", "{Фильтр заявки на подоконники}", Control::Edit, 25},
            {"TabSheetRequests", "RP2", "{Фильтр заявки на отливы}", Control::Edit, 26},
            {"TabSheetRequests", "RP3", "{Фильтр заявки на сетки}", Control::Edit, 27},
            {"TabSheetRequests", "RP4", "{Не группировать позиции по заявке на подоконники}", Control::Check, 44},
            {"TabSheetRequests", "RP5", "{Не группировать позиции по заявке на отливы}", Control::Check, 45},
            {"TabSheetRequests", "RP6", "{Не группировать позиции по заявке на сетки}", Control::Check, 46},
            {"TabSheetLamination", "LP1", "{Автозамена объектов: наружная}", Control::Edit, 701},
            {"TabSheetLamination", "LP2", "{Автозамена объектов: внутренняя}", Control::Edit, 702},
            {"TabSheetLamination", "LP3", "{Автозамена объектов: двухсторонняя}", Control::Edit, 703},
            {"TabSheetLamination", "LP4", "{Автозамена объектов: ВН+ДВ}", Control::Edit, 704},
            {"TabSheetLamination", "LP5", "{Автозамена объектов: НАР+ДВ}", Control::Edit, 705},
            {"TabSheetLamination", "LP6", "{Автозамена объектов: в массе}", Control::Edit, 38},
            {"TabSheetLamination", "LP7", "{Обозначение: наружная}", Control::Edit, 711},
            {"TabSheetLamination", "LP8", "{Обозначение: внутренняя}", Control::Edit, 712},
            {"TabSheetLamination", "LP9", "{Обозначение: двухсторонняя}", Control::Edit, 713},
            {"TabSheetLamination", "LP10", "{Обозначение объектов: ВН или НАР}", Control::Edit, 706},
            {"TabSheetDealer", "DIP4", "{Период обновления, дней}", Control::Edit, 0, SettingTable::Catalogue,
             "UpdateTime"},
            {"TabSheetDealer", "DIP5", "{Наценки без пароля}", Control::Check, 10016},
            {"TabSheetDealer", "CheckBoxControlMaxR", "{Контролировать превышение скидок}", Control::Check, 0,
             SettingTable::Catalogue, "ControlMaxR"},
            {"TabSheetMachining", "OCP1", "{ Положение шуруповерта относительно импоста }", Control::Combo, 1300,
             SettingTable::Catalogue, nullptr,
             {QStringLiteral("{не важно}"), QStringLiteral("{слева}"), QStringLiteral("{справа}")}},
            {"TabSheetMachining", "OCP2", "{Всегда разворачивать горизонтальный импост}", Control::Check, 1301},
            {"TabSheetMachining", "OCP3", "{Всегда разворачивать вертикальный импост}", Control::Check, 1302},
            {"TabSheetTemplates", "MemoConfTemplates", "{Шаблоны условий}", Control::Memo, 0, SettingTable::Catalogue,
             "ConfTemplates"},
            {"TabSheet7", "SortPanesBySizes", "{Сортировка по размерам в пределах заявки}", Control::Check, 0,
             SettingTable::Catalogue, "SortPanesBySizes"},
            {"TabSheet7", "SortPanesBySizesR", "{Обратная сортировка по размерам в пределах заявки}", Control::Check,
             0, SettingTable::Catalogue, "SortPanesBySizesR"},
            {"TabSheet7", "KArcPane", "{Наценка для арочных пакетов}", Control::Edit, 0, SettingTable::Catalogue,
             "KArcPane"},
            {"TabSheet7", "K3Ugols", "{Наценка для 3-угольной формы}", Control::Edit, 0, SettingTable::Catalogue,
             "K3Ugols"},
            {"TabSheet7", "K4Ugols", "{Наценка для 4-угольной формы}", Control::Edit, 0, SettingTable::Catalogue,
             "K4Ugols"},
            {"TabSheet7", "PP9", "{Считать \"маленькие\" пакеты при размерах менее ... мм.}", Control::Edit, 42,
             SettingTable::Catalogue, nullptr, {}, 0},
            {"TabSheet7", "PP10", "{Считать \"маленькие\" пакеты при размерах менее ... мм.}", Control::Edit, 42,
             SettingTable::Catalogue, nullptr, {}, 1},
            {"TabSheet7", "PP11", "{Считать \"большие\" пакеты при размерах более ... мм.}", Control::Edit, 43,
             SettingTable::Catalogue, nullptr, {}, 0},
            {"TabSheet7", "PP12", "{Считать \"большие\" пакеты при размерах более ... мм.}", Control::Edit, 43,
             SettingTable::Catalogue, nullptr, {}, 1},
        };
        // Numbered rows of controls: names, captions and where each stands.
        static const QList<QByteArray> rowNames = [] {
            // The list is static because the table keeps bare character pointers into these byte
            // arrays; a local list would leave them dangling. The numbers on the right are
            // positions in the list, and the loops below are written against them, so a name
            // inserted in the middle shifts everything after it.
            QList<QByteArray> list;
            // Both ends are included: prefix RED with 1 and 4 yields RED1 to RED4. The suffix
            // serves paths whose number stands in the middle.
            const auto add = [&list](const char *Prefix, int First, int Last, const char *Suffix = "") {
                for (int n = First; n <= Last; ++n)
                    list << QByteArray(Prefix) + QByteArray::number(n) + Suffix;
            };
            add("ADDrawingSize", 1, 3);   // 0..2
            add("ADDrawingFont", 1, 3);   // 3..5
            add("ADDrawingMargin", 1, 3); // 6..8
            // Document paths follow their control names at a fixed distance of nine: position 5,
            // ADDrawingFont3, pairs with position 14, AdDrawing/D3/Font.
            add("AdDrawing/D", 1, 3, "/Size");
            add("AdDrawing/D", 1, 3, "/Font");
            add("AdDrawing/D", 1, 3, "/Margin"); // 9..17
            // Here the distance between name and path is ten: OptP2 at 19 pairs with Goods/OptP2
            // at 29, and OptSP1 at 23 with Goods/OptSP1 at 33.
            add("OptP", 1, 5);
            add("OptSP", 1, 5);
            add("Goods/OptP", 1, 5);
            add("Goods/OptSP", 1, 5); // 18..37
            // No paths follow these names, because the controls edit numbered settings.
            add("GPCL", 1, 15);       // 38..52
            add("RED", 1, 4);
            add("RezNames/RED", 1, 4); // 53..60
            add("SOFTable", 0, 8);     // 61..69
            add("UL", 1, 9);
            add("ULIST/", 1, 9); // 70..87
            add("FFName", 1, 5);
            add("FFNames/F", 1, 5); // 88..97
            add("ECM", 1, 5);       // 98..102
            return list;
        }();
        // Returns a pointer into the static list, which stays valid for as long as the table may
        // use it.
        const auto name = [](int At) { return rowNames.at(At).constData(); };
        static const char *const drawingCaptions[] = {"{Размер}", "{Шрифт}", "{Кромка}"};
        // The variable kind picks a row of three and n the place in it. For kind 2 and n 0 the
        // name is at 6, ADDrawingMargin1, and the path at 15, AdDrawing/D1/Margin; the caption is
        // followed by n + 1, so 1.
        for (int kind = 0; kind < 3; ++kind)
            for (int n = 0; n < 3; ++n)
                c.append({"TabSheetDrawing", name(kind * 3 + n), drawingCaptions[kind], Control::Edit, 0,
                          SettingTable::Catalogue, name(9 + kind * 3 + n), {}, -1, n + 1});
        for (int n = 0; n < 5; ++n) {
            c.append({"TabSheetDrawing", name(18 + n), "{Параметр}", Control::Edit, 0, SettingTable::Catalogue,
                      name(28 + n), {}, -1, n + 1});
        }
        for (int n = 0; n < 5; ++n) {
            c.append({"TabSheetDrawing", name(23 + n), "{Текстовый параметр}", Control::Edit, 0,
                      SettingTable::Catalogue, name(33 + n), {}, -1, n + 1});
        }
        // GPCL1 edits setting 10101 and GPCL15 edits 10115.
        for (int n = 0; n < 15; ++n)
            c.append({"TabSheetPrintForms", name(38 + n), "{Список №}", Control::Edit, 10101 + n,
                      SettingTable::Catalogue, nullptr, {}, -1, n + 1});
        // Names start at 53 and paths at 57, so RED4 at 56 edits RezNames/RED4 at 60.
        for (int n = 0; n < 4; ++n) {
            c.append({"TabSheet24", name(53 + n), "{Наим. резерва дата}", Control::Edit, 0, SettingTable::Catalogue,
                      name(57 + n), {}, -1, n + 1});
        }
        // The position of a caption is also the offset of its setting: the third one belongs to
        // SOFTable2 and setting 102802. Reordering the captions would put them beside the wrong
        // check boxes.
        static const char *const tables[] = {
            "{Спецификация (calcrep)}", "{Развернутая спецификация (calcrepu)}",
            "{Проемы для остекления (constructions_ugols)}", "{Комплектующие изделия (constructions_kompl)}",
            "{Конструкции в изделии (constructions_constr)}", "{Спец. профиля в изделии (constructions_sprofs)}",
            "{Параметры заготовок изделия (barsparams)}", "{Арки (constructions_arc)}", "{ОЦ (constructions_oc)}"};
        for (int n = 0; n < 9; ++n)
            c.append({"TabSheet24", name(61 + n), tables[n], Control::Check, 102800 + n});
        // UL1 at position 70 edits ULIST/1 at position 79.
        for (int n = 0; n < 9; ++n) {
            c.append({"TabSheet24", name(70 + n), "{Справочник}", Control::Edit, 0, SettingTable::Catalogue,
                      name(79 + n), {}, -1, n + 1});
        }
        // FFName1 at position 88 edits FFNames/F1 at position 93.
        for (int n = 0; n < 5; ++n) {
            c.append({"TabSheet24", name(88 + n), "{Показатель}", Control::Edit, 0, SettingTable::Catalogue,
                      name(93 + n), {}, -1, n + 1});
        }
        static const char *const menus[] = {"{Меню \"Производство\"}", "{Меню \"Отчеты\"}", "{Меню \"Заказ\"}",
                                            "{Меню \"Экспорт\"}", "{Меню \"Документы\"}"};
        // ECM1 to ECM5 edit settings 10091 to 10095, one for each caption above.
        for (int n = 0; n < 5; ++n)
            c.append({"TabSheetUserReports", name(98 + n), menus[n], Control::Edit, 10091 + n});
        // Static for the same reason as rowNames. GRP1 to GRP9 take positions 0 to 8, RE0 to RE20
        // positions 9 to 29, and the last five names positions 30 to 34.
        static const QList<QByteArray> names = [] {
            QList<QByteArray> list;
            for (int n = 1; n <= 9; ++n)
                list << "GRP" + QByteArray::number(n);
            for (int n = 0; n <= 20; ++n)
                list << "RE" + QByteArray::number(n);
            for (int n = 1; n <= 5; ++n)
                list << "GPP10230" + QByteArray::number(n);
            return list;
        }();
        // The count starts at 1 here, hence the n - 1: GRP3 is at position 2 and edits setting
        // 1003.
        for (int n = 1; n <= 9; ++n)
            c.append({"TabSheetGroups", names.at(n - 1).constData(), "{Группа}", Control::Edit, 1000 + n,
                      SettingTable::Catalogue, nullptr, {}, -1, n});
        for (int n = 0; n <= 20; ++n) {
            // Setting 403 gets no control, yet RE3 keeps its place in names so that 9 + n stays
            // right for the rows after it.
            if (n != 3)
                c.append({"TabSheet24", names.at(9 + n).constData(), "{Наименование резерва}", Control::Edit,
                          400 + n, SettingTable::Catalogue, nullptr, {}, -1, n});
        }
        // For n = 2 the name is at position 31, GPP102302, and the setting is 102302.
        for (int n = 1; n <= 5; ++n)
            c.append({"TabSheet24", names.at(30 + n - 1).constData(), "{Партия}", Control::Edit, 102300 + n,
                      SettingTable::Catalogue, nullptr, {}, -1, n});
        // Access passwords of the guarded operations, stored scrambled: the
        // production set (rows 10040 + operation) is what the access check
        // asks for; the dealer set (rows 10020 + operation) is only kept.
        struct Password {
            const char *Name;
            const char *Caption;
            int ID;
            // Tells apart two rows with the same caption; 0 shows no number. WPP6N and WPP6N1
            // share the caption of operation 6, and the second one shows a 2.
            int Number = 0;
        };
        // The rows appear on the page in this order, not by operation. StoreSettings takes the
        // operation from the ID by subtracting 10040, so a production row must keep that relation:
        // 10044 is operation 4.
        static const QList<Password> passwords = {
            {"WPP0N", AccessOperationCaption(0), 10040},
            {"WPP1N", AccessOperationCaption(1), 10041},
            {"WPP4N", AccessOperationCaption(4), 10044},
            {"WPP3N", AccessOperationCaption(3), 10043},
            {"WPP6N", AccessOperationCaption(6), 10046},
            {"WPP6N1", AccessOperationCaption(6), 10026, 2},
            {"WPP7N", AccessOperationCaption(7), 10047},
            {"WPP5N", AccessOperationCaption(5), 10045},
            {"WPP2N", AccessOperationCaption(2), 10042},
            {"WPP8N", AccessOperationCaption(8), 10048},
            {"WPPD1N", "{Дилерская версия}: {Отчеты}", 10021},
            {"WPPD4N", "{Дилерская версия}: {Отрицательные скидки и наценки}", 10024},
            {"WPPD5N", "{Дилерская версия}: {Сервисные операции}", 10025},
            {"WPPD2N", "{Дилерская версия}: {Оплаты}", 10022}};
        for (const Password &password : passwords)
            c.append({"TabSheetPasswords", password.Name, password.Caption, Control::Password, password.ID,
                      SettingTable::Catalogue, nullptr, {}, -1, password.Number});
        return c;
    }();
    return controls;
}

// Dereferences DM without a test, so entry points such as LoadSettings and StoreSettings return
// early when it is null.
TECXMLParser &Document(ConfigDocument Document)
{
    return Document == ConfigDocument::Offer ? DM->OfferConfigDoc() : DM->GlobalConfigDoc();
}

// An item of a configuration document by its path ("A/B"), without
// creating it; null when missing.
const TXMLItem *DocumentItem(const QString &Path, ConfigDocument Source = ConfigDocument::Global)
{
    // Walks down one name at a time and gives up at the first one missing. Reading must not add
    // empty items to the document, which is why IndexOfName is used here and not NamedItem.
    const TXMLItem *item = Document(Source).Root();
    for (const QString &name : Path.split(u'/')) {
        const int at = item->IndexOfName(name);
        if (at < 0)
            return nullptr;
        item = item->SubItems(at);
    }
    return item;
}

// Reads the global document. A missing item and an empty one look the same to the caller.
QString DocumentText(const QString &Path)
{
    const TXMLItem *item = DocumentItem(Path);
    return item ? item->Text() : QString();
}

// The item at the path, made when missing.
TXMLItem *NewDocumentItem(const QString &Path, ConfigDocument Source)
{
    // Each step goes on inside the item that NamedItem returns, so a path of two names can create
    // the parent as well as the child.
    TXMLItem *item = Document(Source).Root();
    for (const QString &name : Path.split(u'/'))
        item = item->NamedItem(name);
    return item;
}

// A stored password as typed; a damaged one shows empty.
QString UnscrambledPassword(const QString &Stored)
{
    // StoreSettings compares through this function too: a damaged password reads as empty, so an
    // empty field left alone is not taken for a change and the stored text stays.
    try {
        return UnscrambleStoredPassword(Stored);
    } catch (const Exception &) {
        return QString();
    }
}

// Text of a setting for its widget. For a setting with two numbers Part 1 gives the second, and
// other values, -1 included, give the first. A flag has no branch here and yields an empty text;
// LoadSettings reads flags separately.
QString ValueText(const SettingValue &Value, int Part = -1)
{
    if (const IntPair *pair = std::get_if<IntPair>(&Value))
        return QString::number(Part == 1 ? pair->I2 : pair->I1);
    if (const MountingRate *rate = std::get_if<MountingRate>(&Value))
        return FloatToStr(Part == 1 ? rate->F2 : rate->F1);
    if (const int *number = std::get_if<int>(&Value))
        return QString::number(*number);
    if (const double *number = std::get_if<double>(&Value))
        return FloatToStr(*number);
    if (const QString *text = std::get_if<QString>(&Value))
        return *text;
    return QString();
}

// A typed text into a setting of the value's type; false when it does not convert.
bool SetValueText(SettingValue &Value, const QString &Text, int Part = -1)
{
    // Stays true for a text and for a type without a branch, which is left as it is. A failed
    // number has already put 0 into Value, so the caller should pass a copy and drop it on false.
    bool ok = true;
    // The type already held decides the conversion and does not change. Fractions accept a comma
    // or a point, so 12,5 becomes 12.5, while the branches for whole numbers refuse both forms.
    if (IntPair *pair = std::get_if<IntPair>(&Value))
        (Part == 1 ? pair->I2 : pair->I1) = Text.trimmed().toInt(&ok);
    else if (MountingRate *rate = std::get_if<MountingRate>(&Value))
        (Part == 1 ? rate->F2 : rate->F1) = QString(Text).replace(u',', u'.').trimmed().toDouble(&ok);
    else if (std::holds_alternative<int>(Value))
        Value = Text.trimmed().toInt(&ok);
    else if (std::holds_alternative<double>(Value))
        Value = QString(Text).replace(u',', u'.').trimmed().toDouble(&ok);
    else if (std::holds_alternative<QString>(Value))
        Value = Text;
    return ok;
}

// Gives the position in SettingsTable, which is also the index for SettingsValues, or -1 when
// nothing matches. Flag belongs to the key because one number can serve twice in a table: 59 is a
// check box for GOP7 and a typed number for PP5.
int IndexOfSetting(int ID, SettingTable Table, bool Flag)
{
    for (std::size_t i = 0; i < SettingsTable().size(); ++i) {
        const SettingDef &def = SettingsTable()[i];
        if (def.ID == ID && def.Table == Table && std::holds_alternative<bool>(def.Default) == Flag)
            return int(i);
    }
    return -1;
}

// The kind of control settles which of two settings with the same number is meant: a check box
// looks for a flag, the other kinds for a value.
int IndexOfSetting(const SettingControl &Control)
{
    return IndexOfSetting(Control.ID, Control.Table, Control.Kind == Control::Check);
}

} // namespace

// Makes the tabs first and then one widget for each row of the table. The fields PriceMethod and
// EditBaseC, the firm controls and the numerator button come after that, because they rely on
// widgets or forms made by the loops.
void TConfigF::BuildSettingsControls()
{
    // Forms of the pages made here, by page name; a name not found in it belongs to a page that
    // existed before.
    QHash<QString, QFormLayout *> forms;
    for (const SettingsPage &page : SettingsPages()) {
        QWidget *sheet = AddPage(PageControl4, page.Name, page.Caption, page.Tag);
        // A page can hold more rows than the window has room for, so its form sits in a scroll
        // area and is resized with it.
        auto *area = new QScrollArea(sheet);
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        forms.insert(QString::fromLatin1(page.Name), new QFormLayout(content));
        area->setWidget(content);
        (new QVBoxLayout(sheet))->addWidget(area);
    }
    // The group being filled at the moment; null outside a run of radio buttons.
    QButtonGroup *radios = nullptr;
    for (const SettingControl &control : SettingControls()) {
        QFormLayout *form = forms.value(QString::fromLatin1(control.Page));
        QWidget *owner = nullptr;
        // The page was not made above, so its widget is looked up by name and must already be in
        // the window.
        if (!form) {
            // Settings that live on a catalogue page go below its grid.
            owner = findChild<QWidget *>(QString::fromLatin1(control.Page));
            // The first control of such a page creates the form and later ones find it under this
            // name, even when rows of other pages stand between them in the table, as happens with
            // TabSheet7.
            form = owner->findChild<QFormLayout *>(QStringLiteral("SettingsForm"));
            if (!form) {
                // A scrolled strip under the page's list keeps the list usable.
                auto *area = new QScrollArea(owner);
                area->setWidgetResizable(true);
                area->setMaximumHeight(220);
                auto *content = new QWidget;
                form = new QFormLayout(content);
                form->setObjectName(QStringLiteral("SettingsForm"));
                area->setWidget(content);
                // The cast is unchecked, so the layout of such a page has to be a box layout.
                static_cast<QBoxLayout *>(owner->layout())->addWidget(area);
            }
        }
        // Rows belong to the scrolled content widget that carries the form.
        QWidget *parent = form->parentWidget() ? form->parentWidget() : owner;
        // A number above 0 follows the caption after a space, so the third row of a series ends in
        // 3.
        const QString caption = QString::fromUtf8(control.Caption) +
                                (control.Number > 0 ? QStringLiteral(" ") + QString::number(control.Number) : QString());
        QWidget *widget = nullptr;
        // A control of another kind ends the run, so the next radio button starts a group of its
        // own.
        if (control.Kind != Control::Radio)
            radios = nullptr;
        switch (control.Kind) {
        case Control::Check:
            widget = new QCheckBox(caption, parent);
            form->addRow(widget);
            break;
        case Control::Radio: {
            auto *button = new QRadioButton(caption, parent);
            // The first button of a run opens the group and starts checked, so a choice is shown
            // even before LoadSettings has run.
            if (!radios) {
                radios = new QButtonGroup(parent);
                button->setChecked(true);
            }
            radios->addButton(button);
            widget = button;
            form->addRow(widget);
            break;
        }
        case Control::Edit:
            widget = new QLineEdit(parent);
            form->addRow(caption, widget);
            break;
        case Control::Combo: {
            auto *box = new QComboBox(parent);
            // Entries keep the order of the table, since the index is what gets stored: for GP1
            // index 0 is USD and index 3 is RUB.
            for (const QString &item : control.Items)
                box->addItem(TranslateText(item));
            widget = box;
            form->addRow(caption, widget);
            break;
        }
        case Control::Password: {
            auto *edit = new QLineEdit(parent);
            edit->setEchoMode(QLineEdit::Password);
            // The signal textEdited comes from typing and not from setText, so filling the field
            // in LoadSettings does not set PasswordsChanged. Until it is set, StoreSettings leaves
            // the numbered passwords alone.
            connect(edit, &QLineEdit::textEdited, this, [this] { PasswordsChanged = true; });
            widget = edit;
            form->addRow(caption, widget);
            break;
        }
        case Control::Memo:
            widget = new QPlainTextEdit(parent);
            widget->setMaximumHeight(80);
            form->addRow(caption, widget);
            break;
        }
        // Loading and storing find the widget by this name; a widget without it would be passed
        // over silently.
        widget->setObjectName(QString::fromLatin1(control.Name));
    }
    // Both widgets come from the table, so these lookups have to follow the loop.
    PriceMethod = findChild<QComboBox *>(QStringLiteral("PriceMethod"));
    EditBaseC = findChild<QLineEdit *>(QStringLiteral("EditBaseC"));
    // The form made this label itself from the caption, so it has to be fetched back before it can
    // be named and coloured.
    if (auto *label = qobject_cast<QLabel *>(forms.value(QStringLiteral("TabSheetGeneral"))->labelForField(PriceMethod))) {
        label->setObjectName(QStringLiteral("PriceMethodLabel"));
        // Any method but the first one stands out.
        const auto PriceMethodChange = [label](int Index) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Index > 0 ? QColor(Qt::red) : QColor(Qt::black));
            label->setPalette(palette);
        };
        // LoadSettings sets the index through the same widget, and a changed index emits this
        // signal too, so the colour follows loaded values as well as the user's choice.
        connect(PriceMethod, &QComboBox::currentIndexChanged, label, PriceMethodChange);
    }
    BuildFirmControls(*forms.value(QStringLiteral("TabSheetGeneral")));
    QWidget *orders = findChild<QWidget *>(QStringLiteral("TabSheet24"));
    auto *numerator = new QPushButton(orders);
    numerator->setObjectName(QStringLiteral("Button1"));
    // Row 0 puts the button above the settings already added to the page.
    forms.value(QStringLiteral("TabSheet24"))->insertRow(0, numerator);
    connect(numerator, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    // The numerator is read when the orders page is opened, not when the window is built, and
    // again on later visits, because the value can move on in the meantime.
    connect(PageControl4, &QTabWidget::currentChanged, this, [this, orders] {
        if (PageControl4->currentWidget() == orders)
            Guarded([this] { ShowOrderNumerator(); });
    });
    BuildDealerPage();
}

// Adds the choice of organisation and its logo below the rows already on the form. The requisites
// memo is not made here: it comes from the table under the name UserRekv.
void TConfigF::BuildFirmControls(QFormLayout &Form)
{
    auto *firms = new QGroupBox(QStringLiteral("{Организация}"), Form.parentWidget());
    firms->setObjectName(QStringLiteral("RadioGroupFirm"));
    auto *row = new QHBoxLayout(firms);
    RadioGroupFirm = new QButtonGroup(firms);
    // Captions run from 1 to 4 but ids from 0 to 3. FFirm holds the id, so the button captioned 3
    // stands for FFirm 2.
    for (int k = 0; k < 4; ++k) {
        auto *button = new QRadioButton(QString::number(k + 1), firms);
        button->setObjectName(QStringLiteral("RadioGroupFirm%1").arg(k));
        button->setChecked(k == 0);
        RadioGroupFirm->addButton(button, k);
        row->addWidget(button);
    }
    row->addStretch();
    ImageLogo = new QLabel(Form.parentWidget());
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    // ShowLogo scales pictures to this size, so it is fixed before one is shown.
    ImageLogo->setFixedSize(200, 100);
    ImageLogo->setFrameShape(QFrame::StyledPanel);
    ImageLogo->setAlignment(Qt::AlignCenter);
    ImageLogo->setToolTip(QStringLiteral("{Логотип (кликнуть 2 раза)}"));
    // A label has no click signal; its mouse events reach the window through this filter.
    ImageLogo->installEventFilter(this);
    Form.addRow(firms);
    Form.addRow(QStringLiteral("{ Логотип }"), ImageLogo);
    // The signal idClicked comes from a click and not from setChecked, so checking the first
    // button above does not store requisites.
    connect(RadioGroupFirm, &QButtonGroup::idClicked, this, &TConfigF::RadioGroupFirmClick);
}

// The first organisation uses the plain item names and the others add their id: FFirm 0 gives
// UserRekv, FFirm 2 gives UserRekv2. The LOGOPNG items follow the same rule.
QString TConfigF::FirmSuffix() const
{
    return FFirm <= 0 ? QString() : QString::number(FFirm);
}

void TConfigF::RadioGroupFirmClick(int Index)
{
    // Without DM there is no document to keep the typed text in, so the switch is not made.
    if (!DM)
        return;
    TXMLItem &document = *DM->GlobalConfigDoc().Root();
    // The requisites typed for the organisation shown stay with it.
    auto *requisites = findChild<QPlainTextEdit *>(QStringLiteral("UserRekv"));
    document.NamedItem(QStringLiteral("UserRekv") + FirmSuffix())->SetText(requisites->toPlainText());
    // Has to stand between the two steps, because FirmSuffix reads FFirm. Set earlier, it would
    // write the old organisation's requisites over those of the new one; set after ShowFirm, the
    // old texts would be shown again.
    FFirm = Index;
    ShowFirm();
}

// Shows the requisites and logo of the organisation in FFirm. It needs the UserRekv memo from
// BuildSettingsControls and does not test DM itself; RadioGroupFirmClick and LoadSettings do so
// before they call it.
void TConfigF::ShowFirm()
{
    findChild<QPlainTextEdit *>(QStringLiteral("UserRekv"))->setPlainText(DocumentText(QStringLiteral("UserRekv") + FirmSuffix()));
    try {
        // The logo is kept as the hexadecimal text of a bitmap stream, as written by
        // ImageLogoMouseDown, so the two conversions must stay matched.
        QByteArray stream = HexToStream(DocumentText(QStringLiteral("LOGOPNG") + FirmSuffix()));
        QImage logo;
        PictureFromBitmapStream(stream, logo);
        ShowLogo(logo);
    } catch (const Exception &) {
        // A missing or damaged logo leaves the picture shown.
    }
}

// Fits the picture into the label and keeps its proportions: 400 by 400 is drawn as 100 by 100 in
// the label of 200 by 100. A null image leaves the picture shown as it is.
void TConfigF::ShowLogo(const QImage &Logo)
{
    if (!Logo.isNull())
        ImageLogo->setPixmap(QPixmap::fromImage(Logo).scaled(ImageLogo->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
}

// The right button replaces the logo with the application's icon after a question, the left one
// asks for a file. Another button leaves the picture null and so ends at the test below; a label
// other than ImageLogo is ignored at once.
void TConfigF::ImageLogoMouseDown(QLabel *Logo, Qt::MouseButton Button)
{
    if (!DM || Logo != ImageLogo)
        return;
    QImage picture;
    if (Button == Qt::RightButton) {
        if (MessageDlg(TranslateText(QStringLiteral("{Очистить логотип?}")), TMsgDlgType::mtConfirmation,
                       mbOK | mbCancel) != mrOk)
            return;
        // Clearing goes the same way as choosing: the icon is stored as the new logo, so the item
        // holds a picture afterwards and not an empty text.
        picture = QApplication::windowIcon().pixmap(64, 64).toImage();
    } else if (Button == Qt::LeftButton) {
        const QString file = ChooseCataloguePicture(this);
        if (file.isEmpty())
            return;
        picture = LoadPictureFile(file);
    }
    // Nothing has been written up to here, so an empty picture leaves the stored logo and the one
    // shown unchanged.
    if (picture.isNull())
        return;
    QByteArray stream;
    // The picture is stored in its own size; scaling applies only to what the label shows.
    BitmapToStream(picture, stream);
    // The logo belongs to the organisation shown; BtnApply stores the document.
    DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("LOGOPNG") + FirmSuffix())->SetText(StreamToHex(stream));
    ShowLogo(picture);
}

namespace {

// Gen_ID with a step of 0 returns the current value without advancing the generator. RDB$database
// serves as the source because it holds exactly one row.
qint64 OrderNumerator()
{
    return FbSelectValue(DMC->Module().IBTransactionO(), QStringLiteral("select Gen_ID(offersno_id, 0) from RDB$database"))
        .toLongLong();
}

} // namespace

// Reads the value anew on each call, so the caption shows what the database holds and not a
// remembered number.
void TConfigF::ShowOrderNumerator()
{
    findChild<QPushButton *>(QStringLiteral("Button1"))
        ->setText(TranslateText(QStringLiteral("{Нумератор заказов}")) + QStringLiteral(": ") +
                  QString::number(OrderNumerator()));
}

// Sets the generator after a question and an input box that starts from the current value. It
// bypasses StoreSettings: the new value goes to the database from here. Cancelling either dialog
// leaves the generator alone.
void TConfigF::Button1Click()
{
    if (MessageDlg(TranslateText(QStringLiteral("{Установить новое значение нумератора заказов?}")),
                   TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    QString text = QString::number(OrderNumerator());
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод значения}")), TranslateText(QStringLiteral("{Введите значение}")),
                    text))
        return;
    bool number = false;
    // The whole trimmed text has to be a number: 150 with spaces around it passes, 150a throws
    // before a statement is built. The statement is then made from the converted value, not from
    // the typed text.
    const qint64 value = text.trimmed().toLongLong(&number);
    if (!number)
        throw EConfigError(QStringLiteral("{Значение нумератора должно быть целым числом: %s}"), {text});
    // A generator takes no parameter; the value is a checked number.
    DMC->Module().ZExecQueryO(QStringLiteral("set generator offersno_id to ") + QString::number(value));
    // Reads the generator back, so the button shows the value the database now has.
    ShowOrderNumerator();
}

// Shared by loading and storing, so that the requisites are read from and written to the item of
// the same organisation. Other items keep the path given in the table.
QString TConfigF::ItemName(const SettingControl &Control) const
{
    const QString name = QString::fromLatin1(Control.Item);
    // The requisites belong to the organisation shown.
    return name == QLatin1String("UserRekv") ? name + FirmSuffix() : name;
}

// Fills the controls row by row. The source is chosen in a fixed order, Flags, then Item, then ID,
// and a control with none of them keeps its state. A missing widget or an unknown setting is
// passed over without a message.
void TConfigF::LoadSettings()
{
    if (!DM)
        return;
    // The logo has no row in the table, so it is shown here; the requisites have one and are set
    // once more by the loop.
    ShowFirm();
    const SettingsValues &values = DM->Config.Values();
    for (const SettingControl &control : SettingControls()) {
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(control.Name));
        if (!widget)
            continue;
        QString text;
        bool flag = false;
        if (!control.Flags.isEmpty()) {
            int chosen = 0;
            // Stops at the first flag that is on, so the earliest wins if several are. GOP1 has
            // the flags 13, 51, 10015 and 10017: with only 51 on, k is 1 and entry 2 is chosen.
            // With none on, entry 0 remains.
            for (int k = 0; k < control.Flags.size() && chosen == 0; ++k) {
                const int index = IndexOfSetting(control.Flags.at(k), control.Table, true);
                if (index >= 0 && std::get<bool>(values.At(index)))
                    chosen = k + 1;
            }
            qobject_cast<QComboBox *>(widget)->setCurrentIndex(chosen);
            continue;
        }
        if (control.Item) {
            // A missing item gives an empty text and a flag that is off; in a combo box the empty
            // text converts to 0 and selects the first entry.
            const TXMLItem *item = DocumentItem(ItemName(control), control.Document);
            text = item ? item->Text() : QString();
            // only check boxes and radio buttons hold flags; other items are texts
            flag = item && (control.Kind == Control::Check || control.Kind == Control::Radio) && item->AsBoolean();
        } else if (control.ID != 0) {
            const int index = IndexOfSetting(control);
            if (index < 0)
                continue;
            const SettingValue &value = values.At(index);
            // The type is tested before std::get, which would throw for a setting that holds no
            // flag.
            flag = std::holds_alternative<bool>(value) && std::get<bool>(value);
            text = ValueText(value, control.Part);
        } else {
            continue;
        }
        // Only numbered passwords are stored scrambled; one kept in a document is shown as it
        // stands.
        if (control.Kind == Control::Password && !control.Item)
            text = UnscrambledPassword(text);
        // Check boxes and radio buttons share this branch. An exclusive group does not let its
        // checked button be unchecked, so a radio flag that is off is shown by checking the first
        // button of the group: with FIV off, FIH becomes checked.
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // The first radio button of a group shows "no" when the flag is off.
            if (auto *radio = qobject_cast<QRadioButton *>(widget); radio && !flag && radio->group())
                radio->group()->buttons().constFirst()->setChecked(true);
            else
                button->setChecked(flag);
        }
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setCurrentIndex(text.toInt());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            memo->setPlainText(text);
    }
}

// Works in two phases. The loop turns the widgets into lists of changes without touching a store,
// and the lists are written after it. A value that does not convert throws from the loop, so at
// that point none of the controls has been saved.
void TConfigF::StoreSettings()
{
    if (!DM)
        return;
    // Everything is checked before anything is written.
    SettingsValues &values = DM->Config.Values();
    // New values with their positions in SettingsTable, held back until the whole window has been
    // read.
    QList<QPair<int, SettingValue>> changes;
    struct ItemText {
        QString Path;
        ConfigDocument Document;
        QString Text;
    };
    // Texts for the configuration documents, with the path already fixed for the organisation
    // shown.
    QList<ItemText> items;
    // Operation numbers with scrambled passwords, handed to the session's access check at the very
    // end.
    QList<QPair<int, QString>> passwords;
    for (const SettingControl &control : SettingControls()) {
        QWidget *widget = findChild<QWidget *>(QString::fromLatin1(control.Name));
        if (!widget)
            continue;
        QString text;
        // Three kinds of widget end up as text; a combo box gives its index, which suits a
        // numbered setting and a document item alike.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            text = edit->text();
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            text = QString::number(combo->currentIndex());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
            text = memo->toPlainText();
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!control.Flags.isEmpty()) {
            // Reverse of the choice in LoadSettings: entry 2 of GOP1 asks for 51 on and 13, 10015
            // and 10017 off, entry 0 asks for all four off. A flag already in the wanted state is
            // not listed.
            const int chosen = qobject_cast<QComboBox *>(widget)->currentIndex();
            for (int k = 0; k < control.Flags.size(); ++k) {
                const int index = IndexOfSetting(control.Flags.at(k), control.Table, true);
                if (index >= 0 && std::get<bool>(values.At(index)) != (chosen == k + 1))
                    changes.append({index, chosen == k + 1});
            }
            continue;
        }
        if (control.Item) {
            // Document items hold texts, so a flag is written as 1 or 0.
            if (button)
                text = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            items.append({ItemName(control), control.Document, text});
            continue;
        }
        // A control with neither an item nor a number, such as FIH, has nothing to store; its
        // partner FIV carries the flag for both.
        if (control.ID == 0)
            continue;
        const int index = IndexOfSetting(control);
        if (index < 0)
            continue;
        // Two controls may edit the two numbers of one setting.
        const auto pending = std::find_if(changes.begin(), changes.end(),
                                          [index](const QPair<int, SettingValue> &change) { return change.first == index; });
        // Starts from the pending value if there is one. MP2 and MP3 edit the two numbers of
        // setting 14: when MP2 has listed a changed pair, MP3 must build on it, since starting
        // from the stored pair would bring back the old first number.
        SettingValue value = pending != changes.end() ? pending->second : values.At(index);
        if (control.Kind == Control::Password) {
            // Passwords are written only once one was edited, and only those that differ.
            if (PasswordsChanged && UnscrambledPassword(ValueText(value)) != text) {
                // The comparison above is made on plain text, and the password is scrambled only
                // on its way into the list.
                changes.append({index, ScrambleStoredPassword(text)});
                // Rows from 10040 on belong to the access check, with the operation as the
                // remainder: 10047 is operation 7. The dealer rows, which lie between 10021 and
                // 10026, are stored but not handed to the session.
                if (control.ID >= 10040)
                    passwords.append({control.ID - 10040, ScrambleStoredPassword(text)});
            }
            continue;
        }
        // The variable value is a copy, so a conversion that fails in SetValueText leaves the
        // stored setting as it was when the exception is thrown.
        if (button)
            value = button->isChecked();
        else if (!SetValueText(value, text, control.Part))
            throw EConfigError(QStringLiteral("{Неверное значение настройки \"%s\": %s}"),
                               {TranslateText(QString::fromUtf8(control.Caption)), text});
        // A pending entry is overwritten in place, which keeps one entry for the setting. Without
        // one, a value equal to the stored one is left out and causes no write.
        if (pending != changes.end())
            pending->second = value;
        else if (value != values.At(index))
            changes.append({index, value});
    }
    // Items are written whether or not their text changed, and a missing one is created on the
    // way.
    for (const ItemText &item : items)
        NewDocumentItem(item.Path, item.Document)->SetText(item.Text);
    // From here on values are written; the conversions that can reject input are behind.
    for (const auto &[index, value] : changes) {
        // The value has to be in place first, because BindSetting receives the index and not the
        // value.
        values.At(index) = value;
        DM->Config.BindSetting(index, true);
        // Counted once for each changed setting; the document items above are not counted here.
        CountWrite();
    }
    // The session checks the new passwords from now on.
    for (const auto &[operation, scrambled] : passwords)
        SetStoredAccessPassword(operation, scrambled);
}
