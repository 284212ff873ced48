/*
 * Lays report bands out on pages by walking the template and the data sources together. RunPage
 * registers the aggregates, opens a page and prints title, data and summary; RunData steps through
 * a source, and PrintBand places each band at FTop, changing pages when it does not fit. The page
 * being filled is FCurrent, which joins FPages only in EndPage, so the current page number is the
 * page count plus one. Aggregates grow after a record's band is printed and return to zero after
 * their footer.
 */
#include "platform/report/report_layout.h"

#include "platform/dataset/graphic_support.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_format.h"
#include "platform/report/report_measure.h"
#include "platform/script/script_engine.h"

#include <QFile>
#include <QTextLayout>

namespace {

constexpr double FitTolerance = 0.01; // units: bands that fill a page exactly still fit it

QRectF Units(const QRectF &millimetres)
{
    return {millimetres.left() * UnitsPerMillimetre, millimetres.top() * UnitsPerMillimetre,
            millimetres.width() * UnitsPerMillimetre, millimetres.height() * UnitsPerMillimetre};
}

// The height a text needs in a memo of that width, wrapped as the memo wraps.
double TextHeight(const QString &text, const ReportObject &memo, double width)
{
    // QTextLayout does not break lines at a newline character, so newlines become line separators
    // first.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), ReportQFont(memo.Font),
                       ReportMeasureDevice());
    QTextOption option;
    option.setWrapMode(memo.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The padding is taken off both sides, and the minimum of 1 keeps the width positive in a
        // memo narrower than its padding.
        line.setLineWidth(qMax(1.0, width - 2 * ReportMemoPadding));
        height += line.height();
    }
    layout.endLayout();
    return height + 2 * ReportMemoPadding;
}

} // namespace

// Both callbacks hold the report by reference, so it must outlive the layout.
ReportLayout::ReportLayout(Report &report, int pageCount)
    : FReport(report)
    , FExpressions(report.Engine(), [&report](const QString &dataSet, const QString &field) {
        return report.DataSource(dataSet).Value(field);
    }, [&report](const QString &name) { return report.UnknownName(name); })
{
    FExpressions.SetValue(QStringLiteral("PageCount"), pageCount);
    // Gives RowNo a value for bands printed before the first record, such as the title.
    FExpressions.SetValue(QStringLiteral("RowNo"), 0);
}

PreparedReport ReportLayout::Run()
{
    for (const ReportPage &page : FReport.Template().Pages)
        RunPage(page);
    // The pages are moved out, so a layout serves for one run.
    return std::move(FPages);
}

const ReportBand *ReportLayout::Find(const QList<ReportBand> &bands, ReportBandKind kind) const
{
    for (const ReportBand &band : bands)
        if (band.Kind == kind)
            return &band;
    return nullptr;
}

const ReportBand *ReportLayout::FindNested(const ReportBand &band, ReportBandKind kind) const
{
    for (const ReportBand &child : band.Bands)
        if (child.Kind == kind)
            return &child;
    return nullptr;
}

void ReportLayout::RunPage(const ReportPage &page)
{
    // StartPage, EndPage and FreeBottom read the page through this pointer, so it is set before
    // them. The aggregates must be registered before the first record prints, because PrintRecord
    // looks up there what to add to.
    FPage = &page;
    CollectAggregates(page);
    StartPage();
    if (const ReportBand *title = Find(page.Bands, ReportBandKind::Title))
        PrintBand(*title);
    for (const ReportBand &band : page.Bands)
        if (band.Kind == ReportBandKind::Data)
            RunData(band);
    if (const ReportBand *summary = Find(page.Bands, ReportBandKind::Summary))
        PrintBand(*summary);
    EndPage();
}

// Uses the band's address as scope, just as Evaluate does when printing. With another scope the
// printed text would read a different aggregate from the one the rows feed.
QList<int> ReportLayout::AggregatesOf(const ReportBand &band)
{
    QList<int> ids;
    for (const ReportObject &object : band.Objects)
        for (const MemoTextPart &part : SplitMemoText(object.Text))
            if (part.Expression)
                ids += FExpressions.Aggregates(part.Text, &band);
    return ids;
}

