/*
 * Runs the login window: it collects user, password, server and base number, connects, and hands
 * over to the work session. The constructor fills the fields from defaults, then the registry,
 * then the command line, so later sources override earlier ones. ConnectAExecute resolves the
 * server and logs in through LoginConnect on the shared TBRSRV module, which EnsureBRSRV creates
 * and FreeBRSRV deletes. The login is saved after a successful connect and once more when the
 * window ends. A single-shot timer starts the automatic connect.
 */
#include "shell/login_f.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/lang/language_choice.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/link_label.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/maker_links.h"
#include "foundation/utils/registry.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "shell/about_box.h"
#include "shell/base_list_editor.h"
#include "foundation/utils/command_line.h"
#include "shell/connect_wait.h"
#include "shell/fix_base_f.h"
#include "shell/help.h"
#include "shell/help_key.h"
#include "shell/login_connect.h"
#include "shell/maintenance_hooks.h"
#include "shell/maker_pictures.h"
#include "shell/program_info.h"
#include "shell/server_field.h"
#include "shell/server_path.h"
#include "shell/session_marker.h"
#include "shell/work_session.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TLoginF *LoginF = nullptr;

namespace {

const QString BrelmoxKey = QStringLiteral("\\Software\\Qel\\Brelmox");
constexpr int HelpTopic = 1000000;
// The part of the gauge that the connect fills; the session's start the rest.
constexpr int ConnectShare = 20;

// Owns the module that BRSRV points to. A static inside the function is created on first use, so
// it does not depend on the initialisation order of other globals.
std::unique_ptr<TBRSRV> &ModuleHolder()
{
    static std::unique_ptr<TBRSRV> module;
    return module;
}

} // namespace

// Creates the module on the first call and returns the same one afterwards. A BRSRV that was set
// elsewhere is used as it is and is not owned here.
TBRSRV &EnsureBRSRV()
{
    if (!BRSRV) {
        ModuleHolder() = std::make_unique<TBRSRV>();
        BRSRV = ModuleHolder().get();
    }
    return *BRSRV;
}

void FreeBRSRV()
{
    // The global pointer is cleared before the module is deleted, and only when it points to the
    // owned one, so a module set elsewhere stays reachable.
    if (BRSRV == ModuleHolder().get())
        BRSRV = nullptr;
    ModuleHolder().reset();
}

void DropDownComboBox::showPopup()
{
    // The callback runs before the popup opens, so the list it fills is the one the user sees.
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

TLoginF::TLoginF(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("LoginF"));
    LoginF = this;
    CreateComponents();
    resize(460, 260);
    TranslateForm(this);
    // Needs the actions from CreateComponents. Choosing a language translates the form again and
    // sets the captions; SetCaptions below covers the case where no language matched.
    ChooseLanguage();
    Help().FixLocalHelpSize();
    SetCaptions();
    // The order sets the priority: remembered values first, then the switches over them, then the
    // base number of an imported support package over both.
    LoadLastLogin();
    ReadSwitches();
    ImportSupportPackage();
    // Under automation the automation client starts the login itself.
    if (Flags().AutomationMode)
        Timer1->stop();
}

TLoginF::~TLoginF()
{
    // Covers the ways out that have not saved yet; after an earlier save the call does nothing.
    SaveOnClose();
    // The global is cleared only while it still names this window, so a newer login window is not
    // lost.
    if (LoginF == this)
        LoginF = nullptr;
}

QAction *TLoginF::NewAction(const char *Name, const QString &Caption)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    return action;
}

