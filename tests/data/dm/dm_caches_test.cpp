/*
 * Checks the session cache, an XML tree that the data module builds from the catalogue, and the
 * steps that rebuild it. The fixture writes catalogue rows first and then starts the module, which
 * fills the tree; the tests read it by path through Cache(). MakeTableCache builds it again on
 * demand and also merges the user's personal accessories into the open data sets, while
 * IfRefreshCalcBase decides from two update markers whether to reload. Repeated builds must give
 * the same content, so several checks run after a second one.
 */
#include "dm_test_support.h"

#include "data/dm/session_cache.h"
#include "data/maintenance/check_updates_thread.h"
#include "data/regions_key.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// A parameter tree of a catalogue row: parameters (name, scope).
QByteArray Parameters(const QList<std::pair<QString, int>> &parameters)
{
    // New adds another item "P" for each parameter, while NamedItem finds or makes the single
    // child of that name. The compressed bytes go into a kuparams column as they are.
    TECXMLParser tree;
    for (const auto &[name, scope] : parameters) {
        TXMLItem *parameter = tree.Root()->New(QStringLiteral("P"));
        parameter->NamedItem(QStringLiteral("NAME"))->SetText(name);
        parameter->NamedItem(QStringLiteral("Scope"))->SetAsInteger(scope);
    }
    return tree.SaveToBytesCompressed(0, 0, 0);
}

// Walks a path such as "KUParams/GVars" one name at a time from the root. NamedItem also yields an
// item for a name not there yet, so a wrong path shows up as an empty item and not as a null
// pointer.
TXMLItem *Cache(const QString &path)
{
    TXMLItem *item = SessionCacheDoc().Root();
    for (const QString &name : path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    return item;
}

// Keeps the order of the tree, so a comparison also checks how the cache sorted its items.
QStringList ChildNames(TXMLItem *item)
{
    QStringList names;
    for (int i = 0; i < item->SubItemCount(); ++i)
        names << item->SubItems(i)->Name();
    return names;
}

// Reads the "Name" child of each item and not the item's own name, which is what ChildNames
// returns.
QStringList VariableNames(const QString &path)
{
    QStringList names;
    TXMLItem *item = Cache(path);
    for (int i = 0; i < item->SubItemCount(); ++i)
        names << item->SubItems(i)->NamedItem(QStringLiteral("Name"))->Text();
    return names;
}

// A catalogue with two construction types, accessories of types 7 and 11,
// an article, two glass units and a region, made before the module starts.
class DMCachesTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        const QString type = QStringLiteral("insert into constrtypes (id, name, k, hid) values (?, ?, ?, 0)");
        Exec(Catalogue, type, {1, QStringLiteral("Окна"), 1.0});
        Exec(Catalogue, type, {2, QStringLiteral("Двери"), 1.25});
        // Inserted like the others and hidden by the update that follows; the cache has to leave
        // it out, so two construction types remain.
        Exec(Catalogue, type, {3, QStringLiteral("Скрытый"), 2.0});
        Exec(Catalogue, QStringLiteral("update constrtypes set hid = 1 where id = 3"));
        const QString accessory = QStringLiteral("insert into kompl (id, pid, name, tip, mat, sortid, kuparams) "
                                                 "values (?, ?, ?, ?, ?, ?, ?)");
        // The sort numbers of accessories 11 and 12 run against their IDs, so the cached order
        // shows which of the two was used. Both share the group "Опции". Scope 1 of "shirina"
        // leads to the global variables, scope 2 of "poz" to KUParams/PVars.
        Exec(Catalogue, accessory,
             {11, 1, QStringLiteral("Подоконник"), 11, QStringLiteral("Опции"), 2,
              Parameters({{QStringLiteral("shirina"), 1}, {QStringLiteral("poz"), 2}})});
        Exec(Catalogue, accessory, {12, 1, QStringLiteral("Отлив"), 11, QStringLiteral("Опции"), 1, QByteArray()});
        Exec(Catalogue, accessory, {13, 1, QStringLiteral("Скрытая"), 7, QString(), 3, QByteArray()});
        Exec(Catalogue, accessory, {14, 1, QStringLiteral("Ручка"), 7, QString(), 4, QByteArray()});
        Exec(Catalogue, QStringLiteral("update kompl set hia = 1 where id = 13"));
        Exec(Catalogue,
             QStringLiteral(
                 "insert into articuls (id, articul, wr, w5, orderid, kuparams) values (21, 'A-60', 60, 20, 1, ?)"),
             {Parameters({{QStringLiteral("glubina"), 1}})});
        const QString pane = QStringLiteral("insert into panetypes (id, name, sortid, kuparams) values (?, ?, ?, ?)");
        // "shablon" is the parameter that marks a glass unit as a template. It is counted neither
        // among the unit's own parameters nor among the variables, whereas "kamer" with scope 0 is
        // kept in both places.
        Exec(Catalogue, pane,
             {31, QStringLiteral("4-16-4"), 1,
              Parameters({{QStringLiteral("shablon"), 1}, {QStringLiteral("kamer"), 0}})});
        Exec(Catalogue, pane, {32, QStringLiteral("4-10-4"), 2, Parameters({{QStringLiteral("tolschina"), 0}})});
        // The coefficients are packed with the three region keys, and the cache has to unpack them
        // with the same ones to show K1 below Regions/41/KS.
        TECXMLParser coefficients;
        coefficients.Root()->NamedItem(QStringLiteral("K1"))->SetAsFloat(1.5);
        Exec(Catalogue, QStringLiteral("insert into regions (id, name, data) values (41, 'Север', ?)"),
             {coefficients.SaveToBytesCompressed(RegionsStartKey, RegionsMultKey, RegionsKey)});
        // Has to come after the inserts: the first test reads the cache without building it again,
        // so rows added later would be absent.
        Start();
    }
};

} // namespace

