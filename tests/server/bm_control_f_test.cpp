/*
 * Drives the order server's control panel offscreen and checks its labels, log memo, watchdog,
 * balloons, manual upload and install. The fixture stands in for the world around the panel: a
 * fake service manager gives the unit's state, a UDP socket plays the worker, and a clock moves
 * only when a test moves it. Data reaches the panel from the poller and as datagrams, so tests
 * wait with ServeEventsUntil before they read a label. Timer handlers are called directly, which
 * fixes the order of requests, answers and time. Tests that need other settings build a second
 * panel beside the fixture's.
 */
#include "common/event_wait.h"
#include "fake_order_server_session.h"
#include "fake_order_servers.h"
#include "fake_service_manager.h"

#include "server/ui/bm_control_f.h"

#include "server/svc_thread.h"

#include "foundation/utils/text_helpers.h"
#include "server/order_server_worker.h"

#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/message_dialog.h"
#include "foundation/utils/command_line.h"
#include "common/widget_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reads the palette role in which the panel's state colours are expected; a colour set under
// another role would not be seen here.
QColor TextColour(const QLabel *Label)
{
    return Label->palette().color(QPalette::WindowText);
}

// The panel offscreen, with its registry, a fake service manager, a test
// clock and the worker's status port on loopback, answered by the test.
class ControlPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings::setPath affects only objects created later, so both scopes are redirected
        // before the panel is built. Otherwise it could read and change the user's real settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Registry.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Registry.filePath(QStringLiteral("machine")));
        // Port 0 lets the system pick a free one, so the socket must be bound before its port goes
        // into the setup.
        ASSERT_TRUE(Worker.bind(QHostAddress::LocalHost, 0));
        ControlPanelSetup setup;
        setup.WorkerStatusPort = Worker.localPort();
        // Reads the member at each call, so a test moves the panel's time by assigning Now.
        setup.Now = [this] { return Now; };
        Panel = std::make_unique<TBMControlF>(Manager, setup);
    }

    // The worker answers the panel's pending status request.
    void Answer(const OrderServerStatus &Status)
    {
        ASSERT_TRUE(ServeEventsUntil([this] { return Worker.hasPendingDatagrams(); }));
        // Sized from the waiting datagram, since a UDP read into a smaller buffer loses the rest.
        QByteArray request(int(Worker.pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        quint16 port = 0;
        Worker.readDatagram(request.data(), request.size(), &from, &port);
        ASSERT_TRUE(IsStatusRequest(request));
        // Answers to the address the request came from. Requests queue up in the socket, so this
        // serves the oldest one, not necessarily the latest.
        Worker.writeDatagram(StatusAnswer(Status).toUtf8(), from, port);
    }

    // Sends without being asked, to the port on which the panel also receives its status answers.
    void SendToPanel(const QByteArray &Datagram) { Worker.writeDatagram(Datagram, QHostAddress::LocalHost, Panel->StatusPort()); }

    QTemporaryDir Registry;
    FakeServiceManager Manager;
    QUdpSocket Worker;
    QDateTime Now = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    // Declared last and so destroyed first, while the manager, the socket and the clock it uses
    // still exist.
    std::unique_ptr<TBMControlF> Panel;
};

} // namespace

TEST_F(ControlPanel, TheUnitsStateShowsInItsColour)
{
    // The first three states have a word of their own; a refused bus shows as the bare number 10,
    // in the red of a stopped unit.
    const struct {
        int State;
        const char *Text;
        QColor Colour;
    } cases[] = {
        {ServiceManager::Running, "запущена", Qt::darkGreen},
        {ServiceManager::Stopped, "остановлена", Qt::red},
        {ServiceManager::Missing, "не установлена", Qt::black},
        {ServiceManager::BusRefused, "10", Qt::red},
    };
    for (const auto &c : cases) {
        Manager.State = c.State;
        // Starts the polling anew after the state was changed, so the new state is looked up at
        // once. The text then arrives through the event loop.
        Panel->CreateSVCThread();
        EXPECT_TRUE(ServeEventsUntil([&] { return Panel->LabelStatus->text() == QString::fromUtf8(c.Text); }))
            << c.Text << " shows " << Panel->LabelStatus->text().toStdString();
        EXPECT_EQ(TextColour(Panel->LabelStatus), c.Colour) << c.Text;
        EXPECT_EQ(Panel->SVCStatus(), c.State);
    }
}

