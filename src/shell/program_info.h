#pragma once

#include <QString>

// The number of builds whose change list the program carries (TVHF).
constexpr int VersionHistoryCount = 34;

// What start-up learns about the program and reads out to the windows.
struct ProgramInfo {
    // Major, minor, release and build joined with "."; empty when unknown.
    QString VersionText;
    // The build the login window shows; "ver.txt" may replace it.
    int BuildNumber = VersionHistoryCount;
    // The current folder at start, with a trailing "/".
    QString StartFolder;
};

ProgramInfo &Program();

// The version the program was built as (four numbers joined with ".").
QString BuiltVersionText();
// Its major and minor number ("3.5"), which the windows show.
QString ProductVersion();
// "Brelmox" and that version: the title of the program's windows.
QString ProductTitle();

// The catalogue's update label (TBRSRV::GetObnStr) as the windows show it:
// the "N/A" of a catalogue without updates in the program's words.
QString ShownUpdateLabel(const QString &Label);

// The integer at the start of the file's text; Current when the file is
// missing, unreadable or does not begin with an integer.
int ReadBuildNumber(const QString &FileName, int Current);

// The folder with a trailing "/".
QString WithTrailingSlash(const QString &Folder);
