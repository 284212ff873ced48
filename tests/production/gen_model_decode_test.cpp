/*
 * Checks how a genome turns into a layout on one sheet: which parts are placed and where, which
 * free rectangles and break lines remain, and what mark and checksum result. A helper decodes into
 * mark slot 1 and others copy the model's 1-based working arrays into vectors, so a test must read
 * the model before its next decode overwrites them. Hand-computed layouts pin exact coordinates,
 * with y 0 as the lower edge and parts filling from the upper left. The closing test decodes whole
 * random populations and checks geometric rules instead of fixed numbers.
 */
#include "gen_model_test_support.h"

#include "foundation/utils/crc32.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

using Genom = TGenModel::Genom;
using Rect = TGenModel::FreeRect;
using Line = TGenModel::BreakLine;

// What one UseGenom call hands back. The genome is kept as well, because UseGenom writes the
// corner xi, yi of a placed gene into it.
struct Decoded {
    double fill = 0;
    int crc = 0;
    TGenModel::Ins placed;
    Genom genome;
};

// Decodes onto the model's current sheet, PanesI, and into slot 1, which is why the tests look at
// GenMark[1] and LastUsed[1] afterwards. Free rectangles and break lines stay in the model and
// describe the latest decode.
Decoded Decode(TGenModel &model, const std::vector<int> &parts, int nor = 0, int ai = 0)
{
    Decoded result;
    result.genome = GenomeOf(parts, nor, ai);
    result.fill = model.UseGenom(result.genome, result.crc, result.placed, 1, model.PanesI, false);
    return result;
}

// Copies entries 1 to colpane in the decoder's own order, so comparing the whole vector also pins
// the order in which the pieces are kept.
std::vector<std::array<int, 5>> FreeRects(const TGenModel &model)
{
    std::vector<std::array<int, 5>> rects;
    for (int n = 1; n <= model.colpane; ++n) {
        const Rect &r = model.FreeRects[n];
        rects.push_back({r.x1, r.y1, r.x2, r.y2, r.stage});
    }
    return rects;
}

// Zero-length lines are counted too, so the expected lists hold entries such as {300, 500, 300,
// 500}.
std::vector<std::array<int, 4>> BreakLines(const TGenModel &model)
{
    std::vector<std::array<int, 4>> lines;
    for (int i = 1; i <= model.RealCurrColPolom; ++i) {
        const Line &l = model.RealCurrColPolomLines[i];
        lines.push_back({l.x1, l.y1, l.x2, l.y2});
    }
    return lines;
}

// The 20 criteria with 0..10, 18 and 19 at -100.
std::vector<double> Mark(double fill, double remnant, double share, int parts, int lines, int stages,
                         double largestFree)
{
    std::vector<double> mark(20, -100.0);
    mark[11] = fill;
    mark[12] = remnant;
    mark[13] = share;
    // Counts enter negated: a layout with 3 lines is expected to carry -3 in criterion 15.
    mark[14] = -parts;
    mark[15] = -lines;
    mark[16] = -stages;
    mark[17] = largestFree;
    return mark;
}

// Compares all 20 criteria of slot 1, the unused ones at -100 included, so a value written to a
// wrong index shows up.
void ExpectMark(const TGenModel &model, const std::vector<double> &expected)
{
    for (int i = 0; i <= 19; ++i)
        EXPECT_DOUBLE_EQ(model.GenMark[1][i], expected[size_t(i)]) << "criterion " << i;
}

std::pair<int, int> Corner(const Decoded &decoded, int gene)
{
    return {decoded.genome[gene].xi, decoded.genome[gene].yi};
}

} // namespace

