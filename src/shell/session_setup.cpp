/*
 * Wires the session together at start-up. InstallSessionFactories gives the session's slots their
 * create and destroy routines and fills the hooks through which the data modules, main window,
 * editor and reports call back into the shell. InstallUiHandlers sets the dialogs and display
 * rules that belong to no single slot. The global module and window pointers are the shared state:
 * the factories set and clear them, and many hooks test them at the time of the call, because a
 * hook may be called while its object does not exist. Calculation modules are unbound before one
 * is destroyed or rebuilt.
 */
#include "shell/session_setup.h"

#include "calc/datamodule/dmr.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/colour_names.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "data/settings/proxy_settings.h"
#include "data/settings/settings_values.h"
#include "data/settings/user_config_u.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/designer_seams.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "editor/editor_dialogs.h"
#include "editor/core/new_model.h"
#include "editor/zk_image_control_f.h"
#include "foundation/connection_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/money_right.h"
#include "foundation/office/report_office_export.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/show_xml_f.h"
#include "foundation/ui/translate_form.h"
#include "foundation/xml/ecxml_parser.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/platform_dialogs.h"
#include "reports/report_start.h"
#include "reports/ui/script_dialogs.h"
#include "shell/calc_session.h"
#include "shell/catalogue_session.h"
#include "shell/designer_forms_session.h"
#include "shell/edge_profile_forms_session.h"
#include "shell/help.h"
#include "shell/help_key.h"
#include "shell/inp_psw_f.h"
#include "shell/login_f.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "shell/main_f.h"
#include "shell/over_st_f.h"
#include "shell/panel_session.h"
#include "shell/program_info.h"
#include "shell/reports_session.h"
#include "shell/settings_f.h"
#include "shell/maintenance_hooks.h"
#include "shell/session_marker.h"
#include "offers/ui/dict_ctrl_f.h"
#include "offers/ui/view_offers_f.h"
#include "shell/orders_window_session.h"
#include "shell/temp_f.h"
#include "shell/work_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QScopeGuard>

#include <memory>

namespace {

// The progress window of a calculation-base refresh.
std::unique_ptr<TProgressF> &RefreshProgress()
{
    // Null while no refresh window is open; the progress hooks below create and destroy it.
    static std::unique_ptr<TProgressF> window;
    return window;
}

// The information service's answer, which the orders window keeps.
std::unique_ptr<TECXMLParser> &InfoReplyDoc()
{
    static std::unique_ptr<TECXMLParser> document;
    return document;
}

void Gauge(int Position)
{
    if (LoginF)
        LoginF->ShowSessionProgress(Position);
    // The calling work keeps the event loop waiting, so events are processed here to let the new
    // position be painted.
    QApplication::processEvents();
}

// The accessories take their table's own columns at their first open, and
// are then read through a query over exactly those columns.
void ReopenAccessories(DataSet &Data, const QString &TableName)
{
    // Without the calculation module there is nothing to build the narrower query with, so the
    // data set is simply closed and opened again.
    if (!DMr) {
        Data.Close();
        Data.Open();
        return;
    }
    // A field count of zero marks the first open; later calls go straight to the query and use the
    // columns found then.
    if (Data.FieldCount() == 0)
        OpenWithPersistentFields(Data, [](DataSet &) {});
    DMr->OptReOpenDS(Data, TableName, BRSRV->iwqg(), false);
}

void FillDataModuleHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.Gauge = Gauge;
    hooks.ShowProgress = [](const QString &Caption) {
        // Assigning the new window destroys an earlier one that was not closed.
        RefreshProgress() = std::make_unique<TProgressF>();
        RefreshProgress()->setWindowTitle(TranslateText(Caption));
        RefreshProgress()->show();
        QApplication::processEvents();
    };
    hooks.SetProgress = [](int Position) {
        // A position reported before the window is shown or after it is closed is ignored.
        if (RefreshProgress())
            RefreshProgress()->Pr1->setValue(Position);
        QApplication::processEvents();
    };
    hooks.CloseProgress = [] { RefreshProgress().reset(); };
    hooks.SetObnLabels = [] {
        if (mainF)
            mainF->SetObnLabels();
    };
    hooks.RecreateCalcModule = [] {
        // The DMr object itself stays, so pointers to it remain good; only its contents are torn
        // down and built again. The calculation is unbound meanwhile and bound again once the new
        // contents are there.
        if (DMr) {
            UnbindCalcModules();
            DMr->DataModuleDestroy();
            DMr->DataModuleCreate();
            BindCalcModules();
        }
    };
    // quit() asks the event loop to end and then returns, so the caller's code after this hook
    // still runs.
    hooks.Terminate = [] { QCoreApplication::quit(); };
    // The objects that fell back to the catalogue's plain provider read
    // only the columns the calculation needs.
    TDMC::Hooks().ReopenCalcDataSet = [](DataSet &Data, const QString &TableName) {
        if (DMr)
            DMr->ReopenForCalculation(Data, TableName);
    };
    // The hook of the same name on TDMC is a different one: it goes to ReopenForCalculation and
    // does nothing without DMr, while this one still reopens the data set.
    hooks.ReopenCalcDataSet = ReopenAccessories;
}

