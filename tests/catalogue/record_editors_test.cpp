/*
 * Drives the catalogue's record editors end to end: a test seeds rows by SQL, opens the
 * configuration window, puts a data set row into edit state and builds an editor on that data set.
 * The editor's work is then judged in three places: the fields of the pending row, the messages
 * the fixture collected, and the database itself as read back by Stored. Rows seeded after the
 * window has opened are unknown to its data sets until these are refreshed. The table of generated
 * object names behind GlobalObjects is shared too: building or refreshing an editor fills it for
 * that record, so checks on it must follow that step. Modal dialogs are answered by a handler that
 * has to be armed before the click or command that opens them.
 */
#include "config_window_support.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/object_names.h"
#include "catalogue/record_objects.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/crlam_pos_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/global_object_labels.h"
#include "catalogue/ui/import_prices_f.h"
#include "catalogue/ui/object_refs.h"
#include "catalogue/ui/record_editors.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include "common/test_support.h"

#include <QApplication>
#include <QImage>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryFile>

#include "common/widget_support.h"

// The record editors over the catalogue window on embedded databases, with
// the object editor's slots recording what they were asked to open.
class RecordEditorsTest : public ConfigWindowTest {
protected:
    // The base fixture comes first because the insert below needs its catalogue database.
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        RegisterObjectEditor();
        RegisterRecordEditors();
        // AddObject files its objects under pid 1, and this group is that parent.
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    }
    void TearDown() override
    {
        // The modifier override is set outside the window, so it is dropped here; otherwise a test
        // that simulated Shift would leave it held for the tests after it.
        SetKeyboardModifiersForTests(std::nullopt);
        ConfigWindowTest::TearDown();
    }

    // Writes straight to the table, past any open data set. Called before the window opens, the
    // object is simply found; called later, the data set that looks it up needs a Refresh first.
    // Columns not named here keep what the database gives them.
    void AddObject(int ID, const QString &Name)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (?, 1, ?)"), {ID, Name});
    }
    // The window with the object editor replaced by a recorder.
    void OpenRecording()
    {
        Open();
        // The recorder keeps only the ID and opens no form, so a click on an open button returns
        // at once without a modal loop.
        CatalogueSlots().EditObject = [this](TConfigF &, int ID) { Opened << ID; };
        CatalogueSlots().EditNewObject = [this](TConfigF &) {
            DataSet &objects = *DMC->goods;
            // The caller has already filled the pending goods row when this slot runs, so the
            // recorder can read it. This order fixes the order of the strings in NewObject: name,
            // parameters, expression, type.
            for (const char *name : {"MAT_NAME", "Params", "MAT_EXPR", "Mat_type"})
                NewObject << objects.FieldByName(QString::fromLatin1(name))->AsString();
            // EditedObjectID tells the caller which object was saved. A test that wants to play a
            // successful save sets NewObjectID before the click.
            EditedObjectID = NewObjectID;
        };
    }
    // The row of that ID put into edit state.
    DataSet &EditRow(DataSet &Data, int ID)
    {
        // A filter still in force could hide the wanted row and make Locate fail.
        Data.SetFiltered(false);
        // The check is an EXPECT because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(Data.Locate(QStringLiteral("ID"), ID));
        Data.Edit();
        return Data;
    }
    // Names are built from the group box and a suffix: GroupBoxOR_ID_ORCB creates an object, ORSB
    // opens the referenced one and ORClB clears the reference. A wrong name yields null after the
    // failed check, and callers use the result at once.
    QPushButton *Button(QWidget &Form, const QString &Name)
    {
        auto *button = Form.findChild<QPushButton *>(Name);
        EXPECT_NE(button, nullptr) << Name.toStdString();
        return button;
    }

    // IDs passed to EditObject, in the order of the calls.
    QList<int> Opened;
    // Four strings for each call of EditNewObject, appended and not reset between calls.
    QStringList NewObject;
    // The ID the recorder reports as saved. No goods row is made for it.
    int NewObjectID = 0;
};

