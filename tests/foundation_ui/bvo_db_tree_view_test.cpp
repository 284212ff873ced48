/*
 * Checks a tree view that shows the records of a data set as folders: what it reads and when, how
 * the selection and the current record follow each other, and how an edited label is posted or
 * taken back. The fixture links a folder data set to the tree through a data source, and the tests
 * change one side and look at the other. Renaming is tried by direct call and by real key strokes,
 * scrolling by mouse moves.
 */
#include "ui_fixture.h"

#include "common/widget_support.h"
#include "foundation/ui/bvo_db_tree_view.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

class TreeTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folders = MakeFolders();
        source.SetDataSet(folders.get());
        // The source is attached last, when the tree already knows the key, parent and label
        // fields and the parent value that marks the top level.
        tree.SetMasterTreeKeyField(QStringLiteral("ID"));
        tree.SetMasterChildField(QStringLiteral("PID"));
        tree.SetMasterDisplayField(QStringLiteral("NAME"));
        tree.SetRootValue(QStringLiteral("0"));
        tree.SetMasterSource(&source);
    }

    // Without a parent the top level is listed. Only nodes already read into the tree appear, so a
    // folder that was never expanded gives an empty list.
    QStringList Labels(QTreeWidgetItem *parent = nullptr) const
    {
        QStringList labels;
        const int count = parent ? parent->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < count; ++i)
            labels << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
        return labels;
    }
    TBvoDBTreeNode *Top(int i) const { return static_cast<TBvoDBTreeNode *>(tree.topLevelItem(i)); }

    // Members are destroyed in reverse order, so the tree goes first, then the source, and last
    // the data set they refer to.
    std::unique_ptr<DataSet> folders;
    DataSource source;
    TBvoDBTreeView tree;
};

