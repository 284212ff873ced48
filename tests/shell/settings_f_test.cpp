/*
 * Tests the settings dialog against storage held in memory: a SettingsSession supplies parameters,
 * setting values and an XML document, and records the calls that would save them. A test seeds the
 * storage, builds the dialog, which loads its controls from it, changes controls and presses OK,
 * then reads the storage back. Seeding must therefore come before the dialog is built. OK checks
 * the input and posts open rows before it stores anything, which the failure tests rely on. Later
 * tests add accessory data sets and pass them through an office spreadsheet.
 */
#include "shell/settings_f.h"

#include "common/widget_support.h"
#include "data/settings/settings_values.h"
#include "foundation/utils/hex_base64.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/office/uno_support.h"
#include "office_test_support.h"
#include "shell/main_params.h"
#include "shell/user_kompl_sheet.h"
#include "shell_test_support.h"

#include <com/sun/star/text/XTextRange.hpp>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace css;

namespace {

// The session around the dialog: what it stores is recorded.
struct SettingsSession {
    MainParams Params;
    SettingsValues Values;
    TECXMLParser Doc;
    // Holds positions from SettingsValues::IndexOf in the order they were stored, not setting IDs;
    // PersonalIndex makes the matching expected values.
    QList<int> Stored;
    int Saves = 0;
    // One shared list for three callbacks, so that their order relative to each other can be
    // checked.
    QStringList Calls;
    qint64 Generator = 41;
    // Counts the calls, because the value alone would not show a second store of the same number.
    int GeneratorSets = 0;

    SettingsSession()
    {
        Params.owntel = QStringLiteral("old details");
        // Group 2 has no fields in the dialog, so these two numbers must come through OK
        // unchanged.
        Params.GR[1] = 7;
        Params.GI[1] = 8;
    }

    // Builds the dialog's connections to this object. The pointers and the callbacks refer to this
    // very instance, so it must outlive the dialog and stay where it is. Repeated calls give
    // separate structures over the same storage, which lets a test open several dialogs one after
    // the other and see what the earlier ones stored.
    Tsettingsf::Session Session()
    {
        Tsettingsf::Session session;
        session.Params = &Params;
        session.Values = &Values;
        session.UserConfigDoc = &Doc;
        // Nine discount groups, counted from 0 here and from 1 in the control names. The empty
        // sixth name makes the dialog hide the boxes at index 5.
        session.GroupNames = {QStringLiteral("Изделие"), QStringLiteral("Услуги"), QStringLiteral("Комплектующие"),
                              QStringLiteral("Ламинат"), QStringLiteral("Г5"), QString(), QStringLiteral("Г7"),
                              QStringLiteral("Г8"), QStringLiteral("Г9")};
        session.StoreSetting = [this](int Index) { Stored.append(Index); };
        session.SaveDocuments = [this] {
            ++Saves;
            Calls << QStringLiteral("save");
        };
        session.ReopenAccessories = [this] { Calls << QStringLiteral("reopen"); };
        session.RebuildCaches = [this] { Calls << QStringLiteral("caches"); };
        session.GeneratorValue = [this] { return Generator; };
        session.SetGenerator = [this](qint64 Value) {
            Generator = Value;
            ++GeneratorSets;
        };
        return session;
    }
    // Reads a number two levels below the root, for example gs4 inside GS.
    double Doc2(const char *Folder, const char *Name)
    {
        return Doc.Root()->NamedItem(QString::fromLatin1(Folder))->NamedItem(QString::fromLatin1(Name))->AsFloat();
    }
};

// Finds a personal setting's position. The lookup depends on the value's type: 1203 is a text, 54
// and 55 are integers and the other IDs used here are flags. A test that adds an ID of another
// type has to extend this choice.
int PersonalIndex(int ID)
{
    if (ID == 1203)
        return SettingsValues::IndexOf<QString>(SettingTable::Personal, ID);
    if (ID == 54 || ID == 55)
        return SettingsValues::IndexOf<int>(SettingTable::Personal, ID);
    return SettingsValues::IndexOf<bool>(SettingTable::Personal, ID);
}

// findChild gives null for an unknown name and the callers use the result directly, so the name
// must match the control's object name exactly.
QCheckBox *Box(Tsettingsf &dialog, const char *name)
{
    return dialog.findChild<QCheckBox *>(QString::fromLatin1(name));
}

// Replaces the whole text. In Qt, setText emits textChanged but not textEdited, so code that
// reacts to typing alone is not reached this way.
void Type(Tsettingsf &dialog, const char *name, const QString &text)
{
    dialog.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
}

} // namespace

