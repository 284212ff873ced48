// The commercial offer (KomPred, without the picture) over a generated
// construction of 10,000 material rows, 300 accessories and 200 special
// profiles on the calculation fixture, beside one plain pass summing price
// and cost of the same rows. Target, reported and not a gate: under 200 ms.

#include "bench_support.h"
#include "panel_bench_world.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "pricing/offer/kompred_run.h"
#include "pricing/panel_prompt.h"
#include "pricing/pricing_panel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Rows = 10000;
constexpr int Accessories = 300;
// Must be even: the profiles are laid out as two slots to a record, 200 of them in 100 records.
// Their names E0 to E199 are the ones the material rows refer to.
constexpr int SpecialProfiles = 200;

// Rows of 200 elements; every tenth row a material of one of the material
// accessories, every seventh a lamination row.
void FillRows(MaterialList &List)
{
    List.Rows.assign(Rows, matlist());
    // Last is the index of the last row, 9,999, not the number of rows; loops over the list run up
    // to and including it.
    List.Last = Rows - 1;
    for (int i = 0; i < Rows; ++i) {
        matlist &row = List.Rows[size_t(i)];
        row.prof = QStringLiteral("Профиль %1").arg(i % 200);
        // The remainder wraps the second name, so row 199 gets "E199, E0" and no row names an
        // element without a special profile.
        row.pid = QStringLiteral("E%1, E%2").arg(i % SpecialProfiles).arg((i + 1) % SpecialProfiles);
        // Multiples of ten leave only the remainders 0, 10, 20, 30 and 40, which makes five tape
        // names. Each is also the name of a material accessory below, for example "Лента 10" of
        // accessory 60.
        row.vh = i % 10 == 0 ? QStringLiteral("Лента %1").arg(i % 50) : QStringLiteral("*");
        row.redid = i % 7 == 0 ? 2 : 0;
        row.qty = 1 + i % 4;
        // znach and mat_type go together, since the plain pass divides one by the other: every
        // third row gives 1 / 1, the others from 501 / 1000 to 1999 / 1000.
        row.znach = i % 3 == 0 ? 1 : 500 + i % 1500;
        row.mat_type = i % 3 == 0 ? 1 : 1000;
        row.recyclers = i % 7;
        row.prize = 1 + i % 50;
        row.inprize = 0.6 * row.prize;
    }
}

// The fixture with the generated construction: a classic model whose
// calculation and pricing are current, so the run composes the offer only.
class World : public PanelBenchWorld {
public:
    // Fills the shared calculation state, the panel and the model once; the benchmarks read them
    // from there and not through parameters.
    World()
    {
        CalcState &calc = Calc();
        Designer.Tip = 1;
        FillRows(calc.CalcSpisok);
        FillRows(calc.FullSpisok);
        calc.ProductQty = 2;
        calc.MatPriceSum = 1e7;
        calc.MatCostSum = 6e6;
        // With an empty handler an Apply raised during the run does nothing and adds nothing to
        // the time.
        Panel.Action(QStringLiteral("Apply")).OnExecute = [](PanelControl *) {};
        // Registers and rates as their normalising leaves them, so that it
        // keeps the calculation current.
        CalcPanelState &panel = Panel.State();
        panel.MountingBox = true;
        panel.DiscountLineVisible.fill(true);
        panel.RR.fill(QStringLiteral("0"));
        panel.RR[1] = QStringLiteral("5");
        panel.MountingRates.fill(QStringLiteral("0.00"));
        DataSet &kompl = Fixture.Set(QStringLiteral("curkompl"));
        for (int i = 0; i < Accessories; ++i) {
            AppendRecord(kompl, [&kompl, i] {
                const auto set = [&kompl](const char *Name, const QVariant &Value) {
                    kompl.FieldByName(QLatin1String(Name))->SetValue(Value);
                };
                // Every sixth accessory is a material, 50 of the 300. Their TIP is 6, while the
                // others run from 1 to 5, so the two kinds cannot be mixed up.
                const bool material = i % 6 == 0;
                set("NO", i + 1);
                set("KID", i + 1);
                set("TIP", material ? 6 : 1 + i % 5);
                set("NAME", material ? QStringLiteral("Лента %1").arg(i % 50) : QStringLiteral("Подоконник %1").arg(i));
                set("MAT", material ? QStringLiteral("Лента %1").arg(i % 50) : QStringLiteral("ПВХ"));
                set("ZDESC", material ? QString() : QStringLiteral("Подоконник %1").arg(i));
                set("COL", 1 + i % 3);
                set("PPrice", 20.0 + i);
                set("PInPrice", 12.0 + i);
                set("MONT", 0.1);
                set("PAR1", 600 + i);
                set("p1", QStringLiteral("%1*1.5").arg(1 + i % 3));
            });
        }
        SegmentProfileRecord record;
        record.Set = true;
        ModelFile().SProfile.assign(SpecialProfiles / 2, record);
        // n runs on across the records: record 0 holds E0 and E1, record 99 holds E198 and E199.
        int n = 0;
        for (SegmentProfileRecord &profile : ModelFile().SProfile) {
            for (int slot = 0; slot < 2; ++slot, ++n) {
                SegmentProfileSlot &s = profile.Slots[size_t(slot)];
                s.ARTICUL = QStringLiteral("SP30");
                s.L = 1200;
                s.W = 30;
                s.IDS = QStringLiteral("E%1").arg(n);
            }
        }
    }
    // The model file is shared state that outlives the fixture, so the profiles put there are
    // taken out again.
    ~World() { ModelFile().SProfile.clear(); }
};

