#include "calc/product/numbering_maps.h"

#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <vector>

namespace {

// A contour of the model with the number the maps give it.
struct NumberedContur {
    const TXMLItem *Contur;
    int Number;
};
using NumberedConturs = std::vector<NumberedContur>;

const TXMLItem *ConturList(int Level)
{
    return FindItem(Calc().Product().LevelItem(Level), mn::Conturs);
}

// The contours of a level numbered from 1, or the sashes in sashes from -1
// down; sash levels keep only the sashes that open.
NumberedConturs Numbered(int Level)
{
    NumberedConturs result;
    const TXMLItem *level = Calc().Product().LevelItem(Level);
    const TXMLItem *conturs = ConturList(Level);
    const TXMLItem *codes = FindItem(level, mn::SashCodes);
    for (int k = 0; conturs && k < conturs->SubItemCount(); ++k) {
        if (Level == 2 || Level == 4) {
            const TXMLItem *code = codes ? FindItem(codes, SKey(k)) : nullptr;
            if (!IsOpeningSashCode(FieldInteger(code)))
                continue;
        }
        result.push_back({conturs->SubItems(k), Level == 4 ? -(k + 1) : k + 1});
    }
    return result;
}

// Map[Key] := the number of the last of the candidates that holds the
// contour; left alone when none does.
void MapTo(TXMLItem *Map, int Key, const TXMLItem *Contur, const NumberedConturs &Candidates)
{
    for (const NumberedContur &candidate : Candidates) {
        if (ProductContours().InConturByPoint(Contur, candidate.Contur))
            Map->NamedItem(QString::number(Key))->SetText(QString::number(candidate.Number));
    }
}

TXMLItem *EmptyMap(const char *Name)
{
    TXMLItem *map = Calc().CalcXML.Root()->NamedItem(QString::fromLatin1(Name));
    map->Clear();
    return map;
}

} // namespace

void FillNumberingMaps()
{
    TXMLItem *paneFrames = EmptyMap("NOPR");
    TXMLItem *paneSashes = EmptyMap("NOPS");
    TXMLItem *sashFrames = EmptyMap("NOSR");
    TXMLItem *innerFrames = EmptyMap("NOGR");
    TXMLItem *innerSashes = EmptyMap("NOGS");

    const NumberedConturs frames = Numbered(1);
    const NumberedConturs sashes = Numbered(2);
    const NumberedConturs innerSashList = Numbered(4);
    // Sashes in sashes come after the sashes, so that a pane in one ends
    // with the inner sash's number.
    NumberedConturs allSashes = sashes;
    allSashes.insert(allSashes.end(), innerSashList.begin(), innerSashList.end());

    for (const NumberedContur &pane : Numbered(6)) {
        MapTo(paneFrames, pane.Number, pane.Contur, frames);
        MapTo(paneSashes, pane.Number, pane.Contur, allSashes);
    }
    for (const NumberedContur &sash : sashes)
        MapTo(sashFrames, sash.Number, sash.Contur, frames);
    for (const NumberedContur &inner : innerSashList) {
        MapTo(innerFrames, inner.Number, inner.Contur, frames);
        MapTo(innerSashes, inner.Number, inner.Contur, sashes);
    }
}
