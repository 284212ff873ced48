#pragma once

#include "catalogue/record_objects.h"

#include <QDialog>
#include <QList>

#include <optional>

class DataSet;
class DataSource;
class DBImage;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class TvDBGrid;

// How a control shows a field of the record.
enum class FieldControl { Edit, ReadOnly, Check, Memo };

struct RecordFieldControl {
    const char *Field;
    const char *Caption;
    FieldControl Control = FieldControl::Edit;
};

// A reference field and its box; DefaultSlot 0: the member decides.
struct RecordReference {
    const char *Field;
    const char *Caption;
    int Tag;
    int DefaultSlot;
};

// Exclusive choices stored as their index in a field.
struct RecordChoice {
    const char *Name;
    const char *Field;
    const char *Caption;
    QList<const char *> Items;
};

// What sets one member of the record-editor family apart.
struct RecordEditorTraits {
    RecordKind Kind;
    const char *FormName;
    const char *NameField;
    const char *CaptionPrefix;
    int HelpTopic;
    QList<RecordFieldControl> Fields;
    QList<RecordReference> References;
    QList<RecordChoice> Choices;
    const char *DiscountField = nullptr; // the discount group code, or none
    bool ProfSysList = false;            // PID as profile-system boxes
    bool Picture = false;                // dsc_img with dsc_text
    bool UniversalParams = false;        // KUParams with KuParamsSTR
};

// The modal editor of one catalogue record that refers to calculation
// objects: it edits the current row of its data set in place (already in
// edit or insert state), shows the record's generated objects, offers them as
// defaults of the reference boxes and makes them on request. OK posts and
// applies the row; a refusal keeps the editor open with its row.
class TRecordEditorF : public QDialog {
    Q_OBJECT
public:
    TRecordEditorF(const RecordEditorTraits &Traits, DataSet &Data, QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QScrollArea *SB = nullptr;          // profile systems
    QComboBox *DiscountGroup = nullptr; // "Группа скидок"
    DBImage *dsc_img = nullptr;
    DataSet *KUParams = nullptr;
    TvDBGrid *KUParamsGrid = nullptr;

    DataSet &Data() const { return FData; }
    DataSource &Source() const { return *FSource; }
    const RecordEditorTraits &Traits() const { return FTraits; }
    // The record's name as the name field holds it now.
    QString RecordName() const;

    // Publishes the generated object names of the record, or of the record
    // named Name, in the name table.
    void RefreshObjects() { RefreshObjects(RecordName()); }
    void RefreshObjects(const QString &Name);
    // Makes or opens the object of the reference box (its Tag selects it).
    virtual void CreateNewObject(QWidget *Box);
    // OK: converts the controls into the row, posts and applies it; false
    // with the error shown when something refused (the editor stays open).
    // The OK button is the sender; the catalogue's services save unseen
    // editors without one.
    bool BitBtn1Click(QObject *Sender = nullptr);
    // Loads the picture file into the picture field; a file that is no
    // picture raises and leaves the field as it was.
    void LoadPictureFile(const QString &FileName);
    void PictureDblClick(Qt::MouseButton Button);

    void reject() override;

protected:
    // Builds the form; members call it at the end of their constructor, so
    // that the steps below are theirs.
    void FormCreate();
    // The record's flags into the member's own controls.
    virtual void LoadFlags() {}
    // The member's own controls into the row, before it is posted.
    virtual void StoreFlags() {}
    // Checks made only when the user saves; raising keeps the row unposted.
    virtual void CheckBeforeSave() {}
    // A page of the member's own, at Index (appended when -1), with the
    // member's help topic.
    QWidget *AddPage(const char *Name, const char *Caption, int Index = -1);
    // A control for a field of the row, added to Form with its caption.
    QWidget *AddFieldControl(QFormLayout *Form, const RecordFieldControl &Control);
    // The generated object names of the record named Name.
    virtual QList<GeneratedObjectName> ObjectSlots(const QString &Name) const;
    // The default object of a reference whose DefaultSlot is 0.
    virtual QString DefaultObjectName(const RecordReference &Reference);
    // Runs after the first refresh, before the boxes are built.
    virtual void BeforeReferences() {}
    // Where the member adds its own controls.
    QVBoxLayout *MainPage() const { return FMainLayout; }
    QFormLayout *FieldsForm() const { return FFields; }
    QGroupBox *ReferenceBox(const QString &Field) const;

    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildFields();
    void BuildChoices();
    void BuildDiscount();
    void BuildReferences();
    void BuildProfSysPage();
    void BuildUniversalParams();
    void BuildPrintPage();
    // False when the database refused the row.
    bool Save();
    // After a saved change of the record's name, its generated objects take
    // the new name; an empty name, before or after, renames nothing.
    void RenameObjects();

    const RecordEditorTraits &FTraits;
    DataSet &FData;
    DataSource *FSource;
    QVBoxLayout *FMainLayout = nullptr;
    QFormLayout *FFields = nullptr;
    QList<QGroupBox *> FReferenceBoxes;
    bool FApplyFailed = false;
    // The saved name of a record opened for editing; none for a new one,
    // whose objects belong to no one yet.
    std::optional<QString> FSavedName;
};

// The discount group names of the catalogue window (groups 1 to 9).
QStringList CatalogueDiscountGroupNames();
