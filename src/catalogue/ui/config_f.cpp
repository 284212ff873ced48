/*
 * Runs the configurator window around the catalogue's data module. The constructor installs hooks,
 * creates the module, makes a named data source for each table entry, and then builds the pages
 * and loads the settings. The hooks lead back here: Values() reports the current filter entries,
 * and the name hooks turn lists of IDs into names. Apply stores the settings and commits the open
 * transactions, and closing the window goes through Apply first. Event handlers run their work
 * through Guarded.
 */
#include "catalogue/ui/config_f.h"

#include "catalogue/bulk_values.h"
#include "catalogue/catalogue_hooks.h"
#include "catalogue/client_survey.h"
#include "catalogue/id_lists.h"
#include "catalogue/ui/config_slots.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/progress_f.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QFileDialog>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

TConfigF *ConfigF = nullptr;

namespace {

// The data sources of the window by name, over the module's data sets.
const QList<QPair<const char *, DataSet *TDMC::*>> &SourceTable()
{
    // Holds pointers to members, not data sets, so it does not depend on a module existing; the
    // constructor applies each one to its DMC.
    static const QList<QPair<const char *, DataSet *TDMC::*>> table = {
        {"ds_goods", &TDMC::goods},
        {"ds_goodcat", &TDMC::goodcat},
        {"ds_goodcat_copy", &TDMC::goodcat_copy},
        {"ds_goods_copy1", &TDMC::goods_copy1},
        {"ds_kompl", &TDMC::kompl},
        {"ds_komplcat", &TDMC::KOMLCAT},
        {"ds_panetypes", &TDMC::PaneTypes},
        {"ds_profsys", &TDMC::Profsys},
        {"ds_profsys_copy", &TDMC::profsys_copy},
        {"ds_articuls", &TDMC::articuls},
        {"ds_pricl", &TDMC::pricl},
        {"ds_rassh", &TDMC::Rassh},
        {"ds_furn", &TDMC::Furn},
        {"ds_constrtypes", &TDMC::ConstrTypes},
        {"ds_constrtypes_copy", &TDMC::ConstrTypes_copy},
        {"ds_utypes", &TDMC::utypes},
        {"ds_lamtypes", &TDMC::LamTypes},
        {"ds_inners", &TDMC::Inners},
        {"ds_colors", &TDMC::colors},
        {"ds_offerType", &TDMC::OfferType},
        {"ds_clientsfrom", &TDMC::ClientsFrom},
        {"ds_fdecors", &TDMC::fdecors},
        {"ds_status", &TDMC::status},
        {"ds_users", &TDMC::Users},
        {"ds_notice", &TDMC::Notice},
        {"ds_regions", &TDMC::Regions},
        {"ds_gdirections", &TDMC::GDirections},
        {"ds_currency", &TDMC::Currency},
        {"ds_margins", &TDMC::Margins},
        {"ds_baseclients", &TDMC::BaseClients},
        {"ds_omrules", &TDMC::OMRules},
        {"ds_uparams", &TDMC::uparams},
        {"ds_reports", &TDMC::Reports},
        {"ds_PNames", &TDMC::PNAMES},
        {"ds_nconfig", &TDMC::NConfig},
        {"ds_statusnp", &TDMC::statusnp},
        {"ds_NPerrors", &TDMC::NPerrors},
        {"ds_nracks", &TDMC::NRacks},
        {"ds_nvpos", &TDMC::NVPos},
        {"ds_nusers", &TDMC::nusers},
        {"ds_status_mervane", &TDMC::status_mervane},
        {"ds_tids", &TDMC::TIDS},
    };
    return table;
}

int KeyOf(const DBLookupComboBox *Box)
{
    // A missing box or a key that is no number gives 0, so callers need no null check of their
    // own.
    bool number = false;
    const int id = Box ? Box->KeyValue().toInt(&number) : 0;
    return number ? id : 0;
}

int TidsValue(const char *Name)
{
    // The value comes from the current record of TIDS, so a closed or empty set has nothing to
    // read and gives 0.
    if (!DMC || !DMC->TIDS->Active() || DMC->TIDS->IsEmpty())
        return 0;
    const Field *field = DMC->TIDS->FindField(QString::fromLatin1(Name));
    return field ? field->AsInteger() : 0;
}

} // namespace

