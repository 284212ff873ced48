/*
 * Supplies the concrete record editors: a static table of traits for each kind, the few overridden
 * steps that a table cannot express, and the registration that hooks them into the catalogue's
 * slots. Each constructor hands its table to TRecordEditorF, sets the window size and calls
 * FormCreate, through which the base class reaches the overrides. The editors write straight into
 * the current row of the data set they are given, while sash objects of a fittings system go into
 * the goods data set shared through DMC. RegisterRecordEditors fills the slots by kind name, so it
 * has to run before a lookup by kind can find an editor.
 */
#include "catalogue/ui/record_editors.h"

#include "catalogue/object_names.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/crlam_pos_f.h"
#include "catalogue/ui/edit_articul_f.h"
#include "catalogue/ui/edit_kompl_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/object_refs.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using FC = FieldControl;

// The position in this list is what the row stores: picking the third entry writes 2. Reordering
// or inserting entries would change the meaning of saved rows, in both RaSSH and ALLIGN, which
// share the list.
const QList<const char *> JoinLengthChoices = {"{без изменений}", "{увеличить вертикальный}",
                                               "{увеличить горизонтальный}", "{соединение 45/45}"};

// Shared by PriclTraits and RasshTraits, so an edit here changes both forms. It is copied into
// those tables on their first call; a call made while another file's globals are still being
// initialised could copy it while it is still empty.
const QList<RecordFieldControl> ProfileFields = {
    {"ID", "ID", FC::ReadOnly},          {"NAME", "{Наименование}"},
    {"W", "{Ширина}"},                   {"Zres", "+"},
    {"Opisanie", "{Обозначение для замены}"}, {"Zdsc", "{Описание}"},
    {"SortId", "{Сортировка}"},          {"PP1", "PP1"},
    {"PP2", "PP2"},                      {"PP3", "PP3"},
    {"PP4", "PP4"},                      {"PP5", "PP5"},
};

// The one-box case: the kinds below the profile system keep their object in OR_ID with Tag 0, so
// the default slot is all that differs, for example 3 for fittings.
const RecordReference SingleReference(int DefaultSlot)
{
    return {"OR_ID", "{Объект расчета}", 0, DefaultSlot};
}

// Returned by reference from a function-local static because the base keeps a reference and not a
// copy; the table has to outlive the editors built on it. The same holds for the other traits
// functions.
const RecordEditorTraits &ProfTraits()
{
    // The values are matched by position to the members of RecordEditorTraits. The last four here
    // mean no discount group, no profile-system list, a picture and no universal parameters. The
    // two numbers of a reference are separate: the tags run from 1 to 5, but tags 4 and 5 take
    // their defaults from slots 9 and 10.
    static const RecordEditorTraits traits{
        RecordKind::ProfSys, "EditProfF", "ProfName", "{Редактирование профильной системы - }", 6050100,
        {{"ID", "ID"}, {"ProfName", "{Наименование}"}, {"VCUTOFF", "{Световой проем, мм}"},
         {"SV", "{Сварка, мм}"}, {"FFH", "{Фальц створки, мм}"}, {"OrderID", "{Сортировка}"},
         {"DSC", "{Обозначение}"}, {"D_ID", "{Группа}"}, {"DevName", "{Префикс разбивки}"},
         {"MINR", "{Минимальный радиус рамы, мм}"}, {"MINRS", "{Минимальный радиус створки, мм}"},
         {"MINRI", "{Минимальный радиус импоста, мм}"}, {"Group_IDS", "{Группы доступа}"},
         {"MONTP", "{Монтаж, %}"}, {"DEMONTP", "{Демонтаж, %}"}, {"MS", "{Монтаж м2}"}, {"DS", "{Демонтаж м2}"},
         {"MP", "{Монтаж м.пог.}"}, {"DP", "{Демонтаж м.пог.}"}, {"SHWR", "{Высота штапика}"}},
        {{"OR1_ID", "{Объект расчета \"Конструкция\"}", 1, 1},
         {"OR2_ID", "{Объект расчета \"Стеклопакет\"}", 2, 2},
         {"OR3_ID", "{Объект расчета \"СтворкаВСборе\"}", 3, 3},
         {"OR4_ID", "{Объект расчета \"Створка\"}", 4, 9},
         {"OR5_ID", "{Объект расчета \"Штапик\"}", 5, 10}},
        {},
        nullptr, false, true, false};
    return traits;
}

