#include "shell/inp_psw_f.h"

#include "common/widget_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(InpPsw, EnterTriesTheTextAndEscapeGivesUp)
{
    InpPswPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    SetAccessGranted(11, false);
    WhenModal([](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(modal->findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible());
        EXPECT_EQ(modal->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Введите пароль для входа"));
        TypeText(edit, QStringLiteral("wrong"));
        QTest::keyClick(edit, Qt::Key_Return);
        // A wrong text leaves the prompt open.
        EXPECT_TRUE(modal->isVisible());
        edit->clear();
        TypeText(edit, QStringLiteral("пароль"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(CheckAccessPassword(11, QStringLiteral("Введите пароль для входа"), QStringLiteral("пароль")));

    SetAccessGranted(12, false);
    WhenModal([](QWidget *modal) {
        EXPECT_FALSE(modal->findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible());
        QTest::keyClick(modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN")), Qt::Key_Escape);
    });
    EXPECT_FALSE(CheckAccessPassword(12, QString(), QStringLiteral("x")));
    SetAccessPasswordPrompt(nullptr);
}
