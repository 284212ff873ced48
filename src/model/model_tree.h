#pragma once

// Field access of the construction model tree, shared by the TZkImage units.
//
// Reads never create elements: a missing field reads as 0, empty text or
// false, as the tree's lookups would give, but without leaving empty elements
// behind. That matters here because the level caches hash the text of whole
// levels, and a read must not change what a later hash sees. Writes find or
// create the element under its proper name.

#include "foundation/xml/xml_item.h"

#include <QString>

// An element name with its upper-cased key, so that the hot lookups of the
// pipeline compare without upper-casing the name each time.
struct ModelName {
    explicit ModelName(const char *name)
        : ModelName(QString::fromLatin1(name))
    {
    }
    explicit ModelName(const QString &name)
        : Name(name)
        , Upper(name.toUpper())
    {
    }
    QString Name;
    QString Upper;
};

namespace mn {
#define BRELMOX_MODEL_NAME(id) inline const ModelName id{#id};
BRELMOX_MODEL_NAME(X)
BRELMOX_MODEL_NAME(Y)
BRELMOX_MODEL_NAME(R)
BRELMOX_MODEL_NAME(X1)
BRELMOX_MODEL_NAME(Y1)
BRELMOX_MODEL_NAME(X2)
BRELMOX_MODEL_NAME(Y2)
BRELMOX_MODEL_NAME(XN)
BRELMOX_MODEL_NAME(YN)
BRELMOX_MODEL_NAME(XK)
BRELMOX_MODEL_NAME(YK)
BRELMOX_MODEL_NAME(T)
BRELMOX_MODEL_NAME(T1)
BRELMOX_MODEL_NAME(T2)
BRELMOX_MODEL_NAME(TT)
BRELMOX_MODEL_NAME(V1)
BRELMOX_MODEL_NAME(V2)
BRELMOX_MODEL_NAME(EC)
BRELMOX_MODEL_NAME(LI)
BRELMOX_MODEL_NAME(LIT)
BRELMOX_MODEL_NAME(NOR)
BRELMOX_MODEL_NAME(Nor)
BRELMOX_MODEL_NAME(INDEX)
BRELMOX_MODEL_NAME(CINDEX)
BRELMOX_MODEL_NAME(ConfigID)
BRELMOX_MODEL_NAME(VConfigID)
BRELMOX_MODEL_NAME(V1Config)
BRELMOX_MODEL_NAME(V2Config)
BRELMOX_MODEL_NAME(V1Type)
BRELMOX_MODEL_NAME(V2Type)
BRELMOX_MODEL_NAME(LR1)
BRELMOX_MODEL_NAME(LR2)
BRELMOX_MODEL_NAME(LType)
BRELMOX_MODEL_NAME(AlType)
BRELMOX_MODEL_NAME(AlPos)
BRELMOX_MODEL_NAME(AlMode)
BRELMOX_MODEL_NAME(MType1)
BRELMOX_MODEL_NAME(MType1X)
BRELMOX_MODEL_NAME(MType1Y)
BRELMOX_MODEL_NAME(MType2)
BRELMOX_MODEL_NAME(MType2X)
BRELMOX_MODEL_NAME(MType2Y)
BRELMOX_MODEL_NAME(Conturs)
BRELMOX_MODEL_NAME(Lines)
BRELMOX_MODEL_NAME(SashCodes)
BRELMOX_MODEL_NAME(Time)
BRELMOX_MODEL_NAME(ContursSelect)
BRELMOX_MODEL_NAME(Cache)
BRELMOX_MODEL_NAME(Params)
BRELMOX_MODEL_NAME(XMIN)
BRELMOX_MODEL_NAME(XMAX)
BRELMOX_MODEL_NAME(YMIN)
BRELMOX_MODEL_NAME(YMAX)
BRELMOX_MODEL_NAME(ConstrTypes)
BRELMOX_MODEL_NAME(ID)
BRELMOX_MODEL_NAME(DName)
BRELMOX_MODEL_NAME(NAME)
BRELMOX_MODEL_NAME(C)
BRELMOX_MODEL_NAME(DP)
BRELMOX_MODEL_NAME(DT1)
BRELMOX_MODEL_NAME(DT2)
BRELMOX_MODEL_NAME(DST)
BRELMOX_MODEL_NAME(Skip)
BRELMOX_MODEL_NAME(NOT_FOUND)
BRELMOX_MODEL_NAME(ConfigName)
BRELMOX_MODEL_NAME(ConfigCount)
BRELMOX_MODEL_NAME(FixGabar)
BRELMOX_MODEL_NAME(ZeroW)
BRELMOX_MODEL_NAME(W0)
BRELMOX_MODEL_NAME(W1)
BRELMOX_MODEL_NAME(WR)
BRELMOX_MODEL_NAME(PTW)
BRELMOX_MODEL_NAME(AXIS_DIST)
BRELMOX_MODEL_NAME(DConfig)
BRELMOX_MODEL_NAME(PParams)
BRELMOX_MODEL_NAME(Config)
BRELMOX_MODEL_NAME(PConfig)
BRELMOX_MODEL_NAME(SConfig)
BRELMOX_MODEL_NAME(FT)
BRELMOX_MODEL_NAME(NewSortAlgo)
BRELMOX_MODEL_NAME(DrawConturIndex)
BRELMOX_MODEL_NAME(MarkID)
BRELMOX_MODEL_NAME(PFColor)
BRELMOX_MODEL_NAME(Value)
BRELMOX_MODEL_NAME(TLines)
BRELMOX_MODEL_NAME(TConturs)
BRELMOX_MODEL_NAME(CConturs)
BRELMOX_MODEL_NAME(IConturLines)
BRELMOX_MODEL_NAME(ILines)
BRELMOX_MODEL_NAME(IConturs)
BRELMOX_MODEL_NAME(SConturs)
BRELMOX_MODEL_NAME(SConturLines)
BRELMOX_MODEL_NAME(ResultConturs)
BRELMOX_MODEL_NAME(DConturs)
BRELMOX_MODEL_NAME(DLines)
BRELMOX_MODEL_NAME(IILines)
BRELMOX_MODEL_NAME(TSConturs)
BRELMOX_MODEL_NAME(TSashCodes)
BRELMOX_MODEL_NAME(IConturLinesDraw)
BRELMOX_MODEL_NAME(Points)
BRELMOX_MODEL_NAME(A1)
BRELMOX_MODEL_NAME(A2)
BRELMOX_MODEL_NAME(L)
BRELMOX_MODEL_NAME(L0)
#undef BRELMOX_MODEL_NAME
// "LI_" followed by a level: the line of that level whose cut made a vertex.
const ModelName &LevelLineKey(int Level);
} // namespace mn

