/*
 * Calculates the special profiles that join frames or run along their edges, and lists them under
 * SProfiles in CalcXML. Connecting lines of level 0 come first, then the filled slots of every
 * frame edge, then the additional items of type 12; the list is sorted once all are in. Lengths
 * come from the geometry plus allowances for the profiles meeting at the corners. The final run
 * also writes profile rows and registers the elements, while other runs fill the list only. A
 * separate check brings the type 12 items in line with the profile records of the system.
 */
#include "calc/stages/special_profiles.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/form4.h"
#include "calc/stages/profile_pieces.h"
#include "calc/product/product_constrs.h"
#include "calc/stages/profile_rows.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

const ModelName Name("Name");
const ModelName IDS("IDS");
const ModelName WP("WP");
const ModelName WWW("WWW");
const ModelName MType("MType");
const ModelName RGroup("RGroup");
const ModelName OR_ID("OR_ID");
const ModelName SL("SL");
const ModelName SLA("SLA");
const ModelName AddSize("AddSize");
const ModelName FixSize("FixSize");
const ModelName Index("Index");
const ModelName L0("L0");
const ModelName DNAME("DNAME");
constexpr int SlotCount = 8;

double Degrees(double Radians)
{
    return Radians * 180 / M_PI;
}

// The profile slots S1..S8 of an edge's record that hold a profile.
std::vector<TXMLItem *> FilledSlots(const TXMLItem *Record)
{
    // Empty slots are left out, so a result index is not a slot number: with S1 and S4 filled the
    // two have indexes 0 and 1.
    std::vector<TXMLItem *> slots;
    for (int n = 1; n <= SlotCount; ++n) {
        TXMLItem *slot = FindItem(Record, QLatin1Char('S') + QString::number(n));
        if (slot && !slot->Text().isEmpty())
            slots.push_back(slot);
    }
    return slots;
}

// One frame contour with the records of its edges and the turn at each vertex.
struct FrameContour {
    // Item, Points, Records and Turns run in parallel: index k is the vertex, the edge leaving it
    // and the turn between the edges that meet there.
    const TXMLItem *Item = nullptr;
    ConturPoints Points;
    std::vector<TXMLItem *> Records; // of the edge from each vertex
    std::vector<double> Turns;       // radians, at each vertex

    explicit FrameContour(const TXMLItem *Contur)
        : Item(Contur)
        , Points(ReadContur(Contur))
    {
        const int n = int(Points.size());
        for (int k = 0; k < n; ++k) {
            // Adding n before the modulo keeps the index of vertex 0's predecessor from going
            // negative.
            const ConturVertex &before = Points[size_t((k + n - 1) % n)];
            const ConturVertex &at = Points[size_t(k)];
            const ConturVertex &after = Points[size_t((k + 1) % n)];
            Records.push_back(Calc().Product().GetConfigRecord(Contur->SubItems(k)));
            Turns.push_back(TurnAngle(before.X, before.Y, at.X, at.Y, at.X, at.Y, after.X, after.Y));
        }
    }
    int Count() const { return int(Points.size()); }
    // Accepts any index, so callers may write k - 1 or k + 1: with four vertices -1 becomes 3 and
    // 4 becomes 0.
    int Wrap(int k) const { return (k % Count() + Count()) % Count(); }
    const ConturVertex &Vertex(int k) const { return Points[size_t(Wrap(k))]; }
    double Turn(int k) const { return Turns[size_t(Wrap(k))]; }
    // The slots of the edge from vertex Edge reach over corner Corner by
    // their widths.
    double Allowance(int Edge, int Corner) const
    {
        double sum = 0;
        // A width crossing the corner at an angle reaches further, hence the sine. Slots of 20 and
        // 30 add up to 50 at a right angle; at a turn of 45 degrees the 20 alone gives about 28.3.
        for (const TXMLItem *slot : FilledSlots(Records[size_t(Wrap(Edge))]))
            sum += Num(slot, WWW) / std::sin(Turn(Corner));
        return sum;
    }
};

// The system's special profiles, Config/L0 of the product model.
TXMLItem *SpecialProfileRecords()
{
    return Item(Item(Calc().Product().Root(), mn::Config), L0);
}