// Fills in fields on several pages, presses OK once and follows the values to the XML document,
// the parameters and the personal settings. The entries include negative, empty and
// comma-separated numbers to show how each is normalised on the way.
TEST(SettingsDialog, EveryControlReachesItsStorageOnOk)
{
    SettingsSession session;
    Tsettingsf dialog(session.Session());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройки"));
    // Without a "RekV" item the text comes from Params.owntel. After OK it is in "RekV" and owntel
    // is empty, so the old place is used up by the first save.
    EXPECT_EQ(dialog.Memo2->toPlainText(), QStringLiteral("old details")); // no "RekV" yet
    EXPECT_EQ(dialog.R[1], nullptr);                                       // group 2 has no fields
    EXPECT_FALSE(dialog.DiscountBoxes[5]->isVisibleTo(&dialog));          // unnamed group
    EXPECT_FALSE(dialog.PriceBoxes[5]->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.DiscountBoxes[2]->title(), QStringLiteral(" Комплектующие "));

    Type(dialog, "EditID", QStringLiteral("77"));
    Type(dialog, "EditNO", QStringLiteral("D-"));
    dialog.CheckBox1->setChecked(true);
    dialog.Memo2->setPlainText(QStringLiteral("ООО Окна"));
    // Field R3 belongs to index 2, as control names count from 1. R may be negative and arrives as
    // -3, while the same entry in I3 becomes 0.
    Type(dialog, "R3", QStringLiteral("-3"));
    Type(dialog, "I3", QStringLiteral("-3"));
    // "2,5" is stored as 2.5 in gs4, and the negative S5 becomes 0 in gs5.
    Type(dialog, "S4", QStringLiteral("2,5"));
    Type(dialog, "S5", QStringLiteral("-1"));
    Type(dialog, "I4", QString());
    // The fields numbered from 11 are the price ones and are stored without the leading 1: R15
    // goes to R5 and I19 to I9. A negative R is not kept here, so -4 becomes 0, and a decimal
    // point works as well as a comma.
    Type(dialog, "R15", QStringLiteral("-4"));
    Type(dialog, "I19", QStringLiteral("2.5"));
    // What a person sees (scripts/screenshots.sh collects it).
    dialog.PageControl1->setCurrentIndex(1);
    SaveScreenshot(dialog, QStringLiteral("settings.png"));
    // Clicks the button itself, which also proves that it is connected to the storing code.
    dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    TXMLItem *root = session.Doc.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("ClientID"))->Text(), QStringLiteral("77"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("RekV"))->Text(), QStringLiteral("ООО Окна"));
    EXPECT_TRUE(session.Params.owntel.isEmpty());
    EXPECT_EQ(session.Values.Text(1203, SettingTable::Personal), QStringLiteral("D-"));
    EXPECT_TRUE(session.Values.Flag(1204, SettingTable::Personal));
    QList<int> order;
    // OK stores sixteen personal settings whether or not they were changed; this test altered just
    // 1203 and 1204. The comparison is exact, so a new setting or another order in the dialog must
    // be repeated here.
    for (int id : {1203, 54, 55, 1204, 67, 13, 51, 52, 53, 1014, 1015, 1016, 102200, 102201, 102700, 102701})
        order.append(PersonalIndex(id));
    EXPECT_EQ(session.Stored, order);
    // However many settings are stored, the documents are saved once.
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

// Ctrl+Tab and Ctrl+Shift+Tab, from whichever control of a page has the
// focus, pass over the pages the dialog hides (installation and mail here).
TEST(SettingsDialog, AUserBarredFromDiscountsSetsNoDefaultDiscounts)
{
    SettingsSession session;
    Tsettingsf::Session barred = session.Session();
    barred.BlockRedicts = true;
    Tsettingsf dialog(barred);
    // Index 1 is left out because that group has no fields and its R pointer is null.
    for (int n : {0, 2, 4}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(dialog.R[n]->isEnabled());
        EXPECT_FALSE(dialog.R1[n]->isEnabled());
        EXPECT_TRUE(dialog.I[n]->isEnabled());
        EXPECT_TRUE(dialog.I1[n]->isEnabled());
    }
}

TEST(SettingsDialog, CtrlTabStepsOverHiddenPages)
{
    SettingsSession session;
    Tsettingsf dialog(session.Session());
    QTabWidget *pages = dialog.PageControl1;
    const auto title = [pages] { return pages->tabText(pages->currentIndex()); };
    // Each step names the starting page, the direction and the page expected next. The last two go
    // round the ends: forward from "Интернет" reaches "Основные", and back again.
    const struct {
        const char *From;
        bool Back;
        const char *To;
    } steps[] = {{"Ценообразование", false, "Заказы"}, {"Нумерация", false, "Дополнения"},
                 {"Дополнения", true, "Нумерация"},   {"Заказы", true, "Ценообразование"},
                 {"Интернет", false, "Основные"},     {"Основные", true, "Интернет"}};
    for (const auto &step : steps) {
        // Pages are looked up by caption, not by index. The assertion after the loop stops the
        // test if no page has that caption.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == QString::fromUtf8(step.From))
                pages->setCurrentIndex(i);
        ASSERT_EQ(title(), QString::fromUtf8(step.From));
        // The key goes to a control inside the page, where the focus would be, and to the page
        // itself if it has no child widget.
        QWidget *control = pages->currentWidget()->findChild<QWidget *>();
        // Qt reports Tab with Shift as Key_Backtab, so going back needs that key together with
        // both modifiers.
        QTest::keyClick(control ? control : pages->currentWidget(), step.Back ? Qt::Key_Backtab : Qt::Key_Tab,
                        step.Back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::KeyboardModifiers(Qt::ControlModifier));
        EXPECT_EQ(title(), QString::fromUtf8(step.To)) << step.From << (step.Back ? " back" : "");
    }
}

