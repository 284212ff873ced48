// The automation object on the fixture's embedded databases: the road's
// world with its order 1 and the working session's main data module.

#include "road_world.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/lang/translation.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/script/script_engine.h"
#include "reports/custom_functions.h"
#include "server/brelmox_srv_f.h"
#include "foundation/utils/stored_values.h"
#include "data_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The tests call the object's methods directly and compare the results with rows they wrote into
// the embedded databases. The constructor gives order 1 a client, a direction and a manager, and
// adds order 2 without them, so filled and blank answers can be compared. GetOfferInfo also
// selects the order that later calls work on, which is why some tests call OfferInfo and ignore
// its result. Road, Dm and Object share one session, and calculated results are read from the
// global Calc().
class AutomationSession : public ::testing::Test {
protected:
    AutomationSession()
    {
        // These values come back by position in the order's info: the ready date as the text
        // 20240305 in element 14 and the remark in element 7. The mixed letter case of the number
        // is what the search test relies on.
        Orders(QStringLiteral("update OFFERS set NOTEXT = 'Zk-7a', ZTYPE = 0, ZREADYD = '2024-03-05', "
                              "ZREM = 'срочно' where ID = 1"));
        Orders(QStringLiteral("update CLIENTS set FTPID = 'ftp-1', CFROMID = 3 where ID = 1"));
        Orders(QStringLiteral("insert into OFFERS (ID, NOTEXT, ZTYPE, CLIENTID) values (2, 'B-2', 0, 77)"));
        Orders(QStringLiteral("insert into DIRECTIONS (ID, NAME, CODE) values (5, 'Север', 'N')"));
        Orders(QStringLiteral("insert into MANAGERS (ID, NAME, CODE) values (6, 'Петров', 'P6')"));
        Orders(QStringLiteral("update OFFERS set DIRECTID = 5, MANAGERID = 6, PAYCODE = 4, "
                              "CUSTOMERADDR = 'Садовая, 1' where ID = 1"));
        // The session read its lists at its start.
        for (DataSet *list : {&*Dm.Directions, &*Dm.managers}) {
            // Reopening fetches the direction and the manager inserted above; the rows the session
            // already holds were read before they existed.
            list->Close();
            list->Open();
        }
    }

    void Orders(const QString &Sql, const QVariantList &Params = {})
    {
        Road.Calculation->Databases.Execute(QStringLiteral("BROFFERS.FDB"), Sql, Params);
    }
    QVariant Stored(const QString &Sql) { return Road.Stored(Sql); }

    OleVariantArray OfferInfo(const QString &TextNo)
    {
        // Both outputs start with values that cannot pass for an answer. The array is unpacked
        // only when the order was found; otherwise an empty one is returned and the test goes on
        // with the failure recorded.
        QVariant info = QStringLiteral("kept");
        bool found = false;
        const AutomationStatus status = Object.GetOfferInfo(TextNo, info, found);
        EXPECT_TRUE(status.Succeeded()) << status.Message.toStdString();
        EXPECT_TRUE(found) << TextNo.toStdString();
        return found ? ArrayOf(info) : OleVariantArray();
    }

    // The order of these members matters: Road is built on Fixture, Dm refers to Road's data
    // module, and Object is created after them and destroyed before them.
    CalcFixture Fixture;
    RoadWorld Road{Fixture};
    TDM &Dm = *Road.Dm;
    TBrelmoxSRV Object;
};

} // namespace

