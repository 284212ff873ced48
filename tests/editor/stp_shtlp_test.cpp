// The shtulp dialog as the level pipeline's prompt.

#include "editor/stp_shtlp.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the named button of the open dialog, once it is shown.
void PressWhenShown(const char *Button, bool *LeftEnabled = nullptr, bool *RightEnabled = nullptr)
{
    // Ask does not return until the dialog is closed, so the press is queued before it and runs
    // from the event loop that Ask enters. The capture is by value because the lambda runs after
    // this helper has returned; the flags themselves must live until Ask is back.
    QTimer::singleShot(0, [=] {
        ASSERT_NE(StpShtlp, nullptr);
        if (LeftEnabled)
            *LeftEnabled = StpShtlp->BitBtn1->isEnabled();
        if (RightEnabled)
            *RightEnabled = StpShtlp->BitBtn2->isEnabled();
        StpShtlp->findChild<QPushButton *>(QString::fromLatin1(Button))->click();
    });
}

} // namespace

TEST(StpShtlp, ButtonsGiveTheirResultsAndFollowTheOfferedAnswers)
{
    StpShtlpPrompt prompt;
    // Both flags start opposite to the expected values, so a press that never ran could not pass.
    bool left = false;
    bool right = true;
    PressWhenShown("BitBtn1", &left, &right);
    EXPECT_EQ(prompt.Ask(true, false), ShtulpPrompt::LeftResult);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
    // The global points to the dialog just while it is open, which the queued lambdas rely on.
    EXPECT_EQ(StpShtlp, nullptr);

    PressWhenShown("BitBtn2");
    EXPECT_EQ(prompt.Ask(true, true), ShtulpPrompt::RightResult);
    PressWhenShown("BitBtn3");
    EXPECT_EQ(prompt.Ask(true, true), ShtulpPrompt::ImpostResult);
}

TEST(StpShtlp, ClosingTheDialogAnswersImpost)
{
    StpShtlpPrompt prompt;
    QTimer::singleShot(0, [] { StpShtlp->reject(); });
    EXPECT_EQ(prompt.Ask(true, true), ShtulpPrompt::ImpostResult);
}

TEST(StpShtlp, CaptionAndNamesAreTheGivenOnes)
{
    TStpShtlp dialog;
    // Translated when created: the Russian source texts without their braces.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Установка штульпа"));
    EXPECT_EQ(dialog.BitBtn1->objectName(), QStringLiteral("BitBtn1"));
    EXPECT_EQ(dialog.BitBtn1->text(), QStringLiteral("Левый"));
    EXPECT_EQ(dialog.BitBtn3->text(), QStringLiteral("Импост"));
}

TEST(StpShtlp, AnswerStaysAsTheGlobalChoice)
{
    StpShtlpPrompt prompt;
    const struct {
        const char *Button;
        // The last row closes the dialog right after BitBtn1 has left 0, so its 2 must come from
        // the closing itself and not from an earlier answer.
        int Choice;
    } cases[] = {{"BitBtn1", 0}, {"BitBtn2", 1}, {"BitBtn3", 2}, {"BitBtn1", 0}, {nullptr, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Button ? c.Button : "closed");
        if (c.Button)
            PressWhenShown(c.Button);
        else
            QTimer::singleShot(0, [] { StpShtlp->reject(); });
        prompt.Ask(true, true);
        EXPECT_EQ(StpShtlpChoice, c.Choice);
    }
}

TEST(StpShtlp, F1ShowsItsHelpTopic)
{
    StpShtlpPrompt prompt;
    QList<int> topics;
    prompt.HelpHook = [&](int Topic) { topics.append(Topic); };
    // F1 must leave the dialog open: the click after it still needs StpShtlp and is what lets Ask
    // return.
    QTimer::singleShot(0, [] {
        QTest::keyClick(StpShtlp, Qt::Key_F1);
        StpShtlp->BitBtn3->click();
    });
    prompt.Ask(true, true);
    EXPECT_EQ(topics, QList<int>{3020000});
}
