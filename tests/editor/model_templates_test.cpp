/*
 * Checks the text code of a window template in both directions: GetModelName turns a grid into a
 * code, and ModelTemplateToData turns a code back into rows, cells and flags. In these codes 77
 * opens a row, a single 7 separates its cells, and a 3 before a two-digit cell code marks an
 * impost in the sash. A closing 7 stands for vertical imposts that run through. The last test
 * joins the two directions by reading back the code of a full grid.
 */
#include "editor/core/model_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A grid from its rows' cell texts, "" for an empty cell.
ModelTemplateGrid Grid(const std::vector<std::vector<const char *>> &Rows, bool Vertical = false)
{
    ModelTemplateGrid grid;
    grid.VerticalThrough = Vertical;
    // Cells are written by their position in the lists, so the rows and cells given have to fit
    // the grid's array; cells not mentioned stay as the grid was created.
    for (std::size_t r = 0; r < Rows.size(); ++r)
        for (std::size_t c = 0; c < Rows[r].size(); ++c)
            grid.Cells[r][c] = QString::fromLatin1(Rows[r][c]);
    return grid;
}

struct CodeCase {
    const char *Name;
    ModelTemplateGrid Grid;
    const char *Code;
};

TEST(ModelTemplatesCode, GridGivesItsCode)
{
    // The closing 7 appears only where vertical was asked, there is more than one filled row, and
    // those rows have the same number of cells, at least two. Rows of 2 and 3 cells therefore give
    // the same code as without the wish. Empty cells and empty rows leave no trace.
    const std::vector<CodeCase> cases = {
        {"empty grid", Grid({}), ""},
        {"one fixed cell", Grid({{"16"}}), "7716"},
        {"fixed and tilt-turn right", Grid({{"16", "10"}}), "7716710"},
        {"empty cells skipped", Grid({{"", "16", "", "08"}}), "7716708"},
        {"rows 1 and 3", Grid({{"16"}, {}, {"08"}}), "77167708"},
        {"only the last row", Grid({{}, {}, {}, {"01", "02"}}), "7701702"},
        {"impost in the sash", Grid({{"316", "02"}}), "77316702"},
        {"vertical through two rows of two", Grid({{"16", "16"}, {"16", "16"}}, true),
         "771671677167167"},
        {"vertical, rows of 2 and 3", Grid({{"16", "16"}, {"16", "16", "16"}}, true),
         "77167167716716716"},
        {"vertical, one row", Grid({{"16", "16"}}, true), "7716716"},
        {"vertical, rows of one cell", Grid({{"16"}, {"16"}}, true), "77167716"},
        {"vertical with an empty row between", Grid({{"09", "10"}, {}, {"16", "16"}}, true),
         "770971077167167"},
        {"horizontal, equal rows", Grid({{"16", "16"}, {"16", "16"}}), "77167167716716"},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(GetModelName(c.Grid), QString::fromLatin1(c.Code));
    }
}

// Expected results use the parser's numbering: rows and cells count from 1, and row 0 is an entry
// without cells.
struct ParseCase {
    const char *Code;
    int Rows;
    int MaxCells;
    bool VFlag;
    std::vector<int> RowCells; // rows 0 .. Rows
    std::vector<int> Codes;    // cells 1 .. Total
    std::vector<int> Flagged;  // cells with an impost in the sash
};

TEST(ModelTemplatesParse, CodeGivesRowsCellsAndCodes)
{
    const std::vector<ParseCase> cases = {
        {"7716", 1, 1, false, {0, 1}, {16}, {}},
        {"7716710708704701702709", 1, 7, false, {0, 7}, {16, 10, 8, 4, 1, 2, 9}, {}},
        {"77167708", 2, 1, false, {0, 1, 1}, {16, 8}, {}},
        {"771671677167167", 2, 2, true, {0, 2, 2}, {16, 16, 16, 16}, {}},
        {"77167167716716716", 2, 3, false, {0, 2, 3}, {16, 16, 16, 16, 16}, {}},
        {"77316702773097167", 2, 2, true, {0, 2, 2}, {16, 2, 9, 16}, {1, 3}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.Code);
        ModelTemplate data;
        ASSERT_TRUE(ModelTemplateToData(QString::fromLatin1(c.Code), data));
        EXPECT_EQ(data.Rows, c.Rows);
        EXPECT_EQ(data.MaxCells, c.MaxCells);
        EXPECT_EQ(data.VFlag, c.VFlag);
        // The cell loop below indexes the expected codes up to Total, so a wrong total has to end
        // the test here.
        ASSERT_EQ(data.Total, int(c.Codes.size()));
        // RowStart is the number of cells in the rows before. For rows of 2 and 3 cells the starts
        // of rows 0, 1 and 2 are 0, 0 and 2.
        int start = 0;
        for (int row = 0; row <= c.Rows; ++row) {
            EXPECT_EQ(data.RowCells[std::size_t(row)], c.RowCells[std::size_t(row)]) << row;
            EXPECT_EQ(data.RowStart[std::size_t(row)], start) << row;
            if (row > 0)
                start += c.RowCells[std::size_t(row)];
        }
        for (int cell = 1; cell <= data.Total; ++cell) {
            EXPECT_EQ(data.Codes[std::size_t(cell)], c.Codes[std::size_t(cell) - 1]) << cell;
            const bool flagged = std::find(c.Flagged.begin(), c.Flagged.end(), cell) != c.Flagged.end();
            EXPECT_EQ(data.Flags[std::size_t(cell)], flagged) << cell;
        }
    }
}

TEST(ModelTemplatesParse, ForeignTextsFail)
{
    // The texts break off in the middle (7, 77, 7716773), use unknown cell codes (99, 11, 03),
    // contain a letter, or have five rows; one wrong place refuses the whole code.
    for (const char *code : {"", "7", "7799", "7716x", "77167716711", "7716703", "77", "7716773", "7737",
                             "77167716771677167716"}) {
        SCOPED_TRACE(code);
        ModelTemplate data;
        EXPECT_FALSE(ModelTemplateToData(QString::fromLatin1(code), data));
    }
}

TEST(ModelTemplatesParse, EveryGridCodeReadsBack)
{
    // All four rows have five cells, so the closing 7 is written and VFlag comes back true.
    ModelTemplateGrid grid = Grid({{"16", "310", "08", "04", "01"},
                                   {"02", "09", "316", "10", "16"},
                                   {"16", "16", "16", "16", "16"},
                                   {"302", "304", "308", "309", "301"}},
                                  true);
    ModelTemplate data;
    ASSERT_TRUE(ModelTemplateToData(GetModelName(grid), data));
    EXPECT_EQ(data.Rows, 4);
    EXPECT_EQ(data.Total, 20);
    EXPECT_TRUE(data.VFlag);
    const std::vector<int> codes = {16, 10, 8, 4, 1, 2, 9, 16, 10, 16,
                                    16, 16, 16, 16, 16, 2, 4, 8, 9, 1};
    for (int cell = 1; cell <= 20; ++cell) {
        EXPECT_EQ(data.Codes[std::size_t(cell)], codes[std::size_t(cell) - 1]) << cell;
        // Flagged are the cells written with a leading 3: 310 is cell 2, 316 is cell 5 + 3 = 8,
        // and the last row is cells 16 to 20.
        EXPECT_EQ(data.Flags[std::size_t(cell)], cell == 2 || cell == 8 || cell > 15) << cell;
    }
}

} // namespace
