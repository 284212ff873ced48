/*
 * Saves a calculation to XML items and loads it back: specification rows, panes, and the drawing
 * state with its cell texts, captions and contours. Loading starts from the stored product count,
 * since row and pane quantities are divided by it and multiplied by the current ProductQty. The
 * second half rewrites cell references held in rows, cell tables and profile pieces: round-bracket
 * piece numbers become square-bracket ranks, and those become plain numbers with an offset added.
 * Names in curly braces are numbered through tables in the calculation cache. Nearly everything
 * works on the shared state returned by Calc().
 */
#include "calc/document/calc_document.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/model_file/stored_items.h"
#include "calc/datamodule/dmr.h"
#include "foundation/xml/xml_item.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

namespace {

// Stored items are read without creating the missing ones: a missing item
// reads as empty, 0 or false, as a garbage-collected "0" must.
TXMLItem *Existing(TXMLItem *Parent, const QString &Name)
{
    // Every reader below goes through this lookup, so loading leaves the document as it was. The
    // caller must pass a non-null Parent, because it is dereferenced without a test.
    const int at = Parent->IndexOfName(Name);
    return at < 0 ? nullptr : Parent->SubItems(at);
}

QString ReadText(TXMLItem *Parent, const QString &Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->Text() : QString();
}

int ReadInt(TXMLItem *Parent, const QString &Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->AsInteger() : 0;
}

double ReadFloat(TXMLItem *Parent, const QString &Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->AsFloat() : 0;
}

bool ReadBool(TXMLItem *Parent, const QString &Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item && item->AsBoolean();
}

// The writers reach their items through NamedItem, which supplies an item to write to, whereas the
// readers use Existing and accept a null result.
TXMLItem *Item(TXMLItem *Parent, const char *Name)
{
    return Parent->NamedItem(QString::fromLatin1(Name));
}

QString L1(const char *Name)
{
    return QString::fromLatin1(Name);
}

// Throws in every case, so callers need no return or fallback after it; What names the damaged
// item and Value is the text shown for it.
[[noreturn]] void RaiseDamaged(const char *What, const QString &Value)
{
    throw EDamagedCalcDocument(QStringLiteral("{Данные расчета повреждены}: %s = %s"), {L1(What), Value});
}

// --- CALCU ------------------------------------------------------------------

void WriteRow(TXMLItem *Out, const matlist &Row)
{
    // The item names are the document format: ReadRow looks up the same strings, so a name changed
    // here must be changed there too, and documents already stored would then lose that value on
    // reading.
    Item(Out, "VER")->SetAsInteger(Row.ver);
    Item(Out, "GID")->SetAsInteger(Row.id);
    Item(Out, "VALUE")->SetAsFloat(Row.znach);
    Item(Out, "RVALUE")->SetText(Row.rznach);
    Item(Out, "CalcRem")->SetText(Row.calcrem);
    Item(Out, "color_art")->SetText(Row.color_art);
    Item(Out, "color_name")->SetText(Row.color_name);
    Item(Out, "color_side")->SetText(Row.color_side);
    Item(Out, "notopt")->SetAsBoolean(Row.notopt);
    Item(Out, "PRICE")->SetAsFloat(Row.prize);
    Item(Out, "INPRICE")->SetAsFloat(Row.inprize);
    Item(Out, "QTY")->SetAsInteger(Row.qty);
    Item(Out, "A1")->SetAsFloat(Row.a1);
    Item(Out, "A2")->SetAsFloat(Row.a2);
    Item(Out, "VH")->SetText(Row.vh);
    Item(Out, "REDID")->SetAsInteger(Row.redid);
    Item(Out, "PID")->SetText(Row.pid);
    Item(Out, "CID")->SetText(Row.cid);
    Item(Out, "PTYPES")->SetText(Row.ptypes);
    Item(Out, "NUMCONSTRS")->SetText(Row.numconstrs);
    Item(Out, "PT")->SetText(Row.pt);
    Item(Out, "NOR")->SetAsInteger(Row.nor);
    Item(Out, "NOS")->SetAsInteger(Row.nos);
    Item(Out, "NOP")->SetAsInteger(Row.nop);
    Item(Out, "NOK")->SetAsInteger(Row.nok);
    Item(Out, "isNon")->SetAsBoolean(Row.IsNonStandart);
    Item(Out, "MATGROUP1")->SetText(Row.matgroup1);
    const ElementRegistry &elements = Calc().CalcElements;
    // PTYPE is derived from the element registry rather than held in the row. It is written just
    // when the name taken from pid is registered, and ReadRow does not read it back.
    if (const int at = elements.Names.indexOf(CommaListItem(Row.pid, 1)); at >= 0)
        Item(Out, "PTYPE")->SetAsInteger(elements.Directions.at(at).toInt());
    Item(Out, "OptNPS")->SetText(Row.OptNPS);
    Item(Out, "uOptProfile")->SetAsInteger(Row.uOptProfile);
}

// The stored quantity brought to the current number of product pieces; one
// that no longer fits an integer then was never stored by a calculation.
int Rescaled(int StoredQty, const StoredCalcFigures &Stored)
{
    // The division comes first and is an integer one, giving pieces per product; the product is
    // then formed in 64 bits so that it can be range-checked before narrowing. A stored 12 for a
    // Count of 3 with ProductQty 5 gives 4 * 5 = 20, while a stored 7 for a Count of 2 counts as 3
    // per product. Count must not be zero, which the loading functions check before any row or
    // pane is read.
    const qint64 qty = qint64(StoredQty / Stored.Count) * Calc().ProductQty;
    if (qty < std::numeric_limits<int>::min() || qty > std::numeric_limits<int>::max())
        RaiseDamaged("QTY", QString::number(StoredQty));
    return int(qty);
}

// A row whose object is coloured by a rule but that was stored before its
// colour was known shows that it is unknown.
void DefaultUnknownColour(matlist &Row)
{
    // OptCT, OptLamAfter and color_rule are not read from the document, so they hold what the
    // parts lookup left in the row. This test therefore has to run after that lookup, and after
    // the stored colour has been read, or the stored text would overwrite the replacement.
    if ((Row.OptCT != 0 || Row.OptLamAfter != 0) && Row.ver == 0 && !Row.color_rule.isEmpty()) {
        Row.color_name = QStringLiteral("Неизвестный цвет");
        Row.color_side.clear();
    }
}

// Reads one stored row into Spisok[Last + 1]; false when it is dropped.
bool ReadRow(TXMLItem *In, int At, arrayofmatlist &Spisok, const StoredCalcFigures &Stored)
{
    // The array is sized before the reference to its element is taken, because resizing may move
    // the elements. The slot is then reset, since it may still hold the values of a row dropped
    // just before.
    TDMr::SetSpisokLength(Spisok, At);
    matlist &row = Spisok[size_t(At)];
    row = matlist();
    row.ver = ReadInt(In, L1("VER"));
    row.id = ReadInt(In, L1("GID"));
    row.znach = ReadFloat(In, L1("VALUE"));
    row.rznach = ReadText(In, L1("RVALUE"));
    row.qty = Rescaled(ReadInt(In, L1("QTY")), Stored);
    row.a1 = ReadFloat(In, L1("A1"));
    row.a2 = ReadFloat(In, L1("A2"));
    row.vh = ReadText(In, L1("VH"));
    row.pid = ReadText(In, L1("PID"));
    row.cid = ReadText(In, L1("CID"));
    row.ptypes = ReadText(In, L1("PTYPES"));
    row.numconstrs = ReadText(In, L1("NUMCONSTRS"));
    row.pt = ReadText(In, L1("PT"));
    row.nor = ReadInt(In, L1("NOR"));
    row.nos = ReadInt(In, L1("NOS"));
    row.nop = ReadInt(In, L1("NOP"));
    row.nok = ReadInt(In, L1("NOK"));
    row.IsNonStandart = ReadBool(In, L1("isNon"));
    // The lookup fills the row from the part's id, which is why id and the fields above are read
    // first. A row whose part is not found, or whose mat_type stays 0, is dropped: the caller does
    // not advance Last, so the next row reuses this slot, and after a final dropped row the array
    // is one element longer than Last implies.
    if (!DMr->StorePartsInSpisokEx(Spisok, At, row.id, -1, true) || row.mat_type == 0)
        return false;
    // An empty or absent group keeps the one the lookup left in the row; the items read after this
    // replace the row's values even when they are missing from the document.
    if (const QString group = ReadText(In, L1("MATGROUP1")); !group.isEmpty())
        row.matgroup1 = group;
    row.OptNPS = ReadText(In, L1("OptNPS"));
    row.uOptProfile = ReadInt(In, L1("uOptProfile"));
    row.redid = ReadInt(In, L1("REDID"));
    // Price, remark and colour are read after the lookup so that the stored values win over
    // anything it put into the row.
    row.prize = ReadFloat(In, L1("PRICE"));
    row.calcrem = ReadText(In, L1("CalcRem"));
    row.color_art = ReadText(In, L1("color_art"));
    row.notopt = ReadBool(In, L1("notopt"));
    row.color_name = ReadText(In, L1("color_name"));
    row.color_side = ReadText(In, L1("color_side"));
    DefaultUnknownColour(row);
    row.no.clear();
    row.pos.clear();
    row.extr = 0;
    row.inprize = ReadFloat(In, L1("INPRICE"));
    return true;
}

// The mounting of the whole stored quantity as one priced row.
void AppendMountingRow(int &Last, arrayofmatlist &Spisok, const StoredCalcFigures &Stored)
{
    // Last is advanced before anything is filled in, and unlike in ReadRow the lookup result is
    // not tested: the row is kept in any case and mat_type is set to 1 afterwards.
    ++Last;
    TDMr::SetSpisokLength(Spisok, Last);
    Spisok[size_t(Last)] = matlist();
    DMr->StorePartsInSpisokEx(Spisok, Last, DMr->MountingGoodsID, -1, true);
    matlist &row = Spisok[size_t(Last)];
    row.redid = 3;
    row.ver = 0;
    row.znach = 1;
    row.rznach = QStringLiteral("1");
    row.qty = Stored.Count;
    row.inprize = 0;
    // The price is per product, so that price times quantity gives the stored amount again: 900
    // for a Count of 3 becomes 3 pieces at 300. Count must be positive here as well.
    row.prize = Stored.MountingAmount / Stored.Count;
    row.mat_type = 1;
    row.recyclers = 0;
    row.a1 = row.a2 = 0;
    row.vh = QStringLiteral("*");
    row.pid.clear();
    row.cid.clear();
    row.ptypes.clear();
    row.numconstrs.clear();
    row.pt.clear();
    row.nor = row.nos = row.nop = row.nok = 0;
    row.no.clear();
    row.pos.clear();
    row.extr = 0;
}

// --- Panes ------------------------------------------------------------------

// The stored items of a pane, in the order they are written.
const StoredItem<TPaneSize> PaneItems[] = {
    {"Name", &TPaneSize::name},
    {"SType", &TPaneSize::SType},
    {"R1", &TPaneSize::R1},
    {"R2", &TPaneSize::R2},
    {"R3", &TPaneSize::R3},
    {"R4", &TPaneSize::R4},
    {"PID", &TPaneSize::panetypes_id},
    {"INS", &TPaneSize::InS},
    {"U90", &TPaneSize::u90},
    {"W", &TPaneSize::w},
    {"H", &TPaneSize::h},
    {"NOP", &TPaneSize::znoi},
    {"NOR", &TPaneSize::nor},
    {"NOS", &TPaneSize::nos},
    {"Q", &TPaneSize::qtyp},
    {"XL", &TPaneSize::xl},
    {"YL", &TPaneSize::yl},
    {"XR", &TPaneSize::xr},
    {"YR", &TPaneSize::yr},
    {"SLength", &TPaneSize::SLength},
    {"STC", &TPaneSize::TC},
    {"SXC", &TPaneSize::XC},
    {"ShprossR", &TPaneSize::ShprossR},
    {"SName", &TPaneSize::SprossName},
    {"Shpros", &TPaneSize::shpros},
    {"SCS", &TPaneSize::CS},
    {"SSN", &TPaneSize::SN},
    {"SSID", &TPaneSize::SID},
    {"InSash", &TPaneSize::InSash},
    {"SashCode", &TPaneSize::SashCode},
    {"Podelen", &TPaneSize::Podelen},
    {"Porog", &TPaneSize::Porog},
    {"Arka", &TPaneSize::Arka},
    {"IFStvOnBottomLine", &TPaneSize::IFStvOnBottomLine},
    {"IFStvOnVertLine", &TPaneSize::IFStvOnVertLine},
    {"PaneType", &TPaneSize::PaneType},
    {"Skin", &TPaneSize::Skin},
};

void WritePane(TXMLItem *Out, const TPaneSize &Pane)
{
    // Writing and reading share the PaneItems table, so an entry added there takes effect in both
    // directions.
    WriteStoredItems(Out, Pane, PaneItems);
}

void ReadPane(TXMLItem *In, TPaneSize &Pane, const StoredCalcFigures &Stored)
{
    ReadStoredItems(In, Pane, PaneItems);
    // The quantity read from the document belongs to the stored product count, so it is rescaled
    // once, after all items are in. Calling this twice on the same pane without reading it again
    // would scale it twice.
    Pane.qtyp = Rescaled(Pane.qtyp, Stored);
}

// --- DrawPrms -----------------------------------------------------------------

// Where each item of the drawing state lives. colorc .. ColorName are the
// panel's colour values, CFR and CFS its fictitious frame and sash, the
// counters those of the calculation state.
using StateRef = std::variant<double *, bool *, int *, QString *>;
// Ties an item name to a function that finds the value in either the calculation state or the
// panel state. The pointer type it returns selects the XML conversion, so an entry needs no type
// of its own, and a member that is not a double, bool, int or QString does not compile.
struct DrawingValue {
    const char *Name;
    StateRef (*Ref)(CalcState &, CalcPanelState &);
    bool Wide = false; // stored as a 64-bit integer, kept in 32 bits
};

// The lambdas capture nothing and so convert to the plain function pointer in Ref; each receives
// both state objects and uses one of them.
#define PANEL(member) [](CalcState &, CalcPanelState &p) -> StateRef { return &p.member; }
#define STATE(member) [](CalcState &s, CalcPanelState &) -> StateRef { return &s.member; }

// One table serves WriteValue and ReadValue. The third field is given just for the two colour
// numbers that are stored as 64-bit integers; for the other entries Wide stays false.
const DrawingValue DrawingValues[] = {
    {"otir", PANEL(otir)},         {"otslrg", PANEL(otslrg)},       {"otsvr", PANEL(otsvr)},
    {"otshrg", PANEL(otshrg)},     {"otpr", PANEL(otpr)},           {"otip", PANEL(otip)},
    {"otslpg", PANEL(otslpg)},     {"otsvp", PANEL(otsvp)},         {"otshpg", PANEL(otshpg)},
    {"otrp", PANEL(otrp)},         {"wimpost", PANEL(wimpost)},     {"wimpostv", PANEL(wimpostv)},
    {"otii", PANEL(otii)},         {"otslig", PANEL(otslig)},       {"otsvi", PANEL(otsvi)},
    {"otshig", PANEL(otshig)},     {"otshtvni", PANEL(otshtvni)},   {"otslio", PANEL(otslio)},
    {"otslro", PANEL(otslro)},     {"otslpo", PANEL(otslpo)},       {"otvnir", PANEL(otvnir)},
    {"otvnii", PANEL(otvnii)},     {"otrashst", PANEL(otrashst)},   {"otshro", PANEL(otshro)},
    {"otshio", PANEL(otshio)},     {"otshpo", PANEL(otshpo)},       {"DeltaZ", PANEL(DeltaZ)},
    {"otsvsh", PANEL(otsvsh)},     {"otslshtg", PANEL(otslshtg)},   {"otshshtg", PANEL(otshshtg)},
    {"otvnisht", PANEL(otvnisht)}, {"hshnakl", PANEL(hshnakl)},     {"mehpar", PANEL(mehpar)},
    {"constrc", STATE(ConstrCount)}, {"stvorkic", STATE(SashCount)}, {"ColImps", STATE(ImpostCount)},
    {"ColShts", STATE(ShtulpCount)}, {"ColMS", STATE(ColMS)},       {"paketc", STATE(paketc)},
    {"CFR", PANEL(FBox1)},         {"CFS", PANEL(FBox2)},
    {"colorc", PANEL(ColorChoice)}, {"colort", PANEL(ColorSideA)},  {"colorti", PANEL(ColorSideB)},
    {"colorm", PANEL(ColorMass)},  {"colorBcolor", PANEL(DrawingColor), true},
    {"ColorValue", PANEL(ColorCode), true}, {"ColorName", PANEL(LamColorName)},
    {"vnimpastp", PANEL(vnimpastp)}, {"impostp", PANEL(impostp)},   {"ramap", PANEL(ramap)},
    {"stvorka", PANEL(stvorka)},
};

#undef PANEL
#undef STATE

void WriteValue(TXMLItem *Section, const DrawingValue &Value, CalcState &State, CalcPanelState &Panel)
{
    TXMLItem *out = Item(Section, Value.Name);
    // The visitor is compiled once for each pointer type of StateRef, and the constexpr branches
    // leave one setter in each copy. Wide matters for int values alone.
    std::visit(
        [&](auto *v) {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>)
                out->SetAsFloat(*v);
            else if constexpr (std::is_same_v<T, bool>)
                out->SetAsBoolean(*v);
            else if constexpr (std::is_same_v<T, int>) {
                if (Value.Wide)
                    out->SetAsInt64(*v);
                else
                    out->SetAsInteger(*v);
            } else
                out->SetText(*v);
        },
        Value.Ref(State, Panel));
}

