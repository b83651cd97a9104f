// Shared drawing pieces: outlined text, button bodies, plates and the icon set.
#include <algorithm>
#include <cmath>

#include "ui.h"

namespace ui {

using namespace art;

namespace {

// The size set here is only a starting value for label(), whose lines go through centredLine() and
// get their fitted size there.
TextStyle textStyle(double size, Rgba fill, Rgba fill2, double outline) {
  TextStyle t;
  t.font = Font::Bold;
  t.size = size;
  t.fill = fill;
  t.fill2 = fill2;
  t.outline = outline;
  t.outlineColour = outlineColour();
  return t;
}

}  // namespace

double textWidth(cairo_t* cr, const std::string& text, double size) {
  // No outline goes into the measurement, so label() takes the outline off its limit before
  // comparing widths.
  return measureText(cr, text, Font::Bold, size).width;
}

namespace {

// Where noteFit() records shrunk or broken texts; null turns recording off. The vector belongs to
// whoever passed it to collectFitNotes() and must outlive the recording.
std::vector<FitNote>* g_notes = nullptr;

// Below this share of the size asked for, a text that can be broken goes onto two lines.
constexpr double kBreakBelow = 0.8;

// Measured on "H", which has neither accent nor descender, so the result depends on the size alone
// and not on the text being drawn.
double capHeight(cairo_t* cr, double size) { return measureText(cr, "H", Font::Bold, size).height; }

// The baseline that puts the capitals' middle at cy: every language's words then sit
// alike, whatever marks stand above or hang below them.
double baselineFor(cairo_t* cr, double cy, double size) { return cy + capHeight(cr, size) / 2; }

// Ink above and below cy of a line centred on its capitals there, outline included.
void inkSpan(cairo_t* cr, const std::string& text, double size, double outline, double* above,
             double* below) {
  // yBearing is the top of the ink relative to the baseline, negative when above it. With capitals
  // 20 high, yBearing -25, ink height 31 and outline 2, the baseline lies 10 below cy, so the ink
  // reaches 15 + 2 = 17 above and 10 - 25 + 31 + 2 = 18 below.
  TextExtent e = measureText(cr, text, Font::Bold, size);
  double base = capHeight(cr, size) / 2;
  *above = -(base + e.yBearing) + outline;
  *below = base + e.yBearing + e.height + outline;
}

void centredLine(cairo_t* cr, const std::string& text, double cx, double cy, double size,
                 const TextStyle& st) {
  TextExtent e = measureText(cr, text, Font::Bold, size);
  TextStyle t = st;
  t.size = size;
  // Taking off xBearing centres the ink itself rather than the pen's starting point.
  textAt(cr, text, cx - e.width / 2 - e.xBearing, baselineFor(cr, cy, size), t);
}

}  // namespace

void noteFit(const std::string& text, double scale, int lines) {
  // The margin under 1 keeps rounding in the fitted size from counting as shrinking. A text on two
  // lines is recorded even at full size.
  if (g_notes && (scale < 0.999 || lines > 1)) g_notes->push_back({text, scale, lines});
}

// Pass null to stop recording before the vector goes away, as the pointer is kept between calls.
void collectFitNotes(std::vector<FitNote>* notes) { g_notes = notes; }

// Draws text centred on (cx, cy), first at the size asked for, then shrunk to the width and height
// limits, and on two lines if that allows larger letters. A limit of zero or less is no limit, but
// without maxWidth the height is not checked either and the text is drawn at full size. Only
// fitted texts are reported to noteFit().
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgba fill,
           Rgba fill2, double outline, double maxWidth, double maxHeight) {
  if (text.empty()) return;
  const TextStyle st = textStyle(size, fill, fill2, outline);
  if (maxWidth <= 0) return centredLine(cr, text, cx, cy, size, st);
  // The outline adds its width on both sides of the letters.
  const double room = maxWidth - 2 * outline;
  // `dy` is the line's offset from cy. The 0.01 allowance keeps rounding from rejecting a text
  // that just fits.
  auto fitsHeight = [&](const std::string& t, double s, double dy) {
    if (maxHeight <= 0) return true;
    double above, below;
    inkSpan(cr, t, s, outline, &above, &below);
    return dy - above >= -maxHeight / 2 - 0.01 && dy + below <= maxHeight / 2 + 0.01;
  };
  // Width is settled first, then height takes off 5% at a time. The loop stops once the size is 4
  // or less, so a very small limit can still be exceeded.
  double one = fitTextSize(cr, text, Font::Bold, size, room);
  while (one > 4 && !fitsHeight(text, one, 0)) one *= 0.95;

  // Two lines, broken at the space that makes the longer line shortest.
  size_t split = std::string::npos;
  double two = 0;
  // Breaking needs a height limit, since only that tells whether a second line has room. At size
  // 40 it is tried when the single line came out below 32.
  if (maxHeight > 0 && one < size * kBreakBelow) {
    double best = 1e18;
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
      // Widths are compared at the full size, as only the proportion between the two parts matters
      // here. The space itself belongs to neither part.
      double w = std::max(textWidth(cr, text.substr(0, at), size),
                          textWidth(cr, text.substr(at + 1), size));
      // The strict comparison keeps the earlier space when two splits are equally good.
      if (w < best) best = w, split = at;
    }
    if (split != std::string::npos) {
      const std::string a = text.substr(0, split), b = text.substr(split + 1);
      two = size;
      for (; two > 4; two *= 0.95) {
        // Half the distance between the line centres. With capitals 20 high and an outline of 4 it
        // is (30 + 4) / 2 = 17, so one line sits 17 above cy and the other 17 below.
        double half = (capHeight(cr, two) * 1.5 + outline) / 2;
        // Both halves must pass at the same size, so the two lines always match in height of
        // letters.
        if (textWidth(cr, a, two) <= room && textWidth(cr, b, two) <= room &&
            fitsHeight(a, two, -half) && fitsHeight(b, two, half))
          break;
      }
    }
  }
  // Two lines are used only when they give larger letters than one. `two` is still 0 if no break
  // was tried or no space was found, so the single line wins then.
  if (two > one) {
    // Must be the same formula as in the fitting loop, or the lines would land where their height
    // was not checked.
    double half = (capHeight(cr, two) * 1.5 + outline) / 2;
    centredLine(cr, text.substr(0, split), cx, cy - half, two, st);
    centredLine(cr, text.substr(split + 1), cx, cy + half, two, st);
    noteFit(text, two / size, 2);
    return;
  }
  centredLine(cr, text, cx, cy, one, st);
  noteFit(text, one / size, 1);
}

