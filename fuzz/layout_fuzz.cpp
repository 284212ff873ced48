// A stored grid layout, as a tab's memory stream or a registry value's hex
// text (bit 0 of the first byte chooses), then the layout's bytes: a layout
// read writes back as the same bytes, restores a grid over a data set of a
// few fields, and the grid's layout stored again restores to the same
// layout. Bytes that are no layout restore nothing. No crash, no exception.
#include "grid_items.h"
#include "offers/offer_layouts.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// fontconfig keeps its caches for the life of the process
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The layout a fresh grid over the items takes from the store.
LayoutBytes Restored(LayoutBytes &Store, bool &Existed)
{
    const std::unique_ptr<DataSet> items = GridItems();
    DataSource source;
    source.SetDataSet(items.get());
    DBGrid grid;
    grid.SetDataSource(&source);
    Existed = grid.RestoreLayout(Store, LayoutBytes::Key());
    LayoutBytes stored;
    grid.StoreLayout(stored, LayoutBytes::Key());
    return stored;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    LayoutBytes layout = data[0] & 1 ? LayoutBytes::FromHex(QString::fromLatin1(bytes)) : LayoutBytes(bytes);
    const bool read = layout.KeyExists(LayoutBytes::Key());
    if (!read && !layout.Bytes().isEmpty())
        std::abort();
    if (read && !(data[0] & 1) && layout.Bytes() != bytes)
        std::abort();
    bool existed = false;
    LayoutBytes stored = Restored(layout, existed);
    if (existed != read)
        std::abort();
    if (!read)
        return 0;
    LayoutBytes again = Restored(stored, existed);
    if (!existed || again.Bytes() != stored.Bytes())
        std::abort();
    return 0;
}
