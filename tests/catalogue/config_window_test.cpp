/*
 * Drives the catalogue editor window over embedded databases the way a user does: triggering
 * actions, clicking buttons, sending keys. Rows go in with Exec before Open, and outcomes are read
 * from the datasets, from Stored, which sees only committed data, or from Messages. A modal dialog
 * blocks the call that opens it, so its answer has to be registered with WhenModal beforehand.
 * Record editors are callbacks in CatalogueSlots, installed before Open. Two tests go through
 * ShowConfigWindow instead, which builds its own window.
 */
#include "config_window_support.h"

#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_record_f.h"
#include "data/dmc/dmc.h"
#include "data/regions_key.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/process_flags.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "common/widget_support.h"

// Category 1 holds both an object and a sub-category. The only message is the refusal, so the
// check comes before any question to the user, and both rows stay.
TEST_F(ConfigWindowTest, ACategoryWithObjectsAndSubCategoriesIsKept)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (2, 1, 'Армирование')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (10, 1, 'P1')"));
    Open();
    ASSERT_TRUE(Data("ds_goodcat").Locate(QStringLiteral("ID"), 1));
    Trigger("DeleteGoodCat");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("В данном разделе есть объекты!")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goodcat")).toInt(), 2);
}

// Unlike categories of goods with objects in them, an addition category that holds just
// sub-categories may go. The single message is the question, which the fixture's default answer
// accepts.
TEST_F(ConfigWindowTest, AnAdditionCategoryWithOnlySubCategoriesIsDeleted)
{
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Подоконники')"));
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (2, 1, 'Белые')"));
    Open();
    ASSERT_TRUE(Data("ds_komplcat").Locate(QStringLiteral("ID"), 1));
    Trigger("DeleteKomplCat");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Удалить Подоконники из базы?")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from komlcat where id = 1")).toInt(), 0);
}

// The chain is 1 > 2 > 3, with 4 apart. Moving 1 under itself or under 3 would cut the branch off
// from the root, so both targets must be refused with a message and pid must stay 0.
TEST_F(ConfigWindowTest, ACategoryIsNotMovedUnderItselfOrItsDescendant)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'A')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (2, 1, 'B')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (3, 2, 'C')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (4, 0, 'D')"));
    for (const int target : {1, 3}) {
        Messages.clear();
        Open();
        ASSERT_TRUE(Data("ds_goodcat").Locate(QStringLiteral("ID"), 1));
        // The picker is answered with a plain OK, so the row this dataset stands on is the one
        // chosen. It has to be positioned before the action opens the picker.
        ASSERT_TRUE(DMC->goodcat_copy->Locate(QStringLiteral("ID"), target));
        // Registered first because Trigger does not return until the picker is closed.
        WhenModal([](QWidget *picker) { qobject_cast<TDictFrm *>(picker)->ButtonOK->click(); });
        Trigger("MoveGoodCat");
        EXPECT_EQ(Messages.size(), 1) << target;
        // value(0) gives an empty string for an empty list, so a missing message fails the check
        // without an out-of-range access.
        EXPECT_TRUE(Messages.value(0).contains(QStringLiteral("подраздел"))) << Messages.value(0).toStdString();
        EXPECT_EQ(Stored(QStringLiteral("select pid from goodcat where id = 1")).toInt(), 0);
        // Open closes nothing itself, so each pass releases the objects in the same order as
        // TearDown before the next target.
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
    }
}

