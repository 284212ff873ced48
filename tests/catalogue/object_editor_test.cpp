/*
 * Drives the object editor the way a user would and compares what it shows with what the databases
 * hold. The fixture writes objects and links by SQL, opens the catalogue window when the first
 * editor is wanted, and builds the editor on it. Tests then set fields, click buttons and read
 * back the collected messages, the form's data sets and the stored rows. Message boxes are
 * answered with Answer, so a test sets it before the step that asks. Keyboard modifiers, input
 * prompts and file choice are replaced by test hooks, which must be removed again.
 */
#include "config_window_support.h"

#include "catalogue/link_buffer.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/constr_conf_expr_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/dict_u.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/stored_values.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/message_dialog.h"
#include "platform/ui/db_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "common/test_support.h"
#include "common/widget_support.h"

// The object editor over the catalogue window on embedded databases: the
// objects "Рама" (10), "Окно 1" (11) and the glass unit "СП 4-16-4" (12).
class ObjectEditorTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        RegisterObjectEditor();
        // Category 1 is the parent AddObject gives to each object, so it is inserted ahead of
        // them.
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
        AddObject(10, QStringLiteral("Рама"), QStringLiteral("Длина"));
        AddObject(11, QStringLiteral("Окно 1"), QString());
    }
    void TearDown() override
    {
        // The editor stands on the window, so it goes before the base class closes that window.
        editor.reset();
        // These two hooks would otherwise carry over into later tests, and the prompt handler
        // refers to a local variable of the test that set it.
        SetKeyboardModifiersForTests(std::nullopt);
        SetInputQueryHandler(nullptr);
        ConfigWindowTest::TearDown();
    }

    void AddObject(int ID, const QString &Name, const QString &Params)
    {
        // Empty parameters are stored as NULL rather than as an empty text.
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, params) values (?, 1, ?, ?)"),
             {ID, Name, Params.isEmpty() ? QVariant() : QVariant(Params)});
    }
    void AddLink(int ID, int Owner, int Member, const QString &Params, const QString &ConfExpr, int Type = 0)
    {
        // The owner goes into g_pid and the member into g_id. Type 0 is plain content; type 1
        // marks a substitute, as the tree test uses it.
        Exec(dbCatalogue,
             QStringLiteral("insert into links (id, g_pid, g_id, params, confexpr, ztype) values (?, ?, ?, ?, ?, ?)"),
             {ID, Owner, Member, Params, ConfExpr, Type});
    }

    TEditObjectF &Edit(int ID)
    {
        // Rows a test wants in the window have to be inserted before the first call, which opens
        // it. Later calls reuse the window.
        if (!window)
            Open();
        // Replaces the previous editor, so a reference from an earlier call is no longer valid. ID
        // 0 starts a new object.
        editor = std::make_unique<TEditObjectF>(*module, window.get());
        editor->LoadGood(ID);
        return *editor;
    }
    // Selects the rows of the current link grid at those positions.
    void Select(std::initializer_list<int> Rows)
    {
        // The data set and the grid both belong to the current link tab. The positions follow its
        // present sort order, so tests that pick a certain link sort by ID first.
        DataSet &links = *editor->CLinks();
        editor->CGrid()->ClearSelectedRows();
        for (const int row : Rows)
            editor->CGrid()->SelectBookmark(links.BookmarkAt(row), true);
    }
    QStringList Column(DataSet &Data, const char *Field)
    {
        // Walks the whole data set and leaves the cursor at its end.
        QStringList values;
        for (Data.First(); !Data.Eof(); Data.Next())
            values << Data.FieldByName(QString::fromLatin1(Field))->AsString();
        return values;
    }

    // Declared in the derived class, so it is destroyed before the window that the base class
    // owns.
    std::unique_ptr<TEditObjectF> editor;
};

