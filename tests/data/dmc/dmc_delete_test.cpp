/*
 * Deletes catalogue objects through DeleteGood and reads the committed tables back to see what
 * went and what stayed. The fixture writes objects, links, a glass unit and a price row before
 * Create builds the module, and the tests then compare the returned count, the collected messages,
 * the tables and the module's data sets. The warnings flag is passed by reference and carries the
 * user's answer from one call to the next, so a test that expects a message for each refusal needs
 * a fresh flag.
 */
#include "dmc_test_support.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// Objects 1 "рама", 2 "Уплотнитель", 3 "Болт" (content of 2 only), 4
// "Стекло" (the calculation object of a glass unit), 5 "x_оц_y"; object 2
// has a price row.
class DMCDelete : public DMCTest {
protected:
    void SetUp() override
    {
        DMCTest::SetUp();
        const std::pair<int, const char *> objects[] = {
            {1, "рама"}, {2, "Уплотнитель"}, {3, "Болт"}, {4, "Стекло"}, {5, "x_оц_y"}};
        for (const auto &[id, name] : objects)
            Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name) values (?, ?)"), {id, QString::fromUtf8(name)});
        // In a link g_id is the content and g_pid the parent: object 3 lies in 2, and object 2
        // lies in 4.
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_id, g_pid) values (1, 3, 2)"));
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_id, g_pid) values (2, 2, 4)"));
        // Being named by or_id is what makes object 4 a calculation object.
        Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, or_id) values (1, '4-16-4', 4)"));
        // The price row has the number of its object, 2, and is looked for under that ID below.
        Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id) values (2, 1, 1)"));
        Values.ShowAllGoods = true;
    }

    int Count(int Code, const QString &Sql, const QVariantList &Params = {})
    {
        return Committed(Code, Sql, Params).toInt();
    }
    bool ObjectExists(int ID)
    {
        // Reads the table and not the module's data set, so a deletion counts only once it is
        // committed.
        return Count(dbCatalogue, QStringLiteral("select count(*) from goods where id = ?"), {ID}) == 1;
    }
};

} // namespace

TEST_F(DMCDelete, ContentOfOneParentIsDeletedOnlyFromThatParent)
{
    TDMC &module = Create();
    bool warnings = true;
    // Parent 0 names no particular parent. Object 3 still lies in object 2, so the call refuses,
    // returns 0 and gives one message.
    EXPECT_EQ(module.DeleteGood(3, 0, warnings, false), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.first(), QStringLiteral("Объект \"Болт\" находится в содержимом других объектов!"));
    EXPECT_TRUE(ObjectExists(3));

    // Object 2 is the only parent of 3, so the object itself goes with link 1. Link 2, which puts
    // 2 into 4, is the one record left.
    EXPECT_EQ(module.DeleteGood(3, 2, warnings, false), 1);
    EXPECT_FALSE(ObjectExists(3));
    EXPECT_EQ(Count(dbCatalogue, QStringLiteral("select count(*) from links where g_id = 3 or g_pid = 3")), 0);
    EXPECT_FALSE(module.goods->Locate(QStringLiteral("ID"), 3));
    EXPECT_EQ(module.Links->RecordCount(), 1);
    // An unknown number is no error: nothing is deleted and 0 comes back.
    EXPECT_EQ(module.DeleteGood(99, 0, warnings, false), 0);
}

