#pragma once

// Internal to the Firebird layer: the character sets a connection may use
// and the conversion of texts to and from them.

#include <QByteArray>
#include <QString>

class FbCodec {
public:
    virtual ~FbCodec() = default;
    // UTF8 or WIN1251 (any case); nullptr for anything else.
    static const FbCodec *Find(const QString &name);

    virtual QString Name() const = 0;
    // Firebird's RDB$CHARACTER_SET_ID.
    virtual int Id() const = 0;
    virtual QString Decode(const char *data, qsizetype size) const = 0;
    // False when a character has no code in the set.
    virtual bool Encode(const QString &text, QByteArray &bytes) const = 0;
};
