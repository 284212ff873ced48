#include "offers/ui/view_offers_f.h"

// The message log and its strip.

void TViewOffersF::SetupLogAndNotices() {}

void TViewOffersF::Log(const QString &, int) {}

void TViewOffersF::BitBtnLogClick() {}
