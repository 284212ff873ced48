/*
 * Edits an addition, showing the parameter page that fits its type. MAXW, MAXL and SKSSize mean
 * different things for different types: LoadOlderValues reads them into the controls of several
 * pages, and StoreFlags writes them from the controls of the chosen type. LoadFlags builds the
 * controls first, loads the values, applies the type and last ticks the opening codes. Controls
 * made by AddFieldControl are bound to the row, while spin boxes, check boxes and the type list
 * are carried over by hand in both directions. CreateNewObject makes the calculation objects that
 * belong to the addition.
 */
#include "catalogue/ui/edit_kompl_f.h"

#include "catalogue/addition_rules.h"
#include "catalogue/catalogue_errors.h"
#include "catalogue/object_names.h"
#include "catalogue/object_rules.h"
#include "catalogue/record_objects.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/edit_object_f.h"
#include "catalogue/ui/object_refs.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dmc/dmc.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using FC = FieldControl;

// These fields get bound controls on the main page; BuildMainControls inserts the type and folder
// rows among them, so the row numbers there depend on this order.
const RecordEditorTraits &KomplTraits()
{
    static const RecordEditorTraits traits{
        RecordKind::Kompl, "EditKomplF", "NAME", "{Редактирование дополнения - }", 6030000,
        {{"NAME", "{Наименование}"}, {"ZDESC", "{Наименование для ком. предл.}"}, {"MAT", "{Опция}"},
         {"SORTID", "{Сортировка}"}, {"Group_IDS", "{Группы доступа}"},
         {"HIA", "{Не отображать в программе}", FC::Check}, {"MQTY", "{За штуку}"},
         {"MPERCENT", "{% от стоимости}"}, {"MLENGTH", "{За м.пог. (1 тип) / м.кв. (5 тип)}"},
         {"MINMONT", "{Минимальная сумма монтажа}"}},
        {{"OR_ID", "{Объект расчета}", 0, 4}},
        {},
        "DEMONT", false, false, true};
    return traits;
}

// The type pages in the order FTypePages holds them.
enum TypePage { LinearPage, PiecePage, FittingPage, CoatingPage, OpeningPage, NoParamsPage };

// Indexes start at 0 and types at 1. An index of -1 asks for type 0, and a type that is not found
// ends on the page without parameters. Nets and blinds share one page, which ComboBoxTipChange
// adapts.
TypePage PageOfIndex(int Index)
{
    const std::optional<AdditionType> type = AdditionTypeOf(Index + 1);
    switch (type ? type->Page : AdditionPage::None) {
    case AdditionPage::Linear: return LinearPage;
    case AdditionPage::Piece: return PiecePage;
    case AdditionPage::Fitting: return FittingPage;
    case AdditionPage::Coating: return CoatingPage;
    case AdditionPage::OpeningNet:
    case AdditionPage::OpeningBlind: return OpeningPage;
    case AdditionPage::None: break;
    }
    return NoParamsPage;
}

Field &F(DataSet &Data, const char *Name)
{
    return *Data.FieldByName(QString::fromLatin1(Name));
}

QString T(const char *Text)
{
    return TranslateText(QString::fromUtf8(Text));
}

QSpinBox *NewSpin(QWidget *Parent, const char *Name)
{
    auto *spin = new QSpinBox(Parent);
    spin->setObjectName(QString::fromLatin1(Name));
    // The default range of a spin box is 0 to 99 and would clip stored sizes; corrections may also
    // be negative.
    spin->setRange(-100000, 100000);
    return spin;
}

QCheckBox *NewCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *box = new QCheckBox(T(Caption), Parent);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}

// Runs one step of the opening conversion; a stored value that does not
// convert leaves its control as it is.
template <class Step>
void Converted(Step Do)
{
    // Each value gets a call of its own, so one that fails does not keep the following ones from
    // loading. Exceptions that do not derive from Exception still pass through.
    try {
        Do();
    } catch (const Exception &) {
    }
}

