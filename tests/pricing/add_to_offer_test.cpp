// Adding the calculated construction to its order: what reaches the orders
// database in which order, what is left when a step refuses, and what the
// user is told.

#include "pricing_test_support.h"
#include "recording_steps.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/offers_change_log.h"
#include "data/matlist.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One dialog as the user met it. The tests check both text and type, because a warning, an error
// and a success may come at the same place in the list.
struct Shown {
    QString Text;
    TMsgDlgType Type;
};

// Runs the adding action with recording steps. The steps, the KomPred action and the closing
// handler all write to one list, so a single comparison checks the order across the three.
class AddToOfferTest : public PanelTest {
protected:
    AddToOfferTest()
    {
        Panel.StepsOverride = &Steps;
        Panel.Action(QStringLiteral("KomPred")).OnExecute = [this](PanelControl *) {
            Calls << QStringLiteral("KomPred");
            // This price is the one the success test finds again in the change record, which shows
            // that the record is filled after KomPred has run.
            Panel.Offer.PositionTotal = 123.45;
        };
        Panel.OnClosePanel = [this] { Calls << QStringLiteral("Close"); };
        // The handler stands in for the user: a confirmation gets the test's answer and other
        // messages get mrOk. It captures this fixture, so the handler it replaces is kept and put
        // back in the destructor.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType Type, TMsgDlgButtons) {
            Messages.append({Text, Type});
            return Type == TMsgDlgType::mtConfirmation ? Answer : int(mrOk);
        });
        // Starts as changed so that the success test can see the flag cleared.
        Recalc().ConstructionChanged = true;
    }
    ~AddToOfferTest() override
    {
        SetMessageDialogHandler(FPrevious);
        Recalc().Clear();
        // The loaded order's ID outlives a test. Left at 8 by the AnotherOrder case, it would make
        // the next adding to order 7 refuse.
        ModelLoad().LoadedModelOrderID = 0;
    }

    // Runs the action; the message of its failure, empty when it ended well.
    QString Add()
    {
        // Catches only Exception, the type whose message the tests compare. Another kind of
        // exception escapes to the test framework and fails the test.
        try {
            Panel.Action(QStringLiteral("AddToOfferA")).Execute();
        } catch (const Exception &error) {
            return error.Message();
        }
        return {};
    }

    QStringList Calls;
    // Must stay below Calls: members are initialised in the order of declaration, and the steps
    // write into that list.
    RecordingSteps Steps{Calls};
    QList<Shown> Messages;
    // Read when the question appears, so a test may change it at any time before Add().
    int Answer = mrYes;

private:
    MessageDialogHandler FPrevious;
};

// Translated during static initialisation, before a fixture exists, so TranslateText has to work
// without any set-up by the tests.
const QString Done = TranslateText(QStringLiteral("{Операция выполнена}."));

TEST_F(AddToOfferTest, AddsAppliesWritesAndLogsThenCloses)
{
    EXPECT_EQ(Add(), QString());
    // The rights come before the first write, and pricing and uniformity before the save. The save
    // is made suspended and its writer starts only after Apply, so a refusal up to there leaves no
    // running writer. The log names order 7 and position 42.
    EXPECT_EQ(Calls, (QStringList{"Rights", "Append 7", "KomPred", "Uniform", "Save suspended", "Apply", "Writer",
                                  "Log 7 42 1", "Close"}));
    EXPECT_TRUE(Recalc().AddedToOrder);
    EXPECT_FALSE(Recalc().ConstructionChanged);
    EXPECT_TRUE(Panel.CloseRequested());
    EXPECT_EQ(Designer.Calls.last(), QStringLiteral("ShowModelPage"));
    // The question and then the result. It is an assertion because the lines below index the
    // second message.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1].Text, Done);
    EXPECT_EQ(Messages[1].Type, TMsgDlgType::mtInformation);
    // The change record holds the new version with the position's price.
    TXMLItem *price = OffersChangeDoc().Root()->NamedItem(QStringLiteral("ConstrParams"))->NamedItem(
        QStringLiteral("Цена"));
    EXPECT_DOUBLE_EQ(price->NamedItem(QStringLiteral("V2"))->AsFloat(), 123.45);
    // A position new to the order has no earlier price, so the old value stays empty.
    EXPECT_EQ(price->NamedItem(QStringLiteral("V1"))->Text(), QString());
}

