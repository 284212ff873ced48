#include "cut_run_support.h"

#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "production/real_waste.h"
#include "production/ui/det_info_f.h"
#include "production/ui/main_cut_f.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "common/widget_support.h"

#include <gtest/gtest.h>

namespace {

const CutInput BarInput = InputOf({SheetRow(6000, 1, 5)}, {PartRow(3700, 1, 2), PartRow(2200, 1, 1)});

// A hidden cutting window whose questions are answered by Answer.
class MainCutTest : public testing::Test {
protected:
    void SetUp() override
    {
        FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons buttons) {
            Messages << text;
            return (buttons & mbYes) ? Answer : int(mrOk);
        });
    }
    void TearDown() override { SetMessageDialogHandler(FPrevious); }

    void RunToEnd()
    {
        Form.CutPainExecute(BarInput);
        WaitForRun(Form.Runner);
    }

    TMainCut Form;
    QStringList Messages;
    int Answer = mrYes;

private:
    MessageDialogHandler FPrevious;
};

} // namespace

TEST_F(MainCutTest, TwentySevenGaugesInThreeRowsSelectTheirModelAndTheResultIsChecked)
{
    for (int n = 2; n <= 28; ++n) {
        EXPECT_NE(Form.findChild<QProgressBar *>(QStringLiteral("Gauge%1").arg(n)), nullptr) << n;
        EXPECT_EQ(Form.findChild<QLabel *>(QStringLiteral("Label%1").arg(n))->text(), QStringLiteral("00:00:00"));
    }
    RunToEnd();
    EXPECT_EQ(Form.Runner.SelectedModel->NoCopy, 1);
    EXPECT_TRUE(Form.CheckResult());
    EXPECT_EQ(Form.ListBox1->count(), 2);

    Form.SelectResult(Form.findChild<QLabel *>(QStringLiteral("Label5")));
    EXPECT_EQ(Form.Runner.SelectedModel->NoCopy, 4);
    EXPECT_TRUE(Form.Labels[3]->font().bold());
    EXPECT_FALSE(Form.Labels[0]->font().bold());

    Form.ListBox1->setCurrentRow(0);
    Form.CheckListBox1Click();
    EXPECT_EQ(Form.Panel25->text(), Form.ListBox1->item(0)->text());

    Form.Button2Click();
    EXPECT_EQ(Messages.last(), QStringLiteral("0"));
    // The progress mean reads gauges that never move.
    for (const auto &[position, maximum] : Form.ModelGauges())
        EXPECT_EQ(position, 0) << maximum;
}

// The data page's switches shape the runs the user starts there: the
// "Раскрой" button cuts the window's input with the stock taken from its end
// (checked at first) and the material typed in.
TEST_F(MainCutTest, TheDataPageSwitchesShapeTheRunsStartedThere)
{
    for (const char *name : {"DBGrid1", "DBGrid2", "DBGrid3", "Edit1", "ComboBox1", "DBLookupComboBox1", "CheckBox1",
                             "CheckBox2", "CheckBox3", "CheckBoxNoList", "SpinEdit1", "LabelGP", "BitBtn1", "BitBtn2",
                             "ListBox2", "PopupMenu1", "PopupMenu2", "PopupMenu3"})
        EXPECT_NE(Form.findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(Form.PageControl1->currentIndex(), 0);
    RunToEnd();
    EXPECT_TRUE(Form.Input().StockFromEnd == false && Form.Input().UseStock == false);

    Form.CheckBox1->setChecked(true);
    Form.CheckBoxNoList->setChecked(true);
    Form.Edit1->setText(QStringLiteral("Рама"));
    Form.BitBtn2->click();
    WaitForRun(Form.Runner);
    const CutInput &started = Form.Input();
    EXPECT_TRUE(started.UseStock);
    EXPECT_TRUE(started.StockFromEnd);
    EXPECT_TRUE(started.IgnoreSheetList);
    EXPECT_EQ(started.MaterialText, QStringLiteral("Рама"));
    EXPECT_EQ(started.Parts.size(), BarInput.Parts.size());
}

TEST_F(MainCutTest, StartingByTheButtonAsksFirstAndSavingAsksBeforeReplacing)
{
    Answer = mrCancel;
    Form.Button3Click();
    EXPECT_EQ(Messages, QStringList{TranslateText(QStringLiteral("{Начать оптимизацию?}"))});
    EXPECT_FALSE(Form.Runner.Running());
    EXPECT_EQ(Form.Runner.GenModels[0], nullptr);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("window.gld"));
    {
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const SaveFileNameHandler previous =
        SetSaveFileNameHandler([&](const QString &, const QString &, const QString &) { return fileName; });
    Messages.clear();
    Form.SaveToFileAExecute();
    EXPECT_EQ(Messages, QStringList{TranslateText(QStringLiteral("{Файл существует. Перезаписать?}"))});
    QFile kept(fileName);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();

    Answer = mrYes;
    Messages.clear();
    Form.SaveToFileAExecute();
    EXPECT_EQ(Messages.size(), 3);
    EXPECT_EQ(Messages.last(), TranslateText(QStringLiteral("{Файл сохранен.}")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().endsWith("\r\n0\r\n0\r\n"));

    // A file that cannot be written: the file error is shown and nothing is left.
    const QString unwritable = folder.filePath(QStringLiteral("missing/window.gld"));
    SetSaveFileNameHandler([&](const QString &, const QString &, const QString &) { return unwritable; });
    Messages.clear();
    Form.SaveToFileA->trigger();
    SetSaveFileNameHandler(previous);
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages.last().contains(unwritable)) << Messages.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(unwritable));
}