// The least build the catalogue works with: the Expr of params row -3.
QString MinimumBuildText(FbStatement &Q)
{
    Q.Prepare(QStringLiteral("select Expr from params where id = -3"));
    Q.Execute();
    // The text is taken before Close ends the result; a missing row gives an empty text.
    const QString text = Q.Fetch() ? Q.Value(0).toString() : QString();
    Q.Close();
    return text;
}

MainSource SessionMainSource()
{
    MainSource source;
    // The lambdas look at DM when they are called, so they follow a data module that is replaced
    // or destroyed later; without one the client number is 0.
    source.ClientID = [] { return DM ? DM->GetClientID() : 0; };
    source.ObnGUI = [] { return TBRSRV::GetObnGUI(BRSRV->wq()); };
    source.ObnStr = [] { return ShownUpdateLabel(TBRSRV::GetObnStr(BRSRV->wq())); };
    source.MinimumBuild = [] { return MinimumBuildText(BRSRV->wq()); };
    source.GlobalConfigText = [](const QString &Name) {
        return DM ? DM->GlobalConfigDoc().Root()->NamedItem(Name)->Text() : QString();
    };
    source.Terminate = [] { QCoreApplication::quit(); };
    // Unlike the lambdas, this pointer is taken once, so DM has to exist when the main window is
    // created for the window to get its notices.
    source.Notices = DM ? DM->Notice : nullptr;
    source.Gauge = Gauge;
    source.OrdersWindow = []() -> QWidget * { return ViewOffersF; };
    return source;
}

// The currency dialog on the session: OK stores the offer currencies with
// the window parameters.
void ChangeCurrencies()
{
    if (!mainF || !DM)
        return;
    TOverStf::Session session;
    // The dialog gets pointers to the live parameters and values and no copies, so what it writes
    // there is seen by the session at once.
    session.Params = &mainF->Params;
    session.Values = &DM->Config.Values();
    session.BlockCurr =
        DM->Rights.UserRightsDoc().Root()->NamedItem(QStringLiteral("BlockCurr"))->AsBoolean();
    session.Config = DM->userconfig;
    TOverStf dialog(session);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The data module takes over the new rate and the parameters are saved before the calculation
    // refreshes its currencies.
    DM->OfferViewRate = mainF->Params.OfferViewRate;
    mainF->SaveParams();
    RefreshCalcCurrencies();
}