TEST_F(ObjectEditorTest, ANewObjectAsksBeforeClosingWithoutSaving)
{
    TEditObjectF &form = Edit(0);
    // A new object counts as changed before anything is typed, so closing it has to ask.
    EXPECT_TRUE(form.Changed());
    form.show();
    // Cancel answers the question with "stay", and OK with "leave".
    Answer = mrCancel;
    form.reject();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Выйти без сохранения изменений?")});
    EXPECT_TRUE(form.isVisible());
    Answer = mrOk;
    form.reject();
    EXPECT_FALSE(form.isVisible());

    Messages.clear();
    // A loaded object that nobody has touched closes without a question.
    TEditObjectF &loaded = Edit(10);
    loaded.reject();
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ObjectEditorTest, ANameDifferingOnlyInCaseAndSpacesIsADuplicate)
{
    TEditObjectF &form = Edit(0);
    // Differs from "Окно 1" in the capital letter and the space, and is still the same name to the
    // check.
    form.goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("окно1"));
    form.OKButton->click();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Дублирование наименований объектов не допускается!")});
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Only the two objects from SetUp remain, so the refused one was not written.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods")).toInt(), 2);

    // The object's own row is never its duplicate.
    Messages.clear();
    TEditObjectF &own = Edit(11);
    own.goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("ОКНО 1"));
    own.OKButton->click();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(own.result(), QDialog::Accepted);
    // The accepted save leaves the object's ID here for the caller.
    EXPECT_EQ(EditedObjectID, 11);
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 11")).toString(), QStringLiteral("ОКНО 1"));
}

TEST_F(ObjectEditorTest, AnObjectWithoutAPriceRowGetsOneFromItsOlderCost)
{
    // The older cost field holds the encoded form, like the price row.
    Exec(dbCatalogue, QStringLiteral("update goods set goodp_in = ? where id = 10"), {EncodeStoredValue(5)});
    // Object 10 has no price row yet. Loading makes one and fills it with the decoded older cost,
    // so the form shows 5.
    TEditObjectF &form = Edit(10);
    ASSERT_TRUE(form.MatPrices->Active());
    EXPECT_DOUBLE_EQ(form.MatPrices->FieldByName(QStringLiteral("P_IN1"))->AsFloat(), 5);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << Messages.join(QLatin1Char('|')).toStdString();
    // The price row lives in the prices database and is encoded again on the way out, so the test
    // decodes it before comparing.
    EXPECT_DOUBLE_EQ(DecodeStoredValue(Committed(dbPrices, QStringLiteral("select p_in1 from matprices where id = 10"))
                                           .toDouble()),
                     5);
    // The cost is moved, not copied: once the price row is stored, the older field becomes NULL.
    EXPECT_TRUE(Stored(QStringLiteral("select goodp_in from goods where id = 10")).isNull());
}

TEST_F(ObjectEditorTest, AnUnknownCuttingTypeLoadsAsFromParametersAndSavesZero)
{
    // The value 5 matches no entry of the list, so the editor falls back to the first one. Saving
    // then overwrites the stored 5 with 0, even though the user changed nothing.
    Exec(dbCatalogue, QStringLiteral("update goods set optug = 5 where id = 10"));
    TEditObjectF &form = Edit(10);
    EXPECT_EQ(form.OptUG->currentIndex(), 0);
    form.OKButton->click();
    EXPECT_EQ(Stored(QStringLiteral("select optug from goods where id = 10")).toInt(), 0);
}

TEST_F(ObjectEditorTest, TheDispatchListMenuOffersTheNamedListsAndWritesTheChosenNumber)
{
    TEditObjectF &form = Edit(10);
    QStringList items;
    QAction *other = nullptr;
    for (QAction *item : form.ComplListMenu->actions()) {
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        // The number is taken from the action's data, not from its text or place. A separator
        // carries none and reads as 0.
        if (item->data().toInt() == 11)
            other = item;
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("1 - Спец. профиля"), QStringLiteral("2 - Дополнения"),
                                  QStringLiteral("3 - Москитные сетки"), QStringLiteral("-"),
                                  QStringLiteral("11 - Прочее")}));
    ASSERT_NE(other, nullptr);
    other->trigger();
    EXPECT_EQ(form.goods->FieldByName(QStringLiteral("ComplList"))->AsInteger(), 11);
}

