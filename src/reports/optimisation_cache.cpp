#include "reports/optimisation_cache.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <QFile>

namespace {

void DeleteNamedFiles(const TXMLItem &Item)
{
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
    DeleteNamedFiles(*root);
    root->Clear();
}
