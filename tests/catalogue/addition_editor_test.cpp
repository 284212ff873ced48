// The addition and main-profile editors over the catalogue window on
// embedded databases, driven by their controls' names.

#include "config_window_support.h"

#include "catalogue/object_names.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_articul_f.h"
#include "catalogue/ui/edit_kompl_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "foundation/ui/dict_u.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "common/widget_support.h"

namespace {

// Fixture for tests that drive the record editors directly. A test inserts its rows by SQL, calls
// Open(), puts a row of the window's own data set into edit mode with EditRow and builds the
// editor on it. It then saves with BitBtn1Click or drops the edit with Cancel. Value reads the
// record as it stands in the data set, while Stored queries the database, so comparing the two
// tells an unsaved change from a saved one.
class CatalogueRecordEditorTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the base tear-down last, so what this class adds stays
        // inside the life of what the base prepares.
        ConfigWindowTest::SetUp();
        RegisterObjectEditor();
        RegisterRecordEditors();
        // Folder 1 is the parent that AddObject gives its objects through pid 1.
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Дополнения')"));
    }
    void TearDown() override
    {
        // Takes back the Shift state set by a test. GoogleTest runs TearDown even after a failed
        // ASSERT, so the state does not leak into the next test.
        SetKeyboardModifiersForTests(std::nullopt);
        ConfigWindowTest::TearDown();
    }

    // The caller picks the ID, so expected link and reference values can be written as constants.
    void AddObject(int ID, const QString &Name)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (?, 1, ?)"), {ID, Name});
    }
    // Returns the window's data set by reference, so the editor, the test and the window share one
    // record. The caller has to end the edit with a save or Cancel before it moves to another row.
    DataSet &EditRow(const char *Source, int ID)
    {
        DataSet &data = Data(Source);
        // With a filter on, the wanted row could be hidden from Locate, so filtering is switched
        // off first.
        data.SetFiltered(false);
        EXPECT_TRUE(data.Locate(QStringLiteral("ID"), ID));
        data.Edit();
        return data;
    }
    // Reads the current row, including edits that have not been saved yet.
    static QVariant Value(DataSet &Data, const char *Field)
    {
        return Data.FieldByName(QString::fromLatin1(Field))->Value();
    }
    // A missing control is reported by its name and null is returned. EXPECT is used because the
    // fatal ASSERT macros work only in functions that return void.
    template <class Widget>
    static Widget *Find(QWidget &Form, const char *Name)
    {
        auto *widget = Form.findChild<Widget *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }
    // Tells whether the page's tab is offered to the user, not whether it is the page in front.
    static bool TabShown(TRecordEditorF &Editor, const char *Page)
    {
        return Editor.PageControl1->isTabVisible(Editor.PageControl1->indexOf(Find<QWidget>(Editor, Page)));
    }
    // The object editor that opens next: its name, parameters and links as
    // "member:parameters:condition"; it is closed without saving.
    void WhenObjectEditorOpens(QStringList &Shown)
    {
        // Call this before the click that opens the dialog, since the click does not return while
        // a modal form runs. Shown is held by reference and must outlive the handler.
        WhenModal([this, &Shown](QWidget *Modal) {
            auto *object = qobject_cast<TEditObjectF *>(Modal);
            ASSERT_NE(object, nullptr);
            Shown << object->goods->FieldByName(QStringLiteral("MAT_NAME"))->AsString()
                  << object->goods->FieldByName(QStringLiteral("Params"))->AsString();
            DataSet &links = *object->Links;
            // The links are listed in the order of their data set, so a comparison with the result
            // checks their order as well as their content.
            for (links.First(); !links.Eof(); links.Next())
                Shown << links.FieldByName(QStringLiteral("G_ID"))->AsString() + u':' +
                             links.FieldByName(QStringLiteral("PARAMS"))->AsString() + u':' +
                             links.FieldByName(QStringLiteral("ConfExpr"))->AsString();
            Answer = mrOk;
            object->reject();
        });
    }
};

using AdditionEditorTest = CatalogueRecordEditorTest;
using MainProfileEditorTest = CatalogueRecordEditorTest;

