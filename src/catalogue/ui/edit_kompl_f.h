#pragma once

#include "catalogue/ui/record_editor_f.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The addition editor: the page of the addition's type, the older forms of
// its stored values converted as it opens, the sash opening codes of fitting
// additions and the per-size objects of linear ones.
class TEditKomplF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditKomplF(DataSet &Data, QWidget *parent = nullptr);

    QComboBox *ComboBoxTip = nullptr;         // "Тип"
    QCheckBox *CheckBoxSKP = nullptr;         // "Не показывать цену на предложении"
    QCheckBox *CheckBoxUP5 = nullptr;         // "Выводить в подвале предложения"
    // linear page
    QSpinBox *SpinEditMaxL = nullptr;
    QSpinBox *SpinEditMaxW = nullptr;
    QSpinBox *SpinEditDepth = nullptr;
    // piece page
    QCheckBox *CheckBoxNote = nullptr;        // "Возможность ввода примечания"
    // fitting page
    QCheckBox *CheckBoxNoSashFittings = nullptr;
    QComboBox *ComboBoxSashKind = nullptr;    // hidden, the older form of the codes
    QList<QCheckBox *> OpeningCodeBoxes;      // in the order of OpeningCodes()
    QList<QCheckBox *> MullionBoxes;          // kinds 0 to 2
    // coating page
    QCheckBox *CheckBoxCoatingCode = nullptr; // "Вводить код покрытия"
    // opening page
    QLabel *LabelOpeningW = nullptr;
    QLabel *LabelOpeningH = nullptr;
    QSpinBox *SpinEditOpeningW = nullptr;
    QSpinBox *SpinEditOpeningH = nullptr;
    QCheckBox *CheckBoxUP1 = nullptr;         // "Вручную вводить размер проема"
    QList<QWidget *> NetControls;             // the two corrections and their labels
    QList<QWidget *> BlindControls;           // the four blind spins and their labels
    QList<QSpinBox *> BlindSpins;             // UP2, UP3, UP4, UP6
    QPushButton *BitBtn3 = nullptr;           // "Перенести в универсальные"

    // "create": the generated object, with Shift on a linear addition also
    // its per-size objects and their links.
    void CreateNewObject(QWidget *Box) override;
    void ComboBoxTipChange();
    // The user parameters CUP1 .. CUP3 into universal parameters.
    void BitBtn3Click();
    // The ID of the object of that name, made as a linear material with the
    // article when missing.
    int Create1Kompl(const QString &Name, const QString &Article);
    // The picture IMG: left loads a file, right clears after asking.
    void ImageDblClick(Qt::MouseButton Button);

protected:
    void LoadFlags() override;
    void StoreFlags() override;
    void CheckBeforeSave() override;
    // The film objects follow the article MAT.
    QList<GeneratedObjectName> ObjectSlots(const QString &Name) const override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildMainControls();
    void BuildTypePages();
    void BuildPrintPage();
    void BuildUserParamsPage();
    void LoadOlderValues();
    void LoadOpeningCodes();
    int Tip() const;

    QList<QWidget *> FTypePages;
    QWidget *FPicture = nullptr;
    QWidget *FFolderRow = nullptr;
};
