#include "engine/picture_bands.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<PictureBand> pictureBands(const uint8_t* rgba, int w, int h, int pitch, int bandRows,
                                      double minSaving) {
  std::vector<PictureBand> bands;
  if (!rgba || w <= 0 || h <= 0 || bandRows <= 0) return bands;
  // The columns of the first and last pixel that is not clear, row by row.
  std::vector<int> first(static_cast<size_t>(h), w), last(static_cast<size_t>(h), -1);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = rgba + static_cast<long>(y) * pitch;
    for (int x = 0; x < w; ++x) {
      if (row[4 * x + 3] == 0) continue;
      first[static_cast<size_t>(y)] = std::min(first[static_cast<size_t>(y)], x);
      last[static_cast<size_t>(y)] = x;
    }
  }
  long area = 0;
  for (int y0 = 0; y0 < h; y0 += bandRows) {
    const int y1 = std::min(h, y0 + bandRows);
    int lo = w, hi = -1;
    // One row beyond each end: smooth sampling near the band's edge reads it.
    for (int y = std::max(0, y0 - 1); y < std::min(h, y1 + 1); ++y) {
      lo = std::min(lo, first[static_cast<size_t>(y)]);
      hi = std::max(hi, last[static_cast<size_t>(y)]);
    }
    if (hi < 0) continue;
    const PictureBand b{y0, y1, std::max(0, lo - 1), std::min(w, hi + 2)};
    if (!bands.empty() && bands.back().y1 == b.y0 && bands.back().x0 == b.x0 &&
        bands.back().x1 == b.x1) {
      bands.back().y1 = b.y1;
    } else {
      bands.push_back(b);
    }
    area += static_cast<long>(b.y1 - b.y0) * (b.x1 - b.x0);
  }
  const double whole = static_cast<double>(w) * h;
  // A clear picture draws nothing: one empty band says so.
  if (bands.empty()) return {PictureBand{0, 0, 0, 0}};
  if (static_cast<double>(area) > whole * (1 - minSaving)) bands.clear();
  return bands;
}

namespace {

bool near(float a, float b, float scale) { return std::fabs(a - b) <= 1e-4f * scale; }

// The parameter along an edge where the picture coordinate p lies, the edge
// running from a to b; snapped to the ends so that whole sides stay exact.
float along(float p, float a, float b) {
  const float s = (p - a) / (b - a);
  if (std::fabs(s) < 1e-5f) return 0;
  if (std::fabs(s - 1) < 1e-5f) return 1;
  return s;
}

}  // namespace

bool trimQuad(const Quad& q, const std::vector<PictureBand>& bands, int w, int h,
              std::vector<Quad>& out) {
  if (w <= 0 || h <= 0) return false;
  const QuadCorner &c0 = q[0], &c1 = q[1], &c2 = q[2], &c3 = q[3];
  const float extent = std::fabs(c1.x - c0.x) + std::fabs(c1.y - c0.y) + std::fabs(c3.x - c0.x) +
                       std::fabs(c3.y - c0.y) + 1;
  // A parallelogram, in place and in the picture.
  if (!near(c0.x + c2.x, c1.x + c3.x, extent) || !near(c0.y + c2.y, c1.y + c3.y, extent) ||
      !near(c0.u + c2.u, c1.u + c3.u, 1) || !near(c0.v + c2.v, c1.v + c3.v, 1))
    return false;
  // The picture's x along the first side, its y along the other.
  const float du = c1.u - c0.u, dv = c3.v - c0.v;
  if (!near(c1.v, c0.v, 1) || !near(c3.u, c0.u, 1) || du == 0 || dv == 0) return false;
  const float uLo = std::min(c0.u, c1.u), uHi = std::max(c0.u, c1.u);
  const float vLo = std::min(c0.v, c3.v), vHi = std::max(c0.v, c3.v);
  for (const PictureBand& b : bands) {
    const float bu0 = std::max(uLo, static_cast<float>(b.x0) / static_cast<float>(w));
    const float bu1 = std::min(uHi, static_cast<float>(b.x1) / static_cast<float>(w));
    const float bv0 = std::max(vLo, static_cast<float>(b.y0) / static_cast<float>(h));
    const float bv1 = std::min(vHi, static_cast<float>(b.y1) / static_cast<float>(h));
    if (bu0 >= bu1 || bv0 >= bv1) continue;
    float s0 = along(bu0, c0.u, c1.u), s1 = along(bu1, c0.u, c1.u);
    float t0 = along(bv0, c0.v, c3.v), t1 = along(bv1, c0.v, c3.v);
    if (s0 > s1) std::swap(s0, s1);
    if (t0 > t1) std::swap(t0, t1);
    auto at = [&](float s, float t) {
      return QuadCorner{c0.x + s * (c1.x - c0.x) + t * (c3.x - c0.x),
                        c0.y + s * (c1.y - c0.y) + t * (c3.y - c0.y), c0.u + s * du, c0.v + t * dv};
    };
    out.push_back({at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)});
  }
  return true;
}

}  // namespace eng