TEST_F(AutomationSession, AnOrderIsFoundByItsTextNumberInAnyLetterCase)
{
    // Stored as Zk-7a and asked for with the case of each letter reversed.
    const OleVariantArray info = OfferInfo(QStringLiteral("zK-7A"));
    // Fatal, because elements up to 100 are read below.
    ASSERT_EQ(info.HighBound(), 100);
    EXPECT_EQ(info.At(1), QVariant(1));
    EXPECT_EQ(info.At(2), QVariant(1));
    EXPECT_EQ(ArrayOf(info.At(3)).Items, (QList<QVariant>{1}));
    EXPECT_EQ(ArrayOf(info.At(3)).LowBound, 1);
    EXPECT_EQ(info.At(4), QVariant(1));
    EXPECT_EQ(info.At(6), QVariant(QStringLiteral("ftp-1")));
    EXPECT_EQ(info.At(7), QVariant(QStringLiteral("срочно")));
    EXPECT_EQ(info.At(8), QVariant(5));
    EXPECT_EQ(info.At(9), QVariant(QStringLiteral("Север")));
    EXPECT_EQ(info.At(10), QVariant(QStringLiteral("N")));
    EXPECT_EQ(info.At(11), QVariant(4));
    EXPECT_EQ(info.At(12), QVariant(QStringLiteral("Садовая, 1")));
    EXPECT_EQ(info.At(14), QVariant(QStringLiteral("20240305")));
    EXPECT_EQ(info.At(15).typeId(), QMetaType::Double);
    EXPECT_EQ(info.At(17), QVariant(6));
    EXPECT_EQ(info.At(18), QVariant(QStringLiteral("Петров")));
    EXPECT_EQ(info.At(19), QVariant(QStringLiteral("P6")));
    EXPECT_EQ(info.At(20), QVariant(3));
    EXPECT_EQ(info.At(23), QVariant(QStringLiteral("Клиент дороги")));
    for (int element = 24; element <= 100; ++element)
        EXPECT_FALSE(info.At(element).isValid()) << element;

    // The second order's client is not in the list; it has no ready date.
    const OleVariantArray other = OfferInfo(QStringLiteral("b-2"));
    EXPECT_EQ(other.At(1), QVariant(2));
    // Blanks differ by element. Client 77 is not in the list, so element 2 is 0 and not 77, and
    // the missing texts are empty strings, while the client's name in element 23 stays unset.
    EXPECT_EQ(other.At(2), QVariant(0));
    EXPECT_EQ(other.At(6), QVariant(QString()));
    // Nor a direction or a manager.
    EXPECT_EQ(other.At(8), QVariant(0));
    EXPECT_EQ(other.At(10), QVariant(QString()));
    EXPECT_EQ(other.At(17), QVariant(0));
    EXPECT_EQ(other.At(19), QVariant(QString()));
    EXPECT_EQ(other.At(14), QVariant(QString()));
    EXPECT_EQ(other.At(20), QVariant(0));
    EXPECT_FALSE(other.At(23).isValid());

    // Each output starts with the opposite of what is expected: found has to be turned to false by
    // the call, and the text has to survive it. An unknown number is an answer, not an error, so
    // the status still succeeds.
    QVariant kept = QStringLiteral("kept");
    bool found = true;
    ASSERT_TRUE(Object.GetOfferInfo(QStringLiteral("none"), kept, found).Succeeded());
    EXPECT_FALSE(found);
    EXPECT_EQ(kept, QVariant(QStringLiteral("kept")));
    ASSERT_TRUE(Object.GetOfferInfoByID(2, kept, found).Succeeded());
    EXPECT_TRUE(found);
    EXPECT_EQ(ArrayOf(kept).At(1), QVariant(2));
}

TEST_F(AutomationSession, TheClientsAreReloadedForTheOrderWithItsIDBound)
{
    // Called for its effect on the session: finding the order reloads the client list. The command
    // keeps its :ID parameter in place of a number, and one client is left in the list.
    OfferInfo(QStringLiteral("Zk-7a"));
    EXPECT_EQ(Dm.Clients->CommandText(), QStringLiteral("select * from clients where id = :ID"));
    EXPECT_EQ(Dm.Clients->RecordCount(), 1);
}

TEST_F(AutomationSession, AConstructionOfAnotherOrderIsNeitherRecalculatedNorRestored)
{
    // Selects order 1, which has no construction 999.
    OfferInfo(QStringLiteral("Zk-7a"));
    int loads = 0;
    // Counts the loads in place of the real loader. It refers to a local variable, so the hook is
    // cleared at the end of the test.
    OffersHooks().LoadConstructionFromBase = [&loads](bool) { ++loads; };
    // Starts true, so the false has to come from the call. Together with the zero loads below this
    // shows that the position is turned down before the loader is reached.
    bool value = true;
    ASSERT_TRUE(Object.RestoreConstruction(999, value).Succeeded());
    EXPECT_FALSE(value);
    value = true;
    ASSERT_TRUE(Object.ReCalcConstruction(999, value).Succeeded());
    EXPECT_FALSE(value);
    EXPECT_EQ(loads, 0);
    OffersHooks().LoadConstructionFromBase = nullptr;
}

