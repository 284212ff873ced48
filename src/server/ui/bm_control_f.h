#pragma once

#include "server/order_server_worker.h"
#include "server/port_mapping.h"
#include "server/server_shell_hooks.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class OrderServerSession;
class QUdpSocket;
class ServiceManager;
class TBMServerF;
class TSVCThread;

// What the control panel is given.
struct ControlPanelSetup {
    // The worker's status port on loopback, and the port the panel asks
    // from (any free one while another panel holds it).
    quint16 WorkerStatusPort = OrderServerPorts().Status;
    quint16 StatusPort = OrderServerPorts().Panel;
    // The user, server and base of the session's login window, which the
    // worker logs in with; none in the control daemon, which then cannot
    // install or remove.
    std::function<LoginAccount()> Login;
    // The program the install starts and the elevator it goes through.
    QString Program;
    QString Elevator = QStringLiteral("pkexec");
    // The clock of the watchdog and the balloons.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // The tray icon's balloon (title, text); empty where there is none.
    std::function<void(const QString &Title, const QString &Text)> ShowBalloon;
    // The session the manual upload runs on, with the ports and the gateway
    // discovery of its worker form; none in the control daemon, which then
    // cannot upload.
    OrderServerSession *Session = nullptr;
    OrderServerPorts WorkerPorts;
    std::function<std::unique_ptr<PortMapping>()> DiscoverGateway = DiscoverNetworkGateway;
};

// The order server's control panel: the worker's logins, its unit installed,
// removed, started and stopped through the service manager, the worker's
// state and log from its UDP status channel, and, with TimerControl on, the
// watchdog that restarts a worker which has sent no log line for 10 minutes.
class TBMControlF : public QDialog {
    Q_OBJECT
public:
    // The unit the panel watches.
    static QString WorkerUnit();

    TBMControlF(ServiceManager &Manager, ControlPanelSetup Setup, QWidget *Parent = nullptr);
    ~TBMControlF() override;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *LabelStatus = nullptr;
    QLineEdit *EditUser = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLabel *LabelSStatus = nullptr;
    QLabel *LabelQ = nullptr;
    QLabel *LabelS1 = nullptr;
    QLabel *LabelS2 = nullptr;
    QPushButton *BitBtn4 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *BitBtnOk = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *TimerControl = nullptr;
    QAction *InstallA = nullptr;
    QAction *DeleteA = nullptr;
    QAction *StopA = nullptr;
    QAction *StartA = nullptr;
    QAction *SendBaseA = nullptr;

    void InstallAExecute();
    void DeleteAExecute();
    void StartAExecute();
    void StopAExecute();
    // The manual upload to each server whose catalogue marker differs; the
    // outcome shows in a message only when the button asked for it.
    void SendBaseAExecute(bool FromButton);
    void SaveParams();
    void Timer2Timer();
    void TimerControlTimer();
    void IdUDPStatUDPRead();
    // A message read from a stream, handled as a datagram; nothing calls it.
    void PipeClientPipeMessage(const QByteArray &Message);
    void Log(const QString &Text);
    void CreateSVCThread();

    int SVCStatus() const { return FSVCStatus; }
    qint64 SRVProcessID() const { return FSRVProcessID; }
    TSVCThread *SVCThread() const { return FSVCThread.get(); }
    quint16 StatusPort() const;
    // The message of the last manual upload.
    const QString &LastUploadMessage() const { return FLastUploadMessage; }

private:
    void CreateComponents();
    QAction *NewAction(const char *Name, const QString &Caption, void (TBMControlF::*Run)());
    // The message part of one server's upload.
    CatalogueUploadAnswer UploadToSlot(TBMServerF &Worker, int Slot, const QString &Marker);
    void UpdateSVCStatus(int State);
    void HandleDatagram(const QByteArray &Datagram);
    void ShowStatusAnswer(const QByteArray &Datagram);
    void Warn(const QString &Text);
    // Runs the program with the switches through the elevator, falling
    // back to a plain start.
    void RunElevated(const QStringList &Switches);
    bool MinutesSince(const QDateTime &Moment, int Minutes) const;

    ServiceManager &FManager;
    ControlPanelSetup FSetup;
    std::unique_ptr<QUdpSocket> FIdUDPStat;
    std::unique_ptr<TSVCThread> FSVCThread;
    bool FReqToServer = false;
    QDateTime FLastMessage;
    bool FSrvA = true;
    int FSVCStatus = 0;
    qint64 FSRVProcessID = 0;
    QDateTime FLastServerActivity;
    QString FLastUploadMessage;
};

// The panel of the logged-in session, shown modally over Parent.
void ShowSessionControlPanel(ServiceManager &Manager, QWidget *Parent);
// The session's unattended upload ("SendBase"): the manual upload of a
// panel that is never shown; its outcome goes to the terminal.
void SendSessionBase(ServiceManager &Manager,
                     std::function<std::unique_ptr<PortMapping>()> DiscoverGateway = DiscoverNetworkGateway);
