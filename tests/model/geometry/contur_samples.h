#pragma once

#include "model/geometry/contur_geometry.h"

#include <QPointF>

#include <random>
#include <vector>

class TXMLItem;

// Sample contours for the geometry tests: each comes with a fine polygon
// traced from its known centres and radii, independently of the kernel, as
// the reference for areas and containment.
struct ConturSample {
    const char *Kind;
    ConturPoints Contur;
    std::vector<QPointF> Reference;
};

// Any straight-edged contour; its reference is its own vertices.
ConturSample PolygonSample(const char *Kind, const ConturPoints &Contur);
ConturSample RectangleSample(double X, double Y, double W, double H);
// An L: the rectangle with its upper right corner cut out (one left turn).
ConturSample LShapeSample(double X, double Y, double W, double H, double CutW, double CutH);
// A rectangle whose top edge is an arc of radius Radius bulging up (Inward
// false) or down into the rectangle (Inward true).
ConturSample ArchSample(double X, double Y, double W, double H, double Radius, bool Inward);
// A circle made of two half circles.
ConturSample CircleSample(double CX, double CY, double Radius);
// A U: a rectangle with a notch cut down from the middle of the top.
ConturSample UShapeSample(double X, double Y, double W, double H, double NotchW, double NotchH);

// The same outline run the other way: each edge keeps its arc, mirrored in sign.
ConturPoints ReverseContur(const ConturPoints &Contur);

// Random samples of every kind, drawn from a fixed-seed generator.
std::vector<ConturSample> RandomSamples(std::mt19937 &Random, int CountPerKind);
double Uniform(std::mt19937 &Random, double From, double To);

// Signed area of a closed polygon (counter-clockwise positive), mm^2.
double ShoelaceArea(const std::vector<QPointF> &Polygon);
// Winding number of a closed polygon around a point.
int WindingNumber(const std::vector<QPointF> &Polygon, const QPointF &Point);
// Distance from a point to the polygon's outline.
double DistanceToOutline(const std::vector<QPointF> &Polygon, const QPointF &Point);

// Appends a contour element with one vertex (X, Y, R) per point.
TXMLItem *AddConturItem(TXMLItem *Conturs, const ConturPoints &Contur);
// Appends a line element.
TXMLItem *AddLineItem(TXMLItem *Lines, double X1, double Y1, double X2, double Y2, double R);