// The allowed counterpart: 4 is no descendant of 1, so the move is committed as pid 4. Moving to
// the top then brings pid back to 0, the value that marks a root.
TEST_F(ConfigWindowTest, MovingToAnotherBranchStoresTheNewParent)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'A')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (4, 0, 'D')"));
    Open();
    ASSERT_TRUE(Data("ds_goodcat").Locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(DMC->goodcat_copy->Locate(QStringLiteral("ID"), 4));
    WhenModal([](QWidget *picker) { qobject_cast<TDictFrm *>(picker)->ButtonOK->click(); });
    Trigger("MoveGoodCat");
    EXPECT_EQ(Stored(QStringLiteral("select pid from goodcat where id = 1")).toInt(), 4);
    Trigger("MoveTopGoodCat");
    EXPECT_EQ(Stored(QStringLiteral("select pid from goodcat where id = 1")).toInt(), 0);
    // WriteCount tells that something was stored; a refused delete leaves it at 0.
    EXPECT_GT(window->WriteCount(), 0);
}

// The editor of a kind as a test installs it: saves or walks away.
void InstallEditor(const char *Kind, bool Save, QStringList *Names = nullptr)
{
    // Names is captured as a pointer, so the caller's list must live for as long as the editor can
    // be called. It receives the name the editor was opened with, before anything is saved.
    CatalogueSlots().RecordEditors.insert(QString::fromLatin1(Kind), [Save, Names](TConfigF &, DataSet &Data) {
        if (Names)
            *Names << Data.FieldByName(QStringLiteral("NAME"))->AsString();
        // Returning with the record neither posted nor applied is how a cancelled editor looks to
        // the window, which then has to drop the record itself.
        if (!Save)
            return;
        // Post only puts the record into the dataset; ApplyUpdates is what sends it to the
        // database, where Stored can find it.
        Data.Post();
        Data.ApplyUpdates(0);
    });
}

TEST_F(ConfigWindowTest, CopiesOfAdditionsAreNamedAsCopiesAndMainProfilesKeepTheirName)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name, gp1) values (5, 0, 'Отлив', 4)"));
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, par1) values (6, 'A-60', 3)"));
    InstallEditor("kompl", true);
    InstallEditor("articuls", true);
    Open();
    // The window's filter could hide the row, and Locate must be able to reach it.
    Data("ds_kompl").SetFiltered(false);
    ASSERT_TRUE(Data("ds_kompl").Locate(QStringLiteral("ID"), 5));
    Trigger("CopyKomplA");
    // The copy gets a new ID and the name with the suffix, but the source's gp1 of 4 is not
    // carried over.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from kompl where name = 'Отлив копия' and id <> 5 and gp1 is null"))
                  .toInt(),
              1);
    Data("ds_articuls").SetFiltered(false);
    ASSERT_TRUE(Data("ds_articuls").Locate(QStringLiteral("ID"), 6));
    Trigger("CopyProfileA");
    // A profile copy keeps its articul unchanged, and par1 goes from 3 to 0, so the copy is told
    // from its source by ID alone.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from articuls where articul = 'A-60' and id <> 6 and par1 = 0"))
                  .toInt(),
              1);
}

// Cancelling has to remove the copy from both the database and the dataset, while the ID it took
// stays spent.
TEST_F(ConfigWindowTest, ACancelledCopyLeavesNoRecordAndItsIDIsNotReused)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name) values (5, 0, 'Отлив')"));
    QStringList shown;
    InstallEditor("kompl", false, &shown);
    Open();
    DataSet &kompl = Data("ds_kompl");
    kompl.SetFiltered(false);
    ASSERT_TRUE(kompl.Locate(QStringLiteral("ID"), 5));
    Trigger("CopyKomplA");
    // The editor already sees the suffixed name, so the copy is renamed before it opens and not on
    // saving.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Отлив копия")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from kompl")).toInt(), 1);
    EXPECT_EQ(kompl.RecordCount(), 1);
    // Reserving also spends an ID, which gives a fixed point to count from.
    const int first = module->ReserveGID(QStringLiteral("kompl"));
    ASSERT_TRUE(kompl.Locate(QStringLiteral("ID"), 5));
    Trigger("CopyKomplA");
    // If first is 7, the second copy takes 8 and the next reservation must be above 8. Were the ID
    // of a cancelled copy handed back, the reservation would return 8 again.
    EXPECT_GT(module->ReserveGID(QStringLiteral("kompl")), first + 1);
}

