/*
 * Drives the drawing form with real key, mouse, tab and action events and reads the outcome back
 * from the model tree behind it. The fixture replaces the program's message, input and save
 * dialogs by handlers that record the call and answer from its own fields, so nothing waits for a
 * user. Open has to run before the other helpers, because they work on the form it creates. A test
 * then sets the selection or the prepared answer, sends an event and checks the tree, the messages
 * or the number of questions.
 */
#include "../model/model_test_support.h"
#include "common/widget_support.h"
#include "drawing_test_support.h"
#include "editor/core/bar_properties.h"
#include "editor/core/editor_prompts.h"
#include "editor/zk_image_control_f.h"
#include "editor/zk_image_widget.h"
#include "foundation/utils/open_link.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the first contour of the level. It is a pointer into the live tree, so what a test changes
// through it is what the form works on next.
TXMLItem *Vertices(TZkImage &Image, int Level = 0)
{
    return LevelList(Image, Level, QStringLiteral("Conturs"))->SubItems(0);
}

// The form docked in a shown host, as the designer window holds it, with the
// registry, the session and the questions of the program kept to the test.
class ZkImageControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both formats are redirected into the temporary folder before a form exists, because the
        // form reads its stored sizes on opening and would otherwise take and change the user's
        // own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.filePath(QStringLiteral("user")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.filePath(QStringLiteral("user")));
        ZkImageControlSessionHooks() = {};
        // The previous handlers are kept so that TearDown can put them back; these capture the
        // fixture and must not outlive it.
        FOldMessages = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Messages << Text;
            return int(mrOk);
        });
        FOldInput = SetInputQueryHandler([this](const QString &, const QString &, QString &Value) {
            ++Questions;
            // A null Answer plays the Cancel button. An empty string that is not null would still
            // count as an entered answer.
            if (Answer.isNull())
                return false;
            Value = Answer;
            return true;
        });
        // SaveAs is read when the dialog would open, so a test can change it between two exports;
        // left empty, it means that no file was chosen.
        FOldSave = SetSaveFileNameHandler([this](const QString &, const QString &, const QString &) { return SaveAs; });
    }

    void TearDown() override
    {
        // The form goes before its host. The layout made it a child of the host, so a host
        // destroyed first would delete it and the unique_ptr would then delete it again. The
        // handlers are restored last, when no form can call them.
        Form.reset();
        Host.reset();
        ZkImageControlSessionHooks() = {};
        SetMessageDialogHandler(FOldMessages);
        SetInputQueryHandler(FOldInput);
        SetSaveFileNameHandler(FOldSave);
        SetBarPropertiesPrompt(nullptr);
    }

    TZkImageControlF &Open()
    {
        // The old form is dropped first for the same reason as in TearDown: replacing Host
        // destroys the old host with its children. Calling Open again in a test thus stands for
        // closing the form and opening a new one.
        Form.reset();
        Host = std::make_unique<QWidget>();
        Form = std::make_unique<TZkImageControlF>();
        auto *layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Form.get());
        Host->resize(1003, 700);
        Host->show();
        // Lets the show and layout events run, so that tab positions and widget sizes are final
        // before a test clicks on them.
        QApplication::processEvents();
        return *Form;
    }

    TZkImage &Image() { return *Form->ZkImage; }

    void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form.get(), Qt::Key(Key), Modifiers);
    }

    void ClickTab(QWidget *Sheet)
    {
        // Clicks the tab itself instead of setting the current page, because the form treats a
        // user's click differently from a change made by code.
        QTabBar *bar = Form->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Form->PageControl1->indexOf(Sheet)).center());
    }

    void SelectEdge(int Index)
    {
        // Type 2 is an edge, and Index is the vertex where it starts: edge 0 of the start square
        // runs from (0, 0) to (0, 1000). Tests that need another type overwrite it after this
        // call.
        Image().SetSelectType(2);
        Image().SetSelectContur(0);
        Image().SetSelectIndex(Index);
    }

    QTemporaryDir FSettings;
    std::unique_ptr<QWidget> Host;
    std::unique_ptr<TZkImageControlF> Form;
    QStringList Messages;
    QString Answer;
    int Questions = 0;
    QString SaveAs;

