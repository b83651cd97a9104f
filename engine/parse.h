// Strict reading of numbers from text: script words, flags, font files.
#pragma once

#include <string>

namespace eng {

// The whole of `s` as a decimal integer in [lo, hi], with an optional sign:
// false for empty text, blanks, trailing characters, overflow or a value out
// of range. `out` is left alone on false.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out);
// The whole of `s` as a finite decimal number ("1", "-0.5", "2e3"): false as
// above, and for NaN, infinity, hexadecimal or a value beyond a double.
bool parseNumber(const std::string& s, double& out);
// The whole of `s` as a number a float holds (a coordinate): as parseNumber,
// and false beyond a float's range.
bool parseFloat(const std::string& s, float& out);

}  // namespace eng
