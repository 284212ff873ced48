// The real waste of the road's order on the calculation fixture's embedded
// databases: its impost window, 2 pieces, stored by the graphic editor and
// recalculated through the session's own loader, designer form and panel.

#include "../offers/recording_report_host.h"
#include "../offers/stored_position_road.h"

#include "calc_fixture.h"

#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "production/ui/add_recyclers_f.h"
#include "reports/report_start.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The frame R60 cut from bars of 6000 with a negative saw width, the sash
// S70 from bars of 6000 and 3000, the impost I80 from bars of 6000 with a
// base waste beyond any real one; each declares its length ДЛИНА, which an
// offcut addition gives it. Set in the catalogue's set and its database alike.
class RealWasteRoad : public StoredPositionRoad {
protected:
    RealWasteRoad()
    {
        struct Cutting {
            int ID;
            int OptL, OptL1, OptCW;
            const char *OptNPS;
            double Recyclers;
        };
        DataSet &goods = Fixture.Set(QStringLiteral("goods"));
        for (const Cutting &c : {Cutting{1, 6000, 0, -5, "99", 5}, Cutting{3, 6000, 3000, 0, "98", 5},
                                 Cutting{2, 6000, 0, 0, "97", 300}}) {
            EXPECT_TRUE(goods.Locate(QStringLiteral("ID"), c.ID));
            goods.Edit();
            goods.FieldByName(QStringLiteral("OptL"))->SetAsInteger(c.OptL);
            goods.FieldByName(QStringLiteral("OptL1"))->SetAsInteger(c.OptL1);
            goods.FieldByName(QStringLiteral("OptCW"))->SetAsInteger(c.OptCW);
            goods.FieldByName(QStringLiteral("OptNPS"))->SetAsString(QLatin1String(c.OptNPS));
            goods.FieldByName(QStringLiteral("Mat_recyclers"))->SetAsFloat(c.Recyclers);
            goods.FieldByName(QStringLiteral("Params"))->SetAsString(QStringLiteral("ДЛИНА"));
            goods.Post();
            Road->Calculation->Databases.Execute(
                FindStoredTable(QStringLiteral("goods"))->File,
                QStringLiteral("update goods set OptL = ?, OptL1 = ?, OptCW = ?, OptNPS = ?, Mat_recyclers = ?, "
                               "Params = ? where id = ?"),
                {c.OptL, c.OptL1, c.OptCW, QLatin1String(c.OptNPS), c.Recyclers, QStringLiteral("ДЛИНА"), c.ID});
        }
        Road->Calculation->RestartModule();
    }

    double Stored(const QString &Sql) { return Road->Stored(Sql).toDouble(); }
};

} // namespace

