/*
 * Writes a small model file, loads it with LoadModelFile and records through a hook what arrives,
 * then checks that a missing file and a file with other content raise errors.
 */
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offer_batch.h"
#include "offers/view_offers_hooks.h"
#include "platform/errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A model file among the offer files opens as a new construction, with the
// check values of the installation that wrote it gone.
TEST(ModelFileLoadTest, ModelOpensWithoutItsCheckValues)
{
    QTemporaryDir folder;
    TECXMLParser written;
    written.Root()->SetName(QStringLiteral("BrelmoxModelFile"));
    written.Root()->NamedItem(QStringLiteral("OfferDSC"))->SetText(QStringLiteral("окно"));
    // One child under CRC, so that a count of 0 in the hook proves the node was emptied.
    written.Root()->NamedItem(QStringLiteral("CRC"))->NamedItem(QStringLiteral("OID"))->SetAsInteger(7);
    const QString path = folder.filePath(QStringLiteral("a.brm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.SaveToBytes());
    file.close();

    QStringList opened;
    OffersHooks().LoadModelDocument = [&opened](TECXMLParser &Model) {
        TXMLItem *root = Model.Root();
        // Joins the text and the number of CRC children, so "окно0" means the text came through
        // and the check values did not.
        opened << root->NamedItem(QStringLiteral("OfferDSC"))->Text()
                      + QString::number(root->NamedItem(QStringLiteral("CRC"))->Count());
    };
    LoadModelFile(path);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("окно0")}));

    EXPECT_THROW(LoadModelFile(folder.filePath(QStringLiteral("missing.brm"))), EFileError);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a model");
    file.close();
    EXPECT_THROW(LoadModelFile(path), Exception);
    // Neither failed load got as far as the hook.
    EXPECT_EQ(opened.size(), 1);
    // The hook refers to a local list, so it must be removed before the test returns.
    OffersHooks() = {};
}