private:
    MessageDialogHandler FOldMessages;
    InputQueryHandler FOldInput;
    SaveFileNameHandler FOldSave;
};

TEST_F(ZkImageControlTest, StartsOnTheFrameTabWithTheSquare)
{
    TZkImageControlF &form = Open();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetL0);
    EXPECT_EQ(Image().Level(), 0);
    const TXMLItem *square = Vertices(Image());
    ASSERT_EQ(square->Count(), 4);
    const double expected[4][2] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Field(square->SubItems(i), QStringLiteral("X")), expected[i][0]);
        EXPECT_EQ(Field(square->SubItems(i), QStringLiteral("Y")), expected[i][1]);
    }
    QStringList tags;
    for (int i = 0; i < form.PageControl1->count(); ++i)
        tags << form.PageControl1->widget(i)->property("Tag").toString();
    // Joining the tags into one string checks the number of pages, their order and their tags at
    // once.
    EXPECT_EQ(tags.join(QLatin1Char(' ')), QStringLiteral("-1 0 1 2 3 4 5 6 9"));
    EXPECT_EQ(form.findChild<QWidget *>(QStringLiteral("PanelTabSheetL0"))->width(), 250);
    EXPECT_EQ(form.Action(QStringLiteral("T13"))->property("Tag").toInt(), 13);
    EXPECT_EQ(form.Action(QStringLiteral("T13"))->toolTip(), QStringLiteral("Сдвижная в лево + откидная"));
    EXPECT_TRUE(form.Action(QStringLiteral("NewModelA"))->isEnabled());
}

TEST_F(ZkImageControlTest, ZoomStepsStopAtTheirLimits)
{
    Open();
    // The zoom starts at 1, which is also its lower limit, so minus changes nothing.
    Key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(Image().UMst(), 1);
    // A step is 0.25, so 36 of them lead exactly from 1 to 10; the extra press after the loop
    // shows that the zoom stops there.
    for (int i = 0; i < 36; ++i)
        Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Image().UMst(), 10);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Image().UMst(), 10);
    // The main keyboard's minus is no zoom key.
    Key(Qt::Key_Minus);
    EXPECT_EQ(Image().UMst(), 10);

    // Back to the lower limit, so that one wheel notch, an angle of 120, shows as a single step to
    // 1.25. The event is sent straight to the picture widget and handled before sendEvent returns.
    Image().SetUMst(1);
    QWheelEvent up(QPointF(10, 10), Form->Img->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form->Img, &up);
    EXPECT_EQ(Image().UMst(), 1.25);
}

TEST_F(ZkImageControlTest, DeleteTakesAVertexButNoEdge)
{
    Open();
    SelectEdge(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Vertices(Image())->Count(), 4);
    // Contour and index stay as they were; the type alone decides whether Delete removes
    // something.
    Image().SetSelectType(1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Vertices(Image())->Count(), 3);
}

TEST_F(ZkImageControlTest, OnlyCtrlZUndoes)
{
    Open();
    // The state is saved before the edit, so undo has the square with X = 1000 to return to.
    Image().SaveToHistory();
    Vertices(Image())->SubItems(2)->NamedItem(QStringLiteral("X"))->SetAsInteger(1200);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Field(Vertices(Image())->SubItems(2), QStringLiteral("X")), 1200);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Field(Vertices(Image())->SubItems(2), QStringLiteral("X")), 1000);
}

