/*
 * Writes cut jobs to the cuts table, reads them back, and turns a job's order text into a
 * condition on the orders list. The insert and the select both build their blob columns by
 * counting to StoredCutJob::BlobCount, so b1 onwards, the bound values and the Blobs array keep
 * one order. Both readers share one select and differ only in the column they filter by.
 * JobOrderIDs parses the text into IDs, which JobOrdersFilter can bind as named parameters.
 */
#include "production/cut_job_storage.h"

#include "data/all_or_nothing.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

QByteArray CompressedDataSetImage(DataSet &Set)
{
    return CompressBytes(Set.SaveToBytes());
}

QByteArray CompressedFileImage(const QString &Path)
{
    if (Path.isEmpty())
        return {};
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {Path, file.errorString()});
    return CompressBytes(file.readAll());
}

int InsertCutJob(FbTransaction &Cutting, StoredCutJob Job, const QDateTime &When)
{
    QString blobs;
    QString marks;
    for (int b = 1; b <= StoredCutJob::BlobCount; ++b) {
        blobs += QStringLiteral(", b") + QString::number(b);
        marks += QStringLiteral(", ?");
    }
    CommitAllOrNothing(Cutting, [&] {
        // Job is a by-value copy, so the drawn ID can be set on it here and returned after the
        // commit.
        Job.ID = int(FbGeneratorStep(Cutting, QStringLiteral("CUTS_ID"), 1).Next());
        QVariantList values{Job.ID, Job.PID, Job.SN, Job.Name, When, Job.GetRec, Job.StoreRec};
        // The values must follow the column list: seven fixed ones, then b1 to b14. An empty blob
        // is bound as NULL.
        for (const QByteArray &blob : Job.Blobs)
            values << (blob.isEmpty() ? QVariant() : QVariant(blob));
        FbExecute(Cutting,
                  QStringLiteral("insert into cuts (id, pid, sn, name, zdate, getrec, storerec") + blobs
                      + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?") + marks + u')',
                  values);
    });
    return Job.ID;
}

namespace {

// The stored jobs whose Column (a fixed name) holds Value, in SN order.
std::vector<StoredCutJob> ReadCutJobs(FbTransaction &Cutting, const char *Column, int Value)
{
    QString blobs;
    for (int b = 1; b <= StoredCutJob::BlobCount; ++b)
        blobs += QStringLiteral(", b") + QString::number(b);
    // Column becomes part of the SQL text and can't be bound, so callers pass only literals; Value
    // is bound.
    FbStatement rows(Cutting, QStringLiteral("select id, pid, sn, name, getrec, storerec") + blobs
                                  + QStringLiteral(" from cuts where ") + QLatin1String(Column)
                                  + QStringLiteral(" = ? order by sn"));
    rows.SetParam(0, Value);
    rows.Execute();
    std::vector<StoredCutJob> jobs;
    while (rows.Fetch()) {
        StoredCutJob job;
        job.ID = rows.Value(0).toInt();
        job.PID = rows.Value(1).toInt();
        job.SN = rows.Value(2).toInt();
        job.Name = rows.Value(3).toString();
        job.GetRec = rows.Value(4).toInt();
        job.StoreRec = rows.Value(5).toInt();
        // Six fixed columns come first, so b1 is at index 6 and b14 at 19.
        for (int b = 0; b < StoredCutJob::BlobCount; ++b)
            job.Blobs[std::size_t(b)] = rows.Value(6 + b).toByteArray();
        jobs.push_back(std::move(job));
    }
    return jobs;
}

} // namespace

std::vector<StoredCutJob> ReadBatchCutJobs(FbTransaction &Cutting, int BatchID)
{
    return ReadCutJobs(Cutting, "pid", BatchID);
}

std::vector<StoredCutJob> ReadCutJob(FbTransaction &Cutting, int JobID)
{
    return ReadCutJobs(Cutting, "id", JobID);
}

QList<int> JobOrderIDs(const QString &SelectedOffers)
{
    QList<int> ids;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]+"));
    for (const QString &line : SelectedOffers.split(lineBreak, Qt::SkipEmptyParts)) {
        bool isNumber = false;
        // Spaces around the number are accepted, but a line of spaces alone is not empty to split
        // and raises the error.
        const int id = line.trimmed().toInt(&isNumber);
        if (!isNumber)
            throw EConvertError(QStringLiteral("{Номер заказа оптимизации не является целым числом: %s}"), {line});
        ids << id;
    }
    return ids;
}

JobOrdersCondition JobOrdersFilter(const QList<int> &OrderIDs)
{
    JobOrdersCondition filter;
    if (OrderIDs.isEmpty()) {
        // An empty text would carry no restriction, so a condition that is false for every row is
        // used.
        filter.Condition = QStringLiteral("1 = 0");
        return filter;
    }
    QStringList terms;
    for (int i = 0; i < OrderIDs.size(); ++i) {
        const QString name = QStringLiteral("JOB_ORDER") + QString::number(i + 1);
        // IDs 7 and 9 give offers.id = :JOB_ORDER1 or offers.id = :JOB_ORDER2; numbering by
        // position keeps the names distinct even for repeated IDs.
        terms << QStringLiteral("offers.id = :") + name;
        filter.Values.insert(name, OrderIDs.at(i));
    }
    filter.Condition = terms.join(QStringLiteral(" or "));
    return filter;
}
