/*
 * Finds the glazing bars lying in one glass pane and works out their total length, free ends,
 * junctions and type for that pane. The two entry points differ in how they test a bar's middle
 * against the pane, and hand that test to SplitPane, which does the common work. SplitPane first
 * clears the pane's figures and the shared segment list, so after a call GlazingBarSegments holds
 * the bars of the last pane split. CheckShpros stands apart: it compares the bars of the whole
 * model pairwise and only adds messages.
 */
#include "calc/stages/glazing_bar_split.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/group_margins.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int MaxBars = 100;
constexpr int MaxPoints = 100;

long Hundredths(double Value)
{
    return std::lrint(Value * 100);
}

// The pane's box in 0.01 mm; its right and top sides lie outside.
struct PaneRect {
    long X1, Y1, X2, Y2;
    // The open right and top sides keep a point on the border of two boxes from being in both:
    // with boxes 0 to 500 and 500 to 1000, X = 500 becomes 50000 and falls in the second.
    bool Holds(long X, long Y) const { return X1 <= X && X < X2 && Y1 <= Y && Y < Y2; }
    bool Holds(LinePoint P) const { return Holds(Hundredths(P.X), Hundredths(P.Y)); }
};

LinePoint Middle(const GlazingBarLine &Bar)
{
    return {(Bar.x1 + Bar.x2) / 2, (Bar.y1 + Bar.y2) / 2};
}

// The end moved onto the first of the pane's sides, left, right, bottom, top,
// that the stretch from it to the bar's middle crosses.
LinePoint ClipEnd(LinePoint End, LinePoint Middle, const TPaneSize &Pane, const PaneRect &Rect)
{
    if (Rect.Holds(End))
        return End;
    const LinePoint sides[4][2] = {{{Pane.xl, Pane.yl}, {Pane.xl, Pane.yr}},
                                   {{Pane.xr, Pane.yl}, {Pane.xr, Pane.yr}},
                                   {{Pane.xl, Pane.yl}, {Pane.xr, Pane.yl}},
                                   {{Pane.xl, Pane.yr}, {Pane.xr, Pane.yr}}};
    // End moves with each crossing found, so later sides are tested on the shortened stretch; when
    // no side is crossed it stays where it was.
    for (const auto &side : sides)
        if (const auto crossing = SegmentsIntersectionPoint(End, Middle, side[0], side[1]))
            End = *crossing;
    return End;
}

double Length(LinePoint A, LinePoint B)
{
    return std::hypot(B.X - A.X, B.Y - A.Y);
}

// Free ends (TC) and junctions (XC): a junction is an end of one bar lying on
// another bar of the pane away from that bar's ends.
void CountBarEnds(TPaneSize &Pane, const std::vector<const GlazingBarLine *> &Bars)
{
    // Ends shared by several bars are kept once, so a corner where two bars meet counts as one
    // free end.
    std::vector<LinePoint> points;
    for (const GlazingBarLine *bar : Bars)
        for (const LinePoint end : {bar->End1(), bar->End2()}) {
            bool known = false;
            for (const LinePoint &p : points)
                known = known || SamePoint(p, end);
            if (known)
                continue;
            if (int(points.size()) >= MaxPoints)
                RaiseTableIndexError("GlazingBarPoints", MaxPoints + 1);
            points.push_back(end);
        }
    // With one bar from (0, 300) to (500, 300) and another from (250, 300) to (250, 600), the
    // point (250, 300) gives XC = 1 and the other three give TC = 3. Bars that cross without an
    // end there add nothing.
    for (const LinePoint &p : points) {
        bool junction = false;
        for (const GlazingBarLine *bar : Bars)
            junction = junction ||
                       (SegmentOnSegment(p, p, bar->End1(), bar->End2()) && !SamePoint(p, bar->End1()) &&
                        !SamePoint(p, bar->End2()));
        ++(junction ? Pane.XC : Pane.TC);
    }
}

