/*
 * Checks a dialog that lets the user pick a pane line and cutting options, both through the
 * blocking call ShowPaneExpD2 and on a Tchpanef form built directly. Values entered in the
 * controls come back in a PaneCutChoice, and some of them are stored under RegistryKey, where the
 * next form finds them. The fixture therefore redirects the settings first, and the tests write or
 * read that storage through Store and Stored.
 */
#include "foundation/utils/registry.h"
#include "reports/ui/chpane_f.h"
#include "../common/widget_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ChPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings::setPath affects only settings objects created afterwards, so both scopes are
        // redirected before the test body runs. The fixture and its folder are new for each test,
        // which keeps one test's stored values out of the next.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.filePath(QStringLiteral("machine")));
    }
    static QString Stored(const char *name)
    {
        return LoadStringFromRegistry(RegistryCurrentUser, Tchpanef::RegistryKey, QString::fromLatin1(name));
    }
    static void Store(const char *name, const char *value)
    {
        SaveStringToRegistry(RegistryCurrentUser, Tchpanef::RegistryKey, QString::fromLatin1(name), QString::fromUtf8(value));
    }

    QTemporaryDir folder;
    const QStringList lines{QStringLiteral("4M1"), QStringLiteral("6M1"), QStringLiteral("Триплекс 8")};
};

TEST_F(ChPaneTest, CancelReturnsFalseYetFillsTheChoiceAndRemembersIt)
{
    // The handler has to be registered before ShowPaneExpD2, since that call returns only once the
    // dialog is closed.
    WhenModal([](QWidget *modal) {
        modal->findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->setValue(12);
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        modal->findChild<QSpinBox *>(QStringLiteral("SpinEdit2"))->setValue(3);
        modal->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    });
    PaneCutChoice choice;
    EXPECT_FALSE(ShowPaneExpD2(lines, true, true, true, choice));
    EXPECT_EQ(choice.MaxC, 12);
    EXPECT_EQ(choice.FC, 3);
    EXPECT_EQ(choice.FN, 1);
    EXPECT_EQ(choice.s, QStringLiteral("4M1")); // the first line is selected at the start
    EXPECT_TRUE(choice.DG);
    EXPECT_EQ(Stored("Cells"), QStringLiteral("12"));
    EXPECT_EQ(Stored("UngroupPos"), QStringLiteral("1"));

    // The next dialog starts from them; the trolley numbers start at 1 again.
    WhenModal([](QWidget *modal) {
        modal->findChild<QListWidget *>(QStringLiteral("ListBox1"))->setCurrentRow(2);
        modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    EXPECT_TRUE(ShowPaneExpD2(lines, true, true, true, choice));
    EXPECT_EQ(choice.MaxC, 12);
    // The 3 left by the cancelled dialog is not carried over, although the same choice object is
    // passed again, while MaxC keeps its 12.
    EXPECT_EQ(choice.FC, 1);
    EXPECT_TRUE(choice.DG);
    EXPECT_EQ(choice.s, QStringLiteral("Триплекс 8"));
}

TEST_F(ChPaneTest, WithoutFlagsOnlyTheTitleListAndButtonsShow)
{
    Tchpanef form;
    form.Prepare(lines, false, false, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Раскрой"));
    EXPECT_EQ(form.size(), QSize(305, 326));
    for (QWidget *shown : {static_cast<QWidget *>(form.LabelTitle), static_cast<QWidget *>(form.ListBox1),
                           static_cast<QWidget *>(form.BitBtn1), static_cast<QWidget *>(form.BitBtn2)})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    for (QWidget *hidden : {form.Panel4, form.Panel5, form.Panel6, form.Panel7, form.Panel8})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    form.Prepare(lines, true, false, true);
    // The form is already on screen, so this second Prepare has to switch the panels of a visible
    // window. With only the second flag false, Panel6 alone stays hidden.
    EXPECT_TRUE(form.Panel4->isVisible() && form.Panel5->isVisible() && form.Panel7->isVisible() && form.Panel8->isVisible());
    EXPECT_FALSE(form.Panel6->isVisible());
}

TEST_F(ChPaneTest, StoredValuesThatAreNoNumbersKeepTheDefaults)
{
    // Text that is no number gives 0 or unchecked, a negative number is kept, and a nonzero number
    // such as 2 counts as checked. The form is built after Store because its constructor does the
    // reading.
    const struct {
        const char *cells, *ungroup;
        int expectedCells;
        bool expectedChecked;
    } cases[] = {{"abc", "x", 0, false}, {"-7", "2", -7, true}, {"", "0", 0, false}};
    for (const auto &c : cases) {
        Store("Cells", c.cells);
        Store("UngroupPos", c.ungroup);
        const Tchpanef form;
        EXPECT_EQ(form.SpinEdit1->value(), c.expectedCells) << c.cells;
        EXPECT_EQ(form.CheckBox1->isChecked(), c.expectedChecked) << c.ungroup;
    }
}

TEST_F(ChPaneTest, Screenshots)
{
    Tchpanef form;
    form.Prepare(lines, true, true, true);
    form.show();
    SaveScreenshot(form, QStringLiteral("chpanef.png"));
}

} // namespace
