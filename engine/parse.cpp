#include "engine/parse.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace eng {

namespace {
// What the C library would skip or read on its own terms: leading blanks, a
// NUL inside the text (the rest would be ignored), hexadecimal.
bool looksDecimal(const std::string& s) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  if (std::strlen(s.c_str()) != s.size()) return false;
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  return !(i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X'));
}
}  // namespace

bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
  if (!looksDecimal(s)) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parseNumber(const std::string& s, double& out) {
  if (!looksDecimal(s)) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseFloat(const std::string& s, float& out) {
  double v = 0;
  if (!parseNumber(s, v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace eng