// The older list in cup1 becomes one row of KUParams on the first click, and the second click adds
// nothing because CUP1 is already there. The last part checks that the row also survives a save
// and a reopening.
TEST_F(AdditionEditorTest, UserParametersMoveIntoUniversalParametersOnce)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, cup1) values (1, 'Отлив', 2, ?)"),
         {QStringLiteral("белый\r\nкоричневый\r\n")});
    Open();
    {
        TEditKomplF editor(EditRow("ds_kompl", 1));
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редактирование дополнения - Отлив"));
        Find<QPushButton>(editor, "BitBtn3")->click();
        ASSERT_EQ(editor.KUParams->RecordCount(), 1);
        EXPECT_EQ(Value(*editor.KUParams, "NAME").toString(), QStringLiteral("CUP1"));
        // The two lines of cup1 are numbered from 0 in their order. The line break at the end of
        // the stored text gives no third, empty value.
        EXPECT_EQ(Value(*editor.KUParams, "VALUES").toString().split(u'\n'), (QStringList{"белый=0", "коричневый=1"}));
        Find<QPushButton>(editor, "BitBtn3")->click();
        EXPECT_EQ(editor.KUParams->RecordCount(), 1);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select kuparamsstr from kompl where id = 1")).toString(), QStringLiteral("CUP1"));
    // The first editor is already destroyed here. The new one has to rebuild its parameters from
    // what was stored, and one row shows that nothing was lost or doubled.
    TEditKomplF again(EditRow("ds_kompl", 1));
    EXPECT_EQ(again.KUParams->RecordCount(), 1);
    Data("ds_kompl").Cancel();
}

// The names 'Отлив 200' and 'ОТЛИВ200' differ in case and in a space, and still count as
// duplicates. The button click is refused, while the direct call of BitBtn1Click saves the same
// record.
TEST_F(AdditionEditorTest, ADuplicateNameRefusesOnlyTheUsersSave)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip) values (1, 'Отлив 200', 2)"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip) values (2, 'ОТЛИВ200', 2)"));
    Open();
    DataSet &kompl = EditRow("ds_kompl", 2);
    TEditKomplF editor(kompl);
    // This change marks the save: sortid stays null in the database after the refusal and becomes
    // 5 after the accepted call.
    kompl.FieldByName(QStringLiteral("SORTID"))->SetAsInteger(5);
    editor.show();
    Messages.clear();
    Find<QPushButton>(editor, "BitBtn1")->click();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Дублирование наименований дополнений не допускается!")});
    EXPECT_TRUE(editor.isVisible());
    // A refusal must leave the user's work open: the form stays visible, the row stays in edit
    // mode, and no change is posted or written.
    EXPECT_EQ(kompl.State(), DataSetState::Edit);
    EXPECT_EQ(kompl.ChangeCount(), 0);
    EXPECT_TRUE(Stored(QStringLiteral("select sortid from kompl where id = 2")).isNull());
    // The catalogue's services save without a sender and are never refused.
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(Stored(QStringLiteral("select sortid from kompl where id = 2")).toInt(), 5);
}

// The folder combo shows the name behind PID. A choice in the picker changes both PID and the
// shown text, and a rejected picker leaves PID as it was.
TEST_F(AdditionEditorTest, TheFolderIsPickedFromTheAdditionFolders)
{
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Отливы')"));
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (2, 0, 'Подоконники')"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name, tip) values (1, 1, 'Отлив', 2)"));
    Open();
    DataSet &kompl = EditRow("ds_kompl", 1);
    TEditKomplF editor(kompl);
    auto *shown = Find<QComboBox>(editor, "PID");
    EXPECT_EQ(shown->currentText(), QStringLiteral("Отливы"));
    // Opens the picker and answers it: a folder ID is located and confirmed, a negative ID rejects
    // the dialog. The answer is registered before the mouse event is sent, because that event
    // opens the dialog.
    const auto pick = [&editor, shown](int ID) {
        WhenModal([ID](QWidget *Modal) {
            auto *picker = qobject_cast<TDictFrm *>(Modal);
            ASSERT_NE(picker, nullptr);
            if (ID < 0) {
                picker->reject();
                return;
            }
            // Only folders: the picker lists them in its tree.
            ASSERT_TRUE(picker->MS->GetDataSet()->Locate(QStringLiteral("ID"), ID));
            picker->ButtonOK->click();
        });
        // Releasing the mouse on the shown folder reaches its row.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // The event goes to the parent of the combo and not to the combo itself, so the position
        // (1, 1) is in the parent's coordinates.
        QApplication::sendEvent(shown->parentWidget(), &release);
    };
    pick(2);
    EXPECT_EQ(Value(kompl, "PID").toInt(), 2);
    EXPECT_EQ(shown->currentText(), QStringLiteral("Подоконники"));
    // Rejecting keeps folder 2 from the pick before, which proves that the picker writes PID only
    // when it is confirmed.
    pick(-1);
    EXPECT_EQ(Value(kompl, "PID").toInt(), 2);
    kompl.Cancel();
}

