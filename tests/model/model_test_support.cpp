/*
 * Builds and reads the XML item trees that the model tests work on. Contours, vertices and lines
 * are written as named children holding numbers, and the lookups read them back through Field or
 * through the contour bounds. Level lists are reached by level and name through LevelList, so a
 * test can hand the same list to a builder and then to the model. The lookups match by coordinates
 * with a tolerance of 0.01 and return the first hit.
 */
#include "model_test_support.h"

#include "common/test_support.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <cmath>

void LoadTestConfig(TZkImage &Image)
{
    TECXMLParser document;
    document.LoadFromBytes(ReadFixture(QStringLiteral("model/config.xml")));
    TXMLItem *config = Image.Root()->NamedItem(QStringLiteral("Config"));
    config->CopyFrom(document.Root());
    // The name is set again after the copy, so the item is still found as Config whatever the
    // fixture's root is called.
    config->SetName(QStringLiteral("Config"));
}

// The vertices keep the order of Points, which fixes the edge numbers: edge i starts at vertex i.
// An empty list gives a contour without vertices that the caller can fill.
TXMLItem *AddContur(TXMLItem *Conturs, std::initializer_list<ModelPoint> Points)
{
    TXMLItem *contur = Conturs->New(QStringLiteral("Item"));
    for (const ModelPoint &p : Points) {
        TXMLItem *vertex = contur->New(QStringLiteral("Item"));
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(p.X);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(p.Y);
        vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(p.R);
    }
    return contur;
}

TXMLItem *AddFrame(TZkImage &Image, std::initializer_list<ModelPoint> Points)
{
    return AddContur(LevelList(Image, 0, QStringLiteral("Conturs")), Points);
}

TXMLItem *AddRectFrame(TZkImage &Image, double W, double H)
{
    return AddFrame(Image, {{0, H}, {W, H}, {W, 0}, {0, 0}});
}

TXMLItem *AddModelLine(TXMLItem *Lines, double X1, double Y1, double X2, double Y2, double R, int LType)
{
    TXMLItem *line = Lines->New(QStringLiteral("Item"));
    // The first four names are the line's ends, the last four its drawn points. Both start out
    // equal; names and values must stay in the same order.
    const char *names[] = {"X1", "Y1", "X2", "Y2", "XN", "YN", "XK", "YK"};
    const double values[] = {X1, Y1, X2, Y2, X1, Y1, X2, Y2};
    for (int i = 0; i < 8; ++i)
        line->NamedItem(QString::fromLatin1(names[i]))->SetAsFloat(values[i]);
    line->NamedItem(QStringLiteral("R"))->SetAsFloat(R);
    line->NamedItem(QStringLiteral("LType"))->SetAsInteger(LType);
    return line;
}

TXMLItem *LevelList(TZkImage &Image, int Level, const QString &Name)
{
    return Image.LevelItem(Level)->NamedItem(Name);
}

Box BoxOf(const TXMLItem *Contur)
{
    Box box;
    GetConturBounds(Contur, box.MinX, box.MinY, box.MaxX, box.MaxY, false);
    return box;
}

int FindContur(const TXMLItem *Conturs, const Box &Expected)
{
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.01; };
    for (int i = 0; i < Conturs->Count(); ++i) {
        const Box box = BoxOf(Conturs->SubItems(i));
        if (near(box.MinX, Expected.MinX) && near(box.MinY, Expected.MinY)
            && near(box.MaxX, Expected.MaxX) && near(box.MaxY, Expected.MaxY))
            return i;
    }
    return -1;
}

// A missing child reads as 0, so an expected 0 does not tell a stored zero from a field that was
// never written.
double Field(const TXMLItem *Item, const QString &Name)
{
    const int index = Item->IndexOfName(Name);
    return index >= 0 ? Item->SubItems(index)->AsFloat() : 0.0;
}

// The direction counts: a record running from the second point to the first is not a match.
const TXMLItem *FindRecord(const TXMLItem *List, double X1, double Y1, double X2, double Y2)
{
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.01; };
    for (int i = 0; i < List->Count(); ++i) {
        const TXMLItem *record = List->SubItems(i);
        if (near(Field(record, QStringLiteral("X1")), X1) && near(Field(record, QStringLiteral("Y1")), Y1)
            && near(Field(record, QStringLiteral("X2")), X2) && near(Field(record, QStringLiteral("Y2")), Y2))
            return record;
    }
    return nullptr;
}

void SetSashCodeAt(TZkImage &Image, int Level, int Index, int Code)
{
    LevelList(Image, Level, QStringLiteral("SashCodes"))
        ->NamedItem(QLatin1Char('S') + QString::number(Index))
        ->SetAsInteger(Code);
}
