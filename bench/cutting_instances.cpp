/*
 * Generates two-dimensional bin instances and one-dimensional triplet instances from a fixed
 * pseudo-random sequence and writes them out as text. Each instance restarts the sequence from its
 * item count and its number, so it comes out the same whichever instances were made before it. The
 * sizes are checked against their class or triplet rules before an instance is returned, and a
 * mismatch raises InstanceError. The text functions lay the instances out in the formats that
 * ReadBinClassFile and ReadBinpackFile accept, and WriteMissingInstanceFiles creates only the
 * files that are absent.
 */
#include "cutting_instances.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// The published generator's draws, reset before each instance: VAL starts at
// 0 and int(N * J * 31.47 + 2000) + 1 draws are thrown away. Its reals are
// single precision, so every product stays a float.
class PublishedDraws {
public:
    PublishedDraws(int items, int instance)
    {
        // The loop includes its upper bound, which gives the extra draw: 20 items and instance 1
        // make 2629.4, so 2630 draws are dropped.
        const float skip = float(items * instance) * 31.47f + 2000.0f;
        for (int i = 0; i <= int(skip); ++i)
            Next();
    }
    float Next()
    {
        // The remainder is 0..259199, so a draw is at least 0 and below 1. The first value after a
        // reset is 54773, a draw of about 0.211.
        FValue = (FValue * 7141 + 54773) % 259200;
        return float(FValue) / 259200.0f;
    }
    // int(range * draw) + low
    int Between(int low, int high) { return int(float(high - low + 1) * Next()) + low; }

private:
    long long FValue = 0;
};

// Ranges of height and width with both ends included. The field order matters, because the tables
// below fill it by position.
struct SizeBox {
    int HeightLow, HeightHigh, WidthLow, WidthHigh;
    bool Holds(const BinInstance::Item &item) const
    {
        return item.Height >= HeightLow && item.Height <= HeightHigh && item.Width >= WidthLow
               && item.Width <= WidthHigh;
    }
};

// Classes 1 to 6: square bins and items 1..m a side.
struct UniformClass {
    int Bin, Side;
};
constexpr std::array<UniformClass, 6> UniformClasses{{{10, 10}, {30, 10}, {40, 35}, {100, 35}, {100, 100}, {300, 100}}};

// Classes 7 to 10: bins of 100 and four item kinds drawn with these chances.
constexpr std::array<SizeBox, 4> ItemKinds{{{1, 50, 66, 100}, {66, 100, 1, 50}, {50, 100, 50, 100}, {1, 50, 1, 50}}};
// One row per class from 7 on, with the chances of the first three kinds. The fourth kind gets the
// remainder: 0.1 in class 7, 0.7 in class 10.
constexpr std::array<std::array<float, 3>, 4> KindChances{
    {{0.7f, 0.1f, 0.1f}, {0.1f, 0.7f, 0.1f}, {0.1f, 0.1f, 0.7f}, {0.1f, 0.1f, 0.1f}}};

// Uses one draw against running sums of the chances. In class 8 the bounds are 0.1, 0.8 and 0.9,
// so a draw of 0.85 picks the third kind.
const SizeBox &DrawKind(int binClass, PublishedDraws &draws)
{
    const auto &[p1, p2, p3] = KindChances[size_t(binClass - 7)];
    const float r = draws.Next();
    // Summed step by step in single precision: a draw can fall right on a bound such as 0.8, where
    // the rounding of the sum decides the kind.
    const float upToSecond = p1 + p2;
    const float upToThird = upToSecond + p3;
    if (r < p1)
        return ItemKinds[0];
    if (r < upToSecond)
        return ItemKinds[1];
    if (r < upToThird)
        return ItemKinds[2];
    return ItemKinds[3];
}