// Building the editor is enough to convert DEMONT and MONT in the open record. Nothing reaches the
// database until a save, so Cancel brings the older values back.
TEST_F(AdditionEditorTest, OlderValuesConvertAsTheEditorOpensAndCancelDiscardsThem)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, demont, mont) values (1, 'Доска', 2, 15.5, 40)"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, demont, mont) values (2, 'Подоконник', 1, 15.5, -12)"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, mont) values (3, 'Сетка', 0, 0.25)"));
    // A depth that is no number is skipped; the rest opens.
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, maxl, skssize) values (4, 'Планка', 1, 300, 'abc')"));
    Open();
    // Row 1 has type 2, so DEMONT 15.5 becomes -1 and MONT 40 goes to MQTY. Row 2 has type 1,
    // giving -2, and its MONT of -12 becomes a length of 12. Row 3 has no DEMONT, which also ends
    // as -2, and its 0.25 becomes 25 percent.
    const struct {
        int ID;
        int Demont;
        const char *Field;
        double Value;
    } cases[] = {{1, -1, "MQTY", 40}, {2, -2, "MLENGTH", 12}, {3, -2, "MPERCENT", 25}};
    for (const auto &c : cases) {
        DataSet &kompl = EditRow("ds_kompl", c.ID);
        {
            TEditKomplF editor(kompl);
            EXPECT_EQ(Value(kompl, "DEMONT").toInt(), c.Demont) << c.ID;
            EXPECT_EQ(Value(kompl, c.Field).toDouble(), c.Value) << c.ID;
            // MONT is cleared once its value has moved, so a later opening finds nothing to
            // convert a second time.
            EXPECT_EQ(Value(kompl, "MONT").toInt(), 0) << c.ID;
        }
        kompl.Cancel();
        // Rows 1 and 2 get their 15.5 back. Row 3 had a null DEMONT, which reads as 0.0.
        EXPECT_EQ(Value(kompl, "DEMONT").toDouble(), c.ID == 3 ? 0.0 : 15.5);
    }
    // An unknown type warns and opens with none selected.
    Messages.clear();
    {
        // Row 3 was opened in the loop above too, with the same type 0, so the messages are
        // cleared first and exactly one warning is expected here.
        TEditKomplF editor(EditRow("ds_kompl", 3));
        EXPECT_EQ(Messages, QStringList{QStringLiteral("Внимание! Неизвестный тип комплектующей!")});
        EXPECT_EQ(editor.ComboBoxTip->currentIndex(), -1);
        // With no type selected there is no type page to show, and the page for additions without
        // parameters takes its place.
        EXPECT_TRUE(TabShown(editor, "TabSheetNoParams"));
    }
    Data("ds_kompl").Cancel();
    // The depth 'abc' leaves its spin at 0, while the 300 from maxl is still loaded. One
    // unreadable value must not stop the remaining fields.
    TEditKomplF plank(EditRow("ds_kompl", 4));
    EXPECT_EQ(plank.SpinEditMaxL->value(), 300);
    EXPECT_EQ(plank.SpinEditDepth->value(), 0);
    Data("ds_kompl").Cancel();
}

