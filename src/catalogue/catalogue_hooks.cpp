/*
 * Hands every caller the same hooks object, created on first call.
 */
#include "catalogue/catalogue_hooks.h"

CatalogueHooks &CatalogueSessionHooks()
{
    static CatalogueHooks hooks;
    return hooks;
}
