#pragma once

#include <QString>

class TXMLItem;

// The folder that holds the dealers' client catalogues, one sub-folder a
// client, with a trailing "/": the clients folder of the connection values,
// else the machine's setting "ClientsFolder" under "Software\Qel\Brelmox",
// else "clients" in the data folder.
QString ClientsRootFolder();

// Lists the profile systems and fittings systems of every client catalogue
// ("brglobal.fdb", letter case ignored) under Folder and its sub-folders:
// one child of Into per row with ZTYPE ("Профиль" or "Фурнитура"), NAME and
// FileName (the catalogue's path). A catalogue that cannot be read is left
// out; the survey goes on with the next one.
void SurveyClientCatalogues(const QString &Folder, TXMLItem &Into);