// Both dialogs work on the same session, so the checks at the end cover the refused OK and the
// Cancel together.
TEST(SettingsDialog, ABadFieldOrCancelChangesNothing)
{
    SettingsSession session;
    {
        MessageLog messages;
        Tsettingsf dialog(session.Session());
        Type(dialog, "R3", QStringLiteral("-3"));
        Type(dialog, "EditID", QStringLiteral("77"));
        dialog.Memo2->setPlainText(QStringLiteral("new"));
        // One unreadable number among valid entries. OK must give one message, turn to the page
        // with that field and store none of the valid ones, so the reading of the fields has to be
        // finished before the first write.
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
    // GR[2] is still 0 although "-3" was typed into R3 in both dialogs.
    EXPECT_EQ(session.Params.GR[2], 0);
    EXPECT_EQ(session.Params.owntel, QStringLiteral("old details"));
    EXPECT_TRUE(session.Doc.Root()->NamedItem(QStringLiteral("ClientID"))->Text().isEmpty());
    EXPECT_TRUE(session.Stored.isEmpty());
    EXPECT_EQ(session.Saves, 0);
}

TEST(SettingsDialog, OrderAndNumberingControlsAgainstTheirStorage)
{
    SettingsSession session;
    // A password is stored before the dialog opens. Its field starts empty, and an empty field on
    // OK means that the stored password is kept, not erased.
    session.Doc.Root()->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("Password"))->SetText(
        QStringLiteral("kept"));
    Tsettingsf dialog(session.Session());
    EXPECT_TRUE(dialog.ReadyPassword->text().isEmpty()); // never shown
    // control, how to set it, where it lands
    const struct {
        const char *Control;
        // A function rather than a value, because the storage has to be read after OK and not when
        // the table is built.
        std::function<bool()> Stored;
    } checks[] = {
        {"CheckBox4", [&] { return session.Values.Flag(102700, SettingTable::Personal); }},
        {"CheckBox5", [&] { return session.Values.Flag(102701, SettingTable::Personal); }},
        {"CheckBoxNotInputClient", [&] { return session.Values.Flag(67, SettingTable::Personal); }},
        {"CheckBoxDelSources",
         [&] { return session.Doc.Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("DelSources"))->AsBoolean(); }},
        {"CheckBoxFTPID", [&] { return session.Doc.Root()->NamedItem(QStringLiteral("AutoFTPID"))->AsBoolean(); }},
        {"CheckBoxNotShowOffer", [&] { return session.Doc.Root()->NamedItem(QStringLiteral("NotShowOffer"))->AsBoolean(); }},
        {"LoadLastYear", [&] { return session.Doc.Root()->NamedItem(QStringLiteral("LoadLastYear"))->AsBoolean(); }},
        {"DisableGuidCheck", [&] { return session.Doc.Root()->NamedItem(QStringLiteral("DisableGuidCheck"))->AsBoolean(); }},
        {"CheckBox3", [&] { return session.Values.Flag(1014, SettingTable::Personal); }},
        {"GOP2", [&] { return session.Values.Flag(52, SettingTable::Personal); }},
        {"GOP3", [&] { return session.Values.Flag(53, SettingTable::Personal); }},
        {"CP102200", [&] { return session.Values.Flag(102200, SettingTable::Personal); }},
        {"CBXNosMask", [&] { return session.Values.Flag(102201, SettingTable::Personal); }},
    };
    for (const auto &c : checks)
        Box(dialog, c.Control)->setChecked(true);
    Type(dialog, "EditSaveDir", QStringLiteral("/data/in"));
    Type(dialog, "ReadyHost", QStringLiteral("ready.example.org"));
    Type(dialog, "ReadyUser", QStringLiteral("u"));
    Type(dialog, "ReportExportTemplate", QStringLiteral("t.ods"));
    // The tab's index is stored as it is, counted from 0.
    dialog.LoadOffersTab->setCurrentIndex(3);
    // The choice is stored as a number: RadioButton3 gives 2 in setting 54, and RadioButton5 gives
    // 1 in setting 55.
    dialog.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("RadioButton5"))->setChecked(true);
    // This group is not stored as a number but spread over the four flags 13, 51, 1015 and 1016,
    // of which at most one is set by OK. Item 3 sets the third, 1015.
    dialog.findChild<QRadioButton *>(QStringLiteral("GOP1Item3"))->setChecked(true);
    dialog.OkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    for (const auto &c : checks)
        EXPECT_TRUE(c.Stored()) << c.Control;
    TXMLItem *root = session.Doc.Root();
    EXPECT_EQ(root->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("SaveDir"))->Text(), QStringLiteral("/data/in"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("Host"))->Text(), QStringLiteral("ready.example.org"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("User"))->Text(), QStringLiteral("u"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("Ready"))->NamedItem(QStringLiteral("Password"))->Text(), QStringLiteral("kept"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("ReportExportTemplate"))->Text(), QStringLiteral("t.ods"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("LoadOffersTab"))->AsInteger(), 3);
    EXPECT_EQ(session.Values.Integer(54, SettingTable::Personal), 2);
    EXPECT_EQ(session.Values.Integer(55, SettingTable::Personal), 1);
    const bool expected[] = {false, false, true, false}; // item 3: 1015 alone
    const int flags[] = {13, 51, 1015, 1016};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(session.Values.Flag(flags[i], SettingTable::Personal), expected[i]) << flags[i];
}

// Storage can hold several of the group's flags at once although the dialog shows one choice. With
// 13 (item 1) and 1016 (item 4) both set, the later one wins and item 4 is checked.
TEST(SettingsDialog, TheNumberingGroupReadsTheLastFlagAndNoneClearsThemAll)
{
    SettingsSession session;
    session.Values.Value<bool>(SettingTable::Personal, 13) = true;
    session.Values.Value<bool>(SettingTable::Personal, 1016) = true;
    Tsettingsf dialog(session.Session());
    EXPECT_EQ(dialog.GOP1Group->checkedId(), 4);
    // isHidden is used because the dialog itself is not shown here: isVisible would be false for
    // its controls whatever their own state.
    EXPECT_TRUE(dialog.GOP1->isHidden()); // own numbering off
    EXPECT_TRUE(Box(dialog, "GOP2")->isHidden());
    // Ticking the box reveals the numbering controls at once, without storing or reopening.
    dialog.CheckBox3->setChecked(true);
    EXPECT_FALSE(dialog.GOP1->isHidden());
    EXPECT_FALSE(Box(dialog, "CBXNosMask")->isHidden());
    // Button 0 stands for no choice, and OK then has to clear both flags that were set at the
    // start.
    dialog.GOP1Group->button(0)->setChecked(true);
    dialog.OkClick();
    for (int id : {13, 51, 1015, 1016})
        EXPECT_FALSE(session.Values.Flag(id, SettingTable::Personal)) << id;
}

