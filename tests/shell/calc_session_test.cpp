#include "shell/calc_session.h"

#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/program_info.h"
#include "shell/panel_session.h"
#include "offers/ui/view_offers_f.h"

#include "shell_test_support.h"
#include "common/event_wait.h"

#include "calc_fixture.h"

#include "calc/state/calc_state.h"
#include "calc/matlist/group_margins.h"
#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/model_file/model_writer.h"
#include "calc/pipeline/calc_product.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/session_cache.h"
#include "data/maintenance/clear_thread.h"
#include "data/settings/settings_values.h"
#include "data/settings/user_config_u.h"
#include "designer/ui/vbm1.h"
#include "editor/core/new_model.h"
#include "editor/zk_image_control_f.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/format_settings.h"
#include "foundation/ui/progress_f.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model_edits.h"
#include "../model/line_model/line_model_samples.h"
#include "offers/new_positions.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/settings_f.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QEvent>
#include <QProgressBar>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Counts the events delivered to it.
class EventCounter : public QObject {
public:
    int Count = 0;

protected:
    bool event(QEvent *) override
    {
        ++Count;
        return true;
    }
};

// What the bound environment and the loader hooks show of the session now.
void ExpectBoundToTheSession()
{
    CalcEnvironment &environment = Calc().Environment();
    QStringList unbound;
    for (const QString &name : CalcEnvironment::DataSetNames()) {
        if (!environment.HasDataSet(name)) {
            unbound << name;
            continue;
        }
        DataSet &set = environment.NamedDataSet(name);
        EXPECT_EQ(set.Name().toUpper(), name.toUpper());
        if (name == QLatin1String("LogoCD"))
            EXPECT_EQ(&set, mainF->LogoCD.get());
        else
            EXPECT_EQ(set.parent(), DM) << name.toStdString();
        EXPECT_TRUE(set.Active()) << name.toStdString();
    }
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join(QLatin1Char(' ')).toStdString();

    const std::pair<const char *, TECXMLParser *> documents[] = {
        {"GlobalConfigDoc", &DM->GlobalConfigDoc()},  {"UserConfigDoc", &DM->UserConfigDoc()},
        {"OfferConfigDoc", &DM->OfferConfigDoc()},    {"UserRightsDoc", &DM->Rights.UserRightsDoc()},
        {"TableCacheDoc", &SessionCacheDoc()},
    };
    for (const auto &[name, document] : documents)
        EXPECT_EQ(&environment.NamedDocument(QLatin1String(name)), document) << name;

    const ModelLoadState &load = ModelLoad();
    EXPECT_EQ(load.KomplCatalogue, DM->kompl);
    EXPECT_EQ(load.Hooks.ObnGUI(), mainF->ObnGUI);
    EXPECT_EQ(load.Hooks.StartDecimalSeparator, DecimalSeparator());
    EXPECT_TRUE(Calc().Hooks.RecalRSPK);
    EXPECT_TRUE(Calc().Hooks.RefreshCalcBase);
    EXPECT_EQ(TDM::Hooks().CalcXML(), Calc().CalcXML.Root());
    TXMLItem *byName = DMr->CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
    const int objects = byName->SubItemCount();
    for (const int index : {-1, 0, objects - 1, objects})
        EXPECT_EQ(TDM::Hooks().CalcObjectCacheItem(index),
                  index >= 0 && index < objects ? byName->SubItems(index) : nullptr)
            << index;
}

