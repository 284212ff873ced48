#include "platform/fb/fb_service.h"

#include "platform/fb/fb_api.h"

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
    fbapi::Raise(status, QStringLiteral("{Ошибка обслуживания базы данных %s}"), {database});
}

// The text of an answer item (its tag, a 2-byte length, the bytes), never
// read past the answer buffer.
QString AnswerText(const char *answer, qsizetype size)
{
    const qsizetype length = qsizetype(isc_vax_integer(answer + 1, 2));
    return QString::fromUtf8(answer + 3, std::clamp<qsizetype>(length, 0, size - 3));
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

void FbService::Run(const QString &database, const QByteArray &request, const Output &output)
{
    ServiceHandle service;
    Attach(service.handle, database);
    fbapi::Status status;
    isc_service_start(&status, &service.handle, nullptr, short(request.size()), request.constData());
    if (status.Failed())
        RaiseFailed(status, database);

    // The report ends with an empty line; a failure of the work itself comes
    // back as the status of a query.
    static const char item = isc_info_svc_line;
    char answer[16384];
    for (;;) {
        isc_service_query(&status, &service.handle, nullptr, 0, nullptr, 1, &item, sizeof answer, answer);
        if (status.Failed())
            RaiseFailed(status, database);
        if (answer[0] != isc_info_svc_line)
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
        if (status.Failed())
            RaiseFailed(status, database);
        if (answer[0] != isc_info_svc_running || isc_vax_integer(answer + 1, 4) == 0)
            break;
        QThread::msleep(20);
    }
}

void FbService::Backup(const QString &database, const QString &backupFile, BackupOptions options, const Output &output)
{
    qint32 flags = 0;
    if (options & BackupOption::IgnoreChecksums)
        flags |= isc_spb_bkp_ignore_checksums;
    if (options & BackupOption::IgnoreLimbo)
        flags |= isc_spb_bkp_ignore_limbo;
    if (options & BackupOption::NoGarbageCollection)
        flags |= isc_spb_bkp_no_garbage_collect;
    fbapi::ParamBlock more;
    more.LongString(isc_spb_bkp_file, fbapi::FileName(backupFile));
    more.BareInt(isc_spb_options, flags);
    if (output)
        more.Tag(isc_spb_verbose);
    Run(database, Append(Request(isc_action_svc_backup, database), more), output);
}

void FbService::Restore(const QString &backupFile, const QString &database, int pageSize, RestoreOptions options,
                        const Output &output)
{
    qint32 flags = options & RestoreOption::Replace ? isc_spb_res_replace : isc_spb_res_create;
    if (options & RestoreOption::NoValidityCheck)
        flags |= isc_spb_res_no_validity;
    fbapi::ParamBlock request;
    request.Tag(isc_action_svc_restore);
    request.LongString(isc_spb_bkp_file, fbapi::FileName(backupFile));
    request.LongString(isc_spb_dbname, fbapi::FileName(database));
    request.BareInt(isc_spb_res_page_size, pageSize);
    request.BareInt(isc_spb_options, flags);
    if (output)
        request.Tag(isc_spb_verbose);
    Run(database, QByteArray(request.Data(), request.Size()), output);
}

void FbService::Validate(const QString &database, ValidateOptions options, const Output &output)
{
    // Mending validates fully by itself and refuses the validation switches beside it.
    qint32 flags = options & ValidateOption::Mend ? isc_spb_rpr_mend_db : isc_spb_rpr_validate_db | isc_spb_rpr_full;
    if (options & ValidateOption::IgnoreChecksum)
        flags |= isc_spb_rpr_ignore_checksum;
    fbapi::ParamBlock more;
    more.BareInt(isc_spb_options, flags);
    Run(database, Append(Request(isc_action_svc_repair, database), more), output);
}

void FbService::SetWriteMode(const QString &database, WriteMode mode)
{
    fbapi::ParamBlock more;
    more.Byte(isc_spb_prp_write_mode, char(mode == WriteMode::Sync ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async));
    Run(database, Append(Request(isc_action_svc_properties, database), more), {});
}
