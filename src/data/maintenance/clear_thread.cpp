/*
 * Deletes orphan rows on a worker thread that holds its own connection, with one static pointer
 * keeping the latest run. StartClearThread joins the previous run, copies the connection settings
 * and creates a thread whose constructor starts it. run() then compares the day stored in a
 * generator with the server's date, and only when they differ stores the new day and goes through
 * the delete list. Each delete is committed or rolled back by itself, so the work of earlier ones
 * survives a later failure.
 */
#include "data/maintenance/clear_thread.h"

#include "platform/convert.h"
#include "platform/errors.h"

#include "data/brsrv.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDate>
#include <QLoggingCategory>

#include <memory>

// With the threshold at warnings, a run that stops is logged by default, while the info lines
// about skipped deletes appear only after this category's info level is switched on.
Q_LOGGING_CATEGORY(lcCleanUp, "brelmox.cleanup", QtWarningMsg)

namespace {

// In this order: orphan orders' constructions go first, so the later
// statements also take the children of those constructions.
const char *const Deletes[] = {
    "delete from constructions c where not exists (select id from offers o where o.id=c.pid)",
    "delete from offersstat c where not exists (select id from offers o where o.id=c.zoffersid)",
    "delete from offers_ch c where not exists (select id from offers o where o.id=c.oid)",
    "delete from barsparams b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from calcrep b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from calcrepu b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from constructions_user_data b where not exists (select id from constructions c where c.id = b.constructions_id)",
    "delete from constructions_ugols b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from constructions_nvpos b where not exists (select id from constructions c where c.id=b.constructions_id)",
    "delete from constructions_nonstandart b where not exists (select id from constructions c where c.id=b.constructions_id)",
    "delete from constructions_npos b where not exists (select id from constructions c where c.id=b.constructions_id)",
    "delete from constructions_arc b where not exists (select id from constructions c where c.id=b.constructions_id)",
    "delete from constructions_kompl b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from constructions_constr b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from constructions_sprofs b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from constructions_oc b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from nphistory b where not exists (select id from constructions c where c.id=b.cid)",
    "delete from nphistory b where not exists (select id from offers c where c.id=b.oid)",
    "delete from offerrecyclers b where not exists (select id from offers o where o.id=b.pid)",
    "delete from offersrep b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from offersrepd b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from partrecyclers b where pid > 0 and not exists (select id from parts c where c.id=b.pid)",
    "delete from tables b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from tablesc b where not exists (select id from constructions c where c.id=b.pid)",
    "delete from tnhistory b where not exists (select id from offers c where c.id=b.pid)",
};

std::unique_ptr<TClearThread> &LastRun()
{
    static std::unique_ptr<TClearThread> run;
    return run;
}

} // namespace

// FOrders is filled before the body starts the thread, so run() finds the settings complete. The
// class being final matters too: no derived part can still be under construction when run()
// begins.
TClearThread::TClearThread(const ConnectionSettings &Orders)
    : FOrders(Orders)
{
    start();
}

TClearThread::~TClearThread()
{
    // The join has to come first, since run() uses FOrders and a QThread must not be destroyed
    // while it is running.
    wait();
}

void TClearThread::run()
{
    // Local to run(), so the connection is opened, used and closed on the worker thread alone.
    FbConnection base;
    FbTransaction &transaction = base.DefaultTransaction();
    try {
        FOrders.Open(base);
        try {
            // Committed at once because the query below needs the generator to exist. When
            // creation fails, the retaining rollback leaves the transaction usable for that query.
            transaction.ExecuteImmediate(QStringLiteral("create generator ClearBase"));
            transaction.CommitRetaining();
        } catch (const Exception &) {
            // It exists since the first run.
            transaction.RollbackRetaining();
        }
        qint64 lastDay = 0;
        qint64 today = 0;
        {
            // A step of 0 reads the generator without moving it. The enclosing block destroys the
            // query before the commits that follow.
            FbStatement query(transaction,
                              QStringLiteral("select gen_id(ClearBase,0), current_timestamp from RDB$DATABASE"));
            query.Execute();
            query.Fetch();
            lastDay = query.Value(0).toLongLong();
            today = DateToDays(query.Value(1).toDateTime().date());
        }
        // With 45291 stored and a server date of 1 January 2024, which is day 45292, the deletes
        // run; a second start that day reads 45292 and skips them. A server clock set back also
        // counts as a different day.
        if (lastDay != today) {
            // Stored and committed before the deletes, so a run that breaks off halfway is not
            // repeated until the day changes.
            transaction.ExecuteImmediate(QStringLiteral("set generator ClearBase to ") + QString::number(today));
            transaction.CommitRetaining();
            for (const char *sql : Deletes) {
                try {
                    FbExecute(transaction, QString::fromLatin1(sql));
                    transaction.CommitRetaining();
                } catch (const Exception &error) {
                    qCInfo(lcCleanUp).noquote() << "skipped:" << sql << error.what();
                    transaction.RollbackRetaining();
                }
            }
        }
        transaction.Commit();
    } catch (const Exception &error) {
        qCWarning(lcCleanUp).noquote() << "stopped:" << error.what();
    }
    // Reached after a normal end and after a logged error alike.
    base.Close();
}

TClearThread *ClearThread()
{
    // The static pointer keeps ownership: the returned address is no longer valid after the next
    // StartClearThread or WaitForClearThread.
    return LastRun().get();
}

void StartClearThread(TBRSRV &Module)
{
    // Without this the new thread would already be running before the assignment below destroyed
    // the old one, and two runs could overlap.
    WaitForClearThread();
    LastRun() = std::make_unique<TClearThread>(ConnectionSettings::Of(Module.IBDatabase_CL()));
}

void WaitForClearThread()
{
    LastRun().reset();
}