// The stored spellings '15*30', '1530' and '15-30' all load as 15 and 30. Rows 1 and 2 have type 5
// and row 3 has type 9, which changes the label and the controls shown on the same page.
TEST_F(AdditionEditorTest, OpeningAllowancesAndBlindSpinsAreReadAndSavedByType)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, skssize) values (1, 'Сетка', 5, '15*30')"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, skssize) values (2, 'Сетка 2', 5, '1530')"));
    Exec(dbCatalogue,
         QStringLiteral("insert into kompl (id, name, tip, skssize, up3) values (3, 'Жалюзи', 9, '15-30', 7)"));
    Open();
    for (const int id : {1, 2, 3}) {
        TEditKomplF editor(EditRow("ds_kompl", id));
        EXPECT_EQ(editor.SpinEditOpeningW->value(), 15) << id;
        EXPECT_EQ(editor.SpinEditOpeningH->value(), 30) << id;
        EXPECT_TRUE(TabShown(editor, "TabSheetOpening"));
        const bool blinds = id == 3;
        EXPECT_EQ(editor.LabelOpeningW->text(),
                  blinds ? QStringLiteral("+ по ширине к стеклопакету") : QStringLiteral("+ по ширине к световому проему"));
        // The page is not the current one: its controls are only hidden or not.
        EXPECT_EQ(Find<QSpinBox>(editor, "SpinEditUP3")->isHidden(), !blinds);
        EXPECT_EQ(Find<QWidget>(editor, "DBCSW")->isHidden(), blinds);
        // Only the height changes, so a correct save must join the untouched 15 with the new 40.
        editor.SpinEditOpeningH->setValue(40);
        // Row 3 shows the 7 from its up3 here, and the other rows show 0. The stored up3 is
        // checked again after the save.
        EXPECT_EQ(editor.BlindSpins.at(1)->value(), blinds ? 7 : 0);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    // Whatever spelling was read, the save writes the one with the star: '1530' and '15-30' both
    // end as '15*40'.
    EXPECT_EQ(Stored(QStringLiteral("select skssize from kompl where id = 2")).toString(), QStringLiteral("15*40"));
    // The save also fills fields that the rows were inserted without: maxl becomes 7 for the type
    // 5 row, and maxw becomes 1 for the type 9 row.
    EXPECT_EQ(Stored(QStringLiteral("select maxl from kompl where id = 2")).toInt(), 7);
    EXPECT_EQ(Stored(QStringLiteral("select skssize from kompl where id = 3")).toString(), QStringLiteral("15*40"));
    EXPECT_EQ(Stored(QStringLiteral("select up3 from kompl where id = 3")).toInt(), 7);
    EXPECT_EQ(Stored(QStringLiteral("select maxw from kompl where id = 3")).toInt(), 1);
}

// The row has no scodes, so its boxes are set from maxl 7, which ticks every one. After a save the
// stored codes decide instead.
TEST_F(AdditionEditorTest, FittingCodesOpenFromTheSashKindAndSaveTheTickedOnes)
{
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, maxl) values (1, 'Ручка', 3, 7)"));
    Open();
    {
        TEditKomplF editor(EditRow("ds_kompl", 1));
        EXPECT_TRUE(TabShown(editor, "TabSheetFitting"));
        EXPECT_FALSE(TabShown(editor, "TabSheetLinear"));
        // Each box is checked for its initial tick and then cleared, so that the saved text holds
        // nothing but the three boxes ticked next.
        for (QCheckBox *box : editor.OpeningCodeBoxes + editor.MullionBoxes) {
            EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
            box->setChecked(false);
        }
        // Box 2 is ticked before box 1, yet the stored text is ',1,2,-0': codes follow the
        // editor's order, not the order of ticking. Mullion kinds come last with a minus.
        for (const char *name : {"CheckBoxCode2", "CheckBoxCode1", "CheckBoxMullion0"})
            Find<QCheckBox>(editor, name)->setChecked(true);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    EXPECT_EQ(Stored(QStringLiteral("select scodes from kompl where id = 1")).toString(), QStringLiteral(",1,2,-0"));
    EXPECT_EQ(Stored(QStringLiteral("select maxl from kompl where id = 1")).toInt(), 7);
    // A type change shows the new type's page.
    TEditKomplF editor(EditRow("ds_kompl", 1));
    // maxl is still 7 and would tick every box by itself. Code 8 being clear shows that the stored
    // scodes take precedence.
    EXPECT_TRUE(Find<QCheckBox>(editor, "CheckBoxCode2")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(editor, "CheckBoxCode8")->isChecked());
    // Index 0 is type 1, the linear one. The change handler is called directly after the index is
    // set, and it must swap the fitting page for the linear page.
    editor.ComboBoxTip->setCurrentIndex(0);
    editor.ComboBoxTipChange();
    EXPECT_TRUE(TabShown(editor, "TabSheetLinear"));
    EXPECT_FALSE(TabShown(editor, "TabSheetFitting"));
    Data("ds_kompl").Cancel();
}

