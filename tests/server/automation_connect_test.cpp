// The automation's log-in on the login window over the data folder of a
// first session, whose user is known: the server, the user and the
// connect, then the session's modules.

#include "data_test_support.h"
#include "shell_test_support.h"

#include "foundation/process_flags.h"
#include "server/brelmox_srv_f.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/server_field.h"
#include "shell/work_session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Logs in through a TBrelmoxSRV object called in-process and watches what the connect sets off.
// SetUp publishes a login window through the global LoginF and gives the session factories that
// note their slot in a list instead of building a module, so a test can compare that list with the
// expected order. LogIn then makes its calls in sequence: server, user, connect. The session's
// factories, LoginF and the flags outlive a test, so TearDown puts them back; the last test, which
// has no fixture, relies on finding no window and no started session.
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
            // The slot is captured by value because the factory runs during a later connect, when
            // the loop variable is gone.
            factory.Create = [this, slot] { created << slot; };
            Session().SetFactory(slot, factory);
        }
    }
    void TearDown() override
    {
        Session().TearDown();
        // The factories hold this fixture's address, so empty ones replace them before the fixture
        // is destroyed.
        for (const SessionSlot slot : Modules)
            Session().SetFactory(slot, SessionFactory());
        // Cleared before the window is destroyed, so the global never points at a dead window.
        LoginF = nullptr;
        window.reset();
        Flags().SessionByAutomation = false;
        Flags().SessionStarted = false;
        FreeBRSRV();
    }

    AutomationStatus LogIn(const QString &Password)
    {
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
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
    // Starts as true, so the false checked below must have been written by the call.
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
    // List equality covers length as well as order: a module made twice, left out or made early
    // fails here.
    EXPECT_EQ(created, Modules);
    ASSERT_TRUE(Object.Started(started).Succeeded());
    EXPECT_TRUE(started);
}

// "Start" runs the login window's timer while its handler waits; once the
// timer has fired (its handler let go) the call leaves it still.
TEST_F(AutomationConnect, StartRunsTheLoginTimerUntilItHasFired)
{
    QTimer *timer = window->Timer1;
    timer->stop();
    ASSERT_TRUE(Object.Start().Succeeded());
    EXPECT_TRUE(timer->isActive());
    timer->stop();
    // Removing the connection stands in for a timer that has already fired; with it left in place,
    // the second Start would set the timer running as the first did.
    QObject::disconnect(timer, &QTimer::timeout, window.get(), &TLoginF::Timer1Timer);
    ASSERT_TRUE(Object.Start().Succeeded());
    EXPECT_FALSE(timer->isActive());
}

// Without the session's windows the calls that drive them fail, naming the
// window they need, and start nothing.
TEST(AutomationWithoutWindows, TheCallsThatDriveAWindowFailNamingIt)
{
    ASSERT_EQ(LoginF, nullptr);
    ASSERT_EQ(mainF, nullptr);
    TBrelmoxSRV object;
    // Pairs a call with the class name its error must contain; ShowConfig and ShowDesigner need
    // the main window, the others the login window.
    const std::pair<std::function<AutomationStatus()>, QString> calls[] = {
        {[&object] { return object.SetServerName(QStringLiteral("server")); }, QStringLiteral("TLoginF")},
        {[&object] { return object.SetLoginData(QStringLiteral("user"), QStringLiteral("password")); },
         QStringLiteral("TLoginF")},
        {[&object] { return object.Start(); }, QStringLiteral("TLoginF")},
        {[&object] { return object.ConnectToBase(); }, QStringLiteral("TLoginF")},
        {[&object] { return object.ShowAbout(); }, QStringLiteral("TLoginF")},
        {[&object] { return object.ShowConfig(); }, QStringLiteral("Tmain")},
        {[&object] { return object.ShowDesigner(); }, QStringLiteral("Tmain")},
    };
    for (const auto &[call, window] : calls) {
        const AutomationStatus status = call();
        EXPECT_FALSE(status.Succeeded()) << window.toStdString();
        EXPECT_TRUE(status.Message.contains(window)) << status.Message.toStdString();
    }
    // The list includes ConnectToBase, so a refused connect must not leave the session marked as
    // automation's.
    EXPECT_FALSE(Flags().SessionByAutomation);
    bool started = true;
    ASSERT_TRUE(object.Started(started).Succeeded());
    EXPECT_FALSE(started);
}
