#pragma once

#include <QString>

#include <optional>
#include <utility>

// "<lower>-<upper>" as two integers, the lower not above the upper; none
// when the text is no such range.
inline std::optional<std::pair<int, int>> SizeRange(const QString &Text)
{
    const qsizetype dash = Text.indexOf(u'-');
    bool lowOk = false;
    bool highOk = false;
    const int low = Text.left(dash < 0 ? Text.size() : dash).trimmed().toInt(&lowOk);
    const int high = dash < 0 ? 0 : Text.mid(dash + 1).trimmed().toInt(&highOk);
    if (!lowOk || !highOk || high < low)
        return std::nullopt;
    return std::pair{low, high};
}