// The size list '100-300*100, 450' stands for 100, 200, 300 and 450. A plain click opens the
// object editor with no links, and a click with Shift first creates the missing size objects and
// then links all four.
TEST_F(AdditionEditorTest, CreateWithShiftBuildsThePerSizeObjectsOfALinearAddition)
{
    // The object for size 200 exists beforehand, so the test can see that it is reused under its
    // ID 30 and not created again.
    AddObject(30, QStringLiteral("Подоконник 200мм."));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, mat, wsizes) "
                                     "values (1, 'Подоконник', 1, 'П1', '100-300*100, 450')"));
    Open();
    DataSet &kompl = EditRow("ds_kompl", 1);
    TEditKomplF editor(kompl);
    QStringList shown;
    // Registered once for each click, as each click opens its own object editor.
    WhenObjectEditorOpens(shown);
    Find<QPushButton>(editor, "GroupBoxOR_ID_ORCB")->click();
    // Without Shift only the object itself, with the type's parameters.
    EXPECT_EQ(shown, (QStringList{"Подоконник_Объект", "Длина,Ширина,Глубина"}));
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 1);

    // The handler appends to the list, so what the first opening left there has to go.
    shown.clear();
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    WhenObjectEditorOpens(shown);
    Find<QPushButton>(editor, "GroupBoxOR_ID_ORCB")->click();
    // The IDs of newly created objects are not known in advance and are looked up by name.
    const auto id = [this](int Size) {
        return Stored(QStringLiteral("select id from goods where mat_name = ?"),
                      {QStringLiteral("Подоконник %1мм.").arg(Size)})
            .toString();
    };
    // Object 30 plus the new 100, 300 and 450 make four. 'Подоконник_Объект' is not among them,
    // because its editor was closed without saving.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 4);
    EXPECT_EQ(id(200), QStringLiteral("30"));
    // The article is the addition's mat, a point and the size: 'П1' and 450 give 'П1.450'.
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where mat_name = 'Подоконник 450мм.'")).toString(),
              QStringLiteral("П1.450"));
    EXPECT_EQ(Stored(QStringLiteral("select mat_expr from goods where mat_name = 'Подоконник 100мм.'")).toString(),
              QStringLiteral("[Длина]"));
    // The lower bound of a link is the size before it, starting from 0. A width of 250 is above
    // 200 and not above 300, so it matches the object for 300 and no other.
    EXPECT_EQ(shown, (QStringList{"Подоконник_Объект", "Длина,Ширина,Глубина",
                                  id(100) + ":Длина=[Длина]:[Ширина]>0 и [Ширина]<=100",
                                  "30:Длина=[Длина]:[Ширина]>100 и [Ширина]<=200",
                                  id(300) + ":Длина=[Длина]:[Ширина]>200 и [Ширина]<=300",
                                  id(450) + ":Длина=[Длина]:[Ширина]>300 и [Ширина]<=450"}));
    kompl.Cancel();
}

