/*
 * Checks how the ID lists stored as comma-separated text, such as "5,15", turn into check boxes
 * and back. Sample records become candidates, LoadIdList ticks the boxes that a stored list names,
 * and ReadIdList writes the ticked boxes out as a list again. Small helpers translate between
 * boxes and box names, so a case is one row of a table. The remaining tests cover whole-item
 * membership, the layout of the boxes, their captions and the naming of IDs. The tests share no
 * state, since each builds its own boxes.
 */
#include "catalogue/id_lists.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Records as the catalogue hands them over: ID 5 and ID 15 side by side, so
// that a membership test by substring shows.
QList<IdListRow> Records(IdListKind Kind)
{
    // The first string is the ID that ends the box name, the second the value that a list of codes
    // stores. A kind by code and its kind by position share the same rows, so the same box answers
    // to "U7" in one and to "2" in the other.
    switch (Kind) {
    case IdListKind::SealCodes:
    case IdListKind::SealPositions:
        return {{"5", "U5", "Seal 5"}, {"15", "U15", "Seal 15"}, {"7", "U7", "Seal 7"}};
    // The codes 10 to 12 differ from the IDs, so a mix-up of the two shows: code 12 has to tick
    // ColorT7.
    case IdListKind::LamCodes:
    case IdListKind::LamPositions:
        return {{"5", "10", "Oak"}, {"15", "11", "Nut"}, {"7", "12", "Cherry"}};
    case IdListKind::PaneThicknesses:
        // Thicknesses come without an ID, which is why their boxes can only be named by row.
        return {{"", "24", ""}, {"", "32", ""}, {"", "40", ""}};
    default:
        return {{"5", "5", "Five"}, {"15", "15", "Fifteen"}, {"7", "7", "Seven"}};
    }
}

IdListBoxes Loaded(IdListKind Kind, const QString &List, bool OfferAll)
{
    // The caption "Mass" goes in for every kind, though only the mass colours are tested for
    // showing it.
    return LoadIdList(Kind, IdListCandidates(Kind, Records(Kind), QStringLiteral("Mass")), List, OfferAll);
}

QStringList CheckedNames(const IdListBoxes &Boxes)
{
    // The all box comes first and the candidates follow in their own order, so expected lists must
    // be written in that order, not in the order of the stored list.
    QStringList names;
    if (Boxes.All.Checked)
        names << Boxes.All.Name;
    for (const IdListBox &box : Boxes.Candidates) {
        if (box.Checked)
            names << box.Name;
    }
    return names;
}

// Checks exactly the named boxes (the all box by the prefix).
IdListBoxes Checking(IdListBoxes Boxes, const QStringList &Names)
{
    // Boxes that are not named are cleared as well, so whatever the load ticked has no effect on
    // the result. A name that fits no box is passed over silently.
    Boxes.All.Checked = Names.contains(Boxes.All.Name);
    for (IdListBox &box : Boxes.Candidates)
        box.Checked = Names.contains(box.Name);
    return Boxes;
}

TEST(IdListMembershipTest, AValueIsAMemberOnlyAsAWholeItem)
{
    struct Case {
        const char *List;
        const char *Value;
        bool Member;
    };
    // A substring search would find 5 in "15", "1,25,3" and "51". The marker "a" and the empty
    // list hold no item either, so callers have to treat "all" before they ask for membership.
    for (const Case &c : {Case{"5", "5", true}, Case{"15", "5", false}, Case{"5,15", "15", true},
                          Case{"1,25,3", "5", false}, Case{"51", "5", false}, Case{"a", "5", false},
                          Case{"", "5", false}, Case{"3,5", "5", true}}) {
        EXPECT_EQ(IsListMember(QString::fromLatin1(c.List), QString::fromLatin1(c.Value)), c.Member)
            << c.List << " / " << c.Value;
    }
}

// One stored list and the boxes it must tick. Name becomes part of the test name, so it has to be
// unique and made of letters and digits only.
struct LoadCase {
    const char *Name;
    IdListKind Kind;
    const char *List;
    bool OfferAll;
    QStringList Checked;
};

class IdListLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(IdListLoadTest, ChecksTheMembersAndTheAllBox)
{
    const LoadCase &c = GetParam();
    // OfferAll matters to the ticks too: an empty ProfSys list ticks the all box only when that
    // box is offered.
    EXPECT_EQ(CheckedNames(Loaded(c.Kind, QString::fromLatin1(c.List), c.OfferAll)), c.Checked);
}