const RecordEditorTraits &PaneTraits()
{
    // Slot 0 sends the default to TEditPaneF::DefaultObjectName, which chooses among several
    // generated objects. This is the one table here that turns on universal parameters.
    static const RecordEditorTraits traits{
        RecordKind::Pane, "EditPaneF", "NAME", "{Редактирование стеклопакета - }", 6040200,
        {{"ID", "ID"}, {"NAME", "{Наименование (ФП)}"}, {"W", "{Толщина, мм}"},
         {"QS", "{К-во камер}"}, {"ZGROUP", "{Папка}"}, {"DSC", "{Обозначение}"}, {"EX_ID", "{ID для замены}"},
         {"SortID", "{Сортировка}"}, {"ZREM", "{Примечание}"}, {"Group_IDS", "{Группы доступа}"},
         {"NoPane", "{Нет стеклопакета}", FC::Check}},
        {SingleReference(0)},
        {},
        nullptr, true, true, true};
    return traits;
}

const RecordEditorTraits &FurnTraits()
{
    static const RecordEditorTraits traits{
        RecordKind::Furn, "EditFurnF", "FURN", "{Редактирование фурнитуры - }", 6060000,
        {{"ID", "ID", FC::ReadOnly}, {"FURN", "{Наименование}"}, {"DSC", "{Обозначение}"},
         {"SortID", "{Сортировка}"}, {"Group_IDS", "{Группы доступа}"},
         {"ShtPO", "{Штульп из двух ПО створок}", FC::Check}},
        {SingleReference(3)},
        {},
        nullptr, true, true, false};
    return traits;
}

const RecordEditorTraits &PriclTraits()
{
    // Two independent choices: RaSSH stores 0 to 3 and NDef 0 to 4, so the last NDef entry, which
    // may be removed by the user, is saved as 4.
    static const RecordEditorTraits traits{
        RecordKind::Pricl, "EditPriclF", "NAME", "{Редактирование профиля - }", 6050300, ProfileFields,
        {SingleReference(1)},
        {{"RadioGroupRaSSH", "RaSSH", "{Длина профиля при примыкании}", JoinLengthChoices},
         {"RadioGroupNDef", "NDef", "{Установка}",
          {"{по требованию}", "{всегда устанавливать}", "{не предлагать устанавливать}",
           "{всегда кроме балк.двери}", "{всегда, но можно убрать}"}}},
        "RGroup", true, true, false};
    return traits;
}

const RecordEditorTraits &RasshTraits()
{
    // Same fields and reference as PriclTraits, but the join length is kept in ALLIGN and there is
    // no installation choice.
    static const RecordEditorTraits traits{
        RecordKind::Rassh, "EditRasshF", "NAME", "{Редактирование профиля - }", 6050400, ProfileFields,
        {SingleReference(1)},
        {{"RadioGroupALLIGN", "ALLIGN", "{Длина профиля при примыкании}", JoinLengthChoices}},
        "RGroup", true, true, false};
    return traits;
}

const RecordEditorTraits &InnerTraits()
{
    // The discount group code of this kind is kept in DUPLEX, where the two profile kinds use
    // RGroup.
    static const RecordEditorTraits traits{
        RecordKind::Inner, "EditInnerF", "NAME", "{Редактирование - }", 6070400,
        {{"ID", "ID"}, {"NAME", "{Наименование}"}, {"W", "{Высота}"},
         {"TORC", "{Кромка пакета для выравнивания}"}, {"DBL", "{Отображать в двойном размере}", FC::Check}},
        {SingleReference(1)},
        {},
        "DUPLEX", false, false, false};
    return traits;
}

