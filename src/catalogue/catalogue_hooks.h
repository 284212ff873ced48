#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class DataSet;

// What the catalogue editor needs of the session above it, installed by the
// shell. A hook left unset does nothing or gives an empty value.
struct CatalogueHooks {
    // Help topic by ID (F1).
    std::function<void(int ID)> ShowHelpByID;
    // The window caption's parts: client number, server name, base number.
    std::function<int()> ClientID;
    std::function<QString()> ServerName;
    std::function<QString()> BaseNumber;
    // The user and status editors on the current record of their data set
    // (in edit or insert state); each posts and applies when saved.
    std::function<void(DataSet &Users)> EditUser;
    std::function<void(DataSet &Status)> EditStatus;
    // A GET through the user's proxy; raises with the user's message when
    // no answer came.
    std::function<QByteArray(const QUrl &Url)> HttpGet;
    // The program's own build number.
    std::function<int()> ProgramBuild;
    // The template of a report of the report list as the report host
    // prints it, loaded from all its sources.
    std::function<QByteArray(int ReportID)> ReportTemplate;
};

CatalogueHooks &CatalogueSessionHooks();