void ReadValue(TXMLItem *Section, const DrawingValue &Value, CalcState &State, CalcPanelState &Panel)
{
    const QString name = L1(Value.Name);
    std::visit(
        [&](auto *v) {
            using T = std::remove_pointer_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>)
                *v = ReadFloat(Section, name);
            else if constexpr (std::is_same_v<T, bool>)
                *v = ReadBool(Section, name);
            else if constexpr (std::is_same_v<T, int>) {
                if (!Value.Wide) {
                    *v = ReadInt(Section, name);
                    return;
                }
                // A wide value is read in 64 bits and checked before it is narrowed, so 4294967295
                // raises a range error instead of turning into -1. A missing item gives 0.
                const TXMLItem *item = Existing(Section, name);
                const qint64 wide = item ? item->AsInt64() : 0;
                if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
                    throw ERangeError(QStringLiteral("{Значение вне диапазона}: %s"), {name});
                *v = int(wide);
            } else
                *v = ReadText(Section, name);
        },
        Value.Ref(State, Panel));
}

using CellTexts = BoundedTable<QString, -CalcState::MaxCell, CalcState::MaxCell>;

void WriteCells(TXMLItem *Section, const char *Prefix, const CellTexts &Cells)
{
    // The index runs through negative numbers as well, and the number with its sign becomes part
    // of the item name. Empty cells are left out to keep the section small.
    for (int n = -CalcState::MaxCell; n <= CalcState::MaxCell; ++n)
        if (!Cells[n].isEmpty())
            Section->NamedItem(L1(Prefix) + QString::number(n))->SetText(Cells[n]);
}

