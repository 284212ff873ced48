/*
 * Refuses a construction in which a left-hinged and a right-hinged sash would hang on the same
 * upright. CheckPOS first reduces each side-hung region to a HingeEdge, the vertical line its
 * hinges sit on, and then compares each edge with those collected after it. The edges are a local
 * copy, so the model stays unchanged and the outcome is either a plain return or an exception.
 */
#include "designer/classic/position_check.h"

#include "model/line_model/line_model.h"
#include "platform/errors.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int GraphicEditorModel = 7;

// The hinge side of one sash: the vertical side of its box on the hinge hand.
struct HingeEdge {
    // The hinge line lies at X and runs from Y1 to Y2, with Y1 not above Y2 in value.
    double X = 0;
    double Y1 = 0;
    double Y2 = 0;
    bool Left = false;  // hinged on the left
    bool Right = false; // hinged on the right
};

bool HingedLeft(int Code)
{
    return Code == 1 || Code == 9;
}

bool HingedRight(int Code)
{
    return Code == 2 || Code == 10;
}

std::vector<HingeEdge> CollectHingeEdges(const TLineModel &Model)
{
    std::vector<HingeEdge> edges;
    for (int region = 1; region <= Model.CContur(); ++region) {
        const int code = Model.SashCodeByNOS(region);
        const RegionVertices &vertices = Model.Regions(region);
        // Regions without vertices have to be skipped here, as the extremes below would otherwise
        // be read through end iterators.
        if (!(HingedLeft(code) || HingedRight(code)) || vertices.empty())
            continue;
        const auto [minX, maxX] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [](const RegionVertex &A, const RegionVertex &B) { return A.X < B.X; });
        const auto [minY, maxY] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [](const RegionVertex &A, const RegionVertex &B) { return A.Y < B.Y; });
        HingeEdge edge;
        edge.Right = HingedRight(code);
        // The test above lets only hinged types through, so what is not right-hinged is
        // left-hinged.
        edge.Left = !edge.Right;
        edge.X = edge.Right ? maxX->X : minX->X;
        edge.Y1 = minY->Y;
        edge.Y2 = maxY->Y;
        edges.push_back(edge);
    }
    return edges;
}

// Two hinge sides share a stretch of one vertical line; sashes that only
// touch at a corner do not hang on one impost.
bool ShareImpost(const HingeEdge &A, const HingeEdge &B)
{
    if (!FloatsEqual(A.X, B.X))
        return false;
    // Stretches 0..1000 and 1000..2000 overlap by 0 and do not count, while 0..1000 and 900..2000
    // share 100. Separate stretches give a negative value.
    const double overlap = std::min(A.Y2, B.Y2) - std::max(A.Y1, B.Y1);
    return overlap > LineTolerance;
}

} // namespace

void CheckPOS(const TLineModel &Model, int ModelTip)
{
    if (ModelTip == GraphicEditorModel)
        return;
    std::vector<HingeEdge> edges = CollectHingeEdges(Model);
    for (std::size_t n = 0; n < edges.size(); ++n) {
        HingeEdge &edge = edges[n];
        bool met = false;
        for (std::size_t m = n + 1; m < edges.size(); ++m) {
            const HingeEdge &other = edges[m];
            if (!ShareImpost(edge, other))
                continue;
            met = true;
            // A flag lives on only while the other edge is of the opposite hand. A left edge
            // meeting a right one keeps Left and raises the error below; two left edges clear it.
            edge.Left = edge.Left && other.Right;
            edge.Right = edge.Right && other.Left;
        }
        // Without a partner the edge's own flag would still be set and a lone sash would be
        // refused.
        if (!met)
            edge.Left = edge.Right = false;
        if (edge.Left || edge.Right)
            throw Exception(QStringLiteral("{Невозможно установить две створки петлями на один импост}!"));
    }
}
