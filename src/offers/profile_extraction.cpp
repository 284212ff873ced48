/*
 * Picks the bars of one optimisation profile out of a material list and files them for cutting.
 * Each accepted row becomes a record in the Profiles set and a line in a CutTable, both carrying
 * the same profile ID. Tables hang on entries keyed by article, colour name and side text, with
 * one table per group. Rows are marked as extracted on the way, so later calls pass over them,
 * while the workspace keeps collecting across calls. Entries are reordered only once a whole list
 * has been processed.
 */
#include "offers/profile_extraction.h"

#include "data/colour_names.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/text_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace {

// Always throws, so the code after a caller's check runs only with an index in range.
void RaiseRange(const char *What, int Index)
{
    throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s %s"), {QLatin1String(What), QString::number(Index)});
}

// "," + Number + "," within "," + List + ",".
bool InNumberList(const QString &List, int Number)
{
    // The added commas make whole numbers match: 1 is not found in "11,2", since ",11,2," has no
    // ",1,". A space after a comma also prevents a match.
    const QString list = u',' + List + u',';
    return list.contains(u',' + QString::number(Number) + u',');
}

bool MatchesProfile(const matlist &Row, const CutGoods &Goods, int Profile)
{
    // A list on the goods replaces the row's own list instead of adding to it. The row's
    // uOptProfile, when at least 1, admits its profile beside either list.
    const QString nps = Goods.OptNPS.isEmpty() ? Row.OptNPS : Goods.OptNPS;
    return InNumberList(nps, Profile) || (Row.uOptProfile >= 1 && InNumberList(QString::number(Row.uOptProfile), Profile));
}

bool Taken(const matlist &Row)
{
    // Profile bars only.
    constexpr double BarKind = 1000;
    // extr must still be 0; ExtractProfiles sets it to 1, which keeps a bar from being taken
    // twice.
    return Row.qty >= 1 && Row.extr == 0 && Row.mat_type == BarKind;
}

QString SideText(int Side)
{
    switch (Side) {
    case 1:
        return TranslateText(QStringLiteral("{наружная}"));
    case 2:
        return TranslateText(QStringLiteral("{внутренняя}"));
    case 3:
        return TranslateText(QStringLiteral("{двухсторонняя}"));
    default:
        return QString();
    }
}

// The bar's colour name and side text: its own, or for a coloured row
// without one the construction's lamination.
void BarColour(const matlist &Row, const CutConstruction &Construction, QString &Name, QString &Side)
{
    Name = Row.color_name;
    Side = Row.color_side;
    // The row keeps its own colour and side when ver is set, when it names a colour, or when
    // neither OptCT nor OptLamAfter is set.
    if (Row.ver != 0 || !Row.color_name.isEmpty() || (Row.OptCT == 0 && Row.OptLamAfter == 0))
        return;
    // White lamination gives an empty name, so such bars share an entry with uncoloured ones if
    // the side text also agrees.
    Name = IsWhiteColourName(Construction.LamColorName) ? QString() : Construction.LamColorName;
    // Otherwise the side stays the row's own. The text becomes part of the entry key, so a
    // different side means a separate entry.
    if (Row.OptCC == 0 && Construction.LamColor >= 2)
        Side = SideText(Row.pt == QLatin1String("1") ? Construction.LamSideSecond : Construction.LamSide);
}

bool RightAngled(double Angle)
{
    return Angle == 90 || Angle == 45;
}

bool NonStandard(const matlist &Row)
{
    // Marked ends excuse odd angles but not the row's own flag. Unmarked, 90 and 45 is standard
    // while 90 and 60 is not; the comparison is exact, so 89.9 counts as odd too.
    const bool markedEnds = Row.vh == QLatin1String("^") || Row.vh == QLatin1String("$");
    return Row.IsNonStandart || ((!RightAngled(Row.a1) || !RightAngled(Row.a2)) && !markedEnds);
}

// The element lists of a bar: construction numbers, names and material-group
// summaries of the elements the calculation registered.
struct BarElements {
    QStringList Numbers;
    QStringList Names;
    QStringList Summaries;
};

BarElements CollectElements(const matlist &Row, CutSource &Source)
{
    BarElements elements;
    const QStringList ids = Row.pid.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        CutElement element;
        // An id the source doesn't know is left out of all three lists, so equal indexes keep
        // meaning the same element.
        if (!Source.Element(id.trimmed(), element))
            continue;
        elements.Numbers.append(element.ConstructionNumber);
        elements.Names.append(element.Name);
        elements.Summaries.append(Source.GroupSummary(Row.matgroup1, Row.nor, Row.nos));
    }
    return elements;
}

QString Base36(int Value)
{
    // Digits run 0-9 then A-Z: 35 gives "Z", 36 gives "10" and 1000 gives "RS".
    return QString::number(Value, 36).toUpper();
}

} // namespace

QVariant CutTable::Cell(int Row, int Column) const
{
    // Reading outside the table yields an invalid QVariant, whereas SetCell throws for an index
    // beyond its limits.
    if (Row < 0 || Row >= RowCount() || Column < 0 || Column > MaxColumn)
        return QVariant();
    return FRows[std::size_t(Row)][std::size_t(Column)];
}