void TLoginF::CreateComponents()
{
    setWindowTitle(ProductTitle());
    ConnectA = NewAction("ConnectA", QStringLiteral("{Подключиться}"));
    ConfigA = NewAction("ConfigA", QString());
    ConfigA->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ConfigA->setToolTip(QStringLiteral("{Список баз сервера}"));
    FixBaseA = NewAction("FixBaseA", QStringLiteral("{Перепаковка базы}"));
    AboutA = NewAction("AboutA", QStringLiteral("{О программе}"));
    ExitA = NewAction("ExitA", QStringLiteral("{Выход}"));
    connect(ConnectA, &QAction::triggered, this, &TLoginF::ConnectAExecute);
    connect(ConfigA, &QAction::triggered, this, &TLoginF::ConfigAExecute);
    connect(FixBaseA, &QAction::triggered, this, &TLoginF::FixBaseAExecute);
    connect(AboutA, &QAction::triggered, this, &TLoginF::AboutAExecute);
    connect(ExitA, &QAction::triggered, this, &QWidget::close);

    FLanguages = new QActionGroup(this);
    QMenu *languageMenu = new QMenu(this);
    languageMenu->setObjectName(QStringLiteral("LangMenu"));
    // Each pair holds the address of a member and its language code. The code becomes both object
    // name and text of the action, and ChooseLanguage and LangExecute read it back from the text.
    for (auto [member, code] : {std::pair{&RU, "RU"}, std::pair{&UA, "UA"}, std::pair{&EN, "EN"},
                                std::pair{&DE, "DE"}, std::pair{&IT, "IT"}, std::pair{&PL, "PL"}}) {
        *member = NewAction(code, QString::fromLatin1(code));
        (*member)->setCheckable(true);
        // An action group is exclusive by default, so checking one language unchecks the previous
        // one.
        FLanguages->addAction(*member);
        languageMenu->addAction(*member);
    }
    connect(FLanguages, &QActionGroup::triggered, this, &TLoginF::LangExecute);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel1"));
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(16, 12, 16, 12);

    auto *titleRow = new QHBoxLayout;
    LogoImage = new LinkLabel(QStringLiteral("LogoImage"), MakerPage(QString()), central);
    LogoImage->setPixmap(MakerLogo(44));
    titleRow->addWidget(LogoImage, 0, Qt::AlignTop);
    titleRow->addSpacing(6);
    auto *titles = new QVBoxLayout;
    PNPLabel = new QLabel(central);
    PNPLabel->setObjectName(QStringLiteral("PNPLabel"));
    QFont titleFont = PNPLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    PNPLabel->setFont(titleFont);
    DSCLabel = new QLabel(central);
    DSCLabel->setObjectName(QStringLiteral("DSCLabel"));
    titles->addWidget(PNPLabel);
    titles->addWidget(DSCLabel);
    titleRow->addLayout(titles, 1);
    LangButton = new QToolButton(central);
    LangButton->setObjectName(QStringLiteral("LangButton"));
    LangButton->setMenu(languageMenu);
    LangButton->setPopupMode(QToolButton::InstantPopup);
    ServiceButton = new QToolButton(central);
    ServiceButton->setObjectName(QStringLiteral("ServiceButton"));
    auto *serviceMenu = new QMenu(this);
    serviceMenu->addAction(FixBaseA);
    serviceMenu->addAction(AboutA);
    ServiceButton->setMenu(serviceMenu);
    ServiceButton->setPopupMode(QToolButton::InstantPopup);
    titleRow->addWidget(LangButton, 0, Qt::AlignTop);
    titleRow->addWidget(ServiceButton, 0, Qt::AlignTop);
    layout->addLayout(titleRow);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    UUser = new DropDownComboBox(central);
    UUser->setObjectName(QStringLiteral("UUser"));
    UUser->setEditable(true);
    UUser->setEditText(QStringLiteral("1"));
    // The names are read from the database when the list is opened, so building the window needs
    // no connection.
    UUser->OnDropDown = [this] { UUserDropDown(); };
    UPsw = new QLineEdit(central);
    UPsw->setObjectName(QStringLiteral("UPsw"));
    UPsw->setEchoMode(QLineEdit::Password);
    // Enter on either keyboard connects; a main window has no default button.
    connect(UPsw, &QLineEdit::returnPressed, ConnectA, &QAction::trigger);
    UServer = new QComboBox(central);
    UServer->setObjectName(QStringLiteral("UServer"));
    UServer->setEditable(true);
    // Without this, Enter in the edit would add whatever was typed. New entries come from
    // AddUsedServer, after a successful login.
    UServer->setInsertPolicy(QComboBox::NoInsert);
    // Makes Qt build the context menu from the actions added to the box below.
    UServer->setContextMenuPolicy(Qt::ActionsContextMenu);
    LocalhostItem = new QAction(QStringLiteral("localhost"), UServer);
    LocalhostItem->setObjectName(QStringLiteral("LocalhostItem"));
    LocalBaseItem = new QAction(QStringLiteral("{Локальная база}"), UServer);
    LocalBaseItem->setObjectName(QStringLiteral("LocalBaseItem"));
    ClearListItem = new QAction(QStringLiteral("{Очистить список}"), UServer);
    ClearListItem->setObjectName(QStringLiteral("ClearListItem"));
    UServer->addActions({LocalhostItem, LocalBaseItem, ClearListItem});
    connect(LocalhostItem, &QAction::triggered, this, [this] { UServer->setEditText(QStringLiteral("localhost")); });
    connect(LocalBaseItem, &QAction::triggered, this,
            [this] { UServer->setEditText(ServerField::LocalFolderText(DefaultDataFolder())); });
    connect(ClearListItem, &QAction::triggered, this, &TLoginF::ClearUsedServers);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(UServer, 1);
    UBase = new QSpinBox(central);
    UBase->setObjectName(QStringLiteral("UBase"));
    // Values set from code are clamped to this range too: 100000 would show as 99999.
    UBase->setRange(0, 99999);
    UBase->setToolTip(QStringLiteral("{Номер базы данных}"));
    serverRow->addWidget(UBase);
    ConfigButton = new QToolButton(central);
    ConfigButton->setObjectName(QStringLiteral("ConfigButton"));
    // The button takes icon, tooltip and click from ConfigA, so the action has to be set up first.
    ConfigButton->setDefaultAction(ConfigA);
    serverRow->addWidget(ConfigButton);
    auto *userLabel = new QLabel(QStringLiteral("{Пользователь}"), central);
    userLabel->setObjectName(QStringLiteral("UserLabel"));
    auto *passwordLabel = new QLabel(QStringLiteral("{Пароль}"), central);
    passwordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    auto *serverLabel = new QLabel(QStringLiteral("{Сервер}"), central);
    serverLabel->setObjectName(QStringLiteral("ServerLabel"));
    form->addRow(userLabel, UUser);
    form->addRow(passwordLabel, UPsw);
    form->addRow(serverLabel, serverRow);
    auto *formRow = new QHBoxLayout;
    WindowImage = new LinkLabel(QStringLiteral("WindowImage"), MakerPage(QStringLiteral("windows")), central);
    WindowImage->setPixmap(ProductPicture(MakerProduct::Window, 60, 78));
    DoorImage = new LinkLabel(QStringLiteral("DoorImage"), MakerPage(QStringLiteral("doors")), central);
    DoorImage->setPixmap(ProductPicture(MakerProduct::Door, 40, 78));
    formRow->addWidget(WindowImage, 0, Qt::AlignVCenter);
    formRow->addWidget(DoorImage, 0, Qt::AlignVCenter);
    formRow->addSpacing(10);
    formRow->addLayout(form, 1);
    layout->addSpacing(8);
    layout->addLayout(formRow);
    layout->addStretch(1);

    PB = new QProgressBar(central);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    PB->setValue(0);
    PB->setTextVisible(false);
    PB->setMaximumHeight(8);
    layout->addWidget(PB);

    auto *bottom = new QHBoxLayout;
    SBLabel = new QLabel(central);
    SBLabel->setObjectName(QStringLiteral("SBLabel"));
    bottom->addWidget(SBLabel, 1);
    ConnectButton = new QPushButton(central);
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    ConnectButton->setDefault(true);
    ConnectButton->setAutoDefault(true);
    ExitButton = new QPushButton(central);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // Buttons and the password's Enter go through the action, so all of them take the same path as
    // an automatic connect.
    connect(ConnectButton, &QPushButton::clicked, ConnectA, &QAction::trigger);
    connect(ExitButton, &QPushButton::clicked, ExitA, &QAction::trigger);
    bottom->addWidget(ConnectButton);
    bottom->addWidget(ExitButton);
    layout->addLayout(bottom);

    AddHelpKey(this, HelpTopic);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timeout is delivered by the event loop, so Timer1Timer cannot run before the constructor
    // has finished, and the constructor can still stop the timer.
    Timer1->setSingleShot(true);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TLoginF::Timer1Timer);
    Timer1->start();
}

