#pragma once

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/query_size_values.h"

#include <QString>

// A typed size: blanks are dropped, a leading "/" divides Base ("/3" is
// Base / 3), and the formula is evaluated and rounded to a whole number
// (halves to even). Invalid entries carry the evaluator's message.
struct SizeEntry {
    bool Valid = false;
    int Value = 0;
    QString Error;
};

SizeEntry EvaluateSizeEntry(const QString &Text, int Base);

// Asks for a size through the size prompt, offering Current (Max / 2 when
// Current is 0) with Max as the base of "/" entries. On OK the accepted value
// and Item are left in QuerySize() and true is returned; without a prompt or
// on Cancel nothing changes.
bool QuerySize(int Current, int Max, TXMLItem *Item);

// A record of level 9's "Sizes" list held apart for its question: a redraw
// while the dialog is open (the designer settling its size) rebuilds that
// list and would leave the record behind.
class HeldSizeRecord {
public:
    explicit HeldSizeRecord(const TXMLItem *Rec) { FCopy.Root()->CopyFrom(Rec); }
    TXMLItem *Get() { return FCopy.Root(); }

private:
    TECXMLParser FCopy;
};
