/*
 * Draws with cairo onto in-memory canvases and writes them out as PNG or JPEG. Shape helpers only
 * append to the context's current path; the fill and stroke helpers then paint that path and use
 * it up, so a shape call comes first and a paint call second. Text goes through a process-wide
 * font cache and is checked for missing glyphs before it is drawn. The random generator and the
 * noise functions depend only on their seed and inputs, so the same values reproduce the same
 * picture. Bad input and failed file or font operations are reported by throwing Error.
 */
#include "art.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace art {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// Takes six or eight hex digits with an optional leading '#'; with six, alpha stays 1. The length
// check also guarantees that h[i + 1] exists for each pair. For example "1b" gives 1 * 16 + 11 =
// 27, stored as 27 / 255, about 0.106.
Rgba hex(const std::string& s) {
  std::string h = (!s.empty() && s[0] == '#') ? s.substr(1) : s;
  if (h.size() != 6 && h.size() != 8) throw Error("bad colour '" + s + "'");
  double v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < h.size(); i += 2) {
    int a = hexDigit(h[i]), b = hexDigit(h[i + 1]);
    if (a < 0 || b < 0) throw Error("bad colour '" + s + "'");
    v[i / 2] = (a * 16 + b) / 255.0;
  }
  return {v[0], v[1], v[2], v[3]};
}

Rgba rgba(double r, double g, double b, double a) { return {r, g, b, a}; }
Rgba withAlpha(Rgba c, double a) { return {c.r, c.g, c.b, a}; }
// Interpolates each channel separately, alpha included. t is not clamped, so values outside 0 to 1
// extrapolate beyond the two colours.
Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
Rgba lighten(Rgba c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Rgba darken(Rgba c, double t) { return mix(c, {0, 0, 0, c.a}, t); }
Rgba outlineColour() { return hex("#1b1f3b"); }

void setColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  // Checked before any cairo object exists, because a constructor that throws does not run the
  // destructor.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
    throw Error("bad canvas size " + std::to_string(w) + "x" + std::to_string(h));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::clear(Rgba c) {
  cairo_save(cr_);
  // SOURCE replaces the pixels, alpha included. The default OVER operator would blend a
  // translucent clear colour with what was already there.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColour(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::paint(const Canvas& src, double x, double y, double scale, double alpha) {
  cairo_surface_flush(src.surface_);
  cairo_save(cr_);
  // Translating before scaling keeps x and y in the caller's units: with x 100 and scale 0.5,
  // source column 40 lands at 120.
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, scale, scale);
  cairo_set_source_surface(cr_, src.surface_, 0, 0);
  // The filter belongs to the pattern that cairo_set_source_surface has just made, so it has to be
  // set after that call.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

void Canvas::savePng(const std::string& path) const {
  cairo_surface_flush(surface_);
  if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw Error("cannot write " + path);
}

// Returns straight alpha, while the surface stores colour multiplied by alpha. A stored red of 64
// with alpha 128 comes back as 0.251 / 0.502, about 0.5. Coordinates outside the canvas read as
// transparent.
Rgba Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so shifting a whole
  // word works on either byte order. The stride is in bytes and may be larger than the width times
  // 4.
  uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  double a = ((p >> 24) & 255) / 255.0;
  // Also keeps the division below away from zero.
  if (a <= 0) return {0, 0, 0, 0};
  return {((p >> 16) & 255) / 255.0 / a, ((p >> 8) & 255) / 255.0 / a, (p & 255) / 255.0 / a, a};
}

// JPEG has no alpha channel, so each pixel is flattened onto bg, whose own alpha is ignored.
void Canvas::saveJpg(const std::string& path, int quality, Rgba bg) const {
  cairo_surface_flush(surface_);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw Error("cannot write " + path);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(w_);
  cinfo.image_height = static_cast<JDIMENSION>(h_);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. Quality comes afterwards because
  // this call would overwrite it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<unsigned char> row(static_cast<size_t>(w_) * 3);
  for (int y = 0; y < h_; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < w_; ++x) {
      uint32_t p = src[x];
      double a = ((p >> 24) & 255) / 255.0;
      // Premultiplied source over an opaque background.
      double r = ((p >> 16) & 255) / 255.0 + bg.r * (1 - a);
      double g = ((p >> 8) & 255) / 255.0 + bg.g * (1 - a);
      double b = (p & 255) / 255.0 + bg.b * (1 - a);
      // The sum can leave the 0 to 1 range through rounding or an out-of-range bg; without the
      // clamp the cast to a byte could wrap a bright value round to a dark one.
      row[x * 3 + 0] = static_cast<unsigned char>(std::lround(clamp01(r) * 255));
      row[x * 3 + 1] = static_cast<unsigned char>(std::lround(clamp01(g) * 255));
      row[x * 3 + 2] = static_cast<unsigned char>(std::lround(clamp01(b) * 255));
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The error flag has to be read while the stream is open. fclose flushes the remaining buffer,
  // so its result counts as a write error too.
  bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) throw Error("cannot write " + path);
}

