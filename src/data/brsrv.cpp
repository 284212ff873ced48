/*
 * Names, opens, closes and hands out the program's Firebird connections, and runs scripts on them.
 * SetDBPaths derives the file names from the connection values and _UserName, so both must be set
 * before it is called for a login. Database maps a code to its connection, and Transaction,
 * OpenDatabase and RetryLockConflicts build on it. The ZExecQuery methods go through ExecQuery,
 * which connects where needed, runs the script and commits with retaining.
 */
#include "data/brsrv.h"

#include "data/base_files.h"
#include "data/base_metadata.h"
#include "data/brsrv_components.h"
#include "foundation/connection_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/errors.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_transaction.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

TBRSRV *BRSRV = nullptr;

namespace {

// A static inside the function is built on first use, so the hook can be installed before a TBRSRV
// exists.
std::function<void()> &WaitForPThreadsHook()
{
    static std::function<void()> join;
    return join;
}

// The catalogue and prices are read rarely and close sooner.
constexpr int ShortIdle = 10000;
constexpr int LongIdle = 60000;

// Opens a connection and starts its transaction; a missing database file is
// named in the error.
void ConnectBase(FbConnection &base)
{
    if (!base.Connected()) {
        // An empty result skips the existence check, and Open then decides whether the database
        // can be reached.
        const QString file = LocalDatabaseFile(base.DatabaseName());
        if (!file.isEmpty() && !QFileInfo::exists(file))
            throw EDatabaseError(QStringLiteral("{Не найден файл базы данных %s}"), {base.DatabaseName()});
        base.Open();
    }
    // Checked apart from the connection, which can be open without a transaction, for example
    // after the rollback in RetryLockConflicts.
    if (!base.DefaultTransaction().Active())
        base.DefaultTransaction().StartTransaction();
}

// Whether the connection is open on that database with the login's credentials.
bool IsOpenAs(const FbConnection &connection, const QString &name, const ConnectionValues &values)
{
    // A changed user or password counts as not open, so SetDBPaths reconnects after a login with
    // other credentials.
    return connection.Connected() && connection.DatabaseName() == name &&
           connection.UserName() == values.DatabaseUser && connection.Password() == values.DatabasePassword;
}

} // namespace

TBRSRV::TBRSRV(QObject *owner)
    : QObject(owner)
    , d(std::make_unique<Components>())
    , FOffersTabsDoc(std::make_unique<TECXMLParser>())
{
    FSchemaVersion.fill(-1);
    FSchemaFailed.fill(false);
    // The idle check runs on this thread, so the connections kept for the
    // background threads get none.
    for (FbConnection *connection : d->All()) {
        if (d->ForThreads(connection))
            continue;
        connection->SetIdleTimer(connection == &d->G || connection == &d->P ? ShortIdle : LongIdle);
        connection->DefaultTransaction().SetIdleTimer(LongIdle);
    }
    CreateDesignQueries();
    SetDBPaths(false);
}

TBRSRV::~TBRSRV()
{
    // An exception leaving a destructor would end the program, so a failure is logged instead. It
    // also skips the remaining steps of this block.
    try {
        // The join comes first because the threads use connections that are closed below. Calling
        // an empty std::function would throw, hence the test.
        if (WaitForPThreadsHook())
            WaitForPThreadsHook()();
        CommitTransaction(d->G.DefaultTransaction());
        CommitTransaction(d->U.DefaultTransaction());
        d->UsersI->Close();
        SetDBPaths(false);
    } catch (const std::exception &error) {
        qWarning() << "closing the databases:" << error.what();
    }
}

void TBRSRV::SetWaitForPThreads(std::function<void()> join)
{
    WaitForPThreadsHook() = std::move(join);
}

