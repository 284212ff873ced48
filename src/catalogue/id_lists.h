#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Catalogue records keep sets of references as comma lists ("1,5,12"); the
// record editors show each set as a column of check boxes with an all box.
// These are the rules of loading a list into boxes and reading it back,
// apart from any widget: the form only creates what IdListBoxes describes.

// The kinds of list, each with its own candidates, values and markers.
enum class IdListKind {
    ProfSys,           // profile-system IDs
    ConstrTypes,       // construction-type IDs; markers given by the caller
    ConstrTypePositions, // construction types by position, from 0
    FurnSys,           // fittings-system IDs
    SealCodes,         // seal codes U
    SealPositions,     // seals by position, from 0
    LamCodes,          // "white" 0, then lamination codes
    LamPositions,      // "white" 0, then lamination types by position, from 1
    MassColours,       // fixed: 1 white, 2 the mass colour
    LamSides,          // fixed: 1 outside, 2 inside, 3 both sides
    PaneThicknesses,   // glass thicknesses W
};

// When a load checks the all box.
enum class AllBoxRule { EmptyWithOfferAll, EmptyOrA, Empty, A };

struct IdListRules {
    QString Prefix;       // box names: prefix + key; the all box: prefix alone
    AllBoxRule AllOnLoad;
    QString AllResult;    // read back when the all box is checked
    QString NoneResult;   // read back when no box is checked
    bool Fixed = false;   // fixed candidates: rows at 5, 25, ..., the flag shows them
};

const IdListRules &RulesOf(IdListKind Kind);

// A record a list can name: Key names its box (its ID, or the row number of
// a thickness), Value is what the list holds for it.
struct IdListRow {
    QString Key;
    QString Value;
    QString Caption;
};

// One check box of a set.
struct IdListBox {
    QString Name;
    QString Caption;
    QString Value;
    int Top = 0;
    bool Checked = false;
    bool Visible = true;
};

struct IdListBoxes {
    IdListBox All;
    QList<IdListBox> Candidates; // in candidate order
};

// Whether Value is a member of the list ("5" is not a member of "15").
bool IsListMember(const QString &List, const QString &Value);

// The candidates of a kind over its records in source order (their Value
// as the table holds it; position kinds replace it by the position).
// MassColourCaption captions the second mass-colour box.
QList<IdListRow> IdListCandidates(IdListKind Kind, const QList<IdListRow> &Records,
                                  const QString &MassColourCaption = QString());

// The boxes of a list loaded with or without the all box offered.
IdListBoxes LoadIdList(IdListKind Kind, const QList<IdListRow> &Candidates, const QString &List, bool OfferAll);

// The list the boxes stand for: checked values in candidate order; the all
// box wins; nothing checked gives the none marker. Markers default to the
// kind's own.
QString ReadIdList(IdListKind Kind, const IdListBoxes &Boxes, const std::optional<QString> &AllMarker = {},
                   const std::optional<QString> &NoneMarker = {});

// Display names of a list, ", "-separated, left to right: "Все" first when
// the list equals AllMarker (when there is one); values that are no number
// or name nothing (NameOf gives nothing) are skipped.
QString NamesFromIds(const QString &List, const std::optional<QString> &AllMarker,
                     const std::function<std::optional<QString>(int ID)> &NameOf);
