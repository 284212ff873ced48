#include "data_set_fixture.h"

#include "platform/dataset/field_value.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"

#include <gtest/gtest.h>

namespace {

class FormatsScope {
public:
    explicit FormatsScope(QChar decimal, QChar thousands)
    {
        FieldFormatSettings formats = FSaved;
        formats.DecimalSeparator = decimal;
        formats.ThousandSeparator = thousands;
        SetFieldFormats(formats);
    }
    ~FormatsScope() { SetFieldFormats(FSaved); }

private:
    const FieldFormatSettings FSaved = FieldFormats();
};

TEST(DataSetModelTest, DisplayFormatGroupsTheShownNumberButNotTheEditedOne)
{
    const FormatsScope formats(QLatin1Char(','), QLatin1Char(' '));
    auto items = MakeItems({{1234, QStringLiteral("Рама"), 1234567.891}, {2, QStringLiteral("Импост"), QVariant()}});
    items->FieldByName(QStringLiteral("QTY"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    items->FieldByName(QStringLiteral("ID"))->SetDisplayFormat(QStringLiteral("###,##0"));
    DataSource source;
    source.SetDataSet(items.get());
    DataSetModel model;
    model.SetSource(&source);
    const int qty = model.ColumnOf(QStringLiteral("QTY"));
    const int pid = model.ColumnOf(QStringLiteral("PID"));

    EXPECT_EQ(model.data(model.index(0, qty), Qt::DisplayRole).toString(), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1 234"));
    EXPECT_EQ(model.data(model.index(1, qty), Qt::DisplayRole).toString(), QString()); // NULL stays empty
    EXPECT_EQ(model.data(model.index(0, pid), Qt::DisplayRole).toString(), QStringLiteral("0")); // no format

    // The editor gets the whole value in a text that reads back.
    const QString edited = model.data(model.index(0, qty), Qt::EditRole).toString();
    EXPECT_EQ(edited, QStringLiteral("1234567,891"));
    ASSERT_TRUE(model.setData(model.index(0, qty), edited, Qt::EditRole));
    EXPECT_EQ(items->FieldByName(QStringLiteral("QTY"))->AsFloat(), 1234567.891);
}

} // namespace
