/*
 * Carries out two commands on the drawing: placing an impost and turning imposts into shtulps.
 * AddImp keeps the design tables and the LINE records in step: it adds the new line to both and
 * then cuts the design lines at its ends. SetupShtulp derives its candidates from the region
 * outlines, pairs left-hand with right-hand sash sides, asks which sash carries, and writes the
 * answer to the LINE records and the region table. Lines and sash sides are matched by their end
 * points, not by an index.
 */
#include "designer/classic/classic_shtulps.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_panel.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/candidate_line_interface.h"
#include "designer/classic/classic_regions.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_window.h"
#include "foundation/utils/text_helpers.h"
#include "model/line_model/line_model.h"
#include "model/shtulp_prompt.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// --- the impost command ------------------------------------------------------

double FieldValue(const DataSet &Lines, const char *Name)
{
    // Reads the record the table stands on, so the caller has to position the table first.
    return Lines.FieldByName(QLatin1String(Name))->AsFloat();
}

// Callers place these writes between Append or Edit and Post.
void SetField(DataSet &Lines, const char *Name, double Value)
{
    Lines.FieldByName(QLatin1String(Name))->SetAsFloat(Value);
}

void SetIntField(DataSet &Lines, const char *Name, int Value)
{
    Lines.FieldByName(QLatin1String(Name))->SetAsInteger(Value);
}

// What a crossed line was before the cut.
struct CrossedLine {
    // Stays false when no design line has the ID; AddImp then treats the start as not cut.
    bool Found = false;
    bool Straight = false;
    int OldRasm = 0;
};

// The angle between the new impost and the crossed line, 0..180 degrees; 1
// for an arc.
double EndAngle(const DataSet &Lines, LinePoint P1, LinePoint P2)
{
    if (FieldValue(Lines, "R") != 0)
        return 1.0;
    const LinePoint A1{FieldValue(Lines, "X1"), FieldValue(Lines, "Y1")};
    const LinePoint A2{FieldValue(Lines, "X2"), FieldValue(Lines, "Y2")};
    return std::abs(LineAngle(P1, P2, A1, A2));
}

// Cuts line ID at P: the record keeps its ID and runs to P; its second part
// runs from P to the old end. Rasm gives the record's and the part's RASM
// from the line's straightness and former RASM.
template <class RasmRule>
CrossedLine CutDesignLine(DataSet &Lines, int ID, LinePoint P, double &Angle, LinePoint N1, LinePoint N2,
                          RasmRule Rasm)
{
    CrossedLine cut;
    Lines.SetIndexFieldNames(QStringLiteral("ID"));
    // An unknown ID leaves the table's records and Angle unchanged.
    if (!Lines.Locate(QStringLiteral("ID"), ID))
        return cut;
    cut.Found = true;
    // Measured before the edit below, while the record still holds the whole line.
    Angle = EndAngle(Lines, N1, N2);
    const double r = FieldValue(Lines, "R");
    cut.Straight = r == 0;
    cut.OldRasm = Lines.FieldByName(QStringLiteral("RASM"))->AsInteger();
    // The old end has to be saved before X2 and Y2 are overwritten, because the second part needs
    // it. A line from (0,0) to (1000,0) cut at (400,0) keeps 0 to 400 in this record, and the new
    // one gets 400 to 1000.
    const LinePoint oldEnd{FieldValue(Lines, "X2"), FieldValue(Lines, "Y2")};
    // The rule reads Straight and OldRasm, so both must be filled by now.
    const auto [lineRasm, partRasm] = Rasm(cut);
    Lines.Edit();
    SetField(Lines, "X2", P.X);
    SetField(Lines, "Y2", P.Y);
    // IC numbers the parts: 1 for this record, 2 for the appended one, whose AI holds this
    // record's ID.
    SetIntField(Lines, "IC", 1);
    SetIntField(Lines, "RASM", lineRasm);
    Lines.Post();
    // The edit is posted before this call because it appends to the same table. Both parts keep
    // the radius r, so a cut arc stays an arc on either side.
    AppendDesignLine(Lines, P, oldEnd, r, ID, 2, partRasm);
    return cut;
}

// --- the shtulp set-up ---------------------------------------------------------

