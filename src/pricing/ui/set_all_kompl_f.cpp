/*
 * Builds the installation dialog from the state of a SetAllKompl object and writes the user's
 * input back into it; the object, not the form, holds the values. The constructor creates one of
 * three parameter pages, so the widgets of the other pages stay null. Number boxes write their
 * field at each change, and LoadValues reads them back after an operation that may alter several.
 * Check marks of openings go back only through StoreOpenings, which must run before the object
 * uses or rebuilds them. Generated parameter editors are found again by object names made from
 * their index.
 */
#include "pricing/ui/set_all_kompl_f.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/accessories/set_all_kompl.h"
#include "pricing/pricing_panel.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int ParamLineHeight = 50;
constexpr int MinParamWidth = 145;
const char *const FieldProperty = "field";

// Captions hold Cyrillic letters, so the literals are read as UTF-8; Named can do with Latin-1
// because its names are plain ASCII.
QString Tr(const char *Text)
{
    return TranslateText(QString::fromUtf8(Text));
}

// Returns the widget with its own type, so that it can be created, named and stored in one
// expression. Some names matter at run time: eventFilter recognises the catalogue picture by
// "ImageKompl".
template <class Widget>
Widget *Named(Widget *W, const char *Name)
{
    W->setObjectName(QString::fromLatin1(Name));
    return W;
}

} // namespace

// Keeps a reference to Installation, which must therefore outlive the dialog. The order matters at
// the end: UpdateKUParams needs FParamsGroup with its layout and the width set by resize, and
// LoadValues needs the number boxes of the chosen page.
TSetAllKomplF::TSetAllKomplF(SetAllKompl &Installation, QWidget *parent)
    : QDialog(parent)
    , FInstallation(Installation)
{
    setObjectName(QStringLiteral("SetAllKomplF"));
    setWindowTitle(FInstallation.Caption());
    resize(800, 600);

    FQuantityMenu = Named(new QMenu(this), "PopupMenuQty");
    for (int quantity = 1; quantity <= 5; ++quantity) {
        // The choice changes the installation, not the box the menu was opened on; LoadValues then
        // brings the new value into the form.
        FQuantityMenu->addAction(QString::number(quantity), this, [this, quantity] {
            FInstallation.N11Click(quantity);
            LoadValues();
        });
    }

    auto *splitter = Named(new QSplitter(Qt::Horizontal, this), "SplitterV");
    auto *scroll = Named(new QScrollArea(splitter), "ScrollBox");
    scroll->setWidgetResizable(true);
    // The page is created without a parent and the scroll area takes ownership of it. Just one
    // page exists for the dialog's whole life, so code shared by the pages must check FPositions
    // and FOpenings for null.
    switch (FInstallation.ShownPage()) {
    case SetAllKompl::Page::Sized: scroll->setWidget(CreateSizedPage()); break;
    case SetAllKompl::Page::Goods: scroll->setWidget(CreateGoodsPage()); break;
    case SetAllKompl::Page::Openings: scroll->setWidget(CreateOpeningsPage()); break;
    }
    splitter->addWidget(scroll);
    if (FInstallation.DescriptionVisible)
        splitter->addWidget(CreateDescription());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    FParamsGroup = Named(new QGroupBox(Tr("{Дополнительные параметры}"), this), "ExpanderParams");
    new QVBoxLayout(FParamsGroup);
    FParamsGroup->layout()->setContentsMargins(4, 4, 4, 4);
    FParamsGroup->layout()->setSpacing(0);

    FOk = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtnOk");
    FOk->setDefault(true);
    auto *cancel = Named(new QPushButton(Tr("{Отмена}"), this), "BitBtnCancel");
    connect(FOk, &QPushButton::clicked, this, &TSetAllKomplF::BitBtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CreateAlignment());
    bottom->addStretch();
    bottom->addWidget(FOk);
    bottom->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(FParamsGroup);
    layout->addLayout(bottom);

    UpdateKUParams();
    LoadValues();
}

TSetAllKomplF::~TSetAllKomplF() = default;

// Runs modally with the form on the stack, so it is destroyed on return; what the user entered
// remains in Installation. Values are written during editing, so a false result does not mean that
// Installation is unchanged.
bool TSetAllKomplF::Run(SetAllKompl &Installation, QWidget *parent)
{
    TSetAllKomplF form(Installation, parent);
    return form.exec() == QDialog::Accepted;
}

