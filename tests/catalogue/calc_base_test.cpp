#include "../data/dm/dm_test_support.h"

#include "catalogue/ui/config_f.h"
#include "catalogue/session_colours.h"
#include "catalogue/stored_colours.h"
#include "catalogue/ui/config_opening.h"
#include "catalogue/ui/profile_row_delegate.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/ui/data_set_model.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include "common/widget_support.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QCheckBox>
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
        Exec(Catalogue, QStringLiteral("insert into lamtypes (id, name, code) values (31, 'Дуб', 12)"));
        Start();
        DM = dm.get();
        TDM::Hooks().ShowProgress = [this](const QString &) { ++refreshes; };
    }
    void TearDown() override
    {
        DM = nullptr;
        DMTest::TearDown();
    }

    QString SessionName() const
    {
        dm->LamTypes->SetFiltered(false);
        return dm->LamTypes->Lookup(QStringLiteral("ID"), 31, QStringLiteral("NAME")).toString();
    }

    int refreshes = 0;
};

TEST_F(CalcBaseTest, ALaminationTypeRenamedInTheEditorReachesTheSessionAfterClose)
{
    const QString marker = dm->LoadedUpdateMarker;
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        ASSERT_NE(window, nullptr);
        DataSet &types = *window->Source(QStringLiteral("ds_lamtypes"))->GetDataSet();
        ASSERT_TRUE(types.Locate(QStringLiteral("ID"), 31));
        types.Edit();
        types.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Дуб мореный"));
        types.Post();
        types.ApplyUpdates(0);
        window->reject();
    });
    EXPECT_GT(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб мореный"));
    EXPECT_EQ(dm->LoadedUpdateMarker, marker);
    EXPECT_EQ(DMC, nullptr);
}

TEST_F(CalcBaseTest, ClosingWithoutAChangeReloadsNothing)
{
    WhenModal([](QWidget *modal) { qobject_cast<TConfigF *>(modal)->reject(); });
    EXPECT_EQ(ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All), 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(SessionName(), QStringLiteral("Дуб"));
    EXPECT_TRUE(messages.contains(QStringLiteral("Выйти из конфигуратора?")));
}

TEST_F(CalcBaseTest, SettingsControlsShowAndEditTheirSettings)
{
    SettingsValues &values = dm->Config.Values();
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
        debug->setChecked(true);
        length->setText(QStringLiteral("4x00"));
        window->BtnApply->click();
        EXPECT_TRUE(messages.value(0).contains(QStringLiteral("4x00"))) << messages.join(u'|').toStdString();
        EXPECT_FALSE(values.Value<bool>(SettingTable::Catalogue, 10));
        EXPECT_TRUE(window->BtnApply->isEnabled());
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
    const auto seven = std::find_if(colours.begin(), colours.end(), [](const SessionColour &c) { return c.ID == 7; });
    ASSERT_NE(seven, colours.end());
    WhenModal([this, &colours, seven](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        DataSet &articuls = *window->Source(QStringLiteral("ds_articuls"))->GetDataSet();
        articuls.SetFiltered(false);
        ASSERT_TRUE(articuls.Locate(QStringLiteral("ID"), 60));
        const QList<QAction *> items = window->ColorsMenu->actions();
        ASSERT_EQ(items.size(), colours.size());
        items.at(int(seven - colours.begin()))->trigger();
        EXPECT_EQ(Committed(Catalogue, QStringLiteral("select fill_colors_id from articuls where id = 60")).toInt(), 7);
        auto *grid = window->findChild<TvDBGrid *>(QStringLiteral("VDBGridArticuls"));
        OpenRowDelegate delegate(*grid, nullptr);
        QStyleOptionViewItem option;
        delegate.initStyleOption(&option, grid->Model()->index(grid->Model()->RowOf(articuls.RecNo() - 1), 1));
        EXPECT_EQ(option.backgroundBrush.color(), StoredColour(seven->Background));
        EXPECT_EQ(option.palette.color(QPalette::Text), StoredColour(seven->Font));
        window->reject();
    });
    ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All);
}

TEST_F(CalcBaseTest, AnOrganisationShowsItsRequisitesAndADamagedLogoKeepsThePicture)
{
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    TXMLItem &document = *dm->GlobalConfigDoc().Root();
    document.NamedItem(QStringLiteral("UserRekv"))->SetText(QStringLiteral("ООО Окна"));
    document.NamedItem(QStringLiteral("LOGOPNG"))->SetText(StreamToHex(png));
    document.NamedItem(QStringLiteral("UserRekv2"))->SetText(QStringLiteral("ООО Двери"));
    document.NamedItem(QStringLiteral("LOGOPNG2"))->SetText(QStringLiteral("not a picture"));
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *requisites = window->findChild<QPlainTextEdit *>(QStringLiteral("UserRekv"));
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Окна"));
        const qint64 shown = window->ImageLogo->pixmap().cacheKey();
        EXPECT_FALSE(window->ImageLogo->pixmap().isNull());
        window->findChild<QRadioButton *>(QStringLiteral("RadioGroupFirm2"))->click();
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Двери"));
        EXPECT_EQ(window->ImageLogo->pixmap().cacheKey(), shown);
        requisites->setPlainText(QStringLiteral("ООО Двери и окна"));
        window->findChild<QRadioButton *>(QStringLiteral("RadioGroupFirm0"))->click();
        EXPECT_EQ(requisites->toPlainText(), QStringLiteral("ООО Окна"));
        window->reject();
    });
    ShowConfigWindow(*module, dm->Config.Values(), ConfigPages::All);
    EXPECT_EQ(document.NamedItem(QStringLiteral("UserRekv2"))->Text(), QStringLiteral("ООО Двери и окна"));
    EXPECT_EQ(document.NamedItem(QStringLiteral("UserRekv"))->Text(), QStringLiteral("ООО Окна"));
}

TEST_F(CalcBaseTest, AccessPasswordsShowPlainAndAreStoredScrambledOnceEdited)
{
    SettingsValues &values = dm->Config.Values();
    for (const auto &[id, password] : {std::pair{10046, "config"}, std::pair{10041, "reports"}}) {
        values.Value<QString>(SettingTable::Catalogue, id) = ScrambleStoredPassword(QString::fromLatin1(password));
        dm->Config.BindSetting(SettingsValues::IndexOf<QString>(SettingTable::Catalogue, id), true);
    }
    WhenModal([](QWidget *modal) {
        auto *window = qobject_cast<TConfigF *>(modal);
        auto *configurator = window->findChild<QLineEdit *>(QStringLiteral("WPP6N"));
        EXPECT_EQ(configurator->text(), QStringLiteral("config"));
        EXPECT_EQ(configurator->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(window->PasswordsChanged);
        configurator->clear();
        TypeText(configurator, QStringLiteral("новый"));
        EXPECT_TRUE(window->PasswordsChanged);
        window->reject();
    });
    ShowConfigWindow(*module, values, ConfigPages::All);
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10046), ScrambleStoredPassword(QStringLiteral("новый")));
    EXPECT_EQ(values.Value<QString>(SettingTable::Catalogue, 10041), ScrambleStoredPassword(QStringLiteral("reports")));
}
