/*
 * Builds a small catalogue of the old layout in a database file, runs ConvertBase003 on it and
 * reads the committed results back with SQL. SetUp writes the rows and closes its connection
 * before a test starts. The conversion also depends on the process-wide CatalogueConversionHooks,
 * which the tests leave empty, fill with stubs that note their order, or fill with the real
 * conversions. The checks compare single values as text, each tied to a row that was inserted for
 * it.
 */
#include "shell/maintenance/convert_base003.h"
#include "shell/maintenance/catalogue_conversions.h"

#include "data_test_support.h"
#include "maintenance_test_support.h"

#include "data/settings/config_blob.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <gtest/gtest.h>

namespace {

class ConvertBase003Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        Folder.SessionStarted();
        Base = Folder.Path(QStringLiteral("BRGLOBAL.FDB"));
        // The old catalogue: parameters in their own tables.
        FbConnection connection;
        connection.SetDatabaseName(Base);
        FbTransaction transaction(connection);
        for (const char *sql : {
                 "alter table params add p_id integer, add name varchar(80)",
                 "create table prmvalues (id integer, l_pid integer, p_pid integer, zvalue varchar(80))",
             })
            FbExecute(transaction, QString::fromUtf8(sql));
        // Firebird lets new tables and columns be used only after the statements that made them
        // are committed. The retaining commit does that and keeps the same transaction open for
        // the inserts.
        transaction.CommitRetaining();
        // Rows come in contrasting sets: parameters with and without a value or an owner, names
        // that go and one that stays, and pane types with zero, null and filled widths.
        for (const char *sql : {
                 "insert into goods (id, mat_name, mat_expr) values (1, 'Рама', '[L]+6')",
                 "insert into goods (id, mat_name) values (2, 'Окно стеклопакет 4-16-4')",
                 "insert into goods (id, mat_name) values (3, 'непр. стеклопакет')",
                 "insert into goods (id, mat_name) values (4, 'стеклопакет')",
                 "insert into params (id, p_id, name, expr) values (10, 1, 'A', '5')",
                 "insert into params (id, p_id, name, expr) values (11, 1, 'B', '')",
                 "insert into params (id, p_id, name, expr) values (20, null, 'C', '')",
                 "insert into links (id) values (100)",
                 "insert into prmvalues (id, l_pid, p_pid, zvalue) values (1, 100, 10, '7')",
                 "insert into prmvalues (id, l_pid, p_pid, zvalue) values (2, 100, 20, '')",
                 "insert into prmvalues (id, l_pid, p_pid, zvalue) values (3, 100, 11, 'x')",
                 "insert into articuls (id, parenttip, parent2) values (205, 2, '1,5')",
                 "insert into articuls (id, parenttip, parent2) values (300, 3, '')",
                 "insert into panetypes (id, pid, w) values (1, 'a', 0)",
                 "insert into panetypes (id, pid, w) values (2, 'a', null)",
                 "insert into panetypes (id, pid, w) values (3, 'b', 0)",
                 "insert into panetypes (id, pid, w) values (4, 'b', 5)",
                 "insert into pricl (id, opisanie) values (1, 'описание')",
                 "insert into rassh (id, w) values (1, 12)",
                 "insert into lamtypes (id, code) values (7, 0)",
             })
            FbExecute(transaction, QString::fromUtf8(sql));
        transaction.Commit();
        // Closed so that the conversion does not meet a connection still open from the set-up.
        connection.Close();
    }
    // The hooks outlive a test, so they are emptied here. Otherwise the refusal test could find
    // them filled by an earlier one.
    void TearDown() override { CatalogueConversionHooks() = CatalogueConversions{}; }

    // Reads from the catalogue unless another file is named. Results are compared as text, and a
    // null comes back as an empty string.
    QString Value(const QString &Sql, const QString &File = {})
    {
        return CommittedValue(File.isEmpty() ? Base : File, Sql).toString();
    }

    DataTestFolder Folder;
    QString Base;
};

} // namespace

