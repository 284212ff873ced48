#pragma once

class OfferCommandHost;
class TDM;

// Moving the selected documents of the orders window to another kind
// (orders, calculations, work queue, proposals).
class DocumentMoves {
public:
    DocumentMoves(TDM &DM, OfferCommandHost &Host);

    // The move asks whether to give new numbers: automatic numbering is in
    // effect and the current document is a calculation.
    bool AsksForNewNumbers() const;
    // Each selected document in turn: every batch it belongs to must let
    // orders out (a refusal raises and leaves the documents before it
    // moved); it leaves its batches, becomes of Kind (0 to 3), gets a new
    // number when asked, and its history records the move.
    void MoveSelected(int Kind, bool NewNumbers);

private:
    void MoveCurrent(int Kind, bool NewNumbers);

    TDM &FDM;
    OfferCommandHost &FHost;
};
