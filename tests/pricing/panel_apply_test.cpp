// Applying the selected systems on the calculation fixture, without a
// window: the profile state of the Apply action, the current articles and
// the re-filtering of the selectors.

#include "calculated_document.h"
#include "pricing_test_support.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_hooks.h"
#include "foundation/dataset/data_set_helpers.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Params = std::vector<std::pair<const char *, QVariant>>;

// Every value the Apply action sets, compared by name.
void ExpectSameApplied(const CalcPanelState &Expected, const CalcPanelState &Actual)
{
    // Each member is paired with its name so that a failed comparison says which value differs. A
    // value that the Apply action newly sets needs an entry here; otherwise both the hand-worked
    // comparison and the failed-apply test would pass without looking at it.
    const std::pair<const char *, QString CalcPanelState::*> texts[] = {
        {"ProfileSystemPrefix", &CalcPanelState::ProfileSystemPrefix},
        {"FittingsPrefix", &CalcPanelState::FittingsPrefix},
        {"GlassUnitName", &CalcPanelState::GlassUnitName},
        {"AppliedColorName", &CalcPanelState::AppliedColorName},
        {"ramap", &CalcPanelState::ramap},
        {"impostp", &CalcPanelState::impostp},
        {"vnimpastp", &CalcPanelState::vnimpastp},
        {"stvorka", &CalcPanelState::stvorka},
        {"AssembledSashObjectName", &CalcPanelState::AssembledSashObjectName},
        {"ThresholdObjectName", &CalcPanelState::ThresholdObjectName},
        {"ShtulpObjectName", &CalcPanelState::ShtulpObjectName},
    };
    for (const auto &[name, member] : texts)
        EXPECT_EQ(Actual.*member, Expected.*member) << name;
    const std::pair<const char *, int CalcPanelState::*> numbers[] = {
        {"ProductQty", &CalcPanelState::ProductQty},
        {"FrameArticleID", &CalcPanelState::FrameArticleID},
        {"SashArticleID", &CalcPanelState::SashArticleID},
        {"ShtulpArticleID", &CalcPanelState::ShtulpArticleID},
        {"SandwichBeadArticleID", &CalcPanelState::SandwichBeadArticleID},
    };
    for (const auto &[name, member] : numbers)
        EXPECT_EQ(Actual.*member, Expected.*member) << name;
    // Floating-point values are compared with gtest's few-ULP tolerance, because offsets are sums
    // of article parameters. The offset members come from PanelOffsets(), so this function holds
    // no second list of them.
    EXPECT_DOUBLE_EQ(Actual.SandwichThickness, Expected.SandwichThickness);
    for (const auto &[name, member] : PanelOffsets())
        EXPECT_DOUBLE_EQ(Actual.*member, Expected.*member) << name;
    EXPECT_EQ(Actual.LamSidesSwapped, Expected.LamSidesSwapped);
    EXPECT_EQ(Actual.mehpar, Expected.mehpar);
    EXPECT_EQ(Actual.ShtulpLeftCodes, Expected.ShtulpLeftCodes);
    EXPECT_EQ(Actual.ShtulpRightCodes, Expected.ShtulpRightCodes);
    EXPECT_EQ(Actual.GlobalProfileParams, Expected.GlobalProfileParams);
    EXPECT_EQ(Actual.SelectedArticles, Expected.SelectedArticles);
    // BeadKind values serve as indices into BeadSlots, so the loop also covers the slots that are
    // expected to stay empty.
    for (int kind = 0; kind < BeadKindCount; ++kind) {
        EXPECT_EQ(Actual.BeadSlots[kind].Object, Expected.BeadSlots[kind].Object) << "bead " << kind;
        EXPECT_EQ(Actual.BeadSlots[kind].Article, Expected.BeadSlots[kind].Article) << "bead " << kind;
    }
}

