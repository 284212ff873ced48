/*
 * Finds calculation objects by name, builds the widgets that store such an object's ID in a record
 * field, and keeps the objects in step with generated names. CreateORs builds a reference widget
 * whose buttons call an ObjectRefBox, which changes the field through SetReference and then
 * switches the buttons. Creation passes through a hidden button to the caller's Create function,
 * and the new ID comes back in the shared EditedObjectID. RefreshObject notes in the table of
 * GlobalObjects() which names have an object, and RenameGloablObects relies on that table holding
 * both saved and current names. The data sets come from DMC, and the editing windows are reached
 * through ConfigF.
 */
#include "catalogue/ui/object_refs.h"

#include "catalogue/object_name_index.h"
#include "catalogue/object_names.h"
#include "catalogue/record_objects.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/progress_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The handlers of one reference widget; owned by its group box.
class ObjectRefBox : public QObject {
public:
    // Being a child of Box, the handler object is freed with the group box, so nobody deletes it.
    // The field is kept by name and looked up on each use, not held as a pointer.
    ObjectRefBox(QGroupBox *Box, DataSource *Source, const QString &FieldName)
        : QObject(Box), FBox(Box), FSource(Source), FFieldName(FieldName)
    {
    }

    // Gives null when there is no source, no data set, a closed data set or no field of that name.
    // ORDLCBCloseUp and ORShowBClick treat that null like an empty reference.
    Field *TargetField() const
    {
        DataSet *data = FSource ? FSource->GetDataSet() : nullptr;
        return data && data->Active() ? data->FindField(FFieldName) : nullptr;
    }
    // Writes the reference, putting the record into edit state when needed.
    void SetReference(const QVariant &ID)
    {
        // Needs an open data set that has the field, since neither is checked here. Only the
        // browse state calls for Edit; a record already being edited or inserted keeps its state.
        DataSet &data = *FSource->GetDataSet();
        if (data.State() == DataSetState::Browse)
            data.Edit();
        TargetField()->SetValue(ID);
        // Called directly so that the buttons match the new value without depending on a data
        // change signal.
        ORDLCBCloseUp();
    }

    // Create and open exclude each other: an empty or missing field shows "_ORCB" and hides
    // "_ORSB", a filled one the reverse. Both buttons must exist by now, because the results of
    // Button are used unchecked.
    void ORDLCBCloseUp()
    {
        const Field *field = TargetField();
        const bool empty = !field || field->IsNull();
        Button("_ORCB")->setVisible(empty);
        Button("_ORSB")->setVisible(!empty);
    }
    void ORSelectBClick()
    {
        // The picker answers -1 when there is nothing to take over, and the old reference then
        // stays.
        const int id = PickCatalogueObject(TranslateText(QStringLiteral("{Объект расчета}")));
        if (id != -1)
            SetReference(id);
    }
    void ORCreateBClick()
    {
        // Reset first, so that an ID left from an earlier edit is not taken for a new object. The
        // click runs Create before it returns; if EditedObjectID is then 42, the field gets 42,
        // and if it is still 0, the field is left alone.
        EditedObjectID = 0;
        Button("_ORCBR")->click();
        if (EditedObjectID > 0)
            SetReference(EditedObjectID);
    }
    void ORShowBClick()
    {
        const Field *field = TargetField();
        if (!field || field->IsNull())
            return;
        // Copied out before the reference is cleared below, after which the field could no longer
        // supply it.
        const int id = field->AsInteger();
        // An ID that goods_copy does not hold opens nothing and leaves the reference as it was.
        if (!DMC->goods_copy->Locate(QStringLiteral("ID"), id))
            return;
        if (ConfigF)
            ConfigF->EditObjectOf(id);
        // Cleared and set again, so the lookup shows a changed name.
        SetReference(QVariant());
        SetReference(id);
    }
    void ORClearBClick() { SetReference(QVariant()); }

private:
    QPushButton *Button(const char *Suffix) const
    {
        // The buttons are found by the box's object name plus a suffix, so the name must be set
        // before CreateORs and must not change afterwards.
        return FBox->findChild<QPushButton *>(FBox->objectName() + QLatin1String(Suffix));
    }

    QGroupBox *FBox;
    DataSource *FSource;
    QString FFieldName;
};