// The user settings dialog on the session; OK stores the user document and
// lets the data module and the calculation follow it.
void EditUserSettings()
{
    if (!mainF || !DM)
        return;
    Tsettingsf::Session session;
    session.Params = &mainF->Params;
    session.Values = &DM->Config.Values();
    session.UserConfigDoc = &DM->UserConfigDoc();
    // Numbers 1 to 9 read the texts 1001 to 1009, so the name of group n stands at index n - 1.
    for (int n = 1; n <= 9; ++n)
        session.GroupNames.append(DM->Config.Values().Text(1000 + n));
    session.BlockRedicts = DM->Rights.DiscountsBlocked();
    // The index passed on is that of the setting in SettingsValues, the same kind that
    // StoreStockSetting works out further down.
    session.StoreSetting = [](int Index) { DM->Config.BindSetting(Index, true); };
    session.SaveDocuments = [] {
        DM->UpdateUserNP();
        DM->SaveUserConfig(false, true, false);
    };
    session.ReopenAccessories = [] {
        ReopenAccessories(*DM->kompl, QStringLiteral("kompl"));
        DM->komplcat->Close();
        DM->komplcat->Open();
    };
    session.RebuildCaches = [] { DM->MakeTableCache(); };
    session.Accessories = DM->kompl;
    session.DiscountGroups = DM->RGroups;
    session.GeneratorValue = [] {
        // A step of 0 makes Gen_ID return the generator's present value without advancing it.
        return FbSelectValue(BRSRV->IBTransactionU(), QStringLiteral("select Gen_ID(offersno_id,0) from RDB$database"))
            .toLongLong();
    };
    session.SetGenerator = [](qint64 Value) {
        // The number becomes part of the statement's text; as a qint64 it can add only digits and
        // a sign. After a value of 100, a step of 1 gives 101.
        BRSRV->ZExecQueryU(QStringLiteral("set generator offersno_id to ") + QString::number(Value));
    };
    // As with the group names, the caption of directory n lands at index n - 1.
    for (int n = 1; n <= 9; ++n)
        session.DirectoryCaptions.append(
            DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ULIST"))->NamedItem(QString::number(n))->Text());
    // The directories are found by object name: 3 looks for "UList3", and a name that does not
    // exist gives nullptr.
    session.Directory = [](int n) { return DM->findChild<DataSet *>(QStringLiteral("UList%1").arg(n)); };
    // The dialog sees the accessories through the data module's filter.
    DM->kompl->SetFiltered(true);
    // The guard takes the filter off on each way out, be it OK, cancel or an exception. It is
    // declared before the dialog and so runs after the dialog is destroyed, which keeps the filter
    // on for the dialog's whole life.
    const auto unfilter = qScopeGuard([] { DM->kompl->SetFiltered(false); });
    Tsettingsf dialog(session);
    if (dialog.exec() == QDialog::Accepted)
        RefreshCalcGroupMargins();
}

// A setting of the session that a stock command edits, stored in its own
// table when the picker closes.
template <class T> T &StockSetting(SettingTable Table, int ID)
{
    // This is a reference into the live settings, so the pickers both read and assign through it.
    // DM must exist, which the callers test first.
    return DM->Config.Values().Value<T>(Table, ID);
}

void StoreStockSetting(SettingTable Table, int ID, bool Flag)
{
    // Flags and integers are indexed by type, so Flag has to agree with the T used in StockSetting
    // for the same setting: 64 is read as int and stored with false, 66 is read as bool and stored
    // with true.
    DM->Config.BindSetting(Flag ? SettingsValues::IndexOf<bool>(Table, ID) : SettingsValues::IndexOf<int>(Table, ID),
                           true);
}

// The ready-made constructions with their search panel; the panel's values
// are stored however the picker closes.
void ShowStockConstructions()
{
    if (!DM || !TempF)
        return;
    // SpinEdit1 belongs to setting 64, SpinEdit3 to 65 and CheckBox2 to 66; the reading back below
    // has to keep the same pairs.
    TempF->SpinEdit1->setValue(StockSetting<int>(SettingTable::Catalogue, 64));
    TempF->SpinEdit3->setValue(StockSetting<int>(SettingTable::Catalogue, 65));
    TempF->CheckBox2->setChecked(StockSetting<bool>(SettingTable::Personal, 66));
    // Rows are added and deleted here: no other window fills the stock.
    ShowDictFrm(nullptr, DM->OstConstructions, true, TempF->Panel2, QStringLiteral("OstConstructions"), true,
                QStringLiteral("{Готовые изделия}"));
    // The controls are read once the picker has returned. The values go into the live settings
    // first, because StoreStockSetting passes on only an index and no value.
    StockSetting<int>(SettingTable::Catalogue, 64) = TempF->SpinEdit1->value();
    StockSetting<int>(SettingTable::Catalogue, 65) = TempF->SpinEdit3->value();
    StockSetting<bool>(SettingTable::Personal, 66) = TempF->CheckBox2->isChecked();
    StoreStockSetting(SettingTable::Catalogue, 64, false);
    StoreStockSetting(SettingTable::Catalogue, 65, false);
    StoreStockSetting(SettingTable::Personal, 66, true);
}

// The ready-made glass units; the glass types show unfiltered meanwhile.
void ShowStockPanes()
{
    if (!DM || !TempF)
        return;
    DataSet *types = DM->panetypes;
    types->SetFiltered(false);
    try {
        TempF->SpinEdit5->setValue(StockSetting<int>(SettingTable::Catalogue, 1700));
        TempF->CheckBox3->setChecked(StockSetting<bool>(SettingTable::Personal, 1701));
        ShowDictFrm(nullptr, DM->Ostpanes, true, TempF->Panel3, QStringLiteral("OstConstructions"), true,
                    QStringLiteral("{Готовые стеклопакеты}"));
        StockSetting<int>(SettingTable::Catalogue, 1700) = TempF->SpinEdit5->value();
        StockSetting<bool>(SettingTable::Personal, 1701) = TempF->CheckBox3->isChecked();
        StoreStockSetting(SettingTable::Catalogue, 1700, false);
        StoreStockSetting(SettingTable::Personal, 1701, true);
    } catch (...) {
        // The filter has to come back on both ways out: here before the exception goes on, and
        // after the block when the picker closes normally.
        types->SetFiltered(true);
        throw;
    }
    types->SetFiltered(true);
}

// Reports read the tolerances of the stock searches as the search windows
// last left them, which are the ones the searches run with.
void FillStockToleranceHooks()
{
    ReportStartHooks().PaneSearch = []() -> std::pair<int, bool> {
        // The settings are read when a report asks and not when the hook is set, so a change made
        // in the picker counts for the next report. Without a data module the answer is 0 and
        // false.
        if (!DM)
            return {0, false};
        return {StockSetting<int>(SettingTable::Catalogue, 1700), StockSetting<bool>(SettingTable::Personal, 1701)};
    };
    ReportStartHooks().ConstrSearch = []() -> std::pair<int, int> {
        if (!DM)
            return {0, 0};
        // The order of the pair matters: first is setting 64 and second is 65, the ones that
        // SpinEdit1 and SpinEdit3 edit.
        return {StockSetting<int>(SettingTable::Catalogue, 64), StockSetting<int>(SettingTable::Catalogue, 65)};
    };
}

void FillMainCommands()
{
    // The commands test for the objects they need when they run, so they can be entered here
    // before any module or window exists.
    MainCommandHooks().insert(QStringLiteral("OstConstructionsA"), ShowStockConstructions);
    MainCommandHooks().insert(QStringLiteral("OstpanesA"), ShowStockPanes);
    MainCommandHooks().insert(QStringLiteral("SettingsA"), EditUserSettings);
    MainCommandHooks().insert(QStringLiteral("ChCurrA"), ChangeCurrencies);
    MainCommandHooks().insert(QStringLiteral("DirectionsA"), [] {
        if (DM)
            ShowDictFrm(nullptr, DM->Directions, true, nullptr, QStringLiteral("directions"), true,
                        QStringLiteral("{Направления}"));
    });
    MainCommandHooks().insert(QStringLiteral("AboutA"), [] {
        if (LoginF)
            LoginF->AboutAExecute();
    });
    MainCommandHooks().insert(QStringLiteral("DownloadsHelpA"), [] {
        // A failed download is shown to the user here, so its exception does not leave the
        // command.
        try {
            Help().DownloadHelp(QStringLiteral("{Загрузить файл \"%s\" с сайта программы?}"));
        } catch (const Exception &error) {
            ShowError(error);
        }
    });
}

// What the editor's control form learns of the session.
void FillEditorHooks()
{
    ZkImageControlSession &hooks = ZkImageControlSessionHooks();
    hooks.CreateSessionMarker = CreateSessionMarker;
    hooks.ServerName = [] { return Connection().ServerPrefix; };
    hooks.HideEvents = [] {
        // Without a data module the answer is false, so events are not hidden.
        return DM && DM->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("HideEvents"))->AsInteger() != 0;
    };
    hooks.Models = []() -> DataSet * { return DM ? DM->Models : nullptr; };
    // Saved and starter models share the generator the schema creates.
    hooks.ReserveModelId = [] { return DM && BRSRV ? BRSRV->ReserveUId(QStringLiteral("models")) : 0; };
    InitNewCalcHook() = [](bool Act) {
        if (mainF)
            mainF->InitNewCalc(Act);
    };
    // A library model loaded after the add is the order's next position, not
    // the added one drawn anew: it must not carry the added one's additions,
    // quantity or offer lines.
    hooks.StartLibraryModel = [] {
        // The flag limits the reset to a calculation already added to the order; in other cases
        // the current state is left alone.
        if (mainF && Recalc().AddedToOrder)
            mainF->InitNewCalc(true);
    };
}

} // namespace

