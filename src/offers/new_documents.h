#pragma once

#include <array>
#include <functional>

#include <QString>

class TDM;

// The orders window's new order and new production batch.
class NewDocuments {
public:
    // What a new order asks of the session: the user's default margins of
    // price groups 1 to 9, the client picker (the chosen ID, 0 or less for
    // none) and the window's add-positions command.
    struct Session {
        std::array<double, 9> DefaultMargins{};
        std::function<int()> PickClient;
        std::function<void()> AddPositions;
    };

    NewDocuments(TDM &DM, Session Session);

    // Appends, numbers and posts a new order of the shown kind with the
    // user's list values and margins, and its client's when one is chosen or
    // set; FromUser (the window's own command, not the pricing panel) may go
    // on into adding positions. Returns the new order's ID. A refused insert
    // or post leaves no order behind.
    int NewOffer(bool FromUser);
    // Appends and posts a new batch named Name, dated today, to the batch
    // list (the batches of the level the window shows).
    void NewPart(const QString &Name);

private:
    void FillNewOffer();

    TDM &FDM;
    Session FSession;
};
