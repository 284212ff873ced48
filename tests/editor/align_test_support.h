#pragma once

#include <QString>

class TZkImage;

// Puts models/<Name>.xml of the calculation fixture, with the fixture's
// Config, into the image and raises it to Level.
void LoadCalcFixtureModel(TZkImage &Image, const QString &Name, int Level);
