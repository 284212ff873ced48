#include "platform/fb/fb_database_shutdown.h"

#include "platform/fb/fb_api.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_file_holders.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

// Another program's engine that only tries to attach (a workstation retrying
// its login every few tenths of a second) holds the file for a moment: the
// call is tried again for a while before the file counts as in use.
constexpr int InUseWait = 3000;
constexpr int InUseRetryPeriod = 50;

template <typename Call>
void WhileInUse(const Call &call)
{
    const QDeadlineTimer deadline(InUseWait);
    for (;;) {
        try {
            call();
            return;
        } catch (const EFbDatabaseInUse &) {
            if (deadline.hasExpired())
                throw;
        }
        QThread::msleep(InUseRetryPeriod);
    }
}

} // namespace

FbDatabaseShutdown::FbDatabaseShutdown(const QString &server, QString file, QString userName, QString password)
    : FService(server, userName, password)
    , FServer(server)
    , FFile(std::move(file))
    , FUserName(std::move(userName))
    , FPassword(std::move(password))
{
    try {
        WhileInUse([this] { FOwned = FService.Shutdown(FFile); });
    } catch (const EFbDatabaseInUse &error) {
        // Another program opened the file in its own engine, whose
        // attachments nobody can list: the programs holding it are named.
        const QStringList holders = FileHolders(FFile);
        if (holders.isEmpty())
            throw EDatabaseError(QStringLiteral("{База данных %s открыта другой программой; закройте её и повторите}"),
                                 {FFile}, error.Detail());
        throw EDatabaseError(QStringLiteral("{К базе данных %s подключены другие пользователи; отключите их и повторите}:\n%s"),
                             {FFile, holders.join(QLatin1Char('\n'))}, error.Detail());
    } catch (const EFbError &error) {
        if (error.GdsCode() != isc_shutfail)
            throw;
        const QStringList others = OtherAttachments();
        throw EDatabaseError(QStringLiteral("{К базе данных %s подключены другие пользователи; отключите их и повторите}:\n%s"),
                             {FFile, others.isEmpty() ? error.Detail() : others.join(QLatin1Char('\n'))});
    }
}

FbDatabaseShutdown::~FbDatabaseShutdown()
{
    if (!FOwned)
        return;
    try {
        WhileInUse([this] { FService.Online(FFile); });
    } catch (const Exception &) {
        // A failure is on its way already; the database stays shut, and
        // the next repack or update takes it as it is.
    }
}

bool FbDatabaseShutdown::Replaced(const QString &movedTo)
{
    FOwned = false;
    try {
        WhileInUse([&] { FService.Online(movedTo); });
    } catch (const Exception &) {
        return false;
    }
    return true;
}

QString FbDatabaseShutdown::StillShutNote(const QString &movedTo)
{
    return FillPlaceholders(Exception::Translate(QStringLiteral("{Прежняя база данных сохранена в файле %s, но осталась "
                                                                "закрытой для подключений; перепаковка этого файла откроет её}")),
                            {movedTo});
}

QStringList FbDatabaseShutdown::OtherAttachments() const
{
    QStringList others;
    try {
        FbConnection connection;
        connection.SetDatabaseName(FServer.isEmpty() ? FFile : FServer + QLatin1Char(':') + FFile);
        connection.SetUserName(FUserName);
        connection.SetPassword(FPassword);
        FbStatement query(connection.DefaultTransaction(),
                          QStringLiteral("select mon$user, coalesce(mon$remote_host, mon$remote_address), mon$remote_process, "
                                         "coalesce(mon$remote_pid, mon$server_pid) from mon$attachments "
                                         "where mon$attachment_id <> current_connection and mon$system_flag = 0"));
        query.Execute();
        while (query.Fetch()) {
            QStringList who;
            for (int column = 0; column < 3; ++column) {
                const QString text = query.Value(column).toString().trimmed();
                if (!text.isEmpty())
                    who << text;
            }
            who << QStringLiteral("PID ") + query.Value(3).toString();
            others << who.join(QStringLiteral(", "));
        }
        connection.Close();
    } catch (const Exception &) {
        // Who is attached is told when it can be; the refusal stands either way.
    }
    return others;
}
