#pragma once

#include <memory>

class CalcFixture;
class TXMLItem;
class TZkImage;

// A product of Constructions copies of the fixture's window models/<Model>.xml
// (of Fields fields) side by side, 1300 apart, every field an opening sash
// (turn-left). The fixture's Config, raised to level 9.
std::unique_ptr<TZkImage> SideBySideProduct(const CalcFixture &Fixture, int Constructions,
                                            const char *Model = "impost_window", int Fields = 2);

// Appends a rectangular frame contour to Conturs (a level's Conturs), its
// vertices from (Left, Bottom) round to (Left, Top) as the editor draws them.
void AddRectangleFrame(TXMLItem *Conturs, double Left, double Right, double Top, double Bottom);
