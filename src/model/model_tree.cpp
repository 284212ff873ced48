/*
 * Converts the children of tree elements to numbers, flags and texts and back, and rewrites child
 * lists in place. Reads go through FindItem and a text conversion, where two per-thread tables
 * save repeated work. Rewrites go through ChildWriter, which hands out children in order and
 * counts them; Finish has to come last, as it deletes whatever lies beyond that count. Copy and
 * AssignContent call each other to descend through the levels of a source.
 */
#include "model/model_tree.h"

#include "foundation/format_settings.h"
#include "foundation/xml/xml_number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TXMLItem *FindItem(const TXMLItem *item, const QString &name)
{
    const int index = item->IndexOfName(name);
    return index >= 0 ? item->SubItems(index) : nullptr;
}

// Levels outside 0 to 9 are clamped, so 12 gives LI_9 and -1 gives LI_0. The keys are static, so
// callers may keep the address of the result.
const ModelName &mn::LevelLineKey(int Level)
{
    static const ModelName keys[10] = {ModelName("LI_0"), ModelName("LI_1"), ModelName("LI_2"),
                                       ModelName("LI_3"), ModelName("LI_4"), ModelName("LI_5"),
                                       ModelName("LI_6"), ModelName("LI_7"), ModelName("LI_8"),
                                       ModelName("LI_9")};
    return keys[std::clamp(Level, 0, 9)];
}

// Value is read back from Text rather than taken from the argument, so that a number held in
// memory equals what a later read of the tree yields.
TreeNumber ToTreeNumber(double value)
{
    struct Entry {
        quint64 Bits = 0;
        QChar Separator;
        TreeNumber Number;
    };
    // Direct-mapped by the value's bits; the separator belongs to the key as
    // the text is written with the one in force.
    constexpr int SizeBits = 12;
    thread_local std::array<Entry, std::size_t(1) << SizeBits> remembered;
    const quint64 bits = std::bit_cast<quint64>(value);
    const QChar separator = DecimalSeparator();
    // The top 12 bits of the product pick one of 4096 slots. Values that share a slot simply
    // replace each other.
    Entry &entry = remembered[std::size_t((bits * 0x9E3779B97F4A7C15ULL) >> (64 - SizeBits))];
    // The null check is what marks an unused slot: its Bits are 0, which are also the bits of the
    // value 0.0.
    if (entry.Bits != bits || entry.Separator != separator || entry.Number.Text.isNull()) {
        entry.Bits = bits;
        entry.Separator = separator;
        entry.Number.Text = XMLFloatToText(value);
        entry.Number.Value = XMLTextToFloat(entry.Number.Text);
    }
    return entry.Number;
}

