/*
 * Describes the domains, tables, indexes, generators and data statements of a Firebird schema as
 * constant data; nothing here opens a connection or runs SQL. Each accessor builds its data in a
 * function-local static on the first call and hands out a reference to that same object from then
 * on. The tables are split over several accessors, and their Columns strings name the domains that
 * SchemaDomains describes, so a domain has to exist before a table that uses it can be created.
 * The batch tables come from one helper, while the other tables are written out in full.
 */
#include "data/schema_tables.h"

#include "data/batch_levels.h"

// Each layout names only the members it sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Column lists read "NAME DOMAIN"; names are written as the system always
// wrote them, Firebird stores them upper-cased.

namespace {

// The five production batch tables share one layout and one generator.
SchemaTable BatchTable(const QString &name)
{
    // The index name is built from the table name because Firebird keeps index names unique across
    // the whole database: a table named ABC gets ABC_ZDATE, and a fixed name would clash at the
    // second batch table. The suffix adds six characters, which count towards the limit on
    // identifier length. The generator name stays fixed, so a number drawn from parts_id for one
    // batch table is not drawn again for another. ID is a nullable DID, and Firebird accepts a
    // primary key only over NOT NULL columns, so IdNotNull has to go with PrimaryKey.
    return {
        .Name = name,
        .Columns = "ID DID, PID DID, NAME DNAME, ZDATE DDATE, ZREM DNAME, zstatus DNAME, StatusNPID DID, "
                   "PO DID, NERROR_ID DID, STATUSNPDATE DDATE, NPERROR DNAME255, DriverID DID, "
                   "AutomobileID DID, StatusID DID, ManID DID, Color DID, ZRES0 DNAME, ZRES1 DNAME, "
                   "ZRES2 DNAME, ZRES3 DNAME, ZRES4 DNAME, ZRES5 DNAME, ZRES6 DNAME, ZRES7 DNAME, "
                   "ZRES8 DNAME, ZRES9 DNAME, ZRES10 DNAME, ZRES11 DNAME, ZRES12 DNAME, ZRES13 DNAME, "
                   "ZRES14 DNAME, ZRES15 DNAME, ZRES16 DNAME, ZRES17 DNAME, ZRES18 DNAME, ZRES19 DNAME, "
                   "ZRES20 DNAME, ZRESD1 DDATE, ZRESD2 DDATE, ZRESD3 DDATE, ZRESD4 DDATE",
        .IdNotNull = true,
        .PrimaryKey = true,
        .Indexes = {{name + "_ZDATE", "ZDATE"}},
        .Generator = "parts_id",
    };
}

} // namespace

// Pairs each domain name with the statement that creates it, or with two alternative statements.
// Two alternatives create the same name, so at most one of them can succeed in a database; the
// list puts UTF8 before WIN1251 and DATE before TIMESTAMP. The name stands both as the key and
// inside the SQL text, and the two have to agree, since the key alone does not decide what gets
// created.
const QList<SchemaDomain> &SchemaDomains()
{
    // DID and DIDNULL are both a nullable INTEGER, and DIDKEY differs by its NOT NULL. In SQL
    // dialect 3 a DATE has no time of day and a TIMESTAMP has one; in dialect 1 a DATE carries
    // both. The text lengths count characters, not bytes: DNAME holds 80 characters, which is up
    // to 320 bytes in UTF8 but 80 in WIN1251. That difference matters for indexes on such columns,
    // for example CLIENTS.NAME, because Firebird limits the size of an index key in bytes.
    static const QList<SchemaDomain> domains = {
        {"DBLOB", {"CREATE DOMAIN DBLOB AS BLOB SUB_TYPE 0"}},
        {"DDATE", {"CREATE DOMAIN DDATE AS DATE", "CREATE DOMAIN DDATE AS TIMESTAMP"}},
        {"DFLOAT", {"CREATE DOMAIN DFLOAT AS DOUBLE PRECISION"}},
        {"DID", {"CREATE DOMAIN DID AS INTEGER"}},
        {"DIDNULL", {"CREATE DOMAIN DIDNULL AS INTEGER"}},
        {"DIDKEY", {"CREATE DOMAIN DIDKEY AS INTEGER NOT NULL"}},
        {"DNAME",
         {"CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET UTF8",
          "CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET WIN1251"}},
        {"DNAME255",
         {"CREATE DOMAIN DNAME255 AS VARCHAR(255) CHARACTER SET UTF8",
          "CREATE DOMAIN DNAME255 AS VARCHAR(255) CHARACTER SET WIN1251"}},
        {"DNAME1000",
         {"CREATE DOMAIN DNAME1000 AS VARCHAR(1000) CHARACTER SET UTF8",
          "CREATE DOMAIN DNAME1000 AS VARCHAR(1000) CHARACTER SET WIN1251"}},
    };
    // No domain here is defined through another, so their order in the list carries no dependency.
    return domains;
}

