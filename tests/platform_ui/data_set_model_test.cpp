/*
 * Checks what DataSetModel hands to a view for each role and what it accepts back. Each test links
 * a data set to a DataSource and the source to a model, then calls data, flags and setData
 * directly, with no widget involved. One test compares formatted display text with the text given
 * for editing; the other goes through the states in which a Boolean cell may or may not be
 * toggled.
 */
#include "data_set_fixture.h"

#include "platform/dataset/field_value.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"

#include <gtest/gtest.h>

namespace {

// Changes the process-wide number separators for one scope, so that expected texts do not depend
// on the settings in force and later tests get the old ones back.
class FormatsScope {
public:
    explicit FormatsScope(QChar decimal, QChar thousands)
    {
        // Starts from the saved settings, so only the two separators differ.
        FieldFormatSettings formats = FSaved;
        formats.DecimalSeparator = decimal;
        formats.ThousandSeparator = thousands;
        SetFieldFormats(formats);
    }
    ~FormatsScope() { SetFieldFormats(FSaved); }

private:
    // The initializer runs before the constructor's body, so it holds the settings as they were
    // before the change.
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

    // The format groups by thousands and rounds to two decimals: 1234567.891 shows as 1 234
    // 567,89.
    EXPECT_EQ(model.data(model.index(0, qty), Qt::DisplayRole).toString(), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1 234"));
    EXPECT_EQ(model.data(model.index(1, qty), Qt::DisplayRole).toString(), QString()); // NULL stays empty
    EXPECT_EQ(model.data(model.index(0, pid), Qt::DisplayRole).toString(), QStringLiteral("0")); // no format

    // The editor gets the whole value in a text that reads back.
    const QString edited = model.data(model.index(0, qty), Qt::EditRole).toString();
    EXPECT_EQ(edited, QStringLiteral("1234567,891"));
    ASSERT_TRUE(model.setData(model.index(0, qty), edited, Qt::EditRole));
    // An exact comparison: had the editor been given the display text, the third decimal would be
    // lost here.
    EXPECT_EQ(items->FieldByName(QStringLiteral("QTY"))->AsFloat(), 1234567.891);
}

// A grid of a Boolean column SEL beside a text column NAME: one record.
std::unique_ptr<DataSet> MakeMarkedItem(const QVariant &marked)
{
    auto ds = std::make_unique<DataSet>();
    ds->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    ds->FieldDefs().Add(QStringLiteral("SEL"), FieldType::Boolean);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Рама"));
    ds->FieldByName(QStringLiteral("SEL"))->SetValue(marked);
    ds->Post();
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

// One starting state of the cell and what is expected of it. The two read-only flags are separate
// because either one alone must block the toggle.
struct CheckBoxCase {
    const char *Name;
    QVariant Stored;
    bool GridReadOnly;
    bool FieldReadOnly;
    Qt::CheckState Shown;
    // For the refused rows this repeats Stored.
    QVariant AfterToggle; // the stored value after the user ticks the box (Stored: refused)
};

TEST(DataSetModelTest, BooleanFieldsAreCheckBoxesThatToggleOnlyWhereTheyMayChange)
{
    const CheckBoxCase cases[] = {
        {"editable, set", true, false, false, Qt::Checked, false},
        {"editable, clear", false, false, false, Qt::Unchecked, true},
        {"editable, null", QVariant(), false, false, Qt::Unchecked, true},
        {"read-only grid", true, true, false, Qt::Checked, true},
        {"read-only field", false, false, true, Qt::Unchecked, false},
    };
    for (const CheckBoxCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto items = MakeMarkedItem(c.Stored);
        Field *sel = items->FieldByName(QStringLiteral("SEL"));
        // Set only after MakeMarkedItem has written the record, since the value is stored through
        // the same field.
        sel->SetReadOnly(c.FieldReadOnly);
        DataSource source;
        source.SetDataSet(items.get());
        DataSetModel model;
        model.SetSource(&source);
        model.SetReadOnly(c.GridReadOnly);
        const QModelIndex cell = model.index(0, model.ColumnOf(QStringLiteral("SEL")));
        const bool writable = !c.GridReadOnly && !c.FieldReadOnly;

        EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString(), QString());
        EXPECT_EQ(model.data(cell, Qt::CheckStateRole).toInt(), int(c.Shown));
        EXPECT_EQ(bool(model.flags(cell) & Qt::ItemIsUserCheckable), writable);
        EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable); // no text editor with "True" in it

        // The new state is derived from the one shown, not from the stored value: NULL shows as
        // unchecked, so its first toggle asks for Checked and stores true.
        const Qt::CheckState toggled = c.Shown == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        // A refused toggle returns false, and the checks below then expect the old value and the
        // old box.
        EXPECT_EQ(model.setData(cell, toggled, Qt::CheckStateRole), writable);
        EXPECT_EQ(sel->Value(), writable ? c.AfterToggle : c.Stored);
        EXPECT_EQ(items->State(), DataSetState::Browse); // posted at once
        EXPECT_EQ(model.data(cell, Qt::CheckStateRole).toInt(), int(writable ? toggled : c.Shown));

        // Other fields keep their text and have no check box.
        const QModelIndex name = model.index(0, model.ColumnOf(QStringLiteral("NAME")));
        EXPECT_EQ(model.data(name, Qt::DisplayRole).toString(), QStringLiteral("Рама"));
        EXPECT_FALSE(model.data(name, Qt::CheckStateRole).isValid());
        // A check state sent to a text column is refused too, so NAME cannot be overwritten by it.
        EXPECT_FALSE(model.setData(name, Qt::Checked, Qt::CheckStateRole));
    }
}

} // namespace
