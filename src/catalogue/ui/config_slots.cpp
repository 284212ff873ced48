/*
 * Holds the one slot table, created on first use and shared.
 */
#include "catalogue/ui/config_slots.h"

ConfigSlots &CatalogueSlots()
{
    static ConfigSlots slots;
    return slots;
}
