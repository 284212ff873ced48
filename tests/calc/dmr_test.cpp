// The calculation data module on the fixture's embedded databases: the
// catalogue cache and its order, the lazy loading of an object with its
// parameters and links, the sizes of its text fields, the upgrades of the
// links table, and the typed refusal when the catalogue cannot be read.

#include "fixture_databases.h"

#include "calc/datamodule/dmr.h"
#include "data/base_metadata.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"

#include <QFile>

#include <iterator>
#include <tuple>

#include <gtest/gtest.h>

namespace {

const QString CatalogueFile = QStringLiteral("BRGLOBAL.FDB");
const QString PricesFile = QStringLiteral("BRPRICES.FDB");

// Tests first put their rows into the database files through Catalogue, Prices, AddGoods and
// AddLink, then call Create. The cache is already filled when Create returns, so rows written
// later would miss it.
class DMrTest : public ::testing::Test {
protected:
    // Runs statements on the test's copy of the catalogue before the module
    // opens it.
    void Catalogue(const QString &Sql, const QVariantList &Params = {})
    {
        Databases.Execute(CatalogueFile, Sql, Params);
    }
    void Prices(const QString &Sql, const QVariantList &Params = {})
    {
        Databases.Execute(PricesFile, Sql, Params);
    }
    void AddGoods(int ID, const QString &Name, const QVariant &Params = {})
    {
        Catalogue(QStringLiteral("insert into goods (ID, MAT_NAME, PARAMS, MAT_TYPE) values (?, ?, ?, 1)"),
                  {ID, Name, Params});
    }
    // Owner goes to G_PID and Child to G_ID. The condition and the remark contain lower-case
    // letters, so a test can see that loading turns them to upper case.
    void AddLink(int ID, int Owner, int Child, const QVariant &Params)
    {
        Catalogue(QStringLiteral("insert into links (ID, G_PID, G_ID, PARAMS, CONFEXPR, ZREM, ZTYPE) "
                                 "values (?, ?, ?, ?, 'a<>b', 'Rem', 1)"),
                  {ID, Owner, Child, Params});
    }
    // The server module is made on the first call and kept, while TDMr is built anew each time.
    // TDMr is given *Module, so a full restart has to reset Dmr before Module and then call Create
    // again.
    TDMr &Create()
    {
        if (!Module)
            Module = Databases.Module();
        Dmr = std::make_unique<TDMr>(*Module);
        return *Dmr;
    }
    // Only ECalcBaseUnavailable is turned into text; another exception escapes and fails the test,
    // which is how the type of the error is checked.
    QString Refusal()
    {
        try {
            Create();
        } catch (const ECalcBaseUnavailable &e) {
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    }

    static QStringList ChildNames(TXMLItem *Parent)
    {
        QStringList names;
        for (int i = 0; i < Parent->SubItemCount(); ++i)
            names << Parent->SubItems(i)->Name();
        return names;
    }

    // The order of these three matters: members are destroyed from last to first, so Dmr goes
    // before the Module it was given, and both go before Databases.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> Module;
    std::unique_ptr<TDMr> Dmr;
};

// Walks down one name per step: "Params/Q" goes to Params and then to its Q. The path is read as
// Latin-1, so Cyrillic names cannot be passed this way.
TXMLItem *Child(TXMLItem *Item, const char *Path)
{
    for (const QString &step : QString::fromLatin1(Path).split(QLatin1Char('/')))
        Item = Item->NamedItem(step);
    return Item;
}

} // namespace

TEST_F(DMrTest, TheCacheFindsEqualNamesAtTheHigherIDAndSortsIDsAsText)
{
    // The two names differ in case alone and the lookup ignores case, so both match "Рама X"; of
    // such equals the one with the higher ID is expected, 21 rather than 20.
    AddGoods(20, QStringLiteral("рама X"));
    AddGoods(21, QStringLiteral("РАМА x"));
    TDMr &dmr = Create();
    // Node "1" holds the objects in name order and node "2" in ID order; in both, an object's node
    // is named by its ID. The count of 15 is the fixture's 13 objects plus the two added here.
    TXMLItem *byName = dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    TXMLItem *byID = dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("2"));
    ASSERT_EQ(byName->SubItemCount(), 15);