// The meaning of an empty list depends on the kind. It ticks the all box for construction types
// even when that is not offered, but nothing for lamination codes, where "a" is needed. Position
// lists know no "a", so there it ticks nothing. Positions count from 0: "1" is the second record,
// ID 15, hence CT15. For laminations white holds position 0, so "3" is the third record, ID 7.
INSTANTIATE_TEST_SUITE_P(
    Members, IdListLoadTest,
    testing::Values(
        LoadCase{"ProfSysFiveNotFifteen", IdListKind::ProfSys, "5", true, {"PS5"}},
        LoadCase{"ProfSysEmptyOffered", IdListKind::ProfSys, "", true, {"PS"}},
        LoadCase{"ProfSysEmptyNotOffered", IdListKind::ProfSys, "", false, {}},
        LoadCase{"ProfSysNoneMarker", IdListKind::ProfSys, "x", true, {}},
        LoadCase{"FurnEmptyNotOffered", IdListKind::FurnSys, "", false, {}},
        LoadCase{"FurnTwo", IdListKind::FurnSys, "15,7", false, {"FS15", "FS7"}},
        LoadCase{"ConstrTypesA", IdListKind::ConstrTypes, "a", false, {"CT"}},
        LoadCase{"ConstrTypesEmpty", IdListKind::ConstrTypes, "", false, {"CT"}},
        LoadCase{"ConstrTypesN", IdListKind::ConstrTypes, "n", true, {}},
        LoadCase{"ConstrTypesFifteen", IdListKind::ConstrTypes, "15", true, {"CT15"}},
        // Positions from 0 still name the boxes by ID.
        LoadCase{"ConstrTypePositionOne", IdListKind::ConstrTypePositions, "1", true, {"CT15"}},
        LoadCase{"ConstrTypePositionsA", IdListKind::ConstrTypePositions, "a", true, {}},
        LoadCase{"ConstrTypePositionsEmpty", IdListKind::ConstrTypePositions, "", false, {"CT"}},
        LoadCase{"SealCodes", IdListKind::SealCodes, "U7", false, {"UT7"}},
        LoadCase{"SealCodesA", IdListKind::SealCodes, "a", false, {"UT"}},
        LoadCase{"SealPositionZero", IdListKind::SealPositions, "0,2", false, {"UT5", "UT7"}},
        LoadCase{"LamCodesA", IdListKind::LamCodes, "a", false, {"ColorT"}},
        LoadCase{"LamCodesEmptyIsNotAll", IdListKind::LamCodes, "", false, {}},
        LoadCase{"LamCodesWhiteAndTwelve", IdListKind::LamCodes, "0,12", false, {"ColorT0", "ColorT7"}},
        LoadCase{"LamPositionsWhiteAndThird", IdListKind::LamPositions, "0,3", false, {"ColorT0", "ColorT7"}},
        LoadCase{"LamPositionsEmpty", IdListKind::LamPositions, "", false, {"ColorT"}},
        LoadCase{"MassColours", IdListKind::MassColours, "2", true, {"ColorM2"}},
        LoadCase{"LamSidesEmpty", IdListKind::LamSides, "", true, {"ColorCT"}},
        LoadCase{"LamSidesBoth", IdListKind::LamSides, "1,3", true, {"ColorCT1", "ColorCT3"}},
        // Thickness boxes are named by the row of the thickness query.
        LoadCase{"Thickness", IdListKind::PaneThicknesses, "32", false, {"PANETYPE2"}}),
    [](const testing::TestParamInfo<LoadCase> &info) { return std::string(info.param.Name); });

// The opposite direction: the boxes to tick and the list they must give. The order in Checked is
// deliberately not always the order expected in List.
struct ReadCase {
    const char *Name;
    IdListKind Kind;
    QStringList Checked;
    const char *List;
};

class IdListReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IdListReadTest, ReadsTheBoxesBackInCandidateOrder)
{
    const ReadCase &c = GetParam();
    // The empty list only serves to get the boxes built; Checking then sets each tick itself.
    const IdListBoxes boxes = Checking(Loaded(c.Kind, QString(), true), c.Checked);
    EXPECT_EQ(ReadIdList(c.Kind, boxes), QString::fromLatin1(c.List));
}

