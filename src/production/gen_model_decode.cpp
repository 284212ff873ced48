/*
 * Lays a genome out on one stock sheet by guillotine cuts and marks the result. UseGenom starts
 * from a single free rectangle and takes the genes in order: ChooseFreeRect finds room for the
 * part, then CutFreeRect replaces that rectangle with the strips left around the part. Strips are
 * kept in FreeRects up to colpane, cuts in RealCurrColPolomLines up to RealCurrColPolom, and
 * MergeFreeRect reads both to join neighbouring strips. What remains in the two tables after the
 * last gene feeds the marks, so they describe the latest decoding and are restarted by the next.
 */
#include "production/gen_model.h"

#include "foundation/utils/crc32.h"
#include "platform/errors.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool Within(int value, int low, int high)
{
    return low <= value && value <= high;
}

// One axis of HasOwnPart: an interval holds an end of the other or contains it.
bool IntervalsMeet(int a1, int a2, int b1, int b2)
{
    // Ends are inclusive, so intervals that just touch also meet, as 0..5 and 5..9 do. The last
    // clause covers b lying inside a, where neither end of a falls in b. Each pair must come in
    // ascending order.
    return Within(a1, b1, b2) || Within(a2, b1, b2) || (Within(b1, a1, a2) && Within(b2, a1, a2));
}

// A number of the defect text within low..high; any other refuses the text.
int ReadDefectNumber(const QString &number, const QString &text, int low, int high)
{
    bool ok = false;
    const int value = number.toInt(&ok);
    // toInt clears ok for text that is no number and for a number too large for an int, so both
    // end in the same error as a value out of range.
    if (!ok || value < low || value > high)
        throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {text});
    return value;
}

// The fill kept to 10 decimal places, ties to the even neighbour.
double RoundFill(double fill)
{
    return std::nearbyint(fill * 1e10) / 1e10;
}

} // namespace

// For a sheet 1000 by 500, "(100;200;30)" gives centre x 100, y 500 - 200 = 300 and half-size 30;
// without the third number the half-size is 1. Text between the groups is skipped, and an empty
// text gives no zones.
std::vector<TGenModel::Defect> TGenModel::ReadDefects(const QString &text, int sheetX, int sheetY)
{
    std::vector<Defect> defects;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('('), pos);
        if (open < 0)
            break;
        qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
        // An unclosed group runs to the end of the text; pos then lies past the end and the loop
        // stops.
        if (close < 0)
            close = text.size();
        const QString group = text.mid(open + 1, close - open - 1);
        if (group.trimmed().isEmpty())
            break;
        const QStringList numbers = group.split(QLatin1Char(';'));
        if (numbers.size() < 2 || numbers.size() > 3)
            throw EConvertError(QStringLiteral("'%s' is not a valid integer value"), {text});
        // the centre lies on the sheet, and the zone covers the sheet at most
        Defect defect;
        defect.x = ReadDefectNumber(numbers[0], text, 0, sheetX);
        defect.y = sheetY - ReadDefectNumber(numbers[1], text, 0, sheetY);
        defect.r = numbers.size() == 3 ? ReadDefectNumber(numbers[2], text, 0, std::max(sheetX, sheetY)) : 1;
        defects.push_back(defect);
        pos = close + 1;
    }
    return defects;
}

// The sides are not interchangeable: with MinRecSize 300 and MinRecSize1 500, a piece 300 by 500
// counts and one 500 by 300 does not.
bool TGenModel::isRecUse(int x, int y) const
{
    return x >= MinRecSize && y >= MinRecSize1;
}

bool TGenModel::HasOwnPart(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return IntervalsMeet(x1, x2, x3, x4) && IntervalsMeet(y1, y2, y3, y4);
}

bool TGenModel::HasOwnParts(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return HasOwnPart(x1, y1, x2, y2, x3, y3, x4, y4) || HasOwnPart(x3, y3, x4, y4, x1, y1, x2, y2);
}

