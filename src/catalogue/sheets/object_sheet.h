#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CatalogueSheet;
class DataSet;

// The calculation objects (goods) and their links as the object sheets see
// them: every object of the catalogue, found by name ignoring case, and the
// links of each owner in ID order. Read once from the two data sets, whose
// filters must stay off while it is used.
class ObjectCatalogue {
public:
    ObjectCatalogue(DataSet &Goods, DataSet &Links);

    struct Link {
        int ID;
        int Member;
        int Record; // the row of the links data set
    };

    DataSet &Goods() const { return FGoods; }
    DataSet &Links() const { return FLinks; }
    // The row of the first object of that name; -1 when there is none.
    int Find(const QString &Name) const;
    int IDAt(int Record) const;
    // The name of the object with that ID; empty when there is none.
    QString NameOf(int ID) const;
    // The links whose owner is the object, in ID order.
    QList<Link> LinksOf(int Owner) const { return FLinksByOwner.value(Owner); }

private:
    DataSet &FGoods;
    DataSet &FLinks;
    QHash<QString, int> FRecords;
    QHash<int, QString> FNames;
    QHash<int, QList<Link>> FLinksByOwner;
    QList<int> FIDs;
};

// Switches a data set's filter off and its controls' updates off while the
// scope lasts; both come back as they were, also after a failure.
class AllRecords {
public:
    explicit AllRecords(DataSet &Data);
    ~AllRecords();
    AllRecords(const AllRecords &) = delete;
    AllRecords &operator=(const AllRecords &) = delete;

private:
    DataSet &FData;
    bool FFiltered;
};

// Completes a list of object names: every member reachable through the
// links of a listed object (walked in turn, appended ones too) not yet
// listed, then the companion name + "_f" of every name listed at that point.
// Names are compared ignoring case.
void AddSubObjects(QStringList &List, const ObjectCatalogue &Objects);
// Drops empty names, upper-cases the others, keeps the first of equal ones
// and sorts them code unit by code unit.
void SortObjectList(QStringList &List);

// What the object block tells its caller as it goes.
struct ObjectBlockHooks {
    // Before the block, with the number of names in the completed list.
    std::function<void(int Count)> Start;
    // A substitution link left out: the warning for the user.
    std::function<void(const QString &Text)> Warn;
    // After each name of the list.
    std::function<void()> Step;
};

// Writes the object block: the object header in row R - 1, the link header
// in row R (0-based) and from the row below one row a found object, each
// followed by its links (substitution links only WithSubstitutions; links to
// missing objects never). The goods record moves; returns the last row
// written.
int ExportObjectsToOO(CatalogueSheet &Sheet, int R, const QStringList &Names, bool WithSubstitutions,
                      const ObjectCatalogue &Objects, const ObjectBlockHooks &Hooks = {});

// The block below a sheet's last row (one row left empty) from a list of
// names: completed twice with AddSubObjects, ordered, then written. Returns
// the last row written.
int WriteObjectBlock(CatalogueSheet &Sheet, int LastRow, QStringList &Names, bool WithSubstitutions,
                     const ObjectCatalogue &Objects, const ObjectBlockHooks &Hooks = {});
