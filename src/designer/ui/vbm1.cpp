/*
 * Builds the designer's main window and joins it to the DesignerWindow that does the work. The
 * window has two faces: the classic one with tool bar, painted picture and command column, and the
 * graphic one, which docks the TZkImageControlF editor above a strip of buttons. Buttons and menu
 * entries mostly trigger named actions, and these call FLogic or a ClassicSeams handler through
 * Run, which shows a platform Exception instead of passing it on to Qt. The exit buttons end in
 * accept and so in done, where FormCloseQuery can still keep the window open by throwing.
 */
#include "designer/ui/vbm1.h"

#include "designer/designer_seams.h"
#include "designer/ui/vbm_ms.h"
#include "editor/zk_image_control_f.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/maker_links.h"
#include "foundation/utils/open_link.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TForm1 *Form1 = nullptr;

namespace {

constexpr int ToolBarWidth = 33;
constexpr int ColumnWidth = 136;
constexpr int PreviewSide = 124;
constexpr int WarningHeight = 99;
constexpr int StripHeight = 41;

QFrame *NewPanel(QWidget *Parent, const char *Name)
{
    auto *panel = new QFrame(Parent);
    panel->setObjectName(QString::fromLatin1(Name));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const QString &Caption)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    return button;
}

// A command-column panel holding one button.
QPushButton *ButtonPanel(QVBoxLayout *Column, QWidget *Parent, const char *PanelName, const char *Name,
                         const QString &Caption)
{
    // The button gets a panel of its own with its own object name, so the pair can be found or
    // hidden as a unit.
    QFrame *panel = NewPanel(Parent, PanelName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    QPushButton *button = NewButton(panel, Name, Caption);
    layout->addWidget(button);
    Column->addWidget(panel);
    return button;
}

ClassicMouseEvent ClassicEvent(const QMouseEvent &Event, QPoint Offset)
{
    ClassicMouseEvent classic;
    classic.Button = Event.button();
    classic.Modifiers = Event.modifiers();
    classic.DoubleClick = Event.type() == QEvent::MouseButtonDblClick;
    // Turns widget coordinates into picture coordinates. With a 500 pixel wide widget and a 300
    // pixel wide picture the offset is 100, so a press at x = 130 arrives as 30; a press in the
    // left margin at x = 40 arrives as -60.
    classic.Position = Event.position().toPoint() - Offset;
    return classic;
}

// The picture of a classic tool for the narrow tool bar.
QIcon ToolGlyph(const QString &Name)
{
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    if (Name == QLatin1String("X_line")) {
        painter.drawLine(2, 10, 18, 10);
    } else if (Name == QLatin1String("y_line")) {
        painter.drawLine(10, 2, 10, 18);
    } else if (Name == QLatin1String("C_line")) {
        painter.drawLine(3, 17, 17, 3);
    } else if (Name == QLatin1String("C_arc")) {
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn. The
        // rectangle runs below the 20 pixel pixmap, but only its upper half is drawn, from y = 6
        // down to the centre line at y = 17.
        painter.drawArc(QRect(3, 6, 14, 22), 0, 180 * 16);
    } else if (Name == QLatin1String("Canceld")) {
        // Starts at the left end and, the span being negative, turns clockwise over the top to the
        // bottom. The polyline puts an arrow head on the starting end.
        painter.drawArc(QRect(4, 5, 12, 12), 180 * 16, -270 * 16);
        painter.drawPolyline(QPolygon({QPoint(1, 8), QPoint(4, 12), QPoint(8, 9)}));
    } else {
        // Any other name gets a horizontal segment with an end mark on both sides; SpeedButton4
        // relies on this, as it passes its own object name.
        painter.drawLine(3, 10, 17, 10);
        painter.drawLine(3, 6, 3, 14);
        painter.drawLine(17, 6, 17, 14);
    }
    return QIcon(pixmap);
}

} // namespace

