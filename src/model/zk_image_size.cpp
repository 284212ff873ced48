// Dimension changes: the size dialog's answer moved into the model.

#include "model/zk_image.h"

#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/query_size_values.h"
#include "platform/errors.h"

#include <cmath>

// Carries the answer of the size dialog into the model through one shared record, which has to be
// filled before ChangeSizeOk runs. ChangeSizeOk checks the answer, saves an undo step and decides
// which end of the dimension moves. The coordinate methods then either scale the whole frame or
// shift just what lies at the old coordinate, and go through levels 0 to 9 in order so that deeper
// lines follow the changed ones. If that fails, the saved step is restored and the exception
// passed on.
QuerySizeValues &QuerySize()
{
    static QuerySizeValues values;
    return values;
}

namespace {

// Shifts the level-0 vertices whose coordinate matches by Delta.
template <typename Match>
void ShiftFrameVertices(TXMLItem *Frames, const ModelName &Coord, double Delta, Match matches)
{
    for (int i = 0; i < Frames->Count(); ++i) {
        TXMLItem *contur = Frames->SubItems(i);
        for (int j = 0; j < contur->Count(); ++j) {
            TXMLItem *vertex = contur->SubItems(j);
            // The test sees the value before the shift, so one call moves a vertex at most once.
            const double c = Num(vertex, Coord);
            if (matches(c))
                SetNum(vertex, Coord, c + Delta);
        }
    }
}

// Moves one end of a straight line to 1 mm from its other end, so that the
// pipeline extends it again to whatever it now meets.
void ShrinkToSeed(TXMLItem *Line, bool MoveStart)
{
    // For a line from (0, 0) to (0, 500), moving the start gives (0, 499) and moving the end gives
    // (0, 1). The direction survives, which the later extension needs; a line of zero length has
    // none and is left alone.
    const double x1 = Num(Line, mn::X1), y1 = Num(Line, mn::Y1);
    const double x2 = Num(Line, mn::X2), y2 = Num(Line, mn::Y2);
    const double length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0)
        return;
    const double ux = (x2 - x1) / length;
    const double uy = (y2 - y1) / length;
    if (MoveStart) {
        SetNum(Line, mn::X1, x2 - ux);
        SetNum(Line, mn::Y1, y2 - uy);
    } else {
        SetNum(Line, mn::X2, x1 + ux);
        SetNum(Line, mn::Y2, y1 + uy);
    }
}

} // namespace