// Binds a box to a field of the installation: the field name is kept as a property for LoadValues
// to read, and captured by the handler that writes. A box made here needs no other code to be
// filled.
QDoubleSpinBox *TSetAllKomplF::AddNumber(QWidget *Page, const QString &Name, const QString &FieldName)
{
    auto *spin = new QDoubleSpinBox(Page);
    spin->setObjectName(Name);
    // The default range of a spin box ends at 99.99 and would clamp larger sizes.
    spin->setRange(-1e9, 1e9);
    // Quantities are whole numbers; other fields show one decimal.
    spin->setDecimals(FieldName == QLatin1String("COL") ? 0 : 1);
    spin->setProperty(FieldProperty, FieldName);
    connect(spin, &QDoubleSpinBox::valueChanged, this,
            [this, FieldName](double Value) { FInstallation.SetValue(FieldName, Value); });
    FNumbers << spin;
    if (FieldName == QLatin1String("COL"))
        AttachQuantityMenu(spin);
    return spin;
}

// Replaces the editor's own context menu by the shared quantity menu. The requested point is in
// the editor's coordinates, while popup expects screen coordinates.
void TSetAllKomplF::AttachQuantityMenu(QWidget *Editor)
{
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this, Editor](const QPoint &At) { FQuantityMenu->popup(Editor->mapToGlobal(At)); });
}

// Lays out up to three dimensions, then the quantity. The index i identifies a dimension in names,
// in FDimensions and in the calls to the installation; row is only its place on the page, so the
// two must not be mixed.
QWidget *TSetAllKomplF::CreateSizedPage()
{
    auto *page = Named(new QGroupBox(Tr("{Основные параметры} - 1,2 {тип}")), "Expander1");
    auto *grid = new QGridLayout(page);
    const char *labels[] = {"LabelP1", "LabelP2", "LabelP3"};
    const char *spins[] = {"SpinBoxP1", "SpinBoxP2", "SpinBoxP3"};
    int row = 0;
    // With WidthFirst the order is 1, 0, 2: LabelP2 and SpinBoxP2 come in row 0, LabelP1 and
    // SpinBoxP1 in row 1. Without it, index and row agree.
    const int order[3] = {FInstallation.WidthFirst ? 1 : 0, FInstallation.WidthFirst ? 0 : 1, 2};
    for (int i : order) {
        const SetAllKompl::Dimension &dimension = FInstallation.Dimensions[std::size_t(i)];
        auto *label = Named(new QLabel(dimension.Caption, page), labels[i]);
        QDoubleSpinBox *spin = AddNumber(page, QString::fromLatin1(spins[i]), dimension.FieldName);
        FDimensions[std::size_t(i)] = spin;
        // The value itself is already stored by valueChanged. This step waits until editing ends,
        // as it may adjust other fields, and the reload then shows them.
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, i] {
            FInstallation.SpinBoxP2Exit(i);
            LoadValues();
        });
        grid->addWidget(label, row, 0);
        // A list of fixed widths takes the place of the second dimension's box. The box stays
        // hidden but remains in FNumbers, so LoadValues still fills it.
        if (i == 1 && !FInstallation.Widths.isEmpty()) {
            FWidths = Named(new QComboBox(page), "PopupBoxP2");
            for (int width : FInstallation.Widths)
                FWidths->addItem(QString::number(width));
            // Set before the connection, so that filling the list does not write WidthIndex back.
            FWidths->setCurrentIndex(FInstallation.WidthIndex);
            connect(FWidths, &QComboBox::currentIndexChanged, this,
                    [this](int Index) { FInstallation.WidthIndex = Index; });
            grid->addWidget(FWidths, row, 1);
            spin->hide();
        } else {
            grid->addWidget(spin, row, 1);
            spin->setVisible(dimension.Visible);
        }
        label->setVisible(dimension.Visible || (i == 0 && FInstallation.RemarkVisible));
        ++row;
    }
    if (FInstallation.RemarkVisible) {
        // The grid returns a plain QWidget, which has no setText; the "text" property reaches the
        // label without a cast.
        grid->itemAtPosition(0, 0)->widget()->setProperty("text", Tr("{Примечание}"));
        FRemark = Named(new QLineEdit(FInstallation.Remark(), page), "EditRem");
        connect(FRemark, &QLineEdit::textChanged, this, [this](const QString &Text) { FInstallation.SetRemark(Text); });
        grid->addWidget(FRemark, 0, 1);
    }
    auto *quantityLabel = Named(new QLabel(Tr("{Количество}"), page), "LabelQty1");
    QDoubleSpinBox *quantity = AddNumber(page, QStringLiteral("SpinBoxQTY1"), QStringLiteral("COL"));
    quantityLabel->setVisible(FInstallation.QuantityVisible);
    quantity->setVisible(FInstallation.QuantityVisible);
    grid->addWidget(quantityLabel, row, 0);
    grid->addWidget(quantity, row, 1);
    // After three dimensions row is 3, so the quantity stands in row 3 and the empty row 4 takes
    // the spare height, keeping the editors together at the top.
    grid->setRowStretch(row + 1, 1);
    return page;
}

