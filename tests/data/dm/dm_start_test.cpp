/*
 * Covers the start of the data module: bringing the databases to the current layout, loading
 * settings and dictionaries, and preparing the data sets for display. Tests change the databases
 * with Exec or through the logged-in module, run Start, and read the outcome through committed
 * queries or the data sets of dm. The version generator in each database ties this together, since
 * it shows whether the upgrade ran to its end. One fixture begins with databases that have already
 * been through a first start, the other with the installed ones. Stop followed by Start checks
 * what is kept from one run to the next.
 */
#include "dm_test_support.h"
#include "common/test_support.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_text_form.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/utils/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QDateTime>

namespace {

// Names are in capitals because Firebird stores unquoted names that way and HasTable compares them
// exactly. The two lists are kept apart because each is looked up in its own database.
const QStringList CatalogueTables = {"OTHERGOODS", "COLORS", "OFFERTYPE", "CLIENTSFROM"};
const QStringList OrdersTables = {"POFFERS_RECSTAT",
                                  "PPARTS_RECSTAT",
                                  "MEASURES",
                                  "AUTOMOBILS",
                                  "MANAGERS",
                                  "MAKERS",
                                  "PCURRENCY",
                                  "OSTPROFILES",
                                  "OSTPROFILESHISTORY",
                                  "OSTPROFILESPROFILES",
                                  "OSTCONSTRUCTIONS",
                                  "OSTPANES",
                                  "STOCK1DIM",
                                  "TABLESC",
                                  "OFFERSREP",
                                  "OFFERSREPD",
                                  "HOLIDAYS",
                                  "BARSPARAMS",
                                  "ULIST1",
                                  "ULIST2",
                                  "ULIST3",
                                  "ULIST4",
                                  "ULIST5",
                                  "ULIST6",
                                  "ULIST7",
                                  "ULIST8",
                                  "ULIST9"};

// Takes a full path, unlike the helpers of the fixture, which take the file name. A gen_id step of
// 0 reads the generator without moving it.
int BaseVersion(const QString &file)
{
    return CommittedValue(file, QStringLiteral("select gen_id(base_version, 0) from rdb$database")).toInt();
}

class DMStartTest : public DMTest {
protected:
    // Looks in the system tables, so a missing table gives false and not a failed query.
    bool HasTable(const QString &file, const QString &table)
    {
        return Committed(file, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                         {table})
                   .toInt() == 1;
    }
    // The table name is joined into the text because SQL takes no parameter in that place. It must
    // be a plain name from the test itself.
    int Count(const QString &file, const QString &table)
    {
        return Committed(file, QStringLiteral("select count(*) from ") + table).toInt();
    }
};

// A first start whose orders database carries text dates from an older
// layout and whose catalogue has an empty COLORS table of its own.
class DMFirstStartTest : public DMStartTest {
protected:
    // Leaves the databases as installed, so that the test can put an older layout into them and
    // its own Start is the first one.
    void PrepareDatabases() override { folder.Installed(); }
};

} // namespace

