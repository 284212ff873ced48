// The commercial offers and the offer for one product over three priced orders.

#include "designed_reports_support.h"

#include "common/widget_support.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/utils/number_text.h"
#include "platform/errors.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/ui/report/report_preview.h"
#include "reports/script/sum_in_words.h"
#include "reports/ui/reports_f.h"

#include <QImage>
#include <QScopeGuard>

namespace {

class OfferTemplatesTest : public DesignedReportsTest {};

// Selecting a single order narrows the constructions data set to that order's positions, so one
// reference taken before the loop serves every order. The IDs are gathered in row order and
// compared as a list: a missing, extra or reordered position fails.
TEST_F(OfferTemplatesTest, EveryOrderHoldsItsPricedPositionsWithTheirDrawings)
{
    DataSet &rows = *World().Module().constructions;
    for (int order : DesignedReportsWorld::OrderIDs()) {
        World().SelectOrders({order});
        QList<int> positions;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            positions << rows.FieldByName(QStringLiteral("ID"))->AsInteger();
            EXPECT_GT(rows.FieldByName(QStringLiteral("ZSUM"))->AsFloat(), 0) << positions.last();
            // QImage::fromData gives a null image for empty or undecodable bytes, so this covers
            // both a missing drawing and a damaged one.
            const QImage drawing = QImage::fromData(rows.FieldByName(QStringLiteral("Constr"))->AsBytes());
            EXPECT_FALSE(drawing.isNull()) << positions.last();
        }
        EXPECT_EQ(positions, World().PositionIDs(order));
    }
}

// All orders are selected at once and each template is compared with its own goldens; SCOPED_TRACE
// names the template code in a failure.
TEST_F(OfferTemplatesTest, TheCommercialOffersPrintEachOrderOnPagesOfItsOwn)
{
    for (const char *code : {"5", "6", "25"}) {
        SCOPED_TRACE(code);
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
        const PreparedReport &pages = World().Prepare(QLatin1String(code));
        ExpectTemplateGoldens(QLatin1String(code), pages);
    }
}

TEST_F(OfferTemplatesTest, ADiscountedOrderPrintsTheOrdersTotalNamedInItsCurrency)
{
    TDM &dm = World().Module();
    dm.offers->Refresh(); // the totals of the priced positions
    World().SelectOrders({102});
    const double total = dm.offers->FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    double undiscounted = 0;
    DataSet &positions = *dm.constructions;
    for (positions.First(); !positions.Eof(); positions.Next())
        undiscounted += positions.FieldByName(QStringLiteral("ZSUM"))->AsFloat();
    // Without a real gap between the two sums, a template printing the undiscounted sum would pass
    // the checks below.
    ASSERT_GT(undiscounted - total, 0.01) << "the discount lowers the order's total";
    const QString amount = FormatFloat(QStringLiteral("#,##0.00"), total);
    const QString words = AmountInWords(total, QStringLiteral("руб."));
    // The expected words come from AmountInWords itself, so this checks separately that "руб." was
    // turned into a declined word such as "рублей" and not copied as it stands.
    ASSERT_TRUE(words.contains(QStringLiteral("рубл"))) << words.toStdString();
    for (const char *code : {"5", "6", "25"}) {
        SCOPED_TRACE(code);
        const PreparedReport &pages = World().Prepare(QLatin1String(code));
        // Texts are gathered over all pages, so a total repeated on a later page is counted too.
        QStringList totals, inWords;
        for (const PreparedPage &page : pages.Pages()) {
            for (const PreparedObject &object : page.Objects) {
                if (object.Name == QLatin1String("TotalAmount"))
                    totals << object.Text;
                else if (object.Name == QLatin1String("InWords"))
                    inWords << object.Text;
            }
        }
        // A list of exactly one entry: the total must be printed once, in the "#,##0.00" form, for
        // example 1234.5 with two decimals.
        EXPECT_EQ(totals, QStringList{amount});
        // Fatal on purpose, since the next line reads element 0.
        ASSERT_EQ(inWords.size(), 1);
        // Only the ending is compared, which leaves the caption before the colon to each template.
        EXPECT_TRUE(inWords[0].endsWith(QStringLiteral(": ") + words)) << inWords[0].toStdString();
    }
    // The world outlives this test, so the full selection is put back.
    World().SelectOrders(DesignedReportsWorld::OrderIDs());
}