// The result is a proper rectangle just when the two areas meet; otherwise a low corner comes out
// above its high corner. The callers here therefore test with HasOwnPart or HasOwnParts first.
void TGenModel::InArea(int &xs1, int &ys1, int &xs2, int &ys2, int x1, int y1, int x2, int y2, int x3,
                       int y3, int x4, int y4)
{
    xs1 = std::max(x1, x3);
    ys1 = std::max(y1, y3);
    xs2 = std::min(x2, x4);
    ys2 = std::min(y2, y4);
}

bool TGenModel::IsSubSegment(int px, int py, int qx, int qy, int ax, int ay, int bx, int by)
{
    auto onSegment = [&](qint64 x, qint64 y) {
        // A zero cross product puts the point on the endless line through a and b, and the bounds
        // then hold it to the segment. Products of two sheet sides can reach 10^18, hence the 64
        // bits. If a and b coincide the product is zero everywhere, and the bounds admit that one
        // point.
        const qint64 cross = (qint64(bx) - ax) * (y - ay) - (qint64(by) - ay) * (x - ax);
        return cross == 0 && std::min(ax, bx) <= x && x <= std::max(ax, bx) && std::min(ay, by) <= y
               && y <= std::max(ay, by);
    };
    return onSegment(px, py) && onSegment(qx, qy);
}

// The point is tested as a segment of no length. The first match in table order wins, so where
// cuts cross the answer depends on the order they were added. On false the outputs keep their old
// values.
bool TGenModel::GetPLine(int x, int y, int &x1, int &y1, int &x2, int &y2) const
{
    for (int i = 1; i <= RealCurrColPolom; ++i) {
        const BreakLine &line = RealCurrColPolomLines[i];
        if (IsSubSegment(x, y, x, y, line.x1, line.y1, line.x2, line.y2)) {
            x1 = line.x1;
            y1 = line.y1;
            x2 = line.x2;
            y2 = line.y2;
            return true;
        }
    }
    return false;
}

// For a positive s, side 0 leads to an odd stage and side 1 to an even one, never below s. From
// stage 1, dir 0 gives 1 or 2 and dir 1 gives 3 or 2; from stage 2, dir 0 gives 3 or 4 and dir 1
// gives 3 or 2.
int TGenModel::NextGuillotineStage(int s, int dir, int side)
{
    static constexpr int odd[2][2] = {{0, 1}, {2, 1}};
    static constexpr int even[2][2] = {{1, 2}, {1, 0}};
    return s + (s % 2 != 0 ? odd[dir][side] : even[dir][side]);
}

// A cut that continues an existing one lengthens it instead of taking a new row, which keeps down
// the count used in mark[15]. Vertical cuts grow towards low y: (500, 300)-(500, 800) plus (500,
// 0)-(500, 300) becomes (500, 0)-(500, 800). Horizontal ones grow towards high x; a cut meeting
// the other end gets its own row.
void TGenModel::AddBreakLine(int x1, int y1, int x2, int y2)
{
    const bool vertical = x1 == x2;
    for (int i = 1; i <= RealCurrColPolom; ++i) {
        BreakLine &line = RealCurrColPolomLines[i];
        if (vertical) {
            if (line.x1 == line.x2 && line.x1 == x1 && line.y1 == y2) {
                line.y1 = std::min(y1, y2);
                return;
            }
        } else if (line.y1 == line.y2 && line.y1 == y1 && line.x2 == x1) {
            line.x2 = std::max(x1, x2);
            return;
        }
    }
    CheckRange(RealCurrColPolom + 1, 1, MaxBreakLines);
    RealCurrColPolomLines[++RealCurrColPolom] = {x1, y1, x2, y2};
}

void TGenModel::AppendFreeRect(const FreeRect &rect)
{
    CheckRange(colpane + 1, 1, MaxFreeRects);
    FreeRects[++colpane] = rect;
}

