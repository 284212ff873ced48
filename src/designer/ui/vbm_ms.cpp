/*
 * Asks for the main sizes of a new construction on five tabs: rectangle, balcony block, polygon,
 * arch and circle. Each tab has a routine that draws its sketch from the current inputs, run when
 * the tab is opened and, except for the circle, when an input changes. The caller runs ShowModal
 * and then reads the result through ActiveTag, SpinValue and Checked, which find widgets by object
 * name, so those names are part of the interface. The order in which height and width are entered
 * is loaded from the settings store at construction and written back at destruction.
 */
#include "designer/ui/vbm_ms.h"

#include "designer/main_size_sketch.h"
#include "foundation/ui/frm_inf.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/registry.h"
#include "model/geometry/circle_fit.h"
#include "platform/message_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

TMainSizeFrm *MainSizeFrm = nullptr;

namespace {

constexpr QSize FormSize{592, 473};
// Used as -NoLimit to NoLimit, so the range is symmetric and its negation cannot overflow, which
// would happen with the smallest int.
constexpr int NoLimit = std::numeric_limits<int>::max();
// Upper end of MSpinEdit9, and checked again in SpinEdit18Change before any point rows are made.
constexpr int MaxPoints = 25;
const QString RegistryKey = QStringLiteral("\\Software\\Qel\\Brelmox");
// Holds "1" for width first and "0" for height first, as WriteInputOrder stores it.
const QString InputOrderValue = QStringLiteral("Zk");

// Help topics of the tabs by their Tag.
int HelpTopicOf(int Tag)
{
    // These are Tag values, not tab positions: the balcony tab stands second but has Tag 3. A Tag
    // without a case gives topic 0.
    switch (Tag) {
    case 0: return 3020100;
    case 2: return 3020300;
    case 3: return 3020200;
    case 4: return 3020400;
    case 6: return 3020500;
    default: return 0;
    }
}

QWidget *NewTab(QTabWidget *Pages, const QString &Name, int Tag, const QString &Caption)
{
    auto *tab = new QWidget;
    tab->setObjectName(Name);
    // Kept as a dynamic property so that ActiveTag can identify the tab whatever its position in
    // the control.
    tab->setProperty("Tag", Tag);
    Pages->addTab(tab, Caption);
    return tab;
}

// The tab's header on top, its inputs on the left, the sketch centred on the right.
QGridLayout *TabLayout(QWidget *Tab, const QString &Header, QLabel *Image)
{
    auto *outer = new QVBoxLayout(Tab);
    if (!Header.isEmpty()) {
        auto *header = new QLabel(Header, Tab);
        header->setWordWrap(true);
        outer->addWidget(header);
    }
    auto *row = new QHBoxLayout;
    auto *inputs = new QGridLayout;
    auto *column = new QVBoxLayout;
    column->addLayout(inputs);
    // Takes up the spare height, so the inputs stay at the top however tall the dialog gets.
    column->addStretch(1);
    row->addLayout(column, 1);
    Image->setFixedSize(200, 200);
    Image->setAlignment(Qt::AlignCenter);
    row->addWidget(Image, 0, Qt::AlignCenter);
    outer->addLayout(row, 1);
    return inputs;
}

QLabel *NewImage(QWidget *Parent, const QString &Name)
{
    auto *image = new QLabel(Parent);
    image->setObjectName(Name);
    return image;
}

QLabel *NewLabel(QWidget *Parent, const QString &Caption, const QString &Name = {})
{
    auto *label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    return label;
}

// Orders the widgets for Tab and Enter by the numbers given.
void SetTabOrders(std::vector<std::pair<QWidget *, int>> Orders)
{
    // Takes the list by value because it is sorted here. Qt only offers pairwise ordering, so
    // neighbours are then chained; with fewer than two widgets the loop does nothing.
    std::stable_sort(Orders.begin(), Orders.end(),
                     [](const auto &a, const auto &b) { return a.second < b.second; });
    for (std::size_t i = 1; i < Orders.size(); ++i)
        QWidget::setTabOrder(Orders[i - 1].first, Orders[i].first);
}

} // namespace

