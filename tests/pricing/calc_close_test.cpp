// Closing the calculation: when a stored position is saved and how, what the
// collecting modes take, the orders window's buffer of pieces and lines, and
// what a failure leaves.

#include "material_lines.h"
#include "pricing_test_support.h"
#include "recording_steps.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/new_calc_setup.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "data/maintenance/writer_threads.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/closing/calc_close.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Prepares an open, changed calculation of a stored position, so that a plain Close() asks, saves
// and logs. Each test then alters only the condition it is about. The actions and the steps write
// into the same list, which gives their common order.
class CalcCloseTest : public PanelTest {
protected:
    CalcCloseTest()
    {
        Panel.StepsOverride = &Steps;
        // The stored position that the steps report; it returns as the 42 in "Log 7 42 2" and is
        // what a loaded model's construction ID is compared with.
        Steps.Position = 42;
        for (const char *name : {"KomPred", "PrizeCC", "SaveRedict"})
            Panel.Action(QString::fromLatin1(name)).OnExecute = [this, name](PanelControl *) {
                // The handler copies the pointer, not the text. That suffices because the names
                // are string literals, which live as long as the program.
                Calls << QString::fromLatin1(name);
            };
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Questions << Text;
            // Unlike a handler that looks at the dialog's type, this one gives the same answer to
            // every message.
            return Answer;
        });
        CalcClosingHooks().Log = [this](const QString &Text, int Kind) { LogLines.append({Text, Kind}); };
        CalcState &calc = Panel.Calc();
        // The closing reads this variable as an integer before it saves, so without it a saving
        // test would end in a conversion error.
        AppendGlobal(calc, QStringLiteral("НЕСТАНДАРТ"), QStringLiteral("0"));
        calc.XG = 1000;
        calc.YG = 1200;
        // The pieces counted are ConstrCount times ProductQty, here 1 × 2 = 2, which is the
        // quantity the mode cases expect in the buffer.
        calc.ConstrCount = 1;
        Panel.State().ProductQty = 2;
        RecalcSession &session = Recalc();
        // A closing does nothing while this is false.
        session.CalcOpen = true;
        session.ConstructionChanged = true;
    }
    ~CalcCloseTest() override
    {
        SetMessageDialogHandler(FPrevious);
        // The hooks are shared by the tests and their functions capture this fixture or a test's
        // locals, so they must not outlast it.
        CalcClosingHooks() = {};
        Recalc().Clear();
        ModelLoad().LoadedModelOrderID = 0;
        ModelLoad().LoadedModelConstructionID = 0;
        // Both documents are shared as well. Old prices, warnings or a previous construction would
        // otherwise show up in the next test's checks.
        OffersChangeDoc().Clear();
        LastConstructionDoc().Clear();
    }

    // Closes; the message of its failure, empty when it ended well.
    QString Close()
    {
        // Checks on each call that the two ways of telling a failure agree: the text raised is
        // also the one kept in CalcCloseError, and a closing that ends well leaves that field
        // empty.
        try {
            Panel.CalcOnDestroy();
        } catch (const Exception &error) {
            EXPECT_EQ(Recalc().CalcCloseError, error.Message());
            return error.Message();
        }
        EXPECT_EQ(Recalc().CalcCloseError, QString());
        return {};
    }

    QStringList Calls;
    RecordingSteps Steps{Calls};
    QStringList Questions;
    int Answer = mrYes;
    QList<std::pair<QString, int>> LogLines;

private:
    MessageDialogHandler FPrevious;
};

const QString SaveQuestion = TranslateText(QStringLiteral("{Сохранить изменения в заказе?}"));

TEST_F(CalcCloseTest, AClosedCalculationIsLeftAlone)
{
    Recalc().CalcOpen = false;
    // Close() expects an empty error after a good end, so this also shows that an old error is
    // cleared although the calculation was already closed.
    Recalc().CalcCloseError = QStringLiteral("old");
    EXPECT_EQ(Close(), QString());
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_EQ(Recalc().CalcBufferQty, 0);
}

// A mode of the session with the user's answer, whether the question is put at all, and the calls
// expected.
struct ModeCase {
    const char *Name;
    std::function<void(RecalcSession &)> Arrange;
    int Answer;
    bool Asked;
    QStringList Calls;
};

