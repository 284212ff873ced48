// The main profiles of frames, sashes and beads: lengths, angles, numbers,
// cells and elements of the rows, arcs made in halves, beads by pane kind,
// the refusals; and the row writer itself.

#include "calc_fixture.h"
#include "fixture_databases.h"
#include "fixture_tables.h"

#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/stages/main_profiles.h"
#include "calc/stages/profile_rows.h"
#include "data/brsrv.h"
#include "data/settings/access_passwords.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>

namespace {

QString Text(const TXMLItem *Item, const char *Name)
{
    const int at = Item->IndexOfName(QString::fromUtf8(Name));
    return at < 0 ? QString() : Item->SubItems(at)->Text();
}

class MainProfilesTest : public ::testing::Test {
protected:
    MainProfilesTest()
    {
        State.Reset();
        for (const CalcResetPoint point :
             {CalcResetPoint::GlobalVariables, CalcResetPoint::Elements, CalcResetPoint::Registry,
              CalcResetPoint::ProfileRows, CalcResetPoint::ProfileStage, CalcResetPoint::PaneTexts,
              CalcResetPoint::CalculationDocument})
            State.ResetAt(point);
        State.BindEnvironment(&Fixture.Environment());
        State.BindPanel(&Fixture.Panel());
        State.ProductQty = 1;
        State.ElementNamePrefix = QStringLiteral("1_");
        State.Hooks.AddCalcWarning = [this](const QString &Text) { Warnings << Text; };
        FModule = Databases.Module();
        FDmr = std::make_unique<TDMr>(*FModule);
        DMr = FDmr.get();
        FImage = Fixture.RaiseModel(QStringLiteral("base_window"));
        State.ProductImage = FImage.get();
    }
    ~MainProfilesTest() override
    {
        DMr = nullptr;
        SetAccessGranted(8, false);
        State.ReportRefusals = true;
        State.ProductImage = nullptr;
        State.Hooks.AddCalcWarning = nullptr;
        State.CalcElements = ElementRegistry();
        for (const CalcResetPoint point :
             {CalcResetPoint::GlobalVariables, CalcResetPoint::Elements, CalcResetPoint::Registry,
              CalcResetPoint::ProfileRows, CalcResetPoint::ProfileStage, CalcResetPoint::PaneTexts,
              CalcResetPoint::StageNames})
            State.ResetAt(point);
        State.BindEnvironment(nullptr);
        State.BindPanel(nullptr);
        State.Reset();
    }