    TXMLItem *found = dmr.GetCalcItemByName(QStringLiteral("Рама X"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->NamedItem(QStringLiteral("ID"))->AsInteger(), 21);
    EXPECT_LT(byName->IndexOfName(QStringLiteral("21")), byName->IndexOfName(QStringLiteral("20")));
    // RecNo is the row's place in t_parts, read in ID order.
    EXPECT_EQ(byName->NamedItem(QStringLiteral("20"))->NamedItem(QStringLiteral("RecNo"))->AsInteger(), 14);
    EXPECT_EQ(dmr.GetCalcItemByName(QStringLiteral("нет такого")), nullptr);

    // Compared as text, 10 to 13 come before 2, and 20 and 21 come before 3.
    EXPECT_EQ(ChildNames(byID), (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("11"),
                                             QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("2"),
                                             QStringLiteral("20"),
                                             QStringLiteral("21"), QStringLiteral("3"), QStringLiteral("4"),
                                             QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                             QStringLiteral("8"), QStringLiteral("9")}));
    EXPECT_EQ(byID->NamedItem(QStringLiteral("9"))->NamedItem(QStringLiteral("Index"))->AsInteger(), -1);
    // Slot 0 of the walk's table names the roots' container.
    EXPECT_EQ(dmr.ObjectTable(0).Name, QStringLiteral("-"));
    EXPECT_THROW(dmr.ObjectTable(2001), ERangeError);
}

TEST_F(DMrTest, TheMountingObjectAndTheDefaultDeviceAreFoundAtStart)
{
    // A device needs a name and a priority above 0 to be chosen, which rules out 26, with no name,
    // and 27, with priority 0. Of 5, 3 and 3 the lowest wins, and the tie between 24 and 25 goes
    // to Линия1, first by ID as well as by name.
    const std::tuple<int, const char *, int> devices[] = {
        {23, "Линия2", 5}, {24, "Линия1", 3}, {25, "Линия3", 3}, {26, "", 1}, {27, "Линия0", 0}};
    for (const auto &[id, device, priority] : devices)
        Catalogue(QStringLiteral("insert into goods (ID, MAT_NAME, DEVNAME, DEVPRIORITY) values (?, ?, ?, ?)"),
                  {id, QStringLiteral("D%1").arg(id), QString::fromUtf8(device), priority});
    Catalogue(QStringLiteral("insert into goods (ID, MAT_NAME, MATGROUP1) values (30, 'Монтаж окна', 'МОНТАЖ')"));
    TDMr &dmr = Create();
    EXPECT_EQ(dmr.MountingGoodsID, 30);
    EXPECT_EQ(dmr.DefaultDevName, QStringLiteral("Линия1"));
    EXPECT_EQ(dmr.DefaultDevPriority, 3);
}

