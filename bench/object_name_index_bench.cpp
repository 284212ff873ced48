// Looking up the generated object names of 100 catalogue records (nine names
// each, most of which no object bears) in a catalogue of 20,000 objects:
// through the name index against the data set's own case-insensitive locate,
// which scans the list for every name. Target, reported and not a gate: the
// index at least 20 times faster, its first build included.

#include "bench_support.h"
#include "catalogue/object_name_index.h"
#include "catalogue/record_objects.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Objects = 20000;
constexpr int Records = 100;

// Objects named like the records' generated names, a fifth of them present.
DataSet &Catalogue()
{
    static DataSet objects;
    if (!objects.Active()) {
        objects.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        objects.FieldDefs().Add(QStringLiteral("MAT_NAME"), FieldType::WideString, 100);
        objects.CreateDataSet();
        for (int i = 1; i <= Objects; ++i) {
            objects.Append();
            objects.FieldByName(QStringLiteral("ID"))->SetAsInteger(i);
            objects.FieldByName(QStringLiteral("MAT_NAME"))
                ->SetAsString(i % 5 == 0 ? QStringLiteral("Система %1_Конструкция").arg(i / 5)
                                         : QStringLiteral("Объект %1").arg(i));
            objects.Post();
        }
        objects.MergeChangeLog();
    }
    return objects;
}

QStringList Names()
{
    QStringList names;
    for (int r = 1; r <= Records; ++r)
        for (const GeneratedObjectName &slot : RecordObjectSlots(RecordKind::ProfSys, QStringLiteral("СИСТЕМА %1").arg(r * 7)))
            names << slot.Name;
    return names;
}

void BM_Locate(benchmark::State &state)
{
    DataSet &objects = Catalogue();
    const QStringList names = Names();
    for (auto _ : state) {
        int found = 0;
        Timed(state, "locate", [&] {
            for (const QString &name : names)
                found += objects.Locate(QStringLiteral("MAT_NAME"), name, LocateOption::CaseInsensitive) ? 1 : 0;
        });
        if (found != Records)
            state.SkipWithError("the existing objects were not all found");
    }
}

void BM_Index(benchmark::State &state)
{
    DataSet &objects = Catalogue();
    const QStringList names = Names();
    for (auto _ : state) {
        int found = 0;
        Timed(state, "index", [&] {
            // A change of the list makes the index read it again.
            objects.First();
            objects.Edit();
            objects.Cancel();
            ObjectNameIndex &index = ObjectNameIndex::Of(objects);
            for (const QString &name : names)
                found += index.Find(name) > 0 ? 1 : 0;
        });
        if (found != Records)
            state.SkipWithError("the existing objects were not all found");
    }
}

BENCHMARK(BM_Locate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Index)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    if (seconds.count("locate") && seconds.count("index") && seconds.at("index") > 0)
        std::printf("generated names of %d records among %d objects: locate %.1f ms, index %.1f ms, ratio %.1f "
                    "(target >= 20)\n",
                    Records, Objects, seconds.at("locate") * 1000, seconds.at("index") * 1000,
                    seconds.at("locate") / seconds.at("index"));
    benchmark::Shutdown();
    return 0;
}