class CalcCloseModes : public CalcCloseTest, public ::testing::WithParamInterface<ModeCase> {};

// What the last closing left for the next construction before this one.
void KeepPreviousConstruction()
{
    // A root name that no closing writes, so a test can tell a document that was replaced from one
    // left as it was.
    LastConstructionDoc().LoadFromBytes("<Previous/>");
}

TEST_P(CalcCloseModes, DecideWhatIsSaved)
{
    GetParam().Arrange(Recalc());
    Answer = GetParam().Answer;
    KeepPreviousConstruction();
    EXPECT_EQ(Close(), QString());
    EXPECT_EQ(Calls, GetParam().Calls);
    // Compares the whole list, so a question put twice fails as well as one missing.
    EXPECT_EQ(Questions, GetParam().Asked ? QStringList{SaveQuestion} : QStringList{});
    // Counted in the buffer whether saved or not.
    EXPECT_EQ(Recalc().CalcBufferQty, 2);
    EXPECT_EQ(Recalc().LastAddedQty, 2);
    EXPECT_EQ(Recalc().LastQty, 2);
    // The next construction repeats this one, saved or not.
    EXPECT_EQ(LastConstructionDoc().Root()->UpperName(), QStringLiteral("BRELMOXMODELFILE"));
}

// The change is logged once the position is saved, before the order's post
// starts a change record of its own.
const QStringList Saved{"PrizeCC",    "KomPred",   "Uniform", "Post",      "Save running",
                        "Log 7 42 2", "PostOrder", "Watch",   "SaveRedict"};
// The collecting modes still price the construction, because their lines and sums need it, but
// take none of the steps that check, post, save or log.
const QStringList Collected{"PrizeCC", "KomPred", "SaveRedict"};

void Silent(RecalcSession &S)
{
    // No question is put in this mode. The silent cases answer mrNo and still save, which shows
    // that the answer is not consulted.
    S.SilentRecalc = true;
}

// Each case differs from the plain save in a few calls. Answering no, or having no change, leaves
// only SaveRedict. Silent drops the question and "Uniform". OfferLoad drops "PostOrder". A
// position loaded from the base is located between PrizeCC and KomPred. The last five cases only
// collect, even when the user answers yes.
INSTANTIATE_TEST_SUITE_P(
    Flags, CalcCloseModes,
    ::testing::Values(
        ModeCase{"AnsweredYes", [](RecalcSession &) {}, mrYes, true, Saved},
        ModeCase{"AnsweredNo", [](RecalcSession &) {}, mrNo, true, {"SaveRedict"}},
        ModeCase{"NoStoredPosition", [](RecalcSession &S) { S.ConstructionChanged = false; }, mrYes, false,
                 {"SaveRedict"}},
        ModeCase{"Silent", Silent, mrNo, false,
                 {"PrizeCC", "KomPred", "Post", "Save running", "Log 7 42 2", "PostOrder", "Watch", "SaveRedict"}},
        ModeCase{"SilentOfferFile",
                 [](RecalcSession &S) {
                     Silent(S);
                     // Brings "Uniform" back into the silent save and turns the last number of the
                     // log from 2 to 1, as pasting from the buffer does.
                     S.Requests.OfferFile = true;
                 },
                 mrNo, false,
                 {"PrizeCC", "KomPred", "Uniform", "Post", "Save running", "Log 7 42 1", "PostOrder", "Watch",
                  "SaveRedict"}},
        ModeCase{"BufferPaste", [](RecalcSession &S) { S.BufferPaste = true; }, mrYes, true,
                 {"PrizeCC", "KomPred", "Uniform", "Post", "Save running", "Log 7 42 1", "PostOrder", "Watch",
                  "SaveRedict"}},
        ModeCase{"OfferLoadPostsNoOrder", [](RecalcSession &S) { S.Requests.OfferLoad = true; }, mrYes, true,
                 {"PrizeCC", "KomPred", "Uniform", "Post", "Save running", "Log 7 42 2", "Watch", "SaveRedict"}},
        ModeCase{"LoadedFromBase",
                 [](RecalcSession &S) {
                     S.LoadingConstructionFromBase = true;
                     // The ID that "Locate 42" has to ask for, before KomPred runs.
                     S.LoadedConstructionID = 42;
                 },
                 mrYes, true,
                 {"PrizeCC", "Locate 42", "KomPred", "Uniform", "Post", "Save running", "Log 7 42 2", "PostOrder",
                  "Watch", "SaveRedict"}},
        ModeCase{"BatchLoad",
                 [](RecalcSession &S) {
                     Silent(S);
                     // Outranks the silent save: with both flags set the position is collected and
                     // not written.
                     S.BatchLoad = true;
                 },
                 mrNo, false, Collected},
        ModeCase{"ReportData", [](RecalcSession &S) { S.Requests.ReportData = true; }, mrYes, true, Collected},
        ModeCase{"RequestSummary", [](RecalcSession &S) { S.Requests.ExternalOffer = true; }, mrYes, true,
                 Collected},
        ModeCase{"CalcExtract", [](RecalcSession &S) { S.Requests.CalcExtract = true; }, mrYes, true, Collected},
        ModeCase{"Recalc", [](RecalcSession &S) { S.RecalcMode = true; }, mrYes, true, Collected}),
    [](const ::testing::TestParamInfo<ModeCase> &Info) { return std::string(Info.param.Name); });