// A bare number in a link's parameters is its quantity and is stored twice, as Q and as КВО. If
// the owner declares КВО, the quantity turns into a product: 2,5 becomes [Q]*2.5 and [КВО]*2.5,
// and КВО=3 becomes (3)*[КВО]. An expression that already mentions [КВО] gets no second factor,
// and without КВО at the owner the 3 stays as it is.
TEST_F(DMrTest, ALinksQuantityAndItsKVOAreRewrittenByTheOwnersKVO)
{
    // Names and Values are split at spaces and compared with the lines of ParamsText1 and
    // ParamsText2, so entry i of one belongs to entry i of the other. A "-" in Values stands for
    // an empty value, so a negative number cannot be written here.
    struct Case {
        const char *OwnerParams;
        QVariant LinkParams;
        const char *Names;
        const char *Values;
    };
    // The child object brings L=100 before the link's own parameters.
    const Case cases[] = {
        {"", QStringLiteral("2,5"), "L Q КВО", "100 2.5 2.5"}, // a decimal comma: a number, written with a point
        {"КВО=1", QStringLiteral("2,5"), "L Q КВО", "100 [Q]*2.5 [КВО]*2.5"},
        {"КВО", QStringLiteral("КВО=3"), "L КВО", "100 (3)*[КВО]"},
        {"кво=2", QStringLiteral("КВО=[кво]*2"), "L КВО", "100 [КВО]*2"}, // mentions [КВО]: as written
        {"", QStringLiteral("КВО=3"), "L КВО", "100 3"},
        // A list is appended as it is; the link's L wins, the comma splits "1,5".
        {"", QStringLiteral("L=200,A=1,5"), "L L A 5", "200 200 1 -"},
        {"", QVariant(), "L", "100"},
    };
    AddGoods(40, QStringLiteral("Деталь"), QStringLiteral("L=100"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // Each case has its own owner, 50 + i, and link, 100 + i, so one started module can hold
        // them all. They share child 40, whose L heads each list.
        AddGoods(50 + i, QStringLiteral("Узел%1").arg(i), QString::fromUtf8(cases[i].OwnerParams));
        AddLink(100 + i, 50 + i, 40, cases[i].LinkParams);
    }
    TDMr &dmr = Create();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        TXMLItem *owner = dmr.GetCalcItemByName(QStringLiteral("Узел%1").arg(i));
        ASSERT_NE(owner, nullptr);
        TXMLItem *links = owner->NamedItem(QStringLiteral("Links"));
        ASSERT_EQ(links->SubItemCount(), 1) << i;
        TXMLItem *link = links->SubItems(0);
        const QString values = QString::fromUtf8(cases[i].Values).replace(QLatin1Char('-'), QString());
        // In the list case the link's L=200 also overwrites the child's L, so both entries read
        // 200, and "A=1,5" ends as A with 1 and a parameter named 5 without a value.
        EXPECT_EQ(link->NamedItem(QStringLiteral("ParamsText1"))->Text().split(QStringLiteral("\r\n")),
                  QString::fromUtf8(cases[i].Names).split(QLatin1Char(' ')))
            << i;
        EXPECT_EQ(link->NamedItem(QStringLiteral("ParamsText2"))->Text().split(QStringLiteral("\r\n")),
                  values.split(QLatin1Char(' ')))
            << i;
    }
}

