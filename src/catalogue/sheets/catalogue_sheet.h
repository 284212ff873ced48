#pragma once

#include "foundation/office/sheet_reader.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/uno/Any.hxx>

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class DataSet;
class TECXMLParser;

// A catalogue sheet: "EXPORTNAME" and the kind in A1 and B1, headers and
// record rows below, addressed by 0-based column and row. Cells and styles
// are collected first and go to the office by ranges when written: one
// data-array call a block of rows and one call a style, never a call a cell.
class CatalogueSheet {
public:
    // Background colours in the platform's order (0x00BBGGRR).
    static constexpr qint32 SkyBlue = 0xF0CAA6;
    static constexpr qint32 Red = 0x0000FF;
    static constexpr qint32 Green = 0x008000;

    void SetText(int Column, int Row, const QString &Text);
    void SetNumber(int Column, int Row, double Value);
    // A kind marker in A1 and B1, both in header style.
    void SetKind(const QString &Kind);
    // The headers of consecutive cells of a row from Column, in header style.
    void SetHeaders(int Column, int Row, const QStringList &Texts);

    // Grey, centred, thin borders.
    void Header(int FirstColumn, int Row, int LastColumn, int LastRow);
    void Header(int FirstColumn, int Row, int LastColumn) { Header(FirstColumn, Row, LastColumn, Row); }
    void Borders(int FirstColumn, int Row, int LastColumn, int LastRow);
    void Borders(int FirstColumn, int Row, int LastColumn) { Borders(FirstColumn, Row, LastColumn, Row); }
    void Background(int FirstColumn, int Row, int LastColumn, qint32 Colour);
    // Thin borders and the sky-blue background of generic values.
    void Generic(int FirstColumn, int Row, int LastColumn);

    // Rows written so far (the last row with a value or a style, plus one).
    int RowCount() const { return FRowCount; }

    // Writes the cells and styles into the sheet of the document and sizes
    // its columns and rows to their contents.
    void WriteTo(const css::uno::Reference<css::lang::XComponent> &Document,
                 const css::uno::Reference<css::sheet::XSpreadsheet> &Sheet) const;

private:
    css::uno::Any &Cell(int Column, int Row);
    void Touch(int Row);
    void AddRange(std::vector<css::table::CellRangeAddress> &Ranges, int FirstColumn, int Row, int LastColumn,
                  int LastRow);

    std::vector<std::vector<css::uno::Any>> FRows;
    int FColumns = 0;
    int FRowCount = 0;
    std::vector<css::table::CellRangeAddress> FHeaders;
    std::vector<css::table::CellRangeAddress> FBorders;
    QHash<qint32, std::vector<css::table::CellRangeAddress>> FBackgrounds;
};

// The by-name block of a data set. Writes, from Column of the row, every
// field's display label (Captions) or name in field order, in header style.
void ExportDSFieldNames(CatalogueSheet &Sheet, int Column, int Row, DataSet &DS, bool Captions);
// Writes the current record's fields as the names above: a field whose
// upper-cased name holds "GOODP" or "PRICE" leaves its cell empty; a
// calculated or lookup field goes as text, a number as a double (none as 0),
// a blob as Base64 text, the rest as text; the cells in generic style.
void ExportDSFieldValues(CatalogueSheet &Sheet, int Column, int Row, DataSet &DS);

// The first sheet of a document, read by blocks of rows as the cells are
// asked for. Only the last few blocks are kept: a stray cell far out in the
// sheet costs no memory for the empty area before it.
class CatalogueSheetReader {
public:
    // The cells one block holds at most (a block is one row at least).
    static constexpr int CellsPerBlock = 1 << 16;
    // The blocks kept at once.
    static constexpr int BlocksKept = 4;

    explicit CatalogueSheetReader(const css::uno::Reference<css::lang::XComponent> &Document);
    // The sheet the reader gives.
    explicit CatalogueSheetReader(std::shared_ptr<const SheetReader> Reader);

    // The kind in B1.
    QString Kind() const { return Text(1, 0); }
    int LastColumn() const { return FLastColumn; }
    int LastRow() const { return FLastRow; }
    // A cell's value: a text as a string, a number as a double; an empty
    // text outside the used area.
    css::uno::Any Value(int Column, int Row) const;
    // A cell's text as the sheet shows it (a number in its cell's format).
    QString Text(int Column, int Row) const;
    // A cell's number; 0 for a text.
    double Number(int Column, int Row) const;

private:
    struct Block {
        int First;
        css::uno::Sequence<css::uno::Sequence<css::uno::Any>> Rows;
    };
    // The block that holds the row of the used area, read when not kept.
    const Block &BlockOf(int Row) const;

    std::shared_ptr<const SheetReader> FReader;
    int FLastColumn = 0;
    int FLastRow = 0;
    int FRowsPerBlock = 1;
    // The blocks kept, the one last used first.
    mutable std::deque<Block> FBlocks;
};

// Appends the texts of the row's cells from Column to the first empty one to
// the root of Names, each as a child of that name.
void LoadFNamesToXML(const CatalogueSheetReader &Sheet, int Column, int Row, TECXMLParser &Names);
// Fills the data set's current record from the row: the i-th name of Names
// from the cell in Column + i. Only data fields of those names that are
// still empty take a value; a number that reads 0 leaves its field empty; a
// blob takes the bytes of its Base64 text.
void LoadFValuesToDataSet(const CatalogueSheetReader &Sheet, int Column, int Row, DataSet &DS,
                          TECXMLParser &Names);

// A new spreadsheet for an export: loaded hidden with its controllers and
// actions locked, unlocked and shown when the export ends, also after a
// failure. The office's failure to start raises from the constructor.
class ExportDocument {
public:
    ExportDocument();
    ~ExportDocument();
    ExportDocument(const ExportDocument &) = delete;
    ExportDocument &operator=(const ExportDocument &) = delete;

    const css::uno::Reference<css::lang::XComponent> &Document() const { return FDocument; }
    // Writes the sheet into the document's first sheet.
    void Write(const CatalogueSheet &Sheet) const;

private:
    css::uno::Reference<css::lang::XComponent> FDocument;
};