void TLoginF::SetCaptions()
{
    PNPLabel->setText(ProductTitle());
    DSCLabel->setText(TranslateText(QStringLiteral("{Дилерская версия}")));
    // The build number is padded with zeros to three digits: 7 shows as "007", while 1234 stays
    // whole.
    SBLabel->setText(TranslateText(QStringLiteral("{Сборка} ")) +
                     QStringLiteral("%1").arg(Program().BuildNumber, 3, 10, QLatin1Char('0')));
    // Copied from the actions, so SetCaptions has to follow TranslateForm or the buttons would
    // show the texts from before the translation.
    ConnectButton->setText(ConnectA->text());
    ExitButton->setText(ExitA->text());
    ServiceButton->setText(TranslateText(QStringLiteral("{Сервис}")));
}

void TLoginF::ChooseLanguage()
{
    // The user's last choice, else the system's language.
    const QString stored = LoadStringFromRegistry(RegistryCurrentUser, BrelmoxKey, QStringLiteral("lang"));
    // The first candidate that equals an action's text wins. An empty stored value matches no
    // action and falls through to the system language; when neither matches, no language is
    // triggered.
    for (const QString &code : {stored, SystemLanguageCode()}) {
        for (QAction *language : FLanguages->actions()) {
            if (language->text() == code) {
                // Triggering runs LangExecute through the group, so a start and a user's click
                // switch the language the same way.
                language->trigger();
                return;
            }
        }
    }
}

