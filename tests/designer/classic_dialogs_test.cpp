// The opening-type editor and the two small dialogs of the designer,
// offscreen, over the classic window's calculation state.

#include "classic_window_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_designer.h"
#include "calc/state/calc_engine_switch.h"
#include "calc/state/calc_state.h"
#include "common/widget_support.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/opening_types.h"
#include "designer/designer_seams.h"
#include "designer/designer_window.h"
#include "designer/ui/enter_sz_f.h"
#include "designer/ui/rasb_in_f.h"
#include "designer/ui/vbm1.h"
#include "designer/ui/vbm2.h"
#include "foundation/lang/translation.h"
#include "platform/message_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Each test starts with its own Form1Window over Calc(), cleared opening-type state, settings kept
// in a temporary folder, and a message handler that answers OK and collects the texts in Asked.
// The tests open the editor through OpenEditor, pick openings with ShowOpening and then check the
// model, the designer stage or the painted picture.
class ClassicDialogsTest : public ClassicWindowTest {
protected:
    ClassicDialogsTest()
    {
        // Redirected before the window is built, so user settings opened later in the test land in
        // FSettings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
        // Answering without a window keeps an offscreen run from waiting for a click. The previous
        // handler is kept for the destructor to put back.
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Asked << Text;
            return mrOk;
        });
        // Both states are reached through free functions and outlive the fixture, so they are
        // cleared before the window is built and once more after it is gone.
        ClassicSeams() = {};
        OpeningTypes() = {};
        Form1Window = std::make_unique<TForm1>(Calc(), true);
        // The first link is made to do nothing and the second only counts, so PanelShown tells
        // whether a command got as far as showing the panel.
        Form1Window->Logic().Links.BuildSystemConfig = [](TXMLItem *, bool) {};
        Form1Window->Logic().Links.ShowPanel = [this] { ++PanelShown; };
    }
    ~ClassicDialogsTest() override
    {
        // The editor was built on *Form1Window, so it has to go before the window does.
        Editor.reset();
        Form1Window.reset();
        ClassicSeams() = {};
        OpeningTypes() = {};
        SetMessageDialogHandler(FPreviousDialog);
    }

    // A rectangle 300 x 100 of three glazed openings side by side.
    void SetThreeOpenings()
    {
        SetRectangle(300, 100);
        TLineModel &model = Calc().LineModel;
        // Region 0 stays the outer outline from SetRectangle; the openings are regions 1 to 3.
        model.SetCContur(3);
        model.SetCConturS(3);
        for (int n = 1; n <= 3; ++n) {
            // Opening n covers x from (n - 1) * 100 to n * 100, so opening 2 runs from 100 to 200
            // and shares a side with each neighbour. The first vertex is repeated at the end to
            // close the outline.
            const double x = (n - 1) * 100.0;
            model.Regions(n) = {{x, 0, 0, 0}, {x + 100, 0, 90, 0}, {x + 100, 100, 90, 0}, {x, 100, 90, 0}, {x, 0, 0, 0}};
            // Code 16 is the one behind the Sb16 button, so each opening starts as fixed glazing.
            // The tests rely on this when they expect Sb16 to be down.
            model.SetSashCodeByNOS(n, 16);
            model.SetPaneActive(n, true);
            ModelFile().Regions[n].U90 = true;
        }
    }

    TForm2 &OpenEditor()
    {
        // When a test opens the editor twice, the assignment destroys the first dialog, and a
        // reference returned by the earlier call is no longer valid.
        Editor = std::make_unique<TForm2>(*Form1Window, Calc().LineModel, OpeningTypes());
        Editor->show();
        QApplication::processEvents();
        return *Editor;
    }

    void ShowOpening(int Opening)
    {
        // Openings count from 1 and list rows from 0. Selecting a row from code is not a click, so
        // the click handler is called by hand.
        Editor->Clb->setCurrentRow(Opening - 1);
        Editor->clbClick();
    }

    QImage EditorPicture() const { return Editor->Image1->pixmap().toImage(); }
    // The colour of a 2-pixel outline at column X, row Y.
    static QColor OutlineAt(const QImage &Picture, int X, int Y)
    {
        // A 2-pixel line centred on X covers columns X - 1 and X. The left one wins unless it is
        // white, so white comes back only when column X is white as well.
        const QColor left = Picture.pixelColor(X - 1, Y);
        return left == QColor(Qt::white) ? Picture.pixelColor(X, Y) : left;
    }

    QTemporaryDir FSettings;
    std::unique_ptr<TForm1> Form1Window;
    std::unique_ptr<TForm2> Editor;
    QStringList Asked;
    int PanelShown = 0;

