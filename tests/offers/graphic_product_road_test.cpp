// A new graphic product of two constructions, a door and a window beside it,
// drawn in the editor with a sill that follows the product's width, added to
// the road's order and then loaded again by the orders window's commands.

#include "stored_position_road.h"

#include "fixture_products.h"

#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "offers/offer_commands.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The door (800 x 2000, a turn sash) and the window beside it (1200 x 1400):
// 2100 x 2000 overall.
std::unique_ptr<TZkImage> DoorAndWindow(const CalcFixture &Fixture)
{
    auto image = std::make_unique<TZkImage>();
    TXMLItem *frames = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"));
    AddRectangleFrame(frames, 0, 800, 0, 2000);
    AddRectangleFrame(frames, 900, 2100, 0, 1400);
    image->LevelItem(2)->NamedItem(QStringLiteral("SashCodes"))->NamedItem(QStringLiteral("S0"))->SetAsInteger(1);
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(&Fixture.Config());
    image->SetLevel(9);
    return image;
}

struct StoredSize {
    double XG = 0;
    double YG = 0;
    QString Caption;
    double Sill = 0; // PAR1 of the sill (TIP 1); 0 without one

    bool operator==(const StoredSize &) const = default;
};

void PrintTo(const StoredSize &S, std::ostream *Out)
{
    *Out << S.XG << " x " << S.YG << " \"" << S.Caption.toStdString() << "\" sill " << S.Sill;
}

StoredSize SizeOf(TECXMLParser &Model)
{
    TXMLItem *image = Model.Root()->NamedItem(QStringLiteral("ImgParam"));
    StoredSize size{image->NamedItem(QStringLiteral("XG"))->AsFloat(), image->NamedItem(QStringLiteral("YG"))->AsFloat(),
                    image->NamedItem(QStringLiteral("ConstrDSC"))->Text()};
    TXMLItem *additions = Model.Root()->NamedItem(QStringLiteral("KOMPL"));
    for (int i = 0; i < additions->Count(); ++i) {
        TXMLItem *addition = additions->SubItems(i);
        if (addition->NamedItem(QStringLiteral("TIP"))->AsInteger() == 1)
            size.Sill = addition->NamedItem(QStringLiteral("PAR1"))->AsFloat();
    }
    return size;
}

class GraphicProductRoad : public StoredPositionRoad {
protected:
    GraphicProductRoad()
    {
        Road->Sill = {2200, true};
        Product = StoreGraphicProduct(DoorAndWindow(Fixture));
        ReopenOrder();
    }

    StoredSize Stored(int Position)
    {
        TECXMLParser model;
        ReadModelDocument(Road->Stored(QStringLiteral("select MODEL from constructions where id = ?"), {Position})
                              .toByteArray(),
                          model);
        return SizeOf(model);
    }
    void OnProduct()
    {
        SelectOrder();
        ASSERT_TRUE(Road->Dm->constructions->Locate(QStringLiteral("ID"), Product));
    }

    int Product = 0;
    const StoredSize Whole{2100, 2000, QStringLiteral("2100x2000"), 2200};
};

// The first save stores the size the calculation worked out; a silent
// reload and save keeps it and the sill's length; the part a split writes
// of the door carries the product's width, from which the loader measures
// the sill again.
TEST_F(GraphicProductRoad, ANewProductKeepsItsSizeAndItsWidthSillThroughASaveAReloadAndASplit)
{
    EXPECT_EQ(Stored(Product), Whole);

    OnProduct();
    {
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        OffersHooks().LoadConstructionFromBase(true);
    }
    RoadWorld::JoinWriters();
    EXPECT_EQ(Loaded, QList<int>{Product});
    EXPECT_EQ(Stored(Product), Whole);

    OnProduct();
    const auto parts = qScopeGuard([] { Recalc().SplitModels.clear(); });
    {
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode split(&RecalcSession::SplitIntoPositionsMode);
        OffersHooks().LoadConstructionFromBase(false);
    }
    ASSERT_EQ(Recalc().SplitModels.size(), 2u);
    EXPECT_EQ(SizeOf(*Recalc().SplitModels[0]), Whole);
}

// "{Разбить изделие на позиции}" asks once and then works unattended: each
// part becomes a position calculated, priced and stored with its offer,
// calculation and drawing, the order's total counts them, and the door keeps
// the sill measured on the whole product's width.
TEST_F(GraphicProductRoad, ASplitStoresEachPartCalculatedAndPricedInTheOrdersTotal)
{
    OnProduct();
    const MessageDialogHandler previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Shown << Text;
        return int(mrOk);
    });
    OfferCommands(*Road->Dm, Host).UngroupConstrAExecute();
    RoadWorld::JoinWriters();
    SetMessageDialogHandler(previous);

    ASSERT_EQ(Shown.size(), 1) << Shown.join(u'\n').toStdString();
    const auto value = [this](const char *Sql, const QVariantList &Params = {}) {
        return Road->Stored(QString::fromLatin1(Sql), Params);
    };
    const int parts = value("select count(*) from constructions where pid = 1 and id > ?", {Product}).toInt();
    ASSERT_EQ(parts, 2);
    const int door = value("select min(id) from constructions where pid = 1 and id > ?", {Product}).toInt();
    EXPECT_EQ(Loaded, (QList<int>{Product, door, door + 1}));
    for (const int part : {door, door + 1}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(value("select MT from constructions where id = ?", {part}).toInt(), 7);
        EXPECT_EQ(value("select Q from constructions where id = ?", {part}).toInt(), 2);
        EXPECT_GT(value("select ZSUMB from constructions where id = ?", {part}).toDouble(), 0);
        for (const char *blob : {"select OFFER from constructions where id = ?", "select INFO from constructions where id = ?",
                                 "select CONSTR from constructions where id = ?"})
            EXPECT_FALSE(value(blob, {part}).toByteArray().isEmpty()) << blob;
    }
    EXPECT_DOUBLE_EQ(Stored(door).Sill, 2200);
    // the order's total as the orders list shows it
    ReopenOrder();
    const double total = value("select sum(ZSUMB) from constructions where pid = 1").toDouble();
    EXPECT_GT(total, value("select ZSUMB from constructions where id = ?", {Product}).toDouble());
    EXPECT_DOUBLE_EQ(Road->Dm->offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat(), total);
    EXPECT_FALSE(Recalc().SilentRecalc || Recalc().ConstructionChanged || Recalc().NewPositionMode);
}

} // namespace
