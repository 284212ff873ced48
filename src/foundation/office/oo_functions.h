#pragma once

#include "platform/script/script_value.h"

#include <QString>

#include <vector>

// The office functions of scripts, by upper-case name, with the arguments in
// the order of their signatures; a name of none of them does nothing.
//   OO_RUNCALC(var OO, Desktop, Calc; File; Hidden; FilterName, FilterFlags)
//     opens File (a new spreadsheet when empty) and returns the service
//     manager, the desktop and the document in the first three arguments.
//   OO_SAVEDOC(OO, Calc; FileName; Overwrite; FilterName, FilterFlags)
//     stores the document; the fourth argument is "Overwrite".
//   OO_SETBORDER(OO, Range), OO_SETTITLECEL(OO, Range),
//   OO_SETBGCOLOR(OO, Range, Colour) style a range; the colour in the
//     platform's order (0x00BBGGRR).
//   OO_GETNUMBERFORMAT(Calc, Format) the key of a number format, added once.
//   OO_GETCELLNAME(x, y) the "A1" name of a 0-based column and row.
//   CLEARVARIANT(v) empties its argument, releasing an office object.
// Paths may use "\" for "/". An office that cannot start raises its start
// error, a failure of the office EOfficeError.
ScriptValue OOFunctions(const QString &name, std::vector<ScriptValue> &args);
