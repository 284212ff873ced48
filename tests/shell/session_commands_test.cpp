/*
 * Signs in through the login window and runs one whole session inside the callback given to
 * WhenModalShows. Inside it, the currency, settings, directions and stock commands are triggered
 * on mainF, a nested callback fills in and closes the dialog that each one opens, and the result
 * is read back from the database through BRSRV. The callback must be armed before its command is
 * triggered, because the trigger returns after the dialog has closed. The test changes the
 * process-wide input handler and command line, so both are put back before it ends.
 */
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/over_st_f.h"
#include "offers/ui/view_offers_f.h"
#include "shell/temp_f.h"
#include "shell/settings_f.h"

#include "shell_test_support.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/ui/platform_dialogs.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/ui/data_set_model.h"
#include "foundation/utils/command_line.h"
#include "shell/work_session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The picker names its list and heads every column with words.
void ExpectLabelledPicker(TDictFrm &Picker, const QString &Title)
{
    EXPECT_EQ(Picker.windowTitle(), Title);
    const DataSetModel &model = *Picker.DBGrid1->Model();
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString name = model.FieldAt(column)->FieldName();
        // A header equal to the raw field name counts as a column without a caption.
        EXPECT_NE(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), name) << name.toStdString();
    }
}

// Returns the first column of the first row. A query without rows gives an invalid QVariant, which
// converts to 0 or to an empty string.
QVariant Select(FbStatement &Q, const QString &Sql)
{
    Q.Prepare(Sql);
    Q.Execute();
    const QVariant value = Q.Fetch() ? Q.Value(0) : QVariant();
    // The value is copied out before the close, and the close leaves the shared statement free for
    // the next query.
    Q.Close();
    return value;
}

} // namespace