void ReadCells(TXMLItem *Section, const char *Prefix, CellTexts &Cells)
{
    // Every cell is assigned, present in the section or not, so texts from a previously loaded
    // calculation do not survive.
    for (int n = -CalcState::MaxCell; n <= CalcState::MaxCell; ++n)
        Cells[n] = ReadText(Section, L1(Prefix) + QString::number(n));
}

QString ContourName(int Pane)
{
    return QStringLiteral("Pane_") + QString::number(Pane);
}

QString PointCountName(int Pane)
{
    return QStringLiteral("GPC_") + QString::number(Pane);
}

// More points than any drawn contour has: a larger count is damage, not a pane.
constexpr int MaxContourPoints = 10000;

void WriteContour(TXMLItem *Section, int Pane)
{
    // The contour in memory has one sub-item per point with x, y and r, while the stored form is
    // flat: the item's own value is the point count and its children are X1, Y1, R1, X2 and so on.
    // A pane without a contour is stored with a count of 0.
    TXMLItem *contour = Existing(Calc().PaneContours.Root(), ContourName(Pane));
    const int count = contour ? contour->SubItemCount() : 0;
    TXMLItem *out = Section->NamedItem(PointCountName(Pane));
    out->SetAsInteger(count);
    for (int k = 1; k <= count; ++k) {
        TXMLItem *point = contour->SubItems(k - 1);
        const QString index = QString::number(k);
        out->NamedItem(QStringLiteral("X") + index)->SetAsFloat(ReadFloat(point, QStringLiteral("x")));
        out->NamedItem(QStringLiteral("Y") + index)->SetAsFloat(ReadFloat(point, QStringLiteral("y")));
        out->NamedItem(QStringLiteral("R") + index)->SetAsFloat(ReadFloat(point, QStringLiteral("r")));
    }
}

