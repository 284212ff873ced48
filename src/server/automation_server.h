#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>

#include <memory>

class BrelmoxSRVDAdaptor;
class CommandLine;
class QDBusServiceWatcher;
class TBrelmoxSRVD;

// The program as an automation server on the session bus. "/regserver"
// writes the user's activation file and ends; "/automation" (the file's
// Exec) serves one client: the process owns "brelmox.BrelmoxSRVD" until the
// first call, then gives the name up so that the next client starts a new
// process, and ends when its client leaves the bus or the bus ends.
namespace AutomationStart {
constexpr const char *ServiceName = "brelmox.BrelmoxSRVD";

// "regserver" or "automation" after "-" or "/", without regard to case.
bool RegistrationAsked(const CommandLine &Arguments);
bool ServingAsked(const CommandLine &Arguments);

// The activation file of the user's session bus.
QString ActivationFilePath();
// The file's text: the service and the program started with "/automation".
QString ActivationFileText(const QString &Program);
// Writes it for Program; a failure raises EFileError.
void WriteActivationFile(const QString &Program);
} // namespace AutomationStart

class AutomationServer : public QObject {
    Q_OBJECT
public:
    explicit AutomationServer(QDBusConnection Bus, QObject *parent = nullptr);
    ~AutomationServer() override;

    // Registers the object and takes the service name; false (with the bus's
    // error in LastError) when either fails.
    bool Start();
    QString LastError() const { return FBus.lastError().message(); }
    TBrelmoxSRVD &Object() { return *FObject; }

Q_SIGNALS:
    // The client that called first has left the bus, or the bus itself is
    // gone and nobody can call any more.
    void ClientLeft();

private Q_SLOTS:
    void BusLost();

private:
    void Serve(const QString &Client);

    QDBusConnection FBus;
    std::unique_ptr<TBrelmoxSRVD> FObject;
    BrelmoxSRVDAdaptor *FAdaptor = nullptr;
    QDBusServiceWatcher *FWatcher = nullptr;
};
