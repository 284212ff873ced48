#pragma once

#include <QString>

#include <initializer_list>

class TXMLItem;
class TZkImage;

// Helpers of the construction model tests: the Config fixture, frames and
// lines drawn as the editor would, and lookups by geometry so that tests do
// not depend on the order in which a list was built.

struct ModelPoint {
    double X;
    double Y;
    double R = 0;
};

struct Box {
    double MinX = 0;
    double MinY = 0;
    double MaxX = 0;
    double MaxY = 0;
};

// Puts tests/fixtures/model/config.xml into the model's Config.
void LoadTestConfig(TZkImage &Image);
// Appends a contour to level Level's Conturs (or to the list given).
TXMLItem *AddContur(TXMLItem *Conturs, std::initializer_list<ModelPoint> Points);
TXMLItem *AddFrame(TZkImage &Image, std::initializer_list<ModelPoint> Points);
// A 0,0 .. W,H rectangle as the frame of level 0, clockwise from the top left.
TXMLItem *AddRectFrame(TZkImage &Image, double W, double H);
// A line drawn on a level: its drawn points and its ends.
TXMLItem *AddModelLine(TXMLItem *Lines, double X1, double Y1, double X2, double Y2, double R = 0,
                       int LType = 0);
TXMLItem *LevelList(TZkImage &Image, int Level, const QString &Name);

Box BoxOf(const TXMLItem *Contur);
// Index of the contour whose box is this (within 0.01), or -1.
int FindContur(const TXMLItem *Conturs, const Box &Expected);
// First record of the list with these ends (within 0.01), or nullptr.
const TXMLItem *FindRecord(const TXMLItem *List, double X1, double Y1, double X2, double Y2);
double Field(const TXMLItem *Item, const QString &Name);
// Sets a sash code on level Level's SashCodes.
void SetSashCodeAt(TZkImage &Image, int Level, int Index, int Code);
