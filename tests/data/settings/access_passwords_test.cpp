#include "data/settings/access_passwords.h"

#include "foundation/utils/password_scrambling.h"
#include "platform/errors.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Types the texts of its script in order at each question; a question whose
// texts run out is cancelled.
class ScriptedPrompt : public AccessPasswordPrompt {
public:
    bool Ask(int Index, const QString &Caption, const std::function<bool(const QString &)> &Accept) override
    {
        Questions << Index;
        Captions << Caption;
        const QStringList typed = Script.isEmpty() ? QStringList() : Script.takeFirst();
        for (const QString &text : typed) {
            if (Accept(text))
                return true;
        }
        return false;
    }

    QList<QStringList> Script;
    QList<int> Questions;
    QStringList Captions;
};

class AccessPasswordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < AccessPasswordCount; ++i) {
            SetAccessGranted(i, false);
            SetStoredAccessPassword(i, QString());
        }
        SetAccessPasswordPrompt(&prompt);
    }
    void TearDown() override { SetAccessPasswordPrompt(nullptr); }

    // Grants an operation through a prompt answered with its password.
    void Grant(int index, const QString &password = QString())
    {
        prompt.Script << QStringList{password};
        ASSERT_TRUE(CheckAccessPassword(index, QString(), QString()));
    }

    ScriptedPrompt prompt;
};

TEST_F(AccessPasswordsTest, AGrantHoldsUntilAnotherPromptWithdrawsOperationsUpToTen)
{
    SetStoredAccessPassword(4, ScrambleStoredPassword(QStringLiteral("наценка")));
    prompt.Script << QStringList{QStringLiteral("wrong"), QStringLiteral("наценка")};
    EXPECT_TRUE(CheckAccessPassword(4, QStringLiteral("caption"), QString()));
    EXPECT_EQ(prompt.Captions, QStringList{QStringLiteral("caption")});
    // Granted: no further question.
    EXPECT_TRUE(CheckAccessPassword(4, QString(), QString()));
    Grant(12);
    // Asking 2 (even a cancelled question) withdraws 4, not 12.
    EXPECT_FALSE(CheckAccessPassword(2, QString(), QString()));
    EXPECT_FALSE(AccessGranted(4));
    EXPECT_TRUE(AccessGranted(12));
    EXPECT_TRUE(CheckAccessPassword(12, QString(), QString()));
    EXPECT_EQ(prompt.Questions, (QList<int>{4, 12, 2}));
    // A caller may withdraw a grant to make the next check ask.
    SetAccessGranted(12, false);
    EXPECT_FALSE(CheckAccessPassword(12, QString(), QString()));
}

TEST_F(AccessPasswordsTest, TheCallersPasswordWinsAndAnEmptyOneFallsBackToTheStoredOne)
{
    SetStoredAccessPassword(10, ScrambleStoredPassword(QStringLiteral("stored")));
    prompt.Script << QStringList{QStringLiteral("stored")} << QStringList{QStringLiteral("stored"), QStringLiteral("own")};
    EXPECT_FALSE(CheckAccessPassword(10, QString(), QStringLiteral("own")));
    EXPECT_TRUE(CheckAccessPassword(10, QString(), QStringLiteral("own")));
    SetAccessGranted(10, false);
    prompt.Script << QStringList{QStringLiteral("own"), QStringLiteral("stored")};
    EXPECT_TRUE(CheckAccessPassword(10, QString(), QString()));
}

TEST_F(AccessPasswordsTest, EnterMeetsOnlyAnEmptyStoredPassword)
{
    // Slot 13 has no stored password: Enter on an empty edit opens it, after one question.
    prompt.Script << QStringList{QString()};
    EXPECT_TRUE(CheckAccessPassword(13, QString(), QString()));
    EXPECT_EQ(prompt.Questions.size(), 1);
    SetStoredAccessPassword(1, ScrambleStoredPassword(QStringLiteral("x")));
    prompt.Script << QStringList{QString()};
    EXPECT_FALSE(CheckAccessPassword(1, QString(), QString()));
    // A stored text that does not unscramble is no empty password: only the
    // caller's password opens the operation.
    SetStoredAccessPassword(6, QStringLiteral("*ZZ"));
    prompt.Script << QStringList{QString()} << QStringList{QStringLiteral("p")};
    EXPECT_FALSE(CheckAccessPassword(6, QString(), QString()));
    EXPECT_TRUE(CheckAccessPassword(6, QString(), QStringLiteral("p")));
}

TEST_F(AccessPasswordsTest, BadIndexRaisesBeforeAnyPromptAndNoPromptRefuses)
{
    for (int index : {-1, AccessPasswordCount})
        EXPECT_THROW(CheckAccessPassword(index, QString(), QString()), ERangeError);
    EXPECT_TRUE(prompt.Questions.isEmpty());
    SetAccessPasswordPrompt(nullptr);
    EXPECT_FALSE(CheckAccessPassword(0, QString(), QString()));
}

} // namespace
