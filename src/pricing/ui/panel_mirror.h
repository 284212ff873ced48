#pragma once

#include "pricing/panel_controls.h"

#include <QComboBox>
#include <QHash>
#include <QObject>

#include <functional>

class QWidget;

// Runs a handler of user input; a failure is shown, not passed to Qt.
void ShowErrors(const std::function<void()> &Handler);

// A selector's box; the mirror sizes its list before it drops down.
class SelectorBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;

    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};

// Shows each control of a panel in the widget (or action) of the form that
// carries its name, and hands the user's input back to the control, so that
// the panel's handlers run. A widget's design caption stands until the panel
// gives its control one.
class PanelMirror : public QObject, public ControlWatcher {
    Q_OBJECT
public:
    PanelMirror(PanelControls &Controls, QWidget &Form);
    ~PanelMirror() override;

    // A control without a widget of its name (an offer option made at run
    // time) asks for one here; nullptr leaves it unshown.
    std::function<QWidget *(const PanelControl &Control)> MakeWidget;

    void ControlChanged(const PanelControl &Control) override;

private:
    QObject *Bind(PanelControl &Control);
    void Connect(PanelControl &Control, QObject *Target);
    void Show(const PanelControl &Control, QObject *Target);
    void ShowCaption(const PanelControl &Control, QObject *Target);

    PanelControls &FControls;
    QWidget &FForm;
    QHash<const PanelControl *, QObject *> FTargets;
    QHash<const PanelControl *, QString> FCaptions; // the caption last shown
};
