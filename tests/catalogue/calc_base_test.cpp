/*
 * Opens the catalogue editor over a working session and checks what its controls show and what
 * reaches the session's settings, documents and data when it closes. Each test first prepares
 * rows, settings or document items, then hands WhenModal a callback, and only then calls
 * ShowConfigWindow, which blocks until the window is closed. The callback therefore runs inside
 * that call, drives the controls and ends it with reject. Checks placed after the call see the
 * state that the closed window left behind.
 */
#include "../data/dm/dm_test_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/session_colours.h"
#include "catalogue/stored_colours.h"
#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/profile_row_delegate.h"
#include "catalogue/ui/temp_config_f.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/ui/data_set_model.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>

// The catalogue editor over a working session's main data module, which
// reloads its calculation base after the editor changed the catalogue.
class CalcBaseTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        // The row has to be in the catalogue before Start, so that the session loads it with the
        // old name.
        Exec(Catalogue, QStringLiteral("insert into lamtypes (id, name, code) values (31, 'Дуб', 12)"));
        Start();
        // DM is a plain pointer to the module that dm owns, for code that reaches it through the
        // global.
        DM = dm.get();
        // The count stands for reloads of the calculation base: a changed catalogue is expected to
        // give 1, an unchanged one 0.
        TDM::Hooks().ShowProgress = [this](const QString &) { ++refreshes; };
    }
    void TearDown() override
    {
        // The global is cleared before the base class tears down, so that it never points to a
        // destroyed module.
        DM = nullptr;
        DMTest::TearDown();
    }

    // Reads the name from the session's own loaded table, not from the database, so it shows
    // whether the reload has happened. The filter is switched off first because it could hide row
    // 31, and it stays off afterwards.
    QString SessionName() const
    {
        dm->LamTypes->SetFiltered(false);
        return dm->LamTypes->Lookup(QStringLiteral("ID"), 31, QStringLiteral("NAME")).toString();
    }

    int refreshes = 0;
};

TEST_F(CalcBaseTest, ALaminationTypeRenamedInTheEditorReachesTheSessionAfterClose)
{
    // Kept to show that the reload caused by the session's own edit leaves the loaded marker as it
    // was.
    const QString marker = dm->LoadedUpdateMarker;
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        ASSERT_NE(window, nullptr);
        DataSet &types = *window->Source(QStringLiteral("ds_lamtypes"))->GetDataSet();
        ASSERT_TRUE(types.Locate(QStringLiteral("ID"), 31));
        types.Edit();
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дуб мореный"));
        types.Post();
        // Post only completes the edit in the data set; ApplyUpdates sends it on to the database,
        // from which the session reloads.
        types.ApplyUpdates(0);
        window->reject();
    });
    // The result is above zero when the catalogue was changed and exactly zero when it was not, as
    // the next test shows.
    EXPECT_GT(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб мореный"));
    EXPECT_EQ(dm->LoadedUpdateMarker, marker);
    // The editor's own data module must be gone once the call returns.
    EXPECT_EQ(DMC, nullptr);
}