TEST_F(DMStartTest, FirstStartMakesTheTablesAndSeedsAndWritesTheVersion)
{
    // There is no Start in this test: the databases come from the fixture with the first start
    // already done.
    for (const QString &table : CatalogueTables)
        EXPECT_TRUE(HasTable(Catalogue, table)) << table.toStdString();
    for (const QString &table : OrdersTables)
        EXPECT_TRUE(HasTable(Orders, table)) << table.toStdString();
    EXPECT_TRUE(HasTable(Personal, QStringLiteral("MODELS")));
    EXPECT_EQ(Count(Catalogue, QStringLiteral("COLORS")), 9);
    // 16711680 is 255 * 65536, so the colour value has its blue part in the high byte and the red
    // in the low one.
    EXPECT_EQ(Committed(Catalogue, QStringLiteral("select bc from colors where name = 'Синий'")).toInt(), 16711680);
    EXPECT_EQ(Count(Catalogue, QStringLiteral("OFFERTYPE")), 4);
    EXPECT_EQ(Count(Catalogue, QStringLiteral("CLIENTSFROM")), 4);
    EXPECT_EQ(Committed(Catalogue, QStringLiteral("select name from utypes where id = 1")).toString(),
              QStringLiteral("по умолчанию"));
    EXPECT_EQ(Count(Orders, QStringLiteral("HOLIDAYS")), 3);
    // Only three holidays are seeded but the generator stands at 1000, so IDs drawn from it later
    // lie above that.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select gen_id(holidays_id, 0) from rdb$database")).toInt(), 1000);
    EXPECT_EQ(Committed(Personal, QStringLiteral("select gen_id(offersno_id, 0) from rdb$database")).toInt(), 0);
    // The identifier domain admits NULL.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select coalesce(rdb$null_flag, 0) from rdb$fields "
                                               "where rdb$field_name = 'DID'"))
                  .toInt(),
              0);
    for (const QString &file : {Catalogue, Orders, Personal, QStringLiteral("BRCUTS.FDB")})
        EXPECT_EQ(BaseVersion(folder.Path(file)), 187) << file.toStdString();
}

