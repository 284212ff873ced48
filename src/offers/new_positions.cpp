/*
 * Stores a model as a new row of constructions, and opens the current row through a session hook
 * that may be unset.
 */
#include "offers/new_positions.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/offer_updates.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

int AppendModelPosition(TDM &DM, int OrderID, TECXMLParser &Model)
{
    DataSet &positions = *DM.constructions;
    const int id = DM.Module().ReserveOId(QStringLiteral("constructions"), 1);
    AppendRecord(positions, [&] {
        positions.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        positions.FieldByName(QStringLiteral("PID"))->SetAsInteger(OrderID);
        // Emptied before saving, so neither the stored bytes nor the checksum contain its content;
        // the caller's Model is changed too.
        Model.Root()->NamedItem(QStringLiteral("CRC"))->Clear();
        Field &stored = *positions.FieldByName(QStringLiteral("MODEL"));
        SaveToBlob(Model, stored, 0, 0, 0);
        // Taken from the field after SaveToBlob, as it must cover the stored bytes. The cast wraps
        // large values: 0xFFFFFFFF becomes -1.
        positions.FieldByName(QStringLiteral("CRCModel"))->SetAsInteger(int(CRC32OfBuffer(stored.AsBytes())));
    });
    ApplyOrRaise(DM, positions);
    return id;
}

void LoadCurrentPosition()
{
    if (OffersHooks().LoadConstructionFromBase)
        OffersHooks().LoadConstructionFromBase(false);
}