// A sash side on an impost, oriented downwards on the screen.
struct ShtulpCandidate {
    LinePoint P1;
    LinePoint P2;
    bool Left = false;  // the locking side of a left-hand sash (its right side)
    bool Right = false; // the locking side of a right-hand sash (its left side)
    // A candidate starts with one region known and the other 0; PairCandidates fills in the other.
    int LeftRegion = 0;
    int RightRegion = 0;
};

// Each left-hand code has its right-hand counterpart one higher, such as 11 and 12. Regions whose
// code is in neither list give no candidates.
bool LeftHand(int Code)
{
    return Code == 1 || Code == 9 || Code == 11 || Code == 13;
}

bool RightHand(int Code)
{
    return Code == 2 || Code == 10 || Code == 12 || Code == 14;
}

// A sash that turns without tilting: its user chooses the carrying sash.
bool Asked(int Code)
{
    return Code == 1 || Code == 2 || Code == 11 || Code == 12;
}

// A line record may run either way along the side, so both orders count. A longer line that merely
// contains the side does not match.
bool SameEnds(const LineRecord &Line, LinePoint A, LinePoint B)
{
    return (SamePoint(Line.End1(), A) && SamePoint(Line.End2(), B))
           || (SamePoint(Line.End1(), B) && SamePoint(Line.End2(), A));
}

// The visitor receives the record itself and may change it, as SetupShtulp does; every matching
// record is visited, not just the first.
template <class Visit>
void ForEachLineOn(TLineModel &Model, LinePoint A, LinePoint B, Visit Visitor)
{
    for (int i = 1; i <= Model.LineCount(); ++i) {
        if (SameEnds(Model.Lines(i), A, B))
            Visitor(Model.Lines(i));
    }
}

std::vector<ShtulpCandidate> CollectCandidates(TLineModel &Model)
{
    std::vector<ShtulpCandidate> candidates;
    for (int region = 1; region <= Model.CContur(); ++region) {
        const int code = Model.SashCodeByNOS(region);
        if (!LeftHand(code) && !RightHand(code))
            continue;
        const RegionVertices &vertices = Model.Regions(region);
        // Edges come from neighbouring vertices, so an outline closes only if its first vertex is
        // repeated at the end. Writing k + 1 on the left keeps an empty outline from wrapping the
        // unsigned size below zero.
        for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
            const LinePoint a{vertices[k].X, vertices[k].Y};
            const LinePoint b{vertices[k + 1].X, vertices[k + 1].Y};
            const int direction = PointsDirection(a.X, a.Y, b.X, b.Y);
            if (LeftHand(code) && direction == 3) {
                // The record itself is not needed: the visit only makes sure that a line lies on
                // this side, and a side without one adds nothing.
                ForEachLineOn(Model, a, b, [&](const LineRecord &) {
                    candidates.push_back({a, b, true, false, region, 0});
                });
            } else if (RightHand(code) && direction == 1) {
                ForEachLineOn(Model, a, b, [&](const LineRecord &) {
                    // The ends are swapped because this edge runs in direction 1, the left-hand
                    // one in direction 3. Both sashes thus store a shared side with the same P1
                    // and P2, which PairCandidates relies on.
                    candidates.push_back({b, a, false, true, 0, region});
                });
            }
        }
    }
    return candidates;
}

// A pair survives only where a left-hand and a right-hand sash share the
// side; the first of the two carries it.
void PairCandidates(std::vector<ShtulpCandidate> &Candidates)
{
    // Suppose a left-hand side of region 3 comes first and a right-hand side of region 5 on the
    // same ends follows. The first keeps Left and gets RightRegion 5; the second finds no later
    // match and loses its flags. Only later entries are compared, so the second's flags are still
    // intact when the first reads them.
    for (std::size_t n = 0; n < Candidates.size(); ++n) {
        ShtulpCandidate &candidate = Candidates[n];
        bool met = false;
        for (std::size_t m = n + 1; m < Candidates.size(); ++m) {
            const ShtulpCandidate &other = Candidates[m];
            if (candidate.P1.X != other.P1.X || candidate.P1.Y != other.P1.Y || candidate.P2.X != other.P2.X
                || candidate.P2.Y != other.P2.Y)
                continue;
            met = true;
            // Two sashes of the same hand clear both flags here, so they never form a pair.
            candidate.Left = candidate.Left && other.Right;
            candidate.Right = candidate.Right && other.Left;
            if (candidate.Left)
                candidate.RightRegion = other.RightRegion;
            else
                candidate.LeftRegion = other.LeftRegion;
        }
        if (!met)
            candidate.Left = candidate.Right = false;
    }
}

