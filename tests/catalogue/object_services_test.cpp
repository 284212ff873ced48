/*
 * Drives the catalogue window's maintenance actions end to end: duplicates, merging, renaming,
 * deleting, copying, the geometry test and substitution rules. A test inserts its rows by SQL,
 * opens the window, triggers an action by name or calls the window's method, then checks the
 * tables, the recorded messages and the log memo. Message boxes are answered through Answer or a
 * handler, and modal editors through a WhenModal callback, both set up before the action that
 * shows them. Triggers created in the database force failures halfway, to show what is undone and
 * what stays.
 */
#include "config_window_support.h"

#include "catalogue/link_buffer.h"
#include "catalogue/services/object_maintenance.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/widget_support.h"

// The catalogue window's object maintenance on embedded databases, objects
// in the folder "Профили" (1).
class ObjectServicesTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        RegisterObjectEditor();
        // AddObject files objects under folder 1 unless told otherwise, so this row has to be
        // there first.
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    }
    void TearDown() override
    {
        // The modifier override and the link buffer belong to the program, not to the window, so
        // they would outlast this test and change what the next one does.
        SetKeyboardModifiersForTests(std::nullopt);
        ProgramLinkBuffer().Store({});
        ConfigWindowTest::TearDown();
    }

    void AddObject(int ID, const QString &Name, int MatType = 0, int Folder = 1)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (?, ?, ?, ?)"),
             {ID, Folder, Name, MatType});
    }
    void AddLink(int ID, int Owner, int Member, const QString &ConfExpr = QString(), int Type = 0)
    {
        // An empty condition is stored as null, the state of a link that has no condition.
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, confexpr, ztype) values (?, ?, ?, ?, ?)"),
             {ID, Owner, Member, ConfExpr.isEmpty() ? QVariant() : QVariant(ConfExpr), Type});
    }
    QString Name(int ID) { return Stored(QStringLiteral("select mat_name from goods where id = ?"), {ID}).toString(); }
    int Count(const QString &Sql, const QVariantList &Params = {}) { return Stored(Sql, Params).toInt(); }
    QStringList Log() const { return window->Memo1->toPlainText().split(QLatin1Char('\n')); }
    // Opens the window on every object and selects those IDs in the list.
    void SelectObjects(const QList<int> &IDs)
    {
        // An open window is reused, so a test can call this again to change the selection.
        if (!window)
            Open();
        window->FilterCheckBox->setChecked(true);
        DataSet &objects = Data("ds_goods");
        window->VDBGrid1->ClearSelectedRows();
        for (const int id : IDs) {
            // ASSERT_TRUE leaves only this helper: a missing ID fails the test, but the test body
            // carries on with fewer rows selected.
            ASSERT_TRUE(objects.Locate(QStringLiteral("ID"), id)) << id;
            // The bookmark is that of the current record, so Locate has to come first. After the
            // loop the cursor stands on the last ID.
            window->VDBGrid1->SelectBookmark(objects.GetBookmark(), true);
        }
    }
};

TEST_F(ObjectServicesTest, DuplicatesKeepTheLowestIDsName)
{
    AddObject(5, QStringLiteral("Рама"));
    AddObject(9, QStringLiteral("РАМА"));
    AddObject(12, QStringLiteral("рама"));
    Open();
    // A refused question must leave the names alone.
    Answer = mrCancel;
    Trigger("DeleteDO");
    EXPECT_EQ(Name(9), QStringLiteral("РАМА"));

    // Drops what the cancelled run recorded, so that the comparison below covers the second run
    // only.
    Messages.clear();
    Answer = mrOk;
    Trigger("DeleteDO");
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("Исключить дубли объектов?"), QStringLiteral("Операция выполнена.")}));
    EXPECT_EQ(Name(5), QStringLiteral("Рама"));
    EXPECT_EQ(Name(9), QStringLiteral("Дубль_9_РАМА"));
    EXPECT_EQ(Name(12), QStringLiteral("Дубль_12_рама"));
    // The log runs from the highest ID down, 12 before 9, and shows nothing of the cancelled run.
    // 5 is absent because the lowest ID keeps its name.
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("Исключение дублей объектов."),
                                  QStringLiteral("Исправлен объект \"Дубль_12_рама\"."),
                                  QStringLiteral("Исправлен объект \"Дубль_9_РАМА\"."), QString(),
                                  QStringLiteral("Операция выполнена.")}));
    // The open list has to show the new name too, without the window being opened again.
    EXPECT_EQ(Data("ds_goods").Lookup(QStringLiteral("ID"), 9, QStringLiteral("MAT_NAME")).toString(),
              QStringLiteral("Дубль_9_РАМА"));
}

