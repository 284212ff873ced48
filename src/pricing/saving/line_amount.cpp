/*
 * Multiplies a line's pieces by its measure and stops a list at the first product that is infinite
 * or not a number.
 */
#include "pricing/saving/line_amount.h"

#include "data/matlist.h"
#include "platform/errors.h"

#include <cmath>

double LineAmount(const matlist &Line)
{
    return Line.qty * Line.znach;
}

void CheckLineAmounts(const MaterialList &List)
{
    // Last is itself a row index, so -1 means no rows.
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &line = List.Rows.at(size_t(i));
        if (!std::isfinite(LineAmount(line)))
            throw EConvertError(QStringLiteral("{Количество материала не является числом}: \"%s\" (ID %d)"),
                                {line.prof, QString::number(line.id)});
    }
}
