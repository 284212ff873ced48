#include "maintenance_test_support.h"

#include "foundation/utils/registry.h"

#include <QFile>
#include <QSettings>
#include <QTcpSocket>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The embedded engine's lock files in a folder of this process: every test
// works on its own copies of the databases, and a shared lock folder lets a
// stuck process of another build hold everyone's.
const bool ownLockFolder = [] {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brelmox-fblock-XXXXXX"));
    if (folder.isValid() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder.path()));
    return true;
}();

} // namespace

StandInService::StandInService()
{
    FServer.listen(QHostAddress::LocalHost);
    QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = FServer.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
    });
}

QString StandInService::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort());
}

void StandInService::Serve(QTcpSocket *Socket)
{
    QByteArray &data = FPending[Socket];
    data += Socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    ReceivedRequest request;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.Method = first.value(0);
    request.Target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.Headers.value("content-length", "0").toLongLong();
    if (data.size() < end + 4 + length)
        return;
    request.Body = data.mid(end + 4, length);
    data.remove(0, end + 4 + length);
    Requests.append(request);
    const StandInAnswer answer = Handler ? Handler(request) : StandInAnswer{};
    if (answer.Close) {
        Socket->abort();
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.Status) + " Answer\r\n";
    for (const auto &[name, value] : answer.Headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n";
    if (request.Method != "HEAD")
        reply += answer.Body;
    Socket->write(reply);
    Socket->disconnectFromHost();
}

TestSettings::TestSettings()
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FFolder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FFolder.filePath(QStringLiteral("machine")));
}

void TestSettings::Set(const QString &Name, const QString &Value)
{
    SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), Name, Value);
}

QHash<QByteArray, FormPart> FormParts(const ReceivedRequest &Request)
{
    QHash<QByteArray, FormPart> parts;
    const QByteArray type = Request.Headers.value("content-type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    qsizetype at = Request.Body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype start = at + boundary.size() + 2;
        const qsizetype next = Request.Body.indexOf(boundary, start);
        if (next < 0)
            break;
        const QByteArray part = Request.Body.mid(start, next - start - 2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart entry{part.left(split), part.mid(split + 4)};
        const qsizetype name = entry.Headers.indexOf("name=\"") + 6;
        parts.insert(entry.Headers.mid(name, entry.Headers.indexOf('"', name) - name), entry);
        at = next;
    }
    return parts;
}

void WriteFile(const QString &FileName, const QByteArray &Data)
{
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << FileName.toStdString();
    file.write(Data);
}

QByteArray ReadFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
