#pragma once

#include "production/cut_input.h"
#include "production/cut_runner.h"
#include "production/cut_runner_view.h"

#include <QDialog>

#include <array>
#include <utility>

class DataSet;
class DBGrid;
class DBLookupComboBox;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// "Раскрой листов": the sheet-cutting window. It owns the runner of the 27
// models, shows the shown model's result sheets, waste and model gauges,
// and checks a result against its part list. The real-waste window keeps it
// hidden for one profile row.
class TMainCut : public QDialog, public TCutRunnerView {
    Q_OBJECT
public:
    explicit TMainCut(QWidget *Parent = nullptr);
    ~TMainCut() override;

    // The start procedure on the given input (CutPain); the data module's
    // lists, which the data page shows, are filled from it first.
    void CutPainExecute(const CutInput &Input);
    // The lists of the data page (the data module's, as the user may have
    // edited them; the last input without a session) with the page's
    // switches: what a run the user starts here cuts.
    CutInput PageInput() const;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void CheckListBox1Click();
    // Writes the input of the window as a ".gld" text file; store is the
    // remnant stock saved on request (nullptr: none).
    void SaveToFileAExecute(DataSet *Store = nullptr);
    // A click on gauge or label "Gauge"/"Label" n shows copy n - 1.
    void SelectResult(QObject *Sender);
    // Every piece laid out exactly once; shows what is missing.
    bool CheckResult();
    // The input of the last start: its part list is the one BitBtn2 of the
    // detail window corrects.
    CutInput &Input() { return FInput; }
    // Position and maximum of the 27 model gauges.
    std::vector<std::pair<int, int>> ModelGauges() const;

    TCutRunner Runner{*this};

    QTabWidget *PageControl1;
    QAction *CutPain, *LoadParams, *LoadFromFileA, *SaveToFileA, *DetInfoA;
    // "Изготовить раскрой": enabled by a run that leaves pieces uncut.
    QAction *MakeCutA = nullptr;
    QLabel *Panel25, *Image1, *PanelPF, *PanelPO, *PanelPQ, *Panel16, *Panel15, *Panel34;
    QPushButton *Button1, *Button2, *Button3, *BitBtn1, *BitBtn2;
    // The data page: the sheet, part and stock grids over the data module's
    // lists, the material and the switches of a run.
    DBGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr, *DBGrid3 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    DBLookupComboBox *DBLookupComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBoxNoList = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QLabel *LabelGP = nullptr;
    QListWidget *ListBox2 = nullptr;
    QProgressBar *GaugeMain;
    QListWidget *ListBox1;
    std::array<QProgressBar *, TCutRunner::ModelCount> Gauges{};
    std::array<QLabel *, TCutRunner::ModelCount> Labels{};

    // TCutRunnerView
    void ShowActionCaption(const QString &caption) override;
    void ShowDebugInfo(const QString &text) override;
    void ShowGaugePanel(const QString &text) override;
    void ShowWindowCaption(const QString &text) override;
    void ShowModelLabel(int copy, const QString &text) override;
    void SetModelLabelBold(int copy, bool bold) override;
    void ShowModelGauge(int copy, int colour, int maximum) override;
    void ShowMainGauge(int maximum, int position) override;
    int MainGaugeColour() const override;
    void ShowResultLines(const QStringList &lines) override;
    void AddResultLine(const QString &line) override;
    void ShowWaste(const QString &withRemnants, const QString &withoutRemnants, const QString &areas) override;
    void SetGridsReadOnly(bool readOnly) override;
    bool IsWindowVisible() const override;
    void ShowRunPage() override;
    void Beep() override;
    void EnableMakeCut(bool enabled) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QWidget *MakeDataPage();
    QWidget *MakeStockPage();
    QWidget *MakeRunPage();
    void MakeMenus(QVBoxLayout *Layout);

    CutInput FInput;
};
