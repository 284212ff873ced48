#pragma once

#include "data/matlist.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <deque>
#include <map>
#include <vector>

class DataSet;

// What the cutting takes of a profile goods in the calculation catalogue.
struct CutGoods {
    int OptL = 0; // bar length; a goods without it is not cut
    QString OptNPS;
    // Header columns 11..17: OptL, OptRS, OptCW, OptX, OptUR, OptCRS, OptCRL.
    std::array<QVariant, 7> Header;
    QVariant OptUG;
    QVariant OptUC;
    QVariant OptCode;
};

// The order and position whose construction is being cut, and what its
// calculation and calculation panel hold.
struct CutConstruction {
    int OrderID = 0;
    QString OrderNo;
    QString ClientName;
    bool HasConstructName = false;
    QVariant ConstructName;
    QVariant ReadyDate;
    int PositionID = 0;
    QString Position;
    int Copies = 1;             // identical constructions of the position
    QString LamColorName;
    int LamColor = 1;           // 1: not laminated
    int LamSide = 0;            // laminated side of ordinary profiles: 1 outer, 2 inner, 3 both
    int LamSideSecond = 0;      // the same for profiles of the second kind
    int ColorMode = 1;          // 1 one-sided, 2 two-sided
    QString Description;        // the first description text of the panel
    QString Summary;            // the panel's summary text
    QString ProfileSystem;
    QString Fittings;
    QString PaneTypeName;
    QString SealName;
    QString GlassDescription;
};

struct CutSash {
    QVariant OpeningCode;
    QVariant Shtulp;
};

struct CutElement {
    QString ConstructionNumber;
    QString Name;
};

// What the extraction reads besides the material list.
class CutSource {
public:
    virtual ~CutSource() = default;
    // False when the catalogue has no such goods.
    virtual bool Goods(int ID, CutGoods &Goods) = 0;
    // The construction's component Nok is left out of production.
    virtual bool ComponentExcluded(int Nok) = 0;
    virtual const CutConstruction &Construction() = 0;
    // The last sash of the calculation numbered Nos; empty values when none.
    virtual CutSash Sash(int Nos) = 0;
    virtual QString RackCell(int Nor) = 0;
    // False when the calculation registered no element of that ID.
    virtual bool Element(const QString &ID, CutElement &Element) = 0;
    virtual QString GroupSummary(const QString &Group, int Nor, int Nos) = 0;
};

// The table of one entry in one cut-job group: row 0 the header, rows 1..
// the bars in the order taken. It grows as rows are written.
class CutTable {
public:
    static constexpr int MaxRow = 2000;
    static constexpr int MaxColumn = 50;

    // Empty for a cell never written.
    QVariant Cell(int Row, int Column) const;
    // Raises ERangeError outside rows 0..MaxRow and columns 0..MaxColumn.
    void SetCell(int Row, int Column, const QVariant &Value);
    int RowCount() const { return int(FRows.size()); }

    // The distinct order numbers of its bars, compared without regard to
    // case, in first-seen order.
    void NoteOrder(const QString &OrderNo);
    const QStringList &Orders() const { return FOrders; }

private:
    // A deque: rows never move once made.
    std::deque<std::array<QVariant, MaxColumn + 1>> FRows;
    QStringList FOrders;
    QSet<QString> FSeenOrders;
};

// One profile article, colour and side of a run, with its bars.
struct CutEntry {
    QString Article;
    QString ColorName;
    QString SideText;
    int OptOrder = 0;
    int Bars = 0;
    double TotalLength = 0;
    std::map<int, QVariant> OptUG;  // by group
    std::map<int, CutTable> Tables; // by group
};

// The cutting workspace of a run: the entries and their tables of cut-job
// groups 1..100. The production windows empty it before a run and read it
// afterwards.
class CuttingWorkspace {
public:
    static constexpr int MaxEntries = 100;
    static constexpr int MaxGroup = 100;

    int EntryCount() const { return int(FEntries.size()); }
    const CutEntry &Entry(int Index) const { return FEntries.at(std::size_t(Index)); }
    // The table of entry Index in Group; nullptr when it has none.
    const CutTable *Table(int Group, int Index) const;
    void Clear() { FEntries.clear(); }

    // Takes the bars of optimisation profile |OptProfile| among rows
    // 0..MaxIndex of List that are not taken yet, marks them taken, appends
    // one row each to Profiles and files them into Group's tables. True when
    // a bar was taken. A group outside 1..100, a 101st entry or a 2001st bar
    // of an entry raises ERangeError; a bad group changes nothing.
    bool ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int Group, CutSource &Source,
                         DataSet &Profiles, const QDate &Today);

private:
    CutEntry &EntryFor(const QString &Article, const QString &ColorName, const QString &SideText, const matlist &Row);
    CutTable &TableFor(CutEntry &Entry, int Group, const CutGoods &Goods, const matlist &Row,
                       const CutConstruction &Construction, const QDate &Today);
    void OrderEntries();

    std::vector<CutEntry> FEntries;
};

CuttingWorkspace &CutWorkspace();

// --- the working session's side: the order, position and calculation the
// main data module and the calculation stand on; rows go into TDM profiles.
bool ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int GroupNo);