// ---------------------------------------------------------------- Paths

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side so that corners cannot overlap: a 100 by 40 box
  // asked for 30 gets 20, which makes a pill shape.
  r = std::max(0.0, std::min(r, std::min(w, h) / 2));
  // Without a new sub-path, cairo would draw a line from the previous current point to the first
  // arc. The straight edges come from cairo joining each arc to the next.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero scale would make the matrix non-invertible and leave the context in an error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Restoring does not undo the path, whose points were transformed as they were added. With the
  // scale gone, a later stroke has an even width all round.
  cairo_restore(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) { ellipse(cr, cx, cy, r, r); }

void star(cairo_t* cr, double cx, double cy, int points, double ro, double ri, double rot) {
  if (points < 2) return;
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    // Tips and notches alternate, half a point apart: five points give ten vertices at 36 degree
    // steps. Subtracting a quarter turn puts the first tip straight up when rot is 0.
    double a = rot - M_PI / 2 + i * M_PI / points;
    double r = (i % 2 == 0) ? ro : ri;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void polygon(cairo_t* cr, const std::vector<double>& xy) {
  if (xy.size() < 4) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, xy[0], xy[1]);
  // The i + 1 test drops an unpaired last value, so seven numbers give three points.
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, xy[i], xy[i + 1]);
  cairo_close_path(cr);
}

// Draws a closed Catmull-Rom curve as Bezier segments, passing through every point. Each handle
// follows the line between a point's two neighbours, at a sixth of its length: a point at x 30
// with neighbours at 0 and 60 gets its outgoing handle at 40.
void smoothClosed(cairo_t* cr, const std::vector<double>& xy) {
  size_t n = xy.size() / 2;
  if (n < 3) return polygon(cr, xy);
  auto P = [&](size_t i, int c) { return xy[(i % n) * 2 + c]; };
  cairo_new_sub_path(cr);
  cairo_move_to(cr, P(0, 0), P(0, 1));
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from underflowing at i = 0; P then
    // wraps every index back into range.
    size_t i0 = i + n - 1, i1 = i, i2 = i + 1, i3 = i + 2;
    double c1x = P(i1, 0) + (P(i2, 0) - P(i0, 0)) / 6, c1y = P(i1, 1) + (P(i2, 1) - P(i0, 1)) / 6;
    double c2x = P(i2, 0) - (P(i3, 0) - P(i1, 0)) / 6, c2y = P(i2, 1) - (P(i3, 1) - P(i1, 1)) / 6;
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, P(i2, 0), P(i2, 1));
  }
  cairo_close_path(cr);
}

// ---------------------------------------------------------------- Paints

Pattern& Pattern::stop(double offset, Rgba c) {
  cairo_pattern_add_color_stop_rgba(p_, offset, c.r, c.g, c.b, c.a);
  return *this;
}

Pattern linear(double x0, double y0, double x1, double y1) {
  return Pattern(cairo_pattern_create_linear(x0, y0, x1, y1));
}
Pattern linear(double x0, double y0, double x1, double y1, Rgba from, Rgba to) {
  Pattern p = linear(x0, y0, x1, y1);
  p.stop(0, from).stop(1, to);
  return p;
}
Pattern radial(double cx, double cy, double r0, double r1) {
  return Pattern(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1));
}
Pattern radial(double cx, double cy, double r, Rgba inner, Rgba outer, double fx, double fy) {
  // The gradient starts from a zero-radius circle shifted by fx, fy and ends on the unshifted
  // outer circle, which moves the highlight off centre. Keep the shift smaller than r, or the
  // gradient turns into a cone that does not cover the whole plane.
  Pattern p(cairo_pattern_create_radial(cx + fx, cy + fy, 0, cx, cy, r));
  p.stop(0, inner).stop(1, outer);
  return p;
}

void fill(cairo_t* cr, Rgba c) {
  setColour(cr, c);
  cairo_fill(cr);
}
void fill(cairo_t* cr, const Pattern& p) {
  cairo_set_source(cr, p.get());
  cairo_fill(cr);
}
void stroke(cairo_t* cr, Rgba c, double width) {
  setColour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}
