#pragma once

#include "platform/errors.h"

#include <QString>

// A formula the evaluator cannot read. The message names the position of the
// fault in the normalised formula (counting from 1 at the "(" the evaluator
// puts around it) and ends with that normalised text.
BRELMOX_DECLARE_EXCEPTION(ESyntaxError, Exception)

// Value of a formula whose variables the caller has already substituted:
// numbers, + - * /, comparisons (= == <> < > <= >=), OR/ИЛИ, AND/И, parentheses
// and the functions asin, sin, cos, acos (degrees), rup, rdn, round, abs, sqrt,
// not/не, min, max, iif, in; arguments are separated by ";". Blanks are
// ignored, case does not matter, "." and "," are both decimal separators.
//
// Raises ESyntaxError for a faulty formula, EMathError for division by zero,
// the root of a negative number, asin/acos outside -1..1 and overflow, and
// EConvertError for a number literal beyond the range of a double. The branch
// of iif that is not taken and the arguments of in after a match are read
// (their syntax is checked) but not evaluated.
double EvaluateExpression(const QString &text);

// Whether EvaluateExpression(text) is not 0; raises like it.
bool EvaluateCondition(const QString &text);
