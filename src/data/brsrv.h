#pragma once

#include "data/schema_lock.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <map>
#include <memory>

class BaseMetadata;
class DataSet;
class DataSetProvider;
class EReconcileError;
class FbConnection;
class FbGeneratorStep;
class FbStatement;
class FbTransaction;
class ReconcileRecord;
class TECXMLParser;
struct SchemaTable;
enum class ReconcileAction;
enum class UpdateKind;

// Database codes by which data sets and statements name their database; a
// code plus 10 names the same database with updates by key fields only.
enum TDatabaseCode : int {
    dbCatalogue = 1,
    dbPersonal = 3,
    dbOrders = 4,
    dbCutting = 5,
    dbPrices = 6,
};

// The renumbering trigger of positions refuses rows it is itself changing:
// such a refusal is settled quietly (the change stays pending and the apply
// goes on). A row another office holds is a refusal like any other.
bool SettleRenumberingRefusal(const EReconcileError &E, ReconcileRecord &Record);

// The database access module: owns every Firebird connection of the system,
// builds the databases' file names from the connection values of the login,
// runs statements and scripts, hands out record IDs from the generators
// (one a table, named after it with "_ID"), creates and upgrades the schema,
// and carries the logged-in user's identity. One instance, BRSRV.
//
// Everything runs on the main thread except the connections kept for the
// background threads (IBDataBase44, IBDatabase_SC, IBDatabase_CL).
class TBRSRV : public QObject {
    Q_OBJECT
public:
    // DataModuleCreate: every connection closed, names set for an empty user.
    explicit TBRSRV(QObject *owner = nullptr);
    // DataModuleDestroy: joins the writer threads, commits the catalogue and
    // personal work and closes everything.
    ~TBRSRV() override;

    // --- connections -------------------------------------------------------
    FbConnection &IBDatabaseG();
    FbConnection &IBDatabaseU();
    FbConnection &IBDatabaseO();
    FbConnection &IBDatabaseC();
    FbConnection &IBDatabaseP();
    FbConnection &IBDataBase44();
    FbConnection &IBDatabase_SC();
    FbConnection &IBDatabase_CL();
    FbConnection &IBDatabaseImport();
    FbTransaction &IBTransactionG();
    FbTransaction &IBTransactionU();
    FbTransaction &IBTransactionO();
    FbTransaction &IBTransactionC();
    FbTransaction &IBTransactionP();
    // The connection of a database code (1, 3, 4, 5, 6 or those plus 10);
    // any other code raises.
    FbConnection &Database(int CID);
    FbTransaction &Transaction(int CID);
    // Opens the connection of a code with its transaction. A database file
    // that does not exist raises an error naming it.
    void OpenDatabase(int CID);

    // General queries on the databases, for the statements of other modules.
    FbStatement &wq();      // catalogue
    FbStatement &iwqg();    // catalogue
    FbStatement &wq2();     // personal
    FbStatement &iwqu();    // personal
    FbStatement &iwqo();    // orders
    FbStatement &wq_i44();  // orders
    FbStatement &wq_status(); // orders
    FbStatement &iwqc();    // cutting
    FbStatement &iwq_ip();  // prices
    FbStatement &wq_STAT(); // orders, statistics writer's connection
    FbStatement &wq_sc();   // orders, save writer's connection
    FbStatement &wq_cl1();  // orders, clean-up thread's connection

    // Closes every connection and sets every file name and parameter from
    // the connection values and _UserName; with TryConnect also probes each
    // database's character set (UTF8, else WIN1251) and looks for the
    // user's own catalogue file. Each attachment is a round trip to a
    // server, so with TryConnect a main connection that the probe opened
    // stays open, and one already open on its database with the same
    // credentials is kept (its transaction is committed either way).
    void SetDBPaths(bool TryConnect);
    // True when ServerPrefix + DBPATH + filename can be opened; a main
    // connection open on it answers without attaching.
    bool RemoteBaseExist(const QString &filename, const QString &DBPATH);
    // Creates a new database file under the full name BaseName. An existing
    // database is never replaced: that raises, and so does a failed creation,
    // which leaves no file behind.
    void CreateBase(const QString &BaseName);
    void CloseGBase();
    // Commit with retaining when active.
    static void CommitTransaction(FbTransaction &Transaction);

