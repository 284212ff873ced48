/*
 * Drives a dialog that supervises the order server's worker: it installs, starts and stops the
 * unit, shows its state and log, and uploads the catalogue to two server slots. A TSVCThread
 * reports the unit's state, while a local UDP socket brings the worker's log lines and status
 * answers. Timer2Timer requests a status and reports when the previous request is still
 * unanswered; TimerControlTimer restarts a worker that has logged nothing for too long. The free
 * functions at the end build the panel on a session, to show it or only to upload.
 */
#include "server/ui/bm_control_f.h"

#include "server/bm_server_f.h"
#include "server/error_text.h"
#include "server/order_server_login.h"
#include "server/order_server_protocol.h"
#include "server/order_server_session.h"
#include "server/order_server_units.h"
#include "server/server_shell_hooks.h"
#include "server/service_manager.h"
#include "server/svc_thread.h"
#include "server/work_session_order_server.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "foundation/utils/command_line.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

#include <signal.h>

namespace {

constexpr int MaxLogLines = 1000;
constexpr int QuietMinutes = 10;

void Paint(QLabel *Label, const QString &Text, const QColor &Colour)
{
    Label->setText(Text);
    QPalette palette = Label->palette();
    palette.setColor(QPalette::WindowText, Colour);
    Label->setPalette(palette);
}

QLabel *BoldLabel(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(QLatin1String(Name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

QString TBMControlF::WorkerUnit()
{
    return UnitFileName(OrderServerUnit::Worker);
}

TBMControlF::TBMControlF(ServiceManager &Manager, ControlPanelSetup Setup, QWidget *Parent)
    : QDialog(Parent)
    , FManager(Manager)
    , FSetup(std::move(Setup))
{
    // Has to run first: the translation, the registry values and the first Timer2Timer call below
    // all work on the widgets made here.
    CreateComponents();
    FIdUDPStat = std::make_unique<QUdpSocket>();
    FIdUDPStat->setObjectName(QStringLiteral("IdUDPStat"));
    // The second bind runs only when the configured port cannot be had, and takes any free one;
    // StatusPort tells which port it became. If both fail, no answer is read.
    if (FIdUDPStat->bind(QHostAddress::LocalHost, FSetup.StatusPort) || FIdUDPStat->bind(QHostAddress::LocalHost, 0))
        connect(FIdUDPStat.get(), &QUdpSocket::readyRead, this, &TBMControlF::IdUDPStatUDPRead);
    // Counting from now gives the worker the full quiet time before the watchdog may restart it.
    FLastServerActivity = FSetup.Now();
    TranslateForm(this);

    EditUser->setText(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("SUser")));
    EditPassword->setText(UnscrambleStoredPassword(LoadStringFromRegistry(RegistryLocalMachine, OrderServerKey, QStringLiteral("SPas"))));
    // User and password are taken as a pair from one scope: the user scope counts only when the
    // machine scope names no user, and then replaces the password too.
    if (EditUser->text().isEmpty()) {
        EditUser->setText(LoadStringFromRegistry(RegistryCurrentUser, OrderServerKey, QStringLiteral("SUser")));
        EditPassword->setText(UnscrambleStoredPassword(LoadStringFromRegistry(RegistryCurrentUser, OrderServerKey, QStringLiteral("SPas"))));
    }

    FSVCStatus = 0;
    CreateSVCThread();

    // The worker shows "not working" until its first answer.
    FLastMessage = FSetup.Now();
    // With a request marked as pending, the call below paints the "not working" state, and the
    // moment just set keeps Warn silent. The call also sends the first status request.
    FReqToServer = true;
    Timer2Timer();
    // An invalid moment counts as long past, so the first real warning is not held back.
    FLastMessage = QDateTime();
    // The first request is not held against the worker: the tick after 60 s only asks again, and
    // the one after 120 s is the first that can report silence.
    FReqToServer = false;
    FSrvA = true;
    FSRVProcessID = 0;
}

// Destroying the unique_ptr members needs the full types of the socket and the thread, which are
// included here. The thread's destructor waits for a status call in progress, so the service
// manager must outlive the panel.
TBMControlF::~TBMControlF() = default;

QAction *TBMControlF::NewAction(const char *Name, const QString &Caption, void (TBMControlF::*Run)())
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QLatin1String(Name));
    connect(action, &QAction::triggered, this, Run);
    return action;
}

void TBMControlF::CreateComponents()
{
    setObjectName(QStringLiteral("BMControlF"));
    setWindowTitle(QStringLiteral("{Управление службой Brelmox Mobile Server}"));
    InstallA = NewAction("InstallA", QStringLiteral("{Установить}"), &TBMControlF::InstallAExecute);
    DeleteA = NewAction("DeleteA", QStringLiteral("{Удалить}"), &TBMControlF::DeleteAExecute);
    StopA = NewAction("StopA", QStringLiteral("{Остановить}"), &TBMControlF::StopAExecute);
    StartA = NewAction("StartA", QStringLiteral("{Запустить}"), &TBMControlF::StartAExecute);
    SendBaseA = new QAction(QStringLiteral("{Отправить базу}"), this);
    SendBaseA->setObjectName(QStringLiteral("SendBaseA"));
    // SendBaseAExecute takes an argument and so does not fit NewAction; true marks a call from the
    // user, who gets the outcome in a dialog.
    connect(SendBaseA, &QAction::triggered, this, [this] { SendBaseAExecute(true); });
    // Without a session there is no login to give the worker and no
    // catalogue to upload.
    InstallA->setEnabled(bool(FSetup.Login));
    DeleteA->setEnabled(bool(FSetup.Login));
    SendBaseA->setEnabled(FSetup.Session != nullptr);

    const auto button = [this](const char *Name, QAction *Action) {
        auto *b = new QPushButton(Action->text(), this);
        b->setObjectName(QLatin1String(Name));
        // The enabled state is copied once, so an action has to be enabled or disabled before its
        // button is made; a later change to the action does not reach the button.
        b->setEnabled(Action->isEnabled());
        connect(b, &QPushButton::clicked, Action, &QAction::trigger);
        return b;
    };
    GroupBox1 = new QGroupBox(QStringLiteral("{Управление}"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LabelStatus = BoldLabel(GroupBox1, "LabelStatus", QString());
    EditUser = new QLineEdit(GroupBox1);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(GroupBox1);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    BitBtn1 = button("BitBtn1", InstallA);
    BitBtn2 = button("BitBtn2", DeleteA);
    auto *control = new QGridLayout(GroupBox1);
    control->addWidget(new QLabel(QStringLiteral("{Состояние службы}:"), GroupBox1), 0, 0);
    control->addWidget(LabelStatus, 0, 1);
    control->addWidget(new QLabel(QStringLiteral("{Логин}:"), GroupBox1), 1, 0);
    control->addWidget(EditUser, 1, 1);
    control->addWidget(new QLabel(QStringLiteral("{Пароль}:"), GroupBox1), 2, 0);
    control->addWidget(EditPassword, 2, 1);
    // The buttons were made as children of the dialog; adding them to the grid moves them into the
    // group box.
    control->addWidget(BitBtn1, 3, 0);
    control->addWidget(BitBtn2, 3, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("{Состояние}"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    LabelSStatus = BoldLabel(GroupBox3, "LabelSStatus", QStringLiteral("-"));
    LabelQ = BoldLabel(GroupBox3, "LabelQ", QString());
    LabelS1 = BoldLabel(GroupBox3, "LabelS1", QStringLiteral("-"));
    LabelS2 = BoldLabel(GroupBox3, "LabelS2", QStringLiteral("-"));
    BitBtn4 = button("BitBtn4", StartA);
    BitBtn3 = button("BitBtn3", StopA);
    auto *state = new QGridLayout(GroupBox3);
    state->addWidget(new QLabel(QStringLiteral("{Статус}:"), GroupBox3), 0, 0);
    state->addWidget(LabelSStatus, 0, 1, 1, 2);
    state->addWidget(new QLabel(QStringLiteral("{Выполнено запросов}:"), GroupBox3), 1, 0);
    state->addWidget(LabelQ, 1, 1, 1, 2);
    state->addWidget(new QLabel(QStringLiteral("{Сервера заказов}:"), GroupBox3), 2, 0);
    state->addWidget(LabelS1, 2, 1);
    state->addWidget(LabelS2, 2, 2);
    state->addWidget(BitBtn4, 3, 0);
    state->addWidget(BitBtn3, 3, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Button1 = button("Button1", SendBaseA);
    BitBtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox3);
    layout->addLayout(top);
    layout->addWidget(Memo1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addStretch();
    bottom->addWidget(BitBtnOk);
    layout->addLayout(bottom);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // One minute is also the time the worker has to answer a status request, since the next tick
    // judges the last one.
    Timer2->setInterval(60000);
    connect(Timer2, &QTimer::timeout, this, &TBMControlF::Timer2Timer);
    Timer2->start();
    TimerControl = new QTimer(this);
    TimerControl->setObjectName(QStringLiteral("TimerControl"));
    TimerControl->setInterval(15000);
    connect(TimerControl, &QTimer::timeout, this, &TBMControlF::TimerControlTimer);
}

quint16 TBMControlF::StatusPort() const
{
    return FIdUDPStat->localPort();
}

void TBMControlF::SaveParams()
{
    QList<std::pair<QString, QString>> values;
    // Without a login source only the SUser and SPas values are written.
    if (FSetup.Login) {
        const LoginAccount account = FSetup.Login();
        values.append({QStringLiteral("User"), account.User});
        values.append({QStringLiteral("Server"), account.Server});
        values.append({QStringLiteral("Base"), QString::number(account.Base)});
        // A user with a password is refused without it.
        values.append({QStringLiteral("Pas"), ScrambleStoredPassword(account.Password)});
    }
    values.append({QStringLiteral("SUser"), EditUser->text()});
    values.append({QStringLiteral("SPas"), ScrambleStoredPassword(EditPassword->text())});
    // The user scope goes first, so the values are already stored there when the machine scope
    // refuses the write.
    SaveStringsToRegistry(RegistryCurrentUser, OrderServerKey, values);
    // A user cannot write the machine scope; the install copies it there.
    try {
        SaveStringsToRegistry(RegistryLocalMachine, OrderServerKey, values);
    } catch (const ERegistryException &) {
    }
}

// Blocks until the started program ends. Only an elevator that cannot start leads to the plain
// run; a refused elevation or a failed install gives another code and is not tried again.
void TBMControlF::RunElevated(const QStringList &Switches)
{
    // -2: the elevator cannot be started at all.
    if (QProcess::execute(FSetup.Elevator, QStringList{FSetup.Program} + Switches) == -2)
        QProcess::execute(FSetup.Program, Switches);
}

void TBMControlF::InstallAExecute()
{
    // The settings have to be stored before the elevated install runs, because that is what
    // carries them to the machine scope.
    SaveParams();
    RunElevated({QStringLiteral("/install"), QStringLiteral("/bms")});
    RunElevated({QStringLiteral("/install"), QStringLiteral("/bmscontrol")});
    CreateSVCThread();
}

void TBMControlF::DeleteAExecute()
{
    RunElevated({QStringLiteral("/uninstall"), QStringLiteral("/bms")});
    RunElevated({QStringLiteral("/uninstall"), QStringLiteral("/bmscontrol")});
    CreateSVCThread();
}

void TBMControlF::StartAExecute()
{
    // A refusal is not reported here; the renewed polling shows the state the unit really has.
    FManager.ServiceStart(WorkerUnit());
    CreateSVCThread();
}

void TBMControlF::StopAExecute()
{
    FManager.ServiceStop(WorkerUnit());
    CreateSVCThread();
}

// Uploads only when the slot's server reports a marker other than the session's, and answers
// "Actual" when they are equal. An error becomes the result text, so a failure in slot 0 does not
// keep slot 1 from its turn.
CatalogueUploadAnswer TBMControlF::UploadToSlot(TBMServerF &Worker, int Slot, const QString &Marker)
{
    CatalogueUploadAnswer answer;
    try {
        if (Worker.GetServerUptTime(Slot) != Marker)
            answer = Worker.SendBase(Slot, Marker);
        else
            answer.Result = QStringLiteral("Actual");
    } catch (const std::exception &error) {
        answer.Result = ErrorText(error);
    }
    return answer;
}

void TBMControlF::SendBaseAExecute(bool FromButton)
{
    // The fields are saved even when there is no session to upload from.
    SaveParams();
    if (!FSetup.Session)
        return;
    TBMServerF worker(*FSetup.Session, FSetup.WorkerPorts, FSetup.DiscoverGateway, this);
    worker.FormCreate();
    QString user = EditUser->text();
    QString password = EditPassword->text();
    QString value;
    // Values from the command line replace the fields for this upload only: SaveParams has already
    // run, so they are not stored.
    if (ProgramCommandLine().FindValue(QStringLiteral("BMUser"), value))
        user = value;
    if (ProgramCommandLine().FindValue(QStringLiteral("BMPas"), value))
        password = value;
    worker.Worker().SetAccount(user, ScrambleStoredPassword(password));
    BMRequestType() = 0;
    QString marker;
    QString message;
    try {
        marker = FSetup.Session->SessionCatalogueMarker();
    } catch (const std::exception &error) {
        message = ErrorText(error);
    }
    // A marker that could not be read leaves its error text here, and no slot is tried, as there
    // is nothing to compare with.
    if (message.isEmpty()) {
        for (int slot = 0; slot < 2; ++slot) {
            const CatalogueUploadAnswer answer = UploadToSlot(worker, slot, marker);
            message = AddStrValue(message, answer.Result, QStringLiteral(" "));
            message = AddStrValue(message, answer.ErrorDsc, QStringLiteral(" "));
        }
    }
    if (FromButton)
        MessageDlg(message, TMsgDlgType::mtInformation, mbOK);
    FLastUploadMessage = message;
}

// Makes the polling thread on the first call. Later calls, after each command to the unit, only
// bring its interval back to one second, so that the change shows soon.
void TBMControlF::CreateSVCThread()
{
    if (FSVCThread) {
        FSVCThread->PollAgain();
        return;
    }
    FSVCThread = std::make_unique<TSVCThread>(FManager, WorkerUnit());
    // The signal is emitted on the polling thread, while labels may be touched only on the panel's
    // own, hence the queued connection.
    connect(FSVCThread.get(), &TSVCThread::StateChanged, this, &TBMControlF::UpdateSVCStatus, Qt::QueuedConnection);
    FSVCThread->start();
}

void TBMControlF::UpdateSVCStatus(int State)
{
    FSVCStatus = State;
    switch (State) {
    case ServiceManager::Missing: Paint(LabelStatus, TranslateText(QStringLiteral("{не установлена}")), Qt::black); break;
    case ServiceManager::Stopped: Paint(LabelStatus, TranslateText(QStringLiteral("{остановлена}")), Qt::red); break;
    case ServiceManager::Starting: Paint(LabelStatus, TranslateText(QStringLiteral("{запускается}")), Qt::darkGreen); break;
    case ServiceManager::Stopping: Paint(LabelStatus, TranslateText(QStringLiteral("{останавливается}")), Qt::red); break;
    case ServiceManager::Running: Paint(LabelStatus, TranslateText(QStringLiteral("{запущена}")), Qt::darkGreen); break;
    // A state without a text of its own shows as its number, such as 10 for BusRefused.
    default: Paint(LabelStatus, QString::number(State), Qt::red); break;
    }
}

// True once more than the given minutes have passed, or when the moment was never set. With 10
// minutes and a moment of 12:00:00 it is still false at 12:10:00 exactly.
bool TBMControlF::MinutesSince(const QDateTime &Moment, int Minutes) const
{
    return !Moment.isValid() || FSetup.Now() > Moment.addSecs(qint64(Minutes) * 60);
}

// All warnings share one quiet time: after a balloon about a silent worker, one about unavailable
// servers is dropped for ten minutes as well, and the other way round.
void TBMControlF::Warn(const QString &Text)
{
    if (!MinutesSince(FLastMessage, QuietMinutes))
        return;
    FLastMessage = FSetup.Now();
    if (FSetup.ShowBalloon)
        FSetup.ShowBalloon(TranslateText(QStringLiteral("{Brelmox Mobile Server}")), TranslateText(Text));
}

void TBMControlF::Timer2Timer()
{
    // Still set from the last tick means that no readable status answer came in between, as only
    // ShowStatusAnswer clears it during normal running.
    if (FReqToServer) {
        Paint(LabelSStatus, TranslateText(QStringLiteral("{не работает}")), Qt::red);
        LabelQ->clear();
        LabelS1->clear();
        LabelS2->clear();
        // A worker that is not installed is expected to be silent, so it gets the label but no
        // balloon.
        if (FSVCStatus != ServiceManager::Missing)
            Warn(QStringLiteral("{Служба Brelmox Mobile Server не работает}!"));
    }
    FReqToServer = true;
    // Going out through the bound socket, the request carries as its sender port the one this
    // panel reads.
    FIdUDPStat->writeDatagram("status", QHostAddress::LocalHost, FSetup.WorkerStatusPort);
}

void TBMControlF::IdUDPStatUDPRead()
{
    // One readyRead can stand for several datagrams, and the signal does not come again while one
    // is left unread, so the queue is emptied here.
    while (FIdUDPStat->hasPendingDatagrams()) {
        QByteArray datagram(int(FIdUDPStat->pendingDatagramSize()), Qt::Uninitialized);
        FIdUDPStat->readDatagram(datagram.data(), datagram.size());
        HandleDatagram(datagram);
    }
}

void TBMControlF::PipeClientPipeMessage(const QByteArray &Message)
{
    HandleDatagram(Message);
}

void TBMControlF::HandleDatagram(const QByteArray &Datagram)
{
    const QString text = QString::fromUtf8(Datagram);
    if (text.left(4).compare(QLatin1String("log:"), Qt::CaseInsensitive) == 0) {
        // One line as the worker writes it: a datagram's line breaks would
        // forge lines of their own.
        Log(OneLineText(text.mid(4), OrderServerWorker::MaxLogLineLength));
        // Only log lines count as activity for the watchdog; a status answer does not move this
        // moment.
        FLastServerActivity = FSetup.Now();
    }
    if (text.left(7).compare(QLatin1String("status:"), Qt::CaseInsensitive) == 0)
        ShowStatusAnswer(Datagram);
}

void TBMControlF::ShowStatusAnswer(const QByteArray &Datagram)
{
    // Every value is read before anything shows: an answer with one that
    // does not read is no answer of the worker.
    QString queue;
    bool first = false;
    bool second = false;
    qint64 process = 0;
    try {
        TECXMLParser answer;
        // Cuts off what stands before the XML: in "status:<" the bracket is at index 7, so parsing
        // starts there. Without a bracket indexOf gives -1, and the whole datagram goes to the
        // parser.
        answer.LoadFromBytes(Datagram.mid(std::max<qsizetype>(0, Datagram.indexOf('<'))));
        TXMLItem *root = answer.Root();
        queue = root->NamedItem(QStringLiteral("RQ"))->Text();
        first = root->NamedItem(QStringLiteral("SA1"))->AsBoolean();
        second = root->NamedItem(QStringLiteral("SA2"))->AsBoolean();
        process = root->NamedItem(QStringLiteral("PID"))->AsInt64();
    } catch (const Exception &) {
        return;
    }
    // Reached only by an answer that was read in full; after any other the request stays pending,
    // and the next tick shows the worker as not working.
    FReqToServer = false;
    Paint(LabelSStatus, TranslateText(QStringLiteral("{работает}")), Qt::darkGreen);
    LabelQ->setText(queue);
    for (const auto &[label, active] : {std::pair{LabelS1, first}, std::pair{LabelS2, second}}) {
        if (active)
            Paint(label, TranslateText(QStringLiteral("{активен}")), Qt::darkGreen);
        else
            Paint(label, TranslateText(QStringLiteral("{не активен}")), Qt::red);
    }
    FSrvA = first || second;
    FSRVProcessID = process;
    // One active server is enough; the warning is for both being down.
    if (!FSrvA)
        Warn(QStringLiteral("{Сервера Brelmox Mobile недоступны}! {Подробности смотрите в журнале}!"));
}

void TBMControlF::TimerControlTimer()
{
    TimerControl->stop();
    // The destructor starts the timer again on every way out, the early return included, so the
    // next 15 seconds count from the end of this run and not from its start.
    struct Restart {
        QTimer *Timer;
        ~Restart() { Timer->start(); }
    } restart{TimerControl};
    // With the last log line at 12:00:00, the ticks up to 12:10:00 end here, and the first one
    // after that restarts the worker.
    if (!MinutesSince(FLastServerActivity, QuietMinutes))
        return;
    Log(QStringLiteral(" Killing process ... "));
    // Only the unit's main process as systemd reports it: 0 would signal
    // this process's group, a stale ID someone else's process.
    const qint64 worker = FManager.MainProcess(WorkerUnit());
    if (worker > 0 && worker != QCoreApplication::applicationPid())
        ::kill(pid_t(worker), SIGKILL);
    Log(QStringLiteral(" Stopping service ... "));
    // Stop and start are caught separately, so a stop that raises does not prevent the start.
    try {
        StopAExecute();
    } catch (const Exception &error) {
        Log(error.Message());
    }
    Log(QStringLiteral(" Starting service ... "));
    try {
        StartAExecute();
    } catch (const Exception &error) {
        Log(error.Message());
    }
    // Gives the restarted worker a full quiet time; otherwise the next tick would kill it again
    // before its first log line.
    FLastServerActivity = FSetup.Now();
}

void TBMControlF::Log(const QString &Text)
{
    PrependLogLine(*Memo1, Text, MaxLogLines);
}

namespace {

// The panel of the session: its login, its catalogue and the login
// window's tray icon for the balloons.
ControlPanelSetup SessionPanelSetup(OrderServerSession &Session)
{
    ControlPanelSetup setup;
    // Without the window the slot stays empty, which disables install and delete and leaves the
    // login out of SaveParams.
    if (HasLoginWindow())
        setup.Login = ServerShell().ShownLoginAccount;
    setup.Program = QCoreApplication::applicationFilePath();
    setup.Session = &Session;
    setup.ShowBalloon = [](const QString &Title, const QString &Text) {
        // Asked again at each balloon, since the window may have closed after the panel was set
        // up.
        if (HasLoginWindow())
            ServerShell().ShowTrayBalloon(Title, Text);
    };
    return setup;
}

} // namespace

void ShowSessionControlPanel(ServiceManager &Manager, QWidget *Parent)
{
    // The panel keeps a pointer to the session, so the session is declared first and destroyed
    // last.
    WorkSessionOrderServer session;
    TBMControlF panel(Manager, SessionPanelSetup(session), Parent);
    panel.exec();
}

void SendSessionBase(ServiceManager &Manager, std::function<std::unique_ptr<PortMapping>()> DiscoverGateway)
{
    WorkSessionOrderServer session;
    ControlPanelSetup setup = SessionPanelSetup(session);
    setup.DiscoverGateway = std::move(DiscoverGateway);
    TBMControlF panel(Manager, setup);
    // The panel is never shown here; false suppresses the dialog, and the outcome goes to the log
    // below instead.
    panel.SendBaseAExecute(false);
    qInfo().noquote() << "Brelmox:" << panel.LastUploadMessage();
}
