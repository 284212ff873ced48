#pragma once

#include "platform/report/report_template.h"

#include <QIODevice>
#include <QMarginsF>
#include <QSizeF>

#include <memory>
#include <vector>

// How a prepared object looks. Objects share one instance per look, held in
// their report's table, so a page stands alone for the painter and a file
// writes each look once.
struct PreparedStyle {
    ReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = true;
    int Rotation = 0;
    ReportFrame Frame;
    QColor Fill;

    bool operator==(const PreparedStyle &) const = default;
};

// A picture as its file bytes, kept once per content.
struct PreparedImage {
    QByteArray Hash;
    QByteArray Data;
};

// One printed object; geometry in units of 1/96 inch from the page's corner.
struct PreparedObject {
    ReportObjectKind Kind = ReportObjectKind::Memo;
    QString Name;
    // The band the object was printed with: its kind, name and its place
    // among the bands of the page (-1: added to the page after preparing).
    ReportBandKind BandKind = ReportBandKind::Data;
    QString BandName;
    int BandIndex = -1;
    QRectF Rect;
    QString Text; // memo text as printed; a barcode's value
    std::shared_ptr<const PreparedStyle> Style;
    std::shared_ptr<const PreparedImage> Image;
    ReportShapeKind Shape = ReportShapeKind::Rectangle;
    QString BarcodeKind;
};

struct PreparedPage {
    QSizeF Size;       // units
    QMarginsF Margins; // units
    QList<PreparedObject> Objects;

    // The indexes of the memos printed with the last band of that kind on
    // the page, in page order; empty when the page has no such band.
    QList<qsizetype> MemosOfLastBand(ReportBandKind kind) const;
};

// The pages a report prepared, possibly gathered from several reports.
class PreparedReport {
public:
    int PageCount() const { return int(FPages.size()); }
    const PreparedPage &Page(int index) const;
    const QList<PreparedPage> &Pages() const { return FPages; }

    // Pages whose objects hold styles and images of any report: they are
    // taken into this report's tables.
    void AddPage(PreparedPage page);
    void Clear();
    // Deletes the first count pages (all of them when there are fewer).
    void DeleteFirstPages(int count);
    void AppendPages(const PreparedReport &source);
    // Appends copies of the source's pages of those indexes, in that order.
    void CopyPages(const PreparedReport &source, const QList<int> &indexes);

    // Adds a memo to a page and returns its index there. With autoWidth the
    // memo's width becomes the width its text measures in its style's font.
    qsizetype AddMemo(int page, PreparedObject memo, bool autoWidth);
    void RemoveObject(int page, qsizetype index);
    // Replaces the printed text of an object (a translated memo).
    void SetObjectText(int page, qsizetype index, const QString &text);

    std::shared_ptr<const PreparedStyle> Style(const PreparedStyle &style);
    std::shared_ptr<const PreparedImage> Image(const QByteArray &data);
    // The distinct looks and pictures the pages use.
    qsizetype StyleCount() const;
    qsizetype ImageCount() const;

    // The prepared pages as UTF-8 XML under PreparedReport; raises
    // EFileError when the XML passes PreparedReportSizeLimit, which
    // no reader would take. Files hold the XML as a zlib stream; the readers
    // take either form. A reader that fails throws EPreparedReportError and
    // leaves the pages as they were.
    QByteArray ToBytes() const;
    QByteArray ToFileBytes() const;
    void FromBytes(const QByteArray &bytes);
    void Save(QIODevice &device) const;
    void Load(QIODevice &device);
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);

private:
    void Adopt(PreparedObject &object);
    PreparedPage &CheckedPage(int index);

    QList<PreparedPage> FPages;
    std::vector<std::shared_ptr<const PreparedStyle>> FStyles;
    QHash<QByteArray, std::shared_ptr<const PreparedImage>> FImages;
};

// Longest the XML of prepared pages may be, as a file or once inflated: some
// ten thousand pages, and a bound on what a hostile file can make us hold.
constexpr qint64 PreparedReportSizeLimit = 256 * 1024 * 1024;