// The fixture's articles behind the article filter of the data module as far
// as the roles go, and the panel's selectors filled as the user finds them.
class PanelApplyTest : public ::testing::Test {
public:
    // The filter and the warning hook are in place before the first FilterPExecute, which already
    // rebuilds the current articles through them.
    PanelApplyTest()
    {
        // The lambda looks the role set up in Calc() for each record instead of capturing a copy.
        // When a rebuild changes ArticleKindFilter, the filter follows without being installed
        // again.
        Articles.SetOnFilterRecord([](DataSet &DS) {
            return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
        Articles.SetFiltered(true);
        Calc().Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        Panel.FilterPExecute();
    }

    DataSet &Set(const char *Name) { return World.Fixture.Set(QString::fromLatin1(Name)); }

    // An article of SYS60; ORDERID is its ID unless Values say otherwise.
    void AddArticle(int ID, const char *Articul, int Role, const Params &Values = {})
    {
        // The defaults and the caller's values are written inside one append, so the data set
        // receives a single finished record.
        AppendRecord(Articles, [&] {
            Field(Articles, "ID", ID);
            Field(Articles, "ARTICUL", QString::fromUtf8(Articul));
            Field(Articles, "PARENTID", QStringLiteral("1"));
            Field(Articles, "PARENTTIP", Role);
            Field(Articles, "ORDERID", ID);
            // Zero keeps the article out of the range whose rounded PAR6 is 10 to 19; the rebuild
            // does not admit articles in that range.
            Field(Articles, "PAR6", 0);
            Field(Articles, "OR1_ID", 0);
            Field(Articles, "OR2_ID", 0);
            // Written last, so a caller's value replaces the default set above. {"ORDERID", -1},
            // for example, moves an article ahead of those ordered by their positive IDs.
            for (const auto &[name, value] : Values)
                Field(Articles, name, value);
        });
    }
    // The current article of Role, as the article picker chooses it.
    void Choose(int Role, int ArticleID)
    {
        // The text is looked up in Articles. For an ID that is not there, such as 999, it comes
        // out empty and the row is still written, which the failure test uses to break a
        // selection.
        DataSet &current = Current();
        const QString text = Articles.Lookup(QStringLiteral("ID"), ArticleID, QStringLiteral("ARTICUL")).toString();
        if (current.Locate(QStringLiteral("PARENTTIP"), Role)) {
            current.Edit();
        } else {
            // A role without a row gets a new one. A role that has one is edited in place, so it
            // still has a single row and keeps its SORTID.
            current.Append();
            Field(current, "PARENTTIP", Role);
            Field(current, "SORTID", 99);
        }
        // Both columns get the same ID here, whereas a rebuild can leave them different: ID 32
        // beside ARTICULID 31 for a role with two articles.
        Field(current, "ID", ArticleID);
        Field(current, "ARTICULID", ArticleID);
        Field(current, "NART", text);
        current.Post();
    }
    static void Field(DataSet &DS, const char *Name, const QVariant &Value)
    {
        DS.FieldByName(QString::fromLatin1(Name))->SetValue(Value);
    }
    DataSet &Current() { return Set("curarticuls"); }
    // The chosen article of a role; 0 when the role has no row.
    int Chosen(int Role)
    {
        // The lookup leaves the choice to the role's row, so a missing row yields a null variant,
        // which toInt() turns into 0. No article in these tests has the ID 0, so the two cases
        // stay distinct.
        return Current().Lookup(QStringLiteral("PARENTTIP"), Role, QStringLiteral("ARTICULID")).toInt();
    }
    int Offered(int Role) { return Current().Lookup(QStringLiteral("PARENTTIP"), Role, QStringLiteral("QOP")).toInt(); }

    // World must stay the first member. The references below are bound into it in declaration
    // order, and Set() already reads World.Fixture while Articles is being initialised.
    PanelWorld World;
    PricingPanel &Panel = World.Panel;
    // A reference to the live state, so it shows the result of the latest apply. A test that needs
    // the earlier values must copy them into a CalcPanelState first.
    CalcPanelState &State = Panel.State();
    DataSet &Articles = Set("articuls");
    QStringList Warnings;
};

TEST_F(PanelApplyTest, TheBaseWindowAppliesAsWorkedOutByHand)
{
    // The fixture's own panel supplies the hand-worked state, and the real panel must reach the
    // same values from the selected articles. Afterwards the current articles stand on their first
    // row, the article filter is on again and both data sets have their controls enabled.
    Panel.ApplyExecute();
    ExpectSameApplied(World.Fixture.Panel().State(), State);
    EXPECT_EQ(Current().RecNo(), 1);
    EXPECT_TRUE(Articles.Filtered());
    EXPECT_FALSE(Articles.ControlsDisabled());
    EXPECT_FALSE(Current().ControlsDisabled());
}

// Arrange gets the live fixture, since articles can only be added once it is built, while Check
// sees nothing but the resulting state. Both are functions, so nothing in the table touches a data
// set until its test runs.
struct ApplyCase {
    const char *Name;
    std::function<void(PanelApplyTest &)> Arrange;
    std::function<void(const CalcPanelState &)> Check;
};

// Adds the parameter to the common fixture. gtest builds a new object for each case, so the
// articles and boxes of one case do not reach the next.
class PanelApplyCases : public PanelApplyTest, public ::testing::WithParamInterface<ApplyCase> {};

// A threshold article whose mechanical joint is Joint.
void ChooseThreshold(PanelApplyTest &T, double Joint)
{
    // With a joint, PAR2 15 becomes otip, PAR3 30 otslpg, PAR4 25 otsvp and PAR5 5 otrp. These
    // differ from the frame's 60, 70 and 40 for the first three, so a check can tell whose values
    // were taken.
    T.AddArticle(20, "P70", 7, {{"PAR1", Joint}, {"PAR2", 15}, {"PAR3", 30}, {"PAR4", 25}, {"PAR5", 5}});
    T.Choose(7, 20);
}

const ApplyCase ApplyCases[] = {
    {"FictitiousFrameStandsForTheThreshold",
     [](PanelApplyTest &T) {
         // The threshold has a joint and would bring its own offsets. The box must win over it,
         // which is why the expected values show neither P70 nor its numbers.
         ChooseThreshold(T, 1);
         T.Panel.FBox1.SetCheckedSilently(true);
     },
     [](const CalcPanelState &S) {
         EXPECT_EQ(S.ramap, QStringLiteral("фиктивная рама"));
         EXPECT_EQ(S.ThresholdObjectName, QStringLiteral("фиктивная рама"));
         // -1 marks a fictitious profile that has no article behind it; the fictitious sash below
         // gets the same ID.
         EXPECT_EQ(S.FrameArticleID, -1);
         // These two offsets are a thousandth instead of zero, while the eight in the loop must be
         // exactly 0.
         EXPECT_DOUBLE_EQ(S.otsvr, 0.001);
         EXPECT_DOUBLE_EQ(S.otsvp, 0.001);
         for (double offset : {S.otir, S.otslrg, S.otshrg, S.otpr, S.otip, S.otslpg, S.otshpg, S.otrp})
             EXPECT_EQ(offset, 0);
         EXPECT_FALSE(S.mehpar);
         EXPECT_EQ(S.ThresholdIndicator, 0);
     }},
    {"ThresholdWithoutJointKeepsTheFramesValues",
     [](PanelApplyTest &T) { ChooseThreshold(T, 0); },
     [](const CalcPanelState &S) {
         // With PAR1 at 0 the selected threshold has no effect on these values: the name stays the
         // frame's R60, and otip is 60 where the threshold's PAR2 would give 15.
         EXPECT_FALSE(S.mehpar);
         EXPECT_EQ(S.ThresholdObjectName, QStringLiteral("R60"));
         EXPECT_DOUBLE_EQ(S.otip, 60);
         EXPECT_DOUBLE_EQ(S.otslpg, 70);
         EXPECT_DOUBLE_EQ(S.otsvp, 40);
         EXPECT_DOUBLE_EQ(S.otshpg, 60);
     }},
    {"JointByteOf256IsNoJoint",
     [](PanelApplyTest &T) { ChooseThreshold(T, 256); },
     [](const CalcPanelState &S) {
         // Only the low byte of PAR1 counts. 256 is 0x100, whose low byte is 0, so a nonzero
         // parameter still means no joint and the frame's name stays.
         EXPECT_FALSE(S.mehpar);
         EXPECT_EQ(S.ThresholdIndicator, 0);
         EXPECT_EQ(S.ThresholdObjectName, QStringLiteral("R60"));
     }},
    {"TheJointByteIsTheThresholdIndicator",
     [](PanelApplyTest &T) { ChooseThreshold(T, 259); },
     [](const CalcPanelState &S) {
         // 259 is 0x103. The low byte 3 is nonzero, which sets mehpar, and is itself the
         // indicator.
         EXPECT_TRUE(S.mehpar);
         EXPECT_EQ(S.ThresholdIndicator, 3);
     }},
    {"TheShtulpGivesItsVisibleWidth",
     [](PanelApplyTest &T) {
         // WR 64 is expected as the width and PAR1 30 as otsvsh. The two numbers differ, so mixing
         // up the columns would fail the case.
         T.AddArticle(25, "SH64", 5, {{"PAR1", 30}, {"PAR3", 4}, {"WR", 64}});
         T.Choose(5, 25);
     },
     [](const CalcPanelState &S) {
         EXPECT_EQ(S.ShtulpArticleID, 25);
         EXPECT_DOUBLE_EQ(S.ShtulpWidth, 64);
         EXPECT_DOUBLE_EQ(S.otsvsh, 30);
     }},
    // The first application already reads this sash's bead offset:
    // PAR3 30 + otshro 110 - otslrg 70.
    {"ThresholdWithJointTakesItsOwnOffsets",
     [](PanelApplyTest &T) { ChooseThreshold(T, 1); },
     [](const CalcPanelState &S) {
         EXPECT_TRUE(S.mehpar);
         EXPECT_EQ(S.ThresholdObjectName, QStringLiteral("P70"));
         EXPECT_DOUBLE_EQ(S.otsvp, 25);
         EXPECT_DOUBLE_EQ(S.otrp, 5);
         EXPECT_DOUBLE_EQ(S.otip, 15);
         EXPECT_DOUBLE_EQ(S.otslpg, 30);
         EXPECT_DOUBLE_EQ(S.otshpg, 70);
         // The sash on the threshold: otsvp 25 + otslro 120 - otsvr 40.
         EXPECT_DOUBLE_EQ(S.otslpo, 105);
         // The same sum with otshro: otsvp 25 + otshro 110 - otsvr 40 = 95.
         EXPECT_DOUBLE_EQ(S.otshpo, 95);
     }},
    {"GlazingBeadOverridesSashAndFrameBeads",
     [](PanelApplyTest &T) {
         T.AddArticle(21, "G12", 12);
         T.Choose(12, 21);
     },
     [](const CalcPanelState &S) {
         // One article of role 12 fills both the frame and the sash slot, as object and as
         // article. The sandwich slot checked below stays empty, so the override does not spill
         // over into it.
         for (BeadKind kind : {FrameBead, SashBead}) {
             EXPECT_EQ(S.BeadSlots[kind].Object, QStringLiteral("G12"));
             EXPECT_EQ(S.BeadSlots[kind].Article, QStringLiteral("G12"));
         }
         EXPECT_TRUE(S.BeadSlots[FrameSandwichBead].Object.isEmpty());
     }},
    {"ImpostOfBothKindsOverridesRolesOneAndSix",
     [](PanelApplyTest &T) {
         // Both articles are chosen and their parameters differ, so each expected number shows its
         // source. The width is I14's 90 and not IS6's 70, otshtvni is I14's PAR5 13 and not IS6's
         // PAR4 11; otii 45 and otsvi 25 are I14's PAR2 and PAR4.
         T.AddArticle(22, "IS6", 6, {{"PAR1", 70}, {"PAR2", 30}, {"PAR4", 11}});
         T.AddArticle(23, "I14", 14, {{"PAR1", 90}, {"PAR2", 45}, {"PAR3", 55}, {"PAR4", 25}, {"PAR5", 13}});
         T.Choose(6, 22);
         T.Choose(14, 23);
     },
     [](const CalcPanelState &S) {
         EXPECT_EQ(S.impostp, QStringLiteral("I14"));
         EXPECT_EQ(S.vnimpastp, QStringLiteral("I14"));
         EXPECT_DOUBLE_EQ(S.wimpost, 90);
         EXPECT_DOUBLE_EQ(S.wimpostv, 90);
         EXPECT_DOUBLE_EQ(S.otshtvni, 13);
         EXPECT_DOUBLE_EQ(S.otii, 45);
         EXPECT_DOUBLE_EQ(S.otsvi, 25);
         // The sash on it: PAR2 80 + otsvi 25.
         EXPECT_DOUBLE_EQ(S.otslio, 105);
     }},
    {"FittingsWithShtPOAdmitFurtherSashCodes",
     [](PanelApplyTest &T) {
         // Changes the current record of the fittings, so the case depends on the cursor standing
         // on the selected ones. The record has to be in edit state before the field is set.
         DataSet &fittings = T.Set("furn");
         fittings.Edit();
         fittings.FieldByName(QStringLiteral("SHTPO"))->SetAsInteger(1);
         fittings.Post();
     },
     [](const CalcPanelState &S) {
         // QList equality includes the order, so the codes must come out in exactly this sequence.
         EXPECT_EQ(S.ShtulpLeftCodes, (QList<int>{1, 9, 11, 13}));
         EXPECT_EQ(S.ShtulpRightCodes, (QList<int>{2, 10, 12, 14}));
     }},
    {"TSashSwapsTheSidesAndFictitiousSashKeepsItsOffsets",
     [](PanelApplyTest &T) {
         // DeltaZ 3 comes from PAR5. otshro 110 is PAR3 70 plus the frame's otsvr 40, and the
         // fictitious sash keeps it, unlike the fictitious frame, which clears its offsets.
         T.AddArticle(24, "ST", 202, {{"PAR1", 70}, {"PAR2", 80}, {"PAR3", 70}, {"PAR4", 1}, {"PAR5", 3}, {"OR2_ID", 0}});
         T.Choose(202, 24);
         T.Panel.FBox2.SetCheckedSilently(true);
     },
     [](const CalcPanelState &S) {
         EXPECT_TRUE(S.LamSidesSwapped);
         EXPECT_DOUBLE_EQ(S.DeltaZ, 3);
         EXPECT_EQ(S.stvorka, QStringLiteral("фиктивная створка"));
         EXPECT_EQ(S.AssembledSashObjectName, QStringLiteral("СтворкаВСборе_фиктивная створка"));
         EXPECT_EQ(S.SashArticleID, -1);
         EXPECT_DOUBLE_EQ(S.otshro, 110);
     }},
    {"FictitiousBeadsFillEverySlot",
     [](PanelApplyTest &T) { T.Panel.FBox3.SetCheckedSilently(true); },
     [](const CalcPanelState &S) {
         // Runs over all slots, the sandwich ones included, because the box fills them without any
         // bead article being chosen.
         for (const BeadSlot &bead : S.BeadSlots) {
             EXPECT_EQ(bead.Object, QStringLiteral("фиктивный штапик"));
             EXPECT_EQ(bead.Article, QStringLiteral("фиктивный штапик"));
         }
     }},
    {"NoGlassUnitSelectedTakesTheSecondEntry",
     [](PanelApplyTest &T) {
         // The two entries differ, so taking the first one instead of the second would show. Both
         // the applied name and the pane type name must follow the fallback.
         PanelComboBox &units = T.Panel.ComboBoxPaneTypes;
         units.SetItems({QStringLiteral("4-16-4"), QStringLiteral("4-10-4")});
     },
     [](const CalcPanelState &S) {
         EXPECT_EQ(S.GlassUnitName, QStringLiteral("4-10-4"));
         EXPECT_EQ(S.PaneTypeName, QStringLiteral("4-10-4"));
     }},
};

TEST_P(PanelApplyCases, Applies)
{
    // The arrangement has to come before the apply, which reads the current articles and the
    // boxes. State is bound to the panel, so Check sees the new values without fetching them
    // again.
    GetParam().Arrange(*this);
    Panel.ApplyExecute();
    GetParam().Check(State);
}

// The case name becomes the suffix of the test name, so it must be unique within the table and
// made of ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Roles, PanelApplyCases, ::testing::ValuesIn(ApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase> &Info) { return std::string(Info.param.Name); });

TEST_F(PanelApplyTest, ZeroOffsetsOfClassicModelsAreShownAndPassed)
{
    // R0 has PAR3 at 0, which triggers the warning about the frame, and S0 has PAR2 at 0, which
    // triggers the one about the sash. PAR4 40 keeps the frame's other offset nonzero.
    AddArticle(25, "R0", 0, {{"PAR3", 0}, {"PAR4", 40}});
    AddArticle(26, "S0", 202, {{"PAR2", 0}});
    Choose(0, 25);
    Choose(202, 26);
    QStringList shown;
    // The handler stands in for the dialog: it records the text and answers OK at once, so the
    // apply goes on without a window.
    const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        shown << Text;
        return int(mrOk);
    });
    // The handler refers to the local list, so the previous one must come back on each way out of
    // the test, including a thrown exception.
    const auto restore = qScopeGuard([&previous] { SetMessageDialogHandler(previous); });

