#include "engine/picture_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
namespace {

// An RGBA picture, clear but for the rectangles given (x0, y0, x1, y1, rows
// from the top), which are solid.
struct Picture {
  int w, h;
  std::vector<uint8_t> px;
  Picture(int w_, int h_, std::vector<std::array<int, 4>> solid) : w(w_), h(h_), px(4u * w_ * h_) {
    for (const auto& r : solid)
      for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x) px[4u * (y * w + x) + 3] = 255;
  }
  float alpha(int x, int y) const {
    x = std::max(0, std::min(w - 1, x));  // clamp to the edge, as the renderer samples
    y = std::max(0, std::min(h - 1, y));
    return px[4u * (y * w + x) + 3] / 255.0f;
  }
  // Smooth (bilinear) sampling at (u, v) in 0..1.
  float sample(float u, float v) const {
    const float x = u * w - 0.5f, y = v * h - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    return (1 - fx) * (1 - fy) * alpha(x0, y0) + fx * (1 - fy) * alpha(x0 + 1, y0) +
           (1 - fx) * fy * alpha(x0, y0 + 1) + fx * fy * alpha(x0 + 1, y0 + 1);
  }
};

std::vector<PictureBand> bandsOf(const Picture& p, int rows = 32) {
  return pictureBands(p.px.data(), p.w, p.h, 4 * p.w, rows);
}

