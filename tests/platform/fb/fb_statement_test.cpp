/*
 * Runs real statements against a copy of the template database to check how values, column
 * descriptions and errors pass through FbStatement and its helpers. Parameters are set, Execute
 * runs the statement, and a successful Fetch makes a row's values readable. Connections come from
 * TestConnection unopened and open on use. Work runs in the connection's default transaction,
 * which sees its own uncommitted rows, so a test commits only where the result must outlast that
 * transaction. The last test builds its own dialect 3 file through the Firebird C API.
 */
#include "fb_test_support.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_statement.h"

#include <QDateTime>
#include <QPoint>

#include <ibase.h>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so tests never see each other's rows. Connections
// are locals of the test bodies and are gone before the folder removes the database file.
class FbStatementTest : public ::testing::Test {
protected:
    FbTestFolder folder;
    // Must stay declared after folder, because members are initialized in declaration order and
    // this one calls it.
    QString database = folder.Template();

    // A row of ALL_TYPES with one column set, read back through a fresh select.
    static QVariant RoundTrip(FbTransaction &transaction, const QString &column, const QVariant &value, int id)
    {
        // A column name cannot be a statement parameter, so it is put into the text, while the
        // value is bound. Parameter names match in either case: id is set in lower case and :v as
        // V.
        FbStatement insert(transaction, QStringLiteral("insert into all_types (id, %1) values (:id, :v)").arg(column));
        insert.SetParam(QStringLiteral("id"), id);
        insert.SetParam(QStringLiteral("V"), value);
        insert.Execute();
        EXPECT_EQ(insert.RowsAffected(), 1);
        FbStatement select(transaction, QStringLiteral("select %1 from all_types where id = ?").arg(column));
        select.SetParam(0, id);
        select.Execute();
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns one. A failed check here is recorded and the function goes on.
        EXPECT_TRUE(select.Fetch());
        const QVariant read = select.Value(0);
        EXPECT_FALSE(select.Fetch());
        return read;
    }
};

} // namespace

TEST_F(FbStatementTest, EveryParameterAndColumnTypeRoundTrips)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    const QByteArray bytes("\x00\x01\xFF\x7F", 4);
    struct Case {
        QString column;
        QVariant value;
        QVariant expected;
        // Checked apart from the value, because QVariant compares numbers across types: an int 3
        // would equal the expected 3.0.
        QMetaType::Type type;
    };
    // The values sit at edges: the smallest SMALLINT, the largest INTEGER, 2^53 - 1 for a double,
    // and the day Firebird counts dates from. In N4, with two decimals, 12.375 is 1237.5
    // hundredths and must round to 1238, read back as 12.38. CHAR(5) pads "ab" with three spaces.
    // An empty string must stay a string and not turn into null, while a typed null comes back as
    // an invalid QVariant.
    const Case cases[] = {
        {QStringLiteral("S"), -32768, -32768, QMetaType::Int},
        {QStringLiteral("I"), 2147483647, 2147483647, QMetaType::Int},
        {QStringLiteral("I"), QStringLiteral("-17"), -17, QMetaType::Int},
        {QStringLiteral("F"), qlonglong(9007199254740991LL), 9007199254740991.0, QMetaType::Double},
        {QStringLiteral("F"), 1.0 / 3.0, 1.0 / 3.0, QMetaType::Double},
        {QStringLiteral("N"), 1234567.891, 1234567.891, QMetaType::Double},
        {QStringLiteral("N4"), 12.375, 12.38, QMetaType::Double},
        {QStringLiteral("N4"), 3, 3.0, QMetaType::Double},
        {QStringLiteral("D"), stamp, stamp, QMetaType::QDateTime},
        {QStringLiteral("D"), QDate(1858, 11, 17), QDateTime(QDate(1858, 11, 17), QTime(0, 0)), QMetaType::QDateTime},
        {QStringLiteral("U"), QStringLiteral("plain"), QStringLiteral("plain"), QMetaType::QString},
        {QStringLiteral("U"), QString(""), QString(""), QMetaType::QString},
        {QStringLiteral("C"), QStringLiteral("ab"), QStringLiteral("ab   "), QMetaType::QString},
        {QStringLiteral("C"), QStringLiteral("юж"), QStringLiteral("юж   "), QMetaType::QString},
        {QStringLiteral("O"), bytes, bytes, QMetaType::QByteArray},
        {QStringLiteral("DN"), QStringLiteral("domain"), QStringLiteral("domain"), QMetaType::QString},
        {QStringLiteral("BB"), bytes, bytes, QMetaType::QByteArray},
        {QStringLiteral("TB"), QStringLiteral("text blob"), QStringLiteral("text blob"), QMetaType::QString},
        {QStringLiteral("I"), QVariant(), QVariant(), QMetaType::UnknownType},
        {QStringLiteral("U"), QVariant(QMetaType::fromType<QString>()), QVariant(), QMetaType::UnknownType},
        {QStringLiteral("TB"), QVariant(), QVariant(), QMetaType::UnknownType},
    };
    int id = 0;
    for (const Case &c : cases) {
        const QVariant read = RoundTrip(transaction, c.column, c.value, ++id);
        // The id in the message is the position of the case in the table, counted from 1.
        EXPECT_EQ(read.typeId(), c.type) << c.column.toStdString() << " " << id;
        EXPECT_EQ(read, c.expected) << c.column.toStdString() << " " << id;
    }
}

