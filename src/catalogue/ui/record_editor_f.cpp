/*
 * Builds and runs an editing dialog for one catalogue record, with its fields, pages, choices and
 * object references taken from a RecordEditorTraits. FormCreate builds the widgets, translates
 * them, and then loads what depends on the record. Data-aware controls write through FSource into
 * FData, while choices, discount group, ID list and parameter table are copied into the record
 * only by Save. BitBtn1Click checks, saves and then renames the objects whose names derive from
 * the record's name. FSavedName and FApplyFailed carry the old name and a refused save from one
 * step to the next.
 */
#include "catalogue/ui/record_editor_f.h"

#include "catalogue/catalogue_errors.h"
#include "catalogue/object_names.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/id_list_boxes.h"
#include "catalogue/ui/object_refs.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/cx_utils.h"
#include "foundation/ui/translate_form.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/dialog_buttons.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The caption stays in its braces, since the pages made here exist before FormCreate calls
// TranslateForm. AddPage has to translate its own.
QWidget *AddTab(QTabWidget *Pages, const char *Name, const char *Caption, int Topic)
{
    auto *page = new QWidget(Pages);
    page->setObjectName(QString::fromLatin1(Name));
    page->setProperty("Tag", Topic);
    Pages->addTab(page, QString::fromUtf8(Caption));
    return page;
}

// A small list data set of stored values and captions for a lookup.
DataSet *ChoiceList(QObject *Owner, const QString &Name, const QList<ParamChoice> &Choices)
{
    // Owner frees the list. The captions are translated while being stored, because they become
    // data rows and not widget texts.
    auto *list = new DataSet(Owner);
    list->setObjectName(Name);
    list->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    list->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 100);
    list->CreateDataSet();
    for (const ParamChoice &choice : Choices) {
        list->Append();
        list->FieldByName(QStringLiteral("ID"))->SetAsInteger(choice.Value);
        list->FieldByName(QStringLiteral("NAME"))->SetAsString(TranslateText(QString::fromUtf8(choice.Caption)));
        list->Post();
    }
    return list;
}

} // namespace

QStringList CatalogueDiscountGroupNames()
{
    // Without TempConfigF the list is empty, and the discount functions then work with no names.
    return TempConfigF ? TempConfigF->GroupNames() : QStringList();
}

// Only attaches the record and creates no widgets; FormCreate does that. Data is kept by reference
// and must outlive the dialog.
TRecordEditorF::TRecordEditorF(const RecordEditorTraits &Traits, DataSet &Data, QWidget *parent)
    : QDialog(parent), FTraits(Traits), FData(Data), FSource(new DataSource(this))
{
    setObjectName(QString::fromLatin1(Traits.FormName));
    FSource->SetDataSet(&Data);
}

QString TRecordEditorF::RecordName() const
{
    // Reads the field as it stands now, so after Save it gives the new name while FSavedName still
    // holds the old one.
    return FData.FieldByName(QString::fromLatin1(FTraits.NameField))->AsString();
}

