#pragma once

// Price-group codes as the catalogue stores them: -1, -4, -2, -5 and -6 to
// -10 stand for the price groups 1 to 9 (named by settings 1001 to 1009);
// -3 ("всегда 0") for none.
constexpr int NoPriceGroupCode = -3;

// The price group 1 to 9 of a code; 0 for any other code.
int PriceGroupOfCode(int Code);