// Shows the list of goods with a size and a quantity. Adding and deleting positions is done in
// eventFilter, not through signals of the list.
QWidget *TSetAllKomplF::CreateGoodsPage()
{
    auto *page = Named(new QGroupBox(Tr("{Основные параметры} - 7 {тип}")), "Expander7");
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(Tr("{Позиции (кликнуть на поле два раза для добавления)}"), page), 0, 0, 1, 2);
    FPositions = Named(new QListWidget(page), "ListBox7");
    // Two filters are needed: key presses go to the list itself, mouse events to its viewport.
    FPositions->installEventFilter(this);
    FPositions->viewport()->installEventFilter(this);
    grid->addWidget(FPositions, 1, 0, 1, 2);
    grid->addWidget(new QLabel(Tr("{Размер}"), page), 2, 0);
    grid->addWidget(AddNumber(page, QStringLiteral("SpinBoxSize"), QStringLiteral("PAR1")), 2, 1);
    grid->addWidget(new QLabel(Tr("{Количество}"), page), 3, 0);
    grid->addWidget(AddNumber(page, QStringLiteral("SpinBoxQTY2"), QStringLiteral("COL")), 3, 1);
    return page;
}

// Offers the choice of an opening from a list or a size entered by hand, with the opening's
// picture below both tabs. The list and picture are filled last, when the widgets they use exist.
QWidget *TSetAllKomplF::CreateOpeningsPage()
{
    auto *page = Named(new QGroupBox(Tr("{Основные параметры} - 3,4,5,6,9 {тип}")), "Expander3469");
    auto *layout = new QVBoxLayout(page);
    FOpeningTabs = Named(new QTabWidget(page), "TabControlPRMan");

    auto *openings = Named(new QWidget, "TabPR");
    auto *openingsLayout = new QGridLayout(openings);
    openingsLayout->addWidget(new QLabel(Tr("{№ проема}"), openings), 0, 0);
    FOpenings = Named(new QListWidget(openings), "ListBoxP3");
    FOpenings->setFlow(QListView::TopToBottom);
    FOpenings->setWrapping(true);
    FOpenings->setResizeMode(QListView::Adjust);
    FOpenings->setGridSize(QSize(60, 22));
    openingsLayout->addWidget(FOpenings, 1, 0);
    auto *sash = Named(new QGroupBox(Tr("{Выбор створки}"), openings), "GroupBoxSTV");
    auto *sashLayout = new QVBoxLayout(sash);
    auto *plain = Named(new QRadioButton(Tr("{Обычная}"), sash), "RadioButtonSTV");
    FInnerSash = Named(new QRadioButton(Tr("{Створка в створке}"), sash), "RadioButtonInSTV");
    sashLayout->addWidget(plain);
    sashLayout->addWidget(FInnerSash);
    (FInstallation.InnerSash ? FInnerSash : plain)->setChecked(true);
    sash->setEnabled(FInstallation.SashGroupEnabled);
    // One connection serves both buttons: they exclude each other, so each change toggles
    // FInnerSash once. The marks are stored first, because the list is rebuilt from Checked
    // afterwards and unsaved marks would be lost. The initial button is checked before connecting,
    // so opening the page does not run this.
    connect(FInnerSash, &QRadioButton::toggled, this, [this](bool Inner) {
        StoreOpenings();
        FInstallation.RadioButtonSTVChange(Inner);
        ShowOpenings();
        ShowPicture();
    });
    openingsLayout->addWidget(sash, 1, 1, Qt::AlignTop);
    FOpeningTabs->addTab(openings, Tr("{Выбор проема}"));

    auto *manual = Named(new QWidget, "TabMan");
    auto *manualLayout = new QGridLayout(manual);
    manualLayout->addWidget(new QLabel(Tr("{Ширина}"), manual), 0, 0);
    manualLayout->addWidget(AddNumber(manual, QStringLiteral("SpinBoxW"), QStringLiteral("PAR2")), 0, 1);
    manualLayout->addWidget(new QLabel(Tr("{Высота}"), manual), 1, 0);
    manualLayout->addWidget(AddNumber(manual, QStringLiteral("SpinBoxH"), QStringLiteral("PAR3")), 1, 1);
    manualLayout->addWidget(new QLabel(Tr("{Количество}"), manual), 2, 0);
    manualLayout->addWidget(AddNumber(manual, QStringLiteral("SpinBoxQTY"), QStringLiteral("COL")), 2, 1);
    manualLayout->setRowStretch(3, 1);
    FOpeningTabs->addTab(manual, FInstallation.ManualCaption);
    // Tab 1 is the manual page; the tab order set above must agree with this index and with the
    // handler below.
    FOpeningTabs->setTabVisible(1, FInstallation.ManualPageVisible);
    FOpeningTabs->setCurrentIndex(FInstallation.ManualPageActive ? 1 : 0);
    connect(FOpeningTabs, &QTabWidget::currentChanged, this,
            [this](int Index) { FInstallation.ManualPageActive = Index == 1; });
    layout->addWidget(FOpeningTabs, 2);

    FOpeningPicture = Named(new QLabel(page), "ImageStv");
    FOpeningPicture->setAlignment(Qt::AlignCenter);
    // An explicit minimum lets the label shrink below the size of its current pixmap, which would
    // otherwise be its smallest size.
    FOpeningPicture->setMinimumSize(200, 150);
    FOpeningPicture->installEventFilter(this);
    layout->addWidget(FOpeningPicture, 3);
    ShowOpenings();
    ShowPicture();
    return page;
}