// The hint goes through TranslateText here because the widget may be built after its form was
// translated, as the record editor does.
QPushButton *RefButton(QGroupBox *G, const QString &Name, const QString &Text, const char *Colour, bool Bold,
                       const char *Hint)
{
    auto *button = new QPushButton(Text, G);
    button->setObjectName(Name);
    button->setFixedSize(25, 19);
    button->setStyleSheet(QStringLiteral("color: %1;%2").arg(QLatin1String(Colour),
                                                             Bold ? QStringLiteral(" font-weight: bold;") : QString()));
    button->setToolTip(TranslateText(QString::fromUtf8(Hint)));
    return button;
}

} // namespace

int FindObjectID(const QString &Name)
{
    // Without DMC the answer is 0, the same as for an unknown name, so callers need only one test.
    return DMC ? ObjectNameIndex::Of(*DMC->goods_copy).Find(Name) : 0;
}

void CreateORs(QGroupBox *G, const QString &Default, const std::function<void(QWidget *Box)> &Create,
               const QString &FieldName, DataSource *Source)
{
    // G must already carry its object name, and Source its data set, since both are used below
    // without a check.
    auto *handlers = new ObjectRefBox(G, Source, FieldName);
    auto *row = new QHBoxLayout(G);
    row->setContentsMargins(13, 4, 6, 6);
    row->setSpacing(2);
    auto *lookup = new DBLookupComboBox(G);
    lookup->setObjectName(G->objectName() + QStringLiteral("_LCB"));
    // The list runs on goods_copy1, apart from the goods_copy in which ORShowBClick moves to a
    // record.
    lookup->SetListSource(ConfigF ? ConfigF->SourceOf(DMC->goods_copy1) : nullptr);
    lookup->SetKeyField(QStringLiteral("ID"));
    lookup->SetListField(QStringLiteral("MAT_NAME"));
    lookup->SetDataSource(Source);
    lookup->SetDataField(FieldName);
    lookup->setToolTip(TranslateText(QStringLiteral("{Объект расчета}")));
    lookup->setMinimumWidth(120);
    // The buttons set the reference; the list only shows it.
    lookup->setFocusPolicy(Qt::NoFocus);
    lookup->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(lookup, 1);

    DataSet *data = Source->GetDataSet();
    Field *field = data->FindField(FieldName);
    // The edit state is required, so the value can be set without calling Edit. A filled field is
    // never overwritten, and a Default that names no object leaves the field empty.
    if (field && field->IsNull() && !Default.isEmpty() && data->State() == DataSetState::Edit) {
        if (const int id = FindObjectID(Default))
            field->SetAsInteger(id);
    }

    const QString base = G->objectName();
    QPushButton *create = RefButton(G, base + QStringLiteral("_ORCB"), QStringLiteral("++"), "green", true,
                                    "{Создать новый объект}");
    QPushButton *show = RefButton(G, base + QStringLiteral("_ORSB"), QStringLiteral("»"), "blue", true,
                                  "{Редактировать объект}");
    QPushButton *pick = RefButton(G, base + QStringLiteral("_ORSelB"), QStringLiteral("..."), "navy", true,
                                  "{Выбрать объект из списка}");
    QPushButton *clear = RefButton(G, base + QStringLiteral("_ORClB"), QStringLiteral("x"), "red", false,
                                   "{Убрать ссылку на объект}");
    // Left out of the row and hidden: it exists only so that ORCreateBClick can start Create by
    // clicking it.
    auto *callback = new QPushButton(G);
    callback->setObjectName(base + QStringLiteral("_ORCBR"));
    callback->hide();
    QObject::connect(callback, &QPushButton::clicked, G, [Create, G] { Create(G); });
    for (QPushButton *button : {create, show, pick, clear})
        row->addWidget(button);
    // The four visible buttons run through TConfigF::Guarded. The hidden one needs no wrapper of
    // its own, as it is clicked from within the guarded ORCreateBClick.
    const auto guarded = [](std::function<void()> Do) { return [Do] { TConfigF::Guarded(Do); }; };
    QObject::connect(create, &QPushButton::clicked, G, guarded([handlers] { handlers->ORCreateBClick(); }));
    QObject::connect(show, &QPushButton::clicked, G, guarded([handlers] { handlers->ORShowBClick(); }));
    QObject::connect(pick, &QPushButton::clicked, G, guarded([handlers] { handlers->ORSelectBClick(); }));
    QObject::connect(clear, &QPushButton::clicked, G, guarded([handlers] { handlers->ORClearBClick(); }));
    // Connected only now, because the handler needs the buttons made above. With handlers as the
    // context, the connection ends with the group box even if Source lives on.
    QObject::connect(Source, &DataSource::DataChange, handlers, [handlers] { handlers->ORDLCBCloseUp(); });
    handlers->ORDLCBCloseUp();
}

