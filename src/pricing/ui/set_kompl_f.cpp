/*
 * Shows one catalogue record as a dialog and turns the user's entries into a line of another data
 * set. The constructor binds the catalogue and runs FormCreate, which lays out the name, the
 * picture, the parameter panel and the buttons; CreateParamEditors fills Editors in the order of
 * the parameters. Accepting goes through done to FormDestroy, which reads Editors back in that
 * same order and has FParams post the line. FLines is kept as a reference, so that data set must
 * outlive the dialog.
 */
#include "pricing/ui/set_kompl_f.h"

#include "foundation/lang/translation.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int PictureHeight = 150;
constexpr int FormWidth = 530;
constexpr int BaseHeight = 260;

template <class Widget>
Widget *Named(Widget *widget, const QString &Name)
{
    widget->setObjectName(Name);
    return widget;
}

// A label and its editor in the grid cell of that position.
void PlaceInCell(QWidget *Label, QWidget *Editor, int Position)
{
    // PanelParams has no layout, so these rectangles are final and do not follow a resize of the
    // dialog.
    Label->setGeometry(QRect(SetKomplParams::LabelPlace(Position), QSize(SetKomplParams::FieldWidth, 17)));
    Editor->setGeometry(QRect(SetKomplParams::EditorPlace(Position), QSize(SetKomplParams::FieldWidth, 22)));
}

} // namespace

TSetKomplF::TSetKomplF(DataSet &Catalogue, DataSet &Lines, QWidget *parent)
    : QDialog(parent)
    , FParams(Catalogue)
    , FLines(Lines)
{
    setObjectName(QStringLiteral("SetKomplF"));
    setWindowTitle(TranslateText(QStringLiteral("{Установка дополнения}")));
    FCatalogueSource = new DataSource(this);
    // FormCreate reads the record back through this source, so the set has to be attached first.
    FCatalogueSource->SetDataSet(&Catalogue);
    FormCreate();
}

TSetKomplF::~TSetKomplF() = default;

void TSetKomplF::FormCreate()
{
    auto *layout = new QVBoxLayout(this);
    const DataSet &catalogue = *FCatalogueSource->GetDataSet();
    PanelName = Named(new QLabel(catalogue.FieldByName(QStringLiteral("NAME"))->AsString(), this),
                      QStringLiteral("PanelName"));
    QFont bold = PanelName->font();
    bold.setBold(true);
    PanelName->setFont(bold);
    PanelName->setAlignment(Qt::AlignCenter);
    layout->addWidget(PanelName);

    DBImageAspect1 = Named(new DBImage(this), QStringLiteral("DBImageAspect1"));
    DBImageAspect1->SetDataSource(FCatalogueSource);
    DBImageAspect1->SetDataField(QStringLiteral("IMG"));
    const bool hasPicture = !catalogue.FieldByName(QStringLiteral("IMG"))->AsBytes().isEmpty();
    DBImageAspect1->setFixedHeight(PictureHeight);
    // A hidden widget takes no room in the layout, so the dialog height below drops PictureHeight
    // as well.
    DBImageAspect1->setVisible(hasPicture);
    layout->addWidget(DBImageAspect1);

    PanelParams = Named(new QWidget(this), QStringLiteral("PanelParams"));
    // The children are placed by absolute geometry and cannot give the panel a size hint, so its
    // height comes from the parameters.
    PanelParams->setFixedHeight(FParams.ExtraHeight());
    layout->addWidget(PanelParams);
    CreateParamEditors();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtnOk = Named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    BitBtnCancel = Named(new QPushButton(TranslateText(QStringLiteral("{Отмена}")), this), QStringLiteral("BitBtnCancel"));
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnCancel);
    layout->addLayout(buttons);

    // With an ExtraHeight of 60 the dialog is 320 high with a picture and 170 without one.
    resize(FormWidth, BaseHeight + FParams.ExtraHeight() - (hasPicture ? 0 : PictureHeight));
}

void TSetKomplF::CreateParamEditors()
{
    const std::vector<SetKomplParams::Parameter> &parameters = FParams.Parameters();
    // k sets the object names, the grid cell and the index in Editors, which keeps the three in
    // step.
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const SetKomplParams::Parameter &parameter = parameters[k];
        auto *label = Named(new QLabel(parameter.Name, PanelParams), QStringLiteral("Label%1").arg(k));
        QWidget *editor = nullptr;
        switch (parameter.Type) {
        case SetKomplParams::WholeNumber: {
            auto *spin = new QSpinBox(PanelParams);
            // The range goes first: a new spin box spans 0..99 and would clamp the value.
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            spin->setValue(SetKomplParams::WholeNumberValue(parameter));
            editor = spin;
            break;
        }
        case SetKomplParams::List: {
            auto *list = new QComboBox(PanelParams);
            list->addItems(SetKomplParams::ListEntries(parameter));
            // An empty list stays at -1, and FormDestroy then passes on an empty text with that
            // index.
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
            editor = list;
            break;
        }
        case SetKomplParams::Decimal:
            editor = new QLineEdit(SetKomplParams::DecimalText(parameter), PanelParams);
            break;
        }
        // editor is used without a null check, so a new parameter kind needs its own case above.
        editor->setObjectName(QStringLiteral("Param%1").arg(k));
        PlaceInCell(label, editor, int(k));
        Editors.push_back(editor);
    }
    auto *quantityLabel = Named(new QLabel(TranslateText(QStringLiteral("{Количество}")), PanelParams), QStringLiteral("LabelQty"));
    SpinEditQty = Named(new QSpinBox(PanelParams), QStringLiteral("SpinEditQty"));
    SpinEditQty->setRange(1, std::numeric_limits<int>::max());
    SpinEditQty->setValue(1);
    // The quantity takes the cell after the last parameter: with three parameters in cells 0..2 it
    // stands in cell 3. It stays out of Editors, so the choices remain parallel to the parameters.
    PlaceInCell(quantityLabel, SpinEditQty, int(parameters.size()));
}

// Runs from done on acceptance, while the widgets still exist, and not from the destructor. The
// widget's class decides how a value is read; an index other than -1 can come only from a
// drop-down list.
void TSetKomplF::FormDestroy()
{
    std::vector<SetKomplParams::Choice> choices;
    for (QWidget *editor : Editors) {
        if (const auto *spin = qobject_cast<QSpinBox *>(editor))
            choices.push_back({QString::number(spin->value()), -1});
        else if (const auto *list = qobject_cast<QComboBox *>(editor))
            choices.push_back({list->currentText(), list->currentIndex()});
        else
            choices.push_back({static_cast<QLineEdit *>(editor)->text(), -1});
    }
    FParams.PostLine(FLines, choices, SpinEditQty->value());
}

// Both accept and reject end up here. Returning before QDialog::done is what keeps the dialog open
// with its entries after a failed post; cancelling skips the post altogether.
void TSetKomplF::done(int Result)
{
    if (Result == Accepted) {
        try {
            FormDestroy();
        } catch (const Exception &error) {
            ShowError(error);
            return;
        }
    }
    QDialog::done(Result);
}
