/*
 * Runs the user and status editors on records of two data sets, USERS from the orders database and
 * STATUS from the catalogue. A test appends or edits a record, hands the data set to a dialog,
 * fills the controls and presses OK or Cancel. It then reads the plain fields from the record and
 * the rights from the XML document in its ADATA field. Passwords are stored scrambled, so tests
 * unscramble them or try a real login. Refused input and refused database writes are covered too,
 * and there the record must stay open or go back to what it was.
 */
#include "shell/edit_status_f.h"
#include "shell/edit_user_f.h"

#include "common/widget_support.h"
#include "data/brsrv.h"
#include "data/login/brsrv_login.h"
#include "data_test_support.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_transaction.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "shell_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// One caption for each of the nine groups. The empty second one makes the user editor hide that
// group's controls, which are index 1 in the dialog's arrays and number 2 in the document.
const QStringList Captions{QStringLiteral("Изделие"), QString(), QStringLiteral("Комплектующие"),
                           QStringLiteral("Ламинат"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};

class RightsEditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Started();
        module = NewModule();
        users = OpenBoundDataSet(*module, QStringLiteral("USERS"), dbOrders);
        status = OpenBoundDataSet(*module, QStringLiteral("STATUS"), dbCatalogue);
    }

    // A new record as the configurator gives it to the editor.
    int Append(DataSet &D, const QString &Table, int Code)
    {
        // The record is left in the insert state and not posted, because the editor's OK does
        // that. A test that needs the row in the database earlier posts it itself.
        D.Append();
        // The two databases number their records separately, so Code has to match the database
        // that D was opened on.
        const int id = Code == dbOrders ? module->ReserveOId(Table, 1) : module->ReserveGID(Table);
        D.FieldByName(QStringLiteral("ID"))->SetValue(id);
        // The name is built from the number, so records of one table do not share a name. The
        // login test relies on this to find its user.
        D.FieldByName(QStringLiteral("NAME"))->SetValue(QString(QStringLiteral("n") + QString::number(id)));
        return id;
    }

    // Parses the ADATA of the current record into a new document that the caller owns. Items taken
    // from its root belong to it, so the caller keeps the document while using them.
    static std::unique_ptr<TECXMLParser> Document(DataSet &D)
    {
        auto document = std::make_unique<TECXMLParser>();
        LoadFromBlob(*document, *D.FieldByName(QStringLiteral("ADATA")), 0, 0, 0);
        return document;
    }

    // Null when no check box has this name, so a misspelt name crashes the test at the call that
    // uses it.
    static QCheckBox *Check(QWidget &W, const QString &Name) { return W.findChild<QCheckBox *>(Name); }

    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    std::unique_ptr<DataSet> users;
    std::unique_ptr<DataSet> status;
};