// For system R58 the editor looks for objects named with the prefix "R58_". OR1_ID finds 20 and
// OR5_ID finds 21, while OR2_ID stays null because no object bears its name.
TEST_F(RecordEditorsTest, AnEmptyReferenceTakesTheDefaultOnlyWhenEditing)
{
    AddObject(20, QStringLiteral("R58_Конструкция"));
    AddObject(21, QStringLiteral("r58_штапик"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    OpenRecording();
    DataSet &systems = EditRow(Data("ds_profsys"), 1);
    {
        TEditProfF editor(systems);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редактирование профильной системы - R58"));
        EXPECT_EQ(systems.FieldByName(QStringLiteral("OR1_ID"))->AsInteger(), 20);
        // The names compare without regard to case.
        EXPECT_EQ(systems.FieldByName(QStringLiteral("OR5_ID"))->AsInteger(), 21);
        EXPECT_TRUE(systems.FieldByName(QStringLiteral("OR2_ID"))->IsNull());
        EXPECT_TRUE(GlobalObjects().Exists(1));
        EXPECT_FALSE(GlobalObjects().Exists(2));
        // Negative numbers reach another series of names, here one in Latin letters, built on the
        // same prefix.
        EXPECT_EQ(GlobalObjects().Name(-8), QStringLiteral("R58_PStvorka"));
        // Exactly one of create and open shows.
        EXPECT_FALSE(Button(editor, QStringLiteral("GroupBoxOR1_ID_ORCB"))->isVisibleTo(&editor));
        EXPECT_TRUE(Button(editor, QStringLiteral("GroupBoxOR1_ID_ORSB"))->isVisibleTo(&editor));
        EXPECT_TRUE(Button(editor, QStringLiteral("GroupBoxOR2_ID_ORCB"))->isVisibleTo(&editor));
        // A true result means the row was posted and written, which the queries after this block
        // rely on.
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select or1_id from profsys where id = 1")).toInt(), 20);
    // The seeding insert names no dtt; after the save the column reads 1.
    EXPECT_EQ(Stored(QStringLiteral("select dtt from profsys where id = 1")).toInt(), 1);

    DataSet &fresh = Data("ds_profsys");
    fresh.Append();
    fresh.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    fresh.FieldByName(QStringLiteral("ProfName"))->SetAsString(QStringLiteral("R58"));
    // The new row has the same name as system 1 and object 20 still exists, so only the insert
    // state can explain why OR1_ID stays empty here.
    TEditProfF inserted(fresh);
    EXPECT_TRUE(fresh.FieldByName(QStringLiteral("OR1_ID"))->IsNull());
    // Drops the pending row, which was built only to look at its defaults.
    fresh.Cancel();
}

// A formula can match an object by its bare text or behind one of the prefixes seeded here.
// "4-16-4" matches both 30 and 31, so the choice is left open; "4-4" matches 32 alone, so that one
// is taken.
TEST_F(RecordEditorsTest, AGlassUnitTakesTheOnlyExistingObjectOfItsSlots)
{
    AddObject(30, QStringLiteral("4-16-4"));
    AddObject(31, QStringLiteral("стеклопакет 4-16-4"));
    AddObject(32, QStringLiteral("непр. стеклопакет 4-4"));
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w) values (1, '4-16-4', 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w) values (2, '4-4', 32)"));
    OpenRecording();
    DataSet &panes = EditRow(Data("ds_panetypes"), 1);
    {
        TEditPaneF both(panes);
        EXPECT_TRUE(panes.FieldByName(QStringLiteral("OR_ID"))->IsNull());
        // The thickness comes from the formula when none is stored.
        EXPECT_EQ(panes.FieldByName(QStringLiteral("W"))->AsInteger(), 24);
        // The double click derives the value from the formula: "4-16-4" loses its middle part and
        // becomes "4-4".
        both.LabelEX_IDDblClick();
        EXPECT_EQ(panes.FieldByName(QStringLiteral("EX_ID"))->AsString(), QStringLiteral("4-4"));
        EXPECT_TRUE(both.LabelWarning->text().isEmpty());
        // The name is set on the field, not typed into the form, so the warning shows that the
        // editor follows changes of the data set itself.
        panes.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("4н-p"));
        EXPECT_EQ(both.LabelWarning->text(), QStringLiteral("Внимание! Данная формула для программы является проемом без пакета!"));
        // Ends the edit of record 1 so that record 2 can be located and edited with the same data
        // set.
        panes.Cancel();
    }
    EditRow(panes, 2);
    TEditPaneF one(panes);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("OR_ID"))->AsInteger(), 32);
    EXPECT_EQ(panes.FieldByName(QStringLiteral("W"))->AsInteger(), 32);
    panes.Cancel();
}

// The create button first looks for an object whose name matches apart from letter case. "P7"
// finds "p7" and opens it without linking it; "P8" finds nothing, so a new object is filled in and
// handed to the object editor.
TEST_F(RecordEditorsTest, CreateOpensAnObjectDifferingOnlyInCaseOrMakesTheGeneratedOne)
{
    AddObject(40, QStringLiteral("p7"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name) values (1, 'P7')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name) values (2, 'P8')"));
    OpenRecording();
    DataSet &profiles = Data("ds_pricl");
    profiles.SetFiltered(false);
    ASSERT_TRUE(profiles.Locate(QStringLiteral("ID"), 1));
    // An appended row gets no default reference. Had this row been edited instead, OR_ID might
    // already hold 40 before the click.
    profiles.Append();
    profiles.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    profiles.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("P7"));
    {
        TEditPriclF editor(profiles);
        Button(editor, QStringLiteral("GroupBoxOR_ID_ORCB"))->click();
        EXPECT_EQ(Opened, QList<int>{40});
        EXPECT_TRUE(NewObject.isEmpty());
        EXPECT_TRUE(profiles.FieldByName(QStringLiteral("OR_ID"))->IsNull());
    }
    profiles.Cancel();

    EditRow(profiles, 2);
    TEditPriclF editor(profiles);
    // Plays a successful save under ID 41; it must be set before the click, as the slot reads it
    // while the click is handled.
    NewObjectID = 41;
    Button(editor, QStringLiteral("GroupBoxOR_ID_ORCB"))->click();
    EXPECT_EQ(NewObject, (QStringList{"P8", "Длина", "[Длина]", "1000"}));
    // The box takes the object the editor saved.
    EXPECT_EQ(profiles.FieldByName(QStringLiteral("OR_ID"))->AsInteger(), 41);
    // The pending goods row that the slot read must be gone after the click, or the next use of
    // that data set would start in the middle of an insert.
    EXPECT_EQ(DMC->goods->State(), DataSetState::Browse);
    Button(editor, QStringLiteral("GroupBoxOR_ID_ORClB"))->click();
    EXPECT_TRUE(profiles.FieldByName(QStringLiteral("OR_ID"))->IsNull());
    profiles.Cancel();
}

