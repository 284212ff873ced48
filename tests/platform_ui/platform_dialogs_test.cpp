/*
 * Drives the platform layer's modal dialogs on real widgets: the message box, the database error
 * box, the text input and the reconcile form. A test first hands WhenModal a callback that
 * inspects and answers the dialog, then makes the blocking call that opens it; in the reverse
 * order nothing would be there to close the dialog. Expectations sit on both sides, in the
 * callback for the widgets and after the call for the result. The dialogs are reached through
 * handlers shared by the tests, so the fixture installs them before a test and clears them after
 * it.
 */
#include "data_set_fixture.h"

#include "common/widget_support.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/ui/platform_dialogs.h"
#include "platform/ui/reconcile_error_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { InstallPlatformDialogs(); }
    void TearDown() override
    {
        // Empty functions take the widget dialogs out again, so a handler installed here does not
        // carry over into a later test.
        SetMessageDialogHandler({});
        SetInputQueryHandler({});
        SetReconcileDialog({});
    }
};

TEST_F(DialogsTest, MessageDialogShowsTheButtonsAndReturnsTheirResults)
{
    // The Escape rows fix the order of fallback: Cancel if it is offered, otherwise No, and for a
    // lone OK button mrOk.
    struct Case {
        TMsgDlgButtons buttons;
        const char *press; // a button's name, or nullptr for Escape
        int result;
    } cases[] = {
        {mbYes | mbNo, "No", mrNo},
        {mbYes | mbNo | mbCancel, "Yes", mrYes},
        {mbAbort | mbRetry | mbIgnore, "Retry", mrRetry},
        {mbYes | mbNo | mbCancel, nullptr, mrCancel},
        {mbYes | mbNo, nullptr, mrNo},
        {mbOK, nullptr, mrOk},
    };
    for (const Case &c : cases) {
        QStringList shown;
        WhenModal([&](QWidget *modal) {
            for (QPushButton *button : modal->findChildren<QPushButton *>())
                shown << button->objectName();
            if (c.press)
                modal->findChild<QPushButton *>(QString::fromLatin1(c.press))->click();
            else
                QTest::keyClick(modal, Qt::Key_Escape);
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Удалить?"), TMsgDlgType::mtConfirmation, c.buttons), c.result) << c.press;
        // The button set is a bit mask, so its population count is the number of buttons expected:
        // mbYes | mbNo | mbCancel gives 3.
        EXPECT_EQ(shown.size(), qPopulationCount(c.buttons));
    }
    // This form is built but not run, so its parts can be checked without a modal loop. A button
    // outside the mask is reported as nullptr.
    MessageForm form(QStringLiteral("{Файл}"), TMsgDlgType::mtError, mbYes | mbNo);
    EXPECT_EQ(form.Message->text(), QStringLiteral("{Файл}")); // no translator installed here
    EXPECT_FALSE(form.Button(mbNo)->isDefault());
    EXPECT_TRUE(form.Button(mbYes)->isDefault());
    EXPECT_EQ(form.Button(mbOK), nullptr);
    EXPECT_EQ(form.DetailButton, nullptr);
}

TEST_F(DialogsTest, DatabaseErrorShowsItsSentenceWithTheEnginesTextAsDetail)
{
    const QTemporaryDir folder;
    FbConnection connection;
    // The folder "nowhere" is not created inside the fresh temporary directory, so Open has to
    // fail whatever else the machine holds.
    connection.SetDatabaseName(folder.filePath(QStringLiteral("nowhere/MISSING.FDB")));
    try {
        connection.Open();
        FAIL() << "opened a missing database";
    } catch (const EFbError &error) {
        ASSERT_FALSE(error.FbMessage().isEmpty());
        // An ASSERT inside the callback leaves only the callback, not the test. The flag is set as
        // its last step, so it shows that the callback ran to its end.
        bool shown = false;
        WhenModal([&](QWidget *modal) {
            auto *form = qobject_cast<MessageForm *>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Message->text(), QStringLiteral("{Не удалось открыть базу данных %1}").arg(connection.DatabaseName()));
            ASSERT_NE(form->Detail, nullptr);
            EXPECT_EQ(form->Detail->toPlainText(), error.FbMessage());
            EXPECT_FALSE(form->Detail->isVisible());
            form->DetailButton->click();
            EXPECT_TRUE(form->Detail->isVisible());
            form->Button(mbOK)->click();
            shown = true;
        });
        ShowError(error);
        EXPECT_TRUE(shown);
    }
}

TEST_F(DialogsTest, InputQueryReturnsTheTextOnlyOnOK)
{
    QString value = QStringLiteral("старое");
    WhenModal([](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("Edit"));
        EXPECT_EQ(edit->text(), QStringLiteral("старое"));
        edit->setText(QStringLiteral("новое"));
        modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    // value goes in as the initial text and comes back changed on OK.
    EXPECT_TRUE(InputQuery(QStringLiteral("Имя"), QStringLiteral("Введите"), value));
    EXPECT_EQ(value, QStringLiteral("новое"));

    WhenModal([](QWidget *modal) {
        modal->findChild<QLineEdit *>(QStringLiteral("Edit"))->setText(QStringLiteral("другое"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // After Escape InputBox hands back its default, although the edit already held another text.
    EXPECT_EQ(InputBox(QStringLiteral("Имя"), QStringLiteral("Введите"), QStringLiteral("было")), QStringLiteral("было"));
}

TEST_F(DialogsTest, ReconcileDialogCorrectsValuesOrAborts)
{
    auto items = MakeItems({{1, QStringLiteral("Рама"), 2.5}});
    std::vector<UpdateField> fields{{QStringLiteral("ID"), {}, FieldType::Integer, {}},
                                    {QStringLiteral("QTY"), {}, FieldType::Float, {}}};
    // The record holds old values {1, 2.5}, new values {1, 3.0} and a callback that supplies the
    // current row {1, 9.0}. In the table QTY is row 1, with the new, current and old value in
    // columns 1 to 3: 3, 9, 2.5.
    ReconcileRecord record(*items, UpdateKind::Modify, fields, {1, 2.5}, {1, 3.0},
                           [] { return std::optional<std::vector<QVariant>>({1, 9.0}); });
    const EReconcileError error(QStringLiteral("lock conflict"), QStringLiteral("update"), 335544345);

    WhenModal([](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>(QStringLiteral("UpdateData"));
        EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("QTY"));
        EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("3"));
        EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("9"));
        EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("2.5"));
        // Only the column of new values is edited; with ActionCorrect and OK the 4.5 reaches the
        // record's NewValue.
        table->item(1, 1)->setText(QStringLiteral("4.5"));
        modal->findChild<QRadioButton *>(QStringLiteral("ActionCorrect"))->click();
        modal->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    EXPECT_EQ(HandleReconcileError(*items, error, UpdateKind::Modify, record), ReconcileAction::Correct);
    EXPECT_EQ(record.NewValue(QStringLiteral("QTY")).toDouble(), 4.5);

    WhenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click(); });
    EXPECT_EQ(HandleReconcileError(*items, error, UpdateKind::Modify, record), ReconcileAction::Abort);
}

} // namespace
