/*
 * Prepares Firebird databases for the data tests and opens modules on them. Building them is slow,
 * so each of three states (installed, upgraded, and after a whole login session) is built as a
 * shared template and its files are copied into the test's temporary folder. Builders and helpers
 * find the databases through the global Connection() values, so these have to point at the right
 * folder before a module or connection is made. A separate counter collects the schema statements
 * that are logged while it lives.
 */
#include "data_test_support.h"

#include "common/shared_template.h"
#include "data/base_files.h"
#include "data/dm/dm_f.h"
#include "data/login/brsrv_login.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/fb/fb_service.h"

#include <QDate>
#include <QDir>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {

// The files that make up a template. BuildInstalled has to create each of them, because the write
// mode is set and the copies are made by going through this list.
const QStringList BaseFiles = {QStringLiteral("BRGLOBAL.FDB"), QStringLiteral("BROFFERS.FDB"),
                               QStringLiteral("BRPRICES.FDB"), QStringLiteral("BRCUTS.FDB"),
                               QStringLiteral("BR_TESTER.FDB")};

void PointConnectionAt(const QString &folder)
{
    ConnectionValues &values = Connection();
    values.ServerPrefix.clear();
    // The folder ends with a separator because file names are appended to it directly.
    values.DataFolder = folder + QLatin1Char('/');
    values.OffersFolder = values.DataFolder;
    values.DatabaseUser = QStringLiteral("SYSDBA");
}

// Tests need no forced writes; the copies inherit this. A session's start
// switches them on for the databases made for its schema steps.
void WithoutForcedWrites(const QString &folder)
{
    const ConnectionValues &values = Connection();
    FbService service(QString(), values.DatabaseUser, values.DatabasePassword);
    for (const QString &file : BaseFiles)
        service.SetWriteMode(folder + QLatin1Char('/') + file, FbService::WriteMode::Async);
}

void BuildInstalled(const QString &folder)
{
    QDir().mkpath(folder);
    PointConnectionAt(folder);
    const ConnectionValues &values = Connection();
    const auto path = [&](const QString &file) -> QString { return values.DataFolder + file; };
    CreateInstalledBase(dbCatalogue, path(QStringLiteral("BRGLOBAL.FDB")), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbOrders, path(QStringLiteral("BROFFERS.FDB")), values.DatabaseUser, values.DatabasePassword);
    CreateInstalledBase(dbPrices, path(QStringLiteral("BRPRICES.FDB")), values.DatabaseUser, values.DatabasePassword);
    // The login creates the cutting and personal databases empty.
    TBRSRV module;
    // Made by the module and not by CreateInstalledBase, so these two start without tables.
    module.CreateBase(path(QStringLiteral("BRCUTS.FDB")));
    module.CreateBase(path(QStringLiteral("BR_TESTER.FDB")));
    WithoutForcedWrites(folder);
}

void BuildStarted(const QString &folder)
{
    BuildInstalled(folder);
    {
        // The module is destroyed with this block, before the write mode of its databases is
        // changed.
        const std::unique_ptr<TBRSRV> module = NewModule();
        RunStart(*module);
    }
    WithoutForcedWrites(folder);
}

void BuildSessionStarted(const QString &folder)
{
    BuildInstalled(folder);
    {
        const std::unique_ptr<TBRSRV> module = LoggedInModule();
        { const TDM dm(*module); }
        // The session may have started a clean-up in the background. It has to end before the
        // files serve as a template, or copies could be taken in the middle of its work.
        WaitForClearThread();
    }
    WithoutForcedWrites(folder);
}

void CopyTemplate(const QString &source, const QString &target)
{
    for (const QString &file : BaseFiles)
        CopyTemplateFile(source + QLatin1Char('/') + file, target + QLatin1Char('/') + file);
}

// A session on the orders database cleans orphan rows away on its first start
// of a day. The session template was made on some earlier day perhaps; its
// copy is marked as cleaned today, so that no clean-up takes the rows a test
// makes, whenever the template was made.
void MarkCleanedToday(const QString &orders)
{
    FbConnection base;
    base.SetDatabaseName(orders);
    base.SetUserName(Connection().DatabaseUser);
    base.SetPassword(Connection().DatabasePassword);
    FbTransaction &transaction = base.DefaultTransaction();
    // The day number of the database's clock, as the clean-up counts it.
    const QDateTime now = FbSelectValue(transaction, QStringLiteral("select current_timestamp from rdb$database")).toDateTime();
    // Days are counted from 30 December 1899, so 2 January 2024 is 45293.
    const qint64 today = QDate(1899, 12, 30).daysTo(now.date());
    transaction.ExecuteImmediate(QStringLiteral("set generator ClearBase to ") + QString::number(today));
    transaction.Commit();
}

QStringList &CountedStatements()
{
    // A message handler is a plain function without an object to write to, so the list is shared
    // by the handler and the counter.
    static QStringList statements;
    return statements;
}

QtMessageHandler previousHandler = nullptr;

