/*
 * Runs tables of texts through parseInt, parseNumber and parseFloat, checking both the verdict
 * each returns and what it leaves in the output variable. That variable starts at a marker value,
 * so a refused text must leave it untouched, not merely return false. Integers carry a range given
 * by the caller, while the two tables after them cover doubles and then floats, with one row type
 * between them. No row depends on another.
 */
#include "engine/parse.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The one reader behind script words, flags and font files: what it takes and
// what it refuses.
TEST(ParseTest, ReadsWholeDecimalNumbersAndNothingElse) {
  // Where ok is false, value is only a filler and is not compared.
  struct IntCase {
    std::string text;
    long long lo, hi;
    bool ok;
    long long value;
  };
  // The row with an embedded NUL gives its length, 3, because a string built from the bare literal
  // would end at the NUL and read as a plain, valid "5".
  const IntCase ints[] = {
      {"0", 0, 10, true, 0},
      {"42", 0, 100, true, 42},
      {"+7", 0, 10, true, 7},
      {"-7", -10, 10, true, -7},
      {"-0", 0, 0, true, 0},
      {"007", 0, 10, true, 7},
      {"10", 0, 10, true, 10},  // the range's ends are in it
      {"11", 0, 10, false, 0},
      {"-1", 0, 10, false, 0},
      {"2147483647", INT_MIN, INT_MAX, true, INT_MAX},
      {"2147483648", INT_MIN, INT_MAX, false, 0},
      {"-2147483648", INT_MIN, INT_MAX, true, INT_MIN},
      {"9223372036854775807", LLONG_MIN, LLONG_MAX, true, LLONG_MAX},
      {"9223372036854775808", LLONG_MIN, LLONG_MAX, false, 0},  // overflow
      {"-99999999999999999999", LLONG_MIN, LLONG_MAX, false, 0},
      {"", 0, 10, false, 0},
      {"+", 0, 10, false, 0},
      {"-", 0, 10, false, 0},
      {" 5", 0, 10, false, 0},
      {"5 ", 0, 10, false, 0},
      {"\t5", 0, 10, false, 0},
      {"5x", 0, 10, false, 0},
      {"1.0", 0, 10, false, 0},
      {"1e3", 0, 10000, false, 0},
      {"0x10", 0, 100, false, 0},
      {"--5", -10, 10, false, 0},
      {"+-5", -10, 10, false, 0},
      {std::string("5\0"
                   "9",
                   3),
       0, 100, false, 0},
      {"nan", 0, 10, false, 0},
  };
  for (const IntCase& c : ints) {
    long long v = -12345;
    EXPECT_EQ(eng::parseInt(c.text, c.lo, c.hi, v), c.ok) << '"' << c.text << '"';
    // No accepted row has the value -12345, so finding it proves nothing was written: "11" in
    // 0..10 must give false and leave v at -12345, not at 11 or a clamped 10.
    EXPECT_EQ(v, c.ok ? c.value : -12345) << '"' << c.text << '"';
  }

  struct NumberCase {
    std::string text;
    bool ok;
    double value;
  };
  // "1\0" and "5" are separate literals because "\05" in one would be a single octal escape.
  const NumberCase numbers[] = {
      {"0", true, 0},
      {"1.5", true, 1.5},
      {"-0.25", true, -0.25},
      {"+3", true, 3},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"2e3", true, 2000},
      {"1E-2", true, 0.01},
      {"1e308", true, 1e308},
      {"1e309", false, 0},  // beyond a double
      {"-1e309", false, 0},
      {"", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1.5s", false, 0},
      {"1,5", false, 0},
      {"e3", false, 0},
      {".", false, 0},
      {"nan", false, 0},
      {"NaN", false, 0},
      {"-nan", false, 0},
      {"inf", false, 0},
      {"-Infinity", false, 0},
      {"0x1p3", false, 0},
      {"-0X10", false, 0},
      {std::string("1\0"
                   "5",
                   3),
       false, 0},
  };
  for (const NumberCase& c : numbers) {
    double v = -12345;
    EXPECT_EQ(eng::parseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    // The comparison is exact, so "1E-2" must give the very double the compiler makes of 0.01.
    EXPECT_EQ(v, c.ok ? c.value : -12345) << '"' << c.text << '"';
  }

  // A coordinate: what a double takes, up to the largest float either way.
  const NumberCase floats[] = {
      {"-0.25", true, -0.25},
      {"3.4028234e38", true, 3.4028234e38f},
      {"-3.4028234e38", true, -3.4028234e38f},
      {"3.5e38", false, 0},
      {"-1e39", false, 0},
      {"nan", false, 0},
      {"1 ", false, 0},
  };
  // 3.5e38 fits a double but lies above the largest float, about 3.4028235e38, so it must be
  // refused rather than turned into infinity.
  for (const NumberCase& c : floats) {
    float v = -12345;
    EXPECT_EQ(eng::parseFloat(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? static_cast<float>(c.value) : -12345.0f) << '"' << c.text << '"';
  }
}

}  // namespace
