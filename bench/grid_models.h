#pragma once

#include <QByteArray>

// An n x n grid of 600 mm fields under a shallow arched top, as saved at
// level 0: imposts between the fields, tilt-and-turn and fixed sashes by
// turns, and a vertical glazing bar in every glass opening.
QByteArray GridModel(int n);