TEST_F(CalcBaseTest, ClosingWithoutAChangeReloadsNothing)
{
    WhenModal([](QWidget *modal) { qobject_cast<TConfigF *>(modal)->reject(); });
    EXPECT_EQ(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб"));
    // The question about leaving is asked even when nothing was changed.
    EXPECT_TRUE(messages.contains(QStringLiteral("Выйти из конфигуратора?")));
}

TEST_F(CalcBaseTest, SettingsControlsShowAndEditTheirSettings)
{
    SettingsValues &values = dm->Config.Values();
    // The starting values are the opposite of, or differ from, what the callback enters, so a
    // control that is not connected to its setting fails either the first or the last checks.
    values.Value<bool>(SettingTable::Catalogue, 10) = false;
    values.Value<int>(SettingTable::Catalogue, 5) = 3800;
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *debug = window->findChild<QCheckBox *>(QStringLiteral("GP5"));
        auto *length = window->findChild<QLineEdit *>(QStringLiteral("GP3"));
        EXPECT_FALSE(debug->isChecked());
        EXPECT_EQ(length->text(), QStringLiteral("3800"));
        debug->setChecked(true);
        length->setText(QStringLiteral("4200"));
        // Apply is not clicked here: closing through reject stores the edited controls as well.
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    EXPECT_TRUE(values.Value<bool>(SettingTable::Catalogue, 10));
    EXPECT_EQ(values.Value<int>(SettingTable::Catalogue, 5), 4200);
}

TEST_F(CalcBaseTest, ASettingThatDoesNotConvertWritesNoSettingAtAll)
{
    SettingsValues &values = dm->Config.Values();
    values.Value<bool>(SettingTable::Catalogue, 10) = false;
    values.Value<int>(SettingTable::Catalogue, 5) = 3800;
    WhenModal([this, &values](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *debug = window->findChild<QCheckBox *>(QStringLiteral("GP5"));
        auto *length = window->findChild<QLineEdit *>(QStringLiteral("GP3"));
        // This edit is valid by itself. It is there to show that one bad control holds back the
        // good ones too.
        debug->setChecked(true);
        length->setText(QStringLiteral("4x00"));
        window->BtnApply->click();
        // The message must quote the rejected text, so that the user can find the field that
        // caused it.
        EXPECT_TRUE(messages.value(0).contains(QStringLiteral("4x00"))) << messages.join(u'|').toStdString();
        EXPECT_FALSE(values.Value<bool>(SettingTable::Catalogue, 10));
        // The edits are still waiting after the refusal, so Apply has to stay available.
        EXPECT_TRUE(window->BtnApply->isEnabled());
        // Closing stores the controls too, so both are put back to convertible values first;
        // "4x00" would otherwise be refused again on the way out.
        length->setText(QStringLiteral("3800"));
        debug->setChecked(false);
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    EXPECT_EQ(values.Value<int>(SettingTable::Catalogue, 5), 3800);
}

// The row painting as the grid asks for it.
class OpenRowDelegate : public ProfileRowDelegate {
public:
    using ProfileRowDelegate::ProfileRowDelegate;
    using ProfileRowDelegate::initStyleOption;
};

TEST_F(CalcBaseTest, MainProfilesTakeAndShowTheirFillColour)
{
    Exec(Catalogue, QStringLiteral("insert into articuls (id, articul, parentid) values (60, 'R60', '')"));
    const QList<SessionColour> colours = SessionColours();
    // The colour is looked up by its ID because its place in the list is not fixed; the iterator
    // also gives that place for the menu below.
    const auto seven = std::find_if(colours.begin(), colours.end(), [](const SessionColour &c) { return c.ID == 7; });
    ASSERT_NE(seven, colours.end());
    WhenModal([this, &colours, seven](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        DataSet &articuls = *window->Source(QStringLiteral("ds_articuls"))->GetDataSet();
        // Article 60 could be hidden by the filter, and Locate would then miss it.
        articuls.SetFiltered(false);
        ASSERT_TRUE(articuls.Locate(QStringLiteral("ID"), 60));
        const QList<QAction *> items = window->ColorsMenu->actions();
        // The menu has one action per session colour in the same order. The index used next relies
        // on that, so a separator or an extra item would shift it.
        ASSERT_EQ(items.size(), colours.size());
        items.at(int(seven - colours.begin()))->trigger();
        // Read back while the window is still open: the choice is stored at once and waits neither
        // for Apply nor for closing.
        EXPECT_EQ(Committed(Catalogue, QStringLiteral("select fill_colors_id from articuls where id = 60")).toInt(), 7);
        auto *grid = window->findChild<TvDBGrid *>(QStringLiteral("VDBGridArticuls"));
        // Qt declares initStyleOption protected. OpenRowDelegate makes it public, so the colours
        // can be checked without painting anything.
        OpenRowDelegate delegate(*grid, nullptr);
        QStyleOptionViewItem option;
        // RecNo counts from one and RowOf is given a position from zero, so the first record is
        // passed as 0. RowOf then turns the record into the row of the grid's model.
        delegate.initStyleOption(&option, grid->Model()->index(grid->Model()->RowOf(articuls.RecNo() - 1), 1));
        EXPECT_EQ(option.backgroundBrush.color(), StoredColour(seven->Background));
        EXPECT_EQ(option.palette.color(QPalette::Text), StoredColour(seven->Font));
        window->reject();
    });
    ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All);
}

TEST_F(CalcBaseTest, AnOrganisationShowsItsRequisitesAndADamagedLogoKeepsThePicture)
{
    // A real PNG is built in memory, since the logo item has to decode to a picture for the first
    // organisation.
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    TXMLItem &document = *dm->GlobalConfigDoc().Root();
    document.NamedItem(QStringLiteral("UserRekv"))->SetText(QStringLiteral("ООО Окна"));
    // The document keeps the logo as text, hence the hexadecimal form of the PNG bytes.
    document.NamedItem(QStringLiteral("LOGOPNG"))->SetText(StreamToHex(png));
    document.NamedItem(QStringLiteral("UserRekv2"))->SetText(QStringLiteral("ООО Двери"));
    // This text cannot be decoded as a picture, which gives the second organisation its damaged
    // logo.
    document.NamedItem(QStringLiteral("LOGOPNG2"))->SetText(QStringLiteral("not a picture"));
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *requisites = window->findChild<QPlainTextEdit *>(QStringLiteral("UserRekv"));
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Окна"));
        // The cache key identifies the pixmap's content. An equal key after the switch proves that
        // the same picture is still shown, which a check for a non-null pixmap would not.
        const qint64 shown = window->ImageLogo->pixmap().cacheKey();
        EXPECT_FALSE(window->ImageLogo->pixmap().isNull());
        window->findChild<QRadioButton *>(QStringLiteral("RadioGroupFirm2"))->click();
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Двери"));
        EXPECT_EQ(window->ImageLogo->pixmap().cacheKey(), shown);
        // The text is edited while the second organisation is selected and must be kept when the
        // selection moves away, before the first one's text fills the same control.
        requisites->setPlainText(QStringLiteral("ООО Двери и окна"));
        window->findChild<QRadioButton *>(QStringLiteral("RadioGroupFirm0"))->click();
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Окна"));
        window->reject();
    });
    ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All);
    // The edit has to land in the item of the organisation that was selected while typing, and the
    // first one's item must not take it over.
    EXPECT_EQ(document.NamedItem(QStringLiteral("UserRekv2"))->Text(), QStringLiteral("ООО Двери и окна"));
    EXPECT_EQ(document.NamedItem(QStringLiteral("UserRekv"))->Text(), QStringLiteral("ООО Окна"));
}

