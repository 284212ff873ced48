#pragma once

#include "../data/dm/dm_test_support.h"

#include "data/brsrv.h"
#include "offers/ui/view_offers_f.h"

#include <functional>
#include <memory>

// The orders window of a working session on five documents: orders 1, 2
// and 4, calculation 3 and proposal 5, all of today; order 1 of the client
// "Иванов", order 2 numbered "A-7", order 4 of "O'Brien".
class OffersWindowTest : public DMTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TViewOffersF &Window() { return *FWindow; }
    // The window gone and made again, as at the next start, with Between
    // run while there is none.
    void ReopenWindow(const std::function<void()> &Between = {});

private:
    std::unique_ptr<TViewOffersF> FWindow;
};
