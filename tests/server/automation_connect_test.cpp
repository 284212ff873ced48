// The automation's log-in on the login window over the data folder of a
// first session, whose user is known: the server, the user and the
// connect, then the session's modules.

#include "data_test_support.h"
#include "shell_test_support.h"

#include "foundation/process_flags.h"
#include "server/brelmox_srv_f.h"
#include "shell/login_f.h"
#include "shell/server_field.h"
#include "shell/work_session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutomationConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.SessionStarted();
        directory.Folder = lists.path() + QLatin1Char('/');
        window = std::make_unique<TLoginF>();
        window->SetServerDirectory(&directory);
        window->WorkSessionStarter = [this] { ++sessionStarts; };
        LoginF = window.get();
        for (const SessionSlot slot : Modules) {
            SessionFactory factory;
            factory.Create = [this, slot] { created << slot; };
            Session().SetFactory(slot, factory);
        }
    }
    void TearDown() override
    {
        Session().TearDown();
        for (const SessionSlot slot : Modules)
            Session().SetFactory(slot, SessionFactory());
        LoginF = nullptr;
        window.reset();
        Flags().SessionByAutomation = false;
        Flags().SessionStarted = false;
        FreeBRSRV();
    }

    AutomationStatus LogIn(const QString &Password)
    {
        EXPECT_TRUE(Object.SetServerName(ServerField::LocalFolderText(folder.Path())).Succeeded());
        EXPECT_TRUE(Object.SetLoginData(TestUser, Password).Succeeded());
        return Object.ConnectToBase();
    }

    // The modules a connect makes, in their order; the windows are the
    // interactive session's.
    const QList<SessionSlot> Modules{SessionSlot::DMr, SessionSlot::SQLsF, SessionSlot::DM, SessionSlot::ReportsF};
    DataTestFolder folder;
    QTemporaryDir lists;
    TestRegistry registry;
    TestServerDirectory directory;
    std::unique_ptr<TLoginF> window;
    int sessionStarts = 0;
    QList<SessionSlot> created;
    TBrelmoxSRV Object;
};

} // namespace

TEST_F(AutomationConnect, ARefusedLoginFailsWithItsMessageAndShowsNoBox)
{
    MessageLog messages;
    const AutomationStatus status = LogIn(QStringLiteral("wrong"));
    EXPECT_FALSE(status.Succeeded());
    EXPECT_FALSE(status.Message.isEmpty());
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(created.isEmpty());
    bool started = true;
    ASSERT_TRUE(Object.Started(started).Succeeded());
    EXPECT_FALSE(started);
}

TEST_F(AutomationConnect, ALoginMakesTheSessionsModulesInTheirOrderAndTheSessionStarted)
{
    bool started = true;
    ASSERT_TRUE(Object.Started(started).Succeeded());
    EXPECT_FALSE(started);
    MessageLog messages;
    const AutomationStatus status = LogIn(TestPassword);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    EXPECT_TRUE(messages.Texts.isEmpty()) << messages.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->UUser->currentText(), TestUser);
    EXPECT_TRUE(Flags().SessionByAutomation);
    EXPECT_EQ(created, Modules);
    ASSERT_TRUE(Object.Started(started).Succeeded());
    EXPECT_TRUE(started);
}
