#pragma once

#include "offers/calc_warnings.h"
#include "offers/message_list.h"
#include "offers/offer_command_host.h"
#include "offers/row_colors.h"

#include <QObject>

class TViewOffersF;

// What the orders window keeps for its message log, warnings, marks and
// commands, and the host its commands see: the window's log, the lock of its
// controls and its visibility.
class ViewOffersMessages : public QObject, public OfferCommandHost {
public:
    explicit ViewOffersMessages(TViewOffersF &Window);

    void Log(const QString &s, int dtype) override;
    void LockControls() override;
    void UnlockControls() override;
    void SetWindowShown(bool Shown) override;

    MessageList Messages;
    CalcWarnings Warnings;
    RowColorStyles RowStyles;

private:
    TViewOffersF &FWindow;
};

// Wires the notice controls and paints the grids' rows in the colour styles.
void SetupNotices(TViewOffersF &Window, ViewOffersMessages &Messages);
