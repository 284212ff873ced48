#pragma once

#include <QString>

// Markers that live as long as the desktop session: files in the user's
// runtime folder, which the session's end clears.
QString SessionMarkerPath(const QString &Name);
// Creates the marker; true only for the call that created it, so of several
// starts in one desktop session just one wins.
bool CreateSessionMarker(const QString &Name);
