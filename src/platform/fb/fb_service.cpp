#include "platform/fb/fb_service.h"

#include "platform/fb/fb_api.h"

#include <QFile>
#include <QThread>

#include <algorithm>

FbService::FbService(QString server, QString userName, QString password)
    : FServer(std::move(server))
    , FUserName(std::move(userName))
    , FPassword(std::move(password))
{
}

namespace {

class ServiceHandle {
public:
    ~ServiceHandle()
    {
        if (handle != 0) {
            fbapi::Status status;
            isc_service_detach(&status, &handle);
        }
    }
    isc_svc_handle handle = 0;
};

QByteArray Request(char action, const QString &database)
{
    fbapi::ParamBlock request;
    request.Tag(action);
    request.LongString(isc_spb_dbname, fbapi::FileName(database));
    return QByteArray(request.Data(), request.Size());
}

QByteArray Append(QByteArray request, const fbapi::ParamBlock &more)
{
    return request.append(more.Data(), more.Size());
}

[[noreturn]] void RaiseFailed(const fbapi::Status &status, const QString &database)
{
    const QString message = QStringLiteral("{Ошибка обслуживания базы данных %s}");
    if (status.Contains(isc_already_opened))
        throw EFbDatabaseInUse(message, {database}, status.SqlCode(), status.GdsCode(), status.Text());
    fbapi::Raise(status, message, {database});
}

// The text of an answer item (its tag, a 2-byte length, the bytes), never
// read past the answer buffer.
QString AnswerText(const char *answer, qsizetype size)
{
    const qsizetype length = qsizetype(isc_vax_integer(answer + 1, 2));
    return QString::fromUtf8(answer + 3, std::clamp<qsizetype>(length, 0, size - 3));
}

// A validation's findings come as messages of the gfix facility: a summary,
// then a count of each kind found.
ISC_STATUS GfixMessage(int number)
{
    return isc_gfix_db_name - 1 + number;
}

bool IsValidationSummary(const fbapi::Status &status)
{
    return status.GdsCode() == GfixMessage(24);
}

// Damage is an error of a record or of any kind of page (counts 55 to 61),
// or a record warning (123): a record reading skips. Page warnings (124 to
// 129) are pages allocated and never used, lost space only.
bool ReportsDamage(const fbapi::Status &status)
{
    static const int damage[] = {55, 56, 57, 58, 59, 60, 61, 123};
    return std::ranges::any_of(damage, [&status](int number) { return status.Contains(GfixMessage(number)); });
}

} // namespace

void FbService::Attach(FbHandle &handle, const QString &database)
{
    fbapi::PrepareClient();
    const QString managerName =
        FServer.isEmpty() ? QStringLiteral("service_mgr") : FServer + QStringLiteral(":service_mgr");
    const QByteArray manager = managerName.toUtf8();
    fbapi::ParamBlock spb(isc_spb_version);
    spb.Tag(isc_spb_current_version);
    spb.String(isc_spb_user_name, FUserName.toUtf8());
    if (!FPassword.isEmpty())
        spb.String(isc_spb_password, FPassword.toUtf8());
    fbapi::Status status;
    isc_service_attach(&status, 0, manager.constData(), &handle, spb.Size(), spb.Data());
    if (status.Failed())
        RaiseFailed(status, database);
}

QString FbService::RootDirectory()
{
    ServiceHandle service;
    Attach(service.handle, FServer);
    static const char item = isc_info_svc_get_env;
    char answer[1024];
    fbapi::Status status;
    isc_service_query(&status, &service.handle, nullptr, 0, nullptr, 1, &item, sizeof answer, answer);
    if (status.Failed())
        RaiseFailed(status, FServer);
    if (answer[0] != isc_info_svc_get_env)
        return QString();
    return AnswerText(answer, sizeof answer);
}

