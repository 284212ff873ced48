/*
 * Draws what lies inside the openings of the line model: glass, the bead pieces around it, and
 * labels with numbers, remarks and sizes. OpeningPass takes the openings one by one: the outline
 * goes with its edge offsets into the shared contour image, the inner contour is built and cut
 * into pieces there, and glazed openings are painted from the result before the label is written
 * on top. Glass, captions and sash sizes come from the calculation state, which must therefore
 * belong to the model drawn.
 */
#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/classic_picture.h"
#include "editor/draw/zk_canvas.h"
#include "editor/draw/zk_colors.h"
#include "foundation/process_flags.h"
#include "model/line_model/line_model.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <optional>

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
// The program's glass colour, sky blue.
constexpr quint32 GlassColor = 0xF0CAA6;
constexpr double BeadWidth = 20;
constexpr int AdditionFL = 6;
constexpr int AdditionRemark = -1;
// Taken off each sash side before its size is printed: a sash of 640 by 1240 is labelled 600*1200.
constexpr double SashFrameAllowance = 40;

// The bead offsets of an opening by what its edges lie on: the frame set for
// fixed glass in the frame, the sash set for every other opening.
struct BeadOffsets {
    double Plain = 0;
    double Impost = 0;
    double SashImpost = 0;
    double Shtulp = 0;
    double Special = 0;
};

BeadOffsets OffsetsFor(const CalcPanelState &Panel, bool FrameSet)
{
    // An edge on a sash's impost line in fixed glass meets the impost's bead.
    if (FrameSet)
        return {Panel.otshrg, Panel.otshig, Panel.otshig, Panel.otshshtg, Panel.otshpg};
    return {Panel.otshro, Panel.otshio, Panel.otshtvni, Panel.otshshtg, Panel.otshpo};
}

double EdgeOffset(const TLineModel &Model, const BeadOffsets &Set, const RegionVertex &A, const RegionVertex &B)
{
    // The last kind that holds gives the offset.
    const LinePoint p1{A.X, A.Y};
    const LinePoint p2{B.X, B.Y};
    double offset = Set.Plain;
    if (Model.SegmentOnLineOfKind(false, false, A.R, p1, p2))
        offset = Set.Impost;
    if (Model.SegmentOnLineOfKind(true, false, A.R, p1, p2))
        offset = Set.SashImpost;
    if (Model.SegmentOnLineOfKind(false, true, A.R, p1, p2))
        offset = Set.Shtulp;
    // A special edge is looked for only on straight edges and overrides the kinds above. Without
    // one, an edge on both an impost and a shtulp line gets the shtulp offset.
    if (A.R == 0 && Model.SegmentOnSpecialEdge(p1, p2))
        offset = Set.Special;
    return offset;
}

// The glass unit of the last calculation for the opening, if it has one.
const TPaneSize *PaneOf(int Opening)
{
    const CalcState &calc = Calc();
    // Openings count from 1, and the index must lie within both the count and the array. The
    // pointer leads into the calculation state and holds only while that array is unchanged.
    if (Opening < 1 || Opening > calc.PaneCount || Opening >= calc.CalcPanes.Length())
        return nullptr;
    return &calc.CalcPanes[Opening];
}

class OpeningPass {
public:
    explicit OpeningPass(ClassicPicture &Picture)
        : P(Picture)
        , C(Picture.Canvas)
        , M(Picture.Model)
        , S(Picture.Context.State)
    {
    }

    void Draw(bool WithBeads)
    {
        C.SetFillColor(White);
        C.SetFillStyle(ZkBrush::bsSolid);
        const int last = std::max(M.CContur(), M.CConturS());
        for (int d = 1; d <= last; ++d) {
            if (!Shown(d))
                continue;
            if (WithBeads)
                DrawBeads(d);
            DrawLabel(d);
        }
    }

private:
    bool Shown(int d) const
    {
        const bool glazed = M.PaneActive(d);
        const bool asked = (glazed && P.Params.ShowGlazedOpenings) || (!glazed && P.Params.ShowUnglazedOpenings) ||
                           S.ShowAllOpenings;
        if (!asked || !DistinctCorners(d))
            return false;
        return S.RegionFilter <= 0 || M.RegionInRegion(S.RegionFilter, d, false);
    }

    // The distinct vertices of the opening; under two make no outline.
    bool DistinctCorners(int d) const
    {
        const RegionVertices &v = M.Regions(d);
        // The last vertex closes the outline and is not compared. Passing takes at least three
        // entries, so DrawLabel divides by 2 or more. Writing k + 1 < size keeps an empty list
        // from wrapping round below zero.
        for (std::size_t k = 1; k + 1 < v.size(); ++k)
            if (!SamePoint({v[k].X, v[k].Y}, {v[0].X, v[0].Y}))
                return true;
        return false;
    }

