#pragma once

#include <QList>
#include <QString>

#include <optional>

// The order colours of the session's table cache ("Colors"), in the
// cache's order: ID, name and the stored font and background colours.
struct SessionColour {
    int ID = 0;
    QString Name;
    int Font = 0;
    int Background = 0;
};

QList<SessionColour> SessionColours();
// The colour of that ID; none for an ID below 1 or one the cache lacks.
std::optional<SessionColour> FindSessionColour(int ID);