// An entry with Installed set describes only part of its table. The goods entry asks for a primary
// key yet lists no ID, and its follow-up reads OptNP, which is not listed either, so its Columns
// cannot serve as the full definition of the table. Later pairs a column with a domain that may
// differ from the one in Columns: OCNAME is a DNAME of 80 characters there and a DNAME255 in
// Later. Both places have to be read to know how wide a column may be.
const QList<SchemaTable> &CatalogueTables()
{
    // Standard C++ wants the designators in the order in which SchemaTable declares its members,
    // so a new one has to go in its proper place and not simply at the end. Neighbouring string
    // literals are joined with nothing between them; each unfinished piece of a Columns list
    // therefore ends in a comma and a space, or the last domain of one line would run into the
    // first name of the next. Entries that set PrimaryKey without IdNotNull, such as REGIONS and
    // GDIRECTIONS, declare ID as DIDKEY, whose domain already forbids null.
    static const QList<SchemaTable> tables = {
        {.Name = "goods",
         .Columns = "FieldFF DID, matgroup DNAME, matgroup1 DNAME, articul DNAME, minrec DFLOAT, "
                    "price_1 DFLOAT, price_2 DFLOAT, price_3 DFLOAT, price_group DID, msg DNAME255, "
                    "mat_rule_after DID, mat_rule1_after DID, mat_rule1 DNAME255, msg1 DNAME255, "
                    "OptCode DNAME, OptL DID, OptL1 DID, OptRS DID, OptX DID, OptCW DID, OptUG DID, "
                    "OptUR DID, OptCT DID, OptCC DID, OptCCOld DID, OptP1 DID, OptP2 DID, OptP3 DID, "
                    "OptP4 DID, OptP5 DID, OptUC DID, OptNPS DNAME, OptLN DID, OptCRS DID, OptCRL DID, "
                    "OptMINX DID, OptMAXX DID, OptOrder DID, OptFE DID, OptNoF DID, OptRoundS DID, "
                    "OptDOA DID, OptDON DID, OptDONS DID, OptSP1 DNAME, OptSP2 DNAME, OptSP3 DNAME, "
                    "OptSP4 DNAME, OptSP5 DNAME, OptRWMans DID, Opt4head DID, OptMaxRemSize DID, "
                    "OptMaxRemSizeDiv DID, OptIndRec DNAME, params VARCHAR(1000), DType DID, DOrder DID, "
                    "DGroup DID, TN1 DID, DMODE DID, Demands DNAME, RECNO DID, Labels DNAME, "
                    "ComplList DID, ComplListF DID, ComplListC DID, OFFER DNAME, SP1 DNAME, SP2 DNAME, "
                    "SP3 DNAME, SP4 DNAME, SP5 DNAME, SP6 DNAME, SP7 DNAME, SP8 DNAME, SP9 DNAME, "
                    "SP10 DNAME, DrawingRemark DNAME, OFFERREM VARCHAR(1000), IMG DBLOB, NPOS DID, "
                    "NPOSF DID, NONSTANDART DNAME, OCNAME DNAME, DEVNAME DNAME, DEVPRIORITY DID, "
                    "Rzn DFLOAT, Lzn DFLOAT, KGlass DFLOAT, SoundInsulation DFLOAT, "
                    "SunProtectionFactor DFLOAT, AvForSale DID, HideForSaleD DID, OptFromNew DID, "
                    "price_id DID, OptQWarning DID, OptKRest DID, OptNonAdd DID, OptRevSort DID, "
                    "OptLamAfter DID, OptColorRule DNAME, UOP_provider DNAME, UOP_qty_provider DFLOAT, "
                    "UOP_qty_stock DFLOAT, UOP_nom_group DNAME",
         .Installed = true,
         .Later = {{"OCNAME", "DNAME255"}},
         .IdNotNull = true,
         .PrimaryKey = true,
         .FollowUps = {{"OptNPS", "update goods set OptNPS = OptNP"}},
        },
        {.Name = "GoodCat",
         .Columns = "SORTID DID",
         .Installed = true,
        },
        {.Name = "KOMPL",
         .Columns = "ID DIDKEY, PID DID, NAME DNAME, ZDESC DNAME, TIP DIDNULL, MAT DNAME, MAXW DFLOAT, "
                    "MAXL DFLOAT, MONT DFLOAT, DEMONT DFLOAT, SKSSIZE DNAME, S_PID DNAME255, ALTYPE DID, "
                    "SKP DID, TN DID, WSIZES DNAME, DEFVALUES DNAME, SNAME1 DNAME, SNAME2 DNAME, "
                    "SNAME3 DNAME, GP1 DID, GP2 DID, GP3 DID, GP4 DID, GP5 DID, GP6 DID, GP7 DID, GP8 DID, "
                    "GP9 DID, GP10 DID, GP11 DID, GP12 DID, GP13 DID, GP14 DID, GP15 DID, GP16 DID, "
                    "GP17 DID, GP18 DID, GP19 DID, GP20 DID, MQTY DFLOAT, MPERCENT DFLOAT, MLENGTH DFLOAT, "
                    "TNS DID, TNPSD DID, TNLD DID, TNMLN DID, TNMLV DID, NSID DID, SORTID DID, OR_ID DID, "
                    "PDEF DID, DEMANDS DNAME, MARKNL DNAME, ComplList DID, LABELS DNAME, UP1 DID, UP2 DID, "
                    "UP3 DID, UP4 DID, UP5 DID, UP6 DID, UP7 DID, UP8 DID, UP9 DID, CUP1 VARCHAR(1000), "
                    "CUP2 VARCHAR(1000), CUP3 VARCHAR(1000), SP1 DNAME, SP2 DNAME, SP3 DNAME, SP4 DNAME, "
                    "SP5 DNAME, KUParams DBLOB, IMG DBLOB, KUParamsSTR DNAME255, ROUNDVALUE DID, "
                    "TEXTDSC VARCHAR(1000), URL DNAME, CSH DNAME255, CSW DNAME255, MINMONT DFLOAT, "
                    "Group_IDS DNAME, HIA DID, HIQ DID, NPOS DID, NPOSF DID, PQ DFLOAT, PL DFLOAT, "
                    "CLW DID, SCONFIG DNAME, SCODES DNAME, UN90 DID",
        },
        {.Name = "FDECORS",
         .Columns = "ID DID, PID DNAME, NAME DNAME, DSC DNAME, CODE DID, FURNSYS_IDS DNAME255, "
                    "CONSTRTYPES_IDS DNAME255",
         .Seed = {"INSERT INTO FDECORS (ID,PID,NAME,DSC) VALUES (1,'','по умолчанию','');"},
         .SeedNames = {"по умолчанию"},
        },
        {.Name = "INNERS",
         .Columns = "ID DIDKEY, PID DID, ZTYPE DID, W DFLOAT, KREST DFLOAT, TORC DFLOAT, DUPLEX DIDNULL, "
                    "DUPLEXKREST DFLOAT, DUPLEXTORC DFLOAT, NAME DNAME, OR_ID DID, DBL DID",
        },
        {.Name = "UTYPES",
         .Columns = "ID DID, PID DNAME, NAME DNAME, ZDSC DNAME, U DID",
         .Later = {{"PID", "DNAME255"}},
        },
        {.Name = "KOMLCAT",
         .Columns = "ID DIDKEY, PID DID, NAME DNAME, SortID DID, HID DID",
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "Reports",
         .Columns = "ID DID, NAME DNAME, EXECUTEAFTER DNAME255, EXECUTEAFTEROPT DID, GRoup_IDS DNAME, "
                    "OPTPROFILES DNAME255",
         .IdNotNull = true,
         .PrimaryKey = true,
         .FollowUps = {{"GRoup_IDS", "update reports set group_ids = group_id where group_id > 0"}},
        },
        {.Name = "PRICL",
         .Columns = "ID DIDKEY, PID DNAME, NAME DNAME, RASSH DIDNULL, W DFLOAT, OPISANIE DNAME, "
                    "ZRES DFLOAT, ZDSC DNAME, NDEF DID, RGROUP DID, OR_ID DID, SORTID DID, PP1 DID, "
                    "PP2 DID, PP3 DID, PP4 DID, PP5 DID, HID DID, dsc_IMG DBLOB, dsc_text VARCHAR(1000)",
         .Later = {{"PID", "DNAME255"}},
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "RASSH",
         .Columns = "ID DIDKEY, PID DNAME, NAME DNAME, W DFLOAT, Allign DIDNULL, ZDSC DNAME, rgroup DID, "
                    "OR_ID DID, SORTID DID, PP1 DID, PP2 DID, PP3 DID, PP4 DID, PP5 DID, HID DID, "
                    "OPISANIE DNAME, dsc_IMG DBLOB, dsc_text VARCHAR(1000)",
         .IdNotNull = true,
         .PrimaryKey = true,
         .FollowUps = {{"Allign", "UPDATE RASSH SET ALLIGN=1;"}},
        },
        {.Name = "PANETYPES",
         .Columns = "ID DIDKEY, PID DNAME255, NAME DNAME, W DID, QS DID, ZGROUP DNAME, OR_ID DID, HID DID, "
                    "ZREM DNAME, SortID DID, Group_IDS DNAME, DSC DNAME, EX_ID DNAME, dsc_IMG DBLOB, "
                    "dsc_text VARCHAR(1000), KUParams DBLOB, KUParamsSTR DNAME255, NOPANE DID",
        },
        {.Name = "REGIONS",
         .Columns = "ID DIDKEY, NAME DNAME, DATA DBLOB, DSC DNAME",
         .PrimaryKey = true,
         .Generator = "REGIONS_id",
        },
        {.Name = "LAMTYPES",
         .Columns = "ID DID, NAME DNAME, ZVALUE DID, CODE DID, PID DNAME255, BColor DID, CN DID, CV DID, "
                    "CD DID, DevName DNAME, DevName1 DNAME, DevName2 DNAME, DevName3 DNAME, "
                    "DevName4 DNAME, HID DID, ZGROUP DNAME, SortID DID, FDECOR DID",
         .IdNotNull = true,
         .PrimaryKey = true,
         .FollowUps = {{"CN", "UPDATE LAMTYPES SET CN = 1"},
                       {"CV", "UPDATE LAMTYPES SET CV = 1"},
                       {"CD", "UPDATE LAMTYPES SET CD = 1"}},
        },
        {.Name = "CONSTRTYPES",
         .Columns = "ID DIDKEY, PID DID, NAME DNAME, K DFLOAT, ms DFLOAT, ds DFLOAT, mp DFLOAT, dp DFLOAT, "
                    "FT DID, IW DID, HF DID, SDC DID, SDCN DID, HideSizes DID, ChangePaneSizes DID, "
                    "PROFSYS_IDS DNAME255, DevName DNAME, HID DID",
         .IdNotNull = true,
         .PrimaryKey = true,
         .FollowUps = {{"K", "UPDATE constrtypes SET K=1;"}},
        },
        {.Name = "PROFSYS",
         .Columns = "ID DIDKEY, PROFNAME DNAME, VCUTOFF DFLOAT, SV DFLOAT, HIA DID, HID DID, orderid DID, "
                    "MINR DFLOAT, MINRS DFLOAT, MINRI DFLOAT, ms DFLOAT, ds DFLOAT, mp DFLOAT, dp DFLOAT, "
                    "DSC DNAME, montp DFLOAT, demontp DFLOAT, OR1_ID DID, OR2_ID DID, OR3_ID DID, "
                    "OR4_ID DID, OR5_ID DID, ADDIA DID, DTT DID, FFH DFLOAT, SHWR DFLOAT, D_ID DID, "
                    "Group_IDS DNAME, DevName DNAME, dsc_IMG DBLOB, dsc_text VARCHAR(1000)",
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "USERPARAMS",
         .Columns = "ZRES DBLOB",
         .Installed = true,
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "USERCONFIG",
         .Columns = "ID DID, GROUPNAME DNAME, NAME DNAME, REM DNAME, I1 DID, I2 DID, I3 DID, I4 DID, "
                    "I5 DID, F1 DFLOAT, F2 DFLOAT, F3 DFLOAT, F4 DFLOAT, F5 DFLOAT, B1 DBLOB, B2 DBLOB, "
                    "B3 DBLOB, B4 DBLOB, B5 DBLOB, S1 DNAME, S2 DNAME, S3 DNAME, S4 DNAME, S5 DNAME",
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "USERCONFIGR",
         .Columns = "ID DID, GROUPNAME DNAME, NAME DNAME, REM DNAME, I1 DID, I2 DID, I3 DID, I4 DID, "
                    "I5 DID, F1 DFLOAT, F2 DFLOAT, F3 DFLOAT, F4 DFLOAT, F5 DFLOAT, B1 DBLOB, B2 DBLOB, "
                    "B3 DBLOB, B4 DBLOB, B5 DBLOB, S1 DNAME, S2 DNAME, S3 DNAME, S4 DNAME, S5 DNAME",
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "GDIRECTIONS",
         .Columns = "ID DIDKEY, NAME DNAME, CODE DNAME, DSC DNAME, REGION_ID DID",
         .PrimaryKey = true,
        },
        {.Name = "FURN",
         .Columns = "ID DIDKEY, FURN DNAME, PID DNAME255, SortID DID, HID DID, OR_ID DID, DSC DNAME, "
                    "Group_IDS DNAME, SHTPO DID, dsc_IMG DBLOB, dsc_text VARCHAR(1000)",
        },
        {.Name = "ARTICULS",
         .Columns = "ID DIDKEY, ARTICUL DNAME, PARENTID DNAME255, PARENTTIP DID, PARENT1 DNAME, "
                    "PARENT2 DNAME, PAR1 DFLOAT, PAR2 DFLOAT, PAR3 DFLOAT, PAR4 DFLOAT, PAR5 DFLOAT, "
                    "PAR6 DFLOAT, PARENTSELF DNAME, PARENT3 DNAME, ORDERID DID, CTPID DNAME, OR1_ID DID, "
                    "OR2_ID DID, PP1 DID, PP2 DID, PP3 DID, PP4 DID, PP5 DID, WR DFLOAT, WA DFLOAT, "
                    "TT DID, DTT DID, PTW DFLOAT, LOOKOUT DID, W1 DFLOAT, W2 DFLOAT, W5 DFLOAT, W6 DFLOAT, "
                    "CONSTRTYPES_ID DNAME, UTYPES_ID DNAME, COLORS_ID DNAME255, FILL_COLORS_ID DID, "
                    "OLD_ID DID, KUParams DBLOB, KUParamsSTR DNAME255, AXES_DIST DFLOAT, AST DID",
        },
        {.Name = "NCONFIG",
         .Columns = "ID DID, NAME DNAME, CNOR DID, CNOS DID, CNOP DID, CNOK DID, CWMode DID, RepNo DID, "
                    "CQ DID, AreaNo DID, PrintAfter DID, FreeScan DID, UpdateTime DID, ERRORSOUND DNAME, "
                    "PREFIX DNAME",
        },
        {.Name = "UParams",
         .Columns = "ID DID, NAME DNAME, ZVALUE DFLOAT, ZREM DNAME, zrem1 VARCHAR(1000), EXPR DNAME255",
         .Later = {{"EXPR", "DNAME1000"}},
         .IdNotNull = true,
         .PrimaryKey = true,
         .Generator = "UPARAMS_id",
        },
        {.Name = "STATUSNP",
         .Columns = "ID DID, NAME DNAME, COLORS_ID DID",
        },
        {.Name = "STATUS",
         .Columns = "ID DID, NAME DNAME, PSW DNAME, ADATA DBLOB, P DID, O DID, ToPSW DNAME, COLORS_ID DID, "
                    "HID DID",
         .IdNotNull = true,
        },
        {.Name = "NPERRORS",
         .Columns = "ID DID, NAME DNAME, DSC DNAME",
         .Generator = "NPERRORS_id",
        },
        {.Name = "OMRules",
         .Columns = "ID DID, G_ID1 DID, G_ID2 DID, ZMAKE DID, RZONE DID, P DID, T DID, name DNAME",
         .IdNotNull = true,
         .PrimaryKey = true,
         .Generator = "omrules_id",
        },
        {.Name = "NOTICE",
         .Columns = "ID DID, NAME DNAME, URL DNAME255, IMG DBLOB",
        },
        {.Name = "NRACKS",
         .Columns = "ID DID, NAME DNAME",
         .Generator = "NRACKS_id",
        },
        {.Name = "NUSERS",
         .Columns = "ID DID, NAME DNAME, DSC DNAME255",
         .Generator = "NUSERS_id",
        },
        {.Name = "NVPOS",
         .Columns = "ID DID, POSNO DID, NAME DNAME, GOOD_ID DID, ComplList DID",
         .Generator = "NVPOS_ID",
        },
    };
    // A follow-up is tied to a column and fills it from a constant or from another column. Except
    // for the one on reports, those above have no WHERE: "UPDATE LAMTYPES SET CN = 1" writes every
    // row, so running it again after CN had been changed would lose the changes. In FDECORS the
    // name in SeedNames is the same text that the Seed statement inserts as NAME, so the two have
    // to be changed together. The Seed statement also fixes ID at 1 and leaves CODE and the two ID
    // lists null.
    return tables;
}