// Puts the left edge of the outline at x. It shrinks to maxWidth but, unlike label(), never breaks
// the text or looks at its height.
void labelLeft(cairo_t* cr, const std::string& text, double x, double cy, double size, Rgba fill,
               Rgba fill2, double outline, double maxWidth) {
  double s = maxWidth > 0 ? fitTextSize(cr, text, Font::Bold, size, maxWidth - 2 * outline) : size;
  if (maxWidth > 0) noteFit(text, s / size, 1);
  TextExtent e = measureText(cr, text, Font::Bold, s);
  textAt(cr, text, x + outline - e.xBearing, baselineFor(cr, cy, s),
         textStyle(s, fill, fill2, outline));
}

// Mirror of labelLeft(): the ink ends one outline width before x, so the outline's right edge
// falls on x.
void labelRight(cairo_t* cr, const std::string& text, double x, double cy, double size, Rgba fill,
                Rgba fill2, double outline, double maxWidth) {
  double s = maxWidth > 0 ? fitTextSize(cr, text, Font::Bold, size, maxWidth - 2 * outline) : size;
  if (maxWidth > 0) noteFit(text, s / size, 1);
  TextExtent e = measureText(cr, text, Font::Bold, s);
  textAt(cr, text, x - outline - e.width - e.xBearing, baselineFor(cr, cy, s),
         textStyle(s, fill, fill2, outline));
}

// Draws a button in three layers: the lip, shifted down, then the body over it, then the gloss.
// All of it stays within the w by h box, so callers need no extra room for lip or outline.
void pill(cairo_t* cr, double x, double y, double w, double h, double r, const Style& st,
          double lip, double outline) {
  double o = outline / 2;
  // With h 60, outline 4 and lip 6 the body is 50 high, from y + 2 to y + 52. The lip shape ends
  // at y + 58, and half the outline brings it to y + 60.
  double bh = h - 2 * o - lip;
  cairo_new_path(cr);
  roundedRect(cr, x + o, y + o + lip, w - 2 * o, bh, r);
  fillOutlined(cr, st.lip, outline);
  cairo_new_path(cr);
  roundedRect(cr, x + o, y + o, w - 2 * o, bh, r);
  fillOutlined(cr, linear(0, y, 0, y + bh, st.top, st.bot), outline);
  // Gloss across the upper part of the body.
  cairo_new_path(cr);
  // The tenth of the width caps the inset on narrow pills: radius 24 on a width of 100 gives 10,
  // not 12.
  double gi = std::min(r * 0.5, w * 0.1);
  roundedRect(cr, x + o + gi + 2, y + o + 3, w - 2 * o - 2 * gi - 4, bh * 0.4, r * 0.6);
  fill(cr, linear(0, y, 0, y + bh * 0.45, rgba(1, 1, 1, 0.55), rgba(1, 1, 1, 0.12)));
}

// Round counterpart of pill(). Both circles lose half the lip from their radius and move half the
// lip apart from cy, so together they reach exactly r above and below the centre, outline
// included.
void disc(cairo_t* cr, double cx, double cy, double r, const Style& st, double lip,
          double outline) {
  double o = outline / 2;
  double rr = r - o;
  cairo_new_path(cr);
  circle(cr, cx, cy + lip / 2, rr - lip / 2);
  fillOutlined(cr, st.lip, outline);
  cairo_new_path(cr);
  circle(cr, cx, cy - lip / 2, rr - lip / 2);
  fillOutlined(cr, radial(cx, cy - lip / 2, rr, st.top, st.bot, 0, -rr * 0.4), outline);
  gloss(cr, cx, cy - rr * 0.45, rr * 0.55, rr * 0.26, 0.35);
}