FbService::Findings FbService::Run(const QString &database, const QByteArray &request, const Output &output)
{
    ServiceHandle service;
    Attach(service.handle, database);
    Findings findings;
    // True when the service stopped with a validation's findings.
    const auto takeFindings = [&findings, &database](const fbapi::Status &status) {
        if (!status.Failed())
            return false;
        if (!IsValidationSummary(status))
            RaiseFailed(status, database);
        findings.lines.clear();
        for (const QString &line : status.Text().split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                findings.lines << line.trimmed();
        }
        findings.damage = ReportsDamage(status);
        return true;
    };
    fbapi::Status status;
    isc_service_start(&status, &service.handle, nullptr, short(request.size()), request.constData());
    takeFindings(status);

    // The report ends with an empty line; a failure of the work itself comes
    // back as the status of a query.
    static const char item = isc_info_svc_line;
    char answer[16384];
    for (;;) {
        isc_service_query(&status, &service.handle, nullptr, 0, nullptr, 1, &item, sizeof answer, answer);
        if (takeFindings(status) || answer[0] != isc_info_svc_line)
            break;
        const QString line = AnswerText(answer, sizeof answer);
        if (line.isEmpty())
            break;
        if (output)
            output(line);
    }
    // A quiet service may still be finishing its work.
    static const char running = isc_info_svc_running;
    for (;;) {
        isc_service_query(&status, &service.handle, nullptr, 0, nullptr, 1, &running, sizeof answer, answer);
        if (takeFindings(status) || answer[0] != isc_info_svc_running || isc_vax_integer(answer + 1, 4) == 0)
            break;
        QThread::msleep(20);
    }
    return findings;
}

namespace {

qint32 BackupFlags(FbService::BackupOptions options)
{
    qint32 flags = 0;
    if (options & FbService::BackupOption::IgnoreChecksums)
        flags |= isc_spb_bkp_ignore_checksums;
    if (options & FbService::BackupOption::IgnoreLimbo)
        flags |= isc_spb_bkp_ignore_limbo;
    if (options & FbService::BackupOption::NoGarbageCollection)
        flags |= isc_spb_bkp_no_garbage_collect;
    return flags;
}

qint32 RestoreFlags(FbService::RestoreOptions options)
{
    qint32 flags = options & FbService::RestoreOption::Replace ? isc_spb_res_replace : isc_spb_res_create;
    if (options & FbService::RestoreOption::NoValidityCheck)
        flags |= isc_spb_res_no_validity;
    return flags;
}

} // namespace

void FbService::Backup(const QString &database, const QString &backupFile, BackupOptions options, const Output &output)
{
    fbapi::ParamBlock more;
    more.LongString(isc_spb_bkp_file, fbapi::FileName(backupFile));
    more.BareInt(isc_spb_options, BackupFlags(options));
    if (output)
        more.Tag(isc_spb_verbose);
    Run(database, Append(Request(isc_action_svc_backup, database), more), output);
}

void FbService::Restore(const QString &backupFile, const QString &database, int pageSize, RestoreOptions options,
                        const Output &output)
{
    fbapi::ParamBlock request;
    request.Tag(isc_action_svc_restore);
    request.LongString(isc_spb_bkp_file, fbapi::FileName(backupFile));
    request.LongString(isc_spb_dbname, fbapi::FileName(database));
    request.BareInt(isc_spb_res_page_size, pageSize);
    request.BareInt(isc_spb_options, RestoreFlags(options));
    if (output)
        request.Tag(isc_spb_verbose);
    Run(database, QByteArray(request.Data(), request.Size()), output);
}

