// Buttons, ribbons, captions, panels, bars and the small HUD pictures.
#include <cmath>

#include "ui.h"

namespace ui {

using namespace art;

namespace {

// Caption colours by style: gold text for "gold", white with a cool fade otherwise.
void captionColours(const Sources& s, const std::string& st, Rgba* a, Rgba* b) {
  if (st == "gold") {
    *a = s.col("text.gold");
    *b = s.col("text.gold2");
  } else {
    *a = s.col("text.white");
    *b = s.col("text.cool");
  }
}

}  // namespace

// Compares `kind` with the table row by row and returns the function of the first equal name; the
// match is exact, case included. The table is static, so it is built once and shared by later
// calls. A new kind needs its row here as well as its declaration in ui.h, or a picture of that
// kind gets null.
DrawFn drawer(const std::string& kind) {
  static const struct {
    const char* kind;
    DrawFn fn;
  } table[] = {
      {"button", drawButton},     {"round", drawRound},         {"ribbon", drawRibbon},
      {"caption", drawCaption},   {"panel", drawPanel},         {"barframe", drawBarFrame},
      {"barfill", drawBarFill},   {"coin", drawCoin},           {"special", drawSpecial},
      {"hudicon", drawHudIcon},   {"timer", drawTimer},         {"overlay", drawOverlay},
      {"warning", drawWarning},   {"arrow", drawArrow},         {"topup", drawTopUp},
      {"upgrade", drawUpgrade},   {"maxbadge", drawMaxBadge},   {"modebtn", drawModeButton},
      {"lock", drawLock},         {"loadframe", drawLoadFrame}, {"buybox", drawBuyBox},
      {"planet", drawPlanet},     {"mapstrip", drawMapStrip},   {"battle", drawBattle},
      {"shop", drawShop},         {"loading", drawLoading},     {"home", drawHome},
      {"gametype", drawGameType}, {"mapbg", drawMapBg},         {"upgradebg", drawUpgradeBg},
      {"help", drawHelp},         {"ending", drawEnding},       {"notice", drawNotice},
      {"board", drawBoard},       {"dock", drawDock},           {"focusring", drawFocusRing},
  };
  for (const auto& e : table)
    if (kind == e.kind) return e.fn;
  return nullptr;
}

void drawButton(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double o = 4, lip = p.h >= 100 ? 7 : 5;
  // Height of the face alone, without the outline and the lip. The contents are placed against
  // this face and not the whole picture: at a height of 100 the lip is 7, the face 89 and its
  // centre 46.5, a little above the picture's middle.
  double bh = p.h - o - lip;
  pill(cr, 0, 0, p.w, p.h, bh * 0.42, st, lip, o);
  double cy = o / 2 + bh / 2;
  double left = 14, right = p.w - 14;
  if (p.has("icon")) {
    double is = bh * 0.5;
    icon(cr, s, p.opt("icon"), left + is * 0.55, cy, is);
    // The icon takes its room from the left, so the words are centred in what remains. With a face
    // of 89 the icon is 44.5 and `left` moves from 14 to about 63.
    left += is * 1.1;
  }
  double mid = (left + right) / 2;
  if (p.has("sub")) {
    double ts = bh * 0.4, ss = bh * 0.3;
    label(cr, s.caption(p), mid, o / 2 + bh * 0.3, ts, kWhite, kNone, 3.5, right - left, bh * 0.56);
    std::string sub = s.sub(p);
    // Measured at full size before anything is drawn, because the small icon and the words are
    // centred together as one group.
    double sw = textWidth(cr, sub, ss);
    double is = p.has("subicon") ? ss * 1.15 : 0;
    // Half the group's width to the left of the middle. Words 100 wide with an icon of 30 make a
    // group of 134.5, so it starts 67.25 left of `mid`. Without a subicon `is` is 0 and the words
    // alone are centred.
    double x0 = mid - (sw + is * 1.15) / 2;
    if (is > 0) icon(cr, s, p.opt("subicon"), x0 + is / 2, o / 2 + bh * 0.72, is);
    labelLeft(cr, sub, x0 + is * 1.15 - 3, o / 2 + bh * 0.72, ss, s.col("text.gold"), kNone, 3);
  } else {
    // The cap of 48 takes over once the face is higher than about 104, so tall buttons keep a
    // moderate caption with more space round it.
    double ts = std::min(bh * 0.46, 48.0);
    label(cr, s.caption(p), mid, cy, ts, kWhite, kNone, p.h >= 100 ? 4.5 : 3.5, right - left,
          bh - 6);
  }
}

void drawFocusRing(Canvas& c, const Picture& p, const Sources& s) {
  // A band in the style's gold with the house outline and a soft glow. The
  // game draws it in nine pieces around the focused button, so each 16 px
  // corner holds the whole curve and the edges between are straight.
  cairo_t* cr = c.cr();
  // The same rounded path is stroked from wide to narrow, so the order matters: glow 12, outline
  // 9, band 5.5. What stays visible is 1.5 of glow outside the outline and 1.75 of outline on
  // either side of the band. The inset of 6 is half the glow's width, so the glow just reaches the
  // picture's edge without being cut.
  const Style st = style(s, p.style);
  const double in = 6, r = 9, w = p.w - 2 * in, h = p.h - 2 * in;
  cairo_new_path(cr);
  roundedRect(cr, in, in, w, h, r);
  stroke(cr, withAlpha(st.top, 0.45), 12);
  cairo_new_path(cr);
  roundedRect(cr, in, in, w, h, r);
  stroke(cr, outlineColour(), 9);
  cairo_new_path(cr);
  roundedRect(cr, in, in, w, h, r);
  Pattern band = linear(0, in - 2, 0, p.h - in + 2, st.top, st.bot);
  cairo_set_source(cr, band.get());
  cairo_set_line_width(cr, 5.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The highlight runs one unit further out than the band's centre line; the radius grows by the
  // same unit to keep the two curves concentric.
  roundedRect(cr, in - 1, in - 1, w + 2, h + 2, r + 1);
  stroke(cr, rgba(1, 1, 1, 0.55), 1.2);
}

void drawRound(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  // Half the shorter side, so the disc fits pictures that are not square. The lip is 5 once that
  // side is over 70, else 4, and the icon is raised by 2 because the lip takes room at the bottom.
  double r = std::min(p.w, p.h) / 2.0;
  disc(cr, p.w / 2.0, p.h / 2.0, r, style(s, p.style), r > 35 ? 5 : 4, 4);
  icon(cr, s, p.opt("icon", "plus"), p.w / 2.0, p.h / 2.0 - 2, r * 1.15);
}

void drawRibbon(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  // Tails and folds are painted first and the body last, since the body has to cover the tails'
  // inner ends. At a width of 300 the left tail runs from 2 to 60 and the body from 30 to 270.
  Style st = style(s, p.style);
  const double w = p.w, h = p.h, o = 4;
  // Tails behind the body, with a notch at the outer ends.
  for (int side = -1; side <= 1; side += 2) {
    double x0 = side < 0 ? o / 2 : w - o / 2;
    double x1 = side < 0 ? w * 0.2 : w * 0.8;
    // The sign flips with the side so that the notch cuts inwards at both ends: the left one moves
    // right by 6% of the width, the right one moves left.
    double notch = side < 0 ? w * 0.06 : -w * 0.06;
    double y0 = h * 0.3, y1 = h - o / 2 - 4;
    cairo_new_path(cr);
    polygon(cr, {x0, y0, x1, y0, x1, y1, x0, y1, x0 + notch, (y0 + y1) / 2});
    fillOutlined(cr, st.lip, o);
    // The fold where the tail goes behind the body.
    double fx = side < 0 ? w * 0.1 : w * 0.9;
    cairo_new_path(cr);
    // A triangle hanging under the body: its top edge lies at 78% of the height, exactly where the
    // body ends, and its point meets the tail's lower edge. Changing the body's height means
    // changing the 0.78 here too.
    polygon(cr, {fx, h * 0.78, x1, h * 0.78, x1, y1});
    fillOutlined(cr, darken(st.lip, 0.35), o);
  }
  double bx = w * 0.1, by = o / 2, bw = w * 0.8, bh = h * 0.78 - o / 2;
  cairo_new_path(cr);
  roundedRect(cr, bx, by, bw, bh, 10);
  fillOutlined(cr, linear(0, by, 0, by + bh, st.top, st.bot), o);
  cairo_new_path(cr);
  roundedRect(cr, bx + 8, by + 5, bw - 16, bh * 0.38, 6);
  fill(cr, rgba(1, 1, 1, 0.3));
  cairo_new_path(cr);
  roundedRect(cr, bx + 6, by + 6, bw - 12, bh - 12, 7);
  stroke(cr, rgba(1, 1, 1, 0.35), 2);
  label(cr, s.caption(p), w / 2, by + bh / 2 + 1, bh * 0.52, kWhite, kNone, 4, bw - 34, bh - 8);
}

void drawCaption(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Rgba a, b;
  captionColours(s, p.style, &a, &b);
  double size = p.h * 0.8, out = p.h >= 34 ? 3.5 : 3;
  // Any value other than "left" or "right" is centred. The centred form also passes the height, so
  // a long text may go onto two lines; the aligned forms stay on one line and shrink to the width.
  std::string align = p.opt("align", "centre");
  const std::string text = s.caption(p);
  if (align == "left")
    labelLeft(cr, text, 1, p.h / 2.0, size, a, b, out, p.w - 2);
  else if (align == "right")
    labelRight(cr, text, p.w - 1, p.h / 2.0, size, a, b, out, p.w - 2);
  else
    label(cr, text, p.w / 2.0, p.h / 2.0, size, a, b, out, p.w - 2, p.h);
}

void drawPanel(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h, o = 5;
  cairo_new_path(cr);
  roundedRect(cr, o / 2, o / 2, w - o, h - o, 34);
  fillOutlined(cr, linear(0, 0, 0, h, s.col("panel.top"), s.col("panel.bot")), o);
  // Inner field, a little darker, with a light rim.
  cairo_new_path(cr);
  roundedRect(cr, 12, 12, w - 24, h - 24, 26);
  setColour(cr, withAlpha(s.col("panel.inner"), 0.55));
  // Keeps the path after filling, so the rim is stroked along the same rounded rectangle without
  // building it again.
  cairo_fill_preserve(cr);
  stroke(cr, withAlpha(s.col("panel.rim"), 0.8), 3);
  // Sparkles in the field.
  Rng rng(4242);
  // The generator starts from a fixed number, so a panel of a given size gets the same sparkles on
  // each run. Adding, removing or reordering a draw in this loop shifts the later ones and changes
  // the picture.
  for (int i = 0; i < 40; ++i) {
    double x = rng.uniform(30, w - 30), y = rng.uniform(30, h - 30), r = rng.uniform(0.8, 2.0);
    cairo_new_path(cr);
    circle(cr, x, y, r);
    fill(cr, rgba(1, 1, 1, rng.uniform(0.15, 0.45)));
  }
  // Corner bolts.
  for (int i = 0; i < 4; ++i) {
    // The low bit of `i` picks left or right and the high bit top or bottom: 0 is top left, 1 top
    // right, 2 bottom left, 3 bottom right.
    double x = (i % 2) ? w - 22 : 22, y = (i / 2) ? h - 22 : 22;
    cairo_new_path(cr);
    circle(cr, x, y, 6);
    fillOutlined(cr, radial(x, y, 6, hex("#e8ecff"), hex("#7a84c8"), -2, -2), 2.5);
  }
  // Top gloss.
  cairo_new_path(cr);
  roundedRect(cr, 30, 6, w - 60, 8, 4);
  fill(cr, rgba(1, 1, 1, 0.22));
}

void drawBarFrame(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h;
  Rgba back = s.col("bar.back"), line = outlineColour();
  // A JPEG has no transparency, so this form fills the picture to its corners with plain
  // rectangles and returns before the rounded form below.
  if (p.jpg()) {
    // Opaque: a dark frame with a thin light line inside the border.
    c.clear(line);
    cairo_new_path(cr);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    fill(cr, back);
    if (h >= 14) {
      cairo_new_path(cr);
      cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
      stroke(cr, hex("#f0c040"), 1);
    }
    return;
  }
  // Half the height of the outlined body, which makes its ends half circles.
  double o = 3, r = (h - o) / 2;
  cairo_new_path(cr);
  roundedRect(cr, o / 2, o / 2, w - o, h - o, r);
  fillOutlined(cr, back, o, line);
  cairo_new_path(cr);
  roundedRect(cr, o + 1, o + 1, w - 2 * o - 2, h - 2 * o - 2, r - 2);
  stroke(cr, rgba(1, 1, 1, 0.18), 1.5);
}

void drawBarFill(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h;
  // The style is part of the palette key: a style X reads the entries "bar.X1" for the top and
  // "bar.X2" for the bottom.
  Rgba a = s.col("bar." + p.style + "1"), b = s.col("bar." + p.style + "2");
  // As with the frames, the JPEG form has square corners that fill the whole picture, and the
  // other form has round ends on a clear ground.
  if (p.jpg()) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    fill(cr, linear(0, 0, 0, h, lighten(a, 0.2), b));
    if (h >= 8) {
      cairo_new_path(cr);
      cairo_rectangle(cr, 0, 1, w, std::max(1.0, h * 0.25));
      fill(cr, rgba(1, 1, 1, 0.35));
    }
    return;
  }
  double r = h / 2;
  cairo_new_path(cr);
  roundedRect(cr, 0, 0, w, h, r);
  fill(cr, linear(0, 0, 0, h, lighten(a, 0.15), b));
  cairo_new_path(cr);
  // The radius is half the strip's height, so the gloss gets round ends like the bar.
  roundedRect(cr, 3, 2, w - 6, h * 0.32, h * 0.16);
  fill(cr, rgba(1, 1, 1, 0.45));
}

void drawCoin(Canvas& c, const Picture& p, const Sources& s) {
  icon(c.cr(), s, "coin", p.w / 2.0, p.h / 2.0, std::min(p.w, p.h));
}

void drawSpecial(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  double r = std::min(p.w, p.h) / 2.0;
  disc(cr, p.w / 2.0, p.h / 2.0, r, style(s, p.style), 5, 4);
  // Set left of and above the centre to leave the lower right for the counter's tag.
  icon(cr, s, p.opt("icon"), p.w * 0.47, p.h * 0.4, r * 1.05);
  // A tag for the charge counter, which the battle centres at (W - w*s - 10, H/2 - 30)
  // (y up): its right end stays near W - 10 and it grows leftwards with more digits.
  double cy = p.h - (p.h / 2.0 - 30), th = 36, tx1 = p.w - 10, tx0 = p.w * 0.32;
  // The counter's place is given from the bottom and the canvas counts from the top. At a height
  // of 120 it lies 30 above the bottom, so `cy` is 90 and the tag reaches from 72 to 108.
  cairo_new_path(cr);
  roundedRect(cr, tx0, cy - th / 2, tx1 - tx0, th, th / 2);
  fillOutlined(cr, withAlpha(s.col("ink"), 0.85), 3);
}

void drawHudIcon(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  // Half of this is the inset of the body, which keeps the outer half of the outline inside the
  // picture. `drawTimer` repeats this value and the corner radius.
  const double o = 3.5;
  cairo_new_path(cr);
  roundedRect(cr, o / 2, o / 2, p.w - o, p.h - o, p.w * 0.24);
  fillOutlined(cr, linear(0, 0, 0, p.h, st.top, st.bot), o);
  gloss(cr, p.w * 0.5, p.h * 0.2, p.w * 0.32, p.h * 0.1, 0.3);
  icon(cr, s, p.opt("icon"), p.w / 2.0, p.h / 2.0, p.w * 0.72);
}

void drawTimer(Canvas& c, const Picture& p, const Sources&) {
  // A light veil over the HUD icon; the battle shows it rising as the effect runs.
  cairo_t* cr = c.cr();
  // The inset and the corner radius must stay equal to those in `drawHudIcon`, or the veil no
  // longer lies exactly over the icon's body.
  const double o = 3.5;
  cairo_new_path(cr);
  roundedRect(cr, o / 2, o / 2, p.w - o, p.h - o, p.w * 0.24);
  fill(cr, rgba(1, 1, 1, 0.42));
}

void drawOverlay(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h;
  cairo_new_path(cr);
  // The path is laid once here and filled by whichever branch runs, so both veils cover the whole
  // picture.
  cairo_rectangle(cr, 0, 0, w, h);
  if (p.style == "red") {
    Rgba r = s.col("flash.red");
    // The radius is half the diagonal, so the last stop falls on the corners: 600 x 800 gives 500.
    // The middle stays clearest and the red gathers at the edges.
    Pattern g = radial(w / 2, h / 2, 0, std::hypot(w, h) / 2);
    g.stop(0, withAlpha(r, 0.18)).stop(0.6, withAlpha(r, 0.42)).stop(1, withAlpha(r, 0.8));
    fill(cr, g);
  } else {
    // Any style but "red" lands here and gives the dimming veil, also denser towards the corners.
    Rgba d = s.col("dim");
    Pattern g = radial(w / 2, h / 2, 0, std::hypot(w, h) / 2);
    g.stop(0, withAlpha(d, 0.55)).stop(1, withAlpha(d, 0.78));
    fill(cr, g);
  }
}

void drawWarning(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h, band = 16, o = 4;
  Style st = style(s, p.style);
  // Hazard stripes top and bottom.
  for (int k = 0; k < 2; ++k) {
    // The bands run from 2 to 18 and from h - 18 to h - 2, and the middle field fills the space
    // between. At a height of 100 the field goes from 18 to 82.
    double y = k ? h - band - o / 2 : o / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, o / 2, y, w - o, band);
    // The clip cuts the slanted stripes to the band and keeps the path for the yellow fill. It has
    // to be lifted by the restore before the band is outlined, or the outer half of that line
    // would be cut off.
    cairo_clip_preserve(cr);
    fill(cr, hex("#ffd23a"));
    // Each stripe is 16 wide and the step is 32, so dark and yellow are equally wide. The start
    // lies two bands to the left so that the slant leaves no gap at the left edge.
    for (double x = -band * 2; x < w + band; x += band * 2) {
      cairo_new_path(cr);
      polygon(cr, {x, y + band, x + band, y, x + band * 2, y, x + band, y + band});
      fill(cr, outlineColour());
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, o / 2, y, w - o, band);
    stroke(cr, outlineColour(), o);
  }
  double by = band + o / 2, bh = h - 2 * band - o;
  cairo_new_path(cr);
  cairo_rectangle(cr, o / 2, by, w - o, bh);
  Pattern g = linear(0, by, 0, by + bh);
  g.stop(0, st.bot).stop(0.5, st.top).stop(1, st.lip);
  fillOutlined(cr, g, o);
  // Warning triangles at both ends.
  for (int side = -1; side <= 1; side += 2) {
    double cx = side < 0 ? 46 : w - 46, cy = by + bh / 2 + 2, a = bh * 0.42;
    cairo_new_path(cr);
    polygon(cr, {cx, cy - a, cx + a * 1.05, cy + a * 0.78, cx - a * 1.05, cy + a * 0.78});
    fillOutlined(cr, hex("#ffd23a"), o);
    // Drawn directly and not through `say`: it has no letters, so it is not a text for the
    // translators.
    label(cr, "!", cx, cy + a * 0.2, a * 1.05, outlineColour(), kNone, 0);
  }
  // The width leaves 95 free at either end. In a field 64 high the triangles reach about 74
  // inwards, so the caption stays clear of them.
  label(cr, s.caption(p), w / 2, by + bh / 2, bh * 0.6, kWhite, hex("#ffe0a0"), 5, w - 190, bh - 4);
}

