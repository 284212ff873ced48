#pragma once

#include "production/production_area.h"

#include <QList>
#include <QString>
#include <QStringList>

// The tokens of one scan in the order they are decoded, and the area each
// belongs to. A token that begins with an area's prefix makes that area
// current (the prefix is cut off); an "NID" token makes the area with its
// number current for the token after it. Otherwise the current area stays.
class ScanTokens {
public:
    // The barcode field, upper-cased and split at ";".
    explicit ScanTokens(const QString &Field);

    // Tokens appended while decoding are handled after the others.
    void Append(const QString &Token);
    // The next token with a leading zero expanded; Area becomes the index in
    // Areas of the area it is decoded in (unchanged when nothing selects
    // one). False when no token remains.
    bool Next(const QList<ProductionArea> &Areas, int &Area, QString &Token);

private:
    QStringList FTokens;
    qsizetype FNext = 0;
};
