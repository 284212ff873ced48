/*
 * Collects an upload from the command line and posts it as one form to each order server in turn.
 * RunSendUpdates checks the configured hosts, then builds the upload, then sends. The hosts share
 * one client but not one form, and the first failure ends the run by an exception.
 */
#include "shell/maintenance/send_updates.h"

#include "data/network/form_parts.h"
#include "data/network/http_exchange.h"
#include "data/settings/maintenance_settings.h"
#include "foundation/utils/command_line.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"

#include <QHttpMultiPart>

namespace {

// The found flag is dropped, so callers cannot tell a missing switch from an empty one; User and
// Pas need that difference and call FindValue themselves.
QString Switch(const CommandLine &Arguments, const QString &Name)
{
    QString value;
    Arguments.FindValue(Name, value);
    return value;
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
    // Only the registry's copy goes through unscrambling; a password given by the switch is used
    // as it was typed.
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
    // Nothing is undone on failure: with hosts A and B, an error at B leaves the upload at A in
    // place, and a second run posts to A again.
    for (const QString &host : Hosts) {
        // A form's files are read as it is sent, so each post has its own.
        const auto fill = [&Upload](QHttpMultiPart &Form) {
            Form.append(FormTextPart(QStringLiteral("user"), Upload.User));
            Form.append(FormTextPart(QStringLiteral("psw"), Upload.Password));
            Form.append(FormTextPart(QStringLiteral("action"), QStringLiteral("updates_send")));
            Form.append(FormTextPart(QStringLiteral("region"), Upload.Region));
            AddFormFilePart(Form, QStringLiteral("UpdatesInfo"), Upload.Info);
            AddFormFilePart(Form, QStringLiteral("UpdatesBase"), Upload.Base);
            AddFormFilePart(Form, QStringLiteral("UpdatesInstall"), Upload.Install);
            AddFormFilePart(Form, QStringLiteral("UpdatesExe"), Upload.Exe);
        };
        const HttpAnswer answer = client.Post(QUrl(QStringLiteral("http://") + host + QStringLiteral("/index.php")), fill);
        if (!answer.Ok())
            throw Exception(QStringLiteral("%s: %s"), {host, answer.Error});
        const QString result = ReplyElement(answer.Body, QStringLiteral("Result"));
        // A delivered post is not yet an accepted one, so the reply's own verdict is tested too.
        // The comparison is exact: "OK" in capitals would raise.
        if (result != QLatin1String("ok"))
            throw Exception(QStringLiteral("%s: %s"), {host, result});
    }
}

void RunSendUpdates(const CommandLine &Arguments)
{
    // Both hosts are checked first: nothing goes out while one is not configured.
    const QStringList hosts = OrderServers();
    // The slot number ties a host to the setting it came from, so the list must keep the order
    // that OrderServers returned.
    for (int slot = 0; slot < hosts.size(); ++slot)
        RequireConfiguredService(hosts.at(slot), OrderServerSetting(slot));
    SendUpdates(UpdatesUploadFromSwitches(Arguments), hosts);
}