// Commands that open an editor depend on the slot for their kind. Only kompl is installed here, so
// its commands work while those for panes and objects are disabled.
TEST_F(ConfigWindowTest, KindsWithoutAnEditorHaveTheirCommandsDisabled)
{
    InstallEditor("kompl", true);
    Open();
    // DeletePaneA is in this list although panes have no editor: deleting does not need one.
    for (const char *name : {"EditKomplA", "AddKomplA", "CopyKomplA", "DeleteKomplA", "DeletePaneA"})
        EXPECT_TRUE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name : {"EditPaneA", "AddPaneA", "CopyPanesA", "EditObjectA", "AddObjectA", "TreeA"})
        EXPECT_FALSE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
}

// The topic follows the sub-page in front, not just the main page: two sub-pages of TabSheetList
// give 6070200 and 0. A null SubPages means the main page alone decides.
TEST_F(ConfigWindowTest, F1AsksTheTopicOfTheSubPageInFront)
{
    Open();
    struct Case {
        const char *Page;
        const char *SubPages;
        const char *SubPage;
        int Topic;
    };
    for (const Case &c : {Case{"TabSheetGoods", nullptr, nullptr, 6020000},
                          Case{"TabSheetList", "PageControlList", "TabSheet13", 6070200},
                          Case{"TabSheetList", "PageControlList", "TabSheet46", 0},
                          Case{"TabSheet4", "PageControl3", "TabSheet16", 6050400},
                          Case{"TabSheetNMans", "PageControl7", "TabSheetNRacks", 0}}) {
        // Emptied for each case, so the comparison below also proves that one key release asks
        // exactly once.
        Topics.clear();
        window->PageControlGlobal->setCurrentWidget(window->findChild<QWidget *>(QString::fromLatin1(c.Page)));
        if (c.SubPages) {
            window->findChild<QTabWidget *>(QString::fromLatin1(c.SubPages))
                ->setCurrentWidget(window->findChild<QWidget *>(QString::fromLatin1(c.SubPage)));
        }
        // The window acts on the release of F1, not on the press. The event is sent straight to
        // the window, so no widget needs the focus.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &release);
        // A sub-page without a topic still asks, with topic 0; the list then holds one zero and is
        // not empty.
        EXPECT_EQ(Topics, std::vector<int>{c.Topic}) << c.Page;
    }
}

// The three rows name an existing system, a missing system and none. With no system chosen the
// filter shows rows 2 and 3; with system 7 it shows 1 and 3. The row with an empty pid appears in
// both views, since it is tied to no system.
TEST_F(ConfigWindowTest, TheSpecialProfileFilterAtZeroShowsRecordsThatNameNoExistingSystem)
{
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (7, 'Система')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid) values (1, 'Своя', '7')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid) values (2, 'Чужая', '99')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid) values (3, 'Ничья', '')"));
    Open();
    const auto shown = [this] {
        QList<int> ids;
        DataSet &pricl = Data("ds_pricl");
        for (pricl.First(); !pricl.Eof(); pricl.Next())
            ids << pricl.FieldByName(QStringLiteral("ID"))->AsInteger();
        // Sorted so that the check does not depend on the list's own order.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The system box has not been touched yet, so the filter runs with the value 0.
    Trigger("FilterPriclA");
    EXPECT_EQ(shown(), (QList<int>{2, 3}));
    window->DBLookupComboBox2->setCurrentIndex(window->DBLookupComboBox2->findText(QStringLiteral("Система")));
    // The filter does not follow the box by itself in this test; triggering the action again
    // applies the new choice.
    Trigger("FilterPriclA");
    EXPECT_EQ(shown(), (QList<int>{1, 3}));
}

