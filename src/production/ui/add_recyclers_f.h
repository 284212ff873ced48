#pragma once

#include "production/ui/real_waste_order.h"

#include <QDialog>

class DataSet;
class DataSource;
class GridBands;
class QAction;
class QPushButton;
class QToolButton;
class TDM;
class TvDBGrid;

// "{Подготовка данных по реальному отходу в заказе}": the real profile waste
// of the selected orders, one row per profile and colour, added to the
// order as additions. Its main button moves through collecting, the
// optimisation and the adding.
class TAddRecyclersF : public QDialog {
    Q_OBJECT
public:
    explicit TAddRecyclersF(TDM &dm, QWidget *Parent = nullptr);
    ~TAddRecyclersF() override;

    void GetDataAExecute();
    void OptDataAExecute();
    void AddSelectedToPosAExecute();
    void PrintOfferAExecute();

    DataSet *recprofiles;
    DataSource *ds_recprofiles;
    TvDBGrid *cxGrid1;
    // The band row over the grid's titles.
    GridBands *Bands = nullptr;
    QAction *GetDataA, *OptDataA, *AddSelectedToPosA, *PrintOfferA;
    QToolButton *BitBtn1, *BitBtn3;
    QPushButton *BitBtn2;

private:
    void DefineColumns();
    // One row's run in a hidden cutting window.
    bool OptimiseRow(const CutInput &Input);

    RealWasteOrder FOrder;
    int FSelectedOrders = 0;
};
