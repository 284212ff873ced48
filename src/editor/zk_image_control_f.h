#pragma once

#include "editor/core/editor_control.h"
#include "editor/core/new_model.h"
#include "editor/core/zk_editor_view.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class DataSet;
class DataSource;
class DBGrid;
class ModelLibrary;
class TZkImage;
class ZkImageWidget;
struct ModelTemplateGrid;

// What the session tells the editor's form; the session fills it when it
// starts. Empty hooks mean no desktop session: the link labels stay hidden.
struct ZkImageControlSession {
    // Creates the named marker of the desktop session; true only for the
    // call that created it.
    std::function<bool(const QString &Name)> CreateSessionMarker;
    // The database server's name, empty when the program works with local
    // database files.
    std::function<QString()> ServerName;
    // Whether the global configuration hides notices ("HideEvents").
    std::function<bool()> HideEvents;
    // The model library's table and the reservation of its record IDs.
    std::function<DataSet *()> Models;
    std::function<int()> ReserveModelId;
    // Before a confirmed library load: a construction already added to the
    // order stays there, and the loaded model starts the next one.
    std::function<void()> StartLibraryModel;
};
ZkImageControlSession &ZkImageControlSessionHooks();

// The graphic editor's control form: the level tabs with their tool panels,
// one drawing shared by the level tabs, the model tab and the picture export.
// Level tabs carry their level in the property "Tag" (-1 the model tab).
class TZkImageControlF : public QWidget, public NewModelHost {
    Q_OBJECT
public:
    explicit TZkImageControlF(QWidget *Parent = nullptr);
    ~TZkImageControlF() override;

    // The construction being edited and the one that draws library previews.
    std::unique_ptr<TZkImage> ZkImage;
    std::unique_ptr<TZkImage> ZkImageModel;
    // The host's calculate button; none until the host sets it.
    QAbstractButton *BitBtnCalc = nullptr;

    QTabWidget *PageControl1;
    QWidget *TabSheetModel;
    QWidget *TabSheetL0;
    QWidget *TabSheetL1;
    QWidget *TabSheetL2;
    QWidget *TabSheetL3;
    QWidget *TabSheetL4;
    QWidget *TabSheetL5;
    QWidget *TabSheetL6;
    QWidget *TabSheetL9;
    ZkImageWidget *Img;
    QLabel *ZkImageModelI;
    QLabel *LabelFB1;
    QLabel *LabelFB2;
    QLabel *LabelA1;
    QLabel *LabelA2;
    QTimer *TimerHideW;
    QSpinBox *SpinEditW;
    QSpinBox *SpinEditH;
    QCheckBox *CheckBox4SSizes;
    QCheckBox *Check5BoxGSizes;
    QCheckBox *CheckBox5LineNames;
    QList<QAction *> ActionList1;

    // The model tab: the new-model commands, the template grid (its cells
    // hold the popup items' codes) and the choice of through imposts.
    QPushButton *BitBtnRectModelA;
    QPushButton *BitBtnGenModel;
    QLabel *Panel32;
    QTableWidget *SG1;
    QMenu *PopupMenuModels;
    QRadioButton *RadioButtonI0;
    QRadioButton *RadioButtonI1;
    // The model library: its table (none until the host assigns it) and the
    // grid of its names; ZkImageModelI shows the previewed model.
    DataSource *ds_models;
    DBGrid *DBGrid1;

    // The action of that name.
    QAction *Action(const QString &Name) const;

    // Builds the active tab's level; a Sender marks the user's switch. The
    // program switches levels by making a tab current and calling it with
    // nullptr; the user's switches call it themselves.
    void PageControl1Change(QObject *Sender);
    void IncMST();
    void DecMST();
    // The keys of the form and of its host; true when the key is consumed.
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void T16Execute(QAction *Sash);
    // The frame's arc commands; the last two ask their count first.
    void ConvertToArcAExecute();
    void ConvertToHalfArcAExecute();
    void ConvertPointsToArcAExecute();
    void ConvertArcToLinesAExecute();
    void LinkClick(QLabel *Link);
    void TimerHideWTimer();

    void NewModelAExecute();
    void GenerateSnadartModelAExecute();
    // The template grid as the template rules read it.
    ModelTemplateGrid TemplateGrid() const;
    // A popup item's code into every selected cell, then the new sketch.
    void F1Click(QAction *Item);
    // Empties every cell; the sketch stays.
    void N1Click();

    // Fills an empty library with the starter models.
    void TabSheetModelShow();
    // Shows the current library record when it changed.
    void ds_modelsDataChange();
    // Shows the current record again, say over a template sketch.
    void DBGrid1CellClick();
    void LoadModelAExecute();
    void SaveModelAExecute();
    void DeleteModelAExecute();

    // Level switches and alignments for the new-construction commands.
    void ShowLevel(int Level) override;
    void LineAlign(int Kind) override;
    void AlignStvImpostUP() override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void BuildTabs();
    void BuildModelTab();
    QWidget *BuildModelTools();
    void BuildTemplateGrid();
    void BuildModelPopup();
    void ShowTemplateSketch();
    // Keys of the model tab's lists: Enter builds the template or loads the
    // model, Delete empties the selected cells or deletes the model; true
    // when the key is consumed.
    bool ModelTabKey(QWidget *Target, int Key);
    QWidget *BuildModelLibrary();
    // The library over ds_models' data set; none without one.
    std::unique_ptr<ModelLibrary> Library();
    void ShowPreview(bool Force);
    // Draws the stored model or the template sketch again at the picture's
    // size, which the first showing of the tab and every resize change.
    void DrawModelPicture();
    void BuildLevelTools();
    void BuildActions();
    QAction *AddAction(const char *Name, const QString &Caption, std::function<void()> Handler,
                       const QString &Hint = {});
    QVBoxLayout *ToolPanel(QWidget *Sheet);
    void AddButtons(QVBoxLayout *Panel, const QStringList &Names);
    void AddDivisionRow(QVBoxLayout *Panel);
    void AddBindingGroup(QVBoxLayout *Panel);
    QCheckBox *AddSwitch(QVBoxLayout *Panel, const char *Name, const QString &Caption, const QString &Key);
    QLabel *AddLink(const char *Name, const QString &Caption, const QColor &Color, const QString &Address);
    // Runs a command; a refusal shows its message, and the picture follows.
    void Run(const std::function<void()> &Command);
    void ExportPicture(bool ToFile);
    // The tab about to change is the user's choice (until the event ends).
    void MarkUserSwitch();
    void ReadRegistry();
    void WriteRegistry();
    QList<QLabel *> Links() const;

    ZkEditorView FView;
    // Draws the library's previews.
    ZkEditorView FModelView;
    std::unique_ptr<EditorControl> FControl;
    enum class ModelPicture { None, StoredModel, TemplateSketch };
    ModelPicture FModelPicture = ModelPicture::None;
    const QKeyEvent *FPreviewed = nullptr;
    QObject *FPreviewedBy = nullptr;
    bool FUserSwitch = false;
};