TEST_F(AutomationSession, QueriesReturnTheirRowsAsDoublesOrAsTexts)
{
    QVariant value;
    ASSERT_TRUE(Object.ExecQueryO(QStringLiteral("update OFFERS set ZREM = 'x' where ID = 2"), value).Succeeded());
    // A statement that returns no rows answers in another shape than a select: ten elements, the
    // first the text "0" and the rest unset. A select has the byte 1 there, so element 1 tells the
    // two apart.
    const OleVariantArray update = ArrayOf(value);
    EXPECT_EQ(update.HighBound(), 10);
    EXPECT_EQ(update.At(1), QVariant(QStringLiteral("0")));
    for (int element = 2; element <= 10; ++element)
        EXPECT_FALSE(update.At(element).isValid()) << element;
    EXPECT_EQ(Stored(QStringLiteral("select ZREM from OFFERS where ID = 2")).toString(), QStringLiteral("x"));

    ASSERT_TRUE(Object.ExecQueryO(QStringLiteral("select ID from OFFERS where ID = 2"), value).Succeeded());
    const OleVariantArray select = ArrayOf(value);
    EXPECT_EQ(select.At(1), QVariant::fromValue(uchar(1)));
    EXPECT_EQ(select.At(2), QVariant(1));
    // Element 3 counts from 0: its row 0 holds the column names and the data starts at row 1. The
    // integer ID 2 arrives as the double 2.0.
    EXPECT_EQ(ArrayOf(ArrayOf(select.At(3)).At(0)).Items, (QList<QVariant>{QStringLiteral("ID")}));
    EXPECT_EQ(ArrayOf(ArrayOf(select.At(3)).At(1)).Items, (QList<QVariant>{2.0}));

    // ExecQueryG gives its values as texts, so ID 1 arrives as "1" where ExecQueryO would give
    // 1.0.
    ASSERT_TRUE(Object.ExecQueryG(QStringLiteral("select ID from PROFSYS where ID = 1"), value).Succeeded());
    const OleVariantArray catalogue = ArrayOf(value);
    EXPECT_EQ(catalogue.HighBound(), 3);
    EXPECT_EQ(ArrayOf(ArrayOf(catalogue.At(3)).At(1)).Items, (QList<QVariant>{QStringLiteral("1")}));

    // A statement the database refuses comes back as a failed status with a message, not as an
    // exception.
    const AutomationStatus wrong = Object.ExecQueryO(QStringLiteral("select nothing from nowhere"), value);
    EXPECT_FALSE(wrong.Succeeded());
    EXPECT_FALSE(wrong.Message.isEmpty());
}

TEST_F(AutomationSession, ABatchIsMadeInTheNamedTableWhoseDigitBecomesTheBatchKindUnderANameOfItsOwn)
{
    int id = 0;
    const AutomationStatus made = Object.CreateNewPartEx(QStringLiteral("parts3"), QStringLiteral("Партия 1"), 5, 3, 2024, id);
    ASSERT_TRUE(made.Succeeded()) << made.Message.toStdString();
    // The batch kind is the table's digit plus one: parts3 gives 4, and parts without a digit
    // gives 1.
    EXPECT_EQ(Dm.Module().BatchKind, 4);
    EXPECT_GT(id, 0);
    int again = 0;
    // The same name in another letter case, with a new date, gives back the existing batch. Its
    // row takes over the new spelling and the new date, which the count below looks for.
    ASSERT_TRUE(Object.CreateNewPartEx(QStringLiteral("parts3"), QStringLiteral("партия 1"), 6, 3, 2024, again).Succeeded());
    EXPECT_EQ(again, id);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from PARTS3 where NAME = 'партия 1' and ZDATE = '2024-03-06'")).toInt(), 1);
    ASSERT_TRUE(Object.CreateNewPartEx(QStringLiteral("parts"), QStringLiteral("Партия 2"), 5, 3, 2024, id).Succeeded());
    EXPECT_EQ(Dm.Module().BatchKind, 1);
    // A second batch of that name would share the first one's cut jobs.
    int second = 0;
    // CreateNewPart takes no table name. The repeated name is refused here, where the repeated
    // call for parts3 above returned the existing batch, and the count shows that PARTS still
    // holds one row.
    const AutomationStatus twice = Object.CreateNewPart(QStringLiteral("Партия 2"), 6, 3, 2024, second);
    EXPECT_FALSE(twice.Succeeded());
    EXPECT_TRUE(twice.Message.contains(QStringLiteral("Дублирование наименований партий"))) << twice.Message.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from PARTS where NAME = 'Партия 2'")).toInt(), 1);

    // Each entry is a table, a day and a month of 2024: a name with more text behind it, a table
    // that is not one of batches, 30 February, and a month far out of range.
    for (const auto &[table, day, month] : {std::tuple{"parts; drop table x", 1, 1}, {"offers", 1, 1}, {"parts", 30, 2}, {"parts", 1, 70000}}) {
        const AutomationStatus refused =
            Object.CreateNewPartEx(QString::fromLatin1(table), QStringLiteral("Партия 3"), day, month, 2024, id);
        EXPECT_FALSE(refused.Succeeded()) << table << " " << day << "." << month;
    }
}

