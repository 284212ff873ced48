/*
 * Defines the program's settings as one ordered table and finds a row's position by its ID. The
 * Add functions push rows through a TableBuilder, which stamps each with the loader and
 * registration of the current section, and BuildTable runs them in binding order. SettingsTable
 * builds the result at its first use and keeps it; LookupIndex then hashes the positions. An ID
 * alone does not identify a row: the same number can occur in two databases, or twice in one with
 * different value types, so lookups also take the index of the default's alternative.
 */
#include "data/settings/settings_table.h"

#include "platform/errors.h"

#include <QHash>
#include <QStringList>

namespace {

using K = SettingKind;
using L = SettingLoader;
using R = SettingRegistration;
constexpr SettingTable C = SettingTable::Catalogue;
constexpr SettingTable U = SettingTable::Personal;
constexpr SettingTable O = SettingTable::Orders;

// Builds the table in binding order. Rows take the loader or registration of
// the section they are added in; a range numbers a caption that ends in "№"
// with the row's place in the range.
class TableBuilder {
public:
    // The section stays in force for all rows added after it, until the next call. Leaving out the
    // registration sets it back to none instead of keeping the previous one, so a section that
    // needs one must name it again.
    TableBuilder &Section(SettingLoader loader, SettingRegistration registration = R::None)
    {
        FLoader = loader;
        FRegistration = registration;
        return *this;
    }
    // Appends the row, so the order of the calls becomes the position that SettingIndex returns.
    // The type of value matters as much as kind: LookupIndex files the row under the default's
    // alternative, so a Float row takes 0.0 and an empty text row QString(). With another type, a
    // lookup by the expected one would not find the row.
    TableBuilder &Row(int id, SettingKind kind, const QString &name, const QString &group, SettingValue value,
                      const QString &rem = {}, SettingTable table = C)
    {
        FRows.push_back({id, table, kind, FLoader, FRegistration, name, rem, group, std::move(value)});
        return *this;
    }
    // Both ends belong to the range, and its rows share one default. From 801 to 805 with "Позиция
    // №" it adds five rows, "Позиция №1" for 801 up to "Позиция №5" for 805.
    TableBuilder &Range(int first, int last, SettingKind kind, const QString &name, const QString &group,
                        const SettingValue &value, SettingTable table = C)
    {
        for (int id = first; id <= last; ++id)
            Row(id, kind, Numbered(name, id - first + 1), group, value, {}, table);
        return *this;
    }
    // Consecutive rows with their own defaults.
    TableBuilder &Values(int first, SettingKind kind, const QString &name, const QString &group,
                         const QList<SettingValue> &values)
    {
        // An entry's place in the list gives its ID, so an entry inserted in the middle shifts the
        // IDs of all behind it, and a row without a default text still needs an empty entry.
        for (int i = 0; i < values.size(); ++i)
            Row(first + i, kind, Numbered(name, i + 1), group, values.at(i));
        return *this;
    }
    // Consecutive rows with their own names and one default.
    TableBuilder &Names(int first, SettingKind kind, const QStringList &names, const QString &group,
                        const SettingValue &value, SettingTable table = C)
    {
        // The names are taken as given, without numbering, and their order decides the IDs:
        // reordering them moves captions to other settings.
        for (int i = 0; i < names.size(); ++i)
            Row(first + i, kind, names.at(i), group, value, {}, table);
        return *this;
    }
    // Moves the rows out without copying them, so it has to be the last call on the builder.
    std::vector<SettingDef> Take() { return std::move(FRows); }

private:
    static QString Numbered(const QString &name, int n)
    {
        // The test ignores blanks at the ends, but the number follows the name as written:
        // "Правило № " with 1 becomes "Правило № 1". Any other caption, the empty one included,
        // comes back unchanged, so the rows of a range may share one caption.
        return name.trimmed().endsWith(QStringLiteral("№")) ? name + QString::number(n) : name;
    }

