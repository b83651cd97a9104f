// Space: the noise-and-stars fill, planets, the ten battle tiles and the map strips.
#include <cmath>

#include "ui.h"

namespace ui {

using namespace art;

namespace {

// Maps x from the range a..b onto 0..1 with flat ends, clamping outside it. b must differ from a,
// since the width is the divisor. With a = 0.25, b = 0.85 and x = 0.4, t is 0.25 and the result
// about 0.16.
double smoothstep(double a, double b, double x) {
  double t = (x - a) / (b - a);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}

// Blends by the weight a alone: the alpha held in src is ignored and the result is opaque.
Rgba over(Rgba dst, Rgba src, double a) {
  return {dst.r + (src.r - dst.r) * a, dst.g + (src.g - dst.g) * a, dst.b + (src.b - dst.b) * a, 1};
}

// Clamps before rounding, so blends that stray slightly outside 0..1 cannot wrap round in eight
// bits. 0.5 becomes 128.
uint8_t byte(double v) {
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return static_cast<uint8_t>(std::lround(v * 255));
}

// Runs `draw` at dy = 0 and, for wrapping tiles, one period above and below.
template <typename F>
void wrapped(cairo_t* cr, int wrapH, F draw) {
  if (wrapH <= 0) return draw();
  // A shape crossing one edge shows its missing part at the other: a dot at y = 2 in an 800-high
  // tile is drawn again at 802. Since draw runs three times, it must produce the same shapes each
  // time, so random values are either picked before the call or come from a generator reseeded
  // inside it.
  for (int k = -1; k <= 1; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 0, k * wrapH);
    draw();
    cairo_restore(cr);
  }
}

void starDot(cairo_t* cr, double x, double y, double r, Rgba c) {
  // Star radii are picked either below 1.6 or clearly above it, so this test splits plain dots
  // from the few that get a halo and a four-pointed flare. The halo goes down first and the solid
  // dot last, keeping the centre crisp.
  if (r > 1.6) {
    glow(cr, x, y, r * 4, withAlpha(c, 0.35 * c.a));
    cairo_new_path(cr);
    star(cr, x, y, 4, r * 3, r * 0.5);
    fill(cr, withAlpha(c, 0.8 * c.a));
  }
  cairo_new_path(cr);
  circle(cr, x, y, r);
  fill(cr, c);
}

}  // namespace

// Overwrites the whole canvas with opaque cloud pixels, then draws stars through cairo on top. A
// positive wrapH makes the result repeat vertically with that period; nothing is done to make it
// repeat sideways.
void space(Canvas& c, const SpaceLook& look, int wrapH) {
  const int w = c.width(), h = c.height();
  cairo_surface_t* surf = c.surface();
  // Cairo must finish pending drawing before the pixels are touched directly, and must be told
  // afterwards through mark_dirty, or it may work from stale contents.
  cairo_surface_flush(surf);
  unsigned char* data = cairo_image_surface_get_data(surf);
  int stride = cairo_image_surface_get_stride(surf);
  // Noise scales that divide the wrap height, so the clouds tile vertically.
  const int period = wrapH > 0 ? wrapH : 800;
  // With a wrap height of 800, s0 is 200, so noise y runs from 0 to 4 down the tile and the
  // matching period p0 = 4 brings row 800 back to the value of row 0. The divisors here and the
  // periods below must change together.
  const double s0 = period / 4.0, s1 = period / 5.0, s2 = period / 8.0;
  const int p0 = wrapH > 0 ? 4 : 0, p1 = wrapH > 0 ? 5 : 0, p2 = wrapH > 0 ? 8 : 0;
  // The clouds are smooth, so sample them on a coarse grid and interpolate.
  const int step = 4, gw = w / step + 2, gh = h / step + 2;
  // The two extra columns and rows give the interpolation below a right and lower neighbour. At w
  // = 480 there are 122 columns, while the last pixel reads columns 119 and 120.
  std::vector<Rgba> grid(static_cast<size_t>(gw) * gh);
  for (int j = 0; j < gh; ++j)
    for (int i = 0; i < gw; ++i) {
      double x = i * step, y = j * step;
      double b = fbm(x / s0, y / s0, look.seed, 4, 0, p0);
      // Noise up to 0.25 leaves the deep colour untouched and noise from 0.85 up gives full haze.
      Rgba col = over(look.deep, look.haze, smoothstep(0.25, 0.85, b));
      double n1 = fbm(x / s1 + 7.3, y / s1, look.seed + 17, 5, 0, p1);
      col = over(col, look.nebula1, 0.55 * look.nebula * smoothstep(0.48, 0.82, n1));
      double n2 = fbm(x / s2 + 3.1, y / s2, look.seed + 41, 5, 0, p2);
      // The second nebula is also scaled by n1, the first one's noise, so it appears just where n1
      // exceeds 0.4 and the two colours gather in the same regions.
      col = over(col, look.nebula2,
                 0.45 * look.nebula * smoothstep(0.58, 0.9, n2) * smoothstep(0.4, 0.7, n1));
      grid[static_cast<size_t>(j) * gw + i] = col;
    }
  for (int y = 0; y < h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    int j = y / step;
    // tx and ty are the fractions of the way to the next grid point: row 10 lies in cell 2 with ty
    // = 0.5, halfway to grid row 3.
    double ty = (y % step) / double(step);
    for (int x = 0; x < w; ++x) {
      int i = x / step;
      double tx = (x % step) / double(step);
      const Rgba& a = grid[static_cast<size_t>(j) * gw + i];
      const Rgba& b = grid[static_cast<size_t>(j) * gw + i + 1];
      const Rgba& c0 = grid[static_cast<size_t>(j + 1) * gw + i];
      const Rgba& d = grid[static_cast<size_t>(j + 1) * gw + i + 1];
      Rgba col = mix(mix(a, b, tx), mix(c0, d, tx), ty);
      // The pixels are native-endian ARGB words. Cairo expects colour premultiplied by alpha, but
      // with alpha fixed at 255 the plain colour is already right.
      row[x] =
          0xff000000u | (uint32_t(byte(col.r)) << 16) | (uint32_t(byte(col.g)) << 8) | byte(col.b);
    }
  }
  cairo_surface_mark_dirty(surf);
  cairo_t* cr = c.cr();
  // Stars have their own generator derived from the seed, so a given look reproduces the same sky.
  // Adding, removing or reordering a draw in the loop shifts the stars that follow.
  Rng rng(look.seed * 31u + 5u);
  for (int i = 0; i < look.count; ++i) {
    double x = rng.uniform(0, w), y = rng.uniform(0, h);
    double t = rng.uniform();
    // About 93 in 100 stars are small dots; the rest start at 1.7, large enough for starDot to add
    // a flare.
    double r = t < 0.93 ? rng.uniform(0.5, 1.3) : rng.uniform(1.7, 2.4);
    // One draw a statement: the order of a call's arguments is the compiler's
    // to choose, and g++ and clang choose differently. These keep the order
    // g++ took, so the pictures stay those the game has always shipped.
    const double alpha = rng.uniform(0.45, 1);
    const double white = rng.uniform(0, 0.5);
    Rgba col = withAlpha(mix(look.stars, rgba(1, 1, 1), white), alpha);
    // The star's values are fixed before this call, so its wrapped copies are identical and join
    // across the tile edge.
    wrapped(cr, wrapH, [&] { starDot(cr, x, y, r, col); });
  }
}