// Shows the picture and text of the catalogue's current record. They are read once here and are
// not refreshed while the dialog is open.
QWidget *TSetAllKomplF::CreateDescription()
{
    auto *panel = Named(new QWidget, "PanelDSC");
    auto *layout = new QVBoxLayout(panel);
    DataSet &kompl = FInstallation.Catalogue();
    auto *picture = Named(new QLabel(panel), "ImageKompl");
    picture->setToolTip(Tr("{Изображение}"));
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = PictureOf(*kompl.FieldByName(QStringLiteral("IMG")));
    // The picture is fitted into 300 by 240 with its proportions kept: 600 by 300 becomes 300 by
    // 150. A null image leaves the label empty.
    if (!image.isNull())
        picture->setPixmap(QPixmap::fromImage(image.scaled(300, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Without an openable address the picture gets neither the hand cursor nor the filter, so
    // clicks on it do nothing.
    if (OpenableUrl(FInstallation.Url)) {
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
    }
    auto *text =
        Named(new QPlainTextEdit(kompl.FieldByName(QStringLiteral("TEXTDSC"))->AsString(), panel), "MemoKompl");
    text->setReadOnly(true);
    text->setToolTip(Tr("{Описание}"));
    layout->addWidget(picture, 1);
    layout->addWidget(text, 1);
    return panel;
}

// Creates the alignment choice even when it is hidden, so the layout is the same in both cases and
// AlignToWidth keeps the value it had.
QWidget *TSetAllKomplF::CreateAlignment()
{
    auto *panel = Named(new QWidget(this), "PanelAlType");
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Tr("{Привязка}:"), panel));
    auto *none = Named(new QRadioButton(Tr("{Нет}"), panel), "RadioButtonAL0");
    FAlignWidth = Named(new QRadioButton(Tr("{По ширине}"), panel), "RadioButtonAL1");
    layout->addWidget(none);
    layout->addWidget(FAlignWidth);
    (FInstallation.AlignToWidth ? FAlignWidth : none)->setChecked(true);
    // Connected after the initial check, and to one button only: its state alone tells which of
    // the pair is chosen.
    connect(FAlignWidth, &QRadioButton::toggled, this, [this](bool Width) { FInstallation.AlignToWidth = Width; });
    panel->setVisible(FInstallation.AlignVisible);
    return panel;
}

// Copies the installation's values into the form, never the other way. Call it after each
// operation of the installation that may change fields or positions.
void TSetAllKomplF::LoadValues()
{
    for (QDoubleSpinBox *spin : std::as_const(FNumbers)) {
        // A box rounds to its decimals: 12.34 is shown as 12.3. With signals on, valueChanged
        // would write 12.3 over the stored 12.34.
        const QSignalBlocker quiet(spin);
        spin->setValue(FInstallation.Value(spin->property(FieldProperty).toString()));
    }
    if (FPositions) {
        // Refilling drops the current row; a caller that needs one has to set it afterwards, as
        // the Delete key's handler does.
        FPositions->clear();
        FPositions->addItems(FInstallation.Positions);
    }
}

// Rebuilds the list from Openings, Checked and Selected. Needs the openings page, since FOpenings
// is not checked for null. Marks not yet taken by StoreOpenings are lost.
void TSetAllKomplF::ShowOpenings()
{
    const QSignalBlocker quiet(FOpenings);
    FOpenings->clear();
    for (int i = 0; i < FInstallation.Openings.size(); ++i) {
        auto *item = new QListWidgetItem(FInstallation.Openings[i], FOpenings);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Checked may be shorter than Openings: value(i) then gives false, so with three openings
        // and two marks the third is shown unchecked.
        item->setCheckState(FInstallation.Checked.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    FOpenings->setCurrentRow(FInstallation.Selected);
}

// Takes the check marks from the list into Checked, since no signal of the list does so. On the
// other pages there is no list and nothing is changed, which lets OK call it in any case.
void TSetAllKomplF::StoreOpenings()
{
    if (!FOpenings)
        return;
    // Stops at the shorter of the two: three rows and two marks store two, and Checked does not
    // grow.
    for (int i = 0; i < FOpenings->count() && i < FInstallation.Checked.size(); ++i)
        FInstallation.Checked[i] = FOpenings->item(i)->checkState() == Qt::Checked;
}

// Needs the openings page, whose label it fills.
void TSetAllKomplF::ShowPicture()
{
    FOpeningPicture->setPixmap(QPixmap::fromImage(FInstallation.Picture));
}

// Handles events of the opening picture, the positions list and the catalogue picture. Returning
// true consumes an event; the resize is deliberately passed on, as the label still needs it.
bool TSetAllKomplF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FOpeningPicture && event->type() == QEvent::Resize) {
        // The opening picture is drawn at the size it is shown in.
        FInstallation.SetPictureSize(FOpeningPicture->size() - QSize(4, 4));
        ShowPicture();
    }
    if (watched == FOpeningPicture && event->type() == QEvent::MouseButtonDblClick) {
        // The picture is centred: the point is taken relative to the bitmap.
        const QSize free = FOpeningPicture->size() - FInstallation.Picture.size();
        const QPointF at =
            static_cast<QMouseEvent *>(event)->position() - QPointF(free.width() / 2.0, free.height() / 2.0);
        // Marks are saved before the installation handles the click, as ShowOpenings rebuilds the
        // list from Checked.
        StoreOpenings();
        FInstallation.ImageStvMouseDownVCL(at);
        ShowOpenings();
        return true;
    }
    // FPositions must be tested first here, because viewport() is called on it; the plain pointer
    // comparisons need no such test.
    if (FPositions && watched == FPositions->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ListBox7MouseDown();
        return true;
    }
    if (watched == FPositions && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // The row is read before LoadValues clears the list, and the returned row is selected
        // after the refill.
        const int next = FInstallation.DeletePosition(FPositions->currentRow());
        LoadValues();
        FPositions->setCurrentRow(next);
        return true;
    }
    // This picture has no member of its own, so its object name identifies it.
    if (watched->objectName() == QLatin1String("ImageKompl") && event->type() == QEvent::MouseButtonRelease) {
        if (OpenableUrl(FInstallation.Url))
            QDesktopServices::openUrl(QUrl(FInstallation.Url.trimmed()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Adds the picked goods as positions. PickGoods, when set, replaces the dictionary, so the list
// can be used without opening that dialog. A cancelled dictionary gives an empty list, which is
// passed on like any other.
void TSetAllKomplF::ListBox7MouseDown()
{
    const QList<int> chosen = PickGoods ? PickGoods() : PickGoodsInDictionary();
    FInstallation.AddPositions(chosen);
    LoadValues();
}

// Lets the user choose goods in the dictionary dialog. The same XML tree carries the settings in
// and the selection out, so params must live until the rows are read.
QList<int> TSetAllKomplF::PickGoodsInDictionary()
{
    TECXMLParser params;
    TXMLItem *root = params.Root();
    root->NamedItem(QStringLiteral("MainFilter"))
        ->SetText(QStringLiteral("Mat_Type<>0 and AvForSale=1 and HideForSaleD = 0"));
    root->NamedItem(QStringLiteral("MultiSelect"))->SetAsBoolean(true);
    root->NamedItem(QStringLiteral("QuickSearch"))->SetText(QStringLiteral("MAT_NAME;ARTICUL"));
    root->NamedItem(QStringLiteral("FolderField"))->SetText(QStringLiteral("PID"));
    PricingPanel &panel = FInstallation.Panel();
    QList<int> chosen;
    // A negative result means no selection to read, and the empty list is returned.
    if (ShowDictionary(&panel.GoodsFolders(), &panel.Goods(), &params) < 0)
        return chosen;
    const TXMLItem *rows = root->NamedItem(QStringLiteral("SelectedRows"));
    for (int i = 0; i < rows->Count(); ++i)
        chosen << rows->SubItems(i)->AsInteger();
    return chosen;
}

// Enter moves to the next control instead of pressing the default button, so finishing a field
// does not close the dialog. With the focus on OK the key keeps its usual effect.
void TSetAllKomplF::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != FOk) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Creates the parameter editors on the first call, placing them in rows, and on later calls
// refreshes their texts, lists and widths. Widgets are tied to Editors() by index: PP is the
// panel, L the label, E the editor and VV the hidden list of numbers. The order of Editors() must
// therefore stay the same while the dialog is open.
void TSetAllKomplF::UpdateKUParams()
{
    std::vector<KuParamEditor> &editors = FInstallation.Params.Editors();
    auto *groupLayout = static_cast<QVBoxLayout *>(FParamsGroup->layout());
    // On the call from the constructor the dialog is 800 wide, which leaves 760 for a row.
    const int available = width() - 40;
    QWidget *line = nullptr;
    int used = 0;
    for (int i = 0; i < int(editors.size()); ++i) {
        KuParamEditor &editor = editors[std::size_t(i)];
        // A skipped editor still uses up its index: types 2, 0, 1 give the panels PP0 and PP2.
        if (editor.ZType < 1 || editor.ZType > 4)
            continue;
        const QString index = QString::number(i);
        auto *panel = FParamsGroup->findChild<QWidget *>(QStringLiteral("PP") + index);
        if (!panel) {
            // The panel needs some parent now; its final row is chosen below, once its width is
            // known.
            if (!line) {
                line = new QWidget(FParamsGroup);
                line->setObjectName(QStringLiteral("LL%1").arg(FParamLines++));
                line->setFixedHeight(ParamLineHeight);
                new QHBoxLayout(line);
                line->layout()->setContentsMargins(0, 0, 0, 0);
                groupLayout->addWidget(line);
            }
            panel = new QWidget(line);
            panel->setObjectName(QStringLiteral("PP") + index);
            auto *panelLayout = new QVBoxLayout(panel);
            panelLayout->setContentsMargins(2, 0, 2, 0);
            panelLayout->setSpacing(1);
            auto *label = new QLabel(editor.Caption, panel);
            label->setObjectName(QStringLiteral("L") + index);
            label->setAlignment(Qt::AlignCenter);
            panelLayout->addWidget(label);
            if (editor.ZType == 2) {
                auto *list = new QComboBox(panel);
                list->setObjectName(QStringLiteral("E") + index);
                auto *values = new QComboBox(panel);
                values->setObjectName(QStringLiteral("VV") + index);
                values->hide();
                // The activated signal comes only from the user's choice, not from setCurrentIndex
                // below. The handler looks the editor up by index each time instead of keeping a
                // reference into the vector.
                connect(list, &QComboBox::activated, this, [this, i](int Chosen) {
                    FInstallation.Params.Editors()[std::size_t(i)].Selected = Chosen;
                    KUParamChange();
                });
                panelLayout->addWidget(list);
            } else {
                auto *text = new QLineEdit(panel);
                text->setObjectName(QStringLiteral("E") + index);
                connect(text, &QLineEdit::textChanged, this,
                        [this, i](const QString &Text) { FInstallation.Params.Editors()[std::size_t(i)].Text = Text; });
                // Type 4 only stores its text; the other text types also recalculate the
                // parameters when editing ends.
                if (editor.ZType != 4)
                    connect(text, &QLineEdit::editingFinished, this, &TSetAllKomplF::KUParamChange);
                panelLayout->addWidget(text);
            }
            panel->setVisible(editor.Visible);
        }
        auto *label = panel->findChild<QLabel *>(QStringLiteral("L") + index);
        // The panel is at least as wide as its caption with 8 pixels to spare; the editor below
        // can only widen it.
        int panelWidth = label->fontMetrics().horizontalAdvance(label->text()) + 8;
        if (editor.ZType == 2) {
            auto *list = panel->findChild<QComboBox *>(QStringLiteral("E") + index);
            auto *values = panel->findChild<QComboBox *>(QStringLiteral("VV") + index);
            const QSignalBlocker quiet(list);
            list->clear();
            list->addItems(editor.Captions);
            list->setCurrentIndex(editor.Selected);
            values->clear();
            for (double value : std::as_const(editor.Values))
                values->addItem(AccessoryNumberText(value));
            values->setCurrentIndex(editor.Selected);
            // The longest choice must fit too, with 30 pixels added for the frame and arrow of the
            // box.
            for (const QString &caption : std::as_const(editor.Captions))
                panelWidth = std::max(panelWidth, list->fontMetrics().horizontalAdvance(caption) + 30);
        } else {
            auto *text = panel->findChild<QLineEdit *>(QStringLiteral("E") + index);
            const QSignalBlocker quiet(text);
            // Setting an equal text again would move the cursor to the end; the blocker keeps a
            // new text from being written back to the editor it came from.
            if (text->text() != editor.Text)
                text->setText(editor.Text);
            panelWidth = std::max(panelWidth, MinParamWidth);
        }
        panel->setFixedWidth(panelWidth);
        // Rows are formed once. Later calls stop here, and so do hidden editors, which take no
        // room in a row.
        if (FParamsLaidOut || !editor.Visible)
            continue;
        // With panels of 145 and 760 available, five fill 725 and the sixth would make 870, so it
        // starts a new row. Testing used first keeps a panel wider than the row from leaving an
        // empty row before it.
        if (used > 0 && used + panelWidth > available) {
            line = new QWidget(FParamsGroup);
            line->setObjectName(QStringLiteral("LL%1").arg(FParamLines++));
            line->setFixedHeight(ParamLineHeight);
            new QHBoxLayout(line);
            line->layout()->setContentsMargins(0, 0, 0, 0);
            groupLayout->addWidget(line);
            used = 0;
        }
        // Moving a widget to another parent hides it, so it is shown again after it joins the row.
        panel->setParent(line);
        static_cast<QHBoxLayout *>(line->layout())->addWidget(panel);
        panel->setVisible(true);
        used += panelWidth;
    }
    if (!FParamsLaidOut) {
        // The stretch goes in after the last panel of each row, which packs the panels to the
        // left.
        for (QWidget *row : FParamsGroup->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^LL\\d+$")),
                                                                 Qt::FindDirectChildrenOnly))
            static_cast<QHBoxLayout *>(row->layout())->addStretch();
        FParamsLaidOut = true;
    }
    FParamsGroup->setVisible(FInstallation.Params.AnyVisible());
}

// Recalculates the parameters after an edit and shows the result. A call made while
// KUParamsUpdating() holds is dropped, so the recalculation is not entered again from within
// itself.
void TSetAllKomplF::KUParamChange()
{
    if (FInstallation.Params.KUParamsUpdating())
        return;
    try {
        FInstallation.Params.KUParamChange();
    } catch (const Exception &e) {
        ShowError(e);
    }
    // Runs after a failure as well, so the editors show what Params holds at that point.
    UpdateKUParams();
}

// Posts the installation and closes the dialog only if that succeeds; an Exception from FormClose
// is shown and the user can correct the input.
void TSetAllKomplF::BitBtnOkClick()
{
    // Taking the focus from the current editor makes it emit editingFinished, so its pending
    // adjustments are done before posting.
    FOk->setFocus();
    // The marks must be in Checked before FormClose, as no earlier signal has stored them.
    StoreOpenings();
    try {
        FInstallation.FormClose();
    } catch (const Exception &e) {
        ShowError(e);
        return;
    }
    accept();
}