// A ticked all box wins over ticked candidates, so PS with PS5 gives the empty list, not "5".
// Kinds that store codes or construction type IDs write "a" for all and "n" for none, the others
// an empty list and "x". Thickness rows count from 1: PANETYPE1 and PANETYPE3 stand for the first
// and third record and give "24,40".
INSTANTIATE_TEST_SUITE_P(
    Members, IdListReadTest,
    testing::Values(ReadCase{"ProfSysNone", IdListKind::ProfSys, {}, "x"},
                    ReadCase{"ProfSysAllWins", IdListKind::ProfSys, {"PS", "PS5"}, ""},
                    ReadCase{"ProfSysCandidateOrder", IdListKind::ProfSys, {"PS7", "PS5"}, "5,7"},
                    ReadCase{"ConstrTypesNone", IdListKind::ConstrTypes, {}, "n"},
                    ReadCase{"ConstrTypesAll", IdListKind::ConstrTypes, {"CT", "CT7"}, "a"},
                    ReadCase{"ConstrTypePositionsNone", IdListKind::ConstrTypePositions, {}, "x"},
                    ReadCase{"ConstrTypePositionsAll", IdListKind::ConstrTypePositions, {"CT"}, ""},
                    ReadCase{"ConstrTypePositions", IdListKind::ConstrTypePositions, {"CT5", "CT7"}, "0,2"},
                    ReadCase{"FurnNone", IdListKind::FurnSys, {}, "x"},
                    ReadCase{"FurnAll", IdListKind::FurnSys, {"FS"}, ""},
                    ReadCase{"SealCodesNone", IdListKind::SealCodes, {}, "n"},
                    ReadCase{"SealCodesAll", IdListKind::SealCodes, {"UT"}, "a"},
                    ReadCase{"SealCodes", IdListKind::SealCodes, {"UT15"}, "U15"},
                    ReadCase{"SealPositionsNone", IdListKind::SealPositions, {}, "x"},
                    ReadCase{"SealPositionsAll", IdListKind::SealPositions, {"UT"}, ""},
                    ReadCase{"LamCodesWhiteAndTwelve", IdListKind::LamCodes, {"ColorT7", "ColorT0"}, "0,12"},
                    ReadCase{"LamCodesNone", IdListKind::LamCodes, {}, "n"},
                    ReadCase{"LamCodesAll", IdListKind::LamCodes, {"ColorT"}, "a"},
                    ReadCase{"LamPositionsWhiteAndThird", IdListKind::LamPositions, {"ColorT0", "ColorT7"}, "0,3"},
                    ReadCase{"LamPositionsNone", IdListKind::LamPositions, {}, "x"},
                    ReadCase{"LamPositionsAll", IdListKind::LamPositions, {"ColorT"}, ""},
                    ReadCase{"MassColoursNone", IdListKind::MassColours, {}, "x"},
                    ReadCase{"MassColoursAll", IdListKind::MassColours, {"ColorM"}, ""},
                    ReadCase{"LamSides", IdListKind::LamSides, {"ColorCT3", "ColorCT2"}, "2,3"},
                    ReadCase{"LamSidesNone", IdListKind::LamSides, {}, "x"},
                    ReadCase{"ThicknessNone", IdListKind::PaneThicknesses, {}, "x"},
                    ReadCase{"ThicknessAll", IdListKind::PaneThicknesses, {"PANETYPE"}, ""},
                    ReadCase{"Thickness", IdListKind::PaneThicknesses, {"PANETYPE3", "PANETYPE1"}, "24,40"}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.Name); });

TEST(IdListReadTest, ConstructionTypesReadTheCallersMarkers)
{
    // The third argument of ReadIdList replaces the marker for all and the fourth the one for
    // none. With them construction types give "x" and an empty list instead of their usual "n" and
    // "a".
    const IdListBoxes loaded = Loaded(IdListKind::ConstrTypes, QStringLiteral("x"), true);
    EXPECT_EQ(ReadIdList(IdListKind::ConstrTypes, loaded, QString(), QStringLiteral("x")), QStringLiteral("x"));
    const IdListBoxes all = Checking(loaded, {QStringLiteral("CT")});
    EXPECT_EQ(ReadIdList(IdListKind::ConstrTypes, all, QString(), QStringLiteral("x")), QString());
}

TEST(IdListReadTest, ValuesNoLongerCandidatesAreDropped)
{
    // No candidate has ID 99, so no box can carry it back. The other two return in candidate
    // order, which makes "99,15,5" into "5,15".
    const IdListBoxes boxes = Loaded(IdListKind::ProfSys, QStringLiteral("99,15,5"), false);
    EXPECT_EQ(ReadIdList(IdListKind::ProfSys, boxes), QStringLiteral("5,15"));
}

