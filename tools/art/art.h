// pelvaro_art: drawing helpers for the picture generators (cairo underneath).
// Everything here is deterministic: same calls, same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

// Thrown for any bad input or failed write; generators print what() and exit non-zero.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Straight (non-premultiplied) colour, components 0..1.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "#rrggbbaa" (the '#' is optional). Throws Error on anything else.
Rgba hex(const std::string& s);
Rgba rgba(double r, double g, double b, double a = 1);
Rgba withAlpha(Rgba c, double a);
Rgba mix(Rgba a, Rgba b, double t);  // t=0 gives a, t=1 gives b
Rgba lighten(Rgba c, double t);      // towards white
Rgba darken(Rgba c, double t);       // towards black

// The house outline colour (dark navy).
Rgba outlineColour();

void setColour(cairo_t* cr, Rgba c);

// An ARGB32 drawing surface, cleared to transparent. Owns its cairo context.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return w_; }
  int height() const { return h_; }

  void clear(Rgba c);
  // Draws another canvas at (x, y), optionally scaled.
  void paint(const Canvas& src, double x, double y, double scale = 1, double alpha = 1);

  // Writes a PNG with alpha. Throws Error naming the path on failure.
  void savePng(const std::string& path) const;
  // Writes a baseline JPEG (alpha flattened over `background`). Throws Error on failure.
  void saveJpg(const std::string& path, int quality = 90, Rgba background = {0, 0, 0, 1}) const;

  // Pixel access for tests and post-processing (straight colour).
  Rgba pixel(int x, int y) const;

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// ---- Paths (they only build the current path; fill/stroke with the helpers below) ----
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void circle(cairo_t* cr, double cx, double cy, double r);
// A star with `points` tips; rotation in radians, 0 puts a tip straight up.
void star(cairo_t* cr, double cx, double cy, int points, double rOuter, double rInner,
          double rotation = 0);
// Closed polygon through the points {x0, y0, x1, y1, ...}.
void polygon(cairo_t* cr, const std::vector<double>& xy);
// Closed smooth curve (Catmull-Rom through the points {x0, y0, ...}).
void smoothClosed(cairo_t* cr, const std::vector<double>& xy);

// ---- Paints ----
// Owned pattern; destroys itself.
class Pattern {
 public:
  explicit Pattern(cairo_pattern_t* p) : p_(p) {}
  ~Pattern() { cairo_pattern_destroy(p_); }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  Pattern(Pattern&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  cairo_pattern_t* get() const { return p_; }
  Pattern& stop(double offset, Rgba c);

 private:
  cairo_pattern_t* p_;
};
Pattern linear(double x0, double y0, double x1, double y1);
Pattern linear(double x0, double y0, double x1, double y1, Rgba from, Rgba to);
Pattern radial(double cx, double cy, double r0, double r1);
// Inner circle offset by (fx, fy) from the centre, for a lit-from-above look.
Pattern radial(double cx, double cy, double r, Rgba inner, Rgba outer, double fx = 0,
               double fy = 0);

// ---- Fill and stroke the current path (the path is consumed) ----
void fill(cairo_t* cr, Rgba c);
void fill(cairo_t* cr, const Pattern& p);
void stroke(cairo_t* cr, Rgba c, double width);
// Fill then a dark outline (the house style). width <= 0 skips the outline.
void fillOutlined(cairo_t* cr, Rgba c, double outline = 4, Rgba line = outlineColour());
void fillOutlined(cairo_t* cr, const Pattern& p, double outline = 4, Rgba line = outlineColour());

// Soft round glow: a radial fade from c at the centre to transparent at r.
void glow(cairo_t* cr, double cx, double cy, double r, Rgba c);
// Small white highlight ellipse (gloss) at the given spot.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.6);

// ---- Text (DejaVu Sans Bold through cairo-ft; independent of fontconfig) ----
enum class Font { Bold, Regular, CondensedBold };
struct TextStyle {
  Font font = Font::Bold;
  double size = 32;  // em size in px
  Rgba fill{1, 1, 1, 1};
  Rgba fill2{1, 1, 1, 0};  // if fill2.a > 0: vertical gradient fill -> fill2 over the glyph height
  double outline = 0;      // outline width in px (drawn under the fill)
  Rgba outlineColour{0.106, 0.122, 0.231, 1};
  double shadow = 0;  // drop shadow offset in px (0 = none)
};
struct TextExtent {
  double width, height;    // ink box
  double ascent, descent;  // of the font at this size
  double advance;
  double xBearing, yBearing;  // ink box corner from the pen position on the baseline
};
void useFont(cairo_t* cr, Font font, double size);
TextExtent measureText(cairo_t* cr, const std::string& utf8, Font font, double size);
// Draws text centred horizontally at cx with its ink box centred vertically at cy.
void textCentred(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& s);
// Draws text with the baseline starting at (x, y). Throws Error for a character the face
// has no glyph for.
void textAt(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& s);
// A size <= size (shrunk in 5 % steps) at which the text fits maxWidth.
double fitTextSize(cairo_t* cr, const std::string& utf8, Font font, double size, double maxWidth);
// Path of the font file used for a face (for tools that need FreeType directly).
std::string fontFile(Font font);

// ---- Deterministic randomness ----
// Small fixed-seed PRNG (splitmix64); same seed, same sequence, on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next();
  double uniform();                      // [0, 1)
  double uniform(double lo, double hi);  // [lo, hi)
  int range(int lo, int hi);             // [lo, hi] inclusive

 private:
  uint64_t s_;
};
// Value noise in [0, 1], smooth; period > 0 makes it tile in x with that period.
double noise2(double x, double y, uint32_t seed, int periodX = 0, int periodY = 0);
// Sum of octaves of noise2, normalised to [0, 1].
double fbm(double x, double y, uint32_t seed, int octaves = 4, int periodX = 0, int periodY = 0);

}  // namespace art