// The steps depend on each other. The tabs come first, since checking SV runs ZkClick, which uses
// their spin edits. The currentChanged handler is connected after the tabs exist, because adding
// the first tab already changes the current one.
TMainSizeFrm::TMainSizeFrm(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("MainSizeFrm"));
    setWindowTitle(QStringLiteral("{Создание конструкции}"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    BuildRectangleTab();
    BuildBalconyTab();
    BuildPolygonTab();
    BuildArchTab();
    BuildCircleTab();

    auto *bottom = new QHBoxLayout;
    // The input order rides on two radio buttons that are never shown.
    Zk = new QRadioButton(QStringLiteral("{Высота-Ширина}"), this);
    Zk->setObjectName(QStringLiteral("Zk"));
    SV = new QRadioButton(QStringLiteral("{Ширина-Высота}"), this);
    SV->setObjectName(QStringLiteral("SV"));
    for (QRadioButton *order : {Zk, SV}) {
        order->setToolTip(QStringLiteral("{Порядок ввода размеров}"));
        order->hide();
        // Hidden buttons do not uncheck each other: the order sets both.
        order->setAutoExclusive(false);
        connect(order, &QRadioButton::toggled, this, [this](bool On) {
            if (On)
                ZkClick();
        });
    }
    // The default is width first. The toggled signal runs ZkClick at once, so the tab order is
    // right even when no setting is stored.
    SV->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    BitBtn2 = new QPushButton(QStringLiteral("{Отмена}"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    layout->addLayout(bottom);

    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        PageControlChange();
        const QWidget *tab = PageControl->currentWidget();
        if (tab == TabSheet1)
            TabSheet1Show();
        else if (tab == TabSheet2)
            TabSheet2Show();
        else if (tab == TabSheet3)
            TabSheet3Show();
        else if (tab == TabSheet4)
            TabSheet4Show();
        else
            TabSheet5Show();
    });
    // The first tab is already current, so this emits no signal, and the constructor has to call
    // TabSheet1Show itself further down.
    PageControl->setCurrentIndex(0);
    resize(FormSize);
    // Comes after all captions, headers and hints are set. Point rows added later carry only the
    // letters x, y and R.
    TranslateForm(this);
    new TFrmInf(this);
    ReadInputOrder();
    TabSheet1Show();
}

TMainSizeFrm::~TMainSizeFrm()
{
    // The registered dialog may be another one by now, so the pointer is cleared only if it still
    // refers to this object.
    if (CurrentMainSizeDialog() == this)
        SetMainSizeDialog(nullptr);
    // An exception that left a destructor would end the program, so a failed write stops here. The
    // radio buttons are still alive, because child widgets are freed later by the base class. The
    // order is written after Cancel as well.
    try {
        WriteInputOrder();
    } catch (const Exception &) {
        // An unwritable settings store only loses the input order.
    }
}

// Makes every spin edit of the dialog and hooks it to eventFilter for the Enter key. Callers
// connect valueChanged afterwards, so the start value triggers no sketch while other fields are
// still unset.
QSpinBox *TMainSizeFrm::NewSpinEdit(QWidget *Tab, const QString &Name, int Value, int Min, int Max)
{
    auto *spin = new QSpinBox(Tab);
    spin->setObjectName(Name);
    // Must precede setValue, which clamps to the current range: with QSpinBox's default maximum of
    // 99, a start value of 1000 would become 99.
    spin->setRange(Min, Max);
    spin->setValue(Value);
    spin->installEventFilter(this);
    return spin;
}

void TMainSizeFrm::BuildRectangleTab()
{
    TabSheet1 = NewTab(PageControl, QStringLiteral("TabSheet1"), 0, QStringLiteral("{Прямоугольное}"));
    Image1 = NewImage(TabSheet1, QStringLiteral("Image1"));
    QGridLayout *inputs =
        TabLayout(TabSheet1, QStringLiteral("{Задайте основные размеры для прямоугольной модели}"), Image1);
    RSpinEdit2 = NewSpinEdit(TabSheet1, QStringLiteral("RSpinEdit2"), 1000, 1, 100000);
    RSpinEdit1 = NewSpinEdit(TabSheet1, QStringLiteral("RSpinEdit1"), 1000, 1, 100000);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    int row = 0;
    for (const auto &[spin, caption] : {std::pair{RSpinEdit2, "{Ширина}"}, std::pair{RSpinEdit1, "{Высота}"}}) {
        spin->setFont(bold);
        inputs->addWidget(NewLabel(TabSheet1, QString::fromUtf8(caption)), row, 0);
        inputs->addWidget(spin, row++, 1);
        connect(spin, &QSpinBox::valueChanged, this, &TMainSizeFrm::TabSheet1Show);
    }
}

void TMainSizeFrm::BuildBalconyTab()
{
    TabSheet2 = NewTab(PageControl, QStringLiteral("TabSheet2"), 3, QStringLiteral("{Балконный блок}"));
    Image2 = NewImage(TabSheet2, QStringLiteral("Image2"));
    QGridLayout *inputs =
        TabLayout(TabSheet2, QStringLiteral("{Задайте основные размеры для модели балконного блока}"), Image2);
    RadioButton1 = new QRadioButton(QStringLiteral("{Левое окно}"), TabSheet2);
    RadioButton2 = new QRadioButton(QStringLiteral("{Правое окно}"), TabSheet2);
    RadioButton3 = new QRadioButton(QStringLiteral("{Два окна}"), TabSheet2);
    // Checked before the signals are connected. Otherwise TabSheet2Show would run now and read
    // spin edits that are not created yet.
    RadioButton2->setChecked(true);
    int column = 0;
    for (QRadioButton *radio : {RadioButton1, RadioButton2, RadioButton3}) {
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(column + 1));
        inputs->addWidget(radio, 0, 2 * column++, 1, 2);
        connect(radio, &QRadioButton::toggled, this, [this](bool On) {
            if (On)
                TabSheet2Show();
        });
    }
    // Listed in screen order, which is why 5 and 6, the door, stand between the two windows. Field
    // says which member receives the spin edit.
    const struct {
        const char *Name;
        const char *Caption;
        int Value;
        QSpinBox *TMainSizeFrm::*Field;
    } Spins[] = {
        {"BSpinEdit1", "{Высота}", 1400, &TMainSizeFrm::BSpinEdit1},
        {"BSpinEdit2", "{Ширина}", 1200, &TMainSizeFrm::BSpinEdit2},
        {"BSpinEdit5", "{Высота}", 2100, &TMainSizeFrm::BSpinEdit5},
        {"BSpinEdit6", "{Ширина}", 700, &TMainSizeFrm::BSpinEdit6},
        {"BSpinEdit3", "{Высота}", 1400, &TMainSizeFrm::BSpinEdit3},
        {"BSpinEdit4", "{Ширина}", 1200, &TMainSizeFrm::BSpinEdit4},
    };
    // Left window, door and right window side by side, as they stand.
    CheckBox3 = new QCheckBox(QStringLiteral("{Дверь}"), TabSheet2);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setChecked(true);
    // The door is a fixed part of the block. The box only shows that, and TabSheet2Show does not
    // read it.
    CheckBox3->setEnabled(false);
    inputs->addWidget(CheckBox3, 1, 2, 1, 2);
    for (int i = 0; i < 6; ++i) {
        QSpinBox *spin = NewSpinEdit(TabSheet2, QString::fromLatin1(Spins[i].Name), Spins[i].Value, 1, 10000);
        this->*Spins[i].Field = spin;
        QLabel *label = NewLabel(TabSheet2, QString::fromUtf8(Spins[i].Caption),
                                 QString::fromLatin1(Spins[i].Name) + QStringLiteral("Label"));
        // Lets TabSheet2Show grey the caption together with its spin edit, without a separate
        // member for each label.
        spin->setProperty("Label", QVariant::fromValue<QObject *>(label));
        // Each pair of entries shares a column block, height above width. For i = 2, BSpinEdit5,
        // this gives row 2 with the label in column 2 and the spin edit in column 3; i = 3 goes to
        // row 3 below it.
        inputs->addWidget(label, 2 + i % 2, 2 * (i / 2));
        inputs->addWidget(spin, 2 + i % 2, 2 * (i / 2) + 1);
        connect(spin, &QSpinBox::valueChanged, this, &TMainSizeFrm::TabSheet2Show);
    }
}

