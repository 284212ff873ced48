#include "editor/core/mouse_editing.h"

#include "editor/core/editor_prompts.h"
#include "editor/core/query_size.h"
#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// Every hit test reaches this far on the screen.
constexpr double HitPixels = 10;
// A dragged frame vertex snaps to coordinates nearer than this, in millimetres.
constexpr int SnapMillimetres = 50;
constexpr QRgb LabelRed = 0xFFFF0000;

const ModelName Sizes("Sizes");
const ModelName CSizes("CSizes");
const ModelName Text("TEXT");
const ModelName NO("NO");
const ModelName ML("ML");
const ModelName FX("FX");
const ModelName FY("FY");
const ModelName FX1("FX1");
const ModelName FY1("FY1");
const ModelName FX2("FX2");
const ModelName FY2("FY2");
const ModelName NOP("NOP");
const ModelName RLines("RLines");
const ModelName Draw("Draw");
const ModelName TypeName("Name");

bool LineLevel(int Level)
{
    return Level == 0 || Level == 1 || Level == 3 || Level == 6;
}

// Whether a point lies near enough to a segment to pick it: within the
// straight segment's extent, or on the arc's own part of its circle.
bool NearSegment(const SegmentEnds &S, double x, double y, double CurrMST)
{
    if (S.R == 0) {
        return ProjectionInSegment(x, y, S.X1, S.Y1, S.X2, S.Y2)
            && std::abs(PointLineDistance(x, y, S.X1, S.Y1, S.X2, S.Y2)) * CurrMST <= HitPixels;
    }
    if (std::abs(PointArcDistance(x, y, S.X1, S.Y1, S.X2, S.Y2, S.R)) * CurrMST > HitPixels)
        return false;
    // A press near the far side of the circle is not near the arc.
    double cx = 0;
    double cy = 0;
    GetArcCenter(S.X1, S.Y1, S.X2, S.Y2, S.R, cx, cy);
    const double d = std::hypot(x - cx, y - cy);
    if (d == 0)
        return false;
    const double radius = ArcRadius(S.X1, S.Y1, S.X2, S.Y2, S.R);
    return PointOnArc(cx + (x - cx) * radius / d, cy + (y - cy) * radius / d, S.X1, S.Y1, S.X2,
                      S.Y2, S.R);
}

double MidDistance(const SegmentEnds &S, double x, double y)
{
    double mx = 0;
    double my = 0;
    GetArcMidPoint(S.X1, S.Y1, S.X2, S.Y2, S.R, mx, my);
    return std::hypot(x - mx, y - my);
}

SegmentEnds Edge(const TXMLItem *Contur, int I)
{
    const TXMLItem *a = Contur->SubItems(I);
    const TXMLItem *b = Contur->SubItems((I + 1) % Contur->Count());
    return {Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), Num(a, mn::R)};
}

// The vertices' box, arcs not widened.
void StraightBounds(const TXMLItem *Contur, double &MinX, double &MinY, double &MaxX, double &MaxY)
{
    for (int i = 0; i < Contur->Count(); ++i) {
        const double x = Num(Contur->SubItems(i), mn::X);
        const double y = Num(Contur->SubItems(i), mn::Y);
        MinX = i == 0 ? x : std::min(MinX, x);
        MaxX = i == 0 ? x : std::max(MaxX, x);
        MinY = i == 0 ? y : std::min(MinY, y);
        MaxY = i == 0 ? y : std::max(MaxY, y);
    }
}

// A new line set from (XN, YN) to (XK, YK); its drawn ends start there too
// until the level's lines are extended to what they meet.
TXMLItem *AddLine(TXMLItem *Lines, double XN, double YN, double XK, double YK)
{
    TXMLItem *line = Lines->New(QStringLiteral("Item"));
    SetNum(line, mn::X1, XN);
    SetNum(line, mn::Y1, YN);
    SetNum(line, mn::X2, XK);
    SetNum(line, mn::Y2, YK);
    SetNum(line, mn::R, 0);
    SetNum(line, mn::XN, XN);
    SetNum(line, mn::YN, YN);
    SetNum(line, mn::XK, XK);
    SetNum(line, mn::YK, YK);
    return line;
}

} // namespace

void ZkMouseEditing::MouseDown(ZkShiftState Shift, double X, double Y)
{
    if (FHandling)
        return;
    FHandling = true;
    const auto done = qScopeGuard([this] { FHandling = false; });
    Press(Shift, X, Y);
}

