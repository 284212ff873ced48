#pragma once

#include <QByteArray>
#include <QString>

// Damage done to a database file behind the engine's back; the file still
// attaches. Record damage hits the first record of the first data page of a
// user table that holds rows.
enum class DatabaseDamage {
    // The bytes of a record after its header: a record error.
    RecordBody,
    // A record's header and bytes set to all ones: a record warning, and
    // reading skips the row.
    RecordOverwritten,
    // A record's length reaches past its page: a data page error.
    RecordLength,
    // A free page marked as used: lost space, a page warning only.
    OrphanPage,
};

// False when the file holds nothing to damage that way.
bool DamageDatabase(const QString &file, DatabaseDamage damage);

// The file's pages past the header page, which holds counters that every
// attachment moves.
QByteArray PagesPastHeader(const QString &file);
