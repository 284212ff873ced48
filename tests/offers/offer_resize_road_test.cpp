// The bulk resize of the road's stored impost window (a graphic model of
// 1200 x 1400) through the session's loader, designer form and calculation
// panel: stored at the new size when the caller asks for the save, priced at
// each size of the price matrix without being stored.

#include "stored_position_road.h"

#include "recording_report_host.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/reports/offer_exports.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QSizeF>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class OfferResizeRoad : public StoredPositionRoad {
protected:
    // The designer as a new session has it, its window never shown: nothing
    // has been drawn on it.
    void UseUnshownDesigner()
    {
        auto fresh = std::make_unique<TForm1>(Calc(), true);
        Calc().BindDesigner(&fresh->Logic());
        Form = std::move(fresh);
    }
    QVariant Stored(const char *Sql) { return Road->Stored(QString::fromLatin1(Sql), {GraphicPosition}); }
    // The overall size of the position's stored model: the extent of its
    // frame.
    QSizeF StoredModelSize()
    {
        TECXMLParser model;
        ReadModelDocument(Stored("select MODEL from constructions where id = ?").toByteArray(), model);
        TZkImage image;
        image.Root()->CopyFrom(model.Root()->NamedItem(QStringLiteral("ImgParam"))
                                   ->NamedItem(QStringLiteral("ModelParam"))
                                   ->NamedItem(QStringLiteral("XMLConstruct")));
        TXMLItem *frame = image.LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->SubItems(0);
        QList<double> xs;
        QList<double> ys;
        for (int i = 0; i < frame->Count(); ++i) {
            xs << frame->SubItems(i)->NamedItem(QStringLiteral("X"))->AsFloat();
            ys << frame->SubItems(i)->NamedItem(QStringLiteral("Y"))->AsFloat();
        }
        if (xs.isEmpty())
            return {};
        const auto [left, right] = std::minmax_element(xs.cbegin(), xs.cend());
        const auto [bottom, top] = std::minmax_element(ys.cbegin(), ys.cend());
        return {*right - *left, *top - *bottom};
    }
    // The position's bill: each material with its quantity.
    QStringList Bill()
    {
        QStringList rows;
        FbConnection base;
        base.SetDatabaseName(Orders());
        base.SetUserName(QStringLiteral("SYSDBA"));
        FbStatement query(base.DefaultTransaction(),
                          QStringLiteral("select gid, zvalue from calcrep where pid = ? order by gid"));
        query.SetParam(0, GraphicPosition);
        query.Execute();
        while (query.Fetch())
            rows << query.Value(0).toString() + u'=' + query.Value(1).toString();
        return rows;
    }
    // The stored model with the widths and heights of the price matrix in
    // its offer and drawing texts.
    void StoreMatrixRanges(const QString &Widths, const QString &Heights)
    {
        TECXMLParser model;
        ReadModelDocument(Stored("select MODEL from constructions where id = ?").toByteArray(), model);
        model.Root()->NamedItem(QStringLiteral("OfferDSC"))->SetText(Widths);
        model.Root()->NamedItem(QStringLiteral("DrawingDSC"))->SetText(Heights);
        const QByteArray bytes = model.SaveToBytesCompressed(0, 0, 0);
        Exec(QStringLiteral("update constructions set MODEL = ?, CRCModel = ? where id = ?"),
             {bytes, int(CRC32OfBuffer(bytes)), GraphicPosition});
    }
};

TEST_F(OfferResizeRoad, AResizedPositionIsStoredAtItsNewSizeWithANewBillAndPrice)
{
    ASSERT_EQ(StoredModelSize(), QSizeF(1200, 1400));
    const QStringList bill = Bill();
    const double price = Stored("select ZSUMB from constructions where id = ?").toDouble();
    UseUnshownDesigner();
    SelectOrder();
    ASSERT_TRUE(Road->Dm->constructions->Locate(QStringLiteral("ID"), GraphicPosition));
    {
        // as a bulk caller that stores what it changes
        RecalcSession &session = Recalc();
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode resize(&RecalcSession::ChangeSizeMode);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        session.NewWidth = 1500;
        session.NewHeight = 1600;
        OffersHooks().LoadConstructionFromBase(true);
    }
    RoadWorld::JoinWriters();

    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_EQ(StoredModelSize(), QSizeF(1500, 1600));
    EXPECT_DOUBLE_EQ(Stored("select X from constructions where id = ?").toDouble(), 1500);
    EXPECT_DOUBLE_EQ(Stored("select Y from constructions where id = ?").toDouble(), 1600);
    const QStringList resized = Bill();
    EXPECT_EQ(resized.size(), bill.size());
    EXPECT_NE(resized, bill);
    EXPECT_GT(Stored("select ZSUMB from constructions where id = ?").toDouble(), price);
    EXPECT_FALSE(Recalc().ChangeSizeMode || Recalc().ConstructionChanged || Recalc().SilentRecalc);
}

TEST_F(OfferResizeRoad, ThePriceMatrixPricesEachSizeAndLeavesThePositionAsStored)
{
    Exec(QStringLiteral("update offers set ZREM = '2*2' where id = 1"));
    StoreMatrixRanges(QStringLiteral("1200-1500"), QStringLiteral("1400-1600"));
    ReopenOrder();
    const QStringList before = StoredRows(Orders());
    UseUnshownDesigner();
    SelectOrder();
    RecordingReportHost report;
    OfferExports exports(*Road->Dm, Host, report);
    ASSERT_TRUE(exports.BuildPriceMatrix()) << Shown.join(u'\n').toStdString();
    RoadWorld::JoinWriters();

    TXMLItem *prices = PriceMatrixDoc().Root()->SubItems(0)->NamedItem(QStringLiteral("Prices"));
    ASSERT_EQ(prices->Count(), 4);
    QList<double> totals;
    for (int i = 0; i < prices->Count(); ++i)
        totals << prices->SubItems(i)->NamedItem(QStringLiteral("price"))->AsFloat();
    // 1200 x 1400, 1500 x 1400, 1200 x 1600, 1500 x 1600: the wider and the
    // higher, the dearer
    EXPECT_GT(totals[0], 0);
    EXPECT_GT(totals[1], totals[0]);
    EXPECT_GT(totals[2], totals[0]);
    EXPECT_GT(totals[3], totals[1]);
    EXPECT_GT(totals[3], totals[2]);
    EXPECT_EQ(StoredRows(Orders()), before);
    EXPECT_EQ(StoredModelSize(), QSizeF(1200, 1400));
}

} // namespace