void FbService::Validate(const QString &database, ValidateOptions options, const Output &output)
{
    // Mending validates fully by itself and refuses the validation switches beside it.
    qint32 flags = isc_spb_rpr_mend_db;
    if (!(options & ValidateOption::Mend))
        flags = isc_spb_rpr_validate_db | isc_spb_rpr_full | (options & ValidateOption::ReadOnly ? isc_spb_rpr_check_db : 0);
    if (options & ValidateOption::IgnoreChecksum)
        flags |= isc_spb_rpr_ignore_checksum;
    fbapi::ParamBlock more;
    more.BareInt(isc_spb_options, flags);
    const Findings findings = Run(database, Append(Request(isc_action_svc_repair, database), more), output);
    if (output) {
        for (const QString &line : findings.lines)
            output(line);
    }
    if (findings.damage && !(options & ValidateOption::Mend))
        throw EDatabaseError(QStringLiteral("{База данных %s повреждена}"), {database}, findings.lines.join(QLatin1Char('\n')));
}

void FbService::SetWriteMode(const QString &database, WriteMode mode)
{
    fbapi::ParamBlock more;
    more.Byte(isc_spb_prp_write_mode, char(mode == WriteMode::Sync ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async));
    Run(database, Append(Request(isc_action_svc_properties, database), more), {});
}

bool FbService::Shutdown(const QString &database)
{
    fbapi::ParamBlock more;
    more.Byte(isc_spb_prp_shutdown_mode, char(isc_spb_prp_sm_full));
    more.BareInt(isc_spb_prp_attachments_shutdown, 0);
    try {
        Run(database, Append(Request(isc_action_svc_properties, database), more), {});
    } catch (const EFbError &error) {
        // Full is the deepest shutdown: asking for it again is the only way to an invalid target.
        if (error.GdsCode() == isc_bad_shutdown_mode)
            return false;
        throw;
    }
    return true;
}

void FbService::Online(const QString &database)
{
    fbapi::ParamBlock more;
    more.Byte(isc_spb_prp_online_mode, char(isc_spb_prp_sm_normal));
    Run(database, Append(Request(isc_action_svc_properties, database), more), {});
}

namespace {

// What a query sends ahead of any data: wait at most a second for the
// service's answer, so that a quiet service does not hold the client.
QByteArray QueryTimeout()
{
    QByteArray block;
    block.append(char(isc_info_svc_timeout));
    block.append(char(4)).append(char(0));
    block.append(char(1)).append(char(0)).append(char(0)).append(char(0));
    return block;
}

// Walks the items of a streaming service's answer up to its end. Read takes
// an item it knows (its tag first), gives the bytes it took (0: an item it
// does not know, which refuses the stream with Refusal) and notes whether
// the service has more to give; notes of more to come need no reader.
// Returns whether the service has more to say; false for a cut answer.
bool WalkAnswer(const char *answer, qsizetype size, const std::function<qsizetype(const char *, qsizetype, bool &)> &read,
                const QString &refusal, const QString &server)
{
    bool more = false;
    for (qsizetype at = 0; at < size && answer[at] != isc_info_end;) {
        switch (answer[at]) {
        case isc_info_truncated:
        case isc_info_svc_timeout:
        case isc_info_data_not_ready:
            more = true;
            ++at;
            continue;
        default:
            break;
        }
        const qsizetype taken = read(answer + at, size - at, more);
        if (taken < 0)
            return false;
        if (taken == 0)
            throw EDatabaseError(refusal, {server});
        at += taken;
    }
    return more;
}

// The item with a 2-byte length at the start of Item: the bytes it takes,
// or -1 when it runs past the answer.
qsizetype LengthItemSize(const char *item, qsizetype left)
{
    if (left < 3)
        return -1;
    const qsizetype length = qsizetype(isc_vax_integer(item + 1, 2));
    return 3 + length <= left ? 3 + length : -1;
}

[[noreturn]] void RaiseLocalFile(const QFile &file)
{
    throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {file.fileName(), file.errorString()});
}

} // namespace