// The order matters: static widgets first, then translation, then whatever is filled from the
// record or the name table. Anything added after TranslateForm must translate its own texts.
void TRecordEditorF::FormCreate()
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    QWidget *main = AddTab(PageControl1, "TabSheet1", "{Основные}", FTraits.HelpTopic);
    // Fields on the left; choices and object references on the right.
    auto *columns = new QHBoxLayout(main);
    auto *left = new QVBoxLayout;
    FFields = new QFormLayout;
    left->addLayout(FFields);
    left->addStretch();
    columns->addLayout(left, 1);
    FMainLayout = new QVBoxLayout;
    columns->addLayout(FMainLayout, 1);
    BuildFields();
    BuildChoices();
    BuildDiscount();
    if (FTraits.UniversalParams)
        BuildUniversalParams();
    if (FTraits.ProfSysList)
        BuildProfSysPage();
    if (FTraits.Picture)
        BuildPrintPage();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("{Отмена}"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // The dialog closes only when the record was saved; otherwise it stays open with the user's
    // input.
    connect(ok, &QPushButton::clicked, this, [this, ok] {
        if (BitBtn1Click(ok))
            accept();
    });
    layout->addLayout(DialogButtonRow(this, ok, cancel));

    // The opening steps, in their order.
    TranslateForm(this);
    PageControl1->setCurrentIndex(0);
    setWindowTitle(TranslateText(QString::fromUtf8(FTraits.CaptionPrefix)) + RecordName());
    LoadFlags();
    // Only a record opened for editing has an old name. For an inserted one FSavedName stays
    // empty, and RenameObjects does nothing.
    if (FData.State() == DataSetState::Edit)
        FSavedName = RecordName();
    // Must come before BuildReferences, which takes the default object names from the table filled
    // here.
    RefreshObjects();
    BeforeReferences();
    BuildReferences();
    // Needs the scroll area SB from BuildProfSysPage. Save turns the ticked list back into PID.
    if (FTraits.ProfSysList)
        LoadIdListInScrollBox(this, SB, IdListKind::ProfSys, true, FData.FieldByName(QStringLiteral("PID"))->AsString());
    // Copies the record's parameters into the table that BuildUniversalParams created; from here
    // on the user edits that copy.
    if (FTraits.UniversalParams)
        LoadKuParams(*FData.FieldByName(QStringLiteral("KUParams")), *KUParams);
    // Added last, so that the choices and references stay together at the top of the column.
    FMainLayout->addStretch();
}

QWidget *TRecordEditorF::AddPage(const char *Name, const char *Caption, int Index)
{
    // Inserts at Index, so a page can go between existing ones, and returns it empty for the
    // caller to fill.
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(Name));
    page->setProperty("Tag", FTraits.HelpTopic);
    PageControl1->insertTab(Index, page, TranslateText(QString::fromUtf8(Caption)));
    return page;
}

void TRecordEditorF::BuildFields()
{
    for (const RecordFieldControl &control : FTraits.Fields)
        AddFieldControl(FFields, control);
}

QWidget *TRecordEditorF::AddFieldControl(QFormLayout *Form, const RecordFieldControl &Control)
{
    const QString name = QString::fromLatin1(Control.Field);
    // Members add controls after the form was translated.
    const QString caption = TranslateText(QString::fromUtf8(Control.Caption));
    QWidget *widget = nullptr;
    // Every FieldControl value needs a case that sets widget, as it is used without a check after
    // the switch.
    switch (Control.Control) {
    case FieldControl::Edit:
    case FieldControl::ReadOnly: {
        auto *edit = new DBEdit(this);
        edit->SetDataSource(FSource);
        edit->SetDataField(name);
        edit->setReadOnly(Control.Control == FieldControl::ReadOnly);
        widget = edit;
        break;
    }
    case FieldControl::Check: {
        auto *box = new DBCheckBox(this);
        box->setText(caption);
        box->SetDataSource(FSource);
        box->SetDataField(name);
        widget = box;
        break;
    }
    case FieldControl::Memo: {
        auto *memo = new DBMemo(this);
        memo->SetDataSource(FSource);
        memo->SetDataField(name);
        memo->setMaximumHeight(60);
        widget = memo;
        break;
    }
    }
    // The name is "DB" plus the field, so the control of a field called X is found as "DBX".
    widget->setObjectName(QStringLiteral("DB") + name);
    // A check box carries its caption itself and takes the whole row; giving the caption to the
    // form as well would show it twice.
    if (Control.Control == FieldControl::Check)
        Form->addRow(widget);
    else
        Form->addRow(caption, widget);
    return widget;
}

void TRecordEditorF::BuildChoices()
{
    for (const RecordChoice &choice : FTraits.Choices) {
        auto *box = new QGroupBox(QString::fromUtf8(choice.Caption), this);
        box->setObjectName(QString::fromLatin1(choice.Name));
        auto *column = new QVBoxLayout(box);
        auto *group = new QButtonGroup(box);
        // Save finds the group again by this name, so the "Group" suffix must be the same in both
        // places.
        group->setObjectName(QString::fromLatin1(choice.Name) + QStringLiteral("Group"));
        for (int i = 0; i < choice.Items.size(); ++i) {
            auto *button = new QRadioButton(QString::fromUtf8(choice.Items.at(i)), box);
            button->setObjectName(QString::fromLatin1(choice.Name) + QString::number(i));
            group->addButton(button, i);
            column->addWidget(button);
        }
        // The stored number is the position of the item. With three items, a stored 1 checks the
        // second button, while a stored 7 matches none and leaves the group unchecked; Save then
        // writes 0.
        if (QAbstractButton *shown = group->button(FData.FieldByName(QString::fromLatin1(choice.Field))->AsInteger()))
            shown->setChecked(true);
        FMainLayout->addWidget(box);
    }
}

