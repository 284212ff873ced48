#pragma once

#include "pricing/accessories/set_kompl_params.h"

#include <QDialog>

#include <vector>

class DataSet;
class DataSource;
class DBImage;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

// "Установка дополнения": the older one-addition dialog over the current
// catalogue record. OK appends the accessory line to Lines; a failure there
// is shown and the dialog stays open.
class TSetKomplF : public QDialog {
    Q_OBJECT
public:
    TSetKomplF(DataSet &Catalogue, DataSet &Lines, QWidget *parent = nullptr);
    ~TSetKomplF() override;

    QLabel *PanelName = nullptr;
    DBImage *DBImageAspect1 = nullptr;
    QWidget *PanelParams = nullptr;
    QSpinBox *SpinEditQty = nullptr; // "Количество"
    QPushButton *BitBtnOk = nullptr;
    QPushButton *BitBtnCancel = nullptr;
    // One editor per parameter, parallel to the parameters: a spin box, a
    // drop-down list or a text field by its kind.
    std::vector<QWidget *> Editors;

    // The picture keeps its place; nothing to scale.
    void ScaleImage() {}

    void done(int Result) override;

private:
    void FormCreate();
    void CreateParamEditors();
    // What closing with OK leaves: the line of the chosen values.
    void FormDestroy();

    SetKomplParams FParams;
    DataSet &FLines;
    DataSource *FCatalogueSource = nullptr;
};
