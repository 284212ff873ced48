/*
 * Runs a WorkSession on fake slot factories that only write lines to a log, then compares that log
 * with fixed lists, so that creation, gauge marks, login window calls and freeing are checked as
 * one sequence. Fill wires the factories and the session's callbacks and has to run before Start.
 * The expected logs are put together from Creation and TearDownOrder, and the lines around those
 * two show which way Start went: orders window, automation, unattended task or failure.
 */
#include "shell/work_session.h"

#include "shell_test_support.h"

#include "foundation/process_flags.h"
#include "platform/errors.h"
#include "foundation/utils/command_line.h"

#include <gtest/gtest.h>

namespace {

// A session whose every slot but the skipped ones logs its creation and its
// freeing; the orders window sets the gauge to 100 as it is created.
class WorkSessionTest : public ::testing::Test {
protected:
    // A skipped slot gets no factory at all, which is how a test leaves it unfilled. The callbacks
    // are set for every test alike.
    void Fill(const QList<SessionSlot> &skipped = {})
    {
        // Slots are made from plain integers, so the enumerators have to run from 0 without gaps.
        for (int i = 0; i < SessionSlotCount; ++i) {
            const auto slot = SessionSlot(i);
            if (skipped.contains(slot))
                continue;
            const QString name = QString::fromLatin1(WorkSession::SlotName(slot));
            SessionFactory factory;
            // The name and slot are copied because the closure outlives the loop, while failing is
            // read through this at each call, so a test may set it after Fill.
            factory.Create = [this, name, slot] {
                log << QStringLiteral("create ") + name;
                // The "gauge 100" line comes from here and not from Start, so it follows "create
                // ViewOffersF" in the log.
                if (slot == SessionSlot::ViewOffersF)
                    session.Gauge(100);
                // The throw comes after the log line, so a failing slot still shows its "create"
                // entry.
                if (name == failing)
                    throw EDatabaseError(QStringLiteral("no database"));
            };
            factory.Free = [this, name] { log << QStringLiteral("free ") + name; };
            if (slot == SessionSlot::ViewOffersF)
                factory.ShowModal = [this] { log << QStringLiteral("orders window"); };
            session.SetFactory(slot, factory);
        }
        session.Gauge = [this](int position) { log << QStringLiteral("gauge %1").arg(position); };
        session.HideLogin = [this] { log << QStringLiteral("hide login"); };
        session.CloseLogin = [this] { log << QStringLiteral("close login"); };
    }
    // The flags are shared by the whole process, and both the tests and Start change them. Without
    // the reset, automation mode would carry over into the next test.
    void TearDown() override { Flags() = ProcessFlags(); }

    WorkSession session;
    QStringList log;
    QString failing;
};

QStringList Creation()
{
    return {QStringLiteral("gauge 5"),          QStringLiteral("create DMr"),       QStringLiteral("create SQLsF"),
            QStringLiteral("create DM"),        QStringLiteral("gauge 90"),         QStringLiteral("create ReportsF"),
            QStringLiteral("gauge 92"),         QStringLiteral("create TempF"),     QStringLiteral("create DictCtrlF"),
            QStringLiteral("gauge 93"),         QStringLiteral("create main"),      QStringLiteral("gauge 97"),
            QStringLiteral("create MrkFrm"),    QStringLiteral("gauge 98"),         QStringLiteral("create Form1"),
            QStringLiteral("create MainSizeFrm"), QStringLiteral("create Form4"),   QStringLiteral("create RasbIn"),
            QStringLiteral("create RasprF"),    QStringLiteral("create PricprF"),   QStringLiteral("create ProgressF"),
            QStringLiteral("create Form2"),     QStringLiteral("create Ctrl"),      QStringLiteral("create ViewOffersF"),
            QStringLiteral("gauge 100")};
}

// The reverse of the creation order with one exception: ViewOffersF, created last, is freed
// between Form1 and MrkFrm instead of first.
QStringList TearDownOrder()
{
    return {QStringLiteral("free Ctrl"),     QStringLiteral("free Form2"),     QStringLiteral("free ProgressF"),
            QStringLiteral("free PricprF"),  QStringLiteral("free RasprF"),    QStringLiteral("free RasbIn"),
            QStringLiteral("free Form4"),    QStringLiteral("free MainSizeFrm"), QStringLiteral("free Form1"),
            QStringLiteral("free ViewOffersF"), QStringLiteral("free MrkFrm"), QStringLiteral("free main"),
            QStringLiteral("free DictCtrlF"), QStringLiteral("free TempF"),    QStringLiteral("free ReportsF"),
            QStringLiteral("free DM"),       QStringLiteral("free SQLsF"),     QStringLiteral("free DMr")};
}

} // namespace

