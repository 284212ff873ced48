/*
 * Runs the database functions of report scripts against embedded databases. The functions find
 * their data through global pointers to the data modules and through the global production list,
 * so the fixture fills these before a script runs and resets them before the modules go away.
 * Scripts execute free SQL, ask the module's data sets for counters and order, and fetch filtered
 * views of the production list as two-dimensional arrays. The tests then compare the script's
 * variables with the data sets, with committed data or with rows built by hand.
 */
#include "../data/dm/dm_test_support.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/opt_spisok.h"
#include "data/brsrv.h"
#include "platform/fb/fb_transaction.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/script/script_engine.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "reports/script/script_functions.h"
#include "reports/script/scripts_cu_db.h"

namespace {

// Builds one production list row. The second group name is derived from the first, so "Профиль"
// also gets "Профиль-1", and id 11 gives the article A11. The fixed 70 and 80 are there to be
// recognised in the result columns.
matlist Row(const char *group, int qty, double znach, int id = 1, const char *pid = "")
{
    matlist row;
    row.matgroup = QString::fromUtf8(group);
    row.matgroup1 = row.matgroup + QStringLiteral("-1");
    row.pid = QString::fromUtf8(pid);
    row.qty = qty;
    row.znach = znach;
    row.id = id;
    row.prof = QStringLiteral("Профиль %1").arg(id);
    row.articul = QStringLiteral("A%1").arg(id);
    row.o_id = 70;
    row.c_id = 80;
    return row;
}

// The session's main and calculation data modules on embedded databases,
// reached by scripts through the globals.
class ScriptDatabaseTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        // The globals only borrow the modules that the base class has just started, so they can be
        // set no earlier than this.
        BRSRV = module.get();
        DM = dm.get();
        RegisterScriptDBFunctions(engine);
    }
    // Goes in the reverse order of creation: the calculation module was built on the main one and
    // has to be gone before the base class takes that down. Each global is reset before its module
    // is destroyed, so none is left dangling.
    void TearDown() override
    {
        OptSpisok = {};
        DMr = nullptr;
        dmr.reset();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    // Called only by tests that look up goods. They insert their goods first, so the rows are
    // already there when the table is opened.
    void StartCalculationModule()
    {
        dmr = std::make_unique<TDMr>(*module);
        DMr = dmr.get();
        DMr->t_parts->Open();
    }
    std::string Run(const QString &body, const QString &vars = QStringLiteral("C: Integer; D: Variant;"))
    {
        const QString text = QStringLiteral("var ") + vars + QStringLiteral("\nbegin\n") + body + QStringLiteral("\nend.");
        engine.SetLines(text.split(QLatin1Char('\n')));
        if (engine.Execute())
            return {};
        return QStringLiteral("%1 at %2:%3")
            .arg(engine.ErrorMessage())
            .arg(engine.ErrorLine())
            .arg(engine.ErrorColumn())
            .toStdString();
    }
    ScriptValue Var(const char *name) { return engine.Variable(QString::fromLatin1(name)); }
    // Reads one element of a two-dimensional script array: the row is the first index, the column
    // the second, and both count from 1 in the arrays below.
    ScriptValue Cell(const ScriptValue &array, qint64 row, qint64 column)
    {
        const qint64 at[2] = {row, column};
        return array.Array().At(at, 2);
    }

    std::unique_ptr<TDMr> dmr;
    ScriptEngine engine;
};

