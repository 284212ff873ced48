#pragma once

#include <QByteArray>

class QImage;

// Whether the stream is a picture whose data is shorter than its header
// promises: a bitmap file (BMP) with fewer pixel bytes than its header gives,
// or whose run codes end before its last row or paint fewer pixels than it
// has (skipping the rest by line ends and deltas), or a JPEG file whose scans
// hold less than a bit for each block of its frame, or any picture that
// claims more pixels than any coding packs into its bytes (a GIF counts
// its whole screen). Qt's readers make up what is missing, so a few bytes
// could claim a picture of hundreds of megabytes.
bool IsShortPicture(const QByteArray &Stream);
// Loads the stream's picture into Picture, unless it is short (a damaged
// file, refused before it is decoded) or cannot be read; whether it did.
// Picture is left as it was when not. Format names the stream's format
// (nullptr: Qt tells it).
bool LoadWholePicture(QImage &Picture, const QByteArray &Stream, const char *Format = nullptr);
