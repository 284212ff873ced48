/*
 * Checks the data module's lists: columns worked out from stored values, defaults filled in on
 * post, filters and the refresh after edits made elsewhere. Most rows are written with committed
 * statements before Create, so that the module finds them when it loads; rows changed later reach
 * its data sets only through a refresh or through the data sets themselves. The filters read the
 * shared Values, which the data sets do not watch, so a filter has to be applied again after a
 * value changes.
 */
#include "dmc_test_support.h"

#include "data/refresh/zk_smartrefresh.h"
#include "data/regions_key.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QObject>

namespace {

// For a record that is not there the result is an invalid variant, which the refresh test uses to
// tell a deleted object.
QVariant At(DataSet &DS, int ID, const char *Field)
{
    return DS.Lookup(QStringLiteral("ID"), ID, QString::fromLatin1(Field));
}

} // namespace

TEST_F(DMCTest, AdditionsNameTheirPriceGroup)
{
    // A negative demont stands for a price group and not for an amount: -10 means group 9, and
    // -1.2 shows that a fraction does not hinder the match. The positive 7 names no group, so its
    // caption has to be null.
    const std::pair<int, double> additions[] = {{1, -2}, {2, -3}, {3, -1.2}, {4, -10}, {5, 7}};
    for (const auto &[id, demont] : additions)
        Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, demont) values (?, 'k', ?)"), {id, demont});
    TDMC &module = Create();
    DataSet &kompl = *module.kompl;
    // Without the filter each of the five additions can be looked up, whatever the module would
    // show by default.
    kompl.SetFiltered(false);
    EXPECT_EQ(At(kompl, 1, "RGroupName").toString(), QStringLiteral("Комплектующие"));
    EXPECT_EQ(At(kompl, 2, "RGroupName").toString(), QStringLiteral("всегда 0"));
    EXPECT_EQ(At(kompl, 3, "RGroupName").toString(), QStringLiteral("Изделие"));
    EXPECT_EQ(At(kompl, 4, "RGroupName").toString(), QString()); // group 9 has no caption by default
    EXPECT_TRUE(At(kompl, 5, "RGroupName").isNull());
}

TEST_F(DMCTest, RegionsShowTheirStoredCoefficients)
{
    // Each profile system adds a column to the regions: system 7 gives PS_7, labelled with its dsc
    // and not with its profname.
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, dsc) values (7, 'P', 'Система 7')"));
    TECXMLParser coefficients;
    coefficients.Root()->NamedItem(QStringLiteral("II_1"))->SetAsFloat(1.5);
    // A stored 0 is shown as no value at all, so II_3 reads as null below.
    coefficients.Root()->NamedItem(QStringLiteral("II_3"))->SetAsFloat(0);
    coefficients.Root()->NamedItem(QStringLiteral("PS_7"))->SetAsFloat(2);
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name, data) values (1, 'Юг', ?)"),
         {coefficients.SaveToBytesCompressed(RegionsStartKey, RegionsMultKey, RegionsKey)});
    // Data that cannot be unpacked must not keep the list from opening; this region simply has no
    // coefficients.
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name, data) values (2, 'Битый', ?)"),
         {QByteArray("not a document")});
    TDMC &module = Create();
    DataSet &regions = *module.Regions;
    EXPECT_EQ(At(regions, 1, "II_1").toDouble(), 1.5);
    EXPECT_TRUE(At(regions, 1, "II_3").isNull());
    EXPECT_EQ(At(regions, 1, "PS_7").toDouble(), 2);
    EXPECT_TRUE(At(regions, 2, "II_1").isNull());
    // II_2 has no column, while II_9 has one that is only hidden; code that looks up a coefficient
    // column has to expect both.
    EXPECT_EQ(regions.FindField(QStringLiteral("II_2")), nullptr);
    EXPECT_EQ(regions.FieldByName(QStringLiteral("II_3"))->DisplayLabel(), QStringLiteral("Комплектующие"));
    EXPECT_FALSE(regions.FieldByName(QStringLiteral("II_9"))->Visible());
    EXPECT_EQ(regions.FieldByName(QStringLiteral("PS_7"))->DisplayLabel(), QStringLiteral("Система 7"));

    // New coefficients show once posted.
    ASSERT_TRUE(regions.Locate(QStringLiteral("ID"), 1));
    regions.Edit();
    // The document still holds II_3 and PS_7 from above, so only II_1 differs when it is packed
    // and stored again.
    coefficients.Root()->NamedItem(QStringLiteral("II_1"))->SetAsFloat(3);
    regions.FieldByName(QStringLiteral("DATA"))
        ->SetAsBytes(coefficients.SaveToBytesCompressed(RegionsStartKey, RegionsMultKey, RegionsKey));
    regions.Post();
    // The column is worked out from DATA, so it must turn from 1.5 to 3 with the post, without
    // reopening the list.
    EXPECT_EQ(regions.FieldByName(QStringLiteral("II_1"))->AsFloat(), 3);
}

