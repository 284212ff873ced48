#pragma once

#include "catalogue/ui/record_editor_f.h"

class QButtonGroup;
class QCheckBox;
class QLabel;

// The members of the record-editor family; each is its table of fields,
// references and choices with the few steps only it has.

// Profile system: shown flag HIA and the bead joint type DTT as bits.
class TEditProfF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditProfF(DataSet &Data, QWidget *parent = nullptr);

    QCheckBox *HIA = nullptr;
    QButtonGroup *BeadJoint = nullptr;
    QCheckBox *Tenon = nullptr;

protected:
    void LoadFlags() override;
    void StoreFlags() override;
};

// Glass-unit type: thickness from the formula, formula warnings and the
// substitution ID on a double click.
class TEditPaneF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditPaneF(DataSet &Data, QWidget *parent = nullptr);
    QLabel *LabelWarning = nullptr;
    QLabel *LabelEX_ID = nullptr;
    void ShowFormulaWarning();
    void LabelEX_IDDblClick();

protected:
    void LoadFlags() override;
    QString DefaultObjectName(const RecordReference &Reference) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// Fittings system: merges its older sash object on opening; with Shift
// "create" also makes the sash-kind objects and their links.
class TEditFurnF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditFurnF(DataSet &Data, QWidget *parent = nullptr);
    void CreateNewObject(QWidget *Box) override;

protected:
    void BeforeReferences() override;
};

class TEditPriclF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditPriclF(DataSet &Data, QWidget *parent = nullptr);
};

class TEditRasshF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditRasshF(DataSet &Data, QWidget *parent = nullptr);
};

class TEditInnerF : public TRecordEditorF {
    Q_OBJECT
public:
    explicit TEditInnerF(DataSet &Data, QWidget *parent = nullptr);
};

// The sash kinds of a fittings system in link order: name suffix and condition.
struct SashKind {
    const char *Suffix;
    const char *Condition;
    bool Mullion;
};
const QList<SashKind> &SashKinds();
