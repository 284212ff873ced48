// Offer files through the automation object on the orders window of a
// working session.

#include "journal_lines.h"
#include "offers_window_support.h"

#include "data/settings/settings_values.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "server/brelmox_srv_f.h"

#include <QCheckBox>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the automation object's load, save, status and delete calls in-process against an orders
// window published through the global ViewOffersF. A call's own answer is checked against what it
// left elsewhere: committed rows in the database, lines in the journal, boxes collected in
// messages, and the window's current tab. The extended load reports a refused file as success with
// -1 and puts the reason in the journal, so its tests need both. SetOfferStatus takes no order and
// works on the current one, which is why a GetOfferInfo has to come before it.
class AutomationOffersWindow : public OffersWindowTest {
protected:
    void SetUp() override
    {
        // The base class comes first because Window() is its window; TearDown goes the other way
        // and clears the pointer before the base takes the window down.
        OffersWindowTest::SetUp();
        ViewOffersF = &Window();
        QFile file(Damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The leading bytes do not match the text as its check value, which is what makes a load
        // report a CRC error. The file is closed when SetUp returns, before a test reads it.
        file.write("\x01\x02\x03\x04 no order in here");
    }
    void TearDown() override
    {
        ViewOffersF = nullptr;
        OffersWindowTest::TearDown();
    }

    // Status 3 listed, and order "a-7" (ID 2) found and current.
    void FindOrderWithAStatusToTake()
    {
        Exec(Catalogue, QStringLiteral("insert into status (id, name, o, p) values (3, 'Принят', 1, 0)"));
        // The row was inserted past this dataset, so it is reopened to list the new status.
        dm->status_offers->Close();
        dm->status_offers->Open();
        QVariant info;
        bool found = false;
        ASSERT_TRUE(Object.GetOfferInfo(QStringLiteral("a-7"), info, found).Succeeded());
        ASSERT_TRUE(found);
    }

    QTemporaryDir Files;
    // Built from Files, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    const QString Damaged = Files.filePath(QStringLiteral("damaged.bxo"));
    TBrelmoxSRV Object;
};

} // namespace

// The extended load shows a reading error, where nobody sees a box in the
// journal, and succeeds with -1; the plain load fails with it.
TEST_F(AutomationOffersWindow, ALoadOfAnyOtherKindGoesToTheCalculationsTabAndADamagedFileGivesMinusOneWithoutABox)
{
    // 0 is the kind for the orders tab; 1 and the arbitrary 7 show that another number leads to
    // the calculations tab.
    for (const int kind : {1, 7}) {
        // Each pass starts on the orders tab, so that ending on PTab is the work of this load and
        // not left over from the pass before.
        Window().PageControl1->setCurrentWidget(Window().OTab);
        int value = 0;
        const JournalLines journal;
        const AutomationStatus status = Object.LoadOfferFromFileEx(Damaged, kind, 0, 1, value);
        EXPECT_TRUE(status.Succeeded()) << status.Message.toStdString();
        EXPECT_TRUE(journal.Text().contains(QStringLiteral("CRC"))) << journal.Text().toStdString();
        EXPECT_EQ(value, -1);
        EXPECT_EQ(Window().PageControl1->currentWidget(), Window().PTab) << kind;
        EXPECT_TRUE(Window().CheckBox1->isChecked());
    }
    int value = 0;
    // Kind 0 goes back to the orders tab, and the 0 as fourth argument clears the check box that
    // the loop left ticked.
    EXPECT_TRUE(Object.LoadOfferFromFileEx(Damaged, 0, 0, 0, value).Succeeded());
    EXPECT_EQ(value, -1);
    EXPECT_EQ(Window().PageControl1->currentWidget(), Window().OTab);
    EXPECT_FALSE(Window().CheckBox1->isChecked());

    const AutomationStatus plain = Object.LoadOfferFromFile(Damaged, value);
    EXPECT_FALSE(plain.Succeeded());
    EXPECT_FALSE(plain.Message.isEmpty());
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" / ")).toStdString();
}