// The order of draws is part of the result: height before width, and for classes 7 to 10 the kind
// before both. Swapping them would change this item and could change the ones after it.
BinInstance::Item DrawItem(int binClass, PublishedDraws &draws)
{
    BinInstance::Item item;
    if (binClass <= 6) {
        const float side = float(UniformClasses[size_t(binClass - 1)].Side);
        // With side 10 a draw of 0.211 gives int(2.11) + 1 = 3. As a draw stays below 1, the
        // result lies in 1..side.
        item.Height = int(side * draws.Next()) + 1;
        item.Width = int(side * draws.Next()) + 1;
    } else {
        const SizeBox &kind = DrawKind(binClass, draws);
        item.Height = draws.Between(kind.HeightLow, kind.HeightHigh);
        item.Width = draws.Between(kind.WidthLow, kind.WidthHigh);
    }
    return item;
}

bool ItemFitsClass(int binClass, const BinInstance::Item &item)
{
    if (binClass <= 6) {
        const int side = UniformClasses[size_t(binClass - 1)].Side;
        return SizeBox{1, side, 1, side}.Holds(item);
    }
    // Any of the four kinds will do, since each has a chance above zero in classes 7 to 10.
    return std::any_of(ItemKinds.begin(), ItemKinds.end(), [&](const SizeBox &kind) { return kind.Holds(item); });
}

void CheckBinInstance(const BinInstance &instance, int items)
{
    const auto where = QStringLiteral("class %1 instance %2: ").arg(instance.Class).arg(instance.Absolute);
    if (int(instance.Items.size()) != items)
        throw InstanceError(QString(where + QStringLiteral("%1 items, %2 wanted")).arg(instance.Items.size()).arg(items).toStdString());
    for (const auto &item : instance.Items) {
        if (!ItemFitsClass(instance.Class, item))
            throw InstanceError(QString(where + QStringLiteral("item %1 x %2 outside the class's sizes"))
                                    .arg(item.Height)
                                    .arg(item.Width)
                                    .toStdString());
    }
}

// The first size is 380..490. The second runs from 250 to half of what is left, rounded down, so
// the third, which takes the rest, is never smaller than the second.
std::array<int, 3> DrawTriplet(PublishedDraws &draws)
{
    const int a = int(111.0f * draws.Next()) + 380;
    const int high = (TripletCapacity - a) / 2;
    const int b = int(float(high - 249) * draws.Next()) + 250;
    return {a, b, TripletCapacity - a - b};
}

void CheckTriplet(const QString &name, const std::array<int, 3> &triplet)
{
    const bool sizesFit = std::all_of(triplet.begin(), triplet.end(), [](int size) { return size >= 250 && size <= 490; });
    if (!sizesFit || triplet[0] + triplet[1] + triplet[2] != TripletCapacity)
        throw InstanceError(QStringLiteral("%1: triplet %2 %3 %4 is not three sizes of 250..490 filling a bar")
                                .arg(name)
                                .arg(triplet[0])
                                .arg(triplet[1])
                                .arg(triplet[2])
                                .toStdString());
}