// By hand, for the order's 2 windows: the impost 2 x 1280 takes one bar of
// 6000, below its base of 300 %; the sash 4 x 546 + 4 x 1326 = 7488 fits a
// bar of 6000 (4 x 1326 + 546) and one of 3000 (3 x 546); the frame
// 4 x 1216 + 4 x 1416 = 10528 takes two bars of 6000, without kerf. The
// user steps through the main button, prints the rows and adds what exceeds
// the base of 5 % to the order's first position as additions.
TEST_F(RealWasteRoad, TheOrdersBarsAreCutAndTheWasteBeyondTheBaseIsAddedToTheOrder)
{
    SelectOrder();
    RecordingReportHost reports;
    OffersReportHost *previous = OffersReport();
    SetOffersReport(&reports);
    const auto restore = qScopeGuard([previous] { SetOffersReport(previous); });
    TAddRecyclersF form(*Road->Dm);
    DataSet &rows = *form.recprofiles;
    form.BitBtn1->click();
    ASSERT_EQ(rows.RecordCount(), 3) << Shown.join(u'\n').toStdString();
    form.BitBtn1->click();
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(u'\n').toStdString();
    EXPECT_EQ(form.BitBtn1->defaultAction(), form.AddSelectedToPosA);
    EXPECT_TRUE(form.AddSelectedToPosA->isEnabled());

    struct Row {
        const char *Name;
        double Base, Qty, RealTotal, ToOffer;
    };
    for (const Row &r : {Row{"I80", 300, 2.56, 6, 0}, Row{"S70", 5, 7.488, 9, (1.512 - 0.3744) / 1.05},
                         Row{"R60", 5, 10.528, 12, (1.472 - 0.5264) / 1.05}}) {
        ASSERT_TRUE(rows.Locate(QStringLiteral("NAME"), QLatin1String(r.Name))) << r.Name;
        const auto value = [&rows](const char *Field) { return rows.FieldByName(QLatin1String(Field))->AsFloat(); };
        EXPECT_EQ(rows.FieldByName(QStringLiteral("ColorName"))->AsString(), QString()) << r.Name;
        EXPECT_DOUBLE_EQ(value("BaseRecPercent"), r.Base) << r.Name;
        EXPECT_NEAR(value("Qty"), r.Qty, 1e-9) << r.Name;
        EXPECT_NEAR(value("RealQtyTotal"), r.RealTotal, 1e-9) << r.Name;
        EXPECT_NEAR(value("RealRecQty"), r.RealTotal - r.Qty, 1e-9) << r.Name;
        EXPECT_NEAR(value("RealRecPercent"), (r.RealTotal / r.Qty - 1) * 100, 1e-9) << r.Name;
        EXPECT_NEAR(value("QtyToOffer"), r.ToOffer, 1e-9) << r.Name;
    }

    // Report 22 prints the rows.
    form.BitBtn3->click();
    EXPECT_EQ(reports.Calls.last(), QStringLiteral("report 22 1 current -1"));
    EXPECT_EQ(ReportDataDoc().Root()->Count(), 3);

    const double before = Stored(QStringLiteral("select ZSUMB from constructions where id = 100"));
    form.BitBtn1->click();
    RoadWorld::JoinWriters();
    JoinWriter(WriterThread::Statistics);
    EXPECT_EQ(Loaded, QList<int>{GraphicPosition});
    EXPECT_EQ(Shown, QStringList{TranslateText(QStringLiteral("{Добавить выделенные позиции в стоимость заказа?}"))});
    // Per piece of the position, priced a metre with the base waste and the client's margin of 10 %.
    QStringList additions;
    for (const QString &row : StoredRows(Orders()))
        if (row.startsWith(QStringLiteral("constructions_kompl|")) && row.contains(QStringLiteral("|-1|")))
            additions << row;
    EXPECT_EQ(additions,
              (QStringList{QStringLiteral("constructions_kompl|100|2|S70|0.541714*2|S70|0.541714|1000|3|1|-1|||%1")
                               .arg(1.083428 * 11 * 1.05 * 1.1, 0, 'g', 17),
                           QStringLiteral("constructions_kompl|100|3|R60|0.450286*2|R60|0.450286|1000|1|1|-1|||%1")
                               .arg(0.900572 * 10 * 1.05 * 1.1, 0, 'g', 17)}));
    EXPECT_GT(Stored(QStringLiteral("select ZSUMB from constructions where id = 100")), before);
    const QString positions = QStringLiteral("select %1 from constructions where id = 100");
    const QString order = QStringLiteral("select %1 from offers where id = 1");
    for (const char *list : {"is99profile", "is97profile"})
        EXPECT_EQ(Road->Stored(order.arg(QLatin1String(list))).toInt(),
                  int(CRC32OfString(u',' + Road->Stored(positions.arg(QLatin1String(list))).toString())))
            << list;
    // The order's last change record is the waste's, action 10.
    FbConnection base;
    base.SetDatabaseName(Orders());
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbStatement last(base.DefaultTransaction(), QStringLiteral("select first 1 data from offers_ch where oid = 1 order by id desc"));
    last.Execute();
    ASSERT_TRUE(last.Fetch());
    TECXMLParser record;
    record.LoadFromBytesCompressed(last.Value(0).toByteArray(), 0, 0, 0);
    EXPECT_EQ(record.Root()->NamedItem(QStringLiteral("Action"))->Text(), QStringLiteral("10"));
}