TEST_F(ObjectServicesTest, AMergeMovesLinksWithTheConditionAndJoinsRulesAndMessages)
{
    AddObject(20, QStringLiteral("Старый"));
    AddObject(21, QStringLiteral("Новый"));
    AddObject(22, QStringLiteral("Петля"), 1);
    Exec(dbCatalogue, QStringLiteral("update goods set params = 'X=1', mat_rule = '[a]>0', mat_rule1 = 'r1', "
                                     "msg = 'm1' where id = 20"));
    // 21 has X without a value and no mat_rule or msg, so these are taken from 20. Both have
    // mat_rule1, so there the two texts must be joined.
    Exec(dbCatalogue, QStringLiteral("update goods set params = 'X', mat_rule1 = 'r2' where id = 21"));
    AddLink(100, 20, 22, QStringLiteral("[Цвет]>0"));
    // A link of type 1 with no condition: it has to move along with the ordinary one.
    AddLink(101, 20, 22, QString(), 1);
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1) values (20, 0, 0, 12.5)"));
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1) values (21, 0, 0, 7)"));
    Open();

    // The name is given in other letters than stored and still finds 20. The third argument is a
    // condition added to the links that move.
    ASSERT_TRUE(window->MergeObject(QStringLiteral("старый"), QStringLiteral("Новый"), QStringLiteral("[Кво]>1")));

    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where id = 20")), 0);
    // the merged object's price row goes with it
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select list(id) from matprices where id in (20, 21)")).toString(),
              QStringLiteral("21"));
    // The links keep their IDs 100 and 101 and change owner; they are not copied.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from links where g_pid = 21")), 2);
    // The old condition is bracketed before И, so that an ИЛИ inside it would keep its meaning.
    // Link 101 had none and takes the new condition bare.
    EXPECT_EQ(Stored(QStringLiteral("select confexpr from links where id = 100")).toString(),
              QStringLiteral("([Цвет]>0) И [Кво]>1"));
    EXPECT_EQ(Stored(QStringLiteral("select confexpr from links where id = 101")).toString(), QStringLiteral("[Кво]>1"));
    EXPECT_EQ(Stored(QStringLiteral("select params from goods where id = 21")).toString(), QStringLiteral("X=1"));
    EXPECT_EQ(Stored(QStringLiteral("select mat_rule from goods where id = 21")).toString(), QStringLiteral("[a]>0"));
    // The surviving object's own rule stands first, the merged one's second.
    EXPECT_EQ(Stored(QStringLiteral("select mat_rule1 from goods where id = 21")).toString(), QStringLiteral("(r2) И (r1)"));
    EXPECT_EQ(Stored(QStringLiteral("select msg from goods where id = 21")).toString(), QStringLiteral("m1"));
    // The log quotes the stored name, not the spelling passed in.
    EXPECT_EQ(Log().last(), QStringLiteral("Удален объект \"Старый\". Содержимое привязано к объекту \"Новый\"."));
}

