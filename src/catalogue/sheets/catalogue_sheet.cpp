/*
 * Carries table rows between data sets and office spreadsheets. For writing, cells and style
 * ranges gather in memory and then reach the document in order: values in blocks, styles, and last
 * the column widths and row heights. For reading, a request for one cell fetches the block of rows
 * around it, and recent blocks are kept for the next requests. Both directions share a layout of
 * one column per field, with blobs as Base64 and a row of names by which the values find their
 * fields again. A new document stays locked until its owner object is destroyed.
 */
#include "catalogue/sheets/catalogue_sheet.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/sheet_reader.h"
#include "foundation/office/uno_support.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_value.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>

#include <QScopeGuard>

#include <algorithm>

using namespace css;

namespace {

// Rows that go to the office in one call, so that no call carries a
// message of unbounded size.
constexpr int RowsPerCall = 4096;

// This holds an empty string and is not a void Any, so the reader's Text can extract it as text
// like a filled cell.
const uno::Any &EmptyCell()
{
    static const uno::Any empty(rtl::OUString{});
    return empty;
}

bool IsNumber(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt ||
           type == FieldType::Float;
}

// Matches any field whose name contains either word, in any letter case; ExportDSFieldValues
// leaves the cells of such fields blank.
bool IsPriceField(const Field &field)
{
    const QString name = field.FieldName().toUpper();
    return name.contains(QLatin1String("GOODP")) || name.contains(QLatin1String("PRICE"));
}

// The ranges as one object of the document, styled by one call.
uno::Reference<uno::XInterface> RangesOf(const uno::Reference<lang::XComponent> &document,
                                         const std::vector<table::CellRangeAddress> &ranges)
{
    const uno::Reference<sheet::XSheetCellRangeContainer> container(
        uno::Reference<lang::XMultiServiceFactory>(document, uno::UNO_QUERY_THROW)
            ->createInstance("com.sun.star.sheet.SheetCellRanges"),
        uno::UNO_QUERY_THROW);
    container->addRangeAddresses(uno::Sequence<table::CellRangeAddress>(ranges.data(), int(ranges.size())), false);
    return container;
}

} // namespace

// --- CatalogueSheet ---------------------------------------------------------

void CatalogueSheet::Touch(int Row)
{
    // Styled rows count here too, so FRowCount can exceed the number of rows in FRows, which grows
    // only when a cell is set.
    FRowCount = std::max(FRowCount, Row + 1);
}

// Grows the table to reach the cell, filling the gap with empty cells. The returned reference
// holds only until the next call, which may move the storage. Rows keep their own lengths;
// FColumns remembers the widest one for WriteTo.
uno::Any &CatalogueSheet::Cell(int Column, int Row)
{
    Touch(Row);
    if (int(FRows.size()) <= Row)
        FRows.resize(size_t(Row) + 1);
    std::vector<uno::Any> &cells = FRows[size_t(Row)];
    if (int(cells.size()) <= Column)
        cells.resize(size_t(Column) + 1, EmptyCell());
    FColumns = std::max(FColumns, Column + 1);
    return cells[size_t(Column)];
}

void CatalogueSheet::SetText(int Column, int Row, const QString &Text)
{
    Cell(Column, Row) <<= ToOUString(Text);
}

void CatalogueSheet::SetNumber(int Column, int Row, double Value)
{
    Cell(Column, Row) <<= Value;
}

void CatalogueSheet::SetKind(const QString &Kind)
{
    // The marker takes the first two cells of the sheet, the fixed word in column 0 and the kind
    // in column 1.
    SetHeaders(0, 0, {QStringLiteral("EXPORTNAME"), Kind});
}

void CatalogueSheet::SetHeaders(int Column, int Row, const QStringList &Texts)
{
    for (int i = 0; i < Texts.size(); ++i)
        SetText(Column + i, Row, Texts.at(i));
    if (!Texts.isEmpty())
        Header(Column, Row, Column + int(Texts.size()) - 1);
}