void CutTable::SetCell(int Row, int Column, const QVariant &Value)
{
    if (Row < 0 || Row > MaxRow)
        RaiseRange("Row", Row);
    if (Column < 0 || Column > MaxColumn)
        RaiseRange("Column", Column);
    // The table grows on demand up to the written row; any rows skipped on the way stay without
    // values.
    if (Row >= RowCount())
        FRows.resize(std::size_t(Row + 1));
    FRows[std::size_t(Row)][std::size_t(Column)] = Value;
}

void CutTable::NoteOrder(const QString &OrderNo)
{
    // Case is ignored when looking for repeats, but the first spelling is the one listed: "a12"
    // followed by "A12" leaves "a12".
    const QString key = OrderNo.toUpper();
    if (FSeenOrders.contains(key))
        return;
    FSeenOrders.insert(key);
    FOrders.append(OrderNo);
}

const CutTable *CuttingWorkspace::Table(int Group, int Index) const
{
    const CutEntry &entry = Entry(Index);
    const auto found = entry.Tables.find(Group);
    // Null means that no bar of this group has reached the entry yet.
    return found == entry.Tables.end() ? nullptr : &found->second;
}

CutEntry &CuttingWorkspace::EntryFor(const QString &Article, const QString &ColorName, const QString &SideText,
                                     const matlist &Row)
{
    // All three texts must match exactly. OptOrder isn't part of the key, so an entry keeps the
    // value of the row that created it.
    for (CutEntry &entry : FEntries)
        if (entry.Article == Article && entry.ColorName == ColorName && entry.SideText == SideText)
            return entry;
    if (EntryCount() >= MaxEntries)
        RaiseRange("Entry", EntryCount() + 1);
    CutEntry &entry = FEntries.emplace_back();
    entry.Article = Article;
    entry.ColorName = ColorName;
    entry.SideText = SideText;
    entry.OptOrder = Row.optorder;
    return entry;
}

CutTable &CuttingWorkspace::TableFor(CutEntry &Entry, int Group, const CutGoods &Goods, const matlist &Row,
                                     const CutConstruction &Construction, const QDate &Today)
{
    const auto found = Entry.Tables.find(Group);
    if (found != Entry.Tables.end())
        return found->second;
    // Row 0 is the table's header, filled only on creation. Its lamination, row id and colour
    // article therefore come from the first bar, and later bars don't change them.
    Entry.OptUG[Group] = Goods.OptUG;
    CutTable &table = Entry.Tables[Group];
    table.SetCell(0, 1, Entry.Article);
    table.SetCell(0, 2, QLocale().toString(Today, QLocale::ShortFormat));
    // Goods header values go to columns from 11 on; more than ten of them would run into the
    // colour columns that start at 21.
    for (int c = 0; c < int(Goods.Header.size()); ++c)
        table.SetCell(0, 11 + c, Goods.Header[std::size_t(c)]);
    table.SetCell(0, 21, Entry.ColorName);
    table.SetCell(0, 22, Entry.SideText);
    table.SetCell(0, 23, 0.0);
    table.SetCell(0, 24, Construction.LamColor);
    table.SetCell(0, 25, Construction.LamSide);
    table.SetCell(0, 26, Construction.ColorMode);
    table.SetCell(0, 27, Row.id);
    table.SetCell(0, 28, Row.color_art);
    return table;
}

void CuttingWorkspace::OrderEntries()
{
    // The first two entries keep their places.
    if (FEntries.size() < 4)
        return;
    // With fewer than four entries at most one is movable, hence the early return. Equal OptOrder
    // values keep their order: 5, 1, 9, 3 becomes 5, 1, 3, 9.
    std::stable_sort(FEntries.begin() + 2, FEntries.end(),
                     [](const CutEntry &A, const CutEntry &B) { return A.OptOrder < B.OptOrder; });
}

