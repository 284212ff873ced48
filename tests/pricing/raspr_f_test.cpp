/*
 * Tests how the classic panel assigns extender and special profiles to the edges of a model, once
 * through the real dialogs and once in silent runs. ScriptedUser answers a dialog from a timer
 * while Panel.Raspr or Panel.PricPr is waiting in it, with one step for each edge asked about.
 * Silent runs show no dialog and update the stored records to the present edges. The records live
 * in the tables returned by Extenders() and Special(), which tests fill beforehand and check
 * afterwards.
 */
#include "classic_test_support.h"
#include "pricing_test_support.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "model/line_model/line_model.h"
#include "platform/errors.h"
#include "pricing/classic/edge_profile_runs.h"
#include "pricing/ui/pricpr_f.h"
#include "pricing/ui/raspr_f.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

// Plays the user of a dialog form: whenever the form is shown, the next
// step acts on it (keys and clicks).
class ScriptedUser {
public:
    using Step = std::function<void(QDialog &)>;

    // The steps run in the order given. The form is held by reference and the timer handler
    // captures this, so the form must outlive the user and the user must stay where it was built.
    ScriptedUser(QDialog &Form, std::deque<Step> Steps)
        : FForm(Form)
        , FSteps(std::move(Steps))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // While the form is hidden the next step is kept, so it waits for the dialog about the
            // next edge.
            if (!FForm.isVisible() || FSteps.empty())
                return;
            // Taken off the queue before it runs: a timer tick that arrives during the step then
            // finds the next one and does not repeat this one.
            Step step = std::move(FSteps.front());
            FSteps.pop_front();
            step(FForm);
        });
        // An interval of 0 fires whenever the event loop is idle, which includes the loop of the
        // open dialog; the call that shows the dialog does not return until a step closes it.
        FTimer.start(0);
    }

    bool Done() const { return FSteps.empty(); }

private:
    QDialog &FForm;
    std::deque<Step> FSteps;
    QTimer FTimer;
};

// Button is the object name, not the caption, and the form must contain a push button of that
// name.
void Click(QDialog &Form, const char *Button)
{
    Form.findChild<QPushButton *>(QString::fromLatin1(Button))->click();
}

// The step keeps the pointer and runs later, so the text has to live on, as a string literal does.
ScriptedUser::Step Press(const char *Button)
{
    return [Button](QDialog &Form) { Click(Form, Button); };
}

class EdgeProfileRunTest : public ClassicPanelTest {
protected:
    // The extenders have to be in the tables before the profiles are loaded. The first has no
    // short text, so labels fall back to the first word of its name, while the second is labelled
    // B.
    void SetUp() override
    {
        ClassicPanelTest::SetUp();
        AddExtender(QStringLiteral("A wide"), 20, QString());
        AddExtender(QStringLiteral("B2"), 30, QStringLiteral("B"));
        Panel.LoadProfilesExecute(nullptr);
    }

    // Four records that carry the profile OLD with the length 700 on lines
    // that no longer are the edges.
    static std::vector<SegmentProfileRecord> EarlierRecords()
    {
        SegmentProfileRecord record;
        record.Set = true;
        // No edge of the model starts at -1, so a changed value shows that a run has written new
        // end points.
        record.X1 = -1;
        record.OLDW = 700;
        record.Slots[0].ARTICUL = QStringLiteral("OLD");
        return std::vector<SegmentProfileRecord>(4, record);
    }
};

} // namespace