// Visits every additional item of the construction, the current one kept.
void ForEachItem(const std::function<void(DataSet &Items)> &Visit)
{
    DataSet &items = Calc().Environment().curkompl();
    // The data set is shared, so its position is put back after the walk. In an empty set there is
    // no record number above 0 and nothing to return to.
    const int at = items.RecNo();
    for (items.First(); !items.Eof(); items.Next())
        Visit(items);
    if (at > 0)
        items.SetRecNo(at);
}

int RedIDOf(const TXMLItem *Record)
{
    // With settings flag 40 on, no RedID is looked up and the row keeps 0.
    if (Calc().Environment().Settings().Flag(40))
        return 0;
    return TForm4::GetRedIDByDemont(Int(Record, RGroup), 3);
}

QString ObjectName(const TXMLItem *Record, const QString &Fallback)
{
    QString name;
    // The fallback serves both as the name looked up and as the default handed to GetORName.
    Form4().GetORName(Int(Record, OR_ID), Fallback, name, Fallback);
    return name;
}

// One run over the special profiles. The three collecting methods append to FEntries, so Sort
// belongs after them; FFinal decides whether they also produce rows and registered elements.
class SpecialProfiles {
public:
    explicit SpecialProfiles(bool Final)
        : FFinal(Final)
        , FEntries(Calc().CalcXML.Root()->NamedItem(QStringLiteral("SProfiles")))
    {
        // The list is rebuilt from nothing, so repeated runs do not pile up entries.
        FEntries->Clear();
        const TXMLItem *frames = ProductLevelItem(1, QStringLiteral("Conturs"));
        for (int i = 0; i < frames->Count(); ++i)
            FFrames.emplace_back(frames->SubItems(i));
    }
    void ConnectingProfiles();
    void EdgeProfiles();
    void ItemProfiles();
    void Sort() { FEntries->Sort(QStringLiteral("LType:N;Index:N")); }

private:
    QString ElementName() const;
    void CornerAllowances(int Line, const SegmentEnds &Ends, double &Start, double &End) const;
    void ConnectingProfile(int q, TXMLItem *Line);
    void EdgeProfile(int Frame, int k);
    TXMLItem *NewEntry(const TXMLItem *Record, const TXMLItem *Element, double L);

    bool FFinal;
    TXMLItem *FEntries;
    std::vector<FrameContour> FFrames;
};

QString SpecialProfiles::ElementName() const
{
    // Only the final run draws names through NextElementName. Otherwise the name is put together
    // here from the prefix and the counter in base 36.
    if (FFinal)
        return Calc().NextElementName();
    CalcState &state = Calc();
    QString counter;
    IntToBase36(1, counter, state.ElementCounter);
    return state.ElementNamePrefix + counter;
}

TXMLItem *SpecialProfiles::NewEntry(const TXMLItem *Record, const TXMLItem *Element, double L)
{
    TXMLItem *entry = FEntries->New(QStringLiteral("Item"));
    MergeValues(entry, Record);
    MergeValues(entry, Element);
    // Set after both merges, so the calculated length stands over an L that came in with the
    // record or the element.
    entry->NamedItem(QStringLiteral("L"))->SetAsFloat(L);
    return entry;
}

void SpecialProfiles::ConnectingProfiles()
{
    TXMLItem *lines = ProductLevelItem(0, QStringLiteral("Lines"));
    for (int q = 0; q < lines->Count(); ++q)
        ConnectingProfile(q, lines->SubItems(q));
}

