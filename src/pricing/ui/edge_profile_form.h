#pragma once

#include "pricing/classic/edge_profile_dialog.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QSpinBox;

// The small dialog that asks for the profiles of one edge: three lists, the
// length and the buttons "{Установить}", "{Убрать}" and "{Пропустить}". It
// answers for its EdgeProfileDialog while it exists; the lists and length
// go back to it when the user sets the profiles. Fixed size, position kept,
// F1 opens the help.
class TEdgeProfileForm : public QDialog {
    Q_OBJECT
public:
    ~TEdgeProfileForm() override;

    // The help system, which the session provides.
    std::function<void(int Topic)> HelpHook;

protected:
    TEdgeProfileForm(EdgeProfileDialog &Dialog, const QString &Caption, const QString &Question,
                     QWidget *Parent);
    void keyReleaseEvent(QKeyEvent *Event) override;

private:
    EdgeProfileDialog::Answer Ask();

    EdgeProfileDialog &FDialog;
    std::array<QComboBox *, 3> FSlots{};
    QSpinBox *FLength = nullptr;
    EdgeProfileDialog::Answer FAnswer = EdgeProfileDialog::Answer::Skip;
};
