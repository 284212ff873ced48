/*
 * Opens the currency dialog on a session built from the test's own objects and checks what OK
 * leaves in the database, the settings values and the main parameters. The session carries
 * pointers to these objects, so a test sets them before making the dialog and reads the results
 * from them afterwards. Rates go from Values into the edits, and on OK back into Values and into
 * the userconfig rows of the same numbers. The tests cover accepted input, refused input, and
 * which controls the mode and the rights leave usable.
 */
#include "shell/over_st_f.h"

#include "data/settings/settings_values.h"
#include "data_test_support.h"
#include "foundation/format_settings.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "shell/main_params.h"
#include "shell_test_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A session with its offer currencies, its settings and the catalogue's
// settings table that OK writes the rates to.
class CurrencyDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each step builds on the one before: the module opens the catalogue of the started
        // folder, and userconfig is bound through that module.
        folder.Started();
        module = NewModule();
        module->OpenDatabase(dbCatalogue);
        userconfig = OpenBoundDataSet(*module, QStringLiteral("userconfig"), dbCatalogue + 10);
        Params.CurName = QStringLiteral("€");
        Params.CurValue = QStringLiteral("2");
        Params.OfferViewRate = 2;
        // The rates 10 to 18 differ, so a stored value tells which setting it came from: 1605 is
        // Rate(4) and holds 14, 1609 is Rate(8) and holds 18.
        for (int i = 0; i < 9; ++i)
            Rate(i) = 10 + i;
    }

    // Returns a reference into Values, so assigning to it changes the setting itself. The index
    // counts from 0 while the edits CE_1 to CE_9 count from 1: CE_2 is Rate(1), setting 1602.
    double &Rate(int i) { return Values.Value<double>(SettingTable::Catalogue, 1601 + i); }
    void SetMode(int Mode) { Values.Value<int>(SettingTable::Catalogue, 1600) = Mode; }
    // The committed row of a rate setting: its value and caption; an
    // invalid value when the row is missing.
    QVariant Stored(int ID, const char *Column = "f1") const
    {
        // Reads the database file by its path and not through userconfig, so a change still
        // waiting in that data set does not count as stored. The column name is put into the SQL
        // text because only values can be bound as parameters.
        return CommittedValue(folder.Path(QStringLiteral("BRGLOBAL.FDB")),
                              QStringLiteral("select %1 from userconfig where id = ?").arg(QLatin1String(Column)),
                              {ID});
    }

    TOverStf::Session Session()
    {
        // Params, Values and Config point at the fixture's members, but BlockCurr is copied, so a
        // test has to set it before calling this.
        TOverStf::Session session;
        session.Params = &Params;
        session.Values = &Values;
        session.BlockCurr = BlockCurr;
        session.Config = userconfig.get();
        return session;
    }

    // Members are destroyed from the last to the first, so the data set goes before the module it
    // is bound to, and the folder goes after both.
    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    std::unique_ptr<DataSet> userconfig;
    MainParams Params;
    SettingsValues Values;
    bool BlockCurr = false;
};

// Finds an edit by its object name. The result is null when the name is unknown, and the callers
// use it unchecked.
QLineEdit *Edit(TOverStf &dialog, const QString &name)
{
    return dialog.findChild<QLineEdit *>(name);
}

} // namespace

TEST_F(CurrencyDialog, OkNormalisesStoresAndTakesTheRates)
{
    // The first two rows type the separator that is not in force and expect it replaced by the
    // current one. The third leaves the rate empty, which becomes 0 and shows as 0.00.
    const struct {
        QChar Separator;
        QString Typed;
        QString Shown;
        double Value;
    } cases[] = {{QLatin1Char('.'), QStringLiteral("1,25"), QStringLiteral("1.25"), 1.25},
                 {QLatin1Char(','), QStringLiteral("1.25"), QStringLiteral("1,25"), 1.25},
                 {QLatin1Char('.'), QString(), QStringLiteral("0.00"), 0}};
    SetMode(1);
    for (const auto &c : cases) {
        // The separator is shared by the whole program. It is set before the dialog formats its
        // rates and put back to a point after OK, so later code does not inherit the comma.
        SetDecimalSeparator(c.Separator);
        TOverStf dialog(Session());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Валюта"));
        Edit(dialog, QStringLiteral("CE_2"))->setText(c.Typed);
        // The value -8 ends as the view rate 0.125, which is 1/8.
        Edit(dialog, QStringLiteral("EditCurrValue"))->setText(QStringLiteral("-8"));
        Edit(dialog, QStringLiteral("EditCurrName"))->setText(QStringLiteral("$"));
        dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        SetDecimalSeparator(QLatin1Char('.'));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Edit(dialog, QStringLiteral("CE_2"))->text(), c.Shown);
        EXPECT_DOUBLE_EQ(Stored(1602).toDouble(), c.Value);
        EXPECT_EQ(Stored(1602, "name").toString(), QStringLiteral("Курс валюты USD"));
        EXPECT_EQ(Stored(1609, "name").toString(), QStringLiteral("Курс валюты EURO2"));
        EXPECT_EQ(Stored(1609, "groupname").toString(), QStringLiteral("Расчет цены"));
        // Nobody typed into the ninth rate, so 18 here shows that OK stores the untouched rates
        // too.
        EXPECT_DOUBLE_EQ(Stored(1609).toDouble(), 18);
        EXPECT_DOUBLE_EQ(Rate(1), c.Value);
        EXPECT_DOUBLE_EQ(Rate(8), 18);
        EXPECT_EQ(Params.CurName, QStringLiteral("$"));
        EXPECT_DOUBLE_EQ(Params.OfferViewRate, 0.125);
    }
}