// The window's actions do here what a user would do by opening and saving records in turn. No
// editor is built by the test, so the stored values are the evidence.
TEST_F(AdditionEditorTest, TheWindowsReferencePassSavesAdditionsAndMainProfilesThroughTheirEditors)
{
    // An addition finds its object under its own name with '_Объект' added, while a main profile
    // finds the object named like its articul.
    AddObject(40, QStringLiteral("Отлив_Объект"));
    AddObject(41, QStringLiteral("R60"));
    // Both share a name with the other: the pass is never refused.
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip, demont) values (1, 'Отлив', 2, 3)"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, name, tip) values (2, 'ОТЛИВ', 2)"));
    Exec(dbCatalogue,
         QStringLiteral("insert into articuls (id, articul, parenttip, wr, par5) values (1, 'R60', 0, 0, 60)"));
    Exec(dbCatalogue,
         QStringLiteral("insert into articuls (id, articul, parenttip, wr, par1) values (2, 'I80', 1, 0, 80)"));
    Open();
    Trigger("MakeLinksA");
    EXPECT_EQ(Stored(QStringLiteral("select or_id from kompl where id = 1")).toInt(), 40);
    // The older demont of 3 is converted to -1 for type 2, as happens when the addition editor
    // opens, and here the result is also saved.
    EXPECT_EQ(Stored(QStringLiteral("select demont from kompl where id = 1")).toInt(), -1);
    EXPECT_EQ(Stored(QStringLiteral("select or1_id from articuls where id = 1")).toInt(), 41);
    // The same goes for the main profile: its wr of 0 is filled with 80 and stored.
    EXPECT_EQ(Stored(QStringLiteral("select wr from articuls where id = 1")).toInt(), 80);

    // The second action is checked on I80, which was inserted without filters or joints and must
    // come out with their default values.
    Trigger("MakeArticulsA");
    EXPECT_EQ(Stored(QStringLiteral("select wr from articuls where id = 2")).toInt(), 80);
    // The 'a' is the same value that FiltersJointsAndTheNameAreStored gets by ticking CT.
    EXPECT_EQ(Stored(QStringLiteral("select constrtypes_id from articuls where id = 2")).toString(), QStringLiteral("a"));
    EXPECT_TRUE(Stored(QStringLiteral("select parent2 from articuls where id = 2")).toString().startsWith(u"--"));
    // The default tt is 7. Ticking TT8 on top of it gives the 15 expected in
    // FiltersJointsAndTheNameAreStored.
    EXPECT_EQ(Stored(QStringLiteral("select tt from articuls where id = 2")).toInt(), 7);
}

// Geometry fields that are 0 are filled as the editor opens and again when the type changes, while
// fields with a value are kept. For R60, W1 takes 65 from par1 and WR becomes 80.
TEST_F(MainProfileEditorTest, TheElementTypeFillsGeometryAndShowsTheSashAssemblyBox)
{
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, wr, w1, par1, par5) "
                                     "values (1, 'R60', 0, 0, 0, 65, 60)"));
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, wr, par5) values (2, 'R70', 0, 70, 60)"));
    Open();
    DataSet &profiles = EditRow("ds_articuls", 1);
    {
        TEditArticulF editor(profiles);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Редактирование профиля- R60"));
        EXPECT_EQ(Value(profiles, "WR").toInt(), 80);
        EXPECT_EQ(Value(profiles, "W1").toInt(), 65);
        QGroupBox *assembly = Find<QGroupBox>(editor, "GroupBoxOR2_ID");
        // The editor is never shown in this test, so isVisible() would be false for any control.
        // isVisibleTo() asks whether the box would appear if the form did.
        EXPECT_FALSE(assembly->isVisibleTo(&editor));
        EXPECT_EQ(editor.OlderLabels.first()->text(), QStringLiteral("Рама / Импост"));
        editor.ComboBoxType->setCurrentText(QStringLiteral("створка"));
        editor.ComboBoxTypeChange();
        EXPECT_TRUE(assembly->isVisibleTo(&editor));
        // Filled values stay; what is still 0 takes the sash's older values.
        EXPECT_EQ(Value(profiles, "WR").toInt(), 80);
        // W5 was still 0 and takes the 60 from par5 for the sash type. W6 has no older value to
        // take and stays 0.
        EXPECT_EQ(Value(profiles, "W5").toInt(), 60);
        EXPECT_EQ(Value(profiles, "W6").toInt(), 0);
    }
    // The filled values lived only in the edited record, so Cancel returns WR to 0.
    profiles.Cancel();
    EXPECT_EQ(Value(profiles, "WR").toInt(), 0);
    // R70 has the same type as R60 but was stored with wr 70, so the 80 must not replace it.
    TEditArticulF kept(EditRow("ds_articuls", 2));
    EXPECT_EQ(Value(Data("ds_articuls"), "WR").toInt(), 70);
    Data("ds_articuls").Cancel();
}

