#pragma once

#include <QString>

class TXMLItem;

// One profile piece prepared for the machining centre.
struct HingeSidePiece {
    QString ObjectPrefix;             // side objects: + "_ОЦ_Право", "_ОЦ_Лево", "_ОЦ_ЛевоПраво"
    QString ElementName;              // in the element registry
    TXMLItem *ModelLines = nullptr;   // the Lines the crossing lines' Index refers to
    double Angle1 = 0;                // cut angles of the ends, degrees
    double Angle2 = 0;
    double Width = 0;                 // profile width for the end offsets
    TXMLItem *CrossLines = nullptr;   // T, X1, Y1, X2, Y2, Index; may be none
    TXMLItem *OrientContours = nullptr;
    TXMLItem *SashCodes = nullptr;    // "S" + i: code, with Pres and NOS
    TXMLItem *SideContours = nullptr;
    bool Skip = false;                // only the OperationElements entry
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Length = 0;
    bool Orient = false;              // imposts and shtulps: turned, three side objects
    int SashNumber = 0;               // NOS of the piece's sash, 0 for a frame
    int ObjectID = 0;
    int ArticleID = 0;
};

// Orients the piece, records the sashes along it in SashSideList and expands
// its side objects into machining operations of OperationsXML. Two sashes
// hinged on one impost raise EMathError, or only warn once access lock 8
// was opened in this run.
void CheckHingeSides(const HingeSidePiece &Piece);