void plate(cairo_t* cr, const Sources& s, double x, double y, double w, double h, double r,
           double alpha) {
  Rgba p = s.col("plate"), rim = s.col("plate.rim");
  cairo_new_path(cr);
  // The inset of 1 is half the rim's width of 2, which keeps the rim inside the box.
  roundedRect(cr, x + 1, y + 1, w - 2, h - 2, r);
  // `alpha` multiplies the transparency the colour already has, so a plate can fade without losing
  // its own see-through look.
  setColour(cr, withAlpha(p, p.a * alpha));
  // Keeps the path, because the rim is stroked along the same shape.
  cairo_fill_preserve(cr);
  stroke(cr, withAlpha(rim, rim.a * alpha), 2);
}

namespace {

// Only builds the path; the caller fills it. It starts at the bottom tip, goes up the left side to
// the notch at 0.22 * s above cy and comes down the right side as a mirror image, so a change to
// one half needs the same change in the other.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy + 0.38 * s);
  cairo_curve_to(cr, cx - 0.55 * s, cy + 0.0 * s, cx - 0.5 * s, cy - 0.42 * s, cx - 0.22 * s,
                 cy - 0.4 * s);
  cairo_curve_to(cr, cx - 0.08 * s, cy - 0.39 * s, cx, cy - 0.3 * s, cx, cy - 0.22 * s);
  cairo_curve_to(cr, cx, cy - 0.3 * s, cx + 0.08 * s, cy - 0.39 * s, cx + 0.22 * s, cy - 0.4 * s);
  cairo_curve_to(cr, cx + 0.5 * s, cy - 0.42 * s, cx + 0.55 * s, cy + 0.0 * s, cx, cy + 0.38 * s);
  cairo_close_path(cr);
}

// Only builds the path, clockwise from the top point. It is separate from drawShield() because the
// shape is used twice there, at full size and smaller for the inner line.
void shieldPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy - 0.44 * s);
  cairo_curve_to(cr, cx + 0.18 * s, cy - 0.34 * s, cx + 0.3 * s, cy - 0.34 * s, cx + 0.4 * s,
                 cy - 0.34 * s);
  cairo_curve_to(cr, cx + 0.42 * s, cy + 0.05 * s, cx + 0.3 * s, cy + 0.3 * s, cx, cy + 0.46 * s);
  cairo_curve_to(cr, cx - 0.3 * s, cy + 0.3 * s, cx - 0.42 * s, cy + 0.05 * s, cx - 0.4 * s,
                 cy - 0.34 * s);
  cairo_curve_to(cr, cx - 0.3 * s, cy - 0.34 * s, cx - 0.18 * s, cy - 0.34 * s, cx, cy - 0.44 * s);
  cairo_close_path(cr);
}