TEST_F(DMStartTest, SecondStartSendsNoUpgradeStatement)
{
    // Every start: the settings rows keep no captions of their own, and of a
    // duplicated row (a catalogue without its key) the newest one stays.
    Exec(Catalogue, QStringLiteral("update userconfig set groupname = 'x', rem = 'y' where id = 13"));
    // The key has to go before a second row 13 can be inserted. Its constraint name is looked up
    // instead of assumed, and trimmed because system names come padded with blanks.
    const QString key = Committed(Catalogue, QStringLiteral("select rdb$constraint_name from rdb$relation_constraints "
                                                            "where rdb$relation_name = 'USERCONFIG' and "
                                                            "rdb$constraint_type = 'PRIMARY KEY'"))
                            .toString()
                            .trimmed();
    ASSERT_FALSE(key.isEmpty());
    Exec(Catalogue, QStringLiteral("alter table userconfig drop constraint ") + key);
    // Only this newer row is written with i1 = 1, so Flag(13) being true below shows that it was
    // the one kept.
    Exec(Catalogue, QStringLiteral("insert into userconfig (id, i1) values (13, 1)"));
    // Created after the changes above, just before Start, so that it lists what the start sends
    // and not the preparation.
    SchemaStatementCounter counter;
    Start();
    EXPECT_EQ(counter.Statements(), QStringList());
    EXPECT_EQ(Committed(Catalogue, QStringLiteral("select count(*) from userconfig where groupname <> '' or rem <> ''"))
                  .toInt(),
              0);
    EXPECT_EQ(Committed(Catalogue, QStringLiteral("select count(*) from userconfig where id = 13")).toInt(), 1);
    EXPECT_TRUE(dm->Values().Flag(13));
    EXPECT_TRUE(dm->offers->Active());
    EXPECT_TRUE(dm->offers->IsEmpty());
    EXPECT_TRUE(dm->Clients->IsEmpty());
    EXPECT_TRUE(dm->kompl->Active());
    EXPECT_EQ(dm->users->FieldByName(QStringLiteral("ID"))->AsInteger(), module->_UserId);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DMFirstStartTest, ExistingColoursStayAndTextDatesBecomeDates)
{
    // The module is logged in without Start, so that the older layout can be written through its
    // own connections before the upgrade sees it.
    module = LoggedInModule();
    // The table exists but is empty. The start must take it as it is and not add the nine seed
    // colours, hence the count of 0 further down.
    module->ZExecQueryG(QStringLiteral("CREATE TABLE COLORS (ID DID, PID DID, NAME DNAME, BC DID, FC DID)"));
    // The four orders stand for the kinds of old content: a date with the year first, a date with
    // the day first, a text that is no date, and null. The first two must become dates, the others
    // must end up without one.
    module->ZExecQueryO(QStringLiteral("insert into offers (id, ztype, zreadyd) values (1, 0, '2020-01-05')"));
    module->ZExecQueryO(QStringLiteral("insert into offers (id, ztype, zreadyd) values (2, 0, '05.02.2021')"));
    module->ZExecQueryO(QStringLiteral("insert into offers (id, ztype, zreadyd) values (3, 0, '+380 44 123 45 67')"));
    module->ZExecQueryO(QStringLiteral("insert into offers (id, ztype) values (4, 0)"));
    // An offcut history of an older layout: 105 entries of workshop 1, 3 of
    // workshop 2, their IDs negated as the program stores them.
    module->ZExecQueryO(QStringLiteral("CREATE TABLE OstProfilesHistory (ID DID NOT NULL, PID DID, NAME DNAME, "
                                       "ZDATE DDATE, ZREM DNAME)"));
    module->ZExecQueryO(QStringLiteral("ALTER TABLE OstProfilesHistory ADD manID DID"));
    module->ZExecQueryO(QStringLiteral("CREATE TABLE OstProfilesProfiles (ID DID, P_ID DID, PID DID)"));
    // IDs run from -1 to -108, so the newest entry has the lowest number. Entries -1 to -105
    // belong to workshop 1, the remaining three to workshop 2.
    for (int id = 1; id <= 108; ++id)
        FbExecute(module->IBTransactionO(), QStringLiteral("insert into OstProfilesHistory (id, manid) values (?, ?)"),
                  {-id, id <= 105 ? 1 : 2});
    // One profile hangs on the oldest entry of workshop 1, which is to be deleted, and one on its
    // newest, which is to stay.
    for (const int pid : {-1, -105})
        FbExecute(module->IBTransactionO(), QStringLiteral("insert into OstProfilesProfiles (id, pid) values (?, ?)"),
                  {pid, pid});
    // The rows were written in the module's own transaction. They have to be committed before the
    // start, so that its statements find them whichever transaction they run in.
    TBRSRV::CommitTransaction(module->IBTransactionO());
    SchemaStatementCounter counter;
    Start();
    // The recorded statements show how the column changes type: the dates are gathered in
    // ZREADYD_D, which then takes over the name ZREADYD.
    EXPECT_TRUE(counter.Statements().contains(QStringLiteral("schema 4 ALTER DOMAIN DID DROP NOT NULL")));
    EXPECT_TRUE(
        counter.Statements().contains(QStringLiteral("schema 4 ALTER TABLE OFFERS ALTER ZREADYD_D TO ZREADYD")));

    EXPECT_EQ(Count(Catalogue, QStringLiteral("COLORS")), 0);
    // Reads the column as a date and time. An order without a date gives an invalid value, which
    // is how orders 3 and 4 are checked.
    const auto ready = [this](int id) {
        return Committed(Orders, QStringLiteral("select zreadyd from offers where id = ?"), {id}).toDateTime();
    };
    EXPECT_EQ(ready(1).date(), QDate(2020, 1, 5));
    // 05.02.2021 is read with the day first, as 5 February and not 2 May.
    EXPECT_EQ(ready(2).date(), QDate(2021, 2, 5));
    EXPECT_FALSE(ready(3).isValid());
    EXPECT_FALSE(ready(4).isValid());
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = "
                                               "'OFFERS_ZREDYD'"))
                  .toInt(),
              1);
    // The newest hundred entries of each workshop stay, with their profiles.
    const auto history = [this](const char *condition) {
        return Committed(Orders,
                         QStringLiteral("select count(*) from OstProfilesHistory where ") + QLatin1String(condition))
            .toInt();
    };
    // 105 entries less the newest 100 leaves five to delete. With negated IDs these are -1 to -5,
    // so nothing at or above -5 may remain, while the three of workshop 2 are below the limit and
    // all stay.
    EXPECT_EQ(history("manid = 1"), 100);
    EXPECT_EQ(history("manid = 1 and id >= -5"), 0);
    EXPECT_EQ(history("manid = 2"), 3);
    // The profile of entry -1 went with its entry, so the list holds -105 alone.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select list(pid) from OstProfilesProfiles")).toString(),
              QStringLiteral("-105"));
    // Every statement ran, or the version would stay below.
    for (const QString &file : {Catalogue, Orders, Personal})
        EXPECT_EQ(BaseVersion(folder.Path(file)), 187) << file.toStdString();
}

