#pragma once

class QPaintDevice;
class TZkImage;
class ZkDrawView;

// What a picture of a model shows (see ZkImageView::GetModelDraw).
struct ModelPicture {
    int DLevel = 9;
    int MarginX = 0;
    int MarginY = 0;
    int FontSizes = 0;
    int SizeDist = 0;
    int FColor = 0;
    int DrawContur = -1;
    bool HideLineNames = false;
    bool HideSizes = false;
    bool Draw3SizesOn9 = false;
    bool DivSizes = false;
};

// Paints level Picture.DLevel of the image on Canvas with the rendering pass,
// fitted on white, with the picture's drawing values. The image's level and
// drawing configuration and the view's canvas are as before afterwards, also
// when painting fails; when the view had a canvas of its own, it is painted
// again, so that the transform and the size records are the editor's own.
// A level other than 0 to 6 or 9, or a negative FColor, raises ERangeError
// before anything changes.
void DrawModelPicture(ZkDrawView &View, TZkImage &Image, QPaintDevice &Canvas,
                      const ModelPicture &Picture);
