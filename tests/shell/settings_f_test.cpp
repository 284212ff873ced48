#include "shell/settings_f.h"

#include "data/settings/settings_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "shell/main_params.h"
#include "shell_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The session around the dialog: what it stores is recorded.
struct SettingsSession {
    MainParams Params;
    SettingsValues Values;
    TECXMLParser Doc;
    QList<int> Stored;
    int Saves = 0;

    SettingsSession()
    {
        Params.owntel = QStringLiteral("old details");
        Params.GR[1] = 7;
        Params.GI[1] = 8;
    }

    Tsettingsf::Session Session()
    {
        Tsettingsf::Session session;
        session.Params = &Params;
        session.Values = &Values;
        session.UserConfigDoc = &Doc;
        session.GroupNames = {QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                              QStringLiteral("Ламинат"), QStringLiteral("Г5"), QString(), QStringLiteral("Г7"),
                              QStringLiteral("Г8"), QStringLiteral("Г9")};
        session.StoreSetting = [this](int Index) { Stored.append(Index); };
        session.SaveDocuments = [this] { ++Saves; };
        return session;
    }
    double Doc2(const char *Folder, const char *Name)
    {
        return Doc.Root()->NamedItem(QString::fromLatin1(Folder))->NamedItem(QString::fromLatin1(Name))->AsFloat();
    }
};

void Type(Tsettingsf &dialog, const char *name, const QString &text)
{
    dialog.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
}

} // namespace

TEST(SettingsDialog, EveryControlReachesItsStorageOnOk)
{
    SettingsSession session;
    Tsettingsf dialog(session.Session());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("old details")); // no "RekV" yet
    EXPECT_EQ(dialog.R[1], nullptr);                                       // group 2 has no fields
    EXPECT_FALSE(dialog.DiscountBoxes[5]->isVisibleTo(&dialog));          // unnamed group
    EXPECT_FALSE(dialog.PriceBoxes[5]->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.DiscountBoxes[2]->title(), QStringLiteral(" Комплектующие "));

    Type(dialog, "EditID", QStringLiteral("77"));
    Type(dialog, "EditNO", QStringLiteral("D-"));
    dialog.CheckBox1->setChecked(true);
    dialog.Memo2->setPlainText(QStringLiteral("ООО Окна"));
    Type(dialog, "R3", QStringLiteral("-3"));
    Type(dialog, "I3", QStringLiteral("-3"));
    Type(dialog, "S4", QStringLiteral("2,5"));
    Type(dialog, "S5", QStringLiteral("-1"));
    Type(dialog, "I4", QString());
    Type(dialog, "R15", QStringLiteral("-4"));
    Type(dialog, "I19", QStringLiteral("2.5"));
    // What a person sees (scripts/screenshots.sh collects it).
    const QString pictures =
        qEnvironmentVariable("BRELMOX_SCREENSHOTS_DIR", QStringLiteral(BRELMOX_SCREENSHOTS_DIR));
    QDir().mkpath(pictures);
    dialog.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(dialog.grab().save(pictures + QStringLiteral("/settings.png")));
    dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    TXMLItem *root = session.Doc.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("ClientID"))->Text(), QStringLiteral("77"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("RekV"))->Text(), QStringLiteral("ООО Окна"));
    EXPECT_TRUE(session.Params.owntel.isEmpty());
    EXPECT_EQ(session.Values.Text(1203, SettingTable::Personal), QStringLiteral("D-"));
    EXPECT_TRUE(session.Values.Flag(1204, SettingTable::Personal));
    EXPECT_EQ(session.Stored, (QList<int>{SettingsValues::IndexOf<QString>(SettingTable::Personal, 1203),
                                           SettingsValues::IndexOf<bool>(SettingTable::Personal, 1204)}));
    EXPECT_EQ(session.Saves, 1);
    EXPECT_EQ(session.Params.GR[2], -3);
    EXPECT_EQ(session.Params.GI[2], 0);
    EXPECT_EQ(session.Params.GI[3], 0);
    EXPECT_EQ(session.Params.GR[1], 7); // group 2 untouched
    EXPECT_EQ(session.Params.GI[1], 8);
    EXPECT_EQ(session.Doc2("GS", "gs4"), 2.5);
    EXPECT_EQ(session.Doc2("GS", "gs5"), 0);
    EXPECT_EQ(session.Doc2("GPrice", "R5"), 0);
    EXPECT_EQ(session.Doc2("GPrice", "I9"), 2.5);
}

TEST(SettingsDialog, ABadFieldOrCancelChangesNothing)
{
    SettingsSession session;
    {
        MessageLog messages;
        Tsettingsf dialog(session.Session());
        Type(dialog, "R3", QStringLiteral("-3"));
        Type(dialog, "EditID", QStringLiteral("77"));
        dialog.Memo2->setPlainText(QStringLiteral("new"));
        Type(dialog, "I17", QStringLiteral("abc"));
        dialog.OkClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(dialog.PageControl1->currentIndex(), 2);
    }
    {
        Tsettingsf dialog(session.Session());
        Type(dialog, "R3", QStringLiteral("-3"));
        dialog.findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
    }
    EXPECT_EQ(session.Params.GR[2], 0);
    EXPECT_EQ(session.Params.owntel, QStringLiteral("old details"));
    EXPECT_TRUE(session.Doc.Root()->NamedItem(QStringLiteral("ClientID"))->Text().isEmpty());
    EXPECT_TRUE(session.Stored.isEmpty());
    EXPECT_EQ(session.Saves, 0);
}