TEST_F(DMCachesTest, CachesTheCatalogueAndRebuildsAlike)
{
    TXMLItem *types = Cache(QStringLiteral("ConstrTypes"));
    EXPECT_EQ(ChildNames(types), (QStringList{QStringLiteral("Окна"), QStringLiteral("Двери")}));
    // The second type has ID 2, yet F holds 1, the same as its zero-based place in the list.
    EXPECT_EQ(types->SubItems(1)->NamedItem(QStringLiteral("F"))->AsInteger(), 1);
    EXPECT_EQ(dm->ConstrKindNames, (QStringList{QStringLiteral("Окна"), QStringLiteral("Двери")}));
    // The argument is a zero-based position, not an ID: 1 finds the type with ID 2 and its factor
    // 1.25. A position outside the list gives the neutral factor 1.0.
    EXPECT_DOUBLE_EQ(dm->ConstrTypeK(1), 1.25);
    EXPECT_DOUBLE_EQ(dm->ConstrTypeK(200), 1.0);
    EXPECT_EQ(Cache(QStringLiteral("Colors"))->SubItemCount(), 9);
    EXPECT_EQ(
        Cache(QStringLiteral("Colors"))->NamedItem(QStringLiteral("7"))->NamedItem(QStringLiteral("BC"))->AsInteger(),
        16711680);

    // Offer options sorted by SortID, with their global parameters.
    TXMLItem *options = Cache(QStringLiteral("OfferOptions"));
    // A fatal check, because the lines below index both items.
    ASSERT_EQ(options->SubItemCount(), 2);
    EXPECT_EQ(options->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(), QStringLiteral("Отлив"));
    EXPECT_EQ(options->SubItems(1)->NamedItem(QStringLiteral("GVars"))->SubItemCount(), 1);
    // Two options with the same group text make one group.
    EXPECT_EQ(Cache(QStringLiteral("OfferOptionsGroups"))->SubItemCount(), 1);
    // The hidden accessory of type 7 is tried first and refused; the next one decides.
    EXPECT_TRUE(Cache(QStringLiteral("is7Tip"))->AsBoolean());
    EXPECT_EQ(Cache(QStringLiteral("is7Tip"))->NamedItem(QStringLiteral("Kid"))->AsInteger(), 14);

    // Scope 1 parameters of accessories and articles meet in one list, with names in upper case
    // and the accessory's first.
    EXPECT_EQ(VariableNames(QStringLiteral("KUParams/GVars")),
              (QStringList{QStringLiteral("SHIRINA"), QStringLiteral("GLUBINA")}));
    TXMLItem *article = Cache(QStringLiteral("AUParams/21"));
    EXPECT_EQ(article->NamedItem(QStringLiteral("Габарит"))->NamedItem(QStringLiteral("Value"))->AsFloat(), 60.0);
    EXPECT_EQ(article->NamedItem(QStringLiteral("Штапик"))->NamedItem(QStringLiteral("NAME"))->Text(),
              QStringLiteral("ШТАПИК"));

    // A glass unit with a template parameter is marked and keeps only its own parameters.
    EXPECT_TRUE(Cache(QStringLiteral("PTemplates/31"))->AsBoolean());
    // Glass unit 32 has no template parameter and therefore gets no entry at all.
    EXPECT_EQ(Cache(QStringLiteral("PTemplates"))->SubItemCount(), 1);
    EXPECT_EQ(Cache(QStringLiteral("PUParams/31"))->SubItemCount(), 1);
    EXPECT_EQ(Cache(QStringLiteral("PUParams/31"))->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(),
              QStringLiteral("kamer"));
    // One accessory parameter of scope 2 and two glass unit parameters of scope 0 end up together
    // here.
    EXPECT_EQ(VariableNames(QStringLiteral("KUParams/PVars")),
              (QStringList{QStringLiteral("POZ"), QStringLiteral("KAMER"), QStringLiteral("TOLSCHINA")}));

    EXPECT_EQ(Cache(QStringLiteral("LamNames/3"))->Text(), QStringLiteral(" в массе"));
    EXPECT_DOUBLE_EQ(Cache(QStringLiteral("Regions/41/KS/K1"))->AsFloat(), 1.5);

    // Comparing the whole tree as text would reveal items that a second build appended or
    // reordered. ConstrKindNames lives in the module outside the tree, so its size is checked
    // separately.
    const QString first = SessionCacheDoc().Root()->GetAsString();
    dm->MakeTableCache();
    EXPECT_EQ(SessionCacheDoc().Root()->GetAsString(), first);
    EXPECT_EQ(dm->ConstrKindNames.size(), 2);
}