TEST_F(DMStartTest, AFailingStepShowsTheMessageAndLeavesVersionZero)
{
    // A table the start relies on is removed, so that one of its steps fails in the database.
    Exec(Catalogue, QStringLiteral("drop table PROFSYS"));
    bool terminated = false;
    // Terminate is replaced by a flag, because the test has to go on after the program would have
    // ended.
    TDM::Hooks().Terminate = [&terminated] { terminated = true; };
    EXPECT_THROW(Start(), Exception);
    ASSERT_EQ(messages.size(), 1);
    // The odd run of line ends belongs to the text being compared. The database's own error
    // follows it, which is why the missing table's name must appear in the message.
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("База данных недоступна! Продолжение невозможно!\n\r\r\n")))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("PROFSYS"), Qt::CaseInsensitive));
    EXPECT_TRUE(terminated);
    // The module is released first, so the versions read are what the failed start left behind.
    // The fixture's databases stood at 187 before it, so the start itself takes them to 0 and
    // raises them again only at the end. The next start then repeats the upgrade.
    module.reset();
    EXPECT_EQ(BaseVersion(folder.Path(Catalogue)), 0);
    EXPECT_EQ(BaseVersion(folder.Path(Orders)), 0);
}

TEST_F(DMStartTest, RemembersChoicesAndShowsTheConfiguredCaptions)
{
    QList<int> gauge;
    TDM::Hooks().Gauge = [&gauge](int position) { gauge << position; };
    Start();
    // The positions are compared here, before the later starts, because the hook can go on adding
    // to the same list.
    EXPECT_EQ(gauge, (QList<int>{10, 30, 40, 50, 60, 70, 80}));
    EXPECT_FALSE(dm->offers->FieldByName(QStringLiteral("PayCode"))->Visible());
    // The choices live in a record that stays in Insert state and is never posted by the test.
    // Stop is what carries them to the registry.
    ASSERT_EQ(dm->IDTData->State(), DataSetState::Insert);
    dm->IDTData->FieldByName(QStringLiteral("ID2"))->SetAsInteger(42);
    Stop();
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox_1_0"),
                                     QStringLiteral("IDT2")),
              QStringLiteral("42"));

    Start();
    EXPECT_EQ(dm->IDTData->FieldByName(QStringLiteral("ID2"))->AsInteger(), 42);
    TXMLItem *root = dm->GlobalConfigDoc().Root();
    // The client number is part of the registry key, and it also decides here whether PayCode is
    // shown. Setting it to 136 moves the choices from the key ending in 0 to the one ending in
    // 136.
    root->NamedItem(QStringLiteral("ClientID"))->SetAsInteger(136);
    root->NamedItem(QStringLiteral("RezNames"))->NamedItem(QStringLiteral("RED2"))->SetText(QStringLiteral("Замер"));
    root->NamedItem(QStringLiteral("FFNames"))->NamedItem(QStringLiteral("F3"))->SetText(QStringLiteral("Этаж"));
    // The names and the client number have to be saved before Stop, as the next start reads the
    // configuration afresh.
    dm->SaveUserConfig(true, false, false);
    dm->IDTData->FieldByName(QStringLiteral("ID_shift_work"))->SetAsInteger(7);
    Stop();

    // The choices are kept under the client number in force.
    Start();
    EXPECT_TRUE(dm->offers->FieldByName(QStringLiteral("PayCode"))->Visible());
    EXPECT_EQ(dm->IDTData->FieldByName(QStringLiteral("ID_shift_work"))->AsInteger(), 7);
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox_1_136"),
                                     QStringLiteral("IDT_SHIFT_WORK")),
              QStringLiteral("7"));
    for (DataSet *dataSet : {dm->offers, dm->parts}) {
        EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ZRESD2"))->DisplayLabel(), QStringLiteral("Замер"));
        // RezNames has an entry for RED2 only, so ZRESD1 keeps its field name as caption.
        EXPECT_EQ(dataSet->FieldByName(QStringLiteral("ZRESD1"))->DisplayLabel(), QStringLiteral("ZRESD1"));
    }
    EXPECT_EQ(dm->offers->FieldByName(QStringLiteral("F3"))->DisplayLabel(), QStringLiteral("Этаж"));
}