void TMainSizeFrm::BuildPolygonTab()
{
    TabSheet3 = NewTab(PageControl, QStringLiteral("TabSheet3"), 2, QStringLiteral("{Многоугольник}"));
    Image3 = NewImage(TabSheet3, QStringLiteral("Image3"));
    QGridLayout *inputs = TabLayout(TabSheet3, {}, Image3);
    const struct {
        const char *Caption;
        const char *X;
        const char *Y;
        int XValue;
        int YValue;
    } Corners[] = {
        {"{Верхняя левая}", "MSpinEdit1", "MSpinEdit2", 0, 1000},
        {"{Нижняя левая}", "MSpinEdit3", "MSpinEdit4", 0, 0},
        {"{Нижняя правая}", "MSpinEdit5", "MSpinEdit6", 500, 0},
        {"{Верхняя правая}", "MSpinEdit7", "MSpinEdit8", 500, 500},
    };
    int row = 0;
    for (const auto &corner : Corners) {
        inputs->addWidget(NewLabel(TabSheet3, QString::fromUtf8(corner.Caption)), row, 0);
        inputs->addWidget(NewLabel(TabSheet3, QStringLiteral("x")), row, 1);
        inputs->addWidget(NewSpinEdit(TabSheet3, QString::fromLatin1(corner.X), corner.XValue, -NoLimit, NoLimit),
                          row, 2);
        inputs->addWidget(NewLabel(TabSheet3, QStringLiteral("y")), row, 3);
        inputs->addWidget(NewSpinEdit(TabSheet3, QString::fromLatin1(corner.Y), corner.YValue, -NoLimit, NoLimit),
                          row++, 4);
    }
    const struct {
        const char *Caption;
        const char *Name;
    } Radii[] = {{"{Левая}", "MSpinEdit10"}, {"{Правая}", "MSpinEdit11"}, {"{Нижняя}", "MSpinEdit12"}};
    for (const auto &radius : Radii) {
        inputs->addWidget(NewLabel(TabSheet3, QString::fromUtf8(radius.Caption)), row, 0);
        inputs->addWidget(NewLabel(TabSheet3, QStringLiteral("R")), row, 1);
        inputs->addWidget(NewSpinEdit(TabSheet3, QString::fromLatin1(radius.Name), 0, -NoLimit, NoLimit), row++, 2);
    }
    MSpinEdit9 = NewSpinEdit(TabSheet3, QStringLiteral("MSpinEdit9"), 0, 0, MaxPoints);
    inputs->addWidget(NewLabel(TabSheet3, QStringLiteral("{Промежуточные}")), row, 0);
    inputs->addWidget(MSpinEdit9, row, 2);
    Button1 = new QPushButton(QStringLiteral("{Провести окружность}"), TabSheet3);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Buttons in a dialog are auto-default, so with the focus here this one would otherwise take
    // Enter from OK.
    Button1->setAutoDefault(false);
    inputs->addWidget(Button1, row++, 3, 1, 2);
    connect(Button1, &QPushButton::clicked, this, &TMainSizeFrm::Button1Click);

    // The top edge's points: the top left point's radius, then one row a point.
    ScrollBox1 = new QScrollArea(TabSheet3);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFixedHeight(84);
    FPoints = new QWidget;
    // The scroll area does not resize its widget and FPoints has no layout, so sizes and positions
    // are set by hand here and as points are added.
    FPoints->resize(90, 60);
    ScrollBox1->setWidget(FPoints);
    auto *topLeftLabel = NewLabel(FPoints, QStringLiteral("R"));
    topLeftLabel->move(10, 9);
    MSpinEdit13 = NewSpinEdit(FPoints, QStringLiteral("MSpinEdit13"), 0, -NoLimit, NoLimit);
    MSpinEdit13->setGeometry(22, 5, 57, 22);
    inputs->addWidget(ScrollBox1, row, 0, 1, 5);

    // The search is recursive and so also reaches MSpinEdit13 inside the scroll area. MSpinEdit9
    // is left out, since its own handler adds or removes rows and then redraws.
    for (QSpinBox *spin : TabSheet3->findChildren<QSpinBox *>())
        if (spin != MSpinEdit9)
            connect(spin, &QSpinBox::valueChanged, this, &TMainSizeFrm::TabSheet3Show);
    connect(MSpinEdit9, &QSpinBox::valueChanged, this, &TMainSizeFrm::SpinEdit18Change);
    // The loops above created these by name only, so the members are filled in afterwards.
    // TabSheet3Show dereferences them, and they must be set before any value changes.
    const auto field = [this](const char *Name) { return TabSheet3->findChild<QSpinBox *>(QString::fromLatin1(Name)); };
    MSpinEdit1 = field("MSpinEdit1");
    MSpinEdit2 = field("MSpinEdit2");
    MSpinEdit3 = field("MSpinEdit3");
    MSpinEdit4 = field("MSpinEdit4");
    MSpinEdit5 = field("MSpinEdit5");
    MSpinEdit6 = field("MSpinEdit6");
    MSpinEdit7 = field("MSpinEdit7");
    MSpinEdit8 = field("MSpinEdit8");
    MSpinEdit10 = field("MSpinEdit10");
    MSpinEdit11 = field("MSpinEdit11");
    MSpinEdit12 = field("MSpinEdit12");
}

