#pragma once

#include "model/line_model/line_geometry.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <vector>

class QPainter;
class TLineModel;

// What the opening-type editor keeps between its pictures: the opening its
// buttons show (0 none since it was activated), the openings drawn red, and
// the scale of the last opening picture, by which clicks on it are placed.
struct OpeningTypesState {
    static constexpr int MaxOpening = 10000;

    int EditedOpening = 0;
    std::vector<char> OpeningSelected = std::vector<char>(MaxOpening + 1, 0);
    double OpeningPictureScale = 0;

    bool Selected(int Opening) const;
    void SetSelected(int Opening, bool On);
    // ClearVidil: no opening of 1..CConturS of the model is selected.
    void ClearVidil(const TLineModel &Model);
};

// The program's opening-type editor state.
OpeningTypesState &OpeningTypes();

// RisovSost: regions 1..Ugols of the model with the marks of their opening
// types, outlined; the selected ones red and on top. The picture is scaled
// to the construction's contours, 5 pixels in; without contours, or when the
// picture has no room, it stays white.
void RisovSost(const TLineModel &Model, OpeningTypesState &State, QImage &Image, int Ugols);

// The last opening of 1..CContur whose outline holds the pixel of the last
// picture; 0 when none does.
int OpeningAtPixel(const TLineModel &Model, const OpeningTypesState &State, QPoint Pixel);

// The mark of an opening type in Box (drawing units), in the painter's pen:
// wedges, sliding arrows, the fixed cross; with Shtulp the side-hung marks
// get the shtulp line. P places a point of the box on the picture.
void DrawOpeningTypeMark(QPainter &Painter, int Code, const LineBox &Box, bool Shtulp,
                         const std::function<QPoint(double X, double Y)> &P);