    Panel.ApplyExecute();
    EXPECT_TRUE(shown.isEmpty()) << "a graphic model has no such warnings";

    // Only the model type changes between the two applies. The articles are the same, so the
    // warnings can come from nothing else.
    World.Designer.Tip = 1;
    Panel.ApplyExecute();
    EXPECT_EQ(shown, (QStringList{
                         QStringLiteral("Внимание!\r\rНулевой отступ пакета на раме!\r\rНеобходимо проверить размеры "
                                        "пакетов на чертеже!"),
                         QStringLiteral("Внимание!\r\rНулевой отступ пакета на створке!\r\rНеобходимо проверить "
                                        "размеры пакетов на чертеже!"),
                     }));
    // The warnings do not stop the apply: the frame with the zero offset is taken over all the
    // same.
    EXPECT_EQ(State.ramap, QStringLiteral("R0"));
}

TEST_F(PanelApplyTest, AFailedApplyLeavesTheStateAndTheArticlesAsTheyWere)
{
    // A successful apply first gives the state known values. The copy below is needed because
    // State itself changes with the panel.
    Panel.ApplyExecute();
    const CalcPanelState applied = State;
    const struct {
        const char *Message;
        std::function<void()> Break;
    } cases[] = {
        {"Ошибка филтрации таблицы артикулов!", [this] { Choose(0, 999); }},
        {"Внимание! Не найдено соответсвие профилю - R60 !",
         [this] {
             // Only ARTICULID is broken here, while ID and NART keep the values of R60. That sets
             // the case apart from the one above, where Choose also changes the ID, and it is why
             // this message can name the profile.
             Current().Locate(QStringLiteral("PARENTTIP"), 0);
             Current().Edit();
             Field(Current(), "ARTICULID", 999);
             Current().Post();
         }},
        // Last: the rebuild offers the unknown role from now on.
        {"Внимание! Профиль неизвестного типа - X9 !",
         [this] {
             // Role 9 is in the admitted set, so the rebuild gives the article a row, but the
             // apply does not know the role. Without the rebuild the new article would not be
             // current and nothing would fail.
             AddArticle(27, "X9", 9);
             Panel.FilterArticuls();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Message);
        // Repairs what the previous case broke: article 999 is not offered, so the rebuild puts
        // the role's first article back.
        Panel.FilterArticuls();
        // The quantity and the bead box are changed so that a partly applied state would differ
        // from the saved one. Without them an apply that wrote values before failing could go
        // unnoticed.
        Panel.SpinEditQty.SetValue(5);
        Panel.FBox3.SetCheckedSilently(true);
        c.Break();
        try {
            Panel.ApplyExecute();
            // Records the failure without leaving the test, so the state checks below and the
            // remaining cases still run.
            ADD_FAILURE() << "the apply did not fail";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
        ExpectSameApplied(applied, State);
        EXPECT_TRUE(Articles.Filtered());
        EXPECT_FALSE(Articles.ControlsDisabled());
        EXPECT_FALSE(Current().ControlsDisabled());
    }
}

// --- the current articles -------------------------------------------------

TEST_F(PanelApplyTest, RebuildingKeepsTheChosenArticlesAndOffersEveryRole)
{
    // Two frames, the second chosen; a new role with two articles, a bead role
    // with one; role 2 is not admitted.
    AddArticle(30, "R70", 0);
    AddArticle(31, "T1", 7);
    AddArticle(32, "T2", 7);
    AddArticle(33, "B24", 4);
    // Role 2 is missing from the admitted set, so this article must get no row even though it is
    // in the catalogue.
    AddArticle(34, "OLD", 2);
    Choose(0, 30);
    Choose(4, 33);

    Panel.FilterArticuls();
    EXPECT_EQ(Calc().ArticleKindFilter, (QSet<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 50, 202,
                                                   203, 210, 211}));
    EXPECT_EQ(Chosen(0), 30);
    // The count includes R60 and R70, while the role still has one row, which holds the chosen
    // article.
    EXPECT_EQ(Offered(0), 2);
    EXPECT_EQ(Chosen(4), 33);
    // Role 7 had no chosen article, so the first in catalogue order is taken: 31 comes before 32.
    EXPECT_EQ(Chosen(7), 31);
    EXPECT_EQ(Offered(7), 2);
    EXPECT_EQ(Current().Lookup(QStringLiteral("PARENTTIP"), 7, QStringLiteral("NART")).toString(), QStringLiteral("T1"));
    // ID ends on the role's last article, 32, while ARTICULID and NART stay with the chosen one,
    // 31. Code that wants the chosen article must therefore read ARTICULID.
    EXPECT_EQ(Current().Lookup(QStringLiteral("PARENTTIP"), 7, QStringLiteral("ID")).toInt(), 32);
    EXPECT_EQ(Current().Lookup(QStringLiteral("PARENTTIP"), 7, QStringLiteral("SORTID")).toInt(), 2);
    EXPECT_EQ(Chosen(2), 0);
    EXPECT_EQ(Current().RecordCount(), 7);
    EXPECT_EQ(Current().RecNo(), 1);

    // A new construction type: only the beads keep theirs.
    Panel.ConstrTypeChanging = true;
    // The rebuild uses the flag up and clears it. The frame falls back from 30 to 1, the first in
    // order, although 30 is still offered, whereas bead 33 stays.
    Panel.FilterArticuls();
    EXPECT_FALSE(Panel.ConstrTypeChanging);
    EXPECT_EQ(Chosen(0), 1);
    EXPECT_EQ(Chosen(4), 33);

    // An article no longer offered gives way to its role's first.
    Choose(0, 30);
    // Moving article 30 to role 2 puts it outside the filter without deleting it. The choice then
    // falls back to article 1 and the count drops from two to one.
    Articles.Locate(QStringLiteral("ID"), 30);
    Articles.Edit();
    Field(Articles, "PARENTTIP", 2);
    Articles.Post();
    Panel.FilterArticuls();
    EXPECT_EQ(Chosen(0), 1);
    EXPECT_EQ(Offered(0), 1);
}

TEST_F(PanelApplyTest, ArticlesWhosePar6RoundsToTensNeverBecomeCurrent)
{
    // The rounded value decides: 9.49 gives 9 and passes, 9.5 gives 10 and is refused, 19.49 gives
    // 19 and is refused, 19.5 gives 20 and passes. -15 passes, so the sign counts too.
    const struct {
        double PAR6;
        bool Current;
    } cases[] = {{9.49, true}, {9.5, false}, {10, false}, {15, false}, {18.5, false}, {19.49, false},
                 {19.5, true}, {20, true},   {-15, true}, {1, true}};
    int id = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.PAR6);
        // First in catalogue order, and chosen.
        AddArticle(id, "RX", 0, {{"PAR6", c.PAR6}, {"ORDERID", -id}});
        // Article 1 is the fixture's frame, the fallback when the new article is refused.
        const int expected = c.Current ? id : 1;
        // Chosen, or taken first for a role without a row.
        Choose(0, id);
        Panel.FilterArticuls();
        EXPECT_EQ(Chosen(0), expected);
        Current().Locate(QStringLiteral("PARENTTIP"), 0);
        // Without a row the second rebuild has no choice to keep and must take the first article.
        // The negative ORDERID puts the tested one there, so only its PAR6 can keep it out.
        Current().Delete();
        Panel.FilterArticuls();
        EXPECT_EQ(Chosen(0), expected);
        Articles.Locate(QStringLiteral("ID"), id);
        // An admitted article left behind would disturb the next case: 40 would be taken when 41
        // is refused, where 1 is expected.
        Articles.Delete();
        ++id;
    }
}