// Regions of other shapes are taken by the left flag, the higher one first.
void OrderRegions(const TLineModel &Model, ShtulpCandidate &Candidate)
{
    const ModelFileGlobals &file = ModelFile();
    // When both regions have U90 set, the pair keeps the sides PairCandidates gave it.
    if (file.Marks(Candidate.LeftRegion).U90 && file.Marks(Candidate.RightRegion).U90)
        return;
    // Flags and regions are swapped together, so from here on LeftRegion is the one SetupShtulp
    // takes as the first sash.
    if (!Candidate.Left) {
        std::swap(Candidate.Left, Candidate.Right);
        std::swap(Candidate.LeftRegion, Candidate.RightRegion);
    }
    const auto first = Model.GetRegionBounds(Candidate.LeftRegion);
    const auto second = Model.GetRegionBounds(Candidate.RightRegion);
    // The region with the smaller MaxY goes first: with 1400 on the left and 1200 on the right
    // they change places. Equal values or missing bounds leave the order alone.
    if (first && second && first->MaxY > second->MaxY)
        std::swap(Candidate.LeftRegion, Candidate.RightRegion);
}

void MarkCandidate(DesignerWindow &Window, const ShtulpCandidate &Candidate)
{
    const double zoom = ClassicDrawing().DrawZoom;
    // Zoomed, rounded to a whole pixel and shifted by 30: 1000 at zoom 0.25 lands on 280.
    const auto pixel = [zoom](double C) { return int(std::nearbyint(C * zoom)) + 30; };
    {
        // The painter has to finish before the picture is shown, hence the inner block.
        QPainter painter(&Window.PictureCanvas());
        painter.setPen(QPen(QColor(0xFF, 0, 0), 2));
        painter.drawLine(pixel(Candidate.P1.X), pixel(Candidate.P1.Y), pixel(Candidate.P2.X),
                         pixel(Candidate.P2.Y));
    }
    Window.ShowPicture();
}

// 0 the first sash carries the shtulp, 1 the other, 2 it stays an impost.
int AskCarrier(bool First, bool Other)
{
    ShtulpPrompt *prompt = CurrentShtulpPrompt();
    // Nothing is asked when neither sash is of an asked type, and the impost stays plain.
    if (!(First || Other) || !prompt)
        return 2;
    const int result = prompt->Ask(First, Other);
    if (result == ShtulpPrompt::LeftResult)
        return 0;
    return result == ShtulpPrompt::RightResult ? 1 : 2;
}

} // namespace

void AppendDesignLine(DataSet &Lines, LinePoint P1, LinePoint P2, double R, int AI, int IC, int RASM)
{
    Lines.Append();
    // Line IDs come from the POINTS counter and node IDs from USELS; the two sequences must not be
    // mixed.
    SetIntField(Lines, "ID", NextNodeNumber(QStringLiteral("POINTS")));
    SetField(Lines, "X1", P1.X);
    SetField(Lines, "Y1", P1.Y);
    SetField(Lines, "X2", P2.X);
    SetField(Lines, "Y2", P2.Y);
    SetField(Lines, "R", R);
    SetIntField(Lines, "AI", AI);
    SetIntField(Lines, "IC", IC);
    SetIntField(Lines, "RASM", RASM);
    Lines.Post();
}

void AppendNode(DataSet &Points, LinePoint P)
{
    Points.Append();
    Points.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("USELS")));
    Points.FieldByName(QStringLiteral("X"))->SetAsFloat(P.X);
    Points.FieldByName(QStringLiteral("Y"))->SetAsFloat(P.Y);
    Points.Post();
}