void OpenOrCreateObject(const ObjectPreset &Preset)
{
    if (!ConfigF)
        return;
    // An existing object is opened as it is; the other values of the preset are not applied to it.
    if (const int id = FindObjectID(Preset.Name)) {
        ConfigF->EditObjectOf(id);
        return;
    }
    DataSet &objects = *DMC->goods;
    objects.Append();
    const DataSet &folders = *DMC->goodcat;
    // The new object goes under the current row of goodcat, or under 0 when that data set is
    // closed or empty.
    objects.FieldByName(QStringLiteral("PID"))
        ->SetAsInteger(folders.Active() && !folders.IsEmpty() ? folders.FieldByName(QStringLiteral("ID"))->AsInteger()
                                                             : 0);
    objects.FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(Preset.Name);
    // Empty parts of the preset are skipped, so the fields keep what Append gave them.
    if (!Preset.Params.isEmpty())
        objects.FieldByName(QStringLiteral("Params"))->SetAsString(Preset.Params);
    if (!Preset.MatExpr.isEmpty())
        objects.FieldByName(QStringLiteral("MAT_EXPR"))->SetAsString(Preset.MatExpr);
    if (!Preset.MatType.isNull())
        objects.FieldByName(QStringLiteral("Mat_type"))->SetValue(Preset.MatType);
    if (CatalogueSlots().EditNewObject)
        CatalogueSlots().EditNewObject(*ConfigF);
    // If the row is still being inserted, because the editor left it so or no editor is plugged
    // in, it is dropped rather than left pending in goods.
    if (objects.State() != DataSetState::Browse)
        objects.Cancel();
}

bool RefreshObject(int Tag, const QString &Name)
{
    if (DMC->goods->Filtered())
        DMC->goods->SetFiltered(false);
    const bool exists = FindObjectID(Name) > 0;
    GlobalObjects().Store(Tag, Name, exists);
    return exists;
}

void RefreshObject(QLabel *Label, const QString &Name)
{
    const int tag = Label->property("Tag").toInt();
    Label->setText(TranslateText(QStringLiteral("{создать объект}")));
    Label->setStyleSheet(QStringLiteral("color: blue;"));
    // While the object is missing, a Tag of 5 gives a clickable label and a Tag of -5 a disabled
    // one. Once the object exists, the label is enabled for either sign.
    Label->setEnabled(tag > 0);
    if (!RefreshObject(tag, Name))
        return;
    const int id = FindObjectID(Name);
    // Shows the stored spelling, which may differ in case from Name because the search ignores
    // case.
    Label->setText(DMC->goods_copy->Lookup(QStringLiteral("ID"), id, QStringLiteral("MAT_NAME")).toString());
    Label->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    Label->setEnabled(true);
}

void RenameGloablObects(QWidget *Window)
{
    LockFormControls(Window);
    TProgressF progress(Window);
    progress.Pr1->setRange(0, GlobalObjectTable::Size);
    progress.Pr1->setValue(0);
    progress.show();
    // Runs on every way out, an exception included, so the window's controls do not stay locked.
    // It is declared after progress and therefore runs while that window still exists.
    const auto restore = qScopeGuard([Window, &progress] {
        progress.hide();
        UnlockFormControls(Window);
    });
    DataSet &objects = *DMC->goods;
    // A filter could hide an object from Locate below, and it would then keep its old name.
    objects.SetFiltered(false);
    ObjectRenamer renamer;
    renamer.Find = FindObjectID;
    // Find works on goods_copy while the change is made in goods, so the record is located again
    // by ID; one that is not there is skipped.
    renamer.Rename = [&objects](int ID, const QString &NewName) {
        if (!objects.Locate(QStringLiteral("ID"), ID))
            return;
        objects.Edit();
        objects.FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(NewName);
        objects.Post();
        objects.ApplyUpdates(0);
    };
    renamer.Warn = [](const QString &Text) { MessageDlg(Text, TMsgDlgType::mtWarning, mbOK); };
    renamer.Step = [&progress] {
        progress.Pr1->setValue(progress.Pr1->value() + 1);
        // Lets the progress window repaint during the loop; the locked controls keep the user from
        // starting something else meanwhile.
        QCoreApplication::processEvents();
    };
    RenameGlobalObjects(GlobalObjects(), renamer);
    DMC->GoodsSmartRefresh();
}
