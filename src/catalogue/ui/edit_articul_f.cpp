/*
 * Edits a main profile: its element type, geometry, joint types and the filters on where it may be
 * chosen. LoadFlags builds the controls and then fills them from the row, and StoreFlags writes
 * them back. The geometry fields are bound to the row and change it directly, while the joints and
 * filter lists live in their boxes until StoreFlags collects them. Choosing a type refills the
 * geometry in the row and changes which controls are shown. JointCaptions gives the order that
 * building, loading and storing the joints share.
 */
#include "catalogue/ui/edit_articul_f.h"

#include "catalogue/main_profile_rules.h"
#include "catalogue/object_names.h"
#include "catalogue/record_objects.h"
#include "catalogue/ui/id_list_boxes.h"
#include "catalogue/ui/object_refs.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using FC = FieldControl;

// The static is built on the first call and shared by later editors, so it must hold nothing that
// belongs to one record.
const RecordEditorTraits &ArticulTraits()
{
    static const RecordEditorTraits traits{
        RecordKind::Articul, "EditArticulF", "ARTICUL", "{Редактирование профиля- }", 6050200,
        {{"ARTICUL", "{Наименование}"}, {"ID", "ID", FC::ReadOnly}, {"OLD_ID", "{ID для замены}"},
         {"ORDERID", "{Сортировка}"}, {"PP1", "PP1"}, {"PP2", "PP2"}, {"PP3", "PP3"}, {"PP4", "PP4"},
         {"PP5", "PP5"}},
        {{"OR1_ID", "{Объект расчета}", 1, 1}, {"OR2_ID", "{Объект расчета \"СтворкаВСборе\"}", 2, 2}},
        {},
        nullptr, false, false, true};
    return traits;
}

// A filter of the page: its scroll box, caption and list kind.
struct FilterBox {
    const char *Name;
    const char *Caption;
};

// The position in the list decides the place in the grid. LoadFilters looks the scroll areas up by
// these names and uses the result without a null test, so a renamed entry must be renamed there
// too.
const QList<FilterBox> &FilterBoxes()
{
    static const QList<FilterBox> boxes = {
        {"SBProfSys", "{ Профильные системы }"}, {"SBConstrTypes", "{ Типы конструкций }"},
        {"SBColors", "{ Цвета }"},               {"SBMass", "{ Ламинация (масса) }"},
        {"SBPanes", "{ Стеклопакеты }"},         {"SBSeals", "{ Уплотнитель }"},
        {"SBSides", "{ Ламинация (стороны) }"},
    };
    return boxes;
}

// Entry i describes the box Joints.at(i), and its number is that joint's bit in DTT and TT. The
// tenon has to stay last, because BuildJoints ends the radio buttons when it meets it.
const QList<QPair<int, const char *>> JointCaptions = {
    {Joint45, "45/45"},
    {Joint90V, "{90/90 вертикальная цельная}"},
    {Joint90H, "{90/90 горизонтальная цельная}"},
    {JointTenon, "{шип / проушина}"},
};

Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

QString T(const char *Text)
{
    return TranslateText(QString::fromUtf8(Text));
}

// Widens the boxes of a list to their captions, which an unshown box's
// viewport cuts; a fixed list's all box goes below its choices, which keep
// the first rows.
void FitBoxes(QScrollArea &Scroll, IdListKind Kind)
{
    QWidget *content = Scroll.widget();
    // Both edges are measured after the boxes are widened, and the all box of a fixed list is
    // counted among them.
    int bottom = 0;
    int right = 0;
    for (QCheckBox *box : content->findChildren<QCheckBox *>()) {
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
        bottom = std::max(bottom, box->geometry().bottom());
        right = std::max(right, box->geometry().right());
    }
    // The content may grow but never shrinks here; 10 pixels stay free to the right of the widest
    // box.
    content->setMinimumWidth(std::max(content->minimumWidth(), right + 10));
    content->resize(std::max(content->width(), right + 10), content->height());
    if (!RulesOf(Kind).Fixed)
        return;
    // The all box is named by the bare prefix of its kind. With the lowest edge at 100 it moves to
    // 102 and the content becomes 122 high, which leaves 20 pixels for it.
    if (auto *all = content->findChild<QCheckBox *>(RulesOf(Kind).Prefix)) {
        all->move(all->x(), bottom + 2);
        content->resize(content->width(), bottom + 22);
    }
}

} // namespace

// FormCreate is called from this body so that virtual calls reach the overrides of this class;
// during the base constructor they would not.
TEditArticulF::TEditArticulF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(ArticulTraits(), Data, parent)
{
    resize(900, 640);
    FormCreate();
    // The boxes exist only now.
    ShowTypeControls();
}