void TRecordEditorF::BuildDiscount()
{
    if (!FTraits.DiscountField)
        return;
    DiscountGroup = new QComboBox(this);
    DiscountGroup->setObjectName(QStringLiteral("DiscountGroup"));
    const QStringList names = CatalogueDiscountGroupNames();
    // The position in the box is not the stored code: DiscountGroupIndex turns the code into a
    // position here, and Save turns it back with DiscountGroupCode. Both need the same kind and
    // the same order of names.
    DiscountGroup->addItems(DiscountGroupItems(FTraits.Kind, names));
    const Field *code = FData.FieldByName(QString::fromLatin1(FTraits.DiscountField));
    DiscountGroup->setCurrentIndex(DiscountGroupIndex(FTraits.Kind, names, code->AsInteger()));
    FFields->addRow(QStringLiteral("{Группа скидок}"), DiscountGroup);
}

// Runs after TranslateForm, so the captions are translated here, and after RefreshObjects, so the
// default names are known.
void TRecordEditorF::BuildReferences()
{
    for (const RecordReference &reference : FTraits.References) {
        auto *box = new QGroupBox(QLatin1Char(' ') + TranslateText(QString::fromUtf8(reference.Caption)) +
                                      QLatin1Char(' '),
                                  this);
        // Set before CreateORs, which builds the names of its buttons from it. For a field X the
        // create button becomes "GroupBoxX_ORCB".
        box->setObjectName(QStringLiteral("GroupBox") + QString::fromLatin1(reference.Field));
        // CreateNewObject reads this Tag to tell which reference asked for a new object.
        box->setProperty("Tag", reference.Tag);
        CreateORs(box, DefaultObjectName(reference), [this](QWidget *Box) { CreateNewObject(Box); },
                  QString::fromLatin1(reference.Field), FSource);
        FReferenceBoxes << box;
        FMainLayout->addWidget(box);
    }
}

QGroupBox *TRecordEditorF::ReferenceBox(const QString &Field) const
{
    // Gives null when the traits list no reference for that field or BuildReferences has not run
    // yet.
    return findChild<QGroupBox *>(QStringLiteral("GroupBox") + Field);
}

QString TRecordEditorF::DefaultObjectName(const RecordReference &Reference)
{
    // Slot 0 stands for no default; CreateORs then gets an empty name and leaves an empty field
    // empty.
    return Reference.DefaultSlot ? GlobalObjects().Name(Reference.DefaultSlot) : QString();
}

void TRecordEditorF::BuildProfSysPage()
{
    // Only the empty scroll area is made here; FormCreate fills it once the form is translated.
    QWidget *page = AddTab(PageControl1, "TabSheetProfSys", "{Профильные системы}", FTraits.HelpTopic);
    SB = new QScrollArea(page);
    SB->setObjectName(QStringLiteral("SB"));
    (new QVBoxLayout(page))->addWidget(SB);
}