    void DrawBeads(int d)
    {
        TZkImage &image = ContourImage();
        // The contour image is shared by all openings, so it is emptied for each one, and levels 0
        // and 1 get a contour item for the steps below.
        image.ClearDesigner();
        image.SetLevel(0);
        for (int level : {0, 1})
            Item(image.LevelItem(level), mn::Conturs)->New(QStringLiteral("Item"));
        const RegionVertices &v = M.Regions(d);
        // Edges run from k to k + 1, so the closing vertex starts none. Each vertex carries the
        // bead offset of the edge that begins at it; vertex numbers count from 1, edges from 0.
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
            AddContourVertex(P.Context, false, v[k].X, v[k].Y, v[k].R, int(k) + 1,
                             BeadEdgeOffset(M, P.Panel, d, int(k)), BeadWidth);
        const QString outline = QStringLiteral("Shtap_") + QString::number(d);
        BuildInnerContour(P.Context, outline, 0, BeadWidth);

        TXMLItem *pieces = ContourItem(QStringLiteral("SPContur"));
        TXMLItem *scratch = ContourItem(QStringLiteral("TContur"));
        // The piece list has to start empty, or pieces of the opening before would be painted
        // again.
        EmptyItem(pieces);
        EmptyItem(scratch);
        TXMLItem *inner = Item(image.LevelItem(2), mn::Conturs)->SubItems(0);
        for (int i = 0; i < inner->SubItemCount(); ++i)
            SetInt(inner->SubItems(i), mn::ConfigID, 1);
        image.DrawContur(false, 0, inner, scratch, QStringLiteral("WR"), QString(), pieces, nullptr, 1);

        // Openings without glass still get their contour built, but nothing of it is painted.
        if (!M.PaneActive(d))
            return;
        FillGlass(d, *ContourItem(outline));
        C.SetPenWidth(1);
        C.SetPenStyle(0);
        C.SetPenColor(P.Params.DetailColor.rgba());
        C.SetFillColor(P.Panel.ColorChoice >= 2 ? ColorToAlphaColor(quint32(P.Panel.DrawingColor)) : White);
        for (int i = 0; i < pieces->SubItemCount(); ++i)
            if (const TXMLItem *points = FindItem(pieces->SubItems(i), mn::Points))
                DrawPiecePolygon(P.Context, C, *points, true, -1);
    }

    void FillGlass(int d, const TXMLItem &Outline)
    {
        const TPaneSize *pane = PaneOf(d);
        if (!pane)
            return;
        // The fill goes back to solid white, also when the drawing fails.
        struct WhiteAgain {
            ZkCanvas &C;
            ~WhiteAgain()
            {
                C.SetFillColor(White);
                C.SetFillStyle(ZkBrush::bsSolid);
            }
        } whiteAgain{C};
        // The name is tested first and by case: a small p gives hatching even when pane filling is
        // switched off. Otherwise only panes of type 1 are filled, and the rest stay unpainted.
        if (pane->name.contains(QLatin1Char('p'))) {
            C.SetFillColor(P.Params.DetailColor.rgba());
            C.SetFillStyle(ZkBrush::bsDiagCross);
            DrawPiecePolygon(P.Context, C, Outline, false, -1);
        } else if (pane->PaneType == 1 && !Flags().DisablePanesFill) {
            C.SetFillColor(ColorToAlphaColor(GlassColor));
            C.SetFillStyle(ZkBrush::bsSolid);
            DrawPiecePolygon(P.Context, C, Outline, false, -1);
        }
    }

    QString LabelText(int d, DataSet *Additions) const
    {
        QString text = QString::number(d);
        const CalcState &calc = Calc();
        text += calc.PaneCaptions[d];
        if (!Additions)
            return text;
        // Each matching row adds its own mark: opening 3 with an empty caption and two such rows
        // reads 3/FL/FL.
        for (Additions->First(); !Additions->Eof(); Additions->Next())
            if (Additions->FieldByName(QStringLiteral("TIP"))->AsInteger() == AdditionFL &&
                Additions->FieldByName(QStringLiteral("PAR1"))->AsInteger() == d)
                text += QStringLiteral("/FL");
        return text;
    }

