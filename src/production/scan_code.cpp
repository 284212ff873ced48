/*
 * Decodes a scanned token into a ScanCode by its leading characters and builds the tokens of
 * positions and construction pieces in the opposite direction. DecodeScanCode chooses the kind,
 * and a helper cuts the longer forms apart by character positions counted from both ends, so that
 * an ID in the middle may have any length. The builders must keep the widths that the helpers cut
 * by. Number parts that do not fit raise the conversion error, so a caller gets either a whole
 * ScanCode or an exception.
 */
#include "production/scan_code.h"

#include "calc/matlist/form4.h"
#include "data/batch_levels.h"
#include "platform/errors.h"
#include "reports/barcode_texts.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

[[noreturn]] void RaiseNotANumber(const QString &Text)
{
    throw EConvertError(QStringLiteral("Ошибка конвертации числа: %s"), {Text});
}

// An ID the code carries in decimal digits.
qint64 DecimalNumber(const QString &Text)
{
    // Only the ASCII digits pass: isDigit alone accepts digits of other scripts, and toLongLong
    // alone would take a sign or surrounding spaces. Empty text fails here, a value too large for
    // 64 bits in the conversion.
    bool ok = !Text.isEmpty();
    for (const QChar c : Text)
        ok = ok && c.isDigit() && c.unicode() < 128;
    const qint64 value = ok ? Text.toLongLong(&ok) : 0;
    if (!ok)
        RaiseNotANumber(Text);
    return value;
}

// A decimal number of the code below Limit: the station writes it again
// into a token of fixed width, where a larger one would name another item.
int DecimalBelow(const QString &Text, qint64 Limit)
{
    // Limit itself is refused: with 36 * 36 the largest value accepted is 1295, which is ZZ in
    // base 36.
    const qint64 value = DecimalNumber(Text);
    if (value >= Limit)
        RaiseNotANumber(Text);
    return int(value);
}

int Base36Number(const QString &Text)
{
    const qint64 value = Base36ToInt(Text);
    // Checked in 64 bits before the cast, which would otherwise cut a large value down to another
    // number.
    if (value > std::numeric_limits<int>::max())
        RaiseNotANumber(Text);
    return int(value);
}

// Width is the least number of digits; a larger value takes more, as 123 gives 3F with width 1.
QString Base36(qint64 Value, int Width)
{
    QString text;
    IntToBase36(Width, text, Value);
    return text;
}

// Characters From to To (1-based, both included), clamped to the text.
QString Characters(const QString &Text, qsizetype From, qsizetype To)
{
    // Characters 2 to 3 of "33F07" are "3F". A token too short for its form gives an empty text
    // here, not an access outside it.
    const qsizetype begin = std::max<qsizetype>(From - 1, 0);
    const qsizetype end = std::min(To, Text.size());
    return end > begin ? Text.mid(begin, end - begin) : QString();
}

// The test for an empty token comes first because front() needs a character.
bool BeginsWithin(const QString &Token, char First, char Last)
{
    return !Token.isEmpty() && Token.front() >= QLatin1Char(First) && Token.front() <= QLatin1Char(Last);
}

ScanCode RowCode(const QString &Token)
{
    // "Z12K3Q2R1" becomes "12;3;2;1": order 12, row 3, CQ 2, NOR 1. The letters only separate; the
    // place of a part decides its meaning.
    QString text = Token;
    text.remove(QLatin1Char('Z'));
    for (const char separator : {'K', 'Q', 'R'})
        text.replace(QLatin1Char(separator), QLatin1Char(';'));
    const QStringList parts = text.split(QLatin1Char(';'));
    ScanCode code{.Kind = ScanKind::RowCode, .Code = Token};
    code.OrderText = parts.at(0);
    // A code without a row part yields an empty text here and raises the conversion error. The
    // limit is formed in qint64, since adding 1 to the largest int would overflow.
    code.Row = DecimalBelow(parts.value(1), qint64(std::numeric_limits<int>::max()) + 1);
    // the piece token holds NOR in one base-36 digit and CQ in two
    if (parts.size() > 2)
        code.RowCQ = DecimalBelow(parts.at(2), 36 * 36);
    if (parts.size() > 3)
        code.RowNOR = DecimalBelow(parts.at(3), 36);
    return code;
}

ScanCode ProductCode(const QString &Token)
{
    // The construction lies between the first character and the last two: "13F07" gives 3F, ID
    // 123. The key is the whole token.
    ScanCode code{.Kind = ScanKind::Product, .Code = Token, .ItemKey = Token};
    code.Construction = Characters(Token, 2, Token.size() - 2);
    code.ConstructionID = Base36ToInt(code.Construction);
    return code;
}

ScanCode ProfilePieceScanCode(const QString &Token)
{
    QString construction, bar, copy;
    DecodeBarCode(Token, construction, bar, copy);
    ScanCode code{.Kind = ScanKind::ProfilePiece, .Code = Token};
    code.Construction = construction;
    code.ConstructionID = Base36ToInt(construction);
    // Construction 3F and bar 2 give the key "3F_2"; the copy number stays out of it, so all
    // copies of a piece share one key.
    code.ItemKey = construction + QLatin1Char('_') + bar;
    code.CopyNumber = Base36Number(copy);
    return code;
}