    TXMLItem *LevelChild(int Level, const char *Name) const
    {
        return FImage->LevelItem(Level)->NamedItem(QString::fromLatin1(Name));
    }
    double ProfSys(const char *Field)
    {
        return Fixture.Environment().profsys().FieldByName(QString::fromLatin1(Field))->AsFloat();
    }
    void Words(const QStringList &Words)
    {
        State.ResetAt(CalcResetPoint::StageNames);
        for (const QString &word : Words)
            State.StageNamesDoc.Root()->New()->SetText(word);
    }
    // The stages as the product calculation calls them.
    void Frames()
    {
        Words({QStringLiteral("рама")});
        State.ResetAt(CalcResetPoint::ProfileStage);
        CalcFrameSashBeadProfiles({QStringLiteral("Основной профиль - РАМА"), State.StageNamesDoc.Root(),
                                   QStringLiteral("R"), 1, ProfSys("MINR"), LevelChild(1, "FubConturs"),
                                   LevelChild(1, "FubSashCodes"), LevelChild(1, "FubLines"), LevelChild(1, "Lines"),
                                   LevelChild(1, "Conturs"), LevelChild(1, "ResultR1"), 1, MainProfileStage::Frames,
                                   QStringLiteral("R")});
    }
    void Sashes()
    {
        Words({QStringLiteral("створка"), QStringLiteral("SYS60_створка")});
        State.ResetAt(CalcResetPoint::ProfileStage);
        CalcFrameSashBeadProfiles({QStringLiteral("Основной профиль - СТВОРКА"), State.StageNamesDoc.Root(),
                                   QStringLiteral("S"), 3, ProfSys("MINRS"), LevelChild(2, "FubConturs"),
                                   LevelChild(2, "FubSashCodes"), LevelChild(2, "FubLines"), LevelChild(3, "Lines"),
                                   LevelChild(2, "Conturs"), LevelChild(2, "ResultR2"), 0, MainProfileStage::Sashes,
                                   QStringLiteral("S1")});
    }
    void Beads()
    {
        Words({QStringLiteral("штапик")});
        CalcFrameSashBeadProfiles({QString(), State.StageNamesDoc.Root(), QString(), 0, 0, nullptr, nullptr,
                                   nullptr, nullptr, LevelChild(5, "Conturs"), LevelChild(5, "ResultR5"), 0,
                                   MainProfileStage::Beads, QString()});
    }
    TXMLItem *Rows() const { return State.ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles")); }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Rows()->Count(); ++i)
            names << Text(Rows()->SubItems(i), "Name");
        return names;
    }
    // The frame's top bar, reshaped by a test.
    TXMLItem *Top() const { return LevelChild(1, "ResultR1")->SubItems(0); }
    void SetTop(const char *Name, double Value) const { Top()->NamedItem(QString::fromLatin1(Name))->SetAsFloat(Value); }
    QString Refusal(const std::function<void()> &Action) const
    {
        try {
            Action();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    }

    CalcFixture Fixture;
    FixtureDatabases Databases;
    CalcState &State = Calc();
    std::unique_ptr<TBRSRV> FModule;
    std::unique_ptr<TDMr> FDmr;
    std::unique_ptr<TZkImage> FImage;
    QStringList Warnings;
};

// Every item of the rows against the expected file, whose comments derive
// each value. By hand: the frame bars measure 1200 and 1400 along the
// kernel's outer edge, mitred (45°, join type 1, no tenons); the frame R60
// has AXIS_DIST 5, so each end adds 5 / tan 45° = 5 and the weld SV 3 adds
// 3 x cos 45° / sin 45° = 3: 1216 and 1416. The sash S70 has no axis
// distance: 1120 + 6 and 1320 + 6. Beads take the opening's edge as it is
// (980, 1180), their frame's cell (R1) and no element. Elements 1_1..1_8 are
// numbered in stage order, pieces of one contour share a cell.
TEST_F(MainProfilesTest, BaseWindowRowsAsWorkedByHand)
{
    Frames();
    Sashes();
    Beads();
    const FixtureFile file(QStringLiteral("base_window.expected.xml"));
    TXMLItem *expected = file.Root().NamedItem(QStringLiteral("Profiles"));
    ASSERT_EQ(Rows()->Count(), expected->Count());
    for (int i = 0; i < expected->Count(); ++i) {
        const TXMLItem *want = expected->SubItems(i);
        const TXMLItem *got = Rows()->SubItems(i);
        for (int k = 0; k < want->Count(); ++k) {
            const TXMLItem *item = want->SubItems(k);
            QString value = item->Text();
            if (value.startsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            EXPECT_EQ(Text(got, item->Name().toUtf8().constData()), value)
                << "row " << i + 1 << " " << item->Name().toStdString();
        }
    }
    // The hand values in brief, by bar: frame top and right, sash top and
    // right, bead top and right.
    const struct {
        int Row;
        const char *L;
        const char *Cells;
        const char *Ids;
    } bars[] = {{0, "1216", "(R1)", "1_1"}, {2, "1416", "(R1)", "1_2"}, {8, "1126", "(S1)", "1_5"},
                {11, "1326", "(S1)", "1_6"}, {20, "980", "(R1)", ""},   {23, "1180", "(R1)", ""}};
    for (const auto &bar : bars) {
        const TXMLItem *row = Rows()->SubItems(bar.Row);
        EXPECT_EQ(Text(row, "L"), QString::fromLatin1(bar.L));
        EXPECT_EQ(Text(row, "CELLS"), QString::fromLatin1(bar.Cells));
        EXPECT_EQ(Text(row, "IDS"), QString::fromLatin1(bar.Ids));
    }
    // Straight pieces bend nothing; the lines keep their final length and elements.
    EXPECT_FALSE(Names().contains(QStringLiteral("гиб арки")));
    EXPECT_EQ(Text(Top(), "LenL"), QStringLiteral("1216"));
    EXPECT_EQ(Text(Top(), "IDS"), QStringLiteral("1_1"));
    EXPECT_EQ(State.RCells[-1], QStringLiteral("(R1)"));
    EXPECT_EQ(State.SCells[1], QStringLiteral("(S1)"));
    EXPECT_EQ(State.CalcElements.Names.size(), 8);
}

TEST_F(MainProfilesTest, EndExtensionsByAngleAndJoinType)
{
    const struct {
        double A, AxisDist, AxisDist1;
        int T, TN;
        double Added;
    } cases[] = {
        {45, 30, 0, 1, 1, 60},    // 2 x 30 / tan 45°, tenons take no weld
        {90, 30, 0, 2, 0, 0},     // right angles of join type 2 add nothing
        {45, 0, 0, 1, 0, 6},      // the weld: 2 x SV 3 x cos 45° / sin 45°
        {90, 0, 10, 4, 0, 20},    // join type 4: AXIS_DIST1 / |sin 90°| at each end (AXIS_DIST2 set alike)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.A << " T " << c.T);
        State.ResetAt(CalcResetPoint::ProfileRows);
        State.ResetAt(CalcResetPoint::Registry);
        State.ResetAt(CalcResetPoint::Elements);
        SetTop("L", 1000);
        SetTop("A1", c.A);
        SetTop("A2", c.A);
        SetTop("AXIS_DIST", c.AxisDist);
        SetTop("AXIS_DIST1", c.AxisDist1);
        SetTop("AXIS_DIST2", c.AxisDist1);
        SetTop("T1", c.T);
        SetTop("T2", c.T);
        SetTop("TN1", c.TN);
        SetTop("TN2", c.TN);
        Frames();
        const TXMLItem *row = Rows()->SubItems(0);
        EXPECT_NEAR(Text(row, "L").toDouble(), 1000 + c.Added, 0.05);
        EXPECT_EQ(Text(row, "Type"), QStringLiteral("-"));
        EXPECT_NEAR(Text(Top(), "LenL").toDouble(), 1000 + c.Added, 1e-9);
    }
}

// An arched top bar of right-angled ends (join type 2), ArcAddition 400,
// ArcMaxLength 3800 and ArcMaxLL 0: 4000 + 400 is above 4200 and is made in
// halves of SV / cos 45° + 4400 / 2 + 400 / 2 each; 3000 + 400 is not.
TEST_F(MainProfilesTest, LongArcsAreMadeInHalves)
{
    ASSERT_EQ(Fixture.Environment().Settings().Integer(4), 400);
    Fixture.Settings().Set(QStringLiteral("Integer"), 5, 3800);
    const double half = 3 / std::cos(M_PI / 4) + 2200 + 200;
    const struct {
        double L;
        bool Fictitious; // the panel's fictitious frame bends nothing
        QStringList Names;
        double RowL;
    } cases[] = {
        {4000, false, {"R60", "R60", "рама", "рама", "гиб арки", "гиб арки"}, half},
        {3000, false, {"R60", "рама", "гиб арки"}, 3400},
        {4000, true, {"R60", "R60", "рама", "рама", "R60"}, half},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.L);
        Fixture.Panel().State().FrameArticleID = c.Fictitious ? -1 : 1;
        State.ResetAt(CalcResetPoint::ProfileRows);
        State.ResetAt(CalcResetPoint::Registry);
        State.ResetAt(CalcResetPoint::Elements);
        SetTop("R", 2000);
        SetTop("L", c.L);
        SetTop("LAxis", c.L);
        SetTop("A1", 90);
        SetTop("A2", 90);
        SetTop("T1", 2);
        SetTop("T2", 2);
        Frames();
        QStringList names = Names().mid(0, c.Names.size());
        EXPECT_EQ(names, c.Names);
        const TXMLItem *first = Rows()->SubItems(0);
        EXPECT_EQ(Text(first, "Type"), QStringLiteral("^"));
        EXPECT_NEAR(Text(first, "L").toDouble(), c.RowL, 0.05);
        EXPECT_EQ(Text(first, "LAxis").toDouble(), c.L == 4000 ? c.L / 2 : c.L);
        if (c.Fictitious)
            continue;
        const TXMLItem *bend = Rows()->SubItems(int(c.Names.size()) - 1);
        EXPECT_EQ(Text(bend, "L"), QStringLiteral("1"));
        EXPECT_EQ(Text(bend, "A1"), QStringLiteral("90"));
        EXPECT_EQ(Text(bend, "IDS"), QStringLiteral("1_1"));
        EXPECT_EQ(Text(bend, "Articuls_ID"), QStringLiteral("0"));
    }
}

TEST_F(MainProfilesTest, EveryCopyGetsItsCellAndTheElementOnce)
{
    State.ProductQty = 3;
    Frames();
    const TXMLItem *row = Rows()->SubItems(0);
    EXPECT_EQ(Text(row, "CELLS"), QStringLiteral("(R1), (R2), (R3)"));
    EXPECT_EQ(Text(row, "IDS"), QStringLiteral("1_1, 1_1, 1_1"));
    EXPECT_EQ(State.RCells[-1], QStringLiteral("(R1), (R2), (R3)"));
    EXPECT_EQ(State.CalcElements.Names.size(), 4);
}

TEST_F(MainProfilesTest, BeadKindFollowsThePaneCaption)
{
    CalcPanelState &panel = Fixture.Panel().State();
    panel.BeadSlots[SashSandwich40Bead] = {QStringLiteral("B40S"), QStringLiteral("B40S")};
    panel.BeadSlots[SashSandwich32Bead] = {QStringLiteral("B32S"), QStringLiteral("B32S")};
    panel.BeadSlots[SashSandwichBead] = {QStringLiteral("BPS"), QStringLiteral("BPS")};
    const struct {
        const char *Caption;
        const char *Bead;
    } cases[] = {{"p40", "B40S"}, {"p32", "B32S"}, {"p", "BPS"}, {"4-16-4", "B20S"}};
    Frames();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caption);
        State.ResetAt(CalcResetPoint::ProfileRows);
        State.PaneCaptions[1] = QString::fromUtf8(c.Caption);
        Beads();
        const TXMLItem *row = Rows()->SubItems(0);
        EXPECT_EQ(Text(row, "Name"), QString::fromUtf8(c.Bead));
        EXPECT_EQ(Text(row, "PIR"), QStringLiteral("0"));
    }
}