// Dereferences the field at once, so it is meant for columns the table is sure to have; an
// optional column needs FindField and a null test.
Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

// Gives 0 when the folder list is closed or empty, so an object made then gets PID 0 and no
// folder's ID.
int CurrentCategory()
{
    const DataSet &folders = *DMC->goodcat;
    return folders.Active() && !folders.IsEmpty() ? folders.FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
}

// The conditions in SashKinds name some of these parameters in square brackets, so the spelling
// here and there has to stay the same.
const QString SashParams = QStringLiteral("ШСФ,ВСФ,Штульп,ТипОткрывания,КодОткрывания");

// A sash-kind object saved at once; the ID of the object of that name.
int SashObject(const QString &Name, bool Mullion)
{
    // Looking the name up first makes repeated creation harmless to the data: an existing object
    // is returned as it is, none of its fields are rewritten and no duplicate is added.
    if (const int id = FindObjectID(Name))
        return id;
    DataSet &objects = *DMC->goods;
    objects.Append();
    // The ID is reserved up front because the caller needs it too: it becomes the G_ID of a link
    // in the main object.
    const int id = DMC->Module().ReserveGID(QStringLiteral("goods"));
    F(objects, "ID").SetAsInteger(id);
    F(objects, "PID").SetAsInteger(CurrentCategory());
    F(objects, "MAT_NAME").SetAsString(Name);
    F(objects, "Params").SetAsString(SashParams);
    F(objects, "Mat_Rule").SetAsString(QStringLiteral("[ШСФ]>=0 и [ШСФ]<=0 и [ВСФ]>=0 и [ВСФ]<=0"));
    // The condition 1=2 can never hold, so the second rule stays unmet until somebody edits it;
    // Msg1 is the text that asks for a handle. Kinds flagged Mullion get neither.
    if (!Mullion) {
        F(objects, "Mat_Rule1").SetAsString(QStringLiteral("1=2"));
        F(objects, "Msg1").SetAsString(QStringLiteral("Добавте ручку в расчет!"));
    }
    // Stored here, before the main object's editor has even opened. Cancelling that editor later
    // therefore leaves the new sash objects in the catalogue.
    objects.Post();
    objects.ApplyUpdates(0);
    DMC->GoodsSmartRefresh();
    return id;
}

} // namespace

// The leading space of a suffix is part of the object's name, and objects are found again by that
// name, so changing a suffix leads to new objects beside the old ones. The conditions sort sashes
// by opening code: code 9 with Штульп 0 meets the first alone, while the same code with Штульп 1
// meets the last alone.
const QList<SashKind> &SashKinds()
{
    static const QList<SashKind> kinds = {
        {" Поворотно-Откидная", "[FT]=0 и ([КодОткрывания]=9 или [КодОткрывания]=10) и [Штульп]<>1", false},
        {" Поворотная", "[FT]=0 и ([КодОткрывания]=1 или [КодОткрывания]=2) и [Штульп]<>1", false},
        {" Откидная", "[FT]=0 и ([КодОткрывания]=4 или [КодОткрывания]=8)", false},
        {" Штульповая", "[FT]=0 и [Штульп]=1", true},
    };
    return kinds;
}

// --- profile system --------------------------------------------------------------

TEditProfF::TEditProfF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(ProfTraits(), Data, parent)
{
    resize(900, 640);
    // While the base constructor runs, virtual calls still resolve to the base versions. Calling
    // FormCreate from here is what lets LoadFlags and the other steps of this class take part.
    FormCreate();
}

