#pragma once

#include "production/job_profiles.h"
#include "reports/legacy_reports.h"

class TAddToManf;

// The profile request of the batch window's jobs as the built-in report
// "ProfReq" reads it: row r is job r + 1, column c its profile item c - 1
// ("ProfName" + job + item, two digits each), checked as its check box is;
// value n is column n of the item's row of the job's profile table.
class BatchProfileRequest : public ProfReqSource {
public:
    explicit BatchProfileRequest(const TAddToManf &Window) : FWindow(Window) {}

    int ColumnCount(int Row) const override;
    bool ColumnChecked(int Row, int Column) const override;
    QString ColumnText(int Row, int Column) const override;
    QString RowCaption(int Row) const override;
    double Value(int Row, int Column, int Number) const override;
    QString Description() const override;

private:
    const JobProfileRow *Item(int Row, int Column) const;

    const TAddToManf &FWindow;
};