TEST_F(ZkImageControlTest, ArrowsMoveASelectedLineByAMillimetre)
{
    struct Case {
        int Key;
        QPointF Start; // the line runs across the square from here
        QPointF Expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, {500, 0}, {501, 0}}, {Qt::Key_Left, {500, 0}, {499, 0}},
        {Qt::Key_Up, {0, 500}, {0, 501}},    {Qt::Key_Down, {0, 500}, {0, 499}},
    };
    Open();
    TXMLItem *lines = LevelList(Image(), 0, QStringLiteral("Lines"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Key);
        // Each round starts with an empty list, so index 0 is the line just added and earlier
        // moves do not add up.
        lines->Clear();
        // A start at y = 0 gives a line from bottom to top, which left and right move along X. The
        // other rows give a line from left to right, which up and down move along Y.
        const bool vertical = c.Start.y() == 0;
        AddModelLine(lines, c.Start.x(), c.Start.y(), vertical ? c.Start.x() : 1000, vertical ? 1000 : c.Start.y());
        Image().SetSelectType(5);
        Image().SetSelectIndex(0);
        Key(c.Key);
        const TXMLItem *line = lines->SubItems(0);
        const double moved = vertical ? c.Expected.x() : c.Expected.y();
        EXPECT_EQ(Field(line, QString::fromLatin1(vertical ? "X1" : "Y1")), moved);
        // Both ends must move by the same millimetre, or the line would tilt.
        EXPECT_EQ(Field(line, QString::fromLatin1(vertical ? "X2" : "Y2")), moved);
    }

    // With a vertex selected, the same arrows must leave the model as it is.
    Image().SetSelectType(1);
    Image().SetSelectIndex(2);
    for (int key : {Qt::Key_Left, Qt::Key_Down})
        Key(key);
    EXPECT_EQ(Field(Vertices(Image())->SubItems(2), QStringLiteral("X")), 1000);
    EXPECT_EQ(Field(Vertices(Image())->SubItems(2), QStringLiteral("Y")), 1000);
}

TEST_F(ZkImageControlTest, KeysWalkTheEdgesOfTheSelectedContour)
{
    struct Case {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Steps; // the contour with two edges running right
        int Expected;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, false, 0},  {Qt::Key_Up, Qt::NoModifier, false, 1},
        {Qt::Key_Right, Qt::NoModifier, false, 2}, {Qt::Key_Down, Qt::NoModifier, false, 3},
        {Qt::Key_Up, Qt::NoModifier, true, 3},     {Qt::Key_3, Qt::NoModifier, false, 3},
        // No fifth edge; a numpad digit is no edge number.
        {Qt::Key_4, Qt::NoModifier, false, 1},     {Qt::Key_3, Qt::KeypadModifier, false, 1},
    };
    Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Key);
        TXMLItem *contur = Vertices(Image());
        contur->Clear();
        // In this contour the edges 1 and 3 both run to the right, at heights 500 and 1000. Up
        // from edge 1 therefore has a further edge to go to, 3, while in the square edge 1 is
        // already the top one and stays selected.
        const QList<QPointF> steps = {{0, 0}, {0, 500}, {500, 500}, {500, 1000}, {1000, 1000}, {1000, 0}};
        const QList<QPointF> square = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
        for (const QPointF &p : c.Steps ? steps : square) {
            TXMLItem *vertex = contur->New(QString());
            vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(p.x());
            vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(p.y());
        }
        // All rows start from edge 1, so an expected 1 means that the key changed nothing. A digit
        // from the main keyboard is used directly as the edge's index, counted from 0.
        SelectEdge(1);
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Image().SelectIndex(), c.Expected);
        EXPECT_EQ(Image().SelectType(), 2);
    }
}

// Answers the profile dialog with Cancel, noting what it was asked for.
class NotingBarPrompt : public BarPropertiesPrompt {
public:
    bool Ask(BarProperties &Properties) override
    {
        // The same prompt serves both dialogs; the offer to apply the profile to the whole contour
        // is what tells a bar from a line.
        Asked << (Properties.ShowApplyToContour ? QStringLiteral("bar") : QStringLiteral("line"));
        return false;
    }
    QStringList Asked;
};

TEST_F(ZkImageControlTest, SpaceOpensTheBarThenTheLineDialog)
{
    struct Case {
        int SelectType;
        const char *Expected;
    };
    const Case cases[] = {{2, "bar"}, {0, "line"}};
    Open();
    LoadTestConfig(Image());
    ClickTab(Form->TabSheetL1);
    ASSERT_EQ(Image().Level(), 1);
    for (const Case &c : cases) {
        NotingBarPrompt prompt;
        SetBarPropertiesPrompt(&prompt);
        SelectEdge(0);
        // SelectEdge has just set type 2, so the case's own type goes in afterwards. With type 0
        // no bar is selected and Space falls through to the line dialog.
        Image().SetSelectType(c.SelectType);
        Key(Qt::Key_Space);
        EXPECT_EQ(prompt.Asked, QStringList{QString::fromLatin1(c.Expected)});
        // The prompt is registered by pointer and dies at the end of this round, so it is taken
        // out first.
        SetBarPropertiesPrompt(nullptr);
    }
}