// A stroke with the dark outline around it (two passes). Leaves round caps set.
void outlinedStroke(cairo_t* cr, Rgba c, double width, double outline,
                    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND) {
  cairo_set_line_cap(cr, cap);
  setColour(cr, outlineColour());
  // A width of 10 with an outline of 3 gives a dark stroke of 16 under a coloured one of 10,
  // leaving 3 showing on each side. The path is kept for the second pass.
  cairo_set_line_width(cr, width + 2 * outline);
  cairo_stroke_preserve(cr);
  setColour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

void drawCoinIcon(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  // The floor of 2 keeps the outline visible on small icons: at size 24 the 7% would be only 1.68.
  double r = size * 0.46, o = std::max(2.0, size * 0.07);
  cairo_new_path(cr);
  circle(cr, cx, cy, r - o / 2);
  fillOutlined(cr, radial(cx, cy, r, s.col("coin.shine"), s.col("coin.face"), -r * 0.3, -r * 0.4),
               o);
  cairo_new_path(cr);
  circle(cr, cx, cy, r * 0.68);
  stroke(cr, s.col("coin.rim"), std::max(1.5, size * 0.06));
  cairo_new_path(cr);
  star(cr, cx, cy + r * 0.03, 5, r * 0.46, r * 0.2);
  fill(cr, s.col("coin.rim"));
  gloss(cr, cx - r * 0.3, cy - r * 0.42, r * 0.3, r * 0.14, 0.6);
}

void drawBomb(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  // The body sits left of and below the centre to leave the top right for fuse and spark.
  double r = size * 0.34, bx = cx - size * 0.05, by = cy + size * 0.08;
  double o = std::max(2.5, size * 0.05);
  // Fuse from the cap up and to the right.
  cairo_new_path(cr);
  cairo_move_to(cr, bx + r * 0.62, by - r * 0.62);
  cairo_curve_to(cr, bx + r * 0.9, by - r * 1.1, bx + r * 1.2, by - r * 1.0, bx + r * 1.3,
                 by - r * 1.3);
  // Drawn before cap and body, which then cover its lower end.
  outlinedStroke(cr, s.col("fuse"), size * 0.05, o * 0.6);
  // Cap.
  cairo_save(cr);
  // The cap is drawn in turned coordinates whose up direction points to the top right, along the
  // line from the body's centre. The body comes later and hides the cap's inner edge.
  cairo_translate(cr, bx + r * 0.6, by - r * 0.6);
  cairo_rotate(cr, M_PI / 4);
  cairo_new_path(cr);
  roundedRect(cr, -r * 0.3, -r * 0.22, r * 0.6, r * 0.36, 3);
  fillOutlined(cr, s.col("bomb.shine"), o);
  cairo_restore(cr);
  cairo_new_path(cr);
  circle(cr, bx, by, r);
  fillOutlined(cr, radial(bx, by, r, s.col("bomb.shine"), s.col("bomb.body"), -r * 0.35, -r * 0.4),
               o);
  gloss(cr, bx - r * 0.35, by - r * 0.4, r * 0.28, r * 0.16, 0.5);
  // Spark.
  double sx = bx + r * 1.32, sy = by - r * 1.32;
  // The spark sits just beyond the fuse's end, at 1.32 r against 1.3 r.
  glow(cr, sx, sy, size * 0.2, rgba(1, 0.85, 0.3, 0.9));
  cairo_new_path(cr);
  star(cr, sx, sy, 8, size * 0.13, size * 0.05);
  fill(cr, rgba(1, 0.97, 0.7));
}

void drawLaser(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  Rgba g = s.col("laser.glow"), core = s.col("laser.core");
  double o = std::max(2.0, size * 0.045);
  double base = cy + size * 0.2, top = cy - size * 0.5;
  // The beam widens and fades as it climbs from the emitter.
  glow(cr, cx, base - size * 0.05, size * 0.32, withAlpha(g, 0.8));
  cairo_new_path(cr);
  // Points are x, y pairs. At size 100 the beam is 16 wide at the emitter and 34 at the top.
  polygon(cr, {cx - size * 0.08, base, cx + size * 0.08, base, cx + size * 0.17, top,
               cx - size * 0.17, top});
  Pattern beam = linear(0, base, 0, top);
  beam.stop(0, withAlpha(g, 1)).stop(0.7, withAlpha(g, 0.85)).stop(1, withAlpha(g, 0.15));
  fill(cr, beam);
  cairo_new_path(cr);
  // A narrower core over the coloured beam, tapered in the same way, so that the colour shows as a
  // border on both sides.
  polygon(cr, {cx - size * 0.035, base, cx + size * 0.035, base, cx + size * 0.07, top,
               cx - size * 0.07, top});
  Pattern hot = linear(0, base, 0, top);
  hot.stop(0, core).stop(0.8, withAlpha(core, 0.9)).stop(1, withAlpha(core, 0.1));
  fill(cr, hot);
  // Sparkles along the beam.
  for (int i = 0; i < 3; ++i) {
    // At size 100 the sparkles stand 22, 44 and 66 above the base, on the left, the right and the
    // left again.
    double y = base - size * (0.22 + 0.22 * i), x = cx + (i % 2 ? 1 : -1) * size * 0.2;
    cairo_new_path(cr);
    star(cr, x, y, 4, size * 0.07, size * 0.02);
    fill(cr, core);
  }
  // Emitter: a dome on a base plate.
  double ew = size * 0.5;
  cairo_new_path(cr);
  // Angles grow clockwise because y points down, so pi to 2 pi is the upper half. Closing the path
  // adds the dome's flat bottom. The emitter is drawn last and covers the foot of the beam.
  cairo_arc(cr, cx, base + size * 0.04, ew * 0.36, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  fillOutlined(cr, linear(0, base - ew * 0.3, 0, base, core, g), o);
  cairo_new_path(cr);
  roundedRect(cr, cx - ew / 2, base + size * 0.04, ew, size * 0.16, size * 0.06);
  fillOutlined(cr, linear(0, base, 0, base + size * 0.2, hex("#e4e8f8"), hex("#6a74a0")), o);
}

void drawPower(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  Rgba f = s.col("power.flame"), c = s.col("power.core");
  double o = std::max(2.0, size * 0.045);
  for (int i = -1; i <= 1; ++i) {
    // Three flames side by side, the middle one raised by 0.12 of the size against the others.
    double x = cx + i * size * 0.26, y = cy + (i == 0 ? -size * 0.06 : size * 0.06);
    double w = size * 0.17, h = size * 0.62;
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - h / 2);
    // The control points stand w out, but such a curve only reaches 0.75 w. A flame is therefore
    // about 0.255 of the size wide at a spacing of 0.26, and neighbours almost touch.
    cairo_curve_to(cr, x + w, y - h * 0.1, x + w, y + h * 0.4, x, y + h / 2);
    cairo_curve_to(cr, x - w, y + h * 0.4, x - w, y - h * 0.1, x, y - h / 2);
    cairo_close_path(cr);
    fillOutlined(cr, linear(0, y - h / 2, 0, y + h / 2, c, f), o);
  }
}

void drawShield(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  shieldPath(cr, cx, cy, size);
  fillOutlined(cr,
               linear(0, cy - size * 0.4, 0, cy + size * 0.45, lighten(s.col("shield.face"), 0.4),
                      s.col("shield.rim")),
               o);
  // The same shape at 70% as a light inner line, lowered slightly.
  shieldPath(cr, cx, cy + size * 0.02, size * 0.7);
  stroke(cr, rgba(1, 1, 1, 0.7), std::max(1.5, size * 0.035));
  cairo_new_path(cr);
  star(cr, cx, cy, 5, size * 0.16, size * 0.07);
  fill(cr, kWhite);
}

void drawMagnet(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  double r = size * 0.26, w = size * 0.2;
  double y0 = cy - size * 0.05;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r, cy - size * 0.36);
  cairo_line_to(cr, cx - r, y0);
  // The negative direction runs from the left through the bottom to the right, giving a U open at
  // the top. cairo_arc with these angles would go over the top.
  cairo_arc_negative(cr, cx, y0, r, M_PI, 0);
  cairo_line_to(cr, cx + r, cy - size * 0.36);
  // Flat caps end the legs exactly at their end points, where the metal tips then cover them.
  outlinedStroke(cr, s.col("magnet.red"), w, o, CAIRO_LINE_CAP_BUTT);
  // Metal tips.
  for (int side = -1; side <= 1; side += 2) {
    double x = cx + side * r;
    cairo_new_path(cr);
    // The tip is one outline wider than the leg, so with its own outline it is as wide as the
    // outlined leg. It overlaps the leg's end by 0.04 of the size.
    cairo_rectangle(cr, x - w / 2 - o / 2, cy - size * 0.46, w + o, size * 0.14);
    fillOutlined(cr, s.col("magnet.metal"), o);
  }
  // Pull lines.
  for (int i = 0; i < 3; ++i) {
    // Centres at 54, 90 and 126 degrees, which lie below the bend since y points down. The radius
    // clears the bend's outer edge.
    double a = M_PI * (0.3 + 0.2 * i);
    cairo_new_path(cr);
    cairo_arc(cr, cx, y0, r + w * 0.9, a - 0.12, a + 0.12);
    stroke(cr, rgba(1, 1, 1, 0.85), std::max(1.5, size * 0.035));
  }
}

