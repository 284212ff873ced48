#pragma once

#include <QWidget>

class ClientCard;
class CutJobsPanel;
class QCheckBox;
class QGroupBox;
class QSpinBox;

// The hidden holder of the panels that pickers show inside them: the two
// stock search panels of the ready-stock commands, the cut jobs' panel and
// the client card.
class TTempF : public QWidget {
    Q_OBJECT
public:
    explicit TTempF(QWidget *parent = nullptr);

    // Search of ready-made constructions.
    QGroupBox *Panel2 = nullptr;
    QSpinBox *SpinEdit1 = nullptr; // width delta
    QSpinBox *SpinEdit3 = nullptr; // height delta
    QCheckBox *CheckBox2 = nullptr;
    // Search of ready-made glass units.
    QGroupBox *Panel3 = nullptr;
    QSpinBox *SpinEdit5 = nullptr; // size delta
    QCheckBox *CheckBox3 = nullptr;
    // The cut jobs' panel of the job list.
    CutJobsPanel *PanelCuts = nullptr;
    // The client card of the clients picker.
    ClientCard *PanelClients = nullptr;
};

// The session's single instance; nullptr outside a session.
extern TTempF *TempF;
