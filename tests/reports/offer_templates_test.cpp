// The commercial offers and the offer for one product over three priced orders.

#include "designed_reports_support.h"

#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"

#include <QImage>

namespace {

class OfferTemplatesTest : public DesignedReportsTest {};

TEST_F(OfferTemplatesTest, EveryOrderHoldsItsPricedPositionsWithTheirDrawings)
{
    DataSet &rows = *World().Module().constructions;
    for (int order : DesignedReportsWorld::OrderIDs()) {
        World().SelectOrders({order});
        QList<int> positions;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            positions << rows.FieldByName(QStringLiteral("ID"))->AsInteger();
            EXPECT_GT(rows.FieldByName(QStringLiteral("ZSUM"))->AsFloat(), 0) << positions.last();
            const QImage drawing = QImage::fromData(rows.FieldByName(QStringLiteral("Constr"))->AsBytes());
            EXPECT_FALSE(drawing.isNull()) << positions.last();
        }
        EXPECT_EQ(positions, World().PositionIDs(order));
    }
}

TEST_F(OfferTemplatesTest, TheCommercialOffersPrintEachOrderOnPagesOfItsOwn)
{
    for (const char *code : {"5", "6"}) {
        SCOPED_TRACE(code);
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        const PreparedReport &pages = World().Prepare(QLatin1String(code));
        ExpectTemplateGoldens(QLatin1String(code), pages);
    }
}

} // namespace
