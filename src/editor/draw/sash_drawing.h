#pragma once

class TXMLItem;
class TZkImage;
class ZkSurface;

// The opening symbol of a sash inside its inner contour SContur (model
// coordinates): the hinged kinds' lines to the middle of a side, the sliding
// kinds' arrows and, for a shtulp sash (Shtulp 1), a double dash-dot line
// along its meeting side. Drawn twice: wide in the background colour BColor,
// so that it stays readable over fills, then thin in the drawing black; the
// pen is 1 pixel, solid and black afterwards. Codes other than 1, 2, 4, 5, 6
// and 8 to 14 draw nothing, as does DrawS1 false; DrawS2 adds nothing.
void DrawSash(ZkSurface &Surface, const TZkImage &Image, const TXMLItem &SContur, int SCode,
              int Shtulp, bool DrawS1, bool DrawS2);