// --- re-filtering the selectors ---------------------------------------------

class PanelRefilterTest : public PanelApplyTest {
protected:
    // The base constructor has already filled the selectors, so the units added here become
    // visible only through the second FilterPExecute at the end.
    PanelRefilterTest()
    {
        DataSet &units = Set("panetypes");
        AddUnit(units, 2, "4-10-4", "");
        AddUnit(units, 3, "4-16-4 энерго", "ex7");
        // The filter reads Hidden at the time of the call, so a test withdraws a unit by changing
        // the set and refiltering.
        units.SetOnFilterRecord([this](DataSet &DS) {
            return !Hidden.contains(DS.FieldByName(QStringLiteral("NAME"))->AsString());
        });
        Panel.FilterPExecute();
    }
    static void AddUnit(DataSet &Units, int ID, const char *Name, const char *ExchangeID)
    {
        AppendRecord(Units, [&] {
            Field(Units, "ID", ID);
            Field(Units, "NAME", QString::fromUtf8(Name));
            Field(Units, "EX_ID", QString::fromUtf8(ExchangeID));
        });
    }
    void SetExchangeID(const char *Name, const char *ExchangeID)
    {
        DataSet &units = Set("panetypes");
        units.Locate(QStringLiteral("NAME"), QString::fromUtf8(Name));
        units.Edit();
        Field(units, "EX_ID", QString::fromUtf8(ExchangeID));
        units.Post();
    }