// A new construction left with a discount the pricing refuses: the closing
// ends, and the next construction repeats the one before.
TEST_F(CalcCloseTest, AConstructionWithARefusedDiscountClosesAndIsNoneToRepeat)
{
    // With nothing to save, PrizeCC and KomPred are not run. The refused discount therefore cannot
    // stop the closing, and shows only in the document kept for the next construction.
    Recalc().ConstructionChanged = false;
    Panel.State().DiscountLineVisible[1] = true;
    Panel.State().RR[1] = QStringLiteral("150");
    KeepPreviousConstruction();
    EXPECT_EQ(Close(), QString());
    EXPECT_EQ(Calls, QStringList{QStringLiteral("SaveRedict")});
    EXPECT_EQ(LastConstructionDoc().Root()->Name(), QStringLiteral("Previous"));
}

TEST_F(CalcCloseTest, AnInteractiveSaveIsLoggedInTheOrdersWindow)
{
    QStringList kept;
    Panel.State().OfferDSC = QStringLiteral("offer terms");
    Panel.State().DrawingDSC = QStringLiteral("drawing terms");
    // The texts arrive with the offer's first and the drawing's second. The function writes into a
    // local list, so the closing has to run inside this test.
    CalcClosingHooks().KeepOtherConditions = [&](const QString &Offer, const QString &Drawing) {
        kept << Offer << Drawing;
    };
    EXPECT_EQ(Close(), QString());
    EXPECT_EQ(kept, (QStringList{"offer terms", "drawing terms"}));
    ASSERT_EQ(LogLines.size(), 1);
    EXPECT_EQ(LogLines[0].first,
              TranslateText(QStringLiteral("{Изменения сохранены}! {Позиция} ")) + QStringLiteral("3 / P3 00:00:00 00:00:00"));
    // A successful save is logged with kind 2; the failure of a writer comes with kind 1.
    EXPECT_EQ(LogLines[0].second, 2);
    EXPECT_EQ(LastConstructionDoc().Root()->UpperName(), QStringLiteral("BRELMOXMODELFILE"));
}

TEST_F(CalcCloseTest, ARunningWritersFailureReachesTheOrdersWindowsLog)
{
    Steps.WriterFailure = QStringLiteral("writer failed");
    // The writer's failure is not raised: the position is already saved, so the closing ends well
    // and only the log tells of it.
    EXPECT_EQ(Close(), QString());
    // Guards the index below. Only the first line is compared, and further lines are allowed.
    ASSERT_FALSE(LogLines.isEmpty());
    EXPECT_EQ(LogLines[0], std::make_pair(QStringLiteral("writer failed"), 1));
}

// A cause of failure with the text raised. Calls ends at the last step reached, so it also shows
// what had to be undone.
struct FailureCase {
    const char *Name;
    std::function<void(RecordingSteps &, CalcState &)> Arrange;
    QString Message;
    QStringList Calls;
};

