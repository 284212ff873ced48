#include "fake_service_manager.h"

#include "server/ui/bm_control_f.h"

#include "server/svc_thread.h"

#include "server/order_server_protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitFor(const std::function<bool()> &Done, int Milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < Milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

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
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Registry.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, Registry.filePath(QStringLiteral("machine")));
        ASSERT_TRUE(Worker.bind(QHostAddress::LocalHost, 0));
        ControlPanelSetup setup;
        setup.WorkerStatusPort = Worker.localPort();
        setup.Now = [this] { return Now; };
        Panel = std::make_unique<TBMControlF>(Manager, setup);
    }

    // The worker answers the panel's pending status request.
    void Answer(const OrderServerStatus &Status)
    {
        ASSERT_TRUE(WaitFor([this] { return Worker.hasPendingDatagrams(); }));
        QByteArray request(int(Worker.pendingDatagramSize()), Qt::Uninitialized);
        QHostAddress from;
        quint16 port = 0;
        Worker.readDatagram(request.data(), request.size(), &from, &port);
        ASSERT_TRUE(IsStatusRequest(request));
        Worker.writeDatagram(StatusAnswer(Status).toUtf8(), from, port);
    }

    void SendToPanel(const QByteArray &Datagram) { Worker.writeDatagram(Datagram, QHostAddress::LocalHost, Panel->StatusPort()); }

    QTemporaryDir Registry;
    FakeServiceManager Manager;
    QUdpSocket Worker;
    QDateTime Now = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
    std::unique_ptr<TBMControlF> Panel;
};

} // namespace

TEST_F(ControlPanel, TheUnitsStateShowsInItsColour)
{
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
        Panel->CreateSVCThread();
        EXPECT_TRUE(WaitFor([&] { return Panel->LabelStatus->text() == QString::fromUtf8(c.Text); }))
            << c.Text << " shows " << Panel->LabelStatus->text().toStdString();
        EXPECT_EQ(TextColour(Panel->LabelStatus), c.Colour) << c.Text;
        EXPECT_EQ(Panel->SVCStatus(), c.State);
    }
}

TEST_F(ControlPanel, StatusAnswersFillTheLabelsAndAnUnansweredRequestShowsTheWorkerDown)
{
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("не работает")) << "until the first answer";
    Panel->Timer2Timer();
    Answer({true, false, 7, 4242});
    ASSERT_TRUE(WaitFor([this] { return Panel->LabelSStatus->text() == QStringLiteral("работает"); }));
    EXPECT_EQ(Panel->LabelQ->text(), QStringLiteral("7"));
    EXPECT_EQ(Panel->LabelS1->text(), QStringLiteral("активен"));
    EXPECT_EQ(TextColour(Panel->LabelS1), QColor(Qt::darkGreen));
    EXPECT_EQ(Panel->LabelS2->text(), QStringLiteral("не активен"));
    EXPECT_EQ(TextColour(Panel->LabelS2), QColor(Qt::red));
    EXPECT_EQ(Panel->SRVProcessID(), 4242);

    Panel->Timer2Timer(); // no answer comes
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("работает"));
    Panel->Timer2Timer();
    EXPECT_EQ(Panel->LabelSStatus->text(), QStringLiteral("не работает"));
    EXPECT_EQ(TextColour(Panel->LabelSStatus), QColor(Qt::red));
    EXPECT_TRUE(Panel->LabelQ->text().isEmpty());
}

TEST_F(ControlPanel, LogLinesKeepTheirBlankNewestOnTop)
{
    SendToPanel("LOG: first");
    SendToPanel("log: second");
    ASSERT_TRUE(WaitFor([this] { return Panel->Memo1->toPlainText().count('\n') == 1; }));
    EXPECT_EQ(Panel->Memo1->toPlainText(), QStringLiteral(" second\n first"));
}

// A worker that has sent no log line for ten minutes is killed, its unit
// stopped and started; only the unit's main process is ever signalled.
TEST_F(ControlPanel, TheWatchdogRestartsASilentWorker)
{
    QProcess silent;
    silent.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(silent.waitForStarted());
    Manager.MainPID = silent.processId();

    Now = Now.addSecs(9 * 60);
    SendToPanel("Log: alive");
    ASSERT_TRUE(WaitFor([this] { return !Panel->Memo1->toPlainText().isEmpty(); }));
    Now = Now.addSecs(10 * 60);
    Panel->TimerControlTimer();
    EXPECT_TRUE(Manager.Calls().isEmpty()) << "a log line came ten minutes ago";
    EXPECT_TRUE(Panel->TimerControl->isActive());

    Now = Now.addSecs(61);
    Panel->TimerControlTimer();
    EXPECT_TRUE(silent.waitForFinished(5000));
    EXPECT_EQ(silent.exitStatus(), QProcess::CrashExit);
    const QString unit = TBMControlF::WorkerUnit();
    EXPECT_EQ(Manager.Calls(), (QStringList{"stop " + unit, "start " + unit}));
    EXPECT_TRUE(Panel->TimerControl->isActive());
    EXPECT_TRUE(Panel->Memo1->toPlainText().startsWith(QStringLiteral(" Starting service ... ")));

    // Without a main process, or with this one, nothing is signalled.
    for (const qint64 pid : {qint64(0), QCoreApplication::applicationPid()}) {
        Manager.MainPID = pid;
        Now = Now.addSecs(11 * 60);
        Panel->TimerControlTimer();
    }
    EXPECT_EQ(Manager.Calls().size(), 6);
}

TEST_F(ControlPanel, StartingPollsEverySecondAgain)
{
    ASSERT_TRUE(WaitFor([this] { return Panel->SVCThread()->Interval() > TSVCThread::FirstInterval; }, 4000));
    Panel->StartA->trigger();
    EXPECT_EQ(Panel->SVCThread()->Interval(), TSVCThread::FirstInterval);
    ASSERT_TRUE(WaitFor([this] { return Panel->SVCThread()->Interval() > TSVCThread::FirstInterval; }, 4000));
    Panel->StartA->trigger();
    EXPECT_EQ(Panel->SVCThread()->Interval(), TSVCThread::FirstInterval);
    EXPECT_EQ(Manager.Calls().size(), 2);
    EXPECT_FALSE(Panel->InstallA->isEnabled()) << "no session: nothing to install with";
}
