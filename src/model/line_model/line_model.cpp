/*
 * Stores the line model in tables of fixed size and guards access to them by index. Region tables
 * share one slot calculation that shifts the signed region number to start at 0, while line and
 * glazing-bar tables count from 1. The constructor relies on Clear to give the tables their size,
 * so no accessor works before that. Region texts are converted to vertices as a whole before they
 * replace a region, and VertexBounds computes a box from such vertices independently of the model.
 */
#include "model/line_model/line_model.h"

#include "foundation/xml/xml_number_text.h"
#include "platform/errors.h"

#include <cmath>

namespace {

// Zero is a region number too, which makes 2001 slots.
constexpr int RegionSlots = TLineModel::MaxRegion - TLineModel::MinRegion + 1;

[[noreturn]] void RaiseIndex(const char *message, int index)
{
    throw ERangeError(QString::fromUtf8(message), {QString::number(index)});
}

std::size_t RegionSlot(int index)
{
    if (index < TLineModel::MinRegion || index > TLineModel::MaxRegion)
        RaiseIndex("{Номер области вне диапазона -1000..1000: %d}", index);
    // Region -1000 is slot 0, region 0 is slot 1000 and region 1000 is slot 2000.
    return std::size_t(index - TLineModel::MinRegion);
}

std::size_t LineSlot(int index)
{
    // The test is against the table's capacity and not the number of lines in use, so a record can
    // be filled before the count is raised to include it.
    if (index < 1 || index > TLineModel::MaxLines)
        RaiseIndex("{Номер линии вне диапазона 1..1000: %d}", index);
    return std::size_t(index - 1);
}

std::size_t LinedSlot(int index)
{
    if (index < 1 || index > TLineModel::MaxLines)
        RaiseIndex("{Номер линии раскладки вне диапазона 1..1000: %d}", index);
    return std::size_t(index - 1);
}

void CheckCount(int count, int high)
{
    if (count < 0 || count > high)
        RaiseIndex("{Число записей вне допустимого диапазона: %d}", count);
}

// A vertex text read as a number; anything else names the region and the
// 1-based vertex.
double VertexNumber(const QString &text, int region, int vertex)
{
    // A blank text skips the conversion, and a failed conversion is caught, so both reach the one
    // error below that says where the bad text is.
    try {
        if (!text.trimmed().isEmpty())
            return XMLTextToFloat(text);
    } catch (const EConvertError &) {
    }
    throw EConvertError(QStringLiteral("{Область %d, вершина %d: '%s' не является числом}"),
                        {QString::number(region), QString::number(vertex + 1), text});
}

} // namespace

std::optional<LineBox> VertexBounds(const RegionVertices &Vertices, double Scale, bool Whole)
{
    if (Vertices.empty())
        return std::nullopt;
    const auto scaled = [&](double v) { return Whole ? std::nearbyint(v * Scale) : v * Scale; };
    // Starts from the first vertex; a box of zeros would always take in the origin.
    LineBox box{scaled(Vertices.front().X), scaled(Vertices.front().Y), scaled(Vertices.front().X),
                scaled(Vertices.front().Y)};
    for (const RegionVertex &v : Vertices) {
        box.MinX = std::min(box.MinX, scaled(v.X));
        box.MaxX = std::max(box.MaxX, scaled(v.X));
        box.MinY = std::min(box.MinY, scaled(v.Y));
        box.MaxY = std::max(box.MaxY, scaled(v.Y));
    }
    // Each edge needs the next vertex, so the last vertex starts none and its R is not read.
    for (std::size_t k = 0; k + 1 < Vertices.size(); ++k) {
        const RegionVertex &v = Vertices[k];
        const RegionVertex &n = Vertices[k + 1];
        if (v.R == 0)
            continue;
        // The arc is computed from the unrounded scaled ends even with Whole, and the radius is
        // scaled along with them. From (10, 0) to (-10, 0) with R 10 and Scale 2, the arc passes
        // over the top and lowers MinY to -20.
        ExtendBoundsByArc(box, 0, v.R * Scale, {v.X * Scale, v.Y * Scale}, {n.X * Scale, n.Y * Scale});
        if (Whole)
            box = {std::nearbyint(box.MinX), std::nearbyint(box.MinY), std::nearbyint(box.MaxX),
                   std::nearbyint(box.MaxY)};
    }
    return box;
}

TLineModel::TLineModel()
{
    Clear();
}

void TLineModel::Clear()
{
    FDrawScale = 1;
    FXG = 0;
    FYG = 0;
    // One above the last contour number, so the range CConturR..0 is empty; 0 would already mean
    // one contour.
    FCConturR = 1;
    FCContur = 0;
    FCConturS = 0;
    FRegions.assign(RegionSlots, {});
    FSashCodeByNOS.assign(RegionSlots, 0);
    FPaneActive.assign(RegionSlots, 0);
    FRegionHasBars.assign(RegionSlots, 0);
    FLineCount = 0;
    FLines.assign(MaxLines, {});
    FLinedCount = 0;
    FLined.assign(MaxLines, {});
    FSpecialEdges.clear();
    FBAlign = {};
    FFigures = {};
}