FbConnection &TBRSRV::IBDatabaseG() { return d->G; }
FbConnection &TBRSRV::IBDatabaseU() { return d->U; }
FbConnection &TBRSRV::IBDatabaseO() { return d->O; }
FbConnection &TBRSRV::IBDatabaseC() { return d->C; }
FbConnection &TBRSRV::IBDatabaseP() { return d->P; }
FbConnection &TBRSRV::IBDataBase44() { return d->S44; }
FbConnection &TBRSRV::IBDatabase_SC() { return d->SC; }
FbConnection &TBRSRV::IBDatabase_CL() { return d->CL; }
FbConnection &TBRSRV::IBDatabaseImport() { return d->Import; }
FbTransaction &TBRSRV::IBTransactionG() { return d->G.DefaultTransaction(); }
FbTransaction &TBRSRV::IBTransactionU() { return d->U.DefaultTransaction(); }
FbTransaction &TBRSRV::IBTransactionO() { return d->O.DefaultTransaction(); }
FbTransaction &TBRSRV::IBTransactionC() { return d->C.DefaultTransaction(); }
FbTransaction &TBRSRV::IBTransactionP() { return d->P.DefaultTransaction(); }
FbStatement &TBRSRV::wq() { return d->wq; }
FbStatement &TBRSRV::iwqg() { return d->iwqg; }
FbStatement &TBRSRV::wq2() { return d->wq2; }
FbStatement &TBRSRV::iwqu() { return d->iwqu; }
FbStatement &TBRSRV::iwqo() { return d->iwqo; }
FbStatement &TBRSRV::wq_i44() { return d->wq_i44; }
FbStatement &TBRSRV::wq_status() { return d->wq_status; }
FbStatement &TBRSRV::iwqc() { return d->iwqc; }
FbStatement &TBRSRV::iwq_ip() { return d->iwq_ip; }
FbStatement &TBRSRV::wq_STAT() { return d->wq_STAT; }
FbStatement &TBRSRV::wq_sc() { return d->wq_sc; }
FbStatement &TBRSRV::wq_cl1() { return d->wq_cl1; }

// Ten is taken off once: 14 becomes 4 and gives the orders connection, while 2, 12 and 24 raise.
// The error shows the code as it was passed.
FbConnection &TBRSRV::Database(int CID)
{
    switch (CID > 10 ? CID - 10 : CID) {
    case dbCatalogue:
        return d->G;
    case dbPersonal:
        return d->U;
    case dbOrders:
        return d->O;
    case dbCutting:
        return d->C;
    case dbPrices:
        return d->P;
    default:
        throw EDatabaseError(QStringLiteral("{Неверный код базы данных: %s}"), {QString::number(CID)});
    }
}

FbTransaction &TBRSRV::Transaction(int CID)
{
    return Database(CID).DefaultTransaction();
}

void TBRSRV::OpenDatabase(int CID)
{
    ConnectBase(Database(CID));
}

