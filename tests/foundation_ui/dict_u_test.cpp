/*
 * Drives the dictionary dialog over a folder set and an item set: picking, searching, folder
 * filtering, adding and deleting. A test queues its handler with WhenModal, then calls
 * ShowDictFrm, which returns the ID of the current record on OK and -1 on cancel; one test builds
 * the form itself to check its destruction. The dialog filters the caller's own data set, so some
 * tests look at that set again afterwards. Two global hooks, the message handler and the ID
 * reservation, are replaced for a test and put back in TearDown.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <tuple>

namespace {

class DictTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folders = MakeFolders();
        // The last value of a row is its PID: 11 and 12 lie in folder 1, 13 in folder 3.
        items = MakeItems({{11, QStringLiteral("Abc"), {}, 1}, {12, QStringLiteral("cab"), {}, 1}, {13, QStringLiteral("Окно"), {}, 3}});
        // Instead of opening a box, each message is recorded and answered with Yes, so deletions
        // go through unattended.
        previous = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return int(mrYes);
        });
    }
    void TearDown() override
    {
        // Both hooks must go before the fixture does: the message handler captures this, and a
        // reservation may hold references to a finished test's locals.
        SetMessageDialogHandler(previous);
        SetDictReserveId({});
        UiTest::TearDown();
    }

    static TDictFrm *Frm(QWidget *modal) { return qobject_cast<TDictFrm *>(modal); }
    // Reads the model rather than the data set, so the result is the rows left after filtering, in
    // display order. Column 1 is the name.
    static QStringList Shown(TDictFrm *form)
    {
        QStringList names;
        DataSetModel *model = form->DBGrid1->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row, 1), Qt::DisplayRole).toString();
        return names;
    }

    std::unique_ptr<DataSet> folders, items;
    QStringList messages;
    MessageDialogHandler previous;
};

TEST_F(DictTest, ItemsOnlyReturnTheChosenIdAndCancelMinusOne)
{
    WhenModal([](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        EXPECT_TRUE(form->DBTree->isHidden());
        EXPECT_FALSE(form->HideFolders->isVisible());
        EXPECT_FALSE(form->Move->isVisible());
        EXPECT_FALSE(form->Print->isVisible()); // until the spreadsheet export is installed
        // Row 1 is the second record, ID 12. Moving the view's current cell moves the data set
        // too, and that record is what OK returns.
        form->DBGrid1->View()->setCurrentIndex(form->DBGrid1->Model()->index(1, 1));
        form->ButtonOK->click();
    });
    EXPECT_EQ(ShowDictFrm(nullptr, items.get(), false, nullptr, QString(), false), 12);
    WhenModal([](QWidget *modal) { Frm(modal)->ButtonCancel->click(); });
    EXPECT_EQ(ShowDictFrm(nullptr, items.get(), false, nullptr, QString(), false), -1);

    // Without an item list the dialog returns the folder, and it opens on the record the caller
    // had located, so pressing OK at once gives 3.
    folders->Locate(QStringLiteral("ID"), 3);
    WhenModal([](QWidget *modal) { Frm(modal)->ButtonOK->click(); });
    EXPECT_EQ(ShowDictFrm(folders.get(), nullptr, false, nullptr, QString(), false), 3);
}

TEST_F(DictTest, SearchFoldersAndTheCallersFilterBackAfterClosing)
{
    // This filter rejects none of the three rows. It is there to be combined with the dialog's
    // condition and found unchanged afterwards.
    items->SetFilter(QStringLiteral("ID<>99"));
    items->SetFiltered(true);
    WhenModal([&](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        TypeText(form->SearchEdit, QStringLiteral("ab"));
        EXPECT_EQ(Shown(form), (QStringList{QStringLiteral("Abc"), QStringLiteral("cab")}));
        // Both names contain ab regardless of case; once only beginnings count, cab drops out.
        form->rgStart->click();
        EXPECT_EQ(Shown(form), (QStringList{QStringLiteral("Abc")}));
        form->SearchEdit->clear();

        form->DBTree->setCurrentItem(form->DBTree->topLevelItem(1)); // folder 3
        EXPECT_EQ(Shown(form), (QStringList{QStringLiteral("Окно")}));
        EXPECT_EQ(items->Filter(), QStringLiteral("(ID<>99) AND PID=3"));
        // Hiding the folders lifts the PID condition, so all three items show; a second trigger
        // brings back the selected folder 3 with its filter.
        form->HideFolders->trigger();
        EXPECT_EQ(form->HideFolders->text(), QStringLiteral("Показать папки"));
        EXPECT_EQ(Shown(form).size(), 3);
        form->HideFolders->trigger();
        EXPECT_EQ(Shown(form), (QStringList{QStringLiteral("Окно")}));
        form->ButtonCancel->click();
    });
    EXPECT_EQ(ShowDictFrm(folders.get(), items.get(), false, nullptr, QString(), false), -1);
    EXPECT_EQ(items->Filter(), QStringLiteral("ID<>99"));
    EXPECT_TRUE(items->Filtered());
    // A record callback left behind would go on hiding rows from the caller, even with the filter
    // text restored.
    EXPECT_FALSE(items->OnFilterRecord());
    EXPECT_EQ(items->RecordCount(), 3);
}

// A goods list names its devices last and hides them: the search then looks
// at what the list shows, its article and its name.
TEST_F(DictTest, AListThatHidesItsNameFieldIsSearchedByWhatItShows)
{
    DataSet goods;
    goods.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    goods.FieldDefs().Add(QStringLiteral("articul"), FieldType::WideString, 80);
    goods.FieldDefs().Add(QStringLiteral("Mat_name"), FieldType::WideString, 80);
    goods.FieldDefs().Add(QStringLiteral("DevName"), FieldType::WideString, 20);
    goods.CreateDataSet();
    // The hidden field is also the last text field. If the search used it, nothing would be found,
    // since DevName is never filled here.
    goods.FieldByName(QStringLiteral("DevName"))->SetVisible(false);
    for (const auto &[id, article, name] : {std::tuple{1, "70.101", "ПВХ-70 Рама 66"}, std::tuple{2, "60.201", "ПВХ-60 Створка"}}) {
        goods.Append();
        goods.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        goods.FieldByName(QStringLiteral("articul"))->SetAsString(QString::fromUtf8(article));
        goods.FieldByName(QStringLiteral("Mat_name"))->SetAsString(QString::fromUtf8(name));
        goods.Post();
    }
    goods.First();
    WhenModal([](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        // Types one text, collects column 1 (the article) from the rows that remain and clears the
        // box, so each query starts from the full list.
        const auto found = [form](const char *Text) {
            TypeText(form->SearchEdit, QString::fromUtf8(Text));
            QStringList articles;
            DataSetModel *model = form->DBGrid1->Model();
            for (int row = 0; row < model->rowCount(); ++row)
                articles << model->data(model->index(row, 1), Qt::DisplayRole).toString();
            form->SearchEdit->clear();
            return articles.join(u',');
        };
        // Here рама is found in the name and 70.1 in the article; ПВХ is in both names, so both
        // articles come back in row order.
        EXPECT_EQ(found("рама"), QStringLiteral("70.101"));
        EXPECT_EQ(found("ПВХ"), QStringLiteral("70.101,60.201"));
        EXPECT_EQ(found("70.1"), QStringLiteral("70.101"));
        form->ButtonCancel->click();
    });
    EXPECT_EQ(ShowDictFrm(nullptr, &goods, false, nullptr, QString(), false), -1);
}

// The folder source goes first among the children and the tree then reports a
// new current item: the dialog, half gone, must not filter again.
TEST_F(DictTest, ADialogDestroyedWhileShownLeavesTheCallersFilter)
{
    items->SetFilter(QStringLiteral("ID<>99"));
    items->SetFiltered(true);
    // The form is built directly, without ShowDictFrm, so only its destructor can bring back the
    // caller's filter.
    auto form = std::make_unique<TDictFrm>(folders.get(), items.get());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->DBTree->setCurrentItem(form->DBTree->topLevelItem(1)); // folder 3
    ASSERT_EQ(items->Filter(), QStringLiteral("(ID<>99) AND PID=3"));
    form.reset();
    EXPECT_EQ(items->Filter(), QStringLiteral("ID<>99"));
    EXPECT_TRUE(items->Filtered());
    EXPECT_FALSE(items->OnFilterRecord());
    EXPECT_EQ(items->RecordCount(), 3);
}

TEST_F(DictTest, AddingAnItemReservesItsIdByTheTagTable)
{
    QStringList tables;
    // The table name is recorded before the throw, so a failed try followed by a retry leaves
    // CLIENTS in the list twice.
    SetDictReserveId([&](const QString &table) {
        tables << table;
        if (tables.size() == 1)
            throw EDatabaseError(QStringLiteral("lock conflict")); // the first try fails, the retry works
        return 77;
    });
    // Tag 7 is what leads the dialog to the CLIENTS table.
    items->SetTag(7);
    WhenModal([&](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        form->DBTree->setCurrentItem(form->DBTree->topLevelItem(0));
        // The name prompt opens inside AddCustomer->trigger(), so its handler has to be queued
        // beforehand, from within the outer one.
        WhenModal([](QWidget *name) {
            auto *edit = name->findChild<QLineEdit *>(QStringLiteral("EditText"));
            EXPECT_EQ(edit->text(), QStringLiteral("Без Имени"));
            edit->setText(QStringLiteral("Новый клиент"));
            name->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        form->AddCustomer->trigger();
        form->ButtonOK->click();
    });
    EXPECT_EQ(ShowDictFrm(folders.get(), items.get(), true, nullptr, QString(), true), 77);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("CLIENTS"), QStringLiteral("CLIENTS")}));
    ASSERT_TRUE(items->Locate(QStringLiteral("ID"), 77));
    EXPECT_EQ(items->FieldByName(QStringLiteral("PID"))->AsInteger(), 1);
    EXPECT_EQ(items->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Новый клиент"));
}

// A list without names, such as the ready-made stock, is filled in its grid:
// "Добавить" asks no name and leaves the row's PID, which names a system
// there, empty for the user.
TEST_F(DictTest, AddingToAListWithoutNamesAppendsABlankRowForTheGrid)
{
    SetDictReserveId([](const QString &) { return 5; });
    DataSet stock;
    stock.SetName(QStringLiteral("OstConstructions"));
    for (const char *name : {"ID", "PID", "W", "H", "Q"})
        stock.FieldDefs().Add(QLatin1String(name), FieldType::Integer);
    stock.CreateDataSet();
    WhenModal([](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        form->AddCustomer->trigger();
        form->ButtonOK->click();
    });
    EXPECT_EQ(ShowDictFrm(nullptr, &stock, true, nullptr, QStringLiteral("OstConstructions"), true), 5);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(stock.RecordCount(), 1);
    EXPECT_TRUE(stock.FieldByName(QStringLiteral("PID"))->IsNull());
}

TEST_F(DictTest, FolderWithSubFoldersIsNotDeletedAnEmptyOneIsWithoutAQuestion)
{
    WhenModal([&](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        form->DBTree->setCurrentItem(form->DBTree->topLevelItem(0)); // folder 1 holds folder 2
        form->DelFolder->trigger();
        EXPECT_EQ(messages, (QStringList{QStringLiteral("Выбраную папку нельзя удалять!\rВ папке есть вложеные папки!")}));
        EXPECT_TRUE(folders->Lookup(QStringLiteral("ID"), 1, QStringLiteral("ID")).isValid());
        // Cleared so that the next emptiness check speaks only for the deletion of folder 3, which
        // has no subfolders.
        messages.clear();
        form->DBTree->setCurrentItem(form->DBTree->topLevelItem(1)); // folder 3
        form->DelFolder->trigger();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_FALSE(folders->Lookup(QStringLiteral("ID"), 3, QStringLiteral("ID")).isValid());
        EXPECT_EQ(form->DBTree->topLevelItemCount(), 1);
        form->ButtonCancel->click();
    });
    ShowDictFrm(folders.get(), items.get(), true, nullptr, QString(), true);
}

TEST_F(DictTest, DeletingAnItemAsksWithItsName)
{
    WhenModal([&](QWidget *modal) {
        TDictFrm *form = Frm(modal);
        form->DBGrid1->View()->setCurrentIndex(form->DBGrid1->Model()->index(2, 1));
        form->DelCustomer->trigger();
        // Cancel closes the dialog but does not take back the deletion, which has already reached
        // the caller's set.
        form->ButtonCancel->click();
    });
    ShowDictFrm(nullptr, items.get(), true, nullptr, QString(), true);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Удалить \"Окно\" ?")}));
    EXPECT_FALSE(items->Locate(QStringLiteral("ID"), 13));
}

} // namespace
