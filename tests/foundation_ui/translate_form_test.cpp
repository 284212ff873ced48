/*
 * Translates a sample dialog whose texts carry dictionary keys in braces, and checks what each
 * kind of object then shows. TranslateForm replaces the keys by the current language and keeps the
 * untranslated texts of certain named objects in FormTextsStore, under the form's object name. A
 * language change therefore takes three steps in order: set the language, call RestoreFormTexts to
 * bring the keys back, call TranslateForm again. The current language and the store are shared by
 * the tests, so the fixture resets both.
 */
#include "foundation/ui/translate_form.h"

#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// A small form with one object of each kind the translation touches; the
// texts are keys of the program's own dictionary.
class TestF : public QDialog {
public:
    TestF()
    {
        setObjectName(QStringLiteral("TestF"));
        setWindowTitle(QStringLiteral("{Валюта}"));
        auto *layout = new QVBoxLayout(this);

        Label1 = add<QLabel>(layout, "Label1");
        // Only the part in braces is a key; the colon stays, so English gives File: here.
        Label1->setText(QStringLiteral("{Файл}:"));
        Label1->setToolTip(QStringLiteral("{Закрыть}"));
        // Left without an object name: it is translated, but its original text is not kept.
        Unnamed = new QLabel(QStringLiteral("{Применить}"), this);
        layout->addWidget(Unnamed);

        // No tool tip is set, so QAction derives it from the text and it changes with the
        // translation.
        ConnectA = new QAction(QStringLiteral("{Подключение к серверу}"), this);
        ConnectA->setObjectName(QStringLiteral("ConnectA"));
        HintA = new QAction(QStringLiteral("{Файл}"), this);
        HintA->setObjectName(QStringLiteral("HintA"));
        HintA->setToolTip(QStringLiteral("{Закрыть}"));

        ButtonApply = add<QPushButton>(layout, "ButtonApply");
        ButtonApply->setText(QStringLiteral("{Применить}"));
        ToolConnect = add<QToolButton>(layout, "ToolConnect");
        // The tool button takes its text from the default action, so it follows the action's
        // translation.
        ToolConnect->setDefaultAction(ConnectA);
        CheckBox1 = add<QCheckBox>(layout, "CheckBox1");
        CheckBox1->setText(QStringLiteral("{Закрыть}"));
        RadioButton1 = add<QRadioButton>(layout, "RadioButton1");
        RadioButton1->setText(QStringLiteral("{Файл}"));
        GroupBox1 = add<QGroupBox>(layout, "GroupBox1");
        GroupBox1->setTitle(QStringLiteral("{Валюта}"));

        ComboBox1 = add<QComboBox>(layout, "ComboBox1");
        // USD has no braces and must come through unchanged.
        ComboBox1->addItems({QStringLiteral("{Файл}"), QStringLiteral("USD"), QStringLiteral("{Закрыть}")});
        PageControl = add<QTabWidget>(layout, "PageControl");
        PageControl->addTab(new QWidget, QStringLiteral("{Валюта}"));
        PageControl->addTab(new QWidget, QStringLiteral("{Введите пароль}"));

        // Two columns and no rows, as only the header labels matter.
        Model = new QStandardItemModel(0, 2, this);
        Model->setHorizontalHeaderLabels({QStringLiteral("{Файл}"), QStringLiteral("ID")});
        Grid = add<QTableView>(layout, "Grid");
        Grid->setModel(Model);
        Tree = add<QTreeWidget>(layout, "Tree");
        Tree->setHeaderLabels({QStringLiteral("{Валюта}")});

        Menu = new QMenu(QStringLiteral("{Файл}"), this);
        Menu->addAction(QStringLiteral("{Закрыть}"));
    }

    // Creates a child of the form under the given object name, the name by which a kept text is
    // later looked up.
    template <typename T>
    T *add(QVBoxLayout *layout, const char *name)
    {
        auto *widget = new T(this);
        widget->setObjectName(QString::fromLatin1(name));
        layout->addWidget(widget);
        return widget;
    }

    // Plain pointers, since the form owns these objects through Qt's parent chain.
    QLabel *Label1, *Unnamed;
    QAction *ConnectA, *HintA;
    QPushButton *ButtonApply;
    QToolButton *ToolConnect;
    QCheckBox *CheckBox1;
    QRadioButton *RadioButton1;
    QGroupBox *GroupBox1;
    QComboBox *ComboBox1;
    QTabWidget *PageControl;
    QStandardItemModel *Model;
    QTableView *Grid;
    QTreeWidget *Tree;
    QMenu *Menu;
};

class TranslateFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadLanguageResource(QStringLiteral("LNG"));
        // Forms of the TestF class share one object name, so texts kept by an earlier test would
        // otherwise be found again.
        FormTextsStore().Root()->Clear();
    }
    // The Russian test sets no language itself and counts on this one.
    void TearDown() override { SetCurrentLanguage(QStringLiteral("ru")); }
};

using Text = std::function<QString(const TestF &)>;

