#include "catalogue/list_columns.h"

#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QHash>

namespace {

// Shown columns by data set name (letter case ignored).
const QHash<QString, QList<ListColumn>> &ColumnTable()
{
    static const QHash<QString, QList<ListColumn>> table = {
        {QStringLiteral("GOODS"),
         {{"ID", "ID"},
          {"MAT_NAME", "{Наименование}"},
          {"ARTICUL", "{Артикул}"},
          {"ObjType", "{Тип}"},
          {"EDIZM", "{Ед. изм.}"},
          {"Params", "{Параметры}"},
          {"MAT_EXPR", "{Измерение}"},
          {"CurrencyName", "{Валюта}"},
          {"MarginsName", "{Наценка}"},
          {"INP", "{Себестоимость}"},
          {"GoodP_o5", "{Цена}"}}},
        {QStringLiteral("KOMPL"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"ZDESC", "{Описание}"},
          {"ORName", "{Объект расчета}"},
          {"RGroupName", "{Группа скидок}"},
          {"SORTID", "{Порядок}"}}},
        {QStringLiteral("PANETYPES"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"W", "{Толщина}"},
          {"DSC", "{Описание}"},
          {"PSN", "{Профильные системы}"},
          {"ORName", "{Объект расчета}"},
          {"SortID", "{Порядок}"}}},
        {QStringLiteral("PROFSYS"),
         {{"ID", "ID"},
          {"PROFNAME", "{Наименование}"},
          {"DSC", "{Описание}"},
          {"DevName", "{Обозначение}"},
          {"ORDERID", "{Порядок}"}}},
        {QStringLiteral("ARTICULS"),
         {{"ID", "ID"},
          {"ARTICUL", "{Артикул}"},
          {"ParentTipName", "{Тип}"},
          {"PSN", "{Профильные системы}"},
          {"ConstrTypesNames", "{Типы конструкций}"},
          {"ORName1", "{Объект расчета}"},
          {"ORName2", "{Объект расчета 2}"},
          {"ORDERID", "{Порядок}"}}},
        {QStringLiteral("PRICL"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"ZDSC", "{Описание}"},
          {"W", "{Ширина}"},
          {"PSN", "{Профильные системы}"},
          {"ORName", "{Объект расчета}"},
          {"SORTID", "{Порядок}"}}},
        {QStringLiteral("RASSH"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"ZDSC", "{Описание}"},
          {"W", "{Ширина}"},
          {"PSN", "{Профильные системы}"},
          {"ORName", "{Объект расчета}"},
          {"SORTID", "{Порядок}"}}},
        {QStringLiteral("FURN"),
         {{"ID", "ID"},
          {"FURN", "{Наименование}"},
          {"DSC", "{Описание}"},
          {"ORName", "{Объект расчета}"},
          {"SortID", "{Порядок}"}}},
        {QStringLiteral("INNERS"), {{"ID", "ID"}, {"NAME", "{Наименование}"}, {"W", "{Ширина}"}, {"ZTYPE", "{Тип}"}}},
        {QStringLiteral("LAMTYPES"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"CODE", "{Код}"},
          {"PSN", "{Профильные системы}"},
          {"DevName", "{Обозначение}"},
          {"SortID", "{Порядок}"}}},
        {QStringLiteral("CURRENCY"),
         {{"ID", "ID"},
          {"NAME", "{Наименование}"},
          {"C1C", "{Грн.}"},
          {"C2C", "USD"},
          {"C3C", "EURO"},
          {"O1C", "{Грн. прод.}"},
          {"O2C", "{USD прод.}"},
          {"O3C", "{EURO прод.}"}}},
        {QStringLiteral("MARGINS"),
         {{"ID", "ID"}, {"NAME", "{Наименование}"}, {"ZVALUE", "{Значение}"}, {"SortID", "{Порядок}"}}},
        // The region's coefficients are edited in their panel.
        {QStringLiteral("REGIONS"), {{"ID", "ID"}, {"NAME", "{Наименование}"}, {"DSC", "{Обозначение}"}}},
        {QStringLiteral("NOTICE"), {{"ID", "ID"}, {"NAME", "{Наименование}"}, {"URL", "{Адрес}"}}},
        // Passwords never show in a list.
        {QStringLiteral("USERS"), {{"ID", "ID"}, {"NAME", "{Пользователь}"}}},
    };
    return table;
}

