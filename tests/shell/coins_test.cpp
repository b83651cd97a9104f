#include "shell/coins.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Coin sums and counters at both ends of the 32-bit range: held there, never
// wrapped to the other end.
TEST(Coins, SumsAndCountersHoldAtBothEndsOfTheRange) {
  struct Sum {
    int balance, amount, result;
  };
  const Sum sums[] = {
      {INT_MAX, 1, INT_MAX},
      {INT_MAX - 1, 1, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1, INT_MIN},
      {INT_MIN + 1, -1, INT_MIN},
      {INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, INT_MIN, -1},
      {INT_MIN, INT_MAX, -1},
      {-5, 10, 5},
      {0, 0, 0},
  };
  for (const Sum& s : sums)
    EXPECT_EQ(Coins::add(s.balance, s.amount), s.result) << s.balance << " + " << s.amount;

  struct Text {
    const char* text;
    int value;
  };
  const Text texts[] = {
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"0", 0},
      {"", 0},
      {"  120 coins", 120},
      {"+7", 7},
      {"x12", 0},
  };
  for (const Text& t : texts) EXPECT_EQ(Coins::parse(t.text), t.value) << '"' << t.text << '"';
  // What a counter shows reads back as itself, at both ends too.
  for (int v : {INT_MIN, -1, 0, 1, INT_MAX}) EXPECT_EQ(Coins::parse(Coins::format(v)), v);
}

}  // namespace