void ReadContour(TXMLItem *Section, int Pane)
{
    // The old contour is cleared before anything else, so a pane whose count item is absent, zero
    // or negative ends up with no points rather than with those of an earlier drawing.
    TXMLItem *contour = Calc().PaneContours.Root()->NamedItem(ContourName(Pane));
    contour->Clear();
    TXMLItem *in = Existing(Section, PointCountName(Pane));
    if (!in)
        return;
    const int count = in->AsInteger();
    // The limit is tested before the loop, so a damaged count cannot make it create a huge number
    // of points.
    if (count > MaxContourPoints)
        RaiseDamaged("GPC", QString::number(count));
    for (int k = 1; k <= count; ++k) {
        const QString index = QString::number(k);
        TXMLItem *point = contour->New();
        point->NamedItem(QStringLiteral("x"))->SetAsFloat(ReadFloat(in, QStringLiteral("X") + index));
        point->NamedItem(QStringLiteral("y"))->SetAsFloat(ReadFloat(in, QStringLiteral("Y") + index));
        point->NamedItem(QStringLiteral("r"))->SetAsFloat(ReadFloat(in, QStringLiteral("R") + index));
    }
}

// --- cell references ----------------------------------------------------------

int CellOffset(QChar Letter)
{
    static const QString Letters = QStringLiteral("RSIMZ");
    const qsizetype at = Letters.indexOf(Letter);
    return at < 0 ? 0 : Calc().CellOffsets[size_t(at)];
}

