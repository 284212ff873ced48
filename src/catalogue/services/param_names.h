#pragma once

#include <QString>

// How an older catalogue's texts name their parameters: 1 for objects
// calculated in an opening, 2 for fittings objects calculated for a sash,
// any other value for neither (the width and height names then stay).
enum ParamNameMode : int {
    ParamNamesPlain = 0,
    ParamNamesOpening = 1,
    ParamNamesSash = 2,
};

// The formula or condition Text with the older Latin parameter names and
// logical words turned into the current ones; letter case counts, so "[w]"
// and " and " stay.
QString ReplacePrmvalues(const QString &Text, int Mode);
// The parameter list Params ("name=value,name,...") with the names Q and L
// (any case) renamed and every value rewritten by ReplacePrmvalues; an entry
// whose value is empty is written as its name alone.
QString ReplaceParams(const QString &Params, int Mode);