// Runs in a fixed order: names, closing of statements, end of transactions, reconnection settings,
// then the probe. Without TryConnect it stops before the probe, and each connection is left
// closed.
void TBRSRV::SetDBPaths(bool TryConnect)
{
    ConnectionValues &values = Connection();
    // The data folder alone decides the separator for both folders. values is a reference, so the
    // added separator stays in the connection values, and a second call finds it there and adds
    // nothing.
    const QChar separator = values.DataFolder.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    for (QString *folder : {&values.DataFolder, &values.OffersFolder}) {
        if (!folder->endsWith(separator))
            *folder += separator;
    }

    // For a user "ivan" the personal file is BR_IVAN.FDB and the own catalogue BRGLOBAL.IVAN.FDB.
    const QString user = _UserName.toUpper();
    const QString prefix = values.ServerPrefix;
    const QString catalogue = prefix + values.DataFolder + QStringLiteral("BRGLOBAL.FDB");
    const QString ownCatalogue = prefix + values.DataFolder + QStringLiteral("BRGLOBAL.") + user + QStringLiteral(".FDB");
    const QString orders = prefix + values.OffersFolder + QStringLiteral("BROFFERS.FDB");
    // Four connections share the orders file, so the background threads work beside the main one.
    // A connection missing from this table gets an empty name below and is never kept open.
    const QHash<const FbConnection *, QString> names = {
        {&d->G, catalogue},
        {&d->U, prefix + values.OffersFolder + QStringLiteral("BR_") + user + QStringLiteral(".FDB")},
        {&d->O, orders},
        {&d->C, prefix + values.OffersFolder + QStringLiteral("BRCUTS.FDB")},
        {&d->P, prefix + values.DataFolder + QStringLiteral("BRPRICES.FDB")},
        {&d->S44, orders},
        {&d->SC, orders},
        {&d->CL, orders},
    };

    for (FbStatement *query : d->Statements())
        query->Close();
    for (FbConnection *connection : d->All()) {
        // Ending a transaction here keeps its work, as the idle end does.
        if (connection->DefaultTransaction().Active()) {
            // A failed commit is logged and the loop goes on, so the other connections are still
            // closed and renamed.
            try {
                connection->DefaultTransaction().Commit();
            } catch (const Exception &error) {
                qWarning() << "closing" << connection->DatabaseName() << error.what();
            }
        }
        // A main connection already open on its database stays open: each
        // attachment is a round trip to a server, and the login calls this
        // twice. The catalogue's database is the user's own where the probe
        // found one.
        const QString name = names.value(connection);
        // The shared catalogue is kept only if this user's own file has already been looked for.
        // After a change of user the remembered name differs, so the connection closes and the
        // probe searches again.
        const bool keep = TryConnect && !name.isEmpty() && !d->ForThreads(connection) &&
                          (connection == &d->G ? IsOpenAs(*connection, ownCatalogue, values) ||
                                                     (IsOpenAs(*connection, catalogue, values) &&
                                                      d->OwnCatalogueProbed == ownCatalogue)
                                               : IsOpenAs(*connection, name, values));
        if (keep)
            continue;
        // Closed before its settings change, as they take effect when a connection attaches. The
        // character set goes back to UTF8, so an earlier WIN1251 answer does not carry over to
        // another file.
        connection->Close();
        connection->SetDatabaseName(name);
        connection->SetUserName(values.DatabaseUser);
        connection->SetPassword(values.DatabasePassword);
        connection->SetCharSet(QStringLiteral("UTF8"));
    }
    if (!TryConnect)
        return;

    // A database that refuses UTF8 is used with WIN1251 from now on. The
    // probe of a main connection leaves it open for use; each file is probed
    // once, and the background threads' connections to it take the answer.
    QHash<QString, QString> probed;
    for (FbConnection *connection : d->Named()) {
        if (!connection->Connected()) {
            const auto known = probed.constFind(connection->DatabaseName());
            // Another connection has already answered for this file, so this one takes the
            // character set and stays closed until it is used.
            if (known != probed.constEnd()) {
                connection->SetCharSet(*known);
                continue;
            }
            // The user's own catalogue replaces the shared one where it exists.
            if (connection == &d->G) {
                connection->SetDatabaseName(ownCatalogue);
                if (!ProbeCharSet(*connection)) {
                    connection->SetDatabaseName(catalogue);
                    ProbeCharSet(*connection);
                }
                // Set whether or not the own file was found. This lets the next call keep the
                // shared catalogue without probing again.
                d->OwnCatalogueProbed = ownCatalogue;
            } else {
                ProbeCharSet(*connection);
            }
        }
        // Stored after the probe, because the catalogue's name may have changed during it.
        // Connections kept open also leave their answer here.
        probed.insert(connection->DatabaseName(), connection->CharSet());
    }
}

