#pragma once

#include <QString>
#include <QVariant>

class Field;
class TXMLItem;

// The one rule by which a user barred from prices sees no money: every road
// that shows or passes on data (grids, report and script data, the change
// records, the sheets) asks it by the field's or element's name.

// Sums, prices, costs, margins, discounts and payments, by field name (case
// ignored): of orders, positions and payments, of clients, of the
// catalogue's prices, the totals that templates' own queries give, and the
// price and price groups of the change records.
bool IsMoneyName(const QString &Name);

// Whether the logged-in user is barred from prices (the login's rights set
// it, the end of the session clears it).
bool MoneyHidden();
void SetMoneyHidden(bool Hidden);

// Whether a field or element of that name is withheld from the user now.
bool MoneyWithheld(const QString &Name);
// The same for a field: a picture or another binary field carries no money,
// whatever its name (the logo is i1).
bool MoneyWithheld(const Field &F);

// The value as the user may see it: nothing of its type when withheld; a
// binary value is no money.
QVariant ShownValue(const QString &Name, const QVariant &Value);

// Removes from a document read for the user the elements that carry money,
// at every depth, while the user is barred from prices. The discount and
// margin names R1..R9 and I1..I9 stay: in a document they name other things
// (a model's frame is R1).
void WithholdMoneyItems(TXMLItem &Root);
