/*
 * Checks the rules behind a main profile's fields without a window or a database. Geometry rules
 * run on a one-row data set held by Profile, which FillGeometry changes in place according to an
 * element type code. The joint rules are plain functions on bit sets. The filter rules combine the
 * ID lists with the dash-separated texts that hold the same filters as positions, first writing
 * them and then choosing which of the two to open from.
 */
#include "catalogue/main_profile_rules.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One main profile row with the given values; the rest empty.
class Profile {
public:
    explicit Profile(const std::map<const char *, double> &Values)
    {
        // Each field exists but stays null unless a value is given, so a case can tell "empty"
        // from 0.
        for (const char *name : {"WR", "PTW", "W1", "W2", "W5", "W6", "LOOKOUT", "PAR1", "PAR2", "PAR3", "PAR4", "PAR5"})
            FRow.FieldDefs().Add(QString::fromLatin1(name), FieldType::Float);
        FRow.CreateDataSet();
        // The row is appended and never posted, so it remains open for FillGeometry to write to.
        FRow.Append();
        for (const auto &[name, value] : Values)
            FRow.FieldByName(QString::fromLatin1(name))->SetAsFloat(value);
    }
    DataSet &Row() { return FRow; }
    // Returns the variant rather than a number, because a null field would otherwise read as 0.
    QVariant operator[](const char *Name) const { return FRow.FieldByName(QString::fromLatin1(Name))->Value(); }

private:
    DataSet FRow;
};

TEST(MainProfileRules, EmptyGeometryIsFilledFromOlderValuesByTheElementType)
{
    // Code is the element type. A frame takes WR as PAR5 + 20, so 60 gives 80; a threshold takes
    // PAR4 + 8, so 20 gives 28, but only with a PAR1 other than 0. For WR a stored 0 counts as
    // empty, whereas a stored LOOKOUT of 0 is kept.
    const struct {
        const char *Case;
        int Code;
        std::map<const char *, double> Values;
        const char *Field;
        QVariant Expected;
    } cases[] = {
        {"frame", 0, {{"WR", 0}, {"PAR5", 60}}, "WR", 80.0},
        {"frame keeps", 0, {{"WR", 70}, {"PAR5", 60}}, "WR", 70.0},
        {"upper frame, empty", 20, {{"PAR5", 60}}, "WR", 80.0},
        {"frame impost width", 0, {{"PAR1", 65}}, "W1", 65.0},
        {"threshold without joint", 7, {{"WR", 0}, {"PAR1", 0}, {"PAR4", 20}}, "WR", 0.0},
        {"threshold", 7, {{"WR", 0}, {"PAR1", 5}, {"PAR4", 20}}, "WR", 28.0},
        {"impost in sash", 6, {{"PAR2", 24}}, "W6", 24.0},
        {"mullion", 5, {{"PAR3", 4}}, "PTW", 4.0},
        {"sash outside view", 202, {{"PAR4", 3}}, "LOOKOUT", 1.0},
        {"sash without T", 211, {{"PAR4", 0}}, "LOOKOUT", 0.0},
        {"sash keeps its view", 202, {{"PAR4", 3}, {"LOOKOUT", 0}}, "LOOKOUT", 0.0},
        {"empty type text", 2, {{"PAR1", 10}}, "WR", 30.0},
        {"bead", 3, {{"PAR5", 60}}, "WR", QVariant()},
    };
    for (const auto &c : cases) {
        Profile profile(c.Values);
        FillGeometry(profile.Row(), c.Code);
        EXPECT_EQ(profile[c.Field].toDouble(), c.Expected.toDouble()) << c.Case;
        // Null also converts to 0, so only this check separates the bead's untouched WR from a WR
        // of 0.
        EXPECT_EQ(profile[c.Field].isNull(), c.Expected.isNull()) << c.Case;
    }
}

TEST(MainProfileRules, ASecondTypeFillsOnlyWhatIsStill0)
{
    // Type 0 gives WR = 60 + 20 and W1 = PAR1 = 10. Type 1 then finds both filled and adds only W6
    // from PAR3, which is 30.
    Profile profile({{"PAR1", 10}, {"PAR2", 40}, {"PAR3", 30}, {"PAR4", 0}, {"PAR5", 60}});
    FillGeometry(profile.Row(), 0);
    EXPECT_EQ(profile["WR"].toDouble(), 80);
    EXPECT_EQ(profile["W1"].toDouble(), 10);
    EXPECT_EQ(profile["W2"].toDouble(), 0);
    FillGeometry(profile.Row(), 1);
    EXPECT_EQ(profile["WR"].toDouble(), 80);
    EXPECT_EQ(profile["W1"].toDouble(), 10);
    EXPECT_EQ(profile["W6"].toDouble(), 30);
    EXPECT_EQ(profile["W2"].toDouble(), 0);
}