TEST_F(CalcBaseTest, AccessPasswordsShowPlainAndAreStoredScrambledOnceEdited)
{
    SettingsValues &values = dm->Config.Values();
    // Two passwords are prepared but only 10046 is edited, so 10041 shows what happens to an
    // untouched one.
    for (const auto &[id, password] : {std::pair{10046, "config"}, std::pair{10041, "reports"}}) {
        values.Value<QString>(SettingTable::Catalogue, id) = ScrambleStoredPassword(QString::fromLatin1(password));
        dm->Config.BindSetting(SettingsValues::IndexOf<QString>(SettingTable::Catalogue, id), true);
    }
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *configurator = window->findChild<QLineEdit *>(QStringLiteral("WPP6N"));
        EXPECT_EQ(configurator->text(), QStringLiteral("config"));
        // The control holds the plain password, and only its echo mode hides the characters on the
        // screen.
        EXPECT_EQ(configurator->echoMode(), QLineEdit::Password);
        // Filling the controls when the window opens must not count as a change by the user.
        EXPECT_FALSE(window->PasswordsChanged);
        configurator->clear();
        TypeText(configurator, QStringLiteral("новый"));
        EXPECT_TRUE(window->PasswordsChanged);
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    // The comparison works because scrambling the same password again gives the same stored text.
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10046), ScrambleStoredPassword(QStringLiteral("новый")));
    // The untouched password must come back exactly as stored. Were the shown text written back
    // plain, or the stored text scrambled a second time, this would differ.
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10041), ScrambleStoredPassword(QStringLiteral("reports")));
}

