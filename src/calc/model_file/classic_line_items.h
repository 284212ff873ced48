#pragma once

#include "calc/model_file/stored_items.h"
#include "model/line_model/line_model.h"

// The stored items of the classic model's lines (LINE entries; the joint
// numbers noug and noug1 are written apart, since a part's document
// renumbers them) and of its glazing bars (LINED entries).
inline const StoredItem<LineRecord> LineItems[] = {
    {"X1", &LineRecord::X1},     {"Y1", &LineRecord::Y1},   {"X2", &LineRecord::X2},
    {"Y2", &LineRecord::Y2},     {"R", &LineRecord::R},     {"a1", &LineRecord::a1},
    {"a2", &LineRecord::a2},     {"r1", &LineRecord::r1},   {"r2", &LineRecord::r2},
    {"s1", &LineRecord::s1},     {"s2", &LineRecord::s2},   {"sh1", &LineRecord::sh1},
    {"sh2", &LineRecord::sh2},   {"nastvor", &LineRecord::nastvor}, {"shtulp", &LineRecord::shtulp},
    {"typ", &LineRecord::typ},
};

inline const StoredItem<GlazingBarLine> GlazingBarItems[] = {
    {"X1", &GlazingBarLine::x1}, {"Y1", &GlazingBarLine::y1}, {"X2", &GlazingBarLine::x2},
    {"Y2", &GlazingBarLine::y2}, {"W", &GlazingBarLine::W},   {"PW", &GlazingBarLine::PW},
    {"PH", &GlazingBarLine::PH}, {"NAME", &GlazingBarLine::NAME},
};
