/*
 * Keeps contours and offset lines in memory while they are worked on, so that geometry need not
 * parse the tree each time. ReadWorkConturs builds contours of vertices, edits go through
 * WorkContur, and WriteWorkConturs puts them back into a list. A vertex stores only its changed
 * fields and fetches the others from its source element, so that element must stay alive and
 * unchanged until the vertex is written. OffsetLine pairs exact ends for geometry with the numbers
 * the tree holds, and WriteOffsetLines and CutsOf use the latter.
 */
#include "model/work_conturs.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond the 0.01 by which a crossing or a contained point may stray from
// an outline: what lies this much outside a box cannot meet what is inside.
constexpr double BoxMargin = 1;

// The address settles the usual case of one shared constant. The upper-cased comparison makes
// mn::NOR and mn::Nor the same field.
bool SameField(const ModelName &A, const ModelName &B)
{
    return &A == &B || A.Upper == B.Upper;
}

} // namespace

// X, Y and R are parsed at once because the geometry needs them; other fields are looked up in
// Element on demand.
WorkVertex WorkVertex::Copy(const TXMLItem *Element)
{
    WorkVertex vertex;
    vertex.FSource = Element;
    vertex.FName = Element->Name();
    vertex.FX = Num(Element, mn::X);
    vertex.FY = Num(Element, mn::Y);
    vertex.FR = Num(Element, mn::R);
    return vertex;
}

WorkVertex WorkVertex::Make(const QString &Name)
{
    WorkVertex vertex;
    vertex.FName = Name;
    return vertex;
}

WorkVertex::Field *WorkVertex::FindField(const ModelName &Name)
{
    for (Field &field : FFields) {
        if (SameField(*field.Name, Name))
            return &field;
    }
    return nullptr;
}

const WorkVertex::Field *WorkVertex::FindField(const ModelName &Name) const
{
    // The search changes nothing itself, and const is put back on the result.
    return const_cast<WorkVertex *>(this)->FindField(Name);
}

// A changed field hides the one in the source element, even when its new text is empty.
QString WorkVertex::Text(const ModelName &Name) const
{
    if (const Field *field = FindField(Name))
        return field->Text;
    return FSource ? Txt(FSource, Name) : QString();
}

int WorkVertex::Integer(const ModelName &Name) const
{
    return TextToInteger(Text(Name));
}

// FFields keeps the address of Name, not a copy, so Name must outlive the vertex and its copies.
// The mn constants and the LevelLineKey results do; a temporary would not.
void WorkVertex::SetText(const ModelName &Name, const QString &Text)
{
    if (Field *field = FindField(Name))
        field->Text = Text;
    else
        FFields.push_back({&Name, Text});
    // FX, FY and FR must follow the text, or the geometry would go on using the old coordinates.
    if (SameField(Name, mn::X))
        FX = TextToNumber(Text);
    else if (SameField(Name, mn::Y))
        FY = TextToNumber(Text);
    else if (SameField(Name, mn::R))
        FR = TextToNumber(Text);
}

// Works as SetText does but takes the value already read back from the text, which saves parsing
// it again.
void WorkVertex::SetNumber(const ModelName &Name, const TreeNumber &Value)
{
    if (Field *field = FindField(Name))
        field->Text = Value.Text;
    else
        FFields.push_back({&Name, Value.Text});
    if (SameField(Name, mn::X))
        FX = Value.Value;
    else if (SameField(Name, mn::Y))
        FY = Value.Value;
    else if (SameField(Name, mn::R))
        FR = Value.Value;
}

void WorkVertex::SetInteger(const ModelName &Name, int Value)
{
    SetText(Name, QString::number(Value));
}

// The source's children go in first, so that a changed field then finds its copy and overwrites it
// in place; fields the source lacks are added behind them.
void WorkVertex::WriteTo(TXMLItem *Vertex) const
{
    ChildWriter children(Vertex);
    if (FSource) {
        Vertex->SetText(FSource->Text());
        for (int i = 0; i < FSource->Count(); ++i)
            children.Copy(FSource->SubItems(i));
    }
    for (const Field &field : FFields)
        children.Field(*field.Name)->SetText(field.Text);
    children.Finish();
}

