#pragma once

#include "offers/additions_change.h"

#include <QDialog>

class DBGrid;
class DataSource;
class QPushButton;
class QTabWidget;
class QWidget;
class TDM;

// "{Изменить дополнения в заказе}": the plan of a change of the additions of
// the selected orders. New additions come from the calculation panel's own
// addition commands and are spread over all positions; existing ones are
// edited, replaced or marked for deletion in the second list.
class TChKomplF : public QDialog {
    Q_OBJECT
public:
    TChKomplF(TDM &DM, QWidget *Parent = nullptr);
    ~TChKomplF() override;

    AdditionsChange &Change() { return FChange; }

    // Positions on the order and position of the start and loads it.
    void FormShow();
    void ButtonAddClick();
    // Edits the addition of the current row of the change list.
    void ChangeKompl();
    void ButtonSwapClick();
    void ButtonSwapAllClick();
    void SelectAll();
    void UnSelectAll();
    void DoLastCurKompl();
    void DoChangeKompl();

    QTabWidget *PageControlKompl;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    DBGrid *GridAdd;
    DBGrid *GridChange;
    QPushButton *ButtonUnselectAdd;
    QPushButton *ButtonSelectAdd;
    QPushButton *ButtonUnselectChange;
    QPushButton *ButtonChange;
    QPushButton *ButtonSelectChange;
    QPushButton *ButtonSwap;
    QPushButton *ButtonSwapAll;
    QPushButton *ButtonAdd;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void SetDel(int Value);
    // Replaces the addition of the rows whose KID is that of the current row.
    void Swap(bool All);
    static void ShowColumns(DBGrid &Grid, const QStringList &Names);

    TDM &FDM;
    AdditionsChange FChange;
    DataSource *FAddSource;
    DataSource *FChangeSource;
};