TConfigF::TConfigF(TBRSRV &Module, const SettingsValues &Values, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConfigF"));
    setWindowTitle(QStringLiteral("{Конфигуратор базы данных}"));
    // Installed ahead of the module, so the hooks are already there while it is being constructed.
    // Values() can be called before the pages exist, which is why it tests each control for null.
    InstallHooks();
    try {
        DMC = new TDMC(Module, Values);
    } catch (...) {
        // No window stays behind for the module's hooks to call.
        RemoveHooks();
        // Passed on after the clean-up: a constructor that throws never reaches the destructor,
        // which would otherwise remove the hooks.
        throw;
    }
    DMC->OpenDialog2 = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            TranslateText(QStringLiteral("{Все файлы}")) + QStringLiteral(" (*)"));
    };
    for (const auto &[name, member] : SourceTable()) {
        auto *source = new DataSource(this);
        source->setObjectName(QString::fromLatin1(name));
        // The same member pointer serves whichever module DMC points to at this moment.
        source->SetDataSet(DMC->*member);
        FSources.insert(source->objectName(), source);
    }
    // Covers only the data sets the module owns directly; one nested deeper would not be counted.
    for (DataSet *data : DMC->findChildren<DataSet *>(QString(), Qt::FindDirectChildrenOnly))
        CountWritesOf(*data);
    ProGressFF = new TProgressF(this);
    ProGressFF->setWindowTitle(QStringLiteral("{Выполнение}"));
    // The sources are ready by now, because pages refer to them by name, as the dealer page does
    // with ds_baseclients.
    BuildPages();
    ApplySortOrders();
    LoadSettings();
    TranslateForm(this);
    const CatalogueHooks &hooks = CatalogueSessionHooks();
    const int client = hooks.ClientID ? hooks.ClientID() : 0;
    // Added after TranslateForm, so the translation sees the bare caption without the client and
    // server details. The client number is padded to three digits: 7 shows as 007, while 1234
    // stays whole.
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + QStringLiteral("%1").arg(client, 3, 10, QLatin1Char('0')) +
                   QStringLiteral(" - ") + (hooks.ServerName ? hooks.ServerName() : QString()) + QStringLiteral(" : ") +
                   (hooks.BaseNumber ? hooks.BaseNumber() : QString()));
    new TFrmInf(this);
    // Set last, so the global never points to a window whose constructor is still running or has
    // failed.
    ConfigF = this;
}

TConfigF::~TConfigF()
{
    // Leaves the global alone if it already points to another window.
    if (ConfigF == this)
        ConfigF = nullptr;
    RemoveHooks();
}

void TConfigF::RemoveHooks()
{
    // The hooks are shared by the whole class and Configurator captures this window, so they must
    // be emptied before the window is gone.
    DMCHooks &hooks = TDMC::Hooks();
    hooks.Configurator = nullptr;
    hooks.GetPSNamesFromIDS = nullptr;
    hooks.GetNamesFromIDS = nullptr;
}

void TConfigF::InstallHooks()
{
    DMCHooks &hooks = TDMC::Hooks();
    hooks.Configurator = [this] { return Values(); };
    hooks.GetNamesFromIDS = [](DataSet &DS, const QString &NameField, const QString &Marker, const QString &IDS) {
        // An ID that is not found gives no name, and Marker goes along for NamesFromIds to use.
        // Each successful Locate moves the caller's data set, which is not moved back.
        return NamesFromIds(IDS, Marker, [&DS, &NameField](int ID) -> std::optional<QString> {
            if (!DS.Locate(QStringLiteral("ID"), ID))
                return std::nullopt;
            return DS.FieldByName(NameField)->AsString();
        });
    };
    hooks.GetPSNamesFromIDS = [](const QString &IDS) {
        if (!DMC)
            return QString();
        // Searches the copy, so the current record of Profsys itself is not moved by the lookups.
        DataSet &systems = *DMC->profsys_copy;
        return NamesFromIds(IDS, std::nullopt, [&systems](int ID) -> std::optional<QString> {
            if (!systems.Locate(QStringLiteral("ID"), ID))
                return std::nullopt;
            return systems.FieldByName(QStringLiteral("ProfName"))->AsString();
        });
    };
}

void TConfigF::CountWritesOf(DataSet &Data)
{
    // A reference to the stored handler: the assignment below replaces it, while the handler it
    // had is kept in previous and called after the count. Calling this twice for one data set
    // would count each write twice.
    DataSetNotifyEvent &after = Data.Events().AfterApplyUpdates;
    after = [this, previous = after](DataSet &applied) {
        CountWrite();
        if (previous)
            previous(applied);
    };
}