void TMainSizeFrm::BuildArchTab()
{
    TabSheet4 = NewTab(PageControl, QStringLiteral("TabSheet4"), 4, QStringLiteral("{Арочное}"));
    Image4 = NewImage(TabSheet4, QStringLiteral("Image4"));
    QGridLayout *inputs =
        TabLayout(TabSheet4, QStringLiteral("{Задайте основные размеры для модели арочного окна}"), Image4);
    ASpinEdit1 = NewSpinEdit(TabSheet4, QStringLiteral("ASpinEdit1"), 1500, -NoLimit, NoLimit);
    ASpinEdit2 = NewSpinEdit(TabSheet4, QStringLiteral("ASpinEdit2"), 1200, -NoLimit, NoLimit);
    ASpinEdit3 = NewSpinEdit(TabSheet4, QStringLiteral("ASpinEdit3"), 900, 0, 1500);
    int row = 0;
    for (const auto &[spin, caption] :
         {std::pair{ASpinEdit1, "{Габаритная высота}"}, std::pair{ASpinEdit2, "{Габаритная ширина}"},
          std::pair{ASpinEdit3, "{Высота окна без арки}"}}) {
        inputs->addWidget(NewLabel(TabSheet4, QString::fromUtf8(caption)), row, 0);
        inputs->addWidget(spin, row++, 1);
        connect(spin, &QSpinBox::valueChanged, this, &TMainSizeFrm::TabSheet4Show);
    }
    ACheckBox1 = new QCheckBox(QStringLiteral("{Импост (автоматическое уравнивание в шов)}"), TabSheet4);
    ACheckBox1->setObjectName(QStringLiteral("ACheckBox1"));
    ACheckBox1->setChecked(true);
    inputs->addWidget(ACheckBox1, row, 0, 1, 2);
    // Connected to clicked, not toggled, so a change made through SetChecked does not redraw the
    // arch until something else does.
    connect(ACheckBox1, &QCheckBox::clicked, this, &TMainSizeFrm::TabSheet4Show);
}