WorkContur WorkContur::Copy(const TXMLItem *Element)
{
    WorkContur contur;
    contur.FName = Element->Name();
    contur.FText = Element->Text();
    contur.FVertices.reserve(std::size_t(Element->Count()));
    for (int i = 0; i < Element->Count(); ++i)
        contur.FVertices.push_back(WorkVertex::Copy(Element->SubItems(i)));
    return contur;
}

WorkContur WorkContur::Make(const QString &Name)
{
    WorkContur contur;
    contur.FName = Name;
    return contur;
}

// Every method that alters FVertices has to call this, since the points, the box and the inner
// point are all derived from them.
void WorkContur::Changed()
{
    FFresh = false;
    FInnerFresh = false;
}

// The caches are dropped when the reference is handed out, not when it is written to. Finish the
// edit before asking for geometry again, and do not keep the reference across Append, Insert or
// Delete, which may move the vertices.
WorkVertex &WorkContur::Edit(int i)
{
    Changed();
    return FVertices[std::size_t(i)];
}

void WorkContur::Append(const WorkVertex &Vertex)
{
    Changed();
    FVertices.push_back(Vertex);
}

// i may run from 0 to the number of vertices; the upper end appends.
void WorkContur::Insert(int i, const WorkVertex &Vertex)
{
    Changed();
    FVertices.insert(FVertices.begin() + i, Vertex);
}

void WorkContur::Delete(int i)
{
    Changed();
    FVertices.erase(FVertices.begin() + i);
}

// Rebuilds the points and their box together, so one flag covers both. This const method writes
// the cache, so threads sharing a contour need their own locking.
const ConturPoints &WorkContur::Points() const
{
    if (!FFresh) {
        FPoints.clear();
        FPoints.reserve(FVertices.size());
        for (const WorkVertex &v : FVertices)
            FPoints.push_back({v.X(), v.Y(), v.R()});
        GetConturBounds(FPoints, FMinX, FMinY, FMaxX, FMaxY, false);
        FFresh = true;
    }
    return FPoints;
}

void WorkContur::Bounds(double &MinX, double &MinY, double &MaxX, double &MaxY) const
{
    // Called only for its effect of bringing the box up to date.
    Points();
    MinX = FMinX;
    MinY = FMinY;
    MaxX = FMaxX;
    MaxY = FMaxY;
}

// The box turns away distant points cheaply: if it ends at X = 100, then 101.5 is rejected at
// once, while 100.5 still goes to PointInContur. Points has to run first, as it also refreshes the
// box.
bool WorkContur::Contains(double X, double Y) const
{
    const ConturPoints &points = Points();
    if (X < FMinX - BoxMargin || X > FMaxX + BoxMargin || Y < FMinY - BoxMargin
        || Y > FMaxY + BoxMargin)
        return false;
    return PointInContur(points, X, Y);
}

void WorkContur::InnerPoint(double &X, double &Y) const
{
    if (!FInnerFresh) {
        // The steps ConturInConturByPoint and FindEnclosingContur take.
        constexpr int InnerPointSteps = 5;
        GetConturInnerPoint(Points(), InnerPointSteps, false, FInnerX, FInnerY);
        FInnerFresh = true;
    }
    X = FInnerX;
    Y = FInnerY;
}

void WorkContur::AppendTo(TXMLItem *List) const
{
    WriteTo(List->New(FName));
}

void WorkContur::WriteTo(TXMLItem *Contur) const
{
    Contur->SetText(FText);
    ChildWriter vertices(Contur);
    for (const WorkVertex &vertex : FVertices)
        vertex.WriteTo(vertices.Next(vertex.Name()));
    vertices.Finish();
}