TEST_F(ObjectServicesTest, MessagesJoinWithASlashAndAFailedMergeChangesNothing)
{
    AddObject(20, QStringLiteral("Старый"));
    AddObject(21, QStringLiteral("Новый"));
    AddObject(22, QStringLiteral("Петля"), 1);
    Exec(dbCatalogue, QStringLiteral("update goods set msg = 'm1' where id = 20"));
    Exec(dbCatalogue, QStringLiteral("update goods set msg = 'm2' where id = 21"));
    AddLink(100, 20, 22, QStringLiteral("[Цвет]>0"));
    Exec(dbCatalogue, QStringLiteral("create exception e_kept 'kept'"));
    // Refuses the deletion of object 20, so the merge fails at that step and its other changes
    // have to be undone.
    Exec(dbCatalogue, QStringLiteral("create trigger goods_kept for goods before delete as begin "
                                     "if (old.id = 20) then exception e_kept; end"));
    Open();
    EXPECT_THROW(window->MergeObject(QStringLiteral("Старый"), QStringLiteral("Новый"), QStringLiteral("U")), Exception);
    // The links, conditions and messages stay as they were: the merge is one whole.
    EXPECT_EQ(Stored(QStringLiteral("select g_pid from links where id = 100")).toInt(), 20);
    EXPECT_EQ(Stored(QStringLiteral("select confexpr from links where id = 100")).toString(), QStringLiteral("[Цвет]>0"));
    EXPECT_EQ(Stored(QStringLiteral("select msg from goods where id = 21")).toString(), QStringLiteral("m2"));

    Exec(dbCatalogue, QStringLiteral("drop trigger goods_kept"));
    // The same merge goes through once the trigger is dropped. With no condition argument the link
    // keeps its own text, and the surviving object's message comes before the merged one's.
    ASSERT_TRUE(window->MergeObject(QStringLiteral("Старый"), QStringLiteral("Новый")));
    EXPECT_EQ(Stored(QStringLiteral("select msg from goods where id = 21")).toString(), QStringLiteral("m2 / m1"));
    EXPECT_EQ(Stored(QStringLiteral("select confexpr from links where id = 100")).toString(), QStringLiteral("[Цвет]>0"));
}

// The price row lives in another database and goes after the merge is
// committed: its refusal is what the user hears, and the merge stands.
TEST_F(ObjectServicesTest, ARefusedPriceRowIsToldAfterTheMergeIsStored)
{
    AddObject(20, QStringLiteral("Старый"));
    AddObject(21, QStringLiteral("Новый"));
    AddObject(22, QStringLiteral("Петля"), 1);
    AddLink(100, 20, 22);
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1) values (20, 0, 0, 12.5)"));
    Exec(dbPrices, QStringLiteral("create exception e_price_kept 'price kept'"));
    // Only the price row is refused here; nothing in the catalogue database stands in the way of
    // the merge.
    Exec(dbPrices, QStringLiteral("create trigger matprices_kept for matprices before delete as begin "
                                  "if (old.id = 20) then exception e_price_kept; end"));
    Open();
    // A try block instead of EXPECT_THROW, because the text of the error is checked as well. It
    // must not speak of a savepoint, which would hide the refusal from the user.
    try {
        window->MergeObject(QStringLiteral("Старый"), QStringLiteral("Новый"));
        FAIL() << "a refused price row was reported as done";
    } catch (const Exception &error) {
        EXPECT_FALSE(error.Message().contains(QStringLiteral("SAVEPOINT"), Qt::CaseInsensitive)) << error.Message().toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where id = 20")), 0);
    EXPECT_EQ(Stored(QStringLiteral("select g_pid from links where id = 100")).toInt(), 21);
    // The merge is logged even though the call ended in an exception.
    EXPECT_EQ(Log().last(), QStringLiteral("Удален объект \"Старый\". Содержимое привязано к объекту \"Новый\"."));
    // The merged name is free for a rename onto it.
    EXPECT_TRUE(window->RenameObject(QStringLiteral("Новый"), QStringLiteral("Старый")));
}