ConfiguratorValues TConfigF::Values() const
{
    ConfiguratorValues values;
    // These two filters come from the current record of TIDS; the other IDs come from the keys of
    // the window's combo boxes.
    values.ArticulsProfSysID = TidsValue("PS_ID");
    values.ArticulsConstrTypeID = TidsValue("CT_ID");
    values.PriclProfSysID = KeyOf(DBLookupComboBox2);
    values.RasshProfSysID = KeyOf(DBLookupComboBox3);
    values.PaneTypesProfSysID = KeyOf(DBLCBProfsysPanes);
    values.GoodsCurrencyID = KeyOf(DBLookupComboBoxCurrency);
    values.GoodsMarginID = KeyOf(DBLookupComboBoxMargins);
    if (FilterEdit)
        values.GoodsSearchText = FilterEdit->text();
    if (FilterEditK)
        values.KomplSearchText = FilterEditK->text();
    if (EditPanesFilter)
        values.PaneTypesSearchText = EditPanesFilter->text();
    values.ShowAllGoods = FilterCheckBox && FilterCheckBox->isChecked();
    values.ShowAllKompl = FilterCheckBoxK && FilterCheckBoxK->isChecked();
    values.PricesByCurrency = PriceMethod && PriceMethod->currentIndex() == 1;
    // A blank entry leaves BaseRateText at its default; GetBaseCurValue treats the same blank as a
    // rate of 1.
    if (EditBaseC && !EditBaseC->text().trimmed().isEmpty())
        values.BaseRateText = EditBaseC->text();
    // A function, not a number: the rate is worked out when it is called, from the entry as it
    // stands then. It captures this window and must not be called after the window is gone.
    values.BaseCurValue = [this] { return GetBaseCurValue(); };
    return values;
}

double TConfigF::GetBaseCurValue() const
{
    // An empty entry stands for a rate of 1.
    const QString text = EditBaseC ? EditBaseC->text().trimmed() : QString();
    return BaseCurrencyValue(text.isEmpty() ? QStringLiteral("1") : text);
}

DataSource *TConfigF::Source(const QString &Name) const
{
    // An unknown name gives null.
    return FSources.value(Name);
}

DataSource *TConfigF::SourceOf(const DataSet *Data) const
{
    // Compares with the data set each source holds now, so a source that was given another one is
    // found under its new set.
    for (DataSource *source : FSources) {
        if (source->GetDataSet() == Data)
            return source;
    }
    return nullptr;
}

QAction *TConfigF::Action(const QString &Name) const
{
    return FActions.value(Name);
}

int TConfigF::HelpTopic() const
{
    QWidget *page = PageControlGlobal->currentWidget();
    if (!page)
        return 0;
    const int tag = page->property("Tag").toInt();
    // For these three pages the topic is that of the inner tab now open. Without an inner page the
    // outer tag is used, and a page with no Tag property gives 0.
    if (tag != 6050000 && tag != 6070000 && tag != 6080000)
        return tag;
    const auto *pages = page->findChild<QTabWidget *>();
    QWidget *sub = pages ? pages->currentWidget() : nullptr;
    return sub ? sub->property("Tag").toInt() : tag;
}

void TConfigF::ShowHelpByID(int ID)
{
    if (const auto &show = CatalogueSessionHooks().ShowHelpByID)
        show(ID);
}

void TConfigF::DisableTab(QWidget *Page)
{
    Page->setEnabled(false);
    // The page may sit in any of the window's tab widgets, so all are asked. Hiding the tab keeps
    // its index, so the positions of the other tabs do not shift.
    for (auto *pages : findChildren<QTabWidget *>()) {
        const int index = pages->indexOf(Page);
        if (index >= 0)
            pages->setTabVisible(index, false);
    }
}

void TConfigF::KeepUserAccountsOnly()
{
    QWidget *dictionaries = findChild<QWidget *>(QStringLiteral("TabSheetList"));
    QWidget *users = findChild<QWidget *>(QStringLiteral("UsersTabSheet"));
    PageControlGlobal->setCurrentWidget(dictionaries);
    PageControlList->setCurrentWidget(users);
    // The other pages leave their tabs but stay, hidden: the window's members,
    // its event filter and the module's filters go on reading their controls.
    for (QTabWidget *pages : {PageControlGlobal, PageControlList}) {
        // Goes from the last tab to the first, because removing one moves those after it down:
        // with tab 2 gone, tab 3 becomes 2 and a rising loop would pass over it.
        for (int i = pages->count() - 1; i >= 0; --i) {
            QWidget *page = pages->widget(i);
            if (page != dictionaries && page != users)
                pages->removeTab(i);
        }
    }
    // This also affects closing: reject() applies only while the button is enabled, so in this
    // mode the window closes without storing settings.
    BtnApply->setEnabled(false);
}

