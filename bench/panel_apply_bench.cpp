// The panel's rebuild of the current articles (FilterArticuls) and its Apply
// over 5,000 generated articles in the 20 profile roles, on the calculation
// fixture, beside one plain pass reading role, ID and PAR6 of the same rows.
// Target, reported and not a gate: each under 50 ms.

#include "bench_support.h"
#include "panel_bench_world.h"

#include "calc/state/calc_state.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr int Articles = 5000;
// Articles are dealt to the roles in turn, i % 20, so each of the 20 roles gets 250 of the 5,000.
constexpr std::array<int, 20> Roles = {0, 20, 7, 1, 6, 14, 202, 203, 210, 211, 5, 50, 3, 4, 12, 8, 11, 13, 15, 16};

// The fixture's catalogue with the generated articles behind a role filter,
// and the panel bound to it; made on first use.
class World : public PanelBenchWorld {
public:
    World()
    {
        DataSet &articles = Fixture.Set(QStringLiteral("articuls"));
        EmptyClientDataSet(articles);
        for (int i = 0; i < Articles; ++i) {
            AppendRecord(articles, [&articles, i] {
                const auto set = [&articles](const char *Name, const QVariant &Value) {
                    articles.FieldByName(QLatin1String(Name))->SetValue(Value);
                };
                set("ID", i + 1);
                set("ARTICUL", QStringLiteral("A%1").arg(i + 1));
                set("PARENTID", QStringLiteral("1"));
                set("PARENTTIP", Roles[size_t(i) % Roles.size()]);
                set("ORDERID", i + 1);
                // The five values differ within an article and repeat every 50 articles: i = 53
                // has PAR2 = 10 + 3 + 2 = 15.
                for (int p = 1; p <= 5; ++p)
                    articles.FieldByName(QStringLiteral("PAR%1").arg(p))->SetAsFloat(10 + i % 50 + p);
                // Every 97th article is never a current one.
                set("PAR6", i % 97 == 0 ? 15 : 0);
                set("AXES_DIST", i % 3);
                set("OR1_ID", 0);
                set("OR2_ID", 0);
            });
        }
        // The role set is read from the shared calculation state at each call, not copied here. A
        // role missing from it hides its articles, and an empty set hides them all.
        articles.SetOnFilterRecord([](DataSet &DS) {
            return Calc().ArticleKindFilter.contains(DS.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger());
        });
        articles.SetFiltered(true);
        EmptyClientDataSet(Fixture.Set(QStringLiteral("curarticuls")));
    }
};

SharedFixture<World> TheWorld;

World &Bound()
{
    return TheWorld.Get();
}

// The key given to Timed is the one main looks up in TimedSeconds, so both must be spelt alike;
// the same holds for "apply" and "plain".
void BM_FilterArticuls(benchmark::State &state)
{
    World &world = Bound();
    for (auto _ : state)
        Timed(state, "filter", [&] { world.Panel.FilterArticuls(); });
}

void BM_ApplyExecute(benchmark::State &state)
{
    World &world = Bound();
    // One untimed rebuild first, so that Apply has its current articles even when this benchmark
    // is run alone.
    world.Panel.FilterArticuls();
    for (auto _ : state)
        Timed(state, "apply", [&] { world.Panel.ApplyExecute(); });
}

// The yardstick: one walk over the same filtered set, keeping for each role the ID of the last
// article with PAR6 below 10. Later rows overwrite earlier ones, so with role 0 let through and
// the rows in ID order, it ends with 4981. The hash is made anew outside the timed part.
void BM_PlainPass(benchmark::State &state)
{
    DataSet &articles = Bound().Fixture.Set(QStringLiteral("articuls"));
    for (auto _ : state) {
        QHash<int, int> lastByRole;
        Timed(state, "plain", [&] {
            for (articles.First(); !articles.Eof(); articles.Next()) {
                if (articles.FieldByName(QStringLiteral("PAR6"))->AsFloat() < 10)
                    lastByRole[articles.FieldByName(QStringLiteral("PARENTTIP"))->AsInteger()] =
                        articles.FieldByName(QStringLiteral("ID"))->AsInteger();
            }
        });
        benchmark::DoNotOptimize(lastByRole);
    }
}

// The reported time is the one handed over for each iteration, not the loop's own, and the count
// is fixed at 20 for all three.
BENCHMARK(BM_FilterArticuls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ApplyExecute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const double plain = TimedSeconds()["plain"];
    for (const auto &[key, name] : {std::pair{"filter", "FilterArticuls"}, std::pair{"apply", "ApplyExecute"}}) {
        const double seconds = TimedSeconds()[key];
        // The line needs both times: a benchmark with none recorded is passed over, and the ratio
        // never divides by zero.
        if (seconds > 0 && plain > 0)
            std::printf("%s over %d articles: %.3f ms (target under 50 ms), %.2f times the plain pass of %.3f ms\n",
                        name, Articles, seconds * 1000, seconds / plain, plain * 1000);
    }
    // TheWorld is a global and would otherwise outlive application, which is destroyed when main
    // returns; this lets the fixture go while application still exists.
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