namespace {

// Fields not passed in, such as craters, cracks, ring colours and seed, keep the PlanetLook
// defaults until the caller sets them.
PlanetLook look(Rgba base, Rgba light, Rgba dark, Rgba band, int bands, bool ring) {
  PlanetLook p;
  p.base = base;
  p.light = light;
  p.dark = dark;
  p.band = band;
  p.bands = bands;
  p.ring = ring;
  return p;
}

}  // namespace

// Numbers outside 1..9 all get the default look, so a caller that needs a strict range has to
// check it first, as drawPlanet does.
PlanetLook planetLook(int n) {
  PlanetLook p;
  p.seed = 900u + static_cast<uint32_t>(n);
  switch (n) {
    case 1:  // a blue-green home world
      p = look(hex("#3fa9f5"), hex("#aef0ff"), hex("#14407a"), hex("#5ad66a"), 0, false);
      p.craters = 0;
      // A negative count is a flag for planetBall: it draws land masses and cloud streaks instead
      // of stripes, using the band colour for the land.
      p.bands = -1;  // continents
      break;
    case 2:  // violet ringed world
      p = look(hex("#9a5ae0"), hex("#e6c8ff"), hex("#3c1a78"), hex("#c88af0"), 4, true);
      p.ring1 = hex("#f0c8ff");
      p.ring2 = hex("#8a5ad0");
      break;
    case 3:  // lava world
      p = look(hex("#e0522a"), hex("#ffc070"), hex("#6a1410"), hex("#ffb02a"), 0, false);
      p.cracks = true;
      break;
    case 4:  // ice world
      p = look(hex("#8ee6f5"), hex("#f4ffff"), hex("#2a7aa0"), hex("#ffffff"), 3, false);
      p.craters = 4;
      break;
    case 5:  // golden ringed giant
      p = look(hex("#f0b84a"), hex("#fff0b0"), hex("#8a5010"), hex("#c87a2a"), 6, true);
      p.ring1 = hex("#fff0c0");
      p.ring2 = hex("#b07a3a");
      break;
    case 6:  // toxic green
      p = look(hex("#7ad64a"), hex("#e4ffb0"), hex("#1f6a2a"), hex("#c8f06a"), 5, false);
      break;
    case 7:  // candy gas giant
      p = look(hex("#ff7ac0"), hex("#ffd8ee"), hex("#8a1a5a"), hex("#ffc0e0"), 7, false);
      break;
    case 8:  // cratered violet moon world
      p = look(hex("#7a6ad0"), hex("#d4ccff"), hex("#2c2470"), hex("#5a4ab0"), 0, false);
      p.craters = 7;
      break;
    case 9:  // crimson ringed world
      p = look(hex("#d8324a"), hex("#ffb0b0"), hex("#5a0a1c"), hex("#ff7a5a"), 5, true);
      p.ring1 = hex("#ffd0a0");
      p.ring2 = hex("#a0303a");
      break;
    default:  // the last: dark with glowing gold cracks
      p = look(hex("#3a2a5a"), hex("#9a82d0"), hex("#0e0820"), hex("#e0a030"), 0, false);
      p.cracks = true;
      p.craters = 3;
      break;
  }
  // Set after the switch because each case replaces the whole struct, seed included. Map 5 gets
  // 905, which fixes where its surface details fall.
  p.seed = 900u + static_cast<uint32_t>(n);
  return p;
}