TEST_F(TreeTest, TopLevelFoldersWithExpandButtonsAndChildrenReadOnExpand)
{
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("Папка 1"), QStringLiteral("Папка 3")}));
    // The button shows that folder 1 has children although none has been read yet; folder 3 has
    // none and gets no button.
    EXPECT_EQ(Top(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_NE(Top(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(Top(0)->childCount(), 0);

    tree.expandItem(Top(0));
    EXPECT_EQ(Labels(Top(0)), (QStringList{QStringLiteral("Папка 2")}));
    // Collapsing drops the children but keeps the button, so the next expand reads them again.
    // That is how folder 5, added in between, appears.
    tree.collapseItem(Top(0));
    EXPECT_EQ(Top(0)->childCount(), 0);
    EXPECT_EQ(Top(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    AppendItem(*folders, {5, QStringLiteral("Папка 5"), {}, 1});
    tree.expandItem(Top(0));
    EXPECT_EQ(Labels(Top(0)), (QStringList{QStringLiteral("Папка 2"), QStringLiteral("Папка 5")}));
    // Reading a level filters the data set for a while; afterwards no trace of that may remain.
    EXPECT_EQ(folders->Filter(), QString());
    EXPECT_FALSE(folders->Filtered());
}

TEST_F(TreeTest, ALevelKeepsTheMastersOwnFilterAndTheTreeFollowsTheDataSet)
{
    QStringList filters;
    // The handler is called while the filter of the level is still in force, which is the moment
    // to record it.
    tree.SetOnHasChildren([&](TBvoDBTreeView &, TBvoDBTreeNode *, bool &hasChildren) {
        filters << folders->Filter();
        hasChildren = true;
    });
    folders->SetFilter(QStringLiteral("ID<>3"));
    folders->SetFiltered(true);
    tree.UpdateNodes();
    // The data set's own filter is put in brackets behind the condition of the level, so an OR
    // inside it could not let in records of other levels. Folder 3 is then missing from the tree,
    // and the own filter is back once the level is read.
    EXPECT_TRUE(filters.contains(QStringLiteral("PID='0' AND (ID<>3)"))) << filters.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("Папка 1")}));
    EXPECT_EQ(folders->Filter(), QStringLiteral("ID<>3"));
    folders->SetFiltered(false);
    tree.SetOnHasChildren({});
    tree.UpdateNodes();

    // Moving the data set selects the node; selecting a node moves the data set.
    folders->Locate(QStringLiteral("ID"), 3);
    EXPECT_EQ(tree.Selected(), Top(1));
    tree.setCurrentItem(Top(0));
    EXPECT_EQ(CurrentId(*folders), 1);
    // A posted edit shows in the label.
    folders->Edit();
    folders->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Профили"));
    folders->Post();
    EXPECT_EQ(Top(0)->text(0), QStringLiteral("Профили"));
}

TEST_F(TreeTest, FieldOfAnUnsupportedTypeRaises)
{
    DataSet memo;
    memo.SetName(QStringLiteral("MEMO"));
    memo.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    memo.FieldDefs().Add(QStringLiteral("PID"), FieldType::Integer);
    memo.FieldDefs().Add(QStringLiteral("NOTE"), FieldType::WideMemo);
    memo.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
    memo.CreateDataSet();
    DataSource memoSource;
    memoSource.SetDataSet(&memo);
    TBvoDBTreeView other;
    other.SetMasterTreeKeyField(QStringLiteral("ID"));
    other.SetMasterChildField(QStringLiteral("PID"));
    other.SetMasterDisplayField(QStringLiteral("NAME"));
    // All three fields are acceptable at this point, so the errors below come from the later
    // changes alone.
    other.SetMasterSource(&memoSource);
    try {
        other.SetMasterDisplayField(QStringLiteral("NOTE"));
        FAIL() << "a memo display field was accepted";
    } catch (const EBvoDBTreeViewError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Field 'NOTE' is of an unsupported type"));
    }
    // The same text field was accepted for the labels, but it cannot serve as the parent field.
    EXPECT_THROW(other.SetMasterChildField(QStringLiteral("NAME")), EBvoDBTreeViewError);
}

TEST_F(TreeTest, FailedPostAfterALabelEditRestoresTheLabelAndRaises)
{
    folders->Events().BeforePost = [](DataSet &) { throw EDatabaseError(QStringLiteral("refused")); };
    // Puts the new text into the node first, as an editor would, so that there is something to
    // restore. Another node is made current, so the call has to move the data set to folder 3
    // itself.
    Top(1)->setText(0, QStringLiteral("Новое"));
    tree.setCurrentItem(Top(0));
    EXPECT_THROW(tree.EditNodeLabel(Top(1), QStringLiteral("Новое")), EDatabaseError);
    EXPECT_EQ(Top(1)->text(0), QStringLiteral("Папка 3"));
    // The failed edit must be cancelled too; otherwise the data set would stay in edit mode with
    // the refused name.
    EXPECT_EQ(folders->State(), DataSetState::Browse);
    EXPECT_EQ(folders->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Папка 3"));
    folders->Events().BeforePost = {};
    tree.EditNodeLabel(Top(1), QStringLiteral("Новое"));
    EXPECT_EQ(folders->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Новое"));
}

// F2 on a folder, a new name and Enter: the name is posted; a refused post
// is shown and the label comes back.
TEST_F(TreeTest, LabelTypedByTheUserIsPostedOrComesBack)
{
    QStringList messages;
    // Records the text instead of opening a dialog, which would wait for a user. The handler
    // refers to a local list, so the previous one is set again at the end.
    const MessageDialogHandler previous = SetMessageDialogHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return int(mrOk);
    });
    tree.resize(200, 120);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto rename = [&](const QString &name) {
        tree.setCurrentItem(Top(1));
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        for (QLineEdit *open : tree.viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                editor = open; // a closed editor lingers until it is deleted
        // A failed assertion leaves only this lambda; the test goes on and its next checks report
        // the unchanged name.
        ASSERT_NE(editor, nullptr);
        // Selects the old name so that the typed one replaces it.
        editor->selectAll();
        TypeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits from the event loop
    };
    rename(QStringLiteral("Фурнитура"));
    EXPECT_EQ(Top(1)->text(0), QStringLiteral("Фурнитура"));
    EXPECT_EQ(folders->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Фурнитура"));

    folders->Events().BeforePost = [](DataSet &) { throw EDatabaseError(QStringLiteral("refused")); };
    rename(QStringLiteral("Стекло"));
    // Here the error is shown as a message instead of being raised to the caller, and the label
    // returns to the last posted name, not to the first one.
    EXPECT_EQ(messages, QStringList{QStringLiteral("refused")});
    EXPECT_EQ(Top(1)->text(0), QStringLiteral("Фурнитура"));
    EXPECT_EQ(folders->State(), DataSetState::Browse);
    folders->Events().BeforePost = {};
    SetMessageDialogHandler(previous);
}

TEST_F(TreeTest, MouseNearTheEdgesScrollsALine)
{
    // Holds back the notifications while 50 folders are added to the top level; the tree is then
    // rebuilt once.
    folders->DisableControls();
    for (int id = 10; id < 60; ++id)
        AppendItem(*folders, {id, QStringLiteral("Папка %1").arg(id), {}, 0});
    folders->EnableControls();
    tree.UpdateNodes();
    // Without a frame the viewport is as high as the widget, so the mouse positions below can
    // count on exactly 100 pixels.
    tree.setFrameShape(QFrame::NoFrame);
    tree.resize(200, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    ASSERT_EQ(tree.viewport()->height(), 100);
    QScrollBar *bar = tree.verticalScrollBar();
    // Starts away from the top, so there is room to scroll both ways.
    bar->setValue(10);
    const struct {
        int y;
        int change;
    } cases[] = {{4, -1}, {5, 0}, {95, 0}, {96, 1}};
    // The zones are the outermost pixels: y = 4 scrolls up and 5 does not, 96 scrolls down and 95
    // does not. The mouse returns to the middle after each case, so the next one enters its
    // position by a new move, and the bar is read afresh each time.
    for (const auto &c : cases) {
        const int before = bar->value();
        QTest::mouseMove(tree.viewport(), QPoint(50, c.y));
        EXPECT_EQ(bar->value() - before, c.change) << c.y;
        QTest::mouseMove(tree.viewport(), QPoint(50, 50));
    }
}

} // namespace