TEST_F(DMrTest, ALoadedObjectHoldsItsRowParametersAndLinksAndAPreparedRow)
{
    AddGoods(40, QStringLiteral("Деталь"));
    AddGoods(41, QStringLiteral("Узел"), QStringLiteral("ШИРИНА=600,a=1,Т,A=2"));
    Catalogue(QStringLiteral("update goods set EDIZM = 'шт', GOODP_O5 = 7, GOODP_IN = 0, NPOS = 1 where ID = 41"));
    AddLink(10, 41, 40, QVariant());
    // Added after link 10 although its ID is lower, so the test can tell ID order from the order
    // of insertion.
    AddLink(9, 41, 40, QStringLiteral("3"));
    AddLink(11, 41, 999, QStringLiteral("1")); // no such object: left out
    TDMr &dmr = Create();

    TXMLItem *owner = dmr.GetCalcItemByName(QStringLiteral("узел"));
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->NamedItem(QStringLiteral("Loaded"))->AsBoolean());
    EXPECT_EQ(owner->NamedItem(QStringLiteral("EDIZM"))->Text(), QStringLiteral("шт"));
    // Parameters upper-cased; the first of a name carries its last value.
    TXMLItem *params = owner->NamedItem(QStringLiteral("Params"));
    EXPECT_EQ(ChildNames(params), (QStringList{QStringLiteral("ШИРИНА"), QStringLiteral("A"), QStringLiteral("Т"),
                                               QStringLiteral("A")}));
    EXPECT_EQ(params->SubItems(1)->Text(), QStringLiteral("2"));
    EXPECT_EQ(params->SubItems(3)->Text(), QStringLiteral("2"));
    // ParamsText has one line per parameter, in the same order as Params, but with RES in place of
    // ШИРИНА and Т.
    EXPECT_EQ(owner->NamedItem(QStringLiteral("ParamsText"))->Text(), QStringLiteral("RES\r\nA\r\nRES\r\nA"));
    TXMLItem *defaults = owner->NamedItem(QStringLiteral("DefParams"));
    EXPECT_EQ(ChildNames(defaults), QStringList{QStringLiteral("ШИРИНА")});
    EXPECT_EQ(defaults->SubItems(0)->Text(), QStringLiteral("600"));

    // Links in ID order, as numbers.
    TXMLItem *links = owner->NamedItem(QStringLiteral("Links"));
    ASSERT_EQ(links->SubItemCount(), 2);
    // Compared as text, as in node "2" of the cache, 10 would come before 9.
    TXMLItem *first = links->SubItems(0);
    EXPECT_EQ(first->NamedItem(QStringLiteral("ID"))->AsInteger(), 9);
    EXPECT_EQ(links->SubItems(1)->NamedItem(QStringLiteral("ID"))->AsInteger(), 10);
    EXPECT_EQ(first->NamedItem(QStringLiteral("GID"))->AsInteger(), 40);
    EXPECT_EQ(first->NamedItem(QStringLiteral("CONFEXPR"))->Text(), QStringLiteral("A<>B"));
    EXPECT_EQ(first->NamedItem(QStringLiteral("ZREM"))->Text(), QStringLiteral("REM"));
    EXPECT_EQ(first->NamedItem(QStringLiteral("ZType"))->AsInteger(), 1);
    TXMLItem *byName = dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    // Index is the child's position in node "1" and not its ID, so adding or renaming an object
    // before it shifts the number.
    EXPECT_EQ(first->NamedItem(QStringLiteral("Index"))->AsInteger(), byName->IndexOfName(QStringLiteral("40")));
    EXPECT_EQ(Child(first, "Params/Q")->Text(), QStringLiteral("3"));

    // Its prepared row; a stored purchase price of 0 stays 0.
    EXPECT_EQ(owner->NamedItem(QStringLiteral("Loaded_cache_index"))->AsInteger(), 0);
    ASSERT_EQ(dmr.TemplateRows.Last, 0);
    const matlist &row = dmr.TemplateRows.Rows[0];
    EXPECT_EQ(row.id, 41);
    EXPECT_EQ(row.prof, QStringLiteral("Узел"));
    EXPECT_EQ(row.edizm, QStringLiteral("шт"));
    EXPECT_EQ(row.prize, 7);
    EXPECT_EQ(row.inprize, 0);
    EXPECT_EQ(row.mat_type, 1);
    EXPECT_TRUE(row.npos);

    // The next object takes the next row; an object without a price has -1.
    TXMLItem *part = dmr.GetCalcItemByName(QStringLiteral("Деталь"));
    EXPECT_EQ(part->NamedItem(QStringLiteral("Loaded_cache_index"))->AsInteger(), 1);
    EXPECT_EQ(dmr.TemplateRows.Rows[1].inprize, -1);
    // Rows holds 100 entries although two are in use, so a loop over the loaded objects must stop
    // at Last and not at size().
    EXPECT_EQ(dmr.TemplateRows.Rows.size(), 100u);
    // Loaded once: a second lookup prepares no further row.
    dmr.GetCalcItemByName(QStringLiteral("Деталь"));
    EXPECT_EQ(dmr.TemplateRows.Last, 1);
}