// The lines of a memo as a list keeps them: a closing line break adds none.
QStringList MemoLines(const QString &Text)
{
    // "A\r\nB\r\n" gives A and B. One closing break is dropped, so a blank line before it is kept.
    // Empty text gives an empty list, where split alone would give one empty line.
    QString text = Text;
    text.remove(u'\r');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Gives -1 without opening the picker when there is no DMC.
int PickAdditionFolder()
{
    if (!DMC)
        return -1;
    return ShowDictFrm(DMC->KOMLCAT_copy, nullptr, false, nullptr, QStringLiteral("komlcat"), false,
                       TranslateText(QStringLiteral("{Разделы}")));
}

} // namespace

TEditKomplF::TEditKomplF(DataSet &Data, QWidget *parent)
    : TRecordEditorF(KomplTraits(), Data, parent)
{
    resize(900, 600);
    // An older discount value is read as the type's group before the group
    // list shows it.
    Field &demont = F(Data, "DEMONT");
    const int code = NormalisedDiscountCode(demont.AsFloat(), F(Data, "TIP").AsInteger());
    // A value that already equals its code is not written again. Null is tested separately so that
    // it is replaced by a stored number too.
    if (demont.IsNull() || demont.AsFloat() != code)
        demont.SetAsInteger(code);
    FormCreate();
}

// The list position plus one is the stored type number, so AdditionTypes must keep its order
// without gaps. With nothing selected the result is 0.
int TEditKomplF::Tip() const
{
    return ComboBoxTip->currentIndex() + 1;
}

// The order matters: the values need the built controls, and LoadOpeningCodes reads
// ComboBoxSashKind, which LoadOlderValues sets.
void TEditKomplF::LoadFlags()
{
    BuildMainControls();
    BuildTypePages();
    BuildPrintPage();
    BuildUserParamsPage();

    const int tip = F(Data(), "TIP").AsInteger();
    // An unknown type leaves the list unselected and warns; the page without parameters is then
    // expected to show.
    if (AdditionTypeOf(tip)) {
        ComboBoxTip->setCurrentIndex(tip - 1);
    } else {
        ComboBoxTip->setCurrentIndex(-1);
        MessageDlg(TranslateText(QStringLiteral("{Внимание! Неизвестный тип комплектующей!}")),
                   TMsgDlgType::mtWarning, mbOK);
    }
    LoadOlderValues();
    ComboBoxTipChange();
    LoadOpeningCodes();
}

void TEditKomplF::BuildMainControls()
{
    QFormLayout *form = FieldsForm();
    auto *folders = new DataSource(this);
    // The dataset may be null here, so the form can be built without DMC.
    folders->SetDataSet(DMC ? DMC->KOMLCAT_copy : nullptr);
    auto *folder = new QWidget(this);
    folder->setLayout(NewPickerRow(this, QStringLiteral("PID"), &Source(), QStringLiteral("PID"), folders,
                                   QStringLiteral("NAME"), PickAdditionFolder));
    folder->layout()->setContentsMargins(0, 0, 0, 0);
    // The shown folder only reads; releasing the mouse on it picks another.
    folder->installEventFilter(this);
    FFolderRow = folder;
    // Inserted before the type row, which then goes in at 0 and pushes this one down to row 4.
    // Swapping the two calls would change the layout.
    form->insertRow(3, T("{Раздел}"), folder);

    ComboBoxTip = new QComboBox(this);
    ComboBoxTip->setObjectName(QStringLiteral("ComboBoxTip"));
    for (const AdditionType &type : AdditionTypes())
        ComboBoxTip->addItem(QString::fromUtf8(type.Item));
    connect(ComboBoxTip, &QComboBox::activated, this, [this] { ComboBoxTipChange(); });
    form->insertRow(0, T("{Тип}"), ComboBoxTip);

    CheckBoxSKP = NewCheck(this, "CheckBoxSKP", "{Не показывать цену на предложении}");
    CheckBoxUP5 = NewCheck(this, "CheckBoxUP5", "{Выводить в подвале предложения}");
    form->addRow(CheckBoxSKP);
    form->addRow(CheckBoxUP5);
}

