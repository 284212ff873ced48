/*
 * Sends keys and clicks to the session window and checks the menu, the closing question and the
 * help prompt that follow. The fixture shows a new window with one offered command for each test
 * and waits until it is active, since popups and key handling depend on the active window. Message
 * boxes are answered and recorded by a MessageLog, which has to exist before the key that raises
 * the question.
 */
#include "shell/session_stand_in_f.h"

#include "shell_test_support.h"

#include "shell/help.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is the action's parent and deletes it, so the fixture needs no clean-up of
        // its own.
        command = new QAction(QStringLiteral("Валюта"), &window);
        window.OfferCommands({command});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The menu that shows now, closed again.
    QMenu *ShownMenu()
    {
        // Pending events are handled first, so that a menu opened by the last key has a chance to
        // show.
        QApplication::processEvents();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
            menu->close();
        // Null means that no menu was open. The pointer is meant for comparison, as the menu is
        // closed by now.
        return menu;
    }

    TSessionStandInF window;
    QAction *command = nullptr;
};

} // namespace

// F10, and Alt pressed and released alone, open the menu; Alt as part of a
// chord does not.
TEST_F(SessionWindowTest, F10AndAltOpenTheMenu)
{
    QMenu *service = window.findChild<QMenu *>(QStringLiteral("ServiceMenu"));
    ASSERT_NE(service, nullptr);
    // Keys go to a button and not to the window, because in use a child control has the focus and
    // the window must still react.
    QTest::keyClick(window.ExitButton, Qt::Key_F10);
    EXPECT_EQ(ShownMenu(), service);
    QTest::keyPress(window.ExitButton, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window.ExitButton, Qt::Key_Alt);
    EXPECT_EQ(ShownMenu(), service);
    QTest::keyPress(window.ExitButton, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(window.ExitButton, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(window.ExitButton, Qt::Key_Alt);
    EXPECT_EQ(ShownMenu(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

// Esc asks before it ends the session; Exit ends it at once.
TEST_F(SessionWindowTest, EscapeAsksBeforeTheSessionEnds)
{
    // The refusal comes first because the window has to stay open for the second Escape.
    for (const auto &[answer, open] : {std::pair{mrNo, true}, std::pair{mrYes, false}}) {
        MessageLog messages(answer);
        QTest::keyClick(window.ExitButton, Qt::Key_Escape);
        EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("{Завершить работу с программой?}")});
        EXPECT_EQ(window.isVisible(), open);
    }
    window.show();
    MessageLog messages;
    window.ExitButton->click();
    EXPECT_TRUE(messages.Texts.isEmpty());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// F1 asks for the help's contents.
TEST_F(SessionWindowTest, F1ShowsHelp)
{
    // An empty folder holds no help file, so F1 has to offer the download, which is declined.
    QTemporaryDir helpFolder;
    const QString before = Help().Folder();
    Help().SetFolder(helpFolder.path());
    Help().RemoteHelpSize = -1;
    MessageLog messages(mrCancel);
    QTest::keyClick(window.ExitButton, Qt::Key_F1);
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Загрузить файл \"brelmox.tgz\" с сайта программы?")});
    // Help() is shared by the process, so its size and folder are put back.
    Help().RemoteHelpSize = 0;
    Help().SetFolder(before);
}