TEST_F(ControlPanel, StatusAnswersFillTheLabelsAndAnUnansweredRequestShowsTheWorkerDown)
{
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("не работает")) << "until the first answer";
    // Each tick first judges the request before it, then sends the next one.
    Panel->Timer2Timer();
    // In order: first server up, second down, 7 in the queue, process id 4242.
    Answer({true, false, 7, 4242});
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->LabelSStatus->text() == QStringLiteral("работает"); }));
    EXPECT_EQ(Panel->LabelQ->text(), QStringLiteral("7"));
    EXPECT_EQ(Panel->LabelS1->text(), QStringLiteral("активен"));
    EXPECT_EQ(TextColour(Panel->LabelS1), QColor(Qt::darkGreen));
    EXPECT_EQ(Panel->LabelS2->text(), QStringLiteral("не активен"));
    EXPECT_EQ(TextColour(Panel->LabelS2), QColor(Qt::red));
    EXPECT_EQ(Panel->SRVProcessID(), 4242);

    // This tick still finds the answer given above and leaves the labels alone. Its own request
    // stays unanswered, which only the next tick can notice.
    Panel->Timer2Timer(); // no answer comes
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("работает"));
    Panel->Timer2Timer();
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("не работает"));
    EXPECT_EQ(TextColour(Panel->LabelSStatus), QColor(Qt::red));
    // Figures from a worker that is down are cleared, so an old count cannot pass for a current
    // one.
    EXPECT_TRUE(Panel->LabelQ->text().isEmpty());
}

TEST_F(ControlPanel, AStatusAnswerWithAValueThatDoesNotReadChangesNothing)
{
    // The answers pair a readable value with an unreadable one, in either order. If values were
    // taken over one by one, the first would mark a server active and the second would set process
    // id 1, so an answer must count whole or not at all.
    for (const char *answer : {"status: <root><SA1>1</SA1><PID>424]</PID></root>",
                               "status: <root><SA1>yes</SA1><PID>1</PID></root>",
                               "status: <root><SA2>1</SA2><PID>1e300</PID></root>"})
        SendToPanel(answer);
    // Serves as an end marker: datagrams between the same two sockets on loopback keep their
    // order, so once this line shows, the three answers have been dealt with.
    SendToPanel("log: after");
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->Memo1->toPlainText() == QStringLiteral(" after"); }));
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("не работает"));
    EXPECT_TRUE(Panel->LabelS1->text().isEmpty());
    EXPECT_EQ(Panel->SRVProcessID(), 0);
}

TEST_F(ControlPanel, LogLinesKeepTheirBlankNewestOnTop)
{
    // The prefix counts in either case and is cut off, but the blank after it belongs to the line.
    SendToPanel("LOG: first");
    SendToPanel("log: second");
    // One line break means two lines, so both datagrams have arrived.
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->Memo1->toPlainText().count('\n') == 1; }));
    EXPECT_EQ(Panel->Memo1->toPlainText(), QStringLiteral(" second\n first"));
    // The oldest go past a thousand.
    for (int i = 0; i < 1100; ++i)
        Panel->Log(QString::number(i));
    const QStringList lines = Panel->Memo1->toPlainText().split(QLatin1Char('\n'));
    // Of the 1102 lines written, 1001 remain: 1099 at the top down to 99, with the two datagram
    // lines among those dropped.
    ASSERT_EQ(lines.size(), 1001);
    EXPECT_EQ(lines.first(), QStringLiteral("1099"));
    EXPECT_EQ(lines.last(), QStringLiteral("99"));
}