// The classic picture: the bitmap centred, the mouse handed to the builder.
class DesignerPicture : public QWidget {
public:
    DesignerPicture(DesignerWindow &Logic, QWidget *Parent)
        : QWidget(Parent)
        , FLogic(Logic)
    {
        setObjectName(QStringLiteral("Image1"));
        // Without tracking, Qt reports moves only while a button is held, and the move handler
        // would miss the free movement between clicks.
        setMouseTracking(true);
    }
    // These three flags decide which mouse events reach the builder. They start off and are set
    // together by SetPictureMouse.
    bool Down = false;
    bool Up = false;
    bool Move = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The order matters: white background, then the picture, then the overlay on top. The
        // overlay is given the same offset as the picture and the Move flag.
        painter.drawImage(Offset(), FLogic.Picture());
        if (const auto &overlay = ClassicSeams().PaintOverlay)
            overlay(painter, Offset(), Move);
    }
    // After a press the candidate is found again where the mouse now is.
    void mousePressEvent(QMouseEvent *Event) override
    {
        Hand(Down, ClassicSeams().Image1MouseDown, *Event);
        // Move is read after the press handler has returned, so a handler that changes the flags
        // through SetPictureMouse already decides whether this second call is made.
        Hand(Move, ClassicSeams().FormMouseMove, *Event);
    }
    void mouseDoubleClickEvent(QMouseEvent *Event) override
    {
        // Qt sends a double click in place of the second press, so it takes the same path as a
        // press; ClassicEvent sets DoubleClick to let the handler tell them apart.
        Hand(Down, ClassicSeams().Image1MouseDown, *Event);
        Hand(Move, ClassicSeams().FormMouseMove, *Event);
    }
    void mouseReleaseEvent(QMouseEvent *Event) override { Hand(Up, ClassicSeams().Image1MouseUp, *Event); }
    void mouseMoveEvent(QMouseEvent *Event) override { Hand(Move, ClassicSeams().FormMouseMove, *Event); }

private:
    QPoint Offset() const
    {
        const QSize picture = FLogic.Picture().size();
        // A picture larger than the widget gives a negative offset and is cropped on both sides:
        // 300 wide against 500 gives -100.
        return {(width() - picture.width()) / 2, (height() - picture.height()) / 2};
    }
    // Common path of all mouse handlers. The event is dropped when its flag is off or no handler
    // is installed, and a platform Exception is shown here so that it does not leave a Qt event
    // handler.
    void Hand(bool Wired, const std::function<void(DesignerWindow &, const ClassicMouseEvent &)> &Handler,
              const QMouseEvent &Event)
    {
        if (!Wired || !Handler)
            return;
        try {
            Handler(FLogic, ClassicEvent(Event, Offset()));
        } catch (const Exception &error) {
            ShowError(error);
        }
    }

    DesignerWindow &FLogic;
};

// The order of the build steps is binding. FLogic must exist before BuildPicture, which passes a
// reference to it. BuildActions must precede the tool bar, the command column and the strip, which
// look their actions up by name. FormCreate comes last, when the widgets it can reach through this
// window are there.
TForm1::TForm1(CalcState &Calc, bool VerticalImposts, QWidget *Parent)
    : QDialog(Parent)
    , FControl(std::make_unique<TZkImageControlF>())
    , FLogic(std::make_unique<DesignerWindow>(*this, Calc))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("{Конструктор}"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    FClassicBody = new QWidget(this);
    auto *body = new QHBoxLayout(FClassicBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    FLayout->addWidget(FClassicBody, 1);
    BuildActions();
    BuildToolBar();
    BuildPicture();
    BuildCommandColumn();
    body->addWidget(Panel1);
    body->addWidget(Panel8, 1);
    body->addWidget(Panel3);
    BuildStrip();
    FLayout->addWidget(PanelNewCalc);
    FControl->hide();

    TranslateForm(this);
    FLogic->FormCreate(VerticalImposts);
}

TForm1::~TForm1()
{
    if (FDocked)
        FLayout->removeWidget(FControl.get());
    // The unique_ptr owns the editor, while docking also makes this window its Qt parent.
    // Detaching it ends that second ownership before the members are destroyed.
    FControl->setParent(nullptr);
}

QAction *TForm1::AddAction(QList<QAction *> &List, const char *Name, const QString &Caption)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    List << action;
    return action;
}