// Creates a page for each TypePage value in the order of that enum. Controls whose field changes
// meaning by type are plain widgets kept in members; the rest are bound to their fields.
void TEditKomplF::BuildTypePages()
{
    // The type pages go in front of the page that holds KUParamsGrid; the grid's direct parent has
    // to be that tab's widget for indexOf to find it.
    const int at = PageControl1->indexOf(KUParamsGrid->parentWidget());
    const auto page = [this, at](const char *Name) {
        // The size before the append is both the offset of the new tab and its TypePage number, so
        // the calls below must stay in enum order.
        QWidget *widget = AddPage(Name, "{Параметры}", at + int(FTypePages.size()));
        FTypePages << widget;
        return widget;
    };

    auto *linear = new QFormLayout(page("TabSheetLinear"));
    SpinEditMaxL = NewSpin(this, "SpinEditMaxL");
    SpinEditMaxW = NewSpin(this, "SpinEditMaxW");
    SpinEditDepth = NewSpin(this, "SpinEditDepth");
    linear->addRow(T("{Макс. длина}"), SpinEditMaxL);
    linear->addRow(T("{Макс. ширина}"), SpinEditMaxW);
    linear->addRow(T("{Макс. глубина}"), SpinEditDepth);
    for (int n = 1; n <= 3; ++n) {
        const QByteArray field = "SNAME" + QByteArray::number(n);
        const QByteArray caption = "{Наименование" + QByteArray::number(n) + "}";
        AddFieldControl(linear, {field.constData(), caption.constData()});
    }
    AddFieldControl(linear, {"WSIZES", "{Фиксированные размеры}"});
    AddFieldControl(linear, {"DEFVALUES", "{Размеры по умолчанию}"});
    AddFieldControl(linear, {"CLW", "{Поменять местами Длину и Ширину при вводе}", FC::Check});
    AddFieldControl(linear, {"AlType", "{Без привязки по ширине конструкции}", FC::Check});

    auto *piece = new QFormLayout(page("TabSheetPiece"));
    CheckBoxNote = NewCheck(this, "CheckBoxNote", "{Возможность ввода примечания}");
    piece->addRow(CheckBoxNote);
    AddFieldControl(piece, {"HIQ", "{Не отображать количество}", FC::Check});

    auto *fitting = new QFormLayout(page("TabSheetFitting"));
    AddFieldControl(fitting, {"SConfig", "{Обозначение на чертеже}"});
    CheckBoxNoSashFittings = NewCheck(this, "CheckBoxNoSashFittings", "{Не считать стандартую фурнитуру на створку}");
    fitting->addRow(CheckBoxNoSashFittings);
    AddFieldControl(fitting, {"UP7", "{Уменьшить ширину стеклопакета}"});
    auto *kinds = new QGroupBox(T("{ Типы створок  }"), this);
    kinds->setObjectName(QStringLiteral("GroupBoxSCodes"));
    auto *grid = new QGridLayout(kinds);
    for (const SashCode &code : OpeningCodes()) {
        const QByteArray name = "CheckBoxCode" + QByteArray::number(code.Code);
        QCheckBox *box = NewCheck(kinds, name.constData(), code.Caption);
        // Fills the grid downwards, six boxes to a column: the eighth box, index 7, goes to row 1,
        // column 1. The size is read before the box is appended.
        grid->addWidget(box, int(OpeningCodeBoxes.size()) % 6, int(OpeningCodeBoxes.size()) / 6);
        OpeningCodeBoxes << box;
    }
    for (const SashCode &kind : MullionKinds()) {
        const QByteArray name = "CheckBoxMullion" + QByteArray::number(kind.Code);
        QCheckBox *box = NewCheck(kinds, name.constData(), kind.Caption);
        // Mullion kinds take the third column with their code as the row. That column stays free
        // only while there are at most 12 opening codes.
        grid->addWidget(box, kind.Code, 2);
        MullionBoxes << box;
    }
    fitting->addRow(kinds);
    // Hidden from the user, this list carries the stored sash kind: LoadOlderValues sets it from
    // MAXL, LoadOpeningCodes uses it to work out the codes, and StoreFlags writes it back.
    ComboBoxSashKind = new QComboBox(this);
    ComboBoxSashKind->setObjectName(QStringLiteral("ComboBoxSashKind"));
    for (const QString &item : SashKindItems())
        ComboBoxSashKind->addItem(TranslateText(u'{' + item + u'}'));
    ComboBoxSashKind->hide();

    auto *coating = new QFormLayout(page("TabSheetCoating"));
    CheckBoxCoatingCode = NewCheck(this, "CheckBoxCoatingCode", "{Вводить код покрытия}");
    coating->addRow(CheckBoxCoatingCode);
    AddFieldControl(coating, {"PDEF", "{Код покрытия по умолчанию}"});

    auto *opening = new QFormLayout(page("TabSheetOpening"));
    LabelOpeningW = new QLabel(this);
    LabelOpeningW->setObjectName(QStringLiteral("LabelOpeningW"));
    LabelOpeningH = new QLabel(this);
    LabelOpeningH->setObjectName(QStringLiteral("LabelOpeningH"));
    SpinEditOpeningW = NewSpin(this, "SpinEditOpeningW");
    SpinEditOpeningH = NewSpin(this, "SpinEditOpeningH");
    opening->addRow(LabelOpeningW, SpinEditOpeningW);
    opening->addRow(LabelOpeningH, SpinEditOpeningH);
    AddFieldControl(opening, {"RoundValue", "{Округление размеров}"});
    // SConfig already has a control on the fitting page, so this second one gets its own object
    // name. Both are bound to the same field.
    AddFieldControl(opening, {"SConfig", "{Обозначение на чертеже}"})->setObjectName(QStringLiteral("DBSConfigOpening"));
    AddFieldControl(opening, {"UN90", "{Устанавливать на непрямоугольные проемы}", FC::Check});
    CheckBoxUP1 = NewCheck(this, "CheckBoxUP1", "{Вручную вводить размер проема}");
    opening->addRow(CheckBoxUP1);
    for (const auto &[field, caption] : {std::pair{"CSW", "{Корректировка ширины}"},
                                         std::pair{"CSH", "{Корректировка высоты}"}}) {
        QWidget *edit = AddFieldControl(opening, {field, caption});
        // Label and edit are kept together so that ComboBoxTipChange hides them as a pair.
        NetControls << opening->labelForField(edit) << edit;
    }
    // The order UP2, UP3, UP4, UP6 is repeated in the field arrays of LoadOlderValues and
    // StoreFlags, which pair it with BlindSpins by index. A change here must be made in both.
    for (const auto &[field, caption] :
         {std::pair{"UP2", "{+ к высоте если в створке}"}, std::pair{"UP3", "{+ к высоте если импост вверху}"},
          std::pair{"UP4", "{+ к высоте если импост внизу}"}, std::pair{"UP6", "{Уменьшить высоту стеклопакета}"}}) {
        const QByteArray name = QByteArray("SpinEdit") + field;
        QSpinBox *spin = NewSpin(this, name.constData());
        auto *label = new QLabel(T(caption), this);
        opening->addRow(label, spin);
        BlindSpins << spin;
        BlindControls << label << spin;
    }

    // The last page stands in for types with nothing to set, so its place must match NoParamsPage.
    auto *none = new QVBoxLayout(page("TabSheetNoParams"));
    auto *text = new QLabel(T("{У данного типа нет параметров}"), this);
    text->setObjectName(QStringLiteral("LabelNoParams"));
    none->addWidget(text);
    none->addStretch();
}