// Expects the strip just added in the last row, with its cuts already recorded, since the edges
// are looked up among the break lines. Row n is the rectangle being cut up, which is still in the
// table and must not be joined. At most one neighbour is joined.
void TGenModel::MergeFreeRect(int n)
{
    const FreeRect N = FreeRects[colpane];
    const int sheetY = Panes[FDecodeSheet].y;
    auto top = [sheetY](int ly1, int ly2) { return std::min(std::max(ly1, ly2), sheetY); };
    int lx1 = 0, ly1 = 0, lx2 = 0, ly2 = 0;
    int joined = 0;
    for (int i = 1; i < colpane && !joined; ++i) {
        const FreeRect &r = FreeRects[i];
        // The left neighbour must share N's whole edge: same y range, and its x2 exactly at N.x1.
        if (i == n || std::abs(r.x2) != std::abs(N.x1) || std::abs(r.y1) != std::abs(N.y1)
            || std::abs(r.y2) != std::abs(N.y2))
            continue;
        // Equal edges are not enough: the cuts along both sides of N and along the far side of r
        // must end at the same y, or the joined piece would not be bounded by matching cuts.
        if (!GetPLine(N.x1, (N.y1 + N.y2) / 2, lx1, ly1, lx2, ly2))
            continue;
        const int top1 = top(ly1, ly2);
        if (!GetPLine(N.x2, (N.y1 + N.y2) / 2, lx1, ly1, lx2, ly2) || top(ly1, ly2) != top1)
            continue;
        if (!GetPLine(r.x1, (r.y1 + r.y2) / 2, lx1, ly1, lx2, ly2) || top(ly1, ly2) != top1)
            continue;
        FreeRects[i].x2 = N.x2;
        joined = i;
    }
    // The same test turned by a quarter: r continues N towards high y, and the three horizontal
    // cuts must start at the same x.
    for (int i = 1; i < colpane && !joined; ++i) {
        const FreeRect &r = FreeRects[i];
        if (i == n || std::abs(r.y1) != std::abs(N.y2) || std::abs(r.x1) != std::abs(N.x1)
            || std::abs(r.x2) != std::abs(N.x2))
            continue;
        const int midX = (N.x1 + N.x2) / 2;
        if (!GetPLine(midX, N.y2, lx1, ly1, lx2, ly2))
            continue;
        const int left1 = std::min(lx1, lx2);
        if (!GetPLine(midX, N.y1, lx1, ly1, lx2, ly2) || std::min(lx1, lx2) != left1)
            continue;
        if (!GetPLine((r.x1 + r.x2) / 2, r.y2, lx1, ly1, lx2, ly2) || std::min(lx1, lx2) != left1)
            continue;
        FreeRects[i].y1 = N.y1;
        joined = i;
    }
    if (!joined)
        return;
    FreeRects[joined].y2 = std::abs(FreeRects[joined].y2);
    // The neighbour now covers N, so the last row is dropped before the cut between them is
    // shortened.
    --colpane;
    TrimBreakLines(joined);
}

// Takes the first cut that runs through the inside of the joined rectangle, not along its edge,
// and shortens it. The row stays in the table even when the cut shrinks to a point, so
// RealCurrColPolom does not drop.
void TGenModel::TrimBreakLines(int i)
{
    const FreeRect r = FreeRects[i];
    const int ry2 = std::abs(r.y2);
    for (int k = 1; k <= RealCurrColPolom; ++k) {
        BreakLine &line = RealCurrColPolomLines[k];
        if (line.x1 == line.x2 && line.y1 == line.y2)
            continue;
        const int bx1 = std::min(line.x1, line.x2), bx2 = std::max(line.x1, line.x2);
        const int by1 = std::min(line.y1, line.y2), by2 = std::max(line.y1, line.y2);
        if (!HasOwnParts(bx1, by1, bx2, by2, r.x1, r.y1, r.x2, ry2))
            continue;
        int xs1 = 0, ys1 = 0, xs2 = 0, ys2 = 0;
        InArea(xs1, ys1, xs2, ys2, bx1, by1, bx2, by2, r.x1, r.y1, r.x2, ry2);
        // Meeting the rectangle in a single point means the cut merely touches it from outside.
        if (xs1 == xs2 && ys1 == ys2)
            continue;
        if (line.x1 == line.x2) {
            if (line.x1 == r.x1 || line.x1 == r.x2)
                continue;
            // A vertical cut now starts at the high y edge; one from 0 to 500 in a rectangle
            // ending at 500 becomes the point 500.
            line.y1 = std::min(ry2, line.y2);
            return;
        }
        if (line.y1 == r.y1 || line.y1 == ry2)
            continue;
        line.x2 = std::max(r.x1, line.x1);
        return;
    }
}