TEST_F(EdgeProfileRunTest, TheExtenderDialogAnswersEachEdgeByItsButtons)
{
    TRasprF form;
    QList<int> topics;
    form.HelpHook = [&](int Topic) { topics << Topic; };
    Extenders() = EarlierRecords();
    ScriptedUser user(form, {
                                [](QDialog &Form) {
                                    QTest::keyClick(&Form, Qt::Key_F1);
                                    auto *second = Form.findChild<QComboBox *>(QStringLiteral("ComboBox2"));
                                    second->setFocus();
                                    // Two steps down bring the second box to B2. The first box is
                                    // not touched and still delivers A wide, in place of the OLD
                                    // from the earlier record.
                                    QTest::keyClick(second, Qt::Key_Down);
                                    QTest::keyClick(second, Qt::Key_Down);
                                    auto *length = Form.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"));
                                    length->selectAll();
                                    QTest::keyClicks(length, QStringLiteral("1200"));
                                    Click(Form, "BitBtn1");
                                },
                                Press("BitBtn2"),
                                Press("BitBtn3"),
                                [](QDialog &Form) { QTest::keyClick(&Form, Qt::Key_Escape); },
                            });
    Panel.Raspr();
    // An empty queue means that the dialog came up for all four edges.
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(topics, QList<int>{3030400});
    ASSERT_EQ(Extenders().size(), 4u);
    const SegmentProfileRecord &set = Extenders()[0];
    EXPECT_TRUE(set.Set);
    EXPECT_EQ(set.Slots[0].ARTICUL, QStringLiteral("A wide"));
    EXPECT_EQ(set.Slots[1].ARTICUL, QStringLiteral("B2"));
    EXPECT_TRUE(set.Slots[2].ARTICUL.isEmpty());
    EXPECT_EQ(set.OLDW, 1200);
    EXPECT_EQ(EdgeProfileRuns::EdgeLabel(set), QStringLiteral(" A+Bx1200 "));
    // "Убрать" clears Set only.
    const SegmentProfileRecord &removed = Extenders()[1];
    EXPECT_FALSE(removed.Set);
    EXPECT_EQ(removed.Slots[0].ARTICUL, QStringLiteral("OLD"));
    EXPECT_EQ(removed.OLDW, 700);
    // "Пропустить" and a closed dialog keep everything but the end points.
    for (const std::size_t i : {2u, 3u}) {
        const SegmentProfileRecord &skipped = Extenders()[i];
        EXPECT_TRUE(skipped.Set);
        EXPECT_EQ(skipped.Slots[0].ARTICUL, QStringLiteral("OLD"));
        EXPECT_EQ(skipped.OLDW, 700);
        EXPECT_NE(skipped.X1, -1);
    }
    EXPECT_EQ(Extenders()[2].X1, 100); // the bottom edge from (100, 80)
}

