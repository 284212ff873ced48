/*
 * Turns the results of a calculation into one XML document for a save. BuildConstrSaveRecord first
 * checks the amounts and reads the arcs, so that a refusal comes while the old document still
 * stands; only then does it clear the document and write the sections one after another under the
 * root. The sections draw on the same product list, whose used rows are 0..Last. Numbering the
 * pieces also writes back into that list: a numbered line gets the numbers of its pieces in
 * nposno.
 */
#include "pricing/saving/save_record.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "foundation/utils/picture_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "pricing/saving/line_amount.h"

#include <QImage>

#include <cmath>
#include <vector>

namespace {

// The drawing keeps at most this many arcs; the writer takes no more.
constexpr int MaxArcs = 101;
// Numbered pieces of a line per construction of the position.
constexpr int MaxPiecesPerConstruction = 100;

TXMLItem *Item(TXMLItem *Parent, const char *Name)
{
    // NamedItem makes the child when there is none, so calling this on a cleared document is
    // enough to bring a section into being. A section that must stay absent when empty may
    // therefore be named only once there is an entry for it.
    return Parent->NamedItem(QString::fromUtf8(Name));
}

bool HasPositiveAmount(const matlist &Line)
{
    return LineAmount(Line) > 0;
}

// A fictitious construction numbers the pieces of its nposf lines too.
bool IsFictitious(CalcState &Calc)
{
    TXMLItem *params = Item(Calc.CalcXML.Root(), "Params");
    if (Item(Item(params, "ФР"), "Value")->Text() == QLatin1String("1"))
        return true;
    // The area is compared with a small tolerance instead of 0: a computed 0.0000005 still counts
    // as no area.
    return Item(Item(params, "Площадь"), "Value")->AsFloat() <= 1e-6;
}

void WriteNonStandart(TXMLItem *Root, const MaterialList &Lines)
{
    // Last is the index of the last row in use, not a count, so the loop includes it; a Last of -1
    // runs it not at all.
    for (int i = 0; i <= Lines.Last; ++i) {
        const matlist &line = Lines.Rows[size_t(i)];
        // Naming the child is the whole write: the mark itself becomes the element's name, so a
        // mark shared by several lines gives a single element.
        if (!line.nonstandart.isEmpty() && HasPositiveAmount(line))
            Item(Root, "NonStandart")->NamedItem(line.nonstandart);
    }
}

bool Matches(const matlist &Line, int GoodID, int ComplList)
{
    // A 0 in the catalogue row stands for no restriction: 0 and 7 match a line of any id whose
    // ComplList is 7, while 0 and 0 match the first line with a positive amount.
    return HasPositiveAmount(Line) && (GoodID == 0 || Line.id == GoodID) &&
           (ComplList == 0 || Line.ComplList == ComplList);
}

void WriteNumberedPositions(TXMLItem *Root, const MaterialList &Lines, DataSet &nvpos)
{
    for (nvpos.First(); !nvpos.Eof(); nvpos.Next()) {
        const int goodID = nvpos.FieldByName(QStringLiteral("GOOD_ID"))->AsInteger();
        const int complList = nvpos.FieldByName(QStringLiteral("ComplList"))->AsInteger();
        for (int i = 0; i <= Lines.Last; ++i) {
            if (!Matches(Lines.Rows[size_t(i)], goodID, complList))
                continue;
            const int posno = nvpos.FieldByName(QStringLiteral("POSNO"))->AsInteger();
            // The element is named by the number, so two catalogue rows with the same POSNO end up
            // in one element.
            TXMLItem *position = Item(Root, "NVPOS")->NamedItem(QString::number(posno));
            Item(position, "POSNO")->SetAsInteger(posno);
            // One matching line is enough; further ones would only write the same position again.
            break;
        }
    }
}

// The element IDs or piece numbers of a line handed out one a piece, from
// the start again once all were used.
class CyclingList {
public:
    explicit CyclingList(const QString &Source)
        : FSource(QString(Source).remove(QLatin1Char(' ')))
    {
    }
    // From "5, 7" the calls give 5, 7, 5 and so on. An empty source gives an empty text at each
    // call.
    QString Next()
    {
        if (FRest.isEmpty())
            FRest = FSource;
        const qsizetype comma = FRest.indexOf(QLatin1Char(','));
        const QString part = comma < 0 ? FRest : FRest.left(comma);
        // The comma goes with its part, so taking the last part leaves the rest empty, which makes
        // the next call start over.
        FRest.remove(0, comma < 0 ? FRest.size() : comma + 1);
        return part;
    }

private:
    QString FSource;
    QString FRest;
};

// A line counted in whole pieces has as many as its amount, any other its qty.
double PieceCount(const matlist &Line)
{
    const double amount = LineAmount(Line);
    // With mat_type 1 an amount of 3.0 gives 3 pieces, whereas 2.5 is no whole count and falls
    // through to qty.
    if (Line.mat_type == 1.0 && amount == std::floor(amount))
        return amount;
    return Line.qty;
}

void WriteNumberedPieces(TXMLItem *Root, MaterialList &Lines, bool Fictitious, int ConstructionQty)
{
    // The limit applies to each line and grows with the quantity: 3 constructions allow 300
    // pieces. It is computed in double, so a large quantity cannot overflow an int.
    const double maxPieces = double(MaxPiecesPerConstruction) * ConstructionQty;
    for (int i = 0; i <= Lines.Last; ++i) {
        matlist &line = Lines.Rows[size_t(i)];
        if (!line.npos && !(line.nposf && Fictitious))
            continue;
        // Cleared first, or a second save would append its numbers to those of the first. Lines
        // skipped above keep their nposno.
        line.nposno.clear();
        const double count = PieceCount(line);
        CyclingList ids(line.pid);
        CyclingList pieces(line.numconstrs);
        // The count may have a fraction: 2.5 gives the pieces 1 and 2, and anything below 1 gives
        // none.
        for (int k = 1; k <= count && k <= maxPieces; ++k) {
            TXMLItem *piece = Item(Root, "NPOS")->New();
            Item(piece, "GOODS_ID")->SetAsInteger(line.id);
            Item(piece, "ZVALUE")->SetAsFloat(line.znach);
            Item(piece, "RVALUE")->SetText(line.rznach);
            Item(piece, "CALCREM")->SetText(line.calcrem);
            Item(piece, "NOR")->SetAsInteger(line.nor);
            Item(piece, "NOS")->SetAsInteger(line.nos);
            Item(piece, "NOP")->SetAsInteger(line.nop);
            Item(piece, "NOK")->SetAsInteger(line.nok);
            Item(piece, "IDS")->SetText(ids.Next());
            Item(piece, "CQ")->SetText(pieces.Next());
            if (!line.nposno.isEmpty())
                line.nposno += QLatin1Char(',');
            // The number is the count of NPOS entries including the piece just added, so it runs
            // on across lines: if the first line takes "1,2", the next one starts at 3.
            line.nposno += QString::number(Item(Root, "NPOS")->Count());
        }
    }
}

QString PngHex(const QByteArray &Bitmap)
{
    if (Bitmap.isEmpty())
        return {};
    QImage picture;
    ConvertImageToBmp(picture, Bitmap);
    QByteArray png;
    BitmapToStream(picture, png);
    // Hexadecimal lets the binary picture stand in XML text, two digits a byte. toHex gives small
    // letters, hence the conversion to capitals.
    return QString::fromLatin1(png.toHex().toUpper());
}

// One arc of the calculation's drawing, its picture as PNG in hexadecimal.
struct ArcEntry {
    QString Name;
    double L = 0;
    double R = 0;
    double A = 0;
    QString Image;
};

// Read in full before the document is cleared: too many arcs, or a picture
// that cannot be read, leave the last save's record as it was.
std::vector<ArcEntry> ReadArcs(DataSet &Arcs)
{
    // Exactly MaxArcs arcs still pass. The check precedes the loop, so no picture is converted for
    // a drawing that is refused.
    if (Arcs.RecordCount() > MaxArcs)
        throw ERangeError(QStringLiteral("{Слишком много дуг в конструкции}: %d (%d)"),
                          {QString::number(Arcs.RecordCount()), QString::number(MaxArcs)});
    std::vector<ArcEntry> arcs;
    for (Arcs.First(); !Arcs.Eof(); Arcs.Next())
        arcs.push_back({.Name = Arcs.FieldByName(QStringLiteral("NAME"))->AsString(),
                        .L = Arcs.FieldByName(QStringLiteral("L"))->AsFloat(),
                        .R = Arcs.FieldByName(QStringLiteral("R"))->AsFloat(),
                        .A = Arcs.FieldByName(QStringLiteral("ARC"))->AsFloat(),
                        .Image = PngHex(Arcs.FieldByName(QStringLiteral("IMG"))->AsBytes())});
    return arcs;
}

void WriteArcs(TXMLItem *Root, const std::vector<ArcEntry> &Arcs)
{
    // ARC is named inside the loop only, so without arcs the section does not appear.
    for (const ArcEntry &entry : Arcs) {
        TXMLItem *arc = Item(Root, "ARC")->New();
        Item(arc, "NAME")->SetText(entry.Name);
        Item(arc, "L")->SetAsFloat(entry.L);
        Item(arc, "R")->SetAsFloat(entry.R);
        Item(arc, "A")->SetAsFloat(entry.A);
        Item(arc, "IMG")->SetText(entry.Image);
    }
}

void WriteOperations(TXMLItem *Root, CalcState &Calc)
{
    for (const QString &element : Calc.MachiningElementNames) {
        // The element names set the order of the OC entries; each entry repeats its element's
        // name, as the section itself is flat.
        TXMLItem *operations = Calc.MachiningOpsDoc.Root()->NamedItem(element);
        for (int i = 0; i < operations->Count(); ++i) {
            TXMLItem *operation = operations->SubItems(i);
            TXMLItem *oc = Item(Root, "OC")->New();
            Item(oc, "NAME")->SetText(element);
            Item(oc, "GOODS_ID")->SetAsInteger(Item(operation, "ID")->AsInteger());
            Item(oc, "L")->SetAsFloat(Item(operation, "X")->AsFloat());
        }
    }
}

} // namespace