TEST_F(ObjectServicesTest, MembersAndMaterialsAreNotMergedAndRenameOnlyOntoAFreeName)
{
    AddObject(30, QStringLiteral("Окно"));
    AddObject(31, QStringLiteral("Петля"));
    AddObject(32, QStringLiteral("Ручка"), 1);
    AddObject(33, QStringLiteral("Занято"));
    // Makes 31 a member of 30, which rules out merging 31 away but not renaming it.
    AddLink(110, 30, 31);
    Open();
    // A member of some content.
    EXPECT_FALSE(window->MergeObject(QStringLiteral("Петля"), QStringLiteral("Занято")));
    // Петля cannot be merged and Занято is taken, so nothing happens. The next call offers a free
    // name and ends in a rename.
    window->MergeOrRename(QStringLiteral("Петля"), QStringLiteral("Занято"));
    EXPECT_EQ(Name(31), QStringLiteral("Петля"));
    window->MergeOrRename(QStringLiteral("Петля"), QStringLiteral("Петля новая"));
    EXPECT_EQ(Name(31), QStringLiteral("Петля новая"));
    // A material.
    EXPECT_FALSE(window->MergeObject(QStringLiteral("Ручка"), QStringLiteral("Занято")));
    EXPECT_EQ(Name(32), QStringLiteral("Ручка"));
    // An object merged into itself would be lost.
    EXPECT_FALSE(window->MergeObject(QStringLiteral("Занято"), QStringLiteral("ЗАНЯТО")));
    EXPECT_EQ(Name(33), QStringLiteral("Занято"));
    // Its own name in other letters is free for it.
    EXPECT_TRUE(window->RenameObject(QStringLiteral("Занято"), QStringLiteral("ЗАНЯТО")));
    EXPECT_EQ(Name(33), QStringLiteral("ЗАНЯТО"));
    EXPECT_EQ(Log().last(), QStringLiteral("Переименован объект \"Занято\" на \"ЗАНЯТО\"."));
    // Names are compared without regard to case, so занято collides with object 33.
    EXPECT_FALSE(window->RenameObject(QStringLiteral("Окно"), QStringLiteral("занято")));
}

TEST_F(ObjectServicesTest, DeletingSelectedObjectsTakesCtrlAndRunsPassesUntilNothingGoes)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (2, 1, 'Окна')"));
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (3, 2, 'Пустой')"));
    AddObject(40, QStringLiteral("Окно"), 0, 2);
    AddObject(41, QStringLiteral("Петля"), 0, 2);
    AddObject(42, QStringLiteral("штапик"));
    AddObject(43, QStringLiteral("рама"));
    // 41 is held by 40's content and can go only after 40 and its link. A pass that meets 41 first
    // leaves it for the next one.
    AddLink(120, 40, 41);
    SelectObjects({41, 42, 43, 40});
    // Without Ctrl the action does nothing and does not even ask.
    Trigger("DeleteObjectsGA");
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods")), 4);

    // The text is recorded before the size is tested, so the first box, the confirmation, gets OK
    // and later ones get Ignore. A fixed Answer could not tell them apart.
    SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Messages << Text;
        return Messages.size() == 1 ? int(mrOk) : int(mrIgnore);
    });
    SetKeyboardModifiersForTests(Qt::ControlModifier);
    Trigger("DeleteObjectsGA");
    ASSERT_EQ(Messages.size(), 2) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Messages[0], QStringLiteral("Удалить выделенные объекты из базы?"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where id in (40, 41)")), 0);
    // These two were selected as well and are still there after the last pass.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goods where id in (42, 43)")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from links")), 0);
    // The emptied folders went, the one still holding objects stays.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goodcat where id in (2, 3)")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from goodcat where id = 1")), 1);
    // The window must be usable again once the passes are over.
    EXPECT_TRUE(window->isEnabled());
}