    // --- providers ---------------------------------------------------------
    // Makes sure a query named TableName ("select * from " + TableName on
    // the database of CID) and a provider named ProviderName (empty:
    // "dsp_" + TableName) on it exist; an existing one stays as it is. The
    // provider updates by key fields when UOK is set or CID is above 10, and
    // commits its database with retaining after applied updates.
    void CreateProvider(int CID, const QString &TableName, const QString &ProviderName = QString(),
                        bool UOK = false);
    // Binds the data set to the provider its ProviderName names; a command
    // text becomes the SQL of the provider's query. Nothing happens when
    // there is no such provider.
    void AttachProvider(DataSet &DataSet);
    // Gives every data set of the data module the default handlers it lacks;
    // the filters of SetTablescFLT and SetTNHistoryFLT then reach its data sets.
    void SetProviders(QObject &DataModule);
    void CDSBeforeOpen(DataSet &DataSet);
    void CDSBeforeExecute(DataSet &DataSet);
    // Skips refusals of the constructions renumbering trigger silently;
    // collects every other message in ReconcileErrorText and lets the
    // platform's reconcile dialog decide.
    ReconcileAction CDSReconcileError(DataSet &DataSet, const EReconcileError &E, UpdateKind UpdateKind,
                                      ReconcileRecord &Record);
    // A provider of the module by name (any case); nullptr when there is none.
    DataSetProvider *Provider(const QString &ProviderName) const;
    // The SQL of a query of the module; setting it reaches every provider on it.
    QString QuerySQL(const QString &QueryName) const;
    void SetQuerySQL(const QString &QueryName, const QString &SqlText);
    // A parameter value of a query, given to every provider on it.
    void SetQueryParam(const QString &QueryName, const QString &Name, const QVariant &Value);
    // The users of the orders database; applies its changes at once.
    DataSet &usersI();

    // Reopen the constructions or offcut-profile query, or refilter the
    // tablesc or tnhistory data set of the data module given to SetProviders
    // (or of this module), for one parent ID; false when it already showed
    // that parent.
    bool SetConstructionsFLT(int Pid);
    bool SetOstProfilesHistoryFLT(int Pid);
    bool SetTablescFLT(int Pid);
    bool SetTNHistoryFLT(int Pid);

    // --- statements --------------------------------------------------------
    // Run an SQL script on the catalogue, personal, orders, cutting or prices
    // database and commit with retaining; errors propagate.
    void ZExecQueryG(const QString &SqlText);
    void ZExecQueryU(const QString &SqlText);
    void ZExecQueryO(const QString &SqlText);
    void ZExecQueryC(const QString &SqlText);
    void ZExecQueryP(const QString &SqlText);
    // Runs Work, which changes rows of the database of CID that another
    // office may be changing at the same moment: a lock conflict rolls the
    // database's transaction back and runs Work again in a fresh one, for
    // some seconds at most; then the conflict goes to the caller.
    void RetryLockConflicts(int CID, const std::function<void()> &Work);
    // s with every "win1251" turned into "utf8" when DB talks UTF8.
    static QString FormatSQLUTF(const QString &s, const FbConnection &DB);

    // --- record IDs: the generator's value after the step ------------------
    // A failed reservation raises; it never hands out an ID.
    int ReserveOId(const QString &TableName, int NC);
    int ReserveGID(const QString &TableName);
    int ReserveUId(const QString &TableName);
    int ReserveLocalId(const QString &TableName);
    int ReservePId(const QString &TableName);

    // --- lookups -----------------------------------------------------------
    // The orders server's time; the local time when it cannot be read.
    QDateTime GetServerTime();
    // The catalogue's update marker, read on Q.
    static QString GetObnGUI(FbStatement &Q);
    // The catalogue's update label: "№" + number and " ( " + date + " )", or "N/A".
    static QString GetObnStr(FbStatement &Q);
    // Whether the user belongs to a comma list of group IDs and negated user
    // IDs; an empty list admits everybody.
    bool CheckInGroup(const QString &Group_IDS) const;
    // The ID of another client whose name matches NAME apart from case,
    // blanks and punctuation; 0 when there is none.
    int GetSameClientID(const QString &NAME, int ID);
    // Keeps the entries of List that stand for the units Start to
    // Start + Count - 1 of Total units spread evenly.
    static QString CommaListWindow(int Count, int Start, int Total, const QString &List);