void BuildConstrSaveRecord(int ConstructionID, int CheckNumber, TECXMLParser &Document,
                           const SaveRecordSources &Sources)
{
    CalcState &calc = Sources.Calc;
    MaterialList &lines = calc.CalcSpisok;
    CheckLineAmounts(lines);
    // Stays empty when the Arcs switch is off, and WriteArcs then writes nothing.
    std::vector<ArcEntry> arcs;
    if (Sources.Switches[TableSwitches::Arcs])
        arcs = ReadArcs(calc.Environment().constructions_arc());
    const bool fictitious = IsFictitious(calc);

    // The previous record is gone from here on, so a check that may refuse the save belongs above
    // this line.
    Document.Clear();
    TXMLItem *root = Document.Root();
    Item(root, "Constructions_ID")->SetAsInteger(ConstructionID);
    Item(root, "Constructions_CRC")->SetAsInteger(CheckNumber);
    Item(root, "Count")->SetAsInteger(Sources.ConstructionQty);
    WriteNonStandart(root, lines);
    WriteNumberedPositions(root, lines, Sources.nvpos);
    WriteNumberedPieces(root, lines, fictitious, Sources.ConstructionQty);
    WriteArcs(root, arcs);
    if (Sources.Switches[TableSwitches::Machining])
        WriteOperations(root, calc);
}