// Creates the controls as well as filling them, because the layouts they go into exist only once
// FormCreate is under way. DTT cannot be an ordinary field control: one number holds both the
// joint and the tenon flag.
void TEditProfF::LoadFlags()
{
    HIA = new QCheckBox(TranslateText(QStringLiteral("{Не отображать в программе}")), this);
    HIA->setObjectName(QStringLiteral("HIA"));
    FieldsForm()->addRow(HIA);
    auto *box = new QGroupBox(TranslateText(QStringLiteral("{ Тип соединения штапика }")), this);
    box->setObjectName(QStringLiteral("GroupBoxDTT"));
    auto *column = new QVBoxLayout(box);
    BeadJoint = new QButtonGroup(box);
    // Each button's group id is its bit in DTT, so checkedId can be written back without a
    // translation table.
    const QList<QPair<int, const char *>> joints = {
        {1, "45/45"}, {2, "{90/90 вертикальная цельная}"}, {4, "{90/90 горизонтальная цельная}"}};
    for (const auto &[bit, caption] : joints) {
        auto *button = new QRadioButton(TranslateText(QString::fromUtf8(caption)), box);
        button->setObjectName(QStringLiteral("DTT") + QString::number(bit));
        BeadJoint->addButton(button, bit);
        column->addWidget(button);
    }
    Tenon = new QCheckBox(TranslateText(QStringLiteral("{шип / проушина}")), box);
    Tenon->setObjectName(QStringLiteral("DTT8"));
    column->addWidget(Tenon);
    MainPage()->addWidget(box);

    HIA->setChecked(F(Data(), "HIA").AsInteger() == 1);
    const int dtt = F(Data(), "DTT").AsInteger();
    // Reduces the stored bits to one button, the highest bit winning: 6 selects 4, and 0 falls
    // back to 1. A stored 10 gives joint 2 with the tenon box checked.
    const int joint = dtt & 4 ? 4 : dtt & 2 ? 2 : 1;
    BeadJoint->button(joint)->setChecked(true);
    Tenon->setChecked(dtt & 8);
}

void TEditProfF::StoreFlags()
{
    F(Data(), "HIA").SetAsInteger(HIA->isChecked() ? 1 : 0);
    // checkedId is -1 when no button is checked, and qMax turns that into joint 1. Joint 4 with
    // the tenon gives 4 | 8 = 12. The value is rebuilt from the controls, so bits above 8 in the
    // old value are not carried over.
    F(Data(), "DTT").SetAsInteger(qMax(1, BeadJoint->checkedId()) | (Tenon->isChecked() ? 8 : 0));
}

// --- glass-unit type ----------------------------------------------------------------

TEditPaneF::TEditPaneF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(PaneTraits(), Data, parent)
{
    resize(820, 520);
    FormCreate();
}

void TEditPaneF::LoadFlags()
{
    LabelWarning = new QLabel(this);
    LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
    LabelWarning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    LabelWarning->setWordWrap(true);
    MainPage()->addWidget(LabelWarning);
    // Depends on the field controls being built already and on the EX_ID control being named
    // DBEX_ID. The caption is wanted because a QLabel has no double-click signal; the event filter
    // supplies one.
    LabelEX_ID = qobject_cast<QLabel *>(FieldsForm()->labelForField(findChild<QWidget *>(QStringLiteral("DBEX_ID"))));
    if (LabelEX_ID) {
        LabelEX_ID->setObjectName(QStringLiteral("LabelEX_ID"));
        LabelEX_ID->installEventFilter(this);
    }
    Field &thickness = F(Data(), "W");
    // Worked out from the name only while the stored thickness is 0, so a thickness entered by
    // hand is kept.
    if (thickness.AsInteger() == 0)
        thickness.SetAsInteger(PaneThickness(RecordName()));
    static const QStringList watched = {QStringLiteral("NAME"), QStringLiteral("ZGROUP"), QStringLiteral("ZREM"),
                                        QStringLiteral("Group_IDS"), QStringLiteral("DSC"), QStringLiteral("EX_ID")};
    // A notification without a field is ignored, as are fields outside the list. The list is
    // static, so the lambda can use it without capturing it, and passing this as context ends the
    // connection with the editor.
    connect(&Source(), &DataSource::DataChange, this, [this](Field *Changed) {
        if (Changed && watched.contains(Changed->FieldName(), Qt::CaseInsensitive))
            ShowFormulaWarning();
    });
    // The first text is set directly, since opening the editor need not bring a change of a
    // watched field.
    ShowFormulaWarning();
}

