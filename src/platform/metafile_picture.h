#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <functional>

// Windows metafiles as pictures: placeable and standard metafiles (WMF) and
// enhanced metafiles (EMF). Qt reads neither; a renderer that a higher layer
// installs turns one into a bitmap.

// Whether the bytes begin like a metafile of one of the three kinds.
bool IsMetafile(QByteArrayView Bytes);
// ".emf" for an enhanced metafile, ".wmf" for the others.
QString MetafileSuffix(QByteArrayView Bytes);

// Turns metafile bytes into a bitmap or raises EConvertError saying why not.
using MetafileRenderer = std::function<QImage(const QByteArray &Bytes)>;
void SetMetafileRenderer(MetafileRenderer Renderer);

// The bitmap of a metafile. Raises EConvertError with the reason when no
// renderer is installed or it cannot draw the metafile.
QImage RenderMetafile(const QByteArray &Bytes);

// The picture of the bytes, metafiles included; format names the format of
// the other pictures (nullptr: Qt tells it). Raises EConvertError with the
// reason when the bytes hold no picture that can be shown, a damaged one
// (IsShortPicture) included.
QImage DecodePicture(const QByteArray &Bytes, const char *Format = nullptr);
// The picture of a file, as DecodePicture; raises EFileError when the file
// cannot be read.
QImage LoadPictureFile(const QString &FileName);
