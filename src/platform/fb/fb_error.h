#pragma once

#include "platform/errors.h"

// A failure reported by Firebird: the user message, with what Firebird said as
// its detail, so callers can react to a particular SQL code or engine error.
class EFbError : public EDatabaseError {
public:
    EFbError(QString message, QStringList arguments, int sqlCode, qint64 gdsCode, QString fbMessage);

    // SQLCODE of the failure (negative), 0 when the failure did not come from Firebird.
    int SqlCode() const { return FSqlCode; }
    // The first engine error code (isc_...), 0 when none.
    qint64 GdsCode() const { return FGdsCode; }
    // Firebird's own text, all lines of the status vector.
    const QString &FbMessage() const { return Detail(); }

private:
    int FSqlCode;
    qint64 FGdsCode;
};

// A row that another transaction holds: under "nowait" the statement fails at
// once instead of waiting. Table() names the table when the statement says it.
class EFbLockConflict : public EFbError {
public:
    EFbLockConflict(QString message, QStringList arguments, int sqlCode, qint64 gdsCode, QString fbMessage,
                    QString table);
    const QString &Table() const { return FTable; }

private:
    QString FTable;
};

// The server dropped the connection (it restarted, or the network went away):
// the attachment is dead. The layer attaches again on the next use and runs a
// statement once more when its transaction had no uncommitted changes, so
// callers see this only when such changes were lost or the second try failed.
class EFbConnectionLost : public EFbError {
public:
    using EFbError::EFbError;
};

// Another process's engine has the database file open (an embedded program,
// or a server beside this process's engine): this process cannot open it
// until that one lets go. A program that only tries to attach holds the file
// for a moment; one that attached holds it until it detaches.
class EFbDatabaseInUse : public EFbError {
public:
    using EFbError::EFbError;
};
