// The impost stages on the fixture's models: the rows, element properties
// and IMPOSTS entry of the impost window as worked by hand, an impost's
// place among the imposts of its frame, the sash sides on it, the threshold
// refusal, the shtulp length and the joint counters.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/impost_profiles.h"
#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

// Runs the impost stages on models raised from the fixture and compares what they leave in the
// state: profile rows, element properties, the IMPOSTS entry, joint counters and warnings. A test
// raises a model, may alter its result lines, sash codes or parameters, and then calls
// CalcImpostProfiles for one stage or for all three through RunStages. Expected values come from
// hand-worked XML files or from tables inside the tests. The model has to be raised first, because
// both the stages and ResultLine work on it. Tests that loop over cases raise it anew each time,
// so edits do not carry over.
TXMLItem *Child(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QString::fromUtf8(Name));
}

// Every item of the expected element has the same value in the actual one;
// numbers compare as numbers, quoted texts without their quotes.
void ExpectItems(const TXMLItem *Expected, TXMLItem *Actual)
{
    // The loop follows the expected element, so the file needs to list only the items that matter;
    // further items in the actual element are not compared.
    for (int i = 0; i < Expected->Count(); ++i) {
        const TXMLItem *item = Expected->SubItems(i);
        QString want = item->Text();
        // The length check keeps a lone quote character from being taken for a quoted pair. A text
        // of two quotes stands for an expected empty value.
        if (want.size() >= 2 && want.startsWith(QLatin1Char('"')) && want.endsWith(QLatin1Char('"')))
            want = want.mid(1, want.size() - 2);
        const QString got = Actual->NamedItem(item->Name())->Text();
        bool wantNumber = false, gotNumber = false;
        const double a = want.toDouble(&wantNumber), b = got.toDouble(&gotNumber);
        // Both sides must parse as numbers for a numeric comparison, so "1280" equals "1280.0";
        // otherwise the texts have to match exactly.
        if (wantNumber && gotNumber)
            EXPECT_DOUBLE_EQ(a, b) << item->Name().toStdString();
        else
            EXPECT_EQ(want, got) << item->Name().toStdString();
    }
}

// Prepares the state for a calculation of one product and gives the tests short access to its
// results. The models, the data module and the collected warnings live in the fixture, while the
// state merely points to them, so the destructor has to undo those links.
class ImpostProfilesTest : public ::testing::Test {
protected:
    ImpostProfilesTest()
    {
        // The state comes from Calc() and may hold results of an earlier test, so the listed parts
        // are reset as well as the state itself, here and again in the destructor.
        State.Reset();
        for (const CalcResetPoint point : {CalcResetPoint::GlobalVariables, CalcResetPoint::Elements,
                                           CalcResetPoint::CalculationDocument, CalcResetPoint::ProfileRows,
                                           CalcResetPoint::Registry})
            State.ResetAt(point);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        // Element names are this prefix and the raised ElementCounter in hexadecimal: a counter of
        // 0 leads to 1_1, 8 to 1_9 and 12 to 1_D.
        State.ElementNamePrefix = QStringLiteral("1_");
        // A frame impost's row takes its CELLS text from this entry, as the test of product copies
        // shows.
        State.RCells[-1] = QStringLiteral("(R1)");
        State.SCells[1] = QStringLiteral("(S1)");
        State.TJointCount = 0;
        State.XJointCount = 0;
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        FModule = Databases.Module();
        // The TDMr is built on the module, so it must go first; being declared after FModule, it
        // does. DMr is a plain pointer to it and owns nothing.
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
    }
    ~ImpostProfilesTest() override
    {
        // Cleared before the members are destroyed, as it would otherwise point to a deleted TDMr.
        // The warning hook and ProductImage below are cleared for the same reason.
        DMr = nullptr;
        SetAccessGranted(8, false);
        State.StoredRecalculation = false;
        State.Hooks.AddCalcWarning = nullptr;
        State.ProductImage = nullptr;
        State.ElementCounter = 0;
        State.ElementNamePrefix.clear();
        State.TJointCount = 0;
        State.XJointCount = 0;
        for (const CalcResetPoint point : {CalcResetPoint::GlobalVariables, CalcResetPoint::Elements,
                                           CalcResetPoint::CalculationDocument, CalcResetPoint::ProfileRows,
                                           CalcResetPoint::Registry})
            State.ResetAt(point);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }
    void Raise(const char *Model)
    {
        // FImage owns the model and the state only borrows it. Raising again destroys the earlier
        // model, so items taken from it, such as a ResultLine, must be fetched afresh.
        FImage = Fixture.RaiseModel(QString::fromUtf8(Model));
        State.ProductImage = FImage.get();
    }
    void RunStages()
    {
        // The stages share one ElementCounter, so their order decides the element names: frame
        // imposts are numbered first, then shtulps, then sash imposts.
        for (const ImpostStageKind kind :
             {ImpostStageKind::FrameImposts, ImpostStageKind::Shtulps, ImpostStageKind::SashImposts})
            CalcImpostProfiles(ProductImpostStage(kind));
    }
    TXMLItem *Rows() { return Child(State.ProfileRowsDoc.Root(), "Profiles"); }
    TXMLItem *Props(const char *Element) { return Child(State.ElementProps.Root(), Element); }
    // Level 3 keeps its lines under ResultL3; any other level passed here is read from ResultL1.
    // The index counts from 0.
    TXMLItem *ResultLine(int Level, int i)
    {
        return Child(FImage->LevelItem(Level), Level == 3 ? "ResultL3" : "ResultL1")->SubItems(i);
    }