// Type 999 matches no item, so the editor warns and selects nothing. Saving in that state replaces
// 999 by -1, so the unknown number is not kept.
TEST_F(MainProfileEditorTest, AnUnknownTypeWarnsAndSavesMinus1)
{
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip) values (1, 'X1', 999)"));
    Open();
    Messages.clear();
    TEditArticulF editor(EditRow("ds_articuls", 1));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Внимание! неизвестный тип профиля!")});
    EXPECT_EQ(editor.ComboBoxType->currentIndex(), -1);
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(Stored(QStringLiteral("select parenttip from articuls where id = 1")).toInt(), -1);
}

// The outside view is read from the older par4 while lookout is empty, and the save writes both.
// The second row has neither value and shows the undecided third state.
TEST_F(MainProfileEditorTest, ASashShowsItsOutsideViewAndSavesItIntoTheOlderValue)
{
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, par4) values (1, 'S70', 211, 3)"));
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip) values (2, 'B20', 3)"));
    Open();
    {
        TEditArticulF editor(EditRow("ds_articuls", 1));
        // par4 holds 3 and lookout is null, and the box still opens ticked.
        EXPECT_EQ(editor.LookOut->checkState(), Qt::Checked);
        EXPECT_EQ(editor.ComboBoxType->currentText(), QStringLiteral("створка низ"));
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    // The save writes 1 into par4 in place of the 3, matching the new lookout value.
    EXPECT_EQ(Stored(QStringLiteral("select par4 from articuls where id = 1")).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("select lookout from articuls where id = 1")).toInt(), 1);
    TEditArticulF bead(EditRow("ds_articuls", 2));
    EXPECT_EQ(bead.LookOut->checkState(), Qt::PartiallyChecked);
    // In Qt a click moves a three-state box from partially checked to checked, so LOOKOUT becomes
    // 1 in the record.
    bead.LookOut->click();
    EXPECT_EQ(Value(Data("ds_articuls"), "LOOKOUT").toInt(), 1);
    Data("ds_articuls").Cancel();
}

// One profile goes through two saves: first with no construction type ticked and then with CT
// ticked for all. Other values of the row are checked on the way, both those changed and those
// only carried through.
TEST_F(MainProfileEditorTest, FiltersJointsAndTheNameAreStored)
{
    AddObject(50, QStringLiteral("Рама 60"));
    Exec(dbCatalogue, QStringLiteral("insert into constrtypes (id, name) values (4, 'Окно')"));
    Exec(dbCatalogue, QStringLiteral("insert into constrtypes (id, name) values (9, 'Дверь')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'SYS60')"));
    // The row is linked to object 50 through or1_id, which supplies the new name further down.
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, or1_id, dtt, tt, parent1) "
                                     "values (1, 'R60', 0, 50, 10, 0, '1--')"));
    Open();
    {
        TEditArticulF editor(EditRow("ds_articuls", 1));
        // The stored positions name the second type.
        EXPECT_TRUE(Find<QCheckBox>(editor, "CT9")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(editor, "CT4")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(editor, "PS")->isChecked());
        // dtt 10 sets both DTT2 and DefaultTenon, and the unchanged pair must be stored as 10
        // again.
        EXPECT_TRUE(Find<QRadioButton>(editor, "DTT2")->isChecked());
        EXPECT_TRUE(editor.DefaultTenon->isChecked());
        // tt is stored as 0 and still opens with TT4 ticked and TT8 clear, like the default 7.
        // Ticking TT8 adds 8, which gives the 15 stored at the end.
        EXPECT_TRUE(Find<QCheckBox>(editor, "TT4")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(editor, "TT8")->isChecked());
        Find<QCheckBox>(editor, "TT8")->setChecked(true);
        // CT4 was clear already, so no type is left ticked. That is stored as 'n', with parent1
        // starting with 'x-'.
        Find<QCheckBox>(editor, "CT9")->setChecked(false);
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // A double click on the name label replaces the articul R60 by the name of the linked
        // object, 'Рама 60'.
        QApplication::sendEvent(editor.LabelName, &click);
        ASSERT_TRUE(editor.BitBtn1Click());
    }
    // The column name is put into the query text because SQL parameters can stand for values but
    // not for columns.
    const auto stored = [this](const char *Field) {
        return Stored(QStringLiteral("select %1 from articuls where id = 1").arg(QLatin1String(Field))).toString();
    };
    EXPECT_EQ(stored("articul"), QStringLiteral("Рама 60"));
    EXPECT_EQ(stored("constrtypes_id"), QStringLiteral("n"));
    EXPECT_TRUE(stored("parent1").startsWith(QStringLiteral("x-"))) << stored("parent1").toStdString();
    EXPECT_TRUE(stored("parent2").startsWith(QStringLiteral("--")));
    EXPECT_EQ(stored("parentid"), QString());
    EXPECT_EQ(stored("dtt"), QStringLiteral("10"));
    EXPECT_EQ(stored("tt"), QStringLiteral("15"));

    // Opens the row as just saved, so the change from 'n' to 'a' also shows that the state with no
    // types can be left again.
    TEditArticulF editor(EditRow("ds_articuls", 1));
    Find<QCheckBox>(editor, "CT")->setChecked(true);
    ASSERT_TRUE(editor.BitBtn1Click());
    EXPECT_EQ(stored("constrtypes_id"), QStringLiteral("a"));
    EXPECT_TRUE(stored("parent1").startsWith(u'-'));
}