private:
    MessageDialogHandler FPreviousDialog;
};

TEST_F(ClassicDialogsTest, ATypeButtonStoresItsTypeInTheShownOpeningAtOnce)
{
    SetThreeOpenings();
    TForm2 &editor = OpenEditor();
    EXPECT_EQ(editor.size(), QSize(740, 520));
    EXPECT_EQ(editor.Clb->count(), 3);
    // Row 2 carries number 3, as the list counts from 0 and the openings from 1.
    EXPECT_EQ(editor.Clb->item(2)->text(), TranslateText(QStringLiteral("{Стеклопакет} №")) + QStringLiteral("3"));
    EXPECT_EQ(OpeningTypes().EditedOpening, 1);
    EXPECT_TRUE(editor.Sb16->isChecked());

    ShowOpening(3);
    // No Done is pressed in this test: the code must reach the model on the click itself, and only
    // for the shown opening.
    editor.SB8->click();
    EXPECT_EQ(Calc().LineModel.SashCodeByNOS(3), 8);
    EXPECT_EQ(Calc().LineModel.SashCodeByNOS(1), 16);
    // Counting over all the tool buttons shows that pressing SB8 also released Sb16.
    int down = 0;
    for (QToolButton *button : editor.findChildren<QToolButton *>())
        down += button->isChecked();
    EXPECT_EQ(down, 1);
    EXPECT_TRUE(editor.SB8->isChecked());
    // Pressed again it stays down.
    editor.SB8->click();
    EXPECT_TRUE(editor.SB8->isChecked());

    // A code without a button shows no button down and is kept until one is pressed.
    Calc().LineModel.SetSashCodeByNOS(2, 7);
    ShowOpening(2);
    for (QToolButton *button : editor.findChildren<QToolButton *>())
        EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
}

TEST_F(ClassicDialogsTest, TheArrowsStopAtTheEndsAndOnlyADoubleClickPicksAnOpening)
{
    SetThreeOpenings();
    TForm2 &editor = OpenEditor();
    editor.SpinButton1UpClick();
    EXPECT_EQ(OpeningTypes().EditedOpening, 1);
    // From opening 1 the four steps go to 2 and 3, and the last two must change nothing.
    for (int i = 0; i < 4; ++i)
        editor.SpinButton1DownClick();
    EXPECT_EQ(OpeningTypes().EditedOpening, 3);

    // Opening 2 spans the pixels 165 to 325 across at 1.6 pixels a unit.
    editor.Image1MouseDown(QPoint(245, 85), false);
    // The first press carries false, a single click, and must leave opening 3 selected although
    // the point lies inside opening 2.
    EXPECT_EQ(OpeningTypes().EditedOpening, 3);
    editor.Image1MouseDown(QPoint(245, 85), true);
    EXPECT_EQ(OpeningTypes().EditedOpening, 2);
    // The outline's 300 units make 480 pixels at this scale, which from the left margin of 5 ends
    // at 485.
    EXPECT_DOUBLE_EQ(OpeningTypes().OpeningPictureScale, 1.6);
}

TEST_F(ClassicDialogsTest, FixedGlazingNeedsAGlazedOpening)
{
    SetThreeOpenings();
    // Only the pane is switched off; the stored code stays 16. That separates the two button
    // states: enabled follows the pane, checked follows the code.
    Calc().LineModel.SetPaneActive(2, false);
    TForm2 &editor = OpenEditor();
    EXPECT_TRUE(editor.Sb16->isEnabled());
    ShowOpening(2);
    EXPECT_FALSE(editor.Sb16->isEnabled());
    EXPECT_TRUE(editor.Sb16->isChecked()) << "a stored fixed glazing is still shown";
}

