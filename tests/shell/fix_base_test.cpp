/*
 * Checks that the window derives the copy, archive and repaired file names from the path in
 * EditBase, and that a second window starts with the path given to the first.
 */
#include "shell/fix_base_f.h"

#include "shell_test_support.h"
#include "common/widget_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(FixBase, TheDerivedNamesFollowTheFileAndTheChoiceIsKept)
{
    TestRegistry registry;
    {
        // The inner block destroys the first window before the second is made, so the path can
        // only come from what was kept.
        TFixBaseF window;
        window.EditBase->setText(QStringLiteral("/data/BRGLOBAL.FDB"));
        EXPECT_EQ(window.EditBaseCopy->text(), QStringLiteral("/data/BRGLOBAL_copy.fdb"));
        EXPECT_EQ(window.EditBaseArchive->text(), QStringLiteral("/data/BRGLOBAL_copy.fdk"));
        EXPECT_EQ(window.EditBaseFix->text(), QStringLiteral("/data/BRGLOBAL_fix.fdb"));
        EXPECT_TRUE(window.EditBaseCopy->isReadOnly());
        window.show();
        SaveScreenshot(window, QStringLiteral("fix_base.png"));
    }
    TFixBaseF again;
    EXPECT_EQ(again.EditBase->text(), QStringLiteral("/data/BRGLOBAL.FDB"));
    EXPECT_EQ(again.EditBaseFix->text(), QStringLiteral("/data/BRGLOBAL_fix.fdb"));
}
