/*
 * Keeps coin amounts within the range of int by computing in long long and clamping the result.
 */
#include "shell/coins.h"

#include <cctype>
#include <climits>

namespace Coins {

int add(int balance, int amount) {
  // Widening one operand first makes the sum 64-bit, so INT_MAX + 1 is held instead of
  // overflowing.
  long long sum = static_cast<long long>(balance) + amount;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int parse(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops very long digit strings before value can overflow; 2147483648 itself passes, since
    // negated it is INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string format(int value) { return std::to_string(value); }

}  // namespace Coins