TEST_F(TranslateFormTest, TranslatesEveryKindOfText)
{
    SetCurrentLanguage(QStringLiteral("en"));
    TestF form;
    TranslateForm(&form);
    // Each row pairs a reader with the expected text; what labels the row in a failure message.
    const struct {
        const char *what;
        Text text;
        const char *expected;
    } cases[] = {
        {"caption", [](const TestF &f) { return f.windowTitle(); }, "Currency"},
        {"label", [](const TestF &f) { return f.Label1->text(); }, "File:"},
        {"hint", [](const TestF &f) { return f.Label1->toolTip(); }, "Close"},
        {"unnamed label", [](const TestF &f) { return f.Unnamed->text(); }, "Apply"},
        {"action", [](const TestF &f) { return f.ConnectA->text(); }, "Connection to server"},
        {"action hint", [](const TestF &f) { return f.HintA->toolTip(); }, "Close"},
        {"action tool tip follows text", [](const TestF &f) { return f.ConnectA->toolTip(); },
         "Connection to server"},
        {"button", [](const TestF &f) { return f.ButtonApply->text(); }, "Apply"},
        {"tool button shows its action", [](const TestF &f) { return f.ToolConnect->text(); },
         "Connection to server"},
        {"check box", [](const TestF &f) { return f.CheckBox1->text(); }, "Close"},
        {"radio button", [](const TestF &f) { return f.RadioButton1->text(); }, "File"},
        {"group box", [](const TestF &f) { return f.GroupBox1->title(); }, "Currency"},
        {"combo items", [](const TestF &f) {
             // Joining the items lets one comparison cover all of them and their order.
             return QStringList{f.ComboBox1->itemText(0), f.ComboBox1->itemText(1), f.ComboBox1->itemText(2)}.join('|');
         }, "File|USD|Close"},
        {"tabs", [](const TestF &f) { return QStringList{f.PageControl->tabText(0), f.PageControl->tabText(1)}.join('|'); },
         "Currency|Enter password"},
        {"table header", [](const TestF &f) {
             return QStringList{f.Model->headerData(0, Qt::Horizontal).toString(),
                                f.Model->headerData(1, Qt::Horizontal).toString()}
                 .join('|');
         }, "File|ID"},
        {"tree header", [](const TestF &f) { return f.Tree->headerItem()->text(0); }, "Currency"},
        {"menu title", [](const TestF &f) { return f.Menu->title(); }, "File"},
        {"menu item", [](const TestF &f) { return f.Menu->actions().value(0)->text(); }, "Close"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.text(form), QString::fromUtf8(c.expected)) << c.what;
}

TEST_F(TranslateFormTest, KeepsTheUntranslatedTextsOfNamedObjects)
{
    SetCurrentLanguage(QStringLiteral("de"));
    TestF form;
    TranslateForm(&form);
    // Kept texts are the originals with their braces, although the form itself is in German by
    // now.
    TXMLItem *kept = FormTextsStore().Root()->NamedItem(QStringLiteral("TestF"));
    EXPECT_EQ(kept->NamedItem(QStringLiteral("Caption"))->Text(), QStringLiteral("{Валюта}"));
    TXMLItem *labels = kept->NamedItem(QStringLiteral("LabelText"));
    // The form has two labels, but the unnamed one has nothing to be filed under, so only Label1
    // is counted.
    ASSERT_EQ(labels->Count(), 1);
    EXPECT_EQ(labels->NamedItem(QStringLiteral("Label1"))->Text(), QStringLiteral("{Файл}:"));
    TXMLItem *actions = kept->NamedItem(QStringLiteral("ActionText"));
    EXPECT_EQ(actions->NamedItem(QStringLiteral("ConnectA"))->Text(),
              QStringLiteral("{Подключение к серверу}"));
    EXPECT_EQ(actions->NamedItem(QStringLiteral("HintA"))->Text(), QStringLiteral("{Файл}"));
}

TEST_F(TranslateFormTest, LanguageChangeRestoresThenTranslatesAgain)
{
    SetCurrentLanguage(QStringLiteral("de"));
    TestF form;
    TranslateForm(&form);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Datei:"));

    SetCurrentLanguage(QStringLiteral("pl"));
    // By now the label reads Datei: and holds no key, so a new translation would find nothing to
    // replace. Restoring puts {Файл}: back first, and the next pass turns it into Plik:.
    RestoreFormTexts(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("{Валюта}"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("{Файл}:"));
    EXPECT_EQ(form.ConnectA->text(), QStringLiteral("{Подключение к серверу}"));
    TranslateForm(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Waluta"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Plik:"));
    EXPECT_EQ(form.ConnectA->text(), QStringLiteral("Połączenie z serwerem"));
    // Texts that were not kept stay in the language the form was first shown in.
    EXPECT_EQ(form.ButtonApply->text(), QStringLiteral("Anwenden"));
}

TEST_F(TranslateFormTest, RestoreWithoutKeptTextsLeavesTheFormAlone)
{
    TestF form;
    // Renamed so that the store has no entry for it; restoring must neither change the form nor
    // create one.
    form.setObjectName(QStringLiteral("NeverTranslated"));
    RestoreFormTexts(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("{Валюта}"));
    EXPECT_EQ(FormTextsStore().Root()->IndexOfName(QStringLiteral("NeverTranslated")), -1);
}

TEST_F(TranslateFormTest, RussianLeavesKeysWithoutBraces)
{
    TestF form;
    TranslateForm(&form);
    // The keys are Russian words themselves, so in Russian only the braces disappear.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Валюта"));
    EXPECT_EQ(form.ComboBox1->itemText(0), QStringLiteral("Файл"));
}

} // namespace