WorkConturs ReadWorkConturs(const TXMLItem *List)
{
    WorkConturs conturs;
    conturs.reserve(std::size_t(List->Count()));
    for (int i = 0; i < List->Count(); ++i)
        conturs.push_back(WorkContur::Copy(List->SubItems(i)));
    return conturs;
}

// List must not contain the elements the vertices were read from: a child is emptied when it is
// handed out, before its source text would be copied.
void WriteWorkConturs(TXMLItem *List, const WorkConturs &Conturs)
{
    ChildWriter children = RewriteList(List);
    for (const WorkContur &contur : Conturs)
        contur.WriteTo(children.Next(contur.Name()));
    children.Finish();
}

// The first match in list order wins where contours overlap; -1 means none.
int FindWorkConturAtPoint(const WorkConturs &Conturs, double X, double Y)
{
    for (std::size_t i = 0; i < Conturs.size(); ++i) {
        if (Conturs[i].Contains(X, Y))
            return int(i);
    }
    return -1;
}

// A single inner point of A decides, so the order of the arguments matters. An empty A is refused
// before a point is sought.
bool WorkConturInContur(const WorkContur &A, const WorkContur &B)
{
    if (A.Count() == 0)
        return false;
    double x = 0;
    double y = 0;
    A.InnerPoint(x, y);
    return B.Contains(x, y);
}

namespace {

// The box of a segment: its ends, and for an arc its whole circle, which
// holds every point that may count as lying on the arc.
void SetBox(OffsetLine &Line)
{
    Line.MinX = std::min(Line.X1, Line.X2);
    Line.MaxX = std::max(Line.X1, Line.X2);
    Line.MinY = std::min(Line.Y1, Line.Y2);
    Line.MaxY = std::max(Line.Y1, Line.Y2);
    // For ends (0, 0) and (100, 0) with radius 50 the centre is (50, 0), so Y spans -50 to 50, and
    // -51 to 51 with the margin.
    if (Line.R != 0) {
        double cx = 0;
        double cy = 0;
        GetArcCenter(Line.X1, Line.Y1, Line.X2, Line.Y2, Line.R, cx, cy);
        const double radius = ArcRadius(Line.X1, Line.Y1, Line.X2, Line.Y2, Line.R);
        Line.MinX = std::min(Line.MinX, cx - radius);
        Line.MaxX = std::max(Line.MaxX, cx + radius);
        Line.MinY = std::min(Line.MinY, cy - radius);
        Line.MaxY = std::max(Line.MaxY, cy + radius);
    }
    Line.MinX -= BoxMargin;
    Line.MinY -= BoxMargin;
    Line.MaxX += BoxMargin;
    Line.MaxY += BoxMargin;
}

void SetExact(OffsetLine &Line, double X1, double Y1, double X2, double Y2, double R)
{
    Line.X1 = X1;
    Line.Y1 = Y1;
    Line.X2 = X2;
    Line.Y2 = Y2;
    Line.R = R;
    SetBox(Line);
}

} // namespace

// The radius of an edge is kept at its first vertex, hence A.R(). The coordinates already come
// from the vertices, so only Value is filled, and the text is left to WriteOffsetLines.
OffsetLine OffsetLine::Edge(const WorkVertex &A, const WorkVertex &B, int Index, int CIndex)
{
    OffsetLine line;
    SetExact(line, A.X(), A.Y(), B.X(), B.Y(), A.R());
    const double values[5] = {line.X1, line.Y1, line.X2, line.Y2, line.R};
    for (int k = 0; k < 5; ++k)
        line.Tree[k].Value = values[k];
    line.T = 0;
    line.Index = Index;
    line.CIndex = CIndex;
    line.VConfigID = A.Text(mn::VConfigID);
    line.NOR = A.Text(mn::NOR);
    return line;
}

