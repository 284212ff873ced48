#pragma once

#include <QByteArray>

#include <array>

class DataSet;

// The classic builder's undo: snapshot pairs of the nodes and the lines
// table, each in the data set's stored form. Snapshot k is the drawing before
// line record k + 1 was added, so the line record count is the index.
class BuilderHistory {
public:
    static constexpr int Capacity = 1000;

    // Index 0..Capacity - 1; another index raises ERangeError.
    void Save(int Index, DataSet &Nodes, DataSet &Lines);
    // Both tables as snapshot Index left them, nodes first.
    void Restore(int Index, DataSet &Nodes, DataSet &Lines) const;

private:
    struct Snapshot {
        QByteArray Nodes;
        QByteArray Lines;
    };
    static std::size_t Checked(int Index);

    std::array<Snapshot, Capacity> FSnapshots;
};