// The three Build methods come first because the later steps use their controls unchecked:
// ComboBoxTypeChange needs the older labels and LookOut, LoadFilters the scroll areas, and the
// last lines the joint boxes.
void TEditArticulF::LoadFlags()
{
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    // The captions serve as keys: the code is found again from the selected text through
    // GetTipByName, not from the index, so two codes must not share a caption.
    for (const int code : ElementTypeCodes())
        ComboBoxType->addItem(TDM::GetTipName(code));
    connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeChange(); });
    FieldsForm()->insertRow(1, T("{Тип профиля}"), ComboBoxType);
    // The label is reached through the edit's object name. It needs an event filter because QLabel
    // has no double-click signal.
    LabelName = qobject_cast<QLabel *>(FieldsForm()->labelForField(findChild<QWidget *>(QStringLiteral("DBARTICUL"))));
    if (LabelName) {
        LabelName->setObjectName(QStringLiteral("LabelName"));
        LabelName->installEventFilter(this);
    }
    BuildGeometryPage();
    BuildJoints();
    BuildFilterPage();

    const QString caption = TDM::GetTipName(F(Data(), "PARENTTIP").AsInteger());
    // A code without a caption leaves the combo box unselected and warns the user, and loading
    // goes on.
    ComboBoxType->setCurrentIndex(caption.isEmpty() ? -1 : ComboBoxType->findText(caption));
    if (caption.isEmpty())
        MessageDlg(TranslateText(QStringLiteral("{Внимание! неизвестный тип профиля!}")), TMsgDlgType::mtWarning, mbOK);
    // setCurrentIndex does not emit activated, so the handler is called by hand.
    ComboBoxTypeChange();
    LoadFilters();

    // DTT holds one radio joint's bit plus, optionally, the tenon bit. The global DefaultJoint has
    // to return the id of an existing radio button, since button() gives null for any other
    // number.
    const int dtt = F(Data(), "DTT").AsInteger();
    DefaultJoint->button(::DefaultJoint(dtt))->setChecked(true);
    DefaultTenon->setChecked(dtt & JointTenon);
    const int available = AvailableJoints(F(Data(), "TT").AsInteger());
    for (int i = 0; i < Joints.size(); ++i)
        Joints.at(i)->setChecked(available & JointCaptions.at(i).first);
}

void TEditArticulF::BuildGeometryPage()
{
    auto *geometry = new QFormLayout(AddPage("TabSheetGeometry", "{Геометрические параметры}", 1));
    const QList<RecordFieldControl> fields = {
        {"WR", "{Общий габарит}"}, {"PTW", "{Технологич. отход}"}, {"W1", "{Импост}"},
        {"W2", "{Створка}"},       {"W5", "{Штапик}"},            {"W6", "{Стеклопакет}"},
        {"AXES_DIST", "{Смещение оси}"}, {"WA", "{Габарит для уравн.}"},
        {"AST", "{Разрешить выбора соединения}", FC::Check}};
    for (const RecordFieldControl &field : fields)
        AddFieldControl(geometry, field);
    LookOut = new QCheckBox(T("{Вид снаружи}"), this);
    LookOut->setObjectName(QStringLiteral("LookOut"));
    // clicked comes from the user and not from setCheckState, so ShowLookOut can set the box
    // without writing to the row. A click on the greyed box makes it checked and stores 1.
    connect(LookOut, &QCheckBox::clicked, this, [this] {
        F(Data(), "LOOKOUT").SetAsInteger(LookOut->checkState() == Qt::Checked ? 1 : 0);
        ShowLookOut();
    });
    geometry->addRow(LookOut);

    // The older values stay on a page of their own that is never shown.
    QWidget *olderPage = AddPage("TabSheetOlder", "{Старые параметры}");
    PageControl1->setTabVisible(PageControl1->indexOf(olderPage), false);
    auto *older = new QFormLayout(olderPage);
    for (int n = 1; n <= 6; ++n) {
        // The pointer from constData is valid only while this array lives, so it is a named local
        // that outlasts the call.
        const QByteArray field = "PAR" + QByteArray::number(n);
        QWidget *edit = AddFieldControl(older, {field.constData(), field.constData()});
        // Label and edit of PARn both go to index n - 1, the index by which ComboBoxTypeChange
        // pairs them with the captions.
        OlderLabels << qobject_cast<QLabel *>(older->labelForField(edit));
        FOlderEdits << edit;
    }
}

