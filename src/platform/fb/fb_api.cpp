#include "platform/fb/fb_api.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fbapi {

bool Status::Contains(ISC_STATUS code) const
{
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && vector[i] != isc_arg_end;) {
        const ISC_STATUS kind = vector[i];
        if (kind == isc_arg_gds && vector[i + 1] == code)
            return true;
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

bool Status::ConnectionLost() const
{
    return Failed() && (Contains(isc_net_read_err) || Contains(isc_net_write_err) || Contains(isc_network_error) ||
                        Contains(isc_lost_db_connection) || Contains(isc_att_shutdown));
}

int Status::SqlCode() const
{
    return Failed() ? int(isc_sqlcode(vector)) : 0;
}

QString Status::Text() const
{
    QStringList lines;
    const ISC_STATUS *cursor = vector;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    return lines.join(QLatin1Char('\n'));
}

void Raise(const Status &status, const QString &message, QStringList arguments)
{
    throw EFbError(message, std::move(arguments), status.SqlCode(), status.GdsCode(), status.Text());
}

namespace {

// The table a data-changing statement writes to; empty for anything else.
QString TargetTable(const QString &sqlText)
{
    static const QRegularExpression target(
        QStringLiteral(R"(^\s*(?:update\s+or\s+insert\s+into|update|delete\s+from|insert\s+into|merge\s+into)\s+([A-Za-z_][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = target.match(sqlText);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

} // namespace

void Check(const Status &status, const QString &sqlText)
{
    if (!status.Failed())
        return;
    if (status.Contains(isc_lock_conflict) || status.Contains(isc_update_conflict) || status.Contains(isc_deadlock)) {
        const QString text = status.Text();
        const QString table = TargetTable(sqlText);
        if (table.isEmpty())
            throw EFbLockConflict(QStringLiteral("{Запись изменяется другим пользователем, повторите позже}"), {},
                                  status.SqlCode(), status.GdsCode(), text, table);
        throw EFbLockConflict(QStringLiteral("{Запись таблицы %s изменяется другим пользователем, повторите позже}"),
                              {table}, status.SqlCode(), status.GdsCode(), text, table);
    }
    if (status.ConnectionLost())
        throw EFbConnectionLost(QStringLiteral("{Связь с сервером базы данных прервалась, повторите действие}"), {},
                                status.SqlCode(), status.GdsCode(), status.Text());
    Raise(status, QStringLiteral("{Ошибка базы данных}"));
}

namespace {

// Embedded Firebird keeps its lock files in /tmp/firebird unless told
// otherwise; the first user to create that folder owns it and locks everyone
// else out. A folder of our own, refused when someone else planted it.
void PrepareLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/firebird-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw EDatabaseError(QStringLiteral("{Не удалось создать папку блокировок Firebird %s}"), {folder});
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        throw EDatabaseError(QStringLiteral("{Папка блокировок Firebird %s принадлежит другому пользователю}"), {folder});
    qputenv("FIREBIRD_LOCK", path);
}

// A process killed while it held a mutex of a lock table that others share
// (the engine's trace table is one) leaves it held, and every later
// attachment through that folder waits for ever. Every process of ours keeps
// a shared lock on a marker in the folder for its whole life; one that finds
// none held is alone, so the engine's files there are stale and it removes
// them before its first attachment. The engine makes new ones.
void ClaimLockFolder()
{
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    const int marker = open(QFile::encodeName(folder + QStringLiteral("/brelmox.users")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a marker the engine's own handling stands.
    if (marker < 0)
        return;
    if (flock(marker, LOCK_EX | LOCK_NB) == 0) {
        const QDir lockFolder(folder);
        for (const QString &file : lockFolder.entryList({QStringLiteral("fb*")}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(lockFolder.filePath(file));
    }
    // Waits while another process clears the folder.
    while (flock(marker, LOCK_SH) != 0 && errno == EINTR) {
    }
}

void ShutdownClient()
{
    // The shutdown detaches what is left; see FbConnection::ReleaseAttachment.
    errno = 0;
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

} // namespace

void PrepareClient()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PrepareLockFolder();
        ClaimLockFolder();
        std::atexit(ShutdownClient);
    });
}

void ParamBlock::Byte(char tag, char value)
{
    FData.append(tag);
    FData.append(value);
}

namespace {

void CheckLength(const QByteArray &value, qsizetype limit)
{
    if (value.size() > limit)
        throw EDatabaseError(QStringLiteral("{Слишком длинный параметр подключения: %s}"), {QString::fromUtf8(value.left(40))});
}

} // namespace

void ParamBlock::String(char tag, const QByteArray &value)
{
    CheckLength(value, 255);
    FData.append(tag);
    FData.append(char(value.size()));
    FData.append(value);
}

void ParamBlock::Int(char tag, qint32 value)
{
    FData.append(tag);
    FData.append(char(4));
    for (int shift = 0; shift < 32; shift += 8)
        FData.append(char((quint32(value) >> shift) & 0xFF));
}

void ParamBlock::LongString(char tag, const QByteArray &value)
{
    CheckLength(value, 0xFFFF);
    FData.append(tag);
    FData.append(char(value.size() & 0xFF));
    FData.append(char(value.size() >> 8));
    FData.append(value);
}

void ParamBlock::BareInt(char tag, qint32 value)
{
    FData.append(tag);
    for (int shift = 0; shift < 32; shift += 8)
        FData.append(char((quint32(value) >> shift) & 0xFF));
}

QByteArray FileName(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace fbapi
