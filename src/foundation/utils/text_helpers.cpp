/*
 * Compares, joins, replaces and formats short texts and numbers. The functions keep no state
 * between calls and hand back new values, leaving their arguments unchanged. Two of them rest on
 * another here: StrReplace checks its arguments before ReplaceAllStr does the work, and
 * PointsDirection uses SameFloat.
 */
#include "foundation/utils/text_helpers.h"

#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

bool SameTextUpper(const QString &a, const QString &b)
{
    return TXMLItem::SameTextUpper(a, b);
}

QString RemoveLineBreaks(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.remove(QLatin1Char('\n'));
    return result;
}

bool EscapedInOneLine(QChar C)
{
    const QChar::Category category = C.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph;
}

QString OneLineText(const QString &Text, qsizetype MaxLength)
{
    QString line;
    // The extra character is room for the "…", which comes on top of MaxLength.
    line.reserve(std::min(Text.size(), MaxLength) + 1);
    for (const QChar c : Text) {
        const bool escaped = EscapedInOneLine(c);
        const QString written =
            !escaped     ? QString()
            : c == u'\n' ? QStringLiteral("\\n")
            : c == u'\r' ? QStringLiteral("\\r")
            : c == u'\t' ? QStringLiteral("\\t")
                         : QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper();
        // An escape is written whole or not at all: with MaxLength 3, "ab", a line feed and "cd"
        // give "ab…", since the two characters of "\n" would make four.
        if (line.size() + (escaped ? written.size() : 1) > MaxLength) {
            // Not half of a pair.
            if (!line.isEmpty() && line.back().isHighSurrogate())
                line.chop(1);
            return line + QStringLiteral("…");
        }
        if (escaped)
            line += written;
        else
            line += c;
    }
    return line;
}

QString AddStrValue(const QString &Str, const QString &Value, const QString &Delimiter)
{
    if (Str.isEmpty())
        return Value;
    if (Value.isEmpty())
        return Str;
    return Str + Delimiter + Value;
}

QString ReplaceAllStr(const QString &S1, const QString &S2, const QString &text)
{
    // QString::replace would match an empty text at every position and insert S2 there.
    if (S1.isEmpty())
        return text;
    QString result = text;
    return result.replace(S1, S2, Qt::CaseSensitive);
}

QString StrReplace(const QString &S1, const QString &S2, const QString &text)
{
    const QChar reserved(0x00AE);
    if (S1.contains(reserved) || S2.contains(reserved) || text.contains(reserved))
        throw EMathError(QStringLiteral("Зарезервированный символ в функции замены текста: "
                                        "\"%s\" \"%s\" \"%s\""),
                         {S1, S2, text});
    return ReplaceAllStr(S1, S2, text);
}

bool HasCyrillicCapital(const QString &text)
{
    static const QString capitals = QStringLiteral("АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯІЇҐ");
    // Upper-casing comes first, so small letters count as well: "ж" gives true.
    const QString upper = text.toUpper();
    for (const QChar c : upper)
        if (capitals.contains(c))
            return true;
    return false;
}

bool IdListContains(const QString &List, int ID)
{
    // Commas on both sides make only whole entries match: 2 is not found in "3,12,40", as ",2,"
    // does not occur. Entries must therefore have no blanks around them.
    const QString list = QLatin1Char(',') + List + QLatin1Char(',');
    return list.contains(QLatin1Char(',') + QString::number(ID) + QLatin1Char(','));
}

bool SameFloat(double a, double b)
{
    // The tolerance is absolute, whatever the size of the numbers.
    return std::fabs(a - b) <= 0.00001;
}

int PointsDirection(double x1, double y1, double x2, double y2)
{
    // Height is tested first, so a zero-length segment ends here, and x1 > x2 being false gives 2.
    if (SameFloat(y1, y2))
        return x1 > x2 ? 4 : 2;
    if (x1 == x2)
        return y1 > y2 ? 1 : 3;
    return 5;
}

QString TwoDigits(int Value)
{
    // Longer numbers are not cut, as rightJustified only pads.
    return QString::number(Value).rightJustified(2, u'0');
}

QString GetGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