void ZkMouseEditing::MouseMove(ZkShiftState /*Shift*/, double X, double Y)
{
    if (FHandling)
        return;
    FHandling = true;
    const auto done = qScopeGuard([this] { FHandling = false; });
    if (FImage.MoveVertex()) {
        Drag(X, Y);
    } else if (FMoveImage) {
        TXMLItem *config = FImage.DConfig();
        SetInt(config, ModelName("DX"),
               Int(config, ModelName("DX")) + int(std::nearbyint(X - FLastMousePos.x())));
        SetInt(config, ModelName("DY"),
               Int(config, ModelName("DY")) + int(std::nearbyint(Y - FLastMousePos.y())));
        FLastMousePos = QPointF(X, Y);
        Redraw();
    }
}

void ZkMouseEditing::MouseUp(ZkShiftState /*Shift*/, double /*X*/, double /*Y*/)
{
    if (FHandling)
        return;
    FHandling = true;
    const auto done = qScopeGuard([this] { FHandling = false; });
    if (FImage.MoveVertex()) {
        FImage.SetMoveVertex(false);
        Redraw();
    }
    FMoveImage = false;
}

void ZkMouseEditing::Redraw()
{
    FImage.UpdateDrawing(true);
}

void ZkMouseEditing::Press(ZkShiftState Shift, double X, double Y)
{
    TZkImage &image = FImage;
    if (image.CurrMST == 0)
        return;
    // The first press without Shift after a Shift-continued placement ends it.
    const bool endsContinued = image.ContinueSetup() && !Shift.Shift;
    FLastMousePos = QPointF(X, Y);
    image.LastClickX = 0;
    image.LastClickY = 0;
    image.SashPopUP = false;
    const double x = (X - image.DeltaX) / image.CurrMST;
    const double y = -(Y - image.DeltaY) / image.CurrMST;
    if (endsContinued) {
        image.SetContinueSetup(false);
        CancelModes(x, y);
        FMoveImage = true;
        return;
    }

    const int level = image.Level();
    const bool left = Shift.Left;
    if (left && Shift.Double && level == 6)
        ToggleSelectedConturs(x, y);
    if (left && image.SetupLines() && LineLevel(level)) {
        PlaceLineSet(Shift, x, y);
        return;
    }
    if (left && image.SetupConstrType() && level == 1)
        AskConstrTypes(x, y);
    if (left && image.SetupDeleteContur() && level == 5) {
        ToggleExclusions(x, y);
        return;
    }
    if (left && image.SetupLine() && LineLevel(level)) {
        PlaceLine(Shift, X, Y, x, y);
        return;
    }
    if (left && (level == 2 || level == 4) && image.SashCode() > 0) {
        image.SaveToHistory();
        image.SetupSashCode(x, y);
        Redraw();
        return;
    }
    if (left && !image.SetupLine()) {
        if (OfferSizes(X, Y) || HitTest(Shift, x, y))
            return;
        StartDrag();
    }
    if (left && Shift.Double)
        OpenProperties();
    if (Shift.Right)
        CancelModes(x, y);
    FMoveImage = true;
}

void ZkMouseEditing::ToggleSelectedConturs(double x, double y)
{
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    const TXMLItem *conturs = Item(level, mn::Conturs);
    TXMLItem *selected = Item(level, mn::ContursSelect);
    for (int i = 0; i < conturs->Count(); ++i) {
        if (!PointInContur(conturs->SubItems(i), x, y))
            continue;
        const ModelName key(QLatin1Char('C') + QString::number(i));
        SetBool(selected, key, !Bool(selected, key));
    }
    Redraw();
}