TEST_F(DMCTest, ListsNumberTheirRecordsAndSetTheirDefaultsOnPost)
{
    // Inserted out of sequence on purpose: F has to give the position in the list, 0, 1, 2, and
    // not follow the numbers 10, 20, 30.
    for (const int id : {30, 10, 20})
        Exec(dbCatalogue, QStringLiteral("insert into constrtypes (id, name) values (?, 't')"), {id});
    // The blanks around the name and the code 0 are there for the post below to correct.
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (1, ' Дуб ', 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name) values (8, 'Рама')"));
    // The next link then gets number 41, which shows that the ID comes from this generator.
    Exec(dbCatalogue, QStringLiteral("set generator links_id to 40"));
    TDMC &module = Create();
    DataSet &types = *module.ConstrTypes;
    QList<int> numbers;
    for (types.First(); !types.Eof(); types.Next())
        numbers << types.FieldByName(QStringLiteral("F"))->AsInteger();
    EXPECT_EQ(numbers, QList<int>({0, 1, 2}));
    EXPECT_EQ(At(*module.LamTypes, 1, "C").toInt(), 2);
    // An empty list of profile systems stands for all of them.
    EXPECT_EQ(At(types, 10, "PSN").toString(), QStringLiteral("Все"));

    DataSet &lamination = *module.LamTypes;
    // No field is touched between Edit and Post, so whatever changes in the row is done by the
    // module on post: the code goes from 0 to 1 and the name loses its blanks. Both are read back
    // from the database, so the post also stores the row.
    lamination.Edit();
    lamination.Post();
    EXPECT_EQ(Committed(dbCatalogue, QStringLiteral("select code from lamtypes where id = 1")).toInt(), 1);
    EXPECT_EQ(Committed(dbCatalogue, QStringLiteral("select name from lamtypes where id = 1")).toString(),
              QStringLiteral("Дуб"));

    // A filtered object could not be located, and the test needs object 8 to be the current one
    // when the link is added.
    module.goods->SetFiltered(false);
    ASSERT_TRUE(module.goods->Locate(QStringLiteral("ID"), 8));
    DataSet &links = *module.Links;
    links.Append();
    links.FieldByName(QStringLiteral("G_ID"))->SetAsInteger(8);
    links.FieldByName(QStringLiteral("PARAMS"))->SetAsString(QStringLiteral(" 2 "));
    links.Post();
    EXPECT_EQ(links.FieldByName(QStringLiteral("ID"))->AsInteger(), 41);
    // The test does not set G_PID; it gets 8, the object on which goods stands.
    EXPECT_EQ(links.FieldByName(QStringLiteral("G_PID"))->AsInteger(), 8);
    EXPECT_EQ(links.FieldByName(QStringLiteral("PARAMS"))->AsString(), QStringLiteral("2"));
    EXPECT_EQ(links.FieldByName(QStringLiteral("GoodName"))->AsString(), QStringLiteral("Рама"));
}