// Searches ActionList1 before ActionList2 and matches case exactly, so "y_line" is found but
// "Y_line" is not. An unknown name gives null, which callers in this class use without a test; a
// name must therefore be added before it is wired.
QAction *TForm1::Action(const QString &Name) const
{
    for (const QList<QAction *> *list : {&ActionList1, &ActionList2}) {
        for (QAction *action : *list) {
            if (action->objectName() == Name)
                return action;
        }
    }
    return nullptr;
}

void TForm1::BuildActions()
{
    // The classic builder's tools and commands; their units connect them.
    AddAction(ActionList1, "X_line", QStringLiteral("{Горизонтальная линия}"));
    AddAction(ActionList1, "y_line", QStringLiteral("{Вертикальная линия}"));
    AddAction(ActionList1, "C_line", QStringLiteral("{Произвольная линия}"));
    AddAction(ActionList1, "C_arc", QStringLiteral("{Дуга}"));
    AddAction(ActionList1, "Canceld", QStringLiteral("{Отменить последнее действие}"));
    AddAction(ActionList1, "SetupShtulp", QStringLiteral("SetupShtulp"));
    AddAction(ActionList1, "AddImp", QStringLiteral("AddImp"));
    AddAction(ActionList1, "FindUgols", QStringLiteral("FindUgols"));
    AddAction(ActionList1, "Save_model", QStringLiteral("Save_model"));
    AddAction(ActionList1, "CheckPOS", QStringLiteral("CheckPOS"));
    for (const char *tool : {"X_line", "y_line", "C_line", "C_arc", "Canceld"}) {
        const QString name = QString::fromLatin1(tool);
        // The name is captured by value because the loop variable is gone when the action fires.
        // It is also what the ToolCommand handler receives to tell the tools apart.
        connect(Action(name), &QAction::triggered, this, [this, name] { RunTool(name); });
    }
    connect(Action(QStringLiteral("SetupShtulp")), &QAction::triggered, this, [this] { Run([this] { FLogic->SetupShtulp(); }); });
    connect(Action(QStringLiteral("FindUgols")), &QAction::triggered, this, [this] {
        Run([this] { FLogic->FindUgolsExecute(); });
    });

    AddAction(ActionList2, "ShowInnersA", QStringLiteral("{Шпроссы}"));
    connect(AddAction(ActionList2, "CalcConstrA", QStringLiteral("{Расчет}")), &QAction::triggered, this,
            [this] { Run([this] { FLogic->CalcConstrAExecute(); }); });
    AddAction(ActionList2, "ShowPanesA", QStringLiteral("{Стеклопакеты}"));
    AddAction(ActionList2, "ShowUgolsA", QStringLiteral("{Углы}"));
    connect(AddAction(ActionList2, "CalcNewModelA", QStringLiteral("{Расчет}")), &QAction::triggered, this,
            [this] { Run([this] { FLogic->CalcNewModelAExecute(true); }); });
    AddAction(ActionList2, "ShowSashA", QStringLiteral("{Фальц створки}"));
    // Wired only now because the table mixes both lists: AddImp sits in ActionList1, the others in
    // ActionList2.
    const std::pair<const char *, void (DesignerWindow::*)()> commands[] = {
        {"AddImp", &DesignerWindow::AddImpExecute},           {"ShowInnersA", &DesignerWindow::ShowInnersAExecute},
        {"ShowPanesA", &DesignerWindow::ShowPanesAExecute},   {"ShowSashA", &DesignerWindow::ShowSashAExecute},
        {"ShowUgolsA", &DesignerWindow::ShowUgolsAExecute},
    };
    for (const auto &[name, handler] : commands) {
        // A structured binding cannot be captured directly in C++17, so the member pointer is
        // copied into a capture of its own.
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler = handler] { Run([this, handler] { (FLogic.get()->*handler)(); }); });
    }
    connect(Action(QStringLiteral("CheckPOS")), &QAction::triggered, this, [this] { Run([this] { FLogic->CheckPOS(); }); });
    for (QAction *action : ActionList1 + ActionList2)
        addAction(action);
}