    // --- schema (schema index: 1 catalogue, 2 personal, 4 orders, 5 cutting) --
    // Sends SqlText while the database's base_version is below 187; true when
    // it ran. A failure other than "already exists" is logged and keeps the
    // database below 187 until a later start succeeds.
    bool ExecUpgradeSQL(int Index, const QString &SqlText);
    // Writes base_version; 187 only to the databases whose upgrade had no
    // failure. Ends the schema steps: another office's start may begin its own.
    void SetBaseVersion(int N);
    // Switches forced writes on for the databases made for the schema steps
    // (ForcedWrites::AfterSchema), once those steps have run; a failure is
    // logged, and the next start tries again. The engine reopens the file of
    // a database whose write mode changes, so no other thread may use it
    // meanwhile: call it before the session's threads start, and before the
    // version is written, so a start killed in between does it again.
    void FinishForcedWrites();
    // Runs every schema step on the catalogue, orders, personal and cutting databases.
    void CreateBases();
    // Every character-set-less text domain of Q's database becomes WIN1251.
    static void ConvertDomainsToWin1251(FbStatement &Q);
    // The version read from a database, -1 before the first statement for it.
    int SchemaVersion(int Index) const;
    // Forgets what was read, so the next statements read the versions again.
    void ResetSchemaVersionCache();
    // The users and statistics tables of the orders database, brought up to
    // date by the login.
    void UpgradeUsersTable();
    void UpgradeOffersStatTable();

    // Schema changes for the upgrade statements of the data modules, each
    // sent through ExecUpgradeSQL with Firebird's own DDL. A text column
    // longer than the domain keeps its length; a blob column keeps its type.
    bool AlterColumnDomain(int Index, const QString &Table, const QString &Column, const QString &Domain);
    bool SetColumnNotNull(int Index, const QString &Table, const QString &Column);
    // A text column becomes a DDATE column of the same name: a new column
    // takes every stored text that reads as a date (any other text becomes
    // NULL), the old column and its index go, the new one is renamed and
    // indexed under IndexName. True when the column changed.
    bool ConvertTextColumnToDate(int Index, const QString &Table, const QString &Column, const QString &IndexName);
    // Brings one table of a database up to its layout (the schema steps'
    // rule), for the tables that the data modules add.
    void UpgradeTable(int Index, const SchemaTable &Table);
    // Whether the database's base_version is below the current one, so that
    // upgrade statements still go out. The first database found below it
    // makes this start wait until no other start runs schema steps on the
    // open orders database's folder, and hold that until SetBaseVersion;
    // the versions are read again after the wait.
    bool NeedsUpgrade(int Index);
    // Maintenance statements of the data modules, committed with retaining;
    // errors propagate. RemoveDuplicateIds keeps one row of each ID.
    // TrimHistory keeps the newest Keep rows of each KeyColumn value; a
    // history stores its IDs negated, so the newest have the lowest IDs.
    // SetGeneratorToMaxId moves the table's generator up to its largest ID
    // (0 for an empty table) when it is behind; it never moves it back.
    void RemoveDuplicateIds(int CID, const QString &Table);
    void TrimHistory(int CID, const QString &Table, const QString &KeyColumn, int Keep);
    void SetGeneratorToMaxId(int CID, const QString &Table);

    // The join of the writer threads before the connections close; the
    // threads module installs it.
    static void SetWaitForPThreads(std::function<void()> join);