void AddImp(DesignerWindow &Window, TLineModel &Model, const ClassicCandidateLine &Candidate)
{
    DataSet &lines = TableOf(Model.DesignLines());
    DataSet &points = TableOf(Model.Points());
    const bool freeTool = Candidate.ToolMode() == ClassicCandidateLine::Free;
    const int record = Model.LineCount() + 1;
    // Has to stay ahead of the table writes, so that a failure here leaves no design line without
    // its LINE record.
    Model.SetLineCount(record);
    const LinePoint start = Window.CandidateStart;
    const LinePoint end = Window.CandidateEnd;
    const double radius = Window.ImpostRadius;

    AppendDesignLine(lines, start, end, radius, 0, 0, 0);
    AppendNode(points, start);
    AppendNode(points, end);

    LineRecord &line = Model.Lines(record);
    // Resets the whole slot, so fields not set below hold their defaults. It must precede the
    // cuts, which write a1 and a2 into this record.
    line = LineRecord{};
    line.X1 = start.X;
    line.Y1 = start.Y;
    line.X2 = end.X;
    line.Y2 = end.Y;
    line.R = radius;
    line.typ = 0;
    // The marks hold the IDs of the design lines touched; an end with 0 or less cuts nothing.
    line.EndMark1 = Candidate.StartLine();
    line.EndMark2 = Candidate.EndLine();
    line.nastvor = Window.SashLinesMode != 0;
    line.shtulp = false;

    // A reference, so the cuts below count straight into the slot of the current action. Counts
    // outside 0 to 1000 use the nearest slot: 1200 goes to slot 1000.
    int &created = Window.LinesPerAction[std::size_t(std::clamp(Window.LineActionCount, 0, 1000))];
    CrossedLine startCut;
    if (Candidate.StartLine() > 0) {
        ++created;
        // A straight line gets RASM 1 on both parts; an arc keeps its own on the first part and
        // gets 1 on the second.
        startCut = CutDesignLine(lines, Candidate.StartLine(), start, line.a1, start, end, [](const CrossedLine &Cut) {
            return std::pair{Cut.Straight ? 1 : Cut.OldRasm, 1};
        });
    }
    if (Candidate.EndLine() > 0) {
        ++created;
        const bool startStraightCut = startCut.Found && startCut.Straight;
        CutDesignLine(lines, Candidate.EndLine(), end, line.a2, start, end, [&](const CrossedLine &Cut) {
            // With a former RASM of 3, this case gives the record 1 and the new part 3; otherwise
            // the record keeps 3 and the part gets 0. The start must be cut first, since the
            // choice depends on what it crossed.
            if (Cut.Straight && (!startStraightCut || freeTool))
                return std::pair{1, Cut.OldRasm};
            return std::pair{Cut.OldRasm, 0};
        });
    }
}

void SetupShtulp(DesignerWindow &Window, TLineModel &Model, CalcPanel &Panel)
{
    Panel.ApplyExecute();
    for (int i = 1; i <= Model.LineCount(); ++i)
        Model.Lines(i).shtulp = false;
    ModelFileGlobals &file = ModelFile();
    // A region whose SKSUG is its own number is unpaired; the reset drops the pairs of an earlier
    // run.
    for (int region = Model.CConturR(); region <= std::max(Model.CContur(), Model.CConturS()); ++region)
        file.Regions[region].SKSUG = region;

    std::vector<ShtulpCandidate> candidates = CollectCandidates(Model);
    PairCandidates(candidates);
    for (ShtulpCandidate &candidate : candidates) {
        // The second side of each pair has lost its flags, so a shared side is asked about once.
        if (!candidate.Left && !candidate.Right)
            continue;
        // May swap the regions, so it has to run before first and other are read.
        OrderRegions(Model, candidate);
        MarkCandidate(Window, candidate);
        const int first = candidate.Left ? candidate.LeftRegion : candidate.RightRegion;
        const int other = candidate.Left ? candidate.RightRegion : candidate.LeftRegion;
        const int answer = AskCarrier(Asked(Model.SashCodeByNOS(first)), Asked(Model.SashCodeByNOS(other)));
        if (answer != 2) {
            const int carrier = answer == 0 ? first : other;
            const int partner = answer == 0 ? other : first;
            // With first 3, other 5 and answer 1, the line gets noug 5 and noug1 3, and SKSUG of
            // region 5 becomes 3. The partner's own SKSUG is not written here.
            ForEachLineOn(Model, candidate.P1, candidate.P2, [&](LineRecord &Line) {
                Line.noug = carrier;
                Line.noug1 = partner;
                Line.shtulp = true;
            });
            file.Regions[carrier].SKSUG = partner;
        }
        // Runs for every answer, 2 included, because the red mark was painted straight into the
        // picture.
        Window.Image1redraw();
    }
}