TEST_F(RightsEditorsTest, UserTabsMarginsHiddenGroupsAndPasswordReachTheRecord)
{
    Append(*users, QStringLiteral("USERS"), dbOrders);
    {
        TECXMLParser stored; // a hidden group's values from before
        // I2 and R2 belong to the group with the empty caption. The dialog does not show them, yet
        // OK must carry 7 and -3 over into the new document.
        stored.Root()->NamedItem(QStringLiteral("Inc"))->NamedItem(QStringLiteral("I2"))->SetAsFloat(7);
        stored.Root()->NamedItem(QStringLiteral("FR"))->NamedItem(QStringLiteral("R2"))->SetAsFloat(-3);
        SaveToBlob(stored, *users->FieldByName(QStringLiteral("ADATA")), 0, 0, 0);
    }
    TEditUserF dialog(*users, nullptr, Captions);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Редактор пользователя"));
    EXPECT_FALSE(dialog.Group_ID->isEnabled());
    EXPECT_FALSE(dialog.I[1]->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.MRL[1]->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.IL[2]->text(), QStringLiteral("Комплектующие"));

    // Each order tab keeps its own values.
    Check(dialog, QStringLiteral("TBlockAll"))->setChecked(true);
    // These entries belong to the first order tab and must be gone from the controls once the
    // second tab is chosen.
    dialog.TOffersFilter->setPlainText(QStringLiteral("ZTYPE=0"));
    dialog.PageControl2->setCurrentIndex(1);
    EXPECT_FALSE(Check(dialog, QStringLiteral("TBlockAll"))->isChecked());
    EXPECT_TRUE(dialog.TOffersFilter->toPlainText().isEmpty());
    // All order tabs share one panel of controls. Changing the tab moves the panel to the new page
    // and swaps the values in it.
    EXPECT_TRUE(dialog.PageControl2->widget(1)->isAncestorOf(dialog.PanelTab));
    Check(dialog, QStringLiteral("TViewSelf"))->setChecked(true);
    dialog.PageControl2->setCurrentIndex(0);
    EXPECT_TRUE(Check(dialog, QStringLiteral("TBlockAll"))->isChecked());
    EXPECT_FALSE(Check(dialog, QStringLiteral("TViewSelf"))->isChecked());
    // OK is pressed with the second tab in front. The T0 values therefore come from what was kept
    // on leaving the first tab, and the T1 values from the last tab chosen.
    dialog.PageControl2->setCurrentIndex(1);

    Check(dialog, QStringLiteral("ListBlockAll"))->setChecked(true);
    Check(dialog, QStringLiteral("BlockCurr"))->setChecked(true);
    // The same -5 goes into two kinds of rate: the Inc group turns it into 0, while the FR group
    // keeps it as -5.
    dialog.I[2]->setText(QStringLiteral("-5"));
    dialog.FR[2]->setText(QStringLiteral("-5"));
    // The comma is accepted as a decimal separator and the document holds 12.5.
    dialog.MR[0]->setText(QStringLiteral("12,5"));
    dialog.MaskEdit1N->setText(QStringLiteral("pa55"));
    // What a person sees (scripts/screenshots.sh collects it).
    SaveScreenshot(dialog, QStringLiteral("edit_user.png"));
    dialog.OkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Nothing is left pending, so OK has both posted the record and sent it to the database.
    EXPECT_EQ(users->ChangeCount(), 0);

    EXPECT_EQ(UnscrambleStoredPassword(users->FieldByName(QStringLiteral("PASSWRD"))->AsString()), QStringLiteral("pa55"));
    const auto document = Document(*users);
    TXMLItem *root = document->Root();
    TXMLItem *tabs = root->NamedItem(QStringLiteral("Tabs"));
    EXPECT_TRUE(tabs->NamedItem(QStringLiteral("T0"))->NamedItem(QStringLiteral("BlockAll"))->AsBoolean());
    EXPECT_EQ(tabs->NamedItem(QStringLiteral("T0"))->NamedItem(QStringLiteral("OffersFilter"))->Text(),
              QStringLiteral("ZTYPE=0"));
    EXPECT_FALSE(tabs->NamedItem(QStringLiteral("T0"))->NamedItem(QStringLiteral("ViewSelf"))->AsBoolean());
    EXPECT_TRUE(tabs->NamedItem(QStringLiteral("T1"))->NamedItem(QStringLiteral("ViewSelf"))->AsBoolean());
    EXPECT_TRUE(root->NamedItem(QStringLiteral("List"))->NamedItem(QStringLiteral("BlockAll"))->AsBoolean());
    EXPECT_TRUE(root->NamedItem(QStringLiteral("BlockCurr"))->AsBoolean());
    EXPECT_EQ(root->NamedItem(QStringLiteral("Inc"))->NamedItem(QStringLiteral("I3"))->AsFloat(), 0);
    EXPECT_EQ(root->NamedItem(QStringLiteral("FR"))->NamedItem(QStringLiteral("R3"))->AsFloat(), -5);
    EXPECT_EQ(root->NamedItem(QStringLiteral("MR"))->NamedItem(QStringLiteral("R1"))->AsFloat(), 12.5);
    EXPECT_EQ(root->NamedItem(QStringLiteral("Inc"))->NamedItem(QStringLiteral("I2"))->AsFloat(), 7);
    EXPECT_EQ(root->NamedItem(QStringLiteral("FR"))->NamedItem(QStringLiteral("R2"))->AsFloat(), -3);
}

