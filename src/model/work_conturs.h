#pragma once

// Contour and offset-line lists worked on outside the model tree.
//
// The division and offset steps of the level pipeline chain many cuts. Done
// in the tree, every cut re-reads its numbers from text and writes whole lists
// that the next cut throws away again. These lists hold the same content in
// memory: numbers as the tree would read them back, and every other field as
// the text the tree would hold, so that writing a list out gives exactly the
// elements that the steps would have left in the tree.

#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"

#include <QString>

#include <vector>

class ChildWriter;
class TXMLItem;

// One vertex: the element it copies (none for a vertex made here) and the
// fields written since, kept in the order of their first write.
class WorkVertex {
public:
    static WorkVertex Copy(const TXMLItem *Element);
    static WorkVertex Make(const QString &Name);

    const QString &Name() const { return FName; }
    double X() const { return FX; }
    double Y() const { return FY; }
    double R() const { return FR; }
    QString Text(const ModelName &Name) const;
    int Integer(const ModelName &Name) const;

    void SetText(const ModelName &Name, const QString &Text);
    void SetNumber(const ModelName &Name, const TreeNumber &Value);
    void SetNumber(const ModelName &Name, double Value) { SetNumber(Name, ToTreeNumber(Value)); }
    void SetInteger(const ModelName &Name, int Value);

    // Writes the vertex into an element of its name, as a ChildWriter hands out.
    void WriteTo(TXMLItem *Vertex) const;

private:
    struct Field {
        const ModelName *Name;
        QString Text;
    };
    Field *FindField(const ModelName &Name);
    const Field *FindField(const ModelName &Name) const;

    const TXMLItem *FSource = nullptr;
    QString FName;
    double FX = 0;
    double FY = 0;
    double FR = 0;
    std::vector<Field> FFields;
};

// A contour: its element's name and text and its vertices. The points and
// the box are kept for the containment questions the cuts ask again and again.
class WorkContur {
public:
    static WorkContur Copy(const TXMLItem *Element);
    static WorkContur Make(const QString &Name);

    const QString &Name() const { return FName; }
    const QString &Text() const { return FText; }
    void SetText(const QString &Text) { FText = Text; }
    int Count() const { return int(FVertices.size()); }
    const WorkVertex &Vertex(int i) const { return FVertices[std::size_t(i)]; }
    // Changes go through Edit, which lets the points be read again.
    WorkVertex &Edit(int i);
    void Append(const WorkVertex &Vertex);
    void Insert(int i, const WorkVertex &Vertex);
    void Delete(int i);

    const ConturPoints &Points() const;
    void Bounds(double &MinX, double &MinY, double &MaxX, double &MaxY) const;
    // PointInContur, answered at once for points well outside the box.
    bool Contains(double X, double Y) const;
    // GetConturInnerPoint with 5 steps, as ConturInConturByPoint takes it.
    void InnerPoint(double &X, double &Y) const;

    void AppendTo(TXMLItem *List) const;
    // Writes the contour into an element of its name, as a ChildWriter hands out.
    void WriteTo(TXMLItem *Contur) const;

private:
    void Changed();

    QString FName;
    QString FText;
    std::vector<WorkVertex> FVertices;
    mutable bool FFresh = false;
    mutable bool FInnerFresh = false;
    mutable double FInnerX = 0;
    mutable double FInnerY = 0;
    mutable ConturPoints FPoints;
    mutable double FMinX = 0;
    mutable double FMinY = 0;
    mutable double FMaxX = 0;
    mutable double FMaxY = 0;
};
using WorkConturs = std::vector<WorkContur>;

WorkConturs ReadWorkConturs(const TXMLItem *List);
// Replaces the list's content by the contours.
void WriteWorkConturs(TXMLItem *List, const WorkConturs &Conturs);
// FindConturAtPoint over the list.
int FindWorkConturAtPoint(const WorkConturs &Conturs, double X, double Y);
// ConturInConturByPoint: whether A's inner point lies in B; false for an empty A.
bool WorkConturInContur(const WorkContur &A, const WorkContur &B);

// An item of an offset-line list: a contour edge (T 0) or a side of a bar
// (T 1), with its fields as GetLines writes them.
// Its ends and radius are as computed, which later clips of the same list see.
struct OffsetLine : SegmentEnds {
    // The same as the tree keeps them, which the cuts read.
    TreeNumber Tree[5];
    int T = 0;
    int Index = 0;
    int CIndex = 0;
    QString VConfigID;
    QString NOR;
    int V1 = 0;
    int T1 = 0;
    int V2 = 0;
    int T2 = 0;
    bool EC = false;
    // An item that stood in the list before: only its EC is written.
    TXMLItem *Element = nullptr;
    // Its box, widened by a margin beyond the tolerance of the crossings.
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;

    static OffsetLine Edge(const WorkVertex &A, const WorkVertex &B, int Index, int CIndex);
    static OffsetLine Side(double X1, double Y1, double X2, double Y2, double R, int Index);
    static OffsetLine Stored(TXMLItem *Element);
};

// Writes the EC marks of the items that stood in the list (the writer passes
// over them) and writes the others in place of what else the list held.
void WriteOffsetLines(ChildWriter &Items, const std::vector<OffsetLine> &Lines);

// A cut of the division: a side of a bar, as the tree keeps it.
struct CutLine : SegmentEnds {
    int Index = 0;
    int VConfigID = 0;
};
// The sides (T 1) of an offset-line list, in list order.
std::vector<CutLine> CutsOf(const std::vector<OffsetLine> &Lines);
std::vector<CutLine> ReadCuts(const TXMLItem *Lines);
