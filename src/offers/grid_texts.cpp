/*
 * Supplies the grid's captions, filter operators, date groups and prompts in the user's language,
 * looked up by a fixed name. GridTextEntries pairs each name with a Russian source text in braces,
 * LocalizeGridTexts translates every pair into one shared hash, and GridText reads from that hash.
 * LocalizeGridTexts therefore has to run before the first lookup, and again after a change of
 * language if the new texts are to appear.
 */
#include "offers/grid_texts.h"

#include "foundation/lang/translation.h"

#include <QHash>

namespace {

// The single store behind LocalizeGridTexts and GridText. It is created empty on first use, so it
// does not depend on the order in which global objects of the program are initialised.
QHash<QString, QString> &Texts()
{
    static QHash<QString, QString> texts;
    return texts;
}

} // namespace

// The untranslated table, built once on the first call and constant afterwards; callers may keep
// the reference. Reading it needs no earlier call of LocalizeGridTexts, since it holds the source
// texts and not the translations.
const QList<GridTextEntry> &GridTextEntries()
{
    // Names must stay unique, because a second entry of the same name would replace the first
    // one's text in the hash. Source texts may repeat: FilterCancel and CustomizeCancel share one,
    // as do SummaryNone and HeaderSummaryNone. Case matters in both columns, as FilterBoolAnd and
    // FilterBoolAndLower show: their texts differ only in the capital letter. Braces, ampersands
    // and the kind of ellipsis are part of the text handed to the translation, so a change to any
    // of them changes what is looked up.
    static const QList<GridTextEntry> entries = {
        {"FilterAddCondition", "{Добавить &условие}"},
        {"FilterBoolAndLower", "{и}"},
        {"FilterBlankValue", "{пусто}"},
        {"FilterBoolAnd", "{И}"},
        {"FilterBoolNotAnd", "{НЕ И}"},
        {"FilterBoolNotOr", "{НЕ ИЛИ}"},
        {"FilterBoolOr", "{ИЛИ}"},
        {"FilterAll", "{(Все)}"},
        {"FilterBlanks", "{(Пустые)}"},
        {"FilterCustom", "{(Условие…)}"},
        {"FilterNonBlanks", "{(Не пустые)}"},
        {"FilterApply", "{&Применить}"},
        {"FilterCancel", "{Отмена}"},
        {"FilterDone", "{Готово}"},
        {"FilterOpen", "{&Открыть...}"},
        {"FilterSaveAs", "{&Сохранить Как...}"},
        {"FilterOpenHint", "{Открыть существующий фильтр}"},
        {"FilterSaveHint", "{Сохранить активный фильтр в файл}"},
        {"FilterBuilderCaption", "{Настройка Фильтра}"},
        {"FilterShowRowsWhere", "{Показать строки, где:}"},
        {"FilterClickToAdd", "{нажмите сюда для того, чтобы добавить новое условие}"},
        {"OperatorNot", "{не}"},
        {"OperatorBeginsWith", "{начинается с}"},
        {"OperatorBetween", "{между}"},
        {"OperatorContains", "{содержит}"},
        {"OperatorNotBeginsWith", "{не начинается с}"},
        {"OperatorNotContains", "{не содержит}"},
        {"OperatorNotEndsWith", "{не заканчивается на}"},
        {"OperatorEndsWith", "{заканчивается на}"},
        {"OperatorEqual", "{равно}"},
        {"OperatorFuture", "{в будущем}"},
        {"OperatorGreater", "{больше чем}"},
        {"OperatorGreaterEqual", "{больше чем или равно}"},
        {"OperatorInList", "{среди}"},
        {"OperatorNotBlank", "{не пусто}"},
        {"OperatorLast14Days", "{за последние 14 дней}"},
        {"OperatorLast30Days", "{за последние 30 дней}"},
        {"OperatorLast7Days", "{за последние 7 дней}"},
        {"OperatorLastMonth", "{в прошлом месяце}"},
        {"OperatorLastTwoWeeks", "{за последние 2 недели}"},
        {"OperatorLastWeek", "{за прошлую неделю}"},
        {"OperatorLastYear", "{за прошлый год}"},
        {"OperatorLess", "{меньше чем}"},
        {"OperatorLessEqual", "{меньше чем или равно}"},
        {"OperatorLike", "{подходит под шаблон}"},
        {"OperatorNext14Days", "{в следующие 14 дней}"},
        {"OperatorNext30Days", "{в следующие 30 дней}"},
        {"OperatorNext7Days", "{в следующие 7 дней}"},
        {"OperatorNextMonth", "{в следующем месяце}"},
        {"OperatorNextTwoWeeks", "{в следующие 2 недели}"},
        {"OperatorNextWeek", "{на следующей неделе}"},
        {"OperatorNextYear", "{в следующем году}"},
        {"OperatorNotBetween", "{не между}"},
        {"OperatorNotEqual", "{не равно}"},
        {"OperatorNotInList", "{не среди}"},
        {"OperatorNotLike", "{не подходит под шаблон}"},
        {"OperatorPast", "{в прошлом}"},
        {"OperatorThisMonth", "{в этом месяце}"},
        {"OperatorThisWeek", "{на этой неделе}"},
        {"OperatorThisYear", "{в этом году}"},
        {"OperatorToday", "{сегодня}"},
        {"OperatorTomorrow", "{завтра}"},
        {"OperatorYesterday", "{вчера}"},
        {"FilterBoolOrLower", "{или}"},
        {"FilterCaption", "{Фильтр}"},
        {"FilterRoot", "{корень}"},
        {"HeaderAlignCenter", "{По центру}"},
        {"HeaderAlignLeft", "{Влево}"},
        {"HeaderAlignment", "{Выравнивание}"},
        {"HeaderAlignRight", "{Вправо}"},
        {"SummaryAverage", "{Среднее}"},
        {"HeaderBestFit", "{Подобрать ширину}"},
        {"HeaderBestFitAll", "{Подобрать ширину (все)}"},
        {"HeaderSortNone", "{Без сортировки}"},
        {"SummaryCount", "{Количество}"},
        {"HeaderFieldChooser", "{Выбор полей}"},
        {"HeaderGroupBox", "{Область группировки}"},
        {"HeaderGroupByThis", "{Группировка по этому полю}"},
        {"SummaryMax", "{Максимум}"},
        {"SummaryMin", "{Минимум}"},
        {"SummaryNone", "{нет}"},
        {"HeaderRemoveColumn", "{Скрыть поле}"},
        {"HeaderUngroup", "{Убрать из группировки}"},
        {"HeaderFooter", "{Итоги}"},
        {"HeaderGroupFooters", "{Итоги по группам}"},
        {"HeaderSortAscending", "{По возрастанию}"},
        {"HeaderSortDescending", "{По убыванию}"},
        {"SummarySum", "{Сумма}"},
        {"CustomizeCaption", "{Настройка}"},
        {"CustomizeColumns", "{Поля}"},
        {"CustomizeRows", "{Строки}"},
        {"ConfirmDelete", "{Удалить запись?}"},
        {"ConfirmDeleteSelected", "{Удалить выделеные записи?}"},
        {"FilterBarApply", "{Применить фильтр}"},
        {"FilterBarCustomize", "{Настройка…}"},
        {"FilterBarEmpty", "{Фильтр пуст}"},
        {"FilterBarHint", "{Щелкните здесь для определения фильтра}"},
        {"DateGroupFuture", "{В будущем}"},
        {"GroupByBoxHint", "{Перетащите сюда заголовок поля для группировки. Для поиска просто набирайте текст в нужной колонке. Выделить заказы все\\до\\после: Ctrl+A\\Ctrl+Shift+Home\\Ctrl+Shift+End}"},
        {"DateGroupLast14Days", "{Последние 14 дней}"},
        {"DateGroupLast30Days", "{Последние 30 дней}"},
        {"DateGroupLast7Days", "{Последние 7 дней}"},
        {"DateGroupLastMonth", "{Прошлый месяц}"},
        {"DateGroupLastTwoWeeks", "{Последние 2 недели}"},
        {"DateGroupLastWeek", "{Прошлая неделя}"},
        {"DateGroupLastYear", "{Прошлый год}"},
        {"NewItemRowHint", "{Щелкните здесь для добавления записи}"},
        {"DateGroupNext14Days", "{Следующие 14 дней}"},
        {"DateGroupNext30Days", "{Следующие 30 дней}"},
        {"DateGroupNext7Days", "{Следующие 7 дней}"},
        {"DateGroupNextMonth", "{Следующий месяц}"},
        {"DateGroupNextTwoWeeks", "{Следующие 2 недели}"},
        {"DateGroupNextWeek", "{Следующая неделя}"},
        {"DateGroupNextYear", "{Следующий год}"},
        {"NoDataToDisplay", "{нет данных}"},
        {"DateGroupPast", "{В прошлом}"},
        {"CyclicGrouping", "{Циклические уровни группировки не допускаются}"},
        {"DateGroupThisMonth", "{Этот месяц}"},
        {"DateGroupThisWeek", "{Эта неделя}"},
        {"DateGroupThisYear", "{Этот год}"},
        {"DateGroupToday", "{Сегодня}"},
        {"DateGroupTomorrow", "{Завтра}"},
        {"DateGroupYesterday", "{Вчера}"},
        {"OperatorBlank", "{пусто}"},
        {"CustomizeCancel", "{Отмена}"},
        {"HeaderSummaryNone", "{нет}"},
    };
    return entries;
}

// May be called repeatedly: insert replaces the text under an existing name, and the table's names
// are the same each time, so the hash does not grow and no text of the former language remains.
// Strings that GridText returned earlier are separate values and keep their old wording, so
// whoever shows them has to fetch them again.
void LocalizeGridTexts()
{
    // The names are plain ASCII and can be read as Latin-1, but the source texts are Cyrillic and
    // must be decoded as UTF-8 or they would arrive garbled at TranslateText.
    for (const GridTextEntry &entry : GridTextEntries())
        Texts().insert(QLatin1String(entry.Name), TranslateText(QString::fromUtf8(entry.Key)));
}

QString GridText(const QString &Name)
{
    // An unknown name, or any name before LocalizeGridTexts has run, gives an empty string and no
    // error. The lookup is case-sensitive: "FilterAll" is found, "filterall" is not. value does
    // not add the missing name to the hash, as operator[] on it would.
    return Texts().value(Name);
}