TEST_F(EdgeProfileRunTest, TheSpecialProfileDialogSetsByItsDefaultButton)
{
    TPricprF form;
    const ScriptedUser::Step escape = [](QDialog &Form) { QTest::keyClick(&Form, Qt::Key_Escape); };
    // Enter answers the first edge and Esc closes the dialog for the other three.
    ScriptedUser user(form, {[](QDialog &Form) { QTest::keyClick(&Form, Qt::Key_Return); }, escape, escape, escape});
    Panel.PricPr();
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Special()[0].Set);
    EXPECT_EQ(Special()[0].Slots[0].ARTICUL, QStringLiteral("SP30"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Спец.профиль"));
    EXPECT_FALSE(form.isSizeGripEnabled());
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST(EdgeLabel, NamesEachSlotByItsTextOrFirstWordAndTheLength)
{
    const struct {
        QStringList Names;
        QStringList Dsc;
        // A length of 0 is left out of the label. Halves go to the even neighbour, so 1199.5 and
        // 1200.5 both give 1200.
        double OLDW;
        const char *Label;
    } cases[] = {
        {{"A wide"}, {""}, 0, " A "},
        {{"A wide", "B2"}, {"", "B"}, 1200, " A+Bx1200 "},
        {{"", "C"}, {"", ""}, 1199.5, " Cx1200 "},
        {{"D"}, {""}, 1200.5, " Dx1200 "},
    };
    for (const auto &c : cases) {
        SegmentProfileRecord record;
        for (int j = 0; j < c.Names.size(); ++j) {
            // An empty name is skipped along with its plus sign: an empty slot followed by C gives
            // Cx1200.
            record.Slots[std::size_t(j)].ARTICUL = c.Names[j];
            record.Slots[std::size_t(j)].DSC = c.Dsc[j];
        }
        record.OLDW = c.OLDW;
        EXPECT_EQ(EdgeProfileRuns::EdgeLabel(record), QString::fromUtf8(c.Label));
    }
}

TEST_F(EdgeProfileRunTest, ASilentRunFollowsTheGrownEdgeAndKeepsTheChoices)
{
    // The bottom edge grew from 800 to 1000.
    Special() = EarlierRecords();
    // Record 2 is the bottom edge: its 900 is below the present 1000 and is raised to it.
    Special()[2].OLDW = 900;
    // A length of 0 is not taken as too short and stays 0 after the run.
    Special()[0].OLDW = 0;
    {
        // The mode lasts for this block, during which the run must not ask the user.
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        Panel.PricPr();
    }
    EXPECT_EQ(SpecialUser.Asked, 0);
    EXPECT_EQ(Special()[2].OLDW, 1000);
    EXPECT_EQ(Special()[2].Slots[0].L, 1000);
    EXPECT_EQ(Special()[0].OLDW, 0);
    EXPECT_EQ(Special()[1].OLDW, 800); // the right edge of 800 outgrew 700 too
    EXPECT_EQ(Special()[3].Slots[0].ARTICUL, QStringLiteral("OLD"));
    EXPECT_TRUE(Special()[3].Set);
}

TEST_F(EdgeProfileRunTest, ABalconyBlockAddsTheBottomLineOfTheWholeBlock)
{
    Designer.Tip = 3;
    // The three widths add up to 1200 + 1200 + 700 = 3100. The extra line keeps that as its
    // length, while its end point is drawn at a tenth, 310.
    Designer.Spins = {{QStringLiteral("BSpinEdit2"), 1200}, {QStringLiteral("BSpinEdit4"), 1200},
                      {QStringLiteral("BSpinEdit6"), 700}};
    Designer.Flags[QStringLiteral("RadioButton3")] = true;
    {
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        Panel.Raspr();
    }
    // Four edges of the model and, as the last record, the line of the block.
    ASSERT_EQ(Extenders().size(), 5u);
    const SegmentProfileRecord &block = Extenders().back();
    EXPECT_EQ(block.X1, 0);
    EXPECT_EQ(block.Y1, 0);
    EXPECT_DOUBLE_EQ(block.X2, 3100 / 10.0);
    EXPECT_EQ(block.Y2, 0);
    EXPECT_EQ(block.EndAngle1, 90);
    EXPECT_EQ(block.EndAngle2, 90);
    EXPECT_DOUBLE_EQ(block.Slots[0].L, 3100);
}

TEST_F(EdgeProfileRunTest, AModelWithoutContoursLeavesPicturesAndTablesAsTheyWere)
{
    // An empty line model has no edges, so both runs have to stop before they clear a picture or
    // resize a table.
    Calc().LineModel = TLineModel();
    QImage before(100, 50, QImage::Format_RGB32);
    before.fill(Qt::red);
    // A red image shows up as changed as soon as either run draws on it or replaces it.
    Panel.Images[2] = Panel.Images[3] = before;
    Extenders() = EarlierRecords();
    Panel.Raspr();
    Panel.VvedrisExecute(nullptr);
    EXPECT_EQ(Panel.Images[2], before);
    EXPECT_EQ(Panel.Images[3], before);
    EXPECT_EQ(Extenders().size(), 4u);
    EXPECT_EQ(ExtenderUser.Asked, 0);
}

TEST_F(EdgeProfileRunTest, MoreThanAThousandEdgesStopWithARangeErrorAndTheFlagEnds)
{
    // A saw tooth of 1001 edges.
    RegionVertices teeth;
    // Counting from 0 to 1001 gives 1002 points, and joining neighbours gives 1001 edges, one more
    // than the table takes.
    for (int i = 0; i <= 1001; ++i)
        teeth.push_back({double(i), double(i % 2), 0, 0});
    Calc().LineModel.Regions(0) = teeth;
    try {
        // Leaving the block through the exception also ends the mode, which the last check
        // confirms.
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        Panel.PricPr();
        FAIL() << "no error";
    } catch (const ERangeError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("SpecialProfileTable"))) << error.Message().toStdString();
    }
    // The first thousand records stay in the table; the error comes at the one after them.
    EXPECT_EQ(Special().size(), 1000u);
    EXPECT_FALSE(Recalc().ProfilesSilentRun);
}

// A suite name of its own lets a GoogleTest filter pick or leave out the screenshots, while the
// set-up is inherited.
class EdgeProfileScreenshots : public EdgeProfileRunTest {};

// Each dialog as it asks about the first edge.
TEST_F(EdgeProfileScreenshots, TheExtenderAndSpecialProfileDialogs)
{
    // The picture is taken while the dialog is visible, and Esc then lets the run go on to the
    // next edge.
    const auto shoot = [](const char *FileName) {
        return [FileName](QDialog &Form) {
            SaveScreenshot(Form, QString::fromLatin1(FileName));
            QTest::keyClick(&Form, Qt::Key_Escape);
        };
    };
    const auto close = [](QDialog &Form) { QTest::keyClick(&Form, Qt::Key_Escape); };
    {
        TRasprF form;
        // Three further steps close the dialog for the remaining edges; without them the run would
        // wait for an answer.
        ScriptedUser user(form, {shoot("raspr.png"), close, close, close});
        Panel.Raspr();
    }
    TPricprF form;
    ScriptedUser user(form, {shoot("pricpr.png"), close, close, close});
    Panel.PricPr();
}
