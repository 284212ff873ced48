#pragma once

#include <QDialog>

class DBGrid;
class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;

// Searches or filters the focused column of a grid by the text typed: in
// filter mode the grid shows the rows whose column contains the text; in
// search mode the column's condition goes and the grid moves to the first
// row whose column starts with it. A filter set stays on the grid after the
// dialog closes. The mode chosen last is kept ("cxFMODE" under
// "\Software\Qel\Brelmox": "1" filter, "0" search).
class TCxFilterFormF : public QDialog {
    Q_OBJECT
public:
    explicit TCxFilterFormF(QWidget *parent = nullptr);
    ~TCxFilterFormF() override;

    QLabel *Label1 = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QRadioButton *CRBFind = nullptr;
    QRadioButton *CRBFilter = nullptr;
    QAction *ActionFind = nullptr;
    QAction *ActionFilter = nullptr;
    DBGrid *Grid = nullptr;

    void SearchEditChange();
    void ActionFindExecute();
    void ActionFilterExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
};

// Opens the dialog modally on the grid.
void ShowGridFilterForm(DBGrid *Grid);