SharedFixture<World> TheWorld;

void BM_KomPred(benchmark::State &state)
{
    // Fetched before the loop, so that generating the construction is not timed.
    World &world = TheWorld.Get();
    for (auto _ : state) {
        // Both flags are raised again before each pass, outside the timed part, so that a pass
        // that lowered them cannot bring a calculation into the time of the next.
        Calc().CalcValid = true;
        Calc().PriceValid = true;
        Timed(state, "kompred", [&] { KomPredRun(world.Panel).Execute(); });
        benchmark::DoNotOptimize(world.Panel.Offer.PositionTotal);
    }
}

void BM_PlainPass(benchmark::State &state)
{
    // Called for its effect: the fixture's constructor fills the list read below, and this
    // benchmark may be the first or only one to run.
    TheWorld.Get();
    const MaterialList &list = Calc().CalcSpisok;
    for (auto _ : state) {
        double price = 0, cost = 0;
        Timed(state, "plain", [&] {
            for (int i = 0; i <= list.Last; ++i) {
                const matlist &row = list.Rows[size_t(i)];
                // Row 0 has the quantity 1, znach 1 and mat_type 1, so it adds its price of 1 and
                // its cost of 0.6 unchanged.
                const double priced = (1 + row.recyclers / 100) * row.znach * row.qty / row.mat_type;
                price += priced * row.prize;
                cost += priced * row.inprize;
            }
        });
        // The sums are used nowhere else; without this the compiler could drop the loop being
        // timed.
        benchmark::DoNotOptimize(price);
        benchmark::DoNotOptimize(cost);
    }
}

BENCHMARK(BM_KomPred)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Any message is answered with OK at once, so that no pass waits for a user.
    SetMessageDialogHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrOk); });
    if (!RunBenchmarks(argc, argv))
        return 1;
    // A benchmark that did not run reads as 0 here, and the line with its division is skipped.
    const double offer = TimedSeconds()["kompred"];
    const double plain = TimedSeconds()["plain"];
    if (offer > 0 && plain > 0)
        std::printf("KomPred over %d rows, %d accessories and %d special profiles: %.3f ms (target under 200 ms), "
                    "%.2f times the plain pass of %.3f ms\n",
                    Rows, Accessories, SpecialProfiles, offer * 1000, offer / plain, plain * 1000);
    // Released by hand while the application object still exists, not at the end of the program.
    TheWorld.Release();
    benchmark::Shutdown();
    return 0;
}
