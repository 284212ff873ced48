/*
 * Checks the password prompt behind CheckAccessPassword. Each test registers a prompt object,
 * schedules with WhenModal what to do in the dialog, and then makes the call that opens it, since
 * that call returns only when the dialog closes. The result tells whether the right text was
 * entered, and a grant is kept per operation number, so the tests clear it where a new prompt is
 * needed.
 */
#include "shell/inp_psw_f.h"

#include "common/widget_support.h"
#include "foundation/lang/translation.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(InpPsw, EnterTriesTheTextAndEscapeGivesUp)
{
    InpPswPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    // Clears any earlier grant, so that the check has to ask.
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
        // Emptied first, so that the right text is not typed after remains of the wrong one.
        edit->clear();
        TypeText(edit, QStringLiteral("пароль"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_TRUE(CheckAccessPassword(11, QStringLiteral("Введите пароль для входа"), QStringLiteral("пароль")));

    SetAccessGranted(12, false);
    WhenModal([](QWidget *modal) {
        // Operation 12 is asked about with an empty text and Panel2 stays hidden; operation 4 in
        // the next test shows its own name there instead.
        EXPECT_FALSE(modal->findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible());
        QTest::keyClick(modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN")), Qt::Key_Escape);
    });
    EXPECT_FALSE(CheckAccessPassword(12, QString(), QStringLiteral("x")));

    // The mouse has the same two ways: OK tries the text, Cancel gives up.
    WhenModal([](QWidget *modal) {
        auto *ok = modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        auto *cancel = modal->findChild<QPushButton *>(QStringLiteral("BitBtn2"));
        ASSERT_TRUE(ok && cancel);
        EXPECT_TRUE(ok->isVisible() && cancel->isVisible());
        EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
        // The expected text is "x", so OK with "y" must leave the dialog open until Cancel closes
        // it.
        TypeText(modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN")), QStringLiteral("y"));
        ok->click();
        EXPECT_TRUE(modal->isVisible());
        cancel->click();
    });
    EXPECT_FALSE(CheckAccessPassword(12, QString(), QStringLiteral("x")));
    // The cancelled check granted nothing, so operation 12 prompts again without a reset.
    WhenModal([](QWidget *modal) {
        TypeText(modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN")), QStringLiteral("x"));
        modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    EXPECT_TRUE(CheckAccessPassword(12, QString(), QStringLiteral("x")));
    // The right text has granted operation 12; the grant is taken back so that it does not reach
    // other tests.
    SetAccessGranted(12, false);
    // The prompt is a local object, so it is unregistered before it goes out of scope.
    SetAccessPasswordPrompt(nullptr);
}

// Asked without a text of its own, the prompt of a guarded operation names
// that operation, in the user's language.
TEST(InpPsw, WithoutTheCallersTextThePromptNamesTheOperation)
{
    InpPswPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    // The language resource is loaded before the loop switches between its languages.
    LoadLanguageResource(QStringLiteral("LNG"));
    const std::pair<const char *, const char *> languages[] = {
        {"ru", "Пароль операции \"Отрицательные скидки и наценки\""},
        {"de", "Passwort des Vorgangs \"Negative Rabatte und Aufschläge\""},
    };
    for (const auto &[language, expected] : languages) {
        SetCurrentLanguage(QString::fromLatin1(language));
        SetAccessGranted(4, false);
        QString shown;
        // The language is captured with an initializer because C++17 does not let a lambda capture
        // a structured binding directly. The text is taken only while Panel2 is visible, so a
        // hidden panel leaves shown empty and the comparison fails.
        WhenModal([&shown, language = language](QWidget *modal) {
            if (modal->findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible())
                shown = modal->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            SaveScreenshot(*modal, QStringLiteral("inp_psw_%1.png").arg(QString::fromLatin1(language)));
            // Escape closes the dialog without a grant, which is why the check below returns
            // false.
            QTest::keyClick(modal->findChild<QLineEdit *>(QStringLiteral("MaskEditN")), Qt::Key_Escape);
        });
        EXPECT_FALSE(CheckAccessPassword(4, QString(), QStringLiteral("x")));
        EXPECT_EQ(shown, QString::fromUtf8(expected)) << language;
    }
    // The language is a global setting, so Russian is put back for tests that compare Russian
    // texts.
    SetCurrentLanguage(QStringLiteral("ru"));
    SetAccessPasswordPrompt(nullptr);
}
