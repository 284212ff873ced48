/*
 * Checks how orders are numbered and how duplicates are stopped. The settings choose a mode,
 * UpdateUserNP makes the module take them up, GetNewOfNo fills the integer number and its text in
 * an order being inserted, and Post compares them with the stored orders. That order of calls
 * matters: a setting changed without UpdateUserNP is not yet part of the working set. The fixture
 * provides orders of several kinds and clients whose numbers are chosen so that each mode gives a
 * recognisable result.
 */
#include "dm_test_support.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QDate>

namespace {

constexpr SettingTable C = SettingTable::Catalogue;
constexpr SettingTable U = SettingTable::Personal;

const int ThisYear = QDate::currentDate().year();

// Orders of several kinds, clients and years; the largest number of the
// numbered kinds is 40 (client 18), a calculation carries 99.
class DMNumberingTest : public DMTest {
protected:
    // All rows are inserted before Start, so the module starts with them in place. The clients
    // list is then reopened with a plain select that loads all three clients.
    void SetUp() override
    {
        DMTest::SetUp();
        const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, notext, actdate, clientid, guid) "
                                             "values (?, ?, ?, ?, ?, ?, ?)");
        const auto date = [](int year) { return QDateTime(QDate(year, 3, 1), QTime(0, 0)); };
        Exec(Orders, order, {1, 0, 7, QStringLiteral("7"), date(ThisYear - 1), QVariant(), QVariant()});
        Exec(Orders, order, {2, 2, 5, QStringLiteral("A1"), date(ThisYear), QVariant(), QStringLiteral("{G}")});
        // A calculation (kind 1) with the largest number of all. If calculations were counted, the
        // next number would be 100 and not 41.
        Exec(Orders, order, {3, 1, 99, QStringLiteral("B1"), date(ThisYear), QVariant(), QVariant()});
        Exec(Orders, order, {4, 0, 40, QStringLiteral("40"), date(ThisYear), 18, QVariant()});
        Exec(Orders, order, {5, 3, 12, QStringLiteral("12"), date(ThisYear), 17, QVariant()});
        // New orders take IDs after these.
        Exec(Orders, QStringLiteral("set generator offers_id to 10"));
        const QString client = QStringLiteral("insert into clients (id, name, offercode, ftpid) values (?, ?, ?, ?)");
        // Clients 17 and 18 share the exchange ID "F" but have no code, and client 19 has a code
        // but no exchange ID. This separates numbering per client from numbering per exchange ID.
        Exec(Orders, client, {17, QStringLiteral("Первый"), QString(), QStringLiteral("F")});
        Exec(Orders, client, {18, QStringLiteral("Второй"), QString(), QStringLiteral("F")});
        Exec(Orders, client, {19, QStringLiteral("Третий"), QStringLiteral("K-"), QString()});
        Start();
        // The orders window's permission to make orders.
        dm->AllowOfferInsert = true;
        dm->Clients->Close();
        dm->Clients->SetCommandText(QStringLiteral("select * from clients"));
        dm->Clients->Open();
    }

    void Set(SettingTable Table, int ID, bool On) { dm->Values().Value<bool>(Table, ID) = On; }
    void SetPrefix(const QString &Prefix) { dm->Values().Value<QString>(U, 1203) = Prefix; }

    // A new order in insert state.
    void NewOrder(int ZType, const QVariant &Client = {}, int Year = ThisYear)
    {
        DataSet &offers = *dm->offers;
        // A previous case may have left its order unposted; that one is dropped before the next is
        // begun.
        if (offers.State() != DataSetState::Browse)
            offers.Cancel();
        offers.Append();
        offers.FieldByName(QStringLiteral("ZTYPE"))->SetAsInteger(ZType);
        offers.FieldByName(QStringLiteral("ACTDATE"))->SetValue(QDateTime(QDate(Year, 6, 1), QTime(0, 0)));
        offers.FieldByName(QStringLiteral("CLIENTID"))->SetValue(Client);
    }
    // Returned as a variant so that a number never assigned can be told from 0.
    QVariant Number() const { return dm->offers->FieldByName(QStringLiteral("NONAKL"))->Value(); }
    QString Text() const { return dm->offers->FieldByName(QStringLiteral("NOTEXT"))->AsString(); }
};

} // namespace

