// The older one-addition dialog TSetKomplF, offscreen, by keys and clicks.

#include "calc_fixture.h"
#include "pricing_test_support.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/ui/set_kompl_f.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One parameter as a test writes it into the catalogue. In these tests a ZResult of 1 sends the
// entered value into UDSC and 2 into UQTY, while 0 keeps it out of both. A ZType of 2 gives a
// combo box filled from the lines of Values, and 3 takes a decimal number.
struct ParameterDef {
    const char *Name;
    int ZType;
    const char *Values;
    int ZResult;
};

// The older accessory "Откос" (type 10) of the fixture's catalogue with the
// parameters the test gives it.
class SetKomplForm : public ::testing::Test {
protected:
    // Define edits whichever catalogue record is current, so the cursor has to stand on ID 2
    // before a test calls it.
    SetKomplForm()
    {
        EXPECT_TRUE(Catalogue.Locate(QStringLiteral("ID"), 2));
    }

    // Writes the parameters as Item nodes into the current record's KUParams, then builds and
    // shows the dialog. Form is null until this has run, so a test calls it before touching the
    // dialog. An empty list is allowed.
    void Define(std::initializer_list<ParameterDef> Parameters)
    {
        TECXMLParser doc;
        for (const ParameterDef &p : Parameters) {
            TXMLItem *item = doc.Root()->New(QStringLiteral("Item"));
            item->NamedItem(QStringLiteral("Name"))->SetText(QString::fromUtf8(p.Name));
            item->NamedItem(QStringLiteral("ZType"))->SetAsInteger(p.ZType);
            item->NamedItem(QStringLiteral("Values"))->SetText(QString::fromUtf8(p.Values));
            item->NamedItem(QStringLiteral("ZResult"))->SetAsInteger(p.ZResult);
        }
        // The blob is written between Edit and Post, and the dialog is built after Post, so it is
        // constructed over the finished record.
        Catalogue.Edit();
        SaveToBlob(doc, *Catalogue.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
        Catalogue.Post();
        Form = std::make_unique<TSetKomplF>(Catalogue, Lines);
        Form->show();
    }

    // Replaces the editor's text by typing.
    static void Type(QWidget *Editor, const QString &Text)
    {
        QWidget *target = Editor;
        // A spin box takes its text in an inner line edit, so the keys have to go there.
        if (auto *spin = qobject_cast<QSpinBox *>(Editor))
            target = spin->findChild<QLineEdit *>();
        // Ctrl+A selects the old text so that the first typed key replaces it; otherwise typing 20
        // into a field holding 10 would mix the two numbers.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, Text);
    }
    void ClickOK() { QTest::mouseClick(Form->BitBtnOk, Qt::LeftButton); }
    QString LineText(const char *Name) const { return Lines.FieldByName(QString::fromLatin1(Name))->AsString(); }

    // Fixture comes first because the two references below are initialized from it, and Form last
    // so that it is destroyed while the data sets still exist.
    CalcFixture Fixture;
    DataSet &Catalogue = Fixture.Set(QStringLiteral("kompl"));
    DataSet &Lines = Fixture.Set(QStringLiteral("curkompl"));
    std::unique_ptr<TSetKomplF> Form;
};

TEST_F(SetKomplForm, SizesAndQuantityGoIntoTheDescriptionQuantityAndCount)
{
    // The width starts at 10 and is retyped as 20, which ends in UDSC; the depth is retyped as 3
    // and ends in UQTY. The dialog's own quantity of 2 goes to COL.
    Define({{"Ширина", 1, "10", 1}, {"Глубина", 3, "2,5", 2}});
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Установка дополнения"));
    EXPECT_EQ(Form->PanelName->text(), QStringLiteral("Откос"));
    // The stored decimal comma is shown as a point.
    EXPECT_EQ(static_cast<QLineEdit *>(Form->Editors.at(1))->text(), QStringLiteral("2.5"));
    Type(Form->Editors.at(0), QStringLiteral("20"));
    Type(Form->Editors.at(1), QStringLiteral("3"));
    Type(Form->SpinEditQty, QStringLiteral("2"));
    ClickOK();

    EXPECT_EQ(Form->result(), QDialog::Accepted);
    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(LineText("NAME"), QStringLiteral("Откос"));
    EXPECT_EQ(LineText("UDSC"), QStringLiteral("20"));
    EXPECT_EQ(LineText("UQTY"), QStringLiteral("3"));
    EXPECT_EQ(LineText("COL"), QStringLiteral("2"));
    EXPECT_EQ(LineText("KID"), QStringLiteral("2"));
    EXPECT_EQ(LineText("TIP"), QStringLiteral("10"));

    // The chosen values stay with the line.
    TECXMLParser stored;
    LoadFromBlob(stored, *Lines.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    ASSERT_EQ(stored.Root()->Count(), 2);
    EXPECT_EQ(stored.Root()->SubItems(0)->NamedItem(QStringLiteral("Value"))->Text(), QStringLiteral("20"));
}

TEST_F(SetKomplForm, ASecondDescriptionValueIsJoinedAndAListKeepsItsIndex)
{
    // Both sizes have ZResult 1, so 20 and the typed 40 are joined as "20 x 40". The colour has
    // ZResult 0 and stays out of the description.
    Define({{"Ширина", 1, "20", 1}, {"Высота", 1, "0", 1}, {"Цвет", 2, "белый\r\nкоричневый", 0}});
    auto *colour = static_cast<QComboBox *>(Form->Editors.at(2));
    EXPECT_EQ(colour->currentIndex(), 0);
    Type(Form->Editors.at(1), QStringLiteral("40"));
    colour->setCurrentIndex(1);
    ClickOK();

    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(LineText("UDSC"), QStringLiteral("20 x 40"));
    EXPECT_EQ(LineText("UQTY"), QString());
    EXPECT_EQ(LineText("COL"), QStringLiteral("1"));
    TECXMLParser stored;
    LoadFromBlob(stored, *Lines.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
    TXMLItem *list = stored.Root()->SubItems(2);
    EXPECT_EQ(list->NamedItem(QStringLiteral("Value"))->Text(), QStringLiteral("коричневый"));
    // The index counts from zero, so the second entry is stored as 1 beside its text.
    EXPECT_EQ(list->NamedItem(QStringLiteral("ValueIndex"))->AsInteger(), 1);
}

TEST_F(SetKomplForm, FiveParametersLayOutInTwoRowsWithTheQuantityThird)
{
    Define({{"A", 1, "1", 0}, {"B", 1, "2", 0}, {"C", 3, "x", 0}, {"D", 7, "", 0}, {"E", 1, "", 0}, {"F", 1, "", 0}});
    ASSERT_EQ(Form->Editors.size(), 5u);
    // Three columns 167 apart (16, 183, 350) and rows 56 apart (35, 91). Five editors leave the
    // sixth cell, (350, 91), to the quantity.
    const QPoint expected[] = {{16, 35}, {183, 35}, {350, 35}, {16, 91}, {183, 91}};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Form->Editors.at(size_t(k))->pos(), expected[k]) << k;
    EXPECT_EQ(Form->SpinEditQty->pos(), QPoint(350, 91));
    EXPECT_EQ(Form->SpinEditQty->value(), 1);
    EXPECT_EQ(Form->PanelParams->height(), 2 * 56);
    // A decimal that is no number leaves its editor empty.
    EXPECT_EQ(static_cast<QLineEdit *>(Form->Editors.at(2))->text(), QString());
}

TEST_F(SetKomplForm, WithoutParametersTheLineHasNoDescriptionAndCancelAddsNothing)
{
    Define({});
    QTest::mouseClick(Form->BitBtnCancel, Qt::LeftButton);
    EXPECT_TRUE(Lines.IsEmpty());
    // The same dialog instance is shown again, so the single line counted below comes from OK
    // alone.
    Form->show();
    ClickOK();
    ASSERT_EQ(Lines.RecordCount(), 1);
    EXPECT_EQ(LineText("UDSC"), QString());
    EXPECT_EQ(LineText("UQTY"), QString());
}

} // namespace

// A derived fixture gives the screenshot its own suite name, so it can be filtered apart from the
// behaviour tests.
class SetKomplScreenshots : public SetKomplForm {};

TEST_F(SetKomplScreenshots, TheOlderDialogWithThreeParameters)
{
    Define({{"Ширина", 1, "250", 1}, {"Длина", 3, "1200", 2}, {"Цвет", 2, "Белый\nКоричневый", 0}});
    SaveScreenshot(*Form, QStringLiteral("setkompl.png"));
}
