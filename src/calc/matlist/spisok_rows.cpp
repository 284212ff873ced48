#include "calc/matlist/spisok_rows.h"

#include "calc/state/calc_state.h"
#include "model/geometry/contur_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <algorithm>
#include <cmath>

namespace {

// Contour Index of a model level, nullptr when the level has no such contour.
const TXMLItem *LevelContour(int Level, int Index)
{
    const TXMLItem *conturs = FindItem(Calc().Product().LevelItem(Level), mn::Conturs);
    return conturs && Index >= 0 && Index < conturs->Count() ? conturs->SubItems(Index) : nullptr;
}

bool NotRectangle(int Level, int Number)
{
    if (Number < 1)
        return false;
    const TXMLItem *contour = LevelContour(Level, Number - 1);
    return contour && !IsConturRectangle(contour);
}

// The row's first element is registered and of a kind that is not always standard.
bool ElementMayBeNonStandard(const matlist &Row)
{
    const QString element = CommaListItem(Row.pid, 1);
    if (element.isEmpty())
        return false;
    const ElementRegistry &elements = Calc().CalcElements;
    const int at = int(elements.Names.indexOf(element));
    return at >= 0 && at < int(elements.GPT.size()) && elements.GPT[size_t(at)] != 1;
}

} // namespace

void RemoveNegligibleRows()
{
    MaterialList &list = Calc().CalcSpisok;
    for (int i = list.Last; i >= 0; --i) {
        const matlist &row = list.Rows[size_t(i)];
        const double q = row.qty * row.znach / row.mat_type * (1 + row.recyclers / 100);
        const double c = q * row.prize;
        if (q > 0 && q < 1e-7 && std::fabs(c) < 1e-4) {
            // Later rows move down; the list keeps its length.
            std::rotate(list.Rows.begin() + i, list.Rows.begin() + i + 1, list.Rows.begin() + list.Last + 1);
            --list.Last;
        }
    }
}

void MarkNonStandardRows()
{
    MaterialList &list = Calc().CalcSpisok;
    for (int i = 0; i <= list.Last; ++i) {
        matlist &row = list.Rows[size_t(i)];
        if ((NotRectangle(1, row.nor) || NotRectangle(2, row.nos)) && ElementMayBeNonStandard(row))
            row.IsNonStandart = true;
    }
}