// The reference 999 points to no goods row. The lookup can show nothing for it, yet neither
// building the editor nor saving may replace the stored number.
TEST_F(RecordEditorsTest, ADeletedObjectShowsAnEmptyLookupAndStaysReferenced)
{
    Exec(dbCatalogue, QStringLiteral("insert into inners (id, name, or_id, duplex) values (1, 'Шпросс 26', 999, -6)"));
    OpenRecording();
    DataSet &bars = EditRow(Data("ds_inners"), 1);
    TEditInnerF editor(bars);
    auto *lookup = editor.findChild<QComboBox *>(QStringLiteral("GroupBoxOR_ID_LCB"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->currentIndex(), -1);
    EXPECT_EQ(bars.FieldByName(QStringLiteral("OR_ID"))->AsInteger(), 999);
    // With no object behind the reference there is nothing to open, so the slot is not called.
    Button(editor, QStringLiteral("GroupBoxOR_ID_ORSB"))->click();
    EXPECT_TRUE(Opened.isEmpty());
    // Group 5 has no name: nothing is selected and "-" keeps the default.
    EXPECT_EQ(editor.DiscountGroup->currentIndex(), -1);
    editor.DiscountGroup->setCurrentIndex(editor.DiscountGroup->findText(QStringLiteral("-")));
    ASSERT_TRUE(editor.BitBtn1Click());
    // The column holds the group negated and less one: group 5 is -6, and the "-" entry is stored
    // as -1.
    EXPECT_EQ(Stored(QStringLiteral("select duplex from inners where id = 1")).toInt(), -1);
    EXPECT_EQ(Stored(QStringLiteral("select or_id from inners where id = 1")).toInt(), 999);
}

// The pid column of a fitting has three forms: a list of system IDs, "x" when no system is ticked,
// and empty when the box for all systems is ticked. "x" is needed because an empty value already
// means all.
TEST_F(RecordEditorsTest, ProfileSystemListsStoreNoneAsXAndAllAsEmpty)
{
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (2, 'R70')"));
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn, pid) values (1, 'Maco', '2')"));
    OpenRecording();
    DataSet &furn = EditRow(Data("ds_furn"), 1);
    {
        TEditFurnF editor(furn);
        // The box of a system is named PS plus the system's ID, so PS2 belongs to R70.
        auto *r70 = editor.findChild<QCheckBox *>(QStringLiteral("PS2"));
        ASSERT_NE(r70, nullptr);
        EXPECT_TRUE(r70->isChecked());
        r70->setChecked(false);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select pid from furn where id = 1")).toString(), QStringLiteral("x"));
    // The save ended the edit state, so the row has to be put into it again before a second editor
    // is built.
    EditRow(furn, 1);
    {
        TEditFurnF editor(furn);
        // PS without a number is the box for all systems.
        editor.findChild<QCheckBox *>(QStringLiteral("PS"))->setChecked(true);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    // Null and an empty string both mean all systems, so coalesce lets either pass.
    EXPECT_EQ(Stored(QStringLiteral("select coalesce(pid, '') from furn where id = 1")).toString(), QString());
}

// This test needs the real object editor, hence Open and not OpenRecording: the links of the main
// object can only be read from that form.
TEST_F(RecordEditorsTest, FittingsCreateMakesSashObjectsAndLinksOnlyWithShift)
{
    AddObject(50, QStringLiteral("Maco Поворотная"));
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn) values (1, 'Maco')"));
    Open();
    DataSet &furn = EditRow(Data("ds_furn"), 1);
    TEditFurnF editor(furn);
    QStringList shown;
    // Runs inside the modal loop of the object editor. It notes the name, the parameters and then
    // one "ID:condition" string for each link, and cancels the form so that the click can return.
    const auto showMainObject = [this, &shown](QWidget *modal) {
        auto *object = qobject_cast<TEditObjectF *>(modal);
        ASSERT_NE(object, nullptr);
        shown << object->goods->FieldByName(QStringLiteral("MAT_NAME"))->AsString();
        shown << object->goods->FieldByName(QStringLiteral("Params"))->AsString();
        DataSet &links = *object->Links;
        for (links.First(); !links.Eof(); links.Next())
            shown << links.FieldByName(QStringLiteral("G_ID"))->AsString() + QLatin1Char(':') +
                         links.FieldByName(QStringLiteral("ConfExpr"))->AsString();
        // Closing the form may ask a question; the prepared answer keeps it from waiting.
        Answer = mrOk;
        object->reject();
    };
    // Armed before the click, because the click does not return until the dialog is closed. It is
    // armed again for the second click below.
    WhenModal(showMainObject);
    Button(editor, QStringLiteral("GroupBoxOR_ID_ORCB"))->click();
    // Only two strings: without Shift the main object is proposed with no links.
    EXPECT_EQ(shown, (QStringList{"Maco_СтворкаВСборе", "ШСФ,ВСФ,Штульп,ТипОткрывания,КодОткрывания"}));
    // The cancelled main object leaves no row, so only the seeded object 50 is counted.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 1);

    shown.clear();
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    WhenModal(showMainObject);
    Button(editor, QStringLiteral("GroupBoxOR_ID_ORCB"))->click();
    // The new sash objects get their IDs from the program, so the expected link strings look them
    // up by name.
    const auto id = [this](const char *Name) {
        return Stored(QStringLiteral("select id from goods where mat_name = ?"), {QString::fromUtf8(Name)}).toString();
    };
    // Name and parameters, then four links.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.at(2), id("Maco Поворотно-Откидная") +
                               ":[FT]=0 и ([КодОткрывания]=9 или [КодОткрывания]=10) и [Штульп]<>1");
    // Object 50 already bears the name of this sash, so it is linked as it is and no second one is
    // made. That is why the count below is 4: one seeded and three created.
    EXPECT_EQ(shown.at(3), "50:[FT]=0 и ([КодОткрывания]=1 или [КодОткрывания]=2) и [Штульп]<>1");
    EXPECT_EQ(shown.at(4), id("Maco Откидная") + ":[FT]=0 и ([КодОткрывания]=4 или [КодОткрывания]=8)");
    EXPECT_EQ(shown.at(5), id("Maco Штульповая") + ":[FT]=0 и [Штульп]=1");
    // The sash objects stay although the object editor was cancelled.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 4);
    // "1=2" is a comparison that can never be true.
    EXPECT_EQ(Stored(QStringLiteral("select mat_rule1 from goods where mat_name = 'Maco Откидная'")).toString(),
              QStringLiteral("1=2"));
    EXPECT_TRUE(Stored(QStringLiteral("select msg1 from goods where mat_name = 'Maco Штульповая'")).isNull());
    furn.Cancel();
}

