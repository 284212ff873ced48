// Feeds arbitrary scans to the barcode station's decoder: the barcode field
// split into tokens (a leading zero expanded), each token decoded by its
// rule. Refused only with the system's exceptions. The tokens the station
// writes from a decoded code name what the code named: a row code's piece
// token gives back its NOR and CQ, a construction piece and a position
// written again decode to the same numbers.
//
// The bytes: a byte whose bit 0 makes every code free text, then the field
// as UTF-8.

#include "platform/errors.h"
#include "production/scan_code.h"
#include "production/scan_tokens.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Expect(bool holds)
{
    if (!holds)
        std::abort();
}

// The piece token of a construction decodes to the construction and numbers it was written from.
void CheckPieceToken(qint64 Construction, int NOR, int CQ)
{
    const ScanCode piece = DecodeScanCode(ConstructionPieceToken(Construction, NOR, CQ), false);
    Expect(piece.Kind == ScanKind::ConstructionPiece && piece.ConstructionID == Construction && piece.PieceNOR == NOR
           && piece.PieceCQ == CQ);
}

void CheckWrittenTokens(const ScanCode &Code)
{
    switch (Code.Kind) {
    case ScanKind::RowCode:
        // the station finds the construction by the row; any ID will do here
        for (const qint64 construction : {qint64(101), qint64(1) << 40})
            CheckPieceToken(construction, Code.RowNOR, Code.RowCQ);
        break;
    case ScanKind::ConstructionPiece:
        CheckPieceToken(Code.ConstructionID, Code.PieceNOR, Code.PieceCQ);
        break;
    case ScanKind::Position: {
        const ScanCode position = DecodeScanCode(PositionToken(Code.Construction, Code.Number), false);
        Expect(position.Kind == ScanKind::Position && position.ConstructionID == Code.ConstructionID
               && position.Number == Code.Number);
        break;
    }
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool freeScan = data[0] & 1;
    ScanTokens tokens(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    int area = -1;
    QString token;
    while (tokens.Next({}, area, token)) {
        ScanCode code;
        try {
            code = DecodeScanCode(token, freeScan);
        } catch (const Exception &) {
            continue;
        }
        try {
            CheckWrittenTokens(code); // a token the station writes always decodes
        } catch (const Exception &) {
            std::abort();
        }
    }
    return 0;
}
