/*
 * Exercises three helpers that work on SQL as plain text, so no connection is opened. One replaces
 * named parameters with ? and lists their names, one cuts a script into single statements, and one
 * checks an identifier before it is put into SQL. Each test compares the whole result with a
 * literal expectation.
 */
#include "platform/errors.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_sql_text.h"

#include <gtest/gtest.h>

TEST(FbSqlText, NamedParamsBecomePlaceholdersOutsideLiteralsAndComments)
{
    struct Case {
        QString sql;
        QString expected;
        // One entry per placeholder, from left to right and upper-cased. A repeated name is listed
        // again, as NDATE is, and a ? already in the text gives an empty name, so positions match
        // the placeholders.
        QStringList names;
    };
    const Case cases[] = {
        {QStringLiteral("select * from t where id = :id and pid = :Pid"),
         QStringLiteral("select * from t where id = ? and pid = ?"), {QStringLiteral("ID"), QStringLiteral("PID")}},
        {QStringLiteral("update t set a = ? where b = :b"), QStringLiteral("update t set a = ? where b = ?"),
         {QString(), QStringLiteral("B")}},
        {QStringLiteral("select ':x', \":y\" from t -- :z\n where a=:a /* :w */"),
         QStringLiteral("select ':x', \":y\" from t -- :z\n where a=? /* :w */"), {QStringLiteral("A")}},
        {QStringLiteral("select 'it''s :x' from t where a=:a$1"), QStringLiteral("select 'it''s :x' from t where a=?"),
         {QStringLiteral("A$1")}},
        {QStringLiteral("select * from t where d >= :NDATE and d <= :EDATE and x = :NDATE"),
         QStringLiteral("select * from t where d >= ? and d <= ? and x = ?"),
         {QStringLiteral("NDATE"), QStringLiteral("EDATE"), QStringLiteral("NDATE")}},
        {QStringLiteral("select a: from t"), QStringLiteral("select a: from t"), {}},
        // PSQL keeps its local variables.
        {QStringLiteral("  create procedure p (id integer) as declare x integer; begin select 1 from t into :x; end"),
         QStringLiteral("  create procedure p (id integer) as declare x integer; begin select 1 from t into :x; end"), {}},
    };
    for (const Case &c : cases) {
        const FbSqlParams parsed = ParseSqlParams(c.sql);
        EXPECT_EQ(parsed.Sql, c.expected) << c.sql.toStdString();
        EXPECT_EQ(parsed.Names, c.names) << c.sql.toStdString();
    }
}

TEST(FbSqlText, ScriptSplitsAtTerminatorsAndFollowsSetTerm)
{
    // The semicolon inside the comment and the one inside the quotes must not split. SET TERM is
    // consumed rather than returned, a piece that holds only a comment is dropped, and the last
    // statement needs no terminator.
    const QString script = QStringLiteral(
        "create table a (x integer);\n"
        "-- a comment ; with a semicolon\n"
        "insert into a values (1); insert into a values (';');\n"
        "SET TERM ^ ;\n"
        "create procedure p returns (r integer) as begin r = 1; suspend; end^\n"
        "set term ;^\n"
        "/* only a comment */;\n"
        "create generator g");
    const QStringList expected = {
        QStringLiteral("create table a (x integer)"),
        QStringLiteral("-- a comment ; with a semicolon\ninsert into a values (1)"),
        QStringLiteral("insert into a values (';')"),
        QStringLiteral("create procedure p returns (r integer) as begin r = 1; suspend; end"),
        QStringLiteral("create generator g"),
    };
    EXPECT_EQ(SplitSqlScript(script), expected);
}

TEST(FbSqlText, NamesAreCheckedBeforeTheyGoIntoSql)
{
    EXPECT_EQ(CheckSqlName(QStringLiteral("offers_id")), QStringLiteral("OFFERS_ID"));
    EXPECT_EQ(CheckSqlName(QStringLiteral("_A$1")), QStringLiteral("_A$1"));
    // U+017F upper-cases to a plain S, so a check made only after upper-casing would accept it. A
    // dollar sign is allowed inside a name, as in _A$1, but not at its start.
    for (const QString &bad : {QString(), QStringLiteral("1abc"), QStringLiteral("a b"), QStringLiteral("t;drop table x"),
                               QStringLiteral("a\"b"), QStringLiteral("имя"), QStringLiteral("\u017Fx"), QStringLiteral("$a")}) {
        EXPECT_FALSE(IsSqlName(bad)) << bad.toStdString();
        EXPECT_THROW(CheckSqlName(bad), EDatabaseError) << bad.toStdString();
    }
}