namespace {

// Draws one half of the ring, split at the planet's centre line. planetBall calls it for the upper
// half before the ball and for the lower half after it, which makes the ring seem to pass behind
// and then in front.
void ringArc(cairo_t* cr, double cx, double cy, double rx, double ry, bool front,
             const PlanetLook& p, double outline) {
  cairo_save(cr);
  cairo_new_path(cr);
  if (front)
    cairo_rectangle(cr, cx - rx - 10, cy, 2 * rx + 20, ry + 20);
  else
    cairo_rectangle(cr, cx - rx - 10, cy - ry - 20, 2 * rx + 20, ry + 20);
  cairo_clip(cr);
  // The stroke is centred on an ellipse pulled in by half the band width, so the band's outer edge
  // lands on rx and ry. For ry = 40 the band is 22 wide, the path runs at 29 and the inner edge is
  // near 18.
  double bw = ry * 0.55;
  cairo_new_path(cr);
  ellipse(cr, cx, cy, rx - bw / 2, ry - bw / 2);
  setColour(cr, outlineColour());
  // The dark stroke is wider than the coloured one by the outline on both sides, so what remains
  // visible after the second stroke is a border. The path is preserved because three strokes share
  // it.
  cairo_set_line_width(cr, bw + 2 * outline);
  cairo_stroke_preserve(cr);
  Pattern g = linear(cx - rx, 0, cx + rx, 0);
  g.stop(0, p.ring2).stop(0.5, p.ring1).stop(1, p.ring2);
  cairo_set_source(cr, g.get());
  cairo_set_line_width(cr, bw);
  cairo_stroke_preserve(cr);
  setColour(cr, withAlpha(outlineColour(), 0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// Paints back to front: rear ring, surface, shading, rim light, outline, front ring. The surface
// details come from a generator seeded by the look, so the same look and radius give the same
// planet.
void planetBall(cairo_t* cr, double cx, double cy, double r, const PlanetLook& p, double outline) {
  double rx = r * p.ringSpan, ry = r * p.ringSpan * p.ringTilt;
  if (p.ring) ringArc(cr, cx, cy, rx, ry, false, p, outline);
  cairo_save(cr);
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  // Stripes, land, craters and cracks may run past the edge; this clip trims them to the disc.
  cairo_clip(cr);
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  Pattern g = radial(cx - r * 0.35, cy - r * 0.4, 0, r * 1.5);
  g.stop(0, p.light).stop(0.45, p.base).stop(1, p.dark);
  fill(cr, g);
  Rng rng(p.seed);
  if (p.bands > 0) {
    for (int i = 0; i < p.bands; ++i) {
      // Stripes are spaced evenly and then nudged. With r = 100 and 4 bands the centres start at
      // -75, -25, 25 and 75 from the middle, and each moves by up to 6.
      double y = cy - r + (i + 0.5) * 2 * r / p.bands + rng.uniform(-r * 0.06, r * 0.06);
      double t = r * rng.uniform(0.06, 0.14);
      cairo_new_path(cr);
      cairo_move_to(cr, cx - r, y);
      cairo_curve_to(cr, cx - r * 0.3, y - t * 1.5, cx + r * 0.3, y + t * 1.5, cx + r, y);
      stroke(cr, withAlpha(p.band, 0.45), t);
    }
  } else if (p.bands < 0) {
    // Continents and a few cloud streaks.
    for (int i = 0; i < 7; ++i) {
      double x = cx + rng.uniform(-r * 0.75, r * 0.75), y = cy + rng.uniform(-r * 0.75, r * 0.75);
      std::vector<double> pts;
      double s = r * rng.uniform(0.12, 0.26);
      for (int k = 0; k < 8; ++k) {
        double a = k * 2 * M_PI / 8;
        double d = s * rng.uniform(0.55, 1.15);
        // Stretching x by 1.3 and squeezing y to 0.8 makes the land masses wider than they are
        // tall.
        pts.push_back(x + std::cos(a) * d * 1.3);
        pts.push_back(y + std::sin(a) * d * 0.8);
      }
      cairo_new_path(cr);
      smoothClosed(cr, pts);
      fillOutlined(cr, withAlpha(p.band, 0.95), std::max(1.0, r * 0.02),
                   withAlpha(darken(p.band, 0.5), 0.8));
    }
    for (int i = 0; i < 4; ++i) {
      double y = cy + rng.uniform(-r * 0.7, r * 0.7), x = cx + rng.uniform(-r * 0.5, r * 0.3);
      cairo_new_path(cr);
      cairo_move_to(cr, x, y);
      cairo_curve_to(cr, x + r * 0.2, y - r * 0.05, x + r * 0.4, y + r * 0.04, x + r * 0.6, y);
      stroke(cr, rgba(1, 1, 1, 0.55), r * 0.05);
    }
  }
  for (int i = 0; i < p.craters; ++i) {
    double a = rng.uniform(0, 2 * M_PI), d = rng.uniform(0, r * 0.7);
    double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d, cr0 = r * rng.uniform(0.08, 0.18);
    cairo_new_path(cr);
    ellipse(cr, x, y, cr0, cr0 * 0.8);
    fill(cr, withAlpha(p.dark, 0.45));
    cairo_new_path(cr);
    // Cairo's y axis points down, so this arc follows the lower rim. With the planet lit from the
    // upper left, a bright lower rim makes the crater look sunken.
    cairo_arc(cr, x, y, cr0, 0.2 * M_PI, 0.9 * M_PI);
    stroke(cr, withAlpha(p.light, 0.5), std::max(1.0, r * 0.03));
  }
  if (p.cracks) {
    for (int i = 0; i < 5; ++i) {
      double x = cx + rng.uniform(-r * 0.8, r * 0.8), y = cy + rng.uniform(-r * 0.8, r * 0.8);
      cairo_new_path(cr);
      cairo_move_to(cr, x, y);
      for (int k = 0; k < 4; ++k) {
        x += rng.uniform(-r * 0.3, r * 0.3);
        y += rng.uniform(-r * 0.3, r * 0.3);
        cairo_line_to(cr, x, y);
      }
      Rgba hot = p.band;
      setColour(cr, withAlpha(hot, 0.35));
      cairo_set_line_width(cr, r * 0.12);
      // The path is stroked twice, first wide and faint as a glow, then thin and bright as the
      // crack itself, so the first stroke has to preserve it.
      cairo_stroke_preserve(cr);
      stroke(cr, lighten(hot, 0.5), r * 0.035);
    }
  }
  // Night side towards the lower right.
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  Pattern sh = radial(cx - r * 0.45, cy - r * 0.5, 0, r * 2.1);
  // The shade begins 1.155 r from a centre shifted to the upper left. The far lower-right edge is
  // about 1.67 r away, roughly 0.8 along the gradient, so it reaches an alpha near 0.41 and not
  // the full 0.75.
  sh.stop(0, rgba(0, 0, 0, 0)).stop(0.55, rgba(0, 0, 0, 0)).stop(1, rgba(0.02, 0.02, 0.1, 0.75));
  fill(cr, sh);
  // Ends the disc clip before the outline is stroked; with the clip still on, the outer half of
  // that stroke would be cut off.
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r * 0.86, M_PI * 1.05, M_PI * 1.45);
  stroke(cr, rgba(1, 1, 1, 0.45), std::max(2.0, r * 0.06));
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  stroke(cr, outlineColour(), outline);
  if (p.ring) ringArc(cr, cx, cy, rx, ry, true, p, outline);
}

void drawPlanet(Canvas& c, const Picture& p, const Sources&) {
  int n = std::atoi(p.style.c_str());
  // atoi returns 0 for text that is not a number, so such a style is rejected here too.
  if (n < 1 || n > 10) throw Error("planet style must be a map number 1..10");
  PlanetLook look = planetLook(n);
  double r;
  if (look.ring) {
    // The ring spans the width; its height sets the tilt.
    look.ringSpan = 1.75;
    // Takes the tighter of the height and width limits. For a 200 by 120 picture these are 54 and
    // about 52.6, so the width decides. The ring's outline reaches 4 past its edge, inside the
    // margin of 8.
    r = std::min(p.h / 2.0 - 6, (p.w / 2.0 - 8) / look.ringSpan);
    look.ringTilt = 0.3;
  } else {
    r = std::min(p.w, p.h) / 2.0 - 5;
  }
  if (n == 10) glow(c.cr(), p.w / 2.0, p.h / 2.0, std::min(p.w, p.h) / 2.0, rgba(1, 0.7, 0.2, 0.5));
  planetBall(c.cr(), p.w / 2.0, p.h / 2.0, r, look, 4);
}

// ---------------------------------------------------------------- battle tiles

namespace {

// Takes the caller's generator by reference and advances it, so successive rocks differ, and a
// change in how many values are drawn here moves the rocks that follow.
void rock(cairo_t* cr, Rng& rng, double x, double y, double r, Rgba base) {
  std::vector<double> pts;
  int n = 9;
  for (int k = 0; k < n; ++k) {
    double a = k * 2 * M_PI / n, d = r * rng.uniform(0.75, 1.1);
    pts.push_back(x + std::cos(a) * d);
    pts.push_back(y + std::sin(a) * d);
  }
  cairo_new_path(cr);
  smoothClosed(cr, pts);
  fillOutlined(cr,
               radial(x, y, r * 1.2, lighten(base, 0.25), darken(base, 0.35), -r * 0.4, -r * 0.4),
               std::max(1.5, r * 0.08), withAlpha(outlineColour(), 0.8));
  for (int k = 0; k < 2; ++k) {
    cairo_new_path(cr);
    const double size = rng.uniform(0.12, 0.22);
    const double dy = rng.uniform(-r * 0.4, r * 0.4);
    const double dx = rng.uniform(-r * 0.4, r * 0.4);
    circle(cr, x + dx, y + dy, r * size);
    fill(cr, withAlpha(darken(base, 0.4), 0.6));
  }
}

// Draws the large motif named by the map row; a name not listed below draws nothing. It runs once
// per wrapped copy, so the generator is created here from the map seed: one shared between calls
// would give mismatched copies at the tile edges.
void feature(cairo_t* cr, const MapLook& m, int w, int h) {
  Rng rng(m.seed + 77u);
  const std::string& f = m.feature;
  if (f == "planet") {
    PlanetLook p = planetLook(1);
    p.base = darken(p.base, 0.35);
    p.light = darken(p.light, 0.3);
    // The centre lies 30 left of the tile and the radius is 130, so a slice about 100 wide shows.
    // The colours are darkened to keep it in the background.
    planetBall(cr, -30, h * 0.3, 130, p, 3);
  } else if (f == "ringplanet") {
    PlanetLook p = planetLook(5);
    p.base = darken(p.base, 0.4);
    p.light = darken(p.light, 0.35);
    p.ring1 = darken(p.ring1, 0.35);
    p.ring2 = darken(p.ring2, 0.35);
    planetBall(cr, w - 40, h * 0.62, 80, p, 3);
  } else if (f == "galaxy") {
    double gx = w * 0.7, gy = h * 0.45;
    glow(cr, gx, gy, 150, withAlpha(m.nebula2, 0.35));
    for (int arm = 0; arm < 3; ++arm) {
      for (int i = 0; i < 160; ++i) {
        double t = i / 160.0;
        // The three arms start a third of a turn apart and wind through about 4.2 radians as they
        // move out from 12 to nearly 152. Height is scaled by 0.55, which tilts the disc, and the
        // dots fade from 0.7 towards 0.28.
        double a = arm * 2 * M_PI / 3 + t * 4.2;
        double d = 12 + t * 140;
        double x = gx + std::cos(a) * d + rng.uniform(-8, 8);
        double y = gy + std::sin(a) * d * 0.55 + rng.uniform(-6, 6);
        cairo_new_path(cr);
        circle(cr, x, y, rng.uniform(0.6, 1.8));
        fill(cr, withAlpha(mix(m.stars, m.nebula2, rng.uniform()), 0.7 * (1 - t * 0.6)));
      }
    }
    glow(cr, gx, gy, 40, rgba(1, 0.95, 1, 0.7));
  } else if (f == "asteroids" || f == "debris") {
    int n = f == "debris" ? 16 : 11;
    for (int i = 0; i < n; ++i) {
      double x = rng.uniform(0, w), y = rng.uniform(0, h);
      double r = rng.uniform(8, f == "debris" ? 22 : 34);
      rock(cr, rng, x, y, r, mix(m.haze, hex("#6a6a7a"), 0.5));
    }
    if (f == "debris") {
      PlanetLook p = planetLook(8);
      p.base = darken(p.base, 0.4);
      p.light = darken(p.light, 0.4);
      planetBall(cr, w * 0.8, h * 0.2, 60, p, 3);
    }
  } else if (f == "sun") {
    // The centre is 40 beyond the right edge, so a disc of radius 100 shows as a sliver 60 wide
    // while its glow spreads further in.
    double sx = w + 40, sy = h * 0.3;
    glow(cr, sx, sy, 300, withAlpha(m.nebula2, 0.3));
    glow(cr, sx, sy, 160, withAlpha(hex("#ffd08a"), 0.3));
    cairo_new_path(cr);
    circle(cr, sx, sy, 100);
    fill(cr, radial(sx, sy, 100, hex("#c88a50"), hex("#8a3a1c")));
  } else if (f == "crystals") {
    for (int i = 0; i < 12; ++i) {
      double x = rng.uniform(0, w), y = rng.uniform(0, h), len = rng.uniform(24, 60);
      double a = rng.uniform(0, M_PI), t = len * 0.28;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, a);
      cairo_new_path(cr);
      // A long hexagon around the origin, placed by the translate and rotate above. At len = 50
      // the tips are at -25 and 25, and the flat sides run from -11 to 11 at a height of 14 either
      // way.
      polygon(cr, {-len / 2, 0, -len / 2 + t, -t, len / 2 - t, -t, len / 2, 0, len / 2 - t, t,
                   -len / 2 + t, t});
      fillOutlined(cr, withAlpha(m.nebula2, 0.35), 2, withAlpha(m.stars, 0.6));
      cairo_restore(cr);
    }
  } else if (f == "comets") {
    for (int i = 0; i < 3; ++i) {
      double x = rng.uniform(60, w - 60), y = rng.uniform(0, h), len = rng.uniform(120, 200);
      // The tail points up and to the left. Moving 0.7 len on both axes makes its length close to
      // len, and the gradient follows the same line so the tail fades out at its far end.
      Pattern g = linear(x, y, x - len * 0.7, y - len * 0.7);
      g.stop(0, withAlpha(m.stars, 0.7)).stop(1, withAlpha(m.nebula1, 0));
      cairo_new_path(cr);
      cairo_move_to(cr, x + 4, y - 4);
      cairo_line_to(cr, x - len * 0.7 + 1, y - len * 0.7 - 10);
      cairo_line_to(cr, x - len * 0.7 - 10, y - len * 0.7 + 1);
      cairo_line_to(cr, x - 4, y + 4);
      cairo_close_path(cr);
      fill(cr, g);
      glow(cr, x, y, 14, withAlpha(m.stars, 0.8));
    }
  } else if (f == "moons") {
    for (int i = 0; i < 3; ++i) {
      PlanetLook p = planetLook(i == 0 ? 9 : 8);
      // The large moon borrows the ringed planet 9, so its ring is turned off. The two small ones
      // share planet 8's seed and therefore its crater pattern, at different sizes.
      p.ring = false;
      p.base = darken(mix(p.base, m.nebula1, 0.4), 0.45);
      p.light = darken(p.light, 0.45);
      p.craters = 4;
      double r = i == 0 ? 70 : rng.uniform(18, 34);
      const double y = rng.uniform(0, h);
      const double x = i == 0 ? w * 0.15 : rng.uniform(w * 0.45, w * 0.9);
      planetBall(cr, x, y, r, p, 3);
    }
  } else if (f == "rift") {
    // Both ends run straight up and down at the same x, so the copies above and below
    // join it into one endless crack; butt ends keep the joint from doubling up.
    double x = w * 0.62, y = 24;
    cairo_new_path(cr);
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, y);
    for (;;) {
      double step = rng.uniform(30, 60);
      // Stops while there is still room to return to the joining x. At h = 800 the last random
      // bend is at 746 or higher up, which leaves at least 30 for the slanted run down to 776.
      if (y + step + 54 > h) break;
      y += step;
      x = w * 0.62 + rng.uniform(-60, 60);
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w * 0.62, h - 24);
    cairo_line_to(cr, w * 0.62, h);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Rgba hot = m.nebula2;
    setColour(cr, withAlpha(hot, 0.08));
    cairo_set_line_width(cr, 46);
    cairo_stroke_preserve(cr);
    setColour(cr, withAlpha(hot, 0.16));
    cairo_set_line_width(cr, 14);
    cairo_stroke_preserve(cr);
    stroke(cr, withAlpha(lighten(hot, 0.5), 0.45), 2.5);
  }
}

}  // namespace

void drawBattle(Canvas& c, const Picture& p, const Sources& s) {
  int n = std::atoi(p.style.c_str());
  auto it = s.maps.find(n);
  if (it == s.maps.end()) throw Error(s.dir + "/maps.txt: no row for map " + p.style);
  const MapLook& m = it->second;
  // The size is fixed, and the height passed on below doubles as the wrap period, so the tile
  // repeats every 800 rows.
  if (p.w != 480 || p.h != 800) throw Error("battle tiles are 480x800");
  SpaceLook look{m.deep, m.haze, m.nebula1, m.nebula2, m.stars, m.count, m.seed, 1};
  space(c, look, p.h);
  cairo_t* cr = c.cr();
  // Has to follow space, which overwrites the whole canvas. Wrapping it with the same period lets
  // shapes that cross the top or bottom edge continue in the next tile.
  wrapped(cr, p.h, [&] { feature(cr, m, p.w, p.h); });
}

// ---------------------------------------------------------------- the map

namespace {

// The four vectors run in parallel, with planet 1 at index 0. Positions are planet centres and
// sizes come from the planets' pictures.
struct MapGeometry {
  double lowerH, upperH;
  std::vector<double> px, py, pw, ph;  // planets in map coordinates (y up)
};

MapGeometry mapGeometry(const Sources& s) {
  MapGeometry g;
  g.lowerH = s.picture("dong2.png").h;
  g.upperH = s.picture("dong1.png").h;
  for (int i = 1; i <= 10; ++i) {
    const art::Row& r = s.layout.row("planet." + std::to_string(i));
    // Picture names are one ahead of planet numbers: planet 1 uses plan2.png and planet 10 uses
    // plan11.png.
    const Picture& pic = s.picture("plan" + std::to_string(i + 1) + ".png");
    g.px.push_back(r.num(1));
    g.py.push_back(r.num(2));
    g.pw.push_back(pic.w);
    g.ph.push_back(pic.h);
  }
  // Tests the last planet alone, so it relies on that one being the highest. The 40 units above it
  // leave space for the end star.
  double top = g.py.back() + g.ph.back() / 2;
  if (g.lowerH + g.upperH < top + 40)
    throw Error("dong1.png and dong2.png are not tall enough for the last planet");
  return g;
}

// Catmull-Rom point on the route through pts at parameter t in segment i.
void routePoint(const std::vector<double>& x, const std::vector<double>& y, size_t i, double t,
                double* ox, double* oy) {
  size_t n = x.size();
  // At the ends of the route the missing neighbour is replaced by the end point itself. The curve
  // passes through the points: t = 0 gives point i and t = 1 gives point i + 1. The lists must be
  // non-empty and equally long.
  size_t i0 = i == 0 ? 0 : i - 1, i1 = i, i2 = std::min(i + 1, n - 1), i3 = std::min(i + 2, n - 1);
  double t2 = t * t, t3 = t2 * t;
  auto cr = [&](double p0, double p1, double p2, double p3) {
    return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
  };
  *ox = cr(x[i0], x[i1], x[i2], x[i3]);
  *oy = cr(y[i0], y[i1], y[i2], y[i3]);
}

}  // namespace

// Paints one of the two strips that stack into the full map. Everything is worked out in whole-map
// coordinates and then shifted, so clouds, stars, route and dots continue across the join.
void drawMapStrip(Canvas& c, const Picture& p, const Sources& s) {
  MapGeometry g = mapGeometry(s);
  bool upper = p.style == "upper";
  if (!upper && p.style != "lower") throw Error("map strip style must be lower or upper");
  if (p.w != 480) throw Error("map strips are 480 wide");
  const double total = g.lowerH + g.upperH;
  // Map y (up) to this strip's canvas y (down).
  const double top = upper ? total : g.lowerH;
  // With a lower strip 1000 high and an upper one 800 high, map height 1000 is row 0 of the lower
  // strip and row 800, the bottom edge, of the upper.
  auto cy = [&](double mapY) { return top - mapY; };
  cairo_t* cr = c.cr();

  // Thin translucent clouds, in map coordinates so the two strips meet without a seam.
  cairo_surface_t* surf = c.surface();
  cairo_surface_flush(surf);
  unsigned char* data = cairo_image_surface_get_data(surf);
  int stride = cairo_image_surface_get_stride(surf);
  Rgba a = hex("#6a3fc0"), b = hex("#2a8ae0");
  const int step = 4, gw = p.w / step + 2, gh = p.h / step + 2;
  std::vector<double> ga(static_cast<size_t>(gw) * gh), gm(ga.size());
  for (int j = 0; j < gh; ++j)
    for (int i = 0; i < gw; ++i) {
      double x = i * step, my = top - j * step;
      // Caps cloud opacity at 0.32 and leaves it at zero where the noise is below 0.5, so the
      // background behind the strip shows through. The second grid picks the mix between the two
      // cloud colours.
      ga[static_cast<size_t>(j) * gw + i] =
          0.32 * smoothstep(0.5, 0.85, fbm(x / 180.0, my / 180.0, 5151, 4));
      gm[static_cast<size_t>(j) * gw + i] = fbm(x / 90.0 + 3, my / 90.0, 6262, 3);
    }
  // Interpolates a grid at one pixel. It reads the next column and row as well, which the two
  // spare ones in gw and gh provide.
  auto at = [&](const std::vector<double>& g, int x, int y) {
    int i = x / step, j = y / step;
    double tx = (x % step) / double(step), ty = (y % step) / double(step);
    size_t k = static_cast<size_t>(j) * gw + i;
    double u = g[k] + (g[k + 1] - g[k]) * tx;
    double v = g[k + gw] + (g[k + gw + 1] - g[k + gw]) * tx;
    return u + (v - u) * ty;
  };
  for (int y = 0; y < p.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < p.w; ++x) {
      double pa = at(ga, x, y);
      Rgba col = mix(a, b, at(gm, x, y));
      // These pixels are translucent, so the colour must be multiplied by alpha as cairo's format
      // requires: red 0.5 at alpha 0.32 is stored as 41, not 128.
      row[x] = (uint32_t(byte(pa)) << 24) | (uint32_t(byte(col.r * pa)) << 16) |
               (uint32_t(byte(col.g * pa)) << 8) | byte(col.b * pa);
    }
  }
  cairo_surface_mark_dirty(surf);