TEST_F(ZkImageControlTest, TabClicksBuildTheLevelForTheUser)
{
    TZkImageControlF &form = Open();
    LoadTestConfig(Image());
    ClickTab(form.TabSheetModel);
    EXPECT_EQ(Image().Level(), 0);

    // This line is a marker: it lies at x = 1500, outside the square, and vanishes when the level
    // is built anew. Its count below tells whether that happened.
    AddModelLine(LevelList(Image(), 1, QStringLiteral("Lines")), 1500, 100, 1500, 900);
    form.PageControl1->setCurrentWidget(form.TabSheetL9);
    EXPECT_EQ(Image().Level(), 0);
    // Neither switching the page by code nor calling the handler directly rebuilds the model: the
    // first leaves the level at 0, the second shows level 9 with the marker still there.
    form.PageControl1Change(nullptr);
    EXPECT_EQ(Image().Level(), 9);
    EXPECT_EQ(LevelList(Image(), 1, QStringLiteral("Lines"))->Count(), 1);
    // There is one picture widget for all levels, and it is moved to the page being shown.
    EXPECT_EQ(form.Img->parentWidget(), form.TabSheetL9);

    // The result page is already current, so another page has to come first to make the next click
    // a change of page.
    ClickTab(form.TabSheetL0);
    ClickTab(form.TabSheetL9);
    EXPECT_EQ(Image().Level(), 9);
    // A real click builds the levels again, and the marker line is gone.
    EXPECT_EQ(LevelList(Image(), 1, QStringLiteral("Lines"))->Count(), 0);
    EXPECT_FALSE(Image().Interactive());
}

TEST_F(ZkImageControlTest, SashCodesApplyAtOnceAfterARightClick)
{
    TZkImageControlF &form = Open();
    LoadTestConfig(Image());
    ClickTab(form.TabSheetL2);
    ASSERT_EQ(Image().Level(), 2);
    const TXMLItem *codes = LevelList(Image(), 2, QStringLiteral("SashCodes"));

    // Without a cell chosen by right click the action merely arms the code: SashCode holds 9 and
    // the model gets nothing.
    form.Action(QStringLiteral("T9"))->trigger();
    EXPECT_EQ(Image().SashCode(), 9);
    EXPECT_EQ(codes->Count(), 0);

    // Turns the model point (500, 500), the middle of the square, into widget pixels. Y is
    // subtracted because it grows upwards in the model and downwards on the screen.
    const QPoint middle(int(Image().DeltaX + 500 * Image().CurrMST), int(Image().DeltaY - 500 * Image().CurrMST));
    QTest::mouseClick(form.Img, Qt::RightButton, {}, middle);
    form.Action(QStringLiteral("T9"))->trigger();
    // The code went straight to the clicked cell, so the armed code is cleared and the next click
    // does not place it again.
    EXPECT_EQ(Image().SashCode(), 0);
    ASSERT_EQ(codes->Count(), 1);
    EXPECT_EQ(codes->SubItems(0)->AsInteger(), 9);
}

TEST_F(ZkImageControlTest, DisplaySwitchesWriteTheirDrawingKeys)
{
    TZkImageControlF &form = Open();
    // The digit in a box's name is not the digit of its key: CheckBox4SSizes writes
    // ShowSashSizes3. That is why the pairs are spelled out here.
    const std::pair<QCheckBox *, const char *> switches[] = {{form.Check5BoxGSizes, "ShowGlobalSizes6"},
                                                              {form.CheckBox4SSizes, "ShowSashSizes3"},
                                                              {form.CheckBox5LineNames, "HideLineNames6"}};
    for (const auto &[box, key] : switches) {
        SCOPED_TRACE(key);
        // The first click has to give true, so this also checks that the boxes start unchecked;
        // the second click checks the way back.
        box->click();
        EXPECT_TRUE(Image().DConfig()->NamedItem(QString::fromLatin1(key))->AsBoolean());
        box->click();
        EXPECT_FALSE(Image().DConfig()->NamedItem(QString::fromLatin1(key))->AsBoolean());
    }
}