void CatalogueSheet::AddRange(std::vector<table::CellRangeAddress> &ranges, int FirstColumn, int Row, int LastColumn,
                              int LastRow)
{
    // A range without columns, as for an empty data set, is dropped before it can count as a row.
    if (LastColumn < FirstColumn)
        return;
    Touch(LastRow);
    // Rows styled alike one under another make one range.
    if (!ranges.empty()) {
        table::CellRangeAddress &last = ranges.back();
        // Only the latest range is tried: columns 0 to 3 in row 4 and then in row 5 become one
        // range over rows 4 to 5, while row 7 after that starts a new one. Callers that go down
        // the sheet row by row therefore keep the list short.
        if (last.StartColumn == FirstColumn && last.EndColumn == LastColumn && last.EndRow + 1 == Row) {
            last.EndRow = LastRow;
            return;
        }
    }
    ranges.push_back(table::CellRangeAddress(0, FirstColumn, Row, LastColumn, LastRow));
}

void CatalogueSheet::Header(int FirstColumn, int Row, int LastColumn, int LastRow)
{
    AddRange(FHeaders, FirstColumn, Row, LastColumn, LastRow);
}

void CatalogueSheet::Borders(int FirstColumn, int Row, int LastColumn, int LastRow)
{
    AddRange(FBorders, FirstColumn, Row, LastColumn, LastRow);
}

void CatalogueSheet::Background(int FirstColumn, int Row, int LastColumn, qint32 Colour)
{
    // Each colour has its own list, so rows of one colour still join when other colours are set in
    // between.
    AddRange(FBackgrounds[Colour], FirstColumn, Row, LastColumn, Row);
}

void CatalogueSheet::Generic(int FirstColumn, int Row, int LastColumn)
{
    Borders(FirstColumn, Row, LastColumn);
    Background(FirstColumn, Row, LastColumn, SkyBlue);
}

