// The designer window's form, offscreen: its components, the graphic editor
// docked for a new construction, the picture of it, and the way from the
// editor's calculate button through the real calculation panel into the order.

#include "calc_fixture.h"
#include "classic_drawing_fixture.h"
#include "classic_tool_doubles.h"
#include "road_world.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "common/widget_support.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/classic_tool_seams.h"
#include "designer/designer_seams.h"
#include "calc/model_file/model_file_globals.h"
#include "designer/ui/vbm1.h"
#include "editor/zk_image_control_f.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The form over the calculation fixture's panel, its registry and questions
// kept to the test; no classic unit fills the seams.
class DesignerFormTest : public ::testing::Test {
protected:
    DesignerFormTest()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Asked << Text;
            return Answer;
        });
        ClassicSeams() = {};
        Calc().BindEnvironment(&Fixture.Environment());
        Calc().BindPanel(&Fixture.Panel());
        Form = std::make_unique<TForm1>(Calc(), true);
        Form->Logic().Links.BuildSystemConfig = [](TXMLItem *, bool) {};
        Calc().BindDesigner(&Form->Logic());
    }
    ~DesignerFormTest() override
    {
        Form.reset();
        ClassicSeams() = {};
        ModelLoad().ModelLoadedFlag = false;
        SetMessageDialogHandler(FPreviousDialog);
        ReturnCalcStateToFresh();
    }

    // The fixture's window in the control form's construction, under the
    // form's own drawing defaults.
    void LoadWindow(const QString &Name)
    {
        const std::unique_ptr<TZkImage> window = Fixture.RaiseModel(Name);
        TZkImage &image = Form->EditorModel();
        for (int i = 0; i < window->Root()->Count(); ++i) {
            const TXMLItem *part = window->Root()->SubItems(i);
            if (part->Name() != QLatin1String("DConfig"))
                image.Root()->NamedItem(part->Name())->CopyFrom(part);
        }
    }
    // Shown at the size of a small screen, its activation run.
    void Show()
    {
        Form->resize(1280, 800);
        Form->show();
        QApplication::processEvents();
    }

    QTemporaryDir FSettings;
    CalcFixture Fixture;
    std::unique_ptr<TForm1> Form;
    QStringList Asked;
    int Answer = mrOk;

private:
    MessageDialogHandler FPreviousDialog;
};

TEST_F(DesignerFormTest, HoldsTheComponentsOfBothFaces)
{
    EXPECT_EQ(Form->windowTitle(), TranslateText(QStringLiteral("{Конструктор}")));
    EXPECT_EQ(Form->Panel1->width(), 33);
    EXPECT_EQ(Form->Panel3->width(), 136);
    EXPECT_EQ(Form->Image2->size(), QSize(124, 124));
    EXPECT_EQ(Form->SPanel->height(), 99);
    EXPECT_TRUE(Form->SPanel->isHidden());
    EXPECT_TRUE(Form->SCheckBox->isChecked());
    EXPECT_EQ(Form->PanelNewCalc->height(), 41);
    EXPECT_TRUE(Form->PanelNewCalc->isHidden());
    EXPECT_EQ(Form->Label1->font().pixelSize(), 13);
    EXPECT_TRUE(Form->BitBtn2->isDefault());
    EXPECT_EQ(Form->BitBtn1->text(), TranslateText(QStringLiteral("{Расчет}")));
    EXPECT_EQ(Form->BitBtn8->text(), TranslateText(QStringLiteral("{Выход}")));
    for (QToolButton *tool : {Form->SpeedButton1, Form->SpeedButton2, Form->SpeedButton3, Form->SpeedButtonD,
                              Form->SpeedButton6, Form->SpeedButton4})
        EXPECT_TRUE(tool->isHidden()) << tool->objectName().toStdString();
    EXPECT_EQ(Form->Logic().Picture().size(), QSize(493, 493));
    EXPECT_EQ(Form->Logic().Picture().depth(), 32);
    for (const char *name : {"X_line", "y_line", "C_line", "C_arc", "Canceld", "SetupShtulp", "AddImp", "FindUgols",
                             "Save_model", "CheckPOS", "ShowInnersA", "CalcConstrA", "ShowPanesA", "ShowUgolsA",
                             "CalcNewModelA", "ShowSashA"})
        EXPECT_NE(Form->Action(QString::fromLatin1(name)), nullptr) << name;
    // The configuration's choice of solid vertical imposts reaches the editor.
    EXPECT_TRUE(Form->ZkImageControlF().RadioButtonI1->isChecked());
    EXPECT_EQ(Calc().ProductImage, &Form->EditorModel());
    // Freed with the window, the construction is no longer the current one.
    Form.reset();
    EXPECT_EQ(Calc().ProductImage, nullptr);
}

