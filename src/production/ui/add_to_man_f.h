#pragma once

#include "calc/document/calc_document.h"
#include "production/batch_contents.h"
#include "production/batch_options.h"
#include "production/cut_job.h"
#include "production/job_profiles.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CutJobPreparation;
class CutJobReports;
class DataSource;
class DBLookupComboBox;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QVBoxLayout;
class QWidget;
class SessionPreparationWorld;

// What the batch window takes of the orders window that opens it.
struct BatchWindowContext {
    QString BatchName;
    QDate BatchDate;
    QDate CalendarDate;
    bool OnBatchesPage = false; // the batches page is active, its batch list shown
    QString PageName;           // the component name of the active page
    // The orders window's LoadParFOf and its remnant stock action.
    std::function<void()> LoadOrderHeader;
    std::function<void()> ShowRemnantStock;
};

// "Оптимизация раскроя профилей": the production batch window over the
// orders selected in the orders window. It lists their combinations, keeps
// its options per user and page, prepares the cut jobs ("Обработать") and
// runs the optimisation step with the marks.
class TAddToManf : public QDialog {
    Q_OBJECT
public:
    explicit TAddToManf(BatchWindowContext Context, QWidget *Parent = nullptr);
    ~TAddToManf() override;

    // The constructions of the selected orders (All) or of the current one;
    // raises on a missing catalogue record or a refused right.
    void RefreshOffers(bool All);
    // What the last RefreshOffers found.
    const BatchContents &Contents() const { return FContents; }
    void PrepareOptAExecute();
    void MakeOptAExecute();
    // The shared job name of the current job index, as the marks name it.
    void UpdateZPartName();

    const std::vector<CutJob> &Jobs() const;
    int CurrentJob() const { return FCurrentJob; }
    void SetCurrentJob(int Job) { FCurrentJob = Job; }
    const QString &JobName() const { return FJobName; }
    const std::vector<JobProfileRow> &JobProfiles(int Job) const;
    std::vector<JobProfileRow> &JobProfiles(int Job);
    const BatchWindowContext &Context() const { return FContext; }
    const QList<int> &ProcessedOrderList() const;
    bool WasteOverPlanFlag = false;

    // The job outputs: the reports of a job and the files they produced.
    CutJobReports &JobReports() { return *FJobReports; }
    // The standard set of job Job's reports, the stage shown in the caption.
    void RunCutJobsReports(int Job);
    // The job whose row button was pressed last (0: none).
    int SelectedJob() const { return FSelectedJob; }
    // The output menu of job Job, rebuilt; ShowSTReportsAExecute pops it up.
    void BuildStReportMenu(int Job);
    void ShowSTReportsAExecute(int Job);
    // Opens one output of the menu: a prepared-pages file in the preview,
    // any other with the desktop's program; with Shift its name first.
    void SSRClick(QAction *Output);
    void ShowAllAExecute();
    void OpenFolderAExecute();
    void ShowDraftAExecute();
    void ShowXLFileAExecute();
    void DeleteCutsAExecute();
    // The profile request of the jobs ("ProfReq"): shown, or with Show
    // false prepared into the shared page stream.
    void BitBtn5Click(bool Show = true);

    QLabel *Panel6;
    QWidget *Panel1;
    QWidget *Panel2;
    QWidget *Panel3;
    QWidget *Panel4;
    QPushButton *MakeBTN;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
    QCheckBox *CheckBox100;
    QCheckBox *CheckBox8;
    QCheckBox *CheckBox9;
    QCheckBox *CheckBoxAR;
    QCheckBox *CheckBox3;
    QCheckBox *CheckBox4;
    QCheckBox *CheckBoxUseStock;
    QCheckBox *CheckBoxMakeStock;
    QCheckBox *CheckBoxSingle;
    QCheckBox *CheckBox10;
    QCheckBox *CheckBoxDR;
    QCheckBox *CheckBoxTender;
    QGroupBox *GroupBox1;
    std::array<QCheckBox *, 6> SplitBoxes; // RP_PS … RP_TN
    QSpinBox *SpinEdit4;
    QSpinBox *SpinEdit1;
    QSpinBox *SpinEdit3;
    QSpinBox *OptProfSE;
    DBLookupComboBox *AMansComboBox;
    QListWidget *CheckListBoxOptConstrs;
    QProgressBar *Pr1;
    QTimer *Timer1;
    QAction *PrepareOptA;
    QAction *MakeOptA;
    QAction *MakeStoreA;
    QMenu *StReportPM;
    QAction *ShowSTReportsA;
    QAction *ShowAllA;
    QAction *OpenFolderA;
    QAction *ShowDraftA;
    QAction *ShowXLFileA;
    QAction *DeleteCutsA;
    QPushButton *BitBtnDraft;
    QPushButton *BitBtnXLFile;
    QPushButton *BitBtn5;

protected:
    void showEvent(QShowEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void BuildControls();
    void LoadParams(const QString &Key);
    void SaveParams();
    BatchOptions OptionsFromControls() const;
    void ProposeSerialNumber();
    void Stage(const QString &Stage);
    void StartPreparation();
    std::vector<SplitValues> CheckedCombinations();
    // A new scroll box filling Panel4 in place of the last; its lines.
    QVBoxLayout *NewScrollBox();
    void ShowJobRows();
    void AddJobRow(const CutJob &Job);
    void RefreshJobRow(const CutJob &Job);
    void MarkOrders();
    void Timer1Timer();
    int Workshop() const;
    void BuildOutputControls();

    // The constructions of the batch are calculated into one set of
    // element lists, from the window's opening to its closing.
    KeptCalcLists FKeptLists;
    BatchWindowContext FContext;
    BatchContents FContents;
    DataSource *FIDTSource;
    DataSource *FMansSource;
    QScrollArea *FScrollBox = nullptr;
    QVBoxLayout *FRows = nullptr;
    std::unique_ptr<SessionPreparationWorld> FWorld;
    std::unique_ptr<CutJobPreparation> FPreparation;
    std::vector<std::vector<JobProfileRow>> FJobProfiles;
    std::unique_ptr<ProfileRequirementTables> FRequirements;
    int FCurrentJob = 0;
    int FSelectedJob = 0;
    QString FJobName;
    bool FOffersCacheEnabled = false;
    std::unique_ptr<CutJobReports> FJobReports;
};

// The one batch window while it exists.
extern TAddToManf *AddToManf;
