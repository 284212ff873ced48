/*
 * Stores the printed offer as columns of text and reads cells back by position or by report name.
 * Rows are appended first, then the closing rows, then the total is set in the last of them, and
 * the trailer goes at the end of column 7. Because the trailer makes that column longer than the
 * others, the row count comes from column 1, and trailer positions are counted from there. Reading
 * outside the table gives empty text, while writing outside it raises an error.
 */
#include "pricing/offer/offer_text_table.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/errors.h"
#include "pricing/offer/offer_money.h"

namespace {

constexpr int MountColumn = 7;
constexpr int TotalColumn = 8;

QString Integer(int Value)
{
    return QString::number(Value);
}

} // namespace

void OfferTextTable::Clear()
{
    for (QStringList &column : FColumns)
        column.clear();
}

int OfferTextTable::AddRow(const Row &Cells)
{
    const int row = RowCount();
    // Column 7 must not have its trailer yet: a row added afterwards would put its cell behind the
    // trailer, out of line with the other columns.
    for (int c = 0; c < RowCells; ++c)
        FColumns[std::size_t(c)].append(Cells[std::size_t(c)]);
    return row;
}

int OfferTextTable::RowCount() const
{
    // Column 1 gets a cell from each row and none from the trailer, so the count stays the same
    // once the trailer is there.
    return int(FColumns[1].size());
}

QString OfferTextTable::Cell(int Column, int Row) const
{
    if (Column < 0 || Column >= ColumnCount)
        return {};
    // QStringList::value gives empty text for a row out of range, negative ones included.
    return FColumns[std::size_t(Column)].value(Row);
}

void OfferTextTable::SetCell(int Column, int Row, const QString &Text)
{
    if (Column < 0 || Column >= ColumnCount || Row < 0 || Row >= FColumns[std::size_t(Column)].size())
        throw ERangeError(QStringLiteral("{Ячейка таблицы предложения вне диапазона: %s}"),
                          {QStringLiteral("%1, %2").arg(Column).arg(Row)});
    FColumns[std::size_t(Column)][Row] = Text;
}

const QStringList &OfferTextTable::Column(int Column) const
{
    if (Column < 0 || Column >= ColumnCount)
        throw ERangeError(QStringLiteral("{Столбец таблицы предложения вне диапазона: %d}"), {Integer(Column)});
    return FColumns[std::size_t(Column)];
}

void OfferTextTable::AddClosingRows(const QString &OtherConditions, double Weight)
{
    const QString zero = MoneyText(0);
    // The order matters: the total row must come last, since SetTotal writes to the last row.
    AddRow({TranslateText(QStringLiteral("{прочие условия}")),
            OtherConditions.isEmpty() ? QStringLiteral(" ") : OtherConditions, {}, {}, {}, {}, {}, {}, zero});
    AddRow({QStringLiteral("вес"), FormatFloat(QStringLiteral("0.000"), Weight) + QStringLiteral(" кг."), {}, {},
            {}, {}, {}, {}, zero});
    AddRow({QStringLiteral("всего"), QStringLiteral(" "), {}, {}, {}, {}, {}, {}, {}});
}

void OfferTextTable::SetTotal(double PositionTotal)
{
    // Needs the closing rows in place; with no rows at all the index is -1 and SetCell raises
    // ERangeError.
    SetCell(TotalColumn, RowCount() - 1, MoneyText(PositionTotal));
}

void OfferTextTable::AddTrailer(const OfferTrailer &Values)
{
    QStringList &column = FColumns[MountColumn];
    // Readers find these values by position alone, so the order and the fillers must stay. This
    // statement writes positions 0 to 7: area 0, width 1, height 2, quantity 3, pieces 4, two
    // zeros, position number 7.
    column << XMLFloatToText(Values.Area) << XMLFloatToText(Values.Width) << XMLFloatToText(Values.Height)
           << Values.Qty << Integer(Values.Pieces) << QStringLiteral("0") << QStringLiteral("0") << Values.Pos;
    // Ten empty cells hold positions 8 to 17, so that OE lands on 18.
    for (int k = 8; k <= 17; ++k)
        column << QString();
    column << XMLFloatToText(Values.OE) << Values.Currency << Integer(Values.ConstrTypeF)
           << XMLFloatToText(Values.MaxWidth) << XMLFloatToText(Values.MaxHeight) << Values.Warnings
           << Integer(Values.Sashes);
    // The first six registers take positions 25 to 30; the last three follow the seal description
    // at 33 and take 34 to 36, which makes 37 cells.
    for (int r = 0; r < 6; ++r)
        column << Values.Registers[std::size_t(r)];
    column << Values.Pos << Values.Pos << Values.SealDescription;
    for (int r = 6; r < 9; ++r)
        column << Values.Registers[std::size_t(r)];
}

QString OfferTextTable::TrailerCell(int K) const
{
    return Cell(MountColumn, RowCount() + K);
}

double OfferTextTable::ColumnSum(int Column) const
{
    double sum = 0;
    // Stops at the offer's rows, so the trailer in column 7 is not summed. The closing rows are
    // included, and with them an amount already set in the total row.
    for (int row = 0; row < RowCount(); ++row) {
        try {
            sum += XMLTextToFloat(Cell(Column, row));
        } catch (const EConvertError &) {
            // a text cell ("-", a heading) counts 0
        }
    }
    return sum;
}

QString OfferTextTable::ReportCell(const QString &Name) const
{
    // With 12 rows, "CPAR_7_1" reads column 7 at row 13, the trailer's width, while "GPAR_7_1"
    // reads row 1 of the same column. Both numbers must parse, so "CPAR_7_" gives empty text.
    const QStringList parts = Name.split(QLatin1Char('_'));
    if (parts.size() != 3)
        return {};
    bool columnOk = false;
    bool rowOk = false;
    const int column = parts[1].toInt(&columnOk);
    const int row = parts[2].toInt(&rowOk);
    if (!columnOk || !rowOk)
        return {};
    if (parts[0].compare(QLatin1String("CPAR"), Qt::CaseInsensitive) == 0)
        return Cell(column, RowCount() + row);
    if (parts[0].compare(QLatin1String("GPAR"), Qt::CaseInsensitive) == 0)
        return Cell(column, row);
    return {};
}
