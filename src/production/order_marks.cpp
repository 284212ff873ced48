/*
 * Writes the traces an optimisation leaves in the orders and in the batch record. The upper
 * functions build the texts and dates without touching the database; MarkProcessedOrders and
 * MarkBatch put marks into the datasets of TDM. Marks are appended to what the fields hold, so a
 * second run over the same orders adds them again.
 */
#include "order_marks.h"

#include "data/dm/dm_f.h"
#include "foundation/format_settings.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QCoreApplication>

#include <cstdlib>

QString AppendListed(const QString &Text, const QString &Addition)
{
    if (Text.isEmpty() || Addition.isEmpty())
        return Text + Addition;
    return Text + QStringLiteral(", ") + Addition;
}

QString MarkedZRes3(const QString &ZRes3, int OptProfile)
{
    // No separator is put in: "12" with profile -3 becomes "123".
    return ZRes3 + QString::number(std::abs(OptProfile));
}

QString MarkBatchName(const QString &BatchName, const QDate &CalendarDate)
{
    // A given batch name is returned as it is; the slashes are replaced in the date text alone.
    if (!BatchName.isEmpty())
        return BatchName;
    QString name = CalendarDate.toString(ShortDateFormat());
    return name.replace(u'/', u'_').replace(u'\\', u'_');
}

QDate MarkBatchDate(const QString &BatchName, const QDate &RecordDate, const QDate &CalendarDate)
{
    // an empty date field reads as the zero day
    const bool recordDated = RecordDate.isValid() && RecordDate != DayZero();
    // Both conditions must hold; a named batch whose record has no date falls back to the calendar
    // date.
    return !BatchName.isEmpty() && recordDated ? RecordDate : CalendarDate;
}

QString JobNamesOfOrder(const std::vector<CutJob> &Jobs, int OrderID, const JobNamer &JobName)
{
    QString names;
    for (const CutJob &job : Jobs)
        if (job.HoldsOrder(OrderID))
            names = AppendListed(names, JobName(job.Number));
    return names;
}

namespace {

// The rights check suspended for a scope.
class SuspendedRightsCheck {
public:
    // Keeps the earlier state instead of assuming it was off, so a nested scope does not switch
    // the check on too soon.
    explicit SuspendedRightsCheck(TDM &DM) : FDM(DM), FWas(DM.RightsCheckSuspended())
    {
        FDM.SetRightsCheckSuspended(true);
    }
    // Runs on an exception as well, so a failed post does not leave the check suspended.
    ~SuspendedRightsCheck() { FDM.SetRightsCheckSuspended(FWas); }
    SuspendedRightsCheck(const SuspendedRightsCheck &) = delete;
    SuspendedRightsCheck &operator=(const SuspendedRightsCheck &) = delete;

private:
    TDM &FDM;
    bool FWas;
};

} // namespace

void MarkProcessedOrders(TDM &DM, const QList<int> &ProcessedOrders, const std::vector<CutJob> &Jobs,
                         int OptProfile, const JobNamer &JobName)
{
    DataSet &offers = *DM.offers;
    for (int orderID : ProcessedOrders) {
        // Locate also makes the order the current record, which the edit below relies on; an order
        // not found is skipped.
        if (!offers.Locate(QStringLiteral("ID"), orderID))
            continue;
        // Events are served before the suspension starts, so their handlers run with the rights
        // check as the caller left it.
        QCoreApplication::processEvents();
        SuspendedRightsCheck suspended(DM);
        offers.Edit();
        Field &zres3 = *offers.FieldByName(QStringLiteral("ZRES3"));
        zres3.SetAsString(MarkedZRes3(zres3.AsString(), OptProfile));
        Field &history = *offers.FieldByName(QStringLiteral("OPTHISTORY"));
        history.SetAsString(AppendListed(history.AsString(), JobNamesOfOrder(Jobs, orderID, JobName)));
        offers.Post();
        // Applied inside the loop, while this order's suspension still holds.
        DM.offersApplyUpdates(-1);
    }
}

void MarkBatch(TDM &DM)
{
    DataSet &parts = *DM.parts;
    try {
        // Finishes an edit already open before the mark starts its own. A refused update goes on
        // to the caller and leaves the batch unmarked; other errors of this type are dropped.
        parts.Post();
    } catch (const EUpdateRefused &) {
        throw;
    } catch (const Exception &) {
        // the window marks the batch all the same
    }
    parts.Edit();
    Field &status = *parts.FieldByName(QStringLiteral("ZSTATUS"));
    status.SetAsString(status.AsString() + u'*');
    parts.Post();
}
