#pragma once

#include <QDialog>

class DataSource;
class DBLookupComboBox;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class TvDBGrid;

// The remnant stock window: the profile offcuts of the workshops kept by
// hand, saved as named history entries and restored from them. While it
// exists, the data module's stock filters follow its workshop and profile.
class TRecFormF : public QDialog {
    Q_OBJECT
public:
    explicit TRecFormF(QWidget *parent = nullptr);
    ~TRecFormF() override;

    void AddRecAExecute();
    void DeleteRecAExecute();
    void ExportRecAExecute();
    void SaveCurrStockAExecute();
    void LoadFromHistoryAExecute();
    void SetManAExecute();
    // Pops up the lamination menu (ColorMenu) at the mouse.
    void SetColorAExecute();
    void CButtonClick();
    void MansComboBoxCloseUp();
    // The "…" of the colour and side columns (or Ctrl+Enter in them): a menu
    // (CellMenu) of the values for the current stock row.
    void ColorNameButtonClick();
    void SideNameButtonClick();

    QTabWidget *PageControl1 = nullptr;
    DBLookupComboBox *MansComboBox = nullptr;
    QLineEdit *Edit8 = nullptr;
    QPushButton *CButton = nullptr;
    TvDBGrid *VDBGrid1 = nullptr;
    // The history grids keep the order of their entries and rows.
    TvDBGrid *VDBGrid2 = nullptr;
    TvDBGrid *VDBGrid3 = nullptr;
    DBLookupComboBox *HistoryComboBox = nullptr;
    QMenu *ColorMenu = nullptr;
    QMenu *CellMenu = nullptr;
    QAction *AddRecA = nullptr;
    QAction *DeleteRecA = nullptr;
    QAction *ExportRecA = nullptr;
    QAction *SaveCurrStockA = nullptr;
    QAction *LoadFromHistoryA = nullptr;
    QAction *SetManA = nullptr;
    QAction *SetColorA = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildStockPage();
    QWidget *BuildHistoryPage();
    QAction *AddAction(const char *Name, const QString &Caption, void (TRecFormF::*Slot)());
    QPushButton *ActionButton(QAction *Action, QWidget *Parent);
    DBLookupComboBox *WorkshopBox(const char *Name, QWidget *Parent);
    void FormCreate();
    void PrepareStockFields();
    void ShowProfileName();
    int Chosen(const char *Field) const;
    void SetChosen(const char *Field, int Value);
    void SetSelected(const QString &FieldName, const QString &Value);
    void VDBGrid1KeyDown(QKeyEvent *Event);
    void AddCellButtons();
    void PickCurrentRowValue(const QString &FieldName, const QStringList &Values);

    DataSource *FStock = nullptr;
    DataSource *FHistory = nullptr;
    DataSource *FHistoryRows = nullptr;
    DataSource *FChoice = nullptr;
    DataSource *FWorkshops = nullptr;
};

extern TRecFormF *RecFormF;

// Shows the window modally and frees it afterwards.
void ShowRemnantStockWindow();