  // Sparse near stars (they scroll over the fixed far background).
  Rng rng(31337);
  for (int i = 0; i < 220; ++i) {
    double x = rng.uniform(0, 480), my = rng.uniform(0, total);
    double r = rng.uniform() < 0.9 ? rng.uniform(0.7, 1.5) : rng.uniform(1.8, 2.4);
    double al = rng.uniform(0.5, 1);
    double y = cy(my);
    // The margin of 20 keeps stars centred just outside whose halo, at most 9.6, still reaches in.
    if (y < -20 || y > p.h + 20) continue;
    starDot(cr, x, y, r, rgba(1, 1, 1, al));
  }

  // The route from the bottom edge through every planet to the top.
  std::vector<double> rx{90}, ry{-60};
  // The route begins 60 below the map and ends 60 above it, which hides both line ends outside the
  // strips.
  for (size_t i = 0; i < g.px.size(); ++i) {
    rx.push_back(g.px[i]);
    ry.push_back(g.py[i]);
  }
  rx.push_back(300);
  ry.push_back(total + 60);
  std::vector<double> sx, sy;
  // Takes 200 samples per segment, leaving out t = 1 because the next segment starts there. Close
  // sampling keeps the summed length accurate enough to space the dots.
  for (size_t i = 0; i + 1 < rx.size(); ++i)
    for (int k = 0; k < 200; ++k) {
      double x, y;
      routePoint(rx, ry, i, k / 200.0, &x, &y);
      sx.push_back(x);
      sy.push_back(y);
    }
  // Soft glow under the route.
  cairo_new_path(cr);
  for (size_t i = 0; i < sx.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, sx[i], cy(sy[i]));
    else
      cairo_line_to(cr, sx[i], cy(sy[i]));
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColour(cr, rgba(0.55, 0.8, 1, 0.08));
  cairo_set_line_width(cr, 20);
  cairo_stroke_preserve(cr);
  setColour(cr, rgba(0.55, 0.8, 1, 0.12));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  // Dots every 22 units of route length.
  double run = 0;
  // Length is summed along the whole route, including parts outside this strip, so the dots fall
  // at the same places in both.
  for (size_t i = 1; i < sx.size(); ++i) {
    run += std::hypot(sx[i] - sx[i - 1], sy[i] - sy[i - 1]);
    if (run < 22) continue;
    // Resets before the tests below, so a dot hidden by a planet still uses up its turn and the
    // spacing carries on beyond it. The excess over 22 is dropped, making gaps slightly longer
    // than 22.
    run = 0;
    bool underPlanet = false;
    // A dot is left out within half the planet's smaller side plus 6, which keeps it clear of the
    // ball.
    for (size_t k = 0; k < g.px.size(); ++k)
      if (std::hypot(sx[i] - g.px[k], sy[i] - g.py[k]) < std::min(g.pw[k], g.ph[k]) / 2 + 6)
        underPlanet = true;
    if (underPlanet) continue;
    double y = cy(sy[i]);
    if (y < -10 || y > p.h + 10) continue;
    cairo_new_path(cr);
    circle(cr, sx[i], y, 4.5);
    fillOutlined(cr, rgba(1, 1, 1, 0.9), 2, withAlpha(outlineColour(), 0.8));
  }