TEST_F(DMCachesTest, PersonalAccessoriesJoinTheCatalogueOnce)
{
    // Value returns a reference, so clearing it changes the setting itself. NameToSymbolCode
    // compares group names with this setting, and DEMONT below holds such codes.
    dm->Values().Value<QString>(SettingTable::Catalogue, 1005).clear();
    TXMLItem *own = dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("User_Kompl"));
    const auto add = [own](int id, const QString &name, double pl, double length, int group) {
        TXMLItem *u = own->New(QStringLiteral("K"));
        u->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
        u->NamedItem(QStringLiteral("Name"))->SetText(name);
        u->NamedItem(QStringLiteral("PL"))->SetAsFloat(pl);
        u->NamedItem(QStringLiteral("MLENGTH"))->SetAsFloat(length);
        u->NamedItem(QStringLiteral("RGROUP_ID"))->SetAsInteger(group);
    };
    add(5, QStringLiteral("Уплотнитель"), 1.5, 0.2, 4);
    add(6, QStringLiteral("Заглушка"), 0, 0, 5);
    // The second pass meets the personal rows of the first one; the count of two at its end shows
    // that they are not added again.
    for (int build = 0; build < 2; ++build) {
        dm->MakeTableCache();
        DataSet &kompl = *dm->kompl;
        // The filter could hide rows from Locate and from the count, so it is off for the checks
        // and switched on again before the next build.
        kompl.SetFiltered(false);
        // Personal IDs are moved below zero, clear of the catalogue's own: 5 becomes -10005 and 6
        // becomes -10006. All of them hang under category 10000, which must exist in komplcat as
        // well.
        ASSERT_TRUE(kompl.Locate(QStringLiteral("ID"), -10005));
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("PID"))->AsInteger(), 10000);
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("TIP"))->AsInteger(), 1);
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("MAXL"))->AsFloat(), 10000.0);
        // The name carries both amounts, 1.5 from PL and 0.2 from MLENGTH. The entry with two
        // zeros gets TIP 2 instead of 1.
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("NAME"))->AsString(),
                  QStringLiteral("Уплотнитель (1.5 + 0.2 / м.п.)"));
        // Group 4 gives -5 and group 5 gives -3, the codes the next test expects for these
        // indexes.
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("DEMONT"))->AsInteger(), -5);
        ASSERT_TRUE(kompl.Locate(QStringLiteral("ID"), -10006));
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("TIP"))->AsInteger(), 2);
        EXPECT_EQ(kompl.FieldByName(QStringLiteral("DEMONT"))->AsInteger(), -3);
        int personal = 0;
        for (kompl.First(); !kompl.Eof(); kompl.Next())
            personal += kompl.FieldByName(QStringLiteral("PID"))->AsInteger() == 10000 ? 1 : 0;
        EXPECT_EQ(personal, 2);
        EXPECT_TRUE(dm->komplcat->Locate(QStringLiteral("ID"), 10000));
        kompl.SetFiltered(true);
    }
    ASSERT_TRUE(dm->RGroups->Locate(QStringLiteral("ID"), 5));
    EXPECT_EQ(dm->RGroups->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("-"));
    ASSERT_TRUE(dm->RGroups->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(dm->RGroups->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("-"));
    EXPECT_EQ(dm->RGroups->RecordCount(), 10);
}

