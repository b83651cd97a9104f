// Strict reading of numbers from text: script words, flags, font files.
#pragma once

#include <string>

namespace eng {

// The whole of `s` as a decimal integer in [lo, hi]: false for empty text,
// trailing characters, overflow or a value out of range.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out);
// The whole of `s` as a finite number.
bool parseNumber(const std::string& s, double& out);

}  // namespace eng
