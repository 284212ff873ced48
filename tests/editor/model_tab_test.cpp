// The control form's model tab: the template grid with its popup, and the
// new-model commands reaching the form's level tabs and alignments.

#include "editor/core/model_templates.h"
#include "editor/core/new_model.h"
#include "editor/zk_image_control_f.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/message_dialog.h"
#include "property_test_support.h"
#include "scripted_main_size_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Hosts the form beside a separate button in a shown window, and replaces the global dialogs and
// hooks the form calls with ones that answer at once or record the call. Tests work through the
// form's widgets and then read the model, the current tab and the recorded calls.
class ModelTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZkImageControlSessionHooks() = {};
        SetMainSizeDialog(&Dialog);
        InitNewCalcHook() = [this](bool Act) { NewCalcs.push_back(Act); };
        // Message boxes are answered with OK at once, since a modal one would wait for a user; the
        // previous handler is kept for TearDown.
        FOldMessages = SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
        Host = std::make_unique<QWidget>();
        Form = new TZkImageControlF;
        auto *layout = new QVBoxLayout(Host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Form);
        Calc = new QPushButton(QStringLiteral("Calc"), Host.get());
        Host->resize(1003, 700);
        // Widgets take keyboard focus only in a shown window, and one test checks where the focus
        // goes.
        Host->show();
        QApplication::processEvents();
        Form->PageControl1->setCurrentWidget(Form->TabSheetModel);
    }

    void TearDown() override
    {
        // The host goes first and takes the form and the button with it, while the hooks are still
        // installed. Only then are the globals withdrawn, because they point to Dialog and to this
        // fixture.
        Host.reset();
        SetMainSizeDialog(nullptr);
        InitNewCalcHook() = nullptr;
        SetMessageDialogHandler(FOldMessages);
    }

    QAction *PopupItem(const char *Name) const
    {
        // findChild gives null for an unknown name, and Pick uses the result unchecked, so the
        // names passed have to be those of existing actions.
        return Form->PopupMenuModels->findChild<QAction *>(QString::fromLatin1(Name));
    }

    // Selects the cells from (Row, Column) to (LastRow, LastColumn) and picks the item.
    void Pick(const char *Item, int Row, int Column, int LastRow, int LastColumn)
    {
        // Without clearing, cells selected by an earlier pick would receive the new code as well.
        Form->SG1->clearSelection();
        Form->SG1->setRangeSelected(QTableWidgetSelectionRange(Row, Column, LastRow, LastColumn), true);
        PopupItem(Item)->trigger();
    }

    QString Code() const { return GetModelName(Form->TemplateGrid()); }

    // The outline of the first frame contour on level 0, which has to exist; it is read afresh on
    // each call, so it shows the model as it is now.
    ConturPoints Frame() const
    {
        return ReadContur(Item(Form->ZkImage->LevelItem(0), mn::Conturs)->SubItems(0));
    }

    ScriptedMainSizeDialog Dialog;
    std::vector<bool> NewCalcs;
    std::unique_ptr<QWidget> Host;
    TZkImageControlF *Form = nullptr;
    QPushButton *Calc = nullptr;

private:
    MessageDialogHandler FOldMessages;
};

TEST_F(ModelTabTest, PopupItemsWriteTheirCodesIntoTheSelectedCells)
{
    struct Step {
        const char *Item;
        int Row, Column, LastRow, LastColumn;
        const char *Code;
    };
    // Each step works on the grid the earlier ones left. F1 fills two cells of the first row
    // (7716716), POP1 replaces the second (7716710), DO1 adds a cell in the third row (77308 at
    // the end), and N empties the second cell again, which leaves 7716 and 77308.
    const Step steps[] = {
        {"F1", 0, 0, 0, 1, "7716716"},
        {"POP1", 0, 1, 0, 1, "7716710"},
        {"DO1", 2, 0, 2, 0, "771671077308"},
        {"N", 0, 1, 0, 1, "771677308"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Item);
        Pick(step.Item, step.Row, step.Column, step.LastRow, step.LastColumn);
        EXPECT_EQ(Code(), QString::fromLatin1(step.Code));
    }
    EXPECT_EQ(Form->SG1->item(2, 0)->text(), QStringLiteral("308"));
    Form->SG1->setCurrentCell(2, 0);
    // Delete empties the current cell; with it the third row drops out of the code and only 7716
    // remains.
    QTest::keyClick(Form->SG1, Qt::Key_Delete);
    EXPECT_EQ(Code(), QStringLiteral("7716"));
    Pick("DO1", 2, 0, 2, 0);
    EXPECT_FALSE(Form->ZkImageModelI->pixmap().isNull());
    EXPECT_EQ(PopupItem("DPOP1")->text(), QStringLiteral("Поворотно-откидная правая"));
    EXPECT_EQ(PopupItem("N1")->text(), QStringLiteral("Очистить"));

    // A pixmap's cache key changes when its contents are replaced, so an equal key after clearing
    // the grid proves that the last sketch stays on display.
    const qint64 sketch = Form->ZkImageModelI->pixmap().cacheKey();
    PopupItem("N1")->trigger();
    EXPECT_TRUE(Code().isEmpty());
    EXPECT_EQ(Form->Panel32->text(), QStringLiteral("Поле для набора конфигурации модели"));
    EXPECT_EQ(Form->ZkImageModelI->pixmap().cacheKey(), sketch);
}

