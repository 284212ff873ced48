#pragma once

#include <QString>

#include <functional>

class DataSet;
class TDM;

// What an order takes from its client and from the logged-in user. The
// current row of TDM::offers is the order (in edit or insert state), the
// current row of TDM::Clients the client.

// Makes client ClientID the current row of TDM::Clients as the database
// holds it now, so an order takes what another user may just have changed
// in the client; a client deleted meanwhile raises and leaves the order be.
void LocateCurrentClient(TDM &DM, int ClientID);

// Adds a client as the user adds one: a row of TDM::Clients with Name and
// what Fill sets, posted under the clients' rules (its ID, creator, group,
// transfer code, the duplicate check and the rights) and applied. Returns
// its ID; a refusal raises and leaves no row.
int AddClient(TDM &DM, const QString &Name, const std::function<void(DataSet &Clients)> &Fill = {});

// Name and type always; telephone, address, direction and manager only
// where the client has one, so an order keeps what the client leaves empty,
// save the telephone and address it took from the client it had before.
void SetClientData(TDM &DM);
// The client's margins I1, I3 .. I9 into the order's GI1, GI3 .. GI9; a null
// margin leaves the order's own, a 0 is copied. Orders have no group 2.
void SetClientInc(TDM &DM);
// The manager whose NAME, or failing that whose CODE, is the user name
// (case aside) becomes the order's ManagerID; none leaves it as it was.
void SetManager(TDM &DM, const QString &UserName);

// The price groups orders carry margins for: 1 and 3 to 9.
inline constexpr int OrderMarginGroups[] = {1, 3, 4, 5, 6, 7, 8, 9};