void TMainSizeFrm::BuildCircleTab()
{
    TabSheet5 = NewTab(PageControl, QStringLiteral("TabSheet5"), 6, QStringLiteral("{Круг}"));
    Image5 = NewImage(TabSheet5, QStringLiteral("Image5"));
    QGridLayout *inputs = TabLayout(TabSheet5, QStringLiteral("{Задайте основной размер для модели круга}"), Image5);
    KSpinEdit1 = NewSpinEdit(TabSheet5, QStringLiteral("KSpinEdit1"), 500, 1, 10000);
    inputs->addWidget(NewLabel(TabSheet5, QStringLiteral("{Радиус}")), 0, 0);
    inputs->addWidget(KSpinEdit1, 0, 1);
}

bool TMainSizeFrm::ShowModal()
{
    return exec() == QDialog::Accepted;
}

// Returns the Tag given in NewTab, for example 3 for the balcony block, and not the tab index.
int TMainSizeFrm::ActiveTag() const
{
    return PageControl->currentWidget()->property("Tag").toInt();
}

// The search covers all tabs, including point rows such as "_1SP2". An unknown name gives 0, which
// the caller cannot tell from a real 0.
int TMainSizeFrm::SpinValue(const QString &Name) const
{
    const QSpinBox *spin = findChild<QSpinBox *>(Name);
    return spin ? spin->value() : 0;
}

