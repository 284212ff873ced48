/*
 * Turns a construction ID of the form order_construction and a quantity into barcode text, and
 * splits such text back into its parts. The first character names the form, which tells
 * DecodeBarCode how many characters at the end belong to the construction and the quantity; the
 * rest is the order. IDToBarCodeCRC adds a check character to the lettered forms and shifts their
 * letter to mark it. Scanned text goes through CheckedBarCode first, which undoes both, and then
 * to DecodeBarCode.
 */
#include "reports/barcode_texts.h"

#include "calc/matlist/form4.h"
#include "foundation/utils/crc32.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

// Moves the form letters A to E to K to O, so a checked code can be told from a plain one.
constexpr int CheckFormShift = 10;

QString Base36(qint64 Value)
{
    QString text;
    IntToBase36(1, text, Value);
    return text;
}

// A part of the fixed form: three characters, padded with zeros. A longer
// part cannot be cut without naming another construction, so it is refused.
QString Pad3(const QString &Part, const QString &ID)
{
    if (Part.size() > 3)
        throw EConvertError(QStringLiteral("{Слишком длинная часть штрихкода}: %s"), {ID});
    return Part.rightJustified(3, QLatin1Char('0'));
}

QString TwoDigits(qint64 Value)
{
    return QString::number(Value).rightJustified(2, QLatin1Char('0'));
}

// The letter records both lengths, since the parts follow each other without a separator. A
// quantity of 36 is 10 in base 36, so with a one-character construction it gives C. All other
// lengths take the padded form E.
QChar FormLetter(qsizetype ConstructionLength, qsizetype QuantityLength)
{
    if (ConstructionLength == 1 && QuantityLength == 1)
        return QLatin1Char('A');
    if (ConstructionLength == 2 && QuantityLength == 1)
        return QLatin1Char('B');
    if (ConstructionLength == 1 && QuantityLength == 2)
        return QLatin1Char('C');
    if (ConstructionLength == 2 && QuantityLength == 2)
        return QLatin1Char('D');
    return QLatin1Char('E');
}

QChar Shifted(QChar Letter, int By)
{
    return QChar(char16_t(Letter.unicode() + By));
}

// The last base-36 digit of the text's CRC-32 read as a signed number.
QChar CheckCharacter(const QString &Text)
{
    return Base36(qint32(CRC32OfChars(0, Text))).back();
}

// Count characters from From, both clamped to the text.
QString Slice(const QString &Text, qsizetype From, qsizetype Count)
{
    const qsizetype begin = std::clamp<qsizetype>(From, 0, Text.size());
    // Text that is too short gives empty parts: three characters split by 3 and 3 yield a count of
    // -4 for the order, and end is raised to begin.
    const qsizetype end = std::clamp<qsizetype>(From + Count, begin, Text.size());
    return Text.mid(begin, end - begin);
}

// Reads from the end and skips the form character. A1A23 with lengths 1 and 1 gives order 1A,
// construction 2 and quantity 3. Leading zeros are dropped from the order only, so form E returns
// its other parts padded.
void SplitByLengths(const QString &BarCode, int QB, int QQ, QString &CID, QString &BID, QString &Q)
{
    const qsizetype size = BarCode.size();
    CID = Slice(BarCode, 1, size - 1 - QB - QQ);
    CID.remove(0, std::find_if(CID.cbegin(), CID.cend(), [](QChar c) { return c != QLatin1Char('0'); }) - CID.cbegin());
    BID = Slice(BarCode, size - QB - QQ, QB);
    Q = Slice(BarCode, size - QQ, QQ);
}

} // namespace

// For 1A_2 and quantity 3 the result is A1A23, or 4460203 with D10, where 1A becomes 46. An ID
// without an underscore is returned unchanged.
QString IDToBarCode(const QString &ID, int Q, bool D10)
{
    const qsizetype separator = ID.indexOf(QLatin1Char('_'));
    if (separator < 0)
        return ID;
    const QString order = ID.left(separator);
    const QString construction = ID.mid(separator + 1);
    const QString quantity = Base36(Q);
    if (D10) {
        return QLatin1Char('4') + QString::number(Base36ToInt(order)) + TwoDigits(Base36ToInt(construction)) +
               TwoDigits(Base36ToInt(quantity));
    }
    const QChar form = FormLetter(construction.size(), quantity.size());
    if (form == QLatin1Char('E'))
        return form + order + Pad3(construction, ID) + Pad3(quantity, ID);
    return form + order + construction + quantity;
}

QString IDToBarCodeCRC(const QString &ID, int Q, bool D10)
{
    const QString text = IDToBarCode(ID, Q, D10);
    if (text.isEmpty() || text.front() < QLatin1Char('A') || text.front() > QLatin1Char('E'))
        return text;
    const QString moved = Shifted(text.front(), CheckFormShift) + text.mid(1);
    // The check character is computed over the text with its letter already shifted;
    // CheckedBarCode has to compare it before shifting back.
    return moved + CheckCharacter(moved);
}

void DecodeBarCode(const QString &BarCode, QString &CID, QString &BID, QString &Q, int QB, int QQ)
{
    // Given lengths take precedence over the form character, which is still skipped.
    if (QB > 0 || QQ > 0) {
        SplitByLengths(BarCode, QB, QQ, CID, BID, Q);
        return;
    }
    if (BarCode.isEmpty())
        return;
    switch (BarCode.front().unicode()) {
    case u'A':
        return SplitByLengths(BarCode, 1, 1, CID, BID, Q);
    case u'B':
        return SplitByLengths(BarCode, 2, 1, CID, BID, Q);
    case u'C':
        return SplitByLengths(BarCode, 1, 2, CID, BID, Q);
    case u'D':
        return SplitByLengths(BarCode, 2, 2, CID, BID, Q);
    case u'E':
        return SplitByLengths(BarCode, 3, 3, CID, BID, Q);
    case u'4':
        SplitByLengths(BarCode, 2, 2, CID, BID, Q);
        CID = Base36(StrToInt64(CID));
        BID = Base36(StrToInt64(BID));
        Q = Base36(StrToInt64(Q));
        return;
    default:
        // An unknown form, like an empty code, leaves the three results as the caller set them.
        return;
    }
}

QString CheckedBarCode(const QString &Scanned)
{
    if (Scanned.isEmpty() || Scanned.front() < QLatin1Char('K') || Scanned.front() > QLatin1Char('P'))
        return Scanned;
    const QString checked = Scanned.chopped(1);
    // The length is tested first, so a lone letter with no check character is refused too.
    if (Scanned.size() < 2 || CheckCharacter(checked) != Scanned.back())
        throw Exception(QStringLiteral("Неверная контрольная сумма штрихкода!"));
    return Shifted(Scanned.front(), -CheckFormShift) + checked.mid(1);
}