void ZkMouseEditing::PlaceLineSet(ZkShiftState Shift, double x, double y)
{
    const int n = FImage.Level();
    TXMLItem *level = FImage.LevelItem(n);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    TXMLItem *lines = Item(level, mn::Lines);
    TXMLItem *tLines = Item(level, mn::TLines);
    TXMLItem *ttLines = Item(level, ModelName("TTLines"));
    TXMLItem *ttConturs = Item(level, ModelName("TTConturs"));
    TXMLItem *tttConturs = Item(level, ModelName("TTTConturs"));
    for (TXMLItem *list : {tLines, ttLines, ttConturs, tttConturs})
        EmptyItem(list);
    const QString levelWidth = QLatin1Char('W') + QString::number(n);
    for (int m = 0; m < conturs->Count(); ++m) {
        const TXMLItem *contur = conturs->SubItems(m);
        FImage.DrawContur(false, m, contur, ttConturs->New(contur->Name()), levelWidth, QString(),
                          nullptr, nullptr, 1);
        FImage.DrawContur(false, m, contur, tttConturs->New(contur->Name()), QStringLiteral("W"),
                          QString(), nullptr, nullptr, 1);
    }
    const QString cutWidth = QStringLiteral("WR");
    TXMLItem *regions = Item(level, mn::TConturs);
    TXMLItem *clickRegions = Item(level, ModelName("TConturs1"));
    FImage.GetLines(ttConturs, lines, tLines, cutWidth, false);
    FImage.UpdateConturs(ttConturs, lines, tLines, regions, nullptr, cutWidth, true);
    FImage.GetLines(tttConturs, lines, ttLines, cutWidth, false);
    FImage.UpdateConturs(tttConturs, lines, ttLines, clickRegions, nullptr, cutWidth, true);

    const int clicked = FindConturAtPoint(clickRegions, x, y);
    if (clicked < 0)
        return;
    FImage.SaveToHistory();
    const TXMLItem *region = clickRegions->SubItems(clicked);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    StraightBounds(region, minX, minY, maxX, maxY);
    const double across = FImage.AddXLine();
    const double down = FImage.AddYLine();
    if (n == 0) {
        // Frame division lines reach into the frame bars by their own width.
        const TXMLItem *frameLines = FindItem(Item(FImage.Root(), mn::Config), mn::L0);
        const TXMLItem *record = frameLines ? FindItem(frameLines, FImage.DefLineName()) : nullptr;
        if (record) {
            const double w0 = Num(record, mn::W0);
            if (std::nearbyint(down) > 0) {
                minX -= w0;
                maxX += w0;
            }
            if (std::nearbyint(across) > 0) {
                minY -= w0;
                maxY += w0;
            }
        }
    }
    double ix = 0;
    double iy = 0;
    GetConturInnerPoint(region, 5, false, ix, iy);
    const int before = lines->Count();
    // Each line is a 1 mm seed that the level pipeline extends to the region's borders.
    const auto seed = [&](bool Vertical, double At) {
        for (int r = 0; r < regions->Count(); ++r) {
            const TXMLItem *part = regions->SubItems(r);
            if (!PointInContur(part, ix, iy))
                continue;
            for (int i = 1; i <= 9; ++i) {
                const double px = Vertical ? At : minX + (maxX - minX) * i / 10;
                const double py = Vertical ? minY + (maxY - minY) * i / 10 : At;
                const double qx = Vertical ? px : px + 1;
                const double qy = Vertical ? py + 1 : py;
                if (PointInContur(part, px, py) && PointInContur(part, qx, qy)) {
                    AddLine(lines, px, py, qx, qy);
                    break;
                }
            }
        }
    };
    for (int k = 1; k <= int(std::nearbyint(down)); ++k)
        seed(true, minX + (maxX - minX) / (down + 1) * k);
    for (int k = 1; k <= int(std::nearbyint(across)); ++k)
        seed(false, minY + (maxY - minY) / (across + 1) * k);

    if (Shift.Shift)
        FImage.SetContinueSetup(true);
    else
        FImage.SetSetupLines(false);
    Redraw();
    for (int i = before; i < lines->Count(); ++i) {
        FImage.UpdateLineXYbyCoors(i, -1);
        FImage.UpdateLineNor(lines->SubItems(i));
    }
    Redraw();
}

void ZkMouseEditing::AskConstrTypes(double x, double y)
{
    // The mode ends however the questions end.
    const auto done = qScopeGuard([this] {
        FImage.SetSetupConstrType(false);
        Redraw();
    });
    TXMLItem *level = FImage.LevelItem(1);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    const TXMLItem *catalogue = FindItem(Item(FImage.Root(), mn::Config), mn::ConstrTypes);
    ConstrTypePrompt *prompt = CurrentConstrTypePrompt();
    for (int i = 0; prompt && i < conturs->Count(); ++i) {
        if (!PointInContur(conturs->SubItems(i), x, y))
            continue;
        ConstrTypeChoice choice;
        choice.Names << TranslateText(QStringLiteral("{по умолчанию}"));
        for (int k = 0; catalogue && k < catalogue->Count(); ++k)
            choice.Names << Txt(catalogue->SubItems(k), TypeName);
        const TXMLItem *types = FindItem(level, mn::ConstrTypes);
        const TXMLItem *current = types ? FindItem(types, SKey(i)) : nullptr;
        const QString name = Txt(current, TypeName);
        choice.Index = name.isEmpty() ? 0 : std::max(0, int(choice.Names.indexOf(name, 1)));
        if (!prompt->Ask(choice))
            continue;
        FImage.SaveToHistory();
        TXMLItem *slot = Item(Item(level, mn::ConstrTypes), SKey(i));
        EmptyItem(slot);
        if (choice.Index > 0 && catalogue && choice.Index <= catalogue->Count())
            CopyChildren(slot, catalogue->SubItems(choice.Index - 1));
    }
}