TEST_F(DesignerFormTest, NewConstructionDocksTheEditorOnItsModelTab)
{
    Show();
    TZkImageControlF &editor = Form->ZkImageControlF();
    EXPECT_EQ(Form->Logic().ModelTip(), 7);
    EXPECT_FALSE(Form->PanelNewCalc->isHidden());
    for (QWidget *classic : {static_cast<QWidget *>(Form->Panel1), static_cast<QWidget *>(Form->Panel3),
                             static_cast<QWidget *>(Form->Panel8)})
        EXPECT_TRUE(classic->isHidden());
    EXPECT_EQ(editor.parentWidget(), Form.get());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.PageControl1->currentWidget(), editor.TabSheetModel);
    EXPECT_EQ(QApplication::focusWidget(), editor.BitBtnRectModelA);
    EXPECT_EQ(editor.BitBtnCalc, Form->BitBtnCalc);
    EXPECT_EQ(Fixture.Panel().Calls.count(QStringLiteral("FilterPExecute")), 1);

    // The classic face takes the editor out again.
    Form->ShowClassicFace();
    EXPECT_EQ(editor.parentWidget(), nullptr);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(Form->PanelNewCalc->isHidden());
}

TEST_F(DesignerFormTest, ExitOnTheModelTabClosesWithoutAdding)
{
    Show();
    QTest::mouseClick(Form->BitBtn8, Qt::LeftButton);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Form->result(), QDialog::Accepted);
    // Closing ran the panel's close step.
    EXPECT_TRUE(Fixture.Panel().Calls.contains(QStringLiteral("CalcOnDestroy")));
    EXPECT_TRUE(ModelLoad().CalcClosedByDesigner);
}

// The title bar's close is the exit button of the face shown: on a level
// tab it offers the construction to the order and closes with the close
// step; a classic model on the graphic face is converted and the window
// stays; on the classic face in stage 2 a Yes goes on to the calculation
// and the window stays, any other answer closes it.
TEST_F(DesignerFormTest, TheTitleBarsCloseTakesTheExitButtonsWay)
{
    int offered = 0;
    int conversions = 0;
    Form->Logic().Links.AddToOffer = [&offered] { ++offered; };
    ClassicSeams().ConvertToOldDesigner = [&conversions](DesignerWindow &) { ++conversions; };
    const auto closedByTitleBar = [this] {
        Fixture.Panel().Calls.clear();
        Form->close();
        return !Form->isVisible() && Fixture.Panel().Calls.contains(QStringLiteral("CalcOnDestroy"));
    };

    Show();
    Form->ShowEditorTab(6);
    EXPECT_TRUE(closedByTitleBar());
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(Form->result(), QDialog::Accepted);

    Show();
    Form->Logic().SetModelTip(0);
    EXPECT_FALSE(closedByTitleBar());
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(offered, 1);

    Form->ShowClassicFace();
    Form->Logic().DesignerStage = DesignerWindow::StageOpeningsSet;
    Answer = mrYes;
    Asked.clear();
    EXPECT_FALSE(closedByTitleBar());
    EXPECT_EQ(Asked, QStringList{TranslateText(QStringLiteral("{Перейти к расчету изделия?}"))});
    Form->Logic().DesignerStage = DesignerWindow::StageOpeningsSet;
    Answer = mrCancel;
    EXPECT_TRUE(closedByTitleBar());
    EXPECT_EQ(offered, 1);
}