// A log datagram is one line of the memo, however many line breaks or
// other control characters it carries (each shows as its escape, up to six
// times its size), and no longer than a line of the worker's own.
TEST_F(ControlPanel, ALogDatagramShowsAsOneLineWithinTheWorkersBound)
{
    // Unescaped, the line break would let one datagram pass for two entries of the log.
    SendToPanel("log: 17:00:00 UTC: fine\n17:00:00 UTC: Ok");
    // Escaping doubles these 65000 characters to 130000, so the bound has to hold for the escaped
    // text and not just for what was received.
    SendToPanel("log: " + QByteArray(65000, '\n'));
    // Each of these bytes becomes six characters, 1800 in all. There is no blank after the colon,
    // so the line starts with the escape itself.
    SendToPanel("log:" + QByteArray(300, '\x01'));
    // Sent last and shown on top, it tells that the three before it are in the memo.
    SendToPanel("log: after");
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->Memo1->toPlainText().startsWith(QStringLiteral(" after")); }));
    const QStringList lines = Panel->Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    // The newest line is at index 0, so the first datagram sent is the last line.
    EXPECT_EQ(lines.at(3), QStringLiteral(" 17:00:00 UTC: fine\\n17:00:00 UTC: Ok"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral(" \\n\\n")));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("\\u0001\\u0001")));
    for (const QString &line : lines) {
        EXPECT_LE(line.size(), OrderServerWorker::MaxLogLineLength + 1);
        EXPECT_FALSE(std::any_of(line.cbegin(), line.cend(), EscapedInOneLine)) << line.toStdString();
    }
}

// A worker that has sent no log line for ten minutes is killed, its unit
// stopped and started; only the unit's main process is ever signalled.
TEST_F(ControlPanel, TheWatchdogRestartsASilentWorker)
{
    // A real process, so that the kill can be observed. Left alone it would end normally after a
    // minute, which is why the exit status is checked too.
    QProcess silent;
    silent.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(silent.waitForStarted());
    Manager.MainPID = silent.processId();

    Now = Now.addSecs(9 * 60);
    SendToPanel("Log: alive");
    // The line must be taken in before the clock moves on, or it would be stamped with the later
    // time and shift the limit.
    ASSERT_TRUE(ServeEventsUntil([this] { return !Panel->Memo1->toPlainText().isEmpty(); }));
    // Nineteen minutes after the start but exactly ten after the line: the limit itself is still
    // allowed, and the silence is counted from the last line.
    Now = Now.addSecs(10 * 60);
    Panel->TimerControlTimer();
    EXPECT_TRUE(Manager.Calls().isEmpty()) << "a log line came ten minutes ago";
    EXPECT_TRUE(Panel->TimerControl->isActive());

    // Now 661 seconds of silence, past the limit of 600.
    Now = Now.addSecs(61);
    Panel->TimerControlTimer();
    // CrashExit means that a signal ended the process, not its own minute running out.
    EXPECT_TRUE(silent.waitForFinished(PatientWaitMs));
    EXPECT_EQ(silent.exitStatus(), QProcess::CrashExit);
    const QString unit = TBMControlF::WorkerUnit();
    EXPECT_EQ(Manager.Calls(), (QStringList{"stop " + unit, "start " + unit}));
    // The timer has to run on after a restart, or a worker that falls silent again would stay that
    // way.
    EXPECT_TRUE(Panel->TimerControl->isActive());
    EXPECT_TRUE(Panel->Memo1->toPlainText().startsWith(QStringLiteral(" Starting service ... ")));

    // Without a main process, or with this one, nothing is signalled.
    for (const qint64 pid : {qint64(0), QCoreApplication::applicationPid()}) {
        Manager.MainPID = pid;
        // Past the limit again, so each round is due for a restart.
        Now = Now.addSecs(11 * 60);
        Panel->TimerControlTimer();
    }
    // Two calls from the first restart and two from each round here: the unit is stopped and
    // started even when there is no process to kill.
    EXPECT_EQ(Manager.Calls().size(), 6);
}

