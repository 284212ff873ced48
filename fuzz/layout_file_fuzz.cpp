// A user's layout file (an INI file, as the offer lists save and load their
// grids' layouts): restored into a grid over a data set of a few fields,
// whose layout stored into a new file restores again to the same layout.
// No crash, no exception; the file's group of the grid says whether it
// restores.
#include "grid_items.h"
#include "offers/offer_layouts.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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

const QString Key = QStringLiteral("cxGridOffers");

// A file name used once: the settings cache a file by its name, size and time.
QString NewFile()
{
    static QTemporaryDir folder;
    static int count = 0;
    return folder.filePath(QStringLiteral("layout%1.ini").arg(++count));
}

// Restores a fresh grid over the items from the file and stores its layout
// into a new file, whose name it returns.
QString Restored(const QString &File, bool &Existed)
{
    const std::unique_ptr<DataSet> items = GridItems();
    DataSource source;
    source.SetDataSet(items.get());
    DBGrid grid;
    grid.SetDataSource(&source);
    IniLayoutStore from(File);
    Existed = grid.RestoreLayout(from, Key);
    const QString stored = NewFile();
    IniLayoutStore to(stored);
    grid.StoreLayout(to, Key);
    return stored;
}

QList<std::pair<QString, QString>> Values(const QString &File)
{
    QSettings ini(File, QSettings::IniFormat);
    QList<std::pair<QString, QString>> values;
    for (const QString &name : ini.allKeys())
        values.append({name, ini.value(name).toString()});
    return values;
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
    const QString file = NewFile();
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const bool holds = IniLayoutStore(file).KeyExists(Key);
    bool existed = false;
    const QString stored = Restored(file, existed);
    if (existed != holds)
        std::abort();
    const QString again = Restored(stored, existed);
    if (!existed || Values(again) != Values(stored))
        std::abort();
    for (const QString &name : {file, stored, again})
        QFile::remove(name);
    return 0;
}