// Builds two groups from the same captions: the default joint, where one radio choice excludes the
// others, and the available joints, where any mix may be ticked.
void TEditArticulF::BuildJoints()
{
    auto *defaults = new QGroupBox(T("{ Тип соединения по умолчанию }"), this);
    defaults->setObjectName(QStringLiteral("GroupBoxDTT"));
    auto *column = new QVBoxLayout(defaults);
    DefaultJoint = new QButtonGroup(defaults);
    for (const auto &[bit, caption] : JointCaptions) {
        // The tenon combines with whichever joint is chosen, so it gets a check box of its own
        // instead of a radio button.
        if (bit == JointTenon)
            break;
        auto *button = new QRadioButton(T(caption), defaults);
        button->setObjectName(QStringLiteral("DTT") + QString::number(bit));
        // The bit becomes the button's id, so checkedId gives the value to store directly.
        DefaultJoint->addButton(button, bit);
        column->addWidget(button);
    }
    DefaultTenon = new QCheckBox(T("{шип / проушина}"), defaults);
    DefaultTenon->setObjectName(QStringLiteral("DTT8"));
    column->addWidget(DefaultTenon);
    MainPage()->addWidget(defaults);

    auto *available = new QGroupBox(T("{ Доступные типы соединений }"), this);
    available->setObjectName(QStringLiteral("GroupBoxTT"));
    auto *list = new QVBoxLayout(available);
    for (const auto &[bit, caption] : JointCaptions) {
        auto *box = new QCheckBox(T(caption), available);
        box->setObjectName(QStringLiteral("TT") + QString::number(bit));
        Joints << box;
        list->addWidget(box);
    }
    MainPage()->addWidget(available);
}

// Makes empty scroll areas; LoadFilters fills them later and depends on their object names.
void TEditArticulF::BuildFilterPage()
{
    auto *grid = new QGridLayout(AddPage("TabSheetFilters", "{ Фильтры }", 2));
    for (int i = 0; i < FilterBoxes().size(); ++i) {
        const FilterBox &filter = FilterBoxes().at(i);
        auto *box = new QGroupBox(T(filter.Caption), this);
        auto *scroll = new QScrollArea(box);
        scroll->setObjectName(QString::fromLatin1(filter.Name));
        scroll->setMinimumSize(200, 150);
        // The boxes take their widths from the viewport as they are made.
        scroll->resize(220, 200);
        (new QVBoxLayout(box))->addWidget(scroll);
        // Four filters to a row: index 5 lands in row 1, column 1.
        grid->addWidget(box, i / 4, i % 4);
    }
}

// Some lists have a field of their own, others are pieces packed into PARENT1 or PARENT2, which
// are read once here and taken apart by the helpers.
void TEditArticulF::LoadFilters()
{
    DataSet &row = Data();
    const QString parent1 = F(row, "PARENT1").AsString();
    const QString parent2 = F(row, "PARENT2").AsString();
    // FitBoxes must follow the loading, as it measures the boxes just made.
    const auto load = [this](const char *Box, IdListKind Kind, const QString &List) {
        auto *scroll = findChild<QScrollArea *>(QString::fromLatin1(Box));
        LoadIdListInScrollBox(this, scroll, Kind, true, List);
        FitBoxes(*scroll, Kind);
    };
    load("SBProfSys", IdListKind::ProfSys, F(row, "PARENTID").AsString());
    // The source chooses the kind of list together with its content, so this area can hold
    // construction types or their positions. StoreFlags therefore collects both kinds; colours and
    // seals work the same way.
    const FilterSource types = ConstrTypesSource(F(row, "CONSTRTYPES_ID").AsString(), parent1);
    load("SBConstrTypes", types.Kind, types.List);
    const FilterSource colours = ColoursSource(F(row, "COLORS_ID").AsString(), parent1);
    load("SBColors", colours.Kind, colours.List);
    load("SBMass", IdListKind::MassColours, ParentPiece(parent1, 2));
    load("SBPanes", IdListKind::PaneThicknesses, ParentPiece(parent2, 2));
    const FilterSource seals = SealsSource(F(row, "UTYPES_ID").AsString(), parent2);
    load("SBSeals", seals.Kind, seals.List);
    load("SBSides", IdListKind::LamSides, F(row, "CTPID").AsString());
}

// Differs from ComboBoxTypeChange on an empty text: here it gives -1, which StoreFlags then writes
// to PARENTTIP.
int TEditArticulF::SelectedCode() const
{
    const QString text = ComboBoxType->currentText();
    return text.isEmpty() ? -1 : TDM::GetTipByName(text);
}

