// The classic builder behind the designer window's form, offscreen: the tool
// buttons and actions, the candidate line following the mouse over the
// picture in the manual glazing-bar mode, and a picture of it.

#include "classic_window_fixture.h"

#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "designer/classic/classic_builder.h"
#include "designer/classic/classic_seams.h"
#include "designer/designer_seams.h"
#include "designer/ui/vbm1.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture's classic window in the form's classic face, the seams filled
// by the classic units as the session fills them.
class ClassicBuilderFormTest : public ClassicWindowTest {
protected:
    // The model is loaded and the seams are filled before the form is built on the calculation
    // state. Binding comes last, since it hands the state the logic of the finished form;
    // Calc().Designer() then leads to this form.
    ClassicBuilderFormTest()
    {
        LoadClassicWindow();
        InstallClassicSeams(ClassicSeams());
        Form = std::make_unique<TForm1>(Calc(), false);
        Form->Logic().SetModelTip(Designer.Tip);
        Calc().BindDesigner(&Form->Logic());
    }
    ~ClassicBuilderFormTest() override
    {
        // The form is destroyed while the seams it was built with are still filled. The builder is
        // program-wide and outlives the fixture, so its tool and angle are put back by hand, or
        // the next test would start with them.
        Form.reset();
        ClassicSeams() = {};
        ProgramClassicBuilder().ToolMode = NoTool;
        ProgramClassicBuilder().ToolAngle = 0;
    }

    void StartGlazingBars()
    {
        // The construction is the fixture's: the activation has nothing to choose.
        Form->Logic().FrmActivated = true;
        Form->resize(1000, 640);
        Form->ShowClassicFace();
        Form->show();
        // Events are served once for the show and again after the mode starts, so the picture has
        // its laid-out size before a test measures it or sends it a mouse move.
        QApplication::processEvents();
        Form->Logic().StartManualGlazingBars(QStringLiteral("Ш18"), 18, 2);
        QApplication::processEvents();
    }
    // A mouse move over the picture at that point of its bitmap.
    void MoveOverPicture(QPoint Bitmap)
    {
        QWidget *picture = Form->findChild<QWidget *>(QStringLiteral("Image1"));
        ASSERT_TRUE(picture);
        const QSize area = picture->size();
        const QSize bitmap = Form->Logic().Picture().size();
        // The bitmap stands centred in the widget, so half the spare room is added: with a widget
        // 20 wider than the bitmap, bitmap x 240 is widget x 250.
        const QPointF at(Bitmap + QPoint((area.width() - bitmap.width()) / 2, (area.height() - bitmap.height()) / 2));
        QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
        QApplication::processEvents();
    }

    std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(ClassicBuilderFormTest, ToolButtonsAndActionsChooseTheBuildersTool)
{
    StartGlazingBars();
    ClassicBuilder &builder = ProgramClassicBuilder();
    const std::pair<const char *, int> actions[] = {{"X_line", HorizontalTool}, {"y_line", VerticalTool},
                                                    {"C_arc", ArcTool}};
    for (const auto &[name, tool] : actions) {
        Form->Action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(builder.ToolMode, tool) << name;
    }
    // A line number left from an earlier placement; choosing the segment tool has to drop it to
    // -1, which means no line.
    builder.StartLine = 3;
    ASSERT_TRUE(Form->SpeedButton4->isVisible());
    Form->SpeedButton4->click();
    EXPECT_EQ(builder.ToolMode, SegmentTool);
    EXPECT_EQ(builder.StartLine, -1);
}

TEST_F(ClassicBuilderFormTest, ProgramCodePlacesTheCandidateThroughTheDesigner)
{
    StartGlazingBars();
    // Movef takes coordinates at three times the model's units, so this is the model point (300,
    // 700).
    Calc().Designer().Movef(VerticalTool, 3 * 300, 3 * 700);
    const DesignerWindow &window = Form->Logic();
    EXPECT_EQ(ProgramClassicBuilder().ToolMode, VerticalTool);
    EXPECT_DOUBLE_EQ(window.CandidateStart.X, 300);
    EXPECT_DOUBLE_EQ(window.CandidateEnd.X, 300);
    // Y grows downwards: a vertical candidate starts at its lower end.
    EXPECT_GT(window.CandidateStart.Y, window.CandidateEnd.Y);
    EXPECT_GE(ProgramClassicBuilder().StartLine, 0);
    EXPECT_GE(ProgramClassicBuilder().EndLine, 0);
}

TEST_F(ClassicBuilderFormTest, F1ShowsItsHelpOnceAPress)
{
    StartGlazingBars();
    QList<int> topics;
    Form->Logic().Links.ShowHelp = [&topics](int Topic) { topics << Topic; };
    Form->ShowGraphicFace();
    QApplication::processEvents();
    // Offscreen there may be no focused widget, and then the form itself gets the key. From a
    // child an unaccepted key goes on to its parents, so one press could be served twice; the
    // count of one rules that out, for the release as well.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : Form.get();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
    EXPECT_EQ(topics.size(), 1);
}

using ClassicBuilderScreenshots = ClassicBuilderFormTest;

TEST_F(ClassicBuilderScreenshots, CandidateLineFollowsTheMouseOverTheGlazingBarPicture)
{
    StartGlazingBars();
    Form->Action(QStringLiteral("X_line"))->trigger();
    MoveOverPicture({240, 200});
    ClassicBuilder &builder = ProgramClassicBuilder();
    // A crossed line shows that the move reached the builder at the right place, before the
    // picture is taken.
    ASSERT_GE(builder.StartLine, 0);
    ASSERT_TRUE(builder.CandidateOverlay());
    const QImage shot = SaveScreenshot(*Form, QStringLiteral("classic_builder.png"));
    EXPECT_FALSE(shot.isNull());
}