TEST_F(OfferTemplatesTest, WithoutASelectedOrderAnOfferStopsWithTheSelectionMessageAndPrintsNothing)
{
    for (const char *code : {"5", "6", "25"}) {
        SCOPED_TRACE(code);
        World().SelectOrders({});
        // Pages of an earlier report may still be held here, so the count is compared with its
        // former value and not with zero.
        const int before = World().Form().Host().BrelmoxReport().Prepared().PageCount();
        try {
            World().Prepare(QLatin1String(code));
            // Reached only when Prepare returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            // The expected text goes through TranslateText as well, so the check follows the
            // current language.
            EXPECT_TRUE(error.Message().contains(
                TranslateText(QStringLiteral("{Не обнаружена выделенная запись в наборе данных}! {Повторите выделение данных}!"))))
                << error.Message().toStdString();
        }
        EXPECT_EQ(World().Form().Host().BrelmoxReport().Prepared().PageCount(), before);
    }
}

TEST_F(OfferTemplatesTest, TheOfferForOneProductPrintsTheCurrentPositionAlone)
{
    World().SelectOrders({102});
    // Index 1 is the order's second position, which tells a report that follows the current row
    // from one that just takes the first.
    World().SelectPosition(World().PositionIDs(102).at(1));
    ExpectTemplateGoldens(QStringLiteral("4"), World().Prepare(QStringLiteral("4")));
}

// A German data folder names the product line "Element"; its discount
// prints as German writes nouns, capitalised, where Russian lower-cases it.
TEST_F(OfferTemplatesTest, AGermanOfferNamesTheDiscountedLineCapitalised)
{
    World().SelectOrders({102});
    DataSet &positions = *World().Module().constructions;
    Field &stored = *positions.FieldByName(QStringLiteral("OFFER"));
    TECXMLParser offer;
    LoadFromBlob(offer, stored, 0, 0, 0);
    TECXMLParser german;
    // The change is made on a copy, so the offer as loaded stays intact for the restore.
    german.Root()->CopyFrom(offer.Root());
    TXMLItem *lines = german.Root()->NamedItem(QStringLiteral("OFFERITEMS"));
    // Only lines of type 0 are renamed; the others keep their names.
    for (int i = 0; i < lines->Count(); ++i)
        if (lines->SubItems(i)->NamedItem(QStringLiteral("type"))->AsInteger() == 0)
            lines->SubItems(i)->NamedItem(QStringLiteral("name"))->SetText(QStringLiteral("Element"));
    const auto store = [&](TECXMLParser &Document) {
        positions.Edit();
        SaveToBlob(Document, stored, 0, 0, 0);
        positions.Post();
    };
    // printed once, its positions' checksums are checked for the session
    World().Prepare(QStringLiteral("5"));
    store(german);
    // Set up before the language changes, so the guard undoes the language, the stored offer and
    // the selection even if Prepare throws.
    const auto restore = qScopeGuard([&] {
        SetCurrentLanguage(QStringLiteral("ru"));
        store(offer);
        World().SelectOrders(DesignedReportsWorld::OrderIDs());
    });
    SetCurrentLanguage(QStringLiteral("de"));
    const QStringList printed = PrintedTexts(World().Prepare(QStringLiteral("5")), QStringLiteral("Description"));
    EXPECT_TRUE(printed.join(u'\n').contains(QStringLiteral("Rabatt auf Element: 10 %"))) << printed.join(u'|').toStdString();
}

class OfferScreenshots : public DesignedReportsTest {};

TEST_F(OfferScreenshots, Preview)
{
    World().SelectOrders({101});
    // Declared before the form, which is given a pointer to these pages, so they outlive it.
    PreparedReport pages = World().Prepare(QStringLiteral("5"));
    ReportPreviewForm form;
    form.setWindowTitle(QStringLiteral("05. Предложение 1"));
    form.Preview->SetPages(&pages, form.windowTitle());
    form.resize(1024, 768);
    form.show();
    EXPECT_EQ(SaveScreenshot(form, QStringLiteral("offer_preview.png")).size(), QSize(1024, 768));
}

} // namespace
