/*
 * Writes a grid of opening codes as one string of digits and reads such a string back into row and
 * cell arrays, with 7 as the separator. Two rows of 16 and 08 with imposts running through become
 * 771670877167087: 77 opens a row, 716 and 708 are cells, and the lone 7 at the end is the flag.
 */
#include "editor/core/model_templates.h"

#include <QStringLiteral>

#include <algorithm>

QString GetModelName(const ModelTemplateGrid &Grid)
{
    QString code;
    bool through = Grid.VerticalThrough;
    int filledRows = 0;
    int firstCount = -1;
    int rowCells = 0;
    for (const auto &row : Grid.Cells) {
        // An empty row leaves its opener behind, and the next row takes it over instead of adding
        // a second one.
        if (!code.endsWith(QLatin1Char('7')))
            code += QLatin1Char('7');
        rowCells = 0;
        for (const QString &cell : row) {
            if (cell.isEmpty())
                continue;
            code += QLatin1Char('7') + cell;
            ++rowCells;
        }
        if (rowCells == 0)
            continue;
        ++filledRows;
        if (rowCells == 1 || (firstCount >= 0 && rowCells != firstCount))
            through = false;
        // Holds the count of the latest filled row; if neighbouring rows agree, all of them do.
        firstCount = rowCells;
    }
    // The row opener left behind by empty rows at the end.
    if (rowCells == 0)
        code.chop(1);
    if (filledRows < 2)
        through = false;
    if (!code.isEmpty() && through)
        code += QLatin1Char('7');
    return code;
}

namespace {

int CellCode(QStringView Text)
{
    static const std::array<std::pair<const char *, int>, 7> codes = {
        {{"716", 16}, {"710", 10}, {"708", 8}, {"704", 4}, {"701", 1}, {"702", 2}, {"709", 9}}};
    for (const auto &[text, code] : codes)
        if (Text == QLatin1StringView(text))
            return code;
    return -1;
}

} // namespace

bool ModelTemplateToData(const QString &Code, ModelTemplate &Data)
{
    Data = ModelTemplate();
    if (Code.isEmpty())
        return false;
    // Stepping by one counts overlapping pairs, so 777 gives two. The loop below also consumes a
    // single 7 per pair, which keeps row within the arrays once this count has passed the limit.
    for (qsizetype i = Code.indexOf(QStringLiteral("77")); i >= 0;
         i = Code.indexOf(QStringLiteral("77"), i + 1))
        ++Data.Rows;
    if (Data.Rows > ModelTemplate::MaxRows)
        return false;

    int row = 0;
    int cells = 0;
    const auto closeRow = [&] {
        Data.RowCells[std::size_t(row)] = cells;
        Data.RowStart[std::size_t(row) + 1] = Data.RowStart[std::size_t(row)] + cells;
        Data.MaxCells = std::max(Data.MaxCells, cells);
    };
    QString rest = Code;
    while (!rest.isEmpty()) {
        if (rest == QLatin1Char('7')) {
            Data.VFlag = true;
            rest.clear();
        } else if (rest.startsWith(QLatin1StringView("77"))) {
            closeRow();
            cells = 0;
            ++row;
            rest.remove(0, 1);
        } else if (rest.startsWith(QLatin1StringView("73"))) {
            if (Data.Total >= ModelTemplate::MaxTotal)
                return false;
            Data.Flags[std::size_t(Data.Total) + 1] = true;
            // Turns 7316 into 716. Removing the 3 could also join two 7s into an uncounted row
            // opener, which the check below refuses.
            rest.remove(1, 1);
            // The impost belongs to the cell that follows.
            if (CellCode(QStringView(rest).left(3)) < 0)
                return false;
        } else {
            const int code = CellCode(QStringView(rest).left(3));
            if (code < 0 || Data.Total >= ModelTemplate::MaxTotal)
                return false;
            Data.Codes[std::size_t(++Data.Total)] = code;
            ++cells;
            rest.remove(0, 3);
        }
    }
    closeRow();
    // A code without cells would give a frame without extent.
    return Data.Total > 0;
}
