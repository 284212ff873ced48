/*
 * Checks how lists of contours are put in order, by their own position or by the reference contour
 * that encloses them. Each contour gets a name when it is added, so a test sorts the list in place
 * and then compares the names in list order.
 */
#include "model/geometry/contur_ordering.h"

#include "contur_samples.h"
#include "foundation/xml/xml_item.h"

#include <gtest/gtest.h>

namespace {

// Adds named contours to a list and reads back the names in list order.
struct NamedConturs {
    TXMLItem List;

    void Add(const QString &name, const ConturPoints &contur)
    {
        AddConturItem(&List, contur)->SetName(name);
    }

    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < List.SubItemCount(); ++i)
            names << List.SubItems(i)->Name();
        return names;
    }
};

const ConturPoints Triangle{{500, 500, 0}, {600, 700, 0}, {700, 500, 0}};

} // namespace

TEST(ConturOrdering, SortByBoundsPutsRectanglesInRows)
{
    NamedConturs conturs;
    conturs.Add(QStringLiteral("triangle"), Triangle);
    conturs.Add(QStringLiteral("bottomRight"), RectangleSample(200, 0, 100, 100).Contur);
    conturs.Add(QStringLiteral("bottomLeft"), RectangleSample(0, 0, 100, 100).Contur);
    // The 0.005 is below the coordinate tolerance of 0.01, so this X counts as equal to that of
    // bottomLeft. A strict comparison of X alone would put bottomLeft first, but the sort with
    // false expects "top" ahead of it.
    conturs.Add(QStringLiteral("top"), RectangleSample(0.005, 200, 100, 100).Contur);
    conturs.Add(QStringLiteral("bottomMiddle"), RectangleSample(100, 50, 100, 100).Contur);

    SortConturs(&conturs.List, true);
    EXPECT_EQ(conturs.Names(), QStringList({"triangle", "bottomRight", "bottomLeft", "top",
                                            "bottomMiddle"}));
    SortConturs(&conturs.List, false);
    EXPECT_EQ(conturs.Names(), QStringList({"top", "bottomLeft", "bottomMiddle", "bottomRight",
                                            "triangle"}));
}

TEST(ConturOrdering, SortByReferencesGroupsByEnclosingContour)
{
    NamedConturs references;
    references.Add(QStringLiteral("left"), RectangleSample(0, 0, 1000, 1000).Contur);
    references.Add(QStringLiteral("right"), RectangleSample(2000, 0, 1000, 1000).Contur);
    NamedConturs conturs;
    conturs.Add(QStringLiteral("inRight1"), RectangleSample(2100, 100, 100, 100).Contur);
    conturs.Add(QStringLiteral("inLeft"), RectangleSample(100, 100, 100, 100).Contur);
    conturs.Add(QStringLiteral("nowhere"), RectangleSample(5000, 100, 100, 100).Contur);
    conturs.Add(QStringLiteral("empty"), {});
    conturs.Add(QStringLiteral("inRight2"), LShapeSample(2500, 500, 400, 400, 300, 300).Contur);
    const TXMLItem *first = conturs.List.SubItems(0);

    // Groups follow the order of the references: "left" takes one contour, "right" takes two,
    // which keep their order from before. Contours that no reference encloses, the one without
    // vertices among them, go to the end, also in their old order.
    SortContursBy(&conturs.List, &references.List);
    EXPECT_EQ(conturs.Names(),
              QStringList({"inLeft", "inRight1", "inRight2", "nowhere", "empty"}));
    // The elements themselves move, with their vertices.
    EXPECT_EQ(conturs.List.SubItems(1), first);
    EXPECT_EQ(first->SubItemCount(), 4);
}
