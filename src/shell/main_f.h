#pragma once

#include "shell/main_params.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QSystemTrayIcon>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class CalcPanel;
class DataSet;
class ModelDesigner;
class TECXMLParser;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QPushButton;
class QRadioButton;
class TConfigGrid;
class TCtrl;
struct MainWorkContainers;

// What the model-selection window reads from the session; the session fills
// it from the data modules, tests with their own values.
struct MainSource {
    std::function<int()> ClientID;
    // The catalogue's update marker and update label.
    std::function<QString()> ObnGUI;
    std::function<QString()> ObnStr;
    // The Expr of the catalogue's params row -3: the least build the
    // database works with (empty: any).
    std::function<QString()> MinimumBuild;
    // A text item of the global configuration document.
    std::function<QString(const QString &Name)> GlobalConfigText;
    // Ends the application (a database that needs a newer build).
    std::function<void()> Terminate;
    // The user notices of the catalogue (ID, Name, URL, IMG); optional.
    DataSet *Notices = nullptr;
    // The login window's progress gauge; optional.
    std::function<void(int Position)> Gauge;
    // The orders window, which the tray icon shows and hides; optional.
    std::function<QWidget *()> OrdersWindow;
};

// Where a notice's address leads. The address is database data, so only a
// help topic number or an http(s) page is followed, never a file or a
// program.
struct NoticeTarget {
    int HelpTopic = 0;
    QUrl Page;
};
NoticeTarget NoticeTargetOf(const QString &Address);

// The commands of later subsystems, by the name of the action that runs
// them; an action without a command does nothing.
using MainCommands = QHash<QString, std::function<void()>>;
MainCommands &MainCommandHooks();

// The hidden model-selection window: it holds the session's shared commands
// (its actions), the per-client window parameters, the logo data set of the
// reports and the catalogue's update marker.
class Tmain : public QDialog {
    Q_OBJECT
public:
    explicit Tmain(MainSource Source, QWidget *parent = nullptr);
    ~Tmain() override;

    // What the window reads from the session.
    const MainSource &Source() const { return FSource; }

    // The window parameters of the session.
    MainParams Params;
    QString ObnGUI;
    // The logo the reports print; the built-in one unless the configuration
    // holds a PNG.
    QImage Logo;
    std::unique_ptr<DataSet> LogoCD;
    // The picture the calculation panel draws the construction into.
    QImage CIMAGE;
    std::unique_ptr<MainWorkContainers> Work;

    QLabel *Label2 = nullptr; // update number
    QLabel *Label3 = nullptr; // version and build
    QRadioButton *VertImpostsRB = nullptr;
    QRadioButton *HorzImpostsRB = nullptr;
    QPushButton *CloseButton = nullptr;
    QLabel *GuideLink = nullptr;
    QLabel *AboutLink = nullptr;
    QLabel *LocalWarning = nullptr;
    QLabel *ServerWarning = nullptr;
    QTimer *TimerHideW = nullptr;
    QFrame *NoticePanel = nullptr;
    QLabel *NoticeTitle = nullptr;
    QLabel *NoticeImage = nullptr;
    QPushButton *NoticePrior = nullptr;
    QPushButton *NoticeNext = nullptr;
    // One of them shows on the first window of a desktop session.
    std::array<QFrame *, 3> PromoPanels{};
    // The preview area's search and filters, and the configuration grid:
    // they change nothing outside the window.
    QLineEdit *SearchEdit = nullptr;
    QGroupBox *NameFilterGB = nullptr;
    QRadioButton *FromStartRB = nullptr;
    QRadioButton *ContainsRB = nullptr;
    QGroupBox *SashFilterGB = nullptr;
    QCheckBox *SashFilterCB = nullptr;
    QSpinBox *SashCountEdit = nullptr;
    TConfigGrid *SG1 = nullptr;

    QAction *Action(const QString &Name) const;
    // The actions in their order, for the menus that offer them.
    const QList<QAction *> &Actions() const { return FActions; }

    void LoadParams();
    void SaveParams();
    void SetObnLabels();
    // Shows the notice panel on the current notice; with no notices and
    // Placeholder false nothing happens.
    void ShowNotice(bool Placeholder);
    // A click on the notice picture.
    void OpenNotice();
    // A click on the tray icon: with "HIDEINTRAY" given, shows or hides the
    // orders window while this window is hidden or the orders window is
    // active.
    void TrayIconActivated(QSystemTrayIcon::ActivationReason Reason);

    // Model loads and the calculation go to the calculation panel and the
    // designer window the session hands in; until then they raise.
    void SetCalcWindows(CalcPanel *Panel, ModelDesigner *Designer);
    void LoadModelFromXML(TECXMLParser *Document);
    void InitNewCalc(bool Act);
    void LoadLastConstrParams();
    QString GetPaneDSC() const;
    // Stored constructions and model files go to the same panel and designer.
    void LoadConstructionFromBase(bool RefreshConstr);
    void ReCalcFromRS1();
    // "{Загрузить конструкцию}": a model file the user picks into the panel.
    void LoadFromFileAExecute();
    void MakeRecalc();
    void ClearNewCalc();
    // Makes a panel the dialog of the bulk change of order parameters.
    void ChParamsToCTRL(TCtrl &CTRL, bool ShowRed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CalcPanel &Panel() const;
    ModelDesigner &Designer() const;

    CalcPanel *FCalcPanel = nullptr;
    ModelDesigner *FDesigner = nullptr;

    void CreateActions();
    void CheckMinimumBuild();
    void LoadLogo();
    void CreateLogoCD();
    void CreateNoticePanel(QWidget *parent);
    void CreatePromoPanels(QWidget *parent);
    QWidget *CreatePreview(QWidget *parent);
    QWidget *CreateConfigBox(QWidget *parent);
    // A label that opens the address in its hint when clicked.
    QLabel *AddressLabel(QWidget *parent, const char *name, const QString &text, const QString &address);
    void OpenAddress(const QString &Address);
    void Gauge(int Position);
    void ShowConnectionInTitle();
    void HideHints();
    // The notices of the first show: a desktop session's first window gives
    // the promotional panel its turn, the next shows the newest notice.
    void ShowEvents();
    bool ConfigFlag(const QString &Name) const;

    MainSource FSource;
    QList<QAction *> FActions;
    bool FShown = false;
};

// The session's single instance; nullptr outside a session.
extern Tmain *mainF;