// Blanks are skipped even inside the word and case does not matter, so "s e l e c t" counts as a
// select. A leading comment is not skipped, which makes the query an ordinary statement, and a
// text shorter than the word is simply no match.
TEST(ScriptStatements, ASelectIsFoundAfterAnyBlank)
{
    const struct {
        const char *query;
        bool select;
    } cases[] = {
        {"select * from offers", true},
        {" s e l e c t id from offers", true},
        {"\tselect id from offers", true},
        {"\r\nSELECT id from offers", true},
        {"/* list */ select id from offers", false},
        {"update offers set id = id", false},
        {"selec", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSelectStatement(QString::fromLatin1(c.query)), c.select) << c.query;
}

TEST_F(ScriptDatabaseTest, FreeSqlOpensSelectsAndCommitsStatementsWithRetaining)
{
    // Each function has its own data set: ExecQueryO uses iwqo, ExecQueryU iwqu and ExecQueryG
    // iwqg. A select leaves that data set open for reading.
    ASSERT_EQ(Run(QStringLiteral("ExecQueryO('select * from offers');")), "");
    EXPECT_TRUE(dm->iwqo->Active());
    // The script puts a line break and a tab in front of the word, and the query must still be
    // opened as a select.
    ASSERT_EQ(Run(QStringLiteral("ExecQueryU(#13#10 + #9'select 1 as one from rdb$database');")), "");
    EXPECT_TRUE(dm->iwqu->Active());
    EXPECT_EQ(dm->iwqu->FieldByName(QStringLiteral("ONE"))->AsInteger(), 1);

    // Doubled quotes inside a script string stand for one quote in the SQL text.
    ASSERT_EQ(Run(QStringLiteral("ExecQueryO('update offers set notext = ''script'' where id = -1');\n"
                                 "ExecQueryG(#10'  update goods set mat_name = ''Стекло'' where id = -1');")),
              "");
    // The earlier select had left iwqo open; running a statement through it closes it.
    EXPECT_FALSE(dm->iwqo->Active());
    EXPECT_FALSE(dm->iwqg->Active());
    // The statement is committed: another connection sees the generator move.
    ASSERT_EQ(Run(QStringLiteral("ExecQueryO('SET GENERATOR offers_id TO 4242');")), "");
    // A step of 0 reads the generator without moving it.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select gen_id(offers_id, 0) from rdb$database")).toInt(), 4242);
    EXPECT_TRUE(BRSRV->IBTransactionO().Active()); // retained, not ended
}

TEST_F(ScriptDatabaseTest, DatabaseErrorsAndUnknownDataSetsReachTheScript)
{
    EXPECT_NE(Run(QStringLiteral("C := 1;\nExecQueryO('select * from no_such_table');")).find(" at 4:1"), std::string::npos);
    // An unknown name is an error that names the data set, so a misspelt name does not pass for an
    // empty one.
    EXPECT_NE(Run(QStringLiteral("C := RecordCount('no_such_set');")).find("no_such_set at 3:"), std::string::npos);
    EXPECT_NE(Run(QStringLiteral("C := RecNo('iwqq');")).find("iwqq"), std::string::npos);
    // SetIndexName of an unknown component does nothing.
    EXPECT_EQ(Run(QStringLiteral("SetIndexName('no_such_set', 'ID');")), "");
}

TEST_F(ScriptDatabaseTest, CountersAndOrderOfTheModulesDataSets)
{
    ASSERT_EQ(Run(QStringLiteral("ExecQueryO('select id from offers');\nSetIndexName('iwqo', 'ID');\n"
                                 "C := RecordCount('iwqo'); D := RecNo('iwqo');")),
              "");
    // Compared with the data set itself, so the test does not depend on how many offers the
    // database holds.
    EXPECT_EQ(Var("C").ToInteger(), dm->iwqo->RecordCount());
    EXPECT_EQ(Var("D").ToInteger(), dm->iwqo->RecNo());
    EXPECT_EQ(dm->iwqo->IndexFieldNames(), QStringLiteral("ID"));
}

TEST_F(ScriptDatabaseTest, TheOrderListFilterTakesTheIdAsAValue)
{
    // With no offers the maximum is null and the id becomes 0. The filter then finds nothing,
    // which the limit of at most one record allows for.
    const int id = Committed(Orders, QStringLiteral("select max(id) from offers")).toInt();
    ASSERT_EQ(Run(QStringLiteral("FilterOfferByID(%1);").arg(id)), "");
    EXPECT_TRUE(dm->offers->Active());
    EXPECT_LE(dm->offers->RecordCount(), 1);
    // Removing the filter has to leave the list open, not just closed and reset.
    ASSERT_EQ(Run(QStringLiteral("ClearOffersFilter;")), "");
    EXPECT_TRUE(dm->offers->Active());
}

// The rows of a query go into a shared document and back into a data set.
TEST_F(ScriptDatabaseTest, QueryRowsAsRecordListsAndBack)
{
    // The fixture registers only the database functions; the shared documents come from this
    // second set. They live as long as the process, so the one used here is emptied first.
    TFunctions::Instance().Register(engine);
    TFunctions::Instance().VX(7).Root()->Clear();
    // The script reads the very data set that ExecQueryG fills.
    engine.AddObject(QStringLiteral("iwqg"), dm->iwqg, QStringLiteral("TDataSet"));
    DataSet copy;
    engine.AddObject(QStringLiteral("Copy"), &copy, QStringLiteral("TDataSet"));
    ASSERT_EQ(Run(QStringLiteral("ExecQueryG('select first 3 id, mat_name from goods order by id');\n"
                                 "VX7.Root.LoadFromDataSet(iwqg); VX7.Root.StoreToDataSet(Copy);\n"
                                 "C := Copy.RecordCount; Copy.First; D := Copy['ID'].AsFloat;")),
              "");
    // At most three rows, and possibly none. The counts must agree in either case, but a first
    // record can be compared only when there is one.
    const int rows = dm->iwqg->RecordCount();
    EXPECT_EQ(Var("C").ToInteger(), rows);
    EXPECT_EQ(TFunctions::Instance().VX(7).Root()->Count(), rows);
    if (rows > 0) {
        // The script read the copy at its first record, so the source is moved to its first record
        // too.
        dm->iwqg->First();
        EXPECT_EQ(Var("D").ToDouble(), dm->iwqg->FieldByName(QStringLiteral("ID"))->AsFloat());
    }
}

TEST_F(ScriptDatabaseTest, MaterialRecyclersByName)
{
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name) values (9101, 'Стекло М1')"));
    StartCalculationModule();
    // The name is found although its case differs. Known goods without recyclers give 0 and an
    // unknown name gives -1, so a script can tell the two apart.
    ASSERT_EQ(Run(QStringLiteral("D := GetMatRecyclers('стекло м1'); C := Round(GetMatRecyclers('нет такого'));")), "");
    EXPECT_EQ(Var("D").ToDouble(), 0);
    EXPECT_EQ(Var("C").ToInteger(), -1);
}