TEST_F(ClassicDialogsTest, TheShownOpeningIsRedAndOnTop)
{
    SetThreeOpenings();
    OpenEditor();
    const QImage picture = EditorPicture();
    // Left side of opening 1 at pixel 5, right side of opening 3 at 485.
    EXPECT_EQ(OutlineAt(picture, 5, 85), QColor(Qt::red));
    EXPECT_EQ(OutlineAt(picture, 485, 85), QColor(Qt::black));
    // The side opening 1 shares with opening 2 is red too.
    EXPECT_EQ(OutlineAt(picture, 165, 85), QColor(Qt::red));
}

TEST_F(ClassicDialogsTest, DoneEndsTheDrawingStageAndTheCloseBoxCalculates)
{
    SetThreeOpenings();
    DesignerWindow &designer = Form1Window->Logic();
    designer.DesignerStage = DesignerWindow::StageDrawing;
    TForm2 &editor = OpenEditor();
    editor.BitBtn1->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(designer.DesignerStage, DesignerWindow::StageOpeningsSet);
    // The Done button of the editor also changes the caption of the main window's button.
    EXPECT_EQ(Form1Window->BitBtn1->text(), TranslateText(QStringLiteral("{Сохранить}")));
    EXPECT_EQ(PanelShown, 0);

    // The stage is put back and the results are marked current, so that both changes made by the
    // close box can be seen.
    designer.DesignerStage = DesignerWindow::StageDrawing;
    Calc().CalcValid = true;
    OpenEditor().close();
    EXPECT_EQ(designer.DesignerStage, DesignerWindow::StageCalculation);
    EXPECT_EQ(PanelShown, 1) << "the calculate command ran";
    EXPECT_FALSE(Calc().CalcValid);
}

TEST_F(ClassicDialogsTest, PictureWithoutContoursStaysWhite)
{
    TLineModel &model = Calc().LineModel;
    model.SetCConturR(0);
    // Region 0 is emptied along with the count, so neither the openings nor the outer outline give
    // anything to scale by.
    model.Regions(0).clear();
    QImage picture(100, 100, QImage::Format_RGB32);
    // Black beforehand, so a white pixel proves that the picture was cleared even though nothing
    // could be drawn.
    picture.fill(Qt::black);
    RisovSost(model, OpeningTypes(), picture, 0);
    EXPECT_EQ(picture.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(OpeningTypes().OpeningPictureScale, 0);
}

TEST_F(ClassicDialogsTest, TheSizeDialogsQuickPanelsTakeFractionsAndTheRest)
{
    TEnterSZ dialog;
    // The maximum is the whole that is divided: half of 1201 is 600.5 and gives 600, a third is
    // 400.33 and gives 400. The 801 is what is left of 1201 after 400.
    dialog.edit1->setRange(0, 1201);
    dialog.SetRatios(0, 1.5);
    dialog.show();
    dialog.Panel3->click();
    EXPECT_EQ(dialog.edit1->value(), 600);
    dialog.Panel4->click();
    EXPECT_EQ(dialog.edit1->value(), 400);
    dialog.Panel7->click();
    EXPECT_EQ(dialog.edit1->value(), 801);
    // With the first ratio 0 both ratio panels are off, although the second ratio is 1.5.
    EXPECT_FALSE(dialog.Panel9->isEnabled());
    EXPECT_FALSE(dialog.Panel8->isEnabled());
    dialog.hide();

    dialog.SetRatios(1.25, 2);
    dialog.show();
    ASSERT_TRUE(dialog.Panel9->isEnabled());
    // The ratio panels multiply the value now in the field: 100 * 1.25 = 125, then 125 * 2 = 250.
    dialog.edit1->setValue(100);
    dialog.Panel9->click();
    EXPECT_EQ(dialog.edit1->value(), 125);
    dialog.Panel8->click();
    EXPECT_EQ(dialog.edit1->value(), 250);

    QTest::keyClick(dialog.edit1, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ClassicDialogsTest, TheGlassDivisionRefusesNoCountsAndTakesOne)
{
    TRasbIn dialog(Form1Window->Logic());
    dialog.ComboBox1->addItems({QStringLiteral("Bar 8"), QStringLiteral("Bar 18")});
    dialog.show();
    EXPECT_EQ(dialog.ComboBox1->currentIndex(), 0);
    // With no counts set the dialog reports it and stays open, so the user can still enter them.
    dialog.BitBtn1Click();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], TranslateText(QStringLiteral("{Не заданы параметры для автоматической разбивки}!")));
    EXPECT_TRUE(dialog.isVisible());
    // A single count is enough; the other fields are left as they were.
    dialog.SpinEdit1->setValue(2);
    dialog.BitBtn1Click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ClassicDialogsTest, ManualDivisionOfAClassicModelReturnsToTheDrawingWithTheBarTools)
{
    LoadClassicWindow();
    DesignerWindow &designer = Form1Window->Logic();
    designer.DesignerStage = DesignerWindow::StageCalculation;
    TRasbIn dialog(designer);
    int panelClosed = 0;
    dialog.ClosePanel = [&panelClosed] { ++panelClosed; };
    dialog.ComboBox1->addItem(QStringLiteral("Bar 8"));

    // Results not current: the calculation entry refuses the classic model.
    Calc().CalcValid = false;
    dialog.show();
    dialog.BitBtn3Click();
    // A refusal must leave no trace: the stage is unchanged, the engine is not left disabled and
    // the panel stays open.
    EXPECT_EQ(Asked.size(), 1);
    EXPECT_EQ(designer.DesignerStage, DesignerWindow::StageCalculation);
    EXPECT_FALSE(CalcEngineDisabled());
    EXPECT_EQ(panelClosed, 0);

    Calc().CalcValid = true;
    dialog.BitBtn3Click();
    // The dialog ends as rejected although the manual division goes ahead, so its effects are
    // checked on the designer and the window.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(panelClosed, 1);
    EXPECT_EQ(designer.DesignerStage, DesignerWindow::StageDrawing);
    EXPECT_EQ(designer.GlazingBarMode, 1);
    // The bar name comes from the entry selected in the combo box.
    EXPECT_EQ(designer.GlazingBarName, QStringLiteral("Bar 8"));
    EXPECT_FALSE(Form1Window->SpeedButton1->isHidden());
    EXPECT_FALSE(Form1Window->SPanel->isHidden());
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_FALSE(CalcEngineDisabled());
}