    CalcFixture Fixture;
    FixtureDatabases Databases;
    CalcState &State = Calc();
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    std::unique_ptr<TZkImage> FImage;
    QStringList Warnings;
};

TEST_F(ImpostProfilesTest, ImpostWindowAsWorkedByHand)
{
    Raise("impost_window");
    State.ElementCounter = 8; // four frame and four sash pieces before it
    RunStages();
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *expected = Child(&file.Root(), "ImpostWindow");
    TXMLItem *rows = Child(expected, "Profiles");
    // The row counts must agree first, because the loop below indexes both lists in step.
    ASSERT_EQ(Rows()->Count(), rows->Count());
    for (int i = 0; i < rows->Count(); ++i) {
        SCOPED_TRACE(i);
        ExpectItems(rows->SubItems(i), Rows()->SubItems(i));
    }
    ExpectItems(Child(Child(expected, "ElementProps"), "1_9"), Props("1_9"));
    TXMLItem *imposts = Child(State.CalcXML.Root(), "IMPOSTS");
    ASSERT_EQ(imposts->Count(), 1);
    ExpectItems(Child(Child(expected, "IMPOSTS"), "R1"), imposts->SubItems(0));
    EXPECT_EQ(State.TJointCount, Child(expected, "TJoints")->AsInteger());
    EXPECT_EQ(State.XJointCount, Child(expected, "XJoints")->AsInteger());
    EXPECT_EQ(Child(ResultLine(1, 0), "LenL")->AsFloat(), 1280);
    EXPECT_EQ(State.CalcElements.Names, QStringList{QStringLiteral("1_9")});
}

TEST_F(ImpostProfilesTest, ShtulpTakesItsSashPieceLessSMSAsWorkedByHand)
{
    Raise("shtulp_window");
    // Twelve pieces counted before make the shtulp the thirteenth element, 1_D in hexadecimal.
    State.ElementCounter = 12;
    RunStages();
    const FixtureFile file(QStringLiteral("shtulp_pair.expected.xml"));
    ASSERT_EQ(Rows()->Count(), 2);
    ExpectItems(Child(Child(&file.Root(), "Profiles"), "R1"), Rows()->SubItems(0));
    EXPECT_EQ(Rows()->SubItems(1)->NamedItem(QStringLiteral("Name"))->Text(), QStringLiteral("штульп"));
    ExpectItems(Child(Child(&file.Root(), "ElementProps"), "1_D"), Props("1_D"));
}

// Which sash codes carry the shtulp: the plain pair, or with two tilt-turn
// sashes the wider one.
TEST_F(ImpostProfilesTest, ShtulpLengthFollowsTheSashCodeSets)
{
    // FromSash tells whether the row takes the sash piece's length. Code 9 does so only with the
    // wide sets and code 3 does not with them, so the sets differ rather than one extending the
    // other.
    const struct {
        int Code;
        bool Wide;
        bool FromSash;
    } cases[] = {{1, false, true}, {9, false, false}, {9, true, true}, {13, true, true}, {3, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.Code << (c.Wide ? " wide" : ""));
        Raise("shtulp_window");
        Child(Child(FImage->LevelItem(2), "SashCodes"), "S0")->SetAsInteger(c.Code);
        // The stage reads the code sets from the panel, so they are filled in before it runs.
        const ShtulpCodeSets sets = ShtulpSashCodes(c.Wide);
        Fixture.Panel().State().ShtulpLeftCodes = sets.Left;
        Fixture.Panel().State().ShtulpRightCodes = sets.Right;
        // Rows from the previous case would otherwise stay in front, and SubItems(0) below would
        // read the old result.
        Rows()->Clear();
        const double line = Child(ResultLine(1, 0), "L")->AsFloat();
        CalcImpostProfiles(ProductImpostStage(ImpostStageKind::Shtulps));
        // 1312 is the length taken from the sash piece; if the code is in neither role, the row
        // keeps the line's own length, read before the stage ran.
        EXPECT_EQ(Rows()->SubItems(0)->NamedItem(QStringLiteral("L"))->AsFloat(), c.FromSash ? 1312 : line);
        EXPECT_EQ(Rows()->SubItems(0)->NamedItem(QStringLiteral("NOS"))->AsInteger(), 1);
    }
}