// Describes the users table by itself, as one SchemaTable and not a list. Installed is set and
// Columns does not name ID, although the index below is built on it, so the ID column has to be in
// the table already. ADATA is a DBLOB in both Columns and Later, so here the two places give the
// same type.
const SchemaTable &UsersTable()
{
    // This is the one index entry in these tables with a third value, which makes the index
    // unique: a second row with an ID already taken is refused instead of stored, and whoever
    // inserts it has to be ready for that error. Firebird cannot build a unique index while two
    // rows share a value, so existing duplicates would stop its creation. Null is not covered,
    // because such an index accepts several nulls.
    static const SchemaTable table = {
        .Name = "users",
        .Columns = "D1 DNAME, D2 DNAME, D3 DNAME, ADATA DBLOB, GROUP_ID DID, GROUP_IDS DNAME",
        .Installed = true,
        .Later = {{"ADATA", "DBLOB"}},
        // Two offices logging in new users at once must not share an ID.
        .Indexes = {{"USERS_ID_UNIQUE", "ID", true}},
    };
    return table;
}

// Describes the OFFERSSTAT table, again as a single entry. It sets neither IdNotNull nor
// PrimaryKey, so distinct IDs depend on drawing each one from the OFFERSSTAT_ID generator.
// Generator values are handed out outside transaction control: a rolled back insert leaves a gap
// in the numbers, and code that reads the table should not expect them to be consecutive.
const SchemaTable &OffersStatTable()
{
    // FCHANGES is a DNAME255 in Columns and in Later, so its limit is 255 characters whichever of
    // them applies. The neighbouring text columns, such as ZOLDRED and ZNEWRED, are DNAME and stop
    // at 80. Firebird raises an error for a longer value and does not shorten it, so text has to
    // be cut to the column's length before it is written.
    static const SchemaTable table = {
        .Name = "OFFERSSTAT",
        .Columns = "ID DID, USERID DID, ZDATE DDATE, ZMAKE DID, ZOFFERSID DID, ZCONSTRID DID, "
                   "ZSUM DFLOAT, ZOLDRED DNAME, ZNEWRED DNAME, ZOLDINCRED DNAME, ZNEWINCRED DNAME, "
                   "FCHANGES DNAME255, ZNAME DNAME, HOST DNAME",
        .Later = {{"FCHANGES", "DNAME255"}},
        .Generator = "OFFERSSTAT_ID",
    };
    return table;
}