void TZkImage::ChangeSizeOk(int ModalResult)
{
    if (ModalResult != 1)
        return;
    TXMLItem *rec = QuerySize().Record;
    if (!rec)
        return;
    const int size = QuerySize().Size;
    int t = Int(rec, mn::T);
    // A length of nothing would fold the construction onto itself.
    if ((t == 1 || t == -1 || t == 2 || t == -2) && size <= 0)
        throw ERangeError(QStringLiteral("{Размер должен быть больше нуля: %s}"),
                          {QString::number(size)});
    TXMLItem *levelLines = Item(LevelItem(FLevel), mn::Lines);
    const int no = Int(rec, ModelName("NO"));
    TXMLItem *measured = t == 20 && no >= 0 && no < levelLines->Count() ? levelLines->SubItems(no)
                                                                        : nullptr;
    // Leaves before SaveToHistory, so a record pointing to no line adds no undo step.
    if (t == 20 && !measured)
        return;
    // Comes after all the early exits and before the first change, because the catch below
    // restores exactly this state.
    SaveToHistory();
    const int savedSelectType = FSelectType;
    const double xn = Num(rec, mn::XN), xk = Num(rec, mn::XK);
    const double yn = Num(rec, mn::YN), yk = Num(rec, mn::YK);
    const int p = Int(rec, ModelName("P"));
    if ((t == 1 || t == 2) && FSelectType >= 3 && FSelectType <= 5) {
        // A size that starts on the selected line's end moves that line
        // rather than the far end; bound lines keep their binding.
        const TXMLItem *line = FSelectIndex >= 0 && FSelectIndex < levelLines->Count()
                                   ? levelLines->SubItems(FSelectIndex)
                                   : nullptr;
        const ModelName &c1 = t == 1 ? mn::X1 : mn::Y1;
        const ModelName &c2 = t == 1 ? mn::X2 : mn::Y2;
        const double near = t == 1 ? xn : yn;
        if (line && Int(line, mn::AlType) == 0) {
            // FSelectType 3 tests the line's first end, 4 its second and 5 both. The near
            // coordinate must match exactly.
            const bool start = (FSelectType == 3 || FSelectType == 5) && Num(line, c1) == near;
            const bool end = (FSelectType == 4 || FSelectType == 5) && Num(line, c2) == near;
            if (start || end) {
                t = -t;
                SetInt(rec, mn::T, t);
            }
        }
    }
    try {
        switch (t) {
        // Positive types move the far end, negative ones the near end. From 100 to 900 with a new
        // size of 1000, type 1 moves 900 to 1100 and type -1 moves 100 to -100.
        case 1:
            ChangeXInVertexes(xn, xk, xn + size, p);
            break;
        case -1:
            // Passing xn as both XN and XOld keeps the scaling branch out of play unless the frame
            // has no extent.
            ChangeXInVertexes(xn, xn, xk - size, p);
            break;
        case 2:
            ChangeYInVertexes(yn, yk, yn + size, p);
            break;
        case -2:
            ChangeYInVertexes(yn, yn, yk - size, p);
            break;
        case 20:
            SetNum(measured, ModelName(QLatin1Char('W') + QString::number(FLevel)), size);
            break;
        default:
            break;
        }
    } catch (...) {
        // A refused change leaves the model as it was and no undo step.
        RestoreFromHistory();
        FSelectType = savedSelectType;
        throw;
    }
    FSelectType = savedSelectType;
    UpdateDrawing(true);
}

void TZkImage::ChangeXInVertexes(double XN, double XOld, double XNew, int P)
{
    ChangeCoorInVertexes(QStringLiteral("X"), XN, XOld, XNew, P);
}

void TZkImage::ChangeYInVertexes(double YN, double YOld, double YNew, int P)
{
    ChangeCoorInVertexes(QStringLiteral("Y"), YN, YOld, YNew, P);
}