void CountSchemaStatements(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Statements that are counted are not passed on, which keeps them out of the test's output;
    // other messages go to the handler that was there before.
    if (type == QtDebugMsg && qstrcmp(context.category, "brelmox.schema") == 0 && message.startsWith(QLatin1String("schema")))
        CountedStatements() << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// googletest finds this overload by the argument's type and uses it in failure messages, which
// then show text instead of a sequence of characters.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// One entry a line, so that two long lists can be compared by eye in a failure message.
void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << "{\n";
    for (const QString &line : list)
        *out << "  " << line.toStdString() << "\n";
    *out << "}";
}

DataTestFolder::DataTestFolder()
{
    if (!FDir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    // Done even before there are databases, so a test that only looks at paths never works on the
    // folder of an earlier one.
    PointConnectionAt(FDir.path());
}

QString DataTestFolder::Path(const QString &fileName) const
{
    return fileName.isEmpty() ? FDir.path() : FDir.filePath(fileName);
}

void DataTestFolder::Installed() const
{
    // Being static, the template is looked up, and built if need be, once per process; later calls
    // only copy.
    static const QString source = SharedTemplate(QStringLiteral("data_installed"), ProgramBuildKey(), BuildInstalled);
    CopyTemplate(source, FDir.path());
    // Building a template leaves Connection() pointing at the template's folder. Without this line
    // the test would work on the template itself and spoil it for others.
    PointConnectionAt(FDir.path());
}

void DataTestFolder::Started() const
{
    static const QString source = SharedTemplate(QStringLiteral("data_started"), ProgramBuildKey(), BuildStarted);
    CopyTemplate(source, FDir.path());
    PointConnectionAt(FDir.path());
}

void DataTestFolder::SessionStarted() const
{
    static const QString source =
        SharedTemplate(QStringLiteral("data_session"), ProgramBuildKey(), BuildSessionStarted);
    CopyTemplate(source, FDir.path());
    PointConnectionAt(FDir.path());
    // The mark goes into the copy, and only after Connection() is set, since it logs in with the
    // user and password held there.
    MarkCleanedToday(FDir.filePath(QStringLiteral("BROFFERS.FDB")));
}

QVariant CommittedValue(const QString &databaseName, const QString &sql, const QVariantList &params)
{
    // A connection of its own sees only what others have committed, which is the point of the
    // check.
    FbConnection other;
    other.SetDatabaseName(databaseName);
    other.SetUserName(Connection().DatabaseUser);
    other.SetPassword(Connection().DatabasePassword);
    return FbSelectValue(other.DefaultTransaction(), sql, params);
}

std::unique_ptr<DataSet> OpenBoundDataSet(TBRSRV &module, const QString &Table, int Code, const QString &Index)
{
    // The data set and the provider are tied by the same Code and by a name made from Table:
    // "clients" gives "dsp_clients". The provider has to exist before it is attached, and the
    // index is chosen before the data set opens.
    auto dataSet = std::make_unique<DataSet>();
    dataSet->SetName(Table);
    dataSet->SetTag(Code);
    dataSet->SetProviderName(QStringLiteral("dsp_") + Table);
    module.CreateProvider(Code, Table);
    module.AttachProvider(*dataSet);
    dataSet->SetIndexFieldNames(Index);
    dataSet->Open();
    return dataSet;
}

std::unique_ptr<TBRSRV> NewModule()
{
    auto module = std::make_unique<TBRSRV>();
    // The name comes first, because SetDBPaths derives the file of the personal database from it.
    module->_UserName = TestUser;
    module->SetDBPaths(true);
    return module;
}

std::unique_ptr<TBRSRV> LoggedInModule()
{
    auto module = std::make_unique<TBRSRV>();
    // Login returns 0 on success. A refusal is recorded as a failure of the test, yet the module
    // is still returned.
    if (Login(*module, TestUser, TestPassword) != 0)
        ADD_FAILURE() << "the test user cannot log in";
    module->CreateBases();
    return module;
}

void RunStart(TBRSRV &module)
{
    module.OpenDatabase(dbOrders);
    module.UpgradeUsersTable();
    module.OpenDatabase(dbPersonal);
    module.OpenDatabase(dbCatalogue);
    module.UpgradeOffersStatTable();
    module.CreateBases();
    module.FinishForcedWrites();
    // The version is written last, once the upgrade steps above have run.
    module.SetBaseVersion(187);
}

SchemaStatementCounter::SchemaStatementCounter()
{
    // The shared list may still hold what an earlier counter collected. It is emptied before the
    // debug messages are switched on and the handler is installed, so the count starts at zero.
    CountedStatements().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("brelmox.schema.debug=true"));
    previousHandler = qInstallMessageHandler(CountSchemaStatements);
}

SchemaStatementCounter::~SchemaStatementCounter()
{
    // Counters must not overlap: they share one list and one saved handler, and clearing the
    // filter rules switches the schema messages off for both.
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

const QStringList &SchemaStatementCounter::Statements() const
{
    // This is the shared list itself and not a snapshot: it grows with further statements, and the
    // next counter empties it.
    return CountedStatements();
}