// x is taken as written while y is turned round: on a sheet 500 high, (10;20) gives y 500 - 20 =
// 480. A group without a third number gets half-size 1.
TEST(GenModelDefects, DefectTextsGiveZonesFromTheFarEdge)
{
    EXPECT_TRUE(TGenModel::ReadDefects(QString(), 1000, 500).empty());
    const auto one = TGenModel::ReadDefects(QStringLiteral("(10;20)"), 1000, 500);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ((std::array<int, 3>{one[0].x, one[0].y, one[0].r}), (std::array<int, 3>{10, 480, 1}));
    const auto two = TGenModel::ReadDefects(QStringLiteral("(120;40;15)(800;300)"), 1000, 500);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ((std::array<int, 3>{two[0].x, two[0].y, two[0].r}), (std::array<int, 3>{120, 460, 15}));
    EXPECT_EQ((std::array<int, 3>{two[1].x, two[1].y, two[1].r}), (std::array<int, 3>{800, 200, 1}));
    EXPECT_EQ(TGenModel::ReadDefects(QStringLiteral("(5;5)()(7;7)"), 1000, 500).size(), 1u) << "an empty group ends the text";
    // the sheet's corners and a zone as large as the sheet
    const auto edges = TGenModel::ReadDefects(QStringLiteral("(0;0;0)(1000;500;1000)"), 1000, 500);
    ASSERT_EQ(edges.size(), 2u);
    // y 500 becomes 0, and a half-size of 1000, the longer side, is still accepted; the list below
    // has 1001 refused.
    EXPECT_EQ((std::array<int, 3>{edges[1].x, edges[1].y, edges[1].r}), (std::array<int, 3>{1000, 0, 1000}));

    // not numbers, and numbers off the sheet, whose zones would overflow
    for (const char *bad : {"(1a;20)", "(10)", "(10;x;3)", "(10;-2147483000;5)", "(1001;5)", "(-1;5)", "(5;501)",
                            "(5;5;-1)", "(5;5;1001)", "(5;5;99999999999)"}) {
        try {
            TGenModel::ReadDefects(QString::fromLatin1(bad), 1000, 500);
            ADD_FAILURE() << bad;
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Arguments(), QStringList{QString::fromLatin1(bad)});
        }
    }
    // The text is read when a genome is decoded, so building the model succeeds and the error
    // comes out of UseGenom. On this sheet, 1000 high, turning y round would give 1000 +
    // 2147483000 = 2147484000, past the 32-bit limit of 2147483647.
    for (const char *text : {"(10)", "(10;-2147483000;5)"}) {
        auto model = MakeModel({Part(300, 200, 1)}, {Sheet(2000, 1000, 1, QString::fromLatin1(text))});
        EXPECT_THROW(Decode(*model, {1}), EConvertError) << text;
    }
}

// A part 300 x 200 at the top left of a 1000 x 500 sheet, saw width 0.
TEST(GenModelDecoder, OnePartWithoutDefectsAndPushedByDefects)
{
    auto model = MakeModel({Part(300, 200, 1)}, {Sheet(1000, 500)});
    Decoded plain = Decode(*model, {1});
    EXPECT_EQ(plain.fill, 0.12);
    // The part hangs from the upper edge: 500 - 200 = 300 is its lower side.
    EXPECT_EQ(Corner(plain, 1), std::make_pair(0, 300));
    EXPECT_TRUE(plain.placed[1]);
    EXPECT_EQ(model->LastUsed[1], 1);
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{{0, 0, 300, 300, 2}, {300, 0, 1000, 500, 1}}));
    EXPECT_EQ(BreakLines(*model),
              (std::vector<std::array<int, 4>>{{300, 0, 300, 500}, {0, 300, 300, 300}, {300, 500, 300, 500}}));
    // The piece right of the part, 700 x 500 = 350000, is both the remnant and the largest free
    // piece. The share is (500000 - 60000) / 500000 = 0.88.
    ExpectMark(*model, Mark(0.12, 350000, 0.88, 1, 3, 2, 350000));
    // The checksum runs over the numbers of the placed parts as 32-bit little-endian values, so
    // the expected bytes do not depend on the machine's own byte order.
    char bytes[4];
    qToLittleEndian<qint32>(1, bytes);
    EXPECT_EQ(quint32(plain.crc), CRC32OfBuffer(QByteArray(bytes, 4)));

    // (10;20): a zone of half-size 1 at y 480 pushes the part down below it (nor 0)
    model->Panes[1].defect = QStringLiteral("(10;20)");
    // The zone spans y 479 to 481, so the part's upper side comes to 479 and its corner to 279.
    // The strip of 21 above it stays free, and cutting it off adds the line at y 479.
    Decoded pushed = Decode(*model, {1});
    EXPECT_EQ(Corner(pushed, 1), std::make_pair(0, 279));
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{
                                     {0, 479, 300, 500, 2}, {300, 0, 1000, 500, 1}, {0, 0, 300, 279, 2}}));
    EXPECT_EQ(BreakLines(*model), (std::vector<std::array<int, 4>>{
                                      {300, 0, 300, 500}, {0, 279, 300, 279}, {0, 479, 300, 479}, {300, 500, 300, 500}}));
    ExpectMark(*model, Mark(0.12, 350000, 0.88, 1, 4, 2, 350000));

    // two defects, nor 1: the first pushes the part right of its zone
    model->Panes[1].defect = QStringLiteral("(120;40;15)(800;300)");
    // The first zone spans x 105 to 135 and y 445 to 475, so the part starts at x 135. The second
    // lies around y 200, which a part at y 300 to 500 does not reach.
    Decoded right = Decode(*model, {1}, 1);
    EXPECT_EQ(Corner(right, 1), std::make_pair(135, 300));
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{
                                     {0, 0, 1000, 300, 2}, {0, 300, 135, 500, 1}, {435, 300, 1000, 500, 3}}));
    EXPECT_EQ(BreakLines(*model), (std::vector<std::array<int, 4>>{
                                      {135, 300, 135, 500}, {435, 300, 435, 500}, {0, 300, 1000, 300}}));
    // Now the lower strip is the largest piece, 1000 x 300 = 300000, and the piece right of the
    // part at stage 3 raises the stage count to 3.
    ExpectMark(*model, Mark(0.12, 300000, 0.88, 1, 3, 3, 300000));
}