TEST_F(ZkImageControlTest, TheDivisionCountIsAskedAndChecked)
{
    struct Case {
        const char *Action;
        QString Answer; // null: Cancel
        double H;
        double V;
        bool Refused;
    };
    // The answer is the number of parts, and n parts need n - 1 dividing lines: 5 gives 4 vertical
    // lines and 3 gives 2 horizontal ones. One part needs no line and is refused like text that is
    // no number. VertDev1 asks nothing and places a single line even though the answer is Cancel.
    const Case cases[] = {
        {"VertDev3", QStringLiteral("5"), 0, 4, false}, {"HorDev3", QStringLiteral("3"), 2, 0, false},
        {"VertDev3", QString(), 0, 0, false},           {"VertDev3", QStringLiteral("1"), 0, 0, true},
        {"HorDev3", QStringLiteral("abc"), 0, 0, true}, {"VertDev1", QString(), 0, 1, false},
    };
    TZkImageControlF &form = Open();
    // The frame's own line list spares the profile question.
    Image().Root()->NamedItem(QStringLiteral("Config"))->NamedItem(QStringLiteral("L0"))->SetText(QStringLiteral("F"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Action);
        // Set-up mode is switched off before each action, so that after a cancelled or refused
        // answer it cannot be left over from the row before.
        Image().SetSetupLines(false);
        Messages.clear();
        Answer = c.Answer;
        form.Action(QString::fromLatin1(c.Action))->trigger();
        EXPECT_EQ(Image().SetupLines(), c.H + c.V > 0);
        // The counts mean something just while lines are being set up, so they are not compared
        // after a refusal.
        if (Image().SetupLines()) {
            EXPECT_EQ(Image().AddXLine(), c.H);
            EXPECT_EQ(Image().AddYLine(), c.V);
        }
        EXPECT_EQ(Messages.size(), c.Refused ? 1 : 0);
    }
}

TEST_F(ZkImageControlTest, PicturesAreExportedAtTheChosenSize)
{
    struct Case {
        int W;
        int H;
        QSize Expected;
    };
    // The second row lies outside the limits on both sides: a width of 20 is raised to 100 and a
    // height of 20000 is cut to 10000.
    const Case cases[] = {{100, 10000, QSize(100, 10000)}, {20, 20000, QSize(100, 10000)}};
    TZkImageControlF &form = Open();
    QTemporaryDir folder;
    for (const Case &c : cases) {
        form.SpinEditW->setValue(c.W);
        form.SpinEditH->setValue(c.H);
        SaveAs = folder.filePath(QStringLiteral("picture.png"));
        form.Action(QStringLiteral("SaveImageA"))->trigger();
        QImage saved;
        ASSERT_TRUE(saved.load(SaveAs, "PNG"));
        EXPECT_EQ(saved.size(), c.Expected);
        form.Action(QStringLiteral("CopyToBufferA"))->trigger();
        // Images of different pixel formats do not compare equal, so the clipboard's copy is first
        // converted to the format in which the PNG was loaded.
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(saved.format()), saved);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ZkImageControlTest, AnExportThatCannotWriteLeavesNothingAndFreesTheForm)
{
    TZkImageControlF &form = Open();
    QTemporaryDir folder;
    // No chosen file means that the user cancelled, and the export must end without writing.
    SaveAs.clear();
    form.Action(QStringLiteral("SaveImageA"))->trigger();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The folder in this path does not exist, so the file cannot be created; the export must
    // report that and must not create the folder either.
    SaveAs = folder.filePath(QStringLiteral("missing/picture.png"));
    form.Action(QStringLiteral("SaveImageA"))->trigger();
    // The count covers both attempts, so cancelling the dialog and failing to write give one
    // message together.
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    // A failed export must hand the controls back, or the form could not be used afterwards.
    EXPECT_TRUE(form.SpinEditW->isEnabled());
    EXPECT_TRUE(form.PageControl1->isEnabled());
}