TEST_F(AutomationSession, PurchasePricesAreReadByArticulAndWrittenForEveryGoodsRecordWithAPriceRow)
{
    double price = 0;
    // An unknown article is not a failure: the call succeeds with the price -1. An unknown goods
    // ID likewise gives an empty article.
    ASSERT_TRUE(Object.GetInPriceByArticul(QStringLiteral("no such"), price).Succeeded());
    EXPECT_EQ(price, -1);
    QString articul;
    ASSERT_TRUE(Object.GetMatArticulByID(1, articul).Succeeded());
    EXPECT_EQ(articul, QStringLiteral("R60"));
    ASSERT_TRUE(Object.GetMatArticulByID(987654, articul).Succeeded());
    EXPECT_EQ(articul, QString());
    // A known and an unknown article get the same answer here, before the test inserts its price
    // rows: elements 1 to 100, all unset.
    for (const char *wanted : {"r60", "no such"}) {
        QVariant info;
        ASSERT_TRUE(Object.GetPriceInfoByArticul(QString::fromLatin1(wanted), info).Succeeded());
        const OleVariantArray array = ArrayOf(info);
        EXPECT_EQ(array.LowBound, 1);
        EXPECT_EQ(array.Items.size(), 100);
        EXPECT_TRUE(std::none_of(array.Items.begin(), array.Items.end(), [](const QVariant &V) { return V.isValid(); }));
    }

    FixtureDatabases &databases = Road.Calculation->Databases;
    databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                      QStringLiteral("insert into GOODS (ID, MAT_NAME, ARTICUL) values (?, ?, 'R60')"), {900, QStringLiteral("R60b")});
    databases.Execute(QStringLiteral("BRGLOBAL.FDB"),
                      QStringLiteral("insert into GOODS (ID, MAT_NAME, ARTICUL) values (?, ?, 'R60')"), {901, QStringLiteral("R60c")});
    // Three goods records now share the article R60: 1, 900 and 901. Only 1 and 900 get a price
    // row, so the update must count 2 and not 3.
    for (const int id : {1, 900})
        databases.Execute(QStringLiteral("BRPRICES.FDB"),
                          QStringLiteral("insert into MATPRICES (ID, P_IN1, P_IN2, P_IN3) values (?, 0, 0, 0)"), {id});
    int updated = 0;
    const AutomationStatus status = Object.UpdateInPriceByArticul(QStringLiteral("r60"), 1.5, 2.5, 3.5, updated);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    EXPECT_EQ(updated, 2);
    // P_IN2 takes the second of the three prices. It is compared through EncodeStoredValue, the
    // form in which the table keeps prices.
    for (const int id : {1, 900})
        EXPECT_EQ(CommittedValue(databases.Path(QStringLiteral("BRPRICES.FDB")),
                                 QStringLiteral("select P_IN2 from MATPRICES where ID = ?"), {id})
                      .toDouble(),
                  EncodeStoredValue(2.5))
            << id;

    // Another user holds a record: the call fails with the refusal and
    // counts nothing as updated.
    FbConnection other;
    other.SetDatabaseName(databases.Path(QStringLiteral("BRPRICES.FDB")));
    other.SetUserName(QStringLiteral("SYSDBA"));
    // The update is left uncommitted, so the other transaction goes on holding record 900 while
    // record 1 stays free.
    FbExecute(other.DefaultTransaction(), QStringLiteral("update MATPRICES set P_IN1 = 7 where ID = 900"));
    updated = -1;
    const AutomationStatus refused = Object.UpdateInPriceByArticul(QStringLiteral("r60"), 4.5, 5.5, 6.5, updated);
    // Rolled back right after the call and before the checks, so the record is released whatever
    // they find.
    other.DefaultTransaction().Rollback();
    EXPECT_FALSE(refused.Succeeded());
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("MATPRICES"))) << refused.Message.toStdString();
    EXPECT_EQ(updated, -1);
}