// A bad rate, or a row the database refuses half-way, keeps the dialog open:
// no rate row is written and the session keeps its currencies and rates.
TEST_F(CurrencyDialog, ARefusedOkWritesNothingAndKeepsTheSession)
{
    SetMode(1);
    // Row 1601 exists with its old value; the others are new.
    userconfig->Append();
    userconfig->FieldByName(QStringLiteral("ID"))->SetAsInteger(1601);
    userconfig->FieldByName(QStringLiteral("f1"))->SetAsFloat(10);
    userconfig->Post();
    userconfig->ApplyUpdates(0);
    DataSetProvider &provider = *userconfig->Provider();
    // Throws while the changes are being sent, for the row whose new values hold this caption.
    // Rows sent before it must then be undone as well.
    provider.SetBeforeUpdateRecord([](DataSetProvider &, const std::vector<UpdateField> &, const RowUpdate &Update) {
        for (const QVariant &value : Update.NewValues)
            if (value.toString() == QStringLiteral("Курс валюты USD1"))
                throw EDatabaseError(QStringLiteral("violation of a constraint"));
    });
    // The first two rates are not numbers and are refused with the dialog's own message alone. The
    // 7 is valid, so OK gets as far as the database, whose error text follows on a second line.
    const struct {
        const char *Rate5;
        const char *Message;
    } cases[] = {{"abc", "{Неверный курс валют для расчета стоимости}!"},
                 {"1,5x", "{Неверный курс валют для расчета стоимости}!"},
                 {"7", "{Неверный курс валют для расчета стоимости}!\r\nviolation of a constraint"}};
    for (const auto &c : cases) {
        MessageLog messages;
        TOverStf dialog(Session());
        // A valid change in an earlier field: 1601 must still hold 10 afterwards, so one bad rate
        // holds back the good ones.
        Edit(dialog, QStringLiteral("CE_1"))->setText(QStringLiteral("3,5"));
        Edit(dialog, QStringLiteral("CE_5"))->setText(QString::fromLatin1(c.Rate5));
        Edit(dialog, QStringLiteral("EditCurrName"))->setText(QStringLiteral("$"));
        Edit(dialog, QStringLiteral("EditCurrValue"))->setText(QStringLiteral("-8"));
        dialog.OkClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.Rate5;
        EXPECT_EQ(messages.Texts, QStringList{QString::fromUtf8(c.Message)});
        EXPECT_DOUBLE_EQ(Stored(1601).toDouble(), 10);
        // No row 1602 exists, so the value is invalid, which is different from a stored 0.
        EXPECT_FALSE(Stored(1602).isValid());
        EXPECT_FALSE(Stored(1609).isValid());
        EXPECT_EQ(Rate(0), 10);
        EXPECT_EQ(Rate(4), 14);
        EXPECT_EQ(Params.CurName, QStringLiteral("€"));
        EXPECT_EQ(Params.OfferViewRate, 2);
        // The settings table is as it was: the old row, nothing pending.
        EXPECT_EQ(userconfig->ChangeCount(), 0);
        EXPECT_EQ(userconfig->RecordCount(), 1);
        ASSERT_TRUE(userconfig->Locate(QStringLiteral("ID"), 1601));
        EXPECT_EQ(userconfig->FieldByName(QStringLiteral("f1"))->AsFloat(), 10);
    }

    // Once the database takes them, OK writes every row.
    provider.SetBeforeUpdateRecord({});
    // A new dialog loads its rates from the session again. Finding 14 in 1605 shows that the
    // refused 7 never reached Values.
    TOverStf dialog(Session());
    dialog.OkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(Stored(1605).toDouble(), 14);
}

// The blocks share one fixture and build on each other: the mode and BlockCurr set in one block
// still hold in the next.
TEST_F(CurrencyDialog, RateModeRightsAndSavedRateEditing)
{
    {
        // setting 1600 is 0: no panel, OK still stores the loaded rates
        TOverStf dialog(Session());
        // The dialog is never shown, so isVisible() would be false for all its controls.
        // isVisibleTo() tells whether a control would appear together with the dialog.
        EXPECT_FALSE(dialog.RatePanel->isVisibleTo(&dialog));
        dialog.OkClick();
        EXPECT_DOUBLE_EQ(Stored(1605).toDouble(), 14);
    }
    {
        SetMode(2);
        TOverStf dialog(Session());
        EXPECT_TRUE(dialog.RatePanel->isVisibleTo(&dialog));
        // Mode 2 leaves the first rate without its label, and the second and ninth edits are
        // hidden.
        EXPECT_TRUE(dialog.CE[0]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.RateLabels[0]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.CE[1]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.CE[8]->isVisibleTo(&dialog));
    }
    {
        SetMode(1);
        BlockCurr = true;
        TOverStf dialog(Session());
        // BlockCurr locks the rate edit, but the currency value and OK stay usable.
        EXPECT_FALSE(dialog.CE[0]->isEnabledTo(&dialog));
        EXPECT_TRUE(dialog.EditCurrValue->isEnabledTo(&dialog));
        EXPECT_TRUE(dialog.OkButton->isEnabled());
    }
    {
        // The flag is shared, so it is cleared as soon as the dialog is made. OK stays disabled
        // after that, so the dialog reads the flag while it is being constructed.
        SavedRateEditing() = true;
        TOverStf dialog(Session());
        SavedRateEditing() = false;
        EXPECT_FALSE(dialog.OkButton->isEnabled());
        EXPECT_TRUE(dialog.CancelButton->isEnabled());
    }
}