void TZkImage::ChangeCoorInVertexes(const QString &CoorName, double XN, double XOld, double XNew,
                                    int P)
{
    Q_UNUSED(P);
    const bool isX = CoorName.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0;
    const ModelName &coord = isX ? mn::X : mn::Y;
    const ModelName &c1 = isX ? mn::X1 : mn::Y1;
    const ModelName &c2 = isX ? mn::X2 : mn::Y2;
    const ModelName &cMin = isX ? mn::XMIN : mn::YMIN;
    const ModelName &cMax = isX ? mn::XMAX : mn::YMAX;

    TXMLItem *level0 = LevelItem(0);
    TXMLItem *frames = Item(level0, mn::Conturs);
    const TXMLItem *params = Item(level0, mn::Params);
    // Only a size that spans the frame's full extent scales everything in proportion; other sizes
    // shift what lies at XOld.
    const bool scaling = Num(params, cMin) == XN && Num(params, cMax) == XOld;
    if (scaling) {
        // A frame without extent in this direction has nothing to scale from.
        if (XOld == XN)
            throw EMathError(QStringLiteral("{Нельзя изменить размер: рама не имеет протяжённости}"));
        const double k = (XNew - XN) / (XOld - XN);
        // With XN = 0, XOld = 1000 and XNew = 1500, k is 1.5 and 250 becomes 375. Results are
        // rounded to whole numbers.
        const auto scale = [&](double c) { return std::nearbyint(XN + (c - XN) * k); };
        for (int i = 0; i < frames->Count(); ++i) {
            TXMLItem *contur = frames->SubItems(i);
            for (int j = 0; j < contur->Count(); ++j)
                SetNum(contur->SubItems(j), coord, scale(Num(contur->SubItems(j), coord)));
        }
        TXMLItem *lines = Item(level0, mn::Lines);
        for (int j = 0; j < lines->Count(); ++j) {
            TXMLItem *line = lines->SubItems(j);
            SetNum(line, c1, scale(Num(line, c1)));
            SetNum(line, c2, scale(Num(line, c2)));
            UpdateLineXYbyCoors(j, 0);
        }
    } else {
        for (int i = 0; i < frames->Count(); ++i) {
            TXMLItem *contur = frames->SubItems(i);
            for (int j = 0; j < contur->Count(); ++j) {
                if (SameCoord(Num(contur->SubItems(j), coord), XOld))
                    SetNum(contur->SubItems(j), coord, XNew);
            }
        }
    }

    const int savedLevel = FLevel;
    const double delta = XNew - XOld;
    const double oldWhole = std::nearbyint(XOld);
    try {
        for (int o = 0; o <= 9; ++o) {
            // Levels up to the current one go through SetLevel, deeper ones only set FLevel. A
            // level that SetLevel does not reach is skipped.
            if (o <= savedLevel)
                SetLevel(o);
            else
                FLevel = o;
            if (FLevel != o)
                continue;
            TXMLItem *level = LevelItem(o);
            TXMLItem *lines = Item(level, mn::Lines);
            if (!scaling) {
                for (int j = 0; j < lines->Count(); ++j) {
                    TXMLItem *line = lines->SubItems(j);
                    bool changed = false;
                    for (const ModelName *end : {&c1, &c2}) {
                        if (oldWhole == double(Int(line, *end))) {
                            if (o == 0)
                                ShiftFrameVertices(frames, coord, delta,
                                                   [&](double c) { return c == XOld; });
                            SetNum(line, *end, XNew);
                            changed = true;
                        }
                    }
                    if (o == 0) {
                        // A size may end at a bar's edge instead of its axis. With the axis at
                        // 530, w0 = 30, XOld = 500 and XNew = 600, the lower edge matches, the
                        // axis goes to 630 and the edge lands on 600. Frame vertices from 500 to
                        // 560 shift by the same 100.
                        const double w0 = Num(GetConfigRecord(line), mn::W0);
                        for (const ModelName *end : {&c1, &c2}) {
                            const double c = Num(line, *end);
                            const auto inBar = [&](double v) { return v >= c - w0 && v <= c + w0; };
                            if (std::abs((c - w0) - oldWhole) <= 1) {
                                ShiftFrameVertices(frames, coord, delta, inBar);
                                SetNum(line, *end, w0 + XNew);
                                changed = true;
                            } else if (std::abs((c + w0) - oldWhole) <= 1) {
                                ShiftFrameVertices(frames, coord, delta, inBar);
                                SetNum(line, *end, XNew - w0);
                                changed = true;
                            }
                        }
                    }
                    UpdateLineXYbyCoors(j, o);
                    if (!changed)
                        continue;
                    const int configId = Int(line, mn::ConfigID);
                    // Straight later lines attached to the moved line by V1Config or V2Config are
                    // shortened at that end, so they can be extended to its new place. Curved ones
                    // are skipped, as the shortening follows a straight direction.
                    for (int k = j + 1; k < lines->Count(); ++k) {
                        TXMLItem *later = lines->SubItems(k);
                        if (Num(later, mn::R) != 0)
                            continue;
                        if (Int(later, mn::V1Config) == configId)
                            ShrinkToSeed(later, true);
                        if (Int(later, mn::V2Config) == configId)
                            ShrinkToSeed(later, false);
                    }
                }
            }
            UpdateDrawing(false);
            // A temporary output list for GetLines, deleted again so that it does not stay in the
            // model.
            TXMLItem *tmpLines = Item(level, ModelName("tmpLines"));
            EmptyItem(tmpLines);
            GetLines(Item(level, mn::Conturs), lines, tmpLines, QLatin1Char('W') + QString::number(o),
                     true);
            level->Delete(level->IndexOf(tmpLines));
            for (int j = 0; j < lines->Count(); ++j)
                UpdateLineXYbyCoors(j, o);
        }
    } catch (...) {
        // The loop changes FLevel, so the caller's level must be set back on failure too.
        SetLevel(savedLevel);
        throw;
    }
    SetLevel(savedLevel);
}
