/*
 * Holds prepared pages and lets their objects share styles and images. Objects coming in through
 * AddPage or AddMemo pass through Adopt, which swaps their style and image pointers for this
 * report's own, found by value for a style and by content hash for an image. AppendPages and
 * CopyPages go through AddPage, and access by page number is checked in CheckedPage.
 */
#include "platform/report/prepared_report.h"

#include "platform/errors.h"
#include "platform/report/report_measure.h"

#include <QCryptographicHash>
#include <QSet>

namespace {

// Room a memo leaves between its frame and its text, on each side.

} // namespace

QList<qsizetype> PreparedPage::MemosOfLastBand(ReportBandKind kind) const
{
    // The first pass finds the highest band number of the kind, the second collects its memos:
    // with Data memos in bands 1, 2 and 4 the result holds those of band 4. Objects numbered -1
    // are passed over.
    int last = -1;
    for (const PreparedObject &object : Objects)
        if (object.BandKind == kind && object.BandIndex >= 0)
            last = qMax(last, object.BandIndex);
    QList<qsizetype> memos;
    if (last < 0)
        return memos;
    // Band numbers run across the whole page whatever the kind, so the number alone picks the
    // band.
    for (qsizetype i = 0; i < Objects.size(); ++i)
        if (Objects[i].Kind == ReportObjectKind::Memo && Objects[i].BandIndex == last)
            memos.append(i);
    return memos;
}

const PreparedPage &PreparedReport::Page(int index) const
{
    return const_cast<PreparedReport *>(this)->CheckedPage(index);
}

PreparedPage &PreparedReport::CheckedPage(int index)
{
    if (index < 0 || index >= FPages.size())
        throw ERangeError(QStringLiteral("{Нет страницы с номером %d}"), {QString::number(index)});
    return FPages[index];
}

void PreparedReport::AddPage(PreparedPage page)
{
    for (PreparedObject &object : page.Objects)
        Adopt(object);
    FPages.append(std::move(page));
}

void PreparedReport::Clear()
{
    FPages.clear();
    FStyles.clear();
    FImages.clear();
}

void PreparedReport::DeleteFirstPages(int count)
{
    // A count of -1 becomes 0, and 9 with 4 pages becomes 4; styles and images stay in the tables.
    FPages.remove(0, qBound(0, count, int(FPages.size())));
}

void PreparedReport::AppendPages(const PreparedReport &source)
{
    const QList<PreparedPage> pages = source.FPages; // the source may be this report
    for (const PreparedPage &page : pages)
        AddPage(page);
}

void PreparedReport::CopyPages(const PreparedReport &source, const QList<int> &indexes)
{
    // Gathered first, so a bad index throws before a page is added, and the source may be this
    // report.
    QList<PreparedPage> pages;
    for (int index : indexes)
        pages.append(source.Page(index));
    for (const PreparedPage &page : pages)
        AddPage(page);
}

qsizetype PreparedReport::AddMemo(int page, PreparedObject memo, bool autoWidth)
{
    PreparedPage &target = CheckedPage(page);
    memo.Kind = ReportObjectKind::Memo;
    // The automatic width below reads the style's font, so the memo needs a style by now.
    if (!memo.Style)
        memo.Style = Style({});
    Adopt(memo);
    if (autoWidth)
        memo.Rect.setWidth(ReportTextWidth(memo.Text, memo.Style->Font) + 2 * ReportMemoPadding);
    target.Objects.append(std::move(memo));
    return target.Objects.size() - 1;
}

void PreparedReport::RemoveObject(int page, qsizetype index)
{
    PreparedPage &target = CheckedPage(page);
    if (index < 0 || index >= target.Objects.size())
        throw ERangeError(QStringLiteral("{Нет объекта с номером %d}"), {QString::number(index)});
    // Later objects move down by one, so remove several from the highest index first.
    target.Objects.remove(index);
}

void PreparedReport::SetObjectText(int page, qsizetype index, const QString &text)
{
    PreparedPage &target = CheckedPage(page);
    if (index < 0 || index >= target.Objects.size())
        throw ERangeError(QStringLiteral("{Нет объекта с номером %d}"), {QString::number(index)});
    target.Objects[index].Text = text;
}

std::shared_ptr<const PreparedStyle> PreparedReport::Style(const PreparedStyle &style)
{
    for (const auto &held : FStyles)
        if (*held == style)
            return held;
    FStyles.push_back(std::make_shared<const PreparedStyle>(style));
    return FStyles.back();
}

std::shared_ptr<const PreparedImage> PreparedReport::Image(const QByteArray &data)
{
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    // operator[] adds an empty entry for a new hash, which is filled at once.
    auto &held = FImages[hash];
    if (!held)
        held = std::make_shared<const PreparedImage>(PreparedImage{hash, data});
    return held;
}

qsizetype PreparedReport::StyleCount() const
{
    // Counted from the pages, as the tables keep entries whose objects are gone; comparing
    // pointers suffices because Adopt leaves one instance a look.
    QSet<const PreparedStyle *> used;
    for (const PreparedPage &page : FPages)
        for (const PreparedObject &object : page.Objects)
            if (object.Style)
                used.insert(object.Style.get());
    return used.size();
}

qsizetype PreparedReport::ImageCount() const
{
    QSet<const PreparedImage *> used;
    for (const PreparedPage &page : FPages)
        for (const PreparedObject &object : page.Objects)
            if (object.Image)
                used.insert(object.Image.get());
    return used.size();
}

void PreparedReport::Adopt(PreparedObject &object)
{
    if (object.Style)
        object.Style = Style(*object.Style);
    if (object.Image)
        object.Image = Image(object.Image->Data);
}
