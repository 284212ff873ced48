/*
 * Hosts the drawing editor: a tab control with a model sheet and one sheet per construction level,
 * and a single drawing widget that moves to the level sheet in use. FormCreate builds the image
 * and its control object, then the actions, then the tabs, whose buttons look the actions up by
 * name. Commands from buttons, keys and the wheel go through Run, which shows errors and repaints.
 * An application-wide event filter gives the form its keys before the focused control gets them. A
 * level is built by PageControl1Change, either on a switch marked as the user's or by an explicit
 * call.
 */
#include "editor/zk_image_control_f.h"

#include "editor/core/arc_tools.h"
#include "editor/core/contour_division.h"
#include "editor/core/line_align.h"
#include "editor/core/property_commands.h"
#include "editor/zk_image_widget.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/maker_links.h"
#include "foundation/utils/open_link.h"
#include "foundation/utils/registry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

// The stored values are named after the spin boxes' object names, so renaming SpinEditW or
// SpinEditH drops the sizes saved before.
const QString RegistryKey = QStringLiteral("\\Software\\Qel\\Brelmox");
const QString LinksMarker = QStringLiteral("Brelmox.EditorLinks");
constexpr int ToolPanelWidth = 250;
constexpr int DefaultPictureSide = 500;
constexpr int LinkHideMilliseconds = 60000;

// Tag is the level the sheet shows, read back by PageControl1Change, with -1 for a sheet without a
// level. The name matters too, since ToolPanel builds the panel's name from it. addTab takes
// ownership, hence no parent here.
QWidget *NewSheet(QTabWidget *Pages, const char *Name, int Tag, const QString &Caption)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(Name));
    sheet->setProperty("Tag", Tag);
    Pages->addTab(sheet, Caption);
    return sheet;
}

// The glyphs of the division row: a pane split across (Vertical) or along
// into Parts, or into N parts (Parts 0).
QIcon DivisionGlyph(bool Vertical, int Parts)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    const QRectF box(3.5, 3.5, 17, 17);
    painter.drawRect(box);
    const int parts = Parts > 0 ? Parts : 4;
    painter.setPen(QPen(Parts > 0 ? Qt::black : Qt::darkBlue, 1, Parts > 0 ? Qt::SolidLine : Qt::DotLine));
    for (int i = 1; i < parts; ++i) {
        // Inner lines only, at equal steps of the 17 wide box: two parts give one line at 12, four
        // give 7.75, 12 and 16.25.
        const double at = 3.5 + 17.0 * i / parts;
        if (Vertical)
            painter.drawLine(QPointF(at, box.top()), QPointF(at, box.bottom()));
        else
            painter.drawLine(QPointF(box.left(), at), QPointF(box.right(), at));
    }
    return QIcon(pixmap);
}

// The glyphs of the binding group: the side the line binds to, or its middle.
QIcon BindingGlyph(Qt::Edge Side, bool Middle)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(QRectF(3.5, 3.5, 17, 17));
    painter.setPen(QPen(Qt::black, 3));
    if (Middle)
        painter.drawLine(QPointF(12, 6), QPointF(12, 18));
    else if (Side == Qt::TopEdge)
        painter.drawLine(QPointF(5, 5), QPointF(19, 5));
    else if (Side == Qt::BottomEdge)
        painter.drawLine(QPointF(5, 19), QPointF(19, 19));
    else if (Side == Qt::LeftEdge)
        painter.drawLine(QPointF(5, 5), QPointF(5, 19));
    else
        painter.drawLine(QPointF(19, 5), QPointF(19, 19));
    return QIcon(pixmap);
}

// The glyph of the sash code 0: a pane without a sash.
QIcon NoSashGlyph()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(3.5, 3.5, 17, 17));
    return QIcon(pixmap);
}

// A caption wider than the tool panel takes two lines.
void WrapCaption(QToolButton *Button)
{
    const QString text = Button->text();
    // Captions up to 226 pixels (250 - 24) stay on one line. The width is measured in the button's
    // own font, so translation and font must be settled before this runs.
    if (Button->fontMetrics().horizontalAdvance(text) <= ToolPanelWidth - 24)
        return;
    const int middle = int(text.size()) / 2;
    const int before = int(text.lastIndexOf(QLatin1Char(' '), middle));
    const int after = int(text.indexOf(QLatin1Char(' '), middle));
    // Picks the space nearer the middle, the left one on a tie. With 20 characters and spaces at 7
    // and 11 the middle is 10, the distances are 3 and 1, and the break falls at 11. Without a
    // space both searches give -1 and the caption stays whole.
    const int at = after < 0 || (before >= 0 && middle - before <= after - middle) ? before : after;
    if (at > 0)
        Button->setText(text.left(at) + QLatin1Char('\n') + text.mid(at + 1));
}

// The default action supplies text, icon, tooltip and enabled state and runs on a click. The
// button takes no focus, so a click leaves the keyboard where it was. Action is dereferenced at
// once and must not be null.
QToolButton *ActionButton(QAction *Action, QWidget *Parent)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(QStringLiteral("Btn") + Action->objectName());
    button->setDefaultAction(Action);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Action->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// One shared object, created on the first call and returned by reference, so whoever fills in the