double TextToNumber(const QString &Text)
{
    // Direct-mapped by the characters, which the entry keeps to compare.
    constexpr qsizetype MaxLength = 15;
    constexpr int SizeBits = 12;
    struct Entry {
        qsizetype Length; // 0: empty
        char16_t Chars[MaxLength];
        double Value;
    };
    const qsizetype length = Text.size();
    // Length 0 marks an unused slot, so an empty text must not reach the table; texts over 15
    // characters would not fit an entry.
    if (length == 0 || length > MaxLength)
        return XMLTextToFloat(Text);
    thread_local std::array<Entry, std::size_t(1) << SizeBits> remembered;
    const auto *chars = reinterpret_cast<const char16_t *>(Text.constData());
    quint32 hash = 2166136261U;
    for (qsizetype k = 0; k < length; ++k)
        hash = (hash ^ chars[k]) * 16777619U;
    Entry &entry = remembered[hash >> (32 - SizeBits)];
    // The length has to match as well, because a shorter text leaves old characters behind: "120"
    // stored over "1205" still has the 5 after it.
    if (entry.Length == length && std::memcmp(entry.Chars, chars, std::size_t(length) * 2) == 0)
        return entry.Value;
    // Converted before the entry is touched, so that a failure here cannot leave a new key beside
    // an old value.
    const double value = XMLTextToFloat(Text);
    entry.Length = length;
    std::memcpy(entry.Chars, chars, std::size_t(length) * 2);
    entry.Value = value;
    return value;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A NaN
// fails both comparisons and so takes the same way as a number out of range.
int TextToInteger(const QString &Text)
{
    if (Text.isEmpty())
        return 0;
    const double rounded = std::nearbyint(TextToNumber(Text));
    if (rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())
        return int(rounded);
    TXMLItem field;
    field.SetText(Text);
    return field.AsInteger(); // raises the tree's range error
}

int FieldInteger(const TXMLItem *field)
{
    return field ? TextToInteger(field->Text()) : 0;
}

// Rounds before comparing, so 0.4 is false and 0.6 is true. Nothing is converted to int, so a huge
// number is simply true.
bool FieldBoolean(const TXMLItem *field)
{
    return field && !field->Text().isEmpty() && std::nearbyint(TextToNumber(field->Text())) != 0.0;
}

double Num(const TXMLItem *item, const ModelName &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? TextToNumber(field->Text()) : 0.0;
}

double Num(const TXMLItem *item, const QString &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? TextToNumber(field->Text()) : 0.0;
}

int Int(const TXMLItem *item, const ModelName &name)
{
    return FieldInteger(FindItem(item, name));
}

int Int(const TXMLItem *item, const QString &name)
{
    return FieldInteger(FindItem(item, name));
}

bool Bool(const TXMLItem *item, const ModelName &name)
{
    return FieldBoolean(FindItem(item, name));
}

QString Txt(const TXMLItem *item, const ModelName &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? field->Text() : QString();
}

void SetNum(TXMLItem *item, const ModelName &name, double value)
{
    Item(item, name)->SetText(ToTreeNumber(value).Text);
}

void SetInt(TXMLItem *item, const ModelName &name, int value)
{
    Item(item, name)->SetAsInteger(value);
}

void SetBool(TXMLItem *item, const ModelName &name, bool value)
{
    Item(item, name)->SetAsBoolean(value);
}

void SetTxt(TXMLItem *item, const ModelName &name, const QString &text)
{
    Item(item, name)->SetText(text);
}

// Children are matched by upper-cased name at every depth. Merging b=3, c=4 into a=1, b=2 gives
// a=1, b=3, c=4; an empty source text overwrites too.
void MergeValues(TXMLItem *Target, const TXMLItem *Source)
{
    for (int i = 0; i < Source->Count(); ++i) {
        const TXMLItem *child = Source->SubItems(i);
        const int at = Target->IndexOfUpperName(child->UpperName());
        TXMLItem *target = at >= 0 ? Target->SubItems(at) : Target->New(child->Name());
        target->SetText(child->Text());
        if (child->Count() > 0)
            MergeValues(target, child);
    }
}

TXMLItem *AppendCopy(TXMLItem *List, const TXMLItem *Source)
{
    TXMLItem *copy = List->New(Source->Name());
    copy->CopyFrom(Source);
    return copy;
}

// Target also loses its own text and attributes, through RewriteList. Source must not be Target,
// whose children are emptied as they are handed out.
void CopyChildren(TXMLItem *Target, const TXMLItem *Source)
{
    ChildWriter children = RewriteList(Target);
    for (int i = 0; i < Source->Count(); ++i)
        children.Copy(Source->SubItems(i));
    children.Finish();
}

void EmptyItem(TXMLItem *item)
{
    item->SetText(QString());
    item->ClearParams();
    item->Clear();
}

QString SKey(int index)
{
    return QLatin1Char('S') + QString::number(index);
}

QString ConfigRecordKey(int ConfigID)
{
    // Records are looked up all the time; their numbers stay small.
    constexpr int Remembered = 1 << 16;
    if (ConfigID < 0 || ConfigID >= Remembered)
        return QLatin1Char('C') + QString::number(ConfigID);
    // The list grows to the largest number asked for, so 120 makes 121 places; a null string marks
    // a key not built yet. The limit of 65536 bounds this growth.
    thread_local std::vector<QString> keys;
    if (std::size_t(ConfigID) >= keys.size())
        keys.resize(std::size_t(ConfigID) + 1);
    QString &key = keys[std::size_t(ConfigID)];
    if (key.isNull())
        key = QLatin1Char('C') + QString::number(ConfigID);
    return key;
}

TXMLItem *RecordIn(TXMLItem *Params, int ConfigID)
{
    const QString key = ConfigRecordKey(ConfigID);
    const int at = Params->IndexOfUpperName(key);
    return at >= 0 ? Params->SubItems(at) : Params->New(key);
}

// Within 1 to 14 only 3 and 7 are not opening codes; anything outside that range is not one
// either.
bool IsOpeningSashCode(int Code)
{
    switch (Code) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 13:
    case 14:
        return true;
    default:
        return false;
    }
}