TEST_F(AutomationOffersWindow, AnOrderSavedToAFileIsLoadedBackAsANewOrder)
{
    // The window's orders were written with their IDs; new ones come after.
    Exec(Orders, QStringLiteral("set generator offers_id to 100"));
    const QString path = Files.filePath(QStringLiteral("A-7.bxo"));
    bool saved = false;
    const AutomationStatus save = Object.SaveOfferToFile(2, path, saved);
    ASSERT_TRUE(save.Succeeded()) << save.Message.toStdString();
    EXPECT_TRUE(saved);
    ASSERT_TRUE(QFile::exists(path));
    // An unknown ID is not a failure: the call succeeds and answers false, and starting from true
    // shows that the answer was written.
    bool missing = true;
    ASSERT_TRUE(Object.SaveOfferToFile(999, Files.filePath(QStringLiteral("none.bxo")), missing).Succeeded());
    EXPECT_FALSE(missing);

    // The order's GUID may be in the orders once: the saved one goes first.
    Exec(Orders, QStringLiteral("delete from offers where id = 2"));
    int value = -1;
    const AutomationStatus load = Object.LoadOfferFromFileEx(path, 0, 0, 0, value);
    ASSERT_TRUE(load.Succeeded()) << load.Message.toStdString();
    // An ID above 100 comes from the generator, so the order was stored as a new one and did not
    // take back its old ID 2.
    EXPECT_GT(value, 100) << messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = ?"), {value}).toInt(), 1);
}

// A saved copy of a stored document would share its GUID, and the two would
// refuse each other's changes: whichever tab it goes to, the load is
// refused before anything is stored.
TEST_F(AutomationOffersWindow, ACopyOfAStoredDocumentIsRefusedBeforeAnythingIsStored)
{
    Exec(Orders, QStringLiteral("set generator offers_id to 100"));
    // Joins the three row counts into one string, so a single comparison notices a row added to or
    // removed from any of these tables.
    const QString stored = QStringLiteral("select (select count(*) from offers) || '/' || "
                                          "(select count(*) from constructions) || '/' || "
                                          "(select count(*) from offers_ch) from rdb$database");
    const QString path = Files.filePath(QStringLiteral("copy.bxo"));
    const struct {
        int Saved;
        int Kind;
    } cases[] = {{2, 0}, {2, 1}, {3, 0}, {3, 1}};
    // Crosses documents 2 and 3 with both kinds, so each is loaded once into its own tab and once
    // into the other.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "document " << c.Saved << " into kind " << c.Kind);
        bool saved = false;
        ASSERT_TRUE(Object.SaveOfferToFile(c.Saved, path, saved).Succeeded());
        ASSERT_TRUE(saved);
        // Counted after the save, so that only the load can account for a difference.
        const QString before = Committed(Orders, stored).toString();
        messages.clear();
        int value = 0;
        const JournalLines journal;
        const AutomationStatus load = Object.LoadOfferFromFileEx(path, c.Kind, 0, 0, value);
        EXPECT_TRUE(load.Succeeded()) << load.Message.toStdString();
        EXPECT_TRUE(journal.Text().contains(QStringLiteral("Дублирование GUID заказов не допускается")))
            << journal.Text().toStdString();
        EXPECT_EQ(value, -1);
        EXPECT_EQ(Committed(Orders, stored).toString(), before);
        // The stored GUIDs follow the ID, as {G2} for document 2; a count of 1 means the original
        // is still there and no copy joined it.
        EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where guid = ?"),
                            {QStringLiteral("{G%1}").arg(c.Saved)})
                      .toInt(),
                  1);
    }
}

TEST_F(AutomationOffersWindow, AnOrderFoundByItsNumberTakesAStatusAndIsDeletedWithoutAQuestion)
{
    // A fatal assertion inside the helper only leaves the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(FindOrderWithAStatusToTake());
    const AutomationStatus status = Object.SetOfferStatus(3);
    ASSERT_TRUE(status.Succeeded()) << status.Message.toStdString();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select STATUSID from offers where id = 2")).toInt(), 3);

    messages.clear();
    bool deleted = false;
    // The order is stored as "A-7", so the lower-case number also shows that the search ignores
    // case.
    const AutomationStatus deletion = Object.DeleteOfferByTextNo(QStringLiteral("a-7"), deleted);
    ASSERT_TRUE(deletion.Succeeded()) << deletion.Message.toStdString();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = 2")).toInt(), 0);
    // Deleting a number that is no longer there succeeds and answers false.
    ASSERT_TRUE(Object.DeleteOfferByTextNo(QStringLiteral("a-7"), deleted).Succeeded());
    EXPECT_FALSE(deleted);
}

