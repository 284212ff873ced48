#pragma once

#include <QString>

// Refuses a construction that would break one of the company's requirements
// of one system per order (settings 10070 to 10075: profile system,
// fittings, construction type, lamination colour, seal, standard kind),
// comparing its values with the other positions stored for order OfferID.
// ConstrID's own row is left out; 0 leaves none out. The first broken
// requirement raises its message; nothing is stored.
void CheckOrderSystemsUniform(int OfferID, int ConstrID, int ProfSysID, int FurnID, int CTID, const QString &ColorName,
                              int PS_D_ID, int U90, int UTypeID);