// Two steps depend on their order while the editor is built: "Maco_Stvorka" is first renamed to
// the current name, and only then is the default looked up by that name. The other way round,
// OR_ID would find nothing and stay empty.
TEST_F(RecordEditorsTest, TheOlderSashObjectIsMergedBeforeTheDefaultIsChosen)
{
    AddObject(55, QStringLiteral("Maco_Stvorka"));
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn) values (1, 'Maco')"));
    OpenRecording();
    DataSet &furn = EditRow(Data("ds_furn"), 1);
    TEditFurnF editor(furn);
    // Nothing holds the new name yet: the older object takes it.
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 55")).toString(),
              QStringLiteral("Maco_СтворкаВСборе"));
    // The rename is already in the database at this point, while the reference is still only in
    // the pending row.
    EXPECT_EQ(furn.FieldByName(QStringLiteral("OR_ID"))->AsInteger(), 55);
    furn.Cancel();
}

// The parameter rows live in the editor's own table KUParams and reach the record only when it is
// saved. There they appear as "name=values", with the values parted by semicolons.
TEST_F(RecordEditorsTest, AGlassUnitStoresItsUniversalParameters)
{
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w) values (1, '4-16-4', 24)"));
    OpenRecording();
    DataSet &panes = EditRow(Data("ds_panetypes"), 1);
    {
        TEditPaneF editor(panes);
        // The button adds the row that the next two lines fill in. The test does not post it, so
        // the save has to take a row still being typed.
        editor.findChild<QPushButton *>(QStringLiteral("AddParamA"))->click();
        editor.KUParams->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Рамка"));
        editor.KUParams->FieldByName(QStringLiteral("VALUES"))->SetAsString(QStringLiteral("16;18"));
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select kuparamsstr from panetypes where id = 1")).toString(),
              QStringLiteral("Рамка=16;18"));
    EditRow(panes, 1);
    // A second editor starts from the stored record alone, so the row it shows proves that the
    // parameters can be read back.
    TEditPaneF again(panes);
    EXPECT_EQ(again.KUParams->RecordCount(), 1);
    EXPECT_EQ(again.KUParams->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Рамка"));
    panes.Cancel();
}

namespace {

// A universal-parameter table of one row, packed as the editors store it.
QByteArray PackedParams(const QString &Name, const QString &Values)
{
    DataSet params;
    CreateKuParams(params);
    params.Append();
    params.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    params.FieldByName(QStringLiteral("NAME"))->SetAsString(Name);
    params.FieldByName(QStringLiteral("VALUES"))->SetAsString(Values);
    params.Post();
    // StoreKuParams writes into a field, so a data set in memory with a single blob column serves
    // as the target. Its row is never posted; the bytes are read from the pending row.
    DataSet holder;
    holder.FieldDefs().Add(QStringLiteral("B"), FieldType::Blob);
    holder.CreateDataSet();
    holder.Append();
    StoreKuParams(params, *holder.FieldByName(QStringLiteral("B")));
    return holder.FieldByName(QStringLiteral("B"))->AsBytes();
}

// The rows of a packed table as "NAME=VALUES"; unpacking a damaged one raises.
QStringList UnpackedParams(const QByteArray &Packed)
{
    DataSet holder;
    holder.FieldDefs().Add(QStringLiteral("B"), FieldType::Blob);
    holder.CreateDataSet();
    holder.Append();
    // The opposite way: the bytes are laid into a pending row, because LoadKuParams reads from a
    // field.
    holder.FieldByName(QStringLiteral("B"))->SetValue(Packed);
    DataSet params;
    CreateKuParams(params);
    LoadKuParams(*holder.FieldByName(QStringLiteral("B")), params);
    QStringList rows;
    for (params.First(); !params.Eof(); params.Next())
        rows << params.FieldByName(QStringLiteral("NAME"))->AsString() + u'=' +
                    params.FieldByName(QStringLiteral("VALUES"))->AsString();
    return rows;
}

} // namespace

