#pragma once

// A sheet of cells from fuzz bytes, read as the office's sheets are: rows
// split at line feeds, cells at tabs; a cell that reads whole as a number is
// a number, any other a text, and a cell's formula is its text. And a table
// for the by-name blocks to fill.

#include "foundation/office/sheet_reader.h"
#include "foundation/office/uno_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <memory>

class FuzzSheet : public SheetReader {
public:
    explicit FuzzSheet(const QByteArray &Bytes) : FuzzSheet(Rows(Bytes)) {}

    css::uno::Sequence<css::uno::Sequence<css::uno::Any>> Block(int firstColumn, int firstRow, int lastColumn,
                                                                int lastRow) const override
    {
        css::uno::Sequence<css::uno::Sequence<css::uno::Any>> block(lastRow - firstRow + 1);
        const css::uno::Any empty(rtl::OUString{});
        for (int row = firstRow; row <= lastRow; ++row) {
            css::uno::Sequence<css::uno::Any> &cells = block.getArray()[row - firstRow];
            cells.realloc(lastColumn - firstColumn + 1);
            // A far cell makes long rows of empty cells: those cost no conversion.
            const QStringList &texts = FRows.at(row);
            for (int column = firstColumn; column <= lastColumn; ++column) {
                if (column >= texts.size() || texts.at(column).isEmpty()) {
                    cells.getArray()[column - firstColumn] = empty;
                    continue;
                }
                const QString &text = texts.at(column);
                bool number = false;
                const double value = text.toDouble(&number);
                cells.getArray()[column - firstColumn] = number ? css::uno::Any(value) : css::uno::Any(ToOUString(text));
            }
        }
        return block;
    }

    css::uno::Sequence<css::uno::Sequence<rtl::OUString>> Formulas(int firstColumn, int firstRow, int lastColumn,
                                                                   int lastRow) const override
    {
        css::uno::Sequence<css::uno::Sequence<rtl::OUString>> block(lastRow - firstRow + 1);
        for (int row = firstRow; row <= lastRow; ++row) {
            css::uno::Sequence<rtl::OUString> &cells = block.getArray()[row - firstRow];
            cells.realloc(lastColumn - firstColumn + 1);
            for (int column = firstColumn; column <= lastColumn; ++column)
                cells.getArray()[column - firstColumn] = ToOUString(Cell(column, row));
        }
        return block;
    }

    QString Text(const css::uno::Any &value, int column, int row) const override
    {
        rtl::OUString text;
        return (value >>= text) ? ToQString(text) : Cell(column, row);
    }

private:
    explicit FuzzSheet(QList<QStringList> Rows)
        : SheetReader(ColumnsOf(Rows) - 1, int(Rows.size()) - 1), FRows(std::move(Rows))
    {
    }

    static QList<QStringList> Rows(const QByteArray &Bytes)
    {
        QList<QStringList> rows;
        for (const QString &line : QString::fromUtf8(Bytes).split(QLatin1Char('\n')))
            rows.append(line.split(QLatin1Char('\t')));
        return rows;
    }

    static int ColumnsOf(const QList<QStringList> &Rows)
    {
        qsizetype columns = 1;
        for (const QStringList &row : Rows)
            columns = std::max(columns, row.size());
        return int(columns);
    }

    QString Cell(int Column, int Row) const { return FRows.value(Row).value(Column); }

    QList<QStringList> FRows;
};

// A table of a field of each kind the imports convert, each headed by its label.
inline std::unique_ptr<DataSet> TableOfEachKind()
{
    auto made = std::make_unique<DataSet>();
    FieldDefList &defs = made->FieldDefs();
    defs.Add(QStringLiteral("ID"), FieldType::Integer);
    defs.Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    defs.Add(QStringLiteral("QTY"), FieldType::Float);
    defs.Add(QStringLiteral("BIG"), FieldType::LargeInt);
    defs.Add(QStringLiteral("OK"), FieldType::Boolean);
    defs.Add(QStringLiteral("D"), FieldType::Date);
    defs.Add(QStringLiteral("DT"), FieldType::DateTime);
    defs.Add(QStringLiteral("IMG"), FieldType::Blob);
    defs.Add(QStringLiteral("NOTE"), FieldType::WideMemo);
    made->CreateDataSet();
    made->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Клиент"));
    return made;
}