    QSet<QString> Hidden;
};

TEST_F(PanelRefilterTest, AGlassUnitNoLongerOfferedIsReplaced)
{
    const QString unit = QStringLiteral("4-16-4");
    // The selected unit has the exchange ID "ex7" and is then hidden, while 4-16-4 gets "EX7". The
    // two match when case is ignored, so 4-16-4 takes its place.
    Panel.ComboBoxPaneTypes.SelectText(QStringLiteral("4-16-4 энерго"));
    Hidden = {QStringLiteral("4-16-4 энерго")};
    SetExchangeID("4-16-4", "EX7");

    // The same exchange ID, ignoring case: silently.
    Panel.FilterPExecute();
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), unit);
    EXPECT_EQ(State.PaneTypeName, unit);
    EXPECT_TRUE(Warnings.isEmpty());

    // None: the first entry, with one warning naming the unit.
    Hidden = {unit, QStringLiteral("4-16-4 энерго")};
    // Only 4-10-4 is left, and its exchange ID is empty and does not match "EX7". The panel falls
    // back to entry 0 and warns about the unit that was replaced.
    Panel.FilterPExecute();
    EXPECT_EQ(Panel.ComboBoxPaneTypes.ItemIndex(), 0);
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), QStringLiteral("4-10-4"));
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings.first().contains(QStringLiteral("\"4-16-4\""))) << Warnings.first().toStdString();

    // Still offered: kept.
    Hidden.clear();
    Panel.FilterPExecute();
    // Drops the warning from the step before, so the last check counts only what the final
    // refilter adds.
    Warnings.clear();
    Panel.ComboBoxPaneTypes.SelectText(QStringLiteral("4-16-4 энерго"));
    Panel.FilterPExecute();
    EXPECT_EQ(Panel.ComboBoxPaneTypes.Text(), QStringLiteral("4-16-4 энерго"));
    EXPECT_TRUE(Warnings.isEmpty());
}