// The generic editor keeps a list panel only when the table has the matching field. Of the two
// tables, constrtypes has profsys_ids and shows that panel; colors has none of these fields, and
// its editor must also be lower, not merely blank in that place.
TEST_F(ConfigWindowTest, ATableWithoutListFieldsShrinksTheGenericEditor)
{
    Exec(dbCatalogue, QStringLiteral("insert into colors (id, name) values (1, 'Синий')"));
    Exec(dbCatalogue, QStringLiteral("insert into constrtypes (id, name, profsys_ids) values (1, 'Окно', '')"));
    Open();
    DataSource &colors = *window->Source(QStringLiteral("ds_colors"));
    colors.GetDataSet()->Edit();
    TEditRecordF plain(colors, 0, QString(), window.get());
    DataSource &types = *window->Source(QStringLiteral("ds_constrtypes"));
    types.GetDataSet()->Edit();
    TEditRecordF listed(types, 0, QString(), window.get());
    // The dialogs are never shown, so isVisible would be false for every panel; isHidden tells
    // which ones were hidden explicitly.
    for (QWidget *panel : {plain.PanelProfSys, plain.PanelFurnSys, plain.PanelCTypes})
        EXPECT_TRUE(panel->isHidden()) << panel->objectName().toStdString();
    EXPECT_FALSE(listed.PanelProfSys->isHidden());
    EXPECT_LT(plain.sizeHint().height(), listed.sizeHint().height());
    // Both records were put into edit state only for the editors' sake, so nothing is to be
    // stored.
    colors.GetDataSet()->Cancel();
    types.GetDataSet()->Cancel();
}

// Either decimal sign has to lead to the same stored text. The coefficient fields are built from
// the database's rows and named by ID: IC_E_ with the region and RC_E_ with the profile system.
TEST_F(ConfigWindowTest, RegionCoefficientsTypedWithCommaOrPointStoreOneNumber)
{
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, dsc) values (7, 'P', 'Система 7')"));
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name) values (1, 'Юг')"));
    Open();
    DataSet &regions = Data("ds_regions");
    ASSERT_TRUE(regions.Locate(QStringLiteral("ID"), 1));
    QStringList stored;
    for (const char *typed : {"1,5", "1.5"}) {
        regions.Edit();
        // Passing true fills the panel from the current record, and false writes the panel back
        // into it. The record has to be in edit state for the second call.
        panels->DockDrop(QStringLiteral("PanelRegions"), true);
        auto *edit = panels->findChild<QLineEdit *>(QStringLiteral("IC_E_1"));
        ASSERT_NE(edit, nullptr);
        // There is no region 2, so no field for it may appear.
        EXPECT_EQ(panels->findChild<QLineEdit *>(QStringLiteral("IC_E_2")), nullptr);
        ASSERT_NE(panels->findChild<QLineEdit *>(QStringLiteral("RC_E_7")), nullptr);
        edit->setText(QString::fromLatin1(typed));
        panels->DockDrop(QStringLiteral("PanelRegions"), false);
        TECXMLParser document;
        // Reads the field's own content back with the region keys, to check what was written and
        // not what the panel shows. The coefficient of region 1 is in II_1.
        LoadFromBlob(document, *regions.FieldByName(QStringLiteral("DATA")), RegionsStartKey, RegionsMultKey,
                     RegionsKey);
        stored << document.Root()->NamedItem(QStringLiteral("II_1"))->Text();
        // Drops the edit, so that the second spelling starts from the same unchanged record.
        regions.Cancel();
    }
    EXPECT_EQ(stored.value(0), stored.value(1));
    EXPECT_EQ(stored.value(0).toDouble(), 1.5);
}

