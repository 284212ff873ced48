#include "data/dm/dm_f.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "foundation/dataset/data_set_helpers.h"

#include <QFile>

namespace {

// The built-in report templates: the code of each (its resource is
// ":/reports/R" and the code) and its file name where the template is known.
struct BuiltInReport {
    const char *Code;
    const char *FileName;
};

constexpr BuiltInReport BuiltInReports[] = {
    {"0", "00. Пустой отчет.fr3"},
    {"1", "01. Сборочный чертеж.fr3"},
    {"1_o1", ""},
    {"4", ""},
    {"5", ""},
    {"5_o1", ""},
    {"5_o2", ""},
    {"5_o3", ""},
    {"5_o4", ""},
    {"6", ""},
    {"6_o1", ""},
    {"7", "07. Заявка на стеклопакеты.fr3"},
    {"7_o1", ""},
    {"8", ""},
    {"8_o1", ""},
    {"9", ""},
    {"9_o1", ""},
    {"10", ""},
    {"10_o1", ""},
    {"11", ""},
    {"11_o1", ""},
    {"12", ""},
    {"13", ""},
    {"14", ""},
    {"14_o1", ""},
    {"14_o2", ""},
    {"14_o3", ""},
    {"16", ""},
    {"17", ""},
    {"17_o1", ""},
    {"17_o2", ""},
    {"18", ""},
    {"19", ""},
    {"20", ""},
    {"21", ""},
    {"22", ""},
    {"23", ""},
    {"24", ""},
    {"25", ""},
    {"26", "26. История изменений заказа.fr3"},
    {"27", ""},
    {"28", ""},
    {"29", ""},
    {"30", ""},
    {"31", ""},
    {"32", ""},
    {"39", "01. Сборочный чертеж.fr3"},
    {"40", ""},
    {"44", ""},
    {"45", ""},
    {"48", "07. Заявка на стеклопакеты.fr3"},
    {"49", ""},
    {"50", ""},
    {"51", ""},
    {"52", ""},
    {"53", ""},
    {"90", "90. Mervane. Импорт.fr3"},
    {"91", "91. Mervane. Предложение.fr3"},
    {"92", "92. Mervane. Этикетки.fr3"},
    {"93", "93. Mervane. Экспорт.fr3"},
    {"94", "94. Mervane. Наряд.fr3"},
    {"XX_1", ""},
    {"XX_2", ""},
    {"xxx1", ""},
    {"xxx2", ""},
    {"xxx3", ""},
    {"xxx4", ""},
    {"xxx5", ""},
    {"xxx6", ""},
    {"xxx7", ""},
    {"xxx8", ""},
    {"xxx9", ""},
    {"xx10", ""},
    {"xx11", ""},
};
static_assert(std::size(BuiltInReports) == 74);

} // namespace

void TDM::LoadIntReports()
{
    CreateMemoryDataSet(*IntReports);
    for (const BuiltInReport &report : BuiltInReports) {
        const QString code = QString::fromLatin1(report.Code);
        QFile resource(QStringLiteral(":/reports/R") + code);
        // A template that is missing or unreadable is skipped quietly.
        if (!resource.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = resource.readAll();
        // IDs count the records added, so a skipped entry leaves no gap.
        const int id = IntReports->RecordCount() + 1;
        AppendRecord(*IntReports, [&] {
            IntReports->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            IntReports->FieldByName(QStringLiteral("NO"))->SetAsString(code);
            IntReports->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8(report.FileName));
            IntReports->FieldByName(QStringLiteral("REPORT"))->SetAsBytes(bytes);
        });
    }
}