// Lists the batch tables first, in level order, then the fixed entries. OFFERS and CONSTRUCTIONS
// are marked Installed and rely on columns that their lists do not name: OFFERS indexes NONAKL and
// ACTDATE and copies from customertel, and CONSTRUCTIONS indexes PID. The tables whose names start
// with constructions_ each have an index on the column PID or CONSTRUCTIONS_ID. Which of the two
// is used differs from table to table, for example PID in constructions_oc and CONSTRUCTIONS_ID in
// constructions_arc, so a query has to be written for the table at hand.
const QList<SchemaTable> &OrdersTables()
{
    // The lambda is called on the spot to initialise the static, because part of the list comes
    // from a loop, which a plain brace list cannot hold. C++ runs such an initialiser once even if
    // several threads arrive together; the others wait until it is done. Should it throw, the
    // static stays uninitialised and the next call tries again.
    static const QList<SchemaTable> tables = [] {
        // The list can be changed only while it is being filled here; what callers get is const.
        QList<SchemaTable> list;
        // Levels count from 1 and the last one is included. With a BatchLevelCount of 5, for
        // example, the loop adds the tables of levels 1 to 5 at positions 0 to 4, and NHistory
        // follows at position 5. The position of each fixed entry thus shifts with the count, so a
        // table should be looked up by its name and not by a fixed index.
        for (int level = 1; level <= BatchLevelCount; ++level)
            list << BatchTable(BatchLevelTable(level));
        // Streaming one QList into another appends its elements, so the result stays a flat list
        // of tables. Index entries may spell a column differently from Columns, as with
        // DATEOUTPlan and DATEOUTPLAN in OFFERS, or parts_id and PARTS_ID in NHistory. Unquoted
        // names are upper-cased by Firebird and so mean the same column, but a case-sensitive
        // comparison of the two strings would not match. In constructions_kompl, PAR1 to PAR3 are
        // integers in Columns and DFLOAT in Later, so fractions fit only under the second type.
        list << QList<SchemaTable>{
            {.Name = "NHistory",
             .Columns = "ID DID, ZDATE DDATE, OID DID, CID DID, BID DNAME, NOR DID, NOS DID, NOP DID, NOK DID, "
                        "CQ DID, UID DID, NID DID, codetype DID, parts_id DID, error_id DID, nuser_id DID, "
                        "nconfig_id DID, Prior_ID DID, rack_id DID, rack_no DID",
             .IdNotNull = true,
             .PrimaryKey = true,
             .Indexes = {{"NHistory_OID", "OID"},
                         {"NHistory_CID", "CID"},
                         {"NHistory_PARTS_ID", "PARTS_ID"},
                         {"NHistory_ZDATE", "ZDATE"}},
             .Generator = "NHistory_id",
            },
            {.Name = "CALCREP",
             .Columns = "PID DIDNULL, GID DIDNULL, ZVALUE DFLOAT, price DFLOAT, priceu DFLOAT, pricep DFLOAT",
             .Indexes = {{"ACALCREP_IDX1", "PID"}},
            },
            {.Name = "CALCREPU",
             .Columns = "PID DID, GID DID, ZVALUE DFLOAT, ZQTY DID, ST DID, NOS DID, RVALUE DNAME, NOR DID, "
                        "NOP DID, NOK DID, P DFLOAT, BID DNAME, BID_BLOB DBLOB, A1 DFLOAT, A2 DFLOAT, "
                        "PType DID, G_PID DID",
             .Later = {{"RVALUE", "DNAME255"}},
             .Indexes = {{"ACALCREPU_IDX1", "PID"}},
            },
            {.Name = "constructions_user_data",
             .Columns = "CONSTRUCTIONS_ID DIDKEY, I DID, F DFLOAT, S DNAME, B DBLOB, T DID",
             .Indexes = {{"constructions_user_data_IDX1", "CONSTRUCTIONS_ID"}},
            },
            {.Name = "constructions_sprofs",
             .Columns = "PID DID, X1 DFLOAT, Y1 DFLOAT, X2 DFLOAT, Y2 DFLOAT, L DFLOAT, ZTYPE DID, NAME DNAME, "
                        "ID DNAME, PRICE DFLOAT, PRICEM DFLOAT, EXTREM DNAME",
             .Indexes = {{"constructions_sprofs_PID", "PID"}},
            },
            {.Name = "constructions_oc",
             .Columns = "PID DID, NAME DNAME, GOODS_ID DID, L DFLOAT",
             .Indexes = {{"constructions_oc_PID", "PID"}},
            },
            {.Name = "PAYS",
             .Columns = "ID DID, ZDATE DDATE, CLIENTS_ID DID, OFFERS_ID DID, ZSUM DFLOAT, REMARK DNAME, "
                        "BONUS DFLOAT, K DFLOAT, CURRENCY_ID DID",
             .IdNotNull = true,
             .PrimaryKey = true,
             .Indexes = {{"PAYS_OFFERS_ID", "OFFERS_ID"}},
             .Generator = "PAYS_Id",
            },
            {.Name = "constructions_nvpos",
             .Columns = "CONSTRUCTIONS_ID DID, POSNO DID",
             .Indexes = {{"constructions_nvpos_CID", "CONSTRUCTIONS_ID"}},
            },
            {.Name = "constructions_nonstandart",
             .Columns = "CONSTRUCTIONS_ID DID, NAME DNAME",
             .Indexes = {{"constructions_nonstandart_CID", "CONSTRUCTIONS_ID"}},
            },
            {.Name = "constructions_npos",
             .Columns = "CONSTRUCTIONS_ID DID, POSNO DID, GOODS_ID DID, ZVALUE DFLOAT, RVALUE DNAME, NOR DID, "
                        "NOS DID, NOP DID, NOK DID, CQ DID, IDS DNAME, CALCREM DNAME",
             .Indexes = {{"constructions_npos_CID", "CONSTRUCTIONS_ID"}},
            },
            {.Name = "constructions_arc",
             .Columns = "CONSTRUCTIONS_ID DID, NAME DNAME, R DFLOAT, L DFLOAT, A DFLOAT, IMG DBLOB",
             .Indexes = {{"constructions_arc_CID", "CONSTRUCTIONS_ID"}},
            },
            {.Name = "constructions_kompl",
             .Columns = "PID DID, NOK DID, NAME DNAME, P1 DNAME, P2 DNAME, PAR1 DID, PAR2 DID, PAR3 DID, "
                        "COL DID, KID DID, EXTREM DNAME, UPRMS DNAME, PRICE DFLOAT",
             .Later = {{"PAR1", "DFLOAT"}, {"PAR2", "DFLOAT"}, {"PAR3", "DFLOAT"}, {"UPRMS", "DNAME255"}},
             .Indexes = {{"constructions_kompl_PID", "PID"}},
            },
            {.Name = "offers_ch",
             .Columns = "ZDATE DDATE, OID DID, DATA DBLOB, ID DID",
             .Indexes = {{"offers_ch_oid", "OID"}},
             .Generator = "offers_ch_id",
            },
            {.Name = "constructions_constr",
             .Columns = "PID DID, NOR DID, H DFLOAT, W DFLOAT, CA DID, CU DID",
             .Indexes = {{"constructions_constr_PID", "PID"},
                         {"constructions_constr_NOR", "NOR"}},
            },
            {.Name = "CONSTRUCTIONS",
             .Columns = "FR DID, FS DID, FSH DID, F1 DFLOAT, F2 DFLOAT, F3 DFLOAT, F4 DFLOAT, F5 DFLOAT, "
                        "C0 DBLOB, C1 DBLOB, C2 DBLOB, C3 DBLOB, C4 DBLOB, C5 DBLOB, C6 DBLOB, C7 DBLOB, "
                        "C8 DBLOB, PROFSYSNAME DNAME, X DFLOAT, Y DFLOAT, Q DID, QQ DID, ZSUM DFLOAT, "
                        "ZSUMB DFLOAT, ZSUMM DFLOAT, ZSUMI DFLOAT, ZTYPE DID, S DFLOAT, QS DID, PSID DID, "
                        "FSID DID, CTID DID, MT DID, LTID DID, CT DID, R1 DFLOAT, R2 DFLOAT, R3 DFLOAT, "
                        "R4 DFLOAT, R5 DFLOAT, R6 DFLOAT, R7 DFLOAT, R8 DFLOAT, R9 DFLOAT, MV DID, DMV DID, "
                        "OE DFLOAT, WEIGHT DFLOAT, ProfName DNAME, FurnName DNAME, ColorName DNAME, "
                        "CTNAME DNAME, POS DNAME, RPOS DNAME, EXTREM DNAME, O1 DID, O2 DID, O3 DID, O4 DID, "
                        "O5 DID, CRCE1 DID, CRCE2 DID, OFFER DBLOB, INFO DBLOB, PaneTypeID DID, UTypeID DID, "
                        "CRCModel DID, CRCOffer DID, CRCDrawing DID, DevNameFull DNAME, DevName DNAME, "
                        "DevPriority DID, UnCheckCRC DID, U90 DID, ARKA DID, PS_D_ID DID, is99profile DID, "
                        "is97profile DID, QIMP DID, QPANES DID, QSPANES DID",
             .Installed = true,
             .IdNotNull = true,
             .PrimaryKey = true,
             // The orders list totals each order's positions.
             .Indexes = {{"CONSTRUCTIONS_PID", "PID"}},
             .FollowUps = {{"RPOS", "update constructions set rpos=pos"}},
            },
            {.Name = "OFFERS",
             .Columns = "MEASUREDATE DDATE, is99profile DID, is97profile DID, c1_skidding DID, COLOR DIDNULL, "
                        "MAKERID DID, MEASUREID DID, OS DNAME, OSDATE DDATE, ZON DNAME, ONDATE DDATE, "
                        "ZSUM DFLOAT, ZSUMO DFLOAT, ZSQR DFLOAT, OE DFLOAT, ZREM DNAME255, MANID DID, "
                        "MANDATA DDATE, ShiftID DID, STATUSID DID, OFFERTYPEID DID, ZQTY DID, ZREADYD DNAME, "
                        "CONSTRUCTNAME DNAME, ClientNameS DNAME, PAY1 DFLOAT, PAY2 DFLOAT, PAY3 DFLOAT, "
                        "NOTEXT DNAME, NOTEXTO DNAME, DATEOUT DDATE, DATEOUTPlan DDATE, PAYDATE DDATE, "
                        "ZMAKE DID, ZMAKEDATE DDATE, ZTYPE DID, PNO DID, ZRES0 DNAME, ZRES1 DNAME, "
                        "ZRES2 DNAME, ZRES3 DNAME, ZRES4 DNAME, ZRES5 DNAME, ZRES6 DNAME, ZRES7 DNAME, "
                        "ZRES8 DNAME, ZRES9 DNAME, ZRES10 DNAME, ZRES11 DNAME, ZRES12 DNAME, ZRES13 DNAME, "
                        "ZRES14 DNAME, ZRES15 DNAME, ZRES16 DNAME, ZRES17 DNAME, ZRES18 DNAME, ZRES19 DNAME, "
                        "ZRES20 DNAME, ZRESD1 DDATE, ZRESD2 DDATE, ZRESD3 DDATE, ZRESD4 DDATE, PROFNAME DNAME, "
                        "FURNNAME DNAME, COLORNAME DNAME, COID DID, COEXP DID, COSEND DID, PARTID DID, "
                        "DIRECTION DNAME, CREATORID DID, ZQTYS DID, STATUSNPID DID, STATUSNPDATE DDATE, "
                        "NPERROR DNAME255, PART1ID DID, PART2ID DID, PART3ID DID, PART4ID DID, ULIST1_ID DID, "
                        "ULIST2_ID DID, ULIST3_ID DID, ULIST4_ID DID, ULIST5_ID DID, ULIST6_ID DID, "
                        "ULIST7_ID DID, ULIST8_ID DID, ULIST9_ID DID, NO1C DID, PAY_1C DFLOAT, SCDATE DDATE, "
                        "SUDATE DDATE, SPDATE DDATE, DIRECTID DID, MANAGERID DID, PAYCODE DID, GI1 DFLOAT, "
                        "GI3 DFLOAT, GI4 DFLOAT, GI5 DFLOAT, GI6 DFLOAT, GI7 DFLOAT, GI8 DFLOAT, GI9 DFLOAT, "
                        "NERROR_ID DID, DELIVERY_TYPE_1C DID, GROUP_ID DID, OPTHISTORY DNAME255, "
                        "NONSTANDART DNAME255, CLIENTID DID, GUID DNAME",
             .Installed = true,
             .Later = {{"CUSTOMERADDR", "DNAME255"}},
             .IdNotNull = true,
             .PrimaryKey = true,
             .Indexes = {{"OFFERS_CLIENTID", "CLIENTID"},
                         {"OFFERS_DIRECTID", "DIRECTID"},
                         {"OFFERS_PARTID", "PARTID"},
                         {"OFFERS_PART1ID", "PART1ID"},
                         {"OFFERS_PART2ID", "PART2ID"},
                         {"OFFERS_PART3ID", "PART3ID"},
                         {"OFFERS_PART4ID", "PART4ID"},
                         {"offers_ZREDYD", "ZREADYD"},
                         {"offers_MANDATA", "MANDATA"},
                         {"offers_ZMAKEDATE", "ZMAKEDATE"},
                         {"offers_CREATORID", "CREATORID"},
                         {"offers_SUDATE", "SUDATE"},
                         {"offers_NONAKL", "NONAKL"},
                         {"offers_NOTEXT", "NOTEXT"},
                         {"offers_DATEOUT", "DATEOUT"},
                         {"offers_ACTDATE", "ACTDATE"},
                         {"offers_DATEOUTPLAN", "DATEOUTPLAN"},
                         {"OFFERS_GROUP_ID", "GROUP_ID"},
                         {"offers_GUID", "GUID"}},
             .FollowUps = {{"ZREADYD", "update offers set zreadyd=customertel;"}},
             .Always = {"update offers set ztype=0 where ztype is null;"},
            },
            {.Name = "USERCONFIGO",
             .Columns = "ID DID, GROUPNAME DNAME, NAME DNAME, REM DNAME, I1 DID, I2 DID, I3 DID, I4 DID, "
                        "I5 DID, F1 DFLOAT, F2 DFLOAT, F3 DFLOAT, F4 DFLOAT, F5 DFLOAT, B1 DBLOB, B2 DBLOB, "
                        "B3 DBLOB, B4 DBLOB, B5 DBLOB, S1 DNAME255, S2 DNAME255, S3 DNAME255, S4 DNAME255, "
                        "S5 DNAME255",
             .IdNotNull = true,
             .PrimaryKey = true,
            },
            {.Name = "DIRECTIONS",
             .Columns = "ID DID, NAME DNAME, CODE DNAME, DSC DNAME, REGION_ID DID",
             .IdNotNull = true,
             .PrimaryKey = true,
             .Generator = "Directions_Id",
            },
            {.Name = "CLIENTS",
             .Columns = "ID DID, PID DID, NAME DNAME, CITY DNAME, ADDR DNAME255, N DNAME, O DNAME, "
                        "CTYPEID DID, TEL DNAME, CFROMID DID, TELSMS DNAME, R1 DID, RS1 DNAME, R2 DID, "
                        "RS2 DNAME, R3 DID, RS3 DNAME, R4 DID, RS4 DNAME, R5 DID, RS5 DNAME, R6 DID, "
                        "RS6 DNAME, R7 DID, RS7 DNAME, R8 DID, RS8 DNAME, R9 DID, RS9 DNAME, I1 DFLOAT, "
                        "I2 DFLOAT, I3 DFLOAT, I4 DFLOAT, I5 DFLOAT, I6 DFLOAT, I7 DFLOAT, I8 DFLOAT, "
                        "I9 DFLOAT, FTPID DNAME, DIRECTION DNAME, CMONT DID, CUKOMPL DID, CREATORID DID, "
                        "USERID DID, DSC1 DBLOB, DSC2 DBLOB, DIRECTID DID, MANAGERID DID, OFFERCODE DNAME, "
                        "EMAIL DNAME, ZREM DNAME, FULLADDR DNAME255, GROUP_ID DID, DSC1TEXT DNAME1000, "
                        "DSC2TEXT DNAME1000, REGION_ID DID",
             .Later = {{"R1", "DFLOAT"}, {"R2", "DFLOAT"}, {"R3", "DFLOAT"}, {"R4", "DFLOAT"}, {"R5", "DFLOAT"},
                       {"R6", "DFLOAT"}, {"R7", "DFLOAT"}, {"R8", "DFLOAT"}, {"R9", "DFLOAT"}},
             .IdNotNull = true,
             .PrimaryKey = true,
             .Indexes = {{"CLIENTS_FTPID", "FTPID"},
                         {"CLIENTS_NAME", "NAME"},
                         {"CLIENTS_GROUP_ID", "GROUP_ID"}},
             .Generator = "Clients_Id",
             .FollowUps = {{"RS1", "UPDATE CLIENTS SET RS1 = R1"},
                           {"RS2", "UPDATE CLIENTS SET RS2 = R2"},
                           {"RS3", "UPDATE CLIENTS SET RS3 = R3"},
                           {"RS4", "UPDATE CLIENTS SET RS4 = R4"},
                           {"RS5", "UPDATE CLIENTS SET RS5 = R5"},
                           {"RS6", "UPDATE CLIENTS SET RS6 = R6"},
                           {"RS7", "UPDATE CLIENTS SET RS7 = R7"},
                           {"RS8", "UPDATE CLIENTS SET RS8 = R8"},
                           {"RS9", "UPDATE CLIENTS SET RS9 = R9"}},
            },
            {.Name = "Shift",
             .Columns = "ID DIDKEY, PID DID, NAME DNAME",
             .PrimaryKey = true,
             .Generator = "shift_id",
             .GeneratorSeed = {"set generator shift_id to 10;"},
            },
            {.Name = "opthistory",
             .Columns = "NAME DNAME, SN DID, ZDATE DDATE",
             .Indexes = {{"opthistory_ZDATE", "ZDATE"}},
            },
            {.Name = "partrecyclers",
             .Columns = "PID DID, GID DID, L DFLOAT, SN DID, LQ DID, RQ DID, RL DFLOAT, SQ DID, SL DFLOAT, "
                        "ZDATE DDATE, OQ DID, OL DFLOAT, Color_Name DNAME, Color_Side DNAME, Color_Art DNAME",
            },
            {.Name = "offerrecyclers",
             .Columns = "PID DID, GID DID, L DFLOAT, LR DFLOAT, R DFLOAT",
             .Indexes = {{"offerrecyclers_PID", "PID"},
                         {"offerrecyclers_GID", "GID"}},
            },
            {.Name = "constructions_ugols",
             .Columns = "PID DID, NOP DID, NAME DNAME, W DFLOAT, H DFLOAT, Q DID, U90 DID, A DID, QL DID, "
                        "RNAME DNAME, IMG DBLOB",
             .Indexes = {{"constructions_ugols_PID", "PID"}},
            },
            {.Name = "mans",
             .Columns = "ID DID, PID DID, NAME DNAME, MINRECSIZE DID",
             .IdNotNull = true,
             .PrimaryKey = true,
             .Generator = "mans_id",
            },
            {.Name = "drivers",
             .Columns = "ID DID, PID DID, NAME DNAME, DSC DNAME",
             .IdNotNull = true,
             .PrimaryKey = true,
             .Generator = "drivers_Id",
            },
            // One row for each kind of work that one start at a time does;
            // SchemaLock makes it before any step runs.
            {.Name = "SCHEMA_LOCK",
             .Columns = "ID INTEGER",
             .IdNotNull = true,
             .PrimaryKey = true,
            },
        };
        // The Always statement on OFFERS can be repeated without harm to later edits, since it
        // touches only rows whose ztype is null and leaves none behind. The follow-ups on OFFERS,
        // CONSTRUCTIONS and CLIENTS overwrite their column in every row. RS1 to RS9 receive
        // numbers as text, and the text depends on the type of R1 to R9 at that moment: an integer
        // 7 becomes "7", while a double is written with decimals. The GeneratorSeed of Shift sets
        // shift_id to 10, so the next number drawn in steps of one is 11; setting it again later
        // would hand out used IDs.
        return list;
    }();
    // The SCHEMA_LOCK entry has to match the table that SchemaLock creates for itself: a plain
    // integer ID, not null, with a primary key. It names INTEGER and not DID because that creation
    // must also work in a database that does not have the domains yet. The key matters as well,
    // since it is what makes a second insert of the same row number wait for, or collide with, the
    // first.
    return tables;
}

