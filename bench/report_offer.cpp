/*
 * Builds the report that the benchmarks share: a page header and a data band of six memos, fed
 * with 2000 records by a user data source. Moving to a record stores its row in FRow, and a field
 * such as C3 is then answered with Cell(FRow, 3), so the texts are computed on demand. Prepare can
 * be called repeatedly; the pages it returns belong to the OfferReport and live no longer than it
 * does.
 */
#include "report_offer.h"

namespace ReportOffer {

QString Cell(int row, int column)
{
    static const QString Words[] = {QStringLiteral("Окно ПВХ"),   QStringLiteral("Профиль"),
                                    QStringLiteral("Стекло"),     QStringLiteral("Фурнитура"),
                                    QStringLiteral("Подоконник"), QStringLiteral("Монтаж")};
    // The number differs for every cell, so no two texts are equal: row 2, column 3 gives 2 * 6 +
    // 3 = 15. The column must be 0 to 5.
    return Words[column] + QStringLiteral(" %1").arg(row * Columns + column);
}

ReportFont CellFont()
{
    ReportFont font;
    font.Family = QStringLiteral("DejaVu Sans");
    font.Size = 8;
    return font;
}

ReportTemplate Template()
{
    ReportPage page;
    ReportBand header;
    header.Kind = ReportBandKind::PageHeader;
    header.Name = QStringLiteral("Header");
    header.Height = 10;
    ReportObject title;
    title.Name = QStringLiteral("Title");
    title.Rect = QRectF(0, 0, 180, 10);
    title.Text = QStringLiteral("Коммерческое предложение, лист [PageNo]");
    header.Objects = {title};
    ReportBand data;
    data.Name = QStringLiteral("Rows");
    data.DataSet = QStringLiteral("Items");
    data.Height = 6.5;
    data.CanGrow = true;
    for (int column = 0; column < Columns; ++column) {
        ReportObject memo;
        memo.Name = QStringLiteral("Cell%1").arg(column);
        memo.Rect = QRectF(column * ColumnWidth, 0, ColumnWidth, 6.5);
        memo.Text = QStringLiteral("[Items.\"C%1\"]").arg(column);
        memo.Font = CellFont();
        memo.Frame.Sides = FrameAll;
        data.Objects.append(memo);
    }
    page.Bands = {header, data};
    ReportTemplate report;
    report.Pages = {page};
    return report;
}

OfferReport::OfferReport()
{
    FItems.SetRecordCount(Rows);
    // The callbacks capture this, so the object must stay at one address.
    FItems.SetOnMove([this](int record) { FRow = record; });
    FItems.SetOnValue([this](const QString &field) { return Cell(FRow, field.mid(1).toInt()); });
    FReport.AddDataSource(&FItems);
    FReport.SetTemplate(Template());
}

const PreparedReport &OfferReport::Prepare()
{
    FReport.PrepareReport();
    return FReport.Prepared();
}

} // namespace ReportOffer