// Another user holds the order: the status and the delete fail with the
// database's refusal, no box is put up, nothing is recorded, and no later
// apply writes the refused change behind the caller's back.
TEST_F(AutomationOffersWindow, UnderAnotherUsersLockTheStatusAndTheDeleteFailWithTheRefusalAndNoBox)
{
    ASSERT_NO_FATAL_FAILURE(FindOrderWithAStatusToTake());
    const QString records = QStringLiteral("select count(*) from offers_ch where oid = 2");
    const int before = Committed(Orders, records).toInt();
    messages.clear();
    // Starts as true, so the check after the block shows that a failed delete still resets it.
    bool deleted = true;
    {
        FbConnection other;
        other.SetDatabaseName(folder.Path(Orders));
        other.SetUserName(QStringLiteral("SYSDBA"));
        // Left uncommitted, this update keeps the row held by the second connection, and the
        // object's own writes to order 2 are refused until the rollback.
        FbExecute(other.DefaultTransaction(), QStringLiteral("update offers set zrem = 'other' where id = 2"));
        const AutomationStatus status = Object.SetOfferStatus(3);
        EXPECT_FALSE(status.Succeeded());
        EXPECT_TRUE(status.Message.contains(QStringLiteral("изменяется другим пользователем"))) << status.Message.toStdString();
        const AutomationStatus deletion = Object.DeleteOfferByTextNo(QStringLiteral("a-7"), deleted);
        EXPECT_FALSE(deletion.Succeeded());
        EXPECT_TRUE(deletion.Message.contains(QStringLiteral("изменяется другим пользователем")))
            << deletion.Message.toStdString();
        other.DefaultTransaction().Rollback();
    }
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" / ")).toStdString();
    // The row is free again by now, so a refused change still waiting in the dataset would be
    // written here and show up in the checks below.
    dm->offersApplyUpdates(-1);
    // The order had no status before, and coalesce turns that null into 0; a 3 would mean the
    // refused status got through.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select coalesce(statusid, 0) from offers where id = 2")).toInt(), 0);
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where id = 2")).toInt(), 1);
    EXPECT_EQ(Committed(Orders, records).toInt(), before);
}

TEST_F(AutomationOffersWindow, TheCallersNumberingSetChecksTheLoadedOrderAndTheUsersOwnComesBack)
{
    // Only the personal set refuses a number that another order has.
    SettingsValues &values = dm->Values();
    const SettingTable common = SettingTable::Catalogue;
    const SettingTable personal = SettingTable::Personal;
    for (const SettingTable table : {common, personal})
        values.Value<bool>(table, 52) = true;
    // Setting 53 is the one that differs between the two sets: off in the common one, on in the
    // personal one, so the same file is accepted under one and refused under the other.
    values.Value<bool>(common, 53) = false;
    values.Value<bool>(personal, 53) = true;
    values.Value<bool>(personal, 1014) = false;
    dm->UpdateUserNP();
    Exec(Orders, QStringLiteral("set generator offers_id to 100"));
    const QString path = Files.filePath(QStringLiteral("A-7.bxo"));
    bool saved = false;
    ASSERT_TRUE(Object.SaveOfferToFile(2, path, saved).Succeeded());
    ASSERT_TRUE(saved);
    // The copy keeps the number "A-7" of order 2, but not its GUID.
    Exec(Orders, QStringLiteral("update offers set guid = '{other}' where id = 2"));

    // The low byte chooses: 0x101 the personal set, 0x100 the common one.
    messages.clear();
    // Starts at 0, so the -1 below must come from the refused load.
    int refused = 0;
    {
        const JournalLines journal;
        EXPECT_TRUE(Object.LoadOfferFromFileEx(path, 0, 0x101, 0, refused).Succeeded());
        EXPECT_TRUE(journal.Text().contains(QStringLiteral("Дублирование номеров заказов"))) << journal.Text().toStdString();
    }
    EXPECT_EQ(refused, -1);
    // The load ran under the personal set; even though it was refused, the user's own common
    // numbering has to be in force again.
    EXPECT_FALSE(dm->Numbering().Personal);
    EXPECT_FALSE(dm->Numbering().UniqueNumbers);

    messages.clear();
    int loaded = -1;
    ASSERT_TRUE(Object.LoadOfferFromFileEx(path, 0, 0x100, 0, loaded).Succeeded());
    EXPECT_GT(loaded, 0) << messages.join(QStringLiteral(" / ")).toStdString();
    // Order 2 and the loaded copy now share the number, which the common set allows.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select count(*) from offers where notext = 'A-7'")).toInt(), 2);
}