TEST_F(ObjectEditorTest, TheCategoryAndPriceSourceArePickedAndThePictureLoadedAndCleared)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (2, 0, 'Стекло')"));
    TEditObjectF &form = Edit(11);
    // Brings in the category added above, then makes it the current row, because the dictionary
    // dialog returns the row it stands on.
    DMC->goodcat_copy->Refresh();
    ASSERT_TRUE(DMC->goodcat_copy->Locate(QStringLiteral("ID"), 2));
    // Prepared before the click, since the click does not return while the dialog is open.
    WhenModal([](QWidget *modal) { qobject_cast<TDictFrm *>(modal)->ButtonOK->click(); });
    form.findChild<QPushButton *>(QStringLiteral("PIDNameButton"))->click();
    EXPECT_EQ(form.goods->FieldByName(QStringLiteral("PID"))->AsInteger(), 2);

    // Cancelling must leave the price source as empty as it was.
    WhenModal([](QWidget *modal) { qobject_cast<TDictFrm *>(modal)->ButtonCancel->click(); });
    form.findChild<QPushButton *>(QStringLiteral("PriceFromNameButton"))->click();
    EXPECT_TRUE(form.goods->FieldByName(QStringLiteral("price_id"))->IsNull());

    // A left double click loads the chosen picture, a right one clears it
    // once confirmed; a file that is no picture changes nothing.
    QTemporaryDir files;
    // Both files end in .png, so it is the content and not the extension that decides whether a
    // picture is loaded.
    const QString picture = files.filePath(QStringLiteral("window.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString text = files.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    // Closing flushes the text, so the editor reads the complete file.
    notes.close();
    QString chosen = picture;
    // Stands in for the file dialog. It holds chosen by reference, so assigning chosen later
    // changes what the next double click loads.
    TempConfigF->ChoosePicture = [&chosen] { return chosen; };
    QWidget *box = form.findChild<QWidget *>(QStringLiteral("IMG"));
    QTest::mouseDClick(box, Qt::LeftButton);
    EXPECT_FALSE(form.goods->FieldByName(QStringLiteral("IMG"))->IsNull());
    chosen = text;
    QTest::mouseDClick(box, Qt::LeftButton);
    // The message names the file, and the picture loaded before stays in the field.
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("notes.png"))) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form.goods->FieldByName(QStringLiteral("IMG"))->IsNull());
    Answer = mrCancel;
    QTest::mouseDClick(box, Qt::RightButton);
    EXPECT_FALSE(form.goods->FieldByName(QStringLiteral("IMG"))->IsNull());
    Answer = mrOk;
    QTest::mouseDClick(box, Qt::RightButton);
    EXPECT_EQ(Messages.last(), QStringLiteral("Очистить изображение?"));
    EXPECT_TRUE(form.goods->FieldByName(QStringLiteral("IMG"))->IsNull());
    // Removed here because the function refers to a local variable that ends with the test.
    TempConfigF->ChoosePicture = nullptr;
}

