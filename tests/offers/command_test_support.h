#pragma once

#include "offers/offer_command_host.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// The window as the commands see it: what they log, how often they lock
// and unlock its controls, and when they hide and show it.
class RecordingHost : public OfferCommandHost {
public:
    void Log(const QString &s, int dtype) override { Logged << QString::number(dtype) + u':' + s; }
    void LockControls() override { ++Locks; }
    void UnlockControls() override { ++Unlocks; }
    void SetWindowShown(bool Shown) override { ShownChanges << Shown; }

    QStringList Logged;
    int Locks = 0;
    int Unlocks = 0;
    QList<bool> ShownChanges;
};

// A second user on a connection of its own holds a row lock until it goes:
// that of an order, or whatever rows Sql changes.
class OtherUserLock {
public:
    OtherUserLock(const QString &Database, int OrderID)
        : OtherUserLock(Database, QStringLiteral("update offers set zrem = 'other' where id = ?"), {OrderID})
    {
    }
    OtherUserLock(const QString &Database, const QString &Sql, const QVariantList &Params)
    {
        FConnection.SetDatabaseName(Database);
        FConnection.SetUserName(QStringLiteral("SYSDBA"));
        FbExecute(FConnection.DefaultTransaction(), Sql, Params);
    }
    ~OtherUserLock() { FConnection.DefaultTransaction().Rollback(); }
    OtherUserLock(const OtherUserLock &) = delete;
    OtherUserLock &operator=(const OtherUserLock &) = delete;

private:
    FbConnection FConnection;
};