// The two editors as the user sees them.
class CatalogueRecordEditorScreenshots : public CatalogueRecordEditorTest {};

// Makes pictures and compares nothing. The rows are filled so that the pages have sizes, user
// values, fitting codes and filters to show.
TEST_F(CatalogueRecordEditorScreenshots, AdditionAndMainProfileEditors)
{
    AddObject(20, QStringLiteral("Подоконник_Объект"));
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Подоконники')"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name, tip, mat, wsizes, cup1) "
                                     "values (1, 1, 'Подоконник', 1, 'П1', '100-300*100, 450', 'белый')"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name, tip, maxl) values (2, 1, 'Ручка', 3, 7)"));
    Exec(dbCatalogue, QStringLiteral("insert into constrtypes (id, name) values (4, 'Окно')"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (1, 'SYS60')"));
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, par4, par1) "
                                     "values (1, 'S70', 202, 3, 20)"));
    Open();
    // Takes one picture of a page, or of the page the editor opens with when none is named. The
    // page is switched before the form is shown, and hiding it lets the same editor be used for
    // the next picture.
    const auto shoot = [](TRecordEditorF &Editor, const char *File, const char *Page = nullptr) {
        if (Page)
            Editor.PageControl1->setCurrentWidget(Editor.findChild<QWidget *>(QString::fromLatin1(Page)));
        Editor.show();
        SaveScreenshot(Editor, QString::fromLatin1(File));
        Editor.hide();
    };
    {
        TEditKomplF editor(EditRow("ds_kompl", 1));
        shoot(editor, "edit_kompl.png");
        shoot(editor, "edit_kompl_linear.png", "TabSheetLinear");
        shoot(editor, "edit_kompl_user.png", "TabSheetUserParams");
    }
    // The editor has left its block by now, so the record is released before the next row of the
    // same data set is opened.
    Data("ds_kompl").Cancel();
    {
        TEditKomplF editor(EditRow("ds_kompl", 2));
        shoot(editor, "edit_kompl_fitting.png", "TabSheetFitting");
    }
    Data("ds_kompl").Cancel();
    {
        TEditArticulF editor(EditRow("ds_articuls", 1));
        shoot(editor, "edit_articul.png");
        shoot(editor, "edit_articul_geometry.png", "TabSheetGeometry");
        shoot(editor, "edit_articul_filters.png", "TabSheetFilters");
    }
    Data("ds_articuls").Cancel();
}

} // namespace