void drawTrophy(cairo_t* cr, const Sources& s, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  Style g = style(s, "gold");
  // Handles.
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    // The handles are whole rings; the cup drawn afterwards hides their inner sides.
    cairo_arc(cr, cx + side * size * 0.26, cy - size * 0.18, size * 0.12, 0, 2 * M_PI);
    outlinedStroke(cr, g.bot, size * 0.06, o * 0.6);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, cx - size * 0.3, cy - size * 0.36);
  cairo_line_to(cr, cx + size * 0.3, cy - size * 0.36);
  cairo_curve_to(cr, cx + size * 0.3, cy, cx + size * 0.15, cy + size * 0.1, cx, cy + size * 0.1);
  cairo_curve_to(cr, cx - size * 0.15, cy + size * 0.1, cx - size * 0.3, cy, cx - size * 0.3,
                 cy - size * 0.36);
  cairo_close_path(cr);
  // The gradient runs from left to right, not from top to bottom.
  fillOutlined(cr, linear(cx - size * 0.3, 0, cx + size * 0.3, 0, g.top, g.bot), o);
  cairo_new_path(cr);
  // Starts slightly above the cup's lower edge so that no gap opens between cup and stem.
  cairo_rectangle(cr, cx - size * 0.05, cy + size * 0.08, size * 0.1, size * 0.16);
  fillOutlined(cr, g.bot, o);
  cairo_new_path(cr);
  roundedRect(cr, cx - size * 0.22, cy + size * 0.24, size * 0.44, size * 0.14, 3);
  fillOutlined(cr, g.lip, o);
  cairo_new_path(cr);
  star(cr, cx, cy - size * 0.16, 5, size * 0.11, size * 0.05);
  fill(cr, kWhite);
}

void drawGames(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  Rgba cols[4] = {hex("#ff6b6b"), hex("#ffd43a"), hex("#5ad1ff"), hex("#8ef06a")};
  double q = size * 0.3, gap = size * 0.06;
  for (int i = 0; i < 4; ++i) {
    // i % 2 picks the column and i / 2 the row, so i = 2 is the lower left square. The block is
    // 0.66 of the size wide and centred, with the gap split evenly around the centre.
    double x = cx + ((i % 2) ? gap / 2 : -gap / 2 - q);
    double y = cy + ((i / 2) ? gap / 2 : -gap / 2 - q);
    cairo_new_path(cr);
    roundedRect(cr, x, y, q, q, q * 0.25);
    fillOutlined(cr, cols[i], o);
  }
}