// Reads a setting through the calculation's interface as its kind is read
// there; the kinds the calculation never reads give nothing.
std::optional<SettingValue> ReadAsCalculation(const CalcSettings &Settings, const SettingDef &Def)
{
    switch (Def.Kind) {
    case SettingKind::Flag: return Settings.Flag(Def.ID);
    case SettingKind::Integer: return Settings.Integer(Def.ID);
    case SettingKind::Float: return Settings.Float(Def.ID);
    case SettingKind::Text:
    case SettingKind::LongText: return Settings.Text(Def.ID);
    case SettingKind::TwoIntegers: {
        const auto [i1, i2] = Settings.Integers(Def.ID);
        return IntPair{i1, i2};
    }
    case SettingKind::Mounting: {
        const CalcSettings::SwitchedRates rates = Settings.Rates(Def.ID);
        return MountingRate{rates.On, rates.F1, rates.F2};
    }
    case SettingKind::ReportPosition: {
        const CalcSettings::ReportPositionLists lists = Settings.ReportPosition(Def.ID - 500);
        return ReportPosition{{}, lists.Ident, lists.Cost1, lists.Cost2, 0};
    }
    case SettingKind::TwoTexts:
    case SettingKind::SpecialPosition: return std::nullopt;
    }
    return std::nullopt;
}

// A value of the setting's kind that no default has, told apart by Seed.
SettingValue DistinctValue(const SettingDef &Def, int Seed)
{
    const QString text = QStringLiteral("T") + QString::number(Seed);
    switch (Def.Kind) {
    case SettingKind::Flag: return !std::get<bool>(Def.Default);
    case SettingKind::Integer: return 100000 + Seed;
    case SettingKind::Float: return 0.5 + Seed;
    case SettingKind::TwoIntegers: return IntPair{Seed, -Seed};
    case SettingKind::Mounting: return MountingRate{true, 0.5 + Seed, 1.5 + Seed};
    case SettingKind::ReportPosition: return ReportPosition{{}, text, text + QLatin1Char('a'), text + QLatin1Char('b'), 0};
    default: return text;
    }
}

// The one setting of that ID and kind the calculation means: the one of the
// table whose registration names it, the catalogue's where the personal
// table repeats it.
int RegisteredSetting(const SettingDef &Def)
{
    const std::vector<SettingDef> &table = SettingsTable();
    int found = -1;
    for (int i = 0; i < int(table.size()); ++i) {
        const SettingDef &other = table[std::size_t(i)];
        if (other.ID == Def.ID && other.Kind == Def.Kind && (found < 0 || other.Table == SettingTable::Catalogue))
            found = i;
    }
    return found;
}

// Sets the personal row of the stock search's switch and lets the data
// module read the rows it registers after the documents again.
void SwitchStockSearchOnInThePersonalRow()
{
    WriteConfigRow(*DM->UserConfigU, 66, [](DataSet &Row) { Row.FieldByName(QStringLiteral("i1"))->SetAsInteger(1); });
    DM->Config.RegisterSettings(SettingRegistration::AfterDocuments);
}

} // namespace

