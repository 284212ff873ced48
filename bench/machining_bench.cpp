// Placing machining operations: 2,000 machining rows over 200 sash-side
// entries and 300 elements, and one element with 2,000 operations under 10
// machining rules, each against a pass that only reads the same rows and
// elements. Target (reported, not a gate): each case under 100 ms. The
// arguments scale the rows and the operations, to show how the steps that
// restart from the first pair grow.

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stages/machining_placement.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/dataset/field_defs.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Elements = 300;
constexpr int Sides = 200;
constexpr int Sashes = 20;
constexpr int Rules = 10;

// Fixture over the global CalcState: the constructor fills it and the destructor empties it again.
// The static methods work on that same global state, so they need a live World, and two at once
// would overwrite each other.
class World {
public:
    World()
    {
        FieldDefList defs;
        for (const char *name : {"ID", "G_ID1", "G_ID2", "ZMAKE", "P", "T", "RZONE"})
            defs.Add(QLatin1String(name), FieldType::Integer);
        defs.Add(QStringLiteral("Name"), FieldType::String, 80);
        FRules.SetName(QStringLiteral("OMRules"));
        // The fields must be defined before CreateDataSet builds the table from them.
        FRules.FieldDefs() = defs;
        FRules.CreateDataSet();
        // Rule k keeps operations of ID k + 1 out of the zones of ID k.
        for (int k = 1; k <= Rules; ++k) {
            // The rules form a chain, 1 with 2 up to 10 with 11, so ten rules cover eleven
            // operation IDs.
            FRules.Append();
            for (const auto &[name, value] : {std::pair{"ID", k}, {"G_ID1", k}, {"G_ID2", k + 1}, {"ZMAKE", 0},
                                              {"P", 1}, {"T", 0}, {"RZONE", 5}})
                FRules.FieldByName(QLatin1String(name))->SetAsInteger(value);
            FRules.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rule %1").arg(k));
            FRules.Post();
        }
        FEnvironment.BindDataSet(QStringLiteral("OMRules"), &FRules);
        CalcState &state = Calc();
        state.BindEnvironment(&FEnvironment);
        ElementRegistry &registry = state.CalcElements;
        // The registry lists and the two state lists run in parallel: each pass must add one entry
        // to every one of them, or the indexes stop matching the names.
        for (int e = 0; e < Elements; ++e) {
            const QString name = QStringLiteral("1_%1").arg(e);
            registry.Names << name;
            registry.Directions << QStringLiteral("2");
            registry.GPT.push_back(1);
            registry.L.push_back(100000);
            ElementBox box;
            box.X2 = 100000;
            registry.Box.push_back(box);
            state.OperationElements << name;
            state.MachiningElementMarks << QString();
        }
        // Side entries count from 1, as the loop in ReadOnly does; SashSideCount is therefore also
        // the last index.
        for (int t = 1; t <= Sides; ++t) {
            SashSideRecord &side = state.SashSideList[t];
            // With fewer sides than elements the remainder never wraps: the entries use elements 1
            // to 200, and element 0 has no side.
            side.Element = registry.Names.at(t % Elements);
            side.NearDistance = 10;
            side.FarDistance = 1000;
            side.FarPoint = {1000, 0};
            // Sash numbers run 1 to 20, so 200 sides give every sash ten entries; t = 1 goes to
            // sash 2 and t = 20 to sash 1.
            side.NOS = t % Sashes + 1;
            side.Direction = 2;
        }
        state.SashSideCount = Sides;
        for (int n = 1; n <= Sashes; ++n)
            state.LineModel.SetSashCodeByNOS(n, 2);
    }
    ~World()
    {
        CalcState &state = Calc();
        state.ResetAt(CalcResetPoint::Elements);
        state.CalcElements = ElementRegistry();
        state.MachiningRowList.Reset();
        // The state was bound to a member of this object, so it must let go before the members are
        // destroyed.
        state.BindEnvironment(nullptr);
    }

