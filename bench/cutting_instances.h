#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// The classic test sets of the cutting benchmark: the ten two-dimensional
// bin-packing classes and the one-dimensional triplets, generated here by
// the published generator and written in the published text formats.

// One two-dimensional instance: a bin and items, each height by width.
struct BinInstance {
    int Class = 0, Relative = 0, Absolute = 0;
    int BinHeight = 0, BinWidth = 0;
    struct Item {
        int Height = 0, Width = 0;
    };
    std::vector<Item> Items;
};

// One one-dimensional instance: bars of a capacity and the sizes to cut.
struct BarInstance {
    QString Name;
    int Capacity = 0, BestKnown = 0;
    std::vector<int> Sizes;
};

// A file that cannot be written or read back, or an instance that breaks the
// rules of its set; the text names the file and, when known, the line.
class InstanceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int BinClassCount = 10;
constexpr int InstancesPerSize = 10;
constexpr int TripletCapacity = 1000;
constexpr int TripletInstances = 20;
const std::vector<int> &BinItemCounts();     // 20, 40, 60, 80, 100
const std::vector<int> &TripletItemCounts(); // 60, 120

// The instances the published generator makes, each checked against its
// set's rules (InstanceError otherwise).
std::vector<BinInstance> GenerateBinClass(int binClass);
std::vector<BarInstance> GenerateTriplets(int items);

QString BinClassFileName(int binClass); // Class_01.2bp
QString TripletFileName(int items);     // t60.txt

// Writes every file of the sets that is missing from the folder.
void WriteMissingInstanceFiles(const QString &folder);