TEST_F(DesignerFormTest, EscapeIsTheClassicCloseButtonOnly)
{
    Show();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_TRUE(Form->isVisible()); // the graphic editor keeps Escape

    Form->ShowClassicFace();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(ModelLoad().CalcClosedByDesigner);
}

TEST_F(DesignerFormTest, ConversionDoubleClickCancelledChangesNothing)
{
    int conversions = 0;
    ClassicSeams().ConvertToNewDesigner = [&conversions](DesignerWindow &, bool) { ++conversions; };
    ModelLoad().ModelLoadedFlag = true;
    Form->Logic().SetModelTip(0);
    Show();
    Answer = mrCancel;
    QTest::mouseDClick(Form->Label1, Qt::LeftButton);
    EXPECT_EQ(Asked, QStringList{TranslateText(QStringLiteral("{Конвертировать модель?}"))});
    EXPECT_EQ(conversions, 0);
    EXPECT_FALSE(Form->Panel1->isHidden());
}

TEST_F(DesignerFormTest, ViewButtonsAndTheHingeCheckReachTheirCommands)
{
    DesignerWindow &logic = Form->Logic();
    int priced = 0;
    logic.Links.PrizeCC = [&priced] { ++priced; };
    logic.DesignerStage = DesignerWindow::StageCalculation;
    for (QPushButton *button : {Form->BitBtn4, Form->BitBtn6, Form->BitBtn9, Form->BitBtn5})
        button->click();
    // The glazing-bar view draws without pricing.
    EXPECT_EQ(priced, 3);

    TLineModel &model = Calc().LineModel;
    model.Regions(1) = {{0, 0, 90, 0}, {500, 0, 90, 0}, {500, 500, 90, 0}, {0, 500, 90, 0}, {0, 0, 90, 0}};
    model.Regions(2) = {{500, 0, 90, 0}, {1000, 0, 90, 0}, {1000, 500, 90, 0}, {500, 500, 90, 0}, {500, 0, 90, 0}};
    model.SetSashCodeByNOS(1, 2);
    model.SetSashCodeByNOS(2, 1);
    model.SetCContur(2);
    logic.SetModelTip(0);
    Form->Action(QStringLiteral("CheckPOS"))->trigger();
    EXPECT_EQ(Asked, QStringList{QStringLiteral("{Невозможно установить две створки петлями на один импост}!")});
}

// The window as the user finds it, rendered for a look by eye
// (scripts/screenshots.sh): the graphic editor on its result tab with the
// fixture's base window and the strip's drawing, glass unit, calculate and
// exit buttons.
using DesignerScreenshots = DesignerFormTest;

TEST_F(DesignerScreenshots, GraphicEditorWithTheBaseWindow)
{
    Show();
    LoadWindow(QStringLiteral("base_window"));
    Form->ShowEditorTab(9);
    ASSERT_EQ(Form->EditorModel().Level(), 9);
    QApplication::processEvents();
    const QImage shot = SaveScreenshot(*Form, QStringLiteral("designer.png"));
    EXPECT_EQ(shot.size(), QSize(1280, 800) * shot.devicePixelRatio());
}

// The impost window converted into the classic model by the classic face's
// own units, then its glass view.
TEST_F(DesignerScreenshots, ClassicFaceOfTheConvertedImpostWindow)
{
    Show();
    LoadWindow(QStringLiteral("impost_window"));
    ClassicDrawing tables;
    TLineModel &model = Calc().LineModel;
    model.SetPoints(&tables.Points);
    model.SetDesignLines(&tables.Lines);
    DesignerWindow &logic = Form->Logic();
    TableCandidate candidate(logic, model);
    InstallClassicSeams(ClassicSeams());
    InstallClassicToolSeams(ClassicSeams());
    ClassicSeams().CandidateLine = [&candidate](DesignerWindow &) { return &candidate; };
    logic.SetModelTip(2);
    logic.ConvertToOldDesigner();
    ASSERT_FALSE(Form->GraphicFaceShown());
    logic.DesignerStage = DesignerWindow::StageCalculation;
    Form->BitBtn6->click();
    QApplication::processEvents();
    SaveScreenshot(*Form, QStringLiteral("designer_classic_converted.png"));
    ModelFile().Regions.clear();
}