void fillOutlined(cairo_t* cr, Rgba c, double outline, Rgba line) {
  setColour(cr, c);
  if (outline <= 0) return (void)cairo_fill(cr);
  // Keeps the path for the stroke that follows. The stroke is centred on the edge, so an outline
  // of 6 covers 3 units of the fill and extends 3 units outside it.
  cairo_fill_preserve(cr);
  stroke(cr, line, outline);
}
void fillOutlined(cairo_t* cr, const Pattern& p, double outline, Rgba line) {
  cairo_set_source(cr, p.get());
  if (outline <= 0) return (void)cairo_fill(cr);
  cairo_fill_preserve(cr);
  stroke(cr, line, outline);
}

void glow(cairo_t* cr, double cx, double cy, double r, Rgba c) {
  if (r <= 0) return;
  Pattern p = radial(cx, cy, 0, r);
  // Fades faster near the centre than a straight ramp: an alpha of 0.8 is down to 0.44 at 35% of
  // the radius and reaches 0 at the rim.
  p.stop(0, c).stop(0.35, withAlpha(c, c.a * 0.55)).stop(1, withAlpha(c, 0));
  // Discards any path the caller had pending, which would otherwise be filled with the glow as
  // well.
  cairo_new_path(cr);
  circle(cr, cx, cy, r);
  fill(cr, p);
}

void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_new_path(cr);
  ellipse(cr, cx, cy, rx, ry);
  fill(cr, rgba(1, 1, 1, alpha));
}

// ---------------------------------------------------------------- Text

namespace {

// Holds two handles per font: cairo draws with one, and checkGlyphs looks up characters through
// the FreeType one. face() fills both maps together.
struct FontCache {
  FT_Library lib = nullptr;
  std::map<Font, cairo_font_face_t*> faces;
  std::map<Font, FT_Face> ft;
  ~FontCache() {
    // Faces are kept for the life of the process; cairo holds references to them.
  }
};

FontCache& cache() {
  static FontCache c;
  return c;
}

// Loads a font on first use and starts FreeType along with the first one. The maps are written
// only after every step has succeeded, so a font that failed to load is tried again on the next
// call.
cairo_font_face_t* face(Font f) {
  FontCache& c = cache();
  auto it = c.faces.find(f);
  if (it != c.faces.end()) return it->second;
  if (!c.lib && FT_Init_FreeType(&c.lib) != 0) throw Error("cannot start FreeType");
  std::string path = fontFile(f);
  FT_Face ftf = nullptr;
  if (FT_New_Face(c.lib, path.c_str(), 0, &ftf) != 0) throw Error("cannot load font " + path);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ftf, 0);
  if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS) throw Error("cannot use font " + path);
  c.ft[f] = ftf;
  c.faces[f] = cf;
  return cf;
}

// Every character of the text is in the face: cairo would draw a missing one as an empty
// box, and a translation would lose a letter without a word.
void checkGlyphs(Font f, const std::string& utf8) {
  // Called for its side effect: it makes sure the ft entry exists, since operator[] on a missing
  // key would insert a null face.
  face(f);
  FT_Face ftf = cache().ft[f];
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits tell how many continuation bytes follow. A byte matching none of
    // the patterns counts as a character by itself.
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : 0;
    // The mask strips the length bits from the lead byte. For C3 A9, C3 & 1F leaves 3, and 3 << 6
    // | 29 gives U+00E9.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // The size test stops a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    // Spaces and control characters are skipped; glyph index 0 is FreeType's answer for a
    // character the face lacks.
    if (cp > 32 && FT_Get_Char_Index(ftf, cp) == 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      throw Error(std::string("\"") + utf8 + "\": " + fontFile(f) + " has no glyph for " + code);
    }
  }
}

}  // namespace

std::string fontFile(Font font) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  switch (font) {
    case Font::Regular:
      return dir + "DejaVuSans.ttf";
    case Font::CondensedBold:
      return dir + "DejaVuSansCondensed-Bold.ttf";
    case Font::Bold:
    // Any other value falls back to bold instead of failing.
    default:
      return dir + "DejaVuSans-Bold.ttf";
  }
}

