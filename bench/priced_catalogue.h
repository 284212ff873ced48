#pragma once

#include "logged_in_bases.h"

#include "data/settings/settings_values.h"

// Databases after a first start with a generated catalogue of Objects
// objects in the root folder, each with a price row in one currency and
// margin; the price of object n is n * 0.5 + 1 (encoded).
struct PricedCatalogue : LoggedInBases {
    static constexpr int Objects = 5000;
    SettingsValues settings;

    PricedCatalogue();
};