// One bad field has to stop the whole save: the dialog is not accepted, the message quotes the
// text typed, and the valid new name is not stored either.
TEST_F(ConfigWindowTest, ARegionCoefficientThatIsNoNumberKeepsTheEditorOpen)
{
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name) values (1, 'Юг')"));
    Open();
    DataSource &source = *window->Source(QStringLiteral("ds_regions"));
    ASSERT_TRUE(source.GetDataSet()->Locate(QStringLiteral("ID"), 1));
    source.GetDataSet()->Edit();
    TEditRecordF editor(source, 0, QStringLiteral("PanelRegions"), window.get());
    editor.findChild<QLineEdit *>(QStringLiteral("IC_E_1"))->setText(QStringLiteral("полтора"));
    editor.findChild<QLineEdit *>(QStringLiteral("NAME"))->setText(QStringLiteral("Север"));
    editor.OkClick();
    // A result of 0 means the dialog was not accepted.
    EXPECT_EQ(editor.result(), 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.at(0).contains(QStringLiteral("полтора")));
    EXPECT_EQ(Stored(QStringLiteral("select name from regions where id = 1")).toString(), QStringLiteral("Юг"));
    source.GetDataSet()->Cancel();
}

// A password in the older form, an underscore before the encoded text, must be readable in the
// panel, and writing the panel back must convert it to the present form, even if the user changed
// nothing.
TEST_F(ConfigWindowTest, AnOlderUserPasswordShowsDecodedAndIsSavedScrambled)
{
    const QString older = QLatin1Char('_') + AnsiToText(EncodeHostPas(TextToAnsi(QStringLiteral("тайна"))));
    // Users live in the orders database, not in the catalogue, and the encoded text goes in as a
    // parameter, so its characters need no quoting.
    Exec(dbOrders, QStringLiteral("insert into users (id, name, passwrd) values (50, 'Иван', ?)"), {older});
    Open();
    DataSet &users = Data("ds_users");
    ASSERT_TRUE(users.Locate(QStringLiteral("ID"), 50));
    users.Edit();
    panels->DockDrop(QStringLiteral("UserPanel"), true);
    EXPECT_EQ(panels->MaskEdit2N->text(), QStringLiteral("тайна"));
    panels->DockDrop(QStringLiteral("UserPanel"), false);
    const QString stored = users.FieldByName(QStringLiteral("PASSWRD"))->AsString();
    // Compares with a fresh scrambling of the same text, which also shows that the older form is
    // gone.
    EXPECT_EQ(stored, ScrambleStoredPassword(QStringLiteral("тайна")));
    // The stored value has to lead back to the same password, or the user could no longer be shown
    // it.
    EXPECT_EQ(UnscrambleStoredPassword(stored), QStringLiteral("тайна"));
    users.Cancel();
}

// One panel object serves all the records in turn, so whatever is typed for one notice stays in
// its controls unless filling clears it.
TEST_F(ConfigWindowTest, TheNoticePanelForgetsTheFileOfThePreviousNotice)
{
    Exec(dbCatalogue, QStringLiteral("insert into notice (id, name) values (1, 'Первое')"));
    Exec(dbCatalogue, QStringLiteral("insert into notice (id, name) values (2, 'Второе')"));
    Open();
    DataSet &notices = Data("ds_notice");
    ASSERT_TRUE(notices.Locate(QStringLiteral("ID"), 1));
    notices.Edit();
    panels->DockDrop(QStringLiteral("NoticePanel"), true);
    panels->NoticeFileName->setText(QStringLiteral("/nowhere/picture.png"));
    // The first notice is cancelled without writing the panel back, so only the next fill can
    // clear the file name.
    notices.Cancel();
    ASSERT_TRUE(notices.Locate(QStringLiteral("ID"), 2));
    notices.Edit();
    panels->DockDrop(QStringLiteral("NoticePanel"), true);
    EXPECT_TRUE(panels->NoticeFileName->text().isEmpty());
    // A path left over from notice 1 points to no file and would be taken for a picture of notice
    // 2 here.
    EXPECT_NO_THROW(panels->DockDrop(QStringLiteral("NoticePanel"), false));
    notices.Cancel();
}

