// The report pictures of the restored classic window.

#include "classic_window_fixture.h"

#include "calc/stages/report_drawing_hook.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_seams.h"
#include "designer/classic/report_drawings.h"
#include "designer/designer_seams.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "calc/model_file/model_file_globals.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Renders the whole set of report pictures for the two-opening window, then reads them back from
// the image fields of LogoCD and from the rows of panes_images.
class ReportDrawingsTest : public ClassicWindowTest {
protected:
    ReportDrawingsTest()
    {
        ContourDoc().Clear();
        LoadClassicWindow();
    }

    // Adds one additional drawing to the configuration; it must be there before the rendering. The
    // order of the calls gives the number in the constructions_addrawing field.
    void AddDrawing(int Size)
    {
        TXMLItem *root = Fixture.Document(QStringLiteral("GlobalConfigDoc")).Root();
        TXMLItem *drawing = root->NamedItem(QStringLiteral("AdDrawing"))->New(QString());
        SetNum(drawing, ModelName("Size"), Size);
        SetNum(drawing, ModelName("Margin"), 10);
        SetNum(drawing, ModelName("Font"), 9);
    }

    DataSet &Rows() { return Fixture.Set(QStringLiteral("panes_images")); }

    std::vector<int> Codes()
    {
        std::vector<int> codes;
        // Walks the set in row order, so the result shows the order of writing; the cursor is left
        // at the end.
        for (Rows().First(); !Rows().Eof(); Rows().Next())
            codes.push_back(Rows().FieldByName(QStringLiteral("NOP"))->AsInteger());
        return codes;
    }

    QImage Logo(const char *Field)
    {
        // An empty or unreadable field gives a null image, which is how tests recognise a picture
        // that was not made.
        return QImage::fromData(Fixture.Set(QStringLiteral("LogoCD")).FieldByName(QLatin1String(Field))->AsBytes(),
                                "PNG");
    }
};

TEST_F(ReportDrawingsTest, EveryPictureGoesIntoItsFieldOrRowInOrder)
{
    AddDrawing(200);
    AddDrawing(0);
    AddDrawing(500);
    RenderReportDrawings(Context);

    // Each opening n yields two rows, its glass unit as n and its drawing as n + 100; the other
    // pictures have zero or negative codes.
    EXPECT_EQ(Codes(), (std::vector<int>{-11, -13, 1, 101, 2, 102, -1, 0}));
    EXPECT_FALSE(Logo("i3").isNull());
    EXPECT_LE(Logo("i3").height(), 280);
    EXPECT_FALSE(Logo("constructions_addrawing1").isNull());
    // A size of 0 makes no picture but keeps its number, so the third drawing still goes into
    // field 3.
    EXPECT_TRUE(Logo("constructions_addrawing2").isNull());
    EXPECT_EQ(Logo("constructions_addrawing3").height(), 500);
    EXPECT_EQ(Logo("i2").height(), 400);
    EXPECT_EQ(Logo("constructions_img_big"), Logo("i2"));
    int lastID = 0;
    for (Rows().First(); !Rows().Eof(); Rows().Next()) {
        const int nop = Rows().FieldByName(QStringLiteral("NOP"))->AsInteger();
        const QImage picture = QImage::fromData(Rows().FieldByName(QStringLiteral("IMG"))->AsBytes(), "PNG");
        ASSERT_FALSE(picture.isNull()) << nop;
        // Glass units keep their square; an opening's drawing takes the
        // construction's proportions within it.
        if (nop >= 1 && nop < 100) {
            EXPECT_EQ(picture.size(), QSize(300, 300)) << nop;
        }
        if (nop > 100) {
            EXPECT_EQ(picture.height(), 300) << nop;
        }
        const int id = Rows().FieldByName(QStringLiteral("ID"))->AsInteger();
        // Starting from 0, this asks for a positive first ID and strictly rising ones after it,
        // which rules out duplicates.
        EXPECT_GT(id, lastID);
        lastID = id;
    }
    // The pictures are also kept in memory, indexed by the opening's number.
    EXPECT_EQ(Calc().Environment().GlassUnitImages[2].size(), QSize(300, 300));
    EXPECT_EQ(Calc().Environment().OpeningImages[2].height(), 300);
    // The rendering changes these switches for single pictures; left on, they would affect the
    // next ordinary drawing.
    EXPECT_EQ(ClassicDrawing().RegionFilter, 0);
    EXPECT_FALSE(ClassicDrawing().RecordArcPieces);
    EXPECT_FALSE(ClassicDrawing().ShowAngles);
}

TEST_F(ReportDrawingsTest, ANewRenderingReplacesTheConstructionsRows)
{
    RenderReportDrawings(Context);
    const int count = Rows().RecordCount();
    RenderReportDrawings(Context);
    // An equal count means that the first run's rows were replaced and not added to.
    EXPECT_EQ(Rows().RecordCount(), count);
}

TEST_F(ReportDrawingsTest, AUnitSplitByTwoBarKindsIsRefusedAndTheSwitchesAreReset)
{
    TLineModel &model = Calc().LineModel;
    model.SetLinedCount(2);
    const char *names[] = {"Bar 8", "Bar 18"};
    for (int i = 1; i <= 2; ++i) {
        GlazingBarLine &bar = model.LINED(i);
        // The bars stand at 300 and 400, both inside the left pane, which spans 50 to 550. Their
        // width is the same, so only NAME tells the two kinds apart.
        bar.x1 = bar.x2 = 200 + 100 * i;
        bar.y1 = 100;
        bar.y2 = 1300;
        bar.W = 26;
        bar.NAME = QLatin1String(names[i - 1]);
    }
    // The left unit as the calculation leaves it: rectangular, with its glass.
    ModelFile().Regions[1].U90 = true;
    TPaneSize &pane = Calc().CalcPanes[1];
    pane.xl = 50;
    pane.yl = 50;
    pane.xr = 550;
    pane.yr = 1350;
    try {
        RenderReportDrawings(Context);
        FAIL() << "two bar kinds in one unit were accepted";
    } catch (const Exception &error) {
        // The message is in Russian, so one word of it is matched and the rest may vary.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("шпроссами"))) << error.Message().toStdString();
    }
    // The switches must be back at their defaults even though the rendering was left by an
    // exception.
    EXPECT_EQ(ClassicDrawing().RegionFilter, 0);
    EXPECT_FALSE(ClassicDrawing().RecordArcPieces);
    EXPECT_FALSE(ClassicDrawing().ShowAngles);
}

TEST_F(ReportDrawingsTest, TheReportHostReachesTheRenderingThroughItsHook)
{
    InstallClassicSeams(ClassicSeams());
    ASSERT_TRUE(RenderClassicReportDrawings());
    // The first pair of parentheses returns the installed hook, the second runs it.
    RenderClassicReportDrawings()();
    EXPECT_EQ(Codes().back(), 0);
    // Hook and seams outlive the test, so both are emptied for the tests that follow.
    RenderClassicReportDrawings() = nullptr;
    ClassicSeams() = {};
}

} // namespace
