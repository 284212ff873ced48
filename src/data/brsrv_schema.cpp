/*
 * Brings the databases numbered 1, 2, 4 and 5 up to the current schema version, which each of them
 * keeps in a generator. CreateBases drives the run: PrepareBase_1 converts character sets and
 * makes the domains, then UpgradeTable creates or extends the tables in turn and adds their keys.
 * Upgrade statements go through SendUpgrade, which skips an up-to-date database and repeats a
 * statement that met another attachment's change. The cached versions, failure flags and layout
 * notes are shared by these steps, so a successful change must be noted in the metadata for later
 * steps to see it. SetBaseVersion belongs at the end: it raises the version where nothing failed
 * and releases the schema lock.
 */
#include "data/brsrv.h"

#include "data/base_files.h"
#include "data/base_metadata.h"
#include "data/schema_scripts.h"
#include "data/schema_tables.h"
#include "data/starter_catalogue.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/field_value.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <tuple>

// Every schema statement sent is logged at debug level, every failure as a warning.
Q_LOGGING_CATEGORY(lcSchema, "brelmox.schema", QtInfoMsg)

namespace {

// The schema version of an up-to-date database.
constexpr int CurrentVersion = 187;

// Type is the whole text after the first blank, so it holds either a domain name or a plain type
// such as VARCHAR(40).
struct ColumnDef {
    QString Name;
    QString Type;
};

// "NAME DOMAIN, NAME DOMAIN, ..."
QList<ColumnDef> ParseColumns(const QString &columns)
{
    // The list is cut at every comma, so a type in it must not contain one: NUMERIC(15,2) would be
    // torn into two columns.
    QList<ColumnDef> list;
    for (const QString &column : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = column.trimmed();
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        // "ID DINT" gives the name ID and the type DINT. A column needs its blank: without one,
        // both parts would be the whole text.
        list.append({text.left(blank), text.mid(blank + 1).trimmed()});
    }
    return list;
}

// A column listed in Later gets its later domain straight away, so that a newly made column needs
// no second statement to retype it. The first matching change wins.
QString FinalType(const SchemaTable &table, const ColumnDef &column)
{
    for (const SchemaTable::Change &change : table.Later) {
        if (change.Column.compare(column.Name, Qt::CaseInsensitive) == 0)
            return change.Domain;
    }
    // A text column is made with the character set the start would give it:
    // converted later, the session that added it would go on reading and
    // writing it as bytes of no set.
    static const QRegularExpression plainText(QStringLiteral(R"(^\s*(VAR)?CHAR\s*\(\s*\d+\s*\)\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // VARCHAR(40) becomes VARCHAR(40) CHARACTER SET WIN1251. The pattern spans the whole text, so
    // a domain name, or a type that already names a character set, passes through unchanged.
    if (plainText.match(column.Type).hasMatch())
        return column.Type.trimmed() + QStringLiteral(" CHARACTER SET WIN1251");
    return column.Type;
}

// The object that a statement creates is there already: the statement's work is done.
bool AlreadyExists(const EFbError &error)
{
    // The test goes by the message text. A key violation counts only when both the constraint and
    // the table begin with RDB$, that is, when the engine's own tables refuse a name; a duplicate
    // among the stored rows of a user table stays a real error.
    static const QRegularExpression exists(
        QStringLiteral(R"(already exists|violation of PRIMARY or UNIQUE KEY constraint "RDB\$[^"]*" on table "RDB\$|)"
                       R"(second PRIMARY KEY)"),
        QRegularExpression::CaseInsensitiveOption);
    return exists.match(error.FbMessage()).hasMatch();
}

// Another attachment is changing the same schema at this moment (a second
// office logging in): its transaction holds what the statement needs.
bool ConcurrentChange(const EFbError &error)
{
    // The duplicate value is limited to indexes beginning with RDB$ for the same reason:
    // duplicates that keep a unique index from being built on user data would not go away by
    // waiting.
    static const QRegularExpression busy(QStringLiteral(R"(deadlock|update conflicts with concurrent update|)"
                                                        R"(lock conflict|is in use|)"
                                                        R"(duplicate value \(visible to active transactions\) in unique index "RDB\$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return busy.match(error.FbMessage()).hasMatch();
}

// A start killed while the engine committed a new table leaves the table's
// number with pages of its own: the engine then refuses the table's first
// index once and takes the next number when the statement comes again.
bool LeftoverOfAKilledChange(const EFbError &error)
{
    return error.FbMessage().contains(QStringLiteral("cannot create index"), Qt::CaseInsensitive);
}

// How often a statement meets another attachment's schema change before it
// counts as failed: some ten seconds of waiting.
constexpr int ConcurrentChangeTries = 100;

// The SQL code with which Firebird reports an unknown column.
constexpr int ColumnUnknown = -206;

// What a column becomes when it is made with this type, for the metadata notes.
BaseMetadata::Field FieldOfType(const BaseMetadata &metadata, const QString &type, bool notNull)
{
    // For a domain, the type, length and sub-type come from the notes on that domain. For a plain
    // type they keep their defaults, and just the source and the NOT NULL mark are filled in.
    BaseMetadata::Field field;
    if (const BaseMetadata::Field *domain = metadata.Domain(type))
        field = *domain;
    // Upper case is needed here, because AlterColumnDomain compares the source with the
    // upper-cased domain name to see whether a column has its domain already.
    field.Source = type.toUpper();
    field.NotNull = field.NotNull || notNull;
    return field;
}

// Returns an empty name when the text holds no CREATE PROCEDURE.
QString CreateProcedureName(const QString &sql)
{
    static const QRegularExpression name(QStringLiteral(R"(CREATE\s+PROCEDURE\s+([A-Za-z0-9_$]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    return name.match(sql).captured(1);
}

} // namespace

// Maps a database number to its connection. Number 3 has no connection and ends in the exception
// like an unknown number, so callers that loop from 1 to 5 must ask NeedsUpgrade first.
FbConnection &TBRSRV::MainConnection(int Index)
{
    switch (Index) {
    case 1:
        return IBDatabaseG();
    case 2:
        return IBDatabaseU();
    case 4:
        return IBDatabaseO();
    case 5:
        return IBDatabaseC();
    default:
        throw ERangeError(QStringLiteral("{Неверный номер базы данных для обновления: %s}"), {QString::number(Index)});
    }
}

// Sends one statement without looking at the schema version and passes its error on to the caller.
// ReadSchemaVersion relies on this: it runs before a version is known, when going through
// SendUpgrade would lead back into it.
void TBRSRV::RunSchemaStatement(int Index, const QString &SqlText)
{
    FbConnection &base = MainConnection(Index);
    qCDebug(lcSchema).noquote() << "schema" << Index << SqlText;
    try {
        ExecQuery(base, SqlText);
    } catch (...) {
        // A failed metadata change must not stay pending for the next commit.
        try {
            // An error of the rollback itself is swallowed, so that the caller gets the
            // statement's own error, by which SendUpgrade decides whether to try again.
            if (base.DefaultTransaction().Active())
                base.DefaultTransaction().RollbackRetaining();
        } catch (const Exception &) {
        }
        throw;
    }
}

int TBRSRV::ReadSchemaVersion(int Index)
{
    // The version is the value of the generator BASE_VERSION. A generator just created stands at
    // 0, so a database that never had one counts as older than the current version and gets the
    // full upgrade.
    FbTransaction &transaction = MainConnection(Index).DefaultTransaction();
    try {
        // Firebird stores unquoted names in upper case, hence the upper-case name in the query
        // although the create statement writes it in lower case.
        const QVariant known = FbSelectValue(transaction, QStringLiteral("select count(*) from rdb$generators "
                                                                         "where rdb$generator_name = 'BASE_VERSION'"));
        if (known.toInt() == 0) {
            try {
                RunSchemaStatement(Index, QStringLiteral("create generator base_version"));
            } catch (const Exception &) {
                // Reading the version below tells whether it is there.
            }
        }
        // A step of 0 reads the generator without moving it.
        return int(FbGenId(transaction, QStringLiteral("base_version"), 0));
    } catch (const Exception &error) {
        // The dialog appears for databases 1 and 4 alone; for the others the log entry is the only
        // sign.
        const QString base = Index == 1 ? QStringLiteral("brglobal.FDB") : Index == 4 ? QStringLiteral("BROFFERS.FDB")
                                                                                      : QString();
        qCWarning(lcSchema).noquote() << "schema version of" << MainConnection(Index).DatabaseName()
                                      << "unreadable:" << error.Message();
        if (!base.isEmpty())
            MessageDlg(QStringLiteral("Необходимо перепаковать базу ") + base +
                           QStringLiteral(" для быстрого запуска программы!\r\r") + error.Message(),
                       TMsgDlgType::mtWarning, mbOK);
        // An unreadable version counts as 0, so NeedsUpgrade answers true for this database.
        return 0;
    }
}

// Answers from the cached version and reads it on the first question. That first call can also
// take the schema lock and drop all cached metadata, so call it before taking a reference from
// Metadata, as the methods below do.
bool TBRSRV::NeedsUpgrade(int Index)
{
    if (Index < 1 || Index > 5)
        throw ERangeError(QStringLiteral("{Неверный номер базы данных для обновления: %s}"), {QString::number(Index)});
    // Index 3 names no database.
    if (Index == 3)
        return false;
    // The value -1 means not read yet; 0 is a real answer and is not read again.
    if (FSchemaVersion[Index] == -1) {
        FSchemaVersion[Index] = ReadSchemaVersion(Index);
        // Two offices starting at once would otherwise change the same
        // tables together; the second finds the first's work done.
        if (FSchemaVersion[Index] < CurrentVersion && !FSchemaLock.Held() && IBDatabaseO().Connected()) {
            // The lock lives in the orders database, hence the condition that it is connected. It
            // is taken once and held across the databases until SetBaseVersion releases it.
            FSchemaLock.Acquire(IBDatabaseO());
            // What was cached before the lock may be out of date by now. If 186 was read and
            // another start has since finished its work, the second reading gives 187 and nothing
            // is sent.
            ResetSchemaVersionCache();
            FSchemaVersion[Index] = ReadSchemaVersion(Index);
        }
    }
    return FSchemaVersion[Index] < CurrentVersion;
}

// Done means that the statement ran here, Exists that there was nothing left to do, Skipped that
// the database is up to date. Failure can be filled by an attempt that is later repeated with
// success, so it has a meaning only together with Failed.
TBRSRV::UpgradeResult TBRSRV::SendUpgrade(int Index, const QString &SqlText, bool ToleratesMissingColumn,
                                          QString &Failure)
{
    bool leftoverMet = false;
    // The last try returns without waiting, so there are at most 99 pauses of 50 to 149 ms, about
    // ten seconds on average. The random part keeps two attachments from meeting again in step.
    for (int tries = 1;; ++tries) {
        // Asked again on every round, because the version is read anew after each pause.
        if (!NeedsUpgrade(Index))
            return UpgradeResult::Skipped;
        try {
            RunSchemaStatement(Index, SqlText);
            return UpgradeResult::Done;
        } catch (const EFbError &error) {
            // A missing column of an older layout means there is nothing to convert.
            if (AlreadyExists(error) || (ToleratesMissingColumn && error.SqlCode() == ColumnUnknown))
                return UpgradeResult::Exists;
            Failure = error.FbMessage();
            // This repeat needs no pause and is granted once per statement; a second refusal of
            // the same kind is judged like other errors.
            if (LeftoverOfAKilledChange(error) && !leftoverMet) {
                leftoverMet = true;
                continue;
            }
            if (!ConcurrentChange(error) || tries == ConcurrentChangeTries)
                return UpgradeResult::Failed;
        } catch (const Exception &error) {
            // An error that does not come from Firebird is not retried.
            Failure = error.Message();
            return UpgradeResult::Failed;
        }
        // One of the two goes first; the other sends the statement again,
        // unless the first has meanwhile brought the whole database up to date.
        QThread::msleep(50 + QRandomGenerator::global()->bounded(100));
        // Also refreshes the cached version for the steps that follow, not just for this
        // statement.
        FSchemaVersion[Index] = ReadSchemaVersion(Index);
    }
}

// The flag makes SetBaseVersion leave the database at its old version, so the next start goes
// through the upgrade again.
void TBRSRV::RecordFailure(int Index, const QString &SqlText, const QString &Failure)
{
    FSchemaFailed[Index] = true;
    qCWarning(lcSchema).noquote() << "schema statement failed on" << MainConnection(Index).DatabaseName() << ":"
                                  << SqlText << "-" << Failure;
}

// SendUpgrade with the failure recorded. Callers that have another statement to fall back on use
// SendUpgrade directly, so that a refused first attempt does not hold back the version.
TBRSRV::UpgradeResult TBRSRV::Upgrade(int Index, const QString &SqlText, bool ToleratesMissingColumn)
{
    QString failure;
    const UpgradeResult result = SendUpgrade(Index, SqlText, ToleratesMissingColumn, failure);
    if (result == UpgradeResult::Failed)
        RecordFailure(Index, SqlText, failure);
    return result;
}

// True only if the statement ran in this call; false covers a failure, an object that was there
// already and a database that is up to date.
bool TBRSRV::ExecUpgradeSQL(int Index, const QString &SqlText)
{
    return Upgrade(Index, SqlText) == UpgradeResult::Done;
}

// Never reads the database: -1 stands for a version not yet read as well as for a number out of
// range.
int TBRSRV::SchemaVersion(int Index) const
{
    return Index >= 1 && Index <= 5 ? FSchemaVersion[Index] : -1;
}

void TBRSRV::ResetSchemaVersionCache()
{
    FSchemaVersion.fill(-1);
    FSchemaFailed.fill(false);
    // The layout notes belong to the versions just forgotten and are loaded again on the next use.
    // References obtained from Metadata end here.
    for (auto &metadata : FMetadata)
        metadata.reset();
}

// With N other than 0, only databases below the current version and without failed statements are
// marked. With N = 0 all four are set back, failures or not, so that the next start runs the
// upgrade again.
void TBRSRV::SetBaseVersion(int N)
{
    for (int Index : {1, 2, 4, 5}) {
        const bool below = NeedsUpgrade(Index);
        if (N != 0 && !below)
            continue;
        if (N != 0 && FSchemaFailed[Index]) {
            qCWarning(lcSchema).noquote() << MainConnection(Index).DatabaseName()
                                          << "stays below the current schema version after failed statements";
            continue;
        }
        // Statements sent later in this run still go out.
        FSchemaVersion[Index] = 0;
        // Upgrade sends nothing to an up-to-date database; the cached 0 is what lets this
        // statement through when N is 0 and the database already stands at 187.
        Upgrade(Index, QStringLiteral("set generator base_version to ") + QString::number(N));
    }
    // Released even if some databases stayed below the version, so that another start waiting for
    // the lock can go on.
    FSchemaLock.Release();
}

void TBRSRV::FinishForcedWrites()
{
    // Only a database below the current version can carry the mark.
    for (int Index : {1, 2, 4, 5}) {
        if (!NeedsUpgrade(Index))
            continue;
        FbConnection &base = MainConnection(Index);
        // Handled per database and merely logged: a failure here does not set the failure flag and
        // so does not keep the schema version down.
        try {
            if (SwitchOnPendingForcedWrites(base))
                qCInfo(lcSchema).noquote() << base.DatabaseName() << "has forced writes from now on";
        } catch (const Exception &error) {
            qCWarning(lcSchema).noquote() << "forced writes were not switched on for" << base.DatabaseName() << ":"
                                          << error.Message();
        }
    }
}

BaseMetadata &TBRSRV::Metadata(int Index)
{
    std::unique_ptr<BaseMetadata> &metadata = FMetadata[Index];
    if (!metadata) {
        // Stored only after Load has succeeded. If it throws, the cache stays empty and the next
        // call tries again instead of working with half a layout.
        auto loaded = std::make_unique<BaseMetadata>();
        loaded->Load(MainConnection(Index).DefaultTransaction());
        metadata = std::move(loaded);
    }
    return *metadata;
}

// Gives VARCHAR domains without a character set the set WIN1251 at their old length in characters.
// Firebird keeps a column declared with a plain type as a domain of its own in RDB$FIELDS, so such
// columns are found as well.
void TBRSRV::ConvertDomainsToWin1251(FbStatement &Q)
{
    Q.Close();
    Q.Prepare(QStringLiteral("SELECT RDB$FIELD_NAME, RDB$CHARACTER_LENGTH FROM RDB$FIELDS WHERE RDB$FIELD_TYPE = 37 "
                             "and RDB$SYSTEM_FLAG = 0 and RDB$CHARACTER_SET_ID = 0"));
    Q.Execute();
    // The list is read to its end and the query closed before the first change, since the changes
    // alter the very system table being read.
    QList<std::pair<QString, int>> domains;
    while (Q.Fetch())
        domains.append({Q.Value(0).toString().trimmed(), Q.Value(1).toInt()});
    Q.Close();
    for (const auto &[name, length] : domains) {
        Q.Transaction().ExecuteImmediate(QStringLiteral("ALTER DOMAIN ") + CheckSqlName(name) +
                                         QStringLiteral(" TYPE VARCHAR(") + QString::number(length) +
                                         QStringLiteral(") CHARACTER SET WIN1251"));
        // Each domain is committed by itself, so those already converted stay so if a later one is
        // refused.
        CommitTransaction(Q.Transaction());
    }
}

void TBRSRV::PrepareBase_1()
{
    // The conversions run on every start; the prices database may be missing.
    const std::pair<int, FbStatement *> conversions[] = {
        {dbOrders, &iwqo()}, {dbCatalogue, &iwqg()}, {dbPersonal, &iwqu()}};
    // An error in one of these three databases leaves the method and ends the preparation; only
    // the prices database below may fail without consequence.
    for (const auto &[code, query] : conversions) {
        OpenDatabase(code);
        ConvertDomainsToWin1251(*query);
    }
    try {
        OpenDatabase(dbPrices);
        ConvertDomainsToWin1251(iwq_ip());
    } catch (const Exception &error) {
        qCDebug(lcSchema).noquote() << "prices database skipped:" << error.Message();
    }
    // The loop may include 3, because CreateDomains asks NeedsUpgrade, which answers false for it.
    for (int Index = 1; Index <= 5; ++Index)
        CreateDomains(Index);
}

void TBRSRV::CreateDomains(int Index)
{
    if (!NeedsUpgrade(Index))
        return;
    BaseMetadata &metadata = Metadata(Index);
    bool changed = false;
    for (const SchemaDomain &domain : SchemaDomains()) {
        // Domains are compared by name alone: one that exists keeps its definition even if the
        // list now gives another.
        if (metadata.Domain(domain.Name))
            continue;
        // A later definition stands in for an earlier one that the server refuses.
        QString failure;
        // Refusals go through SendUpgrade unrecorded, and only when every definition has been
        // refused is the last one logged as a failure. A domain therefore needs at least one
        // statement.
        UpgradeResult result = UpgradeResult::Failed;
        for (const QString &statement : domain.Statements) {
            result = SendUpgrade(Index, statement, false, failure);
            if (result != UpgradeResult::Failed)
                break;
        }
        if (result == UpgradeResult::Failed)
            RecordFailure(Index, domain.Statements.constLast(), failure);
        else
            changed = true;
    }
    // The columns made next look their domains up.
    if (changed)
        metadata.Load(MainConnection(Index).DefaultTransaction());
}

// Creates the table or adds what it lacks, then its keys, then the statements that go out on every
// upgrade run. The keys come second because they name columns that the first step may have to add.
void TBRSRV::UpgradeTable(int Index, const SchemaTable &Table)
{
    if (!NeedsUpgrade(Index))
        return;
    BaseMetadata &metadata = Metadata(Index);
    if (metadata.HasTable(Table.Name)) {
        ExtendTable(Index, Table);
    } else if (Table.Installed) {
        // A table marked as installed is expected to come with the database file. It is not made
        // here, and the failure keeps the version down.
        FSchemaFailed[Index] = true;
        qCWarning(lcSchema).noquote() << MainConnection(Index).DatabaseName() << "lacks its installed table"
                                      << Table.Name;
        return;
    } else {
        CreateTable(Index, Table);
    }
    UpgradeTableKeys(Index, Table);
    for (const QString &statement : Table.Always)
        Upgrade(Index, statement);
}

void TBRSRV::CreateTable(int Index, const SchemaTable &Table)
{
    BaseMetadata &metadata = Metadata(Index);
    const QString table = CheckSqlName(Table.Name);
    const QList<ColumnDef> columns = ParseColumns(Table.Columns);
    // Only the ID column can be made NOT NULL here, and only if the table asks for it.
    const auto notNull = [&Table](const ColumnDef &column) {
        return Table.IdNotNull && column.Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
    };
    QStringList parts;
    for (const ColumnDef &column : columns)
        parts << column.Name + QLatin1Char(' ') + FinalType(Table, column) +
                     (notNull(column) ? QStringLiteral(" NOT NULL") : QString());
    // The key comes with the table: one statement less on every new database.
    if (Table.PrimaryKey)
        parts << QStringLiteral("CONSTRAINT PK_") + table + QStringLiteral(" PRIMARY KEY (ID)");
    const QString sql = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                        parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    // When another attachment made the table first, the result is Exists and the method ends here,
    // so the seed rows are not inserted a second time.
    if (Upgrade(Index, sql) != UpgradeResult::Done)
        return;
    // The notes are kept in step by hand, which spares reloading the whole layout after each
    // table.
    for (const ColumnDef &column : columns)
        metadata.NoteColumn(Table.Name, column.Name, FieldOfType(metadata, FinalType(Table, column), notNull(column)));
    // Without these notes UpgradeTableKeys would send the same primary key again.
    if (Table.PrimaryKey) {
        metadata.NotePrimaryKey(table);
        metadata.NoteIndex(QStringLiteral("PK_") + table);
    }
    for (const QString &statement : Table.Seed)
        Upgrade(Index, statement);
    if (Table.SeedNames.isEmpty())
        return;
    FbTransaction &transaction = MainConnection(Index).DefaultTransaction();
    // The seed rows carry their untranslated names; each is replaced by its translation. The names
    // go in as parameters, so quotes in them do no harm, and one commit covers them all: after an
    // error none is changed.
    try {
        for (const QString &name : Table.SeedNames)
            FbExecute(transaction, QStringLiteral("update ") + table + QStringLiteral(" set NAME = ? where NAME = ?"),
                      {TranslateText(u'{' + name + u'}'), name});
        CommitTransaction(transaction);
    } catch (const Exception &error) {
        transaction.RollbackRetaining();
        RecordFailure(Index, QStringLiteral("names of ") + table, error.Message());
    }
}

void TBRSRV::ExtendTable(int Index, const SchemaTable &Table)
{
    BaseMetadata &metadata = Metadata(Index);
    const QString table = CheckSqlName(Table.Name);
    QList<ColumnDef> missing;
    // Only absent columns are collected; a column that exists with another type is left to the
    // changes in Later at the end.
    for (const ColumnDef &column : ParseColumns(Table.Columns)) {
        if (!metadata.Column(Table.Name, column.Name))
            missing << ColumnDef{CheckSqlName(column.Name), FinalType(Table, column)};
    }
    const auto addition = [](const ColumnDef &column) -> QString {
        return QStringLiteral(" ADD ") + column.Name + QLatin1Char(' ') + column.Type;
    };
    // All missing columns in one statement; when that fails, one by one, so
    // that only the refused ones stay missing.
    QList<ColumnDef> added;
    // Two missing columns A and B give ALTER TABLE T ADD A ..., ADD B ... in one statement. Its
    // refusal is not recorded, because the single statements below show which column is really at
    // fault.
    if (missing.size() > 1) {
        QStringList additions;
        for (const ColumnDef &column : missing)
            additions << addition(column);
        QString failure;
        if (SendUpgrade(Index, QStringLiteral("ALTER TABLE ") + table + additions.join(QLatin1Char(',')), false,
                        failure) == UpgradeResult::Done)
            added = missing;
    }
    // Also the way for a single missing column, which skips the joint statement.
    if (added.isEmpty()) {
        for (const ColumnDef &column : missing) {
            if (Upgrade(Index, QStringLiteral("ALTER TABLE ") + table + addition(column)) == UpgradeResult::Done)
                added << column;
        }
    }
    for (const ColumnDef &column : added) {
        // Noted as nullable, since the column is added without NOT NULL; for ID, UpgradeTableKeys
        // adds that afterwards.
        metadata.NoteColumn(Table.Name, column.Name, FieldOfType(metadata, column.Type, false));
        // Follow-up statements run only for a column added in this run. They may read an older
        // column that this database never had, hence the tolerance for a missing one.
        for (const SchemaTable::FollowUp &followUp : Table.FollowUps) {
            if (followUp.Column.compare(column.Name, Qt::CaseInsensitive) == 0)
                Upgrade(Index, followUp.Sql, true);
        }
    }
    // Meant for columns that were there before. One just added was made with its later domain and
    // noted so, and AlterColumnDomain leaves it alone.
    for (const SchemaTable::Change &change : Table.Later)
        AlterColumnDomain(Index, Table.Name, change.Column, change.Domain);
}

void TBRSRV::UpgradeTableKeys(int Index, const SchemaTable &Table)
{
    BaseMetadata &metadata = Metadata(Index);
    const QString table = CheckSqlName(Table.Name);
    // Must come before the primary key, which Firebird accepts only on NOT NULL columns.
    if (Table.IdNotNull)
        SetColumnNotNull(Index, Table.Name, QStringLiteral("ID"));
    if (Table.PrimaryKey && !metadata.HasPrimaryKey(table) &&
        Upgrade(Index, QStringLiteral("alter table ") + table + QStringLiteral(" add constraint PK_") + table +
                           QStringLiteral(" primary key (ID)")) == UpgradeResult::Done) {
        metadata.NotePrimaryKey(table);
        metadata.NoteIndex(QStringLiteral("PK_") + table);
    }
    // An index is recognised by its name alone. To change the columns of an existing one, give it
    // a new name; under the old name nothing would be sent.
    for (const SchemaTable::Index &index : Table.Indexes) {
        if (!metadata.HasIndex(index.Name) &&
            Upgrade(Index, (index.Unique ? QStringLiteral("CREATE UNIQUE INDEX ") : QStringLiteral("CREATE INDEX ")) +
                               CheckSqlName(index.Name) + QStringLiteral(" ON ") + table +
                               QStringLiteral(" (") + index.Columns + QLatin1Char(')')) == UpgradeResult::Done)
            metadata.NoteIndex(index.Name);
    }
    if (!Table.Generator.isEmpty() && !metadata.HasGenerator(Table.Generator) &&
        Upgrade(Index, QStringLiteral("create generator ") + CheckSqlName(Table.Generator)) == UpgradeResult::Done) {
        metadata.NoteGenerator(Table.Generator);
        // The start values are set only together with a new generator. Sent to an existing one,
        // they could turn its numbering back and hand out numbers already in use.
        for (const QString &statement : Table.GeneratorSeed)
            Upgrade(Index, statement);
    }
}

// True only if the column was retyped in this call. A missing column, one that has the domain
// already and one that must keep its type all give false without recording a failure.
bool TBRSRV::AlterColumnDomain(int Index, const QString &Table, const QString &Column, const QString &Domain)
{
    if (!NeedsUpgrade(Index))
        return false;
    BaseMetadata &metadata = Metadata(Index);
    const BaseMetadata::Field *field = metadata.Column(Table, Column);
    if (!field || field->Source == Domain.toUpper())
        return false;
    if (const BaseMetadata::Field *target = metadata.Domain(Domain)) {
        // A longer text keeps its length: shortening would cut stored values.
        if (IsTextFieldType(field->Type) && IsTextFieldType(target->Type) && field->CharLength > target->CharLength) {
            qCDebug(lcSchema).noquote() << Table << Column << "keeps its length" << field->CharLength;
            return false;
        }
        // Firebird cannot retype a blob; one of the same sub-type is that domain already in all but name.
        if (field->Type == BlobFieldType && target->Type == BlobFieldType && field->SubType == target->SubType)
            return false;
    }
    const QString sql = QStringLiteral("ALTER TABLE ") + CheckSqlName(Table) + QStringLiteral(" ALTER ") +
                        CheckSqlName(Column) + QStringLiteral(" TYPE ") + CheckSqlName(Domain);
    if (Upgrade(Index, sql) != UpgradeResult::Done)
        return false;
    // Retyping does not lift NOT NULL, so the mark is carried over from the old notes.
    metadata.NoteColumn(Table, Column, FieldOfType(metadata, Domain, field->NotNull));
    return true;
}

// True only if the mark was set in this call; a missing column or one already NOT NULL gives
// false.
bool TBRSRV::SetColumnNotNull(int Index, const QString &Table, const QString &Column)
{
    if (!NeedsUpgrade(Index))
        return false;
    BaseMetadata &metadata = Metadata(Index);
    const BaseMetadata::Field *field = metadata.Column(Table, Column);
    if (!field || field->NotNull)
        return false;
    const QString sql = QStringLiteral("ALTER TABLE ") + CheckSqlName(Table) + QStringLiteral(" ALTER ") +
                        CheckSqlName(Column) + QStringLiteral(" SET NOT NULL");
    if (Upgrade(Index, sql) != UpgradeResult::Done)
        return false;
    // Everything else known about the column is copied, since only the mark has changed.
    BaseMetadata::Field changed = *field;
    changed.NotNull = true;
    metadata.NoteColumn(Table, Column, changed);
    return true;
}

void TBRSRV::UpgradeConstructionsTrigger()
{
    if (!NeedsUpgrade(4))
        return;
    BaseMetadata &metadata = Metadata(4);
    if (!metadata.HasGenerator(QStringLiteral("CONSTRUCTIONS_NO")) &&
        Upgrade(4, QStringLiteral("create generator constructions_no;")) == UpgradeResult::Done)
        metadata.NoteGenerator(QStringLiteral("CONSTRUCTIONS_NO"));
    // The trigger is created once from the first script, so that the second, sent on every run,
    // finds it in place.
    if (!metadata.HasTrigger(QStringLiteral("CONSTRUCTIONS_T_NO")) &&
        Upgrade(4, SchemaScript(QStringLiteral("constructions_trigger_empty.sql"))) == UpgradeResult::Done)
        metadata.NoteTrigger(QStringLiteral("CONSTRUCTIONS_T_NO"));
    // The body is renewed on every upgrade run.
    Upgrade(4, SchemaScript(QStringLiteral("constructions_trigger.sql")));
}

void TBRSRV::UpgradeOffersProcedures()
{
    if (!NeedsUpgrade(4))
        return;
    BaseMetadata &metadata = Metadata(4);
    for (const char *script : {"offers_total.sql", "offers_first.sql", "offers_nonstandart.sql"}) {
        // A UTF8 connection gets the UTF8 versions, which the orders list calls by the same rule.
        const QString sql = FormatSQLUTF(SchemaScript(QString::fromLatin1(script)), IBDatabaseO());
        // The name is taken from the text after formatting, because that is the procedure the
        // database will really hold.
        const QString name = CreateProcedureName(sql);
        // An existing procedure is left as it is: an edited script does not reach a database that
        // already has a procedure of that name.
        if (!metadata.HasProcedure(name) && Upgrade(4, sql) == UpgradeResult::Done)
            metadata.NoteProcedure(name);
    }
}

// The login runs before the other schema steps; the columns it adds need the domains.
void TBRSRV::UpgradeUsersTable()
{
    // Calling this again later in the start does no harm: domains already in the metadata are
    // passed over.
    CreateDomains(4);
    UpgradeTable(4, UsersTable());
}

// Can run on its own like the users table, and for the same reason makes the domains first.
void TBRSRV::UpgradeOffersStatTable()
{
    CreateDomains(4);
    UpgradeTable(4, OffersStatTable());
}

void TBRSRV::CreateBases()
{
    PrepareBase_1();
    // With the query of the start's domain conversion; the cutting database has none.
    const std::tuple<int, const QList<SchemaTable> *, FbStatement *> databases[] = {
        {1, &CatalogueTables(), &iwqg()},
        {4, &OrdersTables(), &iwqo()},
        {2, &PersonalTables(), &iwqu()},
        {5, &CuttingTables(), nullptr}};
    for (const auto &[Index, tables, conversion] : databases) {
        if (!NeedsUpgrade(Index))
            continue;
        try {
            // Reads the layout ahead of the tables, so that a failure here costs this database
            // alone and the loop goes on with the next. The flag then keeps its version down.
            Metadata(Index);
        } catch (const Exception &error) {
            FSchemaFailed[Index] = true;
            qCWarning(lcSchema).noquote() << "cannot read the layout of" << MainConnection(Index).DatabaseName() << ":"
                                          << error.Message();
            continue;
        }
        for (const SchemaTable &table : *tables)
            UpgradeTable(Index, table);
        // The starter rows need complete tables, so one failed statement on the catalogue database
        // is enough to leave them out.
        if (Index == 1 && !FSchemaFailed[Index])
            InstallStarterCatalogue(MainConnection(Index), IBDatabaseP());
        // The trigger and procedures read columns that the tables above add.
        if (Index == 4) {
            UpgradeConstructionsTrigger();
            UpgradeOffersProcedures();
        }
        // A column just added without a character set gets its own now, not
        // at the next start: a text written into it meanwhile would be
        // stored as UTF-8 and read back as WIN1251 from then on.
        if (conversion)
            ConvertDomainsToWin1251(*conversion);
    }
}

namespace {

// A date stored as text by older versions: ISO, day.month.year, the short
// date format, or Firebird's own text form (5-JAN-2020); each optionally
// with a time, which is dropped. Anything else is no date.
QDate StoredTextToDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Only the part before the first blank is kept, which drops the time: "5-JAN-2020 10:15"
    // becomes "5-JAN-2020", is rewritten as "5-Jan-2020" and matches the third format.
    QStringList parts = trimmed.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('-'));
    // Firebird writes the month as JAN, Qt reads Jan.
    if (parts.size() == 3 && !parts.at(1).isEmpty() && parts.at(1).at(0).isLetter())
        parts[1] = parts.at(1).left(1).toUpper() + parts.at(1).mid(1).toLower();
    const QString date = parts.join(QLatin1Char('-'));
    for (const char *format : {"yyyy-M-d", "d.M.yyyy", "d-MMM-yyyy"}) {
        const QDate value = QDate::fromString(date, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    // The last resort gets the full text, time included, because the short date format may be
    // followed by one.
    const QDateTime value = TextToDateTime(trimmed);
    return value.isValid() ? value.date() : QDate();
}

} // namespace

// Replaces a text column by a date column of the same name: a helper column is added and filled,
// the text column dropped and the helper renamed. True means that the column is now a date.
bool TBRSRV::ConvertTextColumnToDate(int Index, const QString &Table, const QString &Column, const QString &IndexName)
{
    if (!NeedsUpgrade(Index))
        return false;
    BaseMetadata &metadata = Metadata(Index);
    const BaseMetadata::Field *field = metadata.Column(Table, Column);
    // This also makes a repeated call harmless: once converted, the column is no longer text.
    if (!field || !IsTextFieldType(field->Type))
        return false;
    const QString table = CheckSqlName(Table);
    const QString column = CheckSqlName(Column);
    const QString index = CheckSqlName(IndexName);
    // For a column DAY the helper is DAY_D. If it is already there, it is used and filled again.
    const QString dates = CheckSqlName(Column + QStringLiteral("_D"));
    if (!metadata.Column(Table, dates) &&
        Upgrade(Index, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + dates +
                           QStringLiteral(" DDATE")) == UpgradeResult::Failed)
        return false;

    // Each distinct text is read once; the dates go in as parameters.
    FbTransaction &transaction = MainConnection(Index).DefaultTransaction();
    try {
        // The texts are gathered first and the inner block ends the query, so no cursor is open on
        // the table while its rows are updated.
        QStringList texts;
        {
            FbStatement query(transaction, QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + table +
                                               QStringLiteral(" where ") + column + QStringLiteral(" is not null"));
            query.Execute();
            while (query.Fetch())
                texts << query.Value(0).toString();
        }
        for (const QString &text : texts) {
            // Rows whose text is no date keep an empty date, and the conversion goes on with the
            // next text.
            const QDate date = StoredTextToDate(text);
            if (date.isValid())
                FbExecute(transaction,
                          QStringLiteral("update ") + table + QStringLiteral(" set ") + dates +
                              QStringLiteral(" = ? where ") + column + QStringLiteral(" = ?"),
                          {QDateTime(date, QTime(0, 0)), text});
        }
        // The dates must be committed before the text column goes, as a failed schema statement
        // rolls the transaction back. Until this point an error leaves the texts untouched.
        CommitTransaction(transaction);
    } catch (const Exception &error) {
        transaction.RollbackRetaining();
        RecordFailure(Index, QStringLiteral("copy of ") + table + QLatin1Char('.') + column, error.Message());
        return false;
    }

    // The index has to go first, since Firebird does not drop a column that an index still uses.
    if (metadata.HasIndex(IndexName) &&
        Upgrade(Index, QStringLiteral("DROP INDEX ") + index) == UpgradeResult::Failed)
        return false;
    // The rename comes last because the old name is free only after the drop; statements that name
    // the column then work on the dates.
    if (Upgrade(Index, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP ") + column) ==
            UpgradeResult::Failed ||
        Upgrade(Index, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER ") + dates +
                           QStringLiteral(" TO ") + column) == UpgradeResult::Failed)
        return false;
    metadata.NoteColumn(Table, Column, FieldOfType(metadata, QStringLiteral("DDATE"), false));
    // A failure here is recorded by Upgrade, yet the method still returns true, since the column
    // itself has been converted.
    if (Upgrade(Index, QStringLiteral("CREATE INDEX ") + index + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
                           column + QLatin1Char(')')) == UpgradeResult::Done)
        metadata.NoteIndex(IndexName);
    return true;
}