// Replaces each Open letter number Close, as long as the first Open comes
// before the first Close, by what Replace makes of the letter and the number.
template <typename F>
QString ReplaceRefs(QString Text, QChar Open, QChar Close, F Replace)
{
    for (;;) {
        // The search starts from the beginning after each replacement, so Replace must not return
        // text containing the same Open and Close pair, or the loop would not end. This is why the
        // callers turn round brackets into square ones, or square ones into none. A text such as
        // "a]b[R1]" is returned unchanged, as its first Close precedes its first Open.
        const qsizetype open = Text.indexOf(Open);
        const qsizetype close = Text.indexOf(Close);
        if (open < 0 || close < 0 || close < open)
            return Text;
        const QString letter = Text.mid(open + 1, 1);
        // For "[R3]" open is 0 and close is 3, so one character is taken from position 2, giving
        // 3. The lower bound of 0 matters for "[]", where the length would be -1, which
        // QString::mid takes as the whole rest of the text.
        const int number = StrToInt(Text.mid(open + 2, std::max<qsizetype>(close - open - 2, 0)));
        Text.replace(open, close - open + 1, Replace(letter, number));
    }
}

// The 1-based position of piece n in its sorted group; 0 when absent.
int CellRank(const QString &Letter, int n)
{
    TXMLItem *group = Existing(Calc().CellCounts.Root(), Letter);
    // IndexOfName gives -1 for an absent piece, so adding 1 yields both the 1-based position and
    // the 0 for absence. The position is a rank just when the group has been sorted beforehand.
    return group ? group->IndexOfName(QString::number(n)) + 1 : 0;
}

