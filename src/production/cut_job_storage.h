#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <vector>

class DataSet;
class FbTransaction;

// The zlib-compressed image of a data set's rows, as the blobs B2 to B14 of a
// stored cut job hold them.
QByteArray CompressedDataSetImage(DataSet &Set);
// The same for a data set image saved in a file; an empty image when Path is
// empty, a file that cannot be read raises EFileError.
QByteArray CompressedFileImage(const QString &Path);

// A cut job as the cutting database stores it (table CUTS).
struct StoredCutJob {
    static constexpr int BlobCount = 14;

    int ID = 0;
    int PID = 0;
    int SN = 0;
    QString Name;
    int GetRec = 0;
    int StoreRec = 0;
    std::array<QByteArray, BlobCount> Blobs; // B1..B14 at 0..13

    const QByteArray &Blob(int Number) const { return Blobs.at(std::size_t(Number - 1)); }
};

// Inserts the job (ID from the table's generator, ZDATE When) and commits,
// all or nothing; its new ID.
int InsertCutJob(FbTransaction &Cutting, StoredCutJob Job, const QDateTime &When);
// The stored jobs of a batch in SN order.
std::vector<StoredCutJob> ReadBatchCutJobs(FbTransaction &Cutting, int BatchID);
// The stored job of that ID alone (none when it is gone).
std::vector<StoredCutJob> ReadCutJob(FbTransaction &Cutting, int JobID);

// The order IDs of a job document's SelectedOffers, one per line (empty lines
// left out); a line that is not an integer raises EConvertError naming it.
QList<int> JobOrderIDs(const QString &SelectedOffers);
// The condition on the orders list that keeps exactly those orders, with its
// values bound: "offers.id = :JOB_ORDER1 or ..." (no order: nothing matches).
struct JobOrdersCondition {
    QString Condition;
    QVariantMap Values;
};
JobOrdersCondition JobOrdersFilter(const QList<int> &OrderIDs);