TEST_F(WorkSessionTest, CreatesInOrderRunsTheOrdersWindowAndFreesInTheTearDownOrder)
{
    Fill();
    session.Start(CommandLine());
    const QStringList expected = Creation() + QStringList{QStringLiteral("gauge 99"), QStringLiteral("orders window")} +
                                 TearDownOrder() + QStringList{QStringLiteral("close login"), QStringLiteral("hide login")};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(Flags().SessionStarted);
    for (int i = 0; i < SessionSlotCount; ++i)
        EXPECT_FALSE(session.Created(SessionSlot(i)));
}

// Only the "create" and "free" lines of the skipped slots are taken out of the expected log. Marks
// such as "gauge 97", which comes just before MrkFrm, have to stay.
TEST_F(WorkSessionTest, AnUnfilledSlotIsSkippedAndItsGaugeMarkKept)
{
    Fill({SessionSlot::SQLsF, SessionSlot::ReportsF, SessionSlot::TempF, SessionSlot::DictCtrlF, SessionSlot::main,
          SessionSlot::MrkFrm, SessionSlot::Form2});
    session.Start(CommandLine());
    QStringList expected = Creation() + QStringList{QStringLiteral("gauge 99"), QStringLiteral("orders window")} +
                           TearDownOrder() + QStringList{QStringLiteral("close login"), QStringLiteral("hide login")};
    for (const char *name : {"SQLsF", "ReportsF", "TempF", "DictCtrlF", "main", "MrkFrm", "Form2"}) {
        expected.removeAll(QStringLiteral("create ") + QLatin1String(name));
        expected.removeAll(QStringLiteral("free ") + QLatin1String(name));
    }
    EXPECT_EQ(log, expected);
}

// The login is hidden both before and after the creation. There is no "gauge 99" and no orders
// window, and the slots stay created until TearDown is called.
TEST_F(WorkSessionTest, AutomationCreatesEverythingHiddenAndFreesNothing)
{
    Fill();
    Flags().AutomationMode = true;
    session.Start(CommandLine());
    EXPECT_EQ(log, QStringList{QStringLiteral("hide login")} + Creation() + QStringList{QStringLiteral("hide login")});
    EXPECT_TRUE(session.Created(SessionSlot::ViewOffersF));
    // A second connect under automation creates nothing twice.
    log.clear();
    // With this flag set as well, Start leaves the log empty, so the one TearDown below still
    // frees each slot once.
    Flags().SessionByAutomation = true;
    session.Start(CommandLine());
    EXPECT_TRUE(log.isEmpty());
    session.TearDown();
    EXPECT_EQ(log, TearDownOrder());
}

TEST_F(WorkSessionTest, AnUnattendedTaskReplacesTheOrdersWindow)
{
    Fill();
    int report = 0;
    session.RunReport = [&](int number) { report = number; };
    // "free DMr", the last line of the teardown, shows that the session is also taken down after a
    // report run.
    session.Start(CommandLine({QStringLiteral("/RunReport=5"), QStringLiteral("/Autoload")}));
    EXPECT_EQ(report, 5);
    EXPECT_FALSE(log.contains(QStringLiteral("orders window")));
    EXPECT_TRUE(log.contains(QStringLiteral("free DMr")));

    // Without an upload yet, "SendBase" says so.
    log.clear();
    MessageLog messages;
    // The switch is given with a dash and in lower case here, unlike the slash form above, and is
    // still recognised.
    session.Start(CommandLine({QStringLiteral("-sendbase")}));
    EXPECT_EQ(messages.Texts.size(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("orders window")));
}

TEST_F(WorkSessionTest, FailuresLeaveWhatWasCreatedForTheEndOfTheProgram)
{
    Fill();
    session.RunReport = [&](int) { ADD_FAILURE() << "nothing may be printed"; };
    // "x5" is not a number, so Start throws after "gauge 99" and before the report or the orders
    // window. Nothing is freed on the way out; the explicit TearDown does that.
    EXPECT_THROW(session.Start(CommandLine({QStringLiteral("/RunReport=x5")})), EConvertError);
    EXPECT_EQ(log, Creation() + QStringList{QStringLiteral("gauge 99")});
    log.clear();
    session.TearDown();
    EXPECT_EQ(log, TearDownOrder());

    failing = QStringLiteral("DM");
    log.clear();
    EXPECT_THROW(session.Start(CommandLine()), EDatabaseError);
    // The first four entries are "gauge 5" and the creation of DMr, SQLsF and DM. DM is logged but
    // does not count as created, while SQLsF stays created.
    EXPECT_EQ(log, Creation().mid(0, 4));
    EXPECT_TRUE(session.Created(SessionSlot::SQLsF));
    EXPECT_FALSE(session.Created(SessionSlot::DM));
}