// A copy saved in its kind's editor keeps the picture byte for byte and a
// universal-parameter table that unpacks to the same rows.
TEST_F(RecordEditorsTest, ACopyKeepsItsPictureAndItsParameterTable)
{
    const QByteArray picture = PngPicture();
    // 0x89 opens every PNG file and is no ASCII character, so a picture that passed through a text
    // conversion on its way would come out changed.
    ASSERT_EQ(quint8(picture.at(0)), 0x89);
    const QByteArray packed = PackedParams(QStringLiteral("Цвет"), QStringLiteral("белый;серый"));
    const struct {
        const char *Action;
        // The name of the window's data set; Table is the name used in SQL.
        const char *Source;
        const char *Table;
        const char *Row; // inserts the record of ID 7
        // Null in this or the next member leaves that column out of both the seeding and the
        // checks.
        const char *Picture;
        const char *Params;
    } cases[] = {
        {"CopyKomplA", "ds_kompl", "kompl", "insert into kompl (id, pid, name) values (7, 0, 'Отлив')", "img",
         "kuparams"},
        {"CopyPanesA", "ds_panetypes", "panetypes", "insert into panetypes (id, name, w) values (7, '4-16-4', 24)",
         "dsc_img", "kuparams"},
        {"ProfSysCopyA", "ds_profsys", "profsys", "insert into profsys (id, profname) values (7, 'R58')", "dsc_img",
         nullptr},
        {"CopyProfileA", "ds_articuls", "articuls", "insert into articuls (id, articul) values (7, 'A-60')", nullptr,
         "kuparams"},
        {"CopySProfA", "ds_pricl", "pricl", "insert into pricl (id, name) values (7, 'Доборный 20')", "dsc_img",
         nullptr},
        {"CopyRashPrA", "ds_rassh", "rassh", "insert into rassh (id, name) values (7, 'Расширитель 40')", "dsc_img",
         nullptr},
    };
    // Each round uses another table, so rows left by one case do not disturb the count of the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action);
        const QString table = QString::fromLatin1(c.Table);
        Exec(dbCatalogue, QString::fromUtf8(c.Row));
        // Column and table names cannot be bound as SQL parameters and are put into the text; the
        // bytes are bound, so they arrive unchanged.
        for (const auto &[column, bytes] : {std::pair{c.Picture, picture}, std::pair{c.Params, packed}}) {
            if (column)
                Exec(dbCatalogue,
                     QStringLiteral("update %1 set %2 = ? where id = 7").arg(table, QString::fromLatin1(column)),
                     {bytes});
        }
        // Opened only after the row is complete, so the window's data sets read the picture and
        // the parameters along with it.
        OpenRecording();
        DataSet &records = Data(c.Source);
        records.SetFiltered(false);
        ASSERT_TRUE(records.Locate(QStringLiteral("ID"), 7));
        // The copy command opens the editor of its kind on the new row, and BitBtn1 saves it
        // unchanged.
        WhenModal([](QWidget *editor) { editor->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
        Trigger(c.Action);
        // Every row but 7 is taken for the copy. This holds only while the table has exactly two
        // rows, which the count below checks first.
        const auto copied = [&](const char *Column) {
            return Stored(QStringLiteral("select %1 from %2 where id <> 7").arg(QString::fromLatin1(Column), table))
                .toByteArray();
        };
        ASSERT_EQ(Stored(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 2)
            << Messages.join(u'|').toStdString();
        if (c.Picture) {
            // Compared as hex so that a failure prints readable text.
            EXPECT_EQ(copied(c.Picture).toHex(), picture.toHex());
        }
        if (c.Params) {
            // Compared by rows and not by bytes, since the table may be packed again on saving.
            EXPECT_EQ(UnpackedParams(copied(c.Params)), QStringList{QStringLiteral("Цвет=белый;серый")});
        }
        // The window goes before the DMC whose data sets it shows. The pointer is then set to
        // null, so that neither the next round nor the teardown meets a deleted object.
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
    }
}

// A refused save must lose nothing: the call returns false, one message appears, the form stays
// open and the row stays pending with what was typed.
TEST_F(RecordEditorsTest, ARefusedSaveKeepsTheEditorAndItsRowUntilClosed)
{
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    OpenRecording();
    DataSet &systems = Data("ds_profsys");
    systems.Append();
    // The key of an existing system: the database refuses the row.
    systems.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    systems.FieldByName(QStringLiteral("ProfName"))->SetAsString(QStringLiteral("R70"));
    TEditProfF editor(systems);
    editor.show();
    // Leaves only the messages of the save to be counted.
    Messages.clear();
    EXPECT_FALSE(editor.BitBtn1Click());
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(systems.State(), DataSetState::Browse);
    EXPECT_EQ(systems.FieldByName(QStringLiteral("ProfName"))->AsString(), QStringLiteral("R70"));
    editor.reject();
    // Closing the form is followed by cancelling the row; a change count of 0 then shows that
    // nothing is left over to be written later.
    systems.Cancel();
    EXPECT_EQ(systems.ChangeCount(), 0);
    EXPECT_EQ(Stored(QStringLiteral("select profname from profsys where id = 1")).toString(), QStringLiteral("R58"));
}

// A refused file raises an error and must leave the old picture in the field. The stored bytes
// "kept" are no image either, which makes any change to them easy to see.
TEST_F(RecordEditorsTest, APictureFileThatIsNoImageIsRefused)
{
    Exec(dbCatalogue, QStringLiteral("insert into rassh (id, name, dsc_img) values (1, 'E1', ?)"),
         {QByteArray("kept")});
    OpenRecording();
    DataSet &expanders = EditRow(Data("ds_rassh"), 1);
    TEditRasshF editor(expanders);
    // A real 4 x 3 JPEG serves as the base for one whose header claims 4095 x 8000 pixels. At four
    // bytes a pixel that would be 131,040,000 bytes from a tiny file.
    QImage small(4, 3, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QByteArray jpeg = EncodedPicture(small, "JPG");
    // and damaged pictures that a reader would make 4095 x 8000 pixels of
    for (const QByteArray &contents : {QByteArray("no picture here"), JpegClaiming(jpeg, 4095, 8000, true),
                                       GifOnScreen(4095, 8000)}) {
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(contents);
        // The editor opens the file by its name, so the bytes must have left the write buffer
        // before.
        file.flush();
        try {
            editor.LoadPictureFile(file.fileName());
            // Reached only if the loading did not raise.
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("не является изображением")))
                << error.Message().toStdString();
        }
        EXPECT_EQ(expanders.FieldByName(QStringLiteral("dsc_img"))->AsBytes(), QByteArray("kept"));
    }
    // The right button asks before it clears the picture; the prepared answer is OK.
    Answer = mrOk;
    editor.PictureDblClick(Qt::RightButton);
    EXPECT_EQ(Messages.last(), QStringLiteral("Очистить изображение?"));
    EXPECT_TRUE(expanders.FieldByName(QStringLiteral("dsc_img"))->IsNull());
    expanders.Cancel();
}

// Goes the way of a user, from the window's command to the modal editor and its OK button, where
// the other tests mostly build the editor directly.
TEST_F(RecordEditorsTest, TheWindowsCommandsReachTheEditors)
{
    AddObject(60, QStringLiteral("Шпросс 26_Объект"));
    Exec(dbCatalogue, QStringLiteral("insert into inners (id, name) values (1, 'Шпросс 26')"));
    Open();
    Data("ds_inners").SetFiltered(false);
    ASSERT_TRUE(Data("ds_inners").Locate(QStringLiteral("ID"), 1));
    QString caption;
    WhenModal([&caption](QWidget *modal) {
        caption = modal->windowTitle();
        modal->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    Trigger("EditInnerA");
    EXPECT_EQ(caption, QStringLiteral("Редактирование - Шпросс 26"));
    // Nobody chose the object: the editor found 60 under the record's name plus "_Объект", and OK
    // stored it.
    EXPECT_EQ(Stored(QStringLiteral("select or_id from inners where id = 1")).toInt(), 60);
    // These commands are only checked for being enabled and are not run.
    for (const char *action : {"EditProfA", "AddPaneA", "CopySProfA", "CopyRashPrA", "AddFurnA", "CopyInnersA"})
        EXPECT_TRUE(window->Action(QString::fromLatin1(action))->isEnabled()) << action;
}

// Label p5 stands for a name that is no longer offered for creation: without its object it is
// disabled. Label p1 is enabled although its object is missing too.
TEST_F(RecordEditorsTest, ALabelOfAnOlderNameIsEnabledOnlyOnceItsObjectExists)
{
    Open();
    QWidget *page = window->findChild<QWidget *>(QStringLiteral("TabSheet14"));
    RefreshGlobalObjectLabels(page);
    auto *label = page->findChild<QLabel *>(QStringLiteral("p5"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("создать объект"));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("p1"))->isEnabled());
    AddObject(70, QStringLiteral("pconstruction"));
    // The object was inserted by SQL while the window was open, so the data set must be read again
    // before the labels can find it.
    DMC->goods_copy->Refresh();
    RefreshGlobalObjectLabels(page);
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("pconstruction"));
    EXPECT_TRUE(GlobalObjects().Exists(-5));
}

// One click handler does two things: it opens the object when one exists, as for op1, and
// otherwise starts a new one with a prepared name and parameters, as for op2.
TEST_F(RecordEditorsTest, ALabelClickCreatesOrOpensItsGlobalObject)
{
    AddObject(71, QStringLiteral("РАМА"));
    OpenRecording();
    QWidget *page = window->findChild<QWidget *>(QStringLiteral("TabSheet17"));
    const auto click = [page](const char *Name) {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(Name));
        // The release alone is enough for the label; no press is sent before it.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(label, &release);
    };
    click("op1");
    EXPECT_EQ(Opened, QList<int>{71});
    click("op2");
    EXPECT_EQ(NewObject, (QStringList{"импост", "Длина,Угол1,Угол2,Вертикаль,Горизонталь,ПодУглом", "", ""}));
    // The label shows the name as the object spells it, here in capitals.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("op1"))->text(), QStringLiteral("РАМА"));
}