// On a real session every data set and document of the calculation is the
// session's, the settings are the catalogue's values in force, and nothing
// is left bound once the session has ended.
TEST(CalcSession, BindsTheCalculationToTheSessionForItsLifetime)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        ExpectBoundToTheSession();

        SettingsValues &values = DM->Values();
        values.Value<int>(SettingTable::Catalogue, 5) = 4200;
        values.Value<double>(SettingTable::Catalogue, 304) = 1.7;
        values.Value<bool>(SettingTable::Catalogue, 10072) = true;
        const CalcSettings &settings = Calc().Environment().Settings();
        EXPECT_EQ(settings.Integer(5), 4200);
        EXPECT_DOUBLE_EQ(settings.ModelCoefficient(4), 1.7);
        EXPECT_EQ(settings.Integers(43), std::make_pair(10000, 10000));
        EXPECT_EQ(settings.Text(1001), QStringLiteral("Изделие"));
        EXPECT_THROW(settings.Flag(5), ERangeError); // an integer setting
        EXPECT_TRUE(ModelLoad().Hooks.OrderParamSet(10072));

        // The calculation module prices with the catalogue's rates, price-group
        // coefficients (B is row 1607) and model margins; the loader's
        // currencies follow the window parameters: base, offers, additional.
        values.Value<double>(SettingTable::Catalogue, 1602) = 41.5;
        values.Value<double>(SettingTable::Catalogue, 1607) = 55;
        mainF->Params.CurName = QStringLiteral("€");
        mainF->Params.CurValue = QStringLiteral("-40");
        mainF->Params.CurNameA = QStringLiteral("$");
        mainF->Params.CurValueA = QStringLiteral("1,2");
        RefreshCalcCurrencies();
        const PriceSettings &pricing = DMr->Pricing;
        EXPECT_DOUBLE_EQ(pricing.CurrencyRates[1], 41.5);
        EXPECT_DOUBLE_EQ(pricing.PriceGroupCoefs[1], 55);
        EXPECT_DOUBLE_EQ(pricing.ModelMargins[4], 1.7);
        const ModelLoaderHooks &hooks = ModelLoad().Hooks;
        EXPECT_EQ(hooks.CurrencySigns, (std::array<QString, 3>{QString(), QStringLiteral("€"), QStringLiteral("$")}));
        EXPECT_EQ(hooks.CurrencyRates,
                  (std::array<QString, 3>{QStringLiteral("1"), QStringLiteral("-40"), QStringLiteral("1,2")}));

        // A recreated calculation module finds everything bound again.
        TDM::Hooks().RecreateCalcModule();
        ExpectBoundToTheSession();

        Calc().Hooks.ShowProgress(QStringLiteral("{Расчет}"));
        EXPECT_TRUE(SessionCalcProgress().Window()->isVisible());
    });
    EXPECT_FALSE(Session().Created(SessionSlot::DM));

    EXPECT_THROW(Calc().Environment(), EDatabaseError);
    CalcEnvironment &environment = SessionCalcEnvironment();
    for (const QString &name : CalcEnvironment::DataSetNames())
        EXPECT_FALSE(environment.HasDataSet(name)) << name.toStdString();
    EXPECT_THROW(environment.TableCacheDoc(), EDatabaseError);
    EXPECT_THROW(environment.Settings(), EDatabaseError);
    EXPECT_FALSE(Calc().Hooks.ShowProgress);
    EXPECT_FALSE(Calc().Hooks.RefreshCalcBase);
    EXPECT_FALSE(TDM::Hooks().CalcXML);
    EXPECT_FALSE(TDM::Hooks().CalcObjectCacheItem);
    EXPECT_EQ(SessionCalcProgress().Window(), nullptr);
    const ModelLoadState &load = ModelLoad();
    EXPECT_EQ(load.KomplCatalogue, nullptr);
    EXPECT_FALSE(load.Hooks.ObnGUI);
    EXPECT_TRUE(load.Hooks.StartDecimalSeparator.isNull());
    EXPECT_FALSE(load.Hooks.OrderParamSet(10072));
    WaitForClearThread();
    FreeBRSRV();
}

// The calculation reads every registered setting of a real session from the
// table its registration names: none raises, each gives the value of its own
// table, and the stock search's switch set in the personal row is on.
TEST(CalcSession, TheCalculationReadsEachSettingFromItsOwnTable)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        const CalcSettings &settings = Calc().Environment().Settings();
        EXPECT_FALSE(settings.Flag(66));
        SwitchStockSearchOnInThePersonalRow();
        EXPECT_TRUE(settings.Flag(66));

        SettingsValues &values = DM->Values();
        const std::vector<SettingDef> &table = SettingsTable();
        for (int i = 0; i < int(table.size()); ++i)
            values.At(i) = DistinctValue(table[std::size_t(i)], i);
        for (const SettingDef &def : table) {
            SCOPED_TRACE("setting " + std::to_string(def.ID) + " of table " + std::to_string(int(def.Table)));
            std::optional<SettingValue> read;
            ASSERT_NO_THROW(read = ReadAsCalculation(settings, def));
            if (read) {
                EXPECT_TRUE(*read == values.At(RegisteredSetting(def)));
            }
        }
    });
    WaitForClearThread();
    FreeBRSRV();
}