    void DrawLabel(int d)
    {
        C.SetFillColor(White);
        C.SetFillStyle(ZkBrush::bsSolid);
        const RegionVertices &v = M.Regions(d);
        const int count = int(v.size()) - 1;
        double cx = 0;
        double cy = 0;
        for (int k = 0; k < count; ++k) {
            cx += v[std::size_t(k)].X;
            cy += v[std::size_t(k)].Y;
        }
        cx /= count;
        cy /= count;
        // A chord and an arc: the label moves into the arc's bulge.
        if (count == 2)
            for (int k = 0; k < count; ++k) {
                const RegionVertex &a = v[std::size_t(k)];
                if (a.R == 0)
                    continue;
                const double s1 = a.R > 0 ? 1 : -1;
                const double s2 = v[std::size_t(k) + 1].X >= a.X ? -1 : 1;
                // The two corners of such an opening average to the middle of the chord. For a
                // radius above 0 on an edge running to the right, s1 is 1 and s2 is -1, so cy
                // grows by 20 / 3 = 6.67 drawing units, downwards in the picture.
                cy -= 20 * s1 * s2 / 3;
            }

        const CalcEnvironment &environment = Calc().Environment();
        // The set is asked for only when it exists. A closed one counts as none, which leaves out
        // the /FL marks and the remark.
        DataSet *additions =
            environment.HasDataSet(QStringLiteral("curkompl")) ? &environment.curkompl() : nullptr;
        if (additions && !additions->Active())
            additions = nullptr;
        const QString text = LabelText(d, additions);
        C.SetFontSize(P.Params.LabelFontSize);
        const int baseX = RoundPixel(cx * S.DrawZoom) + S.DrawOriginX;
        const int baseY = RoundPixel(cy * S.DrawZoom) + S.DrawOriginY;
        const int height = int(C.TextHeight(text));
        const int y = baseY - height / 2;
        C.TextOut(QPointF(baseX - int(C.TextWidth(text)) / 2, y), 0, text);

        if (additions && additions->Locate(QStringLiteral("TIP;PAR1"), QVariantList{AdditionRemark, d})) {
            const QString remark = additions->FieldByName(QStringLiteral("MAT"))->AsString();
            C.TextOut(QPointF(baseX - int(C.TextWidth(remark)) / 2, y + int(C.TextHeight(remark))), 0, remark);
        } else if (additions) {
            // Without a remark the cursor ends behind the last row, as the loop in LabelText left
            // it; a found remark leaves it on that row.
            additions->Last();
            additions->Next();
        }

        const TPaneSize *pane = PaneOf(d);
        if (S.ShowAllOpenings && M.PaneActive(d) && pane)
            DrawSizeAbove(QStringLiteral("%1*%2").arg(RoundPixel(pane->w)).arg(RoundPixel(pane->h)), baseX, baseY);
        if (S.ShowSashOpeningSizes && d <= M.CContur()) {
            const CalcState &calc = Calc();
            for (int i = 1; i <= calc.SashCount; ++i) {
                const SashRecord &sash = calc.SashTable[i];
                if (sash.NOS == d)
                    DrawSizeAbove(QStringLiteral("%1*%2")
                                      .arg(RoundPixel(sash.W - SashFrameAllowance))
                                      .arg(RoundPixel(sash.H - SashFrameAllowance)),
                                  baseX, baseY);
            }
        }
        C.SetFontSize(P.Params.FontSize);
    }

    void DrawSizeAbove(const QString &Text, int BaseX, int BaseY)
    {
        const quint32 colour = C.FontColor();
        C.SetFontColor(Black);
        C.SetFontSize(-std::abs(P.Params.LabelFontSize));
        const int height = int(C.TextHeight(Text));
        // The size stands directly above a label of the same text height: with a height of 12 and
        // BaseY 100 it starts at 82 and ends at 94, where such a label begins.
        C.TextOut(QPointF(BaseX - int(C.TextWidth(Text)) / 2, BaseY - height / 2 - height), 0, Text);
        C.SetFontSize(std::abs(P.Params.LabelFontSize));
        C.SetFontColor(ColorToAlphaColor(colour));
    }

    ClassicPicture &P;
    ZkCanvas &C;
    const TLineModel &M;
    ClassicDrawingState &S;
};

} // namespace

double BeadEdgeOffset(const TLineModel &Model, const CalcPanelState &Panel, int Opening, int Edge)
{
    // The count is tested first, so only openings up to CContur are asked for their sash code.
    // Edge must lie between 0 and the vertex count less 2, since the vertex after it is read too.
    const bool frameSet = Opening <= Model.CContur() && Model.SashCodeByNOS(Opening) == TLineModel::FixedGlazingCode;
    const RegionVertices &v = Model.Regions(Opening);
    return EdgeOffset(Model, OffsetsFor(Panel, frameSet), v.at(std::size_t(Edge)), v.at(std::size_t(Edge) + 1));
}

// Without beads there is no glass fill either, since DrawBeads paints both; only the labels
// remain.
void DrawOpenings(ClassicPicture &Picture, bool WithBeads)
{
    OpeningPass(Picture).Draw(WithBeads);
}