void ZkMouseEditing::ToggleExclusions(double x, double y)
{
    TXMLItem *level = FImage.LevelItem(5);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    bool saved = false;
    for (int i = 0; i < conturs->Count(); ++i) {
        if (!PointInContur(conturs->SubItems(i), x, y))
            continue;
        if (!saved) {
            FImage.SaveToHistory();
            saved = true;
        }
        TXMLItem *nop = Item(level, NOP);
        const ModelName key(QLatin1Char('N') + QString::number(i));
        SetInt(nop, key, 1 - Int(nop, key));
    }
    FImage.SetSetupDeleteContur(false);
    Redraw();
}

void ZkMouseEditing::PlaceLine(ZkShiftState Shift, double X, double Y, double x, double y)
{
    Q_UNUSED(X);
    Q_UNUSED(Y);
    FImage.SaveToHistory();
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    const TXMLItem *sizes = FindItem(level, Sizes);
    TXMLItem *before = Item(level, CSizes);
    if (sizes)
        CopyChildren(before, sizes);
    else
        EmptyItem(before);
    AddLine(Item(level, mn::Lines), x, y, x + FImage.AddXLine(), y + FImage.AddYLine());
    if (!Shift.Shift) {
        FImage.SetSetupLine(false);
        Redraw();
        // The size that the new line changed opens at once, so that the
        // user types the line's exact place.
        const TXMLItem *after = FindItem(level, Sizes);
        const int common = after ? std::min(before->Count(), after->Count()) : 0;
        for (int i = 0; i < common; ++i) {
            const TXMLItem *rec = after->SubItems(i);
            if (Txt(rec, Text) == Txt(before->SubItems(i), Text))
                continue;
            ZkShiftState click;
            click.Left = true;
            Press(click, std::nearbyint(Num(rec, mn::X)), std::nearbyint(Num(rec, mn::Y)));
            break;
        }
    }
    Redraw();
}

bool ZkMouseEditing::OfferSizes(double X, double Y)
{
    const TXMLItem *sizes = FindItem(FImage.LevelItem(FImage.Level()), Sizes);
    bool offered = false;
    for (int i = 0; sizes && i < sizes->Count(); ++i) {
        TXMLItem *rec = sizes->SubItems(i);
        if (std::hypot(Num(rec, mn::X) - X, Num(rec, mn::Y) - Y) > HitPixels)
            continue;
        offered = true;
        if (AskSize(rec))
            break;
    }
    return offered;
}

bool ZkMouseEditing::AskSize(TXMLItem *Rec)
{
    int current = int(std::nearbyint(Num(Rec, mn::L)));
    int max = int(std::nearbyint(Num(Rec, ML)));
    if (Int(Rec, mn::T) == 10) {
        const TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
        const int no = Int(Rec, NO);
        const bool known = lines && no >= 0 && no < lines->Count();
        current = known ? int(std::nearbyint(Num(lines->SubItems(no), mn::R))) : 0;
        max = 0;
    }
    // The label shows red while its question is open.
    ZkDrawView *view = dynamic_cast<ZkDrawView *>(FImage.View());
    if (view)
        view->Surface().SetFontColor(LabelRed);
    FImage.PrintSizeRec(Rec);
    bool accepted = false;
    {
        const auto black = qScopeGuard([&] {
            if (view)
                view->Surface().SetFontColor(DrawingBlack());
            FImage.PrintSizeRec(Rec);
        });
        accepted = QuerySize(current, max, Rec);
    }
    if (!accepted)
        return false;
    const auto forget = qScopeGuard([] { QuerySize().Record = nullptr; });
    FImage.ChangeSizeOk(1);
    return true;
}

