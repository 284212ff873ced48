#include "model/model_tree.h"

#include "foundation/format_settings.h"
#include "foundation/xml/xml_number_text.h"

#include <array>
#include <bit>

TXMLItem *FindItem(const TXMLItem *item, const QString &name)
{
    const int index = item->IndexOfName(name);
    return index >= 0 ? item->SubItems(index) : nullptr;
}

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
    Entry &entry = remembered[std::size_t((bits * 0x9E3779B97F4A7C15ULL) >> (64 - SizeBits))];
    if (entry.Bits != bits || entry.Separator != separator || entry.Number.Text.isNull()) {
        entry.Bits = bits;
        entry.Separator = separator;
        entry.Number.Text = XMLFloatToText(value);
        entry.Number.Value = XMLTextToFloat(entry.Number.Text);
    }
    return entry.Number;
}

double Num(const TXMLItem *item, const ModelName &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? field->AsFloat() : 0.0;
}

double Num(const TXMLItem *item, const QString &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? field->AsFloat() : 0.0;
}

int Int(const TXMLItem *item, const ModelName &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? field->AsInteger() : 0;
}

int Int(const TXMLItem *item, const QString &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field ? field->AsInteger() : 0;
}

bool Bool(const TXMLItem *item, const ModelName &name)
{
    const TXMLItem *field = FindItem(item, name);
    return field && field->AsBoolean();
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

void CopyChildren(TXMLItem *Target, const TXMLItem *Source)
{
    Target->SetText(QString());
    Target->Params().clear();
    ChildWriter children(Target);
    for (int i = 0; i < Source->Count(); ++i)
        children.Copy(Source->SubItems(i));
    children.Finish();
}

void EmptyItem(TXMLItem *item)
{
    item->SetText(QString());
    item->Params().clear();
    item->Clear();
}

QString SKey(int index)
{
    return QLatin1Char('S') + QString::number(index);
}

QString ConfigRecordKey(int ConfigID)
{
    return QLatin1Char('C') + QString::number(ConfigID);
}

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

TXMLItem *ChildWriter::Next(const QString &Name)
{
    if (FWritten >= FParent->Count()) {
        ++FWritten;
        return FParent->New(Name);
    }
    TXMLItem *child = FParent->SubItems(FWritten++);
    if (child->Name() != Name)
        child->SetName(Name);
    child->SetText(QString());
    child->Params().clear();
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

TXMLItem *ChildWriter::Field(const ModelName &Name)
{
    const int at = FParent->IndexOfUpperName(Name.Upper);
    if (at >= 0 && at < FWritten)
        return FParent->SubItems(at);
    TXMLItem *child = Next(Name.Name);
    ChildWriter(child).Finish();
    return child;
}

void ChildWriter::Finish()
{
    while (FParent->Count() > FWritten)
        FParent->Delete(FParent->Count() - 1);
}

void AssignContent(TXMLItem *Target, const TXMLItem *Source)
{
    Target->SetText(Source->Text());
    Target->Params().clear();
    ChildWriter children(Target);
    for (int i = 0; i < Source->Count(); ++i)
        children.Copy(Source->SubItems(i));
    children.Finish();
}