// The top bar arched (R 2000) meeting both sides at right angles, within
// ArcMergeAngle 5: the sides (1400 each) are bent with it. Its row takes
// their far angles (45) and lengths: 1200 + 2 x 1400 + ArcAddition 400 +
// 2 x (5 / tan 45° + 3 x cos 45° / sin 45°) = 4416, under the 5000 + 400 that
// would split it; the sides' rows carry the arc's element.
TEST_F(MainProfilesTest, SidesBentWithTheArcCarryItsElement)
{
    Fixture.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ArcMergeAngle"))->SetAsFloat(5);
    Fixture.Settings().Set(QStringLiteral("Integer"), 5, 5000);
    TXMLItem *bars = LevelChild(1, "ResultR1");
    SetTop("R", 2000);
    bars->SubItems(1)->NamedItem(QStringLiteral("A1"))->SetAsFloat(90);
    bars->SubItems(3)->NamedItem(QStringLiteral("A2"))->SetAsFloat(90);
    Frames();
    const TXMLItem *arc = Rows()->SubItems(0);
    EXPECT_NEAR(Text(arc, "L").toDouble(), 4416, 0.05);
    EXPECT_EQ(Text(arc, "A1"), QStringLiteral("45"));
    EXPECT_EQ(Text(arc, "A2"), QStringLiteral("45"));
    QMap<QString, int> byElement;
    for (int i = 0; i < Rows()->Count(); ++i)
        ++byElement[Text(Rows()->SubItems(i), "IDS")];
    // The arc's profile, group word and bend, and two rows of each side.
    EXPECT_EQ(byElement, (QMap<QString, int>{{QStringLiteral("1_1"), 7}, {QStringLiteral("1_3"), 2}}));
}