// Where the line runs along a frame edge, the profiles of the edges meeting
// it at its corners lengthen it at the nearer end, by the widest of them.
void SpecialProfiles::CornerAllowances(int Line, const SegmentEnds &Ends, double &Start, double &End) const
{
    const TXMLItem *listed = ProductLevelItem(0, QStringLiteral("RConturLines"));
    bool onContour = false;
    // Blank entries are passed over instead of being read as a line number.
    for (int i = 0; i < listed->Count() && !onContour; ++i)
        onContour = !listed->SubItems(i)->Text().isEmpty() && listed->SubItems(i)->AsInteger() == Line;
    if (!onContour)
        return;
    for (const FrameContour &frame : FFrames) {
        for (int k = 0; k < frame.Count(); ++k) {
            // The edge stores its level 0 line counted from 1, while Line is zero-based.
            if (Int(frame.Item->SubItems(k), mn::LevelLineKey(0)) != Line + 1)
                continue;
            // Each corner is paired with the neighbouring edge that meets this one there: the edge
            // before at vertex k, the edge after at vertex k + 1.
            const std::pair<int, double> corners[] = {{k, frame.Allowance(k - 1, k)},
                                                      {k + 1, frame.Allowance(k + 1, k + 1)}};
            for (const auto &[corner, allowance] : corners) {
                const ConturVertex &v = frame.Vertex(corner);
                // Corners are assigned by distance because the line may run against the contour's
                // direction. At equal distance the corner counts for the end.
                double &side = std::hypot(v.X - Ends.X1, v.Y - Ends.Y1) < std::hypot(v.X - Ends.X2, v.Y - Ends.Y2)
                                   ? Start
                                   : End;
                // The maximum, not the sum: frames on both sides of the line with allowances 30
                // and 50 lengthen it by 50.
                side = std::max(side, allowance);
            }
        }
    }
}

void SpecialProfiles::ConnectingProfile(int q, TXMLItem *Line)
{
    CalcState &state = Calc();
    TXMLItem *record = state.Product().GetConfigRecord(Line);
    const QString name = Txt(record, Name);
    // Leaves before an element name is taken, so a fictitious profile uses up no name and gets no
    // entry. The ZeroW case below only reports and carries on.
    if (Bool(record, mn::Skip)) {
        state.AddCalcMessage(QStringLiteral("Внимание! В конструкции присутствуют фиктивные элементы: \"") + name +
                             QStringLiteral("\"!"));
        return;
    }
    if (Bool(record, mn::ZeroW))
        state.AddCalcMessage(QStringLiteral("Внимание! В конструкции присутствуют элементы без учета габаритов: \"") +
                             name + QStringLiteral("\"!"));
    // All conditions must hold: an alignment type is set, its mode is 1 to 4 and WR is above 2.
    // The calculation stops here, and the message asks for the profiles to be aligned again.
    const int mode = Int(Line, mn::AlMode);
    if (Int(Line, mn::AlType) > 0 && mode >= 1 && mode <= 4 && Num(record, mn::WR) > 2)
        throw Exception(QStringLiteral("В конструкции используется старый механизм уравнивания! "
                                       "Необходимо уравнять спец.профиля заново! \"%s\""),
                        {name});
    const SegmentEnds ends = ReadSegmentEnds(Line);
    double start = 0, end = 0;
    CornerAllowances(q, ends, start, end);
    const QString element = ElementName();
    const QString ids = ElementCopies(element);
    // Stored in the record before NewEntry merges it into the list entry at the end.
    SetTxt(record, IDS, ids);
    const QString type = PieceDirection(ends.X1, ends.Y1, ends.X2, ends.Y2);
    SetProductParams(0);

    double length = SegmentLength(ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R);
    double a1 = 90, a2 = 90;
    const TXMLItem *results = ProductLevelItem(0, QStringLiteral("ResultL0"));
    for (int i = 0; i < results->Count(); ++i) {
        const TXMLItem *result = results->SubItems(i);
        if (Int(result, Index) != q)
            continue;
        // A stored result can lengthen the piece but not shorten it below the drawn segment. The
        // cut angles are taken from the result as they are; without one they stay at 90.
        length = std::max(length, Num(result, mn::L));
        a1 = Num(result, mn::A1);
        a2 = Num(result, mn::A2);
    }
    // For example AddSize 10, WP -5, length 1400 and a start allowance of 50 give 1455.
    double l = Num(record, AddSize) + Num(record, WP) + length + start + end;
    // FixSize is a lower limit: with 1500 the 1455 above becomes 1500, while with 1200 it stays.
    l = std::max(l, Num(record, FixSize));

    if (FFinal) {
        ProfileRowData row;
        row.Name = ObjectName(record, name);
        row.Type = type;
        row.RedID = RedIDOf(record);
        row.NOR = 1;
        // Frame cells are kept under the negated frame number. Connecting profiles are booked on
        // the first frame, matching NOR = 1.
        row.CELLS = state.RCells[-1];
        row.IDS = ids;
        row.R = ends.R;
        row.A1 = a1;
        row.A2 = a2;
        row.L = l;
        const QString label = QStringLiteral("соединитель в раме");
        AddProfileRow(label, row);
        if (ends.R != 0) {
            // A curved connector gets a second row for its bending. It reuses every other field,
            // elements and cells included, and L = 1 replaces the length.
            row.Name = QStringLiteral("гиб арки");
            row.L = 1;
            AddProfileRow(label, row);
        }
        RegisterCalcElement(element, 0, ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R, 0, 0, l, QString(), QString(), 0,
                            0, false);
    }
    NewEntry(record, Line, l);
}