TEST_F(ControlPanel, StartingPollsEverySecondAgain)
{
    // The interval grows while polling goes on, so this waits until there is something to reset.
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->SVCThread()->Interval() > TSVCThread::FirstInterval; }));
    Panel->StartA->trigger();
    // Read with no events served in between, so the trigger itself must have set the interval
    // back.
    EXPECT_EQ(Panel->SVCThread()->Interval(), TSVCThread::FirstInterval);
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->SVCThread()->Interval() > TSVCThread::FirstInterval; }));
    Panel->StartA->trigger();
    EXPECT_EQ(Panel->SVCThread()->Interval(), TSVCThread::FirstInterval);
    // One call to the manager for each of the two triggers.
    EXPECT_EQ(Manager.Calls().size(), 2);
    EXPECT_FALSE(Panel->InstallA->isEnabled()) << "no session: nothing to install with";
}

// Balloons go out at most once in ten minutes, for a worker that does not
// answer while its unit is installed and for servers that are both down.
TEST_F(ControlPanel, BalloonsComeAtMostOnceInTenMinutes)
{
    QStringList balloons;
    ControlPanelSetup setup;
    setup.WorkerStatusPort = Worker.localPort();
    setup.Now = [this] { return Now; };
    // A panel of its own, as the balloon handler is given through the setup. The fixture's panel
    // lives on and sends its requests to the same socket.
    setup.ShowBalloon = [&balloons](const QString &Title, const QString &Text) { balloons << Title + ": " + Text; };
    Manager.State = ServiceManager::Running;
    TBMControlF panel(Manager, setup);
    // A missing unit would bring no warning, so the installed state must be known before the first
    // tick.
    ASSERT_TRUE(ServeEventsUntil([&panel] { return panel.SVCStatus() == ServiceManager::Running; }));
    panel.Timer2Timer();
    EXPECT_TRUE(balloons.isEmpty()) << "the start's own request does not count";

    // The request of the tick before has had no answer, which is the first one that counts.
    panel.Timer2Timer();
    const QString down = QStringLiteral("Brelmox Mobile Server: Служба Brelmox Mobile Server не работает!");
    EXPECT_EQ(balloons, QStringList{down});
    // Nine minutes after the balloon the worker is still down, but the warning is held back.
    Now = Now.addSecs(9 * 60);
    panel.Timer2Timer();
    EXPECT_EQ(balloons.size(), 1);

    // Eleven minutes after the first balloon, so the next one may go out.
    Now = Now.addSecs(2 * 60);
    panel.Timer2Timer();
    EXPECT_EQ(balloons.size(), 2);
    // The request just sent is answered with both servers down.
    // Until none comes for a moment.
    while (Worker.hasPendingDatagrams() || ServeEventsUntil([this] { return Worker.hasPendingDatagrams(); }, std::chrono::milliseconds(200))) {
        // Every waiting request is read, old ones included, so that none is left over for later
        // steps.
        QByteArray request(int(Worker.pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        quint16 port = 0;
        Worker.readDatagram(request.data(), request.size(), &from, &port);
        // Requests from the fixture's panel arrive here as well. The sender's port tells them
        // apart, and only this panel's are answered.
        if (port == panel.StatusPort())
            Worker.writeDatagram(StatusAnswer({false, false, 0, 1}).toUtf8(), from, port);
    }
    // Once the label has changed, the answer has been handled, and a balloon it caused would
    // already be in the list.
    ASSERT_TRUE(ServeEventsUntil([&panel] { return panel.LabelS2->text() == QStringLiteral("не активен"); }));
    EXPECT_EQ(balloons.size(), 2) << "a warning went out a moment ago";
    Now = Now.addSecs(11 * 60);
    // The last request was answered, so this tick warns of nothing. The third balloon can come
    // only from the answer below, with both servers down.
    panel.Timer2Timer();
    Worker.writeDatagram(StatusAnswer({false, false, 0, 1}).toUtf8(), QHostAddress::LocalHost, panel.StatusPort());
    ASSERT_TRUE(ServeEventsUntil([&balloons] { return balloons.size() == 3; }));
    EXPECT_EQ(balloons.last(),
              QStringLiteral("Brelmox Mobile Server: Сервера Brelmox Mobile недоступны! Подробности смотрите в журнале!"));
}

// The manual upload asks each server's marker with the switches' account:
// a server that holds the local marker is "Actual", the other gets the
// catalogue and its answer joins the message the button shows.
TEST_F(ControlPanel, TheManualUploadReportsEachServer)
{
    QTemporaryDir folder;
    // The session gets the folder with its closing slash.
    FakeOrderServerSession session(folder.path() + QLatin1Char('/'));
    QFile main(session.MainCatalogueFile());
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    // Gives the local catalogue the marker "local 3", which the first server already holds and the
    // second does not.
    main.write("marker:local 3");
    main.close();
    QStringList journal;
    // Both servers write to one journal, so the order of requests across them can be checked.
    FakeOrderServer servers[2]{FakeOrderServer(0, journal), FakeOrderServer(1, journal)};
    servers[0].UpdTime = QStringLiteral("local 3");
    servers[1].UpdTime = QStringLiteral("older");
    servers[1].UploadResult = QStringLiteral("error");
    servers[1].UploadErrorDsc = QStringLiteral("old program");
    const QString brelmoxKey = QStringLiteral("\\Software\\Qel\\Brelmox");
    // The panel finds the two servers through these values, so they are stored before it is built.
    SaveStringToRegistry(RegistryCurrentUser, brelmoxKey, QStringLiteral("OrderServer1"), servers[0].Host());
    SaveStringToRegistry(RegistryCurrentUser, brelmoxKey, QStringLiteral("OrderServer2"), servers[1].Host());

    ControlPanelSetup setup;
    setup.WorkerStatusPort = Worker.localPort();
    setup.Session = &session;
    setup.WorkerPorts = FreePorts();
    setup.DiscoverGateway = nullptr;
    TBMControlF panel(Manager, setup);
    ASSERT_TRUE(panel.SendBaseA->isEnabled());
    panel.EditUser->setText(QStringLiteral("dealer7"));
    panel.EditPassword->setText(QStringLiteral("secret"));
    // The command line belongs to the whole process, so it is kept and put back for later tests.
    const CommandLine savedLine = ProgramCommandLine();
    // Only the user has a switch; the password has to come from the field.
    ProgramCommandLine() = CommandLine({QStringLiteral("/BMUser=dealer9")});
    QString shown;
    const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown = Text;
        return int(mrOk);
    });
    // The upload and its message are over when click returns, so the handler and the command line
    // can be restored at once.
    panel.Button1->click();
    SetMessageDialogHandler(previous);
    ProgramCommandLine() = savedLine;
    // The request type is shared by the whole process. It is read before being set to 1, so the
    // check below sees what the upload left behind.
    const int requestType = BMRequestType();
    BMRequestType() = 1;

    // "Actual" stands for the first server; "error old program" is the second one's result and its
    // description.
    EXPECT_EQ(shown, QStringLiteral("Actual error old program"));
    // Each server is asked for its marker, but only the one with the older marker gets the
    // catalogue.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("0:"), QStringLiteral("1:"), QStringLiteral("1:update_base")}));
    // value(0) gives an empty request when none came, so a missing upload fails the expectations
    // instead of reading past the list.
    const QMap<QString, QString> upload = FormFields(servers[1].Requests(QStringLiteral("update_base")).value(0));
    EXPECT_EQ(upload.value(QStringLiteral("user")), QStringLiteral("dealer9")) << "the switch's user";
    EXPECT_EQ(upload.value(QStringLiteral("psw")), QStringLiteral("secret"));
    EXPECT_EQ(upload.value(QStringLiteral("request_type")), QStringLiteral("0"));
    EXPECT_EQ(requestType, 0);
    // The typed name is what is stored; the switch replaces it only for the upload.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\BMS"), QStringLiteral("SUser")),
              QStringLiteral("dealer7")) << "the logins were saved first";
}

