#include "production/compressed_data_set.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/dataset/data_set.h"

namespace {

// The most a stored image may inflate to, so that a damaged blob cannot fill the memory.
constexpr qint64 MaxDataSetImageSize = 512LL * 1024 * 1024;

} // namespace

QByteArray CompressedDataSetImage(DataSet &Set)
{
    return CompressBytes(Set.SaveToBytes());
}

void LoadDataSetFromCompressedBlob(DataSet &Set, const QByteArray &Blob)
{
    DataSet image;
    image.LoadFromBytes(DecompressBytes(Blob, MaxDataSetImageSize));
    if (Set.Active())
        EmptyClientDataSet(Set);
    AppendAllRecords(Set, image);
}