TEST(SettingsDialog, PositionAndInternetControlsAgainstTheirStorage)
{
    SettingsSession session;
    TXMLItem *root = session.Doc.Root();
    // The LCP boxes are stored inverted: true in the document means an unticked box, and a missing
    // value reads as false and so shows a tick.
    root->NamedItem(QStringLiteral("LCP"))->NamedItem(QStringLiteral("LCP_3"))->SetAsBoolean(true);
    Tsettingsf dialog(session.Session());
    EXPECT_TRUE(Box(dialog, "LCP_2")->isChecked()); // stored false: ticked
    EXPECT_FALSE(Box(dialog, "LCP_3")->isChecked());
    EXPECT_TRUE(Box(dialog, "DDeleteCurKomplCBX")->isHidden());
    // The inversion also applies on the way back. Unticking LCP_2 stores true, ticking LCP_3
    // stores false, and the untouched LCP_10 stays false.
    Box(dialog, "LCP_2")->setChecked(false);
    Box(dialog, "LCP_3")->setChecked(true);
    Box(dialog, "DisablePanesFillCBX")->setChecked(true);
    Box(dialog, "AlignToConstrWidthCBX")->setChecked(true);
    // Button IDs are the stored numbers, so 2 goes to Mode and 1 below to ConnectionType.
    dialog.LCPMode->button(2)->setChecked(true);
    dialog.ConnectionType->button(1)->setChecked(true);
    Type(dialog, "ProxyServer", QStringLiteral("proxy.local:3128"));
    // The space has to survive, so the password is stored exactly as typed.
    Type(dialog, "ProxyPasswordN", QStringLiteral("p w"));
    Type(dialog, "UpdatesUser", QStringLiteral("upd"));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("UpdatesPassword"))->echoMode(), QLineEdit::Password);
    dialog.OkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    TXMLItem *lcp = root->NamedItem(QStringLiteral("LCP"));
    EXPECT_EQ(lcp->NamedItem(QStringLiteral("Mode"))->AsInteger(), 2);
    EXPECT_TRUE(lcp->NamedItem(QStringLiteral("LCP_2"))->AsBoolean());
    EXPECT_FALSE(lcp->NamedItem(QStringLiteral("LCP_3"))->AsBoolean());
    EXPECT_FALSE(lcp->NamedItem(QStringLiteral("LCP_10"))->AsBoolean());
    EXPECT_TRUE(root->NamedItem(QStringLiteral("DisablePanesFill"))->AsBoolean());
    EXPECT_TRUE(root->NamedItem(QStringLiteral("AlignToConstrWidth"))->AsBoolean());
    EXPECT_FALSE(root->NamedItem(QStringLiteral("DDeleteCurKompl"))->AsBoolean());
    TXMLItem *internet = root->NamedItem(QStringLiteral("InternetConnection"));
    EXPECT_EQ(internet->NamedItem(QStringLiteral("ConnectionType"))->AsInteger(), 1);
    EXPECT_EQ(internet->NamedItem(QStringLiteral("ProxyServer"))->Text(), QStringLiteral("proxy.local:3128"));
    EXPECT_EQ(internet->NamedItem(QStringLiteral("ProxyPassword"))->Text(), QStringLiteral("p w"));
    EXPECT_EQ(internet->NamedItem(QStringLiteral("UpdatesUser"))->Text(), QStringLiteral("upd"));
}

TEST(SettingsDialog, TheGeneratorButtonSetsOnlyAnInteger)
{
    SettingsSession session;
    session.Values.Value<bool>(SettingTable::Personal, 1014) = true;
    Tsettingsf dialog(session.Session());
    // The button shows "0" until its page is opened. The generator is read at that moment, and 41
    // appears.
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("0"));
    dialog.PageControl1->setCurrentWidget(dialog.Button1->parentWidget());
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("41"));

    QString typed;
    QStringList prompts;
    // Records the prompt together with the value it offers, then answers with whatever typed
    // holds, which the loop changes for each case.
    const auto previous = SetInputQueryHandler([&](const QString &, const QString &Prompt, QString &Value) {
        prompts.append(Prompt + QLatin1Char('=') + Value);
        Value = typed;
        return true;
    });
    // Three ways through the button. A declined question leaves 41 after one message; "5x" is
    // confirmed but is no integer, so a second message follows and 41 stays; " 57 " is accepted
    // with its spaces ignored and sets 57.
    const struct {
        int Answer;
        QString Typed;
        qint64 Generator;
        int Messages;
    } cases[] = {{mrCancel, QStringLiteral("99"), 41, 1},
                 {mrOk, QStringLiteral("5x"), 41, 2},
                 {mrOk, QStringLiteral(" 57 "), 57, 1}};
    for (const auto &c : cases) {
        MessageLog messages(c.Answer);
        typed = c.Typed;
        dialog.Button1->click();
        EXPECT_EQ(session.Generator, c.Generator) << c.Typed.toStdString();
        EXPECT_EQ(messages.Texts.size(), c.Messages) << c.Typed.toStdString();
    }
    // The handler refers to local variables, so it is removed before they go out of scope.
    SetInputQueryHandler(previous);
    // Of three clicks one reached the setter, so the refused ones did not write back the old value
    // either.
    EXPECT_EQ(session.GeneratorSets, 1);
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("57"));
    EXPECT_EQ(prompts.first(), QStringLiteral("{Введите значение}=41"));
}