void CatalogueSheet::WriteTo(const uno::Reference<lang::XComponent> &Document,
                             const uno::Reference<sheet::XSpreadsheet> &Sheet) const
{
    // Row heights are fitted once at the end, and a new sheet needs no undo.
    const uno::Reference<beans::XPropertySet> settings(Document, uno::UNO_QUERY_THROW);
    OfficeCall([&] {
        settings->setPropertyValue("IsAdjustHeightEnabled", uno::Any(false));
        settings->setPropertyValue("IsUndoEnabled", uno::Any(false));
    });
    // The guard also runs when a later step throws, and it must not throw itself: an exception
    // leaving it during unwinding would end the program.
    const auto restore = qScopeGuard([&settings] {
        try {
            settings->setPropertyValue("IsAdjustHeightEnabled", uno::Any(true));
            settings->setPropertyValue("IsUndoEnabled", uno::Any(true));
        } catch (const uno::Exception &) {
            // A document the office lost keeps its settings.
        }
    });
    OfficeCall([&] {
        // 10000 rows go in blocks of 4096, 4096 and 1808. A sheet that has only styles has no rows
        // here and skips the loop.
        for (int first = 0; FColumns > 0 && first < int(FRows.size()); first += RowsPerCall) {
            const int count = std::min(RowsPerCall, int(FRows.size()) - first);
            uno::Sequence<uno::Sequence<uno::Any>> block(count);
            for (int i = 0; i < count; ++i) {
                const std::vector<uno::Any> &cells = FRows[size_t(first + i)];
                uno::Sequence<uno::Any> row(FColumns);
                uno::Any *values = row.getArray();
                std::copy(cells.begin(), cells.end(), values);
                // setDataArray needs a block of exactly the size of its range, so shorter rows are
                // filled up to FColumns.
                std::fill(values + cells.size(), values + FColumns, EmptyCell());
                block.getArray()[i] = std::move(row);
            }
            uno::Reference<sheet::XCellRangeData>(
                Sheet->getCellRangeByPosition(0, first, FColumns - 1, first + count - 1), uno::UNO_QUERY_THROW)
                ->setDataArray(block);
        }
    });
    // Headers are styled last, so their style stands where they overlap borders or backgrounds.
    OfficeCall([&] {
        if (!FBorders.empty())
            SetCalcThinBorders(RangesOf(Document, FBorders));
        for (auto colour = FBackgrounds.cbegin(); colour != FBackgrounds.cend(); ++colour)
            SetCalcCellBackground(RangesOf(Document, colour.value()), colour.key());
        if (!FHeaders.empty())
            SetCalcHeaderStyle(RangesOf(Document, FHeaders));
    });
    // The optimal sizes depend on the contents and fonts, so this step follows the values and the
    // styles.
    OfficeCall([&] {
        const uno::Reference<table::XColumnRowRange> lines(Sheet, uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet>(lines->getColumns(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalWidth", uno::Any(true));
        uno::Reference<beans::XPropertySet>(lines->getRows(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("OptimalHeight", uno::Any(true));
    });
}

// --- the by-name block ------------------------------------------------------

void ExportDSFieldNames(CatalogueSheet &Sheet, int Column, int Row, DataSet &DS, bool Captions)
{
    // The names follow the order of DS.Fields(), price fields included, and ExportDSFieldValues
    // uses the same order; that keeps each value under its name.
    QStringList names;
    for (const auto &field : DS.Fields())
        names << (Captions ? field->DisplayLabel() : field->FieldName());
    Sheet.SetHeaders(Column, Row, names);
}

void ExportDSFieldValues(CatalogueSheet &Sheet, int Column, int Row, DataSet &DS)
{
    int column = Column;
    for (const auto &field : DS.Fields()) {
        // The column moves on before the price check, so a skipped field leaves a blank cell and
        // does not shift the ones after it.
        const int at = column++;
        if (IsPriceField(*field))
            continue;
        // Fields that are not of kind Data go out as text whatever their type. A null number is
        // written as 0, which LoadFValuesToDataSet turns back into null.
        if (field->Kind() != FieldKind::Data)
            Sheet.SetText(at, Row, field->AsString());
        else if (IsNumber(field->DataType()))
            Sheet.SetNumber(at, Row, field->IsNull() ? 0.0 : field->AsFloat());
        else if (field->IsBlob())
            Sheet.SetText(at, Row, StreamToBase64(field->AsBytes()));
        else
            Sheet.SetText(at, Row, field->AsString());
    }
    if (column > Column)
        Sheet.Generic(Column, Row, column - 1);
}

// --- reading ----------------------------------------------------------------

CatalogueSheetReader::CatalogueSheetReader(const uno::Reference<lang::XComponent> &Document)
    : CatalogueSheetReader(OfficeCall([&] { return std::make_shared<const SheetReader>(Document); }))
{
}

// The number of rows per block falls as the sheet gets wider, so a block stays near CellsPerBlock
// cells, but it is at least 1 and at most RowsPerCall. The inner maximum prevents a division by
// zero when there are no columns.
CatalogueSheetReader::CatalogueSheetReader(std::shared_ptr<const SheetReader> Reader)
    : FReader(std::move(Reader))
    , FLastColumn(FReader->LastColumn())
    , FLastRow(FReader->LastRow())
    , FRowsPerBlock(std::clamp(CellsPerBlock / std::max(1, FLastColumn + 1), 1, RowsPerCall))
{
}

// Keeps the blocks in order of last use, newest in front. The reference is good only until the
// next call, which may reorder or drop blocks, so Value takes its cell at once.
const CatalogueSheetReader::Block &CatalogueSheetReader::BlockOf(int Row) const
{
    // With 100 rows per block, row 250 belongs to the block that starts at row 200.
    const int first = Row - Row % FRowsPerBlock;
    const auto kept =
        std::find_if(FBlocks.begin(), FBlocks.end(), [first](const Block &block) { return block.First == first; });
    if (kept != FBlocks.end()) {
        std::rotate(FBlocks.begin(), kept, kept + 1);
        return FBlocks.front();
    }
    Block read{first, OfficeCall([&] {
                   return FReader->Block(0, first, FLastColumn, std::min(FLastRow, first + FRowsPerBlock - 1));
               })};
    // The oldest block is dropped only after the new one has been read, so a failed read leaves
    // the kept blocks as they were.
    if (int(FBlocks.size()) >= BlocksKept)
        FBlocks.pop_back();
    FBlocks.push_front(std::move(read));
    return FBlocks.front();
}

uno::Any CatalogueSheetReader::Value(int Column, int Row) const
{
    // A position outside the used area reads as an empty cell without a call to the office;
    // LoadFNamesToXML needs this to come to its end.
    if (Row < 0 || Row > FLastRow || Column < 0 || Column > FLastColumn)
        return EmptyCell();
    const Block &block = BlockOf(Row);
    const int index = Row - block.First;
    if (index >= block.Rows.getLength() || Column >= block.Rows[index].getLength())
        return EmptyCell();
    return block.Rows[index][Column];
}

QString CatalogueSheetReader::Text(int Column, int Row) const
{
    const uno::Any value = Value(Column, Row);
    rtl::OUString text;
    if (value >>= text)
        return ToQString(text);
    // A number reads as the sheet shows it, in its cell's format.
    return OfficeCall([&] { return FReader->Text(value, Column, Row); });
}

// A cell that holds text leaves the result at 0, even when the text looks like a number.
double CatalogueSheetReader::Number(int Column, int Row) const
{
    double number = 0;
    Value(Column, Row) >>= number;
    return number;
}

// Stops at the first empty name, at the latest just past the sheet's last column, so names after a
// gap are not read.
void LoadFNamesToXML(const CatalogueSheetReader &Sheet, int Column, int Row, TECXMLParser &Names)
{
    for (int column = Column;; ++column) {
        const QString name = Sheet.Text(column, Row);
        if (name.isEmpty())
            return;
        Names.Root()->New(name);
    }
}

// The position of a name in Names is its offset from Column, so Column must be the one the names
// were read from. A name without a matching field is skipped and does not shift the others.
void LoadFValuesToDataSet(const CatalogueSheetReader &Sheet, int Column, int Row, DataSet &DS,
                          TECXMLParser &Names)
{
    const TXMLItem &root = *Names.Root();
    for (int i = 0; i < root.Count(); ++i) {
        Field *field = DS.FindField(root.SubItems(i)->Name());
        // A value already there is never overwritten.
        if (!field || field->Kind() != FieldKind::Data || !field->IsNull())
            continue;
        const int column = Column + i;
        if (IsNumber(field->DataType())) {
            field->SetValue(ToFieldValue(field->DataType(), Sheet.Number(column, Row)));
            // Zero and an empty cell both end as null, the counterpart of the export writing a
            // null number as 0.
            if (field->AsFloat() == 0)
                field->Clear();
        } else if (field->IsBlob()) {
            // The writer gives blobs as Base64: they come back as their bytes.
            const QString text = Sheet.Text(column, Row);
            // An empty cell leaves the blob null and does not store zero bytes.
            if (!text.isEmpty())
                field->SetAsBytes(Base64ToStream(text));
        } else {
            field->SetAsString(Sheet.Text(column, Row));
        }
    }
}

// --- new documents ------------------------------------------------------------

ExportDocument::ExportDocument()
{
    OfficeParams params;
    params.Hidden = true;
    params.ShownLater = true;
    OO_RunCalc(params);
    FDocument = params.Calc;
    OfficeCall([&] {
        // Both locks hold back repainting and recalculation-driven updates of the view while
        // sheets are written; the destructor releases each of them.
        uno::Reference<frame::XModel>(FDocument, uno::UNO_QUERY_THROW)->lockControllers();
        uno::Reference<document::XActionLockable>(FDocument, uno::UNO_QUERY_THROW)->addActionLock();
    });
}

// Catches the office's exceptions because one leaving a destructor would end the program. The
// locks come off before the window is shown.
ExportDocument::~ExportDocument()
{
    // What was written so far stays for the user, also after a failure.
    try {
        const uno::Reference<frame::XModel> model(FDocument, uno::UNO_QUERY_THROW);
        model->unlockControllers();
        uno::Reference<document::XActionLockable>(FDocument, uno::UNO_QUERY_THROW)->removeActionLock();
        model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(true);
    } catch (const uno::Exception &) {
        // An office that went away leaves nothing to show.
    }
}

// The target is the document's first sheet each time, so a second call writes over the same cells.
void ExportDocument::Write(const CatalogueSheet &Sheet) const
{
    Sheet.WriteTo(FDocument, FirstSheet(FDocument));
}