TEST_F(PanelRefilterTest, TheBoxesAndANewConstructionTypeRefilterTheArticles)
{
    AddArticle(50, "T1", 7);
    Calc().CalcValid = Calc().PriceValid = true;
    // Called directly, the handler has no sender: the calculation becomes invalid, but article 50,
    // added since the last rebuild, is not picked up. SetChecked below passes through the box and
    // does both.
    Panel.FBox1Click();
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_EQ(Chosen(7), 0) << "no sender: no refilter";

    Calc().CalcValid = true;
    Panel.FBox2.SetChecked(true);
    EXPECT_FALSE(Calc().CalcValid);
    EXPECT_TRUE(State.FBox2);
    EXPECT_EQ(Chosen(7), 50);

    // A construction type no longer listed marks the change for the rebuild.
    Choose(0, 1);
    Panel.ComboBoxCTypes.SetItems({QStringLiteral("Дверь")});
    Panel.ComboBoxCTypes.SetItemIndex(0);
    // ORDERID -1 puts this frame ahead of article 1. Frame 1 was chosen and would be kept by an
    // ordinary rebuild, so getting 51 proves that the type change was noticed.
    AddArticle(51, "R0", 0, {{"ORDERID", -1}});
    Panel.FilterPExecute();
    EXPECT_EQ(Chosen(0), 51);
    EXPECT_FALSE(Panel.ConstrTypeChanging);
}