// The child of that name, or nullptr; never creates.
inline TXMLItem *FindItem(const TXMLItem *item, const ModelName &name)
{
    const int index = item->IndexOfUpperName(name.Upper);
    return index >= 0 ? item->SubItems(index) : nullptr;
}
TXMLItem *FindItem(const TXMLItem *item, const QString &name);

// The child of that name, appended under its proper name when missing.
inline TXMLItem *Item(TXMLItem *item, const ModelName &name)
{
    const int index = item->IndexOfUpperName(name.Upper);
    return index >= 0 ? item->SubItems(index) : item->New(name.Name);
}
inline TXMLItem *Item(TXMLItem *item, const QString &name)
{
    return item->NamedItem(name);
}

// A number as the tree keeps it: its text and the value read back from it.
struct TreeNumber {
    QString Text;
    double Value = 0;
};
// The text is XMLFloatToText's. Conversions are remembered: the pipeline
// writes the same few coordinates over and over, and each conversion of a
// double to its shortest decimal text is costly.
TreeNumber ToTreeNumber(double value);

// XMLTextToFloat, remembered for short texts: the pipeline reads the same few
// coordinates and widths over and over.
double TextToNumber(const QString &Text);

// A text as Int reads it.
int TextToInteger(const QString &Text);
// A field's value as Int and Bool read it; a missing field (nullptr) is 0.
int FieldInteger(const TXMLItem *field);
bool FieldBoolean(const TXMLItem *field);

