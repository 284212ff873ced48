#pragma once

#include "model/line_model/line_geometry.h"

class CalcPanel;
class ClassicCandidateLine;
class DataSet;
class DesignerWindow;
class TLineModel;

// A design line (main_t1) and a node (main_t) of the drawing in drawing
// units, each with a new ID of its counter.
void AppendDesignLine(DataSet &Lines, LinePoint P1, LinePoint P2, double R, int AI, int IC, int RASM);
void AppendNode(DataSet &Points, LinePoint P);

// The impost command (AddImp): the window's candidate line becomes an impost
// exactly as a double click would place it, without a snapshot or a dialog:
// a design line of radius Window.ImpostRadius with its two points, a LINE
// record whose sash flag is Window.SashLinesMode, and the lines it starts and
// ends on cut at its ends. The candidate stays where it is. A full LINE list
// raises ERangeError before anything is added.
void AddImp(DesignerWindow &Window, TLineModel &Model, const ClassicCandidateLine &Candidate);

// The shtulp set-up (SetupShtulp): after the panel's Apply, every LINE record
// becomes a plain impost again; then each impost on which the locking sides
// of a left-hand and a right-hand sash meet is drawn in red on the picture
// and, when one of the two turns without tilting (types 1, 2, 11, 12), the
// shtulp question asks which sash carries it. The answer makes the impost a
// shtulp (noug the carrying sash, noug1 the other) and pairs the regions in
// SKSUG. Without a question prompt installed nothing is asked.
void SetupShtulp(DesignerWindow &Window, TLineModel &Model, CalcPanel &Panel);