void TConfigF::RefilterGoods()
{
    // Runs the category list's scroll handler by hand, as if the user had moved to the current
    // category again; the record itself does not move.
    if (DMC && DMC->goodcat->Events().AfterScroll)
        DMC->goodcat->Events().AfterScroll(*DMC->goodcat);
}

void TConfigF::RefilterKompl()
{
    if (DMC && DMC->KOMLCAT->Events().AfterScroll)
        DMC->KOMLCAT->Events().AfterScroll(*DMC->KOMLCAT);
}

void TConfigF::RefilterList(DataSet *Data)
{
    // A closed data set is left closed.
    if (Data->Active())
        RefilterKeepID(*Data, true);
}

void TConfigF::BtnApplyClick()
{
    // Stops a second apply from starting inside the first, for example if a step below processes
    // events.
    if (FApplying)
        return;
    FApplying = true;
    BtnApply->setEnabled(false);
    // Runs on every way out, so the button comes back after an exception too and the user can try
    // again.
    const auto enable = qScopeGuard([this] {
        BtnApply->setEnabled(true);
        FApplying = false;
    });
    if (FittingsGridShown())
        SaveFS();
    StoreSettings();
    if (DM)
        DM->SaveUserConfig(true, true, true);
    TBRSRV &module = DMC->Module();
    // The commits come after all the writes above, so an exception from one of those leaves this
    // step undone. The second transaction is committed only when its database is connected.
    TBRSRV::CommitTransaction(module.IBTransactionG());
    if (module.IBDatabaseP().Connected())
        TBRSRV::CommitTransaction(module.IBTransactionP());
}

bool TConfigF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ImageLogo && Event->type() == QEvent::MouseButtonDblClick) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(Event)->button();
        // The button is copied out of the event beforehand; the handler gets it by value and does
        // not need the event.
        Guarded([this, button] { ImageLogoMouseDown(ImageLogo, button); });
        return true;
    }
    // Delete empties a filter box of the objects: all objects show again.
    if ((Watched == DBLookupComboBoxCurrency || Watched == DBLookupComboBoxMargins) &&
        Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        // Cleared before the refilter, so that the objects are filtered with the box already
        // empty. Returning true keeps the key from the box itself.
        static_cast<QComboBox *>(Watched)->setCurrentIndex(-1);
        Guarded([this] { RefilterList(DMC->goods); });
        return true;
    }
    // Recognised by object name, and only with Shift held; a plain double click goes on to the
    // base class.
    if (Watched->objectName() == QLatin1String("Panel22") && Event->type() == QEvent::MouseButtonDblClick &&
        IsShiftDown()) {
        Guarded([this] { Panel22DblClick(); });
        return true;
    }
    // Mouse events of a scrolling text control arrive at its viewport, not at the control, so the
    // viewport is what is compared. The null test comes first, as events may be filtered before
    // Memo1 exists.
    if (Memo1 && Watched == Memo1->viewport() && Event->type() == QEvent::MouseButtonRelease && IsShiftDown()) {
        Guarded([this] { Memo1Click(); });
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TConfigF::Memo1Click()
{
    TECXMLParser survey;
    {
        // The wait cursor lasts for this block only: it is restored before the result window
        // opens, and also if the survey throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        SurveyClientCatalogues(ClientsRootFolder(), *survey.Root());
    }
    DataSet rows;
    rows.SetName(QStringLiteral("ClientCatalogues"));
    StoreToDataSet(*survey.Root(), rows, QStringLiteral("ZTYPE;NAME;FileName"));
    TECXMLParser params;
    params.Root()->NamedItem(QStringLiteral("ShowColumnsOrNames"))->SetAsBoolean(true);
    params.Root()->NamedItem(QStringLiteral("ShowAllColumns"))->SetAsBoolean(true);
    // rows and params are locals passed by pointer, so they must not be used once this call has
    // returned.
    ShowDictionary(nullptr, &rows, &params);
}

void TConfigF::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelpByID(HelpTopic());
        // F1 ends here and is not passed to the base class.
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TConfigF::reject()
{
    // Closing keeps what was typed into the settings: OK applies first.
    if (MessageDlg(TranslateText(QStringLiteral("{Выйти из конфигуратора?}")), TMsgDlgType::mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    try {
        // A disabled button means that an apply is already running or that only the user accounts
        // are open; nothing is applied then.
        if (BtnApply->isEnabled())
            BtnApplyClick();
    } catch (const Exception &error) {
        ShowError(error);
        // A failed apply keeps the window open, so the entries are not lost.
        return;
    }
    QDialog::reject();
}
