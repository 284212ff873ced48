// What a click places, applies or asks: lines and sets of lines, the
// construction types, exclusions and glass selections of regions, and sizes
// through their labels.

#include "editor/core/mouse_editing.h"

#include "editor/core/editor_prompts.h"
#include "editor/core/property_commands.h"
#include "editor/core/query_size.h"
#include "editor/draw/zk_colors.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb LabelRed = 0xFFFF0000;

const ModelName Sizes("Sizes");
const ModelName CSizes("CSizes");
const ModelName Text("TEXT");
// Index into the level's Lines of the line that a radius label belongs to.
const ModelName NO("NO");
const ModelName ML("ML");
const ModelName NOP("NOP");
const ModelName TypeName("Name");

// The vertices' box, arcs not widened.
void StraightBounds(const TXMLItem *Contur, double &MinX, double &MinY, double &MaxX, double &MaxY)
{
    // The first vertex starts the box, so the caller's initial values don't count. A contur
    // without vertices leaves all four outputs as they were, which is why they must be initialised
    // before the call.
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

// The selection is stored by position: contur 3 has its flag under "C3". Conturs that overlap at
// the point are all flipped by the one click.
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

// Divides the level twice by the lines it already has, with outlines drawn at two different
// widths. The click is looked up in one division (TConturs1), while the new lines are seeded into
// the parts of the other (TConturs).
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
    // These lists live in the level item and outlast the call. They are emptied because New adds
    // to them below, and outlines of an earlier click would otherwise be cut along with the
    // current ones.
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

    // A click outside the regions ends here, before the undo copy is taken or the mode is changed.
    const int clicked = FindConturAtPoint(clickRegions, x, y);
    if (clicked < 0)
        return;
    FImage.SaveToHistory();
    const TXMLItem *region = clickRegions->SubItems(clicked);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    StraightBounds(region, minX, minY, maxX, maxY);
    // The number across counts the horizontal lines, spread over y; the number down counts the
    // vertical ones, spread over x. PlaceLine reads the same two settings as the offset between
    // the ends of its line.
    const double across = FImage.AddXLine();
    const double down = FImage.AddYLine();
    if (n == 0) {
        // Frame division lines reach into the frame bars by their own width.
        const TXMLItem *frameLines = FindItem(Item(FImage.Root(), mn::Config), mn::L0);
        const TXMLItem *record = frameLines ? FindItem(frameLines, FImage.DefLineName()) : nullptr;
        if (record) {
            const double w0 = Num(record, mn::W0);
            // Vertical lines are spread over x, so they widen only the x range. With x from 0 to
            // 900, W0 of 50 and two lines, the range becomes -50 to 950 and the lines fall at
            // about 283 and 617 instead of 300 and 600.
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
    // The two divisions are matched through a point inside the clicked region, not through its
    // index, since they are computed from different outlines.
    GetConturInnerPoint(region, 5, false, ix, iy);
    // Lines from this index on are the new ones; the update after the redraw touches no others.
    const int before = lines->Count();
    // Each line is a 1 mm seed that the level pipeline extends to the region's borders.
    const auto seed = [&](bool Vertical, double At) {
        for (int r = 0; r < regions->Count(); ++r) {
            const TXMLItem *part = regions->SubItems(r);
            if (!PointInContur(part, ix, iy))
                continue;
            // A slanted or notched part may not cover the middle of its box, so the seed is tried
            // at 10% to 90% of the box along the line. The first place where both ends lie inside
            // wins. If none of the nine fits, this part gets no line.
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
    // The lines split the range into equal steps: from 0 to 900 with two lines, the step is 900 /
    // 3 and they stand at 300 and 600.
    for (int k = 1; k <= int(std::nearbyint(down)); ++k)
        seed(true, minX + (maxX - minX) / (down + 1) * k);
    for (int k = 1; k <= int(std::nearbyint(across)); ++k)
        seed(false, minY + (maxY - minY) / (across + 1) * k);

    // With Shift held the placing mode is not switched off, so the next click can place another
    // set.
    if (Shift.Shift)
        FImage.SetContinueSetup(true);
    else
        FImage.SetSetupLines(false);
    // The seeds must be extended by this pass before the loop updates the new lines, as until then
    // they are only 1 mm long. The second redraw then shows the updated lines.
    Redraw();
    for (int i = before; i < lines->Count(); ++i) {
        FImage.UpdateLineXYbyCoors(i, -1);
        FImage.UpdateLineNor(lines->SubItems(i));
    }
    Redraw();
}

// Works on level 1 whichever level is current. Each contur under the point gets its own question,
// and each accepted answer its own undo copy; a refusal leaves that contur's slot alone and goes
// on to the next.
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
        // The default takes index 0, so catalogue entry k is listed at k + 1.
        choice.Names << TranslateText(QStringLiteral("{по умолчанию}"));
        for (int k = 0; catalogue && k < catalogue->Count(); ++k)
            choice.Names << Txt(catalogue->SubItems(k), TypeName);
        const TXMLItem *types = FindItem(level, mn::ConstrTypes);
        const TXMLItem *current = types ? FindItem(types, SKey(i)) : nullptr;
        const QString name = current ? Txt(current, TypeName) : QString();
        // The search starts at 1 so that a stored name can't match the default entry. A name no
        // longer in the catalogue gives -1, which is raised to 0, the default.
        choice.Index = name.isEmpty() ? 0 : std::max(0, int(choice.Names.indexOf(name, 1)));
        if (!prompt->Ask(choice))
            continue;
        FImage.SaveToHistory();
        // Choice 2 copies catalogue entry 1. Choice 0 leaves the slot empty, and an empty slot is
        // offered as the default the next time.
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
    // One click makes at most one undo copy, however many openings it flips, and none when it hits
    // no opening. The mode ends in either case.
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

void ZkMouseEditing::PlaceLine(ZkShiftState Shift, double x, double y)
{
    FImage.SaveToHistory();
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    const TXMLItem *sizes = FindItem(level, Sizes);
    // The sizes are copied before the line is added, because the redraw rebuilds the list they are
    // compared with.
    TXMLItem *before = Item(level, CSizes);
    if (sizes)
        CopyChildren(before, sizes);
    else
        EmptyItem(before);
    AddLine(Item(level, mn::Lines), x, y, x + FImage.AddXLine(), y + FImage.AddYLine());
    if (!Shift.Shift) {
        // The mode is ended before the nested Press below, which is meant to open a size and not
        // to place a further line.
        FImage.SetSetupLine(false);
        Redraw();
        // The size that the new line changed opens at once, so that the
        // user types the line's exact place.
        const TXMLItem *after = FindItem(level, Sizes);
        // Sizes are compared by position over the length both lists share. If "1500" becomes "700"
        // and "800", only the first pair is compared; it differs, so the label "700" is pressed.
        const int common = after ? std::min(before->Count(), after->Count()) : 0;
        for (int i = 0; i < common; ++i) {
            const TXMLItem *rec = after->SubItems(i);
            if (Txt(rec, Text) == Txt(before->SubItems(i), Text))
                continue;
            ZkShiftState click;
            click.Left = true;
            // Label positions are picture pixels, as Press expects. Rounding shifts the point by
            // less than one pixel, well within HitPixels.
            Press(click, std::nearbyint(Num(rec, mn::X)), std::nearbyint(Num(rec, mn::Y)));
            break;
        }
    }
    Redraw();
}

// Labels can lie close together: a refused question passes on to the next label in reach, an
// accepted one ends the search. The result is true even if every question was refused.
bool ZkMouseEditing::OfferSizes(double X, double Y)
{
    // A question redraws and so rebuilds the list: it is looked up each time.
    const auto sizes = [this] { return FindItem(FImage.LevelItem(FImage.Level()), Sizes); };
    bool offered = false;
    for (int i = 0; sizes() && i < sizes()->Count(); ++i) {
        const TXMLItem *rec = sizes()->SubItems(i);
        if (std::hypot(Num(rec, mn::X) - X, Num(rec, mn::Y) - Y) > HitPixels)
            continue;
        offered = true;
        if (AskSize(rec))
            break;
    }
    return offered;
}

bool ZkMouseEditing::AskSize(const TXMLItem *Listed)
{
    // Redrawing during the question rebuilds the size list, so everything below works on the held
    // record and not on Listed.
    HeldSizeRecord held(Listed);
    TXMLItem *rec = held.Get();
    int current = int(std::nearbyint(Num(rec, mn::L)));
    int max = int(std::nearbyint(Num(rec, ML)));
    // A radius label asks for the radius of its line.
    TXMLItem *arc = nullptr;
    if (Int(rec, mn::T) == 10) {
        const TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
        const int no = Int(rec, NO);
        arc = lines && no >= 0 && no < lines->Count() ? lines->SubItems(no) : nullptr;
        // A radius label whose line number is out of range asks nothing.
        if (!arc)
            return false;
        current = int(std::nearbyint(Num(arc, mn::R)));
        max = 0;
    }
    // The label shows red while its question is open.
    ZkDrawView *view = dynamic_cast<ZkDrawView *>(FImage.View());
    // Without a ZkDrawView the label is still printed, only without the colour change.
    if (view)
        view->Surface().SetFontColor(LabelRed);
    FImage.PrintSizeRec(rec);
    bool accepted = false;
    {
        // The inner block ends before the answer is applied, so the label is back in its normal
        // colour by then, also after a refusal.
        const auto black = qScopeGuard([&] {
            if (view)
                view->Surface().SetFontColor(DrawingBlack());
            FImage.PrintSizeRec(rec);
        });
        accepted = QuerySize(current, max, rec);
    }
    if (!accepted)
        return false;
    // Declared after held, so it runs first on return: the shared query drops its pointer before
    // the held record goes away.
    const auto forget = qScopeGuard([] { QuerySize().Record = nullptr; });
    if (arc) {
        // The question was asked with the label's record; the radius is applied with the line
        // itself as the record.
        QuerySize().Record = arc;
        PropertyCommands(FImage).SetupRadiusOk(1);
    } else {
        FImage.ChangeSizeOk(1);
    }
    return true;
}