// A dealer catalogue's bitmap stored behind its 8-byte header is the
// object's picture, and stays one through a save.
TEST_F(ObjectEditorTest, APictureStoredBehindTheBitmapHeaderIsShown)
{
    // The size 12 by 6 is uneven, so swapped sides would show, and the red pixel proves that the
    // content was decoded as well.
    const QByteArray stored = HeaderedBitmap(12, 6, qRgb(255, 0, 0));
    Exec(dbCatalogue, QStringLiteral("update goods set img = ? where id = 11"), {stored});
    TEditObjectF &form = Edit(11);
    const auto *box = form.findChild<DBImage *>(QStringLiteral("IMG"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Picture().size(), QSize(12, 6));
    EXPECT_EQ(box->Picture().pixel(3, 3), qRgb(255, 0, 0));
    form.OKButton->click();
    // Reads the saved bytes back through StoredPicture, whatever form the save has given them.
    EXPECT_EQ(StoredPicture(Stored(QStringLiteral("select img from goods where id = 11")).toByteArray()).size(),
              QSize(12, 6));
}

TEST_F(ObjectEditorTest, CopyingLinksKeepsTheClipboardWithoutSelectionAndRefusesTooMany)
{
    AddLink(100, 11, 10, QStringLiteral("Длина=[Длина]"), QString());
    TEditObjectF &form = Edit(11);
    // The buffer belongs to the program and not to the form, so it is filled with a known entry
    // that an unwanted copy would replace.
    ProgramLinkBuffer().Store({{10, 0, QStringLiteral("kept"), QString(), QString()}});
    form.CGrid()->ClearSelectedRows();
    form.CopyLinksAExecute();
    ASSERT_EQ(ProgramLinkBuffer().Count(), 1);
    EXPECT_EQ(ProgramLinkBuffer().Entries()[0].Params, QStringLiteral("kept"));

    Select({0});
    form.CopyLinksAExecute();
    // Copying replaces the old entry instead of adding to it, hence still one.
    ASSERT_EQ(ProgramLinkBuffer().Count(), 1);
    EXPECT_EQ(ProgramLinkBuffer().Entries()[0].Params, QStringLiteral("Длина=[Длина]"));
    // Pasting into the same object adds the link a second time, and duplicates are allowed.
    form.PastLinkAExecute();
    EXPECT_EQ(Column(*form.Links, "Params"), (QStringList{"Длина=[Длина]", "Длина=[Длина]"}));
}

TEST_F(ObjectEditorTest, ReplacingTextChangesTheSelectedRowsOnly)
{
    AddLink(100, 11, 10, QStringLiteral("Длина=[Длина]"), QStringLiteral("[Длина]>100"));
    AddLink(101, 11, 10, QStringLiteral("Длина=[Длина]"), QStringLiteral("[Длина]>100"));
    TEditObjectF &form = Edit(11);
    // With this order position 0 is link 100 and position 1 is link 101, which the selection below
    // relies on.
    form.Links->SetIndexFieldNames(QStringLiteral("ID"));
    // The command prompts twice, for the text to find and then for its replacement. A third prompt
    // would find the list empty.
    QStringList answers = {QStringLiteral("[Длина]"), QStringLiteral("[Ширина]")};
    SetInputQueryHandler([&answers](const QString &, const QString &, QString &Value) {
        Value = answers.takeFirst();
        return true;
    });
    Select({1});
    form.ReplaceLinksAExecute();
    // One pair of answers serves both columns: parameters and condition of link 101 change, and
    // link 100 keeps its texts.
    EXPECT_EQ(Column(*form.Links, "Params"), (QStringList{"Длина=[Длина]", "Длина=[Ширина]"}));
    EXPECT_EQ(Column(*form.Links, "ConfExpr"), (QStringList{"[Длина]>100", "[Ширина]>100"}));
    // The replacement skips the parameter check.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ObjectEditorTest, ALinkPassingAnUndeclaredParameterIsReportedAndKept)
{
    TEditObjectF &form = Edit(11);
    form.Links->Append();
    form.Links->FieldByName(QStringLiteral("G_ID"))->SetAsInteger(10);
    // Object 10 declares only "Длина", so this name is unknown to it.
    form.Links->FieldByName(QStringLiteral("Params"))->SetAsString(QStringLiteral("Ширина=5"));
    form.Links->Post();
    // Posting reports the problem once but does not refuse the row.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Ширина = 5 - параметр не найден"))) << Messages[0].toStdString();
    EXPECT_EQ(form.Links->RecordCount(), 1);
}

TEST_F(ObjectEditorTest, TheLaminationFillFollowsTheSuffixesOfTheWindow)
{
    // The candidates for the fill: the plain suffixed name, two names that also end in a
    // lamination, and one with a suffix the window does not have.
    AddObject(20, QStringLiteral("Рама вн"), QStringLiteral("Длина"));
    AddObject(21, QStringLiteral("Рама вн Дуб"), QStringLiteral("Длина"));
    AddObject(22, QStringLiteral("Рама вн Белый"), QStringLiteral("Длина"));
    AddObject(23, QStringLiteral("Рама нар"), QStringLiteral("Длина"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (1, 'Белый', 0)"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (2, 'Дуб', 12)"));
    Open();
    // The fill looks for this field by name in the window, so the window has to be open first. The
    // window owns it from here on.
    auto *inside = new QLineEdit(window.get());
    inside->setObjectName(QStringLiteral("LP2"));
    inside->setText(QStringLiteral(" вн"));
    TEditObjectF &form = Edit(10);
    form.ShowLinksTab(true);
    form.FillLinksAExecute(false);
    EXPECT_EQ(Column(*form.LinksA, "G_ID"), (QStringList{"20", "21"}));
    // "Рама" + " вн" gives object 20, linked for any colour above 0. With " Дуб" added it gives
    // object 21, linked for that colour's code 12. The white variant, object 22, gets no link
    // although it exists.
    EXPECT_EQ(Column(*form.LinksA, "ConfExpr"),
              (QStringList{"[Цвет]>0 И [Ламинация]=2", "[Цвет]=12 И [Ламинация]=2"}));
    // Twice adds the links twice.
    form.FillLinksAExecute(false);
    EXPECT_EQ(form.LinksA->RecordCount(), 4);
}

TEST_F(ObjectEditorTest, AGlassUnitIsFilledFromItsName)
{
    // The fill finds parts by name, so each part of the unit needs an object called exactly so.
    AddObject(30, QStringLiteral("Пакет"), QString());
    AddObject(31, QStringLiteral("стекло 4"), QString());
    AddObject(32, QStringLiteral("рамка 16"), QString());
    AddObject(12, QStringLiteral("СП 4-16-4"), QString());
    AddObject(13, QStringLiteral("СП 4-12-4-"), QString());
    TEditObjectF &unit = Edit(12);
    unit.FillPaneDetails();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('|')).toStdString();
    unit.Links->SetIndexFieldNames(QStringLiteral("ID"));
    // The package comes first, then the name is read from left to right: 4, 16, 4 become glass 31,
    // spacer 32 and glass 31 again.
    EXPECT_EQ(Column(*unit.Links, "G_ID"), (QStringList{"30", "31", "32", "31"}));

    TEditObjectF &missing = Edit(13);
    missing.FillPaneDetails();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Объект \"рамка 12\" не найден!")});
    // The missing spacer is reported and skipped, while the package and both panes are still
    // added. The dash at the end of the name adds nothing.
    EXPECT_EQ(missing.Links->RecordCount(), 3);
}