bool TMainSizeFrm::Checked(const QString &Name) const
{
    if (const QAbstractButton *button = findChild<QAbstractButton *>(Name))
        return button->isChecked();
    return false;
}

// Clamps to the spin edit's range and fires valueChanged, so sketches and point rows follow.
// MSpinEdit9 has to be set before the point values, because their spin edits do not exist until
// then and an unknown name is ignored.
void TMainSizeFrm::SetSpinValue(const QString &Name, int Value)
{
    if (QSpinBox *spin = findChild<QSpinBox *>(Name))
        spin->setValue(Value);
}

void TMainSizeFrm::SetChecked(const QString &Name, bool Value)
{
    // QAbstractButton covers check boxes and radio buttons alike, including the hidden Zk and SV.
    // Those two are not exclusive, so a caller has to set both.
    if (QAbstractButton *button = findChild<QAbstractButton *>(Name))
        button->setChecked(Value);
}

void TMainSizeFrm::PageControlChange()
{
    // In the order in which the constructor adds the tabs, since it is indexed by page. The input
    // order plays no part here: the focus starts on these fields either way.
    QSpinBox *const first[] = {RSpinEdit2, BSpinEdit6, MSpinEdit3, ASpinEdit2, KSpinEdit1};
    const int page = PageControl->currentIndex();
    if (page >= 0 && page < 5)
        first[page]->setFocus();
}

void TMainSizeFrm::ZkClick()
{
    // c swaps the two members of each height and width pair. With Zk checked c is 1, so
    // RSpinEdit1, the height, gets 0 and comes first; with c = 0 it gets 1 and the width leads. In
    // the balcony block the pairs take 0-1, 2-3 and 4-5, so windows and door keep their sequence.
    const int c = Zk->isChecked() ? 1 : 0;
    SetTabOrders({{RSpinEdit1, 1 - c}, {RSpinEdit2, c}});
    SetTabOrders({{BSpinEdit1, 1 - c}, {BSpinEdit2, c}, {BSpinEdit3, 3 - c}, {BSpinEdit4, 2 + c},
                  {BSpinEdit5, 5 - c}, {BSpinEdit6, 4 + c}});
    SetTabOrders({{ASpinEdit1, 1 - c}, {ASpinEdit2, c}});
}

void TMainSizeFrm::ReadInputOrder()
{
    const QString value = LoadStringFromRegistry(RegistryCurrentUser, RegistryKey, InputOrderValue);
    bool number = false;
    const int widthFirst = value.toInt(&number);
    // A value that is no number keeps the default order.
    if (!number)
        return;
    // SV is already checked when the constructor gets here. A stored 1 therefore changes nothing,
    // while 0 clears SV and checks Zk, whose toggled signal runs ZkClick with the height first.
    SV->setChecked(widthFirst != 0);
    Zk->setChecked(widthFirst == 0);
}

