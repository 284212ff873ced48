/*
 * Decides which regions, segments and additions of a classic model belong to the part being
 * written, and converts region numbers to the part's own count.
 */
#include "calc/model_file/classic_region_cut.h"

#include "calc/model_file/model_kompl.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model.h"

namespace {

// The additions whose PAR1 names a region.
constexpr std::initializer_list<int> RegionTypes = {3, 4, 5, 6, 9, -1};

} // namespace

// The model is held by reference and must outlive this object.
ClassicRegionCut::ClassicRegionCut(const TLineModel &Model, int CurrentRegion)
    : FModel(Model)
    , FRegion(CurrentRegion)
{
}

bool ClassicRegionCut::Keeps(int i) const
{
    return Whole() || FModel.FindEnclosingRegion(i) == FRegion;
}

bool ClassicRegionCut::KeepsSegment(LinePoint P1, LinePoint P2) const
{
    return Whole() || FModel.SegmentMidInRegion(FRegion, true, P1, P2);
}

int ClassicRegionCut::KeptCount(int Last) const
{
    int count = 0;
    for (int i = 1; i <= Last; ++i)
        count += Keeps(i) ? 1 : 0;
    return count;
}

int ClassicRegionCut::Renumbered(int n) const
{
    // Going down matters: with 2 and 3 dropped, 4 becomes 3 and then 2, while going up would stop
    // at 3. Numbers below 1 stay unchanged.
    for (int i = FModel.CConturS(); i >= 1; --i) {
        if (n > i && !Keeps(i))
            --n;
    }
    return n;
}

void ClassicRegionCut::CutAdditions(TXMLItem *Kompl) const
{
    if (FRegion != 0) {
        // Deleting from the end keeps the positions still to be visited.
        for (int r = Kompl->Count() - 1; r >= 0; --r) {
            if (!KomplTipIn(Kompl->SubItems(r), RegionTypes))
                Kompl->Delete(r);
        }
    }
    // Highest first, so the lower numbers still match the model's when their turn comes.
    for (int i = FModel.CConturS(); i >= 1; --i) {
        if (!Keeps(i))
            DropAdditionsRegion(Kompl, RegionTypes, i);
    }
}
