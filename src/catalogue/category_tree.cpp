/*
 * Climbs from one category through its parents to see whether another one lies on that path.
 */
#include "catalogue/category_tree.h"

#include <QSet>

bool IsSelfOrDescendant(int Candidate, int Category, const std::function<int(int ID)> &ParentOf)
{
    QSet<int> seen;
    for (int id = Candidate; id != 0 && !seen.contains(id); id = ParentOf(id)) {
        if (id == Category)
            return true;
        seen.insert(id);
    }
    return false;
}
