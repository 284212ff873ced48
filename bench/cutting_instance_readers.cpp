/*
 * Turns two plain text formats of packing instances into vectors and stops with InstanceError at
 * the first thing that does not fit. Both readers move one NumberLines object forward through the
 * text, so the order of their calls is the order of lines in the file. Counts and sizes are
 * range-checked as they are read and then bound what follows them. Content left after the last
 * expected record is an error too, so a caller gets the whole file or an exception.
 */
#include "cutting_instance_readers.h"

#include <QFile>
#include <QStringList>

namespace {

// The lines of a file with the numbers each starts with; every failure names
// the file and the line it stopped at.
class NumberLines {
public:
    explicit NumberLines(const QString &path) : FPath(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw InstanceError(QStringLiteral("%1: cannot be read").arg(path).toStdString());
        // Latin-1 turns each byte into one character, so stray bytes get through here and fail
        // later as bad numbers. A carriage return stays on its line until trimmed() or
        // simplified() drops it.
        FLines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    }

    void SkipEmpty()
    {
        while (FNext < FLines.size() && FLines[FNext].trimmed().isEmpty())
            ++FNext;
    }
    // Moves past blank lines as a side effect. Blank lines are accepted only where this is called;
    // elsewhere an empty line fails in Numbers or Word.
    bool AtEnd()
    {
        SkipEmpty();
        return FNext >= FLines.size();
    }
    // The first count whole numbers of the next line; when labelled, what
    // follows them (a label) is not read, else nothing may follow.
    std::vector<int> Numbers(int count, const char *what, bool labelled = true)
    {
        const QStringList words = Next(what).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!labelled && words.size() > count)
            Fail(QStringLiteral("nothing may follow %1").arg(QLatin1String(what)));
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            // A missing word leaves ok false just as text that is no int does, so both end in the
            // same failure.
            numbers.push_back(i < words.size() ? words[i].toInt(&ok) : 0);
            if (!ok)
                Fail(QStringLiteral("%1 numbers (%2) expected").arg(count).arg(QLatin1String(what)));
        }
        return numbers;
    }
    // Both limits are inclusive.
    int Number(const char *what, int low, int high, bool labelled = true)
    {
        const int number = Numbers(1, what, labelled)[0];
        if (number < low || number > high)
            Fail(QStringLiteral("%1 %2 outside %3..%4").arg(QLatin1String(what)).arg(number).arg(low).arg(high));
        return number;
    }
    QString Word(const char *what)
    {
        const QString word = Next(what).trimmed();
        if (word.isEmpty() || word.contains(QLatin1Char(' ')))
            Fail(QStringLiteral("%1 expected").arg(QLatin1String(what)));
        return word;
    }
    [[noreturn]] void Fail(const QString &message) const
    {
        throw InstanceError(QStringLiteral("%1:%2: %3").arg(FPath).arg(FNext).arg(message).toStdString());
    }

private:
    QString Next(const char *what)
    {
        // A file ending in a newline splits into one extra empty element, which counts as the end
        // and not as an empty line.
        if (FNext >= FLines.size() || (FNext == FLines.size() - 1 && FLines[FNext].isEmpty())) {
            FNext = FLines.size();
            Fail(QStringLiteral("the file ends where %1 should stand").arg(QLatin1String(what)));
        }
        // The index moves on before the text is parsed, so Fail names the line just read.
        return FLines[FNext++].simplified();
    }

    QString FPath;
    QStringList FLines;
    int FNext = 0; // 0-based index of the next line, so the 1-based number of the last one read
};

// Caps on counts and sizes taken from a file, so a damaged number fails at once instead of driving
// a huge loop.
constexpr int MostItems = 10000;
constexpr int LargestSize = 1000000;

} // namespace

std::vector<BinInstance> ReadBinClassFile(const QString &path, int instances)
{
    NumberLines lines(path);
    std::vector<BinInstance> result;
    while (int(result.size()) < instances) {
        // This check also skips the blank line that may separate two instances.
        if (lines.AtEnd())
            lines.Fail(QStringLiteral("the file ends after %1 of %2 instances").arg(result.size()).arg(instances));
        BinInstance instance;
        instance.Class = lines.Number("the class", 1, BinClassCount);
        const int items = lines.Number("the item count", 1, MostItems);
        const auto numbers = lines.Numbers(2, "relative and absolute instance");
        instance.Relative = numbers[0];
        instance.Absolute = numbers[1];
        const auto bin = lines.Numbers(2, "bin height and width");
        instance.BinHeight = bin[0];
        instance.BinWidth = bin[1];
        // The bin must be checked first, since its sides are the limits for the items below.
        if (bin[0] < 1 || bin[1] < 1 || bin[0] > LargestSize || bin[1] > LargestSize)
            lines.Fail(QStringLiteral("bin %1 x %2 is not a sheet").arg(bin[0]).arg(bin[1]));
        for (int i = 0; i < items; ++i) {
            const auto size = lines.Numbers(2, "item height and width");
            // Height is compared with height and width with width; an item that would fit only
            // when turned is refused.
            if (size[0] < 1 || size[1] < 1 || size[0] > bin[0] || size[1] > bin[1])
                lines.Fail(QStringLiteral("item %1 x %2 does not fit the bin").arg(size[0]).arg(size[1]));
            instance.Items.push_back({size[0], size[1]});
        }
        result.push_back(std::move(instance));
    }
    if (!lines.AtEnd())
        lines.Fail(QStringLiteral("more than %1 instances").arg(instances));
    return result;
}

std::vector<BarInstance> ReadBinpackFile(const QString &path)
{
    NumberLines lines(path);
    const int problems = lines.Number("the problem count", 1, MostItems, false);
    std::vector<BarInstance> result;
    for (int p = 0; p < problems; ++p) {
        BarInstance instance;
        instance.Name = lines.Word("the problem's name");
        // The item count, head[1], is not stored; the length of Sizes carries it.
        const auto head = lines.Numbers(3, "capacity, item count and best known", false);
        instance.Capacity = head[0];
        instance.BestKnown = head[2];
        if (head[0] < 1 || head[0] > LargestSize || head[1] < 1 || head[1] > MostItems || head[2] < 1)
            lines.Fail(QStringLiteral("capacity %1, %2 items, best %3 make no problem").arg(head[0]).arg(head[1]).arg(head[2]));
        for (int i = 0; i < head[1]; ++i)
            instance.Sizes.push_back(lines.Number("a size", 1, instance.Capacity, false));
        result.push_back(std::move(instance));
    }
    if (!lines.AtEnd())
        lines.Fail(QStringLiteral("more than %1 problems").arg(problems));
    return result;
}
