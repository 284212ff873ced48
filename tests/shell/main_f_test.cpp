/*
 * Runs GoogleTest cases over the main window and its stored parameters. The parameter tests write
 * name and value pairs into a test registry, load or save a parameter record, and compare both
 * sides. The window tests hand a fake session source to the window constructor, then look at its
 * labels, actions, notices, grid and tray behaviour. Several tests change process-wide state, such
 * as the decimal separator, the page opener, the command line or the pane array, and have to put
 * it back or clear it, or the tests that run later would see it. What a window refers to, the
 * source, notices and orders dialog, is declared before it and so outlives it.
 */
#include "shell/main_f.h"

#include "foundation/format_settings.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "foundation/utils/command_line.h"
#include "shell/config_grid.h"
#include "shell/help.h"
#include "shell/main_containers.h"
#include "shell/program_info.h"
#include "shell_test_support.h"
#include "common/event_wait.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Seeds the registry before a load. Older picks the older key of the same client, so a test can
// fill both keys with different values and see which one wins.
void Store(int ClientID, const QList<std::pair<QString, QString>> &Values, bool Older = false)
{
    SaveStringsToRegistry(RegistryCurrentUser, Older ? OlderMainParamsKey(ClientID) : MainParamsKey(ClientID), Values);
}

// Reads the current key only, never the older one, so after a save it shows what that save left
// there.
QString Stored(int ClientID, const QString &Name)
{
    return LoadStringFromRegistry(RegistryCurrentUser, MainParamsKey(ClientID), Name);
}

// A session source with a catalogue whose update marker, label and least
// build the test sets.
struct FakeSource {
    int ClientID = 7;
    QString MinimumBuild;
    QHash<QString, QString> Config;
    // Set by the Terminate callback, so a test sees the request to end while its own process runs
    // on.
    bool Terminated = false;

    // The callbacks hold a pointer to this object and read its fields at the time of the call. The
    // object must therefore stay in place as long as a window uses the source, and a change to
    // Config shows up in the next call.
    MainSource Source()
    {
        MainSource source;
        source.ClientID = [this] { return ClientID; };
        source.ObnGUI = [] { return QStringLiteral("{A1B2}"); };
        source.ObnStr = [] { return QStringLiteral("№12 ( 2026-01-05 )"); };
        source.MinimumBuild = [this] { return MinimumBuild; };
        // An item that was not inserted gives a null string, so a test names only the items it
        // cares about.
        source.GlobalConfigText = [this](const QString &Name) { return Config.value(Name); };
        source.Terminate = [this] { Terminated = true; };
        return source;
    }
};