TEST(SettingsDialog, TheLogoIsReadLoadedWarnedAboutAndStoredAsPngHex)
{
    SettingsSession session;
    QTemporaryDir folder;
    // Makes a picture file of an exact byte size by appending zero bytes to a small PNG. PadTo has
    // to be larger than the PNG itself for the size to come out right.
    const auto pngFile = [&](const QString &Name, const QSize &Size, qint64 PadTo) {
        QImage image(Size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const QString path = folder.filePath(Name);
        image.save(path, "PNG");
        QFile file(path);
        file.open(QIODevice::Append);
        file.write(QByteArray(PadTo - file.size(), '\0')); // after IEND: still a picture
        return path;
    };
    // The two files lie on either side of the limit of 1024 * 1024 = 1048576 bytes. The first
    // loads silently; the second, one byte larger, gives a warning and is loaded all the same.
    // Their different picture sizes show which one is in the dialog.
    const QString exact = pngFile(QStringLiteral("exact.png"), QSize(40, 8), 1048576);
    const QString larger = pngFile(QStringLiteral("larger.png"), QSize(30, 6), 1048577);
    {
        QByteArray bytes;
        QImage start(12, 3, QImage::Format_ARGB32);
        start.fill(Qt::red);
        BitmapToStream(start, bytes);
        // The document keeps the logo as hex text of the picture's bytes, so the starting logo is
        // written in that form.
        session.Doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->SetText(StreamToHex(bytes));
    }
    Tsettingsf dialog(session.Session());
    EXPECT_EQ(dialog.Logo.size(), QSize(12, 3));
    {
        MessageLog messages;
        dialog.LoadLogoFile(exact);
        EXPECT_TRUE(messages.Texts.isEmpty());
        EXPECT_EQ(dialog.Logo.size(), QSize(40, 8));
        dialog.LoadLogoFile(larger);
        EXPECT_EQ(messages.Texts.size(), 1);
        EXPECT_EQ(dialog.Logo.size(), QSize(30, 6));
    }
    dialog.OkClick();
    const QString stored = session.Doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->Text();
    // The text must be upper-case hex, and decoding it must give back a PNG of the last loaded
    // size.
    EXPECT_EQ(stored, stored.toUpper());
    EXPECT_EQ(QImage::fromData(HexToStream(stored), "PNG").size(), QSize(30, 6));

    // A damaged logo shows none; a cleared one stores an empty text.
    session.Doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->SetText(QStringLiteral("0G"));
    // "G" is not a hex digit, so the text cannot be decoded; the dialog must still open, with a
    // null logo.
    Tsettingsf damaged(session.Session());
    EXPECT_TRUE(damaged.Logo.isNull());
    session.Doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->SetText(stored);
    Tsettingsf cleared(session.Session());
    {
        // Clearing asks first. A refusal keeps the logo, and the inner block ends this log before
        // the one that agrees takes over.
        MessageLog refuse(mrCancel);
        cleared.ClearLogo();
    }
    EXPECT_FALSE(cleared.Logo.isNull());
    MessageLog agree(mrOk);
    cleared.ClearLogo();
    cleared.OkClick();
    EXPECT_TRUE(session.Doc.Root()->NamedItem(QStringLiteral("LOGOPNG"))->Text().isEmpty());
}

// Each directory's default is stored as the ID of the chosen record, not as its name or its place
// in the list.
TEST(SettingsDialog, DirectoryDefaultsAreStoredByKey)
{
    SettingsSession session;
    DataSet list;
    list.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    list.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 80);
    list.CreateDataSet();
    for (int id : {5, 9}) {
        list.Append();
        list.FieldByName(QStringLiteral("ID"))->SetValue(id);
        list.FieldByName(QStringLiteral("NAME"))->SetValue(QStringLiteral("item %1").arg(id));
        list.Post();
    }
    // Finds the stored default of directory n, counted from 1. The combo boxes count from 0, so
    // value(2) belongs to CBU[1].
    const auto value = [&](int n) {
        return session.Doc.Root()->NamedItem(QStringLiteral("UList"))->NamedItem(QString::number(n))->NamedItem(
            QStringLiteral("DefValue"));
    };
    value(2)->SetAsInteger(9);
    value(3)->SetAsInteger(5);
    Tsettingsf::Session source = session.Session();
    // One caption for several directories: the first label shows it, and the fourth falls back to
    // the numbered "Справочник 4".
    source.DirectoryCaptions = {QStringLiteral("Цвета")};
    // Directories after the third have no data set, and OK leaves their default empty.
    source.Directory = [&](int n) { return n <= 3 ? &list : nullptr; };
    Tsettingsf dialog(source);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("LU1"))->text(), QStringLiteral("Цвета"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("LU4"))->text(), QStringLiteral("Справочник 4"));
    // The stored key 9 is shown by the name of its record.
    EXPECT_EQ(dialog.CBU[1]->currentText(), QStringLiteral("item 9"));
    dialog.CBU[0]->setCurrentIndex(dialog.CBU[0]->findText(QStringLiteral("item 5")));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.CBU[2], &del); // cleared: the stored default stays
    EXPECT_EQ(dialog.CBU[2]->currentIndex(), 0);
    // The chosen "item 5" is stored as its key 5, and the untouched second box keeps 9.
    dialog.OkClick();
    EXPECT_EQ(value(1)->AsInteger(), 5);
    EXPECT_EQ(value(2)->AsInteger(), 9);
    EXPECT_EQ(value(3)->AsInteger(), 5);
    EXPECT_TRUE(value(4)->Text().isEmpty());
}

