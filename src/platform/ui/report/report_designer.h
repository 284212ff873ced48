#pragma once

#include "platform/ui/report/report_preview.h"
#include "platform/ui/report/template_element.h"

#include <QDialog>

#include <vector>

class DesignerCanvas;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class Report;

// What the caller of the designer decides.
struct ReportDesignerHooks {
    // Runs before designing and before each preview, ahead of preparing.
    std::function<void(Report &report)> BeginDoc;
    ReportPreviewHooks Preview;
};

// The report designer: the template's pages, bands and objects as a tree, the
// selected element's properties, the band canvas, the script with its check,
// the data the report reads and the functions its script may call. It edits a
// copy of the report's template: the report takes it on preview and save.
class ReportDesignerForm : public QDialog {
    Q_OBJECT
public:
    explicit ReportDesignerForm(Report &report, ReportDesignerHooks hooks = {}, QWidget *parent = nullptr);
    ~ReportDesignerForm() override;

    const ReportTemplate &Template() const { return FTemplate; }
    const QString &FileName() const { return FFileName; }
    bool Modified() const { return FModified; }

    // A file that does not read as a template keeps the open one and shows why.
    bool OpenFile(const QString &fileName);
    // A template the designer did not change goes back as it was read.
    bool SaveFile(const QString &fileName);
    void Select(const TemplateElement &element);
    const TemplateElement &Selection() const { return FSelection; }
    void InsertObject(ReportObjectKind kind);
    void DeleteSelection();
    void Undo();
    // Compiles the script; on an error shows its message and puts the cursor there.
    bool CheckScript();
    void Preview();

    QAction *OpenA = nullptr;
    QAction *SaveA = nullptr;
    QAction *SaveAsA = nullptr;
    QAction *UndoA = nullptr;
    QAction *DeleteA = nullptr;
    QAction *InsertMemoA = nullptr;
    QAction *InsertPictureA = nullptr;
    QAction *InsertLineA = nullptr;
    QAction *InsertBarcodeA = nullptr;
    QAction *PreviewA = nullptr;
    QTreeWidget *ObjectTree = nullptr;
    QTableWidget *PropertyTable = nullptr;
    QTabWidget *Tabs = nullptr;
    DesignerCanvas *Canvas = nullptr;
    QPlainTextEdit *ScriptEdit = nullptr;
    QPushButton *CheckScriptButton = nullptr;
    QLabel *ScriptMessage = nullptr;
    QTreeWidget *DataTree = nullptr;
    QTreeWidget *FunctionTree = nullptr;
    QLabel *FunctionInfo = nullptr;

private:
    QAction *AddAction(QToolBar *bar, const char *name, const char *text, const QKeySequence &key = {});
    QWidget *CreateScriptPage();
    QWidget *CreateSidePanel();
    // Applies an edit to a copy of the template and keeps it, undoable, when
    // the edit succeeds.
    bool Change(const std::function<bool(ReportTemplate &)> &edit);
    void PlaceObject(const TemplateElement &object, const QRectF &rect);
    void NudgeObject(const TemplateElement &object, double dx, double dy, bool resize);
    void PropertyEdited(int row);
    void Open();
    bool Save(bool askName);
    void ShowTemplate();
    void FillTree();
    void FillProperties();
    void FillData();
    void FillFunctions();
    void SetModified(bool modified);
    QTreeWidgetItem *TreeItemOf(const TemplateElement &element) const;

    Report &FReport;
    ReportDesignerHooks FHooks;
    ReportTemplate FTemplate;
    std::vector<ReportTemplate> FUndo;
    QByteArray FReadBytes; // the file as read, while unchanged
    QString FFileName;
    bool FModified = false;
    bool FFilling = false;
    TemplateElement FSelection;
};

// Runs the begin-document hook (which may add the report's data) and shows
// the designer modally.
void DesignReport(Report &report, const ReportDesignerHooks &hooks = {}, QWidget *parent = nullptr);