void TMainSizeFrm::WriteInputOrder() const
{
    SaveStringToRegistry(RegistryCurrentUser, RegistryKey, InputOrderValue,
                         SV->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TMainSizeFrm::ShowSketch(QLabel *Image, const QImage &Picture)
{
    Image->setPixmap(QPixmap::fromImage(Picture));
}

void TMainSizeFrm::TabSheet1Show()
{
    ShowSketch(Image1, DrawSketch(RectangleSketch(RSpinEdit2->value(), RSpinEdit1->value())));
}

void TMainSizeFrm::TabSheet2Show()
{
    // The sizes of a window that is switched off are still passed on. The two flags tell the
    // sketch which windows exist, and the hidden window's numbers are kept for when it is chosen
    // again.
    BalconyBlock block;
    block.LeftWindow = RadioButton1->isChecked() || RadioButton3->isChecked();
    block.RightWindow = RadioButton2->isChecked() || RadioButton3->isChecked();
    for (const auto &[spins, on] : {std::pair{std::pair{BSpinEdit1, BSpinEdit2}, block.LeftWindow},
                                    std::pair{std::pair{BSpinEdit3, BSpinEdit4}, block.RightWindow}})
        for (QSpinBox *spin : {spins.first, spins.second}) {
            spin->setEnabled(on);
            qobject_cast<QWidget *>(spin->property("Label").value<QObject *>())->setEnabled(on);
        }
    block.LeftHeight = BSpinEdit1->value();
    block.LeftWidth = BSpinEdit2->value();
    block.RightHeight = BSpinEdit3->value();
    block.RightWidth = BSpinEdit4->value();
    block.DoorHeight = BSpinEdit5->value();
    block.DoorWidth = BSpinEdit6->value();
    ShowSketch(Image2, DrawSketch(BalconySketch(block)));
}

// Column 1 is x, 2 is y and 3 is the radius, so the y of point 12 is "_2SP12". Points count from
// 1, and a missing one gives null.
QSpinBox *TMainSizeFrm::PointSpin(int Column, int Point) const
{
    return FPoints->findChild<QSpinBox *>(QStringLiteral("_%1SP%2").arg(Column).arg(Point));
}

void TMainSizeFrm::TabSheet3Show()
{
    // Bottom left, top left, the top's points, top right, bottom right; each
    // radius belongs to the edge leaving its point.
    QList<SketchPoint> points{{double(MSpinEdit3->value()), double(MSpinEdit4->value()), double(MSpinEdit10->value())},
                              {double(MSpinEdit1->value()), double(MSpinEdit2->value()), double(MSpinEdit13->value())}};
    // PointSpin is not checked for null, so FPointCount must never exceed the number of rows that
    // exist.
    for (int i = 1; i <= FPointCount; ++i)
        points << SketchPoint{double(PointSpin(1, i)->value()), double(PointSpin(2, i)->value()),
                              double(PointSpin(3, i)->value())};
    points << SketchPoint{double(MSpinEdit7->value()), double(MSpinEdit8->value()), double(MSpinEdit11->value())}
           << SketchPoint{double(MSpinEdit5->value()), double(MSpinEdit6->value()), double(MSpinEdit12->value())};
    ShowSketch(Image3, DrawSketch(PolygonSketch(points)));
}

// Lays out one more point to the right of the previous ones, 160 pixels apart. It starts on the
// coordinates of the point before it, or of the top left corner for point 1, so rows have to be
// added in ascending order and the outline keeps its shape until the user moves the point.
void TMainSizeFrm::AddPointRow(int Point)
{
    const int d = (Point - 1) * 160;
    const int startX = Point > 1 ? PointSpin(1, Point - 1)->value() : MSpinEdit1->value();
    const int startY = Point > 1 ? PointSpin(2, Point - 1)->value() : MSpinEdit2->value();
    const struct {
        const char *Caption;
        QPoint LabelAt;
        QPoint SpinAt;
        int Value;
    } Columns[] = {
        {"x", {d + 90, 9}, {d + 102, 5}, startX},
        {"y", {d + 90, 37}, {d + 102, 34}, startY},
        {"R", {d + 170, 9}, {d + 182, 5}, 0},
    };
    for (int column = 1; column <= 3; ++column) {
        const auto &def = Columns[column - 1];
        QLabel *label = NewLabel(FPoints, QString::fromLatin1(def.Caption),
                                 QStringLiteral("_%1Label%2").arg(column).arg(Point));
        label->move(def.LabelAt);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        label->show();
        QSpinBox *spin = NewSpinEdit(FPoints, QStringLiteral("_%1SP%2").arg(column).arg(Point), def.Value,
                                     -NoLimit, NoLimit);
        spin->setGeometry(QRect(def.SpinAt, QSize(57, 22)));
        spin->show();
        connect(spin, &QSpinBox::valueChanged, this, &TMainSizeFrm::TabSheet3Show);
    }
}

void TMainSizeFrm::SpinEdit18Change()
{
    const int count = MSpinEdit9->value();
    if (count < 0 || count > MaxPoints)
        return;
    // Removes surplus rows from the end, so the remaining points keep their numbers and values.
    // Going from 5 to 3 deletes points 5 and 4; going up leaves this loop idle and the next one
    // adds.
    for (int point = FPointCount; point > count; --point)
        for (int column = 1; column <= 3; ++column) {
            delete PointSpin(column, point);
            delete FPoints->findChild<QLabel *>(QStringLiteral("_%1Label%2").arg(column).arg(point));
        }
    for (int point = FPointCount + 1; point <= count; ++point)
        AddPointRow(point);
    // Updated only once the rows match, right before the redraw that relies on it.
    FPointCount = count;
    // Room for the first radius plus 160 pixels a point: two points need 410, and the last radius
    // field ends at 399.
    FPoints->resize(std::max(90, count * 160 + 90), 60);
    TabSheet3Show();
}

// Replaces the intermediate points by a single arc from the top left to the top right corner. A
// radius of 0 means that no arc fits, and then all inputs stay as they were.
void TMainSizeFrm::Button1Click()
{
    QList<QPointF> between;
    for (int i = 1; i <= FPointCount; ++i)
        between << QPointF(PointSpin(1, i)->value(), PointSpin(2, i)->value());
    const double R = FitArcRadius(QPointF(MSpinEdit1->value(), MSpinEdit2->value()), between,
                                  QPointF(MSpinEdit7->value(), MSpinEdit8->value()));
    if (R == 0) {
        MessageDlg(QStringLiteral("{Невозможно провести окружность через промежуточные точки}!"),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    // Runs SpinEdit18Change at once, which deletes the point rows, so their coordinates had to be
    // copied into the list first. With no points left, the top left radius describes the whole top
    // edge.
    MSpinEdit9->setValue(0);
    MSpinEdit13->setValue(int(std::lround(R)));
}

void TMainSizeFrm::TabSheet4Show()
{
    // The part below the arch cannot be higher than the whole. Lowering the overall height from
    // 1500 to 800 pulls a value of 900 down to 800, and that change re-enters this method once,
    // where the maximum is already right. Raising the height again does not restore the old value.
    ASpinEdit3->setMaximum(ASpinEdit1->value());
    ShowSketch(Image4, DrawSketch(ArchSketch(ASpinEdit2->value(), ASpinEdit1->value(), ASpinEdit3->value(),
                                             ACheckBox1->isChecked())));
}

void TMainSizeFrm::TabSheet5Show()
{
    // This sketch takes no sizes, which is why the radius field is not connected to a redraw.
    ShowSketch(Image5, CircleSketch());
}

void TMainSizeFrm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The constructor does not set the focus, so the current tab's first input gets it when the
    // dialog appears.
    PageControlChange();
}

void TMainSizeFrm::keyReleaseEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F1 && HelpHook)
        HelpHook(HelpTopicOf(ActiveTag()));
    QDialog::keyReleaseEvent(Event);
}

bool TMainSizeFrm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Enter in a spin edit goes on to the next input instead of closing.
    if (Event->type() == QEvent::KeyPress && qobject_cast<QSpinBox *>(Watched)) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Follows the chain that ZkClick has set, so Enter walks through height and width in
            // the chosen order. Returning true keeps the key from the dialog, where it would press
            // the default OK button.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