TEST_F(ConvertBase003Test, RefusesUntilTheCatalogueConversionsExist)
{
    EXPECT_EQ(ConvertBase003(Base), 1);
    // Parameters 10, 11 and 20 are all still there, so the refusal came before they were
    // converted.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from params where id > 0")), QStringLiteral("3"));
}

TEST_F(ConvertBase003Test, ConvertsTheOldCatalogueAndRunsTheConversionsInOrder)
{
    QStringList ran;
    // The stubs change no data, so the field values checked below are the work of ConvertBase003
    // itself.
    CatalogueConversions &hooks = CatalogueConversionHooks();
    hooks.ConvertCatalogue30To31 = [&ran] { ran << QStringLiteral("3.1"); };
    hooks.ExcludeDuplicateObjects = [&ran] { ran << QStringLiteral("duplicates"); };
    hooks.CreateSubstitutionRules = [&ran] { ran << QStringLiteral("rules"); };
    hooks.LinkRecordsToObjects = [&ran] { ran << QStringLiteral("links"); };
    hooks.RewriteMainProfiles = [&ran] { ran << QStringLiteral("profiles"); };

    ASSERT_EQ(ConvertBase003(Base), 0);

    // The extra brackets keep the commas of the braced list from splitting the macro's arguments.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("3.1"), QStringLiteral("duplicates"), QStringLiteral("rules"),
                                QStringLiteral("links"), QStringLiteral("profiles")}));
    // Parameter A has the expression 5 and becomes "A=5"; B has none and is written as a bare
    // name.
    EXPECT_EQ(Value(QStringLiteral("select params from goods where id = 1")), QStringLiteral("A=5,B"));
    EXPECT_EQ(Value(QStringLiteral("select mat_expr from goods where id = 1")), QStringLiteral("[L]"));
    // Values 1 and 3 give "A=7" and "B=x". Value 2, empty and for the ownerless parameter C, adds
    // nothing.
    EXPECT_EQ(Value(QStringLiteral("select params from links where id = 100")), QStringLiteral("A=7,B=x"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from params where id > 0")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from prmvalues")), QStringLiteral("0"));
    // Goods 2 and 3, with longer names around the same word, are deleted, while 4, which is that
    // word alone, stays.
    EXPECT_EQ(Value(QStringLiteral("select list(id) from (select id from goods where id between 1 and 4 order by id)")),
              QStringLiteral("1,4"));
    EXPECT_EQ(Value(QStringLiteral("select parenttip from articuls where id = 205")), QStringLiteral("202"));
    EXPECT_EQ(Value(QStringLiteral("select parent2 from articuls where id = 205")), QStringLiteral("--2,6"));
    EXPECT_EQ(Value(QStringLiteral("select orderid from articuls where id = 205")), QStringLiteral("1"));
    // Zero and null widths are numbered within each pid: rows 1 and 2 of "a" get 1 and 2, and row
    // 3 of "b" starts again at 1. Row 4 already had 5 and keeps it.
    EXPECT_EQ(Value(QStringLiteral("select list(w) from (select w from panetypes where id between 1 and 4 order by id)")),
              QStringLiteral("1,2,1,5"));
    EXPECT_EQ(Value(QStringLiteral("select zdsc from pricl where id = 1")), QStringLiteral("описание"));
    // Compared as a number, so that the way the width was turned into text does not matter.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("select zdsc from rassh where id = 1")).toDouble(), 12.0);
    EXPECT_EQ(Value(QStringLiteral("select code from lamtypes where id = 7")), QStringLiteral("7"));

    // The identifier is kept in params under a negative id, which is why the row counts above ask
    // for id > 0. The same value has to be in the global settings block.
    const QString guid = Value(QStringLiteral("select expr from params where id = -4"));
    EXPECT_TRUE(guid.startsWith(QLatin1Char('{'))) << guid.toStdString();
    TECXMLParser global;
    ASSERT_EQ(LoadConfigBlock(global, CommittedValue(Base, QStringLiteral("select b1 from userconfig where id = 0")).toByteArray(),
                              ConfigStartKey, ConfigMultKey, ConfigKey),
              ConfigBlobResult::Loaded);
    EXPECT_EQ(global.Root()->NamedItem(QStringLiteral("UpdateGuid"))->Text(), guid);
    // These are the first four bytes of a PNG file written as hex text.
    EXPECT_TRUE(global.Root()->NamedItem(QStringLiteral("LOGOPNG"))->Text().startsWith(QStringLiteral("89504E47")));
    EXPECT_FALSE(global.Root()->NamedItem(QStringLiteral("UserRekv"))->Text().isEmpty());
    const QString personal = Folder.Path(QStringLiteral("BR_1.FDB"));
    EXPECT_EQ(Value(QStringLiteral("select i1 from userconfigu where id = 1"), personal), QStringLiteral("0"));
}

