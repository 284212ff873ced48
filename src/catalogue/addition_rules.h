#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DataSet;

// The rules of an addition (a row of kompl) apart from its editor: its types
// and their pages, the older forms of its stored values, the sash opening
// codes of fitting additions and the per-size objects of linear ones.

// The parameter page an addition type shows.
enum class AdditionPage { Linear, Piece, Fitting, Coating, OpeningNet, OpeningBlind, None };

struct AdditionType {
    int Tip;             // the stored TIP, from 1
    const char *Item;    // the type box's text
    AdditionPage Page;
    const char *Params;  // of the generated object; empty: none
};

// Every type in TIP order: the type box shows index TIP - 1.
const QList<AdditionType> &AdditionTypes();
// The type of a TIP; none for a TIP outside the table.
std::optional<AdditionType> AdditionTypeOf(int Tip);
// The Params of the generated object "NAME_Объект" of a TIP.
QString AdditionObjectParams(int Tip);

// --- older stored values -------------------------------------------------------

// A DEMONT of 0 or more is an older discount value: pieces, fittings and
// sandwiches (TIP 2, 3, 4) become group 1 (-1), the rest group 3 (-2).
int NormalisedDiscountCode(double Demont, int Tip);

// Where the older single mounting price MONT goes: 0 < MONT < 1 a share
// into MPERCENT, MONT >= 1 a price a piece into MQTY, MONT < 0 a price a
// length into MLENGTH; 0 goes nowhere.
struct MountingValue {
    const char *Field;
    double Value;
};
std::optional<MountingValue> ConvertMounting(double Mont);

// The two opening allowances kept in SKSSize: an integer holds them as
// value div 100 and mod 100, a text as "a*b" or "a-b"; none when the text
// reads neither way.
std::optional<std::pair<int, int>> OpeningAllowances(const QString &SKSSize);
// The two allowances as SKSSize stores them.
QString OpeningAllowancesText(int Width, int Height);

// --- sash opening codes ------------------------------------------------------

struct SashCode {
    int Code;
    const char *Caption; // a text to translate
};
// The opening codes with a box of their own, in code order.
const QList<SashCode> &OpeningCodes();
// The mullion kinds 0 to 2, stored as -0, -1, -2.
const QList<SashCode> &MullionKinds();
// The sash kinds of the older choice (MAXL - 1), in index order.
const QStringList &SashKindItems();

// The codes an empty SCodes stands for with an older sash kind, followed by
// the three mullion kinds; a stored SCodes is kept.
QString OpeningSCodes(const QString &SCodes, int SashKind);
bool HasOpeningCode(const QString &SCodes, int Code);
bool HasMullionKind(const QString &SCodes, int Kind);
// "," and the ticked codes, then ",-" and each ticked mullion kind.
QString SCodesText(const QList<int> &Codes, const QList<int> &Mullions);

// --- universal parameters ----------------------------------------------------

// Adds a drop-down parameter named Name whose values are the lines, each as
// line=index; nothing when a parameter of that name exists (letter case
// aside) or there are no lines. True when a row was added.
bool AddKUParam(DataSet &Params, const QString &Name, const QStringList &Lines);

// --- per-size objects --------------------------------------------------------

// The sizes of a fixed-size list ("100-300*100, 450"), in order of first
// appearance, each once; a range a-b*c runs from a by c up to b (none when
// c is 0 or less or a above b); an item that reads as no number is skipped.
QList<int> FixedSizes(const QString &WSIZES);
// The article and name of a size's object, and the condition of its link
// after the size before it (0 for the first).
QString SizeArticle(const QString &Mat, int Size);
QString SizeObjectName(const QString &Name, int Size);
QString SizeCondition(int Previous, int Size);
