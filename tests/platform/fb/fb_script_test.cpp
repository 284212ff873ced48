/*
 * Runs scripts of several statements against a copy of the test database and checks their effects
 * in the same transaction. One test shows that statements are split correctly around procedure and
 * trigger bodies, the other that a run ends at its first error.
 */
#include "fb_test_support.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"

#include <gtest/gtest.h>

TEST(FbScript, RunsSchemaStatementsWithProcedureAndTriggerBodies)
{
    FbTestFolder folder;
    auto connection = TestConnection(folder.Template());
    FbTransaction &transaction = connection->DefaultTransaction();
    // Between the two SET TERM lines a statement ends at ^, so the semicolons in the bodies, the
    // comment and the quoted text must not split it. The last insert has no terminator at all and
    // must still run.
    FbScript(transaction).Execute(QStringLiteral(R"(
CREATE TABLE ORDERS (ID INTEGER NOT NULL, PID INTEGER, QQ DOUBLE PRECISION, POS VARCHAR(20));
create generator constructions_no;
COMMIT;
SET TERM ^ ;
CREATE PROCEDURE ORDERS_TOTAL (ID INTEGER)
RETURNS (ZQTY DOUBLE PRECISION, NOTE VARCHAR(40) CHARACTER SET UTF8)
AS
DECLARE VARIABLE Q DOUBLE PRECISION;
BEGIN
  SELECT SUM(QQ) FROM ORDERS WHERE PID = :ID INTO :Q;
  ZQTY = COALESCE(:Q, 0); /* ; inside a comment */
  NOTE = 'всего; ' || ZQTY;
  SUSPEND;
END^
CREATE TRIGGER ORDERS_POS FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  NEW.POS = 'K' || NEW.ID;
END^
SET TERM ; ^
COMMIT;
INSERT INTO ORDERS (ID, PID, QQ) VALUES (1, 7, 1);
INSERT INTO ORDERS (ID, PID, QQ) VALUES (2, 7, 3)
)"));
    FbStatement total(transaction, QStringLiteral("select zqty, note from orders_total(?)"));
    total.SetParam(0, 7);
    total.Execute();
    ASSERT_TRUE(total.Fetch());
    // Both rows have PID 7, so the sum is 1 + 3 = 4. The note is compared only by its start,
    // because a double turned into text may carry decimals after the 4.
    EXPECT_DOUBLE_EQ(total.Value(0).toDouble(), 4.0);
    EXPECT_TRUE(total.Value(1).toString().startsWith(QStringLiteral("всего; 4"))) << total.Value(1).toString().toStdString();
    // K2 is written by the trigger alone; the insert gives no POS.
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select pos from orders where id = 2")).toString(),
              QStringLiteral("K2"));
}

TEST(FbScript, TheFirstFailingStatementStopsTheRun)
{
    FbTestFolder folder;
    auto connection = TestConnection(folder.Template());
    FbTransaction &transaction = connection->DefaultTransaction();
    try {
        // The second statement fails because the table already exists. The first insert stays in
        // the transaction and the third statement never runs, so the list of ids is "1" and not
        // "1,2".
        FbScript(transaction).Execute(QStringLiteral(
            "insert into all_types (id) values (1);\n"
            "create table all_types (x integer);\n"
            "insert into all_types (id) values (2);"));
        FAIL() << "no error";
    } catch (const EFbError &error) {
        EXPECT_TRUE(error.FbMessage().contains(QStringLiteral("ALL_TYPES"))) << error.what();
    }
    EXPECT_EQ(FbSelectValue(transaction, QStringLiteral("select list(id) from all_types")).toString(), QStringLiteral("1"));
}
