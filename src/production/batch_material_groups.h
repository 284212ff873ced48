#pragma once

#include "foundation/xml/ecxml_parser.h"

#include <QStringList>

struct MaterialList;

// The batch-wide material groups of the placed portions: each group name
// once, in the order it first came, and a document with one item per name
// holding the rows of that group of the last portion that had it.
class BatchMaterialGroups {
public:
    void Merge(const MaterialList &List);

    const QStringList &Names() const { return FNames; }
    TECXMLParser &Document() { return FDocument; }

private:
    QStringList FNames;
    TECXMLParser FDocument;
};