// Leaves the font, size and options set on the context, so measureText and textAt wrap it in save
// and restore.
void useFont(cairo_t* cr, Font font, double size) {
  cairo_set_font_face(cr, face(font));
  cairo_set_font_size(cr, size);
  // Unhinted outlines so results do not hang on hinting settings.
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  // Keeps advances from being rounded to whole pixels, so text width follows the size closely.
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

TextExtent measureText(cairo_t* cr, const std::string& utf8, Font font, double size) {
  cairo_save(cr);
  useFont(cr, font, size);
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(cr, utf8.c_str(), &te);
  cairo_font_extents(cr, &fe);
  cairo_restore(cr);
  // Width and height cover the inked area, so trailing spaces show up only in the advance.
  return {te.width, te.height, fe.ascent, fe.descent, te.x_advance, te.x_bearing, te.y_bearing};
}

void textAt(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& s) {
  // Runs before cairo_save, so a throw here leaves the context's state stack balanced.
  checkGlyphs(s.font, utf8);
  cairo_save(cr);
  useFont(cr, s.font, s.size);
  cairo_text_extents_t te;
  cairo_text_extents(cr, utf8.c_str(), &te);
  // x and y give the pen position on the baseline. The shadow goes down first, shifted right and
  // down, and is stroked like the main text so that it matches the outlined shape.
  if (s.shadow > 0) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + s.shadow, y + s.shadow);
    cairo_text_path(cr, utf8.c_str());
    if (s.outline > 0) {
      setColour(cr, withAlpha(s.outlineColour, 0.6));
      cairo_set_line_width(cr, s.outline * 2);
      cairo_stroke_preserve(cr);
    }
    fill(cr, withAlpha(s.outlineColour, 0.6));
  }
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, utf8.c_str());
  if (s.outline > 0) {
    // Stroke twice the width under the fill so the outline sits outside the glyph.
    setColour(cr, s.outlineColour);
    cairo_set_line_width(cr, s.outline * 2);
    cairo_stroke_preserve(cr);
  }
  if (s.fill2.a > 0) {
    // Spans the ink from top to bottom. y_bearing is usually negative: with y 100, bearing -30 and
    // height 40 the gradient runs from 70 to 110. A fill2 with zero alpha means a flat fill.
    Pattern p = linear(0, y + te.y_bearing, 0, y + te.y_bearing + te.height, s.fill, s.fill2);
    fill(cr, p);
  } else {
    fill(cr, s.fill);
  }
  cairo_restore(cr);
}

void textCentred(cairo_t* cr, const std::string& utf8, double cx, double cy, const TextStyle& s) {
  TextExtent e = measureText(cr, utf8, s.font, s.size);
  // Centres the ink, not the advance box, by taking out the bearings. With cx 200, width 80 and
  // xBearing 2 the pen starts at 158 and the ink covers 160 to 240. Outline and shadow are not
  // counted, and the baseline shifts with the letters' heights.
  textAt(cr, utf8, cx - e.width / 2 - e.xBearing, cy - e.height / 2 - e.yBearing, s);
}

double fitTextSize(cairo_t* cr, const std::string& utf8, Font font, double size, double maxWidth) {
  // Shrinks in 5% steps, such as 40, 38, 36.1, and never enlarges. The loop gives up once the size
  // is 4 or less, so very long text can still be wider than maxWidth.
  double s = size;
  while (s > 4 && measureText(cr, utf8, font, s).width > maxWidth) s *= 0.95;
  return s;
}

// ---------------------------------------------------------------- Randomness

uint64_t Rng::next() {
  // SplitMix64: the state advances by a fixed odd constant and the mixing works on a copy.
  // Changing any constant or shift changes every picture made from a given seed.
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can
// be 0 but never reaches 1.
double Rng::uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
// Both ends are included, so range(1, 6) has six outcomes. An empty or reversed range returns lo
// without using up a draw, and the span hi - lo + 1 has to fit in an int.
int Rng::range(int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

namespace {

// Hashes a grid point and seed to a repeatable value from 0 to 1 inclusive. The unsigned
// arithmetic wraps by design, so negative coordinates work too.
double lattice(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / double(0xffffff);
}

int wrap(int v, int period) {
  if (period <= 0) return v;
  // C++ remainders keep the sign of the dividend: -1 % 8 is -1, which the next line turns into 7.
  // A period of 0 or less turns tiling off.
  int m = v % period;
  return m < 0 ? m + period : m;
}

// The slope is zero at both ends, so neighbouring noise cells meet without visible creases.
double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double noise2(double x, double y, uint32_t seed, int px, int py) {
  // Floor, not truncation, keeps the fraction between 0 and 1 for negative input: -0.3 falls in
  // cell -1 with fraction 0.7.
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = smooth(x - fx), ty = smooth(y - fy);
  // The far corner is wrapped after adding 1, so with a period of 8 the cell at 7 blends into
  // column 0 and the pattern tiles without a seam.
  int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
  double a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
  double c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fbm(double x, double y, uint32_t seed, int octaves, int px, int py) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // A different seed for each octave keeps the layers from sharing lattice values.
    sum += amp * noise2(x, y, seed + o * 101u, px, py);
    norm += amp;
    amp *= 0.5;
    x *= 2;
    y *= 2;
    // The periods double along with the coordinates, so every octave repeats over the same input
    // distance and the sum still tiles.
    px *= 2;
    py *= 2;
  }
  // Dividing by the total amplitude, 1.75 for three octaves, brings the sum back to 0 to 1.
  // octaves must be at least 1, or this is 0 / 0.
  return sum / norm;
}

}  // namespace art