TEST_F(FbStatementTest, ColumnsDescribeTheirTypeAndOrigin)
{
    auto connection = TestConnection(database);
    // The descriptions are read without Execute, since they come from preparing the statement.
    FbStatement statement(connection->DefaultTransaction(),
                          QStringLiteral("select t.id, t.s, t.n, t.n4, t.d, t.u as name, t.c, t.o, t.tb, t.bb, "
                                         "t.i + 1 as next_i, gen_id(g, 0) as g from all_types t"));
    struct Expected {
        QString name;
        QString field;
        QString relation;
        FbFieldType type;
        // Characters for text, so a UTF8 column of 80 reports 80 and not its byte length, and
        // bytes for the other types. N4 reports 2 because NUMERIC(4,2) is stored as a SMALLINT,
        // although its type is Double. Blobs report 0.
        int size;
    };
    const Expected expected[] = {
        {QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("ALL_TYPES"), FbFieldType::Integer, 4},
        {QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("ALL_TYPES"), FbFieldType::SmallInt, 2},
        {QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("ALL_TYPES"), FbFieldType::Double, 8},
        {QStringLiteral("N4"), QStringLiteral("N4"), QStringLiteral("ALL_TYPES"), FbFieldType::Double, 2},
        {QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("ALL_TYPES"), FbFieldType::Timestamp, 8},
        {QStringLiteral("NAME"), QStringLiteral("U"), QStringLiteral("ALL_TYPES"), FbFieldType::Text, 80},
        {QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("ALL_TYPES"), FbFieldType::Text, 5},
        {QStringLiteral("O"), QStringLiteral("O"), QStringLiteral("ALL_TYPES"), FbFieldType::Bytes, 16},
        {QStringLiteral("TB"), QStringLiteral("TB"), QStringLiteral("ALL_TYPES"), FbFieldType::TextBlob, 0},
        {QStringLiteral("BB"), QStringLiteral("BB"), QStringLiteral("ALL_TYPES"), FbFieldType::Blob, 0},
        {QStringLiteral("NEXT_I"), QString(), QString(), FbFieldType::Integer, 4},
        {QStringLiteral("G"), QString(), QString(), FbFieldType::Integer, 4},
    };
    // Has to stop the test on a mismatch, because the loop indexes expected by the statement's
    // column number.
    ASSERT_EQ(statement.ColumnCount(), int(std::size(expected)));
    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const FbColumn &column = statement.Column(i);
        EXPECT_EQ(column.Name, expected[i].name) << i;
        EXPECT_EQ(column.Relation, expected[i].relation) << i;
        EXPECT_EQ(column.Type, expected[i].type) << i;
        EXPECT_EQ(column.Size, expected[i].size) << i;
        // Computed columns such as NEXT_I belong to no table, so their field name is left
        // unchecked.
        if (!expected[i].relation.isEmpty()) {
            EXPECT_EQ(column.FieldName, expected[i].field) << i;
        }
    }
    EXPECT_FALSE(statement.Column(0).Nullable);
    EXPECT_TRUE(statement.Column(1).Nullable);
    // The scale is a power of ten: a stored 1238 with scale -2 means 12.38.
    EXPECT_EQ(statement.Column(3).Scale, -2);
    // Lookup goes by alias and ignores case. Column U is selected as NAME, so its own name is not
    // found.
    EXPECT_EQ(statement.ColumnIndex(QStringLiteral("name")), 5);
    EXPECT_EQ(statement.ColumnIndex(QStringLiteral("U")), -1);
}