TEST_F(DMCachesTest, PriceGroupCodesFollowTheGroupNames)
{
    const QStringList names = {QStringLiteral("всегда 0"),      QStringLiteral("Изделие"), QStringLiteral("-"),
                               QStringLiteral("Комплектующие"), QStringLiteral("Ламинат"), QStringLiteral("-")};
    // Index 0 gives -3 whatever its name, as does a name of "-". The list ends at index 5, so 7
    // lies outside it and falls back to -3 too.
    const std::pair<int, int> cases[] = {{0, -3}, {1, -1}, {2, -3}, {3, -2}, {4, -5}, {5, -3}, {7, -3}};
    for (const auto &[index, code] : cases)
        EXPECT_EQ(dm->NameToSymbolCode(index, names), code) << index;
    // A name equal to this setting gets -6. The list is extended by one entry, which makes index 6
    // valid and lets it find "Работа".
    dm->Values().Value<QString>(SettingTable::Catalogue, 1005) = QStringLiteral("Работа");
    EXPECT_EQ(dm->NameToSymbolCode(6, names + QStringList{QStringLiteral("Работа")}), -6);
}

TEST_F(DMCachesTest, TheMarkerDecidesWhetherTheBaseReloads)
{
    int refreshes = 0;
    // Progress is reported during a reload, so the number of calls tells whether one took place.
    TDM::Hooks().ShowProgress = [&refreshes](const QString &) { ++refreshes; };
    const QString loaded = dm->LoadedUpdateMarker;

    // Neither an empty marker nor one equal to the loaded marker may cause a reload.
    CurrentUpdateMarker.clear();
    dm->IfRefreshCalcBase();
    CurrentUpdateMarker = loaded;
    dm->IfRefreshCalcBase();
    EXPECT_EQ(refreshes, 0);

    // The database gets the same marker as the variable, so both agree once the reload is done.
    // The statement overwrites row -4 if it exists already.
    Exec(Catalogue, QStringLiteral("update or insert into params (id, expr) values (-4, 'NEW') matching (id)"));
    CurrentUpdateMarker = QStringLiteral("NEW");
    dm->IfRefreshCalcBase();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(dm->LoadedUpdateMarker, QStringLiteral("NEW"));
    EXPECT_EQ(CurrentUpdateMarker, QStringLiteral("NEW"));
    // The reload has to leave a complete cache, without doubled types, and the data sets open.
    EXPECT_EQ(Cache(QStringLiteral("ConstrTypes"))->SubItemCount(), 2);
    EXPECT_TRUE(dm->kompl->Active());
}
