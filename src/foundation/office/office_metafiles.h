#pragma once

#include <QByteArray>
#include <QImage>

// Windows metafiles (WMF, EMF) drawn into bitmaps by the office's graphic
// filters, in the office without windows. Main thread only.

// The bitmap of the metafile at the size it declares. Raises EConvertError
// saying that LibreOffice is needed when the office program is missing, and
// with the office's reason when it cannot draw the metafile. Drawings are
// kept for the process, so a picture shown again costs no second trip.
QImage OfficeMetafilePicture(const QByteArray &Bytes);

// Makes the office the renderer of every metafile the program shows.
void InstallOfficeMetafileRenderer();
