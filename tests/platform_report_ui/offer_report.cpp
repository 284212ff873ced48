/*
 * Binds two sources of computed values to a report and loads the offer template, so that pages can
 * be prepared without a database. Moving to an item record stores its number in FItem, from which
 * the value callback works out each field.
 */
#include "offer_report.h"

#include "common/test_support.h"

OfferReport::OfferReport()
{
    FOrders.SetRecordCount(1);
    FOrders.SetOnValue([](const QString &field) {
        if (field == QLatin1String("CLIENT"))
            return QVariant(QStringLiteral("ООО «Светлый дом»"));
        return field == QLatin1String("LABEL") ? QVariant(QStringLiteral("A1Z31")) : QVariant(101);
    });
    FItems.SetRecordCount(80);
    FItems.SetOnMove([this](int record) { FItem = record; });
    FItems.SetOnValue([this](const QString &field) {
        if (field == QLatin1String("NAME"))
            return QVariant(QStringLiteral("Окно ПВХ %1×1400, %2 створки").arg(900 + 10 * FItem).arg(1 + FItem % 3));
        if (field == QLatin1String("QTY"))
            return QVariant(1 + FItem % 4);
        // Quantity times unit price: record 5 gives 2 * 12750 = 25500.
        return QVariant((1 + FItem % 4) * (12000 + 150 * FItem));
    });
    // Both sources are declared before the report and so are destroyed after it.
    FReport.AddDataSource(&FOrders);
    FReport.AddDataSource(&FItems);
    FReport.LoadTemplateFile(TemplateFile());
}

QString OfferReport::TemplateFile()
{
    return FixturePath(QStringLiteral("reports/offer_paint.fr3"));
}

PreparedReport &OfferReport::Prepare()
{
    FReport.PrepareReport();
    return FReport.Prepared();
}
