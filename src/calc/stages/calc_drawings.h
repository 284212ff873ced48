#pragma once

#include <QImage>

class TECXMLParser;
class TXMLItem;
class TZkImage;

// The pictures of a calculated product that its reports show, drawn through
// the image's view (ZkImageView) onto off-screen pictures and kept as bitmaps
// in LogoCD, panes_images and constructions_arc (see CompactBitmapToStream).
// The pane and sash pictures are drawn in the environment's PaneImages and
// SashImages, each entry freed once its picture is stored, so that a
// product's many pictures are never held uncompressed together. Doc is the
// image's model document. Without a view the pictures stay white.
//
// Modes of DrawConstrForReport: 1 the product, 2 the arched profile pieces,
// 3 the additional drawings of AdDrawing, 4 the glass panes, 5 the sashes,
// 6 the frames, 7 the thumbnail, 8 the product with the level-6 sizes;
// another mode draws nothing. Sel1 picks the additional drawing (3) or the
// frame (6), Sel2 the sash (5), Sel3 the pane (4): 0 all of them, k the one
// of index k - 1. A pane or sash beyond the picture entries, or a picture
// whose size is no 32-bit number, raises ERangeError naming it.
void DrawConstrForReport(TZkImage &Image, TECXMLParser &Doc, int Mode, int Sel1, int Sel2, int Sel3);
// Modes 1 to 6 with everything selected.
void DrawConstrAllModes(TZkImage &Image, TECXMLParser &Doc);

// The picture with dimension lines of an arched piece of a result list (the
// piece of position Index in List, its reference line the first two Points),
// with the straight pieces bent together with it, and its constructions_arc
// row. A straight piece gives an empty picture and no row.
QImage DrawProfilePiece(TZkImage &Image, int Index, int Nor, const TXMLItem &List, const TXMLItem &Piece,
                        int Nos);
// The picture alone, without a row: a white picture when the image has no
// view, an empty one for a straight piece.
QImage DrawProfilePiecePicture(TZkImage &Image, int Index, const TXMLItem &List, const TXMLItem &Piece);
// The same for an impost piece in a sash, given by its line (X1, Y1, X2, Y2, R).
void DrawArcLinePiece(TZkImage &Image, int Nor, const TXMLItem &Piece, int Nos);