TEST(GenModelDecoder, StripsAreNothingOrAtLeastASawWidth)
{
    CutSettings saw;
    saw.SawWidth = 5;
    auto model = MakeModel({Part(1000, 200, 1), Part(997, 200, 1)}, {Sheet(1000, 500)}, 1000, saw);
    Decoded exact = Decode(*model, {1});
    EXPECT_TRUE(exact.placed[1]);
    // The cut takes its 5 from the strip below: 500 - 200 - 5 = 295, while the break line stays on
    // the part's edge at y 300. Across the width nothing remains, so no room for a cut is needed
    // there.
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{{0, 0, 1000, 295, 1}}));
    EXPECT_EQ(BreakLines(*model), (std::vector<std::array<int, 4>>{{0, 300, 1000, 300}}));

    Decoded narrow = Decode(*model, {2});
    EXPECT_FALSE(narrow.placed[1]) << "a strip of 3 mm is narrower than the saw";
    EXPECT_EQ(narrow.fill, 0.0);
    EXPECT_EQ(model->LastUsed[1], 0);
    // With nothing placed the whole sheet is the remnant and the share is 1, yet the mark still
    // holds one line and one stage.
    ExpectMark(*model, Mark(0, 500000, 1, 0, 1, 1, 500000));
}

// Two parts 300 x 200 side by side after a trim of 10: with no saw width the
// two free pieces below them join into one, with 5 they stay apart.
TEST(GenModelDecoder, FreePiecesJoinOnlyWithoutSawWidth)
{
    CutSettings touching;
    touching.TrimX = 10;
    auto model = MakeModel({Part(300, 200, 2)}, {Sheet(1000, 500)}, 1000, touching);
    Decoded joined = Decode(*model, {1, 1}, 0, 1);
    EXPECT_EQ(Corner(joined, 1), std::make_pair(10, 300));
    EXPECT_EQ(Corner(joined, 2), std::make_pair(310, 300));
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{{10, 0, 610, 300, 2}, {610, 0, 1000, 500, 1}}));
    EXPECT_EQ(BreakLines(*model), (std::vector<std::array<int, 4>>{{10, 0, 10, 500},
                                                                     {310, 300, 310, 500},
                                                                     {10, 300, 610, 300},
                                                                     {610, 0, 610, 500},
                                                                     {610, 500, 610, 500}}));
    // The trimmed strip does not count as free: (990 x 500 - 120000) / 500000 = 0.75. The remnant
    // right of the parts is 390 x 500 = 195000.
    ExpectMark(*model, Mark(0.24, 195000, 0.75, 2, 5, 2, 195000));

    CutSettings apart = touching;
    apart.SawWidth = 5;
    // UseGenom takes the saw width from Settings on each decode, so the same model serves both
    // halves of the test.
    model->Settings = apart;
    Decoded separate = Decode(*model, {1, 1}, 0, 1);
    // The second corner is 10 + 300 + 5 = 315. The pieces below end at 310 and begin at 315, so
    // they share no edge and cannot join.
    EXPECT_EQ(Corner(separate, 2), std::make_pair(315, 300));
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{
                                     {10, 0, 310, 295, 2}, {315, 0, 615, 295, 2}, {620, 0, 1000, 500, 1}}));
    EXPECT_EQ(BreakLines(*model).size(), 6u);
    EXPECT_EQ(BreakLines(*model).front(), (std::array<int, 4>{10, 0, 10, 500}));

    // ai 0 takes the free piece with the smallest x: below the first part
    Decoded leftFirst = Decode(*model, {1, 1}, 0, 0);
    // That free piece reaches up to y 295, so a part 200 high starts at 95.
    EXPECT_EQ(Corner(leftFirst, 2), std::make_pair(10, 95));
}

