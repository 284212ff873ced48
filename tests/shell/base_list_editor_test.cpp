/*
 * Checks the base list editor against a list database in a temporary folder. One test drives the
 * editor's add and delete actions and reads the stored entry back from the database; the other
 * goes through EditServerBaseList and counts how often the editor opens as the list's password
 * changes. Modal windows are answered by handlers queued with WhenModal before the call that opens
 * them.
 */
#include "shell/base_list_editor.h"

#include "shell_test_support.h"

#include "common/widget_support.h"
#include "data/settings/access_passwords.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BaseListEditorTest : public ::testing::Test {
protected:
    // The trailing slash is needed because Database() appends the file name directly to Folder.
    void SetUp() override { directory.Folder = folder.path() + QLatin1Char('/'); }
    QString Database() const { return directory.Folder + QStringLiteral("korvale.fdb"); }

    QTemporaryDir folder;
    TestServerDirectory directory;
};

// Answers the password prompt with one text and counts the questions.
class AnsweringPrompt : public AccessPasswordPrompt {
public:
    bool Ask(int, const QString &Caption, const std::function<bool(const QString &)> &Accept) override
    {
        Captions << Caption;
        // Accept is tried once and its verdict returned, so a wrong answer ends the question
        // instead of repeating it.
        return Accept(Answer);
    }
    QString Answer;
    QStringList Captions;
};

} // namespace

TEST_F(BaseListEditorTest, AddingProposesTheCurrentNumberAndOKWritesTheList)
{
    {
        // The list and editor end with this block, so the lookup below relies on what Apply wrote.
        BaseListDocument list(Database(), QStringLiteral("SYSDBA"), QStringLiteral("plinthode"));
        // An empty list gets its one password row.
        EXPECT_EQ(list.zk_enter().FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        TEditServerParamsF editor(list, 7);
        WhenModal([](QWidget *entry) {
            EXPECT_EQ(entry->objectName(), QStringLiteral("EditBaseF"));
            EXPECT_EQ(entry->findChild<DBEdit *>(QStringLiteral("EditID"))->text(), QStringLiteral("7"));
            // No path is typed: the double click supplies it, and number 7 is expected to give the
            // folder 007.
            static_cast<TEditBaseF *>(entry)->PathPanelDblClick();
            entry->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        editor.AddA->trigger();
        // Deleting asks first; Cancel keeps the base.
        MessageLog messages(mrCancel);
        editor.DeleteA->trigger();
        EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Удалить базу №7 из списка?")});
        list.Apply();
    }
    BaseListEntry entry;
    ASSERT_TRUE(FindBaseListEntry(Database(), QStringLiteral("SYSDBA"), QStringLiteral("plinthode"), 7, entry));
    EXPECT_EQ(entry.Path, QStringLiteral("o:\\clients\\007\\data\\"));
}

TEST_F(BaseListEditorTest, TheEditorOpensUnaskedWithoutAPasswordAndOnlyWithTheRightOne)
{
    AnsweringPrompt prompt;
    SetAccessPasswordPrompt(&prompt);
    int opened = 0;
    const auto openAndCancel = [&] {
        WhenModal([&](QWidget *editor) {
            ++opened;
            EXPECT_EQ(editor->objectName(), QStringLiteral("EditServerParamsF"));
            editor->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
    };
    openAndCancel();
    EditServerBaseList(directory, QStringLiteral("srv:3"), 3, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(prompt.Captions.isEmpty());
    // The host is asked for without the suffix: "srv:3" gives "srv".
    EXPECT_EQ(directory.AskedHosts, QStringList{QStringLiteral("srv")});

    {
        BaseListDocument list(Database(), QStringLiteral("SYSDBA"), QStringLiteral("plinthode"));
        list.zk_enter().Edit();
        list.zk_enter().FieldByName(QStringLiteral("ZPASSWORD"))->SetAsString(QStringLiteral("guard"));
        list.Apply();
    }
    SetAccessGranted(11, false);
    prompt.Answer = QStringLiteral("wrong");
    // No handler is queued here because the editor must stay closed: "wrong" does not match
    // "guard", so opened remains 1.
    EditServerBaseList(directory, QStringLiteral("srv"), 3, nullptr);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prompt.Captions, QStringList{QStringLiteral("Введите пароль для входа")});

    prompt.Answer = QStringLiteral("guard");
    openAndCancel();
    EditServerBaseList(directory, QStringLiteral("srv"), 3, nullptr);
    EXPECT_EQ(opened, 2);
    // The prompt is a local object, so its registration is cleared before it is destroyed. The
    // checks above are EXPECTs, so a failed one still reaches this line.
    SetAccessPasswordPrompt(nullptr);
}
