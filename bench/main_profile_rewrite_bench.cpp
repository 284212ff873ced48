// "Перезаписать основные профили" of the catalogue window, which saves every
// main profile through its unseen editor (element geometry, seven filter
// lists, joints, universal parameters), over 100 and 200 profiles, against
// one select of the same rows in the same run. Target, reported and not a
// gate: growth linear in the profiles (200 within 2.5 times 100).

#include "bench_support.h"
#include "logged_in_bases.h"
#include "catalogue/ui/config_f.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/temp_config_f.h"
#include "data/brsrv.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

SharedFixture<LoggedInBases> Bases;

FbTransaction &Catalogue()
{
    return Bases.Get().module->IBTransactionG();
}

// Profiles in their older form: frames, imposts and sashes whose geometry
// is still to be filled from the older values, on a few construction types.
void Fill(int Profiles)
{
    FbTransaction &t = Catalogue();
    FbExecute(t, QStringLiteral("delete from articuls"));
    FbExecute(t, QStringLiteral("delete from constrtypes"));
    for (int id = 1; id <= 5; ++id)
        FbExecute(t, QStringLiteral("insert into constrtypes (id, name) values (?, ?)"),
                  {id, QStringLiteral("Тип %1").arg(id)});
    FbStatement profile(t, QStringLiteral("insert into articuls (id, articul, parenttip, par1, par2, par3, par4, par5, "
                                          "parent1, parent2) values (?, ?, ?, 10, 20, 30, 40, 60, '0,2--', '--24-')"));
    const int types[] = {0, 1, 202};
    for (int id = 1; id <= Profiles; ++id) {
        profile.SetParam(0, id);
        profile.SetParam(1, QStringLiteral("Профиль %1").arg(id));
        profile.SetParam(2, types[id % 3]);
        profile.Execute();
    }
    TBRSRV::CommitTransaction(t);
}

int SelectAll()
{
    FbStatement query(Catalogue(), QStringLiteral("select * from articuls"));
    query.Execute();
    int rows = 0;
    while (query.Fetch())
        ++rows;
    return rows;
}

std::string Key(const char *Name, int Profiles)
{
    return std::string(Name) + "/" + std::to_string(Profiles);
}

void BM_Select(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    Fill(profiles);
    for (auto _ : state) {
        int rows = 0;
        Timed(state, Key("select", profiles).c_str(), [&rows] { rows = SelectAll(); });
        if (rows != profiles)
            state.SkipWithError("the rows were not read");
    }
}

// The window on Profiles profiles runs the rewrite; Timed runs it timed.
template <class Run>
void Rewrite(int Profiles, Run Timing)
{
    static SettingsValues settings;
    Fill(Profiles);
    auto window = std::make_unique<TConfigF>(*Bases.Get().module, settings);
    auto panels = std::make_unique<TTempConfigF>([&window](const QString &Name) { return window->Source(Name); },
                                                 QStringList());
    Timing([&window] { window->MakeArticulsAExecute(); });
    panels.reset();
    window.reset();
    delete DMC;
    DMC = nullptr;
}

void BM_RewriteMainProfiles(benchmark::State &state)
{
    const int profiles = int(state.range(0));
    RegisterRecordEditors();
    // The first editors pay for the caches of the forms and the engine.
    static const bool warm = [] {
        Rewrite(20, [](auto Run) { Run(); });
        return true;
    }();
    Q_UNUSED(warm);
    for (auto _ : state) {
        Rewrite(profiles, [&](auto Run) { Timed(state, Key("rewrite", profiles).c_str(), Run); });
        if (FbSelectValue(Catalogue(), QStringLiteral("select count(*) from articuls where constrtypes_id = '1,3'"))
                .toInt() != profiles)
            state.SkipWithError("the profiles were not rewritten");
    }
    CatalogueSlots() = {};
}

BENCHMARK(BM_Select)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RewriteMainProfiles)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    const auto at = [&seconds](const std::string &Key) {
        const auto found = seconds.find(Key);
        return found == seconds.end() ? 0.0 : found->second;
    };
    const double small = at(Key("rewrite", 100));
    const double large = at(Key("rewrite", 200));
    const double select = at(Key("select", 200));
    if (small > 0 && large > 0 && select > 0)
        std::printf("main-profile rewrite over 200 profiles: %.0f ms (%.1f ms a profile), one select of the rows "
                    "%.1f ms, ratio %.0f; growth from 100 profiles %.2f (target: linear, < 2.5)\n",
                    large * 1000, large * 1000 / 200, select * 1000, large / select, large / small);
    Bases.Release();
    benchmark::Shutdown();
    return 0;
}