void drawArrow(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double w = p.w, h = p.h, o = 4, round = 10, lip = 5;
  // The arrow is built pointing right. For "left" the axes are moved to the right edge and
  // mirrored, so x becomes w - x and the shading is mirrored too; the restore at the end takes
  // this back.
  bool left = p.opt("dir") == "left";
  cairo_save(cr);
  if (left) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  // A triangle with rounded corners: thick round-joined strokes under the fill.
  double in = o + round / 2;
  auto tri = [&](double dy) {
    cairo_new_path(cr);
    cairo_move_to(cr, in, in + dy);
    cairo_line_to(cr, w - in, (h - lip) / 2 + dy);
    cairo_line_to(cr, in, h - lip - in + dy);
    cairo_close_path(cr);
  };
  // The round joins are what round the corners: the triangle itself is sharp, and its strokes of
  // width 10 and 18 give the corners a radius of 5 and 9. The inset is also 9, so the outline just
  // reaches the picture's edge.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Both outlines, the lip's and then the face's, come before both bodies. Painting lip and face
  // one after the other in full would put a dark line between them.
  for (int k = 0; k < 2; ++k) {
    double dy = k ? 0 : lip;
    tri(dy);
    setColour(cr, outlineColour());
    cairo_set_line_width(cr, round + 2 * o);
    cairo_stroke(cr);
  }
  for (int k = 0; k < 2; ++k) {
    double dy = k ? 0 : lip;
    Pattern g = linear(0, 0, 0, h - lip, st.top, st.bot);
    tri(dy);
    if (k == 0)
      setColour(cr, st.lip);
    else
      cairo_set_source(cr, g.get());
    // Stroking in the body's colour widens the triangle by 5, leaving 4 of the outline visible
    // round it. The path is kept so the inside can be filled next.
    cairo_set_line_width(cr, round);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  polygon(cr, {in + 2, in + 6, w * 0.62, (h - lip) / 2 - 4, in + 2, (h - lip) * 0.42});
  fill(cr, rgba(1, 1, 1, 0.35));
  cairo_restore(cr);
}

void drawTopUp(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double o = 4, lip = 5;
  double bh = p.h - o - lip;
  pill(cr, 0, 0, p.w, p.h, bh * 0.42, st, lip, o);
  icon(cr, s, "coin", p.w * 0.38, o / 2 + bh / 2, bh * 0.72);
  // The plus badge sits right of the coin and a little below the face's centre. Its ground is
  // taken from the red palette entry whatever the button's style is.
  double bx = p.w * 0.72, by = o / 2 + bh * 0.6, br = bh * 0.3;
  cairo_new_path(cr);
  circle(cr, bx, by, br);
  fillOutlined(cr, s.col("red.bot"), 3);
  icon(cr, s, "plus", bx, by, br * 1.7);
}

void drawUpgrade(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double o = 4, lip = 5;
  double bh = p.h - o - lip, cy = o / 2 + bh / 2;
  pill(cr, 0, 0, p.w, p.h, bh * 0.42, st, lip, o);
  // Socket for the price, which the scene centres at (w/2 + 40, 25) on the button (y up).
  double sx = p.w * 0.5 - 6, sw = p.w - sx - 10, sh = std::min(32.0, bh * 0.72);
  // The word stands beside the arrow; one too long for that takes the arrow's room.
  const std::string word = s.caption(p);
  const double size = bh * 0.5, out = 3.5, left = 38, right = sx - 2;
  // The outline adds `out` on both sides, so it is taken off the width before testing. On a button
  // 200 x 50 the word has 47 beside the arrow and may shrink from 20.5 to 16.4; if it needs to be
  // smaller still, the arrow is left out and the word starts at 10 instead of 38.
  if (fitTextSize(cr, word, Font::Bold, size, right - left - 2 * out) >= size * 0.8) {
    icon(cr, s, "up", 24, cy, bh * 0.62);
    label(cr, word, (left + right) / 2, cy, size, kWhite, kNone, out, right - left, bh - 6);
  } else {
    label(cr, word, (10 + right) / 2, cy, size, kWhite, kNone, out, right - 10, bh - 6);
  }
  // The first value centres the socket 25 above the picture's bottom, where the price stands; the
  // second keeps it 3 above the face's lower edge. At a height of 50 the first wins with 10.24.
  // The second wins once the socket is higher than 30.
  double sy = std::min(p.h - 25.0 - sh / 2, o / 2 + bh - sh - 3);
  cairo_new_path(cr);
  roundedRect(cr, sx, sy, sw, sh, sh * 0.4);
  fillOutlined(cr, withAlpha(s.col("ink"), 0.55), 2.5);
}

void drawMaxBadge(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double w = p.w, h = p.h, o = 4;
  cairo_new_path(cr);
  star(cr, w / 2, h / 2 + 2, 12, h * 0.5 - o, h * 0.38);
  // The star comes first because the red band is laid across it. The band runs from 26% to 76% of
  // the height, so the caption is centred at 51%.
  fillOutlined(cr, radial(w / 2, h / 2, h * 0.5, st.top, st.bot), o);
  cairo_new_path(cr);
  roundedRect(cr, o / 2, h * 0.26, w - o, h * 0.5, h * 0.2);
  fillOutlined(cr, linear(0, h * 0.26, 0, h * 0.76, s.col("red.top"), s.col("red.bot")), o);
  label(cr, s.caption(p), w / 2, h * 0.51, h * 0.42, kWhite, s.col("text.gold"), 3.5, w - 16,
        h * 0.5 - 4);
}

void drawModeButton(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  Style st = style(s, p.style);
  const double o = 5, lip = 8;
  double bh = p.h - o - lip;
  pill(cr, 0, 0, p.w, p.h, 32, st, lip, o);
  // The icon box starts 22 from the left. With a face of 100 the icon is 66 wide and centred at
  // 55, the dark circle behind it ends at about 96, and the words start at about 101.
  double is = bh * 0.66, ix = 22 + is / 2, cy = o / 2 + bh / 2;
  cairo_new_path(cr);
  circle(cr, ix, cy, is * 0.62);
  fillOutlined(cr, withAlpha(s.col("ink"), 0.35), 0);
  icon(cr, s, p.opt("icon"), ix, cy, is);
  double left = ix + is * 0.7, right = p.w - 18, mid = (left + right) / 2;
  label(cr, s.caption(p), mid, o / 2 + bh * 0.4, bh * 0.36, kWhite, kNone, 4.5, right - left,
        bh * 0.52);
  // One line below the caption's room, which ends at 66% of the face. No height is given, so a
  // long text is shrunk to the width and not broken onto two lines.
  label(cr, s.sub(p), mid, o / 2 + bh * 0.76, bh * 0.16, s.col("text.gold"), kNone, 3,
        right - left);
}

void drawLock(Canvas& c, const Picture& p, const Sources& s) {
  drawPadlock(c.cr(), s, p.w / 2.0, p.h / 2.0, p.w, p.h);
}

void drawLoadFrame(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double w = p.w, h = p.h, o = 4;
  // The window is cut from the size of another picture, so the two rows depend on each other: a
  // missing row throws here, and resizing the fill moves the window too.
  const Picture& fillPic = s.picture("progressroot1.png");
  // The fill lies under this frame, its centre `drop` below ours; cut the window for it
  // two units smaller on every side so the fill's ends stay hidden under the rim.
  double drop = s.lay("load.drop");
  double hw = fillPic.w - 4, hh = fillPic.h - 4;
  // `drop` counts downwards from the frame's centre. A frame 460 x 100 with a fill of 404 x 34 and
  // a drop of 20 gives a window of 400 x 30 at (30, 55).
  double hx = (w - hw) / 2, hy = h / 2 + drop - hh / 2;
  // The rim needs at least 8 at the sides and 6 below. Stopping here reports sizes in the tables
  // that do not go together instead of drawing a broken frame.
  if (hx < 8 || hy + hh > h - 6) throw Error("progressroot1.png does not fit progress1.png");
  cairo_new_path(cr);
  roundedRect(cr, o / 2, o / 2, w - o, h - o, 22);
  roundedRect(cr, hx, hy, hw, hh, hh / 2);
  // Both rectangles are in one path, and under this rule a point inside both counts as outside,
  // which leaves the window open. The rule stays set on the context, so it is put back straight
  // after the fill.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  fillOutlined(cr, linear(0, 0, 0, h, s.col("panel.top"), s.col("panel.bot")), o);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_new_path(cr);
  roundedRect(cr, hx - 3, hy - 3, hw + 6, hh + 6, hh / 2 + 3);
  stroke(cr, withAlpha(s.col("panel.rim"), 0.9), 2);
  cairo_new_path(cr);
  roundedRect(cr, 24, 6, w - 48, 7, 3.5);
  fill(cr, rgba(1, 1, 1, 0.22));
  // The caption stands in the strip above the window and is sized by it: with the window at 55 it
  // is centred at 29.5, has the full size of 30 and may be 51 high.
  label(cr, s.caption(p), w / 2, hy / 2 + 2, std::min(30.0, hy * 0.62), s.col("text.gold"),
        s.col("text.gold2"), 3.5, w - 40, hy - 4);
}

}  // namespace ui