// A bar of 6000 x 1: every free piece spans the width, so each adds a
// zero-length line; genes past CurrQtyOfCuts stay as they were.
TEST(GenModelDecoder, BarOfWidthOne)
{
    auto model = MakeModel({Part(3700, 1, 2), Part(2200, 1, 1)}, {Sheet(6000, 1)});
    Decoded bar;
    // The model holds 2 + 1 = 3 pieces, so gene 4 lies past the count. Gene 2 asks for 3700 when
    // 2300 is left and is passed over; gene 3 then takes 2200 from x 3700.
    bar.genome = GenomeOf({1, 1, 2, 1});
    // Marker values that a decode would normally replace; both must survive because gene 4 is not
    // to be visited.
    bar.genome[4].xi = 77;
    bar.placed[4] = true;
    bar.fill = model->UseGenom(bar.genome, bar.crc, bar.placed, 1, model->PanesI, false);
    // The exact comparison needs a fill rounded to ten decimals, while the share 100 / 6000 in the
    // mark is expected unrounded.
    EXPECT_EQ(bar.fill, 0.9833333333);
    EXPECT_TRUE(bar.placed[1]);
    EXPECT_FALSE(bar.placed[2]);
    EXPECT_TRUE(bar.placed[3]);
    EXPECT_TRUE(bar.placed[4]);
    EXPECT_EQ(bar.genome[4].xi, 77);
    EXPECT_EQ(Corner(bar, 3), std::make_pair(3700, 0));
    EXPECT_EQ(FreeRects(*model), (std::vector<std::array<int, 5>>{{5900, 0, 6000, 1, 1}}));
    EXPECT_EQ(BreakLines(*model), (std::vector<std::array<int, 4>>{
                                      {3700, 0, 3700, 1}, {5900, 0, 5900, 1}, {5900, 1, 5900, 1}}));
    ExpectMark(*model, Mark(0.9833333333, 100, 100.0 / 6000, 2, 3, 1, 100));
    // Gene 2 was not placed, so its part number is left out of the checksum and just 1 and 2
    // remain, in gene order.
    QByteArray numbers(8, 0);
    qToLittleEndian<qint32>(1, numbers.data());
    qToLittleEndian<qint32>(2, numbers.data() + 4);
    EXPECT_EQ(quint32(bar.crc), CRC32OfBuffer(numbers));
}

TEST(GenModelDecoder, BadPartsAreNeverPlacedAndBadIndexesRaise)
{
    auto model = MakeModel({Part(0, 100, 1), Part(100, 0, 1), Part(100, 100, 1)}, {Sheet(1000, 500)});
    // A side of 0 rules a part out without ending the decode: the third gene still gets its turn.
    Decoded decoded = Decode(*model, {1, 2, 3});
    EXPECT_FALSE(decoded.placed[1]);
    EXPECT_FALSE(decoded.placed[2]);
    EXPECT_TRUE(decoded.placed[3]);
    EXPECT_THROW(Decode(*model, {4}), ERangeError);
    int crc = 0;
    TGenModel::Ins placed;
    Genom genome = GenomeOf({3});
    // First a sheet number past the single sheet, then a slot number past the population: both
    // must raise instead of indexing outside the arrays.
    EXPECT_THROW(model->UseGenom(genome, crc, placed, 1, 2, false), ERangeError);
    EXPECT_THROW(model->UseGenom(genome, crc, placed, 102, 1, false), ERangeError);
}