// Both dialogs work on the same new record. The first is refused and must leave it untouched, so
// that the second starts from a record with no document at all.
TEST_F(RightsEditorsTest, AnUnchangedUserGetsACompleteDocumentAndABadNumberWritesNothing)
{
    Append(*users, QStringLiteral("USERS"), dbOrders);
    {
        MessageLog messages;
        TEditUserF dialog(*users, nullptr, Captions);
        // The ninth FR edit gets text that is not a number. OK has to report it once and bring its
        // page, index 4, to the front.
        dialog.FR[8]->setText(QStringLiteral("x"));
        dialog.OkClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(dialog.PageControl1->currentIndex(), 4);
        // The record is still being inserted and ADATA is still null, so the numbers are checked
        // before anything is written to the record.
        EXPECT_EQ(users->State(), DataSetState::Insert);
        EXPECT_TRUE(users->FieldByName(QStringLiteral("ADATA"))->IsNull());
    }
    TEditUserF dialog(*users, nullptr, Captions);
    dialog.OkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const auto document = Document(*users);
    TXMLItem *root = document->Root();
    // NamedItem can be used to build entries in an empty document, as the test above does, so it
    // cannot show that a name is missing. IndexOfName only looks and gives a negative number when
    // there is none.
    const auto has = [](TXMLItem *item, const QString &name) { return item->IndexOfName(name) >= 0; };
    for (const char *name : {"List", "BlockCurr", "BlockPrices", "BlockCreator", "BlockManager", "RegionID", "Curr",
                             "BlockRedicts", "BlockParts", "AllowRegions", "Inc", "FR", "MR", "Tabs"})
        EXPECT_TRUE(has(root, QString::fromLatin1(name))) << name;
    // Only the first order tab was in front, yet all four must have their entries in the document.
    for (const char *tab : {"T0", "T1", "T2", "T3"}) {
        TXMLItem *item = root->NamedItem(QStringLiteral("Tabs"))->NamedItem(QString::fromLatin1(tab));
        EXPECT_TRUE(has(item, QStringLiteral("BlockEditAnother"))) << tab;
        EXPECT_EQ(item->NamedItem(QStringLiteral("AllowParts"))->Text(), QStringLiteral("0")) << tab;
    }
    EXPECT_TRUE(has(root->NamedItem(QStringLiteral("MR")), QStringLiteral("R9")));
}

TEST_F(RightsEditorsTest, AnUnchangedOkKeepsEveryStoredPasswordFormAndAChangedOneLogsIn)
{
    const QString password = QStringLiteral("secret");
    // The four forms a stored password may have: plain text, the host encoding after an
    // underscore, and the scrambled password as text or as raw bytes turned into text.
    const QString forms[] = {password, QLatin1Char('_') + AnsiToText(EncodeHostPas(TextToAnsi(password))),
                             ScrambleStoredPassword(password), AnsiToText(ScrambleStoredPasswordRaw(password))};
    // Each attempt uses a session of its own, so no login depends on an earlier one. The result is
    // 0 when the password is accepted and 1 when it is wrong.
    const auto login = [](const QString &Name, const QString &Password) {
        TBRSRV session;
        return Login(session, Name, Password);
    };
    for (const QString &stored : forms) {
        SCOPED_TRACE(stored.toStdString());
        const int id = Append(*users, QStringLiteral("USERS"), dbOrders);
        const QString name = users->FieldByName(QStringLiteral("NAME"))->AsString();
        users->FieldByName(QStringLiteral("PASSWRD"))->SetValue(stored);
        // The login reads the database, so the user has to be posted and applied before it can be
        // tried.
        users->Post();
        users->ApplyUpdates(-1);
        // Users from earlier rounds are in the same table, so the cursor is put on this round's
        // record before it is edited.
        ASSERT_TRUE(users->Locate(QStringLiteral("ID"), id));

        users->Edit();
        {
            TEditUserF dialog(*users, nullptr, Captions);
            dialog.OkClick();
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
        }
        // Compares the stored text itself and not the unscrambled password: an OK without changes
        // must not rewrite the password in another form.
        EXPECT_EQ(users->FieldByName(QStringLiteral("PASSWRD"))->AsString(), stored);
        EXPECT_EQ(login(name, password), 0);

        // The first OK posted the record, so it has to be put into the edit state again for the
        // second dialog.
        users->Edit();
        {
            TEditUserF dialog(*users, nullptr, Captions);
            dialog.MaskEdit1N->setText(QStringLiteral("new ") + password);
            dialog.OkClick();
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
        }
        // The old password must stop working as well as the new one start, otherwise a change that
        // was never stored could go unnoticed.
        EXPECT_EQ(login(name, password), 1);
        EXPECT_EQ(login(name, QStringLiteral("new ") + password), 0);
    }
}

