// The columns a user sees of the lists that the windows show in grids and
// pickers: each list names the fields it shows, with their captions.

#include "data/dm/dm_f.h"

#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <span>

namespace {

struct ShownColumn {
    const char *Field;
    const char *Caption;
};

const ShownColumn BatchColumns[] = {
    {"ID", "{Код}"},           {"NAME", "{Наименование}"},
    {"ZDATE", "{Дата}"},       {"QQ", "{Кол-во}"},
    {"QS", "{Площадь}"},       {"ZSTATUS", "{Статус}"},
    {"ZREM", "{Примечание}"},  {"STATUSNPDATE", "{Дата статуса}"},
    {"NPERROR", "{Ошибка}"},
};

// As the client card names them.
const ShownColumn ClientColumns[] = {
    {"NAME", "{Клиент}"},        {"FULLADDR", "{Адрес}"},   {"TEL", "{Телефон}"},
    {"EMAIL", "E-mail"},         {"RegionName", "{Регион}"}, {"ZREM", "{Примечание}"},
};

const ShownColumn AccessoryColumns[] = {
    {"NAME", "{Наименование}"},
    {"ZDESC", "{Описание}"},
};

// The picker of the calculation panel shows what tells the systems apart;
// the picture and the description show beside the list.
const ShownColumn ProfSysColumns[] = {
    {"PROFNAME", "{Наименование}"},
    {"DSC", "{Обозначение}"},
    {"VCUTOFF", "{Световой проем, мм}"},
    {"SV", "{Сварка, мм}"},
    {"FFH", "{Фальц створки, мм}"},
    {"SHWR", "{Высота штапика}"},
    {"MINR", "{Минимальный радиус рамы, мм}"},
    {"MINRS", "{Минимальный радиус створки, мм}"},
    {"MINRI", "{Минимальный радиус импоста, мм}"},
};

// The article grid names the role of its current row above it.
const ShownColumn ArticleColumns[] = {
    {"NART", "{Артикул}"},
};

// The named fields show under their captions. Of the others only those that
// the settings gave a caption of their own (reserves, discounts) show; key
// and technical columns stay out of sight.
void ShowColumns(DataSet &Data, std::span<const ShownColumn> Columns)
{
    for (const auto &field : Data.Fields()) {
        const ShownColumn *shown = nullptr;
        for (const ShownColumn &column : Columns)
            if (field->FieldName().compare(QLatin1String(column.Field), Qt::CaseInsensitive) == 0)
                shown = &column;
        if (shown)
            field->SetDisplayLabel(TranslateText(QString::fromUtf8(shown->Caption)));
        field->SetVisible(shown || field->DisplayLabel() != field->FieldName());
    }
}

} // namespace

void TDM::InstallListColumns()
{
    parts->Events().AfterOpen = [](DataSet &DS) { ShowColumns(DS, BatchColumns); };
    kompl->Events().AfterOpen = [](DataSet &DS) { ShowColumns(DS, AccessoryColumns); };
    profsys->Events().AfterOpen = [](DataSet &DS) { ShowColumns(DS, ProfSysColumns); };
}

void TDM::ShowListColumns()
{
    ShowColumns(*parts, BatchColumns);
    ShowColumns(*Clients, ClientColumns);
    ShowColumns(*kompl, AccessoryColumns);
    ShowColumns(*profsys, ProfSysColumns);
    ShowColumns(*curarticuls, ArticleColumns);
}
