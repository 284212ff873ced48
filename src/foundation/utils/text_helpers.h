#pragma once

#include <QString>

// Small text and number routines used across the system.

// Equal after locale-aware upper-casing of both sides.
bool SameTextUpper(const QString &a, const QString &b);
// The text without carriage returns and line feeds.
QString RemoveLineBreaks(const QString &text);
// Text from outside as one line of a log or a message may carry it: line
// breaks and the other control and format characters escaped ("\n",
// "\u001B"), cut after MaxLength characters with "…". The cost is
// MaxLength's, not the text's.
QString OneLineText(const QString &Text, qsizetype MaxLength);
// Whether OneLineText writes C as an escape.
bool EscapedInOneLine(QChar C);
// Str followed by Value, with Delimiter between them only when both are non-empty.
QString AddStrValue(const QString &Str, const QString &Value, const QString &Delimiter);
// Every occurrence of S1 replaced by S2, case-sensitive, left to right,
// without rescanning what was put in; an empty S1 changes nothing.
QString ReplaceAllStr(const QString &S1, const QString &S2, const QString &text);
// As ReplaceAllStr, but refuses (EMathError) when any argument holds the
// reserved character "®", which older stored formulas use as a marker.
QString StrReplace(const QString &S1, const QString &S2, const QString &text);
// Whether some character, upper-cased, is in "АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯІЇҐ".
// The list lacks Й and Є; catalogue parameter names are sorted by it, so it stays.
bool HasCyrillicCapital(const QString &text);

// Whether a comma list of IDs ("3,12,40") names the ID.
bool IdListContains(const QString &List, int ID);

// A number with at least two digits, led by a zero ("07", "12", "123").
QString TwoDigits(int Value);

// Equal within 0.00001.
bool SameFloat(double a, double b);
// Direction code of a segment: 2 right, 4 left (horizontal), 3 up, 1 down
// (vertical), 5 oblique; a zero-length segment gives 2.
int PointsDirection(double x1, double y1, double x2, double y2);

// A new GUID in braces: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", upper case.
QString GetGUID();
