/*
 * Checks what ProcessReportPages does to finished pages: it places the credit memo, and it
 * collects FILENAME= and EMAIL= memos into groups of pages returned as PageMarkers. Pages are
 * built in memory from lists of memos, and Credits reads the credit positions back.
 */
#include "platform/report/prepared_report.h"
#include "reports/page_markers.h"

#include <gtest/gtest.h>

namespace {

// The defaults put a 100 by 20 memo well inside the page, so a test names a position or band only
// when it matters.
PreparedObject Memo(const QString &Text, QPointF At = {10, 10}, ReportBandKind Band = ReportBandKind::Data)
{
    PreparedObject memo;
    memo.Text = Text;
    memo.Rect = QRectF(At, QSizeF(100, 20));
    memo.BandKind = Band;
    memo.BandIndex = 0;
    return memo;
}

// A report of A4 pages, each holding the memos given for it.
PreparedReport Pages(const QList<QList<PreparedObject>> &Memos)
{
    PreparedReport pages;
    for (const QList<PreparedObject> &objects : Memos) {
        PreparedPage page;
        page.Size = QSizeF(794, 1123);
        page.Margins = QMarginsF(38, 38, 38, 38);
        pages.AddPage(page);
        for (const PreparedObject &object : objects)
            pages.AddMemo(pages.PageCount() - 1, object, false);
    }
    return pages;
}

// The credit memos of a page.
QList<QRectF> Credits(const PreparedReport &Pages, int Page)
{
    QList<QRectF> found;
    for (const PreparedObject &object : Pages.Page(Page).Objects)
        if (object.Text.startsWith(CreditLine()))
            found << object.Rect;
    return found;
}

TEST(PageMarkers, EveryPageButLabelsGetsOneCreditMemo)
{
    // Three starting states: no credit memo, one inside the page, and one at x 5000 on a page 794
    // wide.
    PreparedReport pages = Pages({{Memo(QStringLiteral("a"))},
                                  {Memo(CreditLine(), {200, 5}, ReportBandKind::PageHeader)},
                                  {Memo(CreditLine(), {5000, 5}, ReportBandKind::PageHeader)}});
    ProcessReportPages(pages, 0, QStringLiteral("Предложение"));
    // The expected width is read from the result itself, so only the corner and the height of 400
    // / 26.5, about 15.1, are really checked.
    EXPECT_EQ(Credits(pages, 0), QList<QRectF>{QRectF(0, 0, Credits(pages, 0).value(0).width(), 400 / 26.5)});
    EXPECT_EQ(Credits(pages, 1).value(0).topLeft(), QPointF(200, 5));
    // The memo outside the page is brought back to about 18.9 from the left and top, while the one
    // at 200, 5 stays put.
    EXPECT_EQ(Credits(pages, 2).value(0).topLeft(), QPointF(500 / 26.5, 500 / 26.5));
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(Credits(pages, page).size(), 1);

    // Processing again moves no memo and adds none.
    ProcessReportPages(pages, 0, QStringLiteral("Предложение"));
    EXPECT_EQ(Credits(pages, 1).size(), 1);
    EXPECT_EQ(Credits(pages, 1).value(0).topLeft(), QPointF(200, 5));

    PreparedReport labels = Pages({{Memo(QStringLiteral("a"))}});
    // The report title alone makes the difference here; the page is the same as the first one
    // above.
    ProcessReportPages(labels, 0, QStringLiteral("Этикетки на изделия"));
    EXPECT_TRUE(Credits(labels, 0).isEmpty());
}

TEST(PageMarkers, FileAndMailMarkersGroupTheirPages)
{
    PreparedReport pages = Pages({{Memo(QStringLiteral("FILENAME=/tmp/a.pdf=2=1"))},
                                  {Memo(QStringLiteral("filename=/tmp/a.pdf=1=1"))},
                                  {Memo(QStringLiteral("FILENAME=/tmp/b.fp3"))},
                                  {Memo(QStringLiteral("EMAIL=x@example.org=Тема=Текст=offer.pdf"))}});
    // Processing starts at page 1. The keyword there is in lower case and still forms a group, so
    // case does not matter.
    const PageMarkers markers = ProcessReportPages(pages, 1, QString());
    ASSERT_EQ(markers.Files.size(), 2);
    EXPECT_EQ(markers.Files[0].Name, QStringLiteral("/tmp/a.pdf"));
    ASSERT_EQ(markers.Files[0].Items.size(), 1); // page 0 lies before the first page processed
    EXPECT_EQ(markers.Files[0].Items[0].NO, 1);
    // This marker ends after the file name, which leaves its sort key empty.
    EXPECT_EQ(markers.Files[1].Items[0].Sort, QString());
    ASSERT_EQ(markers.Mails.size(), 1);
    EXPECT_EQ(markers.Mails[0].Name, QStringLiteral("x@example.org"));
    // The parts after the address are the subject, the text and the attachment name.
    EXPECT_EQ(markers.Mails[0].Items[0].E_SUB, QStringLiteral("Тема"));
    EXPECT_EQ(markers.Mails[0].Items[0].E_FILE, QStringLiteral("offer.pdf"));

    PreparedReport all = Pages({{Memo(QStringLiteral("FILENAME=f.pdf=2=1"))}, {Memo(QStringLiteral("FILENAME=f.pdf=1=1"))}});
    const PageMarkers sorted = ProcessReportPages(all, 0, QString());
    // Page 0 carries 2 after the file name and page 1 carries 1, so page 1 comes first: the key
    // decides, not the page order.
    EXPECT_EQ(sorted.Files[0].Items[0].NO, 1);
    EXPECT_EQ(sorted.Files[0].Items[1].NO, 0);
}

} // namespace