TEST_F(DMCDelete, SystemAndCalculationObjectsStayUnlessDeleteAll)
{
    TDMC &module = Create();
    // Refused in the order 1, 5, 4, which is also the order of the messages checked below. The
    // name decides for 1 and 5, the glass unit for 4.
    for (const int id : {1, 5, 4}) {
        bool warnings = true;
        EXPECT_EQ(module.DeleteGood(id, 0, warnings, false), 0) << id;
        EXPECT_TRUE(ObjectExists(id)) << id;
    }
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_TRUE(Messages.at(0).startsWith(QStringLiteral("Объект \"рама\" является системным объектом расчета!\r\n\r\n"
                                                         "Для удаления объекта и всех ссылок на него зажмите Shift")))
        << Messages.at(0).toStdString();
    EXPECT_TRUE(Messages.at(1).contains(QStringLiteral("\"x_оц_y\" является системным")));
    EXPECT_EQ(Messages.at(2), QStringLiteral("Объект \"Стекло\" является объектом расчета!"));

    // DeleteAll deletes with the links that name the object either way and its price row.
    bool warnings = true;
    // Link 1 names object 2 as parent and link 2 names it as content, so both have to go and the
    // table ends up empty.
    EXPECT_EQ(module.DeleteGood(2, 0, warnings, true), 1);
    EXPECT_FALSE(ObjectExists(2));
    EXPECT_EQ(Count(dbCatalogue, QStringLiteral("select count(*) from links")), 0);
    EXPECT_EQ(Count(dbPrices, QStringLiteral("select count(*) from matprices")), 0);
    EXPECT_FALSE(module.MatPrices->Locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(module.DeleteGood(1, 0, warnings, true), 1);
    // Object 1 was refused with a message above; with DeleteAll it goes without a further one.
    EXPECT_EQ(Messages.size(), 3);
    // The objects' filter comes back.
    EXPECT_TRUE(module.goods->Filtered());
}

TEST_F(DMCDelete, IgnoreSilencesLaterWarningsWhichStillRefuse)
{
    TDMC &module = Create();
    Answer = mrIgnore;
    bool warnings = true;
    EXPECT_EQ(module.DeleteGood(1, 0, warnings, false), 0);
    // The answer Ignore has switched off the caller's flag, which the next two calls pass on.
    EXPECT_FALSE(warnings);
    EXPECT_EQ(module.DeleteGood(5, 0, warnings, false), 0);
    EXPECT_EQ(module.DeleteGood(3, 0, warnings, false), 0);
    // Objects 5 and 3 were refused for different reasons, yet silently: the flag suppresses the
    // message and not the refusal.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(ObjectExists(5));
    EXPECT_TRUE(ObjectExists(3));
}

TEST_F(DMCDelete, RefusedDeleteOfTheObjectKeepsItsLinksAndPrice)
{
    // The server itself refuses to delete object 2 and no other, so the failure comes up while the
    // changes are being stored and not in the checks before.
    Exec(dbCatalogue, QStringLiteral("create exception keep_goods 'kept'"));
    Exec(dbCatalogue, QStringLiteral("create trigger goods_keep for goods before delete as begin "
                                     "if (old.id = 2) then exception keep_goods; end"));
    TDMC &module = Create();
    Answer = mrCancel; // the reconcile dialog: undo the change
    bool warnings = true;
    try {
        module.DeleteGood(2, 0, warnings, true);
        // Reached only when DeleteGood returns normally, which would mean that the refusal got
        // lost.
        ADD_FAILURE() << "the refused delete went on";
    } catch (const EUpdateRefused &refusal) {
        EXPECT_TRUE(refusal.Message().contains(QStringLiteral("kept"))) << refusal.Message().toStdString();
        EXPECT_TRUE(refusal.Told());
    }
    EXPECT_TRUE(ObjectExists(2));
    // Object 2 is parent in link 1 and content in link 2. Both rows and the price in the other
    // database must be there after the failure, not only the object.
    EXPECT_EQ(Count(dbCatalogue, QStringLiteral("select count(*) from links where g_id = 2 or g_pid = 2")), 2);
    EXPECT_EQ(Count(dbPrices, QStringLiteral("select count(*) from matprices where id = 2")), 1);
    EXPECT_TRUE(module.goods->Locate(QStringLiteral("ID"), 2));
    // No deletion is left pending, or the next save of the objects would try it again.
    EXPECT_EQ(module.goods->ChangeCount(), 0);
    // The catalogue transaction goes on: later work commits.
    EXPECT_EQ(module.DeleteGood(3, 2, warnings, false), 1);
    // Deleting 3 from parent 2 takes link 1 only; link 2 survives both the failed deletion and
    // this one.
    EXPECT_EQ(Count(dbCatalogue, QStringLiteral("select count(*) from links where g_pid = 2")), 0);
    EXPECT_EQ(Count(dbCatalogue, QStringLiteral("select count(*) from links where g_id = 2")), 1);
}