// A fictitious side has no element to hand on: rows of other stages without
// elements keep none.
TEST_F(MainProfilesTest, AFictitiousSideBentWithTheArcLendsNoElements)
{
    Fixture.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("ArcMergeAngle"))->SetAsFloat(5);
    Fixture.Settings().Set(QStringLiteral("Integer"), 5, 5000);
    TXMLItem *bars = LevelChild(1, "ResultR1");
    SetTop("R", 2000);
    bars->SubItems(1)->NamedItem(QStringLiteral("A1"))->SetAsFloat(90);
    FImage->GetConfigRecord(bars->SubItems(1))->NamedItem(QStringLiteral("Skip"))->SetAsBoolean(true);
    TXMLItem *other = Rows()->New();
    other->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("other stage"));
    Frames();
    EXPECT_EQ(Text(other, "IDS"), QString());
}

TEST_F(MainProfilesTest, FictitiousBarsOnlyWarn)
{
    FImage->GetConfigRecord(Top())->NamedItem(QStringLiteral("Skip"))->SetAsBoolean(true);
    Frames();
    const TXMLItem *messages = State.CalcMessageList.Root();
    ASSERT_GE(messages->Count(), 1);
    EXPECT_EQ(Text(messages->SubItems(0), "NAME"),
              QStringLiteral("Внимание! В конструкции присутствуют фиктивные элементы: \"R60\" !"));
    EXPECT_EQ(Rows()->Count(), 2 * (4 - messages->Count()));
}

