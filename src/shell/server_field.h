#pragma once

#include <QString>

// The text of the login window's server field. A leading "\\" is dropped;
// then a path beginning with "/" (also written "\/") names a local folder of
// databases, and anything else a database server's host, optionally followed
// by ":" and the
// number of a database in that server's base list. When the part between
// the first ":" and the next one (or the end) is an integer it becomes the
// number and the field keeps only the host; otherwise the field stays as it
// is and the number is the one the window shows.
struct ServerField {
    bool LocalFolder = false;
    // The text the field keeps after the parse.
    QString Text;
    // The server's host; empty for a local folder.
    QString Host;
    // The folder of the databases, with a trailing "/"; empty for a server.
    QString Folder;
    // The database number; 0 for a local folder.
    int BaseNumber = 0;

    static ServerField Parse(const QString &FieldText, int ShownNumber);
    // The field text that names a local folder.
    static QString LocalFolderText(const QString &Folder);
    // The host of a server field: its text up to the first ":".
    static QString HostOf(const QString &FieldText);
    // The server as window titles name it: a local folder's is this
    // computer, named as the network knows it, so that no title shows a path.
    static QString TitleText(const QString &FieldText);
};
