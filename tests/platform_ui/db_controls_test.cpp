/*
 * Drives the data-aware edit, memo, check box, lookup combo and image against real data sets and
 * checks both directions: the control shows the current record, and what the user does in it
 * reaches the field. A control takes a DataSource first and then a field name; typing puts the
 * data set into Edit state, and Post or Cancel ends it. The fixture collects message dialogs in a
 * list, so a refused value can be counted without a window opening.
 */
#include "data_set_fixture.h"

#include "common/widget_support.h"
#include "platform/dataset/graphic_support.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        items = MakeItems({{1, QStringLiteral("Рама"), 2.5, 0}, {2, QStringLiteral("Створка"), 1.0, 1}});
        source.SetDataSet(items.get());
        // The handler writes into this fixture, so TearDown has to put the previous one back
        // before the members are destroyed.
        previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return int(mrOk);
        });
    }
    void TearDown() override { SetMessageDialogHandler(previous); }

    Field *field(const char *name) const { return items->FieldByName(QString::fromLatin1(name)); }

    // Declared before source, so the source is destroyed first and the data set outlives it.
    std::unique_ptr<DataSet> items;
    DataSource source;
    QStringList messages;
    MessageDialogHandler previous;
};

TEST_F(ControlsTest, EditWritesTextsAsTypedAndNumbersWhenTheyConvert)
{
    DBEdit name, qty;
    name.SetDataSource(&source);
    name.SetDataField(QStringLiteral("NAME"));
    qty.SetDataSource(&source);
    qty.SetDataField(QStringLiteral("QTY"));
    EXPECT_EQ(name.text(), QStringLiteral("Рама"));
    EXPECT_EQ(qty.text(), QStringLiteral("2.5"));

    name.selectAll();
    TypeText(&name, QStringLiteral("Окно"));
    EXPECT_EQ(items->State(), DataSetState::Edit);
    EXPECT_EQ(field("NAME")->AsString(), QStringLiteral("Окно"));
    qty.selectAll();
    // "3." already converts, so 3.0 is written while the user is still typing.
    TypeText(&qty, QStringLiteral("3."));
    EXPECT_EQ(field("QTY")->AsFloat(), 3.0);
    TypeText(&qty, QStringLiteral("x"));
    EXPECT_EQ(field("QTY")->AsFloat(), 3.0); // "3.x" is no number yet: nothing written
    // Emitted by hand, as no focus change happens here. Leaving the edit is when the bad text is
    // reported and replaced by the field's value.
    Q_EMIT qty.editingFinished();
    EXPECT_EQ(messages.size(), 1); // refused when the edit is left
    EXPECT_EQ(qty.text(), QStringLiteral("3"));
    items->Post();
    items->Next();
    EXPECT_EQ(name.text(), QStringLiteral("Створка"));
    field("NAME")->SetReadOnly(true);
    // The control picks up the field's read-only state by the time the record has changed.
    items->First();
    EXPECT_TRUE(name.isReadOnly());
}

TEST_F(ControlsTest, MemoCheckBoxAndLookupComboWriteTheirFields)
{
    DBMemo memo;
    memo.SetDataSource(&source);
    memo.SetDataField(QStringLiteral("NAME"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Рама"));
    memo.setPlainText(QStringLiteral("строка 1\nстрока 2"));
    EXPECT_EQ(field("NAME")->AsString(), QStringLiteral("строка 1\nстрока 2"));
    // Cancel drops the memo's edit, and the control must go back to the stored text by itself.
    items->Cancel();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Рама"));

    DBCheckBox check;
    check.SetDataSource(&source);
    check.SetDataField(QStringLiteral("PID"));
    EXPECT_FALSE(check.isChecked());
    check.click();
    // The box works on an integer field as well: 0 shows as clear, and ticking it writes 1.
    EXPECT_EQ(field("PID")->AsInteger(), 1);
    items->Post();

    auto kinds = MakeItems({{0, QStringLiteral("Склад"), {}}, {1, QStringLiteral("Менеджер"), {}}}, QStringLiteral("KINDS"));
    DataSource kindSource;
    kindSource.SetDataSet(kinds.get());
    DBLookupComboBox combo;
    combo.SetListSource(&kindSource);
    combo.SetKeyField(QStringLiteral("ID"));
    combo.SetListField(QStringLiteral("NAME"));
    combo.SetDataSource(&source);
    combo.SetDataField(QStringLiteral("PID"));
    ASSERT_EQ(combo.count(), 2);
    // The check box above left PID at 1, and the KINDS row with ID 1 carries this name.
    EXPECT_EQ(combo.currentText(), QStringLiteral("Менеджер"));
    combo.setCurrentIndex(0);
    // In Qt setCurrentIndex does not emit activated, which stands for a choice made by the user,
    // so the test emits it to get the key written.
    Q_EMIT combo.activated(0);
    EXPECT_EQ(field("PID")->AsInteger(), 0);
    EXPECT_EQ(combo.KeyValue().toInt(), 0);
}

TEST(DBImageTest, ShowsTheStoredPictureAndClearsIt)
{
    DataSet ds;
    ds.SetName(QStringLiteral("GOODS"));
    ds.AddField(std::make_unique<Field>(QStringLiteral("ID"), FieldType::Integer));
    ds.AddField(std::make_unique<TEnhBlobField>(QStringLiteral("IMG")));
    ds.CreateDataSet();
    QImage red(30, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    ds.Append();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    // The field holds the encoded PNG bytes; the control has to decode them to report the 30 by 20
    // size.
    ds.FieldByName(QStringLiteral("IMG"))->SetAsBytes(png);
    ds.Post();

    DataSource source;
    source.SetDataSet(&ds);
    DBImage image;
    image.SetDataSource(&source);
    image.SetDataField(QStringLiteral("IMG"));
    EXPECT_EQ(image.Picture().size(), QSize(30, 20));
    EXPECT_TRUE(image.ClearPicture());
    EXPECT_TRUE(image.Picture().isNull());
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("IMG"))->IsNull());
    // Read-only is set on the control's link, not on the field, and ClearPicture must then refuse.
    image.DataLink().SetReadOnly(true);
    EXPECT_FALSE(image.ClearPicture());
}

} // namespace