// Gives the PNG file bytes as hex text, the form the logo items of the configuration take here.
// The picture is plain red; its size is what tells one logo from another in the tests.
QString PngHex(const QSize &Size)
{
    QImage image(Size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return StreamToHex(bytes);
}

// A notice table with the given names, in order.
void FillNotices(DataSet &Notices, const QStringList &Names)
{
    // The URL and IMG columns exist but get no value in the rows below, so these notices have a
    // title and nothing to open.
    Notices.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    Notices.FieldDefs().Add(QStringLiteral("Name"), FieldType::WideString, 80);
    Notices.FieldDefs().Add(QStringLiteral("URL"), FieldType::WideString, 255);
    Notices.FieldDefs().Add(QStringLiteral("IMG"), FieldType::Graphic);
    Notices.CreateDataSet();
    for (int i = 0; i < Names.size(); ++i) {
        Notices.Append();
        // The numbers start at 1 and follow the order of the names: for N1 and N2 the ids are 1
        // and 2, which makes N2 the newest notice.
        Notices.FieldByName(QStringLiteral("ID"))->SetValue(i + 1);
        Notices.FieldByName(QStringLiteral("Name"))->SetValue(Names[i]);
        Notices.Post();
    }
    Notices.First();
}

// A desktop session of its own: the session markers go to a fresh runtime
// folder for as long as it lives.
class DesktopSession {
public:
    // The old value is taken in the initialiser list, before the body replaces the variable.
    // Swapping these steps would save the temporary folder as the previous value.
    DesktopSession()
        : FHadFolder(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , FPrevious(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", FFolder.path().toLocal8Bit());
    }
    ~DesktopSession()
    {
        // An unset variable and an empty one both read as an empty byte array, so the flag is
        // needed to tell whether to write the old value back or remove the variable.
        if (FHadFolder)
            qputenv("XDG_RUNTIME_DIR", FPrevious);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    // Members are destroyed after the destructor body, so the variable no longer names this folder
    // by the time it is deleted, and its session markers go with it.
    QTemporaryDir FFolder;
    const bool FHadFolder;
    const QByteArray FPrevious;
};

} // namespace

TEST(MainParams, WithoutAKeyTheStartValuesHoldAndTheFirstSaveWritesEveryValue)
{
    TestRegistry registry;
    MainParams params;
    // These differ from the start values, so the checks after the load can tell a field that was
    // reset from one that was left alone.
    params.GR[4] = 7;
    params.Rules = QStringLiteral("old");
    params.CurName = QStringLiteral("$");
    // The result lists the names of values that could not be read; with no key there is nothing to
    // complain about.
    EXPECT_TRUE(LoadMainParams(params, 7).isEmpty());
    EXPECT_EQ(params.GR[4], 0);
    EXPECT_EQ(params.Rules, QString());
    EXPECT_EQ(params.NoNakl, QStringLiteral("0"));
    EXPECT_EQ(params.NoBill, QStringLiteral("0"));
    EXPECT_EQ(params.ColCountInOffers, 3);
    EXPECT_EQ(params.CurName, QStringLiteral("$")); // kept

    // The separator is shared by the whole process and decides how a number is written: 2.5 is
    // stored as "2,5". It goes back to a point straight after the save.
    SetDecimalSeparator(QLatin1Char(','));
    // The array counts from 0 and the registry names from 1, so GI[8] is stored as GI9.
    params.GI[8] = 2.5;
    params.ViewQTY = 3;
    params.owntel = params.Rules = params.NoText = params.CurValueA = params.FltVle = QStringLiteral("x");
    SaveMainParams(params, 7);
    SetDecimalSeparator(QLatin1Char('.'));
    EXPECT_TRUE(MainParamsKey(7).endsWith(QStringLiteral("Brelmox_1_7")));
    // A null string stands for a missing value, so one that was written but is empty would still
    // pass.
    for (const char *name : {"owntel", "Rules", "NoText", "CurValueA", "FltVle", "ColCountInOffers", "ViewQTY",
                             "GR1", "GI9"})
        EXPECT_FALSE(LoadStringFromRegistry(RegistryCurrentUser, MainParamsKey(7), QString::fromLatin1(name)).isNull())
            << name;
    EXPECT_EQ(Stored(7, QStringLiteral("GI9")), QStringLiteral("2,5"));
    EXPECT_EQ(Stored(7, QStringLiteral("ViewQTY")), QStringLiteral("3"));
    EXPECT_EQ(Stored(7, QStringLiteral("NoNakl")), QStringLiteral("0"));
}

TEST(MainParams, StoredValuesReadAsTheSessionUsesThem)
{
    TestRegistry registry;
    // Each pair tries one reading rule. The names "notext" and "remark" are in lower case on
    // purpose: they still reach NoText and Remark.
    Store(7, {{QStringLiteral("ColCountInOffers"), QStringLiteral("5")},
              {QStringLiteral("GI3"), QStringLiteral("-5")},
              {QStringLiteral("GR3"), QStringLiteral("-5")},
              {QStringLiteral("notext"), QStringLiteral("без текста")},
              {QStringLiteral("remark"), QStringLiteral("r")},
              {QStringLiteral("CurValue"), QStringLiteral("-40")},
              {QStringLiteral("CurrView"), QStringLiteral("x")},
              {QStringLiteral("DNoForm"), QStringLiteral("4")},
              {QStringLiteral("FltVle"), QString()}});
    MainParams params;
    // Three fields are filled beforehand to show what a load does to them when the stored value is
    // missing, not a number or empty.
    params.CurName = QStringLiteral("$");
    params.CurrView = 2;
    params.FltVle = QStringLiteral("kept");
    LoadMainParams(params, 7);
    // A stored 5 turns into 2, while a missing value gave 3 in the test above and a stored 4 is
    // taken as it is further down.
    EXPECT_EQ(params.ColCountInOffers, 2);
    // A negative GI is raised to 0, but the same -5 in GR is kept.
    EXPECT_EQ(params.GI[2], 0);
    EXPECT_EQ(params.GR[2], -5);
    EXPECT_EQ(params.NoText, QStringLiteral("без текста"));
    EXPECT_EQ(params.Remark, QStringLiteral("r"));
    EXPECT_EQ(params.CurName, QString()); // the currency signs are taken even when empty
    EXPECT_EQ(params.FltVle, QStringLiteral("kept"));
    EXPECT_EQ(params.CurrView, 2); // not a number: kept
    EXPECT_EQ(params.DNoForm, 4);
    // The rate is one divided by the stored value without its sign: -40 gives 1 / 40 = 0.025.
    EXPECT_DOUBLE_EQ(params.OfferViewRate, 0.025);

    Store(7, {{QStringLiteral("ColCountInOffers"), QStringLiteral("4")},
              {QStringLiteral("CurValue"), QStringLiteral("not a rate")}});
    LoadMainParams(params, 7);
    EXPECT_EQ(params.ColCountInOffers, 4);
    // Text that is no number gives the neutral rate 1; the 0.025 of the earlier load does not
    // linger.
    EXPECT_DOUBLE_EQ(params.OfferViewRate, 1.0);

    SaveMainParams(params, 7);
    EXPECT_EQ(Stored(7, QStringLiteral("NoText")), QStringLiteral("без текста"));
}

TEST(MainParams, TheOlderKeyIsReadFirstAndGoesAtTheNextSave)
{
    TestRegistry registry;
    // Both keys hold GR1, 3 in the older and 9 in the current one, so the loaded number shows
    // which was used.
    Store(0, {{QStringLiteral("GR1"), QStringLiteral("3")}}, true);
    Store(0, {{QStringLiteral("GR1"), QStringLiteral("9")}});
    EXPECT_TRUE(OlderMainParamsKey(0).endsWith(QStringLiteral("Brelmox0")));
    MainParams params;
    LoadMainParams(params, 0);
    EXPECT_EQ(params.GR[0], 3);
    // The save writes 3 over the 9 and removes the older key. If that key stayed, it would be read
    // first again and hide whatever is saved later.
    SaveMainParams(params, 0);
    EXPECT_FALSE(RegistryKeyExists(RegistryCurrentUser, OlderMainParamsKey(0)));
    EXPECT_EQ(Stored(0, QStringLiteral("GR1")), QStringLiteral("3"));
    LoadMainParams(params, 0);
    EXPECT_EQ(params.GR[0], 3);
}

TEST(MainParams, APercentUnderTheOtherSeparatorReadsAndABadOneIsSkipped)
{
    TestRegistry registry;
    // One value has a comma and one a point, so whichever separator is active, one of them is
    // written with the other. GI9 comes after the bad GR2 and shows that the load does not stop
    // there.
    Store(7, {{QStringLiteral("GR1"), QStringLiteral("12,5")},
              {QStringLiteral("GI1"), QStringLiteral("1.5")},
              {QStringLiteral("GR2"), QStringLiteral("abc")},
              {QStringLiteral("GI9"), QStringLiteral("4")}});
    MainParams params;
    // The bad text "abc" must not leave this 8 in place: the field falls back to 0 and its name is
    // returned.
    params.GR[1] = 8;
    EXPECT_EQ(LoadMainParams(params, 7), QStringList{QStringLiteral("GR2")});
    EXPECT_DOUBLE_EQ(params.GR[0], 12.5);
    EXPECT_DOUBLE_EQ(params.GI[0], 1.5);
    EXPECT_EQ(params.GR[1], 0);
    EXPECT_EQ(params.GI[8], 4);

    // The window reports the value and still finishes its creation.
    MessageLog messages;
    FakeSource fake;
    // The constructor itself loads the parameters and reports the bad one, so the message log has
    // to exist before this line.
    Tmain window(fake.Source());
    ASSERT_EQ(messages.Texts.size(), 1);
    EXPECT_TRUE(messages.Texts.first().contains(QStringLiteral("GR2")));
    EXPECT_EQ(window.Params.GI[8], 4);
    EXPECT_TRUE(window.Action(QStringLiteral("SettingsA"))->isVisible());
}

TEST(MainWindow, CreationFillsTheLabelsActionsAndLogo)
{
    TestRegistry registry;
    // Program data is shared, so the text is set only for the constructor and cleared right after
    // it. The label checked below still has it, since it was filled at creation.
    Program().VersionText = QStringLiteral("0.1.0.0");
    FakeSource fake;
    fake.ClientID = 12;
    fake.Config.insert(QStringLiteral("LogoPNG"), PngHex(QSize(5, 5)));
    // Both a general logo and one for client 12 are present. The 9 by 4 size found later proves
    // that the item with the client's number is preferred.
    fake.Config.insert(QStringLiteral("LogoPNG12"), PngHex(QSize(9, 4)));
    Tmain window(fake.Source());
    Program().VersionText.clear();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Выбор модели"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label3"))->text(),
              QStringLiteral("3.5 Сборка 0%1 (0.1.0.0)").arg(Program().BuildNumber));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("№12 ( 2026-01-05 )"));
    EXPECT_EQ(window.ObnGUI, QStringLiteral("{A1B2}"));
    EXPECT_FALSE(window.Action(QStringLiteral("ConfiGA"))->isVisible());
    EXPECT_FALSE(window.Action(QStringLiteral("ConfiGOnlyA"))->isVisible());
    EXPECT_EQ(window.Action(QStringLiteral("DesignReportA"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    // Menus show what a command does, never its name.
    for (const QAction *action : window.Actions())
        EXPECT_NE(action->text(), action->objectName());
    // No FIV item is set here, which selects the horizontal choice; the next test sets it to "1"
    // and gets the vertical one.
    EXPECT_TRUE(window.HorzImpostsRB->isChecked());
    EXPECT_FALSE(fake.Terminated);

    EXPECT_EQ(window.Logo.size(), QSize(9, 4));
    DataSet &logo = *window.LogoCD;
    ASSERT_EQ(logo.RecordCount(), 1);
    EXPECT_EQ(logo.FieldByName(QStringLiteral("ID"))->Value().toInt(), 1);
    const QByteArray stored = logo.FieldByName(QStringLiteral("LOGO"))->AsBytes();
    // The single logo record holds the same picture bytes in both of its picture columns.
    EXPECT_EQ(stored, logo.FieldByName(QStringLiteral("i1"))->AsBytes());
    EXPECT_EQ(QImage::fromData(stored).size(), QSize(9, 4));

    // A hook runs the command of a later subsystem.
    int designs = 0;
    // The hook is added after the window was built, so it is looked up when the action fires. It
    // refers to a local counter and the hook table outlives this test, so it must be removed
    // before the test ends.
    MainCommandHooks().insert(QStringLiteral("DesignReportA"), [&] { ++designs; });
    window.Action(QStringLiteral("DesignReportA"))->trigger();
    MainCommandHooks().remove(QStringLiteral("DesignReportA"));
    EXPECT_EQ(designs, 1);
}

TEST(MainWindow, LogoItemFollowsTheClientAndABadOneLeavesTheBuiltIn)
{
    TestRegistry registry;
    FakeSource fake;
    // Client 0 takes the item without a number in its name.
    fake.ClientID = 0;
    fake.Config.insert(QStringLiteral("LogoPNG"), PngHex(QSize(5, 5)));
    fake.Config.insert(QStringLiteral("FIV"), QStringLiteral("1"));
    Tmain plain(fake.Source());
    EXPECT_EQ(plain.Logo.size(), QSize(5, 5));
    EXPECT_TRUE(plain.VertImpostsRB->isChecked());

    // "ZZ" is not hex, so the item cannot be decoded. The window must then have a logo that is
    // neither empty nor the 5 by 5 picture used before.
    fake.Config.insert(QStringLiteral("LogoPNG"), QStringLiteral("00ZZ"));
    Tmain builtIn(fake.Source());
    EXPECT_FALSE(builtIn.Logo.isNull());
    EXPECT_NE(builtIn.Logo.size(), QSize(5, 5));
}

TEST(MainWindow, ADatabaseForANewerBuildEndsTheProgram)
{
    TestRegistry registry;
    const int build = Program().BuildNumber;
    // The limit is inclusive: a minimum one above the running build ends the program, an equal one
    // does not, and an empty one sets no limit.
    const struct {
        QString Minimum;
        bool Ends;
    } cases[] = {{QString::number(build + 1), true}, {QString::number(build), false}, {QString(), false}};
    for (const auto &c : cases) {
        MessageLog messages;
        FakeSource fake;
        fake.MinimumBuild = c.Minimum;
        Tmain window(fake.Source());
        EXPECT_EQ(fake.Terminated, c.Ends) << c.Minimum.toStdString();
        EXPECT_EQ(messages.Texts.size(), c.Ends ? 1 : 0);
        if (c.Ends) {
            EXPECT_TRUE(messages.Texts.first().contains(QStringLiteral("минимум %1 сборки").arg(build + 1)));
        }
    }
}

TEST(MainWindow, NoticeAddressesLeadOnlyToHelpTopicsAndWebPages)
{
    const struct {
        const char *Address;
        int Topic;
        const char *Page;
    } cases[] = {{"", 0, ""},
                 {"3010000", 3010000, ""},
                 {"https://example.org/news?id=3", 0, "https://example.org/news?id=3"},
                 {"HTTP://example.org", 0, "http://example.org"},
                 {"file:///etc/passwd", 0, ""},
                 {"C:\\Windows\\notepad.exe", 0, ""},
                 {"/usr/bin/xterm", 0, ""},
                 {"javascript:alert(1)", 0, ""},
                 {"http://", 0, ""}};
    for (const auto &c : cases) {
        const NoticeTarget target = NoticeTargetOf(QString::fromUtf8(c.Address));
        EXPECT_EQ(target.HelpTopic, c.Topic) << c.Address;
        EXPECT_EQ(target.Page.toString(), QString::fromUtf8(c.Page)) << c.Address;
    }
}

TEST(MainWindow, TheNoticePanelWalksTheNoticesAndOpensOnlyWebPages)
{
    TestRegistry registry;
    DesktopSession desktop;
    DataSet notices;
    notices.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    notices.FieldDefs().Add(QStringLiteral("Name"), FieldType::WideString, 80);
    notices.FieldDefs().Add(QStringLiteral("URL"), FieldType::WideString, 255);
    notices.FieldDefs().Add(QStringLiteral("IMG"), FieldType::Graphic);
    notices.CreateDataSet();
    FakeSource fake;
    MainSource source = fake.Source();
    // The window gets a pointer to this table, not its own copy: the rows added after the window
    // is built are the ones it shows.
    source.Notices = &notices;
    Tmain window(source);
    window.ShowNotice(false);
    // The window has not been shown yet, so isVisible would be false for every child. isVisibleTo
    // asks whether the panel would show together with its window.
    EXPECT_FALSE(window.NoticePanel->isVisibleTo(&window)); // no notices: nothing shows

    const QString addresses[] = {QStringLiteral("https://example.org/a"), QStringLiteral("file:///bin/sh")};
    for (int i = 0; i < 2; ++i) {
        notices.Append();
        notices.FieldByName(QStringLiteral("ID"))->SetValue(i + 1);
        notices.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("N%1").arg(i + 1));
        notices.FieldByName(QStringLiteral("URL"))->SetValue(addresses[i]);
        notices.Post();
    }
    QList<QUrl> opened;
    const auto previous = Help().Open;
    // Pages are collected in a list instead of being opened. The lambda refers to a local list, so
    // the previous opener is put back before the test ends.
    Help().Open = [&](const QUrl &page) { opened.append(page); };
    notices.First();
    window.Action(QStringLiteral("NoticeA"))->trigger();
    EXPECT_TRUE(window.NoticePanel->isVisibleTo(&window));
    EXPECT_EQ(window.NoticeTitle->text(), QStringLiteral("N1"));
    // The buttons follow the position in the table: on the first of two notices only the next
    // button works, on the last only the prior one.
    EXPECT_FALSE(window.NoticePrior->isEnabled());
    EXPECT_TRUE(window.NoticeNext->isEnabled());
    // Sends the release straight to the picture, so no real mouse or shown window is needed; the
    // picture acts on the release alone.
    const auto clickPicture = [&] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(window.NoticeImage, &release);
    };
    clickPicture();
    window.NoticeNext->click();
    EXPECT_EQ(window.NoticeTitle->text(), QStringLiteral("N2"));
    EXPECT_TRUE(window.NoticePrior->isEnabled());
    EXPECT_FALSE(window.NoticeNext->isEnabled());
    clickPicture(); // a file address is never opened
    Help().Open = previous;
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});

    // After its minute the timer hides the guide link and the warnings.
    window.show();
    EXPECT_TRUE(window.TimerHideW->isActive());
    EXPECT_EQ(window.TimerHideW->interval(), 60000);
    EXPECT_TRUE(window.GuideLink->isVisible());
    // Restarting with 1 ms replaces the one-minute interval, so the test need not wait. The events
    // have to be served for the timer to fire at all.
    window.TimerHideW->start(1);
    EXPECT_TRUE(ServeEventsUntil([&] { return !window.GuideLink->isVisible(); }));
    EXPECT_FALSE(window.LocalWarning->isVisible());
    EXPECT_FALSE(window.AboutLink->isVisible());
    // The timer has stopped after firing once.
    EXPECT_FALSE(window.TimerHideW->isActive());
}

