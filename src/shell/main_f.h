#pragma once

#include "shell/main_params.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>

class DataSet;
class QAction;
class QFrame;
class QLabel;
class QTimer;
class QPushButton;
class QRadioButton;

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

    // The window parameters of the session.
    MainParams Params;
    QString ObnGUI;
    // The logo the reports print; the built-in one unless the configuration
    // holds a PNG.
    QImage Logo;
    std::unique_ptr<DataSet> LogoCD;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void CreateActions();
    void CheckMinimumBuild();
    void LoadLogo();
    void CreateLogoCD();
    void CreateNoticePanel(QWidget *parent);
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