TEST_F(ZkImageControlTest, ThePictureSizeIsKeptInTheRegistry)
{
    const QString key = QStringLiteral("\\Software\\Qel\\Brelmox");
    Open();
    Form->SpinEditW->setValue(321);
    Form->SpinEditH->setValue(654);
    // The sizes are written when the form is destroyed, so it has to go before the registry is
    // read.
    Form.reset();
    EXPECT_EQ(LoadStringFromRegistry(RegistryCurrentUser, key, QStringLiteral("SpinEditW")), QStringLiteral("321"));
    Open();
    EXPECT_EQ(Form->SpinEditW->value(), 321);
    EXPECT_EQ(Form->SpinEditH->value(), 654);
    // The form is closed before the bad value is stored; closing it later would overwrite that
    // value with the form's own width.
    Form.reset();

    // A malformed width keeps both sizes at their defaults.
    SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("SpinEditW"), QStringLiteral("wide"));
    Open();
    EXPECT_EQ(Form->SpinEditW->value(), 500);
    // The stored height is still a valid 654, yet it is ignored along with the width.
    EXPECT_EQ(Form->SpinEditH->value(), 500);
}

TEST_F(ZkImageControlTest, LinkLabelsShowOncePerSession)
{
    struct Case {
        bool HideEvents;
        QString Server;
        bool Local;
        bool About;
    };
    const Case cases[] = {
        {false, QString(), true, true},
        {false, QStringLiteral("db:"), false, true},
        {true, QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Server.toStdString());
        QStringList markers;
        // Plays the session's markers: creating a name succeeds the first time and fails once it
        // exists. The list lives for one case, so each case is a new session, and the two openings
        // inside it share that session.
        ZkImageControlSessionHooks().CreateSessionMarker = [&markers](const QString &Name) {
            if (markers.contains(Name))
                return false;
            markers << Name;
            return true;
        };
        ZkImageControlSessionHooks().ServerName = [&c] { return c.Server; };
        ZkImageControlSessionHooks().HideEvents = [&c] { return c.HideEvents; };
        for (bool first : {true, false}) {
            Open();
            // isHidden reports the label's own state. isVisible would also be false when the label
            // merely sits on a page that is not shown.
            EXPECT_EQ(!Form->LabelFB1->isHidden(), first && c.Local);
            EXPECT_EQ(!Form->LabelFB2->isHidden(), first && c.Local);
            EXPECT_EQ(!Form->LabelA1->isHidden(), first && c.About);
            EXPECT_EQ(!Form->LabelA2->isHidden(), first && c.About);
            EXPECT_TRUE(Form->TimerHideW->isActive());
            // The timer's handler is called directly, which spares the test the waiting time; it
            // must also stop the timer.
            Form->TimerHideWTimer();
            EXPECT_TRUE(Form->LabelA1->isHidden());
            EXPECT_FALSE(Form->TimerHideW->isActive());
        }
        // These hooks refer to locals of this round and must be gone before the next one.
        ZkImageControlSessionHooks() = {};
    }
}

TEST_F(ZkImageControlTest, ArcCommandsAskTheirCountsAndKeepTheModelOnBadAnswers)
{
    struct Step {
        const char *Action;
        int SelectType; // of contour 0 at index 0
        QString Answer; // null: Cancel
        int Vertices;   // of the frame afterwards
        int Messages;
        int Questions;
    };
    // The steps run on one model, so each row starts with the vertices the row before left. A
    // cancelled question is silent and a bad number gives one message, both without a change. The
    // arc leaves 2 vertices; splitting its edge into 4 lines adds 3 inner ones, which makes 5.
    const Step steps[] = {
        {"ConvertPointsToArcA", 0, QStringLiteral("1"), 4, 0, 0},
        {"ConvertPointsToArcA", 1, QString(), 4, 0, 1},
        {"ConvertPointsToArcA", 1, QStringLiteral("x"), 4, 1, 1},
        {"ConvertPointsToArcA", 1, QStringLiteral("0"), 4, 1, 1},
        {"ConvertToArcA", 0, QString(), 2, 0, 0},
        {"ConvertArcToLinesA", 2, QStringLiteral("many"), 2, 1, 1},
        {"ConvertArcToLinesA", 2, QStringLiteral("4"), 5, 0, 1},
    };
    TZkImageControlF &form = Open();
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Action);
        Messages.clear();
        Questions = 0;
        Answer = s.Answer;
        Image().SetSelectContur(0);
        Image().SetSelectIndex(0);
        // The first row has type 0, where nothing is selected, so the command must end before it
        // asks for a count.
        Image().SetSelectType(s.SelectType);
        form.Action(QString::fromLatin1(s.Action))->trigger();
        EXPECT_EQ(Vertices(Image())->Count(), s.Vertices);
        EXPECT_EQ(Messages.size(), s.Messages);
        EXPECT_EQ(Questions, s.Questions);
    }
}

