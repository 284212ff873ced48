/*
 * Gathers material groups from successive lists into one document, keeping the first-seen order of
 * their names.
 */
#include "batch_material_groups.h"

#include "calc/document/calc_document.h"
#include "calc/matlist/mat_list_groups.h"
#include "foundation/xml/xml_item.h"

void BatchMaterialGroups::Merge(const MaterialList &List)
{
    for (const MaterialGroup &group : ClosingMaterialGroups(List)) {
        if (!FNames.contains(group.Name))
            FNames << group.Name;
        TXMLItem *item = FDocument.Root()->NamedItem(group.Name);
        // Clearing first makes a later list replace the group's rows instead of adding to them.
        item->Clear();
        for (const int row : group.Rows)
            StoreSpecRowToXML(item->New(), List.Rows[std::size_t(row)]);
    }
}