TEST_F(DMCTest, FiltersFollowTheConfiguratorsSelection)
{
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'A')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (2, 'B')"));
    // Main profiles: of system 1, of systems 1 and 2 for type 5 only, of a
    // system that no longer exists, of none.
    const std::tuple<int, const char *, const char *> profiles[] = {
        {1, "1", ""}, {2, "1,2", "5"}, {3, "9", "a"}, {4, "", ""}};
    for (const auto &[id, systems, types] : profiles)
        Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parentid, constrtypes_id) values (?, 'a', ?, ?)"),
             {id, QString::fromLatin1(systems), QString::fromLatin1(types)});
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid) values (1, 'p', '2')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid) values (2, 'p', '')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul) values (1, 0, 'Рама белая', '')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul) values (2, 0, 'Створка', 'X-РАМА')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul) values (3, 0, 'Импост', '')"));
    TDMC &module = Create();
    // Switching the filter off and on makes the data set test each record again, as a changed
    // value alone would go unnoticed. The numbers are sorted, so the list's own order does not
    // matter.
    const auto ids = [](DataSet &DS) {
        DS.SetFiltered(false);
        DS.SetFiltered(true);
        QList<int> shown;
        for (DS.First(); !DS.Eof(); DS.Next())
            shown << DS.FieldByName(QStringLiteral("ID"))->AsInteger();
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    // With no system chosen, only profiles without an existing system are shown: 3 refers to the
    // missing system 9, and 4 to none.
    EXPECT_EQ(ids(*module.articuls), QList<int>({3, 4}));
    Values.ArticulsProfSysID = 1;
    EXPECT_EQ(ids(*module.articuls), QList<int>({1, 2}));
    // Profile 2 is limited to type 5 and drops out for type 6; profile 1 has an empty list of
    // types, which fits any.
    Values.ArticulsConstrTypeID = 6;
    EXPECT_EQ(ids(*module.articuls), QList<int>({1}));
    // The type 6 is still set, so this is not the first case again: profile 1 comes back although
    // no system is chosen, 2 stays out because of its type, and 3 and 4 show as before.
    Values.ArticulsProfSysID = 0;
    EXPECT_EQ(ids(*module.articuls), QList<int>({1, 3, 4}));

    // An entry with an empty pid shows whatever the system; entry 1 needs system 2 to be chosen.
    EXPECT_EQ(ids(*module.pricl), QList<int>({2}));
    Values.PriclProfSysID = 2;
    EXPECT_EQ(ids(*module.pricl), QList<int>({1, 2}));

    // The search ignores case and looks in two columns: object 1 matches by its name and object 2
    // by its articul X-РАМА.
    Values.GoodsSearchText = QStringLiteral("рама");
    EXPECT_EQ(ids(*module.goods), QList<int>({1, 2}));
    // The folder's filter: folder 0 holds all three; another folder none.
    Values.GoodsSearchText.clear();
    EXPECT_EQ(ids(*module.goods), QList<int>({1, 2, 3}));
    // Without a search text the data set's own filter decides, and all three objects have pid 0.
    module.goods->SetFilter(QStringLiteral("PID=4"));
    EXPECT_EQ(ids(*module.goods), QList<int>());
}

