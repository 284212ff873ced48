// The designer: a window drawn from the template grid takes the overall
// sizes the user types, question by question.

#include "user_road_support.h"

#include "common/widget_support.h"

#include "designer/ui/vbm1.h"
#include "editor/query_size_f.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "offers/ui/view_offers_f.h"
#include "shell/session_setup.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

struct Extent {
    double Width = 0, Height = 0;
};

Extent FrameExtent(TForm1 &Designer)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetConturBounds(Item(Designer.Logic().DesignerModel()->LevelItem(0), mn::Conturs)->SubItems(0),
                    minX, minY, maxX, maxY, false);
    return {maxX - minX, maxY - minY};
}

} // namespace

// Each question offers the frame's present width or height; the user types
// the wanted one for it, or the one offered again.
TEST(UserRoadDesigner, AFixedWindowFromTheTemplateTakesTheTypedSizes)
{
    InstallUiHandlers();
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    MessageLog messages(mrYes);
    const struct {
        const char *Name;
        int Width, Height;
    } cases[] = {{"width only", 1200, 1500}, {"height only", 700, 1400}, {"both", 1200, 1400}};
    std::size_t drawn = 0;
    WalkOrdersWindow(login, [&](TViewOffersF *orders) {
        orders->PageControl1->setCurrentWidget(orders->OTab);
        NamedAction(*orders, "NewOfferA")->trigger();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Name);
            WhenModalShows<TForm1>([&](TForm1 *designer) {
                QStringList asked;
                DrawFixedWindow(*designer, [&](TQuerySizeF &size) {
                    const Extent frame = FrameExtent(*designer);
                    const QString offered = size.EditSizes->text();
                    const bool width = offered.toInt() == qRound(frame.Width);
                    asked << (width ? u"width " : u"height ") + offered;
                    return QString::number(width ? c.Width : c.Height);
                });
                ++drawn;
                // A one-cell window lists one chain: its width, then its height.
                EXPECT_EQ(asked, QStringList({QStringLiteral("width 700"), QStringLiteral("height 1500")}));
                const Extent frame = FrameExtent(*designer);
                EXPECT_EQ(frame.Width, c.Width);
                EXPECT_EQ(frame.Height, c.Height);
                messages.Answer = mrNo;
                LeaveDesigner(*designer);
                messages.Answer = mrYes;
            });
            NamedAction(*orders, "AddToOfferA")->trigger();
        }
        EXPECT_EQ(drawn, std::size(cases));
    });
}