TEST_F(ObjectServicesTest, CopyingIntoTheBufferReplacesOrAppendsAndRefusesPastTheLimit)
{
    AddObject(50, QStringLiteral("Петля"));
    AddObject(51, QStringLiteral("Ручка"));
    SelectObjects({50});
    Trigger("CopyObjectsToBufA");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Выделенные строки скопированы в буфер.")});
    SelectObjects({51});
    // Shift makes the copy append: 50 stays first and 51 becomes the second entry. Without it the
    // buffer would hold 51 alone.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    Trigger("CopyObjectsToBufA");
    ASSERT_EQ(ProgramLinkBuffer().Count(), 2);
    EXPECT_EQ(ProgramLinkBuffer().Entries().at(1).G_ID, 51);

    // Fills the buffer to its limit directly. Shift is still set, so the next copy tries to append
    // one entry too many and must leave the contents alone.
    ProgramLinkBuffer().Store(QList<LinkBufferEntry>(LinkBuffer::Capacity, LinkBufferEntry{50, 0, {}, {}, {}}));
    // Called directly, since Qt does not support exceptions passing through a signal and slot
    // connection.
    EXPECT_THROW(window->CopyObjectsToBufAExecute(), ERangeError);
    EXPECT_EQ(ProgramLinkBuffer().Count(), LinkBuffer::Capacity);
    // With Shift gone the copy replaces, so even a full buffer takes the single selected object.
    SetKeyboardModifiersForTests(std::nullopt);
    window->CopyObjectsToBufAExecute();
    EXPECT_EQ(ProgramLinkBuffer().Count(), 1);
}

TEST_F(ObjectServicesTest, ACopyCarriesContentPictureAndPricesButNoSubstitutions)
{
    AddObject(60, QStringLiteral("Окно"));
    Exec(dbCatalogue, QStringLiteral("update goods set img = ? where id = 60"), {PngPicture()});
    AddObject(61, QStringLiteral("Петля"));
    AddObject(62, QStringLiteral("Петля белая"));
    AddLink(130, 60, 61, QStringLiteral("[Цвет]=0"));
    // Type 1 marks a substitution. This link must not reach the copy, which is why one link is
    // expected there.
    AddLink(131, 60, 62, QString(), 1);
    Exec(dbCatalogue, QStringLiteral("update links set params = 'Кво=2', zrem = 'верх' where id = 130"));
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1, p_in2k) values (60, 0, 0, 12.5, 3)"));
    SelectObjects({60});
    ASSERT_TRUE(Data("ds_goods").Locate(QStringLiteral("ID"), 60));
    // Registered before the trigger, because the editor runs modally and the action does not
    // return until it is closed. The copy needs a name of its own, by which it is looked up
    // afterwards.
    WhenModal([](QWidget *Modal) {
        auto *form = qobject_cast<TEditObjectF *>(Modal);
        form->goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("Окно копия"));
        form->OKButton->click();
    });
    Trigger("CopyObjectA");
    const int copy = Stored(QStringLiteral("select id from goods where mat_name = 'Окно копия'")).toInt();
    // The copy gets a new ID above those inserted; 0 here would mean that no such object was
    // saved.
    ASSERT_GT(copy, 62) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select img from goods where id = ?"), {copy}).toByteArray().toHex(),
              PngPicture().toHex());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from links where g_pid = ?"), {copy}), 1);
    // In SQL, || with a null operand gives null, so one comparison proves that all three fields
    // were carried over.
    EXPECT_EQ(Stored(QStringLiteral("select params || '|' || confexpr || '|' || zrem from links where g_pid = ?"), {copy})
                  .toString(),
              QStringLiteral("Кво=2|[Цвет]=0|верх"));
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select p_in1 from matprices where id = ?"), {copy}).toDouble(), 12.5);
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select p_in2k from matprices where id = ?"), {copy}).toDouble(), 3.0);

    // The object editor's "Копировать объект" puts the saved copy into the content.
    TEditObjectF owner(*module, window.get());
    owner.LoadGood(60);
    owner.ShowLinksTab(false);
    WhenModal([](QWidget *Modal) {
        auto *form = qobject_cast<TEditObjectF *>(Modal);
        form->goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(QStringLiteral("Петля копия"));
        form->OKButton->click();
    });
    owner.BitBtn60->click();
    const int member = Stored(QStringLiteral("select id from goods where mat_name = 'Петля копия'")).toInt();
    ASSERT_GT(member, 0);
    // Member 61 and the new copy. The substitution link 131 belongs to the same owner but is not
    // in this list.
    EXPECT_EQ(owner.Links->RecordCount(), 2);
    EXPECT_TRUE(owner.Links->Locate(QStringLiteral("G_ID"), member));
}

