// The catalogue pictures of the data modules on the session's databases, as
// dealer catalogues store bitmaps: behind an 8-byte header.

#include "../data/dm/dm_test_support.h"
#include "common/test_support.h"

#include "calc/datamodule/dmr.h"
#include "data/brsrv.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/graphic_support.h"
#include "platform/report/report.h"
#include "platform/report/report_template.h"
#include "reports/report_data_sets.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ModulePicturesTest : public DMTest {
protected:
    void TearDown() override
    {
        DMr = nullptr;
        dmr.reset();
        DM = nullptr;
        BRSRV = nullptr;
        DMTest::TearDown();
    }
    void StartModules()
    {
        Start();
        BRSRV = module.get();
        DM = dm.get();
        dmr = std::make_unique<TDMr>(*module);
        DMr = dmr.get();
        DMr->t_parts->Open();
    }

    std::unique_ptr<TDMr> dmr;
};

// A data band over the source with the picture of its field.
ReportBand PictureBand(const QString &Source, const QString &FieldName)
{
    ReportObject picture;
    picture.Kind = ReportObjectKind::Picture;
    picture.Name = Source + QStringLiteral("Picture");
    picture.Rect = QRectF(0, 0, 30, 15);
    picture.PictureSource = ReportPictureSource::Field;
    picture.DataSet = Source;
    picture.Field = FieldName;
    ReportBand band;
    band.DataSet = Source;
    band.Height = 15;
    band.Objects = {picture};
    return band;
}

} // namespace

// The goods of the calculation module, the accessories and notices of the
// main module show the headered bitmap, the description pictures of the
// systems and glass types are picture fields too, and the goods and accessory
// tables of the reports print it.
TEST_F(ModulePicturesTest, HeaderedBitmapsAreShownAndPrinted)
{
    const QByteArray stored = HeaderedBitmap(12, 6, qRgb(0, 0, 255));
    for (const char *table : {"goods (id, mat_name, img)", "kompl (id, name, img)", "notice (id, name, img)"})
        Exec(Catalogue, QStringLiteral("insert into %1 values (9001, 'Рисунок', ?)").arg(QLatin1String(table)), {stored});
    StartModules();

    const std::pair<DataSet *, const char *> shown[] = {{DMr->t_parts, "IMG"}, {DM->kompl, "IMG"}, {DM->Notice, "IMG"}};
    for (const auto &[set, name] : shown) {
        ASSERT_TRUE(set->Locate(QStringLiteral("ID"), 9001)) << set->Name().toStdString();
        const QImage picture = PictureOf(*set->FieldByName(QLatin1String(name)));
        EXPECT_EQ(picture.size(), QSize(12, 6)) << set->Name().toStdString();
        EXPECT_EQ(picture.pixel(2, 2), qRgb(0, 0, 255)) << set->Name().toStdString();
    }
    for (DataSet *set : {DM->profsys, DM->furn, DM->panetypes, DM->t_pricl, DM->t_rassh})
        EXPECT_NE(dynamic_cast<TEnhBlobField *>(set->FieldByName(QStringLiteral("DSC_IMG"))), nullptr)
            << set->Name().toStdString();

    ReportDataSets sets(*DM, DMr, nullptr, {}, {});
    Report report;
    for (const auto &source : sets.Sources())
        report.AddDataSource(source.get());
    ReportTemplate text;
    text.Pages = {ReportPage{}};
    text.Pages[0].Bands = {PictureBand(QStringLiteral("goods_table"), QStringLiteral("IMG")),
                           PictureBand(QStringLiteral("kompl_table"), QStringLiteral("IMG"))};
    report.SetTemplate(text);
    report.PrepareReport();
    QStringList printed;
    for (int page = 0; page < report.Prepared().PageCount(); ++page)
        for (const PreparedObject &object : report.Prepared().Page(page).Objects)
            if (object.Image && QImage::fromData(object.Image->Data).size() == QSize(12, 6))
                printed << object.Name;
    EXPECT_EQ(printed, (QStringList{QStringLiteral("goods_tablePicture"), QStringLiteral("kompl_tablePicture")}));
}
