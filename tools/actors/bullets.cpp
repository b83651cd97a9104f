// Bullets: the pilots' warm shots (pointing up) and the enemies' hostile ones.
#include "actors.h"

#include <cmath>

namespace actors {

using art::Rgba;

namespace {

// A comet: a tapered tail below a round head at (cx, hy).
void comet(cairo_t* cr, double cx, double hy, double hr, double tail, Rgba col, double alpha) {
  // The outline runs from the left of the head down to the tip at hy + tail and up to the right
  // side. cairo's y axis points down, so the negative arc from 0 to pi closes it over the top of
  // the head; a positive arc would cut through underneath.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - hr, hy);
  cairo_curve_to(cr, cx - hr * 0.9, hy + tail * 0.45, cx - hr * 0.2, hy + tail * 0.8, cx,
                 hy + tail);
  cairo_curve_to(cr, cx + hr * 0.2, hy + tail * 0.8, cx + hr * 0.9, hy + tail * 0.45, cx + hr, hy);
  cairo_arc_negative(cr, cx, hy, hr, 0, M_PI);
  cairo_close_path(cr);
  // The gradient spans the whole shape, from the top of the head to the tip, where the colour has
  // faded to nothing.
  art::fill(cr, art::linear(0, hy - hr, 0, hy + tail, art::withAlpha(col, alpha),
                            art::withAlpha(col, 0)));
}

void fourStar(cairo_t* cr, double cx, double cy, double r, double inner, Rgba c) {
  art::star(cr, cx, cy, 4, r, inner);
  art::fill(cr, c);
}

}  // namespace

// The shot is painted from back to front: halo, side flames, main comet, head, white streak,
// sparkles. Moving a step changes what covers what. A higher tier keeps the layers of the lower
// ones and adds its own, and the tier and style are checked before anything is painted.
void drawPlayerBullet(art::Canvas& c, const Pic& p) {
  std::string style = p.str("style");
  int tier = p.integer("tier");
  Rgba core = p.colour("core");
  Rgba edge = p.colour("edge");
  if (tier < 1 || tier > 4) p.fail("tier must be 1..4");
  if (style != "flame" && style != "drop" && style != "star")
    p.fail("style must be flame, drop or star");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  // The sizes follow the width, and the tail takes the height that is left. At 40 x 100 and tier 1
  // the head radius is 10.4, its centre lies at 15.2 and the tail is 83.8 long, so the tip ends at
  // 99, one pixel above the bottom edge.
  double hr = w * (tier == 4 ? 0.3 : 0.26);  // head radius
  double hy = hr + w * 0.12;                 // head centre
  double tail = h - hy - 1;

  // Soft halo.
  cairo_save(cr);
  // A round glow is stretched into an upright ellipse: the radius of w / 2 becomes 0.4 * h
  // vertically, so at a height of 100 it reaches from 2 to 82. The restore keeps the stretch away
  // from the shapes that follow.
  cairo_translate(cr, cx, h * 0.42);
  cairo_scale(cr, 1, h / w * 0.8);
  art::glow(cr, 0, 0, w * 0.5, art::withAlpha(edge, 0.55));
  cairo_restore(cr);

  // Side flames for the stronger shots.
  if (tier >= 3) {
    // The step of 2 visits -1 and 1, the left and the right side. These flames are painted before
    // the main comet, which covers their inner parts.
    for (int side = -1; side <= 1; side += 2) {
      comet(cr, cx + side * hr * 0.95, hy + hr * 1.2, hr * 0.5, tail * 0.75, edge, 0.9);
    }
  }
  // The edge colour goes down first and the smaller core on top, which leaves a coloured rim
  // around the core.
  comet(cr, cx, hy, hr * 1.05, tail, edge, 1.0);
  comet(cr, cx, hy, hr * 0.62, tail * 0.7, core, 1.0);

  if (style == "flame") {
    // A flame tongue head.
    cairo_new_path(cr);
    // The tongue starts at its point, 1.35 head radii above the centre, and its two sides mirror
    // each other. With the sizes of a 40 pixel wide tier 1 shot the point lies at about 1.2, still
    // inside the picture.
    cairo_move_to(cr, cx, hy - hr * 1.35);
    cairo_curve_to(cr, cx + hr * 0.5, hy - hr * 0.7, cx + hr * 1.1, hy - hr * 0.2, cx + hr,
                   hy + hr * 0.3);
    cairo_curve_to(cr, cx + hr * 0.8, hy + hr * 1.1, cx - hr * 0.8, hy + hr * 1.1, cx - hr,
                   hy + hr * 0.3);
    cairo_curve_to(cr, cx - hr * 1.1, hy - hr * 0.2, cx - hr * 0.5, hy - hr * 0.7, cx,
                   hy - hr * 1.35);
    cairo_close_path(cr);
    art::fill(cr, art::radial(cx, hy, hr * 1.3, art::rgba(1, 1, 1), edge, 0, hr * 0.3));
    art::ellipse(cr, cx, hy + hr * 0.1, hr * 0.45, hr * 0.6);
    art::fill(cr, art::withAlpha(core, 0.95));
  } else if (style == "drop") {
    // A bright bubble of water with a ring.
    art::circle(cr, cx, hy, hr);
    art::fill(cr, art::radial(cx, hy, hr, art::rgba(1, 1, 1), edge, -hr * 0.3, -hr * 0.3));
    art::circle(cr, cx, hy, hr * 0.78);
    // The lower bound of one pixel keeps the ring visible on small pictures.
    art::stroke(cr, art::withAlpha(art::rgba(1, 1, 1), 0.8), std::max(1.0, hr * 0.14));
    art::gloss(cr, cx - hr * 0.3, hy - hr * 0.35, hr * 0.28, hr * 0.18, 0.95);
  } else {
    // A sparkling star head.
    art::circle(cr, cx, hy, hr * 0.8);
    art::fill(cr, art::radial(cx, hy, hr * 0.8, art::rgba(1, 1, 1), edge));
    // The white star is larger than the one in the core colour painted over it, so its points show
    // as white tips.
    fourStar(cr, cx, hy, hr * 1.45, hr * 0.3, art::rgba(1, 1, 1, 0.95));
    fourStar(cr, cx, hy, hr * 0.9, hr * 0.25, core);
  }
  if (tier >= 2) {
    // Inner white-hot core line.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, hy);
    cairo_line_to(cr, cx, hy + tail * 0.45);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    art::stroke(cr, art::rgba(1, 1, 1, 0.85), std::max(1.5, hr * 0.35));
  }
  if (tier == 4) {
    // The power shot: a ring of sparkles around the head.
    for (int i = 0; i < 3; ++i) {
      // Straight up is -pi / 2 because y grows downward. The three angles are that one and 0.9
      // radians, about 52 degrees, to either side.
      double ang = -M_PI / 2 + (i - 1) * 0.9;
      fourStar(cr, cx + std::cos(ang) * hr * 1.7, hy + std::sin(ang) * hr * 1.45 + hr * 0.5,
               hr * 0.45, hr * 0.1, art::rgba(1, 1, 1, 0.95));
    }
  }
}

// Darts and spikes are handled first and return early, since they are drawn in a turned frame; the
// remaining styles share a centre and radius below. A dart or spike without dir fails, because the
// default of none is not a direction.
void drawEnemyBullet(art::Canvas& c, const Pic& p) {
  std::string style = p.str("style");
  Rgba core = p.colour("core");
  Rgba edge = p.colour("edge");
  Rgba line = p.pal("outline");
  int points = p.integer("points", 6);
  std::string dir = p.str("dir", "none");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  // The outline is 8 percent of the shorter side, with a floor of 1.6 that takes over below 20
  // pixels.
  double lw = std::max(1.6, std::min(w, h) * 0.08);

  if (style == "dart" || style == "spike") {
    // Long shots are drawn pointing along +x and turned to their direction.
    double len = (dir == "left" || dir == "right") ? w : h;
    double thick = (dir == "left" || dir == "right") ? h : w;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (dir == "left")
      cairo_rotate(cr, M_PI);
    else if (dir == "down")
      cairo_rotate(cr, M_PI / 2);
    else if (dir == "up")
      cairo_rotate(cr, -M_PI / 2);
    else if (dir != "right")
      p.fail("dir must be left, right, up or down");
    // Half the size less the line width, so that the outline stays inside the canvas.
    double L = len / 2 - lw, T = thick / 2 - lw;
    cairo_save(cr);
    // Squashes the round glow to the proportions of the shot. It is undone before the body is
    // drawn, or the outline would be thinner along one axis.
    cairo_scale(cr, 1, T / L);
    art::glow(cr, 0, 0, L + lw, art::withAlpha(edge, 0.6));
    cairo_restore(cr);
    cairo_new_path(cr);
    if (style == "dart") {
      // Plasma bolt: pointed nose, round tail.
      cairo_move_to(cr, L, 0);
      cairo_curve_to(cr, L * 0.4, -T * 1.0, -L * 0.5, -T * 0.95, -L * 0.8, -T * 0.6);
      cairo_curve_to(cr, -L, -T * 0.3, -L, T * 0.3, -L * 0.8, T * 0.6);
      cairo_curve_to(cr, -L * 0.5, T * 0.95, L * 0.4, T * 1.0, L, 0);
    } else {
      // Thorn: barbed spike.
      cairo_move_to(cr, L, 0);
      cairo_line_to(cr, -L * 0.2, -T);
      cairo_line_to(cr, -L * 0.05, -T * 0.35);
      cairo_line_to(cr, -L, -T * 0.55);
      cairo_line_to(cr, -L * 0.7, 0);
      cairo_line_to(cr, -L, T * 0.55);
      cairo_line_to(cr, -L * 0.05, T * 0.35);
      cairo_line_to(cr, -L * 0.2, T);
    }
    cairo_close_path(cr);
    // The gradient runs along x from the tail to the nose, so in the turned frame the bright end
    // leads whichever way the shot points.
    art::fillOutlined(cr, art::linear(-L, 0, L, 0, edge, art::lighten(core, 0.3)), lw, line);
    art::ellipse(cr, L * 0.15, 0, L * 0.45, T * 0.3);
    art::fill(cr, art::rgba(1, 1, 1, 0.85));
    cairo_restore(cr);
    return;
  }
  if (dir != "none") p.fail("dir is only for dart and spike");

  // At 24 x 24 the line is 1.92 wide, r is 10.08 and R is 8.27. The glow reaches r plus the line,
  // exactly the edge of the canvas; discs are drawn at R so that it shows around them, while
  // points and teeth reach out to r.
  double r = std::min(w, h) / 2 - lw;
  art::glow(cr, cx, cy, r + lw, art::withAlpha(edge, 0.7));
  double R = r * 0.82;
  if (style == "orb") {
    art::circle(cr, cx, cy, R);
    art::fillOutlined(cr, art::radial(cx, cy, R, art::lighten(core, 0.5), edge, -R * 0.3, -R * 0.3),
                      lw, line);
    // Two dark pips so the spin shows.
    for (int s = -1; s <= 1; s += 2) {
      art::circle(cr, cx + s * R * 0.42, cy + s * R * 0.1, R * 0.17);
      art::fill(cr, art::withAlpha(line, 0.75));
    }
    art::gloss(cr, cx - R * 0.3, cy - R * 0.42, R * 0.3, R * 0.16, 0.8);
  } else if (style == "spiky") {
    art::star(cr, cx, cy, points, r, r * 0.62);
    art::fillOutlined(cr, art::radial(cx, cy, r, art::lighten(core, 0.4), edge), lw, line);
    art::circle(cr, cx, cy, r * 0.35);
    art::fill(cr, art::rgba(1, 1, 1, 0.9));
  } else if (style == "shuriken") {
    art::star(cr, cx, cy, points, r, r * 0.42, 0.3);
    art::fillOutlined(cr, art::radial(cx, cy, r, art::lighten(core, 0.5), art::lighten(edge, 0.2)),
                      lw, line);
    art::circle(cr, cx, cy, r * 0.22);
    art::fillOutlined(cr, art::rgba(1, 1, 1), lw * 0.6, line);
  } else if (style == "ring") {
    art::circle(cr, cx, cy, R);
    art::fillOutlined(cr, art::radial(cx, cy, R, edge, art::darken(edge, 0.2)), lw, line);
    art::circle(cr, cx, cy, R * 0.55);
    art::fillOutlined(cr, art::radial(cx, cy, R * 0.55, art::rgba(1, 1, 1), core), lw * 0.7, line);
    // Notches on the rim so the spin shows.
    for (int i = 0; i < 3; ++i) {
      double a = i * 2 * M_PI / 3;
      // The notches are centred at 0.78 R, about the middle of the band between the inner disc at
      // 0.55 R and the rim.
      art::circle(cr, cx + std::cos(a) * R * 0.78, cy + std::sin(a) * R * 0.78, R * 0.11);
      art::fill(cr, art::lighten(core, 0.6));
    }
  } else if (style == "gear") {
    std::vector<double> pts;
    // A tooth takes four vertices, two at r and two at 0.78 r. With 6 points n is 12 and the loop
    // makes 24 vertices, 15 degrees apart, which is one full turn with 6 teeth.
    int n = points * 2;
    for (int i = 0; i < n * 2; ++i) {
      double a = i * M_PI / n;
      double rr = (i % 4 < 2) ? r : r * 0.78;
      pts.push_back(cx + rr * std::cos(a));
      pts.push_back(cy + rr * std::sin(a));
    }
    art::polygon(cr, pts);
    art::fillOutlined(cr, art::radial(cx, cy, r, art::lighten(core, 0.3), edge), lw, line);
    art::circle(cr, cx, cy, r * 0.42);
    art::fillOutlined(cr, art::radial(cx, cy, r * 0.42, art::rgba(1, 1, 1), core), lw * 0.7, line);
  } else if (style == "flower") {
    // The petals are painted twice. The first pass outlines each one, which leaves lines across
    // neighbours that overlap; the second fills them again without an outline, smaller by half the
    // line width, so the inner lines vanish and the outer contour stays. A petal's centre at 0.55
    // r plus its radius of 0.45 r reaches just to r.
    for (int i = 0; i < points; ++i) {
      double a = i * 2 * M_PI / points - M_PI / 2;
      art::circle(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.45);
      art::fillOutlined(cr, edge, lw, line);
    }
    for (int i = 0; i < points; ++i) {
      double a = i * 2 * M_PI / points - M_PI / 2;
      art::circle(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.45 - lw / 2);
      // The gradient is centred on the flower, not on the petal, so the petals shade as one shape.
      art::fill(cr, art::radial(cx, cy, r, art::lighten(core, 0.3), edge));
    }
    art::circle(cr, cx, cy, r * 0.38);
    art::fillOutlined(cr, art::radial(cx, cy, r * 0.38, art::rgba(1, 1, 1), core), lw * 0.7, line);
  } else if (style == "spiral") {
    art::circle(cr, cx, cy, R);
    art::fillOutlined(cr, art::radial(cx, cy, R, art::lighten(core, 0.3), edge), lw, line);
    cairo_new_path(cr);
    // Sixty short segments wind outward while angle and radius grow together: halfway, at i = 30,
    // the angle is 1.6 pi and the radius 0.425 R. The full curve makes 1.6 turns and ends at 0.85
    // R, inside the rim.
    for (int i = 0; i <= 60; ++i) {
      double t = i / 60.0;
      double a = t * 3.2 * M_PI;
      double rr = R * 0.85 * t;
      double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    art::stroke(cr, art::rgba(1, 1, 1, 0.9), std::max(1.5, R * 0.16));
  } else {
    // A misspelt style gets this far with just the glow painted, and fail does not return, so no
    // picture comes of it.
    p.fail("unknown style '" + style + "'");
  }
}

}  // namespace actors
