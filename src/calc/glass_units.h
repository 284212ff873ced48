#pragma once

class TXMLItem;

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