TEST_F(DMCTest, SmartRefreshBringsTheEditorsChangesIn)
{
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name) values (1, 'Старое')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name) values (2, 'Удаляемое')"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_id, g_pid) values (1, 1, 2)"));
    Values.ShowAllGoods = true;
    TDMC &module = Create();
    // The log is global; emptied here, it holds only the four entries made below.
    SmartRefreshLog().Clear();
    // These statements run on a connection of their own, so the module's data sets still hold the
    // old rows and learn of the changes only from the log.
    Exec(dbCatalogue, QStringLiteral("update goods set mat_name = 'Новое' where id = 1"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name) values (3, 'Добавленное')"));
    Exec(dbCatalogue, QStringLiteral("delete from links"));
    Exec(dbCatalogue, QStringLiteral("delete from goods where id = 2"));
    // An entry names the table, the record and the kind of change but no values, so the refresh
    // has to read the row itself; the rows are therefore committed before the entries are made.
    LogSmartRefreshRecord(QStringLiteral("goods"), 1, UpdateKind::Modify);
    LogSmartRefreshRecord(QStringLiteral("goods"), 3, UpdateKind::Insert);
    LogSmartRefreshRecord(QStringLiteral("goods"), 2, UpdateKind::Delete);
    LogSmartRefreshRecord(QStringLiteral("links"), 1, UpdateKind::Delete);
    module.GoodsSmartRefresh();
    // The three data sets show the same objects, and each has to take in the changed, the added
    // and the deleted one.
    for (DataSet *objects : {module.goods, module.goods_copy, module.goods_copy1}) {
        EXPECT_EQ(At(*objects, 1, "MAT_NAME").toString(), QStringLiteral("Новое")) << objects->Name().toStdString();
        EXPECT_EQ(At(*objects, 3, "MAT_NAME").toString(), QStringLiteral("Добавленное"));
        EXPECT_FALSE(At(*objects, 2, "MAT_NAME").isValid());
        // The rows come in as stored data. Counted as changes, they would be written back to the
        // database with the next save.
        EXPECT_EQ(objects->ChangeCount(), 0);
    }
    EXPECT_TRUE(module.Links->IsEmpty());
    // Entries that have been dealt with leave the log, so another refresh does not repeat them.
    EXPECT_EQ(SmartRefreshLog().Root()->NamedItem(QStringLiteral("Log"))->NamedItem(QStringLiteral("goods"))->Count(), 0);
}

TEST_F(DMCTest, SmallHelpers)
{
    TDMC &module = Create();
    // Each new text gets the next number, starting from 0, and a known text gets its old number
    // again.
    EXPECT_EQ(module.GCID(QStringLiteral("a")), 0);
    EXPECT_EQ(module.GCID(QStringLiteral("b")), 1);
    EXPECT_EQ(module.GCID(QStringLiteral("a")), 0);

    // The main data module's data set of a name, refreshed when it exists.
    QObject mainModule;
    DataSet *users = new DataSet(&mainModule);
    users->SetName(QStringLiteral("users"));
    users->SetTag(dbOrders);
    users->SetProviderName(QStringLiteral("dsp_users"));
    // The provider has to exist under this name before the data set is attached to it and opened.
    module.Module().CreateProvider(dbOrders, QStringLiteral("users"));
    module.Module().AttachProvider(*users);
    users->Open();
    const int before = users->RecordCount();
    Exec(dbOrders, QStringLiteral("insert into users (id, name) values (77, 'new')"));
    TDMC::Hooks().MainDataModule = [&mainModule] { return &mainModule; };
    // A name without a data set is passed over without an exception.
    module.RefreshDMDataSet(QStringLiteral("no_such_set"));
    module.RefreshDMDataSet(QStringLiteral("users"));
    // The row was added behind the open data set, so the count grows only if the refresh has read
    // the table again.
    EXPECT_EQ(users->RecordCount(), before + 1);

    // A main profile's measure shows only when it is not 0.
    DataSet profiles;
    // The function gets nothing but the field, so a data set in memory with this one column is
    // enough.
    profiles.FieldDefs().Add(QStringLiteral("PTW"), FieldType::Float);
    profiles.CreateDataSet();
    Field &ptw = *profiles.FieldByName(QStringLiteral("PTW"));
    for (const double value : {0.0, 2.5}) {
        profiles.Append();
        ptw.SetAsFloat(value);
        profiles.Post();
        EXPECT_EQ(TDMC::articulsMeasureText(ptw), value == 0 ? QString() : QStringLiteral("2.5")) << value;
    }
}