// The second dictionary is shared through the catalogue: one inflating past
// the bounds of XML from outside is not read, and the texts stay untranslated.
TEST_F(DMStartTest, ASecondDictionaryPastTheXMLBoundsIsNotRead)
{
    const QByteArray head("<Dictionary><Word>Auftrag</Word>");
    const QByteArray tail("</Dictionary>");
    // Both blocks hold the same well-formed dictionary with one Word, so only the size tells them
    // apart. The second has MaxBytes blanks between head and tail, which puts it past the bound by
    // the length of those two, though it is small in its compressed form.
    const std::pair<QByteArray, bool> stored[] = {
        {CompressBytes(head + tail), true},
        {DeflatedRepeat(head, " ", XMLTextBounds{}.MaxBytes, tail), false},
    };
    for (const auto &[block, read] : stored) {
        // The dictionary is shared by the whole program. Without clearing it, the Word read in the
        // first pass would still be there in the second and hide that nothing was read.
        LangDictionary2().Clear();
        Exec(Catalogue, QStringLiteral("update or insert into userparams (id, zres) values (669, ?)"), {block});
        Start();
        // IndexOfName only searches, whereas NamedItem would create the item and make the check
        // true every time.
        EXPECT_EQ(LangDictionary2().Root()->IndexOfName(QStringLiteral("Word")) >= 0, read);
        Stop();
    }
    // Leaves no foreign texts behind for the tests that run after this one.
    LangDictionary2().Clear();
}

TEST_F(DMStartTest, BuiltInReportsAreNumberedByTheRecordsAdded)
{
    // The test program carries the templates of codes 7 and 90 only.
    Start();
    ASSERT_EQ(dm->IntReports->RecordCount(), 2);
    dm->IntReports->First();
    // IDs count the records added, not the codes tried: code 7 gets 1 and code 90 gets 2, with no
    // gap for the codes without a template.
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("NO"))->AsString(), QStringLiteral("7"));
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("NAME"))->AsString(),
              QStringLiteral("07. Заявка на стеклопакеты.fr3"));
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("REPORT"))->AsBytes(), QByteArray("<report 7/>\n"));
    dm->IntReports->Next();
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(dm->IntReports->FieldByName(QStringLiteral("NO"))->AsString(), QStringLiteral("90"));
}

TEST_F(DMStartTest, OrdersAndBatchesShowNumbersGroupedByThousands)
{
    Start();
    for (DataSet *dataSet : {dm->offers, dm->parts}) {
        int floats = 0;
        for (const auto &field : dataSet->Fields()) {
            // Stays empty for fields that are neither floats nor integers, so those must have no
            // format at all.
            QString expected;
            if (field->DataType() == FieldType::Float) {
                expected = QStringLiteral("###,###,###,##0.00");
                ++floats;
            } else if (field->DataType() == FieldType::Integer || field->DataType() == FieldType::SmallInt) {
                expected = QStringLiteral("###,###,###,##0");
            }
            EXPECT_EQ(field->DisplayFormat(), expected) << dataSet->Name().toStdString() << "."
                                                        << field->FieldName().toStdString();
        }
        // Guards against a data set without float fields, for which the loop would pass without
        // having checked the two decimals.
        EXPECT_GT(floats, 0) << dataSet->Name().toStdString();
    }
}