// The first window of a desktop session is the promotional panel's turn, the
// next shows the newest notice, later ones only with "EventsShowAlways";
// "HideEvents" shows nothing and uses up no turn.
TEST(MainWindow, NoticesShowOnceADesktopSessionAfterThePromotionalTurn)
{
    TestRegistry registry;
    DataSet notices;
    FillNotices(notices, {QStringLiteral("N1"), QStringLiteral("N2")});
    // The lambda reads this by reference, so it has to be set before each call to say whether that
    // window should show a promotional panel.
    bool promoTurn = false;
    // Each call builds a new window in the current desktop session, and so may use up a turn. It
    // returns whether the notice panel showed.
    const auto noticeShown = [&](const QHash<QString, QString> &Config) {
        FakeSource fake;
        fake.Config = Config;
        MainSource source = fake.Source();
        source.Notices = &notices;
        Tmain window(source);
        window.show();
        window.hide();
        window.show(); // a later show of the same window shows nothing new
        const bool shown = window.NoticePanel->isVisibleTo(&window);
        // The title matters only when the panel shows; it must then be the newest notice, N2, not
        // the first row.
        EXPECT_TRUE(!shown || window.NoticeTitle->text() == QStringLiteral("N2"));
        int promos = 0;
        // Exactly one of the panels may show in the promotional turn and none in the others.
        for (QFrame *panel : window.PromoPanels)
            promos += panel->isVisibleTo(&window) ? 1 : 0;
        EXPECT_EQ(promos, promoTurn ? 1 : 0);
        return shown;
    };
    const QHash<QString, QString> hidden{{QStringLiteral("HideEvents"), QStringLiteral("1")}};
    const QHash<QString, QString> always{{QStringLiteral("EventsShowAlways"), QStringLiteral("True")}};
    {
        DesktopSession desktop;
        EXPECT_FALSE(noticeShown(hidden));
        promoTurn = true;
        EXPECT_FALSE(noticeShown({})); // the promotional turn
        promoTurn = false;
        EXPECT_TRUE(noticeShown({}));
        // Both turns are spent by now, so an ordinary window shows nothing, while the setting in
        // the next call brings the notice back.
        EXPECT_FALSE(noticeShown({}));
        EXPECT_TRUE(noticeShown(always));
        EXPECT_FALSE(noticeShown(hidden));
    }
    {
        DesktopSession desktop; // a new desktop session starts over
        promoTurn = true;
        // Even the always setting does not skip the promotional turn of a fresh session.
        EXPECT_FALSE(noticeShown(always));
        promoTurn = false;
        EXPECT_TRUE(noticeShown({}));
    }
}