// A sash side along a shtulp the sash covers (SASHEX) is cut with the
// shtulp: the side going down for a shtulp of type 1, up for type 2.
TEST_F(MainProfilesTest, SashSideCoveringAShtulpWritesNoRows)
{
    Frames();
    TXMLItem *shtulp = LevelChild(1, "ResultL1")->New();
    shtulp->NamedItem(QStringLiteral("SASHEX"))->SetAsInteger(1);
    TXMLItem *sides = LevelChild(2, "ResultR2");
    for (int i = 0; i < sides->Count(); ++i)
        sides->SubItems(i)->NamedItem(QStringLiteral("SLineIndex"))->SetAsInteger(1);
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        shtulp->NamedItem(QStringLiteral("LType"))->SetAsInteger(type);
        State.ResetAt(CalcResetPoint::ProfileRows);
        Sashes();
        EXPECT_EQ(Names().count(QStringLiteral("S70")), 3);
    }
    shtulp->NamedItem(QStringLiteral("LType"))->SetAsInteger(0);
    State.ResetAt(CalcResetPoint::ProfileRows);
    Sashes();
    EXPECT_EQ(Names().count(QStringLiteral("S70")), 4);
}

// Items of type 3 bound to sash 1: its pieces count their groups, the
// frame around the sash their short names; other types and sashes count not.
TEST_F(MainProfilesTest, PiecesNameTheItemsTheyMake)
{
    DataSet &items = Fixture.Set(QStringLiteral("curkompl"));
    const struct {
        int Type, Sash;
        const char *Mat;
    } rows[] = {{3, 1, "Ручка/Белая"}, {3, 1, "Ручка/Коричневая"}, {2, 1, "Петля/Белая"}, {3, 2, "Замок/Белый"}};
    for (const auto &row : rows)
        AppendRecord(items, [&] {
            items.FieldByName(QStringLiteral("TIP"))->SetValue(row.Type);
            items.FieldByName(QStringLiteral("PAR1"))->SetValue(row.Sash);
            items.FieldByName(QStringLiteral("MAT"))->SetValue(QString::fromUtf8(row.Mat));
        });
    State.KomplSnapshot = items.SaveToBytes();
    Frames();
    Sashes();
    const ElementRegistry &elements = State.CalcElements;
    ASSERT_EQ(elements.Count(), 8);
    EXPECT_EQ(elements.Makes[0], QStringLiteral("Белая, Коричневая"));
    EXPECT_EQ(elements.Makes[4], QStringLiteral("Ручка=2"));
    State.KomplSnapshot.clear();
}

