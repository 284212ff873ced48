/*
 * Checks the record filters that decide which catalogue rows a user sees for the chosen profile
 * system, fitting and construction type. Most cases bypass filtered data sets: Passes() moves the
 * module's profsys and furn to the wanted records, writes one scratch row and calls the filter on
 * it directly. The last test goes the other way and looks for rows in the module's own filtered
 * data sets after reopening them.
 */
#include "dm_test_support.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

namespace {

// Profile systems 0, 4 and 34 and fitting systems 7 and 9; each filter is
// tried on one row of a scratch data set with the columns the filters read.
class DMFiltersTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // The systems must be in the database before Start, because Passes() looks them up in the
        // data sets the module opens.
        for (const int id : {0, 4, 34})
            Exec(Catalogue, QStringLiteral("insert into profsys (id, profname, orderid) values (?, ?, ?)"),
                 {id, QString(QStringLiteral("PS") + QString::number(id)), id});
        for (const int id : {7, 9})
            Exec(Catalogue, QStringLiteral("insert into furn (id, furn) values (?, 'F')"), {id});
        Start();
        for (const char *name :
             {"S_PID", "Group_IDS", "PID", "FURNSYS_IDS", "CONSTRTYPES_IDS", "PROFSYS_IDS", "NAME", "CONSTRPID"})
            row.FieldDefs().Add(QLatin1String(name), FieldType::WideString, 255);
        for (const char *name : {"NSID", "TIP", "HIA", "HID"})
            row.FieldDefs().Add(QLatin1String(name), FieldType::Integer);
        row.CreateDataSet();
    }

    // Sets the row's columns, chooses the profile and fitting system, runs the filter.
    bool Passes(bool (TDM::*filter)(DataSet &), const QVariantMap &columns, int profileSystem = 4, int fitting = 7)
    {
        // The filters take the current record of profsys and furn as the user's choice, so moving
        // these cursors is how a case selects its systems. A fatal gtest check would not compile
        // in a function that returns bool.
        EXPECT_TRUE(dm->profsys->Locate(QStringLiteral("ID"), profileSystem));
        EXPECT_TRUE(dm->furn->Locate(QStringLiteral("ID"), fitting));
        // Removes the row of the previous case, so columns the new case does not name are null and
        // set no limit.
        row.EmptyDataSet();
        row.Append();
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
            row.FieldByName(it.key())->SetValue(it.value());
        row.Post();
        // The filter is a pointer to a member function and is called on the module itself; the row
        // is posted by then.
        return (dm.get()->*filter)(row);
    }

    DataSet row;
};

} // namespace

