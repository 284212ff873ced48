#pragma once

#include "cut_job.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

#include <vector>

class TDM;

// Text with Addition appended, ", " between them when both are non-empty.
QString AppendListed(const QString &Text, const QString &Addition);
// ZRes3 with the optimisation profile's number appended without its sign.
QString MarkedZRes3(const QString &ZRes3, int OptProfile);
// The batch name of the marks' job names: the batch name, or the calendar
// date as a date text with "/" and "\" made "_".
QString MarkBatchName(const QString &BatchName, const QDate &CalendarDate);
// The batch date of the marks: the batch record's date when the batch has a
// name and the record a date, else the calendar date.
QDate MarkBatchDate(const QString &BatchName, const QDate &RecordDate, const QDate &CalendarDate);
// Names a job by its number (1-based).
using JobNamer = std::function<QString(int Job)>;
// The marks' names of the jobs holding the order, in job order, joined by ", ".
QString JobNamesOfOrder(const std::vector<CutJob> &Jobs, int OrderID, const JobNamer &JobName);

// Marks the orders whose profiles were taken: ZRes3 gets the profile number
// and OptHistory the names of the jobs holding the order; each order posted
// and applied with the rights check suspended. Stage reports each order.
void MarkProcessedOrders(TDM &DM, const QList<int> &ProcessedOrders, const std::vector<CutJob> &Jobs,
                         int OptProfile, const JobNamer &JobName);
// The batch record's ZSTATUS gets "*"; an error of the post before is ignored.
void MarkBatch(TDM &DM);
