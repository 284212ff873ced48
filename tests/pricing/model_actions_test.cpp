/*
 * Runs the panel's model commands by action name and compares what they did with recorded lists:
 * the designer's calls, the panel being hidden and shown, the messages and the save questions. The
 * fixture replaces the message and file name dialogs with handlers that answer at once, so no
 * command waits for a user. What the save question returns is set through FileName before the
 * action runs.
 */
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/save_file_name.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class ModelActionsTest : public PanelTest {
protected:
    CalcState &State = Calc();
    QStringList Shown;
    MessageDialogHandler PreviousMessages;
    SaveFileNameHandler PreviousFileNames;
    QString FileName; // what the save question answers
    QStringList Asked;

    void SetUp() override
    {
        Designer.Tip = 0;
        // Setting a handler returns the one in force. It is kept because these lambdas capture the
        // fixture and must be taken out again in TearDown before the fixture is destroyed.
        PreviousMessages = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Shown << Text;
            return int(mrOk);
        });
        PreviousFileNames = SetSaveFileNameHandler([this](const QString &Mask, const QString &Description,
                                                          const QString &) {
            // Mask and description are joined into one text, so a single comparison covers both.
            Asked << Mask + QLatin1Char('|') + Description;
            return FileName;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(PreviousMessages);
        SetSaveFileNameHandler(PreviousFileNames);
    }
};

TEST_F(ModelActionsTest, OpeningTypesHideThePanelAndLeaveTheResultsStale)
{
    // Checked while the designer is being called: by then the panel must already be hidden and not
    // yet shown again.
    Designer.OnOpeningTypes = [&] { EXPECT_EQ(Prompt.PanelShown, QList<bool>{false}); };
    // Both start true, so finding them false afterwards proves that the command reset them.
    State.CalcValid = State.PriceValid = true;
    Panel.Action(QStringLiteral("ChOpenTypes")).Execute();
    EXPECT_EQ(Designer.Calls,
              (QStringList{QStringLiteral("ShowOpeningTypes"), QStringLiteral("SetupShtulp"),
                           QStringLiteral("Image1redraw")}));
    EXPECT_EQ(Prompt.PanelShown, (QList<bool>{false, true}));
    EXPECT_FALSE(State.CalcValid);
    EXPECT_FALSE(State.PriceValid);
}

TEST_F(ModelActionsTest, AFailingStepStillBringsThePanelBack)
{
    // The second of the three steps throws. The exception must reach the caller, yet the redraw,
    // the return of the panel and the reset of the results still have to happen.
    Designer.OnSetupShtulp = [] { throw Exception(QStringLiteral("shtulp")); };
    State.CalcValid = State.PriceValid = true;
    EXPECT_THROW(Panel.Action(QStringLiteral("ChOpenTypes")).Execute(), Exception);
    EXPECT_EQ(Prompt.PanelShown, (QList<bool>{false, true}));
    EXPECT_EQ(Designer.Calls.last(), QStringLiteral("Image1redraw"));
    EXPECT_FALSE(State.CalcValid);
    EXPECT_FALSE(State.PriceValid);
}

TEST_F(ModelActionsTest, TheDrawingIsSavedAsAPngThatDecodes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Designer.Drawing = QImage(40, 30, QImage::Format_RGB32);
    Designer.Drawing.fill(Qt::white);
    // One marked pixel away from the centre also reveals a flipped picture: mirrored, it would
    // land at x 32 or y 20.
    Designer.Drawing.setPixelColor(7, 9, Qt::red);
    FileName = folder.filePath(QStringLiteral("drawing.png"));
    Panel.Action(QStringLiteral("SaveToBmpA")).Execute();
    EXPECT_EQ(Asked, QStringList{QStringLiteral("*.png|PNG Files")});
    QImage saved;
    // Naming the format makes Qt decode the file as PNG, so the extension alone would not pass.
    ASSERT_TRUE(saved.load(FileName, "PNG"));
    EXPECT_EQ(saved.size(), QSize(40, 30));
    EXPECT_EQ(saved.pixelColor(7, 9), QColor(Qt::red));
    EXPECT_EQ(Shown, QStringList{TranslateText(QStringLiteral("{Чертеж сохранен}."))});
}

TEST_F(ModelActionsTest, ACancelledQuestionSavesNothingAndAFailedWriteConfirmsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Designer.Drawing = QImage(4, 4, QImage::Format_RGB32);
    // FileName has not been set yet, which stands for a cancelled question.
    Panel.Action(QStringLiteral("SaveToBmpA")).Execute();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(Shown.isEmpty());

    // The subfolder does not exist, so the file cannot be created; the error must come out and the
    // confirmation must not appear.
    FileName = folder.filePath(QStringLiteral("missing/drawing.png"));
    EXPECT_THROW(Panel.Action(QStringLiteral("SaveToBmpA")).Execute(), EFileError);
    EXPECT_TRUE(Shown.isEmpty());
}

// The impost levelling tells the editor's models (also paused ones) and
// levelled records apart from the classic constructions it cannot level,
// and leaves the model as it was.
TEST_F(ModelActionsTest, TheBalconyImpostLevellingSaysWhyItLevelsNothing)
{
    const QString levelled = TranslateText(QStringLiteral("{Импост уже уравнен автоматически}!"));
    const QString impossible = TranslateText(QStringLiteral("{В данной конфигурации невозможно уравнять импост}!"));
    // A Tip of 7 or -7 gives the first message even with record 4, and so does a negative first
    // record under Tip 3 or 0. Tip 3 with record 4 and Tip 0 with record 0 give the second.
    const struct {
        int Tip;
        int FirstRecord;
        QString Said;
    } cases[] = {{7, 0, levelled}, {-7, 4, levelled}, {3, -2, levelled}, {0, -3, levelled},
                 {3, 4, impossible}, {0, 0, impossible}};
    // Resets the alignment records however the test ends, so the loop's values do not stay in
    // State.
    const auto clear = qScopeGuard([this] { State.LineModel.BAlign() = {}; });
    for (const auto &c : cases) {
        Designer.Tip = c.Tip;
        State.LineModel.BAlign().REC[0] = c.FirstRecord;
        Shown.clear();
        Panel.Action(QStringLiteral("MakeBalRecA")).Execute();
        EXPECT_EQ(Shown, QStringList{c.Said}) << c.Tip << " " << c.FirstRecord;
        EXPECT_EQ(State.LineModel.BAlign().REC[0], c.FirstRecord);
    }
}

} // namespace