template <typename F>
void ForEachCellText(int N, arrayofmatlist &Spisok, F Apply)
{
    CalcState &state = Calc();
    // N is the index of the last row, not a count, so -1 means no rows. Profile pieces, in
    // contrast, are numbered from 1 to ProfilePieceCount.
    for (int i = 0; i <= N; ++i)
        Spisok[size_t(i)].cid = Apply(Spisok[size_t(i)].cid);
    for (int n = -CalcState::MaxCell; n <= CalcState::MaxCell; ++n) {
        state.RCells[n] = Apply(state.RCells[n]);
        state.SCells[n] = Apply(state.SCells[n]);
    }
    for (int k = 1; k <= state.ProfilePieceCount; ++k)
        state.ProfilePieces[size_t(k)].CelNo = Apply(state.ProfilePieces[size_t(k)].CelNo);
}

// Weld groups of one letter in the order of their cells; other neighbours stay.
void OrderWeldGroupsByCell()
{
    CalcState &state = Calc();
    // Drops the opening bracket, the letter and the closing bracket: "[R12]" has 5 characters, so
    // 2 are taken from position 2, giving 12.
    const auto number = [](const QString &Cell) { return StrToInt(Cell.mid(2, Cell.size() - 3)); };
    // Passes over neighbouring pairs repeat until one makes no swap. The strict comparison leaves
    // equal numbers in place, which also guarantees an end. Pieces do not move past another
    // letter: [R2], [R1], [S1] becomes [R1], [R2], [S1], but [R2], [S1], [R1] stays as it is.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int k = 1; k < state.ProfilePieceCount; ++k) {
            ProfilePiece &a = state.ProfilePieces[size_t(k)];
            ProfilePiece &b = state.ProfilePieces[size_t(k + 1)];
            if (a.CelNo.size() < 3 || b.CelNo.size() < 3 || a.CelNo.at(1) != b.CelNo.at(1))
                continue;
            if (number(b.CelNo) < number(a.CelNo)) {
                std::swap(a, b);
                swapped = true;
            }
        }
    }
}

} // namespace

StoredCalcFigures ReadStoredCalcFigures(TXMLItem *ConstructionRoot, TXMLItem *OfferRoot)
{
    StoredCalcFigures figures;
    // A missing Count reads as 0 and is reported as damage just like a stored zero or negative
    // one, so figures returned from here can be used as a divisor. OfferRoot may be null, which
    // means no mounting amount.
    figures.Count = ReadInt(ConstructionRoot, QStringLiteral("Count"));
    if (figures.Count <= 0)
        RaiseDamaged("Count", QString::number(figures.Count));
    figures.MountingAmount = OfferRoot ? ReadFloat(OfferRoot, QStringLiteral("MT")) : 0;
    return figures;
}

void StoreSpecRowsToXML(TXMLItem *Section, int N, const arrayofmatlist &Spisok)
{
    // Rows 0 to N are written, both included, and an N of -1 writes nothing. Each row becomes a
    // new sub-item, added to those the section already has.
    for (int i = 0; i <= N; ++i)
        WriteRow(Section->New(), Spisok[size_t(i)]);
}

void StoreSpecRowToXML(TXMLItem *Item, const matlist &Row)
{
    WriteRow(Item, Row);
}

void LoadSpecRowsFromXML(TXMLItem *Section, int &Last, arrayofmatlist &Spisok, const StoredCalcFigures &Stored)
{
    // Checked again here because the caller may have filled the figures itself, and both the
    // quantities and the mounting price divide by Count.
    if (Stored.Count <= 0)
        RaiseDamaged("Count", QString::number(Stored.Count));
    // Rows are appended after Last, which is -1 for an empty list. With Last at 4 and three stored
    // rows of which one is dropped, Last ends at 6, or at 7 when a mounting row follows.
    for (int i = 0; i < Section->SubItemCount(); ++i)
        if (ReadRow(Section->SubItems(i), Last + 1, Spisok, Stored))
            ++Last;
    if (DMr->MountingGoodsID >= 1 && Stored.MountingAmount > 0)
        AppendMountingRow(Last, Spisok, Stored);
}