TEST_F(DMNumberingTest, NumbersByTheRulesOfTheWorkingSet)
{
    const QString year = QString::number(ThisYear);
    // Padded to three digits, so the seventh day of the year reads 007.
    const QString day = QString::number(QDate::currentDate().dayOfYear()).rightJustified(3, QLatin1Char('0'));
    // By maximum, the largest number is 40, so the next is 41. With 102200 on, the count is kept
    // within the order's year: next year has no orders and starts at 1, while this year still
    // gives 41.
    const struct Case {
        const char *name;
        QList<std::pair<SettingTable, int>> on;
        QString prefix;
        int zType;
        QVariant client;
        int year;
        QVariant number;
        QString text;
    } cases[] = {
        {"a calculation keeps its fields", {{C, 13}}, {}, 1, {}, ThisYear, {}, {}},
        {"by maximum", {{C, 13}}, {}, 0, {}, ThisYear, 41, "41"},
        {"by maximum, first of a new year", {{C, 13}, {C, 102200}}, {}, 0, {}, ThisYear + 1, 1, "1"},
        {"by maximum within this year", {{C, 13}, {C, 102200}}, {}, 2, {}, ThisYear, 41, "41"},
        {"per client without code", {{C, 10015}, {C, 52}}, {}, 0, 17, ThisYear, 13, "17/13"},
        {"per client with its code", {{C, 10015}, {C, 52}}, {}, 0, 19, ThisYear, 1, "K-1"},
        {"per client and exchange ID", {{C, 10017}}, {}, 0, 17, ThisYear, 41, "41"},
        {"an unknown client numbers nothing", {{C, 10015}}, {}, 0, 999, ThisYear, {}, "0"},
        {"prefix with a year", {{C, 13}, {C, 52}}, "A-[yyyy]-", 0, {}, ThisYear, 41, QString("A-" + year + "-41")},
        {"prefix with the day of the year",
         {{C, 13}, {C, 52}},
         "N[DAYOFYEAR]",
         3,
         {},
         ThisYear,
         41,
         QString("N" + day + "41")},
        {"a closing bracket first stays", {{C, 13}, {C, 52}}, "]x[", 0, {}, ThisYear, 41, "]x[41"},
        {"template only", {{C, 13}, {C, 52}, {C, 102201}}, "P-[yyyy]", 0, {}, ThisYear, 41, QString("P-" + year)},
        {"common generator", {{C, 51}}, {}, 0, {}, ThisYear, 1, "1"},
        {"personal set, personal generator", {{U, 1014}, {U, 51}, {U, 52}}, "G", 0, {}, ThisYear, 1, "G1"},
        {"personal set ignores the common modes", {{U, 1014}, {C, 13}}, {}, 0, {}, ThisYear, {}, "0"},
    };
    // Per client, 17 continues from its own 12 and gets "17/13", its ID standing in for the code
    // it lacks; 19 has no orders and gets "K-1". Per exchange ID, 17 also counts the 40 of client
    // 18 and gets 41.
    for (const Case &c : cases) {
        // Every mode is switched off first, in the common and the personal settings, so that
        // nothing carries over from the case before.
        for (const int id : {13, 51, 52, 53, 10015, 10017, 102200, 102201})
            Set(C, id, false);
        for (const int id : {13, 51, 52, 53, 1014, 1015, 1016, 102200, 102201})
            Set(U, id, false);
        for (const auto &[table, id] : c.on)
            Set(table, id, true);
        SetPrefix(c.prefix);
        // Called after the last setting is written, because the numbering works from the set
        // gathered here.
        dm->UpdateUserNP();
        NewOrder(c.zType, c.client, c.year);
        dm->GetNewOfNo();
        // The common and the personal generator case both expect 1 although they run one after the
        // other. If they drew from the same generator, the second would get 2.
        EXPECT_EQ(Number(), c.number) << c.name;
        EXPECT_EQ(Text(), c.text) << c.name;
    }
}

