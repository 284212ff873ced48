// The orders window's silent recalculations through the session's own
// loader, designer form and calculation panel, on the calculation fixture's
// embedded databases: the road's order with its impost window, after the
// sill's price in the catalogue went up.

#include "stored_position_road.h"

#include "calc_fixture.h"

#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_recalc.h"
#include "offers/saved_calc_check.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"


#include <gtest/gtest.h>

namespace {

class OfferRecalcRoad : public StoredPositionRoad {
protected:
    // The sill's object: 20 a metre becomes 40, in the catalogue's set and
    // its database alike.
    void RaiseSillPrice()
    {
        DataSet &goods = Fixture.Set(QStringLiteral("goods"));
        ASSERT_TRUE(goods.Locate(QStringLiteral("ID"), 201));
        goods.Edit();
        goods.FieldByName(QStringLiteral("GOODP_O5"))->SetAsFloat(40);
        goods.Post();
        Road->Calculation->Databases.Execute(FindStoredTable(QStringLiteral("goods"))->File,
                                             QStringLiteral("update goods set GOODP_O5 = 40 where id = 201"));
        Road->Calculation->RestartModule();
    }
    double Stored(const char *Sql) { return Road->Stored(QString::fromLatin1(Sql)).toDouble(); }
    // The order's change records, oldest first: "action/CID/caption".
    QStringList ChangeRecords()
    {
        JoinWriter(WriterThread::Statistics);
        QStringList records;
        FbConnection base;
        base.SetDatabaseName(Orders());
        base.SetUserName(QStringLiteral("SYSDBA"));
        FbStatement query(base.DefaultTransaction(), QStringLiteral("select data from offers_ch where oid = 1 order by id"));
        query.Execute();
        while (query.Fetch()) {
            TECXMLParser record;
            record.LoadFromBytesCompressed(query.Value(0).toByteArray(), 0, 0, 0);
            TXMLItem *root = record.Root();
            records << root->NamedItem(QStringLiteral("Action"))->Text() + u'/' +
                           root->NamedItem(QStringLiteral("CID"))->Text() + u'/' +
                           root->NamedItem(QStringLiteral("CMake"))->Text();
        }
        return records;
    }
};

// The rows of Rows that begin with one of Keys ("table|key|...").
QStringList RowsOf(const QStringList &Rows, const QStringList &Keys)
{
    QStringList found;
    for (const QString &row : Rows) {
        for (const QString &key : Keys)
            if (row.startsWith(key + u'|'))
                found << row;
    }
    return found;
}

QStringList Missing(const QStringList &From, const QStringList &In)
{
    QStringList missing;
    for (const QString &row : From)
        if (!In.contains(row))
            missing << row;
    return missing;
}

TEST_F(OfferRecalcRoad, RecalculatingTheOrderStoresThePositionAtTheNewPriceWithItsResultsAndHistory)
{
    const QStringList before = StoredRows(Orders());
    const int records = int(ChangeRecords().size());
    const double price = Stored("select ZSUMB from constructions where id = 100");
    RaiseSillPrice();
    SelectOrder();
    OfferRecalc(*Road->Dm, Host, Warnings, false).RecalcSelOffers(TranslateText(QStringLiteral("{пересчет}")), false, false);
    RoadWorld::JoinWriters();

    EXPECT_EQ(Loaded, QList<int>{GraphicPosition});
    // unattended: no box, not even the closing's question whether to save
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    // The sill of 2 x 1300 mm costs 52 more; the offer takes off RR3's 5 %
    // and applies the final formula [P]*1.2.
    EXPECT_NEAR(Stored("select ZSUMB from constructions where id = 100"), price + 52 * 0.95 * 1.2, 1e-6);
    EXPECT_DOUBLE_EQ(Stored("select PRICE from calcrep where pid = 100 and gid = 201"), 40);
    EXPECT_DOUBLE_EQ(Stored("select sum(PRICE) from constructions_kompl where pid = 100"), 104);

    // Only the order's row, the position's row and the results of the sill
    // changed; the change history gained the run's start, the position's
    // save and the run's end.
    const QStringList after = StoredRows(Orders());
    const QStringList changed{QStringLiteral("offers|1"),
                              QStringLiteral("constructions|100"),
                              QStringLiteral("calcrep|100|201"),
                              QStringLiteral("offersrep|100|3|2"),
                              QStringLiteral("offersrep|100|3|3"),
                              QStringLiteral("constructions_kompl|100|1")};
    EXPECT_EQ(Missing(before, after), RowsOf(before, changed));
    EXPECT_EQ(RowsOf(Missing(after, before), changed).size(), RowsOf(before, changed).size());
    const QStringList added = Missing(after, before);
    for (const QString &row : added)
        EXPECT_TRUE(RowsOf({row}, changed).size() == 1 || row.startsWith(QStringLiteral("OFFERS_CH|"))) << row.toStdString();
    const QStringList history = ChangeRecords().mid(records);
    ASSERT_GE(history.size(), 3);
    EXPECT_EQ(history.first(), QStringLiteral("7/-1/пересчет"));
    EXPECT_TRUE(history.contains(QStringLiteral("2/100/"))) << history.join(u' ').toStdString();
    EXPECT_EQ(history.last(), QStringLiteral("9/-1/пересчет"));
    EXPECT_FALSE(Recalc().ConstructionChanged || Recalc().SilentRecalc || Recalc().RecalcMode);
}

TEST_F(OfferRecalcRoad, TheSavedCalculationCheckLoadsThePositionAndSavesNothing)
{
    RaiseSillPrice();
    const QStringList before = StoredRows(Orders());
    SelectOrder();
    SavedCalcCheck(*Road->Dm).Run();
    RoadWorld::JoinWriters();
    EXPECT_EQ(Loaded, QList<int>{GraphicPosition});
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_EQ(StoredRows(Orders()), before);
}

} // namespace