// The real calculation panel over the window, on the road's embedded
// databases with the order open: the editor's calculate button raises the
// model to its result, the panel opens over it, measures it and takes the
// road's entries, and the exit adds the construction to the order after the
// user's Yes and password.
class DesignerPanelRoad : public DesignerFormTest {
protected:
    DesignerPanelRoad()
    {
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
            Asked << Text;
            return Type == TMsgDlgType::mtConfirmation ? int(mrYes) : int(mrOk);
        });
        Calc().BindDesigner(&Form->Logic());
        DesignerLinks &links = Form->Logic().Links;
        links.BuildSystemConfig = DesignerLinks().BuildSystemConfig;
        links.AddToOffer = [] { Ctrl->Action(QStringLiteral("AddToOfferA")).Execute(); };
        links.ShowPanel = [] { Ctrl->CPExecute(nullptr); };
        // The user looks at the panel, fills it in and closes it.
        Ctrl->OnShowModal = [this] {
            Road.PanelWindow->show();
            QApplication::processEvents();
            PanelSawModel = Calc().ProductImage == &Form->EditorModel() && Form->EditorModel().Level() == 9;
            PanelSize = Calc().SizeCaption;
            Road.FillInPanel();
            Road.PanelWindow->hide();
        };
        Road.StartNewCalc(Form->Logic());
    }
    ~DesignerPanelRoad() override { SetMessageDialogHandler(FPreviousDialog); }

    RoadWorld Road{Fixture};
    bool PanelSawModel = false;
    QString PanelSize;

private:
    MessageDialogHandler FPreviousDialog;
};

TEST_F(DesignerPanelRoad, CalculateOpensTheRealPanelAndTheExitAddsTheRowToTheOrder)
{
    const QString positions = QStringLiteral("select count(*) from constructions where pid = 1");
    const int before = Road.Stored(positions).toInt();
    Show();
    LoadWindow(QStringLiteral("base_window"));
    Form->ShowEditorTab(6);
    QTest::mouseClick(Form->BitBtnCalc, Qt::LeftButton);
    EXPECT_TRUE(PanelSawModel);
    // The panel measured the construction as it opened.
    EXPECT_EQ(PanelSize, QStringLiteral("1200x1400"));
    EXPECT_EQ(Calc().LineModel.CConturR(), 0);

    // The result tab is active: the exit adds the construction to the order.
    QTest::mouseClick(Form->BitBtn8, Qt::LeftButton);
    RoadWorld::JoinWriters();
    EXPECT_EQ(Asked, (QStringList{TranslateText(QStringLiteral("{Добавить изделие в заказ?}")),
                                  TranslateText(QStringLiteral("{Операция выполнена}."))}));
    EXPECT_EQ(Road.Passwords.Asked, QList<int>{4});
    EXPECT_TRUE(Recalc().AddedToOrder);
    EXPECT_FALSE(Form->isVisible());

    // One new row, applied, at the road's price; its change record logged.
    ASSERT_EQ(Road.Stored(positions).toInt(), before + 1);
    const int id = Road.Stored(QStringLiteral("select max(id) from constructions where pid = 1")).toInt();
    EXPECT_GE(id, 100);
    RoadValues golden;
    EXPECT_NEAR(Road.Stored(QStringLiteral("select ZSUMB from constructions where id = ?"), {id}).toDouble(),
                golden.Number("Sums", "PositionTotal"), 1e-6);
    ASSERT_EQ(Road.Stored(QStringLiteral("select count(*) from OFFERS_CH where OID = 1")).toInt(), 1);
    TECXMLParser change;
    change.LoadFromBytesCompressed(
        Road.Stored(QStringLiteral("select DATA from OFFERS_CH where OID = 1")).toByteArray(), 0, 0, 0);
    EXPECT_EQ(change.Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), 1);
    EXPECT_EQ(change.Root()->NamedItem(QStringLiteral("CID"))->AsInteger(), id);
}

} // namespace
