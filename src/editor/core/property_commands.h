#pragma once

class TXMLItem;
class TZkImage;

// The editor's property commands on the selection of a model: the profile
// dialog of a contour bar or a line, radii and arc heights.
class PropertyCommands {
public:
    explicit PropertyCommands(TZkImage &Image)
        : FImage(Image)
    {
    }

    // The profile of the selected contour edge on level 1, 2 or 4.
    void EditBarProperties();
    // The profile of the selected line, of new lines (no selection) or of
    // accessory lines, on level 0, 1, 3 or 6; ShowF offers the size panel
    // on level 0.
    void EditLineProperties(bool ShowF);
    // Vertices have no properties of their own.
    void EditVertexProperties() {}
    // The radius, and the arc height, of the selected contour edge on level 0
    // or the selected line; the Ok steps act for ModalResult 1 only, on
    // the item and size that QuerySize() holds. A radius below half the
    // chord is refused before any change.
    void SetupRadius();
    void SetupRadiusOk(int ModalResult);
    void SetupArcHeight();
    void SetupArcHeightOk(int ModalResult);

private:
    // The selected contour edge's start vertex, or nullptr.
    TXMLItem *SelectedEdgeStart() const;
    // The selected line, or nullptr.
    TXMLItem *SelectedLine() const;
    // What carries the radius of the selection: the line, or the edge's
    // start vertex on level 0.
    TXMLItem *SelectedArcItem() const;

    TZkImage &FImage;
};