// Renaming works from two sets of names: SaveGlobalObjectNames keeps the current ones,
// RefreshObjects builds those for the new prefix, and RenameGloablObects moves each object from
// its old name to the new one. Saving after the refresh would make both sets equal and leave
// nothing to rename.
TEST_F(RecordEditorsTest, RenamingOntoAnExistingObjectWarnsAndGoesOn)
{
    AddObject(80, QStringLiteral("R58_Конструкция"));
    AddObject(81, QStringLiteral("R58_Стеклопакет"));
    AddObject(82, QStringLiteral("R70_Стеклопакет"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    OpenRecording();
    DataSet &systems = EditRow(Data("ds_profsys"), 1);
    TEditProfF editor(systems);
    GlobalObjects().SaveGlobalObjectNames();
    editor.RefreshObjects(QStringLiteral("R70"));
    Messages.clear();
    RenameGloablObects(window.get());
    // The target of 81 is already held by 82, so 81 keeps its name, but 80 is still renamed. One
    // conflict does not stop the others.
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Внимание! Объект \"R70_Стеклопакет\" уже существует. "
                                                   "Переименование объекта \"R58_Стеклопакет\" не осуществленно.")});
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 80")).toString(),
              QStringLiteral("R70_Конструкция"));
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 81")).toString(),
              QStringLiteral("R58_Стеклопакет"));

    // A change of letter case renames the object itself.
    GlobalObjects().SaveGlobalObjectNames();
    editor.RefreshObjects(QStringLiteral("r70"));
    Messages.clear();
    RenameGloablObects(window.get());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 80")).toString(),
              QStringLiteral("r70_Конструкция"));
    systems.Cancel();
}