// Two verticals from frame to frame at X 600 and 1200 and a horizontal
// between them: the verticals are numbered from the left among two, every
// line counts among three, and the horizontal's ends are two T-joints.
TEST_F(ImpostProfilesTest, PlaceAmongTheImpostsOfTheFrame)
{
    Raise("impost_grid");
    RunStages();
    // An NV of 0 in the table marks an element that has no place numbers at all, the horizontal
    // 1_3.
    const struct {
        const char *Element;
        int NV, QV, QI;
    } cases[] = {{"1_1", 1, 2, 3}, {"1_2", 2, 2, 3}, {"1_3", 0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Element);
        TXMLItem *props = Props(c.Element);
        const bool counted = c.NV > 0;
        // Presence is asked by index because NamedItem yields an item for a name not there yet, so
        // it could not show that NV is absent.
        EXPECT_EQ(props->IndexOfName(QStringLiteral("NV")) >= 0, counted);
        if (counted) {
            EXPECT_EQ(Child(props, "NV")->AsInteger(), c.NV);
            EXPECT_EQ(Child(props, "QV")->AsInteger(), c.QV);
            EXPECT_EQ(Child(props, "QI")->AsInteger(), c.QI);
        }
        EXPECT_EQ(Child(props, "TQI")->AsInteger(), 3);
        EXPECT_EQ(Child(props, "TQIS")->AsInteger(), 0);
    }
    EXPECT_EQ(State.TJointCount, 2);
    EXPECT_EQ(State.XJointCount, 0);
}

