#include "engine/types.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace eng {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};

Affine Affine::inverse() const {
  const float det = a * d - b * c;
  // A degenerate transform (scale 0) has no inverse; map everything to the
  // origin rather than dividing by zero.
  if (det == 0.0f) return Affine{0, 0, 0, 0, 0, 0};
  const float inv = 1.0f / det;
  Affine r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

double shortestDouble(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof(buf) - 1, f);
  if (res.ec != std::errc()) return static_cast<double>(f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace eng
