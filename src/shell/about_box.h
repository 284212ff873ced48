#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class LinkLabel;
class QCursor;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

// The hidden holder of the change lists: tab sheet "t" + n with the memo
// "m" + n holding the changes of build n, one a line, each line starting
// with its tag. The lists are the program's release notes, built in.
class TVHF : public QWidget {
    Q_OBJECT
public:
    explicit TVHF(QWidget *parent = nullptr);
    ~TVHF() override;

    QTabWidget *TR = nullptr;
    // The lines of the memo of build n; empty when the build has none.
    QStringList MemoLines(int Build) const;
};

extern TVHF *VHF;

// The tags of a change and their colours, in the order the page lists them.
struct HistoryTag {
    const char *Tag;
    const char *Colour;
};
inline constexpr HistoryTag HistoryTagColors[] = {
    {"[N]", "Green"}, {"[F]", "Blue"}, {"[C]", "Red"}, {"[W]", "Navy"}};

// One build's section: its heading, then its lines tag by tag; lines without
// a tag are left out.
void AddTextToHistory(QString &Page, int Build, const QStringList &Lines);
// The whole history page, builds from Newest down to 1; a build whose memo
// gives no lines has no section.
QString HistoryPage(int Newest, const std::function<QStringList(int Build)> &MemoLines);

// The change history window "История изменений Brelmox", maximised.
class TVHAboutF : public QDialog {
    Q_OBJECT
public:
    explicit TVHAboutF(QWidget *parent = nullptr);

    QTextBrowser *WebBrowser1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};

// WebBrowserLoadHtml: the page as the browser's document.
void WebBrowserLoadHtml(QTextBrowser *Browser, const QString &Html);

// The about box: the title with the version, the maker's support contacts,
// each opening its address, and the change history.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabItem1 = nullptr;
    QLabel *ProductLabel = nullptr;
    QLabel *ContactLabel = nullptr;
    // SiteLabel, ForumLabel, MessengerLabel and MailLabel.
    QList<LinkLabel *> ContactLinks;
    QPushButton *HistoryButton = nullptr;
    QPushButton *UpdatesButton = nullptr;
    QPushButton *OLE = nullptr;
    QPushButton *OKButton = nullptr;

    // The history page in the history window, shown modally.
    void HistoryAExecute();
    // The update window over the locked login window, after a login without
    // a session when none runs yet.
    void GetUpdatesAExecute();
    // The page the history command shows.
    QString HistoryText() const;
    // Registers the program as the user's automation server: starts it with
    // "/regserver", which writes the activation file and ends without a
    // window; the file is the user's own, so no rights are asked for. The
    // user is told whether it was written.
    void OLEClick();
    // Runs this program with the arguments and waits for its end; false when
    // it cannot start or ends with an error.
    std::function<bool(const QStringList &Arguments)> StartProgram;
};

// The program's drag-copy cursor "CAT_DRAG_COPY" while a scope of this type
// lives (the program's start to its end); nullptr outside one.
class DragCopyCursorScope {
public:
    DragCopyCursorScope();
    ~DragCopyCursorScope();
    DragCopyCursorScope(const DragCopyCursorScope &) = delete;
    DragCopyCursorScope &operator=(const DragCopyCursorScope &) = delete;
};
const QCursor *DragCopyCursor();