TEST(IdListLayoutTest, BoxesStandTwentyApartBelowTheOfferedAllBox)
{
    // Tops lists the candidates from top to bottom; the all box is expected at 5 in each case.
    struct Case {
        IdListKind Kind;
        bool OfferAll;
        QList<int> Tops;
        bool CandidatesVisible;
        bool AllVisible;
    };
    // A box stands at 5 + 20 * row. For lists built from records an offered all box takes row 0
    // and pushes the candidates down by one, so the third goes from 45 to 65. Without the offer
    // only the all box disappears, while the candidates stay visible.
    for (const Case &c : {Case{IdListKind::ProfSys, false, {5, 25, 45}, true, false},
                          Case{IdListKind::ProfSys, true, {25, 45, 65}, true, true},
                          // White takes the first row, the lamination types follow.
                          Case{IdListKind::LamCodes, true, {25, 45, 65, 85}, true, true},
                          Case{IdListKind::LamPositions, false, {5, 25, 45, 65}, true, false},
                          // Fixed sets keep their rows; the flag shows or hides them all.
                          Case{IdListKind::LamSides, true, {5, 25, 45}, true, true},
                          Case{IdListKind::MassColours, false, {5, 25}, false, false}}) {
        const IdListBoxes boxes = Loaded(c.Kind, QString(), c.OfferAll);
        QList<int> tops;
        for (const IdListBox &box : boxes.Candidates) {
            tops << box.Top;
            EXPECT_EQ(box.Visible, c.CandidatesVisible) << box.Name.toStdString();
        }
        EXPECT_EQ(tops, c.Tops) << boxes.All.Name.toStdString();
        EXPECT_EQ(boxes.All.Top, 5);
        EXPECT_EQ(boxes.All.Visible, c.AllVisible) << boxes.All.Name.toStdString();
    }
}

TEST(IdListCandidatesTest, CaptionsOfFixedAndDerivedCandidates)
{
    // This kind needs no records. The third argument becomes the caption of its second candidate.
    const QList<IdListRow> mass = IdListCandidates(IdListKind::MassColours, {}, QStringLiteral("RAL 8017"));
    ASSERT_EQ(mass.size(), 2);
    EXPECT_EQ(mass.at(1).Caption, QStringLiteral("RAL 8017"));
    const QList<IdListRow> panes = IdListCandidates(IdListKind::PaneThicknesses, Records(IdListKind::PaneThicknesses));
    // The thickness record has no name, so the caption is made from its value 24 and the unit.
    EXPECT_EQ(panes.at(0).Caption, QStringLiteral("24мм"));
    const QList<IdListRow> lam = IdListCandidates(IdListKind::LamCodes, Records(IdListKind::LamCodes));
    // White is put in front of the records with value 0. That moves each record down one position,
    // so the first lamination type has position 1.
    EXPECT_EQ(lam.at(0).Caption, QStringLiteral("Белый"));
    EXPECT_EQ(lam.at(0).Value, QStringLiteral("0"));
}

TEST(IdListNamesTest, NamesTheExistingMembersLeftToRight)
{
    const QHash<int, QString> names = {{9, QStringLiteral("Nine")}, {3, QStringLiteral("Three")}};
    // An unknown ID must give nullopt, because QHash::value alone would return an empty string
    // that looks like a name.
    const auto nameOf = [&names](int ID) -> std::optional<QString> {
        if (!names.contains(ID))
            return std::nullopt;
        return names.value(ID);
    };
    struct Case {
        const char *List;
        const char *Marker;
        const char *Names;
    };
    // The text for "all" appears only when the list equals the marker, so an empty list gives it
    // for the marker "" but not for "a". Items without a name are left out: "7,9" gives just
    // "Nine". The order is that of the list, so "9,3" does not get sorted.
    for (const Case &c : {Case{"a", "a", "Все"}, Case{"", "", "Все"}, Case{"", "a", ""}, Case{"7,9", "a", "Nine"},
                          Case{"9,3", "", "Nine, Three"}, Case{"x,3", "", "Three"}, Case{"n", "a", ""}}) {
        // The expected names contain Cyrillic text, which fromLatin1 would garble.
        EXPECT_EQ(NamesFromIds(QString::fromUtf8(c.List), QString::fromUtf8(c.Marker), nameOf), QString::fromUtf8(c.Names))
            << c.List;
    }
}

} // namespace