void TRecordEditorF::BuildUniversalParams()
{
    QWidget *page = AddTab(PageControl1, "TabSheetKUParams", "{Универсальные параметры}", FTraits.HelpTopic);
    auto *column = new QVBoxLayout(page);
    // A separate table owned by the dialog. Changes made in it reach the record only when Save
    // stores it, so cancelling the dialog leaves the record's KUParams field untouched.
    KUParams = new DataSet(this);
    KUParams->setObjectName(QStringLiteral("KUParams"));
    CreateKuParams(*KUParams);
    auto *source = new DataSource(this);
    source->setObjectName(QStringLiteral("ds_KUParams"));
    source->SetDataSet(KUParams);
    KUParamsGrid = new TvDBGrid(page);
    KUParamsGrid->setObjectName(QStringLiteral("KUParamsGrid"));
    KUParamsGrid->SetDataSource(source);
    KUParamsGrid->SetMultiSelect(true);
    SetupGridView(KUParamsGrid);
    KUParamsGrid->SetColumnVisible(QStringLiteral("ID"), false);
    column->addWidget(KUParamsGrid, 1);

    // The current row's values, with the choices by caption.
    auto *row = new QFormLayout;
    // The field holds a number and the box shows its caption: each lookup gets its own small list
    // and source, with ID as key and NAME as text.
    const auto lookup = [this, source, row](const char *Field, const char *Caption, const QList<ParamChoice> &Choices) {
        auto *box = new DBLookupComboBox(this);
        box->setObjectName(QStringLiteral("KU") + QString::fromLatin1(Field));
        auto *listSource = new DataSource(this);
        listSource->SetDataSet(ChoiceList(this, QString::fromLatin1(Field) + QStringLiteral("List"), Choices));
        box->SetListSource(listSource);
        box->SetKeyField(QStringLiteral("ID"));
        box->SetListField(QStringLiteral("NAME"));
        box->SetDataSource(source);
        box->SetDataField(QString::fromLatin1(Field));
        row->addRow(QString::fromUtf8(Caption), box);
    };
    for (const auto &[field, caption] : {std::pair{"DSC", "{Наименование}"}, std::pair{"NAME", "{Переменная}"}}) {
        auto *edit = new DBEdit(this);
        edit->setObjectName(QStringLiteral("KU") + QString::fromLatin1(field));
        edit->SetDataSource(source);
        edit->SetDataField(QString::fromLatin1(field));
        row->addRow(QString::fromUtf8(caption), edit);
    }
    // The choices of scope and type depend on the kind of record, those of the result do not.
    lookup("SCOPE", "{Область}", ParamScopeChoices(FTraits.Kind));
    lookup("ZTYPE", "{Тип}", ParamTypeChoices(FTraits.Kind));
    lookup("ZRESULT", "{Результат}", ParamResultChoices());
    auto *values = new DBMemo(this);
    values->setObjectName(QStringLiteral("KUVALUES"));
    values->SetDataSource(source);
    values->SetDataField(QStringLiteral("VALUES"));
    values->setMaximumHeight(50);
    row->addRow(QStringLiteral("{Значения}"), values);
    auto *skip = new DBCheckBox(this);
    skip->setObjectName(QStringLiteral("KUSKIPZERRO"));
    skip->setText(QStringLiteral("{Пропускать нулевые}"));
    skip->SetDataSource(source);
    skip->SetDataField(QStringLiteral("SKIPZERRO"));
    row->addRow(skip);
    column->addLayout(row);

    auto *buttons = new QHBoxLayout;
    // Each button runs through TConfigF::Guarded, and Run is copied into the connection, so it
    // stays valid after this method returns.
    const auto button = [this, buttons](const char *Name, const char *Caption, std::function<void()> Run,
                                        bool Available = true) {
        auto *b = new QPushButton(QString::fromUtf8(Caption), this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setEnabled(Available);
        connect(b, &QPushButton::clicked, this, [Run] { TConfigF::Guarded(Run); });
        buttons->addWidget(b);
    };
    // The new row starts with scope 0, type 1, result 0 and zero values not skipped. It is not
    // posted here, so the user can fill it in first.
    button("AddParamA", "{Добавить}", [this] {
        KUParams->Append();
        KUParams->FieldByName(QStringLiteral("ID"))->SetAsInteger(KUParams->RecordCount() + 1);
        KUParams->FieldByName(QStringLiteral("SCOPE"))->SetAsInteger(0);
        KUParams->FieldByName(QStringLiteral("ZTYPE"))->SetAsInteger(1);
        KUParams->FieldByName(QStringLiteral("ZRESULT"))->SetAsInteger(0);
        KUParams->FieldByName(QStringLiteral("SKIPZERRO"))->SetAsInteger(0);
    });
    button("DeleteParamA", "{Удалить}", [this] {
        // Delete is not called on an empty table, so pressing the button there does nothing.
        if (!KUParams->IsEmpty())
            KUParams->Delete();
    });
    const ConfigSlots &slots = CatalogueSlots();
    // The button is disabled when no copy function is plugged in at building time, which is why
    // the handler calls the slot without testing it. The paste button follows the same rule.
    button("CopyToBufParamsA", "{Копировать}", [this] {
        if (ConfigF)
            CatalogueSlots().CopyKUParamsToBuf(*ConfigF, *KUParams, *KUParamsGrid);
    }, bool(slots.CopyKUParamsToBuf));
    button("PasteFromBufA", "{Вставить}", [this] {
        if (ConfigF)
            CatalogueSlots().PasteKUParamsFromBuf(*ConfigF, *KUParams);
    }, bool(slots.PasteKUParamsFromBuf));
    buttons->addStretch();
    column->addLayout(buttons);
}

void TRecordEditorF::BuildPrintPage()
{
    QWidget *page = AddTab(PageControl1, "TabSheetPrint", "{Печатные формы}", FTraits.HelpTopic);
    auto *column = new QVBoxLayout(page);
    dsc_img = new DBImage(page);
    dsc_img->setObjectName(QStringLiteral("dsc_img"));
    dsc_img->SetDataSource(FSource);
    dsc_img->SetDataField(QStringLiteral("dsc_img"));
    dsc_img->setMinimumSize(200, 150);
    dsc_img->setToolTip(QStringLiteral("{Двойной лик левой - загрузить, двойной клик правой - очистить}"));
    // The editor's own handler asks before clearing and checks the file.
    dsc_img->installEventFilter(this);
    column->addWidget(dsc_img, 1);
    auto *text = new DBMemo(page);
    text->setObjectName(QStringLiteral("dsc_text"));
    text->SetDataSource(FSource);
    text->SetDataField(QStringLiteral("dsc_text"));
    text->setMaximumHeight(80);
    column->addWidget(text);
}

bool TRecordEditorF::eventFilter(QObject *Watched, QEvent *Event)
{
    // On a dialog without the print page dsc_img is null and matches no object, so events pass on
    // to QDialog.
    if (Watched == dsc_img && Event->type() == QEvent::MouseButtonDblClick) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(Event)->button();
        TConfigF::Guarded([this, button] { PictureDblClick(button); });
        // Stops the event here, so the image control does not also act on the double click.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TRecordEditorF::PictureDblClick(Qt::MouseButton Button)
{
    PictureFieldDoubleClick(this, Button, FData, QStringLiteral("dsc_img"));
}

void TRecordEditorF::LoadPictureFile(const QString &FileName)
{
    // Writes to the same dsc_img field as the double click, but with a file name that is already
    // known.
    LoadPictureIntoField(FData, QStringLiteral("dsc_img"), FileName);
}

QList<GeneratedObjectName> TRecordEditorF::ObjectSlots(const QString &Name) const
{
    return RecordObjectSlots(FTraits.Kind, Name);
}

void TRecordEditorF::RefreshObjects(const QString &Name)
{
    // Cleared first, so that no name of a previously shown record remains in a slot this one does
    // not use. Each generated name is then stored together with whether its object exists.
    GlobalObjects().ClearGlobalObjectNames();
    for (const GeneratedObjectName &slot : ObjectSlots(Name))
        RefreshObject(slot.Slot, slot.Name);
}

// Moves the objects from the old generated names to the new ones, and must run after Save. For a
// change from "A" to "B" the table is filled for "A" and saved, filled for "B", and the two sets
// are then matched by RenameGloablObects.
void TRecordEditorF::RenameObjects()
{
    const QString name = RecordName();
    // A record without a name owns no objects: the generated names of an
    // empty name are bare suffixes that every such record would share.
    if (!FSavedName || FSavedName->trimmed().isEmpty() || name.trimmed().isEmpty() || *FSavedName == name)
        return;
    // The table may show another record by now: the old names first.
    RefreshObjects(*FSavedName);
    // Keeps the old names as the starting point of the renaming; the next RefreshObjects clears
    // the current ones.
    GlobalObjects().SaveGlobalObjectNames();
    RefreshObjects(name);
    RenameGloablObects(ConfigF ? static_cast<QWidget *>(ConfigF) : this);
    // Makes the new name the starting point for a later save, so the same renaming is not
    // repeated.
    FSavedName = name;
    // The table noted before the renaming whether objects of the new names exist, so it is filled
    // again.
    RefreshObjects(name);
}

void TRecordEditorF::CreateNewObject(QWidget *Box)
{
    // Without a box the tag is 0. When CreatedObjectPreset has no preset for the kind and tag,
    // nothing is opened.
    const int tag = Box ? Box->property("Tag").toInt() : 0;
    if (const std::optional<ObjectPreset> preset = CreatedObjectPreset(FTraits.Kind, tag, RecordName()))
        OpenOrCreateObject(*preset);
}

// Copies into the record what is not bound to it, then posts and applies it. FData must already be
// in an edit or insert state, which BitBtn1Click sees to. The copying has to come before Post to
// be part of the same change.
bool TRecordEditorF::Save()
{
    if (FTraits.Picture && DM)
        DM->RepackIMG(*FData.FieldByName(QStringLiteral("dsc_img")));
    if (FTraits.UniversalParams) {
        StoreKuParams(*KUParams, *FData.FieldByName(QStringLiteral("KUParams")));
        // The text form is made from the same table as the stored parameters, so the two fields
        // agree.
        FData.FieldByName(QStringLiteral("KuParamsSTR"))->SetAsString(KuParamsSTR(FTraits.Kind, *KUParams));
    }
    if (FTraits.ProfSysList)
        FData.FieldByName(QStringLiteral("PID"))->SetAsString(IdListFromForm(this, IdListKind::ProfSys));
    if (FTraits.DiscountField)
        FData.FieldByName(QString::fromLatin1(FTraits.DiscountField))
            ->SetAsInteger(DiscountGroupCode(FTraits.Kind, CatalogueDiscountGroupNames(), DiscountGroup->currentIndex()));
    for (const RecordChoice &choice : FTraits.Choices) {
        const auto *group = findChild<QButtonGroup *>(QString::fromLatin1(choice.Name) + QStringLiteral("Group"));
        // checkedId is -1 when no button is checked, and that is stored as 0, the first item.
        FData.FieldByName(QString::fromLatin1(choice.Field))->SetAsInteger(qMax(0, group->checkedId()));
    }
    StoreFlags();
    FData.Post();
    try {
        // A refusal is shown here and reported as false. By then Post has already ended the edit
        // state, which is how BitBtn1Click recognises this case.
        FData.ApplyUpdates(-1);
    } catch (const EUpdateRefused &refusal) {
        ShowError(refusal);
        return false;
    }
    return true;
}

// Returns whether the record was saved, not whether each later step succeeded: saved is set before
// RenameObjects, so an error while renaming is shown but the result stays true.
bool TRecordEditorF::BitBtn1Click(QObject *Sender)
{
    bool saved = false;
    try {
        // Without a Sender the check is skipped and the record is saved directly.
        if (Sender)
            CheckBeforeSave();
        // Save writes fields, which needs an edit state; a record already being edited or inserted
        // is left in its state.
        if (FData.State() == DataSetState::Browse)
            FData.Edit();
        saved = Save();
        if (saved)
            RenameObjects();
    } catch (const Exception &error) {
        ShowError(error);
    }
    // A refused row stays as the user left it, to be corrected or cancelled.
    FApplyFailed = !saved && FData.State() == DataSetState::Browse && FData.ChangeCount() > 0;
    // Post left the row in browse state with its change unapplied. Editing it again lets the user
    // correct it and press OK once more.
    if (FApplyFailed)
        FData.Edit();
    return saved;
}

void TRecordEditorF::reject()
{
    // What a refused apply left in the change log goes with the row.
    if (FApplyFailed) {
        // Cancel first ends the edit that BitBtn1Click reopened, then CancelUpdates drops the
        // posted change that was refused.
        FData.Cancel();
        FData.CancelUpdates();
    }
    QDialog::reject();
}

void TRecordEditorF::keyReleaseEvent(QKeyEvent *event)
{
    // F1 opens the help topic of this kind of record and goes no further, even when ConfigF is
    // missing; other keys are left to QDialog.
    if (event->key() == Qt::Key_F1) {
        if (ConfigF)
            ConfigF->ShowHelpByID(FTraits.HelpTopic);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