TEST_F(DMFiltersTest, SimpleFiltersFollowProfileSystemFittingAndGroups)
{
    // A negative entry in Group_IDS stands for a single user. With user ID 5, "77,-5" would admit
    // that user, although group 77 alone does not.
    const QString user = QStringLiteral("-") + QString::number(module->_UserId);
    // System 34 is tried against "3,4" to show that whole list entries are compared, not digits.
    // "0" admits every system for gaskets, glass units and sills, but for expanders it means
    // system 0 alone, so these filters cannot share one rule. The scanner name " Tes ter " still
    // matches the login "tester": spaces and case do not count.
    const struct Case {
        const char *name;
        bool (TDM::*filter)(DataSet &);
        QVariantMap columns;
        int profileSystem;
        int fitting;
        bool passes;
    } cases[] = {
        {"accessory of the profile system", &TDM::komplFilterRecord, {{"S_PID", "3,4"}}, 4, 7, true},
        {"accessory of another system", &TDM::komplFilterRecord, {{"S_PID", "3,4"}}, 34, 7, false},
        {"offer option", &TDM::komplFilterRecord, {{"TIP", 11}}, 4, 7, false},
        {"accessory of another group", &TDM::komplFilterRecord, {{"Group_IDS", "77"}}, 4, 7, false},
        {"accessory of this user", &TDM::komplFilterRecord, {{"Group_IDS", QString("77," + user)}}, 4, 7, true},
        {"hidden accessory", &TDM::komplFilterRecord, {{"HIA", 1}}, 4, 7, false},
        {"substituted accessory", &TDM::komplFilterRecord, {{"NSID", 2}}, 4, 7, false},
        {"hidden category", &TDM::komplcatFilterRecord, {{"HID", 1}}, 4, 7, false},
        {"profile system hidden for all", &TDM::profsysFilterRecord, {{"HIA", 1}}, 4, 7, false},
        {"fitting of the system", &TDM::furnFilterRecord, {{"PID", "4"}}, 4, 7, true},
        {"hidden fitting", &TDM::furnFilterRecord, {{"HID", 1}}, 4, 7, false},
        {"decor of the fitting", &TDM::FDecorsFilterRecord, {{"FURNSYS_IDS", "7"}}, 4, 7, true},
        {"decor of another fitting", &TDM::FDecorsFilterRecord, {{"FURNSYS_IDS", "7"}}, 4, 9, false},
        {"lamination of the system", &TDM::LamTypesFilterRecord, {{"PID", "34"}}, 34, 7, true},
        {"gasket of every system", &TDM::UtypesFilterRecord, {{"PID", "0"}}, 34, 7, true},
        {"gasket of another system", &TDM::UtypesFilterRecord, {{"PID", "4"}}, 34, 7, false},
        {"glass unit hidden", &TDM::panetypesFilterRecord, {{"HID", 1}}, 4, 7, false},
        {"glass unit of every system", &TDM::panetypesFilterRecord, {{"PID", "0"}}, 4, 7, true},
        {"sill of every system", &TDM::t_priclFilterRecord, {{"PID", "0"}}, 34, 7, true},
        {"expander 0 with system 4", &TDM::t_rasshFilterRecord, {{"PID", "0"}}, 4, 7, false},
        {"expander 0 with system 0", &TDM::t_rasshFilterRecord, {{"PID", "0"}}, 0, 7, true},
        {"hidden status", &TDM::status_offersFilterRecord, {{"HID", 1}}, 4, 7, false},
        {"scanner of the user", &TDM::NConfigFilterRecord, {{"NAME", " Tes ter "}}, 4, 7, true},
        {"scanner of another user", &TDM::NConfigFilterRecord, {{"NAME", "other"}}, 4, 7, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Passes(c.filter, c.columns, c.profileSystem, c.fitting), c.passes) << c.name;
}

TEST_F(DMFiltersTest, ConstructionTypesAndTableRowsFollowThePanel)
{
    // A refusal also leaves this flag set, and the article filter reads it while a construction
    // loads. It starts as false here, so the later true can only come from the refused row.
    dm->ConstrTypeRejected = false;
    EXPECT_TRUE(Passes(&TDM::constrtypesFilterRecord, {{"PROFSYS_IDS", "4"}}));
    EXPECT_FALSE(dm->ConstrTypeRejected);
    EXPECT_FALSE(Passes(&TDM::constrtypesFilterRecord, {{"PROFSYS_IDS", "5"}}));
    EXPECT_TRUE(dm->ConstrTypeRejected);

    // Type 3 is in the list "2,3"; the fitting column stays null and does not limit.
    TDM::Hooks().ConstrTypeID = [] { return 3; };
    EXPECT_TRUE(Passes(&TDM::FDecorsFilterRecord, {{"CONSTRTYPES_IDS", "2,3"}}));

    // A table row: construction-type positions, then systems "profiles-fittings".
    int position = 2;
    TDM::Hooks().ConstrTypesIndex = [&position] { return position; };
    // This local map hides the fixture's scratch row of the same name; Passes() still fills the
    // fixture's one. Position 2 is in "0,2", and "4-7,8" admits profile system 4 with fitting 7 or
    // 8. The calls below then change the fitting, the profile system and the position in turn, and
    // each change alone is enough for a refusal.
    const QVariantMap row = {{"CONSTRPID", "0,2"}, {"PID", "4-7,8"}};
    EXPECT_TRUE(Passes(&TDM::frstFilterRecord, row));
    EXPECT_FALSE(Passes(&TDM::frstFilterRecord, row, 4, 9));
    EXPECT_FALSE(Passes(&TDM::frstFilterRecord, row, 34, 7));
    position = 1;
    EXPECT_FALSE(Passes(&TDM::frstFilterRecord, row));
    // Both sides of "-" are empty, so any profile system and fitting will do.
    EXPECT_TRUE(Passes(&TDM::frstFilterRecord, {{"PID", "-"}}));
}

TEST_F(DMFiltersTest, FilteredDataSetsHideTheRowsTheirFiltersRefuse)
{
    Exec(Catalogue, QStringLiteral("insert into kompl (id, name, tip) values (51, 'Опция', 11)"));
    Exec(Catalogue, QStringLiteral("insert into kompl (id, name, tip) values (52, 'Ручка', 1)"));
    Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p, hid) values (61, 'Скрыт', 1, 1, 1)"));
    Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p, hid) values (62, 'Заказ', 1, 0, 0)"));
    // The rows were added after the module had started, so the data sets have to be reopened to
    // read them.
    for (DataSet *dataSet : {dm->kompl, dm->status_offers, dm->status_parts})
        dm->ReopenDS(*dataSet);
    // Locate sees only rows the filter admits. Finding 52 next to the missing 51 rules out a data
    // set that is merely empty.
    EXPECT_FALSE(dm->kompl->Locate(QStringLiteral("ID"), 51));
    EXPECT_TRUE(dm->kompl->Locate(QStringLiteral("ID"), 52));
    EXPECT_FALSE(dm->status_offers->Locate(QStringLiteral("ID"), 61));
    EXPECT_TRUE(dm->status_offers->Locate(QStringLiteral("ID"), 62));
    // Status 62 has o = 1 and p = 0, so it is offered for offers but not for parts.
    EXPECT_FALSE(dm->status_parts->Locate(QStringLiteral("ID"), 62));
}