void TForm1::BuildToolBar()
{
    Panel1 = NewPanel(this, "Panel1");
    Panel1->setFixedWidth(ToolBarWidth);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    CheckBoxNSH = new QCheckBox(Panel1);
    CheckBoxNSH->setObjectName(QStringLiteral("CheckBoxNSH"));
    CheckBoxNSH->setToolTip(QStringLiteral("{Не запрашивать размеры}"));
    layout->addWidget(CheckBoxNSH);
    // Makes a tool button of one of two kinds. With an action name the button takes icon, tip and
    // click from the action; without one it gets the given text, and the caller connects its
    // click.
    const auto tool = [this, layout](const char *Name, const char *ActionName, const QString &Text) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(Name));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (ActionName) {
            QAction *action = Action(QString::fromLatin1(ActionName));
            // Set before setDefaultAction, so the button starts with the icon; the icon stays on
            // the action itself.
            action->setIcon(ToolGlyph(action->objectName()));
            button->setDefaultAction(action);
        } else {
            button->setText(Text);
            button->setToolTip(Text);
            button->setIcon(ToolGlyph(button->objectName()));
        }
        // Tool buttons start hidden and appear when ShowClassicTools is called.
        button->hide();
        layout->addWidget(button);
        return button;
    };
    SpeedButton1 = tool("SpeedButton1", "X_line", {});
    SpeedButton2 = tool("SpeedButton2", "y_line", {});
    SpeedButton3 = tool("SpeedButton3", "C_line", {});
    SpeedButtonD = tool("SpeedButtonD", "C_arc", {});
    SpeedButton6 = tool("SpeedButton6", "Canceld", {});
    SpeedButton4 = tool("SpeedButton4", nullptr, QStringLiteral("{Отрезок} 1"));
    // This button has no action, so its own name goes to the tool command, on the same path as the
    // action names.
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { RunTool(QStringLiteral("SpeedButton4")); });
    layout->addStretch(1);

    PopupMenu1 = new QMenu(Panel1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each menu entry is a separate action that forwards to the tool's action. Its text is copied
    // here once, so a later change of the action's caption does not reach the menu.
    const auto item = [this](const char *Name, const char *ActionName) {
        QAction *entry = PopupMenu1->addAction(Action(QString::fromLatin1(ActionName))->text());
        entry->setObjectName(QString::fromLatin1(Name));
        connect(entry, &QAction::triggered, Action(QString::fromLatin1(ActionName)), &QAction::trigger);
    };
    item("xotr", "X_line");
    item("yotr", "y_line");
    PopupMenu1->addSeparator();
    item("N7", "C_line");
    PopupMenu1->addSeparator();
    item("N8", "C_arc");
    // The position is relative to Panel1, while exec needs screen coordinates.
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Position) { PopupMenu1->exec(Panel1->mapToGlobal(Position)); });
}

