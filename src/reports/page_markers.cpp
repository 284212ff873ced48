/*
 * Goes through the finished pages of a report, gathers the file and mail markers written in memo
 * texts, translates the texts and places a credit memo. ProcessReportPages drives it page by page:
 * markers are read from a memo's text before that text is translated, and the credit is added
 * after the page's other memos are done. It may run repeatedly on the same pages, because
 * AddCreditMemo removes the credit it finds before adding a new one.
 */
#include "reports/page_markers.h"

#include "foundation/lang/translation.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_measure.h"

#include <algorithm>

namespace {

// Credit memo geometry, in page units.
constexpr double CreditHeight = 400 / 26.5;
constexpr double CreditFallback = 500 / 26.5;
constexpr double CreditFontSize = 6;
const QString CreditName = QStringLiteral("BrelmoxCredit");

// Finds the group by exact, case-sensitive name or appends an empty one. The reference points into
// Groups and holds only until the next group is appended, so callers use it at once.
template <typename Marker> QList<Marker> &GroupOf(QList<MarkerGroup<Marker>> &Groups, const QString &Name)
{
    for (MarkerGroup<Marker> &group : Groups)
        if (group.Name == Name)
            return group.Items;
    Groups.append({Name, {}});
    return Groups.last().Items;
}

// Trailing parts of a marker may be left out; they read as empty.
QString Part(const QStringList &Parts, int Index)
{
    return Index < Parts.size() ? Parts.at(Index) : QString();
}

bool StartsWithFolded(const QString &Text, QLatin1String Prefix)
{
    return Text.startsWith(Prefix, Qt::CaseInsensitive);
}

// Object positions count from the margins, so both margins come off the page size: a page 210 wide
// with margins of 10 lets an object reach 190.
bool FitsPage(const PreparedPage &Page, const QRectF &Rect)
{
    const QMarginsF &m = Page.Margins;
    return Rect.left() >= 0 && Rect.left() + Rect.width() <= Page.Size.width() - m.left() - m.right() &&
           Rect.top() >= 0 && Rect.top() + Rect.height() <= Page.Size.height() - m.top() - m.bottom();
}

// Puts the credit where an earlier one stood, else at the top left corner of the printable area,
// and moves it to the fallback place when it would not fit.
void AddCreditMemo(PreparedReport &Pages, int PageIndex, const QString &Credit)
{
    const PreparedPage &page = Pages.Page(PageIndex);
    QPointF place(0, 0);
    qsizetype old = -1;
    // A credit already in the page header is known by its text, as it may bear any name.
    for (qsizetype index : page.MemosOfLastBand(ReportBandKind::PageHeader))
        if (page.Objects.at(index).Text.startsWith(Credit))
            old = index;
    // Pages are processed again before each output is written: the memo
    // added last time takes the place of the header's.
    for (qsizetype index = 0; index < page.Objects.size(); ++index)
        if (page.Objects.at(index).BandIndex < 0 && page.Objects.at(index).Name == CreditName)
            old = index;
    if (old >= 0) {
        // Copied before the removal, which takes the object away; afterwards the page is fetched
        // anew.
        place = page.Objects.at(old).Rect.topLeft();
        Pages.RemoveObject(PageIndex, old);
    }
    const QPointF fallback(CreditFallback, CreditFallback);
    // An empty size tests the corner alone; the full rectangle is tested once the text width is
    // known.
    if (!FitsPage(Pages.Page(PageIndex), QRectF(place, QSizeF(0, 0))))
        place = fallback;

    PreparedStyle style;
    style.Font.Size = CreditFontSize;
    style.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    style.WordWrap = false;
    style.Fill = Qt::white;
    PreparedObject memo;
    memo.Name = CreditName;
    memo.Text = Credit;
    memo.Style = Pages.Style(style);
    const double width = ReportTextWidth(Credit, style.Font) + 2 * ReportMemoPadding;
    memo.Rect = QRectF(place, QSizeF(width, CreditHeight));
    if (!FitsPage(Pages.Page(PageIndex), memo.Rect))
        memo.Rect.moveTopLeft(fallback);
    Pages.AddMemo(PageIndex, std::move(memo), false);
}

} // namespace

QString CreditLine()
{
    return TranslateText(QStringLiteral("{Подготовлено в программе}")) + QStringLiteral(" Brelmox");
}

PageMarkers ProcessReportPages(PreparedReport &Pages, int First, const QString &ReportName)
{
    PageMarkers markers;
    const bool labels = ReportName.toUpper().contains(QStringLiteral("ЭТИКЕТК"));
    const QString credit = CreditLine();
    // A negative First counts as 0, and one past the last page leaves nothing to do.
    for (int pageIndex = qMax(First, 0); pageIndex < Pages.PageCount(); ++pageIndex) {
        for (qsizetype index = 0; index < Pages.Page(pageIndex).Objects.size(); ++index) {
            const PreparedObject &object = Pages.Page(pageIndex).Objects.at(index);
            if (object.Kind != ReportObjectKind::Memo)
                continue;
            // A copy, so that the text does not depend on the object once SetObjectText has run.
            const QString text = object.Text;
            if (StartsWithFolded(text, QLatin1String("FILENAME="))) {
                // "FILENAME=a.pdf=2=1" gives the file a.pdf, Sort "2" and Copy "1". The equals
                // sign always separates, so no part can contain one.
                const QStringList parts = text.mid(9).split(QLatin1Char('='));
                GroupOf(markers.Files, parts.at(0)).append({pageIndex, Part(parts, 1), Part(parts, 2)});
            } else if (StartsWithFolded(text, QLatin1String("EMAIL="))) {
                const QStringList parts = text.mid(6).split(QLatin1Char('='));
                GroupOf(markers.Mails, parts.at(0))
                    .append({pageIndex, Part(parts, 1), Part(parts, 2), Part(parts, 3)});
            }
            if (text.contains(QLatin1Char('{'))) {
                // Written back only when changed, which spares the page needless edits.
                const QString translated = TranslateText(text);
                if (translated != text)
                    Pages.SetObjectText(pageIndex, index, translated);
            }
        }
        if (!labels)
            AddCreditMemo(Pages, pageIndex, credit);
    }
    // Keys compare as text, so "10" comes before "2"; pages with equal keys keep their page order.
    for (MarkerGroup<FileMarker> &group : markers.Files)
        std::stable_sort(group.Items.begin(), group.Items.end(), [](const FileMarker &a, const FileMarker &b) {
            return a.Copy != b.Copy ? a.Copy < b.Copy : a.Sort < b.Sort;
        });
    return markers;
}
