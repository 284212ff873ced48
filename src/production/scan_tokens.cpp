/*
 * Hands out the semicolon-separated tokens of a scan field one by one, each with its area, until
 * Next returns false. Area prefixes and NID tokens are resolved on the way. Appended tokens queue
 * up behind the waiting ones and are not upper-cased.
 */
#include "production/scan_tokens.h"

#include "production/scan_code.h"

namespace {

int AreaByPrefix(const QList<ProductionArea> &Areas, const QString &Token)
{
    for (int i = 0; i < Areas.size(); ++i) {
        const QString &prefix = Areas.at(i).Prefix;
        // An empty prefix would match every token.
        if (!prefix.isEmpty() && Token.startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int AreaByNumber(const QList<ProductionArea> &Areas, const QString &Number)
{
    bool ok = false;
    const int areaNo = Number.toInt(&ok);
    for (int i = 0; ok && i < Areas.size(); ++i)
        if (Areas.at(i).AreaNo == areaNo)
            return i;
    return -1;
}

} // namespace

ScanTokens::ScanTokens(const QString &Field)
    : FTokens(Field.toUpper().split(QLatin1Char(';')))
{
}

void ScanTokens::Append(const QString &Token)
{
    FTokens << Token;
}

bool ScanTokens::Next(const QList<ProductionArea> &Areas, int &Area, QString &Token)
{
    while (FNext < FTokens.size()) {
        QString token = FTokens.at(FNext++);
        // Without a matching prefix Area keeps the caller's value.
        if (const int byPrefix = AreaByPrefix(Areas, token); byPrefix >= 0) {
            Area = byPrefix;
            token.remove(0, Areas.at(byPrefix).Prefix.size());
        }
        // Done after the prefix is removed, since that may uncover a leading zero.
        token = ExpandLeadingZero(token);
        if (!token.startsWith(QLatin1String("NID"))) {
            Token = token;
            return true;
        }
        // The token after it is decoded in the numbered area as it stands;
        // without such an area it goes the usual way.
        const int byNumber = AreaByNumber(Areas, token.mid(3));
        // "NID7;3F" gives 3F in the area numbered 7; a NID at the end is dropped.
        if (byNumber < 0 || FNext >= FTokens.size())
            continue;
        Area = byNumber;
        Token = ExpandLeadingZero(FTokens.at(FNext++));
        return true;
    }
    return false;
}
