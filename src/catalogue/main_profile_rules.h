#pragma once

#include "catalogue/id_lists.h"

#include <QList>
#include <QString>
#include <QStringList>

class DataSet;

// The rules of a main profile (a row of articuls) apart from its editor: the
// element types with their geometry, the joint types and the filters.

// The element-type codes the type box offers, in its order.
const QList<int> &ElementTypeCodes();
// Sashes: their box for the assembled sash object and their outside view.
bool IsSashType(int Code);
bool ShowsSashAssembly(int Code);

// The captions of the older values Par1 .. Par5 and of the axis offset
// (six entries; an empty caption hides the value) for a code.
QStringList OlderValueCaptions(int Code);
// Fills each geometry field of the current row that is 0 or empty from the
// older values, by the code's element type; filled fields stay.
void FillGeometry(DataSet &Profile, int Code);

// --- joints --------------------------------------------------------------------

// The joint types as bits: 45/45, 90/90 vertical, 90/90 horizontal, tenon.
enum JointBit { Joint45 = 1, Joint90V = 2, Joint90H = 4, JointTenon = 8 };
// The default joint's choice among the first three bits (45/45 when none).
int DefaultJoint(int DTT);
// The joints offered: TT, or the first three when TT is 0 or less.
int AvailableJoints(int TT);

// --- filters -----------------------------------------------------------------

// PARENT1: construction types, colours and lamination mass, by position;
// PARENT2: "--", glass units and seals.
QString Parent1(const QString &ConstrTypes, const QString &Colours, const QString &Mass);
QString Parent2(const QString &Panes, const QString &Seals);
// The piece of PARENT1 or PARENT2 at Index (from 0); empty past the end.
QString ParentPiece(const QString &Parent, int Index);

// Which list a filter opens from: the ID form when it is stored, else the
// position form kept in PARENT1 or PARENT2.
struct FilterSource {
    IdListKind Kind;
    QString List;
};
// Construction types read their positions only while no ID list is stored
// and the piece is not "x".
FilterSource ConstrTypesSource(const QString &ConstrTypesID, const QString &Parent1);
FilterSource ColoursSource(const QString &ColorsID, const QString &Parent1);
FilterSource SealsSource(const QString &UTypesID, const QString &Parent2);