void TForm1::BuildCommandColumn()
{
    Panel3 = NewPanel(this, "Panel3");
    Panel3->setFixedWidth(ColumnWidth);
    auto *column = new QVBoxLayout(Panel3);
    column->setContentsMargins(2, 2, 2, 2);

    Panel6 = NewPanel(Panel3, "Panel6");
    auto *preview = new QVBoxLayout(Panel6);
    Image2 = new QLabel(Panel6);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(PreviewSide, PreviewSide);
    Image2->setAlignment(Qt::AlignCenter);
    preview->addWidget(Image2, 0, Qt::AlignCenter);
    column->addWidget(Panel6);

    BitBtn4 = ButtonPanel(column, Panel3, "Panel12", "BitBtn4", QStringLiteral("{Шпроссы}"));
    BitBtn9 = ButtonPanel(column, Panel3, "Panel16", "BitBtn9", QStringLiteral("{Фальц створки}"));
    BitBtn6 = ButtonPanel(column, Panel3, "Panel15", "BitBtn6", QStringLiteral("{Стеклопакеты}"));
    BitBtn5 = ButtonPanel(column, Panel3, "Panel14", "BitBtn5", QStringLiteral("{Углы}"));
    // The column buttons trigger actions instead of calling the logic, so a command runs the same
    // way whatever sets it off.
    connect(BitBtn4, &QPushButton::clicked, Action(QStringLiteral("ShowInnersA")), &QAction::trigger);
    connect(BitBtn9, &QPushButton::clicked, Action(QStringLiteral("ShowSashA")), &QAction::trigger);
    connect(BitBtn6, &QPushButton::clicked, Action(QStringLiteral("ShowPanesA")), &QAction::trigger);
    connect(BitBtn5, &QPushButton::clicked, Action(QStringLiteral("ShowUgolsA")), &QAction::trigger);

    Panel7 = NewPanel(Panel3, "Panel7");
    auto *sizeLayout = new QVBoxLayout(Panel7);
    Label1 = new QLabel(Panel7);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(13);
    Label1->setFont(arial);
    Label1->setWordWrap(true);
    // A QLabel has no double-click signal; eventFilter picks the event out and passes it to
    // Label1DblClick.
    Label1->installEventFilter(this);
    sizeLayout->addWidget(Label1);
    column->addWidget(Panel7);
    column->addStretch(1);

    Panel4 = NewPanel(Panel3, "Panel4");
    auto *buttons = new QVBoxLayout(Panel4);
    BitBtn1 = NewButton(Panel4, "BitBtn1", QStringLiteral("{Расчет}"));
    BitBtn2 = NewButton(Panel4, "BitBtn2", QStringLiteral("{Закрыть}"));
    BitBtn2->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    column->addWidget(Panel4);
    connect(BitBtn1, &QPushButton::clicked, Action(QStringLiteral("CalcConstrA")), &QAction::trigger);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Stays false when BitBtn2Click throws, because Run shows the error and returns; the
        // window then stays open. After a true answer accept still goes through done and its
        // FormCloseQuery.
        bool close = false;
        Run([this, &close] { close = FLogic->BitBtn2Click(); });
        if (close)
            accept();
    });
}

void TForm1::BuildPicture()
{
    Panel8 = NewPanel(this, "Panel8");
    Panel8->setFrameShape(QFrame::NoFrame);
    Panel8->setAutoFillBackground(true);
    QPalette white = Panel8->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel8->setPalette(white);
    auto *layout = new QVBoxLayout(Panel8);
    layout->setContentsMargins(0, 0, 0, 0);

    SPanel = NewPanel(Panel8, "SPanel");
    SPanel->setFixedHeight(WarningHeight);
    auto *warning = new QVBoxLayout(SPanel);
    SNamePanel = new QLabel(
        QStringLiteral("{Внимание! При разбивке горизонтальными и вертикальными шпроссами прямоугольных пакетов "
                       "все размеры  вводятся относительно стеклопакета! Во всех остальных случаях (косые шпроссы, "
                       "непрямоугольные пакеты) размеры вводятся как при построении изделия от основных профилей!}"),
        SPanel);
    SNamePanel->setObjectName(QStringLiteral("SNamePanel"));
    SNamePanel->setWordWrap(true);
    SNamePanel->setAlignment(Qt::AlignCenter);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    SNamePanel->setFont(bold);
    SNamePanel->setStyleSheet(QStringLiteral("color: red"));
    SCheckBox = new QCheckBox(QStringLiteral("{Размеры по стеклпакету}"), SPanel);
    SCheckBox->setObjectName(QStringLiteral("SCheckBox"));
    // Checked from the start, so SizesByGlassUnit answers true until the box is changed, even
    // while the panel is hidden.
    SCheckBox->setChecked(true);
    warning->addWidget(SNamePanel, 1);
    warning->addWidget(SCheckBox);
    SPanel->hide();
    layout->addWidget(SPanel);

    Image1 = new DesignerPicture(*FLogic, Panel8);
    layout->addWidget(Image1, 1);
}

