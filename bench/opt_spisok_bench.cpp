// The scripts' view of the production material list, GetOptSpisokByGroup,
// over 25,000, 50,000 and 100,000 rows (a quarter of them in the group
// asked for, some without amounts), against a plain C++ filter that builds
// the same rows-by-20 table of values in the same run; both counts are
// checked equal first. Target, reported and not a gate: within 3x of the
// plain filter, growing linearly with the rows. Both make a table of
// 20 values a row (64 MB at 100,000 rows), so where the system is slow to
// hand out fresh memory both grow faster than the rows.

#include "bench_support.h"
#include "calc/state/opt_spisok.h"
#include "reports/script/scripts_cu_db.h"

#include <QCoreApplication>
#include <QVariant>

#include <array>
#include <cstdio>

namespace {

const QString Groups[] = {QStringLiteral("Стекло"), QStringLiteral("Профиль"), QStringLiteral("Фурнитура"),
                          QStringLiteral("Уплотнитель")};

void FillList(int Rows)
{
    OptSpisok.Rows.assign(std::size_t(Rows) + 100, matlist());
    OptSpisok.Last = Rows;
    for (int i = 1; i <= Rows; ++i) {
        matlist &row = OptSpisok.Rows[std::size_t(i)];
        row.id = i;
        row.prof = QStringLiteral("Материал %1").arg(i % 500);
        row.articul = QStringLiteral("A%1").arg(i % 500);
        row.matgroup = i % 8 == 0 ? Groups[0].toUpper() : Groups[i % 4];
        row.matgroup1 = row.matgroup;
        row.pid = QString::number(i % 50);
        row.no = QString::number(i % 20);
        row.edizm = QStringLiteral("м");
        row.qty = i % 13 == 0 ? 0 : 1 + i % 3;
        row.znach = 0.5 + i % 7;
        row.prize = 10;
        row.o_id = i / 100;
        row.c_id = i / 10;
    }
}

// The same table as plain values, made afresh as the view makes its own:
// rows 1..Last + 1 by 20 columns.
int PlainFilter(const QString &Group)
{
    std::vector<std::array<QVariant, 20>> Table(std::size_t(OptSpisok.Last) + 1);
    int taken = 0;
    for (int i = 0; i <= OptSpisok.Last; ++i) {
        const matlist &row = OptSpisok.Rows[std::size_t(i)];
        if (!(row.qty * row.znach > 0) || row.matgroup.compare(Group, Qt::CaseInsensitive) != 0)
            continue;
        Table[std::size_t(taken++)] = {row.id,       row.prof,     row.znach,   row.redid, row.inprize,
                                       row.prize,    row.articul,  row.qty,     row.mat_type, row.matgroup,
                                       row.matgroup1, row.articul, row.no,      row.pos,   row.edizm,
                                       row.recyclers, row.pid,     row.o_id,    row.c_id,  QVariant()};
    }
    return taken;
}

int ScriptView(const QString &Group)
{
    std::vector<ScriptValue> args{Group, ScriptValue(), ScriptValue()};
    TFSDDB::Instance().GetOptSpisokByGroup(QStringLiteral("GETOPTSPISOKBYGROUP"), args);
    return int(args[1].ToInteger());
}

void BM_GetOptSpisokByGroup(benchmark::State &State)
{
    FillList(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(ScriptView(Groups[0]));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_PlainFilter(benchmark::State &State)
{
    FillList(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(PlainFilter(Groups[0]));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(BM_GetOptSpisokByGroup)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFilter)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReportRatios()
{
    double view100 = 0;
    for (const int rows : {25000, 50000, 100000}) {
        FillList(rows);
        const int plainCount = PlainFilter(Groups[0]);
        const int viewCount = ScriptView(Groups[0]);
        if (plainCount != viewCount || plainCount == 0) {
            std::printf("counts differ: view %d, plain %d\n", viewCount, plainCount);
            return;
        }
        const double view = MedianNanoseconds(5, [] { ScriptView(Groups[0]); });
        const double plain = MedianNanoseconds(5, [] { PlainFilter(Groups[0]); });
        if (rows == 100000)
            view100 = view;
        std::printf("%d rows (%d taken): view %.1f ms, plain %.1f ms, ratio %.2f (target <= 3)\n", rows, viewCount,
                    view / 1e6, plain / 1e6, view / plain);
    }
    FillList(25000);
    const double view25 = MedianNanoseconds(5, [] { ScriptView(Groups[0]); });
    std::printf("growth 25,000 -> 100,000 rows: %.2fx (linear: 4)\n", view100 / view25);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    ReportRatios();
    return 0;
}