bool ZkMouseEditing::HitTest(ZkShiftState Shift, double x, double y)
{
    TZkImage &image = FImage;
    const int n = image.Level();
    TXMLItem *level = image.LevelItem(n);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    const TXMLItem *lines = Item(level, mn::Lines);
    const double scale = image.CurrMST;
    double best = 0;
    bool lineHit = false;
    const auto win = [&](double d, int Type, int Index, int Contur) {
        best = d;
        image.SetSelectType(Type);
        image.SetSelectIndex(Index);
        if (Type <= 2)
            image.SetSelectContur(Contur);
        Redraw();
    };

    // Later groups override earlier ones: a line end before a vertex before
    // a line before a contour edge.
    best = 2147483647;
    if (n == 0 || n == 1 || n == 2 || n == 4) {
        for (int c = 0; c < conturs->Count(); ++c) {
            const TXMLItem *contur = conturs->SubItems(c);
            for (int i = 0; i < contur->Count(); ++i) {
                const SegmentEnds edge = Edge(contur, i);
                const double d = MidDistance(edge, x, y);
                if (NearSegment(edge, x, y, scale) && d <= best)
                    win(d, 2, i, c);
            }
        }
    }

    const int rememberedType = image.SelectType();
    const int rememberedIndex = image.SelectIndex();
    best = 2147483647;
    for (int j = 0; j < lines->Count(); ++j) {
        const SegmentEnds line = ReadSegmentEnds(lines->SubItems(j));
        const double d = MidDistance(line, x, y);
        if (NearSegment(line, x, y, scale) && d <= best) {
            win(d, 5, j, 0);
            lineHit = true;
        }
    }

    if (image.LineAlignTo() && rememberedType >= 3 && rememberedType <= 5 && lineHit
        && image.SelectIndex() != rememberedIndex) {
        AlignLine(image.SelectIndex(), rememberedIndex);
        image.SetSelectType(rememberedType);
        image.SetSelectIndex(rememberedIndex);
        if (Shift.Shift)
            image.SetContinueSetup(true);
        else
            image.SetLineAlignTo(false);
        Redraw();
        return true;
    }

    best = 2147483647;
    for (int c = 0; c < conturs->Count(); ++c) {
        const TXMLItem *contur = conturs->SubItems(c);
        for (int i = 0; i < contur->Count(); ++i) {
            const TXMLItem *v = contur->SubItems(i);
            const double d = std::hypot(Num(v, mn::X) - x, Num(v, mn::Y) - y);
            if (d * scale <= HitPixels && d <= best)
                win(d, 1, i, c);
        }
    }

    best = 2147483647;
    for (int j = 0; j < lines->Count(); ++j) {
        const SegmentEnds line = ReadSegmentEnds(lines->SubItems(j));
        const double d1 = std::hypot(line.X1 - x, line.Y1 - y);
        if (d1 * scale <= HitPixels) {
            if (d1 > best)
                continue;
            win(d1, 3, j, 0);
        }
        const double d2 = std::hypot(line.X2 - x, line.Y2 - y);
        if (d2 * scale <= HitPixels && d2 <= best)
            win(d2, 4, j, 0);
    }
    return false;
}