class CalcCloseFailures : public CalcCloseTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CalcCloseFailures, AreKeptAndRaisedWithNothingLogged)
{
    GetParam().Arrange(Steps, Panel.Calc());
    KeepPreviousConstruction();
    EXPECT_EQ(Close(), GetParam().Message);
    // None of the lists holds "SaveRedict": a failure leaves the closing before that last action.
    EXPECT_EQ(Calls, GetParam().Calls);
    EXPECT_TRUE(LogLines.isEmpty());
    // A refused construction is none to repeat.
    EXPECT_EQ(LastConstructionDoc().Root()->Name(), QStringLiteral("Previous"));
}

// The checks of the pricing refuse the construction as the real actions do.
void Refuse(const char *Action, const QString &Message)
{
    // Replaces the fixture's recording handler, so the refusing action does not appear in Calls: a
    // refusal in PrizeCC leaves the list empty, and one in KomPred leaves only "PrizeCC". The
    // message is captured by value because the handler runs after this function has returned.
    Ctrl->Action(QString::fromLatin1(Action)).OnExecute = [Message](PanelControl *) { throw Exception(Message); };
}

void SetNonStandard(CalcState &Calc, const QString &Value)
{
    // FindGlobal gives the index into the list of values, so the variable must already exist; the
    // fixture adds it.
    Calc.GlobalVarValues[FindGlobal(Calc, QStringLiteral("НЕСТАНДАРТ"))] = Value;
}

// The IDs of order and position, the variable and the final formula are checked after pricing and
// before the first step, so those cases stop at KomPred. Uniformity fails before "Post" and needs
// no "Cancel"; a failed save comes after it and does.
INSTANTIATE_TEST_SUITE_P(
    Steps, CalcCloseFailures,
    ::testing::Values(
        FailureCase{"AnotherOrder", [](RecordingSteps &, CalcState &) { ModelLoad().LoadedModelOrderID = 8; },
                    TranslateText(QStringLiteral("{Несовпадение ID заказа и данных XML}!")), {"PrizeCC", "KomPred"}},
        FailureCase{"AnotherPosition",
                    [](RecordingSteps &, CalcState &) { ModelLoad().LoadedModelConstructionID = 41; },
                    TranslateText(QStringLiteral("{Несовпадение ID конструкции и данных XML}!")),
                    {"PrizeCC", "KomPred"}},
        FailureCase{"NonStandardNoInteger", [](RecordingSteps &, CalcState &C) { SetNonStandard(C, QStringLiteral("1.5")); },
                    QStringLiteral("'1.5' is not a valid integer value"), {"PrizeCC", "KomPred"}},
        FailureCase{"NonStandardMissing",
                    [](RecordingSteps &, CalcState &C) {
                        // Names and values are matched by index, so both lists are emptied
                        // together. The missing variable then reads as an empty text, which is no
                        // integer.
                        C.GlobalVarNames.clear();
                        C.GlobalVarValues.clear();
                    },
                    QStringLiteral("'' is not a valid integer value"), {"PrizeCC", "KomPred"}},
        FailureCase{"FinalFormula",
                    [](RecordingSteps &, CalcState &) { Ctrl->Offer.FinalFormula = {true, QStringLiteral("bad formula")}; },
                    QStringLiteral("bad formula"), {"PrizeCC", "KomPred"}},
        FailureCase{"Uniformity",
                    [](RecordingSteps &S, CalcState &) { S.Failures[QStringLiteral("Uniform")] = QStringLiteral("mixed"); },
                    QStringLiteral("mixed"), {"PrizeCC", "KomPred", "Uniform"}},
        FailureCase{"Save",
                    [](RecordingSteps &S, CalcState &) { S.Failures[QStringLiteral("Save")] = QStringLiteral("lost"); },
                    QStringLiteral("lost"), {"PrizeCC", "KomPred", "Uniform", "Post", "Save running", "Cancel"}},
        FailureCase{"BarsTooShort",
                    [](RecordingSteps &, CalcState &) { Refuse("PrizeCC", QStringLiteral("bar too short")); },
                    QStringLiteral("bar too short"), {}},
        FailureCase{"DiscountAbove100",
                    [](RecordingSteps &, CalcState &) { Refuse("KomPred", QStringLiteral("discount above 100 %")); },
                    QStringLiteral("discount above 100 %"), {"PrizeCC"}}),
    [](const ::testing::TestParamInfo<FailureCase> &Info) { return std::string(Info.param.Name); });