    // --- the orders list (the SQL of the offers query) ----------------------
    // Rebuilds the SQL of the offers query from the caller's condition Q and
    // the options of the orders window's current tab; the caller opens the
    // list. Q may name the list's columns, "offers." columns of the table or
    // "parts." columns of the batch of the chosen kind. A quoted literal of
    // Q ('' stands for a quote) whose whole content is a date in the short
    // date format is rewritten as YYYY-MM-DD. A _UserGroupS that is not a
    // list of integers is refused (EConvertError).
    void ReFilterOffersByQuery(const QString &Q);
    // The same with values bound to Q's named parameters (":NAME", key
    // "NAME"): the orders data sets of the module take them, so no value
    // of the user's goes into the SQL text.
    void ReFilterOffersByQuery(const QString &Q, const QVariantMap &Values);
    void FilterOffersByID(int ID);
    // The order of ZTYPE 0 with that text number, in any letter case; none
    // gives an empty list.
    void FilterOffersByTextNO(const QString &NO);
    void ClearOffersFilter();
    // The orders window's tab settings: Tabs/T<n> holds OffersFilter,
    // ViewSelf and ViewSelfGroup of tab n.
    TECXMLParser &OffersTabsDoc();
    // The orders tab the window shows; the rights checks keep it, and the
    // main data module installs them as its source (without one: tab 0).
    int OffersTabNo() const;
    static void SetOffersTabNoSource(std::function<int()> Source);
    // The batch level 1 to 5 that the orders window shows: the one place
    // that says whose batches the batch list, its rules and commands work
    // on (data/batch_levels.h names its table and order fields).
    int BatchKind = 1;
    // Raised while the window switches its tab by program: a list with a
    // condition stays empty.
    bool SuppressOffersList = false;
    // The last orders list built, without its outer condition.
    QString OffersSQL;

    // --- the logged-in user (set by the login) ------------------------------
    QString _UserName;
    int _UserId = 0;
    int _UserGroup = 0;
    QString _UserGroupS;

    // Messages collected by the reconcile handler, CR between entries.
    QString ReconcileErrorText;
    int ConstructionsFilterPID = -1;
    // The parents the filtered data sets show now.
    int TablescFilterPID = -1;
    int TNHistoryFilterPID = -1;
    int OstProfilesHistoryFilterPID = 1;

private:
    struct Components;
    enum class UpgradeResult { Done, Exists, Failed, Skipped };

    // The connection of a schema index.
    FbConnection &MainConnection(int Index);
    void ExecQuery(FbConnection &Database, const QString &SqlText);
    void RunSchemaStatement(int Index, const QString &SqlText);
    int Reserve(int CID, const QString &TableName, int Step);
    int ReadSchemaVersion(int Index);
    UpgradeResult SendUpgrade(int Index, const QString &SqlText, bool ToleratesMissingColumn, QString &Failure);
    void RecordFailure(int Index, const QString &SqlText, const QString &Failure);
    UpgradeResult Upgrade(int Index, const QString &SqlText, bool ToleratesMissingColumn = false);
    BaseMetadata &Metadata(int Index);
    void PrepareBase_1();
    void CreateDomains(int Index);
    void CreateTable(int Index, const SchemaTable &Table);
    void ExtendTable(int Index, const SchemaTable &Table);
    void UpgradeTableKeys(int Index, const SchemaTable &Table);
    void UpgradeConstructionsTrigger();
    void UpgradeOffersProcedures();
    void CreateDesignQueries();
    void AddProvider(const QString &ProviderName, const QString &QueryName, int CID);
    bool RefilterModuleDataSet(const QString &Name, int &FilterPID, int Pid);
    // Binds the values of the orders list condition to the module's "offers".
    void BindOffersValues(const QVariantMap &Values);

    std::unique_ptr<Components> d;
    std::unique_ptr<TECXMLParser> FOffersTabsDoc;
    // The data module whose data sets SetProviders bound last.
    QPointer<QObject> FDataModule;
    // SchemaVersionCache, by schema index 1..5; -1 not read yet.
    std::array<int, 6> FSchemaVersion;
    std::array<bool, 6> FSchemaFailed;
    std::array<std::unique_ptr<BaseMetadata>, 6> FMetadata;
    // Held on the orders database from the first schema step to SetBaseVersion.
    SchemaLock FSchemaLock;
};

// The catalogue's IDs for one run that reserves many of them, such as an
// import: each table's generator is stepped through a statement prepared
// once, for the length of the run.
class CatalogueIdRun {
public:
    explicit CatalogueIdRun(TBRSRV &Module);
    ~CatalogueIdRun();
    CatalogueIdRun(const CatalogueIdRun &) = delete;
    CatalogueIdRun &operator=(const CatalogueIdRun &) = delete;

    // As TBRSRV::ReserveGID.
    int Reserve(const QString &TableName);

private:
    TBRSRV &FModule;
    std::map<QString, std::unique_ptr<FbGeneratorStep>> FSteps;
};

// The single instance, set and cleared by whoever creates it.
extern TBRSRV *BRSRV;