TEST_F(CalcBaseTest, DocumentItemsAndTwoNumberSettingsShowAndStoreThroughTheirControls)
{
    SettingsValues &values = dm->Config.Values();
    // One setting with two numbers is split over two controls: 300 appears in PP9 and 400 in PP10.
    values.Value<IntPair>(SettingTable::Catalogue, 42) = IntPair{300, 400};
    // Setting 13 being true is what the combo box shows as index 1.
    values.Value<bool>(SettingTable::Catalogue, 13) = true;
    values.Value<MountingRate>(SettingTable::Catalogue, 14) = MountingRate{true, 10, 4};
    TXMLItem &document = *dm->GlobalConfigDoc().Root();
    document.NamedItem(QStringLiteral("FIV"))->SetAsBoolean(true);
    document.NamedItem(QStringLiteral("IsPortal"))->SetAsBoolean(false);
    document.NamedItem(QStringLiteral("DrawConfig"))->NamedItem(QStringLiteral("PanesFontSize"))->SetAsInteger(9);
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        // Returns null for a name that no line edit carries, so the names must match the window's
        // exactly.
        const auto edit = [window](const char *Name) { return window->findChild<QLineEdit *>(QString::fromLatin1(Name)); };
        EXPECT_EQ(edit("PP9")->text(), QStringLiteral("300"));
        EXPECT_EQ(edit("PP10")->text(), QStringLiteral("400"));
        // The control is PanesFontFize while its document item is PanesFontSize. Both are looked
        // up by their exact names, so each spelling has to stay.
        EXPECT_EQ(edit("PanesFontFize")->text(), QStringLiteral("9"));
        EXPECT_TRUE(window->findChild<QRadioButton *>(QStringLiteral("FIV"))->isChecked());
        EXPECT_FALSE(window->findChild<QCheckBox *>(QStringLiteral("IsPortal"))->isChecked());
        EXPECT_EQ(window->findChild<QComboBox *>(QStringLiteral("GOP1"))->currentIndex(), 1);
        EXPECT_EQ(edit("MP3")->text(), QStringLiteral("4"));
        // One numbering mode at a time.
        window->findChild<QComboBox *>(QStringLiteral("GOP1"))->setCurrentIndex(3);
        // The comma is the decimal separator here, so "5,5" is stored as 5.5 while the other two
        // parts of the setting keep true and 10.
        edit("MP3")->setText(QStringLiteral("5,5"));
        // Both numbers of one setting change in one apply.
        edit("PP9")->setText(QStringLiteral("350"));
        edit("PP10")->setText(QStringLiteral("450"));
        edit("PanesFontFize")->setText(QStringLiteral("11"));
        // The leading space belongs to the value and must survive storing.
        edit("LP6")->setText(QStringLiteral(" в массе!"));
        edit("ADDrawingSize2")->setText(QStringLiteral("240"));
        // FIV is never unchecked directly: checking FIH releases it, and its item is expected to
        // become false.
        window->findChild<QRadioButton *>(QStringLiteral("FIH"))->setChecked(true);
        window->findChild<QCheckBox *>(QStringLiteral("IsPortal"))->setChecked(true);
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    EXPECT_EQ(values.Value<IntPair>(SettingTable::Catalogue, 42), (IntPair{350, 450}));
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 38), QStringLiteral(" в массе!"));
    // Moving from index 1 to index 3 clears setting 13 and sets 10015, so two modes are never on
    // together.
    EXPECT_FALSE(values.Value<bool>(SettingTable::Catalogue, 13));
    EXPECT_TRUE(values.Value<bool>(SettingTable::Catalogue, 10015));
    EXPECT_EQ(values.Value<MountingRate>(SettingTable::Catalogue, 14), (MountingRate{true, 10, 5.5}));
    EXPECT_FALSE(document.NamedItem(QStringLiteral("FIV"))->AsBoolean());
    EXPECT_TRUE(document.NamedItem(QStringLiteral("IsPortal"))->AsBoolean());
    EXPECT_EQ(document.NamedItem(QStringLiteral("DrawConfig"))->NamedItem(QStringLiteral("PanesFontSize"))->AsInteger(),
              11);
    // The value lies three levels down in the document, under AdDrawing, D2 and Size.
    EXPECT_EQ(document.NamedItem(QStringLiteral("AdDrawing"))
                  ->NamedItem(QStringLiteral("D2"))
                  ->NamedItem(QStringLiteral("Size"))
                  ->AsInteger(),
              240);
}