void ZkMouseEditing::AlignLine(int Line, int Target)
{
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    TXMLItem *lines = Item(level, mn::Lines);
    TXMLItem *line = lines->SubItems(Line);
    const SegmentEnds target = ReadSegmentEnds(lines->SubItems(Target));
    const SegmentEnds old = ReadSegmentEnds(line);
    double mx = 0;
    double my = 0;
    GetArcMidPoint(old.X1, old.Y1, old.X2, old.Y2, old.R, mx, my);

    // The straight line to align to: the target itself, or the tangent of an
    // arc at its end nearer to the aligned line.
    double ax = target.X1, ay = target.Y1, bx = target.X2, by = target.Y2;
    if (target.R != 0) {
        const bool atStart = std::hypot(target.X1 - mx, target.Y1 - my)
                             <= std::hypot(target.X2 - mx, target.Y2 - my);
        double cx = 0;
        double cy = 0;
        GetArcCenter(target.X1, target.Y1, target.X2, target.Y2, target.R, cx, cy);
        ax = atStart ? target.X1 : target.X2;
        ay = atStart ? target.Y1 : target.Y2;
        bx = ax - (ay - cy);
        by = ay + (ax - cx);
    }

    const TXMLItem *boundaries = FindItem(Item(level, Draw), RLines);
    const auto crossing = [&](int V, double &X, double &Y) {
        if (!boundaries || V < 0 || V >= boundaries->Count())
            return false;
        const SegmentEnds b = ReadSegmentEnds(boundaries->SubItems(V));
        double x2 = 0;
        double y2 = 0;
        return SegmentsIntersection(ax, ay, bx, by, 0, b.X1, b.Y1, b.X2, b.Y2, b.R, false, true, X,
                                    Y, x2, y2);
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!crossing(Int(line, mn::V1), x1, y1) || !crossing(Int(line, mn::V2), x2, y2))
        return;
    FImage.SaveToHistory();
    SetNum(line, mn::X1, x1);
    SetNum(line, mn::Y1, y1);
    SetNum(line, mn::X2, x2);
    SetNum(line, mn::Y2, y2);
    if (old.R != 0) {
        // An arc keeps passing through its former middle point: the radius
        // of the circle through the new ends and that point, at most the
        // half circle over the new chord.
        const double a = std::hypot(x2 - x1, y2 - y1);
        const double b = std::hypot(mx - x1, my - y1);
        const double c = std::hypot(x2 - mx, y2 - my);
        const double side = PointSideOfLine(x1, y1, x2, y2, mx, my);
        const double area2 = std::abs(side);
        double r = area2 > 0 ? a * b * c / (2 * area2) : 0;
        if (r != 0)
            r = std::max(r, a / 2);
        SetNum(line, mn::R, side > 0 ? r : -r);
    }
    FImage.UpdateLineXYbyCoors(Line, -1);
}

void ZkMouseEditing::StartDrag()
{
    const int type = FImage.SelectType();
    if (type == 1 || type == 2) {
        TXMLItem *vertex = SelectedVertex(0);
        if (!vertex)
            return;
        FImage.SaveToHistory();
        FImage.SetMoveVertex(true);
        for (int offset = 0; offset < type; ++offset) {
            TXMLItem *v = SelectedVertex(offset);
            SetNum(v, FX, Num(v, mn::X));
            SetNum(v, FY, Num(v, mn::Y));
        }
    } else if (type >= 3 && type <= 5) {
        TXMLItem *line = SelectedLine();
        if (!line)
            return;
        FImage.SaveToHistory();
        FImage.SetMoveVertex(true);
        SetNum(line, FX1, Num(line, mn::X1));
        SetNum(line, FY1, Num(line, mn::Y1));
        SetNum(line, FX2, Num(line, mn::X2));
        SetNum(line, FY2, Num(line, mn::Y2));
    }
}

void ZkMouseEditing::OpenProperties()
{
    ZkImageView *view = FImage.View();
    if (!view)
        return;
    // A vertex has no properties of its own.
    if (FImage.SelectType() == 2)
        view->EditBarProperties(FImage);
    else if (FImage.SelectType() == 5)
        view->EditLineProperties(FImage, true);
}

void ZkMouseEditing::CancelModes(double x, double y)
{
    FImage.SetSelectType(0);
    FImage.SetSetupLine(false);
    FImage.SetSetupLines(false);
    FImage.SetContinueSetup(false);
    FImage.SetLineAlignTo(false);
    Redraw();
    FImage.LastClickX = x;
    FImage.LastClickY = y;
    FImage.SashPopUP = true;
}

void ZkMouseEditing::Drag(double X, double Y)
{
    TZkImage &image = FImage;
    const double dx = std::nearbyint((X - FLastMousePos.x()) / image.CurrMST);
    const double dy = std::nearbyint(-(Y - FLastMousePos.y()) / image.CurrMST);
    const int type = image.SelectType();
    if ((type == 1 || type == 2) && image.Level() == 0) {
        for (int offset = 0; offset < type; ++offset) {
            TXMLItem *v = SelectedVertex(offset);
            if (!v)
                continue;
            SetNum(v, mn::X, Num(v, FX) + dx);
            SetNum(v, mn::Y, Num(v, FY) + dy);
            MoveSelectedToNearest(v, SnapMillimetres);
        }
    }
    TXMLItem *line = type >= 3 && type <= 5 ? SelectedLine() : nullptr;
    if (line) {
        if (type == 3 || type == 5) {
            SetNum(line, mn::X1, Num(line, FX1) + dx);
            SetNum(line, mn::Y1, Num(line, FY1) + dy);
            UpdateLinesFromSelected();
        }
        if (type == 4 || type == 5) {
            SetNum(line, mn::X2, Num(line, FX2) + dx);
            SetNum(line, mn::Y2, Num(line, FY2) + dy);
            UpdateLinesFromSelected();
        }
    }
    if (line && type != 5) {
        // Extending the lines may turn the dragged one round: then its other
        // end is the one under the mouse, and the drag starts again from it.
        const double sx = Num(line, mn::X1);
        const double sy = Num(line, mn::Y1);
        Redraw();
        line = SelectedLine();
        if (line
            && std::hypot(Num(line, mn::X2) - sx, Num(line, mn::Y2) - sy)
                   < std::hypot(Num(line, mn::X1) - sx, Num(line, mn::Y1) - sy)) {
            image.SetSelectType(type == 3 ? 4 : 3);
            ZkShiftState press;
            press.Left = true;
            Press(press, X, Y);
        }
    }
    Redraw();
}