TEST_F(FbStatementTest, CyrillicTextsSurviveUtf8AndWin1251Connections)
{
    // Each character here, including Ё, the quotes and №, exists in WIN1251, so both connections
    // can carry the text.
    const QString text = QStringLiteral("Окно ПВХ «Ёлка» №5");
    for (const QString &charSet : {QStringLiteral("UTF8"), QStringLiteral("WIN1251")}) {
        auto connection = TestConnection(database, charSet);
        FbTransaction &transaction = connection->DefaultTransaction();
        // Different ids let both rows stay in the table for the count at the end.
        const int id = charSet == QLatin1String("UTF8") ? 1 : 2;
        FbExecute(transaction, QStringLiteral("insert into all_types (id, u, w, c, tb, tw) values (?, ?, ?, ?, ?, ?)"),
                  {id, text, text, QStringLiteral("Ёж"), text, text});
        FbStatement select(transaction, QStringLiteral("select u, w, c, tb, tw, upper(u) from all_types where id = ?"));
        select.SetParam(0, id);
        select.Execute();
        ASSERT_TRUE(select.Fetch());
        // Column 2 is CHAR(5) and comes back padded, and column 5 is upper-cased by the server, so
        // both are checked separately below.
        for (int i : {0, 1, 3, 4})
            EXPECT_EQ(select.Value(i).toString(), text) << charSet.toStdString() << " column " << i;
        EXPECT_EQ(select.Value(2).toString(), QStringLiteral("Ёж   "));
        EXPECT_EQ(select.Value(5).toString(), text.toUpper());
        // Closing would roll back uncommitted work, and the final count needs this row.
        transaction.Commit();
        connection->Close();
    }
    // Both connections stored the same characters.
    auto connection = TestConnection(database);
    // The server does the comparison here, so a row stored with wrong characters would not be
    // counted even if its own connection read it back intact.
    EXPECT_EQ(FbSelectValue(connection->DefaultTransaction(),
                            QStringLiteral("select count(*) from all_types where u = ? and w = ? and tb = ? and tw = ?"),
                            {text, text, text, text}).toInt(), 2);
}

TEST_F(FbStatementTest, TextOutsideWin1251IsRefusedNotMangled)
{
    auto connection = TestConnection(database, QStringLiteral("WIN1251"));
    // Column u is UTF8 and could hold the snowman. The limit is the connection's character set,
    // and the text must fail rather than arrive with a substitute character.
    EXPECT_THROW(FbExecute(connection->DefaultTransaction(), QStringLiteral("insert into all_types (id, u) values (1, ?)"),
                           {QStringLiteral("snow ☃")}),
                 EDatabaseError);
    EXPECT_EQ(FbSelectValue(connection->DefaultTransaction(), QStringLiteral("select count(*) from all_types")).toInt(), 0);
}

TEST_F(FbStatementTest, BlobsOfSeveralMegabytesRoundTrip)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    // 5,242,897 bytes. One blob segment holds less than 64 KB, so the value has to travel in many
    // pieces, and the extra 17 bytes leave a short last one.
    QByteArray binary(5 * 1024 * 1024 + 17, Qt::Uninitialized);
    // Neighbouring bytes differ: i = 0, 1, 2 give 0, 989 and 1979, cut to the low bytes 0, 221 and
    // 187.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) >> 3);
    // Each repeat takes 13 bytes in UTF-8, six two-byte letters and a space, about 5.2 million
    // bytes in all. Pieces of a fixed size can therefore end in the middle of a letter.
    const QString text = QString(QStringLiteral("Строка ")).repeated(400000);
    FbExecute(transaction, QStringLiteral("insert into all_types (id, bb, tb) values (1, ?, ?)"), {binary, text});
    transaction.Commit();
    FbStatement select(transaction, QStringLiteral("select bb, tb from all_types"));
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values, megabytes long, on a
    // failure.
    EXPECT_TRUE(select.Value(0).toByteArray() == binary);
    EXPECT_TRUE(select.Value(1).toString() == text);
}

