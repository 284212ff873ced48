// A data-aware grid over 100,000 records: opening it, scrolling to the last
// record and sorting by a text column, against a plain QTableView over a
// model of a std::vector holding the same values, in the same run.
// Target: the grid costs at most 2 times the plain view.

#include "bench_support.h"
#include "platform/dataset/data_set.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Also the modulus in NameOf and the highest ID, so the checks that expect NameOf(Rows) first
// depend on it.
constexpr int Rows = 100000;

struct Row {
    int Id;
    QString Name;
    double Qty;
};

// 7919 shares no factor with 100000, so the IDs 1 to 100000 get distinct numbers. ID 1 gives
// 007919, and ID 100000 gives 000000, the lowest name. Six digits with leading zeros make text
// order equal numeric order.
QString NameOf(int id)
{
    // Names in an order unlike the IDs, so that sorting moves every row.
    return QStringLiteral("Изделие %1").arg((id * 7919) % Rows, 6, 10, QLatin1Char('0'));
}

// Both benchmarks take their values from here, so the grid and the plain view show the same data.
std::vector<Row> MakeRows()
{
    std::vector<Row> rows;
    rows.reserve(Rows);
    for (int id = 1; id <= Rows; ++id)
        rows.push_back({id, NameOf(id), id * 0.5});
    return rows;
}

std::unique_ptr<DataSet> MakeDataSet()
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(QStringLiteral("bench"));
    ds->FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    ds->FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 40);
    ds->FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
    ds->CreateDataSet();
    ds->DisableControls();
    // The fields are fetched once and reused for every record, which saves a lookup by name on
    // each of 100,000 rows.
    Field *id = ds->FieldByName(QStringLiteral("ID"));
    Field *name = ds->FieldByName(QStringLiteral("NAME"));
    Field *qty = ds->FieldByName(QStringLiteral("QTY"));
    for (const Row &row : MakeRows()) {
        ds->Append();
        id->SetAsInteger(row.Id);
        name->SetAsString(row.Name);
        qty->SetAsFloat(row.Qty);
        ds->Post();
    }
    // Merging turns the appended rows into plain loaded data, so the timed phases do not start
    // with a log of 100,000 changes.
    ds->MergeChangeLog();
    ds->EnableControls();
    ds->First();
    return ds;
}

// Times the three phases of one iteration; the iteration's time is their sum.
struct Phases {
    benchmark::State &State;
    const char *Path;
    double Total = 0;
    template <typename Work>
    void Time(const char *phase, Work work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        Total += seconds;
        // Each iteration adds its share of the mean. With five iterations of 0.2 s, five additions
        // of 0.04 s give 0.2 s under a key such as "grid open".
        TimedSeconds()[std::string(Path) + " " + phase] += seconds / double(State.max_iterations);
    }
    // The destructor hands the sum to the library, which needs it once per iteration under
    // UseManualTime. The object must therefore live in a block inside the loop body, and work done
    // outside Time is not counted.
    ~Phases()
    {
        State.SetIterationTime(Total);
        TimedSeconds()[Path] += Total / double(State.max_iterations);
    }
};

// The baseline: the values in a vector, shown as they are.
class VectorModel : public QAbstractTableModel {
public:
    explicit VectorModel(std::vector<Row> rows)
        : FRows(std::move(rows))
    {
    }
    // A table has no child rows, so a valid parent yields zero.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(FRows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Fonts, colours, alignment and other roles get an empty value, which leaves the view's
        // defaults in place.
        if (role != Qt::DisplayRole)
            return {};
        const Row &row = FRows[size_t(index.row())];
        switch (index.column()) {
        case 0: return QString::number(row.Id);
        case 1: return row.Name;
        default: return QString::number(row.Qty);
        }
    }
    void SortByName()
    {
        // The rows are reordered in place, so the view must be told before and after, or it would
        // go on showing its old layout.
        Q_EMIT layoutAboutToBeChanged();
        std::stable_sort(FRows.begin(), FRows.end(), [](const Row &a, const Row &b) { return a.Name < b.Name; });
        Q_EMIT layoutChanged();
    }
    const std::vector<Row> &Rows() const { return FRows; }

private:
    std::vector<Row> FRows;
};

