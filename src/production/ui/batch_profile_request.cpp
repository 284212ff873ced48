/*
 * Answers the report's questions from the live batch window. Column counts and values come from
 * the job profile tables, while ticks, texts and row captions come from widgets found by object
 * name. A missing job, profile row or widget gives null, 0, false or an empty text instead of an
 * error.
 */
#include "production/ui/batch_profile_request.h"

#include "foundation/utils/text_helpers.h"
#include "production/ui/add_to_man_f.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace {

// Row 0, column 3 is job 1, item 2: "ProfName0102".
QString ProfNameOf(int Row, int Column)
{
    return QStringLiteral("ProfName") + TwoDigits(Row + 1) + TwoDigits(Column - 1);
}

} // namespace

const JobProfileRow *BatchProfileRequest::Item(int Row, int Column) const
{
    if (Row < 0 || Row >= int(FWindow.Jobs().size()))
        return nullptr;
    for (const JobProfileRow &row : FWindow.JobProfiles(Row + 1))
        if (row.Item == Column - 1)
            return &row;
    return nullptr;
}

int BatchProfileRequest::ColumnCount(int Row) const
{
    if (Row < 0 || Row >= int(FWindow.Jobs().size()))
        return 0;
    // The column number of the highest item, not the number of rows: items 1 and 4 give 5.
    int columns = 0;
    for (const JobProfileRow &row : FWindow.JobProfiles(Row + 1))
        columns = std::max(columns, row.Item + 1);
    return columns;
}

bool BatchProfileRequest::ColumnChecked(int Row, int Column) const
{
    const auto *box = FWindow.findChild<QCheckBox *>(ProfNameOf(Row, Column));
    return box && box->isChecked();
}

QString BatchProfileRequest::ColumnText(int Row, int Column) const
{
    const auto *box = FWindow.findChild<QCheckBox *>(ProfNameOf(Row, Column));
    return box ? box->text() : QString();
}

QString BatchProfileRequest::RowCaption(int Row) const
{
    const auto *orders = FWindow.findChild<QLabel *>(QStringLiteral("CheckBoxN") + QString::number(Row + 1));
    return orders ? orders->text() : QString();
}

double BatchProfileRequest::Value(int Row, int Column, int Number) const
{
    const JobProfileRow *row = Item(Row, Column);
    // Column 0 of the table is refused like one past its end.
    return row && Number >= 1 && Number < int(row->Table.size()) ? row->Table[std::size_t(Number)] : 0;
}

QString BatchProfileRequest::Description() const
{
    return FWindow.Panel6->text();
}