// OK on a renamed profile system takes its generated objects along; a new
// system owns none yet, so the objects of an empty name stay as they are.
TEST_F(RecordEditorsTest, ASavedRenameTakesTheRecordsObjectsAlong)
{
    AddObject(40, QStringLiteral("R58_Конструкция"));
    AddObject(41, QStringLiteral("R58_Штапик"));
    // This is the name that an empty system name generates, the bare suffix. It belongs to no
    // system.
    AddObject(42, QStringLiteral("_Конструкция"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    OpenRecording();
    const auto name = [this](int ID) {
        return Stored(QStringLiteral("select mat_name from goods where id = ?"), {ID}).toString();
    };
    {
        // The block ends the editor's life before the checks, and later another editor is built on
        // a new row.
        DataSet &systems = EditRow(Data("ds_profsys"), 1);
        TEditProfF editor(systems);
        systems.FieldByName(QStringLiteral("ProfName"))->SetAsString(QStringLiteral("R70"));
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select profname from profsys where id = 1")).toString(), QStringLiteral("R70"));
    EXPECT_EQ(name(40), QStringLiteral("R70_Конструкция"));
    EXPECT_EQ(name(41), QStringLiteral("R70_Штапик"));
    // The table shows the objects under their new names.
    EXPECT_EQ(GlobalObjects().Name(1), QStringLiteral("R70_Конструкция"));
    EXPECT_TRUE(GlobalObjects().Exists(1));
    EXPECT_TRUE(GlobalObjects().Exists(10));

    DataSet &fresh = Data("ds_profsys");
    fresh.Append();
    fresh.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    {
        // The name is still empty when this editor is built, so its starting names are bare
        // suffixes and "_Конструкция" is among them. Saving as R90 must not treat object 42 as its
        // own.
        TEditProfF editor(fresh);
        fresh.FieldByName(QStringLiteral("ProfName"))->SetAsString(QStringLiteral("R90"));
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(name(42), QStringLiteral("_Конструкция"));
}

// An emptied name takes no object along: the generated names of an empty
// name are bare suffixes that every record without a name would share. Named
// again in the same editor, the objects follow from the name they kept.
TEST_F(RecordEditorsTest, AnEmptiedNameRenamesNoObject)
{
    AddObject(40, QStringLiteral("R58_Конструкция"));
    AddObject(41, QStringLiteral("R70_Конструкция"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'R58')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (2, 'R70')"));
    OpenRecording();
    const auto name = [this](int ID) {
        return Stored(QStringLiteral("select mat_name from goods where id = ?"), {ID}).toString();
    };
    // Gives the record a name and saves it through the same editor, so that several saves in a row
    // can be tested. A successful save puts the row back into browse state, so a further one has
    // to begin an edit first.
    const auto save = [this](DataSet &Systems, TEditProfF &Editor, const QString &Name) {
        // As typing into the name field does.
        if (Systems.State() == DataSetState::Browse)
            Systems.Edit();
        Systems.FieldByName(QStringLiteral("ProfName"))->SetAsString(Name);
        // Makes the check below speak of this save alone.
        Messages.clear();
        EXPECT_TRUE(Editor.BitBtn1Click());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    };
    {
        DataSet &systems = EditRow(Data("ds_profsys"), 2);
        TEditProfF editor(systems);
        // System 2 is emptied first and stays so; when system 1 is emptied as well, two records
        // share the empty name.
        save(systems, editor, QString());
    }
    DataSet &systems = EditRow(Data("ds_profsys"), 1);
    TEditProfF editor(systems);
    save(systems, editor, QString());
    EXPECT_EQ(name(40), QStringLiteral("R58_Конструкция"));
    EXPECT_EQ(name(41), QStringLiteral("R70_Конструкция"));
    // Object 40 goes straight from "R58_" to "R90_", since the empty name in between was never
    // applied to it. Object 41 belongs to system 2 and is left alone.
    save(systems, editor, QStringLiteral("R90"));
    EXPECT_EQ(name(40), QStringLiteral("R90_Конструкция"));
    EXPECT_EQ(name(41), QStringLiteral("R70_Конструкция"));
}

// Each ticked colour makes a variant named after the object, the suffix and the colour: "Рама" + "
// н" + " Дуб". The variant is linked to the object under a condition on the colour's code.
TEST_F(RecordEditorsTest, LaminationMakesColourVariantsAndAddsLinksAgainOnASecondRun)
{
    AddObject(90, QStringLiteral("Рама"));
    Exec(dbCatalogue, QStringLiteral("update goods set articul = 'П1.', img = ? where id = 90"), {PngPicture()});
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (1, 'Белый', 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (2, 'Дуб', 12)"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (3, 'Орех', 14)"));
    Open();
    // The suffix is taken from the window's field named LP1, which the test supplies; the window
    // owns it as its parent.
    auto *outside = new QLineEdit(window.get());
    outside->setObjectName(QStringLiteral("LP1"));
    outside->setText(QStringLiteral(" н"));
    const auto run = [this] {
        DataSet &objects = Data("ds_goods");
        objects.SetFiltered(false);
        ASSERT_TRUE(objects.Locate(QStringLiteral("ID"), 90));
        // The command works on the selected rows, so an earlier selection is cleared before object
        // 90 is marked by its bookmark.
        window->VDBGrid1->ClearSelectedRows();
        window->VDBGrid1->SelectBookmark(objects.GetBookmark(), true);
        WhenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TCrlamPosF *>(modal);
            dialog->Option("CheckBoxN")->setChecked(true);
            dialog->CheckBox7->setChecked(true);
            // The boxes are named ColorT plus the ID of the lamination type. Type 1 stays unticked
            // and gets no variant.
            dialog->findChild<QCheckBox *>(QStringLiteral("ColorT2"))->setChecked(true);
            dialog->findChild<QCheckBox *>(QStringLiteral("ColorT3"))->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        Trigger("N64");
    };
    run();
    EXPECT_EQ(Messages.last(), QStringLiteral("Операция выполнена"));
    const QVariant oak = Stored(QStringLiteral("select id from goods where mat_name = 'Рама н Дуб'"));
    ASSERT_FALSE(oak.isNull());
    // With the colours the article keeps its points.
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = ?"), {oak}).toString(), QStringLiteral("П1. н Дуб"));
    EXPECT_EQ(Stored(QStringLiteral("select img from goods where id = ?"), {oak}).toByteArray().toHex(), PngPicture().toHex());
    // The condition uses the colour's code 12 and not its ID 2.
    EXPECT_EQ(Stored(QStringLiteral("select confexpr from links where g_id = ? and g_pid = 90 and ztype = 1"), {oak})
                  .toString(),
              QStringLiteral("[Ламинация]=1 И [Цвет]=12"));
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_pid = 90 and ztype = 1")).toInt(), 2);
    run();
    // The variants are found by name on the second run, so there are still three objects, the
    // source and two variants. The links are added without such a check and grow from 2 to 4.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 3);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_pid = 90 and ztype = 1")).toInt(), 4);

    // Without K an article ending with a point and a suffix beginning with one meet in one point.
    CreateLamPosition(90, QStringLiteral(".л"), false, QStringLiteral("[Ламинация]=2"));
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where mat_name = 'Рама.л'")).toString(),
              QStringLiteral("П1.л"));
    EXPECT_EQ(Stored(QStringLiteral("select optct from goods where mat_name = 'Рама.л'")).toInt(), 1);
}

// The form's values live in the registry between two runs. Cancel stores them too, so the second
// form starts from what the first one showed when it was rejected.
TEST_F(RecordEditorsTest, PriceImportOptionsComeBackFromTheRegistry)
{
    CatalogueSessionHooks().ClientID = [] { return 7; };
    // Removes what an earlier run may have stored, so that the first form really has nothing to
    // load.
    DeleteRegistryKey(RegistryCurrentUser, TImportPricesF::RegistryKey());
    {
        TImportPricesF first;
        // A first run shows the form's own values, not the defaults.
        EXPECT_EQ(first.SE1->value(), 1);
        EXPECT_EQ(first.RadioGroup2->checkedId(), 0);
        EXPECT_EQ(first.SE_Weight->value(), 0);
        EXPECT_EQ(first.SE_Recyclers->value(), 0);
        // This button fills in the defaults, which differ from the values of an untouched form.
        first.Button1Click();
        EXPECT_EQ(first.SE1->value(), 2);
        EXPECT_EQ(first.SE_Weight->value(), 14);
        EXPECT_EQ(first.SE_Recyclers->value(), 7);
        EXPECT_EQ(first.RadioGroup2->checkedId(), 3);
        // 12 is neither the first value nor a default, so finding it in the second form proves
        // that it was loaded.
        first.SE5->setValue(12);
        first.EditK->setText(QStringLiteral("12,5"));
        // OK is refused while the margin is no integer.
        first.show();
        first.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        EXPECT_TRUE(first.isVisible());
        EXPECT_TRUE(Messages.last().contains(QStringLiteral("целым числом"))) << Messages.last().toStdString();
        first.reject();
    }
    // Cancel stored what was shown, the margin as typed.
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, TImportPricesF::RegistryKey(), QStringLiteral("FBNDS")),
              QStringLiteral("12,5"));
    TImportPricesF second;
    EXPECT_EQ(second.SE5->value(), 12);
    EXPECT_EQ(second.RadioGroup2->checkedId(), 3);
    // The stored "12,5" is no integer, so loading it gives 0 and not the text.
    EXPECT_EQ(second.EditK->text(), QStringLiteral("0"));
    second.EditK->setText(QStringLiteral("15"));
    second.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(second.result(), QDialog::Accepted);
}

// Each editor and dialog as the user sees it, with some data in place.
class RecordEditorsScreenshots : public RecordEditorsTest {};

TEST_F(RecordEditorsScreenshots, EditorsAndDialogs)
{
    AddObject(20, QStringLiteral("R58_Конструкция"));
    AddObject(21, QStringLiteral("стеклопакет 4-16-4"));
    AddObject(22, QStringLiteral("P7"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, dsc) values (1, 'R58', 'Система R58')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (2, 'R70')"));
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, pid) values (1, '4-16-4', '1')"));
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn, pid) values (1, 'Maco', '')"));
    Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, w, rgroup) values (1, 'P7', 20, -2)"));
    Exec(dbCatalogue, QStringLiteral("insert into rassh (id, name, w, allign) values (1, 'E30', 30, 1)"));
    Exec(dbCatalogue, QStringLiteral("insert into inners (id, name, w) values (1, 'Шпросс 26', 26)"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (2, 'Дуб', 12)"));
    OpenRecording();
    // Shows one page of an editor, saves the picture and hides the form again. The page is chosen
    // before showing; editors with a second page are taken twice.
    const auto shoot = [](TRecordEditorF &Editor, const char *File, int Page = 0) {
        Editor.PageControl1->setCurrentIndex(Page);
        Editor.show();
        SaveScreenshot(Editor, QString::fromLatin1(File));
        Editor.hide();
    };
    {
        TEditProfF editor(EditRow(Data("ds_profsys"), 1));
        shoot(editor, "edit_prof.png");
    }
    // Nothing was saved, so the row is still being edited. It is released once the editor is gone,
    // and the same holds for the data sets below.
    Data("ds_profsys").Cancel();
    {
        TEditPaneF editor(EditRow(Data("ds_panetypes"), 1));
        shoot(editor, "edit_pane.png");
        shoot(editor, "edit_pane_params.png", 1);
    }
    Data("ds_panetypes").Cancel();
    {
        TEditFurnF editor(EditRow(Data("ds_furn"), 1));
        shoot(editor, "edit_furn.png");
        shoot(editor, "edit_furn_systems.png", 1);
    }
    Data("ds_furn").Cancel();
    {
        TEditPriclF editor(EditRow(Data("ds_pricl"), 1));
        shoot(editor, "edit_pricl.png");
    }
    Data("ds_pricl").Cancel();
    {
        TEditRasshF editor(EditRow(Data("ds_rassh"), 1));
        shoot(editor, "edit_rassh.png");
    }
    Data("ds_rassh").Cancel();
    {
        TEditInnerF editor(EditRow(Data("ds_inners"), 1));
        shoot(editor, "edit_inner.png");
    }
    Data("ds_inners").Cancel();
    {
        TCrlamPosF dialog(window.get());
        dialog.show();
        SaveScreenshot(dialog, QStringLiteral("crlam_pos.png"));
    }
    {
        TImportPricesF dialog(window.get());
        dialog.show();
        SaveScreenshot(dialog, QStringLiteral("import_prices.png"));
        // Pressed only after the picture is taken, so that the picture shows the form as it first
        // opens.
        dialog.Button1Click();
    }
    QWidget *systems = window->findChild<QWidget *>(QStringLiteral("TabSheet14"));
    // The page with the labels lies inside another tab control, so the outer page and then the
    // inner one must be made current for it to show.
    window->PageControlGlobal->setCurrentWidget(window->findChild<QWidget *>(QStringLiteral("TabSheet4")));
    window->PageControl3->setCurrentWidget(systems);
    window->show();
    // Brings the labels' text and enabled state up to date with the objects before the picture is
    // taken.
    RefreshGlobalObjectLabels(systems);
    SaveScreenshot(*window, QStringLiteral("config_systems_labels.png"));
}