void TLineModel::SetCConturR(int value)
{
    // Contours are numbered downwards from 0, so the value is a lower bound and not a count, and 1
    // is the highest that makes sense.
    if (value < MinRegion || value > 1)
        RaiseIndex("{Номер области вне диапазона -1000..1000: %d}", value);
    FCConturR = value;
}

void TLineModel::SetCContur(int value)
{
    CheckCount(value, MaxRegion);
    FCContur = value;
}

void TLineModel::SetCConturS(int value)
{
    CheckCount(value, MaxRegion);
    FCConturS = value;
}

const RegionVertices &TLineModel::Regions(int index) const
{
    return FRegions[RegionSlot(index)];
}

// Changes through this reference go straight into the stored region, without the number checks of
// SetRegionTexts.
RegionVertices &TLineModel::Regions(int index)
{
    return FRegions[RegionSlot(index)];
}

void TLineModel::SetRegionTexts(int index, const RegionTexts &texts)
{
    const std::size_t slot = RegionSlot(index);
    // The longest list sets the number of vertices. A shorter one gives an empty text for the
    // vertices it lacks, which raises the error: with five X and four R texts, vertex 5 is
    // reported. Four empty lists empty the region.
    const qsizetype count = std::max({texts.X.size(), texts.Y.size(), texts.R.size(), texts.U.size()});
    RegionVertices vertices(std::size_t(count), RegionVertex{});
    for (int i = 0; i < int(count); ++i) {
        RegionVertex &v = vertices[std::size_t(i)];
        v.X = VertexNumber(texts.X.value(i), index, i);
        v.Y = VertexNumber(texts.Y.value(i), index, i);
        v.R = VertexNumber(texts.R.value(i), index, i);
        v.Angle = VertexNumber(texts.U.value(i), index, i);
    }
    // Reached only when every text was a number; until then the vertices are in a local list, so
    // an exception cannot leave a half-filled region.
    FRegions[slot] = std::move(vertices);
}

RegionTexts TLineModel::GetRegionTexts(int index) const
{
    RegionTexts texts;
    // The four lists come out equally long, as SetRegionTexts requires when they are read back.
    for (const RegionVertex &v : Regions(index)) {
        texts.X.append(XMLFloatToText(v.X));
        texts.Y.append(XMLFloatToText(v.Y));
        texts.R.append(XMLFloatToText(v.R));
        texts.U.append(XMLFloatToText(v.Angle));
    }
    return texts;
}

int TLineModel::SashCodeByNOS(int index) const
{
    return FSashCodeByNOS[RegionSlot(index)];
}

void TLineModel::SetSashCodeByNOS(int index, int code)
{
    FSashCodeByNOS[RegionSlot(index)] = code;
}

bool TLineModel::PaneActive(int index) const
{
    return FPaneActive[RegionSlot(index)] != 0;
}

void TLineModel::SetPaneActive(int index, bool value)
{
    FPaneActive[RegionSlot(index)] = value ? 1 : 0;
}

bool TLineModel::RegionHasBars(int index) const
{
    return FRegionHasBars[RegionSlot(index)] != 0;
}

void TLineModel::SetRegionHasBars(int index, bool value)
{
    FRegionHasBars[RegionSlot(index)] = value ? 1 : 0;
}

void TLineModel::SetLineCount(int count)
{
    CheckCount(count, MaxLines);
    // Only the count changes. Records above it keep their contents and reappear if the count is
    // raised again, so new records must be filled or reset by the caller.
    FLineCount = count;
}

const LineRecord &TLineModel::Lines(int index) const
{
    return FLines[LineSlot(index)];
}

LineRecord &TLineModel::Lines(int index)
{
    return FLines[LineSlot(index)];
}

void TLineModel::SetLinedCount(int count)
{
    CheckCount(count, MaxLines);
    // As with the line count, the bar records themselves are neither created nor cleared.
    FLinedCount = count;
}

const GlazingBarLine &TLineModel::LINED(int index) const
{
    return FLined[LinedSlot(index)];
}

GlazingBarLine &TLineModel::LINED(int index)
{
    return FLined[LinedSlot(index)];
}

const LineSegment &TLineModel::SpecialEdges(int index) const
{
    // This list has no fixed size, unlike the other tables, so the index is tested against the
    // entries present, and after Clear every index is refused.
    if (index < 1 || index > SpecialEdgeCount())
        RaiseIndex("{Номер особой кромки вне диапазона: %d}", index);
    return FSpecialEdges[std::size_t(index - 1)];
}