// Captions that a field of that name has in every catalogue table.
const QHash<QString, const char *> &CommonCaptions()
{
    static const QHash<QString, const char *> captions = {
        {QStringLiteral("ID"), "ID"},
        {QStringLiteral("PID"), "{Раздел}"},
        {QStringLiteral("NAME"), "{Наименование}"},
        {QStringLiteral("DSC"), "{Описание}"},
        {QStringLiteral("ZDSC"), "{Описание}"},
        {QStringLiteral("CODE"), "{Код}"},
        {QStringLiteral("SORTID"), "{Порядок}"},
        {QStringLiteral("HID"), "{Скрыт}"},
        {QStringLiteral("ZREM"), "{Примечание}"},
        {QStringLiteral("ZREM1"), "{Примечание}"},
        {QStringLiteral("ZVALUE"), "{Значение}"},
        {QStringLiteral("EXPR"), "{Формула}"},
        {QStringLiteral("URL"), "{Адрес}"},
        {QStringLiteral("U"), "{Код}"},
        {QStringLiteral("K"), "{Коэффициент}"},
        {QStringLiteral("W"), "{Ширина}"},
        {QStringLiteral("DEVNAME"), "{Обозначение}"},
        {QStringLiteral("PSW"), "{Пароль}"},
        {QStringLiteral("POSNO"), "{Позиция}"},
        {QStringLiteral("GOOD_ID"), "{Объект}"},
        {QStringLiteral("COMPLLIST"), "{Комплектация}"},
        {QStringLiteral("G_ID1"), "{Объект 1}"},
        {QStringLiteral("G_ID2"), "{Объект 2}"},
        {QStringLiteral("ZMAKE"), "{Действие}"},
        {QStringLiteral("ZMAKENAME"), "{Действие}"},
        {QStringLiteral("T"), "{Сторона}"},
        {QStringLiteral("TNAME"), "{Сторона}"},
        {QStringLiteral("RZONE"), "{Зона}"},
        {QStringLiteral("P"), "{Параметр}"},
        {QStringLiteral("GROUP_IDS"), "{Группы}"},
        {QStringLiteral("FC"), "{Цвет шрифта}"},
        {QStringLiteral("BC"), "{Цвет фона}"},
        {QStringLiteral("COLORS_ID"), "{Цвет}"},
        {QStringLiteral("REGION_ID"), "{Регион}"},
        {QStringLiteral("REGIONNAME"), "{Регион}"},
        {QStringLiteral("PSN"), "{Профильные системы}"},
        {QStringLiteral("ORNAME"), "{Объект расчета}"},
        {QStringLiteral("FOLDER"), "{Папка}"},
        {QStringLiteral("USERNAME"), "{Пользователь}"},
        {QStringLiteral("EXECUTEAFTER"), "{Выполнить после}"},
        {QStringLiteral("EXECUTEAFTEROPT"), "{Выполнить при оптимизации}"},
        {QStringLiteral("OPTPROFILES"), "{Профили}"},
    };
    return captions;
}

} // namespace

QList<ListColumn> ShownListColumns(const QString &DataSetName)
{
    return ColumnTable().value(DataSetName.toUpper());
}

void LabelCatalogueFields(DataSet &Data)
{
    const QList<ListColumn> shown = ShownListColumns(Data.Name());
    QHash<QString, const char *> captions;
    for (const ListColumn &column : shown)
        captions.insert(QString::fromLatin1(column.Field).toUpper(), column.Caption);
    const FieldList &fields = Data.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        Field *field = fields.At(i);
        const QString name = field->FieldName().toUpper();
        if (!shown.isEmpty())
            field->SetVisible(captions.contains(name));
        // A label given by the data module (currency symbols) stays.
        if (field->DisplayLabel() != field->FieldName())
            continue;
        const char *caption = captions.value(name, CommonCaptions().value(name));
        if (caption)
            field->SetDisplayLabel(TranslateText(QString::fromUtf8(caption)));
    }
}