TEST_F(AddToOfferTest, CancelChangesNothing)
{
    Answer = mrCancel;
    EXPECT_EQ(Add(), QString());
    // Not even the rights are checked, so the question has to come before the first step.
    EXPECT_TRUE(Calls.isEmpty());
    EXPECT_FALSE(Recalc().AddedToOrder);
    EXPECT_FALSE(Panel.CloseRequested());
}

// One way for the adding to be refused. Arrange plants the cause, and Message is the text or the
// translation key of the error expected.
struct Refusal {
    const char *Name;
    std::function<void(RecordingSteps &, PricingPanel &)> Arrange;
    const char *Message;
    QStringList Calls; // every step taken
};

class AddToOfferRefusals : public AddToOfferTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AddToOfferRefusals, LeaveNoPositionNorWriterNorLog)
{
    GetParam().Arrange(Steps, Panel);
    // Plain texts such as "no rights" go through the translation too and have to come back
    // unchanged; only keys in braces are looked up.
    EXPECT_EQ(Add(), TranslateText(QString::fromUtf8(GetParam().Message)));
    EXPECT_EQ(Calls, GetParam().Calls);
    EXPECT_FALSE(Recalc().AddedToOrder);
    EXPECT_FALSE(Panel.CloseRequested());
    EXPECT_EQ(Messages.size(), 1); // the question alone
}

// The cases follow the order of the steps, and the clean-up grows with them. Rights and a foreign
// order stop before "Append 7" and leave nothing to undo. From there on each refusal ends in
// "Cancel", and a failure of Apply also discards the writer and removes what was saved for
// position 42.
INSTANTIATE_TEST_SUITE_P(
    Steps, AddToOfferRefusals,
    ::testing::Values(
        Refusal{"Rights", [](RecordingSteps &S, PricingPanel &) { S.Failures[QStringLiteral("Rights")] = QStringLiteral("no rights"); },
                "no rights", {"Rights"}},
        Refusal{"AnotherOrder", [](RecordingSteps &, PricingPanel &) { ModelLoad().LoadedModelOrderID = 8; },
                "{Несовпадение ID заказа и данных XML}!", {"Rights"}},
        Refusal{"FinalFormula",
                [](RecordingSteps &, PricingPanel &P) { P.Offer.FinalFormula = {true, QStringLiteral("bad formula")}; },
                "bad formula", {"Rights", "Append 7", "KomPred", "Cancel"}},
        // Refused before the save wrote anything: no marks or bars to remove.
        Refusal{"Uniformity",
                [](RecordingSteps &S, PricingPanel &) { S.Failures[QStringLiteral("Uniform")] = QStringLiteral("mixed fittings"); },
                "mixed fittings",
                {"Rights", "Append 7", "KomPred", "Uniform", "Cancel"}},
        Refusal{"Save", [](RecordingSteps &S, PricingPanel &) { S.Failures[QStringLiteral("Save")] = QStringLiteral("save failed"); },
                "save failed",
                {"Rights", "Append 7", "KomPred", "Uniform", "Save suspended", "Cancel"}},
        // The save wrote its marks and bars and left a writer: both go again.
        Refusal{"Apply", [](RecordingSteps &S, PricingPanel &) { S.Failures[QStringLiteral("Apply")] = QStringLiteral("apply failed"); },
                "apply failed",
                {"Rights", "Append 7", "KomPred", "Uniform", "Save suspended", "Apply", "Cancel", "Discard",
                 "Remove 42"}}),
    [](const ::testing::TestParamInfo<Refusal> &Info) { return std::string(Info.param.Name); });

TEST_F(AddToOfferTest, TheOrdersOwnCalculationIsAdded)
{
    // The counterpart of the AnotherOrder case: the ID equals that of the order being added to, so
    // the check lets it pass.
    ModelLoad().LoadedModelOrderID = 7;
    EXPECT_EQ(Add(), QString());
    EXPECT_TRUE(Recalc().AddedToOrder);
}

