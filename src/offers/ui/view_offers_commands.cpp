#include "offers/ui/view_offers_f.h"

#include "platform/errors.h"

// The commands on orders and positions.

void TViewOffersF::SetupOrderCommands() {}

namespace {

[[noreturn]] void NotBuilt()
{
    throw Exception(QStringLiteral("not built yet"));
}

} // namespace

void TViewOffersF::DeleteAExecute(bool) { NotBuilt(); }
void TViewOffersF::DeleteConstrAExecute() { NotBuilt(); }
void TViewOffersF::EditModelAExecute() { NotBuilt(); }
void TViewOffersF::ChSizeAExecute() { NotBuilt(); }
void TViewOffersF::ChModelAExecute() { NotBuilt(); }
void TViewOffersF::AddToOfferAExecute() { NotBuilt(); }
void TViewOffersF::UngroupConstrAExecute() { NotBuilt(); }
void TViewOffersF::AddRecyclersAExecute() { NotBuilt(); }
void TViewOffersF::MontCostAExecute() { NotBuilt(); }
void TViewOffersF::LoadParFOf() { NotBuilt(); }