// Judges the name as it stands in the row now, not as it was last saved. LabelWarning has to
// exist, so this must not run before LoadFlags has made it.
void TEditPaneF::ShowFormulaWarning()
{
    const PaneWarning warning = PaneFormulaWarning(RecordName());
    LabelWarning->setText(TranslateText(warning.Text));
    LabelWarning->setToolTip(TranslateText(warning.Hint));
}

void TEditPaneF::LabelEX_IDDblClick()
{
    // A row in browse state takes no values, so it is put into edit state first; a row already
    // being edited or inserted is left in its state.
    if (Data().State() == DataSetState::Browse)
        Data().Edit();
    F(Data(), "EX_ID").SetAsString(PaneSubstitutionID(RecordName()));
}

// Returning true ends the handling of the double click. Everything else must go on to the base,
// which has an event filter of its own.
bool TEditPaneF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == LabelEX_ID && Event->type() == QEvent::MouseButtonDblClick) {
        LabelEX_IDDblClick();
        return true;
    }
    return TRecordEditorF::eventFilter(Watched, Event);
}

// Offers a default only when the choice is unambiguous. If slot 3 alone exists among slots 1 to 4,
// its name is returned; if 1 and 3 both exist, or none does, the result is empty. It reads the
// published names, so they must have been refreshed for this record.
QString TEditPaneF::DefaultObjectName(const RecordReference &)
{
    QString found;
    int count = 0;
    for (int slot = 1; slot <= 4; ++slot) {
        if (GlobalObjects().Exists(slot)) {
            ++count;
            found = GlobalObjects().Name(slot);
        }
    }
    return count == 1 ? found : QString();
}

// --- fittings system -------------------------------------------------------------------

TEditFurnF::TEditFurnF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(FurnTraits(), Data, parent)
{
    resize(760, 400);
    FormCreate();
}

// Brings the object named with _Stvorka under the name CreateNewObject looks for. The base has
// refreshed the names before this step, so they are published again after the merge; otherwise the
// reference box would be built from outdated ones.
void TEditFurnF::BeforeReferences()
{
    const QString name = RecordName();
    if (ConfigF)
        ConfigF->MergeOrRename(name + QStringLiteral("_Stvorka"), name + QStringLiteral("_СтворкаВСборе"), QString());
    RefreshObjects();
}

// The box is ignored because this kind has a single reference. An existing main object is opened
// for editing and nothing is created, with or without Shift.
void TEditFurnF::CreateNewObject(QWidget *)
{
    if (!ConfigF)
        return;
    const QString name = RecordName();
    const QString main = name + QStringLiteral("_СтворкаВСборе");
    if (const int id = FindObjectID(main)) {
        ConfigF->EditObjectOf(id);
        return;
    }
    QList<QPair<int, QString>> links;
    // Made before the main object, as each link needs the ID of a stored member. The links keep
    // the order of SashKinds.
    if (IsShiftDown()) {
        for (const SashKind &kind : SashKinds())
            links.append({SashObject(name + QString::fromUtf8(kind.Suffix), kind.Mullion),
                          QString::fromUtf8(kind.Condition)});
    }
    // The name, parameters and links are filled in before exec, so the user sees a prepared object
    // and decides there whether to keep it.
    TEditObjectF editor(DMC->Module(), ConfigF);
    editor.LoadGood(0);
    F(*editor.goods, "MAT_NAME").SetAsString(main);
    F(*editor.goods, "Params").SetAsString(SashParams);
    for (const auto &[member, condition] : links) {
        editor.Links->Append();
        F(*editor.Links, "G_ID").SetAsInteger(member);
        F(*editor.Links, "ConfExpr").SetAsString(condition);
        editor.Links->Post();
    }
    editor.exec();
}