TEST_F(DMrTest, LoadingNeedsNoSlotOfTheWalksObjectTable)
{
    TDMr &dmr = Create();
    // The slots get a name and a parameter, so that a write by the loader to the last one can be
    // seen below.
    for (int slot = 1; slot <= TDMr::MaxObjectSlot; ++slot) {
        dmr.ObjectTable(slot).Name = QStringLiteral("O%1").arg(slot);
        dmr.ObjectTable(slot).ParamNames = QStringList{QStringLiteral("A")};
    }
    // As after a walk that filled the table: no slot is left above ObjCount.
    dmr.Objects.ObjCount = TDMr::MaxObjectSlot;
    TXMLItem *sash = dmr.GetCalcItemByName(QStringLiteral("СтворкаВСборе"));
    ASSERT_TRUE(sash->NamedItem(QStringLiteral("Loaded"))->AsBoolean());
    // The first КВО is declared by the hinge set itself. The link's bare 2 then adds Q and КВО,
    // and the declared КВО takes that value too, which gives 2 three times.
    TXMLItem *hingeSets = sash->NamedItem(QStringLiteral("Links"))->SubItems(1);
    EXPECT_EQ(hingeSets->NamedItem(QStringLiteral("ParamsText1"))->Text(), QStringLiteral("КВО\r\nQ\r\nКВО"));
    EXPECT_EQ(hingeSets->NamedItem(QStringLiteral("ParamsText2"))->Text(), QStringLiteral("2\r\n2\r\n2"));
    // A loader that borrowed the slot at ObjCount would change slot 2000, and one that took the
    // next slot would raise ERangeError, since 2001 is out of range.
    EXPECT_EQ(dmr.ObjectTable(TDMr::MaxObjectSlot).ParamNames, QStringList{QStringLiteral("A")});
    EXPECT_EQ(dmr.ObjectTable(TDMr::MaxObjectSlot).Name, QStringLiteral("O2000"));
}

// The fixture's rows go through its loader into the started databases and
// come back through the module as written: the hinge set's Params declares
// КВО, so its link counts hinges per set, and the set comes in two.
TEST_F(DMrTest, ACyrillicParamsOfTheCatalogueComesBackAsStored)
{
    TDMr &dmr = Create();
    ASSERT_TRUE(dmr.t_parts->Locate(QStringLiteral("ID"), 13));
    EXPECT_EQ(dmr.t_parts->FieldByName(QStringLiteral("Params"))->AsString(), QStringLiteral("КВО"));
    TXMLItem *set = dmr.GetCalcItemByName(QStringLiteral("НаборПетель"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ChildNames(set->NamedItem(QStringLiteral("Params"))), QStringList{QStringLiteral("КВО")});
    TXMLItem *hinge = set->NamedItem(QStringLiteral("Links"))->SubItems(0);
    EXPECT_EQ(hinge->NamedItem(QStringLiteral("ParamsText1"))->Text(), QStringLiteral("Q\r\nКВО"));
    EXPECT_EQ(hinge->NamedItem(QStringLiteral("ParamsText2"))->Text(), QStringLiteral("[Q]*1\r\n[КВО]*1"));
    TXMLItem *sash = dmr.GetCalcItemByName(QStringLiteral("СтворкаВСборе"));
    TXMLItem *sets = sash->NamedItem(QStringLiteral("Links"))->SubItems(1);
    EXPECT_EQ(sets->NamedItem(QStringLiteral("GID"))->AsInteger(), 13);
}

TEST_F(DMrTest, AGoodsRowThatVanishedLeavesItsObjectUnloaded)
{
    TDMr &dmr = Create();
    // The row is deleted after Create has filled the cache. The name is therefore still found, but
    // the load finds no row behind it, so the item comes back with Loaded false rather than as
    // null.
    ASSERT_TRUE(dmr.t_parts->Locate(QStringLiteral("ID"), 11));
    dmr.t_parts->Delete();
    TXMLItem *handle = dmr.GetCalcItemByName(QStringLiteral("Ручка"));
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->NamedItem(QStringLiteral("Loaded"))->AsBoolean());
    EXPECT_LT(handle->IndexOfName(QStringLiteral("EDIZM")), 0);
    EXPECT_EQ(dmr.TemplateRows.Last, -1);
}

