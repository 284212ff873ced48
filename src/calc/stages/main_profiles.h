#pragma once

#include <QString>

class TXMLItem;

// One of the four main-profile stages: frames, sashes, sashes in sashes and
// glazing beads, over the result lines of one level of the product model.
struct MainProfileStage {
    enum Kind { Frames = 1, Sashes = 2, Beads = 3, SashesInSashes = 4 };

    QString RoleText;              // label of the stage's rows in messages
    TXMLItem *GroupWords = nullptr; // StageNamesDoc root: one row per child text
    QString CellLetter;            // "R", "S"; none for beads
    int GPT = 0;                   // element kind: 1 frames, 3 sashes, 0 beads
    double MinRadius = 0;          // MINR, MINRS; 0 for beads
    TXMLItem *FubConturs = nullptr; // orientation and side contours of the hinge-side check
    TXMLItem *FubSashCodes = nullptr;
    TXMLItem *FubLines = nullptr;  // crossing lines, adjacent lines of the weld groups
    TXMLItem *Lines = nullptr;
    TXMLItem *Conturs = nullptr;   // the level's contours (the openings for beads)
    TXMLItem *ResultLines = nullptr;
    int PIR = 0;
    int StageKind = Frames;
    QString KeyPrefix;             // "R", "S1", "S2"; none for beads
};

// Cuts the stage's profile pieces: lengths and angles, piece, cell and
// element numbers, weld groups and the hinge-side check, and writes their
// rows (profile, group words, bends of arcs) through AddProfileRow. The
// lines get LenL and IDS; frames fill RCells, sashes SCells. A profile that
// no longer exists, or an arc whose radius cannot be made, is refused with
// EMathError naming it (see the messages in the source).
void CalcFrameSashBeadProfiles(const MainProfileStage &Stage);