void drawSpeaker(cairo_t* cr, double cx, double cy, double size, bool on) {
  double o = std::max(2.5, size * 0.05);
  // Moves the speaker left to make room for the sound waves or the cross.
  double x = cx - size * 0.12;
  cairo_new_path(cr);
  cairo_move_to(cr, x - size * 0.28, cy - size * 0.12);
  cairo_line_to(cr, x - size * 0.12, cy - size * 0.12);
  cairo_line_to(cr, x + size * 0.1, cy - size * 0.32);
  cairo_line_to(cr, x + size * 0.1, cy + size * 0.32);
  cairo_line_to(cr, x - size * 0.12, cy + size * 0.12);
  cairo_line_to(cr, x - size * 0.28, cy + size * 0.12);
  cairo_close_path(cr);
  fillOutlined(cr, kWhite, o);
  if (on) {
    for (int i = 0; i < 2; ++i) {
      cairo_new_path(cr);
      // Arcs of 0.8 radians to either side of straight right, the second one farther out.
      cairo_arc(cr, x + size * 0.12, cy, size * (0.16 + 0.14 * i), -0.8, 0.8);
      outlinedStroke(cr, kWhite, size * 0.06, o * 0.6);
    }
  } else {
    double ax = x + size * 0.3, w = size * 0.13;
    cairo_new_path(cr);
    cairo_move_to(cr, ax - w, cy - w);
    cairo_line_to(cr, ax + w, cy + w);
    cairo_move_to(cr, ax + w, cy - w);
    cairo_line_to(cr, ax - w, cy + w);
    // Both bars are in one path, so the dark pass finishes before the red one starts. Stroked one
    // by one, the second bar's outline would cut across the first.
    outlinedStroke(cr, hex("#ff5a5a"), size * 0.08, o * 0.6);
  }
}

void drawCross(cairo_t* cr, double cx, double cy, double size) {
  double w = size * 0.26, o = std::max(2.5, size * 0.05);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - w, cy - w);
  cairo_line_to(cr, cx + w, cy + w);
  cairo_move_to(cr, cx + w, cy - w);
  cairo_line_to(cr, cx - w, cy + w);
  // One stroke for both bars, which keeps the outline from crossing the middle.
  outlinedStroke(cr, kWhite, size * 0.14, o);
}

void drawPause(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    // The bars are 0.16 of the size wide with 0.12 between them.
    roundedRect(cr, cx + side * size * 0.14 - size * 0.08, cy - size * 0.26, size * 0.16,
                size * 0.52, size * 0.05);
    fillOutlined(cr, kWhite, o);
  }
}

// `dir` is the direction the tip points in, in radians: 0 is right and M_PI left.
void drawTriangle(cairo_t* cr, double cx, double cy, double size, double dir) {
  double o = std::max(2.5, size * 0.05);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, dir);
  cairo_new_path(cr);
  cairo_move_to(cr, size * 0.34, 0);
  cairo_line_to(cr, -size * 0.22, -size * 0.32);
  cairo_line_to(cr, -size * 0.22, size * 0.32);
  cairo_close_path(cr);
  // Restoring does not drop the path, which cairo keeps apart from the saved state. The shape
  // stays turned while the fill and outline are done in the caller's coordinates.
  cairo_restore(cr);
  fillOutlined(cr, kWhite, o);
}

void drawFlag(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  double px = cx - size * 0.24;
  cairo_new_path(cr);
  cairo_move_to(cr, px, cy + size * 0.42);
  cairo_line_to(cr, px, cy - size * 0.4);
  // The pole comes first so that the cloth overlaps it.
  outlinedStroke(cr, hex("#dfe6f0"), size * 0.07, o * 0.6);
  cairo_new_path(cr);
  cairo_move_to(cr, px + size * 0.03, cy - size * 0.38);
  cairo_curve_to(cr, px + size * 0.2, cy - size * 0.46, px + size * 0.34, cy - size * 0.26,
                 px + size * 0.52, cy - size * 0.34);
  cairo_line_to(cr, px + size * 0.52, cy - size * 0.02);
  // Repeats the upper edge's wave from right to left, 0.32 of the size lower, which gives the
  // cloth the same height all along. Change both edges together.
  cairo_curve_to(cr, px + size * 0.34, cy + size * 0.06, px + size * 0.2, cy - size * 0.14,
                 px + size * 0.03, cy - size * 0.06);
  cairo_close_path(cr);
  fillOutlined(cr, hex("#ff4a5a"), o);
  cairo_new_path(cr);
  star(cr, px + size * 0.27, cy - size * 0.2, 5, size * 0.08, size * 0.035);
  fill(cr, kWhite);
}