bool CuttingWorkspace::ExtractProfiles(int MaxIndex, arrayofmatlist &List, int OptProfile, int Group,
                                       CutSource &Source, DataSet &Profiles, const QDate &Today)
{
    if (Group < 1 || Group > MaxGroup)
        RaiseRange("Group", Group);
    // The sign of OptProfile plays no part in the selection: -3 picks the same rows as 3.
    const int profile = std::abs(OptProfile);
    // MaxIndex is inclusive and is cut to the list's last index; an empty list gives -1 and the
    // loop doesn't run.
    const int last = std::min(MaxIndex, int(List.size()) - 1);
    bool taken = false;
    for (int i = 0; i <= last; ++i) {
        matlist &row = List[std::size_t(i)];
        CutGoods goods;
        // The cheap row test comes first, so goods are looked up only for bars still open, and the
        // remaining tests rely on goods having been filled.
        if (!Taken(row) || !Source.Goods(row.id, goods) || goods.OptL < 1 || !MatchesProfile(row, goods, profile)
            || row.notopt || (row.nok >= 1 && Source.ComponentExcluded(row.nok)))
            continue;
        const CutConstruction &construction = Source.Construction();
        QString colorName;
        QString sideText;
        BarColour(row, construction, colorName, sideText);
        CutEntry &entry = EntryFor(row.prof, colorName, sideText, row);
        CutTable &table = TableFor(entry, Group, goods, row, construction, Today);
        // Bars counts the lines of the entry over all its groups. After three bars in group 1, the
        // first bar of group 2 lands in row 4 of its own table.
        const int n = entry.Bars + 1;
        if (n > CutTable::MaxRow)
            RaiseRange("Bar", n);
        // Marked only after the range checks, so a row that exceeds a limit stays unextracted when
        // the exception leaves.
        row.extr = 1;
        taken = true;

        const BarElements elements = CollectElements(row, Source);
        // Numbers given on the row win; those of the registered elements only fill the gap.
        const QString numConstrs = row.numconstrs.isEmpty() ? elements.Numbers.join(QStringLiteral(", ")) : row.numconstrs;
        const QString summaries = elements.Summaries.join(QLatin1Char('/'));
        const CutSash sash = Source.Sash(row.nos);
        // At least 1, which keeps the division below valid when no copies are set.
        const int copies = std::max(construction.Copies, 1);
        const QString rackCell = Source.RackCell(row.nor);
        // The cell is repeated once per piece of a single copy: 6 pieces in 2 copies list it three
        // times. The division drops any remainder.
        const QStringList rackCells(row.qty / copies, rackCell);
        // Taken before Append so that the new record isn't counted; the same number goes into the
        // table's last column to link the two.
        const int profileID = Profiles.RecordCount() + 1;

        Profiles.Append();
        const auto set = [&Profiles](const char *Name, const QVariant &Value) {
            Profiles.FieldByName(QLatin1String(Name))->SetValue(Value);
        };
        set("ID", profileID);
        set("NAME", row.prof);
        set("GID", row.id);
        set("L", row.znach);
        set("Q", row.qty);
        set("VH", row.vh);
        set("SN", Group);
        set("OID", construction.OrderID);
        set("CID", construction.PositionID);
        set("A1", row.a1);
        set("A2", row.a2);
        set("CELLS", row.cid);
        set("IDS", row.pid);
        set("NonStandart", NonStandard(row) ? 1 : 0);
        set("ColorName", AddStrValue(colorName, sideText, QStringLiteral(" ")));
        set("NOR", row.nor);
        set("NOS", row.nos);
        set("NOP", row.nop);
        set("NOK", row.nok);
        set("RCELLS", rackCells.join(QStringLiteral(", ")));
        set("TP", sash.OpeningCode.isValid() ? sash.OpeningCode : QVariant(0));
        set("Shtulp", sash.Shtulp.isValid() ? sash.Shtulp : QVariant(0));
        set("Opt4Head", 0);
        set("Types", row.ptypes);
        set("NumConstrs", numConstrs);
        set("FOPTIONS", summaries);
        set("CalcRem", row.calcrem);

        // Bars rises by one per row whatever its quantity, while the length counts every piece: 4
        // pieces of 1200 add 4800.
        entry.Bars = n;
        entry.TotalLength += row.qty * row.znach;
        // The position in this array is the table column, 0 to 31, so inserting a value shifts all
        // that follow. The empty value at 10 only holds the place, and the loop leaves that cell
        // untouched.
        const QVariant values[] = {construction.OrderID,
                                   n,
                                   construction.OrderNo,
                                   construction.Position,
                                   row.prof,
                                   row.znach,
                                   row.qty,
                                   row.vh,
                                   row.pid,
                                   row.cid,
                                   QVariant(),
                                   construction.ClientName,
                                   row.a1,
                                   row.a2,
                                   construction.HasConstructName ? construction.ConstructName : QVariant(),
                                   construction.ReadyDate,
                                   construction.Description,
                                   construction.ProfileSystem,
                                   construction.Fittings,
                                   construction.PaneTypeName,
                                   row.ptypes,
                                   numConstrs,
                                   summaries,
                                   goods.OptUC,
                                   goods.OptCode,
                                   Base36(construction.PositionID),
                                   elements.Names.join(QLatin1Char('/')),
                                   construction.Summary,
                                   construction.SealName,
                                   construction.GlassDescription,
                                   construction.PositionID,
                                   profileID};
        for (int c = 0; c < int(std::size(values)); ++c)
            if (c != 10)
                table.SetCell(n, c, values[c]);
        Profiles.Post();
        // Must come before the header is built, so that the current order appears in it. The
        // header replaces the plain date TableFor wrote, giving the date followed by " - " and the
        // order numbers.
        table.NoteOrder(construction.OrderNo);
        const QString header = QLocale().toString(Today, QLocale::ShortFormat) + QStringLiteral(" - ")
                               + table.Orders().join(QStringLiteral(", "));
        table.SetCell(0, 2, header);
    }
    // Sorting moves entries, so it waits until the loop no longer holds references to them. Entry
    // indexes noted before this call may mean other entries afterwards.
    OrderEntries();
    return taken;
}

CuttingWorkspace &CutWorkspace()
{
    // Created on the first call and shared by all callers, so entries gathered by one are seen by
    // the next.
    static CuttingWorkspace workspace;
    return workspace;
}
