#pragma once

#include "catalogue/ui/record_editor_f.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

// The main-profile editor: the element type with the geometry it fills from
// older values, the joint types and the filters that decide where the
// profile may be chosen.
class TEditArticulF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditArticulF(DataSet &Data, QWidget *parent = nullptr);

    QComboBox *ComboBoxType = nullptr;  // "Тип профиля"
    QCheckBox *LookOut = nullptr;       // "Вид снаружи", greyed while empty
    QButtonGroup *DefaultJoint = nullptr;
    QCheckBox *DefaultTenon = nullptr;
    QList<QCheckBox *> Joints;          // the available joints by bit 1, 2, 4, 8
    QList<QLabel *> OlderLabels;        // Par1 .. Par6
    QLabel *LabelName = nullptr;        // "Наименование"

    void ComboBoxTypeChange();
    // The name of the object OR1_ID refers to into ARTICUL.
    void LabelNameDblClick();

protected:
    void LoadFlags() override;
    void StoreFlags() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildGeometryPage();
    void BuildJoints();
    void BuildFilterPage();
    void LoadFilters();
    void ShowTypeControls();
    void ShowLookOut();
    // The code of the selected caption; -1 when the text is no caption.
    int SelectedCode() const;

    QList<QWidget *> FOlderEdits;
};