void TForm1::BuildStrip()
{
    PanelNewCalc = NewPanel(this, "PanelNewCalc");
    PanelNewCalc->setFixedHeight(StripHeight);
    auto *strip = new QHBoxLayout(PanelNewCalc);
    strip->setContentsMargins(8, 4, 8, 4);
    Label6 = new QLabel(QStringLiteral("{Как строить модели в Новом Графическом Редакторе (НГР)}"), PanelNewCalc);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
    Label6->setCursor(Qt::PointingHandCursor);
    // The tool tip also stores the link: Label6Click opens whatever text stands here, so changing
    // the tip changes the page.
    Label6->setToolTip(MakerPage(QStringLiteral("manual/editor")).toString());
    Label6->installEventFilter(this);
    strip->addWidget(Label6);
    strip->addStretch(1);
    Panel17 = NewPanel(PanelNewCalc, "Panel17");
    Panel17->setFrameShape(QFrame::NoFrame);
    auto *buttons = new QHBoxLayout(Panel17);
    buttons->setContentsMargins(0, 0, 0, 0);
    BitBtnDrawing = NewButton(Panel17, "BitBtnDrawing", QStringLiteral("{Чертёж}"));
    BitBtnDrawing->setToolTip(QStringLiteral("{Печать чертежа конструкции}"));
    BitBtnPanes = NewButton(Panel17, "BitBtnPanes", QStringLiteral("{Стеклопакеты}"));
    BitBtnPanes->setToolTip(QStringLiteral("{Заявка на стеклопакеты рассчитанной конструкции}"));
    BitBtnCalc = NewButton(Panel17, "BitBtnCalc", QStringLiteral("{Расчет}"));
    BitBtn8 = NewButton(Panel17, "BitBtn8", QStringLiteral("{Выход}"));
    for (QPushButton *button : {BitBtnDrawing, BitBtnPanes, BitBtnCalc, BitBtn8})
        buttons->addWidget(button);
    // Pairs each report button with the DesignerLinks member that serves it. The member is looked
    // up at the click, so a link may be set after this window is built; while it is empty the
    // button does nothing.
    const std::pair<QPushButton *, std::function<void()> DesignerLinks::*> reports[] = {
        {BitBtnDrawing, &DesignerLinks::ShowDrawingReport}, {BitBtnPanes, &DesignerLinks::ShowPanesReport}};
    for (const auto &report : reports) {
        // Copied into a local, as the table is gone by the time the button is clicked.
        std::function<void()> DesignerLinks::*link = report.second;
        connect(report.first, &QPushButton::clicked, this, [this, link] {
            if (const auto &show = FLogic->Links.*link)
                Run(show);
        });
    }
    strip->addWidget(Panel17);
    // Hidden state of this strip is what GraphicFaceShown reads, so the window starts on the
    // classic face.
    PanelNewCalc->hide();
    connect(BitBtnCalc, &QPushButton::clicked, Action(QStringLiteral("CalcNewModelA")), &QAction::trigger);
    connect(BitBtn8, &QPushButton::clicked, this, [this] {
        bool close = false;
        Run([this, &close] { close = FLogic->BitBtn8Click(); });
        if (close)
            accept();
    });
}

void TForm1::RunTool(const QString &Name)
{
    // Without an installed ToolCommand the tools do nothing. Capturing by reference is sound
    // because Run calls the lambda before it returns.
    if (const auto &command = ClassicSeams().ToolCommand)
        Run([this, &command, &Name] { command(*FLogic, Name); });
}

void TForm1::Label6Click()
{
    OpenLink(QUrl(Label6->toolTip()));
}

bool TForm1::NoSizePrompt() const
{
    return CheckBoxNSH->isChecked();
}

bool TForm1::SizesByGlassUnit() const
{
    return SCheckBox->isChecked();
}

void TForm1::SetWindowCaption(const QString &Text)
{
    setWindowTitle(Text);
}

QString TForm1::EditorPageName() const
{
    const QWidget *page = FControl->PageControl1->currentWidget();
    return page ? page->objectName() : QString();
}

bool TForm1::EditorKeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    return FControl->FormKeyDown(Key, Modifiers);
}

// Runs a command and shows a platform Exception that escapes it; other exception types pass
// through. The command stops where it threw, so a caller that wants a result has to preset the
// value that stands for failure, as the exit buttons do with false.
void TForm1::Run(const std::function<void()> &Command)
{
    try {
        Command();
    } catch (const Exception &error) {
        ShowError(error);
    }
}

