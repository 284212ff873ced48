/*
 * Carries a product's machining operations and weld groups between the calculation state returned
 * by Calc() and a compact text in CalcXML. On the way out BuildManData fills ManDataDoc from the
 * state, and PackManData compresses, scrambles and encodes it. On the way back UnpackManData
 * yields the document, and LoadMachiningOperations and RestoreWeldsFromXML put its two sections
 * into the state again. Writers and readers are paired by element name, so a name or unit changed
 * on one side must change on the other. Zero and empty leaves are dropped when stored, which is
 * why the readers give a missing child a neutral value.
 */
#include "calc/document/man_data.h"

#include "calc/document/calc_document.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/mat_list_merge.h"
#include "foundation/utils/hex_base64.h"
#include "foundation/xml/scramble_buffer.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_text_form.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QHash>

#include <cmath>

namespace {

// For writing: the same name leads to the same child, which lets WriteWeldGroup ask for DRILS
// repeatedly and keep adding to one list.
TXMLItem *Item(TXMLItem *Parent, const char *Name)
{
    return Parent->NamedItem(QString::fromLatin1(Name));
}

// Stored items are read without creating the missing ones.
TXMLItem *Existing(TXMLItem *Parent, const char *Name)
{
    const int at = Parent->IndexOfName(QString::fromLatin1(Name));
    return at < 0 ? nullptr : Parent->SubItems(at);
}

// A missing child counts as 0, so a leaf dropped for holding "0" reads back with the value it had.
int ReadInt(TXMLItem *Parent, const char *Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->AsInteger() : 0;
}

double ReadFloat(TXMLItem *Parent, const char *Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->AsFloat() : 0;
}

QString ReadText(TXMLItem *Parent, const char *Name)
{
    const TXMLItem *item = Existing(Parent, Name);
    return item ? item->Text() : QString();
}

// An empty text also becomes "0", the same neutral code that RegistryEntry gives a new element.
QString ReadCode(TXMLItem *Parent, const char *Name)
{
    const QString code = ReadText(Parent, Name);
    return code.isEmpty() ? QStringLiteral("0") : code;
}

// Halves go away from zero: 1250.5 is stored as 1251. The fraction is lost for good, since
// ReadWeldGroup reads whole numbers.
int Rounded(double Value)
{
    return int(std::lround(Value));
}

// The position X is stored under the name COOR. Name and article are left out, because
// ReadOperations takes them from the catalogue by ID when the text is restored.
void WriteOperations(TXMLItem *Out, const QString &Element)
{
    TXMLItem *operations = Calc().OperationsXML.Root()->NamedItem(Element);
    TXMLItem *out = Item(Out, "Operations");
    for (int i = 0; i < operations->SubItemCount(); ++i) {
        TXMLItem *op = operations->SubItems(i);
        TXMLItem *o = out->New();
        Item(o, "ID")->SetAsInteger(ReadInt(op, "ID"));
        Item(o, "COOR")->SetAsFloat(ReadFloat(op, "X"));
        Item(o, "MatGroup")->SetText(ReadText(op, "MatGroup"));
        Item(o, "MatGroup1")->SetText(ReadText(op, "MatGroup1"));
    }
}

// At indexes the registry's parallel lists, which describe one element at the same position. Only
// Box is written; the reader fills both Box and Box2 from it.
void WriteRegisteredElement(TXMLItem *Out, const QString &Element, int At)
{
    CalcState &state = Calc();
    const ElementRegistry &registry = state.CalcElements;
    const size_t j = size_t(At);
    // Coordinates are stored multiplied by the drawing scale: with a scale of 0.5 an x of 1000 is
    // written as 500, and ReadElementFigures divides by the scale to get 1000 back. The round trip
    // holds only while both calls see the same DrawScale.
    const double scale = state.LineModel.DrawScale();
    const ElementBox &box = registry.Box[j];
    Item(Out, "x1")->SetAsFloat(box.X1 * scale);
    Item(Out, "y1")->SetAsFloat(box.Y1 * scale);
    Item(Out, "x2")->SetAsFloat(box.X2 * scale);
    Item(Out, "y2")->SetAsFloat(box.Y2 * scale);
    Item(Out, "T")->SetText(registry.Directions.at(At));
    Item(Out, "Rev")->SetText(registry.Rev.at(At));
    Item(Out, "ArmSideP")->SetText(registry.ArmSideP.at(At));
    Item(Out, "Makes")->SetText(registry.Makes.at(At));
    Item(Out, "Q")->SetAsInteger(registry.Q[j]);
    Item(Out, "SashInvert")->SetAsBoolean(registry.SashInvert[j] != 0);
    Item(Out, "GPT")->SetAsInteger(registry.GPT[j]);
    Item(Out, "L")->SetAsFloat(registry.L[j]);
    TXMLItem *props = state.ElementProps.Root()->NamedItem(Element);
    for (const char *name : {"NOR", "NOS", "ConfigID", "NV", "QV", "QI"})
        Item(Out, name)->SetAsInteger(ReadInt(props, name));
}

// The registry's entry of Element, entered with neutral codes when missing.
int RegistryEntry(const QString &Element)
{
    ElementRegistry &registry = Calc().CalcElements;
    if (const int at = int(registry.Names.indexOf(Element)); at >= 0)
        return at;
    // Each text list gets one entry along with the name, since all of them are read by the name's
    // position. Leaving one out would shift the codes of later elements.
    registry.Names << Element;
    registry.Directions << QStringLiteral("0");
    registry.Rev << QStringLiteral("0");
    registry.ArmSideP << QStringLiteral("0");
    registry.Makes << QString();
    registry.Further << QString();
    // The numeric arrays are indexed at the new last position just below, so they are resized
    // after the names have grown and before the first access.
    ResizeSpecArrays();
    const int at = registry.Count() - 1;
    const size_t j = size_t(at);
    // The arrays outlive the names: a new entry starts from nothing.
    registry.GPT[j] = registry.NOS[j] = registry.NOR[j] = registry.Q[j] = 0;
    registry.L[j] = 0;
    registry.SplitByImpost[j] = registry.SashInvert[j] = 0;
    registry.Box[j] = registry.Box2[j] = ElementBox();
    return at;
}

// Appends to the operations the element already has. The caller empties them beforehand, otherwise
// a second load would double the machining.
void ReadOperations(TXMLItem *In, const QString &Element)
{
    TXMLItem *stored = Existing(In, "Operations");
    if (!stored)
        return;
    TXMLItem *operations = Calc().OperationsXML.Root()->NamedItem(Element);
    const DataSet &goods = *DMr->t_parts;
    for (int i = 0; i < stored->SubItemCount(); ++i) {
        TXMLItem *op = stored->SubItems(i);
        const int id = ReadInt(op, "ID");
        // Two result fields are asked for at once, so the answer is a list in that order: value 0
        // is the name and value 1 the article. An invalid answer means no such record, and the
        // operation is skipped.
        const QVariant found = goods.Lookup(QStringLiteral("ID"), id, QStringLiteral("Mat_name;articul"));
        if (!found.isValid())
            continue;
        const QVariantList fields = found.toList();
        TXMLItem *o = operations->New(QStringLiteral("Item"));
        Item(o, "ID")->SetAsInteger(id);
        Item(o, "Name")->SetText(fields.value(0).toString());
        Item(o, "Articul")->SetText(fields.value(1).toString());
        Item(o, "MatGroup")->SetText(ReadText(op, "MatGroup"));
        Item(o, "MatGroup1")->SetText(ReadText(op, "MatGroup1"));
        Item(o, "X")->SetAsFloat(ReadFloat(op, "COOR"));
    }
}

// An element already in the registry is overwritten in place, and a new one is entered first, so
// the position is fetched before any figure is read.
void ReadElementFigures(TXMLItem *In, const QString &Element)
{
    CalcState &state = Calc();
    ElementRegistry &registry = state.CalcElements;
    const int at = RegistryEntry(Element);
    const size_t j = size_t(at);
    const double scale = state.LineModel.DrawScale();
    registry.Box[j] = registry.Box2[j] = ElementBox{ReadFloat(In, "x1") / scale, ReadFloat(In, "y1") / scale,
                                                     ReadFloat(In, "x2") / scale, ReadFloat(In, "y2") / scale};
    // Passing through an integer makes a missing T the text "0", as ReadCode does for the other
    // codes.
    registry.Directions[at] = QString::number(ReadInt(In, "T"));
    // The garbage collection drops "0" codes: a missing code is "0".
    registry.Rev[at] = ReadCode(In, "Rev");
    registry.ArmSideP[at] = ReadCode(In, "ArmSideP");
    registry.Q[j] = ReadInt(In, "Q");
    registry.GPT[j] = ReadInt(In, "GPT");
    registry.L[j] = ReadFloat(In, "L");
    registry.Makes[at] = ReadText(In, "Makes");
    TXMLItem *props = state.ElementProps.Root()->NamedItem(Element);
    for (const char *name : {"NOS", "ConfigID", "NV", "QV", "QI"})
        Item(props, name)->SetAsInteger(ReadInt(In, name));
}

using DrillSlots = std::array<double, ProfilePiece::DrillSlots>;

// Ties a stored element name to the member array holding that side's positions, so writer and
// reader run the same loop over the sides.
struct DrillSide {
    const char *Name;
    DrillSlots ProfilePiece::*Slots;
};
// The names are part of the stored format: renaming one would make the positions stored under the
// old name read as missing.
const DrillSide DrillSides[] = {
    {"XT", &ProfilePiece::XT}, {"XB", &ProfilePiece::XB}, {"YL", &ProfilePiece::YL}, {"YR", &ProfilePiece::YR}};

// Q, C, CT and M are written as they are, while the four sizes are rounded to whole numbers first.
void WriteWeldGroup(TXMLItem *Out, const ProfilePiece &Piece)
{
    Item(Out, "H")->SetAsInteger(Rounded(Piece.H));
    Item(Out, "W")->SetAsInteger(Rounded(Piece.W));
    Item(Out, "HC")->SetAsInteger(Rounded(Piece.OtherCutLength));
    Item(Out, "WC")->SetAsInteger(Rounded(Piece.HorizontalCutLength));
    Item(Out, "Q")->SetAsInteger(Piece.Q);
    Item(Out, "CelNo")->SetText(Piece.CelNo);
    Item(Out, "IDS")->SetText(Piece.IDS.join(QStringLiteral("\r\n")));
    Item(Out, "Prof")->SetText(Piece.Prof);
    Item(Out, "C")->SetAsInteger(Piece.C);
    Item(Out, "CT")->SetAsInteger(Piece.CT);
    Item(Out, "M")->SetAsInteger(Piece.M);
    // Only positive positions are stored, without their slot number, so gaps close up: slots 120,
    // 0, 340 are written as 120 and 340 and come back in the first two slots.
    for (size_t j = 0; j < size_t(ProfilePiece::DrillSlots); ++j)
        for (const DrillSide &side : DrillSides)
            if (const double at = (Piece.*side.Slots)[j]; at > 0)
                Item(Item(Out, "DRILS"), side.Name)->New()->SetAsFloat(at);
}

void ReadWeldGroup(TXMLItem *In, ProfilePiece &Piece)
{
    Piece.H = ReadInt(In, "H");
    Piece.W = ReadInt(In, "W");
    Piece.OtherCutLength = ReadInt(In, "HC");
    Piece.HorizontalCutLength = ReadInt(In, "WC");
    Piece.CelNo = ReadText(In, "CelNo");
    // An XML reader may turn "\r\n" into "\n", so the text is split at "\n" and a remaining "\r"
    // is cut off each name. "A\r\nB" and "A\nB" both give A and B.
    Piece.IDS = ReadText(In, "IDS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &name : Piece.IDS)
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
    Piece.Prof = ReadText(In, "Prof");
    Piece.C = ReadInt(In, "C");
    Piece.CT = ReadInt(In, "CT");
    Piece.M = ReadInt(In, "M");
    Piece.Q = ReadInt(In, "Q");
    // The order and construction numbers are not stored. They come from the current records of the
    // two tables, which must therefore stand on the construction being restored when this runs.
    CalcEnvironment &environment = Calc().Environment();
    Piece.OrderID = environment.offers().FieldByName(QStringLiteral("ID"))->AsInteger();
    Piece.ConstructionID = environment.constructions().FieldByName(QStringLiteral("ID"))->AsInteger();
    TXMLItem *drills = Existing(In, "DRILS");
    for (const DrillSide &side : DrillSides) {
        DrillSlots &slots = Piece.*side.Slots;
        // Zero means an unused slot, so a side without stored positions ends up empty.
        slots.fill(0);
        TXMLItem *stored = drills ? Existing(drills, side.Name) : nullptr;
        if (!stored)
            continue;
        // The slot array has a fixed length, so a longer stored list is refused before the copy
        // loop could write past its end.
        if (stored->SubItemCount() > ProfilePiece::DrillSlots)
            throw ERangeError(QStringLiteral("{Индекс вне диапазона}: DRILS %s"),
                              {QString::fromLatin1(side.Name)});
        for (int k = 0; k < stored->SubItemCount(); ++k)
            slots[size_t(k)] = stored->SubItems(k)->AsFloat();
    }
}

// Gives every failure caught while unpacking one exception type, with the original message kept as
// the detail.
[[noreturn]] void RaiseDamagedManData(const Exception &Cause)
{
    throw EDamagedCalcDocument(QStringLiteral("{Данные производства повреждены}: %s"), {Cause.Message()});
}

} // namespace

void StoreMachiningOperations(TXMLItem *FubData)
{
    CalcState &state = Calc();
    for (const QString &element : state.OperationElements) {
        TXMLItem *out = FubData->NamedItem(element);
        WriteOperations(out, element);
        // An element can have operations without being registered; its operations are then stored
        // alone.
        if (const int at = state.CalcElements.Names.indexOf(element); at >= 0)
            WriteRegisteredElement(out, element, at);
        // Runs per element, after both writers have finished with it. The zeros they wrote
        // disappear here.
        out->GarbageCollection();
    }
}

void StoreWeldsToXML(TXMLItem *WelData)
{
    CalcState &state = Calc();
    TXMLItem *wels = Item(WelData, "WELS");
    for (int k = 1; k <= state.ProfilePieceCount; ++k)
        WriteWeldGroup(wels->New(), state.ProfilePieces[size_t(k)]);
}

void LoadMachiningOperations(TXMLItem *FubData, int /*StoredCount*/)
{
    CalcState &state = Calc();
    // OperationElements and MachiningElementMarks are parallel lists, so they are emptied together
    // and each new element adds one entry to both. The registry is not cleared: its entries are
    // reused by name.
    state.OperationElements.clear();
    state.MachiningElementMarks.clear();
    state.OperationsXML.Clear();
    for (int i = 0; i < FubData->SubItemCount(); ++i) {
        TXMLItem *in = FubData->SubItems(i);
        const QString element = in->Name();
        // A name that occurs twice is listed once. The operations of both children add up, while
        // the figures of the later child replace those of the earlier one.
        if (!state.OperationElements.contains(element)) {
            state.OperationElements << element;
            state.MachiningElementMarks << QString();
            state.OperationsXML.Root()->NamedItem(element)->Clear();
        }
        ReadOperations(in, element);
        ReadElementFigures(in, element);
    }
}

void RestoreWeldsFromXML(TXMLItem *WelData, int Copies, int FirstCopy, int StoredCount)
{
    CalcState &state = Calc();
    // Names are cleared in all groups, also those beyond the count, so no group left from an
    // earlier calculation keeps its elements.
    for (ProfilePiece &piece : state.ProfilePieces)
        piece.IDS.clear();
    state.ProfilePieceCount = 0;
    TXMLItem *wels = Existing(WelData, "WELS");
    if (!wels)
        return;
    // The count is already 0 at this point, so a refused document leaves no weld groups behind.
    if (wels->SubItemCount() > MaxWeldGroups)
        throw EDamagedCalcDocument(QStringLiteral("{Данные производства повреждены}: WELS %s"),
                                   {QString::number(wels->SubItemCount())});
    for (int i = 0; i < wels->SubItemCount(); ++i) {
        TXMLItem *in = wels->SubItems(i);
        const int copy = ReadInt(in, "Q");
        // Q is compared as the number of the copy. With 5 stored copies, Copies 2 and FirstCopy 1,
        // groups with Q 2 and 3 stay. When Copies reaches StoredCount, every group stays whatever
        // its Q.
        if (Copies < StoredCount && (copy <= FirstCopy || copy > FirstCopy + Copies))
            continue;
        const int n = ++state.ProfilePieceCount;
        // Groups count from 1, and one spare element is kept behind the last: group 1 needs a size
        // of 3. Resizing can move the elements, so the reference to the group is taken only
        // afterwards.
        if (state.ProfilePieces.size() < size_t(n + 2))
            state.ProfilePieces.resize(size_t(n + 2));
        ProfilePiece &piece = state.ProfilePieces[size_t(n)];
        piece = ProfilePiece();
        ReadWeldGroup(in, piece);
    }
}

QString PackManData(TECXMLParser &Document)
{
    // Compression comes first because scrambled bytes hardly compress. UnpackManData undoes the
    // three steps in the opposite order with the same keys, so texts already stored depend on
    // both.
    QByteArray block = Document.SaveToBytesCompressed(0, 0, 0);
    ScrambleBuffer(block.data(), block.size(), ManDataStartKey, ManDataMultKey, ManDataAddKey);
    return StreamToBase64(block);
}

void UnpackManData(const QString &Text, TECXMLParser &Document)
{
    try {
        QByteArray block = Base64ToStream(Text);
        UnscrambleBuffer(block.data(), block.size(), ManDataStartKey, ManDataMultKey, ManDataAddKey);
        // The limit is handed to the decompression itself, so a small text cannot grow into an
        // unlimited block before its size is checked.
        const QByteArray text = DecompressBytes(block, MaxManDataSize);
        // Start tags are counted in the raw text, before parsing would build an object for each
        // element.
        if (const qint64 elements = XMLStartTagCount(text); elements > MaxManDataElements)
            throw EConvertError(QStringLiteral("{Слишком много элементов}: %s"), {QString::number(elements)});
        // Document keeps its earlier content if decoding or a limit fails, but not if the parsing
        // below fails.
        Document.Clear();
        Document.LoadFromBytes(text);
        // The root is requested inside the try, so that a failure to provide one is also reported
        // as damaged data.
        Document.Root();
    } catch (const Exception &e) {
        RaiseDamagedManData(e);
    }
}

void BuildManData()
{
    CalcState &state = Calc();
    // Both writers add to what they find, so leftovers of the previous calculation have to go
    // first.
    state.ManDataDoc.Clear();
    TXMLItem *root = state.ManDataDoc.Root();
    StoreMachiningOperations(Item(root, "FubData"));
    StoreWeldsToXML(Item(root, "WelData"));
    TXMLItem *calcRoot = state.CalcXML.Root();
    // The text is a snapshot: changes made to ManDataDoc after this do not reach CalcXML.
    Item(calcRoot, "ManData")->SetText(PackManData(state.ManDataDoc));
    calcRoot->GarbageCollection();
    calcRoot->GarbageCollection();
}