void drawInfinity(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  double a = size * 0.22;
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy);
  // Four curves trace the right loop and then the left, passing the centre in a straight line. The
  // tips lie 2 * a, or 0.44 of the size, from cx. As a single path the strands merge where they
  // cross, with no outline between them.
  cairo_curve_to(cr, cx + a * 0.6, cy - a * 1.1, cx + a * 2, cy - a * 1.1, cx + a * 2, cy);
  cairo_curve_to(cr, cx + a * 2, cy + a * 1.1, cx + a * 0.6, cy + a * 1.1, cx, cy);
  cairo_curve_to(cr, cx - a * 0.6, cy - a * 1.1, cx - a * 2, cy - a * 1.1, cx - a * 2, cy);
  cairo_curve_to(cr, cx - a * 2, cy + a * 1.1, cx - a * 0.6, cy + a * 1.1, cx, cy);
  outlinedStroke(cr, kWhite, size * 0.1, o * 0.7);
}

void drawDrag(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  for (int i = 0; i < 2; ++i) {
    cairo_new_path(cr);
    circle(cr, cx, cy, size * (0.14 + 0.12 * i));
    // The outer ring is fainter, 0.5 against 0.8.
    stroke(cr, rgba(1, 1, 1, 0.8 - 0.3 * i), size * 0.04);
  }
  cairo_new_path(cr);
  circle(cr, cx, cy, size * 0.09);
  fillOutlined(cr, hex("#ffd43a"), o * 0.7);
  for (int k = 0; k < 4; ++k) {
    // Quarter turns place the arrowheads right, below, left and above; the same angle turns each
    // one to point outwards.
    double a = k * M_PI / 2;
    double ax = cx + std::cos(a) * size * 0.42, ay = cy + std::sin(a) * size * 0.42;
    cairo_save(cr);
    cairo_translate(cr, ax, ay);
    cairo_rotate(cr, a);
    cairo_new_path(cr);
    cairo_move_to(cr, size * 0.07, 0);
    cairo_line_to(cr, -size * 0.06, -size * 0.08);
    cairo_line_to(cr, -size * 0.06, size * 0.08);
    cairo_close_path(cr);
    cairo_restore(cr);
    fillOutlined(cr, kWhite, o * 0.6);
  }
}

void drawRocket(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // Nose and tail swap ends on screen, so the exhaust glow, at positive y here, appears at the
  // top. The fills happen before the restore, so the body's gradient is turned as well and its
  // light side ends up on the right.
  cairo_rotate(cr, M_PI);  // nose down: rockets dive at the player
  double w = size * 0.2, h = size * 0.7;
  glow(cr, 0, h * 0.55, size * 0.22, rgba(1, 0.6, 0.2, 0.8));
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -h / 2);
  cairo_curve_to(cr, w, -h * 0.3, w, h * 0.2, w * 0.8, h * 0.4);
  cairo_line_to(cr, -w * 0.8, h * 0.4);
  cairo_curve_to(cr, -w, h * 0.2, -w, -h * 0.3, 0, -h / 2);
  cairo_close_path(cr);
  fillOutlined(cr, linear(-w, 0, w, 0, hex("#f0f2f8"), hex("#9aa2c0")), o);
  for (int side = -1; side <= 1; side += 2) {
    cairo_new_path(cr);
    cairo_move_to(cr, side * w * 0.8, h * 0.1);
    // The fins reach out to 1.7 w and are drawn over the body's edge.
    cairo_line_to(cr, side * w * 1.7, h * 0.45);
    cairo_line_to(cr, side * w * 0.8, h * 0.4);
    cairo_close_path(cr);
    fillOutlined(cr, hex("#ff4a5a"), o * 0.8);
  }
  cairo_new_path(cr);
  circle(cr, 0, -h * 0.1, w * 0.4);
  fillOutlined(cr, hex("#5ad1ff"), o * 0.6);
  cairo_restore(cr);
}

void drawArrowUp(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05);
  cairo_new_path(cr);
  // Clockwise from the tip: the head is 0.76 of the size wide, the shaft 0.3.
  cairo_move_to(cr, cx, cy - size * 0.44);
  cairo_line_to(cr, cx + size * 0.38, cy);
  cairo_line_to(cr, cx + size * 0.15, cy);
  cairo_line_to(cr, cx + size * 0.15, cy + size * 0.42);
  cairo_line_to(cr, cx - size * 0.15, cy + size * 0.42);
  cairo_line_to(cr, cx - size * 0.15, cy);
  cairo_line_to(cr, cx - size * 0.38, cy);
  cairo_close_path(cr);
  fillOutlined(cr, linear(0, cy - size * 0.44, 0, cy + size * 0.42, hex("#fff6a0"), hex("#ffb21c")),
               o);
}

void drawPlus(cairo_t* cr, double cx, double cy, double size) {
  double o = std::max(2.5, size * 0.05), a = size * 0.36, t = size * 0.13;
  cairo_new_path(cr);
  // Twelve corners as x, y pairs, clockwise from the top left of the upper arm. `a` is half the
  // length of an arm pair and `t` half its thickness.
  polygon(cr, {cx - t, cy - a, cx + t, cy - a, cx + t, cy - t, cx + a, cy - t,
               cx + a, cy + t, cx + t, cy + t, cx + t, cy + a, cx - t, cy + a,
               cx - t, cy + t, cx - a, cy + t, cx - a, cy - t, cx - t, cy - t});
  fillOutlined(cr, kWhite, o);
}

}  // namespace