// USERCONFIGU has the same column list as USERCONFIGO in OrdersTables, so a change to one layout
// usually concerns the other. USERCONFIG and USERCONFIGR in CatalogueTables differ from them in S1
// to S5, which are DNAME there and DNAME255 here. A value of 200 characters fits this table but is
// refused by those two, which matters when settings are copied between them.
const QList<SchemaTable> &PersonalTables()
{
    // X and Y of CUTTINGS are integers in Columns but DFLOAT in Later. The difference shows in the
    // data: a value of 1200.4 written to an INTEGER column is kept as 1200, and changing the
    // column's type afterwards does not bring the fraction back. Both tables declare ID as the
    // nullable DID, so IdNotNull is needed for the primary key.
    static const QList<SchemaTable> tables = {
        {.Name = "USERCONFIGU",
         .Columns = "ID DID, GROUPNAME DNAME, NAME DNAME, REM DNAME, I1 DID, I2 DID, I3 DID, I4 DID, "
                    "I5 DID, F1 DFLOAT, F2 DFLOAT, F3 DFLOAT, F4 DFLOAT, F5 DFLOAT, B1 DBLOB, B2 DBLOB, "
                    "B3 DBLOB, B4 DBLOB, B5 DBLOB, S1 DNAME255, S2 DNAME255, S3 DNAME255, S4 DNAME255, "
                    "S5 DNAME255",
         .IdNotNull = true,
         .PrimaryKey = true,
        },
        {.Name = "CUTTINGS",
         .Columns = "ID DID, PID DID, X DID, Y DID, ZQTY DID, ZOR DID, ZPR DID, ZNO DNAME, ZPOS DNAME, "
                    "ZCT DNAME, ZCC DNAME, ZFIG DID, ZQTYI DID, ZREM DNAME255, ZREM1 DNAME255, NAME DNAME, "
                    "ZREM2 DNAME255, ZREM3 DNAME255, ZREM4 DNAME255, ZREM5 DNAME255",
         .Later = {{"X", "DFLOAT"}, {"Y", "DFLOAT"}},
         .IdNotNull = true,
         .PrimaryKey = true,
         .Generator = "CUTTINGS_Id",
        },
    };
    // USERCONFIGU names no generator, unlike CUTTINGS, so its entry offers no source of new IDs
    // and the code that inserts a row has to supply one.
    return tables;
}