TZkImage &TForm1::EditorModel() const
{
    return *FControl->ZkImage;
}

void TForm1::SetVerticalImposts(bool On)
{
    // Sets both buttons explicitly, so the pair matches the flag without relying on their
    // grouping.
    FControl->RadioButtonI1->setChecked(On);
    FControl->RadioButtonI0->setChecked(!On);
}

// Swaps the classic body for the editor and the strip. It may be called repeatedly: FDocked keeps
// the editor from being inserted twice, while the data set and the calculation button are passed
// on at each call.
void TForm1::ShowGraphicFace()
{
    Panel1->hide();
    Panel3->hide();
    Panel8->hide();
    FClassicBody->hide();
    PanelNewCalc->show();
    if (!FDocked) {
        FControl->setParent(this);
        // The layout holds the classic body at 0 and the strip at 1, so inserting at 1 places the
        // editor between them.
        FLayout->insertWidget(1, FControl.get(), 1);
        FDocked = true;
    }
    // Needed after docking, since setParent leaves a widget hidden.
    FControl->show();
    // The Models hook is optional; without it the editor's data source stays as it was.
    if (const ZkImageControlSession &session = ZkImageControlSessionHooks(); session.Models)
        FControl->ds_models->SetDataSet(session.Models());
    FControl->BitBtnCalc = BitBtnCalc;
}

void TForm1::ShowClassicFace()
{
    FClassicBody->show();
    Panel1->show();
    Panel3->show();
    Panel8->show();
    PanelNewCalc->hide();
    if (FDocked) {
        // Taking the editor out of the layout does not change its parent, so both steps are needed
        // to undo the docking.
        FLayout->removeWidget(FControl.get());
        FControl->setParent(nullptr);
        FDocked = false;
    }
    FControl->hide();
}

bool TForm1::GraphicFaceShown() const
{
    // isHidden looks at the strip's own state and not at the window's, so the answer is right even
    // before the window is shown; isVisible would be false then.
    return !PanelNewCalc->isHidden();
}

void TForm1::ShowEditorTab(int Level)
{
    QTabWidget *pages = FControl->PageControl1;
    for (int i = 0; i < pages->count(); ++i) {
        // A page without a Tag property reads as 0 and so matches level 0. The first match wins;
        // with no match the current page stays.
        if (pages->widget(i)->property("Tag").toInt() == Level) {
            pages->setCurrentIndex(i);
            break;
        }
    }
    // Called whether or not the page changed, so the editor also refreshes when the wanted page
    // was already in front.
    FControl->PageControl1Change(nullptr);
}

bool TForm1::ModelTabActive() const
{
    return FControl->PageControl1->currentWidget() == FControl->TabSheetModel;
}

void TForm1::FocusNewModelButton()
{
    FControl->BitBtnRectModelA->setFocus();
}

void TForm1::SetCalcCaption(const QString &Caption)
{
    BitBtn1->setText(Caption);
}

void TForm1::HideGlazingBarWarning()
{
    SPanel->hide();
}

void TForm1::HideClassicTools()
{
    // SpeedButtonD is left as it is by this method and by ShowClassicTools; C_arc can also be
    // reached from PopupMenu1.
    for (QToolButton *button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton6})
        button->hide();
}

void TForm1::ShowClassicTools()
{
    for (QToolButton *button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton6})
        button->show();
}

void TForm1::ShowGlazingBarWarning()
{
    SPanel->show();
}

void TForm1::SetPictureMouse(bool Down, bool Up, bool Move)
{
    Image1->Down = Down;
    Image1->Up = Up;
    Image1->Move = Move;
}

QSize TForm1::PictureArea() const
{
    return Image1->size();
}

void TForm1::PictureChanged()
{
    // Only schedules a repaint, so several changes in a row may end in a single one.
    Image1->update();
}

void TForm1::SetSizeCaption(const QString &Text)
{
    Label1->setText(Text);
}