void SpecialProfiles::EdgeProfiles()
{
    for (int f = 0; f < int(FFrames.size()); ++f)
        for (int k = 0; k < FFrames[size_t(f)].Count(); ++k)
            EdgeProfile(f, k);
}

void SpecialProfiles::EdgeProfile(int Frame, int k)
{
    CalcState &state = Calc();
    const FrameContour &frame = FFrames[size_t(Frame)];
    const TXMLItem *record = frame.Records[size_t(k)];
    const std::vector<TXMLItem *> slots = FilledSlots(record);
    // An edge without filled slots takes no element name and writes no entry.
    if (slots.empty())
        return;
    const ConturVertex &from = frame.Vertex(k);
    const ConturVertex &to = frame.Vertex(k + 1);
    // Both corners together: the slot widths of the previous edge at this edge's start and of the
    // next edge at its end.
    const double allowance = frame.Allowance(k - 1, k) + frame.Allowance(k + 1, k + 1);
    const QString type = PieceDirection(from.X, from.Y, to.X, to.Y);
    const int nor = Frame + 1;
    double a1 = 90, a2 = 90;
    for (TXMLItem *slot : slots) {
        const QString element = ElementName();
        const QString ids = ElementCopies(element);
        SetTxt(slot, IDS, ids);
        SetProductParams(Frame);
        double l = 0;
        // Below 1, SL counts as not given and the length follows the geometry; from 1 upwards it
        // replaces the edge length.
        if (Num(record, SL) < 1) {
            l = Num(slot, WP) + SegmentLength(from.X, from.Y, to.X, to.Y, from.R);
            const int kind = Int(slot, MType);
            // Kind 1 lengthens every piece but the horizontal ones, kind 2 every piece but the
            // vertical ones. In a rectangle one pair thus runs through the corners and the other
            // stops between: with neighbours 50 wide and kind 1, a side of 1400 becomes 1500 and a
            // top of 900 stays 900.
            if ((kind == 1 && type != QLatin1String("-")) || (kind == 2 && type != QLatin1String("|")))
                l += allowance;
            if (kind == 3) {
                // A mitred piece grows by its own width at each end, not by its neighbours': 1000
                // with WWW 40 and right-angled corners gives 1080.
                l += Num(slot, WWW) / std::sin(frame.Turn(k)) + Num(slot, WWW) / std::sin(frame.Turn(k + 1));
                // Half of the inner angle, so both pieces share the joint evenly: a turn of 90
                // degrees gives a 45 degree cut, a turn of 60 gives 60.
                a1 = (180 - Degrees(frame.Turn(k))) / 2;
                a2 = (180 - Degrees(frame.Turn(k + 1))) / 2;
            }
        } else {
            // WP is subtracted from a given length, whereas it is added to a measured one. SL
            // 1200, WP 10 and SLA 5 end at 1195.
            l = Num(record, SL) - Num(slot, WP);
        }
        l += Num(record, SLA);

        if (FFinal) {
            ProfileRowData row;
            row.Name = ObjectName(slot, slot->Text());
            row.Type = type;
            row.RedID = RedIDOf(slot);
            row.NOR = nor;
            row.CELLS = state.RCells[-nor];
            row.IDS = ids;
            row.A1 = a1;
            row.A2 = a2;
            row.L = l;
            AddProfileRow(QStringLiteral("спец.профиль к раме"), row);
            RegisterCalcElement(element, 0, from.X, from.Y, to.X, to.Y, from.R, 0, 0, l, QString(), QString(), 0, 0,
                                false);
        }
        TXMLItem *entry = NewEntry(slot, frame.Item->SubItems(k), l);
        // A slot holds its profile name as its own text, so the name is written explicitly after
        // the merge.
        SetTxt(entry, Name, slot->Text());
    }
}