TEST_F(CalcBaseTest, ALogoIsReplacedByAPictureFileAndAFileThatIsNoPictureKeepsIt)
{
    QTemporaryDir files;
    // The name ends like a picture's while the content is plain text, so the refusal has to come
    // from decoding and not from the extension.
    const QString bad = files.filePath(QStringLiteral("logo.png"));
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    const QString good = files.filePath(QStringLiteral("blue.png"));
    QImage blue(12, 6, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(good));
    TXMLItem &document = *dm->GlobalConfigDoc().Root();
    // Without a stored logo the window starts with no pixmap, so a null pixmap after the refused
    // file means that nothing was taken from it.
    document.NamedItem(QStringLiteral("LOGOPNG"))->SetText(QString());
    WhenModal([&](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        QString chosen = bad;
        // The hook stands in for the file dialog. It captures chosen by reference, so assigning
        // another path below changes what the next click returns.
        TempConfigF->ChoosePicture = [&chosen] { return chosen; };
        // The window's event filter shows the reason to the user.
        EXPECT_THROW(window->ImageLogoMouseDown(window->ImageLogo, Qt::LeftButton), EConvertError);
        // The refusal must come before anything is written to the document.
        EXPECT_TRUE(document.NamedItem(QStringLiteral("LOGOPNG"))->Text().isEmpty());
        EXPECT_TRUE(window->ImageLogo->pixmap().isNull());
        chosen = good;
        window->ImageLogoMouseDown(window->ImageLogo, Qt::LeftButton);
        EXPECT_FALSE(window->ImageLogo->pixmap().isNull());
        window->reject();
    });
    ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All);
    // The item holds hexadecimal text again, so it is turned back into bytes before the picture is
    // read from them.
    QByteArray stored = HexToStream(document.NamedItem(QStringLiteral("LOGOPNG"))->Text());
    QImage logo;
    PictureFromBitmapStream(stored, logo);
    // The size of 12 by 6 shows that the logo is stored unscaled.
    EXPECT_EQ(logo.size(), blue.size());
    // Pure blue has a blue part of 255 and a red part of 0. The limits of 200 and 50 leave room
    // for small shifts in conversion but still catch swapped colour channels.
    EXPECT_GT(logo.pixelColor(3, 3).blue(), 200);
    EXPECT_LT(logo.pixelColor(3, 3).red(), 50);
}

// Controls whose setting is a document item or the dealer set of passwords:
// the clients' password is kept as typed in the offer document, the dealer
// and second configurator passwords scrambled in their own rows, and the
// access check keeps asking for the production ones.
TEST_F(CalcBaseTest, DocumentPasswordsAndTheDealerSetShowAndStoreThroughTheirControls)
{
    SettingsValues &values = dm->Config.Values();
    // The dealer row 10021 and the production row 10046 are both prepared, and neither is edited
    // below, so both must end as they began.
    for (const auto &[id, password] : {std::pair{10021, "dealer"}, std::pair{10046, "config"}}) {
        values.Value<QString>(SettingTable::Catalogue, id) = ScrambleStoredPassword(QString::fromLatin1(password));
        dm->Config.BindSetting(SettingsValues::IndexOf<QString>(SettingTable::Catalogue, id), true);
    }
    dm->OfferConfigDoc().Root()->NamedItem(QStringLiteral("ClientsEditPSW"))->SetText(QStringLiteral("clients"));
    dm->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("HideInnersPrice"))->SetAsBoolean(true);
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        const auto edit = [window](const char *Name) { return window->findChild<QLineEdit *>(QString::fromLatin1(Name)); };
        EXPECT_EQ(edit("WPPD1N")->text(), QStringLiteral("dealer"));
        EXPECT_EQ(edit("ClientsEditPSWN")->text(), QStringLiteral("clients"));
        EXPECT_EQ(edit("ClientsEditPSWN")->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(window->findChild<QCheckBox *>(QStringLiteral("GP7"))->isChecked());
        // Setting 102600 is not assigned beforehand; the unchecked box shows its starting value.
        EXPECT_FALSE(window->findChild<QCheckBox *>(QStringLiteral("GP102600"))->isChecked());
        // Each control gets its own name in lower case, so WPPD4N receives "wppd4n". As the three
        // texts differ, a password stored under the wrong setting is noticed.
        for (const char *name : {"WPPD4N", "WPP6N1", "ClientsEditPSWN"}) {
            edit(name)->clear();
            TypeText(edit(name), QString::fromLatin1(name).toLower());
        }
        window->findChild<QCheckBox *>(QStringLiteral("GP7"))->setChecked(false);
        window->findChild<QCheckBox *>(QStringLiteral("GP102600"))->setChecked(true);
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    // The document item keeps the text as typed, unlike the two rows checked next, which hold it
    // scrambled.
    EXPECT_EQ(dm->OfferConfigDoc().Root()->NamedItem(QStringLiteral("ClientsEditPSW"))->Text(),
              QStringLiteral("clientseditpswn"));
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10024), ScrambleStoredPassword(QStringLiteral("wppd4n")));
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10026), ScrambleStoredPassword(QStringLiteral("wpp6n1")));
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10021), ScrambleStoredPassword(QStringLiteral("dealer")));
    // WPP6N1 writes to 10026, so the production password in 10046 must not follow the edit.
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10046), ScrambleStoredPassword(QStringLiteral("config")));
    EXPECT_FALSE(dm->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("HideInnersPrice"))->AsBoolean());
    EXPECT_TRUE(values.Value<bool>(SettingTable::Catalogue, 102600));
}