// The fields and the picture are bound to the row, so neither LoadOlderValues nor StoreFlags
// handles them; StoreFlags just repacks the picture at the end.
void TEditKomplF::BuildPrintPage()
{
    QWidget *page = AddPage("TabSheetPrint", "{Печатные формы}");
    auto *columns = new QHBoxLayout(page);
    auto *form = new QFormLayout;
    columns->addLayout(form, 1);
    const QList<RecordFieldControl> fields = {
        {"Demands", "{Отображать в заявках}"}, {"MarkNL", "{Пометка при наружной ламинации}"},
        {"ComplList", "{Номер списка в отправном листе}"}, {"Labels", "{Этикетки}"},
        {"SP1", "{Примечание1}"}, {"SP2", "{Примечание2}"}, {"SP3", "{Примечание3}"},
        {"SP4", "{Примечание4}"}, {"SP5", "{Примечание5}"}, {"TEXTDSC", "{Описание}", FC::Memo},
        {"URL", "URL"}};
    for (const RecordFieldControl &field : fields)
        AddFieldControl(form, field);
    auto *image = new DBImage(page);
    image->setObjectName(QStringLiteral("IMG"));
    image->SetDataSource(&Source());
    image->SetDataField(QStringLiteral("IMG"));
    image->setMinimumSize(200, 150);
    image->setToolTip(T("{Двойной клик левой - загрузить, двойной клик правой - очистить}"));
    // Double clicks on the picture are caught by eventFilter, which recognises it by FPicture.
    image->installEventFilter(this);
    FPicture = image;
    columns->addWidget(image, 1);
}

