/*
 * Holds the layouts of the tables that the data module adds to its databases, and the start-up
 * steps that bring those databases up to date. UpgradeSchema finds a layout by table name and
 * hands it to FModule, which does the database work for every method here. The other methods put
 * first rows into an empty table, convert one column to a date, create objects in the user's own
 * database and trim the stock history. Errors are treated in two ways: creating personal objects
 * and trimming the history log them and go on, while the rest let them reach the caller.
 */
#include "data/dm/dm_f.h"

#include "data/brsrv.h"
#include "data/schema_tables.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QLoggingCategory>

// Only declares the category; its definition has to exist once elsewhere in the program.
Q_DECLARE_LOGGING_CATEGORY(lcDM)

// Each layout names only the members it sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// A list table of the orders database with its key and generator.
SchemaTable ListTable(const QString &name, const QString &columns, const QString &generator)
{
    // The callers give ID the plain domain DID, so IdNotNull goes together with PrimaryKey:
    // Firebird accepts no primary key over a column that may be null.
    return {.Name = name, .Columns = columns, .IdNotNull = true, .PrimaryKey = true, .Generator = generator};
}

// The tables that the main data module adds to the databases, by name.
const QList<SchemaTable> &ModuleTables()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<SchemaTable> tables = [] {
        // The spelling of names is mixed, which does no harm because UpgradeSchema compares
        // without regard to case. For the same reason two entries must not differ by case alone:
        // the second would not be reached.
        QList<SchemaTable> list = {
            // catalogue
            {.Name = "OTHERGOODS", .Columns = "ID DIDKEY, NAME DNAME"},
            {.Name = "COLORS",
             .Columns = "ID DID, PID DID, NAME DNAME, BC DID, FC DID",
             .Seed = {"INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (0, NULL, 'Белый', 16777215, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (1, NULL, 'Серый', 8421504, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (2, NULL, 'Красный', 255, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (3, NULL, 'Оранжевый', 26367, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (4, NULL, 'Желтый', 65535, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (5, NULL, 'Зеленый', 65280, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (6, NULL, 'Голубой', 16763904, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (7, NULL, 'Синий', 16711680, 0)",
                      "INSERT INTO COLORS (ID, PID, NAME, BC, FC) VALUES (8, NULL, 'Фиолетовый', 8650884, 0)"}},
            {.Name = "OFFERTYPE", .Columns = "ID DID, NAME DNAME"},
            {.Name = "CLIENTSFROM", .Columns = "ID DID, NAME DNAME"},
            // orders
            {.Name = "POFFERS_RECSTAT",
             .Columns = "NOTEXT DNAME, MATNAME DNAME, R DFLOAT",
             .Indexes = {{"POFFERS_RECSTAT_NOTEXT", "NOTEXT"}, {"POFFERS_RECSTAT_MATNAME", "MATNAME"}}},
            {.Name = "PPARTS_RECSTAT",
             .Columns = "NAME DNAME, MATNAME DNAME, L DFLOAT, RL DFLOAT, SL DFLOAT",
             .Indexes = {{"PPARTS_RECSTAT_NAME", "NAME"}, {"PPARTS_RECSTAT_MATNAME", "MATNAME"}}},
            {.Name = "measures",
             .Columns = "ID DIDKEY, PID DID, NAME DNAME",
             .PrimaryKey = true,
             .Generator = "measures_Id"},
            ListTable("automobils", "ID DID, PID DID, NAME DNAME", "automobils_Id"),
            {.Name = "managers", .Columns = "ID DID, PID DID, NAME DNAME, CODE DNAME", .Generator = "managers_Id"},
            {.Name = "makers", .Columns = "ID DID, PID DID, NAME DNAME, CODE DNAME", .Generator = "makers_Id"},
            {.Name = "pcurrency",
             .Columns = "ID DIDKEY, PID DID, NAME DNAME, K DFLOAT",
             .PrimaryKey = true,
             .Generator = "pcurrency_Id"},
            {.Name = "OstProfiles",
             .Columns = "ID DID, PID DID, ZVALUE DID, ZQTY DID, ColorName DNAME, SideName DNAME, ZREM DNAME, "
                        "Profile DID, NoCel DID, ManID DID",
             .Generator = "OstProfiles_Id"},
            ListTable("OstProfilesHistory",
                      "ID DID, PID DID, NAME DNAME, ZDATE DDATE, ZREM DNAME, Profile DID, manID DID",
                      "OstProfilesHistory_Id"),
            {.Name = "OstProfilesProfiles",
             .Columns = "ID DID, P_ID DID, PID DID, ZVALUE DID, ZQTY DID, COLORNAME DNAME, SIDENAME DNAME, "
                        "ZREM DNAME, CelNo DID",
             .Generator = "OstProfilesProfiles_Id"},
            ListTable("OstConstructions",
                      "ID DID, PID DID, FID DID, H DID, W DID, MODELNAME DNAME, QP DID, QPO DID, Q DID, ZREM DNAME",
                      "OSTCONSTRUCTIONS_Id"),
            ListTable("OstPanes", "ID DID, PID DID, H DID, W DID, Q DID, ZREM DNAME", "OSTPanes_Id"),
            ListTable("STOCK1DIM", "ID DID, NAME DNAME255, L DID, Q DID, ZREM DNAME, DELTA DID", "STOCK1DIM_Id"),
            {.Name = "TABLESC", .Columns = "PID DID, C_ID DID, ZVALUE DBLOB"},
            {.Name = "offersrep",
             .Columns = "PID DID, RID DID, CID DID, ZVALUE DFLOAT",
             .Indexes = {{"AOFFERSREP_IDX1", "PID"}}},
            {.Name = "offersrepd",
             .Columns = "PID DID, RID DID, CID DID, ZVALUE DFLOAT",
             .Indexes = {{"AOFFERSREPD_IDX1", "PID"}}},
            {.Name = "holidays",
             .Columns = "ID DID, PID DID, NAME DNAME, M DID, D DID, Y DID, Q DID",
             .Generator = "holidays_Id",
             .Seed = {"INSERT INTO holidays (ID, NAME, D, M) VALUES (1, '8 марта', 8, 3)",
                      "INSERT INTO holidays (ID, NAME, D, M) VALUES (2, 'День Конституции', 28, 6)",
                      "INSERT INTO holidays (ID, NAME, D, M) VALUES (3, 'День Независимости', 24, 8)"},
             // Holiday IDs of the users start above the seeds.
             .GeneratorSeed = {"SET GENERATOR holidays_Id TO 1000"}},
            {.Name = "BARSPARAMS",
             .Columns = "PID DID, BID DNAME, NOR DID, NOS DID, CQ DID",
             .Indexes = {{"ABARSPARAMS_IDX1", "BID"}, {"BARSPARAMS_PID", "PID"}}},
        };
        // Adds ULIST1 to ULIST9, alike but for the number, each with a generator of its own: n = 3
        // gives ULIST3 and ULIST3_Id.
        for (int n = 1; n <= 9; ++n) {
            const QString name = QStringLiteral("ULIST") + QString::number(n);
            list << SchemaTable{.Name = name,
                                .Columns = "ID DIDKEY, NAME DNAME, CODE DNAME, REMARK DNAME",
                                .PrimaryKey = true,
                                .Generator = name + QStringLiteral("_Id")};
        }
        return list;
    }();
    return tables;
}

} // namespace