TEST(MainProfileRules, OlderValuesAreCaptionedByType)
{
    EXPECT_EQ(OlderValueCaptions(0).first(), QStringLiteral("{Рама / Импост}"));
    EXPECT_EQ(OlderValueCaptions(0).last(), QStringLiteral("{Смещение оси}"));
    EXPECT_EQ(OlderValueCaptions(5).at(3), QString());
    // A type without captions still gets six empty strings, so callers can index the list without
    // asking for the type.
    EXPECT_EQ(OlderValueCaptions(12), QStringList(6));
    EXPECT_TRUE(ShowsSashAssembly(203));
    // Type 210 is a sash type but shows no assembly, so one test cannot stand in for the other.
    EXPECT_FALSE(ShowsSashAssembly(210));
    EXPECT_TRUE(IsSashType(210));
    EXPECT_EQ(ElementTypeCodes().size(), 20);
}

TEST(MainProfileRules, JointsAreBitSetsWithDefaultsForAnEmptySet)
{
    // An empty set falls back to Joint45. A tenon next to a 90 degree joint does not become the
    // default.
    EXPECT_EQ(DefaultJoint(0), Joint45);
    EXPECT_EQ(DefaultJoint(Joint90V | JointTenon), Joint90V);
    EXPECT_EQ(DefaultJoint(Joint90H | JointTenon), Joint90H);
    // Zero and negative sets become 7, the lowest three bits; a positive set passes through
    // unchanged.
    EXPECT_EQ(AvailableJoints(0), 7);
    EXPECT_EQ(AvailableJoints(-3), 7);
    EXPECT_EQ(AvailableJoints(9), 9);
}

TEST(MainProfileRules, FiltersStoreAllAndNoneInBothForms)
{
    const QList<IdListRow> types = {{"4", "4", "Окно"}, {"9", "9", "Дверь"}};
    // Ticks the boxes directly, so the empty list passed to the load does not influence the
    // outcome.
    const auto read = [&types](IdListKind Kind, bool All, bool First) {
        IdListBoxes boxes = LoadIdList(Kind, IdListCandidates(Kind, types), QString(), true);
        boxes.All.Checked = All;
        boxes.Candidates[0].Checked = First;
        boxes.Candidates[1].Checked = false;
        return ReadIdList(Kind, boxes);
    };
    EXPECT_EQ(read(IdListKind::ConstrTypes, true, false), QStringLiteral("a"));
    EXPECT_EQ(ParentPiece(Parent1(read(IdListKind::ConstrTypePositions, true, false), QStringLiteral("x"), QString()), 0), QString());
    EXPECT_EQ(read(IdListKind::ConstrTypes, false, false), QStringLiteral("n"));
    EXPECT_EQ(read(IdListKind::ConstrTypePositions, false, false), QStringLiteral("x"));
    // The first type: ID 4 at position 0.
    EXPECT_EQ(read(IdListKind::ConstrTypes, false, true), QStringLiteral("4"));
    EXPECT_EQ(read(IdListKind::ConstrTypePositions, false, true), QStringLiteral("0"));

    // The pieces are joined by dashes and keep their places even when empty. Parent1 starts with
    // the construction types, while Parent2 leaves two empty pieces, so its thicknesses are piece
    // 2.
    EXPECT_EQ(Parent1(QStringLiteral("0"), QStringLiteral("x"), QString()), QStringLiteral("0-x-"));
    EXPECT_EQ(Parent2(QStringLiteral("24,32"), QStringLiteral("x")), QStringLiteral("--24,32-x"));
    EXPECT_EQ(ParentPiece(QStringLiteral("--24,32-x"), 2), QStringLiteral("24,32"));
    // Asking for a piece beyond the end gives an empty string.
    EXPECT_EQ(ParentPiece(QString(), 3), QString());
}

TEST(MainProfileRules, FiltersOpenFromIDsWhenStoredElseFromPositions)
{
    // IDs win when there are any; the positions "0,1" are ignored even though they differ.
    const FilterSource stored = ConstrTypesSource(QStringLiteral("4"), QStringLiteral("0,1--"));
    EXPECT_EQ(stored.Kind, IdListKind::ConstrTypes);
    EXPECT_EQ(stored.List, QStringLiteral("4"));
    const FilterSource older = ConstrTypesSource(QString(), QStringLiteral("0,1--"));
    EXPECT_EQ(older.Kind, IdListKind::ConstrTypePositions);
    EXPECT_EQ(older.List, QStringLiteral("0,1"));
    // "x" is nothing in positions; the IDs' empty list then means all.
    EXPECT_EQ(ConstrTypesSource(QString(), QStringLiteral("x--")).Kind, IdListKind::ConstrTypes);
    // Colours are piece 1 of their text and seals piece 3 of theirs, hence the leading dashes.
    EXPECT_EQ(ColoursSource(QString(), QStringLiteral("-1,2-")).List, QStringLiteral("1,2"));
    EXPECT_EQ(ColoursSource(QStringLiteral("a"), QString()).Kind, IdListKind::LamCodes);
    EXPECT_EQ(SealsSource(QString(), QStringLiteral("---0")).List, QStringLiteral("0"));
}

} // namespace
