#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

// The live sketches of the new-construction dialog. A sketch is a shape in
// model millimetres (Y up, measured from the shape's lower left corner): its
// dots and its edges, an edge with a radius bulging as the model's do.
struct SketchEdge {
    QPointF A;
    QPointF B;
    double R = 0;
};

struct Sketch {
    double Width = 0;
    double Height = 0;
    QList<QPointF> Dots;
    QList<SketchEdge> Edges;

    void AddRectangle(double Left, double Bottom, double Right, double Top);
};

// The sketch fitted into 180 pixels with 10 pixels of margin on white;
// a null image for a shape without extent.
QImage DrawSketch(const Sketch &Shape);
// The circle tab's picture, the same whatever the radius.
QImage CircleSketch();

Sketch RectangleSketch(int Width, int Height);

// The balcony block: the door with the chosen windows beside it, their tops
// level.
struct BalconyBlock {
    bool LeftWindow = false;
    bool RightWindow = true;
    int LeftHeight = 1400;
    int LeftWidth = 1200;
    int RightHeight = 1400;
    int RightWidth = 1200;
    int DoorHeight = 2100;
    int DoorWidth = 700;
};
Sketch BalconySketch(const BalconyBlock &Block);

// The polygon through its points in order (X, Y and the radius of the edge
// leaving the point), measured from the box of the points and bulges.
struct SketchPoint {
    double X = 0;
    double Y = 0;
    double R = 0;
};
Sketch PolygonSketch(const QList<SketchPoint> &Points);

// The arched window: overall Width and Height, Straight the height of its
// sides without the arch, Impost a line across at the arch's spring.
Sketch ArchSketch(int Width, int Height, int Straight, bool Impost);