void SplitPane(int n, const std::function<bool(const GlazingBarLine &)> &InPane, const PaneRect *Clip)
{
    CalcState &state = Calc();
    const TLineModel &model = state.LineModel;
    TPaneSize &pane = state.CalcPanes[n];
    pane.SLength = 0;
    pane.TC = 0;
    pane.XC = 0;
    pane.SprossName.clear();
    pane.CS = 1;
    pane.SN = 0;
    pane.SID = 0;
    state.GlazingBarSegmentCount = 0;

    if (model.LinedCount() > MaxBars)
        RaiseTableIndexError("GlazingBarLines", model.LinedCount());
    std::vector<const GlazingBarLine *> bars;
    for (int j = 1; j <= model.LinedCount(); ++j)
        if (InPane(model.LINED(j)))
            bars.push_back(&model.LINED(j));
    for (const GlazingBarLine *bar : bars)
        if (bar->NAME != bars.front()->NAME)
            RaiseCalcError(TranslateText(QStringLiteral("{Стеклопакет разбит различными шпроссами}! {Расчет не возможен}!")));

    for (const GlazingBarLine *bar : bars) {
        // PW and PH are compared with the pane's present size; a zero in either skips the check,
        // and a difference of up to 5 is let pass.
        if (bar->PW != 0 && bar->PH != 0 && (std::abs(bar->PW - pane.w) > 5 || std::abs(bar->PH - pane.h) > 5))
            state.AddCalcMessage(TranslateText(QStringLiteral(
                "{Внимание}! {Изменился размер стеклопакета после разбивки шпроссами}! {Разбивку необходимо проверить}!")));
        state.GlazingBarSegments[++state.GlazingBarSegmentCount] = {bar->x1, bar->y1, bar->x2, bar->y2, double(bar->W)};
        pane.SprossName = bar->NAME;
        FindGlazingBarType(pane, bar->NAME);
        LinePoint start = bar->End1();
        LinePoint end = bar->End2();
        if (Clip) {
            const LinePoint middle = Middle(*bar);
            start = ClipEnd(start, middle, pane, *Clip);
            end = ClipEnd(end, middle, pane, *Clip);
        }
        // Each length is rounded before it is added: two bars of 100.4 after scaling give 200, not
        // 201.
        pane.SLength += int(std::lrint(Length(start, end) * model.DrawScale()));
    }
    CountBarEnds(pane, bars);
    // CS started at 1, so three bars give 4.
    pane.CS += int(bars.size());
}

} // namespace

bool FindGlazingBarType(TPaneSize &Pane, const QString &Name)
{
    // Cleared first, so a failed search leaves zeros rather than the figures of an earlier type.
    Pane.SN = 0;
    Pane.SID = 0;
    DataSet &bars = Calc().Environment().t_inners();
    if (!bars.Locate(QStringLiteral("NAME"), Name, LocateOption::CaseInsensitive))
        return false;
    Pane.SN = bars.RecNo();
    Pane.SID = bars.FieldByName(QStringLiteral("ID"))->AsInteger();
    return true;
}

void SplitPaneByGlazingBars(int n)
{
    const TPaneSize &pane = Calc().CalcPanes[n];
    const PaneRect rect{Hundredths(pane.xl), Hundredths(pane.yl), Hundredths(pane.xr), Hundredths(pane.yr)};
    const TLineModel &model = Calc().LineModel;
    SplitPane(
        n,
        [&](const GlazingBarLine &Bar) {
            // The contour test is a second chance for a bar whose middle the box refuses.
            return rect.Holds(std::lrint((Bar.x1 + Bar.x2) * 100 / 2), std::lrint((Bar.y1 + Bar.y2) * 100 / 2)) ||
                   model.IsPointInContour(n, Middle(Bar));
        },
        &rect);
}

void SplitContourPaneByGlazingBars(int n)
{
    ConturPoints contour;
    TXMLItem *stored = Calc().PaneContours.Root()->NamedItem(QStringLiteral("Pane_") + QString::number(n));
    for (int i = 0; i < stored->SubItemCount(); ++i) {
        TXMLItem *point = stored->SubItems(i);
        // Y and the radius are negated on reading, and the bar's middle is negated to match in the
        // test below: a stored y of 300 and a bar at Y 300 both become -300.
        contour.push_back({point->NamedItem(QStringLiteral("x"))->AsFloat(),
                           -point->NamedItem(QStringLiteral("y"))->AsFloat(),
                           -point->NamedItem(QStringLiteral("r"))->AsFloat()});
    }
    SplitPane(
        n,
        [&](const GlazingBarLine &Bar) {
            const LinePoint middle = Middle(Bar);
            return PointInContur(contour, middle.X, -middle.Y);
        },
        nullptr);
}

void TForm4::CheckShpros()
{
    CalcState &state = Calc();
    const TLineModel &model = state.LineModel;
    // At scale 1, bars at 500 and 530 are 30 apart and draw a message; 500.5 counts as aligned
    // with 500, and 600 as a separate row.
    const auto nearby = [&](double A, double B) {
        const double apart = std::abs(A - B) * model.DrawScale();
        return apart > 1 && apart <= 50;
    };
    // Pairs are taken across the whole table, without regard to panes, and each pair once since j
    // starts after i.
    for (int i = 1; i <= model.LinedCount(); ++i)
        for (int j = i + 1; j <= model.LinedCount(); ++j) {
            const GlazingBarLine &a = model.LINED(i);
            const GlazingBarLine &b = model.LINED(j);
            // The two texts differ in one letter; each keeps its translation.
            if (FloatsEqual(a.x1, a.x2) && FloatsEqual(b.x1, b.x2) && nearby(a.x1, b.x1))
                state.AddCalcMessage(
                    TranslateText(QStringLiteral("{Внимание}! {В конструкции присутствуют неуравненные шпросы}!")));
            if (FloatsEqual(a.y1, a.y2) && FloatsEqual(b.y1, b.y2) && nearby(a.y1, b.y1))
                state.AddCalcMessage(
                    TranslateText(QStringLiteral("{Внимание}! {В конструкции присутствуют неуравненые шпросы}!")));
        }
}