void TEditArticulF::ComboBoxTypeChange()
{
    // An empty text is no caption's: code 2, which fills as a sash.
    const int code = TDM::GetTipByName(ComboBoxType->currentText());
    FillGeometry(Data(), code);
    // There must be a caption for each of the six older values; an empty one hides both the label
    // and its edit.
    const QStringList captions = OlderValueCaptions(code);
    for (int i = 0; i < OlderLabels.size(); ++i) {
        OlderLabels.at(i)->setText(TranslateText(captions.at(i)));
        OlderLabels.at(i)->setVisible(!captions.at(i).isEmpty());
        FOlderEdits.at(i)->setVisible(!captions.at(i).isEmpty());
    }
    ShowTypeControls();
    ShowLookOut();
}

void TEditArticulF::ShowTypeControls()
{
    // The box is missing while LoadFlags runs, so a null is expected on that first call.
    if (QGroupBox *box = ReferenceBox(QStringLiteral("OR2_ID")))
        box->setVisible(ShowsSashAssembly(SelectedCode()));
}

void TEditArticulF::ShowLookOut()
{
    const Field &lookOut = F(Data(), "LOOKOUT");
    if (lookOut.IsNull()) {
        // Setting the partial state also switches the box to three states.
        LookOut->setCheckState(Qt::PartiallyChecked);
        return;
    }
    LookOut->setCheckState(lookOut.AsInteger() ? Qt::Checked : Qt::Unchecked);
    // Once a value is known, further clicks must toggle between two states, so the user cannot
    // return to the empty one.
    LookOut->setTristate(false);
}

// Reverses LoadFlags and LoadFilters: a list goes to its own field or is packed with others by
// Parent1 or Parent2, in the argument order those expect.
void TEditArticulF::StoreFlags()
{
    DataSet &row = Data();
    const auto list = [this](IdListKind Kind) { return IdListFromForm(this, Kind); };
    F(row, "CONSTRTYPES_ID").SetAsString(list(IdListKind::ConstrTypes));
    F(row, "UTYPES_ID").SetAsString(list(IdListKind::SealCodes));
    F(row, "COLORS_ID").SetAsString(list(IdListKind::LamCodes));
    F(row, "PARENTID").SetAsString(list(IdListKind::ProfSys));
    F(row, "PARENT1").SetAsString(Parent1(list(IdListKind::ConstrTypePositions), list(IdListKind::LamPositions),
                                          list(IdListKind::MassColours)));
    F(row, "PARENT2").SetAsString(Parent2(list(IdListKind::PaneThicknesses), list(IdListKind::SealPositions)));
    const int code = SelectedCode();
    F(row, "PARENTTIP").SetAsInteger(code);
    // PAR4 follows LOOKOUT for sash types alone; for other types, or while the box is greyed, the
    // older value stays as it was.
    if (IsSashType(code) && LookOut->checkState() != Qt::PartiallyChecked)
        F(row, "PAR4").SetAsInteger(F(row, "LOOKOUT").AsInteger());
    F(row, "CTPID").SetAsString(list(IdListKind::LamSides));
    // checkedId is -1 when no button is checked, and qMax turns that into Joint45. Joint bit 2
    // with the tenon bit 8 is stored as 10.
    F(row, "DTT").SetAsInteger(qMax(int(Joint45), DefaultJoint->checkedId()) | (DefaultTenon->isChecked() ? JointTenon : 0));
    int available = 0;
    for (int i = 0; i < Joints.size(); ++i) {
        if (Joints.at(i)->isChecked())
            available |= JointCaptions.at(i).first;
    }
    F(row, "TT").SetAsInteger(available);
}

void TEditArticulF::LabelNameDblClick()
{
    const Field &object = F(Data(), "OR1_ID");
    if (object.IsNull() || !DMC)
        return;
    const QVariant name = DMC->goods_copy->Lookup(QStringLiteral("ID"), object.AsInteger(), QStringLiteral("MAT_NAME"));
    if (name.isNull())
        return;
    // A row already being edited or inserted accepts the value as it is; a row in Browse must be
    // put into edit first.
    if (Data().State() == DataSetState::Browse)
        Data().Edit();
    F(Data(), "ARTICUL").SetAsString(name.toString());
}

// Returning true ends the double click here; other events go on to the base editor.
bool TEditArticulF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == LabelName && Event->type() == QEvent::MouseButtonDblClick) {
        LabelNameDblClick();
        return true;
    }
    return TRecordEditorF::eventFilter(Watched, Event);
}