// A window calculates through the settings the session gives the
// calculation, on the values its data module loaded, the stock search
// switched on in the personal row; the stand-in settings of the calculation
// tests cannot show a setting read from the wrong table.
TEST(CalcSession, AWindowCalculatesThroughTheSessionsSettings)
{
    std::optional<SettingsValues> loaded;
    {
        FirstStartLogin login;
        ASSERT_TRUE(login.Prepared);
        RunInSession(login, [&loaded] {
            SwitchStockSearchOnInThePersonalRow();
            loaded = DM->Values();
        });
        WaitForClearThread();
        FreeBRSRV();
    }
    ASSERT_TRUE(loaded);
    CalcFixture fixture;
    const SessionCalcSettings settings(*loaded);
    fixture.Environment().BindSettings(&settings);
    FixtureCalculation run{fixture};
    run.Calculate(fixture.RaiseModel(QStringLiteral("base_window")));
    EXPECT_TRUE(run.Shown.isEmpty()) << run.Shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Calc().CalcValid);
    EXPECT_GE(Calc().CalcSpisok.Last, 0);
}

// The margin and purchase discount the user gives a price group in the user
// settings price that group's rows from then on, compounded as the margins
// are at the start of every calculation; after the session they are gone.
TEST(CalcSession, TheUsersGroupMarginAndPurchaseDiscountPriceTheCalculation)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        WhenModalShows<Tsettingsf>([](Tsettingsf *settings) {
            settings->R[2]->setText(QStringLiteral("30"));
            settings->I[2]->setText(QStringLiteral("25"));
            settings->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        mainF->Action(QStringLiteral("SettingsA"))->trigger();
        EXPECT_DOUBLE_EQ(Calc().BaseGroupMargins[3], 25);
        EXPECT_DOUBLE_EQ(Calc().GroupPurchaseDiscounts[3], 30);

        // Category 1 is priced by group 3: a row of 15 sells at 15 x 1.25 and
        // is bought at 15 x (1 - 0.3).
        LoadPriceGroupMargins();
        EXPECT_DOUBLE_EQ(Calc().GroupMargins[3], 25);
        double price = 15;
        double inPrice = 0;
        DMr->TransPrices(price, inPrice, 1);
        EXPECT_DOUBLE_EQ(price, 18.75);
        EXPECT_DOUBLE_EQ(inPrice, 10.5);
        // The user's price increment for the group compounds with the margin.
        DM->Rights.UserRightsDoc().Root()->NamedItem(QStringLiteral("Inc"))->NamedItem(QStringLiteral("I3"))->SetAsFloat(10);
        LoadPriceGroupMargins();
        EXPECT_DOUBLE_EQ(Calc().GroupMargins[3], 1.25 * 1.1 * 100 - 100);
        // Parameters read again from the registry reach the calculation too.
        mainF->Params.GI[2] = 40;
        mainF->SaveParams();
        mainF->Params.GI[2] = 0;
        mainF->Action(QStringLiteral("LoadParams"))->trigger();
        EXPECT_DOUBLE_EQ(Calc().BaseGroupMargins[3], 40);
    });
    EXPECT_EQ(Calc().BaseGroupMargins[3], 0);
    EXPECT_EQ(Calc().GroupPurchaseDiscounts[3], 0);
    WaitForClearThread();
    FreeBRSRV();
}