TEST(PictureBandsTest, FindsWhatEachBandOfRowsDraws) {
  struct Case {
    const char* name;
    Picture picture;
    int rows;
    std::vector<PictureBand> bands;
  };
  const Case cases[] = {
      // Nothing worth leaving out: the whole picture is drawn.
      {"solid", Picture(64, 64, {{0, 0, 64, 64}}), 32, {}},
      // One texel beyond the pixels each side, and the first row of the next
      // band counts for a band: smooth sampling at its edge reads that row.
      {"dot",
       Picture(64, 64, {{30, 32, 34, 36}, {10, 50, 50, 56}}),
       32,
       {{0, 32, 29, 35}, {32, 64, 9, 51}}},
      {"dot at the edge", Picture(64, 64, {{0, 10, 4, 14}}), 32, {{0, 32, 0, 5}}},
      // Bands with the same columns are joined; the clear band at the bottom
      // is left out.
      {"column", Picture(64, 96, {{10, 0, 20, 50}}), 16, {{0, 64, 9, 21}}},
      {"clear", Picture(16, 16, {}), 32, {{0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PictureBand> got = bandsOf(c.picture, c.rows);
    ASSERT_EQ(got.size(), c.bands.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].y0, c.bands[i].y0);
      EXPECT_EQ(got[i].y1, c.bands[i].y1);
      EXPECT_EQ(got[i].x0, c.bands[i].x0);
      EXPECT_EQ(got[i].x1, c.bands[i].x1);
    }
  }
}

// The quad of a w x h picture drawn with its lower left corner at (x, y),
// scaled by s and turned by `degrees`, optionally mirrored.
Quad placed(int w, int h, float x, float y, float s, float degrees, bool mirrored = false) {
  const float a = degrees * 3.14159265f / 180, cs = std::cos(a) * s, sn = std::sin(a) * s;
  const float u0 = mirrored ? 1.0f : 0.0f, u1 = mirrored ? 0.0f : 1.0f;
  auto at = [&](float px, float py) {
    return std::array<float, 2>{x + px * cs - py * sn, y + px * sn + py * cs};
  };
  const auto a0 = at(0, 0), a1 = at(static_cast<float>(w), 0),
             a2 = at(static_cast<float>(w), static_cast<float>(h)),
             a3 = at(0, static_cast<float>(h));
  return {QuadCorner{a0[0], a0[1], u0, 1}, QuadCorner{a1[0], a1[1], u1, 1},
          QuadCorner{a2[0], a2[1], u1, 0}, QuadCorner{a3[0], a3[1], u0, 0}};
}

// The same quad showing only the part [u0, u1] x [v0, v1] of its picture (a
// frame of a sheet); u0 > u1 or v0 > v1 mirrors it.
Quad showingPart(Quad q, float u0, float u1, float v0, float v1) {
  for (QuadCorner& k : q) {
    k.u = u0 + k.u * (u1 - u0);
    k.v = v0 + k.v * (v1 - v0);
  }
  return q;
}

// Where a point falls in the quad: its (s, t) along the first and the last
// side, or false when outside.
bool inside(const Quad& q, float px, float py, float& s, float& t) {
  const float ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;
  const float bx = q[3].x - q[0].x, by = q[3].y - q[0].y;
  const float det = ax * by - ay * bx;
  if (std::fabs(det) < 1e-6f) return false;
  const float dx = px - q[0].x, dy = py - q[0].y;
  s = (dx * by - dy * bx) / det;
  t = (ax * dy - ay * dx) / det;
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// Every pixel centre of the target in the original quad: one the parts cover
// at most once, and only where smooth sampling finds nothing clear; the parts
// show the same place in the picture as the quad did.
void expectSameDrawing(const Picture& pic, const Quad& quad, const std::vector<Quad>& parts) {
  int covered = 0, left = 0;
  for (int py = -20; py < 420; ++py) {
    for (int px = -20; px < 420; ++px) {
      const float cx = px + 0.5f, cy = py + 0.5f;
      float s = 0, t = 0;
      if (!inside(quad, cx, cy, s, t)) continue;
      const float u = quad[0].u + s * (quad[1].u - quad[0].u);
      const float v = quad[0].v + t * (quad[3].v - quad[0].v);
      int in = 0;
      for (const Quad& part : parts) {
        float ps = 0, pt = 0;
        if (!inside(part, cx, cy, ps, pt)) continue;
        ++in;
        EXPECT_NEAR(part[0].u + ps * (part[1].u - part[0].u), u, 1e-4f);
        EXPECT_NEAR(part[0].v + pt * (part[3].v - part[0].v), v, 1e-4f);
      }
      EXPECT_LE(in, 1) << "pixel " << px << "," << py << " drawn twice";
      if (in == 0) {
        ++left;
        EXPECT_EQ(pic.sample(u, v), 0.0f) << "pixel " << px << "," << py << " left out";
      } else {
        ++covered;
      }
    }
  }
  EXPECT_GT(covered, 0);
  EXPECT_GT(left, 0);
}

TEST(PictureBandsTest, TrimmedQuadsDrawTheSamePictureAtAnyPlacing) {
  // Clear corners and margins; the widest rows end at a band's edge (row 64).
  const Picture pic(96, 80, {{40, 2, 56, 10}, {20, 10, 76, 64}, {44, 64, 52, 78}});
  const std::vector<PictureBand> bands = bandsOf(pic, 16);
  ASSERT_FALSE(bands.empty());
  struct Case {
    const char* name;
    Quad quad;
  };
  const Case cases[] = {
      {"one to one", placed(96, 80, 100, 100, 1, 0)},
      {"between pixels", placed(96, 80, 100.3f, 99.6f, 1, 0)},
      {"shrunk", placed(96, 80, 50.25f, 60, 0.6f, 0)},
      {"grown", placed(96, 80, 10, 20, 3.3f, 0)},
      {"turned", placed(96, 80, 200, 100, 1.4f, 33)},
      {"on its side", placed(96, 80, 250, 50, 1, 90)},
      {"mirrored", placed(96, 80, 120, 140, 1.2f, 350, true)},
      {"upside down", showingPart(placed(96, 80, 60, 80, 1.1f, 12), 0, 1, 1, 0)},
      // Rects that cut through bands and margins, as frames of a sheet do.
      {"a part", showingPart(placed(40, 50, 90, 70, 2, 0), 0.1f, 0.6f, 0.1f, 0.72f)},
      {"a part turned and mirrored",
       showingPart(placed(40, 50, 150, 60, 1.7f, 71), 0.65f, 0.05f, 0.05f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Quad> parts;
    ASSERT_TRUE(trimQuad(c.quad, bands, pic.w, pic.h, parts));
    expectSameDrawing(pic, c.quad, parts);
  }
}

TEST(PictureBandsTest, KeepsWholePixelsWholeAndLeavesOddQuadsAlone) {
  const Picture pic(64, 64, {{16, 16, 48, 48}});
  const std::vector<PictureBand> bands = bandsOf(pic, 64);
  ASSERT_EQ(bands.size(), 1u);
  std::vector<Quad> parts;
  ASSERT_TRUE(trimQuad(placed(64, 64, 100, 200, 1, 0), bands, 64, 64, parts));
  ASSERT_EQ(parts.size(), 1u);
  // Drawn one to one it stays on whole pixels (nearest sampling still fits).
  EXPECT_FLOAT_EQ(parts[0][0].x, 115);
  EXPECT_FLOAT_EQ(parts[0][1].x, 149);
  EXPECT_FLOAT_EQ(parts[0][0].y, 200);
  EXPECT_FLOAT_EQ(parts[0][3].y, 264);
  EXPECT_FLOAT_EQ(parts[0][0].u, 15.0f / 64);

  // Part of the picture (a glyph of a page) outside every band: nothing.
  Quad corner = placed(8, 8, 0, 0, 1, 0);
  for (QuadCorner& k : corner) {
    k.u *= 8.0f / 64;
    k.v *= 8.0f / 64;
  }
  parts.clear();
  EXPECT_TRUE(trimQuad(corner, bands, 64, 64, parts));
  EXPECT_TRUE(parts.empty());

  // Not a parallelogram, or its picture not along its sides: drawn whole.
  Quad skewed = placed(64, 64, 0, 0, 1, 0);
  skewed[2].x += 5;
  EXPECT_FALSE(trimQuad(skewed, bands, 64, 64, parts));
  Quad swapped = placed(64, 64, 0, 0, 1, 0);
  std::swap(swapped[1].u, swapped[3].u);
  std::swap(swapped[1].v, swapped[3].v);
  EXPECT_FALSE(trimQuad(swapped, bands, 64, 64, parts));
}

}  // namespace
}  // namespace eng
