/*
 * Fills the in-memory data set IntReports with the report templates that come with the program as
 * Qt resources. LoadIntReports walks one constant table in its written order, opens the resource
 * named by each code and appends a record with a running ID, the code, the file name and the raw
 * bytes. The table is the sole link between a code and the name stored for it, so a new template
 * needs both a resource and a row here.
 */
#include "data/dm/dm_f.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "foundation/dataset/data_set_helpers.h"

#include <QFile>

namespace {

// The built-in report templates: the code of each (its resource is
// ":/reports/R" and the code) and its file name.
struct BuiltInReport {
    // Ends the resource path and is also stored in NO: "5_o1" opens ":/reports/R5_o1". It is read
    // as Latin-1 and kept as text, since codes such as "XX_1" are not numbers.
    const char *Code;
    // Stored in NAME and not used to open anything. The names are not unique: codes 1 and 39 share
    // one, and so do 7 and 48, so a template has to be told apart by its code.
    const char *FileName;
};

// The order of the rows decides the IDs. When every resource opens, "0", "1", "1_o1" and "4" get
// the IDs 1, 2, 3 and 4, so a row put in the middle shifts the IDs of those after it.
constexpr BuiltInReport BuiltInReports[] = {
    {"0", "00. Пустой отчет.fr3"},
    {"1", "01. Сборочный чертеж.fr3"},
    {"1_o1", "01. Сборочный чертеж (уст.).fr3"},
    {"4", "04. Предложение на 1 изделие.fr3"},
    {"5", "05. Предложение 1.fr3"},
    {"5_o1", "05. Предложение 1 (уст.).fr3"},
    {"5_o2", "05. Дополнительные документы (уст.).fr3"},
    {"5_o3", "05. Сборка (уст.).fr3"},
    {"5_o4", "05. Спецификация (уст.).fr3"},
    {"6", "06. Предложение 2.fr3"},
    {"6_o1", "06. Предложение 2 (уст.).fr3"},
    {"7", "07. Заявка на стеклопакеты.fr3"},
    {"7_o1", "07. Заявка на стеклопакеты (уст.).fr3"},
    {"8", "08. Заявка на сенвдичи.fr3"},
    {"8_o1", "08. Заявка на сендвичи (уст.).fr3"},
    {"9", "09. Заявка на доп. материалы №1.fr3"},
    {"9_o1", "09. Заявка подоконники (уст.).fr3"},
    {"10", "10. Заявка на доп. материалы №2.fr3"},
    {"10_o1", "10. Заявка отливы и козырьки (уст.).fr3"},
    {"11", "11. Заявка на доп. материалы №3.fr3"},
    {"11_o1", "11. Заявка на москитные сетки (уст.).fr3"},
    {"12", "12. Экспорт склада обрезков.fr3"},
    {"13", "13. Заявка на проемы без пакетов.fr3"},
    {"14", "14. Отправной лист.fr3"},
    {"14_o1", "14. Общая накладная (уст.).fr3"},
    {"14_o2", "14. Общая накладная + (уст.).fr3"},
    {"14_o3", "14. Общая накладная на заказы (уст.).fr3"},
    {"16", "16. Чертежи на нестандартные стеклопакеты.fr3"},
    {"17", "17. Этикетки на изделия.fr3"},
    {"17_o1", "17. Этикетки на изделия (уст.).fr3"},
    {"17_o2", "17. Этикетки на изделия 1 (уст.).fr3"},
    {"18", "18. Этикетки на изделия ГОСТ.fr3"},
    {"19", "19. Этикетки на стеклопакеты.fr3"},
    {"20", "20. Этикетки на дополнения.fr3"},
    {"21", "21. Печать оплаты.fr3"},
    {"22", "22. Заявка на профиль по раскрою.fr3"},
    {"23", "23. Спецификация материалов.fr3"},
    {"24", "24. Заявка на комплекты фурнитуры.fr3"},
    {"25", "25. Предложение 3.fr3"},
    {"26", "26. История изменений заказа.fr3"},
    {"27", "27. Матрица цен.fr3"},
    {"28", "28. Инфо.fr3"},
    {"29", "29. Обзорный лист.fr3"},
    {"30", "30. Паспорт на изделие.fr3"},
    {"31", "31. Выгрузка статусов заказов.fr3"},
    {"32", "32. Обработка очереди заказов.fr3"},
    {"39", "01. Сборочный чертеж.fr3"},
    {"40", "40. Отчет о порезке.fr3"},
    {"44", "44. Наряд на армирование.fr3"},
    {"45", "45. Этикетки на заготовки.fr3"},
    {"48", "07. Заявка на стеклопакеты.fr3"},
    {"49", "49. Заявка на фурнитуру.fr3"},
    {"50", "50. Заявка на спец. позиции.fr3"},
    {"51", "51. Порезка фурнитуры.fr3"},
    {"52", "52. Отчет о порезке итоговый.fr3"},
    {"53", "53. Наряд на порезку.fr3"},
    {"90", "90. Mervane. Импорт.fr3"},
    {"91", "91. Mervane. Предложение.fr3"},
    {"92", "92. Mervane. Этикетки.fr3"},
    {"93", "93. Mervane. Экспорт.fr3"},
    {"94", "94. Mervane. Наряд.fr3"},
    {"XX_1", "1xx. Выгрузка готовности на сайт.fr3"},
    {"XX_2", "1xx. Поиск по складу готовых изделий.fr3"},
    {"xxx1", "xxx. Производство - Акт выполненных работ (уст.).fr3"},
    {"xxx2", "xxx. Производство - Изготовить (уст.).fr3"},
    {"xxx3", "xxx. Производство - Изготовить одним документом (уст.).fr3"},
    {"xxx4", "xxx. Производство - Проверить наличие материалов (уст.).fr3"},
    {"xxx5", "xxx. Производство - Список изделий (уст.).fr3"},
    {"xxx6", "xxx. Производство - Произвольная документация 1 (уст.).fr3"},
    {"xxx7", "xxx. Производство - Произвольная документация 2 (уст.).fr3"},
    {"xxx8", "1xx. Выгрузка направлений.fr3"},
    {"xxx9", "1xx. Загрузка направлений.fr3"},
    {"xx10", "1xx. Теплосопротивление.fr3"},
    {"xx11", "1xx. Процент отхода за период.fr3"},
};
// A row added or removed without changing this number stops the build.
static_assert(std::size(BuiltInReports) == 74);

} // namespace

void TDM::LoadIntReports()
{
    // Has to come before the loop, which counts the records of this data set and appends to it.
    CreateMemoryDataSet(*IntReports);
    for (const BuiltInReport &report : BuiltInReports) {
        const QString code = QString::fromLatin1(report.Code);
        QFile resource(QStringLiteral(":/reports/R") + code);
        // A template that is missing or unreadable is skipped quietly.
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        // The whole template is read here, and the file closes itself when the pass ends. An empty
        // resource still gets a record, with no bytes in it.
        const QByteArray bytes = resource.readAll();
        // IDs count the records added, so a skipped entry leaves no gap.
        const int id = IntReports->RecordCount() + 1;
        // The ID is worked out before this call, so the record being added cannot count towards
        // its own number.
        AppendRecord(*IntReports, [&] {
            IntReports->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            IntReports->FieldByName(QStringLiteral("NO"))->SetAsString(code);
            IntReports->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(report.FileName));
            // Stored as bytes, so that no text conversion can alter the template.
            IntReports->FieldByName(QStringLiteral("REPORT"))->SetAsBytes(bytes);
        });
    }
}