  // A numbered badge beside each planet, on the side with more room.
  for (size_t k = 0; k < g.px.size(); ++k) {
    double side = g.px[k] < 240 ? 1 : -1;
    // The badge is centred 26 past the picture's side and is 30 wide either way, so it overlaps
    // the picture box by 4. At x = 100 and width 120 the centre is 186 and the badge spans 156 to
    // 216.
    double bx = g.px[k] + side * (g.pw[k] / 2 + 26);
    double by = cy(g.py[k] + g.ph[k] / 2 - 26);
    // Badges are 22 high either way, so the margin of 40 keeps one that straddles the join and
    // both strips draw their part of it.
    if (by < -40 || by > p.h + 40) continue;
    cairo_new_path(cr);
    roundedRect(cr, bx - 30, by - 22, 60, 44, 14);
    fillOutlined(cr, linear(0, by - 22, 0, by + 22, s.col("gold.top"), s.col("gold.bot")), 3.5);
    label(cr, std::to_string(k + 1), bx, by, 28, rgba(1, 1, 1), {0, 0, 0, 0}, 3.5);
  }

  // Start and end marks.
  if (!upper)
    label(cr, s.line("map.start", 1), 90, cy(40), 26, s.col("text.gold"), s.col("text.gold2"), 3.5,
          160, 44);
  // The end star sits 40 below the top of the map, level with the highest point mapGeometry allows
  // the last planet to reach. Its glow is drawn first so that it stays behind.
  if (upper) {
    glow(cr, 300, cy(total - 40), 90, rgba(1, 0.85, 0.5, 0.45));
    cairo_new_path(cr);
    star(cr, 300, cy(total - 40), 5, 30, 13);
    fillOutlined(cr,
                 linear(0, cy(total - 10), 0, cy(total - 70), s.col("gold.top"), s.col("gold.bot")),
                 3.5);
  }
}

void drawMapBg(Canvas& c, const Picture&, const Sources& s) {
  SpaceLook look{hex("#080a24"), hex("#141a48"),
                 hex("#3a2a8a"), hex("#2a7ac0"),
                 hex("#e4ecff"), 320,
                 4040,           0.9};
  // A wrap height of 0 turns off repetition: the noise gets no period and the stars are drawn
  // once.
  space(c, look, 0);
  cairo_t* cr = c.cr();
  // A faint chart grid.
  for (int x = 0; x <= 480; x += 60) {
    // The half-unit offset centres a line of width 1 on a pixel column, so it stays sharp instead
    // of spreading faintly over two.
    cairo_new_path(cr);
    cairo_move_to(cr, x + 0.5, 0);
    cairo_line_to(cr, x + 0.5, 800);
    stroke(cr, rgba(0.6, 0.75, 1, 0.06), 1);
  }
  for (int y = 0; y <= 800; y += 60) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, 480, y + 0.5);
    stroke(cr, rgba(0.6, 0.75, 1, 0.06), 1);
  }
  (void)s;
}

}  // namespace ui