TEST_F(DMrTest, TextFieldsTakeTheLengthOfTheLongestStoredValue)
{
    TDMr &dmr = Create();
    // "СтворкаВСборе" is the longest name: 13 letters of two bytes each.
    EXPECT_EQ(dmr.t_parts->FieldByName(QStringLiteral("Mat_name"))->Size(),
              QStringLiteral("СтворкаВСборе").toUtf8().size() + 1);
    // Size is counted in UTF-8 bytes plus one. This condition has 13 Cyrillic letters of two bytes
    // and six ASCII characters, so 26 + 6 + 1 = 33; the name above gives 26 + 1 = 27.
    EXPECT_EQ(dmr.Links->FieldByName(QStringLiteral("ConfExpr"))->Size(),
              QStringLiteral("[КОДОТКРЫВАНИЯ]<>16").toUtf8().size() + 1);
    EXPECT_EQ(dmr.t_parts->RecordCount(), 13);
}

TEST_F(DMrTest, AnEmptyCatalogueSizesEveryTextTo1)
{
    Catalogue(QStringLiteral("delete from links"));
    Catalogue(QStringLiteral("delete from goods"));
    TDMr &dmr = Create();
    // With no stored value the longest length is 0, and the extra byte alone makes the size 1.
    for (const char *field : {"Mat_name", "articul", "Params", "DevName", "OfferRem"})
        EXPECT_EQ(dmr.t_parts->FieldByName(QLatin1String(field))->Size(), 1) << field;
    EXPECT_EQ(dmr.Links->FieldByName(QStringLiteral("Params"))->Size(), 1);
    EXPECT_EQ(dmr.CatalogueCache.Root()->NamedItem(QStringLiteral("1"))->SubItemCount(), 0);
    EXPECT_EQ(dmr.MountingGoodsID, 0);
    EXPECT_TRUE(dmr.DefaultDevName.isEmpty());
}

TEST_F(DMrTest, TheLinksTableIsUpgradedOnceAndASecondStartRunsNoUpgrade)
{
    // Version 100 makes the database look old, so the start runs the upgrade steps. It has to be
    // set before Create opens the file.
    Catalogue(QStringLiteral("set generator base_version to 100"));
    // Two rows of one ID: one stays, so that the key can be made.
    Catalogue(QStringLiteral("insert into links (ID, G_PID, G_ID) values (2, 10, 11)"));
    {
        SchemaStatementCounter counter;
        Create();
        QStringList links = counter.Statements().filter(QStringLiteral("LINKS"), Qt::CaseInsensitive);
        // One NOT NULL, one primary key and two indexes make the four. The NOT NULL and the
        // removal of the double row have to come before the key, since Firebird makes no primary
        // key over a nullable column or repeated values.
        EXPECT_EQ(links.size(), 4) << links.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(links.filter(QStringLiteral("PK_LINKS")).size(), 1);
        EXPECT_EQ(links.filter(QStringLiteral("SET NOT NULL")).size(), 1);
        EXPECT_EQ(links.filter(QStringLiteral("CREATE INDEX")).size(), 2);
        EXPECT_EQ(FbSelectValue(Module->IBTransactionG(), QStringLiteral("select count(*) from links where id = 2")).toInt(),
                  1);
        Module->SetBaseVersion(187);
    }
    Dmr.reset();
    Module.reset();
    SchemaStatementCounter counter;
    Create();
    EXPECT_EQ(counter.Statements(), QStringList());
    // The fixture's three links are left; the extra row with ID 2 was removed by the first start.
    EXPECT_EQ(Dmr->Links->RecordCount(), 3);
}

