// A product of fifty constructions calculates to the lists and panes recorded
// for it: every name and text of the product list, the offer list and the
// panes, taken together as one digest. The stages index and cache what they
// look up in such a product; none of that may move a single value.

#include "calc_fixture.h"
#include "calculated_document.h"
#include "fixture_products.h"

#include "calc/state/calc_state.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string>

namespace {

void AddToDigest(const TXMLItem *Item, QCryptographicHash &Hash)
{
    Hash.addData(Item->Name().toUtf8());
    Hash.addData(QByteArrayView("="));
    Hash.addData(Item->Text().toUtf8());
    Hash.addData(QByteArrayView("{"));
    for (int i = 0; i < Item->Count(); ++i)
        AddToDigest(Item->SubItems(i), Hash);
    Hash.addData(QByteArrayView("}"));
}

std::string Digest(const TXMLItem *Item)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    AddToDigest(Item, hash);
    return hash.result().toHex().toStdString();
}

TEST(ManyConstructionsTest, FiftyConstructionsGiveTheRecordedListsAndPanes)
{
    CalcFixture fixture;
    FixtureCalculation calculation(fixture);
    calculation.Calculate(SideBySideProduct(fixture, 50));
    ASSERT_TRUE(Calc().CalcCurrent);
    ASSERT_EQ(Calc().ConstrCount, 50);
    ASSERT_EQ(Calc().SashCount, 100);

    TECXMLParser lists;
    WriteCalculatedLists(lists.Root());
    EXPECT_EQ(Digest(lists.Root()), "0ad4e1ba09ef07ca8f0b14f917ae5f8188bec1c6b45046bd981328a421b035b8")
        << "rows " << Calc().CalcSpisok.Last + 1 << ", offer rows " << Calc().KomPredList.Last + 1 << ", panes "
        << Calc().PaneCount;
}

} // namespace
