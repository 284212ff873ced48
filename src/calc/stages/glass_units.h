#pragma once

#include <QString>

class TXMLItem;

// The glass stage: one pane record of CalcPanes per glass contour of the
// product model (GlassContours, level 6 Conturs), its glass unit, films,
// sandwich panels and glazing bars walked into GlassList. Refusals raise
// with their translated texts; panes written before stay.
void CalcGlassUnits(const TXMLItem *GlassContours);

// The glazing-bar figures of pane n of CalcPanes from the model's level-6
// glazing-bar lines whose middle lies in Pane (its level-6 contour):
// SprossName with its catalogue SN, SID and S_ORID, SLength, CS, the free
// ends TC and the junction points XC. ShprossR tells whether any line of the
// model is arched with a positive radius. Two bar names in one pane raise.
void CalcPaneSprossDivision(int n, const TXMLItem *Pane);

// The price rules for small, big and odd-shaped glass units over the rows of
// GlassList after FirstRow (the unit's own rows): their prize and inprize are
// raised by the factors that apply to pane n, whose contour has Vertices
// vertices. Returns K, the product of the size factors (the odd-shape factor
// left out); the unit's "*K_SIZE=" line carries max(K, 1).
double ApplyPaneSizeRules(int n, int FirstRow, int Vertices);

// The bead of opening Opening when an additional item fixes its glass unit:
// the item's bead article (ZDESC) among the articles the main data module
// admits for that unit, else the first one admitted, with a warning.
// Nothing changes with fictitious beads or without a fixed unit; a fixed
// unit the panel does not offer raises.
void AssignPaneBeads(int Opening, QString &BeadArticle, QString &BeadObject);