// The currency, settings and stock commands of a real session write the
// catalogue settings, the personal rows and the order-number generator; the
// directions command opens the session's directions list.
TEST(SessionCommands, CurrencyRatesUserSettingsDirectionsAndStockOnTheSession)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    TLoginF &window = login.Window();

    const QString typed = QStringLiteral("123");
    // Answers input prompts with "123" and accepts them; the settings dialog's generator button
    // gets its new number this way.
    const auto previousInput = SetInputQueryHandler([&](const QString &, const QString &, QString &Value) {
        Value = typed;
        return true;
    });
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        ASSERT_NE(mainF, nullptr);
        ASSERT_NE(DM, nullptr);
        // The window system adds the display name to every title: it does
        // not carry the data folder, the application's title does.
        EXPECT_EQ(ApplicationTitle(), QGuiApplication::applicationName() + QStringLiteral(" - ") +
                                          LoginF->UServer->currentText() + QStringLiteral(" : ") +
                                          QString::number(LoginF->UBase->value()));
        EXPECT_FALSE(QGuiApplication::applicationDisplayName().contains(login.Folder()));
        WhenModalShows<TOverStf>([](TOverStf *rates) {
            // A negative entry is a divisor: -8 gives the rate 1 / 8 = 0.125. The entry below it
            // shows that a decimal comma is accepted, as "41,5" is stored as 41.5.
            rates->EditCurrValue->setText(QStringLiteral("-8"));
            rates->CE[0]->setText(QStringLiteral("41,5"));
            rates->OkButton->click();
        });
        mainF->Action(QStringLiteral("ChCurrA"))->trigger();
        EXPECT_DOUBLE_EQ(DM->OfferViewRate, 0.125);
        EXPECT_DOUBLE_EQ(Select(BRSRV->wq(), QStringLiteral("select F1 from userconfig where id = 1601")).toDouble(),
                         41.5);

        WhenModalShows<Tsettingsf>([](Tsettingsf *settings) {
            // The filter on kompl is expected on while the dialog is open and off again once the
            // command has returned.
            EXPECT_TRUE(DM->kompl->Filtered());
            settings->EditNO->setText(QStringLiteral("D-"));
            settings->CheckBox3->setChecked(true);
            // The button reads the generator when its page becomes the current one, so the page is
            // switched before the click.
            settings->PageControl1->setCurrentWidget(settings->Button1->parentWidget());
            // The click asks for confirmation, which the MessageLog created before the login
            // answers with OK, and then prompts for the number, which the input handler supplies.
            settings->Button1->click();
            EXPECT_EQ(settings->Button1->text(), QStringLiteral("123"));
            settings->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        mainF->Action(QStringLiteral("SettingsA"))->trigger();
        EXPECT_FALSE(DM->kompl->Filtered());
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select S1 from userconfigu where id = 1203")).toString(),
                  QStringLiteral("D-"));
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select I1 from userconfigu where id = 1014")).toInt(), 1);
        // Gen_ID with a step of 0 reads the generator without advancing it, so the check does not
        // disturb the number it verifies.
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select Gen_ID(offersno_id, 0) from RDB$database")).toLongLong(),
                  123);

        // The directions list: editable, its items changeable, no folders.
        bool listed = false;
        WhenModalShows<TDictFrm>([&listed](TDictFrm *directions) {
            listed = true;
            EXPECT_EQ(directions->TableName, QStringLiteral("directions"));
            ExpectLabelledPicker(*directions, QStringLiteral("Направления"));
            EXPECT_TRUE(directions->AddCustomer->isEnabled());
            EXPECT_FALSE(directions->Move->isVisible());
            directions->ButtonCancel->click();
        });
        mainF->Action(QStringLiteral("DirectionsA"))->trigger();
        // The checks on the picker run inside its callback, so the flag is what proves that the
        // command opened it at all.
        EXPECT_TRUE(listed);

        // The stock commands show their search panel with the session's
        // values, take new rows and store what the panel holds however the
        // picker closes.
        WhenModalShows<TDictFrm>([](TDictFrm *stock) {
            EXPECT_EQ(stock->TableName, QStringLiteral("OstConstructions"));
            ExpectLabelledPicker(*stock, QStringLiteral("Готовые изделия"));
            EXPECT_TRUE(stock->AddCustomer->isEnabled());
            // The search panel belongs to TempF and is lent to the picker while that is open.
            EXPECT_TRUE(stock->isAncestorOf(TempF->Panel2));
            EXPECT_EQ(TempF->SpinEdit1->value(), 100);
            EXPECT_EQ(TempF->SpinEdit3->value(), 200);
            TempF->SpinEdit3->setValue(150);
            TempF->CheckBox2->setChecked(true);
            stock->ButtonCancel->click();
        });
        mainF->Action(QStringLiteral("OstConstructionsA"))->trigger();
        // The panel must be back under TempF, since Qt deletes child widgets together with their
        // parent and the panel is needed again.
        EXPECT_EQ(TempF->Panel2->parentWidget(), TempF);
        // The picker was closed with Cancel, yet 150 reached userconfig and the ticked box reached
        // userconfigu as 1.
        EXPECT_EQ(Select(BRSRV->wq(), QStringLiteral("select I1 from userconfig where id = 65")).toInt(), 150);
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select I1 from userconfigu where id = 66")).toInt(), 1);

        WhenModalShows<TDictFrm>([](TDictFrm *stock) {
            // The panes picker needs the unfiltered panetypes; the filter is expected back as soon
            // as the command returns.
            EXPECT_FALSE(DM->panetypes->Filtered());
            EXPECT_TRUE(stock->isAncestorOf(TempF->Panel3));
            EXPECT_EQ(TempF->SpinEdit5->value(), 5);
            EXPECT_TRUE(TempF->CheckBox3->isChecked());
            TempF->SpinEdit5->setValue(7);
            TempF->CheckBox3->setChecked(false);
            stock->ButtonOK->click();
        });
        mainF->Action(QStringLiteral("OstpanesA"))->trigger();
        EXPECT_TRUE(DM->panetypes->Filtered());
        EXPECT_EQ(Select(BRSRV->wq(), QStringLiteral("select I1 from userconfig where id = 1700")).toInt(), 7);
        EXPECT_EQ(Select(BRSRV->wq2(), QStringLiteral("select I1 from userconfigu where id = 1701")).toInt(), 0);

        // With "HIDEINTRAY" the tray icon hides and shows the session's window.
        const CommandLine previousLine = ProgramCommandLine();
        ProgramCommandLine() = CommandLine({QStringLiteral("/HIDEINTRAY")});
        mainF->TrayIconActivated(QSystemTrayIcon::Trigger);
        EXPECT_FALSE(session->isVisible());
        mainF->TrayIconActivated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(session->isVisible());
        ProgramCommandLine() = previousLine;
        // Ending the session's window lets the login command that opened it return.
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    window.ConnectA->trigger();
    // The handler refers to the local variable typed, so it must be gone before this test's frame
    // is.
    SetInputQueryHandler(previousInput);
    EXPECT_EQ(messages.Texts.size(), 1) << messages.Texts.join(QLatin1Char('\n')).toStdString(); // the generator's question
    EXPECT_FALSE(Session().Created(SessionSlot::DM));
    // The clear thread is waited for first, so that BRSRV is not freed while that thread still
    // runs.
    WaitForClearThread();
    FreeBRSRV();
}