// Footers inside a data band add up its rows; the summary those of the page's first data band.
void ReportLayout::CollectAggregates(const ReportPage &page)
{
    const ReportBand *first = nullptr;
    for (const ReportBand &band : page.Bands)
        if (band.Kind == ReportBandKind::Data) {
            first = first ? first : &band;
            CollectFooters(band);
        }
    // Summary aggregates get no entry in FFooterAggregates, so no footer resets them and they run
    // over the whole data band.
    if (const ReportBand *summary = Find(page.Bands, ReportBandKind::Summary); summary && first)
        FRowAggregates[first] += AggregatesOf(*summary);
}

void ReportLayout::CollectFooters(const ReportBand &data)
{
    for (const ReportBand &child : data.Bands) {
        if (child.Kind == ReportBandKind::Data) {
            CollectFooters(child);
        } else if (child.Kind == ReportBandKind::DataFooter || child.Kind == ReportBandKind::GroupFooter) {
            // The same indexes are kept twice: under the footer to know what to reset, and under
            // the data band to know what each row adds to.
            const QList<int> ids = AggregatesOf(child);
            FFooterAggregates.insert(&child, ids);
            FRowAggregates[&data] += ids;
        }
    }
}

void ReportLayout::PrintFooter(const ReportBand &band)
{
    // Printing comes first, as the reset wipes the totals the footer shows.
    PrintBand(band);
    for (int id : FFooterAggregates.value(&band))
        FExpressions.Reset(id);
}

// Prints a data band for each record of its source. A nested band comes through here once per
// master record and rewinds its source each time. An empty source prints nothing, neither header
// nor footers.
void ReportLayout::RunData(const ReportBand &band)
{
    ReportDataSource *source = &FReport.DataSource(band.DataSet);
    source->First();
    if (source->Eof())
        return;
    if (const ReportBand *header = FindNested(band, ReportBandKind::DataHeader))
        PrintBand(*header);
    const ReportBand *groupHeader = FindNested(band, ReportBandKind::GroupHeader);
    const ReportBand *groupFooter = FindNested(band, ReportBandKind::GroupFooter);
    const double columnStep = (band.ColumnWidth + band.ColumnGap) * UnitsPerMillimetre;
    QVariant group;
    int row = 0;
    int column = 0;
    for (; !source->Eof(); source->Next()) {
        ++row;
        if (band.StartNewPage && row > 1) {
            EndPage();
            StartPage();
        }
        if (groupHeader) {
            const QVariant value = Evaluate(groupHeader->Condition, *groupHeader, groupHeader->Name, 0);
            // The first row is tested separately because group starts out as an invalid value,
            // which the first real value could equal. On a change the old group's footer prints
            // before a possible page change and the new header after it.
            if (row == 1 || value != group) {
                if (row > 1 && groupFooter)
                    PrintFooter(*groupFooter);
                // each group of a document per group (an offer per order) on pages of its own
                if (row > 1 && groupHeader->StartNewPage) {
                    EndPage();
                    StartPage();
                }
                PrintBand(*groupHeader);
                group = value;
            }
        }
        // Records fill a row from left to right, and only the last column moves the page down.
        // With 3 columns of 60 mm and a gap of 5 mm they start at 0, 65 and 130 mm.
        if (band.Columns > 1) {
            const bool rowDone = column == band.Columns - 1;
            PrintRecord(band, row, column * columnStep, rowDone);
            column = rowDone ? 0 : column + 1;
        } else if (band.KeepTogether) {
            PrintRecordTogether(band, row);
        } else {
            PrintRecord(band, row);
        }
    }
    // The last row was left unfinished, so its height is still to be added or the footers would
    // print over it. Seven records in three columns end with column at 1.
    if (column > 0)
        FTop += FRowHeight;
    if (groupHeader && groupFooter)
        PrintFooter(*groupFooter);
    if (const ReportBand *footer = FindNested(band, ReportBandKind::DataFooter))
        PrintFooter(*footer);
}

void ReportLayout::PrintRecord(const ReportBand &band, int row, double left, bool advance)
{
    // Set for each record, since nested data bands overwrite RowNo with their own count.
    FExpressions.SetValue(QStringLiteral("RowNo"), row);
    PrintBand(band, left, advance);
    // The values are read from the current record, so this must happen before RunData moves the
    // source on. The band itself is already printed and shows the totals without this row.
    for (int id : FRowAggregates.value(&band))
        FExpressions.Accumulate(id);
    for (const ReportBand &child : band.Bands)
        if (child.Kind == ReportBandKind::Data)
            RunData(child);
}

