/*
 * Turns drawing units into whole picture pixels for the classic drawing, from the zoom and origin
 * of the shared drawing state.
 */
#include "designer/classic/classic_drawing_context.h"

#include "editor/draw/zk_canvas.h"
#include "model/line_model/line_model.h"
#include "platform/errors.h"

int RoundPixel(double Value)
{
    if (const std::optional<int> pixel = PixelOf(Value))
        return *pixel;
    throw ERangeError(QStringLiteral("{Координата рисунка вне допустимого диапазона: %s}"),
                      {QString::number(Value)});
}

double ClassicDrawingContext::UnitK() const
{
    return Model ? Model->DrawScale() : 1.0;
}

int ClassicDrawingContext::PixelX(double X, double Shift) const
{
    // The origin is added after rounding: 10.3 at zoom 2 with shift 0.5 rounds to 21, and an
    // origin of 5 makes 26.
    return RoundPixel(X * State.DrawZoom + Shift) + State.DrawOriginX;
}

int ClassicDrawingContext::PixelY(double Y, double Shift) const
{
    return RoundPixel(Y * State.DrawZoom + Shift) + State.DrawOriginY;
}