TEST_F(CalcCloseTest, APositionSavedAsNewKeepsOnlyTheWarningsOfTheChangeRecord)
{
    // The first round saves over the stored position and keeps the old price of 10. The second
    // saves a pasted one, which has no earlier price, so V1 must be empty. The warning has to
    // survive both.
    for (bool paste : {false, true}) {
        // Fetched anew in each round, because the document is cleared at the end of the one
        // before.
        TXMLItem *root = OffersChangeDoc().Root();
        root->NamedItem(QStringLiteral("Warnings"))->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("V2"))->SetText(
            QStringLiteral("thin glass"));
        root->NamedItem(QStringLiteral("ConstrParams"))->NamedItem(QStringLiteral("Цена"))->NamedItem(QStringLiteral("V1"))->SetText(
            QStringLiteral("10"));
        Recalc().BufferPaste = paste;
        // Opened again for each round, since a closed calculation would be skipped and the checks
        // would see only the planted values.
        Recalc().CalcOpen = true;
        EXPECT_EQ(Close(), QString());
        TXMLItem *price = root->NamedItem(QStringLiteral("ConstrParams"))->NamedItem(QStringLiteral("Цена"));
        EXPECT_EQ(price->NamedItem(QStringLiteral("V1"))->Text(), paste ? QString() : QStringLiteral("10")) << paste;
        EXPECT_EQ(root->NamedItem(QStringLiteral("Warnings"))->NamedItem(QStringLiteral("1"))->NamedItem(QStringLiteral("V2"))->Text(),
                  QStringLiteral("thin glass"))
            << paste;
        OffersChangeDoc().Clear();
    }
}

// Size and flags of a construction, with the three quantities expected after closing it on a
// buffer that already holds 10 pieces.
struct CountCase {
    const char *Name;
    double XG, YG;
    bool Virtual;
    bool BatchPrepOpen;
    int BufferQty, LastAdded, LastQty;
};

class CalcCloseCounting : public CalcCloseTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CalcCloseCounting, AddsThePiecesOfCountedConstructions)
{
    const CountCase &c = GetParam();
    CalcState &calc = Panel.Calc();
    calc.XG = c.XG;
    calc.YG = c.YG;
    calc.ConstrCount = 2;
    // Doubles as a marker: a counted construction keeps the 3, and one left out has it set to 0.
    calc.CalcXML.Root()->NamedItem(QStringLiteral("OE"))->SetAsFloat(3);
    Panel.State().CheckBoxVirtual = c.Virtual;
    // Without a change there is no question and no save, which shows that the counting does not
    // depend on them.
    Recalc().ConstructionChanged = false;
    Recalc().CalcBufferQty = 10;
    Recalc().BatchPrepOpen = c.BatchPrepOpen;
    EXPECT_EQ(Close(), QString());
    EXPECT_EQ(Recalc().CalcBufferQty, c.BufferQty);
    EXPECT_EQ(Recalc().LastAddedQty, c.LastAdded);
    EXPECT_EQ(Recalc().LastQty, c.LastQty);
    EXPECT_DOUBLE_EQ(calc.CalcXML.Root()->NamedItem(QStringLiteral("OE"))->AsFloat(), c.LastAdded ? 3 : 0);
}

// The window adds 2 × 2 = 4 pieces to the 10 and makes 14, while LastQty holds only the product
// quantity of 2. A construction is left out when both sides are 1 or less, and 1.005 still passes
// as 1. A virtual one is left out at full size. With batch preparation open, LastQty stays 2
// although nothing is added.
INSTANTIATE_TEST_SUITE_P(Sizes, CalcCloseCounting,
                         ::testing::Values(CountCase{"Window", 1000, 1200, false, false, 14, 4, 2},
                                           CountCase{"OneByOne", 1, 1.005, false, false, 10, 0, 0},
                                           CountCase{"Tiny", 0.5, 0.9, false, false, 10, 0, 0},
                                           CountCase{"Virtual", 1000, 1200, true, false, 10, 0, 0},
                                           CountCase{"BatchPrepKeepsLastQty", 1, 1, false, true, 10, 0, 2}),
                         [](const ::testing::TestParamInfo<CountCase> &Info) { return std::string(Info.param.Name); });