TEST_F(FbStatementTest, GeneratorsStepAndReadWithoutStepping)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    // The generator starts at 0 in the fresh copy. The default step of 1 gives 1, a step of 10
    // gives 11, and a step of 0 reads 11 without changing it.
    EXPECT_EQ(FbGenId(transaction, QStringLiteral("g")), 1);
    EXPECT_EQ(FbGenId(transaction, QStringLiteral("G"), 10), 11);
    EXPECT_EQ(FbGenId(transaction, QStringLiteral("g"), 0), 11);
    // Generators live outside transactions.
    transaction.Rollback();
    EXPECT_EQ(FbGenId(transaction, QStringLiteral("g"), 0), 11);
    // The generator name becomes part of the SQL text, so anything but a plain identifier is
    // refused.
    EXPECT_THROW(FbGenId(transaction, QStringLiteral("g,1) from rdb$database; --")), EDatabaseError);
    try {
        FbGenId(transaction, QStringLiteral("NO_SUCH_ID"));
        // Without this, a call that does not throw would let the test pass.
        FAIL();
    } catch (const EFbError &error) {
        EXPECT_TRUE(error.FbMessage().contains(QStringLiteral("NO_SUCH_ID"))) << error.what();
    }
}

TEST_F(FbStatementTest, APreparedGeneratorStepKeepsSteppingAcrossCommitsAndReconnects)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    // Creating the object does not step the generator: the first Next gives 0 + 2.
    FbGeneratorStep step(transaction, QStringLiteral("g"), 2);
    EXPECT_EQ(step.Next(), 2);
    transaction.Commit();
    EXPECT_EQ(step.Next(), 4);
    // Closing ends the attachment and every statement prepared on it, so the next call has to
    // prepare again. It also rolls back the open transaction, yet the generator keeps its 4 and
    // moves on to 6.
    connection->Close();
    connection->Open();
    EXPECT_EQ(step.Next(), 6);
    EXPECT_EQ(FbGenId(transaction, QStringLiteral("g"), 0), 6);
}

TEST_F(FbStatementTest, StatementErrorsCarryTheSqlCodeAndFirebirdsMessage)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    struct Case {
        QString sql;
        QVariantList params;
        int sqlCode;
        // A fragment of the server's text. An unquoted table name appears in upper case, while the
        // misspelled selec appears as typed.
        QString inMessage;
    };
    const Case cases[] = {
        {QStringLiteral("select * from no_such_table"), {}, -204, QStringLiteral("NO_SUCH_TABLE")},
        {QStringLiteral("selec 1 from rdb$database"), {}, -104, QStringLiteral("selec")},
        {QStringLiteral("insert into all_types (id) values (?)"), {QVariant()}, -625, QStringLiteral("ID")},
        {QStringLiteral("insert into all_types (id, i) values (1, ?)"), {QStringLiteral("many")}, -303, QStringLiteral("many")},
    };
    for (const Case &c : cases) {
        try {
            FbExecute(transaction, c.sql, c.params);
            // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << "no error for " << c.sql.toStdString();
        } catch (const EFbError &error) {
            EXPECT_EQ(error.SqlCode(), c.sqlCode) << c.sql.toStdString() << ": " << error.what();
            EXPECT_TRUE(error.FbMessage().contains(c.inMessage)) << error.what();
            // The general message must contain the server's own text, so callers that show only
            // Message still report the cause.
            EXPECT_TRUE(error.Message().contains(error.FbMessage()));
        }
    }
    // The statement and the transaction stay usable after an error.
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select count(*) from all_types")).toInt(), 0);
}

TEST_F(FbStatementTest, MisuseOfParametersAndColumnsIsRefused)
{
    auto connection = TestConnection(database);
    FbStatement statement(connection->DefaultTransaction(), QStringLiteral("select id from all_types where id = :id"));
    EXPECT_EQ(statement.ParamCount(), 1);
    EXPECT_EQ(statement.ParamName(0), QStringLiteral("ID"));
    EXPECT_THROW(statement.SetParam(QStringLiteral("other"), 1), EDatabaseError);
    // Parameters are counted from 0, so with a single parameter index 1 is already out of range.
    EXPECT_THROW(statement.SetParam(1, 1), EDatabaseError);
    // Column 0 exists, but no row has been fetched yet.
    EXPECT_THROW(statement.Value(0), EDatabaseError);
    statement.SetParam(0, 1);
    statement.Execute();
    EXPECT_FALSE(statement.Fetch());
    EXPECT_THROW(statement.Value(QStringLiteral("missing")), EDatabaseError);
    // QPoint has no SQL counterpart. The value is refused when it is set, before anything is
    // executed.
    EXPECT_THROW(statement.SetParam(0, QVariant::fromValue(QPoint(1, 2))), EDatabaseError);
    FbStatement unprepared(connection->DefaultTransaction());
    EXPECT_THROW(unprepared.Execute(), EDatabaseError);
}

