#pragma once

#include <memory>

class CalcFixture;
class TZkImage;

// A product of Constructions copies of the fixture's window models/<Model>.xml
// (of Fields fields) side by side, 1300 apart, every field an opening sash
// (turn-left). The fixture's Config, raised to level 9.
std::unique_ptr<TZkImage> SideBySideProduct(const CalcFixture &Fixture, int Constructions,
                                            const char *Model = "impost_window", int Fields = 2);
