#pragma once

#include <QDate>
#include <QString>

// What becomes of an offer file once it has loaded: a copy goes into the
// archive folder's "yyyy.MM/dd" folder of the day (a copy of the same name
// already there stays as it is), and the file itself is deleted when the
// user asked for that. Failures are ignored: the copy or the deletion simply
// does not happen, and the load stands.
void ArchiveOfferFile(const QString &FileName, const QString &SaveDir, bool DeleteSource, const QDate &Today);

// The archive folder as configured, without trailing separators.
QString TrimmedSaveDir(const QString &SaveDir);
