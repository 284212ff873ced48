// The requirement of one system per order, checked against the positions an
// orders database holds for order 7.

#include "fixture_databases.h"
#include "pricing_test_support.h"

#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "platform/errors.h"
#include "pricing/saving/order_uniformity.h"

#include <QVariant>

#include <optional>

namespace {

// A stored position of order 7; a missing value is NULL.
struct StoredPosition {
    // Cases name only the columns they are about, and the rest are stored as NULL. For the colour,
    // an optional holding an empty string is a value of its own, distinct from no value.
    int ID = 0;
    std::optional<int> PSID = {}, PS_D_ID = {}, FSID = {}, CTID = {};
    std::optional<QString> ColorName = {};
    std::optional<int> UTypeID = {}, U90 = {};
};

// The construction under test.
struct Candidate {
    // 99 differs from the usual stored IDs 10 to 12, so a stored row counts as the tested
    // position's own only when a case gives it that ID.
    int ConstrID = 99;
    int ProfSysID = 1, FurnID = 1, CTID = 1;
    QString ColorName = {};
    int PS_D_ID = 0, U90 = 0, UTypeID = 0;
};

struct UniformityCase {
    // Also becomes the test's name, so it must be unique and use only characters GoogleTest
    // accepts there.
    const char *Name;
    // Settings from 10070 to 10075 to switch on. The fixture switches the others off.
    QList<int> SettingsOn;
    QList<StoredPosition> Stored;
    Candidate Tested;
    const char *Refusal; // "" when the position passes
};

QVariant Value(const std::optional<int> &V)
{
    return V ? QVariant(*V) : QVariant();
}

// The refusals are kept untranslated, braces included, and go through TranslateText only when
// compared.
const char *const Systems = "{В заказе не допускаются различные профильные системы}!";
const char *const Fittings = "{В заказе не допускаются различные фурнитуры}!";
const char *const Colours = "{В заказе не допускаются различные цвета ламинации}!";
const char *const Seals = "{В заказе не допускаются различные уплотнители}!";
const char *const Kinds = "{В заказе не допускаются стандартные и нестандартные конструкции}!";

// Each case pairs stored rows with one candidate. A group stands in for its system: stored system
// 5 in group 12 accepts system 7 in group 12, yet refuses system 5 without a group, as 12 is then
// compared with 5. Stored rows lacking a system, colour or seal are skipped, but a candidate
// lacking a colour or seal is still compared. With fittings 1 and 2 already stored, candidate 1 is
// refused too, since matching one row isn't enough. When several requirements fail, systems speak
// first, and seals come before kinds.
const UniformityCase Cases[] = {
    {"TheFirstPositionPasses", {10070, 10071, 10072, 10073, 10074, 10075}, {}, {}, ""},
    {"TwoFittingsAlreadyMixedRefuseEither",
     {10071},
     {{.ID = 10, .FSID = 1}, {.ID = 11, .FSID = 2}},
     {.FurnID = 1},
     Fittings},
    {"OneFittingsPassesItselfOnly", {10071}, {{.ID = 10, .FSID = 2}}, {.FurnID = 2}, ""},
    {"ADifferentFittingsIsRefused", {10071}, {{.ID = 10, .FSID = 2}}, {.FurnID = 1}, Fittings},
    {"SystemsOfOneGroupCountAsOne",
     {10070},
     {{.ID = 10, .PSID = 5, .PS_D_ID = 12}},
     {.ProfSysID = 7, .PS_D_ID = 12},
     ""},
    {"TheGroupsOwnSystemOutsideTheGroupIsRefused",
     {10070},
     {{.ID = 10, .PSID = 5, .PS_D_ID = 12}},
     {.ProfSysID = 5, .PS_D_ID = 0},
     Systems},
    {"ANullGroupComparesTheSystem",
     {10070},
     {{.ID = 10, .PSID = 5}},
     {.ProfSysID = 7, .PS_D_ID = 0},
     Systems},
    {"PositionsWithoutASystemAreIgnored", {10070}, {{.ID = 10, .PSID = 0}, {.ID = 11}}, {.ProfSysID = 3}, ""},
    {"OthersWithoutColourAreIgnored",
     {10073},
     {{.ID = 10, .ColorName = QStringLiteral("A")}, {.ID = 11, .ColorName = QString()}, {.ID = 12}},
     {.ColorName = QStringLiteral("A")},
     ""},
    {"TheTestedPositionsEmptyColourIsCompared",
     {10073},
     {{.ID = 10, .ColorName = QStringLiteral("A")}},
     {.ColorName = QString()},
     Colours},
    {"ColoursCompareByCase", {10073}, {{.ID = 10, .ColorName = QStringLiteral("A")}}, {.ColorName = QStringLiteral("a")},
     Colours},
    {"OthersWithoutSealAreIgnoredTheTestedOneIsCompared",
     {10075},
     {{.ID = 10, .UTypeID = 4}, {.ID = 11, .UTypeID = 0}, {.ID = 12}},
     {.UTypeID = 0},
     Seals},
    {"ANullReadsAsZero", {10071, 10072}, {{.ID = 10, .FSID = 0, .CTID = 0}, {.ID = 11}}, {.FurnID = 0, .CTID = 0}, ""},
    {"TheOwnRowIsLeftOut", {10071}, {{.ID = 99, .FSID = 2}}, {.ConstrID = 99, .FurnID = 1}, ""},
    {"WithoutAConstructionTheOwnRowTakesPart", {10071}, {{.ID = 99, .FSID = 2}}, {.ConstrID = 0, .FurnID = 1}, Fittings},
    {"OnlyTheFirstBrokenRequirementSpeaks",
     {10070, 10071, 10074, 10075},
     {{.ID = 10, .PSID = 2, .FSID = 2, .UTypeID = 3, .U90 = 1}},
     {.ProfSysID = 1, .FurnID = 1, .U90 = 0, .UTypeID = 4},
     Systems},
    {"TheSealComesBeforeTheKind",
     {10074, 10075},
     {{.ID = 10, .UTypeID = 3, .U90 = 1}},
     {.U90 = 0, .UTypeID = 4},
     Seals},
    {"TheKindAlone", {10074}, {{.ID = 10, .U90 = 1}}, {.U90 = 0}, Kinds},
    {"SwitchedOffNothingIsRefused", {}, {{.ID = 10, .PSID = 2, .FSID = 2, .CTID = 2, .U90 = 1}}, {}, ""},
};

// Runs once for each entry of Cases, with its own databases and settings, so rows stored for one
// case don't reach the next.
class OrderUniformityCases : public PanelTest, public ::testing::WithParamInterface<UniformityCase> {
protected:
    OrderUniformityCases()
        : FModule(Databases.Module())
    {
        // Writes all six settings, on or off, so no case depends on what the settings held before.
        for (int setting = 10070; setting <= 10075; ++setting)
            Fixture.Settings().Set(QStringLiteral("Flag"), setting, GetParam().SettingsOn.contains(setting));
        // BRSRV is a plain pointer to a module that FModule owns. The destructor clears it before
        // the members go, so it never points to a destroyed module, and the last test relies on
        // finding it null.
        BRSRV = FModule.get();
    }
    ~OrderUniformityCases() override { BRSRV = nullptr; }