// The shackle is drawn first and the body over its ends. w and h are separate, so the lock can be
// stretched to a given box.
void drawPadlock(cairo_t* cr, const Sources& s, double cx, double cy, double w, double h) {
  double o = std::max(3.0, w * 0.06);
  // The last term makes the body's outline end at cy + h / 2. With w 80 and h 100 the outline is
  // 4.8 and the body runs from cy - 4.4 to cy + 47.6, and half the outline adds the remaining 2.4.
  double bw = w * 0.84, bh = h * 0.52, by = cy + h * 0.5 - bh - o / 2;
  cairo_new_path(cr);
  cairo_arc(cr, cx, by, w * 0.27, M_PI, 2 * M_PI);
  // The legs run 4 units into the body, where their flat ends are hidden. The left leg is a piece
  // of its own that meets the start of the arc.
  cairo_line_to(cr, cx + w * 0.27, by + 4);
  cairo_move_to(cr, cx - w * 0.27, by + 4);
  cairo_line_to(cr, cx - w * 0.27, by);
  outlinedStroke(cr, s.col("lock.shackle"), w * 0.14, o, CAIRO_LINE_CAP_BUTT);
  cairo_new_path(cr);
  roundedRect(cr, cx - bw / 2, by, bw, bh, w * 0.12);
  Rgba b = s.col("lock.body");
  fillOutlined(cr, linear(0, by, 0, by + bh, lighten(b, 0.35), darken(b, 0.2)), o);
  cairo_new_path(cr);
  circle(cr, cx, by + bh * 0.42, w * 0.09);
  fill(cr, outlineColour());
  cairo_new_path(cr);
  // The slot starts at the middle of the round hole, so the two join into one keyhole.
  cairo_rectangle(cr, cx - w * 0.035, by + bh * 0.42, w * 0.07, bh * 0.32);
  fill(cr, outlineColour());
}

void icon(cairo_t* cr, const Sources& s, const std::string& name, double cx, double cy,
          double size) {
  // Names must match exactly, and an unknown one throws instead of leaving a blank space. "play",
  // "right" and "next" share one triangle, and "left" is the same one turned round. "help" calls
  // label() without a width limit, so it is neither shrunk nor reported to noteFit().
  if (name == "coin")
    drawCoinIcon(cr, s, cx, cy, size);
  else if (name == "bomb")
    drawBomb(cr, s, cx, cy, size);
  else if (name == "laser")
    drawLaser(cr, s, cx, cy, size);
  else if (name == "power")
    drawPower(cr, s, cx, cy, size);
  else if (name == "shield")
    drawShield(cr, s, cx, cy, size);
  else if (name == "magnet")
    drawMagnet(cr, s, cx, cy, size);
  else if (name == "heart") {
    // The heart's path is smaller than its scale and reaches higher above its centre than below,
    // so it is enlarged by a tenth and moved down.
    heartPath(cr, cx, cy + size * 0.04, size * 1.1);
    fillOutlined(cr, linear(0, cy - size * 0.4, 0, cy + size * 0.4, hex("#ff9aa8"), hex("#e8283c")),
                 std::max(2.5, size * 0.05));
    gloss(cr, cx - size * 0.2, cy - size * 0.2, size * 0.1, size * 0.06, 0.7);
  } else if (name == "trophy")
    drawTrophy(cr, s, cx, cy, size);
  else if (name == "games")
    drawGames(cr, cx, cy, size);
  else if (name == "soundon")
    drawSpeaker(cr, cx, cy, size, true);
  else if (name == "soundoff")
    drawSpeaker(cr, cx, cy, size, false);
  else if (name == "help")
    label(cr, "?", cx, cy, size * 0.78, {1, 1, 1, 1}, {0, 0, 0, 0}, std::max(2.5, size * 0.06));
  else if (name == "close")
    drawCross(cr, cx, cy, size);
  else if (name == "pause")
    drawPause(cr, cx, cy, size);
  else if (name == "play" || name == "right" || name == "next")
    drawTriangle(cr, cx, cy, size, 0);
  else if (name == "left")
    drawTriangle(cr, cx, cy, size, M_PI);
  else if (name == "flag")
    drawFlag(cr, cx, cy, size);
  else if (name == "infinity")
    drawInfinity(cr, cx, cy, size);
  else if (name == "drag")
    drawDrag(cr, cx, cy, size);
  else if (name == "rocket")
    drawRocket(cr, cx, cy, size);
  else if (name == "up")
    drawArrowUp(cr, cx, cy, size);
  else if (name == "plus")
    drawPlus(cr, cx, cy, size);
  else if (name == "lock")
    drawPadlock(cr, s, cx, cy, size * 0.8, size);
  else
    throw Error("unknown icon '" + name + "'");
}

}  // namespace ui
