#pragma once

#include <functional>

// Whether Candidate is Category itself or lies below it, following the
// parents from Candidate up (0 is the root). A loop in the parents ends the
// walk without a match.
bool IsSelfOrDescendant(int Candidate, int Category, const std::function<int(int ID)> &ParentOf);
