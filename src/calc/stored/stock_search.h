#pragma once

#include <QString>

// Constructions in stock that fit construction Constr (1-based) of the
// product, each recorded as a calculation message. ModelName is the name of
// the catalogue model the product was drawn from, empty when none. Does
// nothing unless the search is switched on in the settings.
void SearchStockConstructions(int Constr, const QString &ModelName);