TEST_F(FbStatementTest, ReExecutionRestartsTheCursorAndStoredProceduresReturnTheirRow)
{
    auto connection = TestConnection(database);
    FbTransaction &transaction = connection->DefaultTransaction();
    // Sent to the server as one statement, so the semicolon inside the procedure body does not
    // split it.
    transaction.ExecuteImmediate(QStringLiteral(
        "create procedure twice (x integer) returns (y integer) as begin y = x * 2; end"));
    for (int id = 1; id <= 3; ++id)
        FbExecute(transaction, QStringLiteral("insert into all_types (id) values (?)"), {id});
    FbStatement select(transaction, QStringLiteral("select id from all_types where id >= ? order by id"));
    for (int from : {1, 3}) {
        select.SetParam(0, from);
        select.Execute();
        QList<int> ids;
        while (select.Fetch())
            ids << select.Value(0).toInt();
        // With ids 1 to 3, starting from 1 reads three rows and starting from 3 reads one, which
        // is 4 - from in both cases.
        EXPECT_EQ(ids.size(), 4 - from);
        EXPECT_EQ(ids.first(), from);
    }
    // A cursor left half-read is closed by the next execution.
    select.SetParam(0, 1);
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    // Id 1 shows that the cursor started over. Continuing the old one would have given 2.
    EXPECT_EQ(select.Value(0).toInt(), 1);

    // A procedure's output goes through the same Fetch as a cursor: one row, then the end.
    FbStatement procedure(transaction, QStringLiteral("execute procedure twice ?"));
    procedure.SetParam(0, 21);
    procedure.Execute();
    ASSERT_TRUE(procedure.Fetch());
    EXPECT_EQ(procedure.Value(QStringLiteral("y")).toInt(), 42);
    EXPECT_FALSE(procedure.Fetch());

    // Only ids 1 and 2 match, so two of the three rows are counted.
    FbStatement update(transaction, QStringLiteral("update all_types set i = 5 where id < 3"));
    update.Execute();
    EXPECT_EQ(update.RowsAffected(), 2);
}

// Dialect 1 has no BIGINT of its own; 64-bit integers arrive from a database
// created in dialect 3 (an imported file, for instance).
TEST(FbStatement, SixtyFourBitIntegersOfADialect3DatabaseRoundTrip)
{
    FbTestFolder folder;
    const QString path = folder.Path(QStringLiteral("D3.FDB"));
    // The layer prepares the client's environment on its first attachment.
    TestConnection(folder.Template())->Open();
    {
        ISC_STATUS_ARRAY status{};
        // The API requires both handles to be zero before a call that fills them in.
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        const QByteArray create = "CREATE DATABASE '" + path.toUtf8() + "' USER 'SYSDBA'";
        // CREATE DATABASE runs without an existing attachment and leaves db attached to the new
        // file. The 3 is the SQL dialect, and a length of 0 means that the text ends at its zero
        // byte.
        ASSERT_EQ(isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), 3, nullptr), 0);
        ASSERT_EQ(isc_start_transaction(status, &tr, 1, &db, 0, nullptr), 0);
        ASSERT_EQ(isc_dsql_execute_immediate(status, &db, &tr, 0, "CREATE TABLE T (B BIGINT, N NUMERIC(18,2))", 3, nullptr), 0);
        // The table has to be committed and the file detached before the layer under test attaches
        // to it.
        ASSERT_EQ(isc_commit_transaction(status, &tr), 0);
        ASSERT_EQ(isc_detach_database(status, &db), 0);
    }
    auto connection = TestConnection(path);
    FbTransaction &transaction = connection->DefaultTransaction();
    // Far above the 32-bit limit of 2147483647, so any narrowing on the way would show.
    const qlonglong big = 9000000000123LL;
    FbExecute(transaction, QStringLiteral("insert into t (b, n) values (?, ?)"), {big, 12.34});
    FbStatement select(transaction, QStringLiteral("select b, n from t"));
    EXPECT_EQ(select.Column(0).Type, FbFieldType::BigInt);
    // NUMERIC(18,2) is stored as a scaled 64-bit integer, 1234 for 12.34, but is presented as a
    // double.
    EXPECT_EQ(select.Column(1).Type, FbFieldType::Double);
    select.Execute();
    ASSERT_TRUE(select.Fetch());
    EXPECT_EQ(select.Value(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(select.Value(0).toLongLong(), big);
    EXPECT_DOUBLE_EQ(select.Value(1).toDouble(), 12.34);
}