TEST_F(ObjectEditorTest, CtrlDeleteRemovesTheMemberFromTheCatalogue)
{
    AddObject(40, QStringLiteral("Петля"), QString());
    AddLink(100, 11, 40, QString(), QString());
    TEditObjectF &form = Edit(11);
    // A click made in code carries no modifier, so the state is set through the hook.
    SetKeyboardModifiersForTests(Qt::ControlModifier);
    form.BitBtn37->click();
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages[0], QStringLiteral("Удалить объект \"Петля\" из базы?"));
    // The object itself and its links are gone from the database at once, although the editor was
    // never saved.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods where id = 40")).toInt(), 0);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_id = 40")).toInt(), 0);
}

TEST_F(ObjectEditorTest, UsagesCommandsDoNothingWithoutShift)
{
    AddLink(100, 11, 10, QString(), QString());
    TEditObjectF &form = Edit(10);
    // TObjects lists the objects that contain the edited one; here that is object 11 through link
    // 100.
    ASSERT_EQ(form.TObjects->RecordCount(), 1);
    form.BitBtn7->click();
    form.BitBtn5->click();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_id = 10")).toInt(), 1);

    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    // With Shift held the same button asks and, once confirmed, deletes every link to the object
    // from the database without waiting for OK.
    form.BitBtn7->click();
    EXPECT_EQ(Messages, QStringList{QStringLiteral(
                            "Удалить все ссылки на данный обект? Операция восстановлению не подлежит.")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_id = 10")).toInt(), 0);
    EXPECT_EQ(form.TObjects->RecordCount(), 0);
}

TEST_F(ObjectEditorTest, ARefusedLinkStopsTheSaveWithNothingApplied)
{
    // The trigger refuses only links with this remark, so the rename in the same save would
    // succeed on its own.
    Exec(dbCatalogue, QStringLiteral("create exception e_refused 'refused'"));
    Exec(dbCatalogue, QStringLiteral("create trigger links_refused for links before insert as begin "
                                     "if (new.zrem = 'refused') then exception e_refused; end"));
    TEditObjectF &form = Edit(11);
    form.goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("Окно 2"));
    form.Links->Append();
    form.Links->FieldByName(QStringLiteral("G_ID"))->SetAsInteger(10);
    form.Links->FieldByName(QStringLiteral("ZREM"))->SetAsString(QStringLiteral("refused"));
    form.Links->Post();
    // Answers the error message with abort, which ends the save instead of trying on.
    Answer = mrAbort;
    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(Messages.isEmpty());
    // Object and links are stored together or not at all: the failed link takes the new name back
    // with it.
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 11")).toString(), QStringLiteral("Окно 1"));
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links")).toInt(), 0);
    // The form keeps what was typed.
    EXPECT_EQ(form.goods->FieldByName(QStringLiteral("MAT_NAME"))->AsString(), QStringLiteral("Окно 2"));
    EXPECT_EQ(form.Links->RecordCount(), 1);

    // With the cause gone, the same form is saved again without retyping, which works only if its
    // changes are still pending after the failure.
    Exec(dbCatalogue, QStringLiteral("drop trigger links_refused"));
    Messages.clear();
    Answer = mrOk;
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select mat_name from goods where id = 11")).toString(), QStringLiteral("Окно 2"));
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from links where g_pid = 11")).toInt(), 1);
}

// The prices database refuses the price row once: the form keeps the amounts
// the user sees, and the next save stores them once encoded, not twice.
TEST_F(ObjectEditorTest, ARefusedPriceRowKeepsTheAmountsAsShownForTheNextSave)
{
    Exec(dbCatalogue, QStringLiteral("update goods set goodp_in = ? where id = 10"), {EncodeStoredValue(5)});
    Exec(dbPrices, QStringLiteral("create exception e_refused 'refused'"));
    // Refuses every new price row, so the failure comes in the prices database and not in the
    // catalogue.
    Exec(dbPrices, QStringLiteral("create trigger prices_refused for matprices before insert as begin "
                                  "exception e_refused; end"));
    TEditObjectF &form = Edit(10);
    ASSERT_TRUE(form.MatPrices->Active());
    Answer = mrAbort;
    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_FALSE(Messages.isEmpty());
    // Saving needs the encoded amount, so after the failure the field must be back to the plain 5.
    EXPECT_DOUBLE_EQ(form.MatPrices->FieldByName(QStringLiteral("P_IN1"))->AsFloat(), 5);

    Exec(dbPrices, QStringLiteral("drop trigger prices_refused"));
    Messages.clear();
    Answer = mrOk;
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << Messages.join(QLatin1Char('|')).toStdString();
    // Decoding once has to give 5; an amount encoded twice would not come back to it.
    EXPECT_DOUBLE_EQ(DecodeStoredValue(Committed(dbPrices, QStringLiteral("select p_in1 from matprices where id = 10"))
                                           .toDouble()),
                     5);
}

TEST_F(ObjectEditorTest, TheWindowOpensTheEditorFromTheObjectList)
{
    Open();
    EXPECT_TRUE(window->Action(QStringLiteral("EditObjectA"))->isEnabled());
    EXPECT_TRUE(window->Action(QStringLiteral("TreeA"))->isEnabled());
    DataSet &objects = Data("ds_goods");
    // Removes the category filter, so object 10 can be made the current row, which is the one the
    // action edits.
    objects.SetFiltered(false);
    ASSERT_TRUE(objects.Locate(QStringLiteral("ID"), 10));
    QString caption;
    // Edits and saves from inside the modal loop, because Trigger returns only when the editor has
    // closed.
    WhenModal([&caption](QWidget *modal) {
        caption = modal->windowTitle();
        auto *form = qobject_cast<TEditObjectF *>(modal);
        form->goods->FieldByName(QStringLiteral("MAT_EXPR"))->SetAsString(QStringLiteral("[Длина]"));
        form->OKButton->click();
    });
    Trigger("EditObjectA");
    EXPECT_EQ(caption, QStringLiteral("Редактирование объекта - Рама"));
    EXPECT_EQ(Stored(QStringLiteral("select mat_expr from goods where id = 10")).toString(), QStringLiteral("[Длина]"));
    // The window counts the editor's save as its own write, which tells its caller that the
    // catalogue has changed.
    EXPECT_GT(window->WriteCount(), 0);
}

TEST_F(ObjectEditorTest, TheConditionBuilderWritesTheTickedBoxes)
{
    // The builder names its boxes by record ID, so 3 and 7 here turn up as _1_3 and _1_7 below.
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, orderid) values (3, 'SYS60', 1)"));
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, orderid) values (7, 'SYS70', 2)"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code) values (2, 'Белый2', 0)"));
    Open();
    TConstrConfExprF builder;
    for (const char *name : {"_1_3", "_1_7", "_40", "_4_2"})
        builder.findChild<QCheckBox *>(QString::fromLatin1(name))->click();
    // Boxes of one group are joined by ИЛИ within brackets, and groups by И. A lamination
    // contributes its code, 0, and not its ID 2.
    EXPECT_EQ(builder.EditConfExpr->text(), QStringLiteral("([PSID]=3 ИЛИ [PSID]=7) И [Цвет]=0"));
    // Box _1 negates its group. With _1_7 cleared as well, one system remains, so "=" becomes "<>"
    // and the brackets disappear.
    builder.findChild<QCheckBox *>(QStringLiteral("_1"))->click();
    builder.findChild<QCheckBox *>(QStringLiteral("_1_7"))->click();
    EXPECT_EQ(builder.EditConfExpr->text(), QStringLiteral("[PSID]<>3 И [Цвет]=0"));
}

