#include "shell/over_st_f.h"

#include "data/settings/settings_values.h"
#include "foundation/format_settings.h"
#include "shell/main_params.h"
#include "shell_test_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct StoredRate {
    int ID;
    double Value;
    QString Caption;
};

// A session with its offer currencies, its settings and the rate rows
// written by OK.
struct CurrencySession {
    MainParams Params;
    SettingsValues Values;
    QList<StoredRate> Stored;
    bool BlockCurr = false;

    CurrencySession()
    {
        Params.CurName = QStringLiteral("€");
        Params.CurValue = QStringLiteral("2");
        Params.OfferViewRate = 2;
        for (int i = 0; i < 9; ++i)
            Rate(i) = 10 + i;
    }
    double &Rate(int i) { return Values.Value<double>(SettingTable::Catalogue, 1601 + i); }
    void SetMode(int Mode) { Values.Value<int>(SettingTable::Catalogue, 1600) = Mode; }

    TOverStf::Session Session()
    {
        TOverStf::Session session;
        session.Params = &Params;
        session.Values = &Values;
        session.BlockCurr = BlockCurr;
        session.StoreRate = [this](int ID, double Value, const QString &Caption) {
            Stored.append({ID, Value, Caption});
        };
        return session;
    }
};

QLineEdit *Edit(TOverStf &dialog, const QString &name)
{
    return dialog.findChild<QLineEdit *>(name);
}

} // namespace

TEST(CurrencyDialog, OkNormalisesStoresAndTakesTheRates)
{
    const struct {
        QChar Separator;
        QString Typed;
        QString Shown;
        double Value;
    } cases[] = {{QLatin1Char('.'), QStringLiteral("1,25"), QStringLiteral("1.25"), 1.25},
                 {QLatin1Char(','), QStringLiteral("1.25"), QStringLiteral("1,25"), 1.25},
                 {QLatin1Char('.'), QString(), QStringLiteral("0.00"), 0}};
    for (const auto &c : cases) {
        SetDecimalSeparator(c.Separator);
        CurrencySession session;
        session.SetMode(1);
        TOverStf dialog(session.Session());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Валюта"));
        Edit(dialog, QStringLiteral("CE_2"))->setText(c.Typed);
        Edit(dialog, QStringLiteral("EditCurrValue"))->setText(QStringLiteral("-8"));
        Edit(dialog, QStringLiteral("EditCurrName"))->setText(QStringLiteral("$"));
        dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        SetDecimalSeparator(QLatin1Char('.'));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Edit(dialog, QStringLiteral("CE_2"))->text(), c.Shown);
        ASSERT_EQ(session.Stored.size(), 9);
        EXPECT_EQ(session.Stored[1].ID, 1602);
        EXPECT_DOUBLE_EQ(session.Stored[1].Value, c.Value);
        EXPECT_EQ(session.Stored[1].Caption, QStringLiteral("Курс валюты USD"));
        EXPECT_EQ(session.Stored[8].Caption, QStringLiteral("Курс валюты EURO2"));
        EXPECT_DOUBLE_EQ(session.Rate(1), c.Value);
        EXPECT_DOUBLE_EQ(session.Rate(8), 18);
        EXPECT_EQ(session.Params.CurName, QStringLiteral("$"));
        EXPECT_DOUBLE_EQ(session.Params.OfferViewRate, 0.125);
    }
}

TEST(CurrencyDialog, ABadRateKeepsTheDialogOpenAndTheSessionAsItWas)
{
    CurrencySession session;
    session.SetMode(1);
    MessageLog messages;
    TOverStf dialog(session.Session());
    Edit(dialog, QStringLiteral("CE_1"))->setText(QStringLiteral("3,5"));
    Edit(dialog, QStringLiteral("CE_5"))->setText(QStringLiteral("abc"));
    Edit(dialog, QStringLiteral("EditCurrName"))->setText(QStringLiteral("$"));
    Edit(dialog, QStringLiteral("EditCurrValue"))->setText(QStringLiteral("-8"));
    dialog.OkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("{Неверный курс валют для расчета стоимости}!")});
    EXPECT_TRUE(session.Stored.isEmpty());
    EXPECT_EQ(session.Rate(0), 10);
    EXPECT_EQ(session.Params.CurName, QStringLiteral("€"));
    EXPECT_EQ(session.Params.OfferViewRate, 2);
}

TEST(CurrencyDialog, RateModeRightsAndSavedRateEditing)
{
    {
        CurrencySession session; // setting 1600 is 0: no panel, OK still stores the loaded rates
        TOverStf dialog(session.Session());
        EXPECT_FALSE(dialog.RatePanel->isVisibleTo(&dialog));
        dialog.OkClick();
        ASSERT_EQ(session.Stored.size(), 9);
        EXPECT_DOUBLE_EQ(session.Stored[4].Value, 14);
    }
    {
        CurrencySession session;
        session.SetMode(2);
        TOverStf dialog(session.Session());
        EXPECT_TRUE(dialog.RatePanel->isVisibleTo(&dialog));
        EXPECT_TRUE(dialog.CE[0]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.RateLabels[0]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.CE[1]->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.CE[8]->isVisibleTo(&dialog));
    }
    {
        CurrencySession session;
        session.SetMode(1);
        session.BlockCurr = true;
        TOverStf dialog(session.Session());
        EXPECT_FALSE(dialog.CE[0]->isEnabledTo(&dialog));
        EXPECT_TRUE(dialog.EditCurrValue->isEnabledTo(&dialog));
        EXPECT_TRUE(dialog.OkButton->isEnabled());
    }
    {
        CurrencySession session;
        SavedRateEditing() = true;
        TOverStf dialog(session.Session());
        SavedRateEditing() = false;
        EXPECT_FALSE(dialog.OkButton->isEnabled());
        EXPECT_TRUE(dialog.CancelButton->isEnabled());
    }
}