TEST_F(PanelApplyTest, TheDataModulesFiltersReadThePanelsOwnValues)
{
    DMHooks hooks;
    // Installed before the values are set, so the checks also show that the hooks read them when
    // called and not when installed.
    InstallPanelHooks(hooks);
    Calc().ConstrTypeID = 3;
    Calc().UTypeID = 4;
    State.LamTypeID = 2;
    EXPECT_EQ(hooks.ConstrTypeID(), 3);
    EXPECT_EQ(hooks.UTypeID(), 4);
    EXPECT_EQ(hooks.ColorID(), 2);
    // Without a panel the hooks must answer 0 instead of following the pointer. Removing them
    // afterwards leaves the function objects empty.
    Ctrl = nullptr;
    EXPECT_EQ(hooks.ConstrTypeID(), 0);
    EXPECT_EQ(hooks.ColorID(), 0);
    RemovePanelHooks(hooks);
    EXPECT_FALSE(hooks.UTypeID);
}

// --- the base window through the real panel ----------------------------------

TEST(PanelApplyCalculationTest, TheBaseWindowCalculatesAsWithTheHandWorkedPanel)
{
    // Declared outside the block because only the document's bytes are to outlive the first
    // fixture. The closing brace destroys that fixture before PanelWorld sets up its own, as both
    // work on the same Calc() state.
    QByteArray handWorked;
    {
        CalcFixture fixture;
        FixtureCalculation calculation(fixture);
        calculation.Calculate(fixture.RaiseModel(QStringLiteral("base_window")));
        ASSERT_TRUE(Calc().CalcCurrent);
        handWorked = CalculatedDocument();
    }

    PanelWorld world;
    DataSet &articles = world.Fixture.Set(QStringLiteral("articuls"));
    articles.SetOnFilterRecord([](DataSet &DS) {
        return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
    });
    FixtureCalculation calculation(world.Fixture);
    // From here on the calculation reads the real panel instead of the hand-worked one.
    // FilterPExecute then fills its selectors and articles before the calculation starts.
    Calc().BindPanel(&world.Panel);
    world.Panel.FilterPExecute();
    calculation.Calculate(world.Fixture.RaiseModel(QStringLiteral("base_window")));
    ASSERT_TRUE(Calc().CalcCurrent);
    // The whole documents are compared, so a panel value that changes any calculated row shows up
    // here even if no other test looks at it.
    EXPECT_EQ(CalculatedDocument(), handWorked);

    // The offer list's rows worked out by hand (base_window.expected.xml,
    // KomPredList): glass 44.544 + frame 52.64 + sash 53.944 + beads 10.8 +
    // handle 15 + hinges 8; purchase prices equal the list prices, no
    // markups, no weights.
    Calc().CalcValid = true;
    world.Panel.PrizeCCExecute(nullptr);
    const CalcState &priced = Calc();
    // The tolerance absorbs the rounding of the summed rows. The weight is compared exactly, since
    // nothing is added to it.
    EXPECT_NEAR(priced.MatPriceSum, 184.928, 1e-9);
    EXPECT_NEAR(priced.MatCostSum, 184.928, 1e-9);
    EXPECT_EQ(priced.MatWeightSum, 0);
    EXPECT_TRUE(Calc().PriceValid);
}

} // namespace