TEST_F(ObjectEditorTest, TheTreeShowsTheSelectedObjectsWithTheirContent)
{
    AddObject(40, QStringLiteral("Петля"), QString());
    AddLink(100, 11, 10, QStringLiteral("Длина=1200"), QString());
    AddLink(101, 10, 40, QStringLiteral("2"), QString());
    // Closes a circle, 11 to 10 and back to 11. The tree still ends, because a substitute is shown
    // without its own content.
    AddLink(102, 10, 11, QString(), QString(), 1);
    Open();
    DataSet &objects = Data("ds_goods");
    objects.SetFiltered(false);
    ASSERT_TRUE(objects.Locate(QStringLiteral("ID"), 11));
    // The tree is built from the rows selected in the grid, so being the current row is not
    // enough.
    window->VDBGrid1->SelectBookmark(objects.GetBookmark(), true);
    QString shown;
    // Takes the place of the tree window and copies the texts into shown during the call. It
    // refers to a local variable, so it is removed right after the trigger.
    TECXMLParser::SetShowHandler([&shown](TECXMLParser &Tree) {
        TXMLItem &object = *Tree.Root()->SubItems(0);
        shown = object.Name() + QLatin1Char('/') + object.SubItems(0)->Name() + QLatin1Char('=') +
                object.SubItems(0)->Text() + QLatin1Char('/') + object.SubItems(0)->SubItems(0)->Name() +
                QLatin1Char('=') + object.SubItems(0)->SubItems(0)->Text() + QLatin1Char('/') +
                QString::number(object.SubItems(0)->Count());
    });
    Trigger("TreeA");
    TECXMLParser::SetShowHandler(nullptr);
    // Рама holds Петля and is substituted by Окно 1, a leaf.
    EXPECT_EQ(shown, QStringLiteral("Окно 1/Рама=Длина=1200/Петля=2/2"));
}