// Which parts are fictitious, the setting, and whether the construction is then left out of the
// count.
struct FictitiousCase {
    bool Frame, Sash;
    int FConstrR;
    bool NotCounted;
};

TEST(ConstructionNotCounted, FollowsTheFictitiousConstructionSetting)
{
    // With setting 2 fictitious parts do not matter. With 1 a fictitious frame alone leaves the
    // construction out, but a sash alone does not. With 0 frame and sash must both be fictitious.
    const FictitiousCase cases[] = {
        {true, false, 2, false}, {true, true, 2, false}, {true, false, 1, true},  {false, true, 1, false},
        {true, false, 0, false}, {true, true, 0, true},  {false, false, 0, false},
    };
    for (const FictitiousCase &c : cases) {
        // Both sides are far above 1, so the rule for tiny sizes cannot decide the result.
        CountedSize size{.W = 1000, .H = 1000, .FictitiousFrame = c.Frame, .FictitiousSash = c.Sash, .FConstrR = c.FConstrR};
        EXPECT_EQ(ConstructionNotCounted(size), c.NotCounted) << c.Frame << c.Sash << c.FConstrR;
    }
    // One side of 1 or less alone still counts.
    EXPECT_FALSE(ConstructionNotCounted({.W = 1, .H = 500}));
}

TEST_F(CalcCloseTest, AnExtractingClosingMergesTheLinesAndWritesNothing)
{
    Recalc().Requests.CalcExtract = true;
    CalcState &calc = Panel.Calc();
    calc.FullSpisok =
        MaterialListOf({MaterialLine(2, "frame", 1, 2), MaterialLine(1, "sash", 1, 1), MaterialLine(2, "frame", 1, 1)});
    EXPECT_EQ(Close(), QString());
    const MaterialList &buffer = Recalc().CalcBufferList.List();
    // Last is an index, so 1 means two lines; asserted before the rows are read.
    ASSERT_EQ(buffer.Last, 1);
    EXPECT_EQ(buffer.Rows[0].prof, QStringLiteral("sash"));
    EXPECT_DOUBLE_EQ(buffer.Rows[1].znach, 3);
    EXPECT_EQ(Calls, Collected);
}

// A save writer that fails once it is let go.
class FailingWriter : public BackgroundWriter {
public:
    // Holds the thread inside run() until the test releases it, so the test decides whether the
    // writer ends before or after the watch begins.
    QSemaphore Go;

protected:
    void run() override
    {
        Go.acquire();
        // Set before run() returns, so the failure is already there when the thread reports its
        // end.
        SetFailure(QStringLiteral("disk full"));
    }
};

TEST(DatabasePositionSteps, TellTheFailureOfTheRunningWriterOnceWhetherItEndsBeforeOrAfterTheWatch)
{
    for (bool endedFirst : {false, true}) {
        auto owned = std::make_unique<FailingWriter>();
        // Taken before the pointer is moved into SetWriter, since the test still has to start,
        // release and wait for the writer.
        FailingWriter &writer = *owned;
        SetWriter(WriterThread::Save, std::move(owned));
        writer.start();
        // In this round the writer has already ended when the watch begins, so the watch must
        // notice a failure that is past and not only wait for an end to come.
        if (endedFirst) {
            writer.Go.release();
            writer.wait();
        }
        QStringList told;
        DatabasePositionSteps().WatchWriter([&](const QString &Failure) { told << Failure; });
        // Lets the writer go in the round where it is still held. In the other round run() has
        // returned, and the extra permit is taken by nobody.
        writer.Go.release();
        writer.wait();
        // A report that the writer's thread queues for this one is delivered only when events are
        // processed, so this comes before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(told, QStringList{QStringLiteral("disk full")}) << endedFirst;
        // Ends this round's writer before the next round sets its own under the same key.
        JoinWriter(WriterThread::Save);
    }
}

} // namespace