// The promotional pictures and the about link open the program's site.
TEST(MainWindow, PromotionalPicturesAndTheAboutLinkOpenTheSite)
{
    TestRegistry registry;
    FakeSource fake;
    Tmain window(fake.Source());
    QList<QUrl> opened;
    const auto previous = Help().Open;
    Help().Open = [&](const QUrl &page) { opened.append(page); };
    for (const char *name : {"PromoImage1", "PromoImage2", "PromoImage3", "AboutLink"}) {
        auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
    }
    Help().Open = previous;
    // Four labels were clicked, so the list must hold the site address four times, with nothing
    // opened twice or missed.
    EXPECT_EQ(opened, QList<QUrl>(4, QUrl(Help().Site())));
}

// Creation moves the login gauge, makes room in the session's pane array
// and creates the shared working containers.
TEST(MainWindow, CreationMovesTheGaugeAndMakesTheWorkingContainers)
{
    TestRegistry registry;
    FakeSource fake;
    MainSource source = fake.Source();
    QList<int> gauge;
    source.Gauge = [&](int Position) { gauge.append(Position); };
    // The array is shared by the process, so leftovers from another test would stop the
    // constructor from making its own 101 entries.
    SessionPaneSizes().clear();
    {
        Tmain window(source);
        EXPECT_EQ(gauge, (QList<int>{94, 95, 96}));
        ASSERT_EQ(SessionPaneSizes().size(), 101u);
        EXPECT_EQ(SessionPaneSizes()[0].w, 0);
        MainWorkContainers &work = *window.Work;
        EXPECT_EQ(work.ProfileTypeOrder.size(), 20);
        EXPECT_EQ(work.ProfileTypeOrder.first(), QStringLiteral("0"));
        EXPECT_EQ(work.ProfileTypeOrder[6], QStringLiteral("202"));
        EXPECT_EQ(work.ProfileTypeOrder.last(), QStringLiteral("16"));
        EXPECT_EQ(work.ModelStreams.size(), 1000u);
        EXPECT_EQ(work.Images[1].size(), 1002u);
        EXPECT_EQ(work.LineModelLists[3].size(), 2001u);
        EXPECT_EQ(work.IDSInfo.Root()->Name(), QStringLiteral("IDSInfo"));
    }
    // An array that holds panes already keeps them.
    SessionPaneSizes().assign(11, TPaneSize());
    // Any entries at all count as held panes: the 11 stay 11 and are not extended to 101. The
    // marked width shows that they were not rebuilt either.
    SessionPaneSizes()[3].w = 5;
    {
        Tmain window(source);
        EXPECT_EQ(SessionPaneSizes().size(), 11u);
        EXPECT_EQ(SessionPaneSizes()[3].w, 5);
    }
    SessionPaneSizes().clear();
}