// Storing can bring control back to the Apply button before the first run has ended. The test
// forces this from BeforePost, in the middle of the run.
TEST_F(ConfigWindowTest, ApplyCannotRunTwiceAtOnce)
{
    QList<bool> enabledWhileRunning;
    int runs = 0;
    // The fittings grid, stored by Apply, names its fittings system first.
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn) values (1, 'Фурнитура')"));
    Open();
    Data("ds_furn").Events().BeforePost = [&](DataSet &) {
        ++runs;
        enabledWhileRunning << window->BtnApply->isEnabled();
        // A click on a disabled button does nothing, so this line tests the button's state. The
        // direct call below goes past that state, so BtnApplyClick needs a guard of its own.
        window->BtnApply->click();
        window->BtnApplyClick();
    };
    QWidget *grid = window->findChild<QWidget *>(QStringLiteral("TabFS"));
    window->PageControlGlobal->setTabVisible(window->PageControlGlobal->indexOf(grid), true);
    window->BtnApply->click();
    // A nested run that got through would reach BeforePost again and raise the count to 2.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(enabledWhileRunning, QList<bool>{false});
    // The button must come back after the run, or the window could apply only once.
    EXPECT_TRUE(window->BtnApply->isEnabled());
}

TEST_F(ConfigWindowTest, ARefusedDeleteChangesNothing)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name) values (5, 0, 'Отлив')"));
    Open();
    DataSet &kompl = Data("ds_kompl");
    kompl.SetFiltered(false);
    ASSERT_TRUE(kompl.Locate(QStringLiteral("ID"), 5));
    // Answer is what the message box returns to the code that asked. Other tests leave it at its
    // default, which agrees.
    Answer = mrCancel;
    Trigger("DeleteKomplA");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Удалить комплектующую Отлив из базы?")});
    EXPECT_EQ(kompl.RecordCount(), 1);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from kompl")).toInt(), 1);
    // A refusal must not count as a write either, so a caller that looks at WriteCount sees no
    // change.
    EXPECT_EQ(window->WriteCount(), 0);
}

// This opening takes the account values in through a struct and writes them back when the window
// closes, even though it closes by reject. The checks run inside the modal callback, since the
// window exists only while ShowConfigWindow is running.
TEST_F(ConfigWindowTest, TheUserAccountsOpeningShowsThatPageAloneAndGivesBackItsValues)
{
    UserAccountValues accounts{true, QStringLiteral("old")};
    WhenModal([](QWidget *modal) {
        // Hides the fixture's own window, which stays empty in this test because Open is not
        // called.
        auto *window = qobject_cast<TConfigF *>(modal);
        EXPECT_EQ(window->PageControlGlobal->count(), 1);
        EXPECT_EQ(window->PageControlList->count(), 1);
        EXPECT_EQ(window->PageControlList->currentWidget()->objectName(), QStringLiteral("UsersTabSheet"));
        EXPECT_FALSE(window->BtnApply->isEnabled());
        EXPECT_TRUE(window->CBXDisableACU->isChecked());
        EXPECT_EQ(window->UsersEditPSW->text(), QStringLiteral("old"));
        // The module's filters read the window's values, the controls of the pages left out too.
        EXPECT_FALSE(window->Values().ShowAllGoods);
        window->CBXDisableACU->setChecked(false);
        window->UsersEditPSW->setText(QStringLiteral("new"));
        window->reject();
    });
    // The result is 0 for a rejected window, yet accounts holds the new values. A caller must
    // therefore not take 0 to mean that nothing changed.
    EXPECT_EQ(ShowConfigWindow(*module, settings, ConfigPages::UserAccounts, &accounts), 0);
    EXPECT_FALSE(accounts.DisableACU);
    EXPECT_EQ(accounts.Password, QStringLiteral("new"));
    // ShowConfigWindow has to release DMC itself, just as the fixture does for Open.
    EXPECT_EQ(DMC, nullptr);
}