// Over random genomes on random sheets: every placed part lies inside the
// sheet after the trim, no two overlap, they keep a saw width apart, none
// touches a defect zone and no free rectangle overlaps a placed part.
TEST(GenModelDecoder, LayoutsKeepTheirInvariants)
{
    // Fixed seeds make a failure repeatable, and the trace names the seed that led to it.
    for (quint32 seed : {11u, 222u, 3333u, 44444u, 555555u, 6666666u, 77777777u, 123456789u}) {
        SCOPED_TRACE(seed);
        TGenModel dice;
        dice._RandSeed = seed;
        std::vector<TGenModel::CutEntry> parts;
        const int kinds = 1 + int(dice.Random(12));
        for (int i = 0; i < kinds; ++i)
            parts.push_back(Part(20 + int(dice.Random(900)), 20 + int(dice.Random(700)), 1 + int(dice.Random(30))));
        const int sheetX = 600 + int(dice.Random(3000)), sheetY = 400 + int(dice.Random(2000));
        QString defects;
        const int defectCount = int(dice.Random(4));
        for (int i = 0; i < defectCount; ++i)
            defects += QStringLiteral("(%1;%2;%3)")
                           .arg(dice.Random(quint32(sheetX)))
                           .arg(dice.Random(quint32(sheetY)))
                           .arg(dice.Random(40));
        CutSettings settings;
        settings.SawWidth = int(dice.Random(6));
        settings.TrimX = int(dice.Random(3)) * 10;
        auto model = MakeModel(parts, {Sheet(sheetX, sheetY, 1, defects)}, seed, settings);
        // The zones are read from the same text the sheet got, so the checks below use y already
        // turned round, as the decoder does.
        const auto zones = TGenModel::ReadDefects(defects, sheetX, sheetY);
        model->GenFirstGenoms();
        for (int d = 1; d <= TGenModel::PopulationSize; ++d) {
            int crc = 0;
            Genom &genome = model->Generation[d];
            model->UseGenom(genome, crc, model->GenIns[d], d, model->GenPanesNo[d], false);
            struct Box {
                int x1, y1, x2, y2;
            };
            std::vector<Box> boxes;
            for (int k = 1; k <= model->GenomeGenes(); ++k) {
                if (!model->GenIns[d][k])
                    continue;
                const auto &part = model->Cuts[genome[k].noi];
                // oi 1 means a part turned by a quarter: 300 x 200 then covers 200 x 300.
                const int w = genome[k].oi == 1 ? part.y : part.x, h = genome[k].oi == 1 ? part.x : part.y;
                boxes.push_back({genome[k].xi, genome[k].yi, genome[k].xi + w, genome[k].yi + h});
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box &b = boxes[i];
                // The trim moves just the left limit; the other three sides may lie on the sheet's
                // edges.
                ASSERT_TRUE(b.x1 >= settings.TrimX && b.x2 <= sheetX && b.y1 >= 0 && b.y2 <= sheetY) << d << ':' << i;
                // Strict comparisons allow a part to touch the edge of a zone, as the part at x
                // 135 does in an earlier test.
                for (const auto &z : zones)
                    ASSERT_FALSE(z.x - z.r < b.x2 && b.x1 < z.x + z.r && z.y - z.r < b.y2 && b.y1 < z.y + z.r);
                for (size_t j = 0; j < i; ++j) {
                    const Box &o = boxes[j];
                    // A saw width of distance in one direction is enough, since the cut then
                    // passes between the two parts.
                    const bool apart = o.x2 + settings.SawWidth <= b.x1 || b.x2 + settings.SawWidth <= o.x1
                                       || o.y2 + settings.SawWidth <= b.y1 || b.y2 + settings.SawWidth <= o.y1;
                    ASSERT_TRUE(apart) << d << ':' << i << '/' << j;
                }
                for (int n = 1; n <= model->colpane; ++n) {
                    const auto &r = model->FreeRects[n];
                    // The list can hold pieces without area. They offer no room, but such a line
                    // crossing a part would still pass the strict comparisons as an overlap.
                    if (r.x1 >= r.x2 || r.y1 >= r.y2)
                        continue;
                    ASSERT_FALSE(r.x1 < b.x2 && b.x1 < r.x2 && r.y1 < b.y2 && b.y1 < r.y2) << d << ':' << n;
                }
            }
        }
    }
}