// hooks changes what FormShow reads. They have to be set before the form is shown to affect that
// showing.
ZkImageControlSession &ZkImageControlSessionHooks()
{
    static ZkImageControlSession hooks;
    return hooks;
}

TZkImageControlF::TZkImageControlF(QWidget *Parent)
    : QWidget(Parent, Qt::FramelessWindowHint)
    , PageControl1(new QTabWidget(this))
    , Img(new ZkImageWidget)
    , ZkImageModelI(new QLabel)
    , TimerHideW(new QTimer(this))
    , SpinEditW(new QSpinBox)
    , SpinEditH(new QSpinBox)
{
    setObjectName(QStringLiteral("ZkImageControlF"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    resize(1003, 700);
    FormCreate();
}

TZkImageControlF::~TZkImageControlF()
{
    // Has to happen here, while Img and the spin boxes still exist: Qt deletes child widgets
    // later, in the base class destructor.
    FormDestroy();
}

// Finds an action by its object name and gives nullptr for an unknown one. The panel builders pass
// the result on without a test, so each name in their lists must match an AddAction call.
QAction *TZkImageControlF::Action(const QString &Name) const
{
    for (QAction *action : ActionList1) {
        if (action->objectName() == Name)
            return action;
    }
    return nullptr;
}

// The order matters: the action handlers take references to ZkImage and FControl, and the panels
// look up finished actions.
void TZkImageControlF::FormCreate()
{
    ZkImageModel = std::make_unique<TZkImage>();
    ZkImageModel->SetView(&FModelView);
    ZkImage = std::make_unique<TZkImage>();
    ZkImage->SetView(&FView);
    FView.SetCanvas(&Img->Picture());
    ZkImage->Image = Img;
    FControl = std::make_unique<EditorControl>(*ZkImage);
    Img->SetImage(ZkImage.get());
    connect(Img, &ZkImageWidget::WheelUp, this, &TZkImageControlF::IncMST);
    connect(Img, &ZkImageWidget::WheelDown, this, &TZkImageControlF::DecMST);

    BuildActions();
    BuildTabs();
    TranslateForm(this);
    // Captions are measured after translation, because their length depends on the language.
    for (QToolButton *button : findChildren<QToolButton *>())
        WrapCaption(button);
    // Key events go to the focused control, not to this form, so the filter sits on the
    // application to see them first. FormDestroy removes it again.
    qApp->installEventFilter(this);

    ZkImage->ClearDesigner();
    TXMLItem *square = ZkImage->LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->NamedItem(QStringLiteral("0"));
    // The starting contour is a 1000 by 1000 square given by its four corners in order around the
    // edge, each with radius 0.
    for (const auto &[x, y] : {std::pair{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}) {
        TXMLItem *vertex = square->New(QString());
        vertex->NamedItem(QStringLiteral("X"))->SetAsInteger(x);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsInteger(y);
        vertex->NamedItem(QStringLiteral("R"))->SetAsInteger(0);
    }
    // This switch is not marked as the user's, so the handler of currentChanged builds nothing and
    // the next line does it.
    PageControl1->setCurrentWidget(TabSheetL0);
    PageControl1Change(PageControl1);
    // Comes after BuildTabs, which names the spin boxes, sets their range and gives them the
    // default that stays when nothing usable is stored.
    ReadRegistry();
}

void TZkImageControlF::FormDestroy()
{
    // Goes first, so no event that arrives during the teardown reaches eventFilter, which works
    // with FControl.
    qApp->removeEventFilter(this);
    // An Exception that left the destructor would end the program, so a failed write is reported
    // here.
    try {
        WriteRegistry();
    } catch (const Exception &error) {
        ShowError(error);
    }
    // Img outlives the image, being deleted with the child widgets, so it must let go of the
    // pointer first. FControl holds a reference to the image and therefore goes before it.
    Img->SetImage(nullptr);
    FControl.reset();
    ZkImage.reset();
    ZkImageModel.reset();
}

void TZkImageControlF::ReadRegistry()
{
    // The sizes are read in order; the first missing or malformed value
    // leaves itself and those after it at their defaults.
    for (QSpinBox *spin : {SpinEditW, SpinEditH}) {
        bool ok = false;
        const int value = LoadStringFromRegistry(RegistryCurrentUser, RegistryKey, spin->objectName()).toInt(&ok);
        if (!ok)
            return;
        spin->setValue(value);
    }
}

void TZkImageControlF::WriteRegistry()
{
    SaveStringsToRegistry(RegistryCurrentUser, RegistryKey,
                          {{SpinEditW->objectName(), QString::number(SpinEditW->value())},
                           {SpinEditH->objectName(), QString::number(SpinEditH->value())}});
}

// Registers one command under Name. With a handler, triggering goes through Run; without one the
// action starts disabled and the caller enables and connects it, as the sash actions do. An empty
// Caption makes ActionButton show the icon instead, and an empty Hint falls back to the Caption.
QAction *TZkImageControlF::AddAction(const char *Name, const QString &Caption, std::function<void()> Handler,
                                     const QString &Hint)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setToolTip(Hint.isEmpty() ? Caption : Hint);
    // Shortcuts are shown only: the form's key handling runs them.
    action->setShortcutContext(Qt::WidgetShortcut);
    if (Handler)
        connect(action, &QAction::triggered, this, [this, Handler = std::move(Handler)] { Run(Handler); });
    else
        action->setEnabled(false);
    ActionList1.append(action);
    return action;
}

// The handlers capture the image and the control by reference, so both objects must stay the same
// ones from here until FormDestroy.
void TZkImageControlF::BuildActions()
{
    TZkImage &image = *ZkImage;
    EditorControl &control = *FControl;
    AddAction("NewVertexA", QStringLiteral("{Добавить вершину}"), [&image] { image.AddNewVertex(); });
    AddAction("DeleteVertexA", QStringLiteral("{Удалить вершину}"), [&image] { image.DeleteVertex(); });
    AddAction("DeleteA", QStringLiteral("{Удалить}"), [&control] { control.DeleteSelection(); })
        ->setShortcut(QKeySequence(Qt::Key_Delete));
    AddAction("SetupRadiusA", QStringLiteral("{Установить радиус}"), [&image] { PropertyCommands(image).SetupRadius(); });
    AddAction("SetupArcHeightA", QStringLiteral("{Установить высоту дуги}"),
              [&image] { PropertyCommands(image).SetupArcHeight(); });
    AddAction("DeleteLineA", QStringLiteral("{Удалить разбивку}"), [&image] { image.DeleteLine(); });
    AddAction("DeleteAllLinesA", QStringLiteral("{Удалить всю разбивку}"), [&image] { image.DeleteAllLines(); });
    AddAction("DeleteAllLineA", QStringLiteral("{Удалить разбивку в проемах}"),
              [&image] { image.DeleteAllLinesInSelContur(); });
    AddAction("DeleteConturA", QStringLiteral("{Убрать проем}"), [&image] { image.SetSetupDeleteContur(true); });
    AddAction("RestoreFromHistoryA", QStringLiteral("{Отмена последнего действия}"), [&control] { control.Undo(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    struct Division {
        const char *Name;
        bool Vertical;
        int Parts; // 0: asked
        const char *Hint;
    };
    static const Division divisions[] = {
        {"VertDev1", true, 2, "{Вертикальное деление на 2 части}"},
        {"VertDev2", true, 3, "{Вертикальное деление на 3 части}"},
        {"VertDev3", true, 0, "{Вертикальное деление на N частей}"},
        {"HorDev1", false, 2, "{Горизонтальное деление на 2 части}"},
        {"HorDev2", false, 3, "{Горизонтальное деление на 3 части}"},
        {"HorDev3", false, 0, "{Горизонтальное деление на N частей}"},
    };
    for (const Division &d : divisions) {
        // Parts above 0 divides at once, 0 goes to AskAndDivide. d is captured by value, so the
        // handler has its own copy after the loop has ended.
        QAction *action = AddAction(
            d.Name, QString(),
            [&control, d] { d.Parts > 0 ? control.Divide(d.Vertical, d.Parts) : control.AskAndDivide(d.Vertical); },
            QString::fromUtf8(d.Hint));
        action->setIcon(DivisionGlyph(d.Vertical, d.Parts));
    }

    struct Binding {
        const char *Name;
        int Mode;
        Qt::Edge Side;
        bool Middle;
    };
    static const Binding bindings[] = {
        {"LineAlign0A", 0, Qt::TopEdge, true},     {"LineAlign1A", 21, Qt::LeftEdge, false},
        {"LineAlign2A", 22, Qt::TopEdge, false},   {"LineAlign3A", 23, Qt::RightEdge, false},
        {"LineAlign4A", 24, Qt::BottomEdge, false},
    };
    for (const Binding &b : bindings) {
        QAction *action = AddAction(b.Name, QString(), [&image, b] { ::LineAlign(image).Align(b.Mode); });
        action->setIcon(BindingGlyph(b.Side, b.Middle));
        action->setToolTip(QString());
    }
    AddAction("LineAlignToA", QStringLiteral("{Уровнять к выбранной}"), [&image] { ::LineAlign(image).LineAlignTo(); });
    AddAction("AlignImpJointInA", QStringLiteral("{Уровнять импост в шов по вн.}"),
              [&image] { ::LineAlign(image).Align(11); });
    AddAction("AlignStvImpostA", QStringLiteral("{Уровнять импост с рамой}"),
              [&image] { ::LineAlign(image).AlignStvImpostUP(); });
    AddAction("MakeAlignA", QStringLiteral("{Уровнять проемы}"), [&image] {
        ContourDivision(image).AlignConturs(FindItem(image.LevelItem(image.Level()), mn::Conturs));
    });
    // Unlike MakeAlignA, which looks at the level current when it runs, this takes the contours
    // from level 3 whatever level is shown.
    AddAction("MakeAlignAxisA", QStringLiteral("{Уровнять проемы по осям}"), [&image] {
        ContourDivision(image).AlignConturs(FindItem(image.LevelItem(3), ModelName("AConturs")));
    });
    AddAction("MakeUserDivA", QStringLiteral("{Автоматическая разбивка}"),
              [&image] { ContourDivision(image).AutoDivConturs(); });
    AddAction("SetConstrTypeA", QStringLiteral("{Установить тип конструкции}"), [&image] {
        image.SetSelectType(0);
        image.SetSetupConstrType(true);
    });

    // Code travels in the action's Tag property to ApplySashCode. By their captions 9 and 10 are
    // tilt (8) combined with turn left (1) or right (2); the sliding sashes have codes of their
    // own, so 5 is not to be read as 4 + 1.
    struct Sash {
        const char *Name;
        int Code;
        const char *Caption;
        const char *Hint;
    };
    static const Sash sashes[] = {
        {"T0", 0, "", ""},
        {"T16", 16, "{Глухая}", ""},
        {"T1", 1, "{Поворотная левая}", ""},
        {"T2", 2, "{Поворотная правая}", ""},
        {"T4", 4, "{Откидная наоборот}", ""},
        {"T8", 8, "{Откидная}", ""},
        {"T9", 9, "{Поворотно-откидная левая}", ""},
        {"T10", 10, "{Поворотно-откидная правая}", ""},
        {"T5", 5, "{СЛП}", "{Сдвижная в лево-право}"},
        {"T6", 6, "{СГЛ}", "{Глухая створка}"},
        {"T11", 11, "{СЛ}", "{Сдвижная в лево}"},
        {"T12", 12, "{СП}", "{Сдвижная в право}"},
        {"T13", 13, "{СЛО}", "{Сдвижная в лево + откидная}"},
        {"T14", 14, "{СПО}", "{Сдвижная в право + откидная}"},
    };
    for (const Sash &s : sashes) {
        // No handler is passed, which leaves the action disabled, so it is enabled here. It is
        // connected directly because T16Execute needs the action itself and calls Run on its own.
        QAction *action = AddAction(s.Name, QString::fromUtf8(s.Caption), {}, QString::fromUtf8(s.Hint));
        action->setEnabled(true);
        action->setProperty("Tag", s.Code);
        connect(action, &QAction::triggered, this, [this, action] { T16Execute(action); });
        if (s.Code == 0)
            action->setIcon(NoSashGlyph());
    }

    AddAction("ConvertToArcA", QStringLiteral("{Преобразовать в арку}"), [this] { ConvertToArcAExecute(); });
    AddAction("ConvertToHalfArcA", QStringLiteral("{Преобразовать в полуарку}"),
              [this] { ConvertToHalfArcAExecute(); });
    AddAction("ConvertPointsToArcA", QStringLiteral("{Провести арку через промежуточные точки}"),
              [this] { ConvertPointsToArcAExecute(); });
    AddAction("ConvertArcToLinesA", QStringLiteral("{Разбить арку на сегменты}"),
              [this] { ConvertArcToLinesAExecute(); });
    AddAction("SaveImageA", QStringLiteral("{Сохранить}"), [this] { ExportPicture(true); });
    AddAction("CopyToBufferA", QStringLiteral("{Копировать в буфер обмена}"), [this] { ExportPicture(false); });
    AddAction("NewModelA", QStringLiteral("{Новая модель}"), [this] { NewModelAExecute(); });
    AddAction("GenerateSnadartModelA", QStringLiteral("{Создать конструкцию по шаблону}"),
              [this] { GenerateSnadartModelAExecute(); });
    AddAction("SaveModelA", QStringLiteral("{Сохранить модель}"), [this] { SaveModelAExecute(); });
    AddAction("LoadModelA", QStringLiteral("{Загрузить модель}"), [this] { LoadModelAExecute(); });
    AddAction("DeleteModelA", QStringLiteral("{Удалить модель}"), [this] { DeleteModelAExecute(); });
}

// Builds the sheets, then their contents, and connects the tab signals last, so adding the sheets
// cannot set off a level change.
void TZkImageControlF::BuildTabs()
{
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(PageControl1);
    TabSheetModel = NewSheet(PageControl1, "TabSheetModel", -1, QStringLiteral("{Модель}"));
    TabSheetL0 = NewSheet(PageControl1, "TabSheetL0", 0, QStringLiteral("{Рама}"));
    TabSheetL1 = NewSheet(PageControl1, "TabSheetL1", 1, QStringLiteral("{Импост}"));
    TabSheetL2 = NewSheet(PageControl1, "TabSheetL2", 2, QStringLiteral("{Створка}"));
    TabSheetL3 = NewSheet(PageControl1, "TabSheetL3", 3, QStringLiteral("{Импост в створке}"));
    TabSheetL4 = NewSheet(PageControl1, "TabSheetL4", 4, QStringLiteral("{Створка в створке}"));
    TabSheetL5 = NewSheet(PageControl1, "TabSheetL5", 5, QStringLiteral("{Штапики}"));
    TabSheetL6 = NewSheet(PageControl1, "TabSheetL6", 6, QStringLiteral("{Стеклопакеты и шпроссы}"));
    TabSheetL9 = NewSheet(PageControl1, "TabSheetL9", 9, QStringLiteral("{Итог}"));
    BuildModelTab();
    BuildLevelTools();
    // Only the user's switches build the level here; the program's callers
    // call PageControl1Change themselves.
    connect(PageControl1->tabBar(), &QTabBar::tabBarClicked, this, [this](int Index) {
        if (Index != PageControl1->currentIndex())
            MarkUserSwitch();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheetModel)
            Run([this] { TabSheetModelShow(); });
        // exchange reads and clears the mark in one step, so one mark builds at most one level.
        // For the model sheet the call returns early, its Tag being -1.
        if (std::exchange(FUserSwitch, false))
            Run([this] { PageControl1Change(PageControl1); });
    });
    connect(TimerHideW, &QTimer::timeout, this, &TZkImageControlF::TimerHideWTimer);
    TimerHideW->setObjectName(QStringLiteral("TimerHideW"));
    TimerHideW->setInterval(LinkHideMilliseconds);
}

void TZkImageControlF::BuildModelTab()
{
    auto *layout = new QHBoxLayout(TabSheetModel);
    layout->addWidget(BuildModelTools());

    auto *preview = new QWidget;
    preview->setObjectName(QStringLiteral("PanelModelPreview"));
    auto *grid = new QGridLayout(preview);
    ZkImageModelI->setObjectName(QStringLiteral("ZkImageModelI"));
    ZkImageModelI->setAlignment(Qt::AlignCenter);
    // The picture follows the room the tab gives it, never the other way round.
    ZkImageModelI->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(ZkImageModelI, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    LabelFB1 = AddLink("LabelFB1", QStringLiteral("{Программа работает в локальном режиме}!"), Qt::red,
                       MakerPage(QStringLiteral("download")).toString());
    LabelFB2 = AddLink("LabelFB2", QStringLiteral("{Рекомендуется установить сервер баз данных} FireBird!"), Qt::red,
                       MakerPage(QStringLiteral("download")).toString());
    LabelA1 = AddLink("LabelA1", QStringLiteral("{О программе}"), Qt::blue, MakerSite());
    LabelA2 = AddLink("LabelA2", QStringLiteral("{Руководство пользователя} (F1)"), Qt::blue,
                      MakerPage(QStringLiteral("manual")).toString());
    // Links() reads the four members set above, so it may be called only from here on. They fill
    // rows 1 to 4 of the right column, below the preview.
    int row = 1;
    for (QLabel *link : Links())
        grid->addWidget(link, row++, 1, Qt::AlignRight);
    layout->addWidget(preview, 1);
}

// Makes a label that acts as a link. A QLabel has no plain click signal, so eventFilter watches
// for the mouse release and LinkClick opens the address. The label stays hidden until FormShow
// decides to show it.
QLabel *TZkImageControlF::AddLink(const char *Name, const QString &Caption, const QColor &Color,
                                  const QString &Address)
{
    auto *link = new QLabel(Caption);
    link->setObjectName(QString::fromLatin1(Name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Color);
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    // Also the storage for the target: LinkClick reads the address from the tooltip, so the
    // tooltip cannot be changed alone.
    link->setToolTip(Address);
    link->hide();
    link->installEventFilter(this);
    return link;
}

QList<QLabel *> TZkImageControlF::Links() const
{
    return {LabelFB1, LabelFB2, LabelA1, LabelA2};
}

// Gives Sheet a horizontal layout with the tool panel at the left and returns the panel's own
// layout for more buttons. PageControl1Change puts Img into the outer layout, and BuildLevelTools
// finds the panel again by its name.
QVBoxLayout *TZkImageControlF::ToolPanel(QWidget *Sheet)
{
    auto *layout = new QHBoxLayout(Sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QWidget;
    tools->setObjectName(QStringLiteral("Panel") + Sheet->objectName());
    tools->setFixedWidth(ToolPanelWidth);
    auto *panel = new QVBoxLayout(tools);
    panel->setContentsMargins(4, 4, 4, 4);
    panel->setSpacing(3);
    layout->addWidget(tools);
    AddButtons(panel, {QStringLiteral("RestoreFromHistoryA")});
    return panel;
}

void TZkImageControlF::AddButtons(QVBoxLayout *Panel, const QStringList &Names)
{
    for (const QString &name : Names) {
        QToolButton *button = ActionButton(Action(name), Panel->parentWidget());
        // One action can have buttons on several panels, so the position in the panel is appended
        // to the name: on TabSheetL0 the undo button becomes BtnRestoreFromHistoryA0 and the next
        // one BtnNewVertexA1.
        button->setObjectName(button->objectName() + QString::number(Panel->count()));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Panel->addWidget(button);
    }
}

void TZkImageControlF::AddDivisionRow(QVBoxLayout *Panel)
{
    auto *row = new QHBoxLayout;
    for (const char *name : {"VertDev1", "VertDev2", "VertDev3", "HorDev1", "HorDev2", "HorDev3"}) {
        QToolButton *button = ActionButton(Action(QString::fromLatin1(name)), Panel->parentWidget());
        button->setObjectName(button->objectName() + QString::number(Panel->count()));
        row->addWidget(button);
    }
    row->addStretch();
    Panel->addLayout(row);
}

// Lays the buttons out like the sides of a pane: left and right span the three rows, while top,
// middle and bottom share the centre column.
void TZkImageControlF::AddBindingGroup(QVBoxLayout *Panel)
{
    auto *group = new QGroupBox(QStringLiteral("{Привязка}"), Panel->parentWidget());
    group->setObjectName(QStringLiteral("GroupBinding") + QString::number(Panel->count()));
    auto *grid = new QGridLayout(group);
    grid->setSpacing(2);
    const auto place = [&](const char *Name, int Row, int Column, int RowSpan) {
        QToolButton *button = ActionButton(Action(QString::fromLatin1(Name)), group);
        button->setObjectName(button->objectName() + group->objectName());
        if (RowSpan > 1)
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        grid->addWidget(button, Row, Column, RowSpan, 1, Qt::AlignCenter);
    };
    place("LineAlign2A", 0, 1, 1);
    place("LineAlign1A", 0, 0, 3);
    place("LineAlign0A", 1, 1, 1);
    place("LineAlign3A", 0, 2, 3);
    place("LineAlign4A", 2, 1, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(group);
    row->addStretch();
    Panel->addLayout(row);
}

QCheckBox *TZkImageControlF::AddSwitch(QVBoxLayout *Panel, const char *Name, const QString &Caption,
                                       const QString &Key)
{
    auto *box = new QCheckBox(Caption, Panel->parentWidget());
    box->setObjectName(QString::fromLatin1(Name));
    // Run calls the command before it returns, so the inner lambda may hold Key and On by
    // reference, while the outer one outlives this method and needs its own copy of Key.
    connect(box, &QCheckBox::toggled, this, [this, Key](bool On) { Run([&] { FControl->SetDisplaySwitch(Key, On); }); });
    Panel->addWidget(box);
    return box;
}

void TZkImageControlF::BuildLevelTools()
{
    const QStringList lineTools = {QStringLiteral("LineAlignToA"), QStringLiteral("SetupRadiusA"),
                                   QStringLiteral("SetupArcHeightA"), QStringLiteral("DeleteLineA")};

    QVBoxLayout *l0 = ToolPanel(TabSheetL0);
    AddButtons(l0, {QStringLiteral("NewVertexA"), QStringLiteral("DeleteVertexA")});
    AddDivisionRow(l0);
    AddButtons(l0, {QStringLiteral("SetupRadiusA"), QStringLiteral("SetupArcHeightA"),
                    QStringLiteral("ConvertArcToLinesA"), QStringLiteral("DeleteLineA"),
                    QStringLiteral("DeleteAllLinesA")});
    AddBindingGroup(l0);
    AddButtons(l0, {QStringLiteral("ConvertToArcA"), QStringLiteral("ConvertToHalfArcA"),
                    QStringLiteral("ConvertPointsToArcA")});

    for (QWidget *sheet : {TabSheetL1, TabSheetL3}) {
        QVBoxLayout *panel = ToolPanel(sheet);
        AddDivisionRow(panel);
        AddButtons(panel, lineTools + QStringList{QStringLiteral("DeleteAllLinesA")});
        AddBindingGroup(panel);
        // The two impost sheets share the tools above; of the two, only level 1 offers the
        // construction type and only level 3 the switch for sash sizes.
        if (sheet == TabSheetL1) {
            AddButtons(panel, {QStringLiteral("AlignImpJointInA"), QStringLiteral("AlignStvImpostA"),
                               QStringLiteral("SetConstrTypeA")});
        } else {
            AddButtons(panel, {QStringLiteral("AlignStvImpostA")});
            CheckBox4SSizes = AddSwitch(panel, "CheckBox4SSizes", QStringLiteral("{Показывать размеры по створке}"),
                                        QStringLiteral("ShowSashSizes3"));
        }
    }

    const QStringList sashes = {QStringLiteral("T0"), QStringLiteral("T16"), QStringLiteral("T9"),
                                QStringLiteral("T10"), QStringLiteral("T1"), QStringLiteral("T2"),
                                QStringLiteral("T8"), QStringLiteral("T4")};
    AddButtons(ToolPanel(TabSheetL2), sashes + QStringList{QStringLiteral("T6"), QStringLiteral("T11"),
                                                           QStringLiteral("T12"), QStringLiteral("T13"),
                                                           QStringLiteral("T14"), QStringLiteral("T5")});
    AddButtons(ToolPanel(TabSheetL4), sashes);
    AddButtons(ToolPanel(TabSheetL5), {QStringLiteral("DeleteConturA")});

    QVBoxLayout *l6 = ToolPanel(TabSheetL6);
    AddButtons(l6, {QStringLiteral("MakeUserDivA")});
    AddDivisionRow(l6);
    AddButtons(l6, lineTools + QStringList{QStringLiteral("DeleteAllLineA"), QStringLiteral("DeleteAllLinesA"),
                                           QStringLiteral("MakeAlignA"), QStringLiteral("MakeAlignAxisA")});
    Check5BoxGSizes = AddSwitch(l6, "Check5BoxGSizes", QStringLiteral("{Показывать размеры конструкции}"),
                                QStringLiteral("ShowGlobalSizes6"));
    CheckBox5LineNames = AddSwitch(l6, "CheckBox5LineNames", QStringLiteral("{Скрыть наименования линий}"),
                                   QStringLiteral("HideLineNames6"));

    QVBoxLayout *l9 = ToolPanel(TabSheetL9);
    AddButtons(l9, {QStringLiteral("SaveModelA")});
    auto *picture = new QGroupBox(QStringLiteral("{Изображение}"), TabSheetL9);
    picture->setObjectName(QStringLiteral("GroupBoxPicture"));
    auto *form = new QGridLayout(picture);
    int row = 0;
    for (auto [spin, caption] : {std::pair{SpinEditW, QStringLiteral("{Ширина}")},
                                 std::pair{SpinEditH, QStringLiteral("{Высота}")}}) {
        spin->setObjectName(spin == SpinEditW ? QStringLiteral("SpinEditW") : QStringLiteral("SpinEditH"));
        // The range comes first: a new spin box ends at 99 and would cut the default of 500 down
        // to that.
        spin->setRange(EditorControl::MinPictureSide, EditorControl::MaxPictureSide);
        spin->setValue(DefaultPictureSide);
        auto *label = new QLabel(caption, picture);
        label->setObjectName(QStringLiteral("Label") + spin->objectName());
        form->addWidget(label, row, 0);
        form->addWidget(spin, row++, 1);
    }
    for (const char *name : {"SaveImageA", "CopyToBufferA"}) {
        QToolButton *button = ActionButton(Action(QString::fromLatin1(name)), picture);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        form->addWidget(button, row++, 0, 1, 2);
    }
    l9->addWidget(picture);

    // The closing stretch pushes the tools to the top, so it can only be added when the panels are
    // complete. The cast relies on ToolPanel having given the panel a QVBoxLayout.
    for (QWidget *sheet : {TabSheetL0, TabSheetL1, TabSheetL2, TabSheetL3, TabSheetL4, TabSheetL5, TabSheetL6,
                           TabSheetL9}) {
        auto *panel = sheet->findChild<QWidget *>(QStringLiteral("Panel") + sheet->objectName());
        static_cast<QVBoxLayout *>(panel->layout())->addStretch();
    }
    static_cast<QHBoxLayout *>(TabSheetL0->layout())->addWidget(Img, 1);
}

// The common frame for commands: an Exception is shown and ends the command, other exception types
// pass through. Img is repainted after a shown error too, as the command may have changed part of
// the drawing before it failed.
void TZkImageControlF::Run(const std::function<void()> &Command)
{
    try {
        Command();
    } catch (const Exception &error) {
        ShowError(error);
    }
    Img->update();
}

// The mark lasts only for the current event. The zero timer fires when the event loop comes round
// again, so a click or key that switches nothing cannot make a later switch by the program count
// as the user's.
void TZkImageControlF::MarkUserSwitch()
{
    FUserSwitch = true;
    QTimer::singleShot(0, this, [this] { FUserSwitch = false; });
}

// Shows the level of the current sheet. A null Sender builds it with the interactive flag off, so
// a caller decides by that argument.
void TZkImageControlF::PageControl1Change(QObject *Sender)
{
    QWidget *sheet = PageControl1->currentWidget();
    const int level = sheet->property("Tag").toInt();
    if (level < 0)
        return;
    // While the form's parent is missing or hidden, Img stays on its old sheet. Otherwise
    // addWidget moves it to the new one; Qt hides a widget that changes its parent, hence the
    // show.
    if (parentWidget() && parentWidget()->isVisible() && Img->parentWidget() != sheet) {
        static_cast<QHBoxLayout *>(sheet->layout())->addWidget(Img, 1);
        Img->show();
    }
    ZkImage->SetInteractive(Sender != nullptr);
    // Clears the flag on every way out, also when SetLevel throws, so it holds for this one call.
    const auto reset = qScopeGuard([this] { ZkImage->SetInteractive(false); });
    ZkImage->SetLevel(level);
    Img->update();
}

void TZkImageControlF::IncMST()
{
    Run([this] { FControl->IncMST(); });
}

void TZkImageControlF::DecMST()
{
    Run([this] { FControl->DecMST(); });
}

bool TZkImageControlF::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Stays false when the command throws, so the key then goes on to the focused control.
    bool consumed = false;
    Run([&] { consumed = FControl->KeyDown(Key, Shift); });
    return consumed;
}

void TZkImageControlF::T16Execute(QAction *Sash)
{
    Run([&] { FControl->ApplySashCode(Sash->property("Tag").toInt()); });
}

void TZkImageControlF::ConvertToArcAExecute()
{
    ArcTools(*ZkImage).ConvertToArc();
}

void TZkImageControlF::ConvertToHalfArcAExecute()
{
    ArcTools(*ZkImage).ConvertToHalfArc();
}

void TZkImageControlF::ConvertPointsToArcAExecute()
{
    // Without a selection of type 1 the command ends before asking anything; cancelling the
    // question ends it as well. ConvertArcToLinesAExecute works the same way for type 2.
    if (ZkImage->SelectType() != 1)
        return;
    QString answer = QStringLiteral("0");
    if (!InputQuery(TranslateText(QStringLiteral("{Ввод количество промежуточных точек}")),
                    TranslateText(QStringLiteral("{Введите количество промежучтоных точек}")), answer))
        return;
    ArcTools(*ZkImage).ConvertPointsToArc(EditorControl::WholeNumber(answer));
}

void TZkImageControlF::ConvertArcToLinesAExecute()
{
    if (ZkImage->SelectType() != 2)
        return;
    QString answer = QStringLiteral("0");
    if (!InputQuery(QString(), TranslateText(QStringLiteral("{Введите количество сегоментов}")), answer))
        return;
    ArcTools(*ZkImage).ConvertArcToLines(EditorControl::WholeNumber(answer));
}

void TZkImageControlF::ExportPicture(bool ToFile)
{
    // The controls stay locked while the picture is made and, for a file, while its name is asked.
    // The guard unlocks them on each way out, including an exception that Run then reports.
    LockFormControls(this);
    const auto unlock = qScopeGuard([this] { UnlockFormControls(this); });
    const QSize size(SpinEditW->value(), SpinEditH->value());
    if (!ToFile) {
        FControl->CopyPicture(size);
        return;
    }
    const QString fileName = GetFileNameForSave(QStringLiteral("*.png"), QStringLiteral("PNG Files"));
    FControl->SavePicture(fileName, size);
}

void TZkImageControlF::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not bring the links back.
    if (!Event->spontaneous())
        FormShow();
}

void TZkImageControlF::FormShow()
{
    const ZkImageControlSession &session = ZkImageControlSessionHooks();
    const bool hidden = session.HideEvents && session.HideEvents();
    // HideEvents is asked first: when it returns true the marker hook is not called at all, so no
    // marker is requested on a showing without links. Each hook is optional and tested before its
    // call.
    if (!hidden && session.CreateSessionMarker && session.CreateSessionMarker(LinksMarker)) {
        const bool local = !session.ServerName || session.ServerName().isEmpty();
        LabelFB1->setVisible(local);
        LabelFB2->setVisible(local);
        LabelA1->show();
        LabelA2->show();
    }
    TimerHideW->start();
}

void TZkImageControlF::TimerHideWTimer()
{
    // A QTimer repeats by default; stopping it makes this a single run per showing.
    TimerHideW->stop();
    for (QLabel *link : Links())
        link->hide();
}

void TZkImageControlF::LinkClick(QLabel *Link)
{
    OpenLink(QUrl(Link->toolTip()));
}

// Sees the events of the whole application, so each branch must check Watched before acting; true
// swallows an event, false lets it go on.
bool TZkImageControlF::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Resize && Watched == ZkImageModelI) {
        DrawModelPicture();
        return false;
    }
    if (Event->type() == QEvent::MouseButtonDblClick && Watched == ZkImageModelI) {
        Action(QStringLiteral("LoadModelA"))->trigger();
        return true;
    }
    if (Event->type() == QEvent::MouseButtonRelease) {
        if (auto *link = qobject_cast<QLabel *>(Watched); link && Links().contains(link)) {
            LinkClick(link);
            return true;
        }
        return false;
    }
    if (Event->type() != QEvent::KeyPress)
        return false;
    // The form sees every key of its controls first; a key passed on to the
    // parents of the control it went to is seen once.
    auto *widget = qobject_cast<QWidget *>(Watched);
    // isAncestorOf is false for a widget in another window, so keys typed into a dialog opened
    // above the form are left alone.
    if (!widget || !(widget == this || isAncestorOf(widget)))
        return false;
    // Keys on the tab bar can switch sheets too, so they are marked like clicks before the bar
    // handles them.
    if (Watched == PageControl1 || Watched == PageControl1->tabBar())
        MarkUserSwitch();
    auto *key = static_cast<QKeyEvent *>(Event);
    // Qt offers a key the control ignored to its parent, as the same event object. A later key can
    // arrive at the same address, so the address alone proves nothing: the event counts as seen
    // only if this widget lies above the one that got it first. A spin box passing a key to its
    // group box is such a case.
    if (key == FPreviewed && Watched != FPreviewedBy && widget->isAncestorOf(qobject_cast<QWidget *>(FPreviewedBy)))
        return false;
    FPreviewed = key;
    FPreviewedBy = Watched;
    // The model tab's controls keep their keys from the drawing's commands.
    if (TabSheetModel->isAncestorOf(widget))
        return ModelTabKey(widget, key->key());
    return FormKeyDown(key->key(), key->modifiers());
}
