/*
 * Checks where a calculation warning goes under different session flags. One AddCalcWarning call
 * can reach a message box, the log callback, the summary, the change document and the
 * calculation's message list, or it can end in an ECalcWarning. The flags and both documents
 * belong to the session and not to the test, so the fixture clears them before and after each
 * case. Boxes and log lines are caught in lists to be counted.
 */
#include "offers/calc_warnings.h"

#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/message_list.h"
#include "platform/message_dialog.h"

namespace {

// The session's flags as one case sets them; all cleared afterwards.
struct WarningFlags {
    // The cases fill these by position, so a new flag belongs at the end or every brace list below
    // changes its meaning.
    bool Server = false;
    bool EditMode = false;
    bool Stored = false;
    bool Loading = false;
    bool Strict = false;
    bool Quiet = false;
};

class CalcWarningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answering mrOk at once keeps a test from waiting for a user. The handler captures the
        // fixture, so TearDown must put the former one back before the fixture is gone.
        FPrevious = SetMessageDialogHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            boxes << text;
            return int(mrOk);
        });
        OffersChangeDoc().Clear();
        Calc().CalcMessageList.Clear();
    }
    void TearDown() override
    {
        Set({});
        SetMessageDialogHandler(FPrevious);
        OffersChangeDoc().Clear();
        Calc().CalcMessageList.Clear();
    }
    // Sets all six flags on each call, so nothing is carried over from the case before; an empty
    // list clears them.
    static void Set(const WarningFlags &f)
    {
        Flags().ServiceMode = f.Server;
        Calc().ConstrSessionActive = f.EditMode;
        Calc().StoredRecalculation = f.Stored;
        Recalc().LoadingConstructionFromBase = f.Loading;
        Recalc().StrictCalc = f.Strict;
        Recalc().QuietWarnings = f.Quiet;
    }

    QStringList boxes;
    QStringList log;
    // The first callback keeps the message type in front of the text, as in "0:text". The second
    // supplies the label that opens each summary entry.
    CalcWarnings warnings{[this](const QString &s, int dtype) { log << QString::number(dtype) + u':' + s; },
                          [] { return QStringLiteral("17-3"); }};

private:
    MessageDialogHandler FPrevious;
};

} // namespace

TEST_F(CalcWarningsTest, ShowsLogsAndRecordsByTheFlags)
{
    struct Case {
        const char *Name;
        WarningFlags Flags;
        bool Box;
    };
    // The third case has the strict flag but no EditMode, so the warning is shown instead of
    // raised. In the fourth, Server keeps a strict, loaded recalculation from raising and also
    // holds back the box.
    const QList<Case> cases = {
        {"interactive", {}, true},
        {"quiet recalculation", {false, false, true, true, false, true}, false},
        {"strict without a loaded model", {false, false, true, true, true, false}, true},
        {"order server, strict and loaded", {true, true, true, true, true, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Set(c.Flags);
        boxes.clear();
        log.clear();
        warnings.ClearSummary();
        OffersChangeDoc().Clear();
        Calc().CalcMessageList.Clear();
        // The braces tell the outputs apart: the log and the change document receive the text
        // without them, the summary and the message list with them. The angle brackets have to
        // survive in all four.
        warnings.AddCalcWarning(QStringLiteral("{Нет профиля} <X>"));
        EXPECT_EQ(boxes.size(), c.Box ? 1 : 0);
        EXPECT_EQ(log, QStringList{QStringLiteral("0:Нет профиля <X>")});
        EXPECT_EQ(warnings.Summary(), QStringLiteral("17-3: {Нет профиля} <X>"));
        TXMLItem *records = OffersChangeDoc().Root()->NamedItem(QStringLiteral("Warnings"));
        ASSERT_EQ(records->Count(), 1);
        EXPECT_EQ(records->SubItems(0)->Name(), QStringLiteral("1"));
        EXPECT_EQ(records->SubItems(0)->NamedItem(QStringLiteral("V2"))->Text(), QStringLiteral("Нет профиля <X>"));
        ASSERT_EQ(Calc().CalcMessageList.Root()->Count(), 1);
        EXPECT_EQ(Calc().CalcMessageList.Root()->SubItems(0)->NamedItem(QStringLiteral("NAME"))->Text(),
                  QStringLiteral("{Нет профиля} <X>"));
    }
}

TEST_F(CalcWarningsTest, SummaryLinesAreSeparatedByTwoCarriageReturns)
{
    // Quiet keeps the boxes away; the summary is still collected.
    Set({false, false, false, false, false, true});
    warnings.AddCalcWarning(QStringLiteral("a"));
    warnings.AddCalcWarning(QStringLiteral("b"));
    EXPECT_EQ(warnings.Summary(), QStringLiteral("17-3: a\r\r17-3: b"));
    // The second record is also named "1", so records are told apart by position, not by name.
    EXPECT_EQ(OffersChangeDoc().Root()->NamedItem(QStringLiteral("Warnings"))->SubItems(1)->Name(),
              QStringLiteral("1"));
}

TEST_F(CalcWarningsTest, AStrictRecalculationOfALoadedPositionRaisesTheWarningAndRecordsNothing)
{
    // Everything but Server and Quiet is on, the combination that turns a warning into an error.
    Set({false, true, true, true, true, false});
    try {
        warnings.AddCalcWarning(QStringLiteral("{Нет профиля}"));
        FAIL() << "no error";
    } catch (const ECalcWarning &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Нет профиля"));
    }
    // The log line is written even though the call throws, and with type 1 instead of 0.
    EXPECT_EQ(log, QStringList{QStringLiteral("1:Нет профиля")});
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(warnings.Summary().isEmpty());
    EXPECT_EQ(Calc().CalcMessageList.Root()->Count(), 0);
}
