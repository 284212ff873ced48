#pragma once

#include <QPixmap>

// The maker's logo: a window's cross on a blue square, Size pixels a side.
QPixmap MakerLogo(int Size);

// The two products the login window shows, each Width x Height pixels: a
// window with a fixed field and a turn-tilt sash, and an entrance door.
enum class MakerProduct { Window, Door };
QPixmap ProductPicture(MakerProduct Product, int Width, int Height);