// Gives the single CUTS table as a list, so that it can be handled in the same way as the results
// of CatalogueTables, OrdersTables and PersonalTables.
const QList<SchemaTable> &CuttingTables()
{
    // IdNotNull is left out because ID is a DIDKEY, and that domain carries the NOT NULL which the
    // primary key needs; changing the domain to DID would make the flag necessary. PID and SN are
    // nullable and their indexes are not unique, so several rows may share a value or have none.
    // The CUTS_ID generator is separate from CUTTINGS_Id in PersonalTables, and numbers drawn from
    // the two can coincide.
    static const QList<SchemaTable> tables = {
        {.Name = "CUTS",
         .Columns = "ID DIDKEY, NAME DNAME, ZDATE DDATE, GETREC DID, STOREREC DID, B1 DBLOB, B2 DBLOB, "
                    "B3 DBLOB, B4 DBLOB, B5 DBLOB, B6 DBLOB, B7 DBLOB, B8 DBLOB, B9 DBLOB, B10 DBLOB, "
                    "B11 DBLOB, B12 DBLOB, B13 DBLOB, B14 DBLOB, B15 DBLOB, PID DID, SN DID",
         .PrimaryKey = true,
         .Indexes = {{"CUTS_PID", "PID"},
                     {"CUTS_SN", "SN"}},
         .Generator = "CUTS_ID",
        },
    };
    // As with the other accessors, the reference stays valid until static objects are destroyed at
    // program exit, so callers may keep it but should not use it from destructors that run that
    // late.
    return tables;
}
