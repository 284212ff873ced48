#pragma once

class QPainter;
class ZkCanvas;
struct ClassicDrawingContext;

// The circular arc from (x1, y1) to (x2, y2), pixels, with the signed radius
// r in pixels, in the painter's pen and never filled. A positive radius
// bulges to the right of the way from the first point to the second as the
// screen shows it, a negative one to the left. Equal ends draw the whole
// circle; a chord longer than the diameter draws the circle about its middle
// between the rays to the two points.
void DrawElipse(QPainter &Canvas, double x1, double y1, double x2, double y2, double r);

// An arched impost's dimensions: the radius label " R " and the radius in
// millimetres centred on the arc's crown, and the span and rise chains of the
// arc's ends and its extreme points. Pixels of the drawing; R signed.
void DrawArcDimensions(ClassicDrawingContext &Context, ZkCanvas &Canvas, double X1, double Y1, double X2,
                       double Y2, double R);
