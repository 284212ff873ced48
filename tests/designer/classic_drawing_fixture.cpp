/*
 * Builds classic drawings by hand for tests and reads back what the region search makes of them.
 * The constructor creates the two tables and attaches them to the line model. Adding a line stores
 * its ends as points first and then the line itself. Search runs over that content, so lines go in
 * before it, and the vertices and column values are read afterwards.
 */
#include "classic_drawing_fixture.h"

#include "designer/classic/classic_regions.h"
#include "platform/dataset/field.h"

namespace {

std::vector<double> Column(DataSet &Table, const char *Name)
{
    std::vector<double> values;
    const int field = Table.FieldByName(QLatin1String(Name))->Index();
    for (int r = 0; r < Table.RecordCount(); ++r)
        values.push_back(Table.ValueAt(r, field).toDouble());
    return values;
}

} // namespace

ClassicDrawing::ClassicDrawing()
{
    Points.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    Points.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
    Points.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
    Points.CreateDataSet();
    Points.SetIndexFieldNames(QStringLiteral("Y;X"));
    for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R", "AI", "RASM", "LL", "IC"}) {
        const QByteArray n(name);
        // These four columns hold whole numbers; the rest are floating point.
        const bool whole = n == "ID" || n == "AI" || n == "RASM" || n == "IC";
        Lines.FieldDefs().Add(QString::fromLatin1(name), whole ? FieldType::Integer : FieldType::Float);
    }
    Lines.CreateDataSet();
    Model.SetPoints(&Points);
    Model.SetDesignLines(&Lines);
}

void ClassicDrawing::AddPoint(LinePoint P)
{
    const QVariantList key{P.Y, P.X};
    // A corner shared by two lines arrives twice, and the second arrival is dropped here.
    if (Points.Locate(QStringLiteral("Y;X"), key))
        return;
    Points.Append();
    Points.FieldByName(QStringLiteral("ID"))->SetAsInteger(Points.RecordCount());
    Points.FieldByName(QStringLiteral("X"))->SetAsFloat(P.X);
    Points.FieldByName(QStringLiteral("Y"))->SetAsFloat(P.Y);
    Points.Post();
}

void ClassicDrawing::AddLine(LinePoint P1, LinePoint P2, double R)
{
    AddPoint(P1);
    AddPoint(P2);
    Lines.Append();
    const auto set = [this](const char *Name, double Value) {
        Lines.FieldByName(QLatin1String(Name))->SetAsFloat(Value);
    };
    // AI, RASM, LL and IC get no value here.
    Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(Lines.RecordCount());
    set("X1", P1.X);
    set("Y1", P1.Y);
    set("X2", P2.X);
    set("Y2", P2.Y);
    set("R", R);
    Lines.Post();
}

int ClassicDrawing::Search()
{
    ClassicRegionSearch(Model, Marks).FindUgolsExecute();
    return Model.CContur();
}

std::vector<LinePoint> ClassicDrawing::Vertices(int Region) const
{
    std::vector<LinePoint> points;
    for (const RegionVertex &v : Model.Regions(Region))
        points.push_back({v.X, v.Y});
    return points;
}

std::vector<double> ClassicDrawing::PointValues(const char *Name)
{
    return Column(Points, Name);
}

std::vector<double> ClassicDrawing::LineValues(const char *Name)
{
    return Column(Lines, Name);
}

void AddOutline(ClassicDrawing &Drawing, const std::vector<LinePoint> &Points)
{
    // The remainder closes the outline: with four points, i = 3 joins the last point to point 0.
    // One point gives a line of no length, and an empty list adds nothing.
    for (std::size_t i = 0; i < Points.size(); ++i)
        Drawing.AddLine(Points[i], Points[(i + 1) % Points.size()]);
}