// Without the elevator the program is started plainly; when that start
// cannot install either (no root), the unit's state shows as it was. The
// session's login is kept for the worker first, its password scrambled.
TEST_F(ControlPanel, AnInstallWithoutTheElevatorStartsTheProgramPlainlyAndTheStateStays)
{
    QTemporaryDir folder;
    const QString calls = folder.filePath(QStringLiteral("calls"));
    const QString program = folder.filePath(QStringLiteral("program.sh"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Stands for the program: it adds its arguments as one line per run and exits with 1, as an
    // install without the rights would.
    script.write("#!/bin/sh\necho \"$@\" >> '" + calls.toUtf8() + "'\nexit 1\n");
    // Closing writes out what QFile still buffers, so the shell finds the whole script.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ControlPanelSetup setup;
    setup.WorkerStatusPort = Worker.localPort();
    setup.Program = program;
    // Nothing exists at this path, so starting the elevator must fail.
    setup.Elevator = folder.filePath(QStringLiteral("no-pkexec"));
    setup.Login = [] { return LoginAccount{QStringLiteral("petrov"), QStringLiteral("host"), 3, QStringLiteral("Fenster-7")}; };
    TBMControlF panel(Manager, setup);
    // The state has to be known first, or its staying the same would prove nothing.
    ASSERT_TRUE(ServeEventsUntil([&panel] { return panel.LabelStatus->text() == QStringLiteral("не установлена"); }));
    panel.InstallAExecute();
    const QString key = QStringLiteral("\\Software\\Qel\\BMS");
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("User")), QStringLiteral("petrov"));
    const QString kept = LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("Pas"));
    // The stored text must not show the password, yet must give it back, since the worker has to
    // log in with it.
    EXPECT_FALSE(kept.contains(QStringLiteral("Fenster")));
    EXPECT_EQ(UnscrambleStoredPassword(kept), QStringLiteral("Fenster-7"));
    QFile written(calls);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Two runs in this order, the worker and then the control panel: the second is made although
    // the first exited with 1. The file is read straight after the call, so both have ended by
    // then.
    EXPECT_EQ(written.readAll(), QByteArray("/install /bms\n/install /bmscontrol\n"));
    // The poller's second look after the install: the first one's state has come.
    const int polls = Manager.Polls;
    ASSERT_TRUE(ServeEventsUntil([&] { return Manager.Polls >= polls + 2; }));
    // Delivers what the polls have posted to the panel, so the label is read after the latest
    // state.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(panel.LabelStatus->text(), QStringLiteral("не установлена"));
    EXPECT_EQ(panel.SVCStatus(), ServiceManager::Missing);
}

TEST_F(ControlPanel, Screenshots)
{
    Manager.State = ServiceManager::Running;
    Panel->CreateSVCThread();
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->SVCStatus() == ServiceManager::Running; }));
    Panel->EditUser->setText(QStringLiteral("dealer7"));
    Panel->EditPassword->setText(QStringLiteral("secret"));
    // No tick is needed first: the panel has already sent a request when it started.
    Answer({true, false, 12, 4242});
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->LabelQ->text() == QStringLiteral("12"); }));
    for (const char *line : {"Log: 09:00:01: Получение списка заказов от  orders.brelmox.example ...", "Log: 09:00:02: ok",
                             "Log: 09:00:03: 12: 00:00:14:05"})
        SendToPanel(line);
    // Two line breaks mean that all three lines are in, so the picture does not depend on timing.
    ASSERT_TRUE(ServeEventsUntil([this] { return Panel->Memo1->toPlainText().count('\n') == 2; }));
    Panel->show();
    EXPECT_FALSE(SaveScreenshot(*Panel, QStringLiteral("bm_control.png")).isNull());
}
