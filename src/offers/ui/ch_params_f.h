#pragma once

#include "offers/offer_params_change.h"

#include <QDialog>

#include <memory>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class QScrollArea;
class TCtrl;

// "{Изменить параметры заказа}": the caller fills ScrollBox with the order
// parameters to change and reads them after OK.
class TChParamsF : public QDialog {
    Q_OBJECT
public:
    explicit TChParamsF(QWidget *Parent = nullptr);

    // Docks a panel into the scroll box, after those docked before.
    void DockPanel(QWidget *Panel);
    // Docks the options strip below the panels, across the scroll box; the
    // caller takes it back (or frees it) before the dialog goes.
    void DockOptions(QWidget *Options);

    QScrollArea *ScrollBox;
    QPushButton *BitBtnOk;
    QPushButton *BitBtnCancel;

private:
    QHBoxLayout *FStrip;
    QVBoxLayout *FStripAndOptions;
};

// The calculation panels of the bulk change, docked side by side into the
// dialog. The session's current panel is taken over as each distinct set
// is calculated into it (OffersHooks().KeepCalcPanel); the kept panels are
// freed with this object, after a fresh panel has become current.
class ChParamsPanels : public ParamPanels {
public:
    explicit ChParamsPanels(TChParamsF &Dialog);
    ~ChParamsPanels() override;
    ChParamsPanels(const ChParamsPanels &) = delete;
    ChParamsPanels &operator=(const ChParamsPanels &) = delete;

    void KeepPanel(bool First) override;
    void MarkMixedOption(const QString &ID) override;
    int Count() const override { return int(FPanels.size()); }
    PanelSelectors Selectors(int Index) const override;
    bool Edit() override;
    void WriteModel(int Index, TECXMLParser &Model) override;
    QMap<QString, bool> ChosenOptions() const override;

    TCtrl &Panel(int Index) const { return *FPanels.at(std::size_t(Index)); }

private:
    TChParamsF &FDialog;
    std::vector<std::unique_ptr<TCtrl>> FPanels;
    // The first panel's options strip, docked into the dialog while the
    // panels are kept, and its place in the panel's layout.
    QWidget *FOptions = nullptr;
    int FOptionsIndex = -1;
    bool FLent = false;
};
