#pragma once

#include <QString>

// The mode "GenUpdatesInfo": publishes the catalogue "brelmox/DATA/BRGLOBAL.FDB"
// under Folder and the program file into Folder's "output" folder, in the
// forms the update service hands out: "info.xml" (the program's version,
// the catalogue's update label and marker), "brglobal.zlib" and
// "brelmox_d.zlib". The catalogue is published from a consistent copy (a
// backup restored into a temporary file), never from the live file. A
// missing catalogue or output folder raises.
void GenUpdatesInfo(const QString &Folder, const QString &ProgramFile, const QString &ProgramVersion);

// The mode "GenUpdatesInfo" from the current folder, for this program file.
void RunGenUpdatesInfo();
