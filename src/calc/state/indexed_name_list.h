#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A list of names in the order they were appended, with the first position
// of each name at hand: asking whether a name is listed costs the same for
// a list of ten names as for one of ten thousand. Only its own members
// write the list, so the positions always match it.
class IndexedNameList {
public:
    IndexedNameList() = default;
    IndexedNameList(const QStringList &Names)
    {
        for (const QString &name : Names)
            *this << name;
    }

    IndexedNameList &operator<<(const QString &Name)
    {
        if (!FPositions.contains(Name)) // a name listed before keeps its first position
            FPositions.insert(Name, FNames.size());
        FNames << Name;
        return *this;
    }
    void clear()
    {
        FNames.clear();
        FPositions.clear();
    }

    bool contains(const QString &Name) const { return FPositions.contains(Name); }
    qsizetype indexOf(const QString &Name) const { return FPositions.value(Name, -1); }
    qsizetype size() const { return FNames.size(); }
    bool isEmpty() const { return FNames.isEmpty(); }
    const QString &at(qsizetype Index) const { return FNames.at(Index); }
    const QString &operator[](qsizetype Index) const { return FNames.at(Index); }
    QStringList::const_iterator begin() const { return FNames.cbegin(); }
    QStringList::const_iterator end() const { return FNames.cend(); }

    friend bool operator==(const IndexedNameList &List, const QStringList &Names) { return List.FNames == Names; }

private:
    QStringList FNames;
    QHash<QString, qsizetype> FPositions;
};