TEST_F(ObjectServicesTest, TheGeometricTestListsDisagreeingOffsets)
{
    // C differs in its last number and has zeros elsewhere, yet that does not count as a
    // disagreement.
    const QList<MainProfileGeometry> same = {{QStringLiteral("A"), 0, 10, 20, 30, 40},
                                             {QStringLiteral("B"), 202, 10, 20, 30, 40},
                                             {QStringLiteral("C"), 203, 0, 0, 0, 99}};
    EXPECT_EQ(TestGeometricParams(same), QString());
    // The reported figures match the third number minus the first: 30 - 10 = 20 for A and 30 - 12
    // = 18 for B. The 99 in B and the whole of D are not mentioned.
    const QList<MainProfileGeometry> imposts = {{QStringLiteral("A"), 0, 10, 20, 30, 40},
                                                {QStringLiteral("B"), 203, 12, 99, 30, 40},
                                                {QStringLiteral("D"), 5, 0, 0, 50, 0}};
    EXPECT_EQ(TestGeometricParams(imposts),
              QStringLiteral("В параметрах существует несколько разных отступов для импоста:\n"
                             "A НГР - 20 мм.\nB НГР - 18 мм."));

    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, w1, w2, w5, w6) "
                                     "values (1, 'Рама 60', 0, 10, 20, 30, 40)"));
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parenttip, w1, w2, w5, w6) "
                                     "values (2, 'Створка 60', 1, 10, 20, 30, 40)"));
    Open();
    Trigger("TestGParamsA");
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Все параметры идентичны.")});
}

TEST_F(ObjectServicesTest, SubstitutionRulesGoToObjectsOfType1000WithoutAny)
{
    AddObject(70, QStringLiteral("Рама"), 1000);
    AddObject(71, QStringLiteral("Рама нар"), 1);
    AddObject(72, QStringLiteral("Импост"), 1000);
    AddObject(73, QStringLiteral("Импост нар"), 1);
    AddObject(74, QStringLiteral("Штапик"), 1000);
    // Импост already has a substitution, so it must be passed over although Импост нар exists.
    AddLink(140, 72, 73, QString(), 1);
    Open();
    // The first suffix field: Рама with " нар" finds object 71, and its place gives [Ламинация]=1
    // in the condition.
    window->findChild<QLineEdit *>(QStringLiteral("LP1"))->setText(QStringLiteral(" нар"));
    Trigger("MakeCHLObjectsA");
    EXPECT_EQ(Messages,
              (QStringList{QStringLiteral("Создать правила замены объектов?"), QStringLiteral("Операция выполнена.")}));
    EXPECT_EQ(Stored(QStringLiteral("select g_id || '|' || ztype || '|' || params || '|' || confexpr from links "
                                    "where g_pid = 70"))
                  .toString(),
              QStringLiteral("71|1|Длина=[Длина]|[Цвет]>0 И [Ламинация]=1"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from links where g_pid = 72")), 1);
    // There is no Штапик нар to link to, so 74 gets no rule and no line in the log.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from links where g_pid = 74")), 0);
    EXPECT_EQ(Log(), (QStringList{QStringLiteral("Создание правил замены объектов."),
                                  QStringLiteral("Исправлен объект \"Рама\"."), QString(),
                                  QStringLiteral("Операция выполнена.")}));
    // The list stays on the objects of type 1000.
    DataSet &objects = Data("ds_goods");
    EXPECT_TRUE(objects.Filtered());
    EXPECT_EQ(objects.Filter(), QStringLiteral("MAT_TYPE=1000"));
}
