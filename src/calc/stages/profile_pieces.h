#pragma once

#include <QString>

class TXMLItem;

// Rules of one profile piece that the frame, sash, bead, impost and special
// profile stages share.

// The direction character of a straight piece: "|" vertical, "-"
// horizontal, "/" slanted (coordinates equal within 1e-5).
QString PieceDirection(double X1, double Y1, double X2, double Y2);
// The element named once per product copy, ", " between.
QString ElementCopies(const QString &Name);
// The profile name of a result line (empty for an empty NAME); a line whose
// profile left the configuration raises, or only warns once access lock 8
// was opened.
QString ResultLineProfileName(const TXMLItem *Line);
// A line whose configuration record is fictitious (Skip) adds its message
// to CalcMessageList and produces nothing more: true.
bool SkipFictitiousLine(const TXMLItem *Line);
// A radius that cannot be made: EMathError while refusals are reported, a
// calculation message under automation, nothing while they are off.
void RefuseRadius(const QString &Name);