void ZkMouseEditing::MoveSelectedToNearest(TXMLItem *Vertex, int Delta)
{
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    TXMLItem xs;
    TXMLItem ys;
    FImage.GetVertexCoors(Item(level, mn::Conturs), Item(level, mn::Lines), &xs, &ys, 0);
    const int type = FImage.SelectType();
    std::vector<const TXMLItem *> ends{Vertex};
    for (int offset = 0; offset < 2 && (type == 1 || type == 2); ++offset) {
        if (offset < type)
            ends.push_back(SelectedVertex(offset));
    }
    for (const ModelName *coord : {&mn::X, &mn::Y}) {
        const TXMLItem &marks = coord == &mn::X ? xs : ys;
        std::vector<double> own;
        for (const TXMLItem *end : ends) {
            if (end)
                own.push_back(Num(end, *coord));
        }
        double value = Num(Vertex, *coord);
        for (int i = 0; i < marks.Count(); ++i) {
            const double mark = Num(marks.SubItems(i), mn::Value);
            if (std::any_of(own.begin(), own.end(), [&](double o) { return SameCoord(o, mark); }))
                continue;
            if (std::abs(mark - value) < Delta)
                value = mark;
        }
        SetNum(Vertex, *coord, value);
    }
}

void ZkMouseEditing::MoveLine(int X, int Y)
{
    const int type = FImage.SelectType();
    const auto shift = [&](TXMLItem *Item, const ModelName &XName, const ModelName &YName) {
        SetNum(Item, XName, Num(Item, XName) + X);
        SetNum(Item, YName, Num(Item, YName) + Y);
    };
    if ((type == 1 || type == 2) && FImage.Level() == 0) {
        for (int offset = 0; offset < type; ++offset) {
            if (TXMLItem *v = SelectedVertex(offset))
                shift(v, mn::X, mn::Y);
        }
    }
    if (TXMLItem *line = type >= 3 && type <= 5 ? SelectedLine() : nullptr) {
        if (type == 3 || type == 5) {
            shift(line, mn::X1, mn::Y1);
            FImage.UpdateLineXYbyCoors(FImage.SelectIndex(), -1);
        }
        if (type == 4 || type == 5) {
            shift(line, mn::X2, mn::Y2);
            FImage.UpdateLineXYbyCoors(FImage.SelectIndex(), -1);
        }
    }
    Redraw();
}

TXMLItem *ZkMouseEditing::SelectedVertex(int Offset) const
{
    const TXMLItem *conturs = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs);
    const int c = FImage.SelectContur();
    if (!conturs || c < 0 || c >= conturs->Count())
        return nullptr;
    const TXMLItem *contur = conturs->SubItems(c);
    const int i = FImage.SelectIndex();
    if (i < 0 || i >= contur->Count())
        return nullptr;
    return contur->SubItems((i + Offset) % contur->Count());
}

TXMLItem *ZkMouseEditing::SelectedLine() const
{
    const TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
    const int i = FImage.SelectIndex();
    return lines && i >= 0 && i < lines->Count() ? lines->SubItems(i) : nullptr;
}

void ZkMouseEditing::UpdateLinesFromSelected()
{
    const TXMLItem *lines = Item(FImage.LevelItem(FImage.Level()), mn::Lines);
    for (int i = FImage.SelectIndex(); i < lines->Count(); ++i)
        FImage.UpdateLineXYbyCoors(i, -1);
}