void InstallSessionFactories()
{
    WorkSession &session = Session();
    session.SetFactory(SessionSlot::DMr, {[] {
                                              // BRSRV is dereferenced here, so it has to exist
                                              // before this slot is filled; the same holds for the
                                              // DM slot.
                                              DMr = new TDMr(*BRSRV);
                                              TranslateForm(DMr);
                                          },
                                          [] {
                                              // Unbinding comes before the delete, so the
                                              // calculation is not left bound to a destroyed
                                              // module. The pointer is then cleared, because the
                                              // hooks tell by it whether the module is there.
                                              UnbindCalcModules();
                                              delete DMr;
                                              DMr = nullptr;
                                          },
                                          {}});
    session.SetFactory(SessionSlot::DM, {[] {
                                             DM = new TDM(*BRSRV);
                                             TranslateForm(DM);
                                             // The DMr routine does not bind, and this one does,
                                             // so the binding waits until the data module exists.
                                             BindCalcModules();
                                         },
                                         [] {
                                             // Both module slots unbind when they are freed, so
                                             // UnbindCalcModules has to bear a second call during
                                             // one teardown.
                                             UnbindCalcModules();
                                             delete DM;
                                             DM = nullptr;
                                         },
                                         {}});
    session.SetFactory(SessionSlot::TempF, {[] { TempF = new TTempF; },
                                            [] {
                                                delete TempF;
                                                TempF = nullptr;
                                            },
                                            {}});
    session.SetFactory(SessionSlot::DictCtrlF, {[] { DictCtrlF = new TDictCtrlF; },
                                                [] {
                                                    delete DictCtrlF;
                                                    DictCtrlF = nullptr;
                                                },
                                                {}});
    session.SetFactory(SessionSlot::main, {[] {
                                               // The source is put together when the slot is filled
                                               // and not at registration, so it can pick up the
                                               // notices of a DM created in the meantime.
                                               mainF = new Tmain(SessionMainSource());
                                               BindCalcMainForm();
                                           },
                                           [] {
                                               // The parameters are saved while the window still
                                               // exists. A failure is shown and goes no further, so
                                               // the unbinding and the delete below still take
                                               // place.
                                               try {
                                                   mainF->SaveParams();
                                               } catch (const Exception &error) {
                                                   ShowError(error);
                                               }
                                               UnbindCalcMainForm();
                                               delete mainF;
                                               mainF = nullptr;
                                           },
                                           {}});
    FillMainCommands();
    FillStockToleranceHooks();
    // catalogue editor
    RegisterCatalogueCommands();
    RegisterEdgeProfileForms(session);
    RegisterDesignerForms(session);
    RegisterReportsForm(session);
    // classic regions, dimension lines and arcs
    InstallClassicSeams(ClassicSeams());
    InstallClassicToolSeams(ClassicSeams());
    // The third entry of a factory is left empty here; the orders window's slot below uses it to
    // run its window.
    session.SetFactory(SessionSlot::Ctrl, {CreateCalcPanel, FreeCalcPanel, {}});
    session.SetFactory(SessionSlot::MrkFrm, {CreateSelectionForm, FreeSelectionForm, {}});
    session.SetFactory(SessionSlot::ViewOffersF,
                       {[] {
                            Gauge(100);
                            // The document is created before the request starts, because the
                            // request is handed a bare pointer to it.
                            InfoReplyDoc() = std::make_unique<TECXMLParser>();
                            // The hook is optional; without it the document simply stays as
                            // created.
                            if (const auto &start = ShellMaintenanceHooks().StartInfoRequest)
                                start(InfoReplyDoc().get());
                            CreateOrdersWindow();
                            FillCatalogueOrdersHook();
                        },
                        [] {
                            // The orders window keeps the answer document, so the window is freed
                            // first.
                            FreeOrdersWindow();
                            InfoReplyDoc().reset();
                        },
                        [] {
                            // The login window is hidden just before exec(), which returns only
                            // when the orders window closes.
                            if (LoginF)
                                LoginF->hide();
                            ViewOffersF->exec();
                        }});
    session.Gauge = Gauge;
    session.HideLogin = [] {
        if (LoginF)
            LoginF->hide();
    };
    session.CloseLogin = [] {
        if (LoginF)
            LoginF->close();
    };
    session.ProcessMessages = [] { QApplication::processEvents(); };
    FillDataModuleHooks();
    FillEditorHooks();
    Help().Proxy = [](ProxyParams &Proxy) {
        // Without the server object or the data module Proxy is left as the caller passed it.
        if (BRSRV && DM)
            ApplyProxySettings(*BRSRV, Proxy);
    };
}

