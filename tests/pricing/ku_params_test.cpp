// The generated parameter editors of the accessory installation dialog.

#include "set_all_kompl_support.h"

#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Fixture for the parameter editors. Widgets are looked up by object names that end in the
// parameter's zero-based position: E0 is the first parameter's editor, L1 the second one's
// caption, PP0 the first one's panel. A test stores the parameters with SetParams, acts on the
// open dialog inside the callback given to Install, and afterwards reads the outcome from Items.
class KuParamEditors : public AccessoryDialogTest {
protected:
    static QStringList Entries(TSetAllKomplF &Form, const char *Name)
    {
        QStringList entries;
        auto *list = Find<QComboBox>(Form, QString::fromLatin1(Name));
        // The pointer is part of the loop condition, so a missing combo box gives an empty list.
        for (int i = 0; list && i < list->count(); ++i)
            entries << list->itemText(i);
        return entries;
    }
    // Replaces the whole text and ends the entry with Return, after which lists that depend on the
    // value can be read in their new state. Name must belong to an existing line edit.
    static void Type(TSetAllKomplF &Form, const char *Name, const QString &Text)
    {
        auto *edit = Find<QLineEdit>(Form, QString::fromLatin1(Name));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The stored parameter document of the current line: each parameter's
    // name with the child asked for.
    QStringList Stored(const char *Child)
    {
        TECXMLParser document;
        // Reads the record Items stands on, so the result is that of the line last worked on;
        // asking for "Value" gives texts such as "W=800".
        LoadFromBlob(document, *Items.FieldByName(QStringLiteral("KUParams")), 0, 0, 0);
        QStringList values;
        for (int i = 0; i < document.Root()->Count(); ++i) {
            TXMLItem *param = document.Root()->SubItems(i);
            values << param->NamedItem(QStringLiteral("Name"))->Text() + QLatin1Char('=') +
                          param->NamedItem(QString::fromLatin1(Child))->Text();
        }
        return values;
    }
};

const AccessoryParam Width = {{"Name", "W"}, {"DSC", "Ширина"}, {"ZType", "1"}, {"Values", "900"}};

TEST_F(KuParamEditors, AnEntryFollowsItsConditionOnceTheFieldIsLeft)
{
    // A list entry reads caption=value=condition, and [W] stands for the current value of
    // parameter W. "Цветной" is therefore offered at 1200 but not at 900 or 800, while "Белый" has
    // no condition and stays.
    SetParams(3, {Width,
                  {{"Name", "C"}, {"DSC", "Цвет"}, {"ZType", "2"}, {"Values", "Белый=1\nЦветной=2=[W]>1000"}}});
    QStringList at900, at1200, back;
    EXPECT_TRUE(Install(3, [&](TSetAllKomplF &Form) {
        at900 = Entries(Form, "E1");
        Type(Form, "E0", QStringLiteral("1200"));
        at1200 = Entries(Form, "E1");
        QTest::keyClick(Find<QComboBox>(Form, QStringLiteral("E1")), Qt::Key_Down); // "Цветной", value 2
        // Takes away the entry just chosen. The selection has to fall back to "Белый", which is
        // why C is stored as 1 and not 2.
        Type(Form, "E0", QStringLiteral("800"));
        back = Entries(Form, "E1");
        ClickOk(Form);
    }));
    EXPECT_EQ(at900, QStringList({"Белый"}));
    EXPECT_EQ(at1200, QStringList({"Белый", "Цветной"}));
    EXPECT_EQ(back, QStringList({"Белый"}));
    EXPECT_EQ(Stored("Value"), QStringList({"W=800", "C=1"}));
}

TEST_F(KuParamEditors, TheParameterTextSkipsZerosAndJoinsValuesAndCaptions)
{
    // Each parameter tests one way into the text: N is zero and marked SkipZerro, so it is left
    // out; C with ZResult 1 gives the caption of its entry, not the value 1; D with ZResult 2
    // gives caption=value; T has no ZResult and adds nothing. The parts are joined with " x " in
    // parameter order.
    SetParams(3, {{{"Name", "N"}, {"DSC", "Штук"}, {"ZType", "1"}, {"Values", "0"}, {"SkipZerro", "1"},
                   {"ZResult", "1"}},
                  {{"Name", "C"}, {"DSC", "Цвет"}, {"ZType", "2"}, {"Values", "Белый=1\nКоричневый=2"},
                   {"ZResult", "1"}},
                  {{"Name", "D"}, {"DSC", "Глубина"}, {"ZType", "3"}, {"Values", "20"}, {"ZResult", "2"}},
                  {{"Name", "T"}, {"DSC", "Текст"}, {"ZType", "4"}, {"Values", "—"}}});
    EXPECT_TRUE(Install(3, [](TSetAllKomplF &Form) { ClickOk(Form); }));
    EXPECT_EQ(Items.FieldByName(QStringLiteral("UPRMS"))->AsString(), QStringLiteral("Белый x Глубина=20"));
    EXPECT_TRUE(Install(
        3,
        [](TSetAllKomplF &Form) {
            // N is no longer zero, so it now leads the text.
            Type(Form, "E0", QStringLiteral("3"));
            ClickOk(Form);
        },
        false));
    EXPECT_EQ(Items.FieldByName(QStringLiteral("UPRMS"))->AsString(), QStringLiteral("3 x Белый x Глубина=20"));
}

TEST_F(KuParamEditors, AParameterWithoutCaptionIsHiddenButSaved)
{
    SetParams(3, {{{"Name", "H"}, {"ZType", "1"}, {"Values", "7"}}});
    bool groupShown = true;
    bool panelShown = true;
    // The only parameter has no caption, so the group around the editors must be hidden along with
    // the parameter's own panel.
    EXPECT_TRUE(Install(3, [&](TSetAllKomplF &Form) {
        groupShown = Find<QGroupBox>(Form, QStringLiteral("ExpanderParams"))->isVisible();
        panelShown = Find<QWidget>(Form, QStringLiteral("PP0"))->isVisible();
        ClickOk(Form);
    }));
    EXPECT_FALSE(groupShown);
    EXPECT_FALSE(panelShown);
    EXPECT_EQ(Stored("Value"), QStringList({"H=7"}));

    // One captioned parameter is enough to show the group. The hidden one still takes position 0,
    // so the visible caption is L1.
    SetParams(3, {{{"Name", "H"}, {"ZType", "1"}, {"Values", "7"}}, Width});
    QString caption;
    Install(3, [&](TSetAllKomplF &Form) {
        groupShown = Find<QGroupBox>(Form, QStringLiteral("ExpanderParams"))->isVisible();
        caption = Find<QLabel>(Form, QStringLiteral("L1"))->text();
    });
    EXPECT_TRUE(groupShown);
    EXPECT_EQ(caption, QStringLiteral("Ширина"));
}

TEST_F(KuParamEditors, BareNumbersAreCaptionsAndValuesAndASavedOneIsChosenAgain)
{
    // An entry without "=" serves as caption and value alike, the blank line is dropped, and "3,5"
    // counts as a number with its decimal comma.
    SetParams(3, {{{"Name", "N"}, {"DSC", "Створок"}, {"ZType", "2"}, {"Values", "1\n\n2\n3,5"}}});
    QStringList entries;
    EXPECT_TRUE(Install(3, [&](TSetAllKomplF &Form) {
        entries = Entries(Form, "E0");
        QTest::keyClick(Find<QComboBox>(Form, QStringLiteral("E0")), Qt::Key_Down);
        ClickOk(Form);
    }));
    EXPECT_EQ(entries, QStringList({"1", "2", "3,5"}));
    EXPECT_EQ(Stored("Value"), QStringList({"N=2"}));
    QString chosen;
    // Here the dialog has to start from the stored value: it shows "2", not the first entry.
    Install(
        3, [&](TSetAllKomplF &Form) { chosen = Find<QComboBox>(Form, QStringLiteral("E0"))->currentText(); }, false);
    EXPECT_EQ(chosen, QStringLiteral("2"));

    // The entry stored is no longer offered: the first one shows.
    SetParams(3, {{{"Name", "N"}, {"DSC", "Створок"}, {"ZType", "2"}, {"Values", "1\n3,5"}}});
    Install(
        3, [&](TSetAllKomplF &Form) { chosen = Find<QComboBox>(Form, QStringLiteral("E0"))->currentText(); }, false);
    EXPECT_EQ(chosen, QStringLiteral("1"));
}

// Conversion happens before the dialog appears, so a bad value must leave nothing behind: the
// callback never runs, no record is added and Items is back in Browse. The cases cover a plain
// number and the value part of a list entry.
TEST_F(KuParamEditors, ValuesThatDoNotConvertKeepTheDialogClosed)
{
    const struct {
        Param Bad;
        const char *Message;
    } cases[] = {
        {{{"Name", "W"}, {"DSC", "Ширина"}, {"ZType", "1"}, {"Values", "девятьсот"}},
         "Ошибка конвертации значения поля: \r\r'девятьсот' не является целым числом"},
        {{{"Name", "C"}, {"DSC", "Цвет"}, {"ZType", "2"}, {"Values", "Белый=1\nЦветной=два"}},
         "Ошибка конвертации значения поля списка: Цветной=два\r\r'два' не является числом"},
    };
    for (const auto &c : cases) {
        SetParams(3, {c.Bad});
        bool opened = false;
        try {
            Install(3, [&](TSetAllKomplF &) { opened = true; });
            // Reached only if Install returns normally, so a missing exception fails the test too.
            ADD_FAILURE() << c.Message;
        } catch (const EConvertError &e) {
            EXPECT_EQ(TranslateText(e.Message()), QString::fromUtf8(c.Message));
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(Items.RecordCount(), 0);
        EXPECT_EQ(Items.State(), DataSetState::Browse);
    }
}

TEST_F(KuParamEditors, AParameterBlobThatDoesNotReadNamesTheAccessory)
{
    // The explicit length of 18 counts the 17 characters and the terminating zero byte.
    SetAccessory(3, {{"KUParams", QByteArray("\x78\x9c not a document", 18)}});
    try {
        Install(3, [](TSetAllKomplF &) { ADD_FAILURE() << "opened"; });
        ADD_FAILURE() << "no refusal";
    } catch (const EConvertError &e) {
        // The accessory's caption in the message tells the user which record holds the unreadable
        // parameters.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Москитная сетка\""))) << e.Message().toStdString();
    }
    EXPECT_EQ(Items.State(), DataSetState::Browse);
}

TEST_F(KuParamEditors, ANumberFieldLeftHoldingTextRaisesTheConversionError)
{
    SetParams(3, {Width});
    EXPECT_FALSE(Install(3, [](TSetAllKomplF &Form) {
        auto *width = Find<QLineEdit>(Form, QStringLiteral("E0"));
        width->setFocus();
        width->selectAll();
        // QTest::keyClicks sends characters as Latin-1, which would lose this Cyrillic word, so it
        // is inserted directly.
        width->insert(QStringLiteral("широко"));
        QTest::keyClick(width, Qt::Key_Return);
        ClickOk(Form);
    }));
    EXPECT_TRUE(StillOpen);
    // Return reports the error once and OK reports it again, keeping the dialog open. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown[0], QStringLiteral("'широко' не является числом"));
    EXPECT_EQ(Shown[1], Shown[0]);
    EXPECT_EQ(Items.RecordCount(), 0);
}

} // namespace