// The guillotine cuts around the placed part P = [px1, px2] by [py1, py2]
// inside the free rectangle R, which is then removed.
void TGenModel::CutFreeRect(int n, const FreeRect &R, int px1, int py1, int px2, int py2, int nor)
{
    // R must be a copy, not a reference to row n. Take R 1000 by 600 at the origin, saw 5, and a
    // part 400 by 200 at (0, 400). With nor 0 the right strip is [405, 1000] by [0, 600] and the
    // low one [0, 400] by [0, 395]; with nor 1 the right strip shrinks to [405, 1000] by [400,
    // 600] and the low one widens to [0, 1000].
    const int saw = Settings.SawWidth;
    const int s = R.stage;
    const int c = px2 >= R.x2 ? 0 : 1;
    if (nor == 0) {
        if (R.x1 < px1) {
            AppendFreeRect({R.x1, R.y1, px1 - saw, R.y2, NextGuillotineStage(s, 0, 0)});
            AddBreakLine(px1, R.y1, px1, R.y2);
        }
        if (px2 < R.x2) {
            AppendFreeRect({px2 + saw, R.y1, R.x2, R.y2, NextGuillotineStage(s, 0, 0)});
            AddBreakLine(px2, R.y1, px2, R.y2);
        }
        if (R.y1 < py1) {
            AppendFreeRect({px1, R.y1, px2, py1 - saw, NextGuillotineStage(s, 0, c)});
            AddBreakLine(px1, py1, px2, py1);
            MergeFreeRect(n);
        }
        if (py2 < R.y2) {
            AppendFreeRect({px1, py2 + saw, px2, R.y2, NextGuillotineStage(s, 0, 1)});
            AddBreakLine(px1, py2, px2, py2);
            MergeFreeRect(n);
        }
    } else {
        if (R.x1 < px1) {
            AppendFreeRect({R.x1, py1, px1 - saw, R.y2, s});
            AddBreakLine(px1, py1, px1, R.y2);
            MergeFreeRect(n);
        }
        if (px2 < R.x2) {
            AppendFreeRect({px2 + saw, py1, R.x2, py2, NextGuillotineStage(s, 1, 0)});
            AddBreakLine(px2, py1, px2, py2);
            MergeFreeRect(n);
        }
        if (R.y1 < py1) {
            AppendFreeRect({R.x1, R.y1, R.x2, py1 - saw, NextGuillotineStage(s, c, 1)});
            AddBreakLine(R.x1, py1, R.x2, py1);
        }
        if (py2 < R.y2) {
            AppendFreeRect({px1, py2 + saw, R.x2, R.y2, NextGuillotineStage(s, 1, 1)});
            AddBreakLine(px1, py2, R.x2, py2);
        }
    }
    // The last row fills the gap, so row numbers do not survive a cut. This has to wait until the
    // merges are done, as they skip row n by its number.
    FreeRects[n] = FreeRects[colpane];
    --colpane;
}