// Prints the record as a trial and compares page counts. If it ran over, the saved state is put
// back, the page is closed and the record is printed again on a new one. Nested sources need no
// restoring, because RunData rewinds them.
void ReportLayout::PrintRecordTogether(const ReportBand &band, int row)
{
    const PreparedReport pages = FPages;
    const PreparedPage current = FCurrent;
    const double top = FTop;
    const int bandIndex = FBandIndex;
    const QList<ReportAggregate> aggregates = FExpressions.AggregateState();
    PrintRecord(band, row);
    // A record that began at the top of the body gains nothing from a fresh page, so its break
    // stays.
    if (FPages.PageCount() == pages.PageCount() || top <= FBodyTop + FitTolerance)
        return;
    FPages = pages;
    FCurrent = current;
    FTop = top;
    FBandIndex = bandIndex;
    // Without this the rows of the abandoned attempt would be added twice.
    FExpressions.SetAggregateState(aggregates);
    // the page left behind is numbered as before the record began it
    FExpressions.SetValue(QStringLiteral("PageNo"), FPages.PageCount() + 1);
    EndPage();
    StartPage();
    PrintRecord(band, row);
}

double ReportLayout::FreeBottom() const
{
    // The space of the page footer is reserved by its template height, whether or not the footer
    // has been printed yet.
    double bottom = FCurrent.Size.height() - FCurrent.Margins.bottom();
    if (const ReportBand *footer = Find(FPage->Bands, ReportBandKind::PageFooter))
        bottom -= footer->Height * UnitsPerMillimetre;
    return bottom;
}

void ReportLayout::StartPage()
{
    const ReportPage &page = *FPage;
    FCurrent = PreparedPage{};
    FCurrent.Size = page.PaperSize * UnitsPerMillimetre;
    FCurrent.Margins = page.Margins * UnitsPerMillimetre;
    FTop = FCurrent.Margins.top();
    FBandIndex = 0;
    // Set before the header prints, as the header may show it.
    FExpressions.SetValue(QStringLiteral("PageNo"), FPages.PageCount() + 1);
    // The first page means the first of the whole report, not the first of each template page.
    if (const ReportBand *header = Find(page.Bands, ReportBandKind::PageHeader);
        header && (header->PrintOnFirstPage || FPages.PageCount() > 0))
        PrintBand(*header);
    // Taken after the header, so PrintRecordTogether can tell whether a record started at the top
    // of the body.
    FBodyTop = FTop;
}

void ReportLayout::EndPage()
{
    if (const ReportBand *footer = Find(FPage->Bands, ReportBandKind::PageFooter)) {
        // Puts the footer into the space FreeBottom reserves, however far the bands reached.
        FTop = FreeBottom();
        PrintBand(*footer);
    }
    // FCurrent is moved away, so StartPage has to run before anything else is printed.
    FPages.AddPage(std::move(FCurrent));
}

void ReportLayout::PrintBand(const ReportBand &band, double left, bool advance)
{
    double height = band.Height * UnitsPerMillimetre;
    // The objects are built before the fit is tested, because a growing or shrinking band has its
    // final height only then.
    QList<PreparedObject> objects = Objects(band, height);
    // Page headers and footers are printed from within StartPage and EndPage; letting them break
    // the page would call those methods again.
    const bool paged = band.Kind != ReportBandKind::PageHeader && band.Kind != ReportBandKind::PageFooter;
    // Only the first column may change the page, so the records of one row stay side by side.
    const bool rowStart = left == 0;
    // A band that does not fit starts a new page, unless the page holds nothing else to move it from.
    if (paged && rowStart && FTop + height > FreeBottom() + FitTolerance && !FCurrent.Objects.isEmpty()) {
        EndPage();
        StartPage();
    }
    for (PreparedObject &object : objects) {
        object.Rect.translate(FCurrent.Margins.left() + left, FTop);
        object.BandIndex = FBandIndex;
        FCurrent.Objects.append(std::move(object));
    }
    // Objects of one printed band share an index, which counts from 0 on each page.
    ++FBandIndex;
    // A row is as tall as its tallest column: heights of 10, 14 and 12 move the page down by 14.
    FRowHeight = rowStart ? height : qMax(FRowHeight, height);
    if (advance)
        FTop += FRowHeight;
}

