/*
 * Checks how MakeOfferCH turns the shared change document into stored rows of offers_ch. Field
 * fills the document group by group, MakeOfferCH hands it over under an order number, and Records
 * waits for the statistics writer before it reads the rows back and unpacks them. The document is
 * global and outlives a test, so it is cleared on both sides of each one.
 */
#include "dm_test_support.h"

#include "data/brsrv.h"
#include "data/dm/offers_change_log.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

namespace {

class OffersChangeLogTest : public DMTest {
protected:
    void SetUp() override
    {
        DMTest::SetUp();
        Start();
        // Cleared after Start, so that the test begins with an empty document whatever the login
        // put there.
        OffersChangeDoc().Clear();
    }
    void TearDown() override
    {
        // The writer works on the fixture's database, so it has to finish before the base class
        // takes the session down.
        JoinWriter(WriterThread::Statistics);
        OffersChangeDoc().Clear();
        DMTest::TearDown();
    }
    void Field(const char *group, const char *field, const QString &v1, const QString &v2, bool withV1 = true)
    {
        // NamedItem creates an item that is missing, which lets a cleared document be filled by
        // path. For the same reason the checks for absence below go through IndexOfName.
        TXMLItem *item = OffersChangeDoc().Root()->NamedItem(QLatin1String(group))->NamedItem(QLatin1String(field));
        if (withV1)
            item->NamedItem(QStringLiteral("V1"))->SetText(v1);
        item->NamedItem(QStringLiteral("V2"))->SetText(v2);
    }
    // The records of OFFERS_CH of order OID, oldest first.
    std::vector<std::unique_ptr<TECXMLParser>> Records(int OID)
    {
        // The row is written by another thread; counted without this wait, it could be missing
        // still.
        JoinWriter(WriterThread::Statistics);
        std::vector<std::unique_ptr<TECXMLParser>> records;
        const int count = Committed(Orders, QStringLiteral("select count(*) from offers_ch where oid = ?"), {OID}).toInt();
        for (int n = 0; n < count; ++n) {
            // Firebird's ROWS counts from 1 and includes both ends, so n = 0 asks for rows 1 to 1,
            // the oldest record.
            const QByteArray data = Committed(Orders,
                                              QStringLiteral("select data from offers_ch where oid = ? order by id "
                                                             "rows ? to ?"),
                                              {OID, n + 1, n + 1})
                                        .toByteArray();
            records.push_back(std::make_unique<TECXMLParser>());
            records.back()->LoadFromBytesCompressed(data, 0, 0, 0);
        }
        return records;
    }
};

} // namespace

TEST_F(OffersChangeLogTest, UnchangedAndZeroLikeFieldsArePrunedAndTheRecordIsStamped)
{
    // Of these four fields only zeroToFive is a change: "same" holds equal values, and an empty
    // text and "0" count as equal in both directions.
    Field("OFChanges", "same", QStringLiteral("a"), QStringLiteral("a"));
    Field("OFChanges", "emptyToZero", QString(), QStringLiteral("0"));
    Field("OFChanges", "zeroToEmpty", QStringLiteral("0"), QString());
    Field("OFChanges", "zeroToFive", QStringLiteral("0"), QStringLiteral("5"));
    // V1 is left out here, yet the stored record must have one, if only an empty one.
    Field("Warnings", "1", QString(), QStringLiteral("warning"), false);
    // The only field of this group is unchanged, so the whole group has to disappear from the
    // record.
    Field("RedParams", "gone", QStringLiteral("1"), QStringLiteral("1"));
    OffersChangeDoc().Root()->NamedItem(QStringLiteral("CMake"))->SetText(QStringLiteral("recalculation"));
    module->_UserName = QStringLiteral("Мастер");
    // With the positions closed there is no current record to number, hence no CIDNo below; the
    // next test leaves them open and finds it.
    dm->constructions->Close();
    dm->MakeOfferCH(7, -1, 6);

    const auto records = Records(7);
    ASSERT_EQ(records.size(), 1u);
    TXMLItem *root = records[0]->Root();
    TXMLItem *changes = root->NamedItem(QStringLiteral("OFChanges"));
    ASSERT_EQ(changes->Count(), 1);
    EXPECT_EQ(changes->SubItems(0)->Name(), QStringLiteral("zeroToFive"));
    EXPECT_EQ(changes->NamedItem(QStringLiteral("zeroToFive"))->NamedItem(QStringLiteral("V2"))->Text(), QStringLiteral("5"));
    TXMLItem *warning = root->NamedItem(QStringLiteral("Warnings"))->NamedItem(QStringLiteral("1"));
    // Asked by index, because NamedItem would create the missing V1 and hide the failure.
    EXPECT_GE(warning->IndexOfName(QStringLiteral("V1")), 0) << "an empty V1 is stored";
    EXPECT_EQ(root->IndexOfName(QStringLiteral("RedParams")), -1);
    EXPECT_EQ(root->NamedItem(QStringLiteral("CMake"))->Text(), QStringLiteral("recalculation"));
    EXPECT_EQ(root->NamedItem(QStringLiteral("CID"))->AsInteger(), -1);
    EXPECT_EQ(root->NamedItem(QStringLiteral("Action"))->AsInteger(), 6);
    EXPECT_EQ(root->IndexOfName(QStringLiteral("CIDNo")), -1);
    EXPECT_TRUE(root->NamedItem(QStringLiteral("User"))->Text().startsWith(QStringLiteral("Мастер")))
        << root->NamedItem(QStringLiteral("User"))->Text().toStdString();
}

TEST_F(OffersChangeLogTest, TwoCallsInSuccessionGiveTwoRows)
{
    dm->MakeOfferCH(8, 0, 0);
    EXPECT_NE(CurrentWriter(WriterThread::Statistics), nullptr);
    // Called without waiting for the first writer: the second record must neither replace the
    // first nor overtake it, so action 0 is read before action 3.
    dm->MakeOfferCH(8, 3, 3);
    const auto records = Records(8);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), 0);
    EXPECT_EQ(records[1]->Root()->NamedItem(QStringLiteral("Action"))->AsInteger(), 3);
    // The positions are open: their record number goes in.
    EXPECT_EQ(records[1]->Root()->IndexOfName(QStringLiteral("CIDNo")) >= 0, true);
}