TEST_F(ScriptDatabaseTest, ProductionListViewsTakeOnlyRowsWithAmounts)
{
    // Entry 0 is a blank, since the list counts from 1. For the group "стекло", row 12 drops out
    // for its zero quantity, row 13 for its zero znach and row 14 for its group. Rows 11 and 15
    // remain, whatever the case of their group name.
    OptSpisok.Rows = {matlist(), Row("Стекло", 2, 1.5, 11, "p1"), Row("стекло", 0, 1, 12), Row("Стекло", 3, 0, 13),
                      Row("Профиль", 1, 2, 14, "p1"), Row("СТЕКЛО", 1, 1, 15)};
    // The list is longer than its used part; Last is the index of the final row that counts.
    OptSpisok.Rows.resize(20);
    OptSpisok.Last = 5;
    ASSERT_EQ(Run(QStringLiteral("GetOptSpisokByGroup('стекло', C, D);")), "");
    ASSERT_EQ(Var("C").ToInteger(), 2);
    const ScriptValue rows = Var("D");
    EXPECT_EQ(rows.Array().DimBounds(0).low, 1);
    // The array is sized by the list and not by the matches: with Last at 5 it has six rows, of
    // which two are filled here.
    EXPECT_EQ(rows.Array().DimBounds(0).high, 6);
    EXPECT_EQ(rows.Array().DimBounds(1).high, 20);
    EXPECT_EQ(Cell(rows, 1, 1).ToInteger(), 11);
    EXPECT_EQ(Cell(rows, 1, 3).ToDouble(), 1.5);
    EXPECT_EQ(Cell(rows, 1, 8).ToInteger(), 2);
    EXPECT_EQ(Cell(rows, 1, 12).ToString(), QStringLiteral("A11"));
    EXPECT_EQ(Cell(rows, 1, 18).ToInteger(), 70);
    EXPECT_EQ(Cell(rows, 1, 19).ToInteger(), 80);
    EXPECT_TRUE(Cell(rows, 1, 20).IsUnassigned());
    // Matches are packed without gaps, so list row 5 lands in array row 2 and the rows after it
    // stay unassigned.
    EXPECT_EQ(Cell(rows, 2, 1).ToInteger(), 15);
    EXPECT_TRUE(Cell(rows, 3, 1).IsUnassigned());

    // Rows 11 and 14 share the pid although their groups differ, and "P1" matches "p1".
    ASSERT_EQ(Run(QStringLiteral("GetOptSpisokByPID('P1', C, D);")), "");
    EXPECT_EQ(Var("C").ToInteger(), 2);
    EXPECT_EQ(Cell(Var("D"), 2, 17).ToString(), QStringLiteral("p1"));
    EXPECT_TRUE(Cell(Var("D"), 2, 18).IsUnassigned()); // this view fills 17 columns
    // This view compares the second group name, which only row 14 has as "Профиль-1".
    ASSERT_EQ(Run(QStringLiteral("GetOptSpisokByGroup1('профиль-1', C, D);")), "");
    EXPECT_EQ(Var("C").ToInteger(), 1);

    // No match is not an error: the count is 0 and the script still receives an array, with every
    // cell unassigned.
    ASSERT_EQ(Run(QStringLiteral("GetOptSpisokByGroup('нет', C, D);")), "");
    EXPECT_EQ(Var("C").ToInteger(), 0);
    const ScriptArray &empty = Var("D").Array();
    for (qsizetype i = 0; i < empty.CellCount(); ++i)
        EXPECT_TRUE(empty.Cell(i).IsUnassigned());

    OptSpisok.Last = 40; // a list shorter than its last index
    // The list has 20 entries but claims 40. The call has to end as a script error at its own line
    // instead of reading past the end.
    EXPECT_NE(Run(QStringLiteral("GetOptSpisokByGroup('стекло', C, D);")).find(" at 3:"), std::string::npos);
}

TEST_F(ScriptDatabaseTest, ByGoodsFieldSkipsRowsWithoutGoods)
{
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name) values (9201, 'Стекло М1')"));
    Exec(Catalogue, QStringLiteral("insert into goods (id, mat_name) values (9202, 'Стекло М2')"));
    StartCalculationModule();
    // Row 3 names goods that do not exist; the record of row 2 must not stand in for it.
    OptSpisok.Rows = {matlist(), Row("", 1, 1, 9201), Row("", 1, 1, 9202), Row("", 1, 1, 9999)};
    OptSpisok.Last = 3;
    // The last argument names the goods field to compare. Row 9201 has another name and 9999 has
    // no goods record, so only 9202 is left. The rows have an empty group, so the match can come
    // only from the goods table.
    ASSERT_EQ(Run(QStringLiteral("GetOptSpisokBySP('стекло м2', C, D, 'mat_name');")), "");
    EXPECT_EQ(Var("C").ToInteger(), 1);
    EXPECT_EQ(Cell(Var("D"), 1, 1).ToInteger(), 9202);
}

} // namespace