// Catalogue setting 24 decides whether the installation page is offered. The test opens the dialog
// first without it and then with it, over the same document.
TEST(SettingsDialog, InstallationValuesWhereUsersMaySetThem)
{
    SettingsSession session;
    TXMLItem *mont = session.Doc.Root()->NamedItem(QStringLiteral("UserMont"));
    mont->NamedItem(QStringLiteral("Enable"))->SetAsBoolean(true);
    mont->NamedItem(QStringLiteral("MSV"))->SetAsFloat(12.5);
    {
        Tsettingsf dialog(session.Session()); // setting 24 cleared
        EXPECT_FALSE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(dialog.MontPage)));
        dialog.OkClick();
        // With the page hidden, OK switches the installation off but leaves its numbers in place,
        // so 12.5 is there when the page returns.
        EXPECT_FALSE(mont->NamedItem(QStringLiteral("Enable"))->AsBoolean());
        EXPECT_EQ(mont->NamedItem(QStringLiteral("MSV"))->AsFloat(), 12.5);
    }
    session.Values.Value<bool>(SettingTable::Catalogue, 24) = true;
    Tsettingsf dialog(session.Session());
    EXPECT_TRUE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(dialog.MontPage)));
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("MSV"))->text(), QStringLiteral("12.50"));
    // The first dialog stored Enable as false, so this one opens with the switch off and its
    // dependent controls hidden.
    EXPECT_TRUE(dialog.CDistinctWork->isHidden()); // switch off
    EXPECT_TRUE(dialog.MontPrices->isHidden());
    dialog.CheckBoxMont->setChecked(true);
    EXPECT_FALSE(dialog.CDistinctWork->isHidden());
    EXPECT_FALSE(dialog.MontPrices->isHidden());
    // The price fields need the switch on and this box off; ticking it hides them again.
    dialog.CMontCalcConfig->setChecked(true);
    EXPECT_TRUE(dialog.MontPrices->isHidden());
    dialog.MPRG->button(3)->setChecked(true);
    Type(dialog, "MQV", QStringLiteral("1,5"));
    Type(dialog, "MP13", QString());
    // The unreadable "x" makes OK refuse and bring the installation page to the front. Enable must
    // still be false afterwards although the switch is ticked.
    Type(dialog, "DSV", QStringLiteral("x"));
    {
        MessageLog messages;
        dialog.OkClick();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.MontPage);
        EXPECT_FALSE(mont->NamedItem(QStringLiteral("Enable"))->AsBoolean());
    }
    Type(dialog, "DSV", QStringLiteral("2"));
    dialog.OkClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(mont->NamedItem(QStringLiteral("Enable"))->AsBoolean());
    EXPECT_TRUE(mont->NamedItem(QStringLiteral("CalcConfig"))->AsBoolean());
    EXPECT_EQ(mont->NamedItem(QStringLiteral("MontType"))->AsInteger(), 3);
    EXPECT_EQ(mont->NamedItem(QStringLiteral("MQV"))->AsFloat(), 1.5);
    EXPECT_EQ(mont->NamedItem(QStringLiteral("DSV"))->AsFloat(), 2);
    // MP13 was left empty, which is stored as 0.
    EXPECT_EQ(mont->NamedItem(QStringLiteral("MinMontSum"))->AsFloat(), 0);
}

namespace {

// A data set of the given integer, float and text columns, one row a list.
DataSet *Table(QObject *Owner, const QStringList &Columns, const QList<QVariantList> &Rows)
{
    auto *data = new DataSet(Owner);
    for (const QString &column : Columns)
        data->FieldDefs().Add(column, column == QLatin1String("NAME") ? FieldType::WideString
                                      : column.startsWith(QLatin1Char('M')) ? FieldType::Float
                                                                            : FieldType::Integer,
                              column == QLatin1String("NAME") ? 80 : 0);
    data->CreateDataSet();
    for (const QVariantList &row : Rows) {
        data->Append();
        // A row shorter than the column list leaves the remaining fields with an invalid value,
        // because value(i) does not fail past the end.
        for (int i = 0; i < Columns.size(); ++i)
            data->FieldByName(Columns.at(i))->SetValue(row.value(i));
        data->Post();
    }
    return data;
}

// The values of the data fields, row by row.
QList<QVariantList> Records(DataSet &Data)
{
    QList<QVariantList> rows;
    for (Data.First(); !Data.Eof(); Data.Next()) {
        QVariantList row;
        for (const auto &field : Data.Fields())
            if (field->Kind() == FieldKind::Data)
                row << field->Value();
        rows << row;
    }
    return rows;
}

// Follows the names down from the root. It serves for writing as well as reading: tests set values
// on paths that the document did not hold before.
TXMLItem *Path(TECXMLParser &Doc, const QStringList &Names)
{
    TXMLItem *item = Doc.Root();
    for (const QString &name : Names)
        item = item->NamedItem(name);
    return item;
}

} // namespace

