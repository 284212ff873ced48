#pragma once

#include <QString>

// Folders that the support team and the developers keep beside an
// installation, registry values under "Software\Qel\Brelmox" (current user):
//   "ClientsFolder"    where the clients' folders and support packages are filed
//   "DeveloperFolder"  templates under development; empty when unused

// The clients folder with a trailing "/".
QString ClientsFolder();
// A client's own folder: the clients folder and the client number with at
// least three digits, with a trailing "/" ("…/007/").
QString ClientFolder(int ClientID);
// The developer folder with a trailing "/"; empty when none is set.
QString DeveloperFolder();