TEST_F(DMNumberingTest, AFailedReservationAssignsNothing)
{
    Set(U, 1014, true);
    Set(U, 13, true);
    Set(U, 51, true);
    dm->UpdateUserNP();
    // Dropped after the settings are taken up, so that the failure comes when a number is reserved
    // and not earlier.
    module->ZExecQueryU(QStringLiteral("drop generator OFFERSNO_ID"));
    NewOrder(0);
    EXPECT_THROW(dm->GetNewOfNo(), Exception);
    // The number and its text are both still unset, so a failed reservation leaves no
    // half-numbered order.
    EXPECT_FALSE(Number().isValid());
    EXPECT_EQ(Text(), QString());
}

TEST_F(DMNumberingTest, DuplicateNumbersAndGUIDsAreRefusedAndTheOrderStaysInInsert)
{
    Set(C, 52, true);
    Set(C, 53, true);
    dm->UpdateUserNP();
    // Gives the text of the refusal, or an empty string when the order was stored. It does not
    // cancel, so the same order can be corrected and posted again.
    const auto refusal = [this]() -> QString {
        try {
            dm->offers->Post();
        } catch (const Exception &error) {
            return error.Message();
        }
        return {};
    };

    NewOrder(0);
    dm->offers->FieldByName(QStringLiteral("NOTEXT"))->SetAsString(QStringLiteral("A1"));
    EXPECT_EQ(refusal(), QStringLiteral("Дублирование номеров заказов не допускается!\r\rA1"));
    EXPECT_EQ(dm->offers->State(), DataSetState::Insert);
    // The same text on a calculation does not count.
    dm->offers->FieldByName(QStringLiteral("NOTEXT"))->SetAsString(QStringLiteral("B1"));
    EXPECT_EQ(refusal(), QString());

    NewOrder(0);
    dm->offers->FieldByName(QStringLiteral("NOTEXT"))->SetAsString(QStringLiteral("C1"));
    // C1 is a free number, so the post gets past the number check, and it is the GUID of order 2
    // that stops it.
    dm->offers->FieldByName(QStringLiteral("GUID"))->SetAsString(QStringLiteral("{G}"));
    EXPECT_EQ(refusal(), QStringLiteral("Дублирование GUID заказов не допускается!\r\rC1\r\r{G}"));
    EXPECT_EQ(dm->offers->State(), DataSetState::Insert);
    // With the GUID check turned off in the user's configuration, the same unchanged order is
    // stored.
    dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("DisableGuidCheck"))->SetAsBoolean(true);
    EXPECT_EQ(refusal(), QString());

    // Integer numbers: another order's number is refused, a calculation's is not.
    Set(C, 52, false);
    // Without text numbers the comparison moves from NOTEXT to NONAKL. Order 4 holds 40, which is
    // refused; 99 belongs to a calculation and may be used again.
    dm->UpdateUserNP();
    NewOrder(3);
    dm->offers->FieldByName(QStringLiteral("NONAKL"))->SetAsInteger(40);
    EXPECT_EQ(refusal(), QStringLiteral("Дублирование номеров заказов не допускается!\r\r40"));
    dm->offers->FieldByName(QStringLiteral("NONAKL"))->SetAsInteger(99);
    EXPECT_EQ(refusal(), QString());
}

// Orders that share a number from before are still saved; a changed number
// is checked.
TEST_F(DMNumberingTest, OrdersSharingANumberFromBeforeAreStillSaved)
{
    // Order 6 gets the number 40 that order 4 already has. It is written by SQL, which bypasses
    // the check on Post.
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (6, 0, 40, '40')"));
    Set(C, 53, true);
    dm->UpdateUserNP();
    // The filter is set before the reopen, which then loads only the two orders that share the
    // number.
    module->ReFilterOffersByQuery(QStringLiteral("offers.ID in (4, 6)"));
    dm->offers->Close();
    dm->offers->Open();
    DataSet &offers = *dm->offers;
    ASSERT_TRUE(offers.Locate(QStringLiteral("ID"), 6));
    offers.Edit();
    offers.FieldByName(QStringLiteral("ZREM"))->SetAsString(QStringLiteral("changed"));
    EXPECT_NO_THROW(offers.Post());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select zrem from offers where id = 6")).toString(),
              QStringLiteral("changed"));
    offers.Edit();
    // 12 belongs to order 5. The same row that was saved with its old duplicate is refused once
    // its number changes to a taken one.
    offers.FieldByName(QStringLiteral("NONAKL"))->SetAsInteger(12);
    EXPECT_THROW(offers.Post(), EDatabaseError);
    offers.Cancel();
}

