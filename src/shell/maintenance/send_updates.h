#pragma once

#include <QString>
#include <QStringList>

class CommandLine;

// What SendUpdates publishes and as whom.
struct UpdatesUpload {
    // File parts by their field names: "UpdatesInfo", "UpdatesBase",
    // "UpdatesInstall", "UpdatesExe"; an empty name sends no part.
    QString Info, Base, Install, Exe;
    QString Region;
    QString User;
    QString Password;
};

// The upload as the switches give it; a missing "User" or "Pas" falls back
// to "SUser" and "SPas" (scrambled) of the order server's machine key.
UpdatesUpload UpdatesUploadFromSwitches(const CommandLine &Arguments);

// Posts the form to "http://" + host + "/index.php" of each host in turn. An
// answer whose "Result" is not "ok" raises the host and the result text, an
// unreachable host the client's error; either ends before the next host.
void SendUpdates(const UpdatesUpload &Upload, const QStringList &Hosts);

// The mode "SendUpdates": the switches, the registry's order servers; when
// one of them is not configured it raises before sending anything.
void RunSendUpdates(const CommandLine &Arguments);
