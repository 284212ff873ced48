#include "production/compressed_data_set.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"

namespace {

// The most a stored image may inflate to, so that a damaged blob cannot fill the memory.
constexpr qint64 MaxDataSetImageSize = 512LL * 1024 * 1024;

} // namespace

void LoadDataSetFromCompressedBlob(DataSet &Set, const QByteArray &Blob)
{
    DataSet image;
    if (!Blob.isEmpty())
        image.LoadFromBytes(DecompressBytes(Blob, MaxDataSetImageSize));
    if (Set.Active())
        EmptyClientDataSet(Set);
    if (image.Active())
        AppendAllRecords(Set, image);
}
