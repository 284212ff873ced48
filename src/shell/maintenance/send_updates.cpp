#include "shell/maintenance/send_updates.h"

#include "shell/command_line.h"
#include "shell/http_exchange.h"
#include "shell/maintenance/maintenance_settings.h"

#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMimeDatabase>

#include <memory>

namespace {

QString Switch(const CommandLine &Arguments, const QString &Name)
{
    QString value;
    Arguments.FindValue(Name, value);
    return value;
}

QHttpPart TextPart(const QString &Name, const QString &Value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(Name));
    part.setBody(Value.toUtf8());
    return part;
}

void AddFilePart(QHttpMultiPart &Form, const QString &Name, const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    auto file = std::make_unique<QFile>(FileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("%s: %s"), {FileName, file->errorString()});
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(Name, QFileInfo(FileName).fileName()));
    part.setHeader(QNetworkRequest::ContentTypeHeader,
                   QMimeDatabase().mimeTypeForFile(FileName, QMimeDatabase::MatchExtension).name());
    part.setBodyDevice(file.get());
    file->setParent(&Form);
    file.release();
    Form.append(part);
}

} // namespace

UpdatesUpload UpdatesUploadFromSwitches(const CommandLine &Arguments)
{
    UpdatesUpload upload;
    upload.Info = Switch(Arguments, QStringLiteral("UpdatesInfo"));
    upload.Base = Switch(Arguments, QStringLiteral("UpdatesBase"));
    upload.Install = Switch(Arguments, QStringLiteral("UpdatesInstall"));
    upload.Exe = Switch(Arguments, QStringLiteral("UpdatesExe"));
    upload.Region = Switch(Arguments, QStringLiteral("UpdatesRegion"));
    const QString machineKey = QStringLiteral("\\Software\\Qel\\BMS");
    if (!Arguments.FindValue(QStringLiteral("User"), upload.User))
        upload.User = LoadStringFromRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SUser"));
    if (!Arguments.FindValue(QStringLiteral("Pas"), upload.Password))
        upload.Password =
            UnscrambleStoredPassword(LoadStringFromRegistry(RegistryLocalMachine, machineKey, QStringLiteral("SPas")));
    return upload;
}

void SendUpdates(const UpdatesUpload &Upload, const QStringList &Hosts)
{
    HttpExchange client;
    client.SetUserAgent(QStringLiteral("Brelmox"));
    client.SetTimeout(5000);
    for (const QString &host : Hosts) {
        // A form's files are read as it is sent, so each post has its own.
        QHttpMultiPart form(QHttpMultiPart::FormDataType);
        form.append(TextPart(QStringLiteral("user"), Upload.User));
        form.append(TextPart(QStringLiteral("psw"), Upload.Password));
        form.append(TextPart(QStringLiteral("action"), QStringLiteral("updates_send")));
        form.append(TextPart(QStringLiteral("region"), Upload.Region));
        AddFilePart(form, QStringLiteral("UpdatesInfo"), Upload.Info);
        AddFilePart(form, QStringLiteral("UpdatesBase"), Upload.Base);
        AddFilePart(form, QStringLiteral("UpdatesInstall"), Upload.Install);
        AddFilePart(form, QStringLiteral("UpdatesExe"), Upload.Exe);
        const HttpAnswer answer = client.Post(QUrl(QStringLiteral("http://") + host + QStringLiteral("/index.php")), form);
        if (!answer.Ok())
            throw Exception(QStringLiteral("%s: %s"), {host, answer.Error});
        const QString result = ReplyElement(answer.Body, QStringLiteral("Result"));
        if (result != QLatin1String("ok"))
            throw Exception(QStringLiteral("%s: %s"), {host, result});
    }
}

void RunSendUpdates(const CommandLine &Arguments)
{
    SendUpdates(UpdatesUploadFromSwitches(Arguments), OrderServers());
}