// Runs the accessory, mail and report controls through one OK. The catalogue page is offered
// because setting 24 is on, and the data sets belong to a local owner declared before the dialog,
// so they outlive it.
TEST(SettingsDialog, AccessoryPagesMailAndReportAgainstTheirStorage)
{
    SettingsSession session;
    session.Values.Value<bool>(SettingTable::Catalogue, 24) = true;
    TECXMLParser &doc = session.Doc;
    Path(doc, {"UserMont", "Kompl", "5", "MQTY"})->SetAsFloat(2);
    Path(doc, {"UserMont", "Kompl", "99", "MQTY"})->SetAsFloat(4); // no longer in the catalogue
    TXMLItem *own = Path(doc, {"User_Kompl", "R1"});
    own->NamedItem(QStringLiteral("ID"))->SetAsInteger(3);
    own->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("Москитная сетка"));
    own->NamedItem(QStringLiteral("PL"))->SetAsFloat(10.5);
    own->NamedItem(QStringLiteral("RGroup_ID"))->SetAsInteger(2);
    QObject owner;
    // Two of these four rows qualify. ID 6 is part of a set (NSID 1) and -3 is a user's own entry,
    // so the dialog's list must hold just 5 and 7.
    DataSet *kompl = Table(&owner, {"ID", "NSID", "NAME", "MQTY"},
                           {{5, 0, QStringLiteral("Подоконник")}, {6, 1, QStringLiteral("в наборе")},
                            {-3, 0, QStringLiteral("пользовательское")}, {7, 0, QStringLiteral("Отлив")}});
    kompl->SetName(QStringLiteral("kompl"));
    kompl->FieldByName(QStringLiteral("MQTY"))->SetVisible(false);
    // The filter hides the rows that the dialog needs. It has to read past it and leave it
    // switched on, as checked after the dialog is built.
    kompl->SetFilter(QStringLiteral("ID = 6"));
    kompl->SetFiltered(true);
    DataSet *groups = Table(&owner, {"ID", "NAME"}, {{0, QStringLiteral("всегда 0")}, {2, QStringLiteral("Услуги")}});
    Tsettingsf::Session source = session.Session();
    source.Accessories = kompl;
    source.DiscountGroups = groups;
    Tsettingsf dialog(source);

    // Every accessory of the catalogue of its own, with its stored values (0 empty).
    EXPECT_TRUE(kompl->Filtered());
    EXPECT_TRUE(kompl->FieldByName(QStringLiteral("MQTY"))->Visible());
    // Accessory 5 brings its stored quantity of 2, values that were not stored are empty, and the
    // stored entry 99 has no row.
    EXPECT_EQ(Records(*dialog.kompl_mont),
              (QList<QVariantList>{{5, QStringLiteral("Подоконник"), 2.0, QVariant(), QVariant()},
                                   {7, QStringLiteral("Отлив"), QVariant(), QVariant(), QVariant()}}));
    const auto komplTabShown = [&] {
        return dialog.MontPageControl->isTabVisible(dialog.MontPageControl->indexOf(dialog.KomplMontPage));
    };
    EXPECT_FALSE(komplTabShown());
    dialog.CheckBoxMont->setChecked(true);
    EXPECT_TRUE(komplTabShown());
    // The last row is accessory 7, so the length is expected under the item "7".
    dialog.kompl_mont->Last();
    dialog.kompl_mont->Edit();
    dialog.kompl_mont->FieldByName(QStringLiteral("MLENGTH"))->SetAsFloat(1.5);
    dialog.kompl_mont->Post();

    // The user's accessories: the group by name; a new one takes the next ID.
    ASSERT_EQ(dialog.user_kompl->RecordCount(), 1);
    EXPECT_EQ(dialog.user_kompl->FieldByName(QStringLiteral("RGroup_Name"))->AsString(), QStringLiteral("Услуги"));
    dialog.user_kompl->Append();
    // The highest ID in the list is 3, so the appended row gets 4.
    EXPECT_EQ(dialog.user_kompl->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
    dialog.user_kompl->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Откос"));

    // The mail page is hidden here, yet its fields are still written on OK.
    EXPECT_FALSE(dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(dialog.MailPage)));
    Type(dialog, "MailServer", QStringLiteral("pop.example.org:995"));
    Type(dialog, "MailUser", QStringLiteral("orders"));
    Type(dialog, "MailPassword", QStringLiteral("secret"));
    dialog.ReportAfterLoad->setValue(25);
    dialog.OkClick(); // also posts the row still being added
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    TXMLItem *mont = Path(doc, {"UserMont", "Kompl"});
    // The stored list is rebuilt from the dialog's rows: 5 and 7 remain and the entry 99 is gone.
    ASSERT_EQ(mont->SubItemCount(), 2);
    EXPECT_EQ(mont->SubItems(0)->Name(), QStringLiteral("5"));
    EXPECT_EQ(mont->SubItems(0)->NamedItem(QStringLiteral("MQTY"))->AsFloat(), 2);
    EXPECT_EQ(mont->SubItems(1)->Name(), QStringLiteral("7"));
    EXPECT_EQ(mont->SubItems(1)->NamedItem(QStringLiteral("MLENGTH"))->AsFloat(), 1.5);
    TXMLItem *stored = Path(doc, {"User_Kompl"});
    ASSERT_EQ(stored->SubItemCount(), 2);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("PL"))->AsFloat(), 10.5);
    EXPECT_EQ(stored->SubItems(0)->NamedItem(QStringLiteral("RGroup_ID"))->AsInteger(), 2);
    EXPECT_EQ(stored->SubItems(1)->NamedItem(QStringLiteral("ID"))->AsInteger(), 4);
    EXPECT_EQ(stored->SubItems(1)->NamedItem(QStringLiteral("Name"))->Text(), QStringLiteral("Откос"));
    EXPECT_EQ(Path(doc, {"Mail", "Server"})->Text(), QStringLiteral("pop.example.org:995"));
    EXPECT_EQ(Path(doc, {"Mail", "User"})->Text(), QStringLiteral("orders"));
    EXPECT_EQ(Path(doc, {"Mail", "Password"})->Text(), QStringLiteral("secret"));
    EXPECT_EQ(Path(doc, {"Mail", "Type"})->AsInteger(), 0);
    EXPECT_EQ(Path(doc, {"Offers", "ReportAfterLoad"})->AsInteger(), 25);
    // The documents are stored before the accessories reopen and the caches follow them.
    EXPECT_EQ(session.Calls, (QStringList{"save", "reopen", "caches"}));
}