TEST_F(DMrTest, AnUnreadableCatalogueRaisesTheTypedErrorWithItsCause)
{
    ASSERT_TRUE(QFile::remove(Databases.Path(CatalogueFile)));
    const QString refusal = Refusal();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("{Расчетная база данных недоступна}! {Продолжение невозможно}!\n\r\r\n")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(CatalogueFile, Qt::CaseInsensitive)) << refusal.toStdString();
}

TEST_F(DMrTest, AMissingCatalogueTableRaisesTheTypedErrorNamingIt)
{
    // Here the file can be opened but one table is missing, which must end in the same error type,
    // with the table named in the message.
    Catalogue(QStringLiteral("drop table links"));
    const QString refusal = Refusal();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("{Расчетная база данных недоступна}!"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("LINKS"), Qt::CaseInsensitive)) << refusal.toStdString();
}

TEST_F(DMrTest, ThePriceTablesStandInTheirFinalFormOnThePricesDatabase)
{
    SchemaStatementCounter counter;
    TDMr &dmr = Create();
    for (const DataSet *priced : {dmr.MatPrices, dmr.Currency, dmr.Margins})
        EXPECT_TRUE(priced->Active()) << priced->Name().toStdString();
    // No schema statement of the start mentions MATPRICES, so its columns checked below were
    // already in the copied file.
    EXPECT_TRUE(counter.Statements().filter(QStringLiteral("MATPRICES"), Qt::CaseInsensitive).isEmpty());
    BaseMetadata prices;
    prices.Load(Module->IBTransactionP());
    const std::pair<const char *, const char *> later[] = {
        {"MATPRICES", "P_IN1K"}, {"MATPRICES", "P_IN2K"}, {"MATPRICES", "P_IN3K"}, {"CURRENCY", "SORTID"},
        {"CURRENCY", "O1"},      {"CURRENCY", "O2"},      {"CURRENCY", "O3"},      {"MARGINS", "SORTID"}};
    for (const auto &[table, column] : later)
        EXPECT_NE(prices.Column(QLatin1String(table), QLatin1String(column)), nullptr) << table << "." << column;
    EXPECT_TRUE(prices.HasPrimaryKey(QStringLiteral("MATPRICES")));
    EXPECT_TRUE(prices.Column(QStringLiteral("MATPRICES"), QStringLiteral("ID"))->NotNull);
    // The cutting database has no price tables to upgrade.
    BaseMetadata cutting;
    cutting.Load(Module->IBTransactionC());
    EXPECT_FALSE(cutting.HasTable(QStringLiteral("MATPRICES")));
}

TEST_F(DMrTest, APriceOfMatPricesIsDecodedAndWinsOverTheObjects)
{
    // P_IN is stored in encoded form, so the price has to go through EncodeStoredValue before it
    // is written.
    Prices(QStringLiteral("insert into matprices (ID, P_IN) values (11, ?)"), {EncodeStoredValue(12.5)});
    Prices(QStringLiteral("drop table margins"));
    TDMr &dmr = Create();
    EXPECT_FALSE(dmr.Margins->Active()); // a missing price table stays closed
    EXPECT_TRUE(dmr.MatPrices->Active());
    dmr.GetCalcItemByName(QStringLiteral("Ручка"));
    dmr.GetCalcItemByName(QStringLiteral("Петля"));
    // Ручка is object 11 and is looked up first, so row 0 gets the 12.5; Петля has no price in
    // either place, which gives -1.
    ASSERT_EQ(dmr.TemplateRows.Last, 1);
    EXPECT_EQ(dmr.TemplateRows.Rows[0].inprize, 12.5);
    EXPECT_EQ(dmr.TemplateRows.Rows[1].inprize, -1);
    // Kept in memory, never written to the catalogue.
    EXPECT_EQ(dmr.t_parts->ChangeCount(), 0);
}