// The user's right to see prices hides prices from the user and never
// changes what the calculation stores: a model loaded after the right was
// given, taken back or made unreadable, and the calculation base reloaded,
// keeps the discounts it was stored with.
TEST(CalcSession, TheUsersRightToSeePricesLeavesTheCalculationsDiscounts)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        TECXMLParser model;
        TXMLItem *prices = model.Root()->NamedItem(QStringLiteral("PRICEPARAM"));
        prices->NamedItem(QStringLiteral("R0"))->SetText(QStringLiteral("5"));
        prices->NamedItem(QStringLiteral("R1"))->SetText(QStringLiteral("7"));
        const auto loadedDiscounts = [&model] {
            CalcPanelState &panel = Calc().Panel().State();
            panel.RR.fill(QStringLiteral("2"));
            LoadPriceParamsSection(Calc().Panel(), model.Root(), true);
            return std::make_pair(panel.RR[0], panel.RR[1]);
        };
        const auto stored = std::make_pair(QStringLiteral("5"), QStringLiteral("7"));
        EXPECT_EQ(loadedDiscounts(), stored);

        const std::pair<const char *, bool> cases[] = {
            {"<Rules><BlockPrices>1</BlockPrices></Rules>", true}, {"<Rules/>", false}, {"damaged", true}};
        for (const auto &[rights, hidden] : cases) {
            DataSet &users = *DM->users;
            ASSERT_TRUE(users.Locate(QStringLiteral("ID"), BRSRV->_UserId));
            users.Edit();
            users.FieldByName(QStringLiteral("ADATA"))->SetAsString(QString::fromLatin1(rights));
            users.Post();
            DM->RefreshCalcBase();
            EXPECT_EQ(DM->PricesHidden(), hidden) << rights;
            EXPECT_EQ(loadedDiscounts(), stored) << rights;
        }
    });
    WaitForClearThread();
    FreeBRSRV();
}

// The coefficient of each construction type of the catalogue prices the
// calculation's rows of that type: the calculation takes them at the login
// and again whenever the calculation base reloads the catalogue.
TEST(CalcSession, TheConstructionTypesCoefficientsPriceTheCalculation)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [&login] {
        const PriceSettings &pricing = DMr->Pricing;
        const auto expectTheCatalogues = [&pricing] {
            for (int type = 0; type <= PriceSettings::MaxConstrType; ++type)
                EXPECT_DOUBLE_EQ(pricing.ConstrTypePriceCoefs[size_t(type)], DM->ConstrTypeK(type)) << type;
        };
        expectTheCatalogues();
        ASSERT_GE(DM->ConstrKindNames.size(), 2);
        FbConnection catalogue;
        catalogue.SetDatabaseName(login.Folder() + QStringLiteral("BRGLOBAL.FDB"));
        catalogue.SetUserName(QStringLiteral("SYSDBA"));
        FbExecute(catalogue.DefaultTransaction(), QStringLiteral("update constrtypes set K = 1.25 where Name = ?"),
                  {DM->ConstrKindNames.at(1)});
        catalogue.DefaultTransaction().Commit();
        DM->RefreshCalcBase();
        EXPECT_DOUBLE_EQ(pricing.ConstrTypePriceCoefs[1], 1.25);
        expectTheCatalogues();
    });
    WaitForClearThread();
    FreeBRSRV();
}

// The calculation runs without an event loop: its progress window shows,
// moves and hides by repainting, and an event posted meanwhile waits.
TEST(CalcSession, TheProgressWindowRepaintsWithoutProcessingEvents)
{
    EventCounter receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    CalcProgressWindow progress;

    progress.Show(QStringLiteral("{Расчет}"));
    ASSERT_NE(progress.Window(), nullptr);
    EXPECT_TRUE(progress.Window()->isVisible());
    EXPECT_EQ(progress.Window()->windowTitle(), QStringLiteral("Расчет"));
    EXPECT_EQ(progress.Window()->Pr1->value(), 0);
    progress.SetPosition(40);
    EXPECT_EQ(progress.Window()->Pr1->value(), 40);
    progress.Hide();
    EXPECT_FALSE(progress.Window()->isVisible());
    // A position after the window was hidden is dropped; showing starts at 0.
    progress.SetPosition(70);
    progress.Show(QStringLiteral("{Расчет}"));
    EXPECT_EQ(progress.Window()->Pr1->value(), 0);
    progress.Hide();

    EXPECT_EQ(receiver.Count, 0);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(receiver.Count, 1);
}

