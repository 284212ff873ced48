#pragma once

#include <QString>

// What one scanned token of a production label names. Numbers are read
// here, before anything reaches a query, so a code whose number part is no
// number fails with the conversion error and nothing is looked up.
enum class ScanKind {
    FreeText,
    RowCode,
    Product,
    Checked,
    ProfilePiece,
    Error,
    Employee,
    Batch,
    Position,
    RackCell,
    ConstructionPiece,
    Print,
    OrderItem,
};

struct ScanCode {
    ScanKind Kind = ScanKind::FreeText;
    // The token as it was decoded; recorded as the pass's bid.
    QString Code{};
    // Product code or profile piece: the key of barsparams and of the
    // positions' IDS ("construction_bar" for a piece).
    QString ItemKey{};
    // The construction in base 36 as the code carries it, and its ID.
    QString Construction{};
    qint64 ConstructionID = 0;
    // Profile piece: the copy number.
    int CopyNumber = 0;
    // Position number (position code) or order-level number.
    int Number = 0;
    // Construction piece.
    int PieceNOR = 0;
    int PieceCQ = 0;
    // Order-level item: the order in base 36 and its ID.
    QString OrderNumber{};
    qint64 OrderID = 0;
    // Checked code: the token it stands for.
    QString Next{};
    // Row code: the order's text number, the row (1-based), CQ and NOR.
    QString OrderText{};
    int Row = 1;
    int RowCQ = 1;
    int RowNOR = 1;
    // Error, employee, batch or report: the ID the code names.
    qint64 ID = 0;
    // Batch: its table (parts, parts1 .. parts4) and item type.
    QString BatchTable{};
    int BatchType = 0;
    // Rack cell: the rack ID and the cell.
    qint64 RackID = 0;
    int Cell = 0;
};

// The longest code the pass can keep (the bid column).
inline constexpr int MaxScanCodeLength = 80;

// A token of decimal digits that starts with "0" becomes the base-36 text of
// its value ("0123" gives "3F"); any other token stays as it is.
QString ExpandLeadingZero(const QString &Token);

// Decodes an upper-case token by the first rule that fits it; with FreeScan
// every token is free text. A token of no known form raises "Неверный тип
// штрихкода!", a checked code with a wrong check character "Неверная
// контрольная сумма штрихкода!", a number part that does not convert
// "Ошибка конвертации числа: ".
ScanCode DecodeScanCode(const QString &Token, bool FreeScan);

// The tokens other codes stand for: a position of a construction (position
// number of width 2) and a piece of a construction (NOR width 1, CQ width 2).
QString PositionToken(const QString &Construction, int PosNo);
QString ConstructionPieceToken(qint64 ConstructionID, int NOR, int CQ);
