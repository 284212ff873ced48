// A datagram of the worker's status channel as the order server's control
// panel reads it ("log:" lines and "status:" answers), handed to a fresh
// panel offscreen with a service manager that knows no unit. No crash, no
// exception; the log keeps the panel's bound.
#include "foundation/utils/text_helpers.h"
#include "server/order_server_worker.h"
#include "server/service_manager.h"
#include "server/ui/bm_control_f.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// fontconfig, freetype and Qt's font database keep their caches for the life
// of the process
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libQt6Gui.so\n";
}

namespace {

class NoUnits : public ServiceManager {
public:
    int ServiceGetStatus(const QString &) override { return Missing; }
    bool ServiceStart(const QString &) override { return false; }
    bool ServiceStop(const QString &) override { return false; }
    qint64 MainProcess(const QString &) override { return 0; }
    void EnableUnits(const QStringList &) override {}
    void DisableUnits(const QStringList &) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    // The panel reads its logins from a registry of its own.
    static QTemporaryDir registry;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, registry.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, registry.filePath(QStringLiteral("machine")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static NoUnits manager;
    // The panel's status requests go here and are never answered.
    static QUdpSocket worker;
    if (worker.state() != QAbstractSocket::BoundState && !worker.bind(QHostAddress::LocalHost, 0))
        std::abort();
    ControlPanelSetup setup;
    setup.WorkerStatusPort = worker.localPort();
    setup.StatusPort = 0;
    TBMControlF panel(manager, setup);
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    panel.PipeClientPipeMessage(datagram);
    panel.PipeClientPipeMessage(datagram);
    // A log datagram is two lines, each within the worker's bound (and the
    // "…" of a line cut there), with no control character left: a control
    // character shows as its escape, six times its size.
    const QString log = panel.Memo1->toPlainText();
    if (log.isEmpty())
        return 0;
    const QStringList lines = log.split(u'\n');
    if (lines.size() != 2)
        std::abort();
    for (const QString &line : lines) {
        if (line.size() > OrderServerWorker::MaxLogLineLength + 1
            || std::any_of(line.cbegin(), line.cend(), EscapedInOneLine))
            std::abort();
    }
    return 0;
}