ScanCode Batch(const QString &Token)
{
    const QString third = Token.mid(2, 1);
    const qint64 digit = DecimalNumber(third);
    ScanCode code{.Kind = ScanKind::Batch, .Code = Token, .BatchTable = BatchLevelTable(1), .BatchType = 920};
    // The third character chooses the level: "92215" takes BatchLevelTable(3), type 922 and ID 15.
    // For 0, or a digit from BatchLevelCount up, the first table and 920 stay.
    if (digit >= 1 && digit < BatchLevelCount) {
        code.BatchTable = BatchLevelTable(int(digit) + 1);
        code.BatchType += int(digit);
    }
    code.ID = DecimalNumber(Token.mid(3));
    return code;
}

// Reverses PositionToken: "33F07" gives construction 3F and number 7.
ScanCode Position(const QString &Token)
{
    ScanCode code{.Kind = ScanKind::Position, .Code = Token};
    code.Construction = Characters(Token, 2, Token.size() - 2);
    code.ConstructionID = Base36ToInt(code.Construction);
    code.Number = Base36Number(Token.right(2));
    return code;
}

ScanCode RackCell(const QString &Token)
{
    // The second character says how many characters at the end are the cell: "5212304" has 2 of
    // them, so the rack is 123 and the cell 4. With 0 the whole rest is the rack. At most 9 digits
    // can be announced, so the cell fits an int.
    const int digits = int(DecimalNumber(Token.mid(1, 1)));
    const QString rack = Characters(Token, 3, Token.size() - digits);
    ScanCode code{.Kind = ScanKind::RackCell, .Code = Token};
    code.RackID = DecimalNumber(rack);
    code.Cell = digits > 0 ? int(DecimalNumber(Token.right(digits))) : 0;
    return code;
}

ScanCode ConstructionPiece(const QString &Token)
{
    // Reverses ConstructionPieceToken: "63F102" gives construction 3F, NOR 1 from the third
    // character from the end, and CQ 2 from the last two.
    ScanCode code{.Kind = ScanKind::ConstructionPiece, .Code = Token};
    code.Construction = Characters(Token, 2, Token.size() - 3);
    code.ConstructionID = Base36ToInt(code.Construction);
    code.PieceNOR = Base36Number(Characters(Token, Token.size() - 2, Token.size() - 2));
    code.PieceCQ = Base36Number(Token.right(2));
    return code;
}

ScanCode OrderItem(const QString &Token)
{
    // Here the number of fixed width stands before the ID: "8053F" is number 5 of order 3F.
    ScanCode code{.Kind = ScanKind::OrderItem, .Code = Token};
    code.OrderNumber = Token.mid(3);
    code.OrderID = Base36ToInt(code.OrderNumber);
    code.Number = Base36Number(Token.mid(1, 2));
    return code;
}

} // namespace

QString ExpandLeadingZero(const QString &Token)
{
    if (!Token.startsWith(QLatin1Char('0')))
        return Token;
    bool ok = false;
    // A token such as "0A1" does not convert and is returned unchanged, as is one too large for 64
    // bits.
    const qint64 value = Token.toLongLong(&ok);
    if (!ok)
        return Token;
    return Base36(value, 1);
}

ScanCode DecodeScanCode(const QString &Token, bool FreeScan)
{
    // FreeScan has to be tested first, as it overrides every prefix. The prefixes below exclude
    // one another, so their order does not affect the result.
    if (FreeScan || Token.startsWith(QLatin1Char('F')))
        return ScanCode{.Kind = ScanKind::FreeText, .Code = Token, .Construction = QStringLiteral("0")};
    if (Token.startsWith(QLatin1Char('Z')))
        return RowCode(Token);
    if (Token.startsWith(QLatin1Char('1')))
        return ProductCode(Token);
    // The token inside is only handed back in Next; it is not decoded here, so its kind is still
    // unknown to the caller.
    if (BeginsWithin(Token, 'K', 'P'))
        return ScanCode{.Kind = ScanKind::Checked, .Code = Token, .Next = CheckedBarCode(Token)};
    if (BeginsWithin(Token, 'A', 'E') || Token.startsWith(QLatin1Char('4')))
        return ProfilePieceScanCode(Token);
    if (Token.startsWith(QLatin1Char('2')))
        return ScanCode{.Kind = ScanKind::Error, .Code = Token, .ID = DecimalNumber(Token.mid(1))};
    if (Token.startsWith(QLatin1String("91")))
        return ScanCode{.Kind = ScanKind::Employee, .Code = Token, .ID = DecimalNumber(Token.mid(2))};
    if (Token.startsWith(QLatin1String("92")))
        return Batch(Token);
    if (Token.startsWith(QLatin1Char('3')))
        return Position(Token);
    if (Token.startsWith(QLatin1Char('5')))
        return RackCell(Token);
    if (Token.startsWith(QLatin1Char('6')))
        return ConstructionPiece(Token);
    if (Token.startsWith(QLatin1String("93")))
        return ScanCode{.Kind = ScanKind::Print, .Code = Token, .ID = DecimalNumber(Token.mid(2))};
    if (Token.startsWith(QLatin1Char('8')))
        return OrderItem(Token);
    // Reached, for example, by an empty token or one that starts with 0, 7 or 90.
    throw Exception(QStringLiteral("Неверный тип штрихкода!"));
}

// Position reads the last two characters as the number, so PosNo must stay below 1296 to fit.
QString PositionToken(const QString &Construction, int PosNo)
{
    return QLatin1Char('3') + Construction + Base36(PosNo, 2);
}

// NOR must stay below 36 and CQ below 1296, the limits RowCode enforces; a wider number would
// shift the places ConstructionPiece cuts at.
QString ConstructionPieceToken(qint64 ConstructionID, int NOR, int CQ)
{
    return QLatin1Char('6') + Base36(ConstructionID, 1) + Base36(NOR, 1) + Base36(CQ, 2);
}