void SpecialProfiles::ItemProfiles()
{
    const TXMLItem *specials = SpecialProfileRecords();
    ForEachItem([&](DataSet &Items) {
        if (Items.FieldByName(QStringLiteral("TIP"))->AsInteger() != 12)
            return;
        TXMLItem *entry = FEntries->New(QStringLiteral("Item"));
        for (int i = 0; i < Items.FieldCount(); ++i) {
            const Field *field = Items.Fields().At(i);
            // Every field that is not a blob is copied under its own name first; the values set
            // below then overwrite those of the same name.
            if (!field->IsBlob())
                entry->NamedItem(field->FieldName())->SetText(field->AsString());
        }
        // These entries are not measured: the length is the item's PAR1 as entered, and LType is
        // PAR4 with its sign turned.
        entry->NamedItem(QStringLiteral("L"))->SetText(entry->NamedItem(QStringLiteral("PAR1"))->Text());
        entry->NamedItem(QStringLiteral("LType"))->SetAsFloat(-entry->NamedItem(QStringLiteral("PAR4"))->AsFloat());
        const int at = specials->IndexOfName(Items.FieldByName(QStringLiteral("NAME"))->AsString());
        // Stored counting from 1, as the position of the record among the system's special
        // profiles.
        entry->NamedItem(QStringLiteral("Index"))->SetAsInteger(at + 1);
        entry->NamedItem(QStringLiteral("FromKompl"))->SetAsBoolean(true);
    });
}

// The record of a special-profile item: by its name, else by its ID (PAR2),
// else by its description (MAT); none when the system has no such profile.
TXMLItem *FindSpecialProfile(DataSet &Item)
{
    TXMLItem *specials = SpecialProfileRecords();
    const auto text = [&](const char *Field) { return Item.FieldByName(QString::fromLatin1(Field))->AsString(); };
    if (TXMLItem *byName = FindItem(specials, text("NAME")))
        return byName;
    // PAR2 is read as a floating-point number, so it is rounded to the nearest whole ID; cutting
    // it off would turn 16.9999 into 16.
    const int id = int(std::lrint(Item.FieldByName(QStringLiteral("PAR2"))->AsFloat()));
    for (int i = 0; i < specials->Count(); ++i)
        if (Int(specials->SubItems(i), mn::ID) == id)
            return specials->SubItems(i);
    for (int i = 0; i < specials->Count(); ++i)
        if (Txt(specials->SubItems(i), DNAME) == text("MAT"))
            return specials->SubItems(i);
    return nullptr;
}

} // namespace

void CalcSpecialProfiles(bool Final)
{
    SpecialProfiles profiles(Final);
    // The order also fixes the element names of the final run: connectors draw theirs before the
    // edge profiles, while item profiles take none.
    profiles.ConnectingProfiles();
    profiles.EdgeProfiles();
    profiles.ItemProfiles();
    profiles.Sort();
}

void CheckSpecProfiles(bool Report)
{
    CalcState &state = Calc();
    // Each item is edited and posted in place during the walk; ForEachItem returns to the current
    // record afterwards.
    ForEachItem([&](DataSet &Item) {
        const int type = Item.FieldByName(QStringLiteral("TIP"))->AsInteger();
        if (type == 12) {
            if (TXMLItem *record = FindSpecialProfile(Item)) {
                Item.Edit();
                // Must stand between Edit and Post, so that the values taken from the record are
                // stored with this item. An item without a record stays unchanged and is mentioned
                // only when Report is set.
                state.Panel().UpdateCurKomplByCRec(record);
                Item.Post();
            } else if (Report) {
                state.AddCalcMessage(FillPlaceholders(
                    TranslateText(QStringLiteral("{Спец.профиль \"%s\" не существует в данной системе}!")),
                    {Item.FieldByName(QStringLiteral("NAME"))->AsString()}));
            }
        } else if (type == 1 && Item.FieldByName(QStringLiteral("AlType"))->AsInteger() > 1) {
            Item.Edit();
            Item.Post();
        }
    });
}
