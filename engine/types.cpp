#include "engine/types.h"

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

}  // namespace eng
