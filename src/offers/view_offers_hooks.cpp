/*
 * Holds the one set of hooks, created empty on the first call and shared by reference.
 */
#include "offers/view_offers_hooks.h"

ViewOffersHooks &OffersHooks()
{
    static ViewOffersHooks hooks;
    return hooks;
}
