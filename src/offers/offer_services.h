#pragma once

#include <functional>

class OfferCommandHost;
class TDM;

// Service commands of the orders window over the stored data: merging
// clients entered twice and keeping orders out of the accounting export.
class OfferServices {
public:
    OfferServices(TDM &DM, OfferCommandHost &Host);

    // Clients done of the whole, after each.
    std::function<void(int Done, int Count)> Progress;
    // The window's refresh after the merge; unset, nothing.
    std::function<void()> Refresh;

    // N187: after the user's Yes and the password of operation 5, every
    // client whose name matches an earlier one (case, blanks and . , - _ '
    // " ignored) passes its orders to it and is deleted, so the first client
    // of each group in list order stays. Returns the clients removed.
    int MergeDuplicateClients();
    // N1C1: after the user's Yes the selected orders are marked to stay out
    // of the accounting export; the post bypasses the rights check and
    // writes no history entry.
    void HideFromAccounting();

private:
    TDM &FDM;
    OfferCommandHost &FHost;
};