void StorePanesToXML(TXMLItem *Section)
{
    CalcState &state = Calc();
    // Inactive panes are left out; on loading, the numbers skipped between two stored panes are
    // marked inactive again.
    for (int i = 1; i <= state.PaneCount; ++i)
        if (state.LineModel.PaneActive(i))
            WritePane(Section->New(), state.CalcPanes[i]);
}

void LoadPanesFromXML(TXMLItem *Section, const StoredCalcFigures &Stored)
{
    if (Stored.Count <= 0)
        RaiseDamaged("Count", QString::number(Stored.Count));
    CalcState &state = Calc();
    int i = 0;
    for (int c = 0; c < Section->SubItemCount(); ++c) {
        TXMLItem *in = Section->SubItems(c);
        const int number = ReadInt(in, QStringLiteral("NOP"));
        // The number is checked before it is used, since it drives the loop that indexes
        // CalcPanes.
        if (number < 1 || number > PaneTable::MaxIndex)
            RaiseDamaged("NOP", QString::number(number));
        ++i;
        // Fills the numbers between the previous pane and this one as inactive, with no name and a
        // quantity of 0. For stored numbers 1 and 4, panes 2 and 3 are blanked, pane 4 is read and
        // PaneCount becomes 4. The items must come in rising order, because i does not go back.
        for (; i < number; ++i) {
            TPaneSize &gap = state.CalcPanes[i];
            state.LineModel.SetPaneActive(i, false);
            gap.name.clear();
            gap.qtyp = 0;
        }
        state.LineModel.SetPaneActive(i, true);
        ReadPane(in, state.CalcPanes[i], Stored);
        state.PaneCount = i;
    }
}

void StoreCalcStateToXML(TXMLItem *Section)
{
    CalcState &state = Calc();
    CalcPanelState &panel = state.Panel().State();
    for (const DrawingValue &value : DrawingValues)
        WriteValue(Section, value, state, panel);
    WriteCells(Section, "Rcells", state.RCells);
    WriteCells(Section, "Scells", state.SCells);
    // Captions and contours are kept for as many panes as the line model reports, independent of
    // PaneCount.
    const int panes = state.LineModel.CConturS();
    for (int i = 1; i <= panes; ++i)
        if (!state.PaneCaptions[i].isEmpty())
            Section->NamedItem(QStringLiteral("stekla") + QString::number(i))->SetText(state.PaneCaptions[i]);
    for (int i = 1; i <= panes; ++i)
        WriteContour(Section, i);
}

void RestoreCalcStateFromXML(TXMLItem *Section)
{
    CalcState &state = Calc();
    CalcPanelState &panel = state.Panel().State();
    for (const DrawingValue &value : DrawingValues)
        ReadValue(Section, value, state, panel);
    // Older documents kept one offset for both impost beads.
    if (panel.otshtvni == 0)
        panel.otshtvni = panel.otshig;
    ReadCells(Section, "RCells", state.RCells);
    ReadCells(Section, "SCells", state.SCells);
    // The number of panes comes from the line model and not from the section, so the model must
    // already describe this construction before the state is restored.
    const int panes = state.LineModel.CConturS();
    for (int i = 1; i <= panes; ++i) {
        state.PaneCaptions[i] = ReadText(Section, QStringLiteral("stekla") + QString::number(i));
        ReadContour(Section, i);
    }
}

QString ExpandCellRefs(const QString &Text)
{
    return ReplaceRefs(Text, QLatin1Char('['), QLatin1Char(']'), [](const QString &Letter, int k) -> QString {
        // The brackets disappear with the replacement: with an offset of 10 for R, "[R3]" becomes
        // "R13". A second run therefore finds nothing to expand and does not add the offset twice.
        // The sum is formed in 64 bits so that it cannot overflow.
        return Letter + QString::number(qint64(k) + CellOffset(Letter.at(0)));
    });
}

QString ReplaceCellRefsByTable(const QString &Text)
{
    if (Text.isEmpty())
        return Text;
    TXMLItem *cache = Calc().CalcCacheXML.Root()->NamedItem(QStringLiteral("ReplCells"));
    // The original text is the key of the cache, so repeated texts are ranked once. A cached
    // result is not recomputed, which means it holds just as long as CellCounts and its order stay
    // the same.
    if (const QString cached = ReadText(cache, Text); !cached.isEmpty())
        return cached;
    const auto ranked = [](const QString &Letter, int n) -> QString {
        // If piece 7 is third in group R, "(R7)" becomes "[R3]"; a piece that is not in its group
        // becomes rank 0.
        return QLatin1Char('[') + Letter + QString::number(CellRank(Letter, n)) + QLatin1Char(']');
    };
    const QString result = ReplaceRefs(Text, QLatin1Char('('), QLatin1Char(')'), ranked);
    cache->NamedItem(Text)->SetText(result);
    return result;
}