// The same page and flag are checked in both openings, so the first pass proves that they are
// there to be hidden.
TEST_F(ConfigWindowTest, TheOpeningWithoutPricesHidesRatesAndMargins)
{
    for (const ConfigPages pages : {ConfigPages::All, ConfigPages::WithoutPrices}) {
        WhenModal([pages](QWidget *modal) {
            auto *window = qobject_cast<TConfigF *>(modal);
            const int rates = window->PageControlGlobal->indexOf(window->findChild<QWidget *>(QStringLiteral("TabSheet3")));
            // indexOf gives -1 for a page that was taken out, and isTabVisible is false for that
            // index, so a page hidden or removed passes alike.
            EXPECT_EQ(window->PageControlGlobal->isTabVisible(rates), pages == ConfigPages::All);
            // The flag belongs to the process and not to the window, so each opening has to set it
            // anew; the second pass would otherwise still see the value of the first.
            EXPECT_EQ(Flags().ObjectPrices, pages == ConfigPages::All);
            window->reject();
        });
        ShowConfigWindow(*module, settings, pages);
    }
}

// The editor is given its topic when it is created. With 6070500 it asks once; with 0 it asks
// nothing, unlike the main window, which passes the 0 on.
TEST_F(ConfigWindowTest, F1InTheGenericEditorAsksItsTopicWhenThereIsOne)
{
    Exec(dbCatalogue, QStringLiteral("insert into colors (id, name) values (1, 'Синий')"));
    Open();
    DataSource &colors = *window->Source(QStringLiteral("ds_colors"));
    for (const int topic : {6070500, 0}) {
        Topics.clear();
        colors.GetDataSet()->Edit();
        TEditRecordF editor(colors, topic, QString(), window.get());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&editor, &release);
        EXPECT_EQ(Topics, topic > 0 ? std::vector<int>{topic} : std::vector<int>{});
        colors.GetDataSet()->Cancel();
    }
}

// Two goods pickers on one panel write to different fields, and cancelling a picker keeps the
// earlier choice. The template button stores a file name without its folder.
TEST_F(ConfigWindowTest, PanelPickersStoreTheChosenObjectAndTheTemplateName)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Инструмент')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (10, 1, 'Фреза')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (11, 1, 'Сверло')"));
    Exec(dbCatalogue, QStringLiteral("insert into omrules (id) values (1)"));
    Exec(dbCatalogue, QStringLiteral("insert into reports (id, name) values (1, 'old.fr3')"));
    Open();
    DataSet &rules = Data("ds_omrules");
    ASSERT_TRUE(rules.Locate(QStringLiteral("ID"), 1));
    QWidget *panel = panels->Panel(QStringLiteral("OmRulesPanel"));
    // Presses a picker button and answers the dialog it opens: an ID chooses that row, a negative
    // one cancels. The answer is registered before the click, because the click returns only when
    // the dialog is closed.
    const auto pick = [panel](const char *Button, int ID) {
        WhenModal([ID](QWidget *modal) {
            auto *picker = qobject_cast<TDictFrm *>(modal);
            ASSERT_NE(picker, nullptr);
            if (ID < 0) {
                picker->reject();
                return;
            }
            // Moving the picker's own dataset is the same as selecting the row in its list; OK
            // then takes the current row.
            ASSERT_TRUE(picker->DS->GetDataSet()->Locate(QStringLiteral("ID"), ID));
            picker->ButtonOK->click();
        });
        panel->findChild<QPushButton *>(QString::fromLatin1(Button))->click();
    };
    // The test never calls Edit on rules, so the picker has to bring the record into edit state
    // before it sets the field.
    pick("GoodName1Button", 11);
    pick("GoodName2Button", 10);
    EXPECT_EQ(rules.FieldByName(QStringLiteral("G_ID1"))->AsInteger(), 11);
    EXPECT_EQ(rules.FieldByName(QStringLiteral("G_ID2"))->AsInteger(), 10);
    pick("GoodName1Button", -1);
    // Still 11 from the first pick: a cancelled dialog neither clears nor rewrites the field.
    EXPECT_EQ(rules.FieldByName(QStringLiteral("G_ID1"))->AsInteger(), 11);
    rules.Cancel();

    DataSet &reports = Data("ds_reports");
    ASSERT_TRUE(reports.Locate(QStringLiteral("ID"), 1));
    // Takes the place of the file dialog. Only the part after the last slash, offer_g.fr3, may
    // reach the record.
    panels->ChooseTemplate = [] { return QStringLiteral("/home/dealer/reports/offer_g.fr3"); };
    panels->Panel(QStringLiteral("Reportpanel"))->findChild<QPushButton *>(QStringLiteral("ReportFileButton"))->click();
    EXPECT_EQ(reports.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("offer_g.fr3"));
    reports.Cancel();

    EXPECT_EQ(panels->LabelFCO->text(), panels->LabelFC->text() + QStringLiteral(" прод."));
}