// A progress window gives the keyboard back to the window the user works in
// when it hides, whichever activations were delivered meanwhile, so that
// window's shortcuts work at once.
TEST(CalcSession, TheProgressWindowGivesTheKeyboardBackWhenItHides)
{
    struct Case {
        const char *Name;
        bool PanelActivated;
        bool ProgressActivated;
    };
    for (const Case &c : {Case{"both delivered", true, true}, Case{"progress pending", true, false},
                          Case{"both pending", false, false}}) {
        SCOPED_TRACE(c.Name);
        QDialog panel;
        panel.setWindowModality(Qt::ApplicationModal);
        panel.show();
        if (c.PanelActivated) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        }
        CalcProgressWindow progress;
        progress.Show(QStringLiteral("{Расчет}"));
        if (c.ProgressActivated) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress.Window()));
        }
        progress.Hide();
        ServeEventsUntil([&panel] { return QApplication::activeWindow() == &panel; });
        EXPECT_EQ(QApplication::activeWindow(), &panel);
    }
}

// The session's calculation panel is the calculation's, answers the main data
// module's questions from its selectors, comes back when the data module
// recreates it, and is gone with every hook once the session has ended.
TEST(CalcSession, ThePanelComesAndGoesWithTheSession)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        ASSERT_NE(Ctrl, nullptr);
        ASSERT_NE(CalcPanelForm(), nullptr);
        EXPECT_EQ(&Calc().Panel(), static_cast<CalcPanel *>(Ctrl));
        EXPECT_TRUE(CalcPanelForm()->ServiceMenu()->actions().contains(mainF->Action(QStringLiteral("ChCurrA"))));

        DMHooks &hooks = TDM::Hooks();
        Ctrl->ComboBoxCTypes.SetItems({QStringLiteral("A"), QStringLiteral("B")});
        Ctrl->ComboBoxCTypes.SetItemIndex(1);
        Ctrl->ComboBoxPaneTypes.SetItems({QStringLiteral("4-16-4")});
        Ctrl->ComboBoxPaneTypes.SetItemIndex(0);
        Ctrl->CheckBoxDistConstrTypes.SetCheckedSilently(true);
        EXPECT_EQ(hooks.ConstrTypesIndex(), 1);
        EXPECT_EQ(hooks.GlassUnitIndex(), 0);
        EXPECT_EQ(hooks.GlassUnitText(), QStringLiteral("4-16-4"));
        EXPECT_EQ(hooks.LaminationIndex(), -1);
        EXPECT_EQ(hooks.GasketIndex(), -1);
        EXPECT_TRUE(hooks.SeveralConstrTypes());
        hooks.ShowArticleCaption(QStringLiteral("Рама"));
        EXPECT_EQ(Ctrl->PanelArticulsDSC.Caption(), QStringLiteral("Рама"));
        Calc().CalcValid = true;
        hooks.ClearCalculatedState();
        EXPECT_FALSE(Calc().CalcValid);

        hooks.RecreateCalcPanel();
        ASSERT_NE(Ctrl, nullptr);
        EXPECT_EQ(&Calc().Panel(), static_cast<CalcPanel *>(Ctrl));
        EXPECT_EQ(&CalcPanelForm()->Panel(), Ctrl);
        EXPECT_EQ(hooks.ConstrTypesIndex(), -1);
    });
    EXPECT_EQ(Ctrl, nullptr);
    EXPECT_EQ(CalcPanelForm(), nullptr);
    EXPECT_FALSE(TDM::Hooks().RecreateCalcPanel);
    EXPECT_FALSE(TDM::Hooks().ConstrTypesIndex);
    EXPECT_FALSE(TDM::Hooks().ClearCalculatedState);
    EXPECT_THROW(Calc().Panel(), Exception);
    WaitForClearThread();
    FreeBRSRV();
}