TEST_F(ConvertBase003Test, TheCatalogueEditorsConversionsRunTheirWholeSequence)
{
    {
        // The block ends the second connection before the conversion starts, as SetUp does with
        // its own.
        FbConnection connection;
        connection.SetDatabaseName(Base);
        FbTransaction transaction(connection);
        // Good 6 differs from 5 by a trailing Latin "s", and 7 from good 1 only by case. Goods 8
        // and 9 match the articul R60 and the kompl "Отлив" by name, so the references have
        // something to find.
        for (const char *sql : {
                 "insert into goods (id, mat_name) values (5, 'штапик')",
                 "insert into goods (id, mat_name) values (6, 'штапикs')",
                 "insert into goods (id, mat_name) values (7, 'РАМА')",
                 "insert into links (id, g_pid, g_id, ztype) values (101, 6, 1, 0)",
                 "insert into goods (id, mat_name) values (8, 'R60')",
                 "insert into goods (id, mat_name) values (9, 'Отлив_Объект')",
                 "insert into articuls (id, articul, parenttip, wr, par5) values (400, 'R60', 0, 0, 60)",
                 "insert into kompl (id, name, tip) values (1, 'Отлив', 2)",
             })
            FbExecute(transaction, QString::fromUtf8(sql));
        transaction.Commit();
        connection.Close();
    }
    // Has to come before the conversion, which returns 1 while the hooks are empty.
    FillCatalogueConversionHooks();

    ASSERT_EQ(ConvertBase003(Base), 0);

    EXPECT_EQ(Value(QStringLiteral("select count(*) from goods where id = 6")), QStringLiteral("0"));
    // Link 101 pointed at good 6, which is gone. It now points at 5, and the difference between
    // the two goods has become a condition on the link.
    EXPECT_EQ(Value(QStringLiteral("select g_pid || ':' || confexpr from links where id = 101")),
              QStringLiteral("5:[ПРОФИЛЬАРКА]=0"));
    // Started as "[L]+6". The test with stubs ends at "[L]", so the change of name to "[Длина]"
    // comes from the real conversions.
    EXPECT_EQ(Value(QStringLiteral("select mat_expr from goods where id = 1")), QStringLiteral("[Длина]"));
    // A duplicate is renamed with its own id and kept, not deleted.
    EXPECT_EQ(Value(QStringLiteral("select mat_name from goods where id = 7")), QStringLiteral("Дубль_7_РАМА"));
    // The references and the main profiles went through their editors.
    EXPECT_EQ(Value(QStringLiteral("select or_id from kompl where id = 1")), QStringLiteral("9"));
    // One string checks three fields: the link to good 8, the width, which was 0, and the
    // construction type. The cast keeps decimals out of the text.
    EXPECT_EQ(Value(QStringLiteral("select or1_id || ':' || cast(wr as integer) || ':' || constrtypes_id "
                                   "from articuls where id = 400")),
              QStringLiteral("8:80:a"));
}
