#pragma once

#include <com/sun/star/uno/Reference.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace com::sun::star::uno {
class XComponentContext;
}
class QLockFile;
class QProcess;
class QTemporaryDir;

// Raises EMathError with the message of an office that does not start,
// followed by the reason.
[[noreturn]] void RaiseOfficeStartFailure(const QString &reason);

// One office process that this process started and drives through a named
// pipe of its own. Without windows it runs with a private user profile in a
// temporary folder, so concurrent processes never share an office, and it
// ends with Stop or with this process, however that ends; a start removes the
// profiles that ended programs left behind. With windows it uses the user's own profile (an office the
// user already runs takes the connection over) and outlives this process
// while the user keeps documents open in it.
class OfficeProcess {
public:
    struct Launch {
        QString Program;
        bool Headless = true;
        int TimeoutSeconds = 60;
    };

    // Starts the office and connects to it through the local context; raises
    // EMathError with the reason when it does not start or answer in time. An
    // office without windows that ends during its start-up is started once more.
    OfficeProcess(const Launch &launch, const css::uno::Reference<css::uno::XComponentContext> &local);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess &) = delete;
    OfficeProcess &operator=(const OfficeProcess &) = delete;

    bool Headless() const { return FLaunch.Headless; }
    // The office's component context.
    const css::uno::Reference<css::uno::XComponentContext> &Context() const { return FContext; }
    // Whether the office still answers.
    bool Alive() const;
    // Without windows: closes its documents, ends the office and waits for it
    // (killing it when it does not end). With windows: ends the office only
    // when it has no window left, and lets go of it otherwise.
    void Stop();

private:
    void Start();
    void StartDetached(const QString &program, const QStringList &arguments);
    // False when the office without windows ended before it answered.
    bool Connect(const css::uno::Reference<css::uno::XComponentContext> &local);
    QString EndedDuringStart() const;
    void EndHeadless();
    void KillGroup();

    Launch FLaunch;
    QString FPipeName;
    std::unique_ptr<QTemporaryDir> FProfile;
    std::unique_ptr<QLockFile> FProfileOwner;
    std::unique_ptr<QProcess> FProcess;
    qint64 FGroup = 0; // the process group of the office without windows
    qint64 FDetachedPid = 0;
    css::uno::Reference<css::uno::XComponentContext> FContext;
};