// Examines every free rectangle for the gene's part and picks one by the
// gene's ai; false when none takes it. Sets the part's orientation when the
// sheet leaves only one.
bool TGenModel::ChooseFreeRect(Gen &gene, const CutEntry &part, const Pane &sheet,
                               const std::vector<Defect> &defects, int &chosen, int &sx, int &sy)
{
    chosen = 0;
    bool oriented = false;
    int w = 0, h = 0;
    for (int n = 1; n <= colpane; ++n) {
        const FreeRect &r = FreeRects[n];
        if (r.y2 < 1 && !SloW)
            continue;
        if (!oriented) {
            // An orientation too large for the whole sheet is overruled and written back to the
            // gene: a part 2000 by 500 on a sheet 1500 by 3000 gets oi 1, so w is 500 and h 2000.
            if (part.x > sheet.x || part.y > sheet.y)
                gene.oi = 1;
            else if (part.x > sheet.y || part.y > sheet.x)
                gene.oi = 0;
            w = gene.oi == 1 ? part.y : part.x;
            h = gene.oi == 1 ? part.x : part.y;
            oriented = true;
        }
        // the choice depends on the corners alone, so a rectangle that would
        // not be chosen is not measured
        if (chosen != 0) {
            const FreeRect &c = FreeRects[chosen];
            // ai 0 prefers the lowest x1, then the highest y1; other values prefer the highest y1,
            // then the highest x1. On equal corners the earlier row stays.
            const bool better = gene.ai == 0 ? (r.x1 < c.x1 || (r.x1 == c.x1 && r.y1 > c.y1))
                                             : (r.y1 > c.y1 || (r.y1 == c.y1 && r.x1 > c.x1));
            if (!better)
                continue;
        }
        const int W = r.x2 - r.x1, H = r.y2 - r.y1;
        if (W < w || H < h)
            continue; // no shift makes it fit
        // in 64 bits: a zone and a shift may reach past what a sheet's int holds
        qint64 shiftX = 0, shiftY = 0;
        for (size_t d = 0; d < defects.size();) {
            const Defect &z = defects[d];
            const qint64 ax1 = r.x1 + shiftX, ax2 = ax1 + w;
            const qint64 ay2 = r.y2 - shiftY, ay1 = ay2 - h;
            const qint64 zx = z.x, zy = z.y, zr = z.r;
            if (zx - zr < ax2 && ax1 < zx + zr && zy - zr < ay2 && ay1 < zy + zr) {
                // The part starts in the low x, high y corner and moves towards low y, or towards
                // high x when nor is 1, until it just touches the zone. With r.y2 600, h 200 and a
                // zone at y 500 of half-size 50, shiftY becomes 150 and the part ends at 450.
                if (gene.nor != 1)
                    shiftY = std::max(shiftY, r.y2 - zy + zr);
                else
                    shiftX = std::max(shiftX, zx - r.x1 + zr);
                // The new position may hit a zone already passed, so the check starts over. It
                // ends because a cleared zone is not hit again: shifts only grow.
                d = 0;
            } else {
                ++d;
            }
        }
        const qint64 needW = shiftX + w, needH = shiftY + h;
        // The rest beside the part must be nothing or at least one saw cut: with saw 5 and W 1000,
        // needed widths 1000 and 995 pass and 997 does not.
        const bool fits = (W == needW || W - needW >= Settings.SawWidth)
                          && (H == needH || H - needH >= Settings.SawWidth);
        if (!fits)
            continue;
        // With rec set, a rectangle big enough to count as a usable remnant is left uncut.
        if (gene.rec && isRecUse(r.x2 - r.x1, std::abs(r.y2) - r.y1))
            continue;
        chosen = n;
        sx = int(shiftX); // within W and H, since the part fits
        sy = int(shiftY);
    }
    return chosen != 0;
}