using ClassicDialogsScreenshots = ClassicDialogsTest;

// The alias gives the screenshots a suite name of their own, to be filtered by, on the same
// fixture.
TEST_F(ClassicDialogsScreenshots, OpeningTypes)
{
    LoadClassicWindow();
    TForm2 &editor = OpenEditor();
    ShowOpening(2);
    SaveScreenshot(editor, QStringLiteral("opening_types.png"));
}

TEST_F(ClassicDialogsScreenshots, DesignerClassic)
{
    LoadClassicWindow();
    // The fixture's constructor cleared these seams, so this test has to install them itself.
    InstallClassicSeams(ClassicSeams());
    Calc().BindDesigner(&Form1Window->Logic());
    Form1Window->Logic().SetModelTip(0);
    Form1Window->Logic().SetModelName(QStringLiteral("RECT"));
    Form1Window->ShowClassicFace();
    // A window opened on a loaded model: activation would otherwise bring the
    // graphic editor up for a new one.
    Form1Window->Logic().FrmActivated = true;
    Form1Window->resize(1280, 800);
    Form1Window->show();
    QApplication::processEvents();
    // The flag lasts for one drawing, so it is set after the events of show() have been handled
    // and right before the redraw it is meant for.
    ClassicDrawing().DesignerRedraw = true;
    Form1Window->Logic().Image1redraw();
    QApplication::processEvents();
    SaveScreenshot(*Form1Window, QStringLiteral("designer_classic.png"));
}

} // namespace

TEST_F(ClassicDialogsScreenshots, SizeAndGlassDivisionDialogs)
{
    TEnterSZ sizes;
    sizes.edit1->setRange(0, 1201);
    sizes.SetRatios(1.25, 2);
    SaveScreenshot(sizes, QStringLiteral("enter_sz.png"));
    TRasbIn division(Form1Window->Logic());
    division.ComboBox1->addItems({QStringLiteral("Bar 8"), QStringLiteral("Bar 18")});
    SaveScreenshot(division, QStringLiteral("rasb_in.png"));
}