// Builds the objects with positions relative to the band and adjusts height, which comes in as the
// template's height and goes out as the one to print.
QList<PreparedObject> ReportLayout::Objects(const ReportBand &band, double &height)
{
    QList<PreparedObject> objects;
    double grown = 0;
    for (const ReportObject &source : band.Objects) {
        PreparedObject object;
        object.Kind = source.Kind;
        object.Name = source.Name;
        object.BandKind = band.Kind;
        object.BandName = band.Name;
        object.Rect = Units(source.Rect);
        object.Shape = source.Shape;
        object.BarcodeKind = source.BarcodeKind;
        object.Style = FPages.Style({source.Font, source.Alignment, source.WordWrap, source.Rotation, source.Frame,
                                     source.Fill});
        if (source.Kind == ReportObjectKind::Memo || source.Kind == ReportObjectKind::Barcode)
            object.Text = MemoText(source, band);
        if (source.Kind == ReportObjectKind::Picture)
            object.Image = Picture(source);
        // Only the memo's rectangle grows, never below its template height. Neighbouring objects
        // keep their places.
        if (source.Kind == ReportObjectKind::Memo && band.CanGrow)
            object.Rect.setHeight(qMax(object.Rect.height(), TextHeight(object.Text, source, object.Rect.width())));
        grown = qMax(grown, object.Rect.bottom());
        objects.append(std::move(object));
    }
    // With both flags set the band ends exactly at its lowest object. With a height of 20 and a
    // lowest edge at 12, CanShrink gives 12; with an edge at 30, CanGrow gives 30. Shrinking does
    // not reduce the objects themselves.
    if (band.CanGrow)
        height = qMax(height, grown);
    if (band.CanShrink)
        height = qMin(height, grown);
    return objects;
}

QString ReportLayout::MemoText(const ReportObject &memo, const ReportBand &band)
{
    QString text;
    for (const MemoTextPart &part : SplitMemoText(memo.Text)) {
        // The template's own words are keys: they are measured and printed in
        // the user's language.
        if (!part.Expression) {
            text += Exception::Translate(part.Text);
            continue;
        }
        text += ReportDisplayText(Evaluate(part.Text, band, memo.Name, part.Offset), memo.DisplayFormat,
                                  FReport.Engine().FormatSettings());
    }
    return text;
}

std::shared_ptr<const PreparedImage> ReportLayout::Picture(const ReportObject &picture)
{
    QByteArray bytes;
    switch (picture.PictureSource) {
    case ReportPictureSource::Embedded: bytes = picture.Image; break;
    // A bitmap stored behind its header prints as the bitmap.
    case ReportPictureSource::Field:
        bytes = StoredPictureBytes(FReport.DataSource(picture.DataSet).Value(picture.Field).toByteArray());
        break;
    case ReportPictureSource::File: {
        // A picture without a file name prints empty, whereas a named file that cannot be opened
        // stops the report.
        if (picture.FileName.isEmpty())
            break;
        auto found = FPictureFiles.find(picture.FileName);
        if (found == FPictureFiles.end()) {
            QFile file(picture.FileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {picture.FileName, file.errorString()});
            found = FPictureFiles.insert(picture.FileName, file.readAll());
        }
        bytes = *found;
        break;
    }
    }
    // A null result stands for no picture data.
    return bytes.isEmpty() ? nullptr : FPages.Image(bytes);
}

QVariant ReportLayout::Evaluate(const QString &expression, const ReportBand &band, const QString &objectName, int offset)
{
    try {
        return FExpressions.Evaluate(expression, &band);
    } catch (const Exception &error) { // the script's, or a source's for a field read directly
        // The offset is zero-based and the message counts from 1. It gives the place of the
        // expression within the memo's text; a group condition passes 0 and is reported at
        // position 1.
        throw EReportError(QStringLiteral("{Ошибка в выражении объекта %s, позиция %d}: %s"),
                           {objectName, QString::number(offset + 1), error.Summary()});
    }
}
