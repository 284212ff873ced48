/*
 * Derives the serial numbers, names and row captions of cut jobs, and tells whether a job already
 * holds an order.
 */
#include "cut_job.h"

#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"

#include <algorithm>

bool CutJob::HoldsOrder(int OrderID) const
{
    return std::any_of(Entries.begin(), Entries.end(), [OrderID](const JobEntry &E) { return E.OrderID == OrderID; });
}

int JobSerialNumber(int FirstCut, int Job)
{
    // Jobs count from 1: with FirstCut 5, job 1 gets 5 and job 3 gets 7.
    return FirstCut + Job - 1;
}

QString PreparationJobName(const QString &BatchName, int FirstCut, int Job)
{
    const int serial = JobSerialNumber(FirstCut, Job);
    // The sign is set apart so that the padding applies to the digits: 5 gives "-05" after the
    // batch name and -3 gives "--03".
    const QString digits = TwoDigits(qAbs(serial));
    return BatchName + u'-' + (serial < 0 ? QStringLiteral("-") : QString()) + digits;
}

QString MarkJobName(const QString &BatchName, int FirstCut, int Job)
{
    return BatchName + u'-' + QString::number(JobSerialNumber(FirstCut, Job));
}

namespace {

QString PiecesUnit()
{
    return TranslateText(QStringLiteral("{шт.}"));
}

QString RowNumber(const CutJob &Job)
{
    return TwoDigits(Job.Number) + QStringLiteral(". ");
}

} // namespace

QString JobRowCaption(const CutJob &Job, bool OneJob)
{
    const QString key = OneJob ? QStringLiteral("*") : Job.Key;
    if (Job.Entries.empty()) {
        // "*" has no dash, so the shortening below would drop it.
        if (OneJob)
            return RowNumber(Job) + QStringLiteral("* - 0 ") + PiecesUnit();
        const int dash = key.indexOf(u'-');
        // Also cuts the space before the dash: "AB - C" has it at 3 and leaves "AB". A key without
        // a dash leaves nothing.
        return RowNumber(Job) + (dash < 0 ? QString() : key.left(std::max(dash - 1, 0))) + QStringLiteral(" - 0 ") +
               PiecesUnit();
    }
    return RowNumber(Job) + key + QStringLiteral(" - %1 %3 (%2 %3)").arg(Job.Pieces).arg(Job.Sashes).arg(PiecesUnit());
}

QString JobOrdersCaption(const CutJob &Job)
{
    return QStringLiteral("( ") + Job.OrderNumbers.join(QStringLiteral(", ")) + QStringLiteral(" )");
}