void InstallUiHandlers()
{
    InstallPlatformDialogs();
    InstallExceptionTranslator();
    InstallShowXMLWindow();
    InstallScriptLibrary();
    InstallEditorDialogs(ShowHelpTopic);
    RegisterOfficeReportExports();
    // no grid shows money to a user barred from prices
    DBGrid::SetWithheldFieldRule([](const Field &Column) { return MoneyWithheld(Column); });
    // colours are stored untranslated and shown in the user's language
    DataSetModel::SetShownTextRule([](const Field &Column, const QString &Text) {
        // Only the ColorName column, in whatever letter case, is translated; the text of other
        // columns passes through unchanged.
        return Column.FieldName().compare(QLatin1String("ColorName"), Qt::CaseInsensitive) == 0 ? ShownColourName(Text)
                                                                                                  : Text;
    });
    // The prompt is static because its address is handed out and has to stay good after this
    // function returns.
    static InpPswPrompt passwordPrompt;
    SetAccessPasswordPrompt(&passwordPrompt);
    SetDictReserveId([](const QString &TableName) {
        // Without a server object the answer is -1, so no id has been reserved.
        if (!BRSRV)
            return -1;
        const QString table = TableName.toUpper();
        // GOODS and GOODCAT take their ids from ReserveGID and other tables from ReserveOId. Upper
        // case serves only the comparison; the name is passed on as it came.
        if (table == QLatin1String("GOODS") || table == QLatin1String("GOODCAT"))
            return BRSRV->ReserveGID(TableName);
        return BRSRV->ReserveOId(TableName, 1);
    });
}
