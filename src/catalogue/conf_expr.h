#pragma once

#include <QList>
#include <QString>

// The standard conditions of links and rules, written from ticked boxes.

// The ticked values of one group of boxes. Groups of one variable (the GP
// and FP entries of one number) are joined in the order given.
struct ConfGroup {
    QString Variable;
    QStringList Values;
    // "Все кроме выбраных" ticked in a group that can be negated.
    bool Negated = false;
};

// The condition text: per variable its values joined by " ИЛИ " (bracketed
// when several, first duplicate kept), negated as "<>" or "НЕ(...)", the
// variables joined by " И "; empty when nothing is ticked.
QString GenerateConfExpr(const QList<ConfGroup> &Groups);

// A box of a group built from a catalogue table.
struct ConfBox {
    int ID = 0;
    QString Caption;
    QString Value;
};

// One row of a catalogue table behind a group: its ID, the key written into
// the condition and its name.
struct ConfRow {
    int ID = 0;
    QString Key;
    QString Name;
};

// Boxes captioned key (or the position from 0, when ByPosition) + " - " +
// name, writing that key or position.
QList<ConfBox> CatalogueBoxes(const QList<ConfRow> &Rows, bool ByPosition);

// An addition's GP values and kind (TIP).
struct AdditionGP {
    QString Name;
    int Tip = 0;
    double GP[20] = {};
};

// One GP or FP box: the variable's number and the value.
struct GPEntry {
    int N = 0;
    double Value = 0;
    QString Name;
    QString Caption(const QString &Prefix) const;
    QString ValueText() const;
};

// Every value above 0 of every addition, sorted by number and then value;
// with OnlyTip3 the entries of additions of TIP 3 (the FP list).
QList<GPEntry> GPEntries(const QList<AdditionGP> &Additions, bool OnlyTip3);