TEST_F(ModelTabTest, TheGridBuildsItsTemplateAndLeadsToTheCalculateButton)
{
    // The button lies outside the form, which is handed a pointer to it, so that the focus can
    // move there once the model is built.
    Form->BitBtnCalc = Calc;
    Pick("F1", 0, 0, 0, 0);
    Form->SG1->setFocus();
    QTest::keyClick(Form->SG1, Qt::Key_Return);
    const ConturPoints frame = Frame();
    ASSERT_EQ(frame.size(), 4u);
    // Vertex 2 carries both the full width and the full height, here 700 x 1500 for a single cell.
    EXPECT_EQ(frame[2].X, 700);
    EXPECT_EQ(frame[2].Y, 1500);
    EXPECT_EQ(Item(Form->ZkImage->LevelItem(1), mn::Lines)->Count(), 0);
    EXPECT_EQ(NewCalcs, std::vector<bool>{true});
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheetL9);
    EXPECT_EQ(QApplication::focusWidget(), Calc);
}

TEST_F(ModelTabTest, AForeignCellTextBuildsNothing)
{
    // 99 is not a cell code. The frame keeps its width of 1000, no new calculation is announced
    // and the model tab stays in front.
    Form->SG1->item(1, 1)->setText(QStringLiteral("99"));
    Form->BitBtnGenModel->click();
    EXPECT_EQ(Frame().size(), 4u);
    EXPECT_EQ(Frame()[2].X, 1000);
    EXPECT_TRUE(NewCalcs.empty());
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheetModel);
}

TEST_F(ModelTabTest, VerticalImpostsRunThroughWhenChosen)
{
    Pick("F1", 0, 0, 1, 1);
    // Two equal rows simply follow each other as 7716716 and 7716716. Choosing the other radio
    // button adds a closing 7 without touching the cells.
    EXPECT_EQ(Code(), QStringLiteral("77167167716716"));
    QTest::mouseClick(Form->RadioButtonI1, Qt::LeftButton);
    EXPECT_EQ(Code(), QStringLiteral("771671677167167"));
}

TEST_F(ModelTabTest, NewModelBuildsTheDialogsShapeThroughTheFormsTabsAndAlignments)
{
    BuildProfileModel(*Form->ZkImage);
    Dialog.Tag = 0;
    // The scripted dialog fills its controls by name; the first value comes back as the frame's
    // width and the second as its height.
    Dialog.Spins = {{"RSpinEdit2", 1200}, {"RSpinEdit1", 1400}};
    Form->BitBtnRectModelA->click();
    EXPECT_EQ(Frame()[2].X, 1200);
    EXPECT_EQ(Frame()[2].Y, 1400);
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheetL1);

    // The balcony's window division is bound to the window's side by the
    // form's alignment, away from the middle it was drawn in.
    Dialog.Tag = 3;
    Dialog.Spins = {{"BSpinEdit1", 1400}, {"BSpinEdit2", 1200}, {"BSpinEdit5", 2100}, {"BSpinEdit6", 700}};
    Dialog.Checks = {{QStringLiteral("RadioButton1"), true}};
    // This model is started through the form's action, the first through a button; each route
    // announces one new calculation, hence the two entries checked at the end.
    Form->Action(QStringLiteral("NewModelA"))->trigger();
    const TXMLItem *lines = Item(Form->ZkImage->LevelItem(0), mn::Lines);
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_GT(Num(lines->SubItems(0), mn::X1), 600);
    EXPECT_EQ(Int(lines->SubItems(0), ModelName("AlMode")), 23);
    EXPECT_EQ(Form->PageControl1->currentWidget(), Form->TabSheetL9);
    EXPECT_EQ(NewCalcs, (std::vector<bool>{true, true}));
}

} // namespace