// The ends are computed here, so the exact values serve the geometry, while Tree gets the text and
// the value read back from it.
OffsetLine OffsetLine::Side(double X1, double Y1, double X2, double Y2, double R, int Index)
{
    OffsetLine line;
    SetExact(line, X1, Y1, X2, Y2, R);
    const double values[5] = {X1, Y1, X2, Y2, R};
    for (int k = 0; k < 5; ++k)
        line.Tree[k] = ToTreeNumber(values[k]);
    line.T = 1;
    line.Index = Index;
    return line;
}

// Element is remembered so that WriteOffsetLines leaves it in place instead of writing a second
// one.
OffsetLine OffsetLine::Stored(TXMLItem *Element)
{
    OffsetLine line;
    SetExact(line, Num(Element, mn::X1), Num(Element, mn::Y1), Num(Element, mn::X2),
             Num(Element, mn::Y2), Num(Element, mn::R));
    const double values[5] = {line.X1, line.Y1, line.X2, line.Y2, line.R};
    for (int k = 0; k < 5; ++k)
        line.Tree[k].Value = values[k];
    line.T = Int(Element, mn::T);
    line.VConfigID = Txt(Element, mn::VConfigID);
    line.Element = Element;
    return line;
}

void WriteOffsetLines(ChildWriter &Items, const std::vector<OffsetLine> &Lines)
{
    // This order must match the Tree indices filled by Edge, Side and Stored and read by CutsOf.
    const ModelName *ends[5] = {&mn::X1, &mn::Y1, &mn::X2, &mn::Y2, &mn::R};
    for (const OffsetLine &line : Lines) {
        if (line.Element) {
            if (line.EC)
                SetInt(line.Element, mn::EC, 1);
            // Skip passes over whichever child comes next, so stored lines must stand in Lines at
            // the same positions as their elements in the list.
            Items.Skip();
            continue;
        }
        ChildWriter fields(Items.Next(QStringLiteral("Item")));
        for (int k = 0; k < 5; ++k) {
            const TreeNumber &number = line.Tree[k];
            // A null text means the number has not been converted yet.
            fields.Field(*ends[k])->SetText(number.Text.isNull() ? ToTreeNumber(number.Value).Text
                                                                 : number.Text);
        }
        const auto setInt = [&](const ModelName &name, int value) {
            fields.Field(name)->SetText(QString::number(value));
        };
        setInt(mn::T, line.T);
        setInt(mn::INDEX, line.Index);
        if (line.T == 0) {
            setInt(mn::CINDEX, line.CIndex);
        } else {
            setInt(mn::V1, line.V1);
            setInt(mn::T1, line.T1);
            setInt(mn::V2, line.V2);
            setInt(mn::T2, line.T2);
        }
        fields.Field(mn::VConfigID)->SetText(line.VConfigID);
        fields.Field(mn::NOR)->SetText(line.NOR);
        if (line.EC)
            setInt(mn::EC, 1);
        // A reused Item may still hold fields of its former line, such as EC or CINDEX; this drops
        // them.
        fields.Finish();
    }
    Items.Finish();
}

// Uses the Tree values rather than the exact ends, so that the cuts carry the numbers the tree
// holds.
std::vector<CutLine> CutsOf(const std::vector<OffsetLine> &Lines)
{
    std::vector<CutLine> cuts;
    for (const OffsetLine &line : Lines) {
        if (line.T != 1)
            continue;
        cuts.push_back({{line.Tree[0].Value, line.Tree[1].Value, line.Tree[2].Value,
                         line.Tree[3].Value, line.Tree[4].Value},
                        line.Index,
                        TextToInteger(line.VConfigID)});
    }
    return cuts;
}

// The counterpart of CutsOf for lines already in the tree. A line without T reads as 0 and is
// passed over.
std::vector<CutLine> ReadCuts(const TXMLItem *Lines)
{
    std::vector<CutLine> cuts;
    for (int k = 0; k < Lines->Count(); ++k) {
        const TXMLItem *item = Lines->SubItems(k);
        if (Int(item, mn::T) != 1)
            continue;
        cuts.push_back({ReadSegmentEnds(item), Int(item, mn::INDEX), Int(item, mn::VConfigID)});
    }
    return cuts;
}
