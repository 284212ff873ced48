// A company logo picked as a Windows metafile, as the settings keep it (drawn
// by the office and stored as PNG), on the commercial offer.

#include "designed_reports_support.h"

#include "common/metafile_samples.h"
#include "common/widget_support.h"
#include "data/dm/dm_f.h"
#include "foundation/office/office_metafiles.h"
#include "foundation/office/office_suite.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/metafile_picture.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_preview.h"

#include <QImage>

namespace {

class MetafileLogoOffice : public DesignedReportsTest {
protected:
    void SetUp() override
    {
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; a metafile logo needs LibreOffice";
        InstallOfficeMetafileRenderer();
    }
    void TearDown() override
    {
        LogoItem()->SetText(QString());
        SetMetafileRenderer({});
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
    }
    // The session's logo, as the report start reads it.
    static TXMLItem *LogoItem()
    {
        const int client = World().Module().GetClientID();
        return World().Module().GlobalConfigDoc().Root()->NamedItem(
            QStringLiteral("LogoPNG") + (client > 0 ? QString::number(client) : QString()));
    }
};

// The logo shows on the offer's first page: a picture object holds the
// drawn metafile's red square.
TEST_F(MetafileLogoOffice, AWmfLogoShowsOnTheOffer)
{
    QByteArray png;
    BitmapToStream(DecodePicture(RedSquareWmf()), png);
    LogoItem()->SetText(StreamToHex(png));
    World().SelectOrders({101});
    PreparedReport pages = World().Prepare(QStringLiteral("5"));
    ASSERT_GT(pages.PageCount(), 0);

    ReportPreviewForm form;
    form.setWindowTitle(QStringLiteral("05. Предложение 1"));
    form.Preview->SetPages(&pages, form.windowTitle());
    form.resize(1024, 768);
    form.show();
    EXPECT_TRUE(ShowsRed(SaveScreenshot(form, QStringLiteral("offer_metafile_logo.png"))))
        << "the logo's red square is not on the page";
}

} // namespace