void ReplaceCellRefsInCalc(int N, arrayofmatlist &Spisok)
{
    TXMLItem *groups = Calc().CellCounts.Root();
    // Sorting has to come first, because a rank is the position in the sorted group and results
    // are cached as soon as they are made. The pieces are ordered last, by their new ranks.
    // ExpandAllCellRefs belongs after this function, as it works on the square brackets produced
    // here.
    for (int g = 0; g < groups->SubItemCount(); ++g)
        groups->SubItems(g)->Sort(QStringLiteral("Q:N"));
    ForEachCellText(N, Spisok, ReplaceCellRefsByTable);
    OrderWeldGroupsByCell();
}

void ExpandAllCellRefs(int N, arrayofmatlist &Spisok)
{
    ForEachCellText(N, Spisok, ExpandCellRefs);
}

void ResolveIndCells(int N, arrayofmatlist &Spisok)
{
    TXMLItem *cells = Calc().CalcCacheXML.Root()->NamedItem(QStringLiteral("IndCells"));
    // Two passes let a row without its own indrec take the text of a later row with the same pid:
    // the first pass records the text, the second hands it to the rows before it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= N; ++i) {
            matlist &row = Spisok[size_t(i)];
            if (row.pid.isEmpty())
                continue;
            // The first text recorded for a pid wins, even over the row's own indrec. The table is
            // not cleared here, so entries already in the cache, including those made by
            // FillIndCells, are used too.
            if (const QString shared = ReadText(cells, row.pid); !shared.isEmpty()) {
                row.cid = shared;
            } else if (!row.indrec.isEmpty()) {
                QStringList entries;
                // One entry per piece: indrec A with a quantity of 3 gives "{A}, {A}, {A}".
                for (int q = 0; q < row.qty; ++q)
                    entries << QLatin1Char('{') + row.indrec + QLatin1Char('}');
                row.cid = entries.join(QStringLiteral(", "));
                cells->NamedItem(row.pid)->SetText(row.cid);
            }
        }
    }
}

void FillIndCells(DataSet &Profiles)
{
    TXMLItem *cache = Calc().CalcCacheXML.Root();
    TXMLItem *cells = cache->NamedItem(QStringLiteral("IndCells"));
    TXMLItem *counters = cache->NamedItem(QStringLiteral("IndCellsList"));
    // Both tables are emptied so that numbering starts again at 1 and no text from an earlier run
    // is shared.
    cells->Clear();
    counters->Clear();
    Field *ids = Profiles.FieldByName(QStringLiteral("IDS"));
    Field *cellsField = Profiles.FieldByName(QStringLiteral("CELLS"));
    for (Profiles.First(); !Profiles.Eof(); Profiles.Next()) {
        const QString key = ids->AsString();
        if (key.isEmpty())
            continue;
        Profiles.Edit();
        // A key met before takes over the finished text. That text has no braces left, so the loop
        // below changes nothing and the counters do not advance.
        if (const QString shared = ReadText(cells, key); !shared.isEmpty())
            cellsField->SetAsString(shared);
        QString text = cellsField->AsString();
        for (;;) {
            const qsizetype open = text.indexOf(QLatin1Char('{'));
            const qsizetype close = text.indexOf(QLatin1Char('}'));
            if (open < 0)
                break;
            // An opening brace without a closing one also lands here, because close is then -1. A
            // lone closing brace is left in the text.
            if (close < open)
                throw EConvertError(QStringLiteral("{Неверная ячейка}: %s"), {text});
            const QString name = text.mid(open + 1, close - open - 1);
            TXMLItem *counter = counters->NamedItem(name);
            // The counter is the number of sub-items, so adding one gives the next number. "{A},
            // {A}" becomes "A1, A2", and "{A}" under another key later becomes "A3".
            counter->New();
            text.replace(open, close - open + 1, name + QString::number(counter->SubItemCount()));
        }
        cellsField->SetAsString(text);
        Profiles.Post();
        cells->NamedItem(key)->SetText(text);
    }
}

void ClearCalcLists(bool ClearImages)
{
    CalcState &state = Calc();
    // The state is reset in either case, while the data set is emptied just on request, so a
    // caller can clear the lists and keep its contents.
    state.ResetAt(CalcResetPoint::Registry);
    if (ClearImages)
        state.Environment().GMGS().EmptyDataSet();
}

KeptCalcLists::KeptCalcLists()
    : FKept(Calc().KeepCalcLists, true)
{
}
