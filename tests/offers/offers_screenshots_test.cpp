// What a person sees of the orders window: the orders tab over a few orders
// with positions, at the window's size.

#include "offers_window_support.h"

#include "common/widget_support.h"

#include <QApplication>
#include <QImage>
#include <QTabWidget>

#include "platform/dataset/data_set.h"

class OffersScreenshots : public OffersWindowTest {};

TEST_F(OffersScreenshots, OrdersTabWithPositions)
{
    for (int p = 1; p <= 3; ++p)
        Exec(Orders,
             QStringLiteral("insert into constructions (id, pid, pos, zsum, qq, profname) values (?, 1, ?, ?, 1, ?)"),
             {p, QStringLiteral("K%1").arg(p), 100.0 * p, QStringLiteral("Профиль 70")});
    Window().resize(1280, 800);
    Window().show();
    Window().PageControl1->setCurrentWidget(Window().OTab);
    QApplication::processEvents();
    DM->offers->Locate(QStringLiteral("ID"), 1);
    QApplication::processEvents();
    const QImage picture = SaveScreenshot(Window(), QStringLiteral("orders.png"));
    EXPECT_EQ(picture.size(), QSize(1280, 800));
}