void FbService::Stream(const QString &database, const QByteArray &request, const QByteArray &items,
                       const std::function<QByteArray()> &send, const std::function<bool(const char *, qsizetype)> &answer)
{
    ServiceHandle service;
    Attach(service.handle, database);
    fbapi::Status status;
    isc_service_start(&status, &service.handle, nullptr, short(request.size()), request.constData());
    if (status.Failed())
        RaiseFailed(status, database);
    static thread_local char buffer[0xFFFF];
    for (;;) {
        const QByteArray block = QueryTimeout() + send() + char(isc_info_end);
        isc_service_query(&status, &service.handle, nullptr, static_cast<unsigned short>(block.size()), block.constData(),
                          static_cast<unsigned short>(items.size()), items.constData(), static_cast<unsigned short>(sizeof buffer), buffer);
        if (status.Failed())
            RaiseFailed(status, database);
        if (!answer(buffer, qsizetype(sizeof buffer)))
            return;
    }
}

void FbService::BackupToLocalFile(const QString &database, const QString &localFile, BackupOptions options)
{
    fbapi::ParamBlock more;
    more.LongString(isc_spb_bkp_file, QByteArrayLiteral("stdout"));
    more.BareInt(isc_spb_options, BackupFlags(options));
    QFile file(localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseLocalFile(file);
    const QByteArray items(1, char(isc_info_svc_to_eof));
    // The backup comes as pieces of data; an empty piece without a note of
    // more to come ends it.
    Stream(database, Append(Request(isc_action_svc_backup, database), more), items, [] { return QByteArray(); },
           [&](const char *answer, qsizetype size) {
               return WalkAnswer(
                   answer, size,
                   [&](const char *item, qsizetype left, bool &more) -> qsizetype {
                       if (item[0] != isc_info_svc_to_eof)
                           return 0;
                       const qsizetype taken = LengthItemSize(item, left);
                       if (taken > 3 && file.write(item + 3, taken - 3) != taken - 3)
                           RaiseLocalFile(file);
                       more = more || taken > 3;
                       return taken;
                   },
                   QStringLiteral("{Сервер %s не может передать копию базы данных}"), FServer);
           });
    if (!file.flush())
        RaiseLocalFile(file);
}

void FbService::RestoreFromLocalFile(const QString &localFile, const QString &database, int pageSize,
                                     RestoreOptions options)
{
    fbapi::ParamBlock request;
    request.Tag(isc_action_svc_restore);
    request.LongString(isc_spb_bkp_file, QByteArrayLiteral("stdin"));
    request.LongString(isc_spb_dbname, fbapi::FileName(database));
    request.BareInt(isc_spb_res_page_size, pageSize);
    request.BareInt(isc_spb_options, RestoreFlags(options));
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        RaiseLocalFile(file);
    // The service asks for as many bytes as it wants next; what one query
    // carries is bounded by the 2-byte length of the block.
    constexpr qsizetype MostPerQuery = 0xFFFF - 16;
    qsizetype wanted = 0;
    const QByteArray items = QByteArray(1, char(isc_info_svc_stdin)).append(char(isc_info_svc_line));
    Stream(database, QByteArray(request.Data(), request.Size()), items,
           [&] {
               if (wanted == 0)
                   return QByteArray();
               const QByteArray data = file.read(std::min(wanted, MostPerQuery));
               if (file.error() != QFileDevice::NoError)
                   RaiseLocalFile(file);
               wanted = 0;
               QByteArray block(1, char(isc_info_svc_line));
               block.append(char(data.size() & 0xFF)).append(char(data.size() >> 8)).append(data);
               return block;
           },
           [&](const char *answer, qsizetype size) {
               return WalkAnswer(
                   answer, size,
                   [&](const char *item, qsizetype left, bool &more) -> qsizetype {
                       if (item[0] == isc_info_svc_stdin) {
                           if (left < 5)
                               return -1;
                           wanted = qsizetype(isc_vax_integer(item + 1, 4));
                           more = more || wanted > 0;
                           return 5;
                       }
                       if (item[0] != isc_info_svc_line)
                           return 0;
                       const qsizetype taken = LengthItemSize(item, left);
                       more = more || taken > 3;
                       return taken;
                   },
                   QStringLiteral("{Сервер %s не может принять копию базы данных}"), FServer);
           });
}
