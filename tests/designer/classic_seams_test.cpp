// The designer window's seams as the classic routines fill them.

#include "classic_drawing_fixture.h"

#include "designer/classic/classic_seams.h"
#include "designer/designer_seams.h"

#include <gtest/gtest.h>

#include <QPainter>

TEST(ClassicSeams, RegionSearchOpensTheFirstOpeningInTheTypeEditor)
{
    DesignerSeams seams;
    InstallClassicSeams(seams);
    int edited = 0;
    // Starting from 0, the variable tells a call for region 1 from no call at all.
    seams.SetEditedOpening = [&edited](int Opening) { edited = Opening; };
    ClassicDrawing d;
    AddOutline(d, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
    seams.FindUgols(d.Model);
    EXPECT_EQ(d.Model.CContur(), 1);
    EXPECT_EQ(edited, 1);
}

TEST(ClassicSeams, DimensionAndArcDrawThroughTheCallersPainter)
{
    DesignerSeams seams;
    InstallClassicSeams(seams);
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // Ends 200 apart with a radius of 100 make a half circle about (150, 150), so its lowest point
    // is at Y 250 while (150, 100) lies clear of it.
    seams.DrawElipse(painter, 50, 150, 250, 150, 100);
    DimensionLineParams dimension;
    dimension.Colour = Qt::red;
    dimension.X1 = 20;
    dimension.Y1 = 40;
    dimension.X2 = 280;
    dimension.Y2 = 40;
    dimension.Value = 260;
    // The line is drawn 20 above its two points, at Y 40 - 20 = 20, which is where the red pixel
    // is looked for.
    dimension.Offset = 20;
    seams.DrawDimensionLine(painter, dimension);
    // The caller's painter comes back with the dimension's colour in its pen and a font that is
    // not bold.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::red));
    EXPECT_FALSE(painter.font().bold());
    painter.end();
    EXPECT_EQ(image.pixelColor(150, 250), QColor(Qt::black)); // the arc's lowest point
    EXPECT_EQ(image.pixelColor(60, 20), QColor(Qt::red));     // the dimension line over it
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));
}
