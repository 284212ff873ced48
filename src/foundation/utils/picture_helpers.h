#pragma once

#include "platform/short_picture.h"

#include <QByteArray>
#include <QString>

class QImage;

// Pictures held in byte streams (files, blobs, settings) and re-encoded
// between formats. A stream that holds no picture Qt can read, or one that
// IsShortPicture finds short, raises EConvertError.

// Decodes the stream's picture (any format) and gives the bitmap that
// picture as a bitmap file keeps it (without transparency).
void ConvertImageToBmp(QImage &Bitmap, const QByteArray &Stream);
// Replaces the stream's picture by the same picture in the format of the
// file extension (".png", "jpg", ".bmp", ...).
void ConvertBitmapStream(QByteArray &Stream, const QString &Extension);
// Replaces the stream's content by the bitmap encoded as PNG.
void BitmapToStream(const QImage &Bitmap, QByteArray &Stream);
// Replaces the stream's content by the bitmap as a plain bitmap file (BMP).
void PlainBitmapToStream(const QImage &Bitmap, QByteArray &Stream);
// The same file, smaller where it can be: a picture without transparency
// (QImage::Format_RGB32) of at most 256 colours becomes an 8-bit bitmap
// compressed by runs (BI_RLE8), which every bitmap reader opens; a drawing
// of lines and text takes some kilobytes in place of three bytes a pixel.
// Any other picture is written plain. The colours stay exactly.
void CompactBitmapToStream(const QImage &Bitmap, QByteArray &Stream);
// When the stream is not empty: decodes its picture, replaces its content by
// the picture as PNG and gives the picture that image.
void PictureFromBitmapStream(QByteArray &Stream, QImage &Picture);
// Cuts the bitmap down to the rectangle with that top left corner and size.
void CropBitmap(QImage &Bitmap, int X, int Y, int Width, int Height);
// Resizes the bitmap to that size, stretching its content.
void StretchBitmap(QImage &Bitmap, int Width, int Height);