// The full name and the credentials must both match an open connection; otherwise the answer comes
// from an attempt to open the database.
bool TBRSRV::RemoteBaseExist(const QString &filename, const QString &DBPATH)
{
    const ConnectionValues &values = Connection();
    const QString name = values.ServerPrefix + DBPATH + filename;
    // A connection of the module open on it answers without another attachment.
    for (FbConnection *connection : d->Named()) {
        if (IsOpenAs(*connection, name, values))
            return true;
    }
    return DatabaseOpens(name, values.DatabaseUser, values.DatabasePassword);
}

void TBRSRV::CreateBase(const QString &BaseName)
{
    // The schema steps of the session fill it.
    CreateDatabaseFile(BaseName, Connection().DatabaseUser, Connection().DatabasePassword, {},
                       ForcedWrites::AfterSchema);
}

// A full commit ends the transaction before the connection closes; a retaining one would leave it
// active. If the commit throws, the connection stays open.
void TBRSRV::CloseGBase()
{
    if (d->G.DefaultTransaction().Active())
        d->G.DefaultTransaction().Commit();
    d->G.Close();
}

// Retaining saves the work but keeps the transaction active, so open cursors survive. Without an
// active transaction nothing happens.
void TBRSRV::CommitTransaction(FbTransaction &Transaction)
{
    if (Transaction.Active())
        Transaction.CommitRetaining();
}

// If the script throws, the commit is skipped and the transaction stays active with whatever ran
// before. The caller decides about it, as RetryLockConflicts does by rolling back.
void TBRSRV::ExecQuery(FbConnection &Database, const QString &SqlText)
{
    ConnectBase(Database);
    FbScript(Database.DefaultTransaction()).Execute(SqlText);
    CommitTransaction(Database.DefaultTransaction());
}

void TBRSRV::ZExecQueryG(const QString &SqlText)
{
    ExecQuery(d->G, SqlText);
}

void TBRSRV::ZExecQueryU(const QString &SqlText)
{
    ExecQuery(d->U, SqlText);
}

void TBRSRV::ZExecQueryO(const QString &SqlText)
{
    ExecQuery(d->O, SqlText);
}

void TBRSRV::ZExecQueryC(const QString &SqlText)
{
    ExecQuery(d->C, SqlText);
}

void TBRSRV::ZExecQueryP(const QString &SqlText)
{
    ExecQuery(d->P, SqlText);
}

// Work may run up to 100 times, so it must be repeatable and must start its transaction itself, as
// the ZExecQuery methods do through ConnectBase. The rollback also discards uncommitted changes
// made in that transaction before this call. Exceptions other than a lock conflict pass straight
// to the caller.
void TBRSRV::RetryLockConflicts(int CID, const std::function<void()> &Work)
{
    // The other office's change is a statement or an apply, committed at once.
    constexpr int Tries = 100;
    // At most 99 pauses of 10 to 49 ms lie between the tries, so the waiting itself adds up to
    // roughly 1 to 5 seconds.
    for (int tries = 1;; ++tries) {
        try {
            Work();
            return;
        } catch (const EFbLockConflict &) {
            // The last conflict is rethrown before the rollback, so the caller receives it with
            // the transaction as Work left it.
            if (tries == Tries)
                throw;
            FbTransaction &transaction = Transaction(CID);
            if (transaction.Active())
                transaction.Rollback();
            // Apart, so two offices that met do not meet again at once.
            QThread::msleep(10 + QRandomGenerator::global()->bounded(40));
        }
    }
}

// With UTF8, "character set WIN1251" becomes "character set utf8"; with another character set the
// text returns unchanged. The match is purely textual, so quoted literals are changed too.
QString TBRSRV::FormatSQLUTF(const QString &s, const FbConnection &DB)
{
    if (DB.CharSet().toUpper() != QLatin1String("UTF8"))
        return s;
    static const QRegularExpression win1251(QStringLiteral("win1251"), QRegularExpression::CaseInsensitiveOption);
    // replace works in place, so it is given a copy and the caller's string stays as it was.
    return QString(s).replace(win1251, QStringLiteral("utf8"));
}