TEST_F(AutomationSession, AReportScriptReadsPriceInformationWhileTheObjectExists)
{
    // The script's function depends on an automation object being alive. The test never names it:
    // the fixture's Object member serves. The bounds 1 and 100 give N = 100 - 1 + 1 = 100.
    ScriptEngine engine;
    AddCustomFunctions(engine, nullptr);
    engine.SetLines({QStringLiteral("var R: Variant; N: Integer;"), QStringLiteral("begin"),
                     QStringLiteral("  R := getPriceInfoByArticul('R60');"),
                     QStringLiteral("  N := VarArrayHighBound(R, 1) - VarArrayLowBound(R, 1) + 1;"),
                     QStringLiteral("end.")});
    ASSERT_TRUE(engine.Compile());
    ASSERT_TRUE(engine.Execute());
    EXPECT_EQ(engine.Variable(QStringLiteral("N")).ToInteger(), 100);
}

TEST_F(AutomationSession, AGlassUnitIsCalculatedIntoMaterialListZero)
{
    MaterialList &list = Calc().ProductList;
    // Five blank rows stand in the list beforehand. If the unit were added behind them, Last would
    // be above 4, so the check that it is below 4 shows they were replaced.
    list.Rows.resize(5);
    list.Last = 4;
    const AutomationStatus status = Object.CalcPane(QStringLiteral("4-16-4"), 700, 1200);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    QVariant result;
    ASSERT_TRUE(Object.GetMatList(0, result).Succeeded());
    EXPECT_EQ(ArrayOf(result).At(1), QVariant(list.Last));
    EXPECT_LT(list.Last, 4);

    // The unit's objects are the calculation's objects the construction info names.
    QVariant info;
    const AutomationStatus read = Object.GetConstructionInfo(info);
    ASSERT_TRUE(read.Succeeded()) << read.Message.toStdString();
    // Element 50 joins the objects' names with " * ". The glass, spacer and glass of 4-16-4 come
    // first, followed by the names for the whole unit.
    EXPECT_EQ(ArrayOf(info).At(50),
              QVariant(QStringLiteral("стекло 4 * рамка 16 * стекло 4 * Пакет * Пакет 4-16-4 * 4-16-4")));
}

TEST_F(AutomationSession, TheMountingInfoHoldsTheSystemsRatesAndTheMountingSettings)
{
    // The info is read for the profile system the dataset stands on, so the record is chosen
    // first.
    ASSERT_TRUE(Dm.profsys->Locate(QStringLiteral("ID"), 1));
    QVariant value;
    const AutomationStatus status = Object.GetCurInstallInfo(value);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    const OleVariantArray info = ArrayOf(value);
    EXPECT_EQ(info.HighBound(), 100);
    EXPECT_EQ(info.At(2), QVariant(5.0));
    const bool square = info.At(11).toBool();
    const bool length = info.At(21).toBool();
    const bool byCount = info.At(31).toBool();
    // Element 1 is true when none of the other three ways of charging is on. It is derived from
    // the values read, so the test holds whichever way the settings choose.
    EXPECT_EQ(info.At(1), QVariant(!square && !length && !byCount));
    for (const int element : {1, 11, 21, 31})
        EXPECT_EQ(info.At(element).typeId(), QMetaType::Bool) << element;
    for (const int element : {2, 3, 12, 13, 22, 23, 32, 33})
        EXPECT_EQ(info.At(element).typeId(), QMetaType::Double) << element;
    EXPECT_FALSE(info.At(4).isValid());
}

TEST_F(AutomationSession, AnOrderWithoutDrawingsGivesEmptyBytePairs)
{
    // Selects the order without calculating any of its positions, so there is no drawing to
    // return.
    OfferInfo(QStringLiteral("Zk-7a"));
    QVariant value;
    const AutomationStatus status = Object.GetMainDraw(value);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    const OleVariantArray draw = ArrayOf(value);
    ASSERT_EQ(draw.HighBound(), 10);
    // The stored drawing, the report drawing and the big picture: size 0
    // and the one closing byte 0.
    for (const int first : {1, 3, 5}) {
        // Pairs of a size and its bytes: elements 1 and 2, 3 and 4, 5 and 6. The size does not
        // count the closing zero, so 0 stands beside an array of one byte.
        EXPECT_EQ(draw.At(first), QVariant::fromValue(qint64(0))) << first;
        EXPECT_EQ(draw.At(first + 1), QVariant(QByteArray(1, '\0'))) << first;
    }
    for (int element = 7; element <= 10; ++element)
        EXPECT_FALSE(draw.At(element).isValid()) << element;
}