// The grid takes sash symbols from its menu into the selected cells and
// draws each as its picture on white; the quick buttons set the sash count.
TEST(MainWindow, TheConfigurationGridAndTheSashCountButtons)
{
    TestRegistry registry;
    FakeSource fake;
    Tmain window(fake.Source());
    TConfigGrid &grid = *window.SG1;
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.columnWidth(0), 41);
    EXPECT_EQ(grid.rowHeight(0), 38);
    // Finds a menu entry by its exact text. A GoogleTest ASSERT can only be used in a function
    // returning void, so a missing entry is recorded with ADD_FAILURE and a null pointer is
    // returned.
    const auto entry = [&](QMenu *Menu, const QString &Text) -> QAction * {
        for (QAction *action : Menu->actions())
            if (action->text() == Text)
                return action;
        ADD_FAILURE() << Text.toStdString();
        return nullptr;
    };
    QMenu *doors = entry(grid.PopupMenu, QStringLiteral("D"))->menu();
    ASSERT_NE(doors, nullptr);
    EXPECT_EQ(doors->actions().size(), 7);
    EXPECT_FALSE(entry(doors, QStringLiteral("DPOP"))->icon().isNull());

    grid.setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true); // rows 0-1, columns 1-2
    entry(grid.PopupMenu, QStringLiteral("PL"))->trigger();
    EXPECT_EQ(grid.CellText(0, 1), QStringLiteral("PL"));
    EXPECT_EQ(grid.CellText(1, 2), QStringLiteral("PL"));
    EXPECT_EQ(grid.CellText(0, 0), QString());
    // Without this the next symbol could also land in the block selected above.
    grid.clearSelection();
    grid.setCurrentCell(3, 4);
    entry(doors, QStringLiteral("DPOL"))->trigger();
    EXPECT_EQ(grid.CellText(3, 4), QStringLiteral("DPOL"));
    grid.setCurrentCell(0, 1);
    // The entry whose text is a single space empties the cell. Cell (1, 1) keeps its symbol, so
    // only the current cell was touched.
    entry(grid.PopupMenu, QStringLiteral(" "))->trigger();
    EXPECT_EQ(grid.CellText(0, 1), QString());
    EXPECT_EQ(grid.CellText(1, 1), QStringLiteral("PL"));

    // A right press on another cell makes it current.
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, grid.visualRect(grid.model()->index(2, 3)).center());
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 3);

    // A cell with a symbol is white with its picture, an empty one is not.
    grid.resize(grid.sizeHint());
    const QImage drawn = grid.grab().toImage();
    const QRect filled = grid.visualRect(grid.model()->index(3, 4));
    const QRect empty = grid.visualRect(grid.model()->index(3, 3));
    // Cell rectangles are relative to the viewport but the picture covers the whole widget with
    // its frame, so each position has to be shifted by this offset.
    const QPoint offset = grid.viewport()->pos();
    EXPECT_EQ(drawn.pixelColor(filled.topLeft() + offset + QPoint(1, 1)), QColor(Qt::white));
    // Counts pixels with a lightness below 100 on the scale of 0 to 255, which are the strokes of
    // the symbol's picture and not the white ground.
    const auto darkPixels = [&](const QRect &Cell) {
        int dark = 0;
        for (int x = Cell.left(); x <= Cell.right(); ++x)
            for (int y = Cell.top(); y <= Cell.bottom(); ++y)
                dark += drawn.pixelColor(QPoint(x, y) + offset).lightness() < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(filled), 20);
    EXPECT_EQ(darkPixels(empty), 0);

    // The clearing entry works on the whole grid, not on the selection: symbols in four other
    // cells have to go although the current cell is (2, 3).
    entry(grid.PopupMenu, QStringLiteral("Очистить"))->trigger();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(grid.CellText(row, column), QString());

    EXPECT_EQ(window.SashCountEdit->minimum(), 1);
    EXPECT_EQ(window.SashCountEdit->maximum(), 25);
    EXPECT_FALSE(window.SashFilterCB->isChecked());
    // One click does two things: it sets the count to 7 and turns on the sash filter, which was
    // off until now.
    window.findChild<QPushButton *>(QStringLiteral("SashCount7"))->click();
    EXPECT_EQ(window.SashCountEdit->value(), 7);
    EXPECT_TRUE(window.SashFilterCB->isChecked());
}

