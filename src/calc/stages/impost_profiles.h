#pragma once

#include <QList>
#include <QString>

class TXMLItem;

// The three impost stages of a product, in the order the pipeline runs them.
enum class ImpostStageKind {
    FrameImposts, // imposts in frames (level 1, line kind 0)
    Shtulps,      // shtulps on sashes (level 1, line kinds 1 and 2)
    SashImposts,  // imposts in sashes (level 3, every kind)
};

// What one impost stage is handed: its texts and the lists of the model it
// works on. A list the stage does not use is none.
struct ImpostStage {
    ImpostStageKind Kind = ImpostStageKind::FrameImposts;
    QString RoleText;                   // label of the profile rows
    QString GroupWord;                  // second row's name; side-object prefix
    int PIR = 0;
    TXMLItem *OrientContours = nullptr; // FubConturs
    TXMLItem *SashCodes = nullptr;      // FubSashCodes
    TXMLItem *SideContours = nullptr;   // FubConturs
    TXMLItem *CrossLines = nullptr;     // FubLines
    QList<int> LineKinds;               // LType values the stage takes
    TXMLItem *SashConturs = nullptr;    // level-2 Conturs, sash stage only
    TXMLItem *FrameConturs = nullptr;   // level-1 Conturs
    TXMLItem *NodeLines = nullptr;      // IILines
    TXMLItem *Lines = nullptr;          // the model lines the results index
    TXMLItem *ResultLines = nullptr;    // ResultL1 or ResultL3
};

// The stage of that kind over the product model (CalcState::Product).
ImpostStage ProductImpostStage(ImpostStageKind Kind);

// The opening codes of sashes that carry a shtulp on their right-hand and
// left-hand side; with TwoTurnTiltSashes (the fittings' ShtPO) the tilt-turn
// codes join them. The panel sets them as the systems are applied.
struct ShtulpCodeSets {
    QList<int> Right;
    QList<int> Left;
};
ShtulpCodeSets ShtulpSashCodes(bool TwoTurnTiltSashes);

// One impost stage: per result line of the stage's kinds the profile rows
// (profile name and group word), the element with its properties (NV, QV,
// QI, TQI, TQIS, IOP, HOI, ROI, SOI, WR, W5S), an IMPOSTS entry of CalcXML,
// the line's NOR, NOS and LenL, and the T- and cross-joint counters. An
// impost on a threshold refuses with EMathError unless access lock 8 was
// opened or the calculation is a stored recalculation; then it warns.
void CalcImpostProfiles(const ImpostStage &Stage);