TEST_F(AddToOfferTest, AWriterFailureIsShownInPlaceOfSuccessAndThePositionStaysAdded)
{
    Steps.WriterFailure = QStringLiteral("writer failed");
    EXPECT_EQ(Add(), QString());
    EXPECT_TRUE(Calls.contains(QStringLiteral("Log 7 42 1")));
    EXPECT_TRUE(Recalc().AddedToOrder);
    // The failure takes the place of the success text, so there are still two messages and not
    // three.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1].Text, QStringLiteral("writer failed"));
    EXPECT_EQ(Messages[1].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Panel.CloseRequested());
}

TEST_F(AddToOfferTest, UniformityComparesWhatTheSaveStores)
{
    CalcState &calc = Panel.Calc();
    // The save reads this variable as an integer; the "1" is expected back as U90.
    AppendGlobal(calc, QStringLiteral("НЕСТАНДАРТ"), QStringLiteral("1"));
    Panel.State().LamColorName = QStringLiteral("Дуб");
    EXPECT_EQ(Add(), QString());
    // Holds a value only once the uniformity step was reached, so it is asserted before it is
    // dereferenced.
    ASSERT_TRUE(Steps.Uniformity);
    EXPECT_EQ(Steps.Uniformity->OfferID, 7);
    EXPECT_EQ(Steps.Uniformity->ConstrID, 42);
    EXPECT_EQ(Steps.Uniformity->U90, 1);
    EXPECT_EQ(Steps.Uniformity->ColorName, QStringLiteral("Дуб"));
    // Takes the ID from the record the fixture's data set stands on, so the test does not depend
    // on particular ID values.
    const auto id = [&](const char *Set) {
        return Fixture.Set(QString::fromLatin1(Set)).FieldByName(QStringLiteral("ID"))->AsInteger();
    };
    EXPECT_EQ(Steps.Uniformity->ProfSysID, id("profsys"));
    EXPECT_EQ(Steps.Uniformity->FurnID, id("furn"));
    EXPECT_EQ(Steps.Uniformity->CTID, id("constrtypes"));
    EXPECT_EQ(Steps.Uniformity->UTypeID, id("Utypes"));
}

struct OffcutCase {
    const char *OptNPS;
    int uOptProfile;
    bool Warning;
};

class AddToOfferOffcuts : public AddToOfferTest, public ::testing::WithParamInterface<OffcutCase> {};

TEST_P(AddToOfferOffcuts, AddTheirWarningToTheSuccessMessage)
{
    matlist line;
    line.OptNPS = QString::fromLatin1(GetParam().OptNPS);
    line.uOptProfile = GetParam().uOptProfile;
    MaterialList &lines = Panel.Calc().CalcSpisok;
    // Last is the index of the last row, not a count: two rows give 1. The blank row in front
    // shows that the search goes past the first line.
    lines.Rows = {matlist{}, line};
    lines.Last = 1;
    EXPECT_EQ(Add(), QString());
    ASSERT_EQ(Messages.size(), 2);
    // The warning is joined to the success text in one message, and only the dialog's type changes
    // with it.
    const QString warning = Done + QStringLiteral("\r\r") +
                            TranslateText(QStringLiteral("{В заказ необходимо добавить обрезки профиля}!"));
    EXPECT_EQ(Messages[1].Text, GetParam().Warning ? warning : Done);
    EXPECT_EQ(Messages[1].Type, GetParam().Warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation);
}

// A code matches at either end of the list, as in "97,12" and "12,99", but only as a whole entry:
// "197" contains 97 and gives no warning. The numeric field is enough by itself when the list is
// empty.
INSTANTIATE_TEST_SUITE_P(Codes, AddToOfferOffcuts,
                         ::testing::Values(OffcutCase{"97,12", 0, true}, OffcutCase{"12,99", 0, true},
                                           OffcutCase{"197", 0, false}, OffcutCase{"", 98, true},
                                           OffcutCase{"", 0, false}));

} // namespace
