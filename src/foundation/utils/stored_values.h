#pragma once

// The encoding that every stored purchase price, currency rate and margin
// passes through: EncodeStoredValue right before the value is written,
// DecodeStoredValue right after it is read. Decoding an encoded value gives
// it back bit for bit. The stored form is a finite number whenever the value
// is, keeps its sign, and 0 stays 0, so stored columns still sort by sign and
// test for zero.
double EncodeStoredValue(double value);
double DecodeStoredValue(double stored);
