#pragma once

#include <QDialog>
#include <QStyle>
#include <QWidget>

#include <functional>

class PreparedReport;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolBar;
class ReportExportFilter;
class ReportPageView;

// What the caller of a preview decides.
struct ReportPreviewHooks {
    // A double click on a memo edits its text in the pages.
    bool AllowEdit = false;
    // The printer of the output; unknown names print on the default printer.
    QString PrinterName;
    bool ShowPrintDialog = true;
    // After the pages went to the printer (the print record).
    std::function<void()> OnPrinted;
    // Sends the pages by mail; without it there is no mail action.
    std::function<void(const PreparedReport &pages, const QString &title)> SendMail;
    // Dresses each export's filter once the preview has named its file by
    // the title: the caller's file name, folder and begin-export hook.
    std::function<void(ReportExportFilter &filter)> PrepareExport;
};

// Prepared pages on screen with their tools: paging, zoom, find, print,
// export, mail, open and save of prepared-pages files and, where the caller
// allows it, corrections of memo texts. Other windows embed it.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percent };

    explicit ReportPreview(QWidget *parent = nullptr);

    // The pages stay the caller's: edits and opening a file change them.
    void SetPages(PreparedReport *pages, const QString &title = {});
    PreparedReport *Pages() const { return FPages; }
    void SetHooks(ReportPreviewHooks hooks);
    const QString &Title() const { return FTitle; }

    int PageIndex() const;
    void SetPageIndex(int index);
    void SetZoom(ZoomMode mode);
    void SetZoomPercent(int percent);
    ZoomMode Zoom() const { return FZoom; }
    // Screen pixels a page unit.
    double Scale() const;

    // Finds a memo holding the text (any case) from the start of the shown
    // page on; the hit is shown and framed. FindNext goes on after the hit
    // and wraps to the first page. False when no memo holds it.
    bool Find(const QString &text);
    bool FindNext();
    // The page and the object index of the last hit, -1 for none.
    int HitPage() const { return FHitPage; }
    qsizetype HitObject() const { return FHitObject; }

    void Print();
    void Export(const QString &filterName);
    void Open();
    void Save();
    // Asks for the new text of a memo of the shown page (when editing is allowed).
    void EditMemo(qsizetype object);

    QToolBar *ToolBar = nullptr;
    QAction *FirstA = nullptr;
    QAction *PriorA = nullptr;
    QAction *NextA = nullptr;
    QAction *LastA = nullptr;
    QSpinBox *PageBox = nullptr;
    QLabel *PageCountLabel = nullptr;
    // Fit to the page width, the whole page, or a percentage.
    QComboBox *ZoomBox = nullptr;
    QAction *FindA = nullptr;
    QAction *FindNextA = nullptr;
    QAction *PrintA = nullptr;
    QAction *ExportA = nullptr;
    QMenu *ExportMenu = nullptr;
    QAction *MailA = nullptr;
    QAction *OpenA = nullptr;
    QAction *SaveA = nullptr;
    QAction *EditA = nullptr;
    // Hidden unless a window shows the preview as a whole.
    QAction *CloseA = nullptr;
    QScrollArea *Scroll = nullptr;
    ReportPageView *View = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QAction *AddAction(const char *name, const char *text, const QKeySequence &key, bool onToolBar = true);
    QAction *AddIconAction(const char *name, const char *text, QStyle::StandardPixmap icon, const QKeySequence &key);
    void FillExportMenu();
    bool MayReplaceFilesWritten(const ReportExportFilter &filter, const QString &fileName) const;
    void AskFind();
    bool FindFrom(int page, qsizetype object);
    void PagesChanged();
    void UpdateZoom();
    void UpdateControls();

    PreparedReport *FPages = nullptr;
    QString FTitle;
    ReportPreviewHooks FHooks;
    ZoomMode FZoom = ZoomMode::PageWidth;
    int FPercent = 100;
    QString FFindText;
    int FHitPage = -1;
    qsizetype FHitObject = -1;
};

// The preview as a window of its own.
class ReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewForm(QWidget *parent = nullptr);

    ReportPreview *Preview = nullptr;
};

// Shows the pages modally in a preview window titled by the report's name.
void ShowPreparedReport(PreparedReport &pages, const QString &title, const ReportPreviewHooks &hooks = {},
                        QWidget *parent = nullptr);