TEST_F(RightsEditorsTest, StatusRulesAndPasswordsReachTheRecordOnlyOnOk)
{
    Append(*status, QStringLiteral("STATUS"), dbCatalogue);
    status->FieldByName(QStringLiteral("PSW"))->SetValue(ScrambleStoredPassword(QStringLiteral("old")));
    {
        // The editor shows the stored password unscrambled. Cancel must drop the typed text and
        // leave the old one in the record, which the next dialog then uses.
        TEditStatusF dialog(*status, nullptr);
        EXPECT_EQ(dialog.MaskEdit1N->text(), QStringLiteral("old"));
        dialog.MaskEdit1N->setText(QStringLiteral("changed"));
        dialog.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        EXPECT_EQ(UnscrambleStoredPassword(status->FieldByName(QStringLiteral("PSW"))->AsString()), QStringLiteral("old"));
    }
    TEditStatusF dialog(*status, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Редактор статуса"));
    dialog.MaskEdit2N->setText(QStringLiteral("to"));
    Check(dialog, QStringLiteral("POffersBlockDelete"))->setChecked(true);
    Check(dialog, QStringLiteral("PPartsBlockOpt"))->setChecked(true);
    // Unlike setChecked(), click() also sends the clicked signal, as a person's click would. The
    // choice ends up in the record's own HID field as 1, not in the document.
    Check(dialog, QStringLiteral("HID"))->click();
    dialog.POffersBlockFields->setPlainText(QStringLiteral("PRICE\nQTY"));
    dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(status->ChangeCount(), 0);
    EXPECT_EQ(UnscrambleStoredPassword(status->FieldByName(QStringLiteral("ToPSW"))->AsString()), QStringLiteral("to"));
    EXPECT_EQ(status->FieldByName(QStringLiteral("HID"))->AsInteger(), 1);
    const auto document = Document(*status);
    TXMLItem *root = document->Root();
    EXPECT_TRUE(root->NamedItem(QStringLiteral("OffersBlockDelete"))->AsBoolean());
    // A rule left unticked reads as false beside the ticked ones.
    EXPECT_FALSE(root->NamedItem(QStringLiteral("OffersBlockAll"))->AsBoolean());
    EXPECT_TRUE(root->NamedItem(QStringLiteral("PartsBlockOpt"))->AsBoolean());
    // The line break between the two field names must survive the way into the XML and back.
    EXPECT_EQ(root->NamedItem(QStringLiteral("OffersBlockFields"))->Text(), QStringLiteral("PRICE\nQTY"));
}

// The database refuses the status once: the editor stays open on what was
// entered and its next OK stores it; a Cancel after a refusal leaves nothing
// pending in the list.
TEST_F(RightsEditorsTest, ARefusedOkKeepsTheEditorOpenForASecondTry)
{
    FbTransaction &catalogue = module->IBTransactionG();
    // A trigger that always raises this exception makes the database itself refuse the row, so the
    // editor meets a genuine failure on its OK.
    FbExecute(catalogue, QStringLiteral("create exception e_refused 'refused'"));
    FbExecute(catalogue, QStringLiteral("create trigger status_refused for status before insert as begin "
                                        "exception e_refused; end"));
    // The trigger has to be committed before the editor's own write can run into it.
    TBRSRV::CommitTransaction(catalogue);
    QStringList shown;
    // Collects the message texts and answers at once, so no message box waits for a person. The
    // earlier handler is returned and kept for restoring.
    const auto messages = SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown << Text;
        return mrOk;
    });
    // Answers Skip for a refused row in place of the dialog that would ask.
    const auto dialogs = SetReconcileDialog([](DataSet &, const EReconcileError &, UpdateKind, ReconcileRecord &) {
        return ReconcileAction::Skip;
    });
    // Both handlers are shared by the whole program, and the first refers to the local list. The
    // guard puts the old ones back on any way out of the test, before that list is destroyed.
    const auto restore = qScopeGuard([&] {
        SetMessageDialogHandler(messages);
        SetReconcileDialog(dialogs);
    });
    Append(*status, QStringLiteral("STATUS"), dbCatalogue);
    {
        TEditStatusF dialog(*status, nullptr);
        dialog.MaskEdit2N->setText(QStringLiteral("to"));
        dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(shown.isEmpty());
        // The record is not back in browse state, so what was entered can still be changed and
        // sent again.
        EXPECT_NE(status->State(), DataSetState::Browse);

        // With the trigger gone, the same dialog gets a second OK without anything being typed
        // again, and the password entered the first time must arrive.
        FbExecute(catalogue, QStringLiteral("drop trigger status_refused"));
        TBRSRV::CommitTransaction(catalogue);
        dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(status->ChangeCount(), 0);
        EXPECT_EQ(UnscrambleStoredPassword(status->FieldByName(QStringLiteral("ToPSW"))->AsString()), QStringLiteral("to"));
    }

    // The row now exists, so the next OK sends an update, and the new trigger refuses that instead
    // of an insert.
    FbExecute(catalogue, QStringLiteral("create trigger status_refused for status before update as begin "
                                        "exception e_refused; end"));
    TBRSRV::CommitTransaction(catalogue);
    status->Edit();
    TEditStatusF dialog(*status, nullptr);
    dialog.MaskEdit2N->setText(QStringLiteral("again"));
    dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
    EXPECT_EQ(status->ChangeCount(), 0);
    // Cancel brings back the last stored password, "to", and the refused "again" is gone from the
    // record.
    EXPECT_EQ(UnscrambleStoredPassword(status->FieldByName(QStringLiteral("ToPSW"))->AsString()), QStringLiteral("to"));
}

} // namespace
