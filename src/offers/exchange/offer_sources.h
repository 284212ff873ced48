#pragma once

#include <QDate>
#include <QString>

// What becomes of an offer file once it has loaded: a copy goes into the
// archive folder's "yyyy.MM/dd" folder of the day (a copy of the same name
// and content already there stays as it is and stands for it; another file
// of that name is kept as "name (2)" and so on), and the file itself is
// deleted when the user asked for that, with an archive folder only once its
// copy is there.
// The load stands whatever happens here: an archive that fails keeps the
// file where it was and gives the untranslated reason, a deletion that fails
// is ignored. Empty when nothing went wrong.
QString ArchiveOfferFile(const QString &FileName, const QString &SaveDir, bool DeleteSource, const QDate &Today);

// The archive folder as configured, without trailing separators.
QString TrimmedSaveDir(const QString &SaveDir);