// The form as the user finds it, rendered for a look by eye
// (scripts/screenshots.sh): the frame and impost tabs with the start square,
// and the result tab with the fixture's window and its size chains.
class ZkImageControlScreenshots : public ZkImageControlTest {};

TEST_F(ZkImageControlScreenshots, FrameTabWithTheStartSquare)
{
    TZkImageControlF &form = Open();
    ASSERT_EQ(form.size(), QSize(1003, 700));
    const QImage shot = SaveScreenshot(form, QStringLiteral("zk_image_control.png"));
    // The image is measured in device pixels, so the form's size is scaled by the ratio of the
    // screen in use.
    EXPECT_EQ(shot.size(), QSize(1003, 700) * shot.devicePixelRatio());
}

TEST_F(ZkImageControlScreenshots, ResultTabWithTheBaseWindow)
{
    TZkImageControlF &form = Open();
    // The fixture's parts replace those of the same name in the form's own tree, so the form keeps
    // its image object and its connections.
    const std::unique_ptr<TZkImage> window = RaiseFixtureModel(QStringLiteral("base_window"));
    // The window's model under the form's own drawing defaults.
    for (int i = 0; i < window->Root()->Count(); ++i) {
        const TXMLItem *part = window->Root()->SubItems(i);
        if (part->Name() != QLatin1String("DConfig"))
            Image().Root()->NamedItem(part->Name())->CopyFrom(part);
    }
    form.PageControl1->setCurrentWidget(form.TabSheetL9);
    // Calling the handler directly shows the result level without the rebuild that a click on the
    // tab would cause, so the picture shows the copied model as it came.
    form.PageControl1Change(nullptr);
    ASSERT_EQ(Image().Level(), 9);
    SaveScreenshot(form, QStringLiteral("zk_image_control_result.png"));
    EXPECT_EQ(form.Img->parentWidget(), form.TabSheetL9);
}

// The impost tab over the start square, where the impost's profile is chosen.
TEST_F(ZkImageControlScreenshots, ImpostTabWithTheStartSquare)
{
    TZkImageControlF &form = Open();
    // The page is switched by code and the handler called by hand, as for the result page, so no
    // click on the tab takes part in the picture.
    form.PageControl1->setCurrentWidget(form.TabSheetL1);
    form.PageControl1Change(nullptr);
    SaveScreenshot(form, QStringLiteral("zk_image_control_impost.png"));
}

TEST_F(ZkImageControlTest, ALinkClickOpensItsAddress)
{
    // Each marker counts as new, so the labels appear as at the first opening of a session.
    ZkImageControlSessionHooks().CreateSessionMarker = [](const QString &) { return true; };
    TZkImageControlF &form = Open();
    // The label sits on this page, which must be in front for the mouse click to reach it.
    form.PageControl1->setCurrentWidget(form.TabSheetModel);
    QList<QUrl> opened;
    SetLinkOpenerForTests([&opened](const QUrl &Url) {
        opened << Url;
        return true;
    });
    QTest::mouseClick(form.LabelA2, Qt::LeftButton);
    // The opener writes into a local list, so it is removed before the first ASSERT could leave
    // the test early.
    SetLinkOpenerForTests({});
    ASSERT_EQ(opened.size(), 1);
    // The tooltip is the address the user sees, and the click must open that same one.
    EXPECT_EQ(opened.first().toString(), form.LabelA2->toolTip());
    EXPECT_TRUE(opened.first().toString().startsWith(QStringLiteral("https://")));
}

} // namespace

