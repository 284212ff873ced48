#pragma once

#include <QString>

#include <array>

// The template grid of the model tab: 4 rows of 5 cells, each empty or an
// opening code of at least two digits ("16", "08", ...), a leading 3 adding
// an impost in the sash ("316"), and the choice of vertical imposts running
// through the whole construction.
struct ModelTemplateGrid {
    static constexpr int RowCount = 4;
    static constexpr int ColumnCount = 5;

    std::array<std::array<QString, ColumnCount>, RowCount> Cells; // [row][column]
    bool VerticalThrough = false;
};

// The template code of a grid: per non-empty row (top first) "7", then "7" and
// the text of each non-empty cell; a lone "7" at the end when the vertical
// imposts run through, which needs at least two rows of equal cell counts
// and more than one cell in each.
QString GetModelName(const ModelTemplateGrid &Grid);

// A parsed template code. Rows are numbered 1 .. Rows from the top, cells 1 ..
// Total in reading order; RowCells[0] is the empty row before the first.
struct ModelTemplate {
    static constexpr int MaxRows = ModelTemplateGrid::RowCount;
    static constexpr int MaxTotal = ModelTemplateGrid::RowCount * ModelTemplateGrid::ColumnCount;

    int Rows = 0;
    int MaxCells = 0;
    int Total = 0;
    bool VFlag = false;
    std::array<int, MaxRows + 1> RowCells{};
    std::array<int, MaxRows + 2> RowStart{};
    std::array<int, MaxTotal + 1> Codes{};
    std::array<bool, MaxTotal + 1> Flags{};
};

// Parses Code into Data; false for a code without cells, an unknown cell
// text or more rows or cells than the grid holds.
bool ModelTemplateToData(const QString &Code, ModelTemplate &Data);

// Heights of the template's rows from the bottom row upwards; every cell
// column is TemplateCellWidth wide.
inline constexpr std::array<int, ModelTemplate::MaxRows + 1> TemplateRowHeights = {1500, 700, 700,
                                                                                   700, 700};
inline constexpr int TemplateCellWidth = 700;