double Num(const TXMLItem *item, const ModelName &name);
double Num(const TXMLItem *item, const QString &name);
int Int(const TXMLItem *item, const ModelName &name);
int Int(const TXMLItem *item, const QString &name);
bool Bool(const TXMLItem *item, const ModelName &name);
QString Txt(const TXMLItem *item, const ModelName &name);

void SetNum(TXMLItem *item, const ModelName &name, double value);
void SetInt(TXMLItem *item, const ModelName &name, int value);
void SetBool(TXMLItem *item, const ModelName &name, bool value);
void SetTxt(TXMLItem *item, const ModelName &name, const QString &text);

// Copies the children of Source into Target, overwriting the texts of
// children that Target already has and keeping the others.
void MergeValues(TXMLItem *Target, const TXMLItem *Source);
// A new last child of List that is a copy of Source (name, text, children).
TXMLItem *AppendCopy(TXMLItem *List, const TXMLItem *Source);
// Replaces Target's children by copies of Source's children.
void CopyChildren(TXMLItem *Target, const TXMLItem *Source);
// Empties an element's text and children.
void EmptyItem(TXMLItem *item);

// Rewrites an element's children in order. Each child it hands out is an
// old child in that place, when there is one, emptied of text and attributes
// but keeping its own children for the caller to rewrite in turn; so a list
// rebuilt with content of the same shape as before, as the level pipeline
// rebuilds its lists, takes no new elements. Finish drops what was not
// rewritten; until then the old children beyond those handed out stay.
class ChildWriter {
public:
    // From: the children before it stay as they are.
    explicit ChildWriter(TXMLItem *Parent, int From = 0)
        : FParent(Parent)
        , FWritten(From)
    {
    }
    // The next child, named Name.
    TXMLItem *Next(const QString &Name);
    // Passes over the next child, leaving it as it is.
    void Skip() { ++FWritten; }
    // Takes back what was handed out from position To on, to hand out again.
    void Rewind(int To) { FWritten = To; }
    // Makes the next child a copy of Source.
    TXMLItem *Copy(const TXMLItem *Source);
    // The first child of that name handed out so far, else the next child,
    // emptied of children too: a field written as Item () writes it.
    TXMLItem *Field(const ModelName &Name) { return Field(Name.Name, Name.Upper); }
    TXMLItem *Field(const QString &Name, const QString &Upper);
    // The same, but a next child keeps its children for the caller to rewrite.
    TXMLItem *Node(const ModelName &Name);
    void Finish();
    int Written() const { return FWritten; }

private:
    int Found(const QString &Upper) const;

    TXMLItem *FParent;
    int FWritten = 0;
};

// The fields of a fresh element as SetNum, SetInt, SetBool and SetTxt write
// them, through the element's writer.
void WriteNum(ChildWriter &Fields, const ModelName &Name, double Value);
void WriteInt(ChildWriter &Fields, const ModelName &Name, int Value);
void WriteBool(ChildWriter &Fields, const ModelName &Name, bool Value);
void WriteTxt(ChildWriter &Fields, const ModelName &Name, const QString &Text);
// MergeValues into a fresh element, through its writer.
void WriteValues(ChildWriter &Fields, const TXMLItem *Source);

// EmptyItem (List) for a list about to be written again: its text and
// attributes go, its children stay for the writer to rewrite.
ChildWriter RewriteList(TXMLItem *List);

// Makes Target's content (text, attributes, children) a copy of Source's, as
// CopyFrom does, rewriting Target's own children in place.
void AssignContent(TXMLItem *Target, const TXMLItem *Source);

// "S" followed by a number: the key of per-contour records.
QString SKey(int index);
// "C" followed by a ConfigID: the key of a profile record in PParams, upper
// case as it stands.
QString ConfigRecordKey(int ConfigID);
// The profile record C<ConfigID> of a PParams element, made when missing.
TXMLItem *RecordIn(TXMLItem *Params, int ConfigID);

// Opening sash codes: the sashes that open, tilt or slide.
bool IsOpeningSashCode(int Code);