int TForm1::ShapeSpin(const QString &Name) const
{
    // The shape accessors work on the separate MainSizeFrm. While it does not exist the getters
    // answer 0 or false and the setters do nothing.
    return MainSizeFrm ? MainSizeFrm->SpinValue(Name) : 0;
}

void TForm1::SetShapeSpin(const QString &Name, int Value)
{
    if (MainSizeFrm)
        MainSizeFrm->SetSpinValue(Name, Value);
}

bool TForm1::ShapeChecked(const QString &Name) const
{
    return MainSizeFrm && MainSizeFrm->Checked(Name);
}

void TForm1::SetShapeChecked(const QString &Name, bool Value)
{
    if (MainSizeFrm)
        MainSizeFrm->SetChecked(Name, Value);
}

void TForm1::ShowModal()
{
    // Adds the maximized flag and keeps the other window states. The exec below returns only when
    // the dialog is closed.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TForm1::BringToFront()
{
    raise();
    activateWindow();
}

// The last gate before the window closes. FormCloseQuery refuses by throwing: the message is
// shown, the base method is not reached and the modal loop goes on.
void TForm1::done(int Result)
{
    try {
        FLogic->FormCloseQuery();
    } catch (const Exception &error) {
        ShowError(error);
        return;
    }
    QDialog::done(Result);
}

// Escape arrives here and acts as the classic close button. On the graphic face that button is not
// visible, so Escape leaves the window open.
void TForm1::reject()
{
    if (BitBtn2->isVisible())
        BitBtn2->click();
}

void TForm1::closeEvent(QCloseEvent *Event)
{
    // The title bar's close is the exit button of the face shown: it asks
    // what that button asks, and the window stays when the button keeps it.
    Event->ignore();
    (GraphicFaceShown() ? BitBtn8 : BitBtn2)->click();
}

void TForm1::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The filter sits on the application because keys go to the focused child and not to the
    // window. hideEvent takes it off again, so it sees events only while the window is shown.
    qApp->installEventFilter(this);
    // Activation runs once the window is up: it may open the panel over it.
    QMetaObject::invokeMethod(this, [this] { Run([this] { FLogic->FormActivate(); }); }, Qt::QueuedConnection);
}

void TForm1::hideEvent(QHideEvent *Event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(Event);
}

void TForm1::wheelEvent(QWheelEvent *Event)
{
    // Only the docked editor uses the wheel: upward movement calls IncMST. The event is accepted
    // so that it goes no further.
    if (!FDocked)
        return QDialog::wheelEvent(Event);
    if (Event->angleDelta().y() > 0)
        FControl->IncMST();
    else
        FControl->DecMST();
    Event->accept();
}

bool TForm1::eventFilter(QObject *Watched, QEvent *Event)
{
    // While the window is shown the application filter sees the label's event first, and returning
    // true ends its delivery; the filter installed on the label itself is then not called, so the
    // link opens once.
    if (Watched == Label6 && Event->type() == QEvent::MouseButtonRelease) {
        Label6Click();
        return true;
    }
    if (Watched == Label1 && Event->type() == QEvent::MouseButtonDblClick) {
        Run([this] { FLogic->Label1DblClick(true); });
        return true;
    }
    const bool key = Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease;
    // A key is previewed once, at its first receiver: the focus widget.
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    // Ignored keys travel up through the parents and pass this filter again at each, hence the
    // test for the first receiver. The window test leaves alone keys typed in another dialog
    // opened over this one. Presses and releases both go on from here.
    if (!key || Watched != first || first->window() != this || !ClassicSeams().FormKeyDown)
        return QDialog::eventFilter(Watched, Event);
    auto *keyEvent = static_cast<QKeyEvent *>(Event);
    // F1 shows its help once, as it goes down.
    if (Event->type() == QEvent::KeyRelease && keyEvent->key() == Qt::Key_F1)
        return true;
    // Stays false if the handler throws, and the key then goes on to the focused widget as usual.
    bool taken = false;
    Run([&] { taken = ClassicSeams().FormKeyDown(*FLogic, keyEvent->key(), keyEvent->modifiers()); });
    return taken || QDialog::eventFilter(Watched, Event);
}
