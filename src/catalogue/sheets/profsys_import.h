#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// A profile-system sheet: the systems from row 4, then the main profiles,
// the special profiles and the expanders, each block ending at the first
// row whose column A is empty, and the object block below them. Rows are
// 0-based.
struct ProfSysBlocks {
    static constexpr int SystemsFirst = 3;
    // The empty rows that end the four blocks.
    int E1 = SystemsFirst;
    int E2 = 0;
    int E3 = 0;
    int E4 = 0;

    // The main profiles' names row of their by-name block.
    int ProfileNames() const { return E1 + 1; }
    int ProfilesFirst() const { return E1 + 2; }
    int SpecialsFirst() const { return E2 + 2; }
    int ExpandersFirst() const { return E3 + 2; }
    int FirstObjectRow() const { return E4 + 3; }
};

// Walks the blocks; Filled tells whether a row's column A holds anything.
ProfSysBlocks FindProfSysBlocks(const std::function<bool(int Row)> &Filled);

// The systems of one import: the ID each had in the sheet's catalogue and
// the ID it received here, in sheet order.
class SystemIdMap {
public:
    void Add(const QString &SheetID, int NewID);
    bool IsEmpty() const { return FEntries.isEmpty(); }

    // A comma list of the sheet's system IDs as the new IDs: in the order of
    // the sheet's systems, members only when enclosed in commas exactly as
    // stored ("7, 3" does not list 3); IDs of systems not in the sheet drop.
    QString Translate(const QString &List) const;

private:
    QList<QPair<QString, int>> FEntries;
};