    SettingLoader FLoader = L::None;
    SettingRegistration FRegistration = R::None;
    std::vector<SettingDef> FRows;
};

// Makes each text a SettingValue that holds a QString. An empty entry thus stays a text and is
// found under the same alternative as its neighbours.
QList<SettingValue> Texts(const QStringList &texts)
{
    QList<SettingValue> values;
    for (const QString &text : texts)
        values << text;
    return values;
}

// These rows are all flags that start off. Rows 13, 51, 52, 53, 102200 and 102201 come again in
// AddRegistrations for the personal database, where the table part of the lookup key keeps the two
// apart.
void AddOfferParams(TableBuilder &t, const QString &general)
{
    t.Section(L::OfferParams)
        .Row(13, K::Flag, QStringLiteral("Автонумерация заказов"), general, false)
        .Row(51, K::Flag, QStringLiteral("Автонумерация заказов с заданого"), general, false)
        .Row(52, K::Flag, QStringLiteral("Текстовые номера заказов"), general, false)
        .Row(53, K::Flag, QStringLiteral("Уникальные номера заказов"), general, false)
        .Row(10015, K::Flag, {}, {}, false)
        .Row(10017, K::Flag, {}, {}, false)
        .Row(102200, K::Flag, {}, {}, false)
        .Row(102201, K::Flag, {}, {}, false)
        .Row(56, K::Flag, QStringLiteral("Предупреждения на разные профильные системы в заказе"), general, false)
        .Row(57, K::Flag, QStringLiteral("Предупреждения на разные фурнитуры в заказе"), general, false)
        .Row(58, K::Flag, QStringLiteral("Предупреждения на разные цвета в заказе"), general, false)
        .Row(59, K::Flag, QStringLiteral("Предупреждения на разные уплотнители"), general, false)
        .Range(10070, 10075, K::Flag, {}, {}, false)
        .Range(102800, 102808, K::Flag, {}, {}, false);
}

// The rows stand in binding order, not by ID: 5 comes before 4, and 63 before 7. Sorting them
// would change both their positions and the order in which they are bound.
void AddDGlobalParams(TableBuilder &t, const QString &general)
{
    const QString modelMargin = QStringLiteral("Наценка модели");
    // Rows 1 and 6 are registered by the main data module before the
    // documents load; its loader binds row 1 again.
    t.Section(L::DGlobalParams, R::BeforeDocuments).Row(1, K::Integer, QStringLiteral("ID фирмы"), general, 0);
    // Row 6 has an early registration but no loader, so it needs a section of its own between two
    // of DGlobalParams.
    t.Section(L::None, R::BeforeDocuments)
        .Row(6, K::LongText, QStringLiteral("Реквизиты"), general, QStringLiteral("Brelmox"));
    // With no registration named, the early one ends here, and the rows below carry only their
    // loader.
    t.Section(L::DGlobalParams)
        .Row(2, K::Integer, QStringLiteral("Базовая валюта"), general, 0, QStringLiteral("0 - Евро, 1 - $, 2 - UAH"))
        .Row(3, K::Flag, QStringLiteral("Раздельный монтаж/демонтаж"), general, false,
             QStringLiteral("0 - вместе, 1 - раздельно"))
        .Row(5, K::Integer, QStringLiteral("Максимальная длина арки"), general, 3800,
             QStringLiteral("если более программа бъет на 2"))
        .Row(4, K::Integer, QStringLiteral("Добавление к длине дуги"), general, 400,
             QStringLiteral("на захват при гибе"))
        .Row(10, K::Flag, QStringLiteral("Режим отладки цен"), general, false,
             QStringLiteral("выдает сообщение если себестоимость товара нулевая при расчете"))
        .Row(40, K::Flag, QStringLiteral("Скрывать цену на доп. профиля в ком. предложении"), general, false)
        .Row(48, K::Flag, QStringLiteral("Считать шпроссы в изделии"), general, false)
        .Row(63, K::Flag, QStringLiteral("Считать площадь нестандартных конструкций по квадратному габариту"), general,
             false)
        .Row(7, K::Flag, QStringLiteral("Разрешить выбор цвета накладок"), general, false)
        .Row(8, K::Flag, QStringLiteral("Сообщение о расчете створок без фурнитуры на нестандартах"), general, true)
        .Row(301, K::Float, QStringLiteral("Прямоугольное"), modelMargin, 1.0)
        .Row(302, K::Float, QStringLiteral("Многоугольник"), modelMargin, 1.5)
        .Row(303, K::Float, QStringLiteral("Балконный блок"), modelMargin, 1.0)
        .Row(304, K::Float, QStringLiteral("Арка"), modelMargin, 1.5)
        .Row(306, K::Float, QStringLiteral("Круг"), modelMargin, 1.5)
        .Row(310, K::Float, QStringLiteral("При косом импосте в модели с коэффициентом 1"), modelMargin, 1.0)
        .Values(1001, K::Text, QStringLiteral("Группа №"), QStringLiteral("Скидки"),
                Texts({QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                       QStringLiteral("Ламинат"), {}, {}, {}, {}, {}}));
    // Adds 20 rows, 400 to 402 and 404 to 420. The caption shows n itself, so numbering starts at
    // 0 here, unlike in a range. ID 403 has no row, and looking it up raises ERangeError.
    for (int n = 0; n <= 20; ++n) {
        if (n != 3)
            t.Row(400 + n, K::Text, QStringLiteral("Наименование резерва №") + QString::number(n),
                  QStringLiteral("Резерв"), QString());
    }
    const QString option = QStringLiteral("Дополнительная опция заказа");
    // The eleven rows from 10040 to 10050 match the guarded operations 0 to 10, whose stored
    // passwords they hold, so the two ranges must change together. Row 10061 is the one row of the
    // orders database; as the catalogue has no such ID, a lookup without a table finds it there.
    // The fifteen texts from 10101 end at 10115, and "Прочее", the eleventh, is 10111.
    t.Row(1600, K::Integer, QStringLiteral("Расчет цены через валюты"), QStringLiteral("Расчет цены"), 0)
        .Row(10000, K::Flag, QStringLiteral("Разрешить одкидную наоборот"), general, false)
        .Range(10001, 10005, K::Text, option, general, QString())
        .Range(10006, 10010, K::Integer, option, general, -3)
        .Range(10020, 10030, K::Text, {}, {}, QString())
        .Range(10040, 10050, K::Text, {}, {}, QString())
        .Row(10061, K::Flag, {}, {}, false, {}, O)
        .Range(10091, 10096, K::Text, {}, {}, QString())
        .Values(10101, K::Text, {}, {},
                Texts({QStringLiteral("Спец. профиля"), QStringLiteral("Дополнения"), QStringLiteral("Москитные сетки"),
                       {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Прочее"), {}, {}, {}, {}}))
        .Values(102301, K::Text, {}, {},
                Texts({QStringLiteral("Производство"), QStringLiteral("Отгрузка план"), QStringLiteral("Отгрузка факт"),
                       QStringLiteral("-"), QStringLiteral("-")}))
        .Row(102600, K::Flag, {}, {}, false);
}

// Row 59 is a Float here and a Flag in AddOfferParams, both in the catalogue. A caller reaches
// this one with the alternative of a double and the other with that of a bool. If both had the
// same type, the later row would replace the earlier one in the lookup.
void AddPaneParams(TableBuilder &t, const QString &general)
{
    t.Section(L::PaneParams)
        .Row(21, K::Flag, QStringLiteral("Не группировать пакеты"), general, false)
        .Row(41, K::Flag, QStringLiteral("Вообще не группировать пакеты"), general, false)
        .Row(49, K::Float, QStringLiteral("Наценка для нестандартных пакетов"), general, 1.5)
        .Row(50, K::Flag, QStringLiteral("Не сортировать пакеты по формулам"), general, false)
        .Row(59, K::Float, QStringLiteral("Наценка маленького пакета"), general, 1.3)
        .Row(60, K::Float, QStringLiteral("Наценка большого пакета"), general, 1.3)
        .Row(29, K::Float, QStringLiteral("Считать маленькие стеклопакеты при площади менее..."), general, 0.0)
        .Row(34, K::Float, QStringLiteral("Считать большие стеклопакеты при площади более..."), general, 1000000.0)
        .Row(42, K::TwoIntegers, QStringLiteral("Считать маленькие пакеты если стороные менее i1,i2"),
             QStringLiteral("Общее"), IntPair{0, 0})
        .Row(43, K::TwoIntegers, QStringLiteral("Считать большие пакеты если стороные более i1,i2"),
             QStringLiteral("Общее"), IntPair{10000, 10000})
        .Row(10012, K::Flag, QStringLiteral("Применять правила маленьких и больших пакетов для нестандартов"), general,
             false)
        .Row(10080, K::Flag, {}, {}, false);
}

// Kinds alternate within neighbouring IDs: 201, 202 and 208 are flags, while 205 to 207 between
// them are integers and must be looked up as such.
void AddDrawingParams(TableBuilder &t, const QString &general)
{
    const QString drawings = QStringLiteral("Подготовка чертежей");
    t.Section(L::DrawingParams)
        .Row(23, K::Flag, QStringLiteral("Вывод размера импоста от створки"), general, false)
        .Row(31, K::Integer, QStringLiteral("Использовать форму чертежа при оптимизации"), general, 0)
        .Row(61, K::Flag, QStringLiteral("Стойки вместо ячеек"), general, false)
        .Row(62, K::Flag, QStringLiteral("Этикетка на створку как на изделие"), general, false)
        .Row(201, K::Flag, QStringLiteral("Подгатавливать общую накладную"), drawings, false)
        .Row(202, K::Flag, QStringLiteral("Подгатавливать список стеклопакетов"), drawings, false)
        .Row(205, K::Integer, QStringLiteral("Размер Шрифта на чертеже"), drawings, 8)
        .Row(206, K::Integer, QStringLiteral("Размер Шрифта на этикетке"), drawings, 18)
        .Row(207, K::Integer, QStringLiteral("Кромка для рисунка этикетки"), drawings, 35)
        .Row(208, K::Flag, QStringLiteral("Размер импоста по створке на этикетке"), drawings, false)
        .Range(801, 805, K::SpecialPosition, QStringLiteral("Позиция №"),
               QStringLiteral("Вывод спец позиций на чертеж"), TextPair{})
        .Row(10011, K::Text, QStringLiteral("Обоначение энерго стеклопакетов"), general, QStringLiteral("И,К,i,K"))
        .Row(102400, K::Flag, {}, {}, false);
}

// Here too the order is that of binding, with 18 and 19 ahead of 17. Row 17 is the only flag of
// this group that starts on.
void AddMontParams(TableBuilder &t, const QString &general)
{
    t.Section(L::MontParams)
        .Row(14, K::Mounting, QStringLiteral("Монтаж по квадратным местрам"), general, MountingRate{})
        .Row(15, K::Flag, QStringLiteral("Умножать монтаж по квадратным метрам на наценку модели"), general, false)
        .Row(18, K::Mounting, QStringLiteral("Монтаж по погонным метрам"), general, MountingRate{})
        .Row(19, K::Flag, QStringLiteral("Умножать монтаж по погонным метрам на наценку модели"), general, false)
        .Row(17, K::Flag, QStringLiteral("Монтаж у спец и расширительных профилей"), general, true)
        .Row(20, K::Flag, QStringLiteral("Считать монтаж на ламинацию"), general, false)
        .Row(24, K::Flag, QStringLiteral("Возможность настраивать монтаж пользователем"), general, false)
        .Row(37, K::Flag, QStringLiteral("Настройки монтажа при расчете цены"), general, false)
        .Row(47, K::Float, QStringLiteral("Минимальная сумма монтажа за изделие"), general, 0.0);
}

// The flags 44 to 46 belong to the texts 25 to 27 in the same order, each 19 above its text: 45
// governs the grouping of the request whose text is row 26.
void AddReqParams(TableBuilder &t, const QString &general)
{
    t.Section(L::ReqParams)
        .Row(25, K::Text, QStringLiteral("Заявка1"), general, QStringLiteral("ПОД,ЗАГЛУШ"))
        .Row(26, K::Text, QStringLiteral("Заявка2"), general, QStringLiteral("ОТЛ,КОЗ,УГО"))
        .Row(27, K::Text, QStringLiteral("Заявка3"), general, QStringLiteral("МОС"))
        .Row(44, K::Flag, QStringLiteral("Не группировать позиции по заказу в Заявка1"), general, false)
        .Row(45, K::Flag, QStringLiteral("Не группировать позиции по заказу в Заявка2"), general, false)
        .Row(46, K::Flag, QStringLiteral("Не группировать позиции по заказу в Заявка3"), general, false);
}

void AddReportParams(TableBuilder &t)
{
    // Fills the name, the ident and the work coefficient and leaves the two texts between them
    // empty. The declared return type lets these entries stand in one list with the plain
    // ReportPosition{} ones.
    const auto position = [](const QString &name, const QString &ident, double work) -> SettingValue {
        return ReportPosition{name, ident, {}, {}, work};
    };
    t.Section(L::ReportParams);
    const QList<SettingValue> positions = {
        position(QStringLiteral("изделие"), {}, 0.7),
        position(QStringLiteral("доставка/упаковка"), QStringLiteral("доставка/упаковка"), 0),
        position(QStringLiteral("подоконник"), QStringLiteral("ПОДОК"), 0.5),
        position(QStringLiteral("отлив"), QStringLiteral("ОТЛ"), 0.5),
        position(QStringLiteral("козырек"), QStringLiteral("КОЗ"), 0.5),
        position(QStringLiteral("москитная сетка"), QStringLiteral("МОС"), 0),
        ReportPosition{},
        ReportPosition{},
        ReportPosition{},
    };
    const QString rem = QStringLiteral("s1,s2,s3,s4 - names,ident,zatr,zatr1 f1 - kwork");
    // Nine positions give the rows 501 to 509. As n counts from 1, row 503 takes positions.at(2),
    // the entry "подоконник" with 0.5, and the rows 507 to 509 take the empty entries. Values
    // would number them alike but passes no remark, hence the loop.
    for (int n = 1; n <= positions.size(); ++n)
        t.Row(500 + n, K::ReportPosition, QStringLiteral("Позиция №") + QString::number(n),
              QStringLiteral("Позиции отчета"), positions.at(n - 1), rem);
}

// The six replacement names take the IDs 701 to 706 from their order. Rows 711 to 713 repeat the
// captions of the first three, so the caption alone does not identify a row here; the group or the
// ID does.
void AddLamParams(TableBuilder &t, const QString &general)
{
    t.Section(L::LamParams)
        .Row(38, K::Text, QStringLiteral("Приставка к профилю в массе (КЕШ)"), general, QStringLiteral(" в массе"))
        .Names(701, K::Text,
               {QStringLiteral("Наружная"), QStringLiteral("Внутренняя"), QStringLiteral("Двухсторонняя"),
                QStringLiteral("Внутренняя+Двухсторонняя"), QStringLiteral("Наружная+Двухсторонняя"),
                QStringLiteral("Наружная или Внутреняя")},
               QStringLiteral("Автозамена материалов при ламинации"), QString());
    const QString sides = QStringLiteral("Приставка стороны ламинации");
    t.Row(711, K::Text, QStringLiteral("Наружная"), sides, QStringLiteral("Н"))
        .Row(712, K::Text, QStringLiteral("Внутренняя"), sides, QStringLiteral("В"))
        .Row(713, K::Text, QStringLiteral("Двухсторонняя"), sides, QStringLiteral("Д"));
}

// Each Section call below switches to another loader, so moving a row across one also changes the
// loader it is assigned to.
void AddOtherLoaders(TableBuilder &t)
{
    t.Section(L::DilerParams).Row(10016, K::Flag, {}, {}, false);
    const QString machining = QStringLiteral("ОЦ");
    t.Section(L::OCParams)
        .Row(1300, K::Integer, QStringLiteral("Разварачивать импост"), machining, 1)
        .Row(1301, K::Flag, QStringLiteral("Разварачивать всегда горизонтальный импост"), machining, true)
        .Row(1302, K::Flag, QStringLiteral("Разварачивать всегда вертикальный импост"), machining, false)
        .Range(1310, 1314, K::TwoTexts, QStringLiteral("Правило № "), QStringLiteral("Запрет на близкие операции"),
               TextPair{});
    // The letters are deliberately not alphabetical in effect: "A", "C" and "E" take 1604 to 1606,
    // and "B", "D" and "F" take 1607 to 1609. Sorting them would give the stored rates other
    // captions.
    t.Section(L::Prices)
        .Names(1601, K::Float,
               {QStringLiteral("Курс валюты грн"), QStringLiteral("Курс валюты USD"), QStringLiteral("Курс валюты EURO"),
                QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("B"), QStringLiteral("D"),
                QStringLiteral("F")},
               QStringLiteral("Расчет цены"), 100.0);
}

// The rows the main data module registers after the documents and after the prices.
void AddRegistrations(TableBuilder &t, const QString &general)
{
    const QString writeOff = QStringLiteral("Списание на склад");
    const QString writeOffWho = QStringLiteral("1 - менеджер, 2 - укомплектовал");
    const QString dealer = QStringLiteral("Дилерская версия");
    const QString readiness = QStringLiteral("Планирование готовности");
    // This call also ends the Prices loader that AddOtherLoaders leaves in force. Rows marked U
    // belong to the personal database. Where the catalogue has the same flag, as for 13, a lookup
    // without a table gives the catalogue row, and the personal one needs the overload that names
    // the table; 1014 has no such twin and is found either way. The five names from 1500 end at
    // 1504, directly before the integers from 1505, so a sixth would run into them.
    t.Section(L::None, R::AfterDocuments)
        .Row(13, K::Flag, QStringLiteral("Автонумерация заказов"), general, false, {}, U)
        .Row(51, K::Flag, QStringLiteral("Автонумерация заказов с заданого"), general, false, {}, U)
        .Row(52, K::Flag, QStringLiteral("Текстовые номера заказов"), general, false, {}, U)
        .Row(53, K::Flag, QStringLiteral("Уникальные номера заказов"), general, false, {}, U)
        .Row(1014, K::Flag, {}, {}, false, {}, U)
        .Row(1015, K::Flag, {}, {}, false, {}, U)
        .Row(1016, K::Flag, {}, {}, false, {}, U)
        .Row(102200, K::Flag, {}, {}, false, {}, U)
        .Row(102201, K::Flag, {}, {}, false, {}, U)
        .Row(102700, K::Flag, {}, {}, false, {}, U)
        .Row(102701, K::Flag, {}, {}, false, {}, U)
        .Row(22, K::Flag, QStringLiteral("Сохранять историю общих накладных"), general, false)
        .Row(30, K::Integer, QStringLiteral("Сохранять дату оперции общей накладной в резерв"), general, -1,
             QStringLiteral("номер резерва, -1 - не сохранять"))
        .Row(35, K::Text, QStringLiteral("Приставка к маленькому пакету"), general, QStringLiteral("мал. "))
        .Row(36, K::Text, QStringLiteral("Приставка к большому пакету"), general, QStringLiteral("бол. "))
        .Row(54, K::Integer, QStringLiteral("Загрузка заказа - дата"), general, 0, {}, U)
        .Row(55, K::Integer, QStringLiteral("Загрузка заказа - номера"), general, 0, {}, U)
        .Row(64, K::Integer, QStringLiteral("Поиск конструкций - дельта по ширине"), general, 100)
        .Row(65, K::Integer, QStringLiteral("Поиск конструкций - дельта по высоте"), general, 200)
        .Row(66, K::Flag, QStringLiteral("Поиск конструкций - выполнять поиск"), general, false, {}, U)
        .Row(67, K::Flag, QStringLiteral("Загрузка заказа - не предлагать заказчика"), general, false, {}, U)
        .Row(203, K::Flag, QStringLiteral("Подгатавливать калькуляцию"), QStringLiteral("Подготовка чертежей"), false)
        .Row(204, K::Flag, QStringLiteral("Подгатавливать заявку на профиль если ламинированный заказ"),
             QStringLiteral("Подготовка чертежей"), false)
        .Row(101, K::Integer, QStringLiteral("Брать дату списания из резерва"), writeOff, -1, QStringLiteral("№ резерва"))
        .Row(102, K::Flag, QStringLiteral("Помечать после изготовления"), writeOff, false)
        .Row(103, K::Integer, QStringLiteral("Кто клиент при изготовлении"), writeOff, 0, writeOffWho)
        .Row(104, K::Integer, QStringLiteral("Кто \"через\" при изготовлении"), writeOff, 1, writeOffWho)
        .Row(105, K::Flag, QStringLiteral("Брать дату из готовности"), writeOff, false)
        .Row(1203, K::Text, QStringLiteral("№ дилера"), dealer, QString(), {}, U)
        .Row(1204, K::Flag, QStringLiteral("Редактировать чужие заказы"), dealer, false, {}, U)
        .Names(1500, K::Flag,
               {QStringLiteral("Авто"), QStringLiteral("По площади"), QStringLiteral("По количеству"),
                QStringLiteral("По ОЕ"), QStringLiteral(" Субота")},
               readiness, false)
        .Names(1505, K::Integer, {QStringLiteral("Площадь"), QStringLiteral("К-во"), QStringLiteral("ОЕ")}, readiness,
               0);
    // A new section changes only the registration: these two rows follow the prices and have no
    // loader either. Row 1700 is in the catalogue, row 1701 in the personal database.
    t.Section(L::None, R::AfterPrices)
        .Row(1700, K::Integer, QStringLiteral("Поиск паектов - дельта"), general, 5)
        .Row(1701, K::Flag, QStringLiteral("Поиск пакетов - выполнять поиск"), general, true, {}, U);
}

// The order of these calls is the order of the table. Moving one shifts the positions of the rows
// behind it, so positions should be obtained through SettingIndex and not written down as numbers.
std::vector<SettingDef> BuildTable()
{
    const QString general = QStringLiteral("Общие");
    TableBuilder t;
    AddOfferParams(t, general);
    AddDGlobalParams(t, general);
    AddPaneParams(t, general);
    AddDrawingParams(t, general);
    AddMontParams(t, general);
    AddReqParams(t, general);
    AddReportParams(t);
    AddLamParams(t, general);
    AddOtherLoaders(t);
    AddRegistrations(t, general);
    return t.Take();
}

// Packs the three parts into separate bits: the ID in the low 32, the alternative from bit 32, the
// table from bit 48. The cast to quint32 keeps a negative ID from extending its sign into the
// upper parts.
quint64 LookupKey(SettingTable table, int id, std::size_t alternative)
{
    return (quint64(table) << 48) | (quint64(alternative) << 32) | quint32(id);
}

// The positions by table, ID and alternative, and by ID and alternative in
// the table that registers the setting.
struct Lookups {
    QHash<quint64, int> ByTable;
    QHash<quint64, int> ByHome;
};

// Built once, at the first lookup, from the finished table. The positions stay valid because that
// table is const and lives as long as the program.
const Lookups &LookupIndex()
{
    static const Lookups index = [] {
        Lookups built;
        const std::vector<SettingDef> &table = SettingsTable();
        for (int i = 0; i < int(table.size()); ++i) {
            const SettingDef &def = table[std::size_t(i)];
            // The alternative comes from the default value, not from Kind, so the default's type
            // decides under which key a row is found.
            const std::size_t alternative = def.Default.index();
            built.ByTable.insert(LookupKey(def.Table, def.ID, alternative), i);
            // The home key always carries Catalogue in its table part, whatever table the row is
            // in; the lookup without a table builds the same key.
            const quint64 home = LookupKey(SettingTable::Catalogue, def.ID, alternative);
            // A catalogue row takes the key even if another row holds it; a row of another table
            // takes it only while it is free. For flag 13 the catalogue row comes first and the
            // personal one is then passed over; for 1014 the personal row takes the key.
            if (def.Table == SettingTable::Catalogue || !built.ByHome.contains(home))
                built.ByHome.insert(home, i);
        }
        return built;
    }();
    return index;
}

int Found(const QHash<quint64, int> &Index, quint64 Key, int ID)
{
    // Positions start at 0, so -1 can stand for a missing key. An ID that exists only with another
    // alternative is missing as well and raises the same error.
    const int at = Index.value(Key, -1);
    if (at < 0)
        throw ERangeError(QStringLiteral("{Нет настройки с номером %d}"), {QString::number(ID)});
    return at;
}

} // namespace

// The table is built on the first call and then shared. Callers get a reference to the one const
// instance, so positions mean the same row everywhere.
const std::vector<SettingDef> &SettingsTable()
{
    static const std::vector<SettingDef> table = BuildTable();
    return table;
}

// Looks in the named table only, with no fallback to another one: asking for flag 13 in Personal
// gives the personal row although the catalogue has one too.
int SettingIndex(SettingTable Table, int ID, std::size_t Alternative)
{
    return Found(LookupIndex().ByTable, LookupKey(Table, ID, Alternative), ID);
}

// For callers that do not know the database: the catalogue row is preferred, and the row of
// another table is returned when the catalogue has none with this ID and alternative.
int SettingIndex(int ID, std::size_t Alternative)
{
    return Found(LookupIndex().ByHome, LookupKey(SettingTable::Catalogue, ID, Alternative), ID);
}
