/*
 * Copies the wanted rows of a production material list into a two-dimensional variant array for
 * scripts, filtering, counting and filling in one pass, so that the count is also the number of
 * the row being written.
 */
#include "reports/script/opt_spisok_views.h"

#include "foundation/money_right.h"
#include "platform/errors.h"

#include <array>

OptSpisokView ViewOptSpisok(const MaterialList &List, const std::function<bool(const matlist &)> &Take, int Columns)
{
    if (List.Last >= qsizetype(List.Rows.size()))
        throw ERangeError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(List.Last)});
    OptSpisokView view;
    // The bounds are set before the filter has run, so they leave room for each row: with Last = 4
    // and two rows taken, rows 1 and 2 are filled and 3 to 5 stay empty.
    view.Rows = MakeScriptArray({{1, qint64(List.Last) + 1}, {1, 20}});
    ScriptArray &cells = view.Rows.MutableArray();
    // the rows' prices, as the report data give them
    const bool priced = !MoneyHidden();
    for (int i = 0; i <= List.Last; ++i) {
        const matlist &row = List.Rows[size_t(i)];
        if (!(row.qty * row.znach > 0) || !Take(row))
            continue;
        ++view.Count;
        const std::array<ScriptValue, 19> values = {
            qint64(row.id),    row.prof,     row.znach,     qint64(row.redid), priced ? row.inprize : 0.0, priced ? row.prize : 0.0,
            row.articul,       qint64(row.qty), row.mat_type, row.matgroup,     row.matgroup1, row.articul,
            row.no,            row.pos,      row.edizm,     row.recyclers,     row.pid,     qint64(row.o_id),
            qint64(row.c_id)};
        qint64 at[2] = {view.Count, 1};
        for (int c = 0; c < Columns && c < int(values.size()); ++c) {
            at[1] = c + 1;
            cells.At(at, 2) = values[size_t(c)];
        }
    }
    return view;
}