// One piece of the second row is asked for beyond the result: the detail
// window shows it left, and its button leaves only it in the part list.
TEST_F(MainCutTest, TheDetailWindowLeavesOnlyTheMissingPiecesInThePartList)
{
    RunToEnd();
    CutInput &input = Form.Input();
    input.Parts[1].ZQTY = 2;
    const RealWaste::CutCheck check = RealWaste::CheckCutResult(*Form.Runner.SelectedModel, input);
    EXPECT_FALSE(Form.CheckResult());
    EXPECT_EQ(Messages.last(), TranslateText(QStringLiteral("{Остались не раскроенные детали!}")));
    TDetInfoF detail(input, check);
    EXPECT_EQ(detail.panes->RecordCount(), 1);
    EXPECT_EQ(detail.panes->FieldByName(QStringLiteral("ZQTY"))->AsInteger(), 2);
    ASSERT_EQ(detail.cuts->RecordCount(), 2);
    detail.cuts->Last();
    EXPECT_EQ(detail.cuts->FieldByName(QStringLiteral("ZQTY"))->AsInteger(), 1);
    EXPECT_EQ(detail.cuts->FieldByName(QStringLiteral("ZQTYO"))->AsFloat(), 1.0);

    detail.BitBtn2->click();
    EXPECT_EQ(input.Parts[0].ZQTY, 0);
    EXPECT_EQ(input.Parts[1].ZQTY, 1);
    EXPECT_FALSE(detail.BitBtn2->isEnabled());
    EXPECT_EQ(Messages.last(), TranslateText(QStringLiteral("{Список деталей откорректирован.}")));
}

// The check runs through a hidden detail window that it frees again: a
// complete result passes silently, a piece too many raises, and a result
// sheet missing from the sheet list is named.
TEST_F(MainCutTest, TheResultCheckPassesRaisesOrNamesTheUnknownSheet)
{
    RunToEnd();
    Messages.clear();
    EXPECT_TRUE(Form.CheckResult());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Form.findChild<TDetInfoF *>(), nullptr);

    CutInput &input = Form.Input();
    input.Parts[0].ZQTY = 1;
    EXPECT_THROW(Form.CheckResult(), Exception);
    EXPECT_EQ(Form.findChild<TDetInfoF *>(), nullptr);

    input.Parts[0].ZQTY = 2;
    input.Sheets[0].X = 5000;
    EXPECT_TRUE(Form.CheckResult());
    ASSERT_FALSE(Messages.isEmpty());
    for (const QString &message : Messages)
        EXPECT_EQ(message, FillPlaceholders(TranslateText(QStringLiteral(
                                                "{Лист %s результата раскроя не найден в списке листов!}")),
                                            {QStringLiteral("6000 x 1")}));
}

// The window after a finished run, on its page "Раскрой", every model gauge
// green, and on its data page; its detail window with one piece still to cut.
TEST_F(MainCutTest, Screenshots)
{
    RunToEnd();
    Form.ShowRunPage();
    for (const QProgressBar *gauge : Form.Gauges)
        EXPECT_EQ(gauge->property("Colour").toInt(), Form.MainGaugeColour());
    Form.show();
    EXPECT_FALSE(SaveScreenshot(Form, QStringLiteral("main_cut.png")).isNull());
    Form.PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(SaveScreenshot(Form, QStringLiteral("main_cut_data.png")).isNull());

    CutInput &input = Form.Input();
    input.Parts[1].ZQTY = 2;
    TDetInfoF detail(input, RealWaste::CheckCutResult(*Form.Runner.SelectedModel, input));
    detail.show();
    EXPECT_FALSE(SaveScreenshot(detail, QStringLiteral("det_info.png")).isNull());
}

// The window a real-waste row opens (Shift+Alt while it runs) names the
// profile it cuts and says what its buttons do, in Russian and in German.
TEST(MainCutWindow, ARowsWindowNamesItsMaterialAndItsButtons)
{
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    for (const QString &language : {QStringLiteral("ru"), QStringLiteral("de")}) {
        SetCurrentLanguage(language);
        TMainCut form;
        CutInput input = BarInput;
        input.Params.Open = true;
        input.Params.MAT = QStringLiteral("ПВХ-70 Рама 66");
        form.CutPainExecute(input);
        WaitForRun(form.Runner);
        EXPECT_EQ(form.Edit1->text(), input.Params.MAT);
        for (QPushButton *button : {form.Button1, form.Button2, form.Button3})
            EXPECT_FALSE(button->text().startsWith(QStringLiteral("Button"))) << button->text().toStdString();
        form.PageControl1->setCurrentIndex(1);
        SaveScreenshot(form, QStringLiteral("main_cut_run_%1.png").arg(language));
        form.PageControl1->setCurrentIndex(0);
        SaveScreenshot(form, QStringLiteral("main_cut_data_%1.png").arg(language));
    }
}
