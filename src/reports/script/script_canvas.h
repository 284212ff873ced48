#pragma once

#include <QImage>
#include <QPainter>

#include <memory>

// The canvas of a script's bitmap: a painter on the bitmap's image with the
// font's escapement in tenths of a degree, anticlockwise, as text is turned.
// The canvas made last and still alive is the one a script has open.
class ScriptCanvas {
public:
    explicit ScriptCanvas(QImage &image);
    ~ScriptCanvas();
    ScriptCanvas(const ScriptCanvas &) = delete;
    ScriptCanvas &operator=(const ScriptCanvas &) = delete;

    QPainter &Painter() { return FPainter; }
    int Escapement() const { return FEscapement; }
    void SetEscapement(int tenths) { FEscapement = tenths; }

    // The elliptical arc in the rectangle (X1,Y1)-(X2,Y2) from the ray
    // towards (X3,Y3) anticlockwise to the ray towards (X4,Y4).
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void TextOut(int X, int Y, const QString &Text);

    // Null when no canvas is open.
    static ScriptCanvas *Open();

private:
    QPainter FPainter;
    int FEscapement = 0;
};

// TBitMap of scripts: an image and, once asked for, its canvas, which
// lives as long as the bitmap and goes on drawing on a replaced image.
struct ScriptBitmap {
    QImage Image{1, 1, QImage::Format_RGB32};
    std::unique_ptr<ScriptCanvas> CanvasHolder;

    ScriptCanvas &Canvas();
    void ReplaceImage(const QImage &image);
};