// Numbers are right-aligned in five columns and followed by labels, which the reader ignores. The
// blank line closing each instance is skipped by its AtEnd.
QString BinClassText(int binClass)
{
    QString text;
    for (const BinInstance &instance : GenerateBinClass(binClass)) {
        text += QStringLiteral("%1                PROBLEM CLASS\n").arg(instance.Class, 5);
        text += QStringLiteral("%1                N. OF ITEMS\n").arg(instance.Items.size(), 5);
        text += QStringLiteral("%1%2           RELATIVE AND ABSOLUTE N. OF INSTANCE\n")
                    .arg(instance.Relative, 5)
                    .arg(instance.Absolute, 5);
        text += QStringLiteral("%1%2           HBIN,WBIN\n").arg(instance.BinHeight, 5).arg(instance.BinWidth, 5);
        for (size_t i = 0; i < instance.Items.size(); ++i) {
            text += QStringLiteral("%1%2").arg(instance.Items[i].Height, 5).arg(instance.Items[i].Width, 5);
            text += i == 0 ? QStringLiteral("           H(I),W(I),I=1,...,N\n") : QStringLiteral("\n");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Carries no labels, because ReadBinpackFile lets nothing follow the numbers on a line.
QString TripletText(int items)
{
    const std::vector<BarInstance> instances = GenerateTriplets(items);
    QString text = QStringLiteral(" %1\n").arg(instances.size());
    for (const BarInstance &instance : instances) {
        text += QStringLiteral(" %1\n %2 %3 %4\n").arg(instance.Name).arg(instance.Capacity).arg(instance.Sizes.size()).arg(instance.BestKnown);
        for (int size : instance.Sizes)
            text += QStringLiteral("%1\n").arg(size);
    }
    return text;
}

// An existing file is kept whatever it holds. The text is built only once the file is open, so
// files already present cost no generation.
void WriteIfMissing(const QString &path, const std::function<QString()> &text)
{
    if (QFile::exists(path))
        return;
    // QSaveFile puts the content in place only on commit, so a failed write leaves no partial file
    // that the next run would take for a finished one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text().toLatin1()) < 0 || !file.commit())
        throw InstanceError(QStringLiteral("%1: cannot be written").arg(path).toStdString());
}

} // namespace

const std::vector<int> &BinItemCounts()
{
    static const std::vector<int> counts{20, 40, 60, 80, 100};
    return counts;
}

const std::vector<int> &TripletItemCounts()
{
    static const std::vector<int> counts{60, 120};
    return counts;
}

// binClass must be 1..10, as it indexes the class tables unchecked. The draws do not depend on the
// class, so classes with the same side, such as 3 and 4, get the same items and differ only in the
// bin.
std::vector<BinInstance> GenerateBinClass(int binClass)
{
    const int bin = binClass <= 6 ? UniformClasses[size_t(binClass - 1)].Bin : 100;
    std::vector<BinInstance> instances;
    for (int items : BinItemCounts()) {
        for (int j = 1; j <= InstancesPerSize; ++j) {
            BinInstance instance;
            instance.Class = binClass;
            instance.Relative = j;
            // Leaves fifty numbers per class and ten per item count: class 2 with 40 items and j =
            // 3 gives 50 + 10 + 3 = 63.
            instance.Absolute = (binClass - 1) * 50 + (items - 20) / 2 + j;
            instance.BinHeight = instance.BinWidth = bin;
            PublishedDraws draws(items, j);
            for (int i = 0; i < items; ++i)
                instance.Items.push_back(DrawItem(binClass, draws));
            CheckBinInstance(instance, items);
            instances.push_back(std::move(instance));
        }
    }
    return instances;
}

// items should be a multiple of three, since only items / 3 whole triplets are drawn.
std::vector<BarInstance> GenerateTriplets(int items)
{
    std::vector<BarInstance> instances;
    for (int n = 0; n < TripletInstances; ++n) {
        BarInstance instance;
        instance.Name = QStringLiteral("t%1_%2").arg(items).arg(n, 2, 10, QLatin1Char('0'));
        instance.Capacity = TripletCapacity;
        // Each triplet fills one bar exactly, so the sizes add up to items / 3 full bars and fewer
        // cannot hold them: 20 for 60 items.
        instance.BestKnown = items / 3;
        // Names count from 0 but the draws from 1, so t60_00 uses instance number 1.
        PublishedDraws draws(items, n + 1);
        for (int t = 0; t < items / 3; ++t) {
            const auto triplet = DrawTriplet(draws);
            CheckTriplet(instance.Name, triplet);
            instance.Sizes.insert(instance.Sizes.end(), triplet.begin(), triplet.end());
        }
        instances.push_back(std::move(instance));
    }
    return instances;
}

QString BinClassFileName(int binClass)
{
    return QStringLiteral("Class_%1.2bp").arg(binClass, 2, 10, QLatin1Char('0'));
}

QString TripletFileName(int items)
{
    return QStringLiteral("t%1.txt").arg(items);
}

// Stops at the first failure. Files finished before it stay and are skipped by the next call.
void WriteMissingInstanceFiles(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw InstanceError(QStringLiteral("%1: the folder cannot be made").arg(folder).toStdString());
    const QDir dir(folder);
    for (int binClass = 1; binClass <= BinClassCount; ++binClass)
        WriteIfMissing(dir.filePath(BinClassFileName(binClass)), [binClass] { return BinClassText(binClass); });
    for (int items : TripletItemCounts())
        WriteIfMissing(dir.filePath(TripletFileName(items)), [items] { return TripletText(items); });
}