// With three old children, the first three calls reuse them and the fourth appends.
TXMLItem *ChildWriter::Next(const QString &Name)
{
    if (FWritten >= FParent->Count()) {
        ++FWritten;
        return FParent->New(Name);
    }
    TXMLItem *child = FParent->SubItems(FWritten++);
    if (child->Name() != Name)
        child->SetName(Name);
    // A reused child must not carry over text, attributes, tag, data or count from its former use.
    // Its children do remain, so the caller has to rewrite them or finish them off.
    child->SetText(QString());
    child->ClearParams();
    child->SetTag(0);
    child->SetData(nullptr);
    child->SetNCount(0);
    return child;
}

TXMLItem *ChildWriter::Copy(const TXMLItem *Source)
{
    TXMLItem *child = Next(Source->Name());
    AssignContent(child, Source);
    return child;
}

// A match at or beyond FWritten is a leftover of the old content and counts as missing. A lookup
// result of -1 passes the comparison and is returned as it is.
int ChildWriter::Found(const QString &Upper) const
{
    const int at = FParent->IndexOfUpperName(Upper);
    return at < FWritten ? at : -1;
}

TXMLItem *ChildWriter::Field(const QString &Name, const QString &Upper)
{
    const int at = Found(Upper);
    if (at >= 0)
        return FParent->SubItems(at);
    TXMLItem *child = Next(Name);
    // A writer that has written nothing deletes all children on Finish, which turns a reused child
    // into a plain field.
    ChildWriter(child).Finish();
    return child;
}

TXMLItem *ChildWriter::Node(const ModelName &Name)
{
    const int at = Found(Name.Upper);
    return at >= 0 ? FParent->SubItems(at) : Next(Name.Name);
}

void ChildWriter::Finish()
{
    // Deleting from the end leaves the positions of the children already written unchanged.
    while (FParent->Count() > FWritten)
        FParent->Delete(FParent->Count() - 1);
}

ChildWriter RewriteList(TXMLItem *List)
{
    List->SetText(QString());
    List->ClearParams();
    return ChildWriter(List);
}

void WriteNum(ChildWriter &Fields, const ModelName &Name, double Value)
{
    Fields.Field(Name)->SetText(ToTreeNumber(Value).Text);
}

void WriteInt(ChildWriter &Fields, const ModelName &Name, int Value)
{
    Fields.Field(Name)->SetAsInteger(Value);
}

void WriteBool(ChildWriter &Fields, const ModelName &Name, bool Value)
{
    Fields.Field(Name)->SetAsBoolean(Value);
}

void WriteTxt(ChildWriter &Fields, const ModelName &Name, const QString &Text)
{
    Fields.Field(Name)->SetText(Text);
}

// Finish is left to the caller, who may still add fields. Names that repeat in Source fall on the
// same field, and the last text stays.
void WriteValues(ChildWriter &Fields, const TXMLItem *Source)
{
    for (int i = 0; i < Source->Count(); ++i) {
        const TXMLItem *child = Source->SubItems(i);
        TXMLItem *target = Fields.Field(child->Name(), child->UpperName());
        target->SetText(child->Text());
        if (child->Count() > 0)
            MergeValues(target, child);
    }
}

// Source must not lie inside Target, as its elements could be emptied or deleted before they are
// read.
void AssignContent(TXMLItem *Target, const TXMLItem *Source)
{
    Target->SetText(Source->Text());
    Target->ClearParams();
    ChildWriter children(Target);
    for (int i = 0; i < Source->Count(); ++i)
        children.Copy(Source->SubItems(i));
    children.Finish();
}
