#pragma once

// Internal to the Firebird layer: the C client API and the helpers around it.
// Public headers keep ibase.h out; they hold handles as FbHandle.

#include "platform/fb/fb_error.h"

#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <type_traits>

static_assert(std::is_same_v<FB_API_HANDLE, unsigned int>, "FbHandle must match the client's handle type");

namespace fbapi {

struct Status {
    ISC_STATUS_ARRAY vector{};
    ISC_STATUS *operator&() { return vector; }
    bool Failed() const { return vector[0] == 1 && vector[1] != 0; }
    qint64 GdsCode() const { return Failed() ? qint64(vector[1]) : 0; }
    bool Contains(ISC_STATUS code) const;
    // The server dropped the attachment: every later call on it fails too.
    bool ConnectionLost() const;
    int SqlCode() const;
    // All lines of Firebird's message.
    QString Text() const;
};

// The error for a failed call: message and arguments of the user's text, with
// the SQL code attached and Firebird's message as the detail.
[[noreturn]] void Raise(const Status &status, const QString &message, QStringList arguments = {});

// Raises when the call failed: a lock conflict as EFbLockConflict naming the
// table that the statement sqlText writes to, a dropped attachment as
// EFbConnectionLost, anything else with the generic database message.
void Check(const Status &status, const QString &sqlText = {});

// The creation of the environment before the first call into the client:
// FIREBIRD_LOCK and the shutdown at exit.
void PrepareClient();

// Parameter blocks: DPB and service-attach blocks use one-byte lengths and
// length-prefixed integers; service requests use two-byte lengths and bare integers.
class ParamBlock {
public:
    explicit ParamBlock(char version = 0)
    {
        if (version != 0)
            FData.append(version);
    }
    void Tag(char tag) { FData.append(tag); }
    void Byte(char tag, char value);
    void String(char tag, const QByteArray &value);
    void Int(char tag, qint32 value);
    void LongString(char tag, const QByteArray &value);
    void BareInt(char tag, qint32 value);

    const char *Data() const { return FData.constData(); }
    short Size() const { return short(FData.size()); }

private:
    QByteArray FData;
};

QByteArray FileName(const QString &path);

} // namespace fbapi