    // Must stay declared before FModule: the constructor takes the module from it, and reverse
    // destruction then ends the module before its databases.
    FixtureDatabases Databases;
    std::unique_ptr<TBRSRV> FModule;
};

TEST_P(OrderUniformityCases, Checks)
{
    const UniformityCase &c = GetParam();
    // Order 7 is written into the statement as PID and matches the 7 passed to the check. The
    // eight bound values must follow the order of the remaining columns.
    for (const StoredPosition &p : c.Stored)
        Databases.Execute(QStringLiteral("BROFFERS.FDB"),
                          QStringLiteral("insert into constructions (ID, PID, PSID, PS_D_ID, FSID, CTID, ColorName, "
                                         "UTypeID, U90) values (?, 7, ?, ?, ?, ?, ?, ?, ?)"),
                          {p.ID, Value(p.PSID), Value(p.PS_D_ID), Value(p.FSID), Value(p.CTID),
                           p.ColorName ? QVariant(*p.ColorName) : QVariant(), Value(p.UTypeID), Value(p.U90)});
    const Candidate &t = c.Tested;
    // Stays empty when the check doesn't throw, which is what a case with an empty Refusal
    // expects. Any Exception's message lands here, so an unrelated error fails the comparison
    // instead of passing as a refusal.
    QString refusal;
    try {
        CheckOrderSystemsUniform(7, t.ConstrID, t.ProfSysID, t.FurnID, t.CTID, t.ColorName, t.PS_D_ID, t.U90,
                                 t.UTypeID);
    } catch (const Exception &e) {
        refusal = e.Message();
    }
    EXPECT_EQ(refusal, *c.Refusal ? TranslateText(QString::fromUtf8(c.Refusal)) : QString());
}

INSTANTIATE_TEST_SUITE_P(Requirements, OrderUniformityCases, ::testing::ValuesIn(Cases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

using OrderUniformity = PanelTest;

// Uses the plain panel fixture, which leaves BRSRV null, to show that the check returns without
// needing the module when all six settings are off.
TEST_F(OrderUniformity, WithEverySettingOffNothingIsQueried)
{
    for (int setting = 10070; setting <= 10075; ++setting)
        Fixture.Settings().Set(QStringLiteral("Flag"), setting, false);
    ASSERT_EQ(BRSRV, nullptr); // any query would fail
    EXPECT_NO_THROW(CheckOrderSystemsUniform(7, 1, 1, 1, 1, QString(), 0, 0, 0));
}

} // namespace