// With "HIDEINTRAY" a click on the tray icon hides and shows the orders
// window, whose modal loop (the working session) goes on meanwhile; the
// window itself hides when minimised.
TEST(MainWindow, TheTrayIconHidesAndShowsTheOrdersWindow)
{
    TestRegistry registry;
    const CommandLine previousLine = ProgramCommandLine();
    QDialog orders;
    FakeSource fake;
    MainSource source = fake.Source();
    source.OrdersWindow = [&orders]() -> QWidget * { return &orders; };
    Tmain window(source);

    // Runs one check inside the dialog's modal loop under the given switches. The zero timer fires
    // only once exec serves events, so the dialog is already open when Check runs, and accept then
    // ends the loop. The references it captures stay valid because exec does not return before
    // that.
    const auto run = [&](const QStringList &Arguments, bool Automation,
                         const std::function<void()> &Check) {
        ProgramCommandLine() = CommandLine(Arguments);
        Flags().AutomationMode = Automation;
        QTimer::singleShot(0, &orders, [&] {
            Check();
            orders.accept();
        });
        const int result = orders.exec();
        Flags().AutomationMode = false;
        EXPECT_EQ(result, QDialog::Accepted); // the session's loop was not ended by hiding
    };
    run({QStringLiteral("/HIDEINTRAY")}, false, [&] {
        // A double click changes nothing, a single click hides the window, and the next
        // activation, here of the context kind, shows it again.
        window.TrayIconActivated(QSystemTrayIcon::DoubleClick);
        EXPECT_TRUE(orders.isVisible());
        window.TrayIconActivated(QSystemTrayIcon::Trigger);
        EXPECT_FALSE(orders.isVisible());
        window.TrayIconActivated(QSystemTrayIcon::Context);
        EXPECT_TRUE(orders.isVisible());
    });
    // Without the switch the click leaves the window alone.
    run({}, false, [&] {
        window.TrayIconActivated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(orders.isVisible());
    });
    // The same holds in automation mode.
    run({QStringLiteral("-hideintray")}, true, [&] {
        window.TrayIconActivated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(orders.isVisible());
    });

    // Minimised, this window hides only with the switch.
    ProgramCommandLine() = CommandLine({QStringLiteral("/HIDEINTRAY")});
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window.isHidden());
    ProgramCommandLine() = CommandLine();
    // The state has to be reset first: Qt ignores a request for the state a window already has, so
    // the second minimising would otherwise send no event.
    window.setWindowState(Qt::WindowNoState);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    // Minimising by itself does not hide a widget in Qt, so isHidden is true only when the window
    // hid itself.
    EXPECT_FALSE(window.isHidden());
    ProgramCommandLine() = previousLine;
}