// Takes the first layout whose name matches, so "ostprofiles" finds OstProfiles. Index is passed
// on unchanged and chooses the database; the layout itself does not say where its table belongs.
void TDM::UpgradeSchema(int Index, const QString &TableName)
{
    for (const SchemaTable &table : ModuleTables()) {
        if (table.Name.compare(TableName, Qt::CaseInsensitive) == 0) {
            FModule.UpgradeTable(Index, table);
            return;
        }
    }
    // Reached only when no name matched. A table opened under a new name therefore needs an entry
    // in ModuleTables first.
    throw EDatabaseError(QStringLiteral("{Нет описания таблицы %s}"), {TableName});
}

// Expects DataSet to be open already, since its emptiness decides whether anything is run. A table
// with even one row is left as it is, so users' changes to the seeds are not undone.
void TDM::SeedWhenEmpty(DataSet &DataSet, int Index, const QStringList &Statements)
{
    if (!DataSet.IsEmpty())
        return;
    // A statement that fails ends the method here, before the data set is reopened.
    for (const QString &statement : Statements)
        FModule.ExecUpgradeSQL(Index, statement);
    // The rows went into the database past the data set, which shows them only after it is read
    // again.
    DataSet.Close();
    DataSet.Open();
}

void TDM::ConvertOffersReadyDate()
{
    // There is no check here whether the column still holds text, and no catch: a failure goes to
    // the caller.
    FModule.ConvertTextColumnToDate(dbOrders, QStringLiteral("OFFERS"), QStringLiteral("ZREADYD"),
                                    QStringLiteral("OFFERS_ZREDYD"));
}

void TDM::CreatePersonalObjects(const QStringList &Statements)
{
    // Each user's own database gets them at every start; one that is there
    // already refuses, which is fine.
    for (const QString &statement : Statements) {
        // The try stands inside the loop so that one refused statement does not keep the following
        // ones from running.
        try {
            FModule.ZExecQueryU(statement);
        } catch (const Exception &error) {
            // Every Exception ends here, not only the one about an object that is there already,
            // so this debug line is the only trace of a statement that failed for another reason.
            qCDebug(lcDM).noquote() << statement << "-" << error.Message();
        }
    }
}

void TDM::TrimStockHistory()
{
    // The trimming is tied to an upgrade of the orders database; at other times the method does
    // nothing.
    if (!FModule.NeedsUpgrade(dbOrders))
        return;
    // The newest hundred entries of each workshop stay, with their profiles.
    try {
        // Counted separately for each manid: a workshop with 130 entries loses 30, one with 80
        // loses none.
        FModule.TrimHistory(dbOrders, QStringLiteral("OstProfilesHistory"), QStringLiteral("manid"), 100);
        // Must follow the trimming. It deletes the profiles whose history entry is gone, so if it
        // ran first, the profiles of the entries trimmed afterwards would stay behind.
        FModule.ZExecQueryO(QStringLiteral("delete from OstProfilesProfiles where not exists (select id from "
                                           "OstProfilesHistory where OstProfilesHistory.id=OstProfilesProfiles.pid)"));
    } catch (const Exception &error) {
        // Old history left in place is no reason to stop the start, so the error ends here. If the
        // first step failed, the second was not run.
        qCWarning(lcDM).noquote() << "offcut history not trimmed:" << error.Message();
    }
}
