/*
 * Moves whole blobs between memory and the database in segments of at most 65535 bytes. Reading
 * and writing share one shape: open or create through a BlobHandle, loop over the segments, then
 * Close. An exception on the way skips Close, and the handle's destructor cancels the blob
 * instead.
 */
#include "platform/fb/fb_blob.h"

#include "platform/fb/fb_transaction.h"

namespace fbapi {

namespace {

// The largest segment the client API moves in one call.
constexpr unsigned short SegmentSize = 0xFFFF;

class BlobHandle {
public:
    ~BlobHandle()
    {
        if (handle != 0) {
            Status status;
            isc_cancel_blob(&status, &handle);
        }
    }
    void Close()
    {
        Status status;
        isc_close_blob(&status, &handle);
        Check(status);
    }
    isc_blob_handle handle = 0;
};

// The answer holds the item's tag, a two-byte length and the value, low byte first: after the tag,
// hex 04 00 10 27 00 00 means 10000. The result only reserves memory, so a failed query gives 0
// and raises nothing.
qsizetype TotalLength(BlobHandle &blob)
{
    static const char item = isc_info_blob_total_length;
    char answer[32] = {};
    Status status;
    isc_blob_info(&status, &blob.handle, 1, &item, sizeof answer, answer);
    if (status.Failed() || answer[0] != isc_info_blob_total_length)
        return 0;
    const short length = short(isc_vax_integer(answer + 1, 2));
    return qsizetype(isc_vax_integer(answer + 3, length));
}

} // namespace

QByteArray ReadBlob(FbTransaction &transaction, const ISC_QUAD &id)
{
    // A committed blob can be read after the transaction that fetched its id ended.
    transaction.EnsureActive();
    FbConnection &connection = transaction.Connection();
    ISC_QUAD blobId = id;
    BlobHandle blob;
    Status status;
    isc_open_blob2(&status, &connection.Handle(), &transaction.Handle(), &blob.handle, &blobId, 0, nullptr);
    Check(status);
    QByteArray data;
    data.reserve(TotalLength(blob));
    char buffer[SegmentSize];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS result = isc_get_segment(&status, &blob.handle, &got, SegmentSize, buffer);
        // isc_segment means the segment was longer than the buffer: this part is kept and the next
        // call brings more of it.
        if (result != 0 && result != isc_segment) {
            if (result == isc_segstr_eof)
                break;
            Check(status);
        }
        data.append(buffer, got);
    }
    blob.Close();
    return data;
}

// Does not start a transaction, so one must be active already. 150000 bytes go out as 65535, 65535
// and 18930; empty data writes no segment and still yields an id.
ISC_QUAD WriteBlob(FbTransaction &transaction, const QByteArray &data)
{
    FbConnection &connection = transaction.Connection();
    ISC_QUAD id{};
    BlobHandle blob;
    Status status;
    isc_create_blob2(&status, &connection.Handle(), &transaction.Handle(), &blob.handle, &id, 0, nullptr);
    Check(status);
    for (qsizetype offset = 0; offset < data.size(); offset += SegmentSize) {
        const auto size = static_cast<unsigned short>(qMin<qsizetype>(SegmentSize, data.size() - offset));
        isc_put_segment(&status, &blob.handle, size, data.constData() + offset);
        Check(status);
    }
    blob.Close();
    return id;
}

} // namespace fbapi
