// Coin arithmetic shared by every scene that credits or shows a balance.
#pragma once

#include <string>

namespace Coins {

// balance + amount, held at the ends of the 32-bit range instead of wrapping:
// a large purchase never turns a balance negative.
int add(int balance, int amount);

// A coin label's text as a decimal integer: leading blanks and a sign, then
// digits up to the first other character (as the C library reads numbers);
// 0 when there are none, the nearest 32-bit end when too long.
int parse(const std::string& text);

// The "%d" text a counter shows.
std::string format(int value);

}  // namespace Coins