// The order and captions of columns come from the catalogue's own tables and not from the
// database, where the names are in upper case.
TEST_F(ConfigWindowTest, ListsShowCaptionsAndTheirMainColumnsFirst)
{
    Open();
    auto *grid = window->findChild<TvDBGrid *>(QStringLiteral("VDBGrid1"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnField(1)->FieldName(), QStringLiteral("MAT_NAME"));
    EXPECT_EQ(grid->ColumnCaption(QStringLiteral("MAT_NAME")), QStringLiteral("Наименование"));
    EXPECT_TRUE(grid->ColumnVisible(QStringLiteral("ARTICUL")));
    // Further fields wait in the title's menu, captioned where the catalogue knows them.
    EXPECT_FALSE(grid->ColumnVisible(QStringLiteral("OptCode")));
    EXPECT_TRUE(grid->ColumnCustomizable(QStringLiteral("OptCode")));
    EXPECT_EQ(grid->ColumnCaption(QStringLiteral("PID")), QStringLiteral("Раздел"));
    // A region's coefficients stay out of its list.
    auto *regions = window->findChild<TvDBGrid *>(QStringLiteral("TabSheet59Grid"));
    ASSERT_NE(regions, nullptr);
    EXPECT_FALSE(regions->ColumnVisible(QStringLiteral("DATA")));
    EXPECT_EQ(regions->ColumnCaption(QStringLiteral("DSC")), QStringLiteral("Обозначение"));
}

// Delete is the way to empty a lookup box, which has no blank row to choose. Values() then has to
// report 0 for it.
TEST_F(ConfigWindowTest, DeleteEmptiesTheCurrencyAndMarginFilters)
{
    Exec(dbPrices, QStringLiteral("insert into currency (id, name) values (4, 'Евро')"));
    Exec(dbPrices, QStringLiteral("insert into margins (id, name) values (5, 'Опт')"));
    Open();
    for (DBLookupComboBox *box : {window->DBLookupComboBoxCurrency, window->DBLookupComboBoxMargins}) {
        ASSERT_GT(box->count(), 0);
        // The only row of each table is chosen. Values() reports its ID, 4 or 5, and not the
        // position 0 in the list.
        box->setCurrentIndex(0);
    }
    EXPECT_EQ(window->Values().GoodsCurrencyID, 4);
    EXPECT_EQ(window->Values().GoodsMarginID, 5);
    for (DBLookupComboBox *box : {window->DBLookupComboBoxCurrency, window->DBLookupComboBoxMargins}) {
        // The boxes act on the press of the key, whereas F1 is taken on its release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(window->Values().GoodsCurrencyID, 0);
    EXPECT_EQ(window->Values().GoodsMarginID, 0);
}