void TEditKomplF::BuildUserParamsPage()
{
    QWidget *page = AddPage("TabSheetUserParams", "{Пользовательские параметры}");
    auto *column = new QVBoxLayout(page);
    auto *memos = new QHBoxLayout;
    for (int n = 1; n <= 3; ++n) {
        auto *form = new QFormLayout;
        const QByteArray field = "CUP" + QByteArray::number(n);
        const QByteArray caption = "{Параметр " + QByteArray::number(n) + "}";
        QWidget *memo = AddFieldControl(form, {field.constData(), caption.constData(), FC::Memo});
        // Lifts any height limit on the memo so that the three can fill the page.
        memo->setMaximumHeight(QWIDGETSIZE_MAX);
        memos->addLayout(form);
    }
    column->addLayout(memos, 1);
    BitBtn3 = new QPushButton(T("{Перенести в универсальные}"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // The slot runs inside TConfigF::Guarded because an exception must not leave a Qt event
    // handler.
    connect(BitBtn3, &QPushButton::clicked, this, [this] { TConfigF::Guarded([this] { BitBtn3Click(); }); });
    column->addWidget(BitBtn3, 0, Qt::AlignLeft);

    auto *gp = new QGridLayout(AddPage("TabSheetGP", "GP"));
    for (int n = 1; n <= 20; ++n) {
        const QByteArray field = "GP" + QByteArray::number(n);
        auto *form = new QFormLayout;
        AddFieldControl(form, {field.constData(), field.constData()});
        // Ten fields to a column: GP13 goes to row 2, column 1.
        gp->addLayout(form, (n - 1) % 10, (n - 1) / 10);
    }
}

// Fills the hand-carried controls, mostly without asking for the type, since just one type page is
// visible. SKSSize is read in turn as a depth, as two flags, as the note mark and as a pair of
// allowances.
void TEditKomplF::LoadOlderValues()
{
    DataSet &row = Data();
    CheckBoxSKP->setChecked(F(row, "SKP").AsInteger() != 0);
    SpinEditMaxL->setValue(F(row, "MAXL").AsInteger());
    SpinEditMaxW->setValue(F(row, "MAXW").AsInteger());
    const Field &size = F(row, "SKSSize");
    // For opening types this field holds two allowances as text, which need not convert to a
    // number; the control then keeps its initial state.
    Converted([&] { SpinEditDepth->setValue(size.AsInteger()); });
    Converted([&] { CheckBoxNoSashFittings->setChecked(size.AsInteger() != 0); });
    Converted([&] { CheckBoxCoatingCode->setChecked(size.AsInteger() != 0); });
    // MAXL counts the sash kinds from 1 and the list from 0, so a stored 3 selects index 2.
    Converted([&] { ComboBoxSashKind->setCurrentIndex(F(row, "MAXL").AsInteger() - 1); });
    // Moves the older mounting value to the field that ConvertMounting names and then sets MONT to
    // 0. If reading MONT fails, the step stops before that and MONT keeps its content.
    Converted([&] {
        Field &mont = F(row, "MONT");
        if (const std::optional<MountingValue> value = ConvertMounting(mont.AsFloat()))
            F(row, value->Field).SetAsFloat(value->Value);
        mont.SetAsInteger(0);
    });
    Converted([&] { CheckBoxUP1->setChecked(F(row, "UP1").AsInteger() != 0); });
    Converted([&] { CheckBoxUP5->setChecked(F(row, "UP5").AsInteger() != 0); });
    // The blind corrections are loaded for type 9 alone; for other types the spin boxes stay at 0.
    if (F(row, "TIP").AsInteger() == 9) {
        const char *fields[] = {"UP2", "UP3", "UP4", "UP6"};
        for (int i = 0; i < BlindSpins.size(); ++i)
            Converted([&] { BlindSpins.at(i)->setValue(F(row, fields[i]).AsInteger()); });
    }
    // -1 is the mark that StoreFlags writes for type 2 when notes are allowed.
    Converted([&] { CheckBoxNote->setChecked(size.AsInteger() == -1); });
    // Text that is no pair of allowances gives no result and leaves both spin boxes at 0.
    if (const std::optional<std::pair<int, int>> allowances = OpeningAllowances(size.AsString())) {
        SpinEditOpeningW->setValue(allowances->first);
        SpinEditOpeningH->setValue(allowances->second);
    }
}

// OpeningSCodes works out one code text from the stored SCodes and the sash kind's index, and both
// groups of boxes are ticked from it. Box i belongs to entry i of OpeningCodes or MullionKinds, as
// BuildTypePages added them.
void TEditKomplF::LoadOpeningCodes()
{
    const QString codes = OpeningSCodes(F(Data(), "SCodes").AsString(), ComboBoxSashKind->currentIndex());
    for (int i = 0; i < OpeningCodeBoxes.size(); ++i)
        OpeningCodeBoxes.at(i)->setChecked(HasOpeningCode(codes, OpeningCodes().at(i).Code));
    for (int i = 0; i < MullionBoxes.size(); ++i)
        MullionBoxes.at(i)->setChecked(HasMullionKind(codes, MullionKinds().at(i).Code));
}

// Changes visibility and captions but no values, so what was typed on a page is still there when
// the user returns to its type. StoreFlags decides by the final type what is written.
void TEditKomplF::ComboBoxTipChange()
{
    const int index = ComboBoxTip->currentIndex();
    const TypePage shown = PageOfIndex(index);
    // The index in FTypePages is compared with the enum value, which is why both must have the
    // same order.
    for (int i = 0; i < FTypePages.size(); ++i)
        PageControl1->setTabVisible(PageControl1->indexOf(FTypePages.at(i)), i == shown);
    // An unselected list gives type 0 here, and a type without an entry counts as no blind.
    const bool blinds = AdditionTypeOf(index + 1) && AdditionTypeOf(index + 1)->Page == AdditionPage::OpeningBlind;
    for (QWidget *control : NetControls)
        control->setVisible(shown == OpeningPage && !blinds);
    for (QWidget *control : BlindControls)
        control->setVisible(blinds);
    LabelOpeningW->setText(T(blinds ? "{+ по ширине к стеклопакету}" : "{+ по ширине к световому проему}"));
    LabelOpeningH->setText(T(blinds ? "{+ по высоте к стеклопакету}" : "{+ по высоте к световому проему}"));
    RefreshObjects();
}

QList<GeneratedObjectName> TEditKomplF::ObjectSlots(const QString &Name) const
{
    // The slots depend on the option text MAT as well as on the name, and MAT is read from the row
    // at each call.
    return RecordObjectSlots(RecordKind::Kompl, Name, F(Data(), "MAT").AsString());
}

// Stops the save by throwing when another addition has the same name. The SQL drops spaces and
// ignores case, so "Sill 10" and "SILL10" collide; DuplicateKey has to bring the new name to the
// same form. The condition on id keeps the record from matching itself.
void TEditKomplF::CheckBeforeSave()
{
    DataSet &query = *DMC->wq;
    // The query object is shared through DMC, so it is closed before its text and parameters are
    // replaced.
    query.Close();
    query.SetCommandText(
        QStringLiteral("select id from kompl where upper(replace(name, \" \", \"\"))=:name and id<>:id"));
    query.ClearParams();
    query.SetParam(QStringLiteral("name"), DuplicateKey(RecordName()));
    query.SetParam(QStringLiteral("id"), F(Data(), "ID").AsInteger());
    query.Open();
    // The answer is taken before closing, and closing comes before the throw, so the shared query
    // is not left open.
    const bool duplicate = !query.IsEmpty();
    query.Close();
    if (duplicate)
        throw EConfigError(QStringLiteral("{Дублирование наименований дополнений не допускается!}"));
}

// Writes the controls to the row, with MAXW, MAXL and SKSSize filled according to the type. The
// cases mirror the readings in LoadOlderValues, so a change of format has to be made in both.
void TEditKomplF::StoreFlags()
{
    DataSet &row = Data();
    F(row, "UP1").SetAsInteger(CheckBoxUP1->isChecked() ? 1 : 0);
    F(row, "UP5").SetAsInteger(CheckBoxUP5->isChecked() ? 1 : 0);
    const int tip = Tip();
    F(row, "TIP").SetAsInteger(tip);
    F(row, "SKP").SetAsInteger(CheckBoxSKP->isChecked() ? 1 : 0);
    // Cleared for all types first; type 3 alone fills it again, so changing to another type drops
    // the opening codes.
    F(row, "SCodes").SetAsString(QString());
    Field &maxW = F(row, "MAXW");
    Field &maxL = F(row, "MAXL");
    Field &size = F(row, "SKSSize");
    // Types 5 and 9 keep width and height allowances together in one text, which OpeningAllowances
    // takes apart on loading.
    const auto opening = [&] {
        size.SetAsString(OpeningAllowancesText(SpinEditOpeningW->value(), SpinEditOpeningH->value()));
    };
    switch (tip) {
    case 1:
        maxW.SetAsInteger(SpinEditMaxW->value());
        maxL.SetAsInteger(SpinEditMaxL->value());
        size.SetAsInteger(SpinEditDepth->value());
        break;
    case 2:
        // Sizes have no meaning for this type and become null; SKSSize gets -1 if notes are
        // allowed and stays null otherwise.
        maxW.Clear();
        maxL.Clear();
        size.Clear();
        if (CheckBoxNote->isChecked())
            size.SetAsInteger(-1);
        break;
    case 3: {
        maxW.SetAsInteger(0);
        // Reverses the shift made on loading: index 2 is stored as 3, and no selection as 0.
        maxL.SetAsInteger(ComboBoxSashKind->currentIndex() + 1);
        size.SetAsInteger(CheckBoxNoSashFittings->isChecked() ? 1 : 0);
        // The codes come from the tables by box index, and SCodesText joins openings and mullions
        // into one text.
        QList<int> codes;
        for (int i = 0; i < OpeningCodeBoxes.size(); ++i) {
            if (OpeningCodeBoxes.at(i)->isChecked())
                codes << OpeningCodes().at(i).Code;
        }
        QList<int> mullions;
        for (int i = 0; i < MullionBoxes.size(); ++i) {
            if (MullionBoxes.at(i)->isChecked())
                mullions << MullionKinds().at(i).Code;
        }
        F(row, "SCodes").SetAsString(SCodesText(codes, mullions));
        break;
    }
    // Types 4 and 6 store alike: the two sizes are fixed values, and the box for entering a
    // coating code becomes 1 or 0.
    case 4:
    case 6:
        maxW.SetAsInteger(1);
        maxL.SetAsInteger(-1);
        size.SetAsInteger(CheckBoxCoatingCode->isChecked() ? 1 : 0);
        break;
    case 5:
        maxW.SetAsInteger(0);
        maxL.SetAsInteger(7);
        opening();
        break;
    // No control feeds this type; the three values are fixed.
    case 8:
        maxW.SetAsInteger(10000);
        maxL.SetAsInteger(10000);
        size.SetAsInteger(0);
        break;
    case 9: {
        maxW.SetAsInteger(1);
        maxL.SetAsInteger(-1);
        opening();
        const char *fields[] = {"UP2", "UP3", "UP4", "UP6"};
        for (int i = 0; i < BlindSpins.size(); ++i)
            F(row, fields[i]).SetAsInteger(BlindSpins.at(i)->value());
        break;
    }
    // Other types, such as 7, keep the MAXW, MAXL and SKSSize they had.
    default:
        break;
    }
    if (DM)
        DM->RepackIMG(F(row, "IMG"));
}

// Adds the lines of each memo to KUParams under the field's own name. The memos themselves are
// left unchanged.
void TEditKomplF::BitBtn3Click()
{
    for (const char *name : {"CUP1", "CUP2", "CUP3"})
        AddKUParam(*KUParams, QString::fromLatin1(name), MemoLines(F(Data(), name).AsString()));
}

// Returns the ID of the object with this name, creating it without showing the editor when there
// is none. Calling it again with the same name thus gives the same object.
int TEditKomplF::Create1Kompl(const QString &Name, const QString &Article)
{
    if (const int id = FindObjectID(Name))
        return id;
    TEditObjectF editor(DMC->Module(), ConfigF);
    // Loading comes first, so that the values set below go into the new row.
    editor.LoadGood(0);
    DataSet &object = *editor.goods;
    F(object, "GoodP_IN").Clear();
    F(object, "MAT_NAME").SetAsString(Name);
    F(object, "ARTICUL").SetAsString(Article);
    editor.SetKindPreset(1);
    editor.Save();
    DMC->GoodsSmartRefresh();
    return editor.GoodID();
}

// An existing object of this name is opened. Otherwise Shift with type 1 builds an assembly with
// one member per fixed size, and the remaining cases go to OpenOrCreateObject with a preset.
void TEditKomplF::CreateNewObject(QWidget *)
{
    if (!ConfigF)
        return;
    const QString name = RecordName() + QStringLiteral("_Объект");
    if (const int id = FindObjectID(name)) {
        ConfigF->EditObjectOf(id);
        return;
    }
    const int tip = Tip();
    const QString params = AdditionObjectParams(tip);
    QList<QPair<int, int>> sizes;
    // Without Shift, for another type, or when WSIZES yields no size, the list stays empty and the
    // plain path below is taken.
    if (IsShiftDown() && tip == 1) {
        const QString mat = F(Data(), "MAT").AsString();
        for (const int size : FixedSizes(F(Data(), "WSIZES").AsString()))
            sizes.append({size, Create1Kompl(SizeObjectName(RecordName(), size), SizeArticle(mat, size))});
    }
    if (sizes.isEmpty()) {
        OpenOrCreateObject(ObjectPreset{name, params, {}, {}});
        return;
    }
    TEditObjectF editor(DMC->Module(), ConfigF);
    editor.LoadGood(0);
    F(*editor.goods, "MAT_NAME").SetAsString(name);
    F(*editor.goods, "Params").SetAsString(params);
    // Links each member under a condition made from the previous size and its own: sizes 1000 and
    // 1500 give SizeCondition(0, 1000) and SizeCondition(1000, 1500). The result depends on the
    // order in which FixedSizes returns them.
    int previous = 0;
    for (const auto &[size, member] : sizes) {
        editor.Links->Append();
        F(*editor.Links, "G_ID").SetAsInteger(member);
        F(*editor.Links, "PARAMS").SetAsString(QStringLiteral("Длина=[Длина]"));
        F(*editor.Links, "ConfExpr").SetAsString(SizeCondition(previous, size));
        editor.Links->Post();
        previous = size;
    }
    // The assembly is left to the user to check and save, while the member objects are stored
    // already.
    editor.exec();
}

void TEditKomplF::ImageDblClick(Qt::MouseButton Button)
{
    PictureFieldDoubleClick(this, Button, Data(), QStringLiteral("IMG"));
}

// A mouse release on the folder row acts as a press of its picker button, and a double click on
// the picture passes its button on. Both are consumed by returning true.
bool TEditKomplF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FFolderRow && Event->type() == QEvent::MouseButtonRelease) {
        findChild<QPushButton *>(QStringLiteral("PIDButton"))->click();
        return true;
    }
    if (Watched == FPicture && Event->type() == QEvent::MouseButtonDblClick) {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(Event)->button();
        // Guarded keeps an exception from the picture code from passing through Qt's event
        // delivery.
        TConfigF::Guarded([this, button] { ImageDblClick(button); });
        return true;
    }
    return TRecordEditorF::eventFilter(Watched, Event);
}
