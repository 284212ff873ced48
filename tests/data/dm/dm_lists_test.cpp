/*
 * Checks how the module's lists are kept in step with the databases: a refresh depends on the
 * list's generator, directions are copied from the catalogue, and a reopen writes pending rows
 * first. Rows are written by SQL, outside the datasets, so that a stale list can be told from a
 * reloaded one.
 */
#include "dm_test_support.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

class DMListsTest : public DMTest {
protected:
    // A step of 0 makes gen_id return the current value without moving the generator, so this
    // check does not alter what it measures.
    int Generator(const char *name)
    {
        return Committed(Orders, QStringLiteral("select gen_id(") + QLatin1String(name) +
                                     QStringLiteral(", 0) from rdb$database"))
            .toInt();
    }
};

} // namespace

TEST_F(DMListsTest, AListReloadsOnlyWhenItsGeneratorMoved)
{
    Start();
    DataSet &mans = *dm->mans;
    // This first refresh sets the generator position with which the later calls are compared.
    dm->RefreshList(mans, QStringLiteral("mans"));
    // A row written elsewhere with an ID of its own: the generator stays.
    Exec(Orders, QStringLiteral("insert into mans (id, name) values (500, 'Цех 5')"));
    dm->RefreshList(mans, QStringLiteral("mans"));
    EXPECT_FALSE(mans.Locate(QStringLiteral("ID"), 500));
    Exec(Orders, QStringLiteral("insert into mans (id, name) values (gen_id(mans_id, 1), 'Цех 1')"));
    dm->RefreshList(mans, QStringLiteral("mans"));
    // The second insert moved the generator, and the reload reads the whole table, so row 500 now
    // appears too.
    EXPECT_TRUE(mans.Locate(QStringLiteral("ID"), 500));
    EXPECT_TRUE(mans.Locate(QStringLiteral("NAME"), QStringLiteral("Цех 1")));
}

TEST_F(DMListsTest, DirectionsTakeTheCataloguesIDsAndTheGeneratorNeverGoesBack)
{
    Exec(Catalogue, QStringLiteral("insert into gdirections (id, name, code, region_id) values (3, 'Юг', 'S', 41)"));
    Exec(Catalogue, QStringLiteral("insert into gdirections (id, name, code) values (7, 'Север', 'N')"));
    Exec(Orders, QStringLiteral("insert into directions (id, name) values (3, 'старое')"));
    Start();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from directions where id = 3")).toString(),
              QStringLiteral("Юг"));
    EXPECT_EQ(Committed(Orders, QStringLiteral("select region_id from directions where id = 3")).toInt(), 41);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select code from directions where id = 7")).toString(),
              QStringLiteral("N"));
    // The generator is raised to 7, the highest ID copied, so the next new direction cannot
    // collide with one of them.
    EXPECT_EQ(Generator("DIRECTIONS_ID"), 7);

    Exec(Orders, QStringLiteral("set generator directions_id to 50"));
    dm->RefreshDirectionstable();
    // 50 is already above 7 and must stay. Lowering it could hand out IDs again that were used
    // before.
    EXPECT_EQ(Generator("DIRECTIONS_ID"), 50);
    EXPECT_EQ(dm->Directions->RecordCount(), 2);
}

TEST_F(DMListsTest, ReopenAppliesWhatIsPending)
{
    Start();
    DataSet &drivers = *dm->drivers;
    drivers.Append();
    drivers.FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    drivers.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Водитель"));
    drivers.Post();
    // The row is posted in the dataset but not yet known to be in the table. Reopening must write
    // it before closing, or the driver would be lost.
    dm->ReopenDS(drivers);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select name from drivers where id = 9")).toString(),
              QStringLiteral("Водитель"));
    EXPECT_TRUE(drivers.Active());
    EXPECT_TRUE(drivers.Locate(QStringLiteral("ID"), 9));
}