double TGenModel::UseGenom(Genom &ListGenom, int &CRC, Ins &Tins, int _i1, const int &PanesI, bool)
{
    const Pane &sheet = Panes[PanesI];
    FDecodeSheet = PanesI;
    FreeRects[1] = {Settings.TrimX, 0, sheet.x, sheet.y, 1};
    colpane = 1;
    // The sheet's size belongs to the key because ReadDefects mirrors y and checks ranges by it.
    // The flag is cleared first, so if the text raises an error the next call reads it again.
    if (!FDefectsRead || sheet.defect != FDefectText || sheet.x != FDefectSheetX || sheet.y != FDefectSheetY) {
        FDefectsRead = false;
        FDefects = ReadDefects(sheet.defect, sheet.x, sheet.y);
        FDefectText = sheet.defect;
        FDefectSheetX = sheet.x;
        FDefectSheetY = sheet.y;
        FDefectsRead = true;
    }
    const std::vector<Defect> &defects = FDefects;
    RealCurrColPolom = 0;
    if (Settings.TrimX >= 1)
        AddBreakLine(Settings.TrimX, 0, Settings.TrimX, sheet.y);
    LastUsed[_i1] = 0;

    const int genes = GenomeGenes();
    for (int k = 1; k <= genes; ++k) {
        Gen &gene = ListGenom[k];
        // Cleared for each gene up to genes, also those skipped below, because the second pass
        // counts by Tins alone.
        Tins[k] = false;
        if (gene.noi == 0)
            continue; // an empty gene ends a genome that ran out of parts
        const CutEntry &part = Cuts[gene.noi];
        if (part.x < 1 || part.y < 1)
            continue;
        int n = 0, sx = 0, sy = 0;
        // A part without room is passed over and later genes still get their try.
        if (!ChooseFreeRect(gene, part, sheet, defects, n, sx, sy))
            continue;
        const FreeRect R = FreeRects[n];
        const int w = gene.oi == 1 ? part.y : part.x;
        const int h = gene.oi == 1 ? part.x : part.y;
        gene.xi = R.x1 + sx;
        // The part lies against the high y edge: in a rectangle ending at 600, a height of 200
        // without shift gives yi 400.
        gene.yi = R.y2 - h - sy;
        Tins[k] = true;
        LastUsed[_i1] = k;
        if (R.y2 < 1 || !HasOwnPart(gene.xi, gene.yi, gene.xi + w, gene.yi + h, R.x1, R.y1, R.x2, R.y2))
            continue;
        int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        InArea(px1, py1, px2, py2, gene.xi, gene.yi, gene.xi + w, gene.yi + h, R.x1, R.y1, R.x2, R.y2);
        CutFreeRect(n, R, px1, py1, px2, py2, gene.nor);
    }

    CurN = 0;
    double placedArea = 0;
    QByteArray placed;
    for (int k = 1; k <= genes; ++k) {
        if (!Tins[k])
            continue;
        ++CurN;
        const CutEntry &part = Cuts[ListGenom[k].noi];
        placedArea += double(part.x) * double(part.y);
        char bytes[4];
        // The checksum covers the part numbers in placing order, in a fixed byte order, and not
        // positions or orientations. Layouts placing the same parts in the same sequence thus
        // share a CRC.
        qToLittleEndian<qint32>(ListGenom[k].noi, bytes);
        placed.append(bytes, 4);
    }
    GenPO[_i1] = 0;
    double largestFree = 0, largestRemnant = 0;
    int maxStage = 0;
    const int rects = colpane;
    for (int n = 1; n <= rects; ++n) {
        const FreeRect &r = FreeRects[n];
        // A rectangle over the sheet's full height adds a point at the far edge, which raises the
        // break line count; mark[15] must therefore be set after this loop.
        if (r.y1 == 0 && r.y2 == sheet.y)
            AddBreakLine(r.x1, sheet.y, r.x1, sheet.y);
        const int width = r.x2 - r.x1, height = std::abs(r.y2) - r.y1;
        const double area = double(width) * double(height);
        largestFree = std::max(largestFree, area);
        if (isRecUse(width, height)) {
            GenPO[_i1] += area / sheet.x / sheet.y;
            largestRemnant = std::max(largestRemnant, area);
        }
        maxStage = std::max(maxStage, r.stage);
    }
    const double fill = RoundFill(placedArea / sheet.x / sheet.y);
    CRC = int(CRC32OfBuffer(placed));

    TGenMark &mark = GenMark[_i1];
    ClearMark(mark);
    // The values stand in order of weight, from the fill down. Counts are negated so that fewer
    // pieces, cuts and stages give a larger mark. One part 400 by 200 on a sheet 1000 by 600 has a
    // fill of 0.1333333333 and mark[14] of -1.
    mark[11] = fill;
    mark[12] = largestRemnant;
    mark[13] = GenPO[_i1];
    mark[14] = -CurN;
    mark[15] = -RealCurrColPolom;
    mark[16] = -maxStage;
    mark[17] = largestFree;
    return fill;
}
