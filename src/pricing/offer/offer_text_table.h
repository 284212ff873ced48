#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The single values that follow the offer's rows in column 7, as the reports
// and the saving pick them up by position.
struct OfferTrailer {
    double Area = 0;   // SQR
    double Width = 0;  // X
    double Height = 0; // Y
    QString Qty;       // the counted constructions, as in QTY
    int Pieces = 0;
    QString Pos; // position number of the construction
    double OE = 0;
    QString Currency;
    int ConstrTypeF = 0;
    double MaxWidth = 0; // largest outline among the product's constructions
    double MaxHeight = 0;
    QString Warnings;
    int Sashes = 0; // sash count of the calculation × the pieces
    std::array<QString, 9> Registers; // RR1 .. RR9 as typed
    QString SealDescription;          // zdsc of the current seal type
};

// The commercial offer laid out as the printed offer shows it: ten text
// columns, of which the offer fills 0 to 8 one row at a time; column 7 goes on
// with a trailer of single values. Column 9 stays empty. Cells that do not
// exist read as empty text.
class OfferTextTable {
public:
    static constexpr int ColumnCount = 10;
    static constexpr int RowCells = 9;
    static constexpr int TrailerRows = 37;
    using Row = std::array<QString, RowCells>;

    void Clear();
    // Appends one cell to each of the columns 0 to 8; returns the row's index.
    int AddRow(const Row &Cells);
    // The row count of the offer's rows (column 1), L.
    int RowCount() const;
    QString Cell(int Column, int Row) const;
    // Replaces an existing cell; any other raises ERangeError.
    void SetCell(int Column, int Row, const QString &Text);
    const QStringList &Column(int Column) const;

    // The closing rows: the other conditions (" " when none), the weight in
    // kilograms and the total, whose amount SetTotal fills in.
    void AddClosingRows(const QString &OtherConditions, double Weight);
    void SetTotal(double PositionTotal);
    // The 37 rows of column 7 after the offer's rows.
    void AddTrailer(const OfferTrailer &Values);
    // Row L + K of column 7.
    QString TrailerCell(int K) const;
    // The sum of a column over the offer's rows; a cell that is no number counts 0.
    double ColumnSum(int Column) const;

    // A cell by its report name: "CPAR_c_d" column c at row L + d, "GPAR_c_d"
    // column c at row d; any other name, or a cell that does not exist, reads
    // as empty text.
    QString ReportCell(const QString &Name) const;

private:
    std::array<QStringList, ColumnCount> FColumns;
};