// A row without an ID cannot be posted. OK must then show one message, turn to the accessories'
// page and store nothing, not even the valid client ID, so posting has to come before the writing.
TEST(SettingsDialog, AnAccessoryThatDoesNotPostKeepsTheDialogOpen)
{
    SettingsSession session;
    Tsettingsf dialog(session.Session());
    Type(dialog, "EditID", QStringLiteral("77"));
    dialog.user_kompl->Append();
    dialog.user_kompl->FieldByName(QStringLiteral("ID"))->Clear();
    MessageLog messages;
    dialog.OkClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts.size(), 1);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.UserKomplPage);
    EXPECT_TRUE(session.Doc.Root()->NamedItem(QStringLiteral("ClientID"))->Text().isEmpty());
    EXPECT_TRUE(session.Calls.isEmpty());
}

// The accessories through a real spreadsheet.
class UserKomplSheet : public OfficeTest {
};

TEST_F(UserKomplSheet, AnExportedSheetImportsBackEqualAndAnotherSheetChangesNothing)
{
    SettingsSession session;
    // The name "123" has to come back as text and not as a number, and the invalid values have to
    // come back empty and not as 0.
    const QList<QVariantList> records = {
        {3, QStringLiteral("Москитная сетка"), 10.5, QVariant(), 1.0, QVariant(), QVariant(), 2},
        {8, QStringLiteral("123"), QVariant(), 4.25, QVariant(), 15.0, 2.5, QVariant()}};
    TXMLItem *own = Path(session.Doc, {"User_Kompl"});
    const QStringList names = {"ID", "NAME", "PL", "PQ", "MQTY", "MPERCENT", "MLENGTH", "RGroup_ID"};
    for (const QVariantList &record : records) {
        TXMLItem *item = own->New(QStringLiteral("R"));
        // An empty value gets no item at all, so the dialog meets a missing item as it would in a
        // stored document.
        for (int i = 0; i < names.size(); ++i)
            if (record.at(i).isValid())
                item->NamedItem(names.at(i))->SetText(record.at(i).toString());
    }
    Tsettingsf dialog(session.Session());
    // Confirms that the dialog loaded the records as given; the later comparisons would mean
    // little without it.
    ASSERT_EQ(Records(*dialog.user_kompl), records);

    const auto exported = ExportUserKomplSheet(*dialog.user_kompl);
    // The sheet has its mark in row 1, captions in row 3, field names in row 4 and records from
    // row 5, so the second record, with ID 8, is in A6.
    EXPECT_EQ(CellText(exported, QStringLiteral("A1")), QStringLiteral("EXPORTNAME"));
    EXPECT_EQ(CellText(exported, QStringLiteral("B3")), QStringLiteral("Наименование"));
    EXPECT_EQ(CellText(exported, QStringLiteral("H4")), QStringLiteral("RGroup_Name"));
    EXPECT_EQ(CellText(exported, QStringLiteral("A6")), QStringLiteral("8"));
    const QString sheet = SaveAndClose(exported, QStringLiteral("kompl.ods"));

    // The list is changed in two ways before the import: a record is deleted, and a new one is
    // left unposted. The import must replace the whole list, including the row still being edited.
    dialog.user_kompl->Last();
    dialog.user_kompl->Delete();
    dialog.user_kompl->Append();
    dialog.user_kompl->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("в работе"));
    dialog.ImportUserKompl(sheet);
    EXPECT_EQ(Records(*dialog.user_kompl), records);

    // This sheet has the same mark in A1, a field name and a record, but another name in B1. That
    // has to be enough for a refusal.
    const OfficeParams other = NewSpreadsheet();
    for (const auto &[cell, value] : {std::pair{"A1", "EXPORTNAME"}, {"B1", "USER_KOMPLS"}, {"A4", "ID"}, {"A5", "1"}})
        uno::Reference<text::XTextRange>(Cell(other.Calc, QString::fromLatin1(cell)), uno::UNO_QUERY_THROW)
            ->setString(ToOUString(QString::fromLatin1(value)));
    const QString refused = SaveAndClose(other.Calc, QStringLiteral("other.ods"));
    MessageLog messages;
    dialog.ImportUserKompl(refused);
    EXPECT_EQ(messages.Texts, QStringList{QStringLiteral("Файл не является файлом экспорта регионов!")});
    // The refusal must come before the current rows are cleared, so the list imported earlier is
    // still complete.
    EXPECT_EQ(Records(*dialog.user_kompl), records);
}
