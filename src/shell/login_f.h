#pragma once

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QActionGroup;
class LinkLabel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class ServerDirectory;
class TBRSRV;

// A combo box that reports when its list is about to open.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// The login window, the application's main form: the user, the password,
// the server (a database server with the number of a database in its base
// list, or "\" and a local folder) and the connect that starts the working
// session. It also edits a server's base list, repacks a database, switches
// the interface language and opens the about box and help.
class TLoginF : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate: translation, language, the last login, the switches.
    explicit TLoginF(QWidget *parent = nullptr);
    // FormDestroy: the tray icon goes, the login and the language are kept.
    ~TLoginF() override;

    DropDownComboBox *UUser = nullptr;
    QLineEdit *UPsw = nullptr;
    QComboBox *UServer = nullptr;
    QSpinBox *UBase = nullptr;
    QProgressBar *PB = nullptr;
    QLabel *PNPLabel = nullptr;
    QLabel *DSCLabel = nullptr;
    QLabel *SBLabel = nullptr;
    // The maker's logo and the two product pictures, each opening a page of
    // the maker's site.
    LinkLabel *LogoImage = nullptr;
    LinkLabel *WindowImage = nullptr;
    LinkLabel *DoorImage = nullptr;
    QPushButton *ConnectButton = nullptr;
    QPushButton *ExitButton = nullptr;
    QToolButton *LangButton = nullptr;
    QToolButton *ServiceButton = nullptr;
    QToolButton *ConfigButton = nullptr;
    QTimer *Timer1 = nullptr;

    QAction *ConnectA = nullptr;
    QAction *ConfigA = nullptr;
    QAction *FixBaseA = nullptr;
    QAction *AboutA = nullptr;
    QAction *ExitA = nullptr;
    QAction *RU = nullptr;
    QAction *UA = nullptr;
    QAction *EN = nullptr;
    QAction *DE = nullptr;
    QAction *IT = nullptr;
    QAction *PL = nullptr;
    QAction *LocalhostItem = nullptr;
    QAction *LocalBaseItem = nullptr;
    QAction *ClearListItem = nullptr;

    // The servers used before (the server field's list).
    QStringList UsedServers() const;

    // Whether the login succeeded; a failure has been shown.
    bool ConnectAExecute();
    void ConfigAExecute();
    void FixBaseAExecute();
    void AboutAExecute();
    void LangExecute(QAction *Language);
    void UUserDropDown();
    void Timer1Timer();
    void ShowHelpByID(int ID);
    void ShowHelpIndex();

    // The working session's start at Position (0 to 100) on the part of the
    // gauge after the connect's; the gauge never goes back.
    void ShowSessionProgress(int Position);

    // The first start on a fresh data folder: that folder and the first user.
    void OpenOnFirstStart(const QString &Folder);

    // The tray icon a login shows where the desktop has a tray; nullptr
    // before the login and without a tray.
    QSystemTrayIcon *TrayIcon() const { return LoginTrayIcon; }

    // The servers the window asks (the real ones unless a test sets its own).
    void SetServerDirectory(ServerDirectory *Directory);
    // The working session the connect starts (StartWorkSession unless set).
    std::function<void()> WorkSessionStarter;

Q_SIGNALS:
    // The window closed: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateComponents();
    QAction *NewAction(const char *Name, const QString &Caption);
    void SetCaptions();
    void ChooseLanguage();
    void LoadLastLogin();
    void SaveLastLogin();
    void ReadSwitches();
    // "GetSupport": files the support package, whose client number becomes
    // the database number.
    void ImportSupportPackage();
    void AddUsedServer(const QString &Server);
    void ClearUsedServers();
    void ShowTrayIcon();
    void SaveOnClose();

    QActionGroup *FLanguages = nullptr;
    std::unique_ptr<ServerDirectory> FOwnDirectory;
    ServerDirectory *FDirectory = nullptr;
    QSystemTrayIcon *LoginTrayIcon = nullptr;
    bool FSaved = false;
};

// The single instance, the application's main form.
extern TLoginF *LoginF;

// The database access module, made by the first connect and kept to the end.
TBRSRV &EnsureBRSRV();
void FreeBRSRV();