// Repainting draws at once, and processing events then runs work that was posted for later. Both
// happen inside the phase, so deferred drawing is charged to the step that caused it.
void Paint(QWidget &widget)
{
    widget.repaint();
    QApplication::processEvents();
}

void BM_DBGrid(benchmark::State &state)
{
    const std::unique_ptr<DataSet> ds = MakeDataSet();
    bool sorted = false;
    qsizetype widgets = 0;
    for (auto _ : state) {
        // The previous iteration left the set sorted by name. Clearing the index and returning to
        // the first record gives each iteration the same start, otherwise the sort and the scroll
        // would have little to do.
        ds->SetIndexFieldNames(QString());
        ds->First();
        // Declared before the grid, so it outlives the grid that points to it.
        DataSource source;
        source.SetDataSet(ds.get());
        std::unique_ptr<DBGrid> grid;
        {
            Phases phases{state, "grid"};
            phases.Time("open", [&] {
                grid = std::make_unique<DBGrid>();
                grid->resize(800, 600);
                grid->SetDataSource(&source);
                grid->show();
                Paint(*grid);
            });
            phases.Time("scroll", [&] {
                ds->Last();
                Paint(*grid);
            });
            phases.Time("sort", [&] {
                grid->SortByField(QStringLiteral("NAME"), false);
                Paint(*grid);
            });
        }
        ds->First();
        // Column 1 is NAME, and the last ID carries the lowest name, so finding it in row 0 shows
        // that the sort took effect. This runs after the Phases block and is not timed.
        sorted = grid->Model()->data(grid->Model()->index(0, 1), Qt::DisplayRole).toString() == NameOf(Rows);
        // The search through children is recursive, so widgets nested in the viewport count too.
        widgets = grid->findChildren<QWidget *>().size();
    }
    if (!sorted || ds->RecordCount() != Rows)
        state.SkipWithError("the grid did not show the records sorted");
    // The rows are painted, not made: the grid's widgets are its parts alone.
    else if (widgets > 50)
        state.SkipWithError("the grid made a widget per row");
}

void BM_PlainTableView(benchmark::State &state)
{
    const std::vector<Row> rows = MakeRows();
    bool sorted = false;
    for (auto _ : state) {
        // Each iteration copies the unsorted rows into a new model, so the sort never meets sorted
        // data. The copy is made outside the timed phases, and the view, declared later, is
        // destroyed before its model.
        auto model = std::make_unique<VectorModel>(rows);
        std::unique_ptr<QTableView> view;
        {
            Phases phases{state, "plain"};
            phases.Time("open", [&] {
                view = std::make_unique<QTableView>();
                view->resize(800, 600);
                view->setModel(model.get());
                view->show();
                Paint(*view);
            });
            phases.Time("scroll", [&] {
                view->setCurrentIndex(model->index(Rows - 1, 0));
                view->scrollTo(view->currentIndex());
                Paint(*view);
            });
            phases.Time("sort", [&] {
                model->SortByName();
                Paint(*view);
            });
        }
        sorted = model->Rows().front().Name == NameOf(Rows);
    }
    if (!sorted)
        state.SkipWithError("the plain view did not show the rows sorted");
}

// Manual time makes the library use the sum reported by Phases. The fixed count of five is also
// the divisor in its means.
BENCHMARK(BM_DBGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainTableView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since that is when the platform plugin is
    // chosen. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    const auto &seconds = TimedSeconds();
    // A command-line filter can leave out either benchmark. The comparison is printed only when
    // both have recorded times, since at would throw on a missing key, and the plain time must be
    // above zero to divide by.
    if (seconds.count("grid") && seconds.count("plain") && seconds.at("plain") > 0) {
        for (const char *phase : {"open", "scroll", "sort"}) {
            const std::string grid = std::string("grid ") + phase, plain = std::string("plain ") + phase;
            std::printf("%-6s grid %8.2f ms, plain view %8.2f ms\n", phase, seconds.at(grid) * 1000,
                        seconds.at(plain) * 1000);
        }
        std::printf("100000 rows, open + scroll to end + sort: grid %.0f ms, plain QTableView %.0f ms, "
                    "ratio %.2f (target <= 2.00)\n",
                    seconds.at("grid") * 1000, seconds.at("plain") * 1000, seconds.at("grid") / seconds.at("plain"));
    }
    benchmark::Shutdown();
    return 0;
}
