#pragma once

#include <QString>
#include <QStringList>

// What the sheet-cutting window shows of an optimiser run. The runner calls
// it in the main thread only. Models are numbered by their copy number 1..27
// (the window's gauge and label "Gauge"/"Label" n + 1).
class TCutRunnerView {
public:
    virtual ~TCutRunnerView() = default;

    // The caption of the start action: "Раскрой", or "Стоп" while models run.
    virtual void ShowActionCaption(const QString &caption) = 0;
    // The panel above the result list: the stages "Debug Info: 2-2-8-0-...".
    virtual void ShowDebugInfo(const QString &text) = 0;
    // The panel above the gauges.
    virtual void ShowGaugePanel(const QString &text) = 0;
    // The window's caption, repainted at once ("DEBUG ERROR G: " and a message).
    virtual void ShowWindowCaption(const QString &text) = 0;
    // A model's label: its time, and bold for the shown model.
    virtual void ShowModelLabel(int copy, const QString &text) = 0;
    virtual void SetModelLabelBold(int copy, bool bold) = 0;
    // A model's gauge: its colour (BGR as TGenModel's colours) and maximum;
    // its position never moves.
    virtual void ShowModelGauge(int copy, int colour, int maximum) = 0;
    // GaugeMain.
    virtual void ShowMainGauge(int maximum, int position) = 0;
    virtual int MainGaugeColour() const = 0;
    // The result list: one line per result sheet, the last one selected.
    virtual void ShowResultLines(const QStringList &lines) = 0;
    virtual void AddResultLine(const QString &line) = 0;
    // The waste panels PanelPO, PanelPF and PanelPQ.
    virtual void ShowWaste(const QString &withRemnants, const QString &withoutRemnants, const QString &areas) = 0;
    // The sheet and part grids while models run.
    virtual void SetGridsReadOnly(bool readOnly) = 0;
    virtual bool IsWindowVisible() const = 0;
    // Switches to the page "Раскрой".
    virtual void ShowRunPage() = 0;
    virtual void Beep() = 0;
    // The action "Изготовить раскрой".
    virtual void EnableMakeCut(bool enabled) = 0;
};

// A view for runs without a window (benchmarks, tests): shows nothing.
class SilentCutRunnerView : public TCutRunnerView {
public:
    void ShowActionCaption(const QString &) override {}
    void ShowDebugInfo(const QString &) override {}
    void ShowGaugePanel(const QString &) override {}
    void ShowWindowCaption(const QString &) override {}
    void ShowModelLabel(int, const QString &) override {}
    void SetModelLabelBold(int, bool) override {}
    void ShowModelGauge(int, int, int) override {}
    void ShowMainGauge(int, int) override {}
    int MainGaugeColour() const override { return 0; }
    void ShowResultLines(const QStringList &) override {}
    void AddResultLine(const QString &) override {}
    void ShowWaste(const QString &, const QString &, const QString &) override {}
    void SetGridsReadOnly(bool) override {}
    bool IsWindowVisible() const override { return false; }
    void ShowRunPage() override {}
    void Beep() override {}
    void EnableMakeCut(bool) override {}
};