// --- profiles and glazing bars ---------------------------------------------------------

TEditPriclF::TEditPriclF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(PriclTraits(), Data, parent)
{
    // This class and the two after it need no overrides; what distinguishes them is in their
    // traits tables and window sizes.
    resize(820, 560);
    FormCreate();
}

TEditRasshF::TEditRasshF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(RasshTraits(), Data, parent)
{
    resize(820, 500);
    FormCreate();
}

TEditInnerF::TEditInnerF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(InnerTraits(), Data, parent)
{
    resize(720, 300);
    FormCreate();
}

// --- registration -------------------------------------------------------------------------

namespace {

// Confirmed: the unseen editor that sets a record's references also saves
// it through its OK, as the glass units' formulas and the additions' type
// values are worked out there.
template <class Editor>
void Register(const char *Kind, bool Confirmed = false)
{
    // One kind string is the key in three slots: editing, publishing names and taking default
    // references. The editors are stack objects, so they are gone when the slot returns and
    // nothing may keep a pointer to them.
    ConfigSlots &slots = CatalogueSlots();
    slots.RecordEditors.insert(QString::fromLatin1(Kind), [](TConfigF &Window, DataSet &Data) {
        Editor editor(Data, &Window);
        editor.exec();
    });
    // Constructing the editor is the whole job, since building the form publishes the generated
    // names. It can also change data: a pane row with thickness 0 gets one, and a fittings system
    // has its old sash object merged.
    slots.RecordNames.insert(QString::fromLatin1(Kind), [](TConfigF &Window, DataSet &Data) { Editor(Data, &Window); });
    // An editor opened on an edited record takes its default references.
    slots.RecordReferences.insert(QString::fromLatin1(Kind), [Confirmed](TConfigF &Window, DataSet &Data) {
        Editor editor(Data, &Window);
        // The confirmed path posts and applies through BitBtn1Click, while the other one only
        // posts. A row in browse state has nothing pending, so it is left alone.
        if (Confirmed)
            editor.BitBtn1Click();
        else if (Data.State() != DataSetState::Browse)
            Data.Post();
    });
}

} // namespace

void RegisterRecordEditors()
{
    // The strings are lookup keys with uneven capitals, such as Profsys beside pricl, and have to
    // match the catalogue's own spelling exactly.
    Register<TEditProfF>("Profsys");
    Register<TEditPaneF>("PaneTypes", true);
    Register<TEditFurnF>("Furn");
    Register<TEditPriclF>("pricl");
    Register<TEditRasshF>("Rassh");
    Register<TEditInnerF>("Inners");
    Register<TEditKomplF>("kompl", true);
    Register<TEditArticulF>("articuls");
    // Saves through the same OK handler a user would trigger, without showing the form, so the
    // conversions and checks of that path apply here too.
    CatalogueSlots().SaveMainProfile = [](TConfigF &Window, DataSet &Articuls) {
        TEditArticulF editor(Articuls, &Window);
        editor.BitBtn1Click();
    };
    CatalogueSlots().Commands.insert(QStringLiteral("N64"), N64Click);
    // The universal-parameter buffer lives with the catalogue window.
    CatalogueSlots().CopyKUParamsToBuf = [](TConfigF &Window, DataSet &Params, TvDBGrid &Grid) {
        Window.CopyKUParamsToBuf(Params, Grid);
    };
    CatalogueSlots().PasteKUParamsFromBuf = [](TConfigF &Window, DataSet &Params) { Window.PasteKUParamsFromBuf(Params); };
}
