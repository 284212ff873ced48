/*
 * Moves the rows of data sets out to temporary files and back, so that one data set can serve
 * several jobs in turn. An XML document maps name and Tag to a file, while a separate table
 * remembers which job each data set holds now. Saving clears that mark and loading sets it, which
 * lets a repeated load of the same job return at once.
 */
#include "reports/optimisation_cache.h"

#include "foundation/dataset/data_set_helpers.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QFile>
#include <QHash>

namespace {

// The job each data set was last loaded for.
QHash<const DataSet *, int> &LoadedJobs()
{
    // Keyed by the object's address; the pointer is not followed here.
    static QHash<const DataSet *, int> jobs;
    return jobs;
}

void DeleteNamedFiles(const TXMLItem &Item)
{
    // Goes through the whole tree, since a FileName item may sit at any depth.
    for (int i = 0; i < Item.SubItemCount(); ++i) {
        const TXMLItem &child = *Item.SubItems(i);
        if (child.Name().compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0 && !child.Text().isEmpty())
            QFile::remove(child.Text());
        DeleteNamedFiles(child);
    }
}

} // namespace

TECXMLParser &OptimisationCacheDoc()
{
    static TECXMLParser document;
    return document;
}

void DeleteOptimisationCacheFiles()
{
    TXMLItem *root = OptimisationCacheDoc().Root();
    // The files go first, because their names are known only from the document cleared next.
    DeleteNamedFiles(*root);
    root->Clear();
    LoadedJobs().clear();
}

void SaveDataSetToCacheFile(DataSet &Set, int Tag)
{
    // Registered once written: the rows leave the data set only for a whole file.
    const QString fileName = NewTempFileWritten([&Set](QIODevice &File) { Set.SaveToStream(File); });
    OptimisationCacheDoc()
        .Root()
        ->NamedItem(Set.Name() + u'_' + QString::number(Tag))
        ->NamedItem(QStringLiteral("FileName"))
        ->SetText(fileName);
    EmptyClientDataSet(Set);
    // its rows left: a later load of any job must read the file again
    LoadedJobs().remove(&Set);
}

void LoadDataSetFromCacheFile(DataSet &Set, int Tag)
{
    // Set still holds this job's rows, so reading again would also discard changes made to them
    // since.
    const auto loaded = LoadedJobs().constFind(&Set);
    if (loaded != LoadedJobs().constEnd() && *loaded == Tag)
        return;
    const QString itemName = Set.Name() + u'_' + QString::number(Tag);
    TXMLItem *root = OptimisationCacheDoc().Root();
    const int at = root->IndexOfName(itemName);
    const QString fileName = at < 0 ? QString() : root->SubItems(at)->NamedItem(QStringLiteral("FileName"))->Text();
    QFile file(fileName);
    // Without a recorded file name the message shows the entry's name instead.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"),
                         {fileName.isEmpty() ? itemName : fileName, file.errorString()});
    // Read into a separate set first: if the stream cannot be loaded, Set still has its rows.
    DataSet saved;
    saved.LoadFromStream(file);
    if (Set.Active())
        EmptyClientDataSet(Set);
    AppendAllRecords(Set, saved);
    LoadedJobs().insert(&Set, Tag);
}
