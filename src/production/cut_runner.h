#pragma once

#include "production/cut_input.h"
#include "production/gen_model.h"

#include <QMutex>
#include <QObject>

#include <array>
#include <functional>
#include <memory>

class QThread;
class TCutRunnerView;

// Runs the 27 optimiser models of one input side by side, each on its own
// thread at idle priority, at most ThreadLimit at once; each model that ends
// starts the next waiting one. The termination handler runs in the main
// thread under TerminateLock: it keeps the best finished model as
// SelectedModel and shows the final messages when the last one has ended.
// Whoever waits for a run must serve the main thread's event loop, since the
// models report to the view through blocking calls into it (Synchronize).
// The view outlives the runner.
class TCutRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int ModelCount = 27;

    explicit TCutRunner(TCutRunnerView &view, QObject *parent = nullptr);
    // Detaches the handlers, stops the models and frees them.
    ~TCutRunner() override;

    // max(processors, 2): how many models search at once unless set otherwise.
    static int DefaultThreadLimit(int processors);
    // How many models search at once; DefaultThreadLimit of the ideal thread count at first.
    int ThreadLimit() const { return FThreadLimit; }
    void SetThreadLimit(int limit);

    // Frees the models of the last run, loads 27 new ones from the input and
    // starts the first ones. A load error frees what was made and is raised
    // again, the caption back at "Раскрой".
    void Start(const CutInput &input);
    // Asks "Прервать оптимизацию ?"; on Yes every model is asked to end,
    // waiting ones are started only to end. Returns whether it was asked.
    bool Stop();
    // True while models of the run have not ended.
    bool Running() const { return ModelsToFinish > 0; }

    // Makes the model the shown one and shows its result sheets and waste.
    void Select(TGenModel &model);
    void DrawRec(TGenModel &model);

    std::array<std::unique_ptr<TGenModel>, ModelCount> GenModels;
    TGenModel *SelectedModel = nullptr;
    int StartedModels = 0;
    int ModelsToFinish = 0;
    QMutex TerminateLock;

    // The most models that searched at the same time in this run (for tests
    // and benchmarks).
    int PeakRunning() const { return FPeakRunning; }

private:
    class ModelThread;
    class Observer;

    void StartModel(int index);
    void FreeModels();
    void OnTerminateThread(int index);
    bool Better(const TGenModel &candidate) const;
    void ShowFinalMessages();
    // Runs work in the main thread, waiting for it, when called from a model's thread.
    void Synchronize(const std::function<void()> &work);
    QString ResultLine(const TGenModel &model, int e, double fill) const;

    TCutRunnerView &FView;
    int FThreadLimit;
    std::array<std::unique_ptr<ModelThread>, ModelCount> FThreads;
    std::unique_ptr<Observer> FObserver;
    int FRunning = 0;
    int FPeakRunning = 0;
    bool FFreeing = false; // termination handlers do nothing while models are freed
};
