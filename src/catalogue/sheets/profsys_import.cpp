#include "catalogue/sheets/profsys_import.h"

#include "catalogue/id_lists.h"

#include <QStringList>

namespace {

// The first row from First whose column A is empty.
int BlockEnd(const std::function<bool(int Row)> &Filled, int First)
{
    int row = First;
    while (Filled(row))
        ++row;
    return row;
}

} // namespace

ProfSysBlocks FindProfSysBlocks(const std::function<bool(int Row)> &Filled)
{
    ProfSysBlocks blocks;
    blocks.E1 = BlockEnd(Filled, ProfSysBlocks::SystemsFirst);
    blocks.E2 = BlockEnd(Filled, blocks.ProfilesFirst());
    blocks.E3 = BlockEnd(Filled, blocks.SpecialsFirst());
    blocks.E4 = BlockEnd(Filled, blocks.ExpandersFirst());
    return blocks;
}

void SystemIdMap::Add(const QString &SheetID, int NewID)
{
    FEntries.append({SheetID, NewID});
}

QString SystemIdMap::Translate(const QString &List) const
{
    QStringList ids;
    for (const auto &[sheetID, newID] : FEntries) {
        if (IsListMember(List, sheetID))
            ids << QString::number(newID);
    }
    return ids.join(QLatin1Char(','));
}