// A corner of the classic designer resized in the session leaves the
// calculation out of date and lays the special profiles along the new edges
// without asking; after the session a resize reaches nothing.
TEST(CalcSession, AResizedCornerLaysTheProfilesAnewWithoutAsking)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        CalcState &calc = Calc();
        TLineModel &model = calc.LineModel;
        model.Clear();
        SetTwoContours(model, 100);
        ModelFile().SProfile.clear();
        calc.CalcValid = true;
        calc.PriceValid = true;
        ResizeUgolX(model, -2, 0, 500, 600, WithPanel());
        EXPECT_FALSE(calc.CalcValid);
        EXPECT_FALSE(calc.PriceValid);
        const std::vector<SegmentProfileRecord> &laid = ModelFile().SProfile;
        ASSERT_FALSE(laid.empty());
        EXPECT_GT(laid.front().Slots[0].L, 0);
    });
    EXPECT_FALSE(Calc().LineModel.OnCornerResized());
    WaitForClearThread();
    FreeBRSRV();
}

// The editor's new constructions start the main form's new calculation, and
// its model library works on the session's personal table; without a session
// neither reaches anything.
TEST(CalcSession, TheEditorReachesTheSessionsCalculationAndModelLibrary)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        const ZkImageControlSession &editor = ZkImageControlSessionHooks();
        ASSERT_TRUE(editor.Models);
        EXPECT_EQ(editor.Models(), DM->Models);
        const int id = editor.ReserveModelId();
        EXPECT_GT(id, 0);
        EXPECT_EQ(editor.ReserveModelId(), id + 1);
        EXPECT_TRUE(InitNewCalcHook());
    });
    EXPECT_EQ(ZkImageControlSessionHooks().Models(), nullptr);
    EXPECT_EQ(ZkImageControlSessionHooks().ReserveModelId(), 0);
    InitNewCalcHook()(true);
    WaitForClearThread();
    FreeBRSRV();
}

// "{Добавить позиции}" in the orders window opens the designer on a new
// construction; leaving it from the model tab adds nothing.
TEST(CalcSession, AddingPositionsOpensTheDesignerOnANewConstruction)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        ASSERT_TRUE(OffersHooks().LoadModelFromXML);
        bool designerShown = false;
        WhenModalShows<TForm1>([&designerShown](TForm1 *designer) {
            designerShown = true;
            designer->BitBtn2->click();
        });
        OffersHooks().LoadModelFromXML();
        EXPECT_TRUE(designerShown);
        EXPECT_FALSE(Recalc().AddedToOrder);
    });
    WaitForClearThread();
    FreeBRSRV();
}

// A model document written in a session carries the program's version, the
// update number the main form shows and the marker of the calculation base
// in memory (a reloaded base brings its own), and the nine rates of the
// catalogue: the starter's 1, 90 and 100 first. The offer takes its build
// from the same version.
TEST(CalcSession, AModelDocumentCarriesTheProgramsVersionUpdateAndRates)
{
    // as start-up reads it
    Program().VersionText = BuiltVersionText();
    const auto unknown = qScopeGuard([] { Program().VersionText.clear(); });
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        DM->LoadedUpdateMarker = QStringLiteral("{7A61B0C2-0D4E-4F11-9C3A-5E2B8D6F1A07}");
        TECXMLParser model;
        WhenModalShows<TForm1>([&model](TForm1 *designer) {
            SaveModelToXML(Calc().Panel(), Calc().Designer(), model);
            designer->BitBtn2->click();
        });
        OffersHooks().LoadModelFromXML();
        TXMLItem *root = model.Root();
        const auto text = [root](const char *Name) { return root->NamedItem(QLatin1String(Name))->Text(); };
        EXPECT_EQ(text("ProgramVer"), BuiltVersionText());
        EXPECT_FALSE(text("UpdateVer").isEmpty());
        EXPECT_EQ(text("UpdateVer"), mainF->Label2->text());
        EXPECT_EQ(text("UpdateGUID"), DM->LoadedUpdateMarker);
        TXMLItem *prices = root->NamedItem(QStringLiteral("PRICEPARAM"));
        for (int c = 1; c <= 9; ++c)
            EXPECT_DOUBLE_EQ(prices->NamedItem(QStringLiteral("CUR") + QString::number(c))->AsFloat(),
                             DM->Values().Float(1600 + c))
                << c;
        EXPECT_EQ(prices->NamedItem(QStringLiteral("CUR1"))->AsFloat(), 1);
        EXPECT_EQ(prices->NamedItem(QStringLiteral("CUR2"))->AsFloat(), 90);
        EXPECT_EQ(prices->NamedItem(QStringLiteral("CUR3"))->AsFloat(), 100);
        EXPECT_EQ(ModelFile().Program().ProgramVer.section(u'.', -1).toInt(), VersionHistoryCount);
    });
    EXPECT_TRUE(ModelFile().Program().ProgramVer.isEmpty());
    WaitForClearThread();
    FreeBRSRV();
}

