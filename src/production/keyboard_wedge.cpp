#include "production/keyboard_wedge.h"

namespace {

// The Russian layout's letters, key by key, and what the US layout gives on
// the same keys (lower case, then with Shift).
const QString RussianKeys = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё"
                                           "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
const QString LatinOfKeys = QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`"
                                           "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~");

} // namespace

QString LatinKeys(const QString &Typed)
{
    QString latin = Typed;
    for (QChar &c : latin)
        if (const qsizetype key = RussianKeys.indexOf(c); key >= 0)
            c = LatinOfKeys.at(key);
    return latin;
}