TEST_F(MainProfilesTest, RefusalsNameTheProfile)
{
    const QString role = QStringLiteral("Основной профиль - РАМА");
    // The profile record is gone from the configuration.
    Top()->NamedItem(QStringLiteral("NOT_FOUND"))->SetAsBoolean(true);
    EXPECT_EQ(Refusal([this] { Frames(); }),
              QStringLiteral("{Профиль больше не существует в текущей конфигурации}: R60"));
    SetAccessGranted(8, true);
    State.ResetAt(CalcResetPoint::ProfileRows);
    Frames();
    EXPECT_EQ(Warnings, QStringList{QStringLiteral("{Профиль больше не существует в текущей конфигурации}: R60")});
    EXPECT_EQ(Rows()->Count(), 8);
    SetAccessGranted(8, false);
    Top()->NamedItem(QStringLiteral("NOT_FOUND"))->SetAsBoolean(false);

    // A bar without a profile name.
    Top()->NamedItem(QStringLiteral("NAME"))->SetText(QString());
    EXPECT_EQ(Refusal([this] { Frames(); }), QStringLiteral("{Попытка рассчитать профиль без названия}: ") + role);
    Top()->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("R60"));

    // Radii: below MINR 300, and under half the chord of 1200.
    for (const double radius : {200.0, -500.0}) {
        SCOPED_TRACE(radius);
        SetTop("R", radius);
        EXPECT_EQ(Refusal([this] { Frames(); }),
                  TranslateText(QStringLiteral("{Невозможно изготовить профиль такого радиуса}: R60")));
    }
    State.ReportRefusals = false;
    State.ResetAt(CalcResetPoint::ProfileRows);
    Frames();
    EXPECT_TRUE(Names().contains(QStringLiteral("гиб арки")));
}

TEST_F(MainProfilesTest, RowWriterTurnsNegativeLengthsAndSortsTheCells)
{
    ProfileRowData row;
    row.Name = QStringLiteral("X");
    row.L = -120;
    row.CELLS = QStringLiteral("(R2), (R1)");
    row.IDS = QStringLiteral("1_2, 1_1");
    AddProfileRow(QStringLiteral("label"), row);
    const TXMLItem *written = Rows()->SubItems(0);
    EXPECT_EQ(Text(written, "L"), QStringLiteral("120"));
    EXPECT_EQ(Text(written, "Q"), QStringLiteral("-1"));
    EXPECT_EQ(Text(written, "CELLS"), QStringLiteral("(R1), (R2)"));
    EXPECT_EQ(Text(written, "IDS"), QStringLiteral("1_1, 1_2"));
    EXPECT_EQ(Text(written, "IDSR"), QStringLiteral("1_2, 1_1"));

    row.Name.clear();
    EXPECT_EQ(Refusal([&] { AddProfileRow(QStringLiteral("label"), row); }),
              QStringLiteral("{Попытка рассчитать профиль без названия}: label"));
    SetAccessGranted(8, true);
    AddProfileRow(QStringLiteral("label"), row);
    EXPECT_EQ(Rows()->Count(), 2);
    EXPECT_EQ(Warnings.size(), 1);
}

} // namespace
