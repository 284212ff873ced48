/*
 * Builds the outlines, line records and datasets that the line model tests work on, and supplies
 * reference checks for points and areas. Outlines are open vertex lists that SetRegion turns into
 * closed regions, and the rectangle and two-contour helpers go through it. Lines reach a model in
 * two ways: as records written straight into it, or as rows of the DesignData tables, whose
 * addresses the model receives on construction. A DesignData object must therefore stay alive and
 * in place while its model uses those tables.
 */
#include "line_model_samples.h"

#include "platform/dataset/field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

std::vector<double> Values(DataSet &DS, const char *Name)
{
    std::vector<double> values;
    Field *field = DS.FieldByName(QString::fromLatin1(Name));
    // Reading walks the dataset's own cursor and leaves it at the end, so a caller cannot rely on
    // the current record afterwards.
    for (DS.First(); !DS.Eof(); DS.Next())
        values.push_back(field->AsFloat());
    return values;
}

} // namespace

void SetRegionCounts(TLineModel &Model, int CConturR, int Openings)
{
    Model.SetCConturR(CConturR);
    Model.SetCContur(Openings);
    Model.SetCConturS(Openings);
}

void SetTwoContours(TLineModel &Model, double Gap)
{
    Model.SetCConturR(-2);
    SetRectRegion(Model, -2, 0, 0, 500, 500);
    // The gap moves the right contour and widens the outer one: with a gap of 100, contour -1
    // spans 600 to 1100 and contour 0 spans 0 to 1100.
    SetRectRegion(Model, -1, 500 + Gap, 0, 1000 + Gap, 500);
    SetRectRegion(Model, 0, 0, 0, 1000 + Gap, 500);
}

ConstrAreaInputs WithPanel()
{
    ConstrAreaInputs inputs;
    inputs.PanelExists = true;
    return inputs;
}

void ExpectPoint(LinePoint P, double X, double Y, double Tolerance)
{
    EXPECT_NEAR(P.X, X, Tolerance);
    EXPECT_NEAR(P.Y, Y, Tolerance);
}

void SetRegion(TLineModel &Model, int Region, const std::vector<SampleVertex> &Vertices)
{
    RegionVertices &region = Model.Regions(Region);
    region.clear();
    for (const SampleVertex &v : Vertices)
        region.push_back({v.X, v.Y, 90, v.R});
    // The first vertex is repeated to close the outline, with radius 0 as no further edge starts
    // there. The check keeps front() from being called on an empty list, which leaves the region
    // empty.
    if (!Vertices.empty())
        region.push_back({Vertices.front().X, Vertices.front().Y, 90, 0});
}

void SetRectRegion(TLineModel &Model, int Region, double X0, double Y0, double X1, double Y1)
{
    SetRegion(Model, Region, {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y1}});
}

std::vector<SampleVertex> RandomPolygon(std::mt19937 &Random, int Count, bool Convex)
{
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> angles;
    for (int i = 0; i < Count; ++i)
        angles.push_back(unit(Random) * 2 * std::numbers::pi);
    // Sorting puts the vertices in order around (500,500). With equal radii they lie on one
    // circle, which makes the polygon convex, while varying radii from 100 to 500 can dent it.
    std::sort(angles.begin(), angles.end());
    std::vector<SampleVertex> polygon;
    for (double angle : angles) {
        const double radius = Convex ? 400 : 100 + 400 * unit(Random);
        // Growing angles with Y downwards: clockwise on the canvas.
        polygon.push_back({500 + radius * std::cos(angle), 500 + radius * std::sin(angle)});
    }
    return polygon;
}

double ShoelaceArea(const std::vector<SampleVertex> &Polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < Polygon.size(); ++i) {
        const SampleVertex &a = Polygon[i];
        // The modulo joins the last vertex to the first, so the list must not be closed already. A
        // 1000 by 500 rectangle sums to 1000000 and gives 500000. Radii are ignored, so arcs count
        // as their chords.
        const SampleVertex &b = Polygon[(i + 1) % Polygon.size()];
        twice += a.X * b.Y - b.X * a.Y;
    }
    return std::abs(twice) / 2;
}

int AddLine(TLineModel &Model, double X1, double Y1, double X2, double Y2, double R)
{
    const int index = Model.LineCount() + 1;
    Model.SetLineCount(index);
    LineRecord &line = Model.Lines(index);
    // Tests set the line count back to 0 and add lines again, so a reused record is cleared of its
    // old flags and end values first.
    line = LineRecord{};
    line.X1 = line.DrawX1 = X1;
    line.Y1 = line.DrawY1 = Y1;
    line.X2 = line.DrawX2 = X2;
    line.Y2 = line.DrawY2 = Y2;
    line.R = R;
    return index;
}

DesignData::DesignData(TLineModel &Model)
{
    Points.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    Points.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
    Points.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
    Points.CreateDataSet();
    // The fields have to be defined before CreateDataSet builds the table from them. ID, AI and
    // RASM are integers, the others floats.
    for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R", "AI", "RASM", "LL"}) {
        const bool whole = QByteArray(name) == "ID" || QByteArray(name) == "AI" || QByteArray(name) == "RASM";
        Lines.FieldDefs().Add(QString::fromLatin1(name), whole ? FieldType::Integer : FieldType::Float);
    }
    Lines.CreateDataSet();
    Model.SetPoints(&Points);
    Model.SetDesignLines(&Lines);
}

void DesignData::AddPoint(double X, double Y)
{
    Points.Append();
    Points.FieldByName(QStringLiteral("ID"))->SetAsInteger(Points.RecordCount());
    Points.FieldByName(QStringLiteral("X"))->SetAsFloat(X);
    Points.FieldByName(QStringLiteral("Y"))->SetAsFloat(Y);
    Points.Post();
}

void DesignData::AddLine(double X1, double Y1, double X2, double Y2)
{
    // Only the ID and the end coordinates are filled in. R, AI, RASM and LL stay unassigned in the
    // new row.
    Lines.Append();
    Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(Lines.RecordCount());
    Lines.FieldByName(QStringLiteral("X1"))->SetAsFloat(X1);
    Lines.FieldByName(QStringLiteral("Y1"))->SetAsFloat(Y1);
    Lines.FieldByName(QStringLiteral("X2"))->SetAsFloat(X2);
    Lines.FieldByName(QStringLiteral("Y2"))->SetAsFloat(Y2);
    Lines.Post();
}

std::vector<double> DesignData::PointValues(const char *Name)
{
    return Values(Points, Name);
}

std::vector<double> DesignData::LineValues(const char *Name)
{
    return Values(Lines, Name);
}
