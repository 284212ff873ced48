#pragma once

#include <QDialog>
#include <QList>

#include <array>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class SetAllKompl;

// The accessory installation dialog: shows SetAllKompl's page of the
// accessory's type, the opening picture, the description and the generated
// parameter editors, and asks it to post on OK. A refused OK shows its
// message and keeps the dialog open.
class TSetAllKomplF : public QDialog {
    Q_OBJECT
public:
    explicit TSetAllKomplF(SetAllKompl &Installation, QWidget *parent = nullptr);
    ~TSetAllKomplF() override;

    // The goods picker of the positions list: the chosen goods' IDs, none
    // when cancelled. Unset, the dictionary picker over the goods.
    std::function<QList<int>()> PickGoods;

    // The dialog as the panel's action shows it: true when it closed with OK.
    static bool Run(SetAllKompl &Installation, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *CreateSizedPage();
    QWidget *CreateGoodsPage();
    QWidget *CreateOpeningsPage();
    QWidget *CreateDescription();
    QWidget *CreateAlignment();
    QDoubleSpinBox *AddNumber(QWidget *Page, const QString &Name, const QString &FieldName);
    void AttachQuantityMenu(QWidget *Editor);
    void LoadValues();
    void ShowOpenings();
    void ShowPicture();
    void StoreOpenings();
    void ListBox7MouseDown();
    QList<int> PickGoodsInDictionary();
    // The generated parameter editors: laid out on the first call, refreshed after.
    void UpdateKUParams();
    void KUParamChange();
    void BitBtnOkClick();

    SetAllKompl &FInstallation;
    QList<QDoubleSpinBox *> FNumbers; // bound to the line's fields by their property "field"
    std::array<QDoubleSpinBox *, 3> FDimensions{};
    QComboBox *FWidths = nullptr;
    QLineEdit *FRemark = nullptr;
    QListWidget *FPositions = nullptr;
    QTabWidget *FOpeningTabs = nullptr;
    QListWidget *FOpenings = nullptr;
    QRadioButton *FInnerSash = nullptr;
    QLabel *FOpeningPicture = nullptr;
    QGroupBox *FParamsGroup = nullptr;
    QRadioButton *FAlignWidth = nullptr;
    QPushButton *FOk = nullptr;
    QMenu *FQuantityMenu = nullptr;
    bool FParamsLaidOut = false;
    int FParamLines = 0;
};
