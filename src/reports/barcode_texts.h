#pragma once

#include <QString>

// Short texts of production labels: one construction of one order and a piece
// counter. The barcode station reads them back by the same rules, so both
// sides must agree character for character.

// ID is "order_construction" in base 36, Q the piece counter. An ID without
// "_" comes back as it is; D10 asks for the decimal form "4...".
QString IDToBarCode(const QString &ID, int Q, bool D10 = false);
// The letter form with its first letter moved ten places on (A to K, ...) and
// a check character appended; other texts as IDToBarCode gives them.
QString IDToBarCodeCRC(const QString &ID, int Q, bool D10 = false);
// Splits a label text into its order, construction and quantity parts: by the
// given lengths, or by the form its first character names. A text of another
// form leaves the parts as they were.
void DecodeBarCode(const QString &BarCode, QString &CID, QString &BID, QString &Q, int QB = 0, int QQ = 0);
// A scanned text of the check form (first letter K to P) verified and turned
// back into its letter form; any other text comes back unchanged.
QString CheckedBarCode(const QString &Scanned);
