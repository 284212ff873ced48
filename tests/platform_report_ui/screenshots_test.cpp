/*
 * Renders the preview window and the report designer to picture files at fixed sizes. The fixture
 * sees to it that texts in translation braces are shown without them: it installs a simple
 * translator for the time of a test, but only when none is active yet. Each test sets up the offer
 * first and then builds a window on top of it.
 */
#include "offer_report.h"

#include "common/widget_support.h"
#include "platform/errors.h"
#include "platform/ui/report/report_designer.h"
#include "platform/ui/report/report_preview.h"
#include "platform/script/script_engine.h"

#include <QTreeWidget>

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The texts as the Russian user sees them: without their translation braces,
// unless the run's language has put the dictionary's translator in place.
class ReportScreenshots : public testing::Test {
protected:
    void SetUp() override
    {
        // A text that comes back unchanged means no translator is in place. The answer is kept so
        // that TearDown removes only what SetUp installed.
        FOwnTranslator = Exception::Translate(QStringLiteral("{x}")) == QLatin1String("{x}");
        if (!FOwnTranslator)
            return;
        // {x} becomes x, while a text with something after the closing brace stays as it is.
        Exception::SetTranslator([](const QString &text) {
            return text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')) ? text.mid(1, text.size() - 2)
                                                                                         : text;
        });
    }
    void TearDown() override
    {
        if (FOwnTranslator)
            Exception::SetTranslator({});
    }
    bool FOwnTranslator = false;
};

TEST_F(ReportScreenshots, Preview)
{
    OfferReport offer;
    PreparedReport &pages = offer.Prepare();
    ReportPreviewForm form;
    form.setWindowTitle(QStringLiteral("Коммерческое предложение"));
    form.Preview->SetPages(&pages, form.windowTitle());
    form.resize(1024, 768);
    form.show();
    const QImage picture = SaveScreenshot(form, QStringLiteral("report_preview.png"));
    EXPECT_EQ(picture.size(), QSize(1024, 768));
}

TEST_F(ReportScreenshots, Designer)
{
    OfferReport offer;
    offer.Get().Engine().AddFunction(
        QStringLiteral("function OfferTotal(Id: Integer): Double;"),
        [](const QString &, std::vector<ScriptValue> &) { return ScriptValue(); }, QStringLiteral("Brelmox"),
        QStringLiteral("Сумма заказа со скидками"));
    ReportDesignerForm form(offer.Get());
    const QList<TemplateElement> bands = PageBands(form.Template(), 0);
    // The selection below reads bands[0], so an empty list must end the test here.
    ASSERT_FALSE(bands.isEmpty());
    form.Select({0, bands[0].Bands, 2});
    form.resize(1280, 800);
    form.show();
    const QImage picture = SaveScreenshot(form, QStringLiteral("report_designer.png"));
    EXPECT_EQ(picture.size(), QSize(1280, 800));
}

} // namespace
