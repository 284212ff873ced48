#pragma once

#include "production/cut_input.h"
#include "production/real_waste.h"

#include <QDialog>

class DataSet;
class DataSource;
class DBGrid;
class QPushButton;

// "Детальная информация о раскрое": the sheets a result used and the pieces
// it laid out beside the requested ones. BitBtn2 leaves only the pieces
// still to cut in the part list. The result check of the cutting window
// makes one hidden and reads its verdict from the pieces.
class TDetInfoF : public QDialog {
    Q_OBJECT
public:
    TDetInfoF(CutInput &Input, const RealWaste::CutCheck &Check, QWidget *Parent = nullptr);

    void BitBtn2Click();
    // Shows a result sheet missing from the sheet list and pieces still to
    // cut as errors; pieces laid out beyond the request raise Exception.
    // True when no piece is left.
    bool ReportResult();

    DataSet *panes;
    DataSet *cuts;
    DBGrid *GridPanes;
    DBGrid *GridCuts;
    QPushButton *BitBtn2, *BitBtnOk, *BitBtnCancel;

private:
    void FillPanes(const RealWaste::CutCheck &Check);
    void FillCuts(const RealWaste::CutCheck &Check);

    CutInput &FInput;
    QStringList FUnknownSheets;
};
