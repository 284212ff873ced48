#pragma once

#include <vector>

class TXMLItem;
class TZkImage;
struct DivParams;

// Equal openings and the division of openings, on the contours selected on
// the current level (its ContursSelect).
class ContourDivision {
public:
    explicit ContourDivision(TZkImage &Image)
        : FImage(Image)
    {
    }

    // Makes the selected contours equally wide when they stand in a row, or
    // equally high in a column, each measured by the contour of SizeConturs
    // that holds it, by moving the lines between them; then rebuilds the
    // levels up to the current one. Leaves its working lists Query and
    // DimConturs in the level. Refuses, before any change, a selection that
    // forms neither a row nor a column or whose first contour lies in no
    // contour of SizeConturs.
    void AlignConturs(const TXMLItem *SizeConturs);
    // Asks the division through its prompt, offering the line
    // configurations of the level, and divides on OK.
    void AutoDivConturs();
    // With ModalResult 1 adds the rays (QL above 0), or the grid of QV
    // vertical and QH horizontal lines, to the selected contours; any other
    // result does nothing. A grid over contours that form neither a row nor
    // a column is refused before any change.
    void AutoDivContursOk(int ModalResult, const DivParams &Params);

private:
    std::vector<int> SelectedConturs() const;
    // Config/L<level>: the line configurations of the current level, or nullptr.
    const TXMLItem *LineConfigs() const;

    TZkImage &FImage;
};