void TLoginF::LangExecute(QAction *Language)
{
    const QString code = Language->text();
    UseLanguage(code);
    Language->setChecked(true);
    LangButton->setText(code);
    // The untranslated texts have to come back first, because a form already translated no longer
    // holds the source texts to look up. The new language must be in use by then.
    RestoreFormTexts(this);
    TranslateForm(this);
    SetCaptions();
}

void TLoginF::LoadLastLogin()
{
    // The default data folder stands in the field until a remembered server or a switch replaces
    // it, and it stays on a first run without the registry key.
    UServer->setEditText(ServerField::LocalFolderText(DefaultDataFolder()));
    if (!RegistryKeyExists(RegistryCurrentUser, BrelmoxKey))
        return;
    const auto value = [](const char *name) {
        return LoadStringFromRegistry(RegistryCurrentUser, BrelmoxKey, QString::fromLatin1(name));
    };
    if (const QString user = value("UserName"); !user.isEmpty())
        UUser->setEditText(user);
    // Folders kept in the older form ("\" before the folder) show as folders.
    const auto shown = [](const QString &Server) {
        const ServerField field = ServerField::Parse(Server, 0);
        return field.LocalFolder ? field.Text : Server;
    };
    // The list is kept as one text with a line for each server, the way SaveLastLogin joins it;
    // empty lines are dropped.
    for (const QString &server : value("UsedServers").split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        UServer->addItem(shown(server));
    // Set after the list is filled, because adding the first item to an empty combo box selects it
    // and overwrites the edit text.
    if (const QString server = value("ServerName_d"); !server.isEmpty())
        UServer->setEditText(shown(server));
    // The current value serves as the default, so a missing entry leaves the number alone.
    UBase->setValue(LoadIntegerFromRegistry(RegistryCurrentUser, BrelmoxKey, QStringLiteral("ServerBase_d"),
                                            UBase->value()));
}

void TLoginF::ReadSwitches()
{
    const CommandLine &arguments = ProgramCommandLine();
    QString value;
    // Each switch replaces its own field; one that is absent leaves the remembered value standing.
    if (arguments.FindValue(QStringLiteral("Server"), value))
        UServer->setEditText(value);
    if (arguments.FindValue(QStringLiteral("User"), value))
        UUser->setEditText(value);
    if (arguments.FindValue(QStringLiteral("Password"), value))
        UPsw->setText(value);
}

void TLoginF::ImportSupportPackage()
{
    QString folder;
    const MaintenanceHooks &hooks = ShellMaintenanceHooks();
    // Nothing happens unless an import hook is installed and the GetSupport switch names a folder.
    if (!hooks.SupportImport || !ProgramCommandLine().FindValue(QStringLiteral("GetSupport"), folder))
        return;
    // What was filed stays filed; the window comes up either way.
    try {
        // A positive result is shown as the base number; zero or less leaves the field as it was.
        if (const int client = hooks.SupportImport(folder); client > 0)
            UBase->setValue(client);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

// Prepares the fields for a fresh local database: base number 0, user "1" and no password. It does
// not connect by itself.
void TLoginF::OpenOnFirstStart(const QString &Folder)
{
    UServer->setEditText(ServerField::LocalFolderText(Folder));
    UBase->setValue(0);
    UUser->setEditText(QStringLiteral("1"));
    UPsw->clear();
}

QStringList TLoginF::UsedServers() const
{
    QStringList servers;
    for (int i = 0; i < UServer->count(); ++i)
        servers << UServer->itemText(i);
    return servers;
}

void TLoginF::AddUsedServer(const QString &Server)
{
    // The comparison covers the whole text and respects case, so "Srv" and "srv" are two entries
    // and repeated connects add no duplicates.
    if (!Server.isEmpty() && UServer->findText(Server, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        // Adding to an empty box would select the new item, so the edit text is kept and put back.
        const QString text = UServer->currentText();
        UServer->addItem(Server);
        UServer->setEditText(text);
    }
}

void TLoginF::ClearUsedServers()
{
    if (MessageDlg(QStringLiteral("Очистить список ранее используемых серверов?"), TMsgDlgType::mtConfirmation,
                   mbYes | mbCancel) != mrYes)
        return;
    // Clearing the box empties its edit as well, and the server typed there should survive the
    // loss of the list.
    const QString text = UServer->currentText();
    UServer->clear();
    UServer->setEditText(text);
}

void TLoginF::SaveLastLogin()
{
    // Automated and service runs leave the values remembered for the interactive user untouched.
    if (Flags().AutomationMode || Flags().ServiceMode)
        return;
    QList<std::pair<QString, QString>> values = {{QStringLiteral("UserName"), UUser->currentText()},
                                                 {QStringLiteral("UsedServers"), UsedServers().join(QLatin1Char('\n'))}};
    // Only a server that connected is offered again next time.
    if (UsedServers().contains(UServer->currentText()))
        values << std::pair{QStringLiteral("ServerName_d"), UServer->currentText()}
               << std::pair{QStringLiteral("ServerBase_d"), QString::number(UBase->value())};
    try {
        // A registry failure is logged and goes no further, so it can stop neither a successful
        // connect nor the closing.
        SaveStringsToRegistry(RegistryCurrentUser, BrelmoxKey, values);
    } catch (const ERegistryException &error) {
        qWarning().noquote() << "login not kept:" << error.Message();
    }
}

void TLoginF::SetServerDirectory(ServerDirectory *Directory)
{
    // The directory is borrowed, not owned, so it has to outlive its use here. While none is set,
    // the methods that need one create their own on demand.
    FDirectory = Directory;
}

// Returns true once the login and, unless the run only connects, the session start have gone
// through. Any Exception on the way is shown, the form is unlocked for another try and the result
// is false.
bool TLoginF::ConnectAExecute()
{
    if (!FDirectory) {
        FOwnDirectory = std::make_unique<FirebirdServerDirectory>();
        FDirectory = FOwnDirectory.get();
    }
    TBRSRV &module = EnsureBRSRV();
    LockFormControls(this);
    // With the text selected, a password typed after a refusal replaces the old one.
    UPsw->selectAll();
    PB->setValue(0);
    bool waiting = false;
    try {
        LoginConnect login(module, *FDirectory);
        // Resolving is a separate step from LogIn here, so the window already shows the parsed
        // server and number while the login runs.
        const ServerField field = login.SetServerPath(UServer->currentText(), UBase->value());
        UServer->setEditText(field.Text);
        // A local folder leaves the shown number alone.
        if (!field.LocalFolder)
            UBase->setValue(field.BaseNumber);
        PB->setValue(1);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
        // User and password are read beforehand, so the work given to RunConnectWork touches no
        // widgets.
        const QString user = UUser->currentText();
        const QString password = UPsw->text();
        RunConnectWork(*PB, ConnectShare, [&] { login.LogIn(field, user, password); });
        // Has to come before SaveLastLogin, which writes the server name only when the list
        // contains it. Both precede the session start, so a session that fails to start still
        // leaves the login remembered.
        AddUsedServer(UServer->currentText());
        SaveLastLogin();
        if (!Flags().ConnectOnly) {
            ShowTrayIcon();
            // A starter that has been set takes the place of the normal session start.
            if (WorkSessionStarter)
                WorkSessionStarter();
            else
                StartWorkSession();
            // Reached after the session has started without an exception, so a failed start leaves
            // the window open.
            if (!Flags().AutomationMode && !Flags().ServiceMode)
                close();
        }
    } catch (const Exception &error) {
        // Override cursors are stacked, so one is restored only if it was set; SetServerPath can
        // fail before that.
        if (waiting)
            QGuiApplication::restoreOverrideCursor();
        // Unlocked before the message, so the form is usable as soon as the user closes it.
        UnlockFormControls(this);
        ShowError(error);
        return false;
    }
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
    UnlockFormControls(this);
    return true;
}

void TLoginF::ShowSessionProgress(int Position)
{
    // Maps the session's 0 to 100 onto the part of the gauge after the connect: 50 gives 20 + 50 *
    // 80 / 100 = 60.
    const int position = ConnectShare + Position * (PB->maximum() - ConnectShare) / 100;
    // The gauge moves forward only, so a late or repeated lower position is ignored.
    if (position > PB->value())
        PB->setValue(position);
}

void TLoginF::ShowTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The icon is created once and belongs to the window; a later connect just updates its tooltip
    // with the new server and base.
    if (!LoginTrayIcon) {
        LoginTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
        LoginTrayIcon->setObjectName(QStringLiteral("LoginTrayIcon"));
    }
    LoginTrayIcon->setToolTip(QStringLiteral("Программа расчета окон Brelmox - ") + UServer->currentText() +
                              QStringLiteral(" : ") + QString::number(UBase->value()));
    LoginTrayIcon->show();
    // The balloon shows once a desktop session.
    if (!CreateSessionMarker(QStringLiteral("Brelmox.balloon")))
        return;
    LoginTrayIcon->showMessage(QStringLiteral("Программа расчета окон Brelmox"),
                               TranslateText(QStringLiteral("{Служба поддержки пользователей Brelmox}")),
                               QSystemTrayIcon::Information, 15000);
}

void TLoginF::ConfigAExecute()
{
    // Text that starts with a backslash opens no base list.
    if (UServer->currentText().startsWith(QLatin1Char('\\')))
        return;
    if (!FDirectory) {
        FOwnDirectory = std::make_unique<FirebirdServerDirectory>();
        FDirectory = FOwnDirectory.get();
    }
    try {
        EditServerBaseList(*FDirectory, UServer->currentText(), UBase->value(), this);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TLoginF::FixBaseAExecute()
{
    // The login window stays hidden during the repack. The inner block destroys the repack window
    // before this one returns, so its closing work is finished by then.
    hide();
    {
        TFixBaseF repack(this);
        repack.exec();
    }
    show();
    activateWindow();
}

void TLoginF::AboutAExecute()
{
    TAboutBox about(this);
    about.exec();
}

void TLoginF::UUserDropDown()
{
    if (!FDirectory) {
        FOwnDirectory = std::make_unique<FirebirdServerDirectory>();
        FDirectory = FOwnDirectory.get();
    }
    try {
        TBRSRV &module = EnsureBRSRV();
        // Fills the connection values from the fields without checking a user, so the names can be
        // listed before anyone has logged in. The values are shared and stay changed afterwards.
        LoginConnect(module, *FDirectory).SetServerPath(UServer->currentText(), UBase->value());
        module.SetDBPaths(false);
        module.OpenDatabase(dbOrders);
        FbStatement query(module.IBTransactionO(),
                          QStringLiteral("select distinct users.name from users order by users.name"));
        query.Execute();
        // The old list is cleared after the query has run, so a failed connection leaves it in
        // place. The typed name is put back because clearing and adding both change the edit.
        const QString text = UUser->currentText();
        UUser->clear();
        while (query.Fetch())
            UUser->addItem(query.Value(0).toString());
        UUser->setEditText(text);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

void TLoginF::Timer1Timer()
{
    Timer1->stop();
    // With the signal disconnected, restarting the timer would not run the automatic connect
    // again.
    disconnect(Timer1, &QTimer::timeout, this, &TLoginF::Timer1Timer);
    if (ProgramCommandLine().FindSwitch(QStringLiteral("Autoload"))) {
        // The trigger runs the whole connect before it returns. Outside automation the program
        // then saves and quits, whether or not the login succeeded.
        ConnectA->trigger();
        if (!Flags().AutomationMode) {
            SaveOnClose();
            QCoreApplication::quit();
        }
    }
    if (Flags().AutomationMode)
        ConnectA->trigger();
}

void TLoginF::ShowHelpByID(int ID)
{
    ShowHelpTopic(ID);
}

void TLoginF::ShowHelpIndex()
{
    ShowHelpContents();
}

void TLoginF::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Each time the window appears, also after a repack, the password is ready for typing, as the
    // other fields are usually filled already.
    UPsw->setFocus();
}

void TLoginF::SaveOnClose()
{
    // An Autoload run and the destructor both come here; the flag lets the first call do the work.
    if (FSaved)
        return;
    FSaved = true;
    if (LoginTrayIcon)
        LoginTrayIcon->hide();
    QStringList servers = UsedServers();
    // The sorted list goes back into the box before SaveLastLogin, which reads the servers from
    // there. The sort goes by character code, so "Z" comes before "a".
    std::sort(servers.begin(), servers.end());
    const QString text = UServer->currentText();
    UServer->clear();
    UServer->addItems(servers);
    UServer->setEditText(text);
    SaveLastLogin();
    try {
        // The button's text is the language code, the form that ChooseLanguage compares with the
        // actions at the next start.
        SaveStringToRegistry(RegistryCurrentUser, BrelmoxKey, QStringLiteral("lang"), LangButton->text());
    } catch (const ERegistryException &) {
        // The language is chosen again from the locale next time.
    }
}

void TLoginF::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Emitted after the base class has handled the event. Nothing is saved here; that is left to
    // SaveOnClose.
    Q_EMIT Closed();
}