// A number the numbering gives is checked as a typed one: one that another
// order shows already is refused, and the order stays unstored in insert.
TEST_F(DMNumberingTest, AGivenNumberThatAnotherOrderShowsIsRefused)
{
    const QString order = QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (?, 0, ?, ?)");
    // The integer numbers 3 and 2 are kept low on purpose: the maximum stays 40, so the numbering
    // arrives at 41 and builds "A41", which order 6 already shows. Order 7 has no client, so
    // client 19 still starts at 1 and gets "K-1".
    Exec(Orders, order, {6, 3, QStringLiteral("A41")});
    Exec(Orders, order, {7, 2, QStringLiteral("K-1")});
    const struct Case {
        const char *name;
        QList<int> on;
        QString prefix;
        QVariant client;
        QString text;
    } cases[] = {
        {"by maximum", {13}, QStringLiteral("A"), {}, QStringLiteral("A41")},
        {"per client", {10015}, {}, 19, QStringLiteral("K-1")},
        {"template only", {13, 102201}, QStringLiteral("A41"), {}, QStringLiteral("A41")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const int id : {13, 10015, 102201})
            Set(C, id, false);
        for (const int id : c.on)
            Set(C, id, true);
        Set(C, 52, true);
        Set(C, 53, true);
        SetPrefix(c.prefix);
        dm->UpdateUserNP();
        NewOrder(0, c.client);
        dm->GetNewOfNo();
        // Makes sure the numbering did propose the taken text; otherwise the refusal below would
        // prove nothing.
        ASSERT_EQ(Text(), c.text);
        try {
            dm->offers->Post();
            ADD_FAILURE() << "stored";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Дублирование номеров заказов не допускается!\r\r") + c.text);
        }
        EXPECT_EQ(dm->offers->State(), DataSetState::Insert);
        // Still 1, the row inserted at the start, so the refused order was not stored.
        EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where notext = ?"), {c.text}).toInt(), 1);
    }
    dm->offers->Cancel();
}

// Another office stores the same maximum between the numbering and the
// post: the order takes the next free number and is stored with it.
TEST_F(DMNumberingTest, AMaximumAnotherOfficeStoredMeanwhileGivesTheNextNumber)
{
    Set(C, 13, true);
    Set(C, 52, true);
    Set(C, 53, true);
    SetPrefix(QStringLiteral("A"));
    dm->UpdateUserNP();
    NewOrder(0);
    // A fixed ID lets the stored row be found at the end.
    dm->offers->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    dm->GetNewOfNo();
    ASSERT_EQ(Text(), QStringLiteral("A41"));
    // Inserted after the number was given and before the post, which is the moment when two
    // offices can arrive at the same number.
    Exec(Orders, QStringLiteral("insert into offers (id, ztype, nonakl, notext) values (8, 0, 41, 'A41')"));
    dm->offers->Post();
    // The other order raised the maximum itself to 41, so counting again gives 42. In the test
    // before this one only the text was taken, and a new count would give 41 once more.
    EXPECT_EQ(Number(), 42);
    EXPECT_EQ(Text(), QStringLiteral("A42"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select notext from offers where id = 9")).toString(), QStringLiteral("A42"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(DMNumberingTest, ShownNumberFollowsTextNumbers)
{
    NewOrder(0);
    dm->offers->FieldByName(QStringLiteral("ID"))->SetAsInteger(77);
    dm->offers->FieldByName(QStringLiteral("NONAKL"))->SetAsInteger(12);
    dm->offers->Post();
    // With text numbers off, the number shown is the integer one.
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("No"))->AsString(), QStringLiteral("12"));
    Set(C, 52, true);
    dm->UpdateUserNP();
    dm->offers->Edit();
    dm->offers->FieldByName(QStringLiteral("NOTEXT"))->SetAsString(QString());
    dm->offers->Post();
    // With text numbers on, NOTEXT is what counts. It is empty here, so the order is shown by its
    // ID, 77, and not by the 12 still in NONAKL.
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("No"))->AsString(), QStringLiteral("ID_77"));
}
