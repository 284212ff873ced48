#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// A weld group of a placed portion's calculation as the optimisation step
// takes it, tagged with the job that holds the portion.
struct GlazingBarRecord {
    static constexpr int Slots = 100;

    QStringList ids;
    int q = 0;
    int SN = 0; // the job number
    int HC = 0; // the two cut lengths of the group, rounded
    int WC = 0;
    int w = 0;
    int h = 0;
    int c = 0;
    int ct = 0;
    int m = 0;
    int oid = 0;
    int cid = 0;
    QString celno;
    QString prof;
    // Drill positions 1..100 at [0]..[99]; 0 is a free slot.
    std::array<double, Slots> yl{};
    std::array<double, Slots> yr{};
    std::array<double, Slots> xt{};
    std::array<double, Slots> xb{};
};

// One record for each weld group 1..ProfilePieceCount of the calculation,
// copied field by field, tagged with Job.
std::vector<GlazingBarRecord> CalculatedGlazingBars(int Job);