// "{Редактировать}" in the orders window opens the order's stored position
// in the designer as a position of that order: leaving by the exit asks to
// save the changes into it, offers no new position, and the order still
// holds the one position.
TEST(CalcSession, EditingAStoredPositionNeverAddsItAgain)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    RunInSession(login, [] {
        // A position of a new order, stored with the model of a construction
        // the designer was opened and closed on.
        TECXMLParser model;
        WhenModalShows<TForm1>([&model](TForm1 *designer) {
            SaveModelToXML(Calc().Panel(), Calc().Designer(), model);
            designer->BitBtn2->click();
        });
        OffersHooks().LoadModelFromXML();
        const int order = ViewOffersF->NewOfferAExecute(false);
        ASSERT_GT(order, 0);
        const int position = AppendModelPosition(*DM, order, model);
        const auto storedPositions = [order] {
            DataSet &positions = *DM->constructions;
            positions.Refresh();
            int count = 0;
            for (positions.First(); !positions.Eof(); positions.Next())
                count += positions.FieldByName(QStringLiteral("PID"))->AsInteger() == order;
            return count;
        };
        ASSERT_EQ(storedPositions(), 1);
        ASSERT_TRUE(DM->constructions->Locate(QStringLiteral("ID"), position));

        // The user closes the panel the designer opens and leaves the
        // designer by its title bar, which is the exit of the face shown.
        bool seen = false;
        bool editing = false;
        const QDeadlineTimer patience(PatientWait);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *panel = qobject_cast<TCtrl *>(modal)) {
                panel->done(QDialog::Accepted);
                return;
            }
            auto *designer = qobject_cast<TForm1 *>(modal);
            if (!designer || !designer->isVisible())
                return;
            if (!seen)
                editing = designer->Logic().OrderEditMode && Recalc().ConstructionChanged;
            seen = true;
            if (!patience.hasExpired()) {
                designer->close();
            } else {
                ADD_FAILURE() << "the designer stays open";
                designer->QDialog::done(QDialog::Rejected);
            }
        });
        user.start(50);
        MessageLog asked(mrNo);
        ViewOffersF->EditModelA->trigger();
        user.stop();

        EXPECT_TRUE(seen);
        EXPECT_TRUE(editing);
        EXPECT_FALSE(Form1->Logic().OrderEditMode);
        EXPECT_TRUE(asked.Texts.contains(TranslateText(QStringLiteral("{Сохранить изменения в заказе?}"))))
            << asked.Texts.join(u'\n').toStdString();
        EXPECT_FALSE(asked.Texts.contains(TranslateText(QStringLiteral("{Добавить изделие в заказ?}"))));
        EXPECT_EQ(DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger(), position);
        EXPECT_EQ(storedPositions(), 1);
    });
    WaitForClearThread();
    FreeBRSRV();
}