// The sash beside the impost hangs on it or closes on it by its code; the
// sash's edge on the impost runs upwards.
TEST_F(ImpostProfilesTest, SashSidesOnTheImpost)
{
    // Code 1 sets HOI and code 2 sets ROI, each along with SOI; code 5 sets SOI alone and code 16
    // none of the three.
    const struct {
        int Code;
        bool HOI, ROI, SOI;
    } cases[] = {{1, true, false, true}, {2, false, true, true}, {5, false, false, true}, {16, false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        Raise("impost_window");
        // Only sashes coded 1 in the raised model are recoded, so other codes beside the impost
        // keep their values.
        TXMLItem *codes = Child(FImage->LevelItem(1), "FubSashCodes");
        for (int k = 0; k < codes->Count(); ++k)
            if (codes->SubItems(k)->AsInteger() == 1)
                codes->SubItems(k)->SetAsInteger(c.Code);
        // Without this the second case would name its element 1_2, and the checks would still read
        // the 1_1 of the first.
        State.ElementCounter = 0;
        CalcImpostProfiles(ProductImpostStage(ImpostStageKind::FrameImposts));
        EXPECT_EQ(Child(Props("1_1"), "HOI")->AsBoolean(), c.HOI);
        EXPECT_EQ(Child(Props("1_1"), "ROI")->AsBoolean(), c.ROI);
        EXPECT_EQ(Child(Props("1_1"), "SOI")->AsBoolean(), c.SOI);
    }
}

TEST_F(ImpostProfilesTest, ElementTakesTwiceTheLineWidth)
{
    Raise("impost_window");
    // The element's WR is 35 * 2 = 70, and its W5S of 75 equals 35 + 40, the line's WR and W5
    // together.
    Child(ResultLine(1, 0), "WR")->SetAsFloat(35);
    Child(ResultLine(1, 0), "W5")->SetAsFloat(40);
    CalcImpostProfiles(ProductImpostStage(ImpostStageKind::FrameImposts));
    EXPECT_EQ(Child(Props("1_1"), "WR")->AsFloat(), 70);
    EXPECT_EQ(Child(Props("1_1"), "W5S")->AsFloat(), 75);
}

TEST_F(ImpostProfilesTest, ProductCopiesNameTheElementOncePerCopy)
{
    Raise("impost_window");
    State.ProductQty = 3;
    // The cell text already lists one cell per copy and is passed on as it stands, while IDS
    // repeats the one element name three times.
    State.RCells[-1] = QStringLiteral("(R1), (R2), (R3)");
    CalcImpostProfiles(ProductImpostStage(ImpostStageKind::FrameImposts));
    EXPECT_EQ(Child(Rows()->SubItems(0), "IDS")->Text(), QStringLiteral("1_1, 1_1, 1_1"));
    EXPECT_EQ(Child(Rows()->SubItems(0), "CELLS")->Text(), QStringLiteral("(R1), (R2), (R3)"));
}

// An arched impost takes the arc addition and a bend row; a radius below the
// system's least refuses unless the frame is fictitious.
TEST_F(ImpostProfilesTest, ArchedImpost)
{
    // The radius of 250 lies below the least radius of 300: it refuses for a real frame and passes
    // for a fictitious one, whereas 2000 needs no exception.
    const struct {
        double R;
        bool Fictitious;
        bool Refused;
    } cases[] = {{2000, false, false}, {250, false, true}, {250, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.R << c.Fictitious);
        Raise("impost_window");
        Child(ResultLine(1, 0), "R")->SetAsFloat(c.R);
        Fixture.Panel().State().FBox1 = c.Fictitious;
        Rows()->Clear();
        // Wrapped so that the same call serves both the check for a refusal and the normal run.
        const auto run = [] { CalcImpostProfiles(ProductImpostStage(ImpostStageKind::FrameImposts)); };
        if (c.Refused) {
            EXPECT_THROW(run(), EMathError); // MINRI 300
            continue;
        }
        run();
        ASSERT_EQ(Rows()->Count(), 3);
        EXPECT_EQ(Child(Rows()->SubItems(0), "Type")->Text(), QStringLiteral("^"));
        // The straight length 1280 grows by an arc addition of 400, and the result is the same for
        // both radii that pass.
        EXPECT_EQ(Child(Rows()->SubItems(0), "L")->AsFloat(), 1280 + 400);
        // The bend is the third and last row; its length is 1 although the impost itself measures
        // 1680.
        TXMLItem *bend = Rows()->SubItems(2);
        EXPECT_EQ(Child(bend, "Name")->Text(), QStringLiteral("гиб арки"));
        EXPECT_EQ(Child(bend, "L")->AsFloat(), 1);
        EXPECT_EQ(Child(bend, "A1")->AsFloat(), 90);
        EXPECT_EQ(Child(bend, "PIR")->AsInteger(), 1);
    }
    Fixture.Panel().State().FBox1 = false;
}

// An impost standing on a threshold refuses an interactive calculation; a
// recalculation of a stored construction, or an opened lock 8, only warns.
TEST_F(ImpostProfilesTest, ImpostOnAThreshold)
{
    // Only a fresh calculation with the lock closed refuses; either exception alone is enough to
    // turn the refusal into a warning.
    const struct {
        bool Stored;
        bool Lock;
        bool Refused;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Stored << c.Lock);
        Raise("impost_window");
        // The first line's V1Config names the profile under that end, and its record in the
        // model's parameters is C followed by that name. Changing the record turns the profile
        // there into a threshold and leaves the geometry alone.
        const QString config = Child(Child(FImage->LevelItem(1), "Lines")->SubItems(0), "V1Config")->Text();
        TXMLItem *record = FImage->PParams()->NamedItem(QLatin1Char('C') + config);
        Child(record, "ProfileType")->SetAsInteger(7);
        Child(record, "IsImpost")->SetAsBoolean(false);
        State.StoredRecalculation = c.Stored;
        // Set in each round, so a lock opened for one case does not stay open for the next; the
        // destructor closes it after the last.
        SetAccessGranted(8, c.Lock);
        // The comparison below expects exactly one warning, so those of the case before must be
        // gone.
        Warnings.clear();
        State.ElementCounter = 0;
        const auto run = [] { CalcImpostProfiles(ProductImpostStage(ImpostStageKind::FrameImposts)); };
        if (c.Refused) {
            EXPECT_THROW(run(), EMathError);
            continue;
        }
        run();
        EXPECT_EQ(Warnings, QStringList{QStringLiteral("{Импост не может устанавливаться на порог}!")});
        // The impost is still marked with IOP when the refusal is reduced to a warning.
        EXPECT_TRUE(Child(Props("1_1"), "IOP")->AsBoolean());
    }
}

} // namespace