    // Rows machining rows, none cancelling another.
    static void Rows(int Count)
    {
        MaterialList &rows = Calc().MachiningRowList;
        // Ten blank records follow the used ones; Last, not the size of the list, marks where the
        // rows end.
        rows.Rows.assign(size_t(Count + 10), matlist());
        rows.Last = Count - 1;
        for (int r = 0; r < Count; ++r) {
            matlist &row = rows.Rows[size_t(r)];
            row.prof = QStringLiteral("Op%1").arg(r % 7);
            row.id = 100;
            row.znach = r;
            // Same 1 to 20 numbering as the sides, so each row matches ten side entries: 2,000
            // rows make 20,000 matches.
            row.nos = r % Sashes + 1;
            row.no = QStringLiteral("1");
            row.pos = QStringLiteral("0");
            row.pt = QStringLiteral("2");
        }
    }
    // Count operations on element 0, IDs 1..11 in turn 10 apart; every
    // 50th stands 2 after the one before, inside its zone.
    static void Operations(int Count)
    {
        // The node's name must equal the registry name of element 0. New appends to it, so a
        // second call without ClearOperations would add to the operations already there.
        TXMLItem *node = Calc().OperationsXML.Root()->NamedItem(QStringLiteral("1_0"));
        for (int i = 0; i < Count; ++i) {
            TXMLItem *op = node->New(QStringLiteral("Item"));
            op->NamedItem(QStringLiteral("ID"))->SetAsInteger(i % (Rules + 1) + 1);
            op->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Op"));
            // For i = 49 the place is 10 * 48 + 2 = 482, just after operation 48 at 480. Their IDs
            // are 6 and 5, the pair of rule 5, whose RZONE is 5.
            op->NamedItem(QStringLiteral("X"))->SetAsFloat(i % 50 == 49 ? 10.0 * (i - 1) + 2 : 10.0 * i);
        }
    }
    static void ClearOperations()
    {
        // Clears each element's node in turn and leaves the root itself alone.
        TXMLItem *root = Calc().OperationsXML.Root();
        for (int i = 0; i < root->SubItemCount(); ++i)
            root->SubItems(i)->Clear();
    }

private:
    DataSet FRules;
    CalcEnvironment FEnvironment;
};

// Reads what placing reads: each row's codes, its side entries and their elements.
double ReadOnly()
{
    CalcState &state = Calc();
    double sum = 0;
    // Last is an index, hence the inclusive bound.
    for (int r = 0; r <= state.MachiningRowList.Last; ++r) {
        const matlist &row = state.MachiningRowList.Rows[size_t(r)];
        sum += row.no.toDouble() + row.pos.toDouble() + row.pt.toInt();
        for (int t = 1; t <= state.SashSideCount; ++t) {
            const SashSideRecord &side = state.SashSideList[t];
            // Every row scans all the sides, 400,000 comparisons for 2,000 rows, and each match
            // adds a name search through the element list.
            if (side.NOS == row.nos)
                sum += state.CalcElements.Names.indexOf(side.Element) + row.znach;
        }
    }
    TXMLItem *root = state.OperationsXML.Root();
    for (int i = 0; i < root->SubItemCount(); ++i)
        for (int k = 0; k < root->SubItems(i)->SubItemCount(); ++k)
            sum += root->SubItems(i)->SubItems(k)->NamedItem(QStringLiteral("X"))->AsFloat();
    // The sum has no meaning of its own; it gives the caller a result to hand to DoNotOptimize, so
    // the reads are not removed.
    return sum;
}

void PlaceRows(benchmark::State &State)
{
    World world;
    World::Rows(int(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        // Emptied outside the timing, so that operations from one pass do not pile up in the next.
        World::ClearOperations();
        State.ResumeTiming();
        PlaceMachiningOperations();
    }
}

void ReadRows(benchmark::State &State)
{
    World world;
    World::Rows(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadOnly());
}

void ApplyRules(benchmark::State &State)
{
    World world;
    // With the machining rows reset, the operations added by hand are what the call has to work
    // on.
    Calc().MachiningRowList.Reset();
    for (auto _ : State) {
        State.PauseTiming();
        World::ClearOperations();
        // Rebuilt for every pass, untimed, so that each timed call starts from the same list
        // whatever the last one did to it.
        World::Operations(int(State.range(0)));
        State.ResumeTiming();
        PlaceMachiningOperations();
    }
}

void ReadOperations(benchmark::State &State)
{
    World world;
    Calc().MachiningRowList.Reset();
    World::ClearOperations();
    // Built once is enough here, since the timed pass only reads the operations.
    World::Operations(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadOnly());
}

} // namespace

BENCHMARK(PlaceRows)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
// The reading passes run only at 2,000, the size to set beside the largest placing case.
BENCHMARK(ReadRows)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyRules)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOperations)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
