// Monsters and bosses: one composable creature, built from a body and a set of features
// (wings, tentacles, claws, horns, spikes, eyes, mouth, cannons, crown, core). Every enemy
// faces the player, below it.
#include "actors.h"

#include <cmath>

namespace actors {

using art::Rgba;

namespace {

// These values are worked out once by drawCreature and only read by the feature functions.
// Positions are in canvas pixels with y growing downward, so cy - ry is the top of the body and cy
// + ry the bottom. Most offsets in the features are multiples of rx and ry, so the parts grow with
// the body.
struct Look {
  double cx, cy, rx, ry;  // body centre and radii (px)
  double w, h;            // canvas
  double lw;              // outline width
  Rgba body, belly, accent, iris, core, line;
  Rgba face;  // what the eyelids are made of
  std::string bodyKind;
};

// Closed outline around a spine whose half-width runs from w0 to w1.
void tapered(cairo_t* cr, const std::vector<double>& spine, double w0, double w1) {
  // The spine is a flat list of x, y pairs, so it holds half as many points as numbers. Widths are
  // interpolated by point index, not by distance: five points going from 10 to 2 get 10, 8, 6, 4
  // and 2 however unevenly they lie. The n > 1 test avoids dividing by zero for a single point,
  // which gets w0.
  size_t n = spine.size() / 2;
  std::vector<double> hw(n);
  for (size_t i = 0; i < n; ++i) hw[i] = w0 + (w1 - w0) * (n > 1 ? double(i) / (n - 1) : 0);
  spineOutline(cr, spine, hw);
}

// ---------------------------------------------------------------- body

void bodyPath(cairo_t* cr, const Look& k, const Pic& p) {
  // Only a path is left on the context, nothing is painted, because drawCreature needs the same
  // shape twice: once to fill and outline, and once as a clip for the markings. Changing a shape
  // here therefore moves its clip too.
  double cx = k.cx, cy = k.cy, rx = k.rx, ry = k.ry;
  const std::string& b = k.bodyKind;
  if (b == "round") {
    art::ellipse(cr, cx, cy, rx, ry);
  } else if (b == "blob") {
    std::vector<double> pts;
    const int n = 14;
    for (int i = 0; i < n; ++i) {
      double a = i * 2 * M_PI / n;
      // The sine term swells and shrinks the radius by 6% in three lobes. The second term acts
      // only low on the body, where sin(a) exceeds 0.5. With 14 points that is i = 2 to 5, and of
      // these the odd ones, 3 and 5, are pushed out by a further 8%, giving a lumpy underside.
      double wob = 1 + 0.06 * std::sin(a * 3 + 0.5) + (std::sin(a) > 0.5 ? 0.08 * (i % 2) : 0);
      pts.push_back(cx + rx * wob * std::cos(a));
      pts.push_back(cy + ry * wob * std::sin(a));
    }
    art::smoothClosed(cr, pts);
  } else if (b == "shell") {
    cairo_new_sub_path(cr);
    // The outline runs from the bottom middle up the left side to the top and back down the right.
    // The right half repeats the left half's offsets with the sign of x flipped, so a change on
    // one side needs the same change on the other to stay symmetrical.
    cairo_move_to(cr, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * 0.6, cy + ry * 0.95, cx - rx, cy + ry * 0.4, cx - rx,
                   cy - ry * 0.1);
    cairo_curve_to(cr, cx - rx, cy - ry * 0.75, cx - rx * 0.55, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + rx * 0.55, cy - ry, cx + rx, cy - ry * 0.75, cx + rx, cy - ry * 0.1);
    cairo_curve_to(cr, cx + rx, cy + ry * 0.4, cx + rx * 0.6, cy + ry * 0.95, cx, cy + ry);
    cairo_close_path(cr);
  } else if (b == "skull") {
    cairo_new_sub_path(cr);
    // The path starts at the left corner of the jaw and ends at the right corner. cairo_close_path
    // then draws the straight lower edge between them, rx wide, at cy + ry.
    cairo_move_to(cr, cx - rx * 0.5, cy + ry);
    cairo_curve_to(cr, cx - rx * 0.62, cy + ry * 0.7, cx - rx * 0.7, cy + ry * 0.55, cx - rx * 0.85,
                   cy + ry * 0.45);
    cairo_curve_to(cr, cx - rx * 1.05, cy + ry * 0.2, cx - rx, cy - ry * 0.95, cx, cy - ry);
    cairo_curve_to(cr, cx + rx, cy - ry * 0.95, cx + rx * 1.05, cy + ry * 0.2, cx + rx * 0.85,
                   cy + ry * 0.45);
    cairo_curve_to(cr, cx + rx * 0.7, cy + ry * 0.55, cx + rx * 0.62, cy + ry * 0.7, cx + rx * 0.5,
                   cy + ry);
    cairo_close_path(cr);
  } else if (b == "star") {
    std::vector<double> pts;
    const int n = 16;
    for (int i = 0; i < n; ++i) {
      // Subtracting a quarter turn puts point 0 straight up, since y grows downward. Even points
      // lie on the full radius and odd ones at 78% of it, which makes eight blunt rays.
      double a = i * 2 * M_PI / n - M_PI / 2;
      double r = (i % 2 == 0) ? 1.0 : 0.78;
      pts.push_back(cx + rx * r * std::cos(a));
      pts.push_back(cy + ry * r * std::sin(a));
    }
    art::smoothClosed(cr, pts);
  } else if (b == "squid") {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - rx, cy + ry * 0.55);
    cairo_curve_to(cr, cx - rx * 1.05, cy - ry * 0.6, cx - rx * 0.55, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + rx * 0.55, cy - ry, cx + rx * 1.05, cy - ry * 0.6, cx + rx,
                   cy + ry * 0.55);
    // The control points lie at cy + ry but the curve does not reach them: its lowest point is
    // (0.55 + 3 + 3 + 0.55) / 8, about 0.89 ry below the centre. The tentacles start above that,
    // at 0.45 ry, so the body painted later hides their roots.
    cairo_curve_to(cr, cx + rx * 0.8, cy + ry * 1.0, cx - rx * 0.8, cy + ry * 1.0, cx - rx,
                   cy + ry * 0.55);
    cairo_close_path(cr);
  } else if (b == "saucer") {
    // The saucer's hull; the dome is drawn over it.
    art::ellipse(cr, cx, cy + ry * 0.35, rx, ry * 0.5);
  } else if (b == "fortress") {
    art::roundedRect(cr, cx - rx, cy - ry, rx * 2, ry * 2, std::min(rx, ry) * 0.45);
  } else {
    p.fail("unknown body '" + b + "'");
  }
}

// Where the face sits.
void faceCentre(const Look& k, double& fx, double& fy, double& fr) {
  // Eyes and mouth are both placed from this point and sized by fr, so moving the face here moves
  // them together. By default it sits slightly above the body centre.
  fx = k.cx;
  fy = k.cy - k.ry * 0.12;
  fr = k.rx;
  if (k.bodyKind == "saucer") {
    // The face has to fit the dome that drawCreature paints with radius 0.62 rx and its flat base
    // at cy + 0.2 ry; keep these factors equal to the ones there. With cy = 100, rx = 100 and ry =
    // 60 this gives fr = 62 and fy = 100 + 12 - 26, about 86, which is 0.42 dome radii above the
    // base.
    fr = k.rx * 0.62;
    fy = k.cy + k.ry * 0.2 - fr * 0.42;
  } else if (k.bodyKind == "squid") {
    fy = k.cy - k.ry * 0.05;
  } else if (k.bodyKind == "skull") {
    fy = k.cy - k.ry * 0.1;
  }
}

// ---------------------------------------------------------------- features

void wings(cairo_t* cr, const Look& k, const std::string& type, const Pic& p) {
  if (type == "none") return;
  double cx = k.cx, cy = k.cy, rx = k.rx, ry = k.ry;
  // The coordinates below describe the left wing only. The second pass draws the same shapes
  // through a transform mirrored about cx, and the save and restore around each pass stop that
  // transform from leaking into later features.
  for (int side = 0; side < 2; ++side) {
    cairo_save(cr);
    if (side == 1) mirrorX(cr, cx);
    double x0 = cx - rx * 0.5;  // root, left side
    // Wings stretch to the canvas edge whatever the body width, stopping 2 px plus one outline
    // width short of it so that the stroke is not cut off. The mirrored wing keeps the same margin
    // on the right only if the body is centred horizontally.
    double tip = 2 + k.lw;
    if (type == "bat") {
      // Because y grows downward, max keeps the upper control points from rising above the canvas
      // when the body sits high or is tall.
      double top = std::max(k.lw + 1, cy - ry * 1.25);
      double tipY = cy - ry * 0.55;
      double rootTop = cy - ry * 0.35, rootBot = cy + ry * 0.45;
      cairo_new_path(cr);
      cairo_move_to(cr, x0, rootTop);
      cairo_curve_to(cr, x0 - rx * 0.4, top, tip + (x0 - tip) * 0.3, top, tip, tipY);
      // Scalloped trailing edge back to the root.
      const int sc = 3;
      double ex = tip, ey = tipY;
      // Scallop ends lie on the straight line from the tip to the lower root. With tip = 4 and x0
      // = 64 they fall at x = 24, 44 and 64. The control points are lifted by up to a quarter of
      // ry, which bows the edge upward between the ends. The last one lands on the root, so
      // closing the path draws just the root edge.
      for (int i = 1; i <= sc; ++i) {
        double t = double(i) / sc;
        double nx = tip + (x0 - tip) * t, ny = tipY + (rootBot - tipY) * t;
        cairo_curve_to(cr, ex + (nx - ex) * 0.15, ey - ry * 0.2, nx - (nx - ex) * 0.2,
                       ny - ry * 0.25, nx, ny);
        ex = nx;
        ey = ny;
      }
      cairo_close_path(cr);
      art::fillOutlined(cr, shade(k.accent, top, rootBot), k.lw, k.line);
      // Finger bones.
      for (int i = 1; i < sc; ++i) {
        double t = double(i) / sc;
        cairo_new_path(cr);
        cairo_move_to(cr, x0, rootTop + ry * 0.1);
        cairo_line_to(cr, tip + (x0 - tip) * t, tipY + (rootBot - tipY) * t);
        art::stroke(cr, art::withAlpha(k.line, 0.55), k.lw * 0.6);
      }
    } else if (type == "insect") {
      for (int j = 0; j < 2; ++j) {
        cairo_save(cr);
        // Pass 0 is the larger upper wing and pass 1 the smaller lower one, painted over it. The
        // origin moves to the middle of the wing and is turned about -20 or +26 degrees, so the
        // ellipse, gradient and veins below are in wing-local coordinates, with +x toward the
        // body.
        double wx = (x0 + tip) / 2 + (j ? rx * 0.15 : 0), wy = cy - ry * (j ? 0.05 : 0.55);
        cairo_translate(cr, wx, wy);
        cairo_rotate(cr, j ? 0.45 : -0.35);
        double a = (x0 - tip) * (j ? 0.45 : 0.62), b = ry * (j ? 0.32 : 0.42);
        art::ellipse(cr, 0, 0, a, b);
        art::fillOutlined(
            cr,
            art::linear(-a, 0, a, 0, art::withAlpha(art::lighten(k.accent, 0.5), 0.75),
                        art::withAlpha(k.accent, 0.9)),
            k.lw * 0.8, k.line);
        cairo_new_path(cr);
        cairo_move_to(cr, a * 0.9, 0);
        cairo_line_to(cr, -a * 0.8, 0);
        cairo_move_to(cr, a * 0.2, 0);
        cairo_line_to(cr, -a * 0.5, -b * 0.6);
        cairo_move_to(cr, a * 0.2, 0);
        cairo_line_to(cr, -a * 0.5, b * 0.6);
        art::stroke(cr, art::withAlpha(k.line, 0.45), k.lw * 0.45);
        cairo_restore(cr);
      }
    } else if (type == "fin") {
      cairo_new_path(cr);
      cairo_move_to(cr, x0, cy - ry * 0.4);
      cairo_curve_to(cr, cx - rx * 1.1, cy - ry * 0.2, tip + rx * 0.1, cy + ry * 0.3, tip,
                     cy + ry * 0.95);
      cairo_curve_to(cr, tip + rx * 0.3, cy + ry * 0.85, cx - rx * 0.9, cy + ry * 0.55, x0,
                     cy + ry * 0.45);
      cairo_close_path(cr);
      art::fillOutlined(cr, shade(k.accent, cy - ry * 0.4, cy + ry), k.lw, k.line);
    } else if (type == "mech") {
      // The pod takes its width from pw, 75% of the distance between tip and root. The strut
      // begins 0.3 pw in from the edge, where the pod painted afterwards covers its end. It also
      // runs 0.2 rx past the root, where the body painted later covers the other end.
      double px = tip, pw = (x0 - tip) * 0.75;
      art::roundedRect(cr, px + pw * 0.3, cy - ry * 0.35, x0 - px - pw * 0.3 + rx * 0.2, ry * 0.5,
                       ry * 0.1);
      art::fillOutlined(cr, shade(art::darken(k.accent, 0.15), cy - ry * 0.35, cy + ry * 0.15),
                        k.lw, k.line);
      // Gun pod at the wing tip.
      art::roundedRect(cr, px, cy - ry * 0.7, pw * 0.55, ry * 1.45, pw * 0.2);
      art::fillOutlined(cr, shade(k.accent, cy - ry * 0.7, cy + ry * 0.75), k.lw, k.line);
      art::roundedRect(cr, px + pw * 0.12, cy + ry * 0.7, pw * 0.3, ry * 0.28, pw * 0.06);
      art::fillOutlined(cr, art::hex("#3b3f5c"), k.lw * 0.8, k.line);
      art::glow(cr, px + pw * 0.27, cy + ry * 0.98, pw * 0.3, art::withAlpha(k.core, 0.9));
      for (int i = 0; i < 3; ++i) {
        art::circle(cr, px + pw * 0.27, cy - ry * 0.45 + i * ry * 0.35, std::max(1.5, k.lw * 0.5));
        art::fill(cr, art::withAlpha(k.line, 0.6));
      }
    } else {
      // This undoes the save made at the top of the loop before the error is reported. The branch
      // relies on p.fail not returning, since the restore below would otherwise pop the context a
      // second time.
      cairo_restore(cr);
      p.fail("unknown wings '" + type + "'");
    }
    cairo_restore(cr);
  }
}

void tentacles(cairo_t* cr, const Look& k, int n) {
  if (n <= 0) return;
  // Roots are set a little above the body's lower edge because the tentacles are painted first and
  // the body then covers their blunt tops.
  double top = k.bodyKind == "squid" ? k.cy + k.ry * 0.55 : k.cy + k.ry * 0.6;
  double span = k.rx * 1.6;
  // Length is measured to the bottom of the canvas, not from the body size, so a taller canvas
  // gives longer tentacles.
  double bottom = k.h - k.lw - 2;
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    double x = k.cx - span / 2 + span * t;
    double spread = (t - 0.5) * k.rx * 0.9;
    // The cosine is 1 for the middle tentacle and 0 for the outermost ones, so lengths fall from
    // the full distance in the centre to 82% of it at the sides.
    double len = (bottom - top) * (0.82 + 0.18 * std::cos((t - 0.5) * M_PI));
    double wave = k.rx * 0.12 * ((i % 2) ? 1 : -1);
    std::vector<double> spine = {x,
                                 top - k.ry * 0.1,
                                 x + spread * 0.3 + wave,
                                 top + len * 0.3,
                                 x + spread * 0.6 - wave,
                                 top + len * 0.6,
                                 x + spread + wave * 0.8,
                                 top + len * 0.85,
                                 x + spread * 1.1,
                                 top + len};
    // Dividing by n thins the tentacles as their number grows. With rx = 80, n = 4 and lw = 3 the
    // root half-width is 16.5 + 3 = 19.5, or 39 px across, while neighbouring roots are 128 / 3,
    // about 43 px apart.
    double w0 = k.rx * 1.5 / n * 0.55 + k.lw;
    tapered(cr, spine, w0, k.lw * 0.6);
    art::fillOutlined(cr, shade(art::darken(k.body, 0.08), top, top + len), k.lw, k.line);
    // Suckers.
    for (int s = 1; s <= 2; ++s) {
      // The two suckers sit at 55% and 80% of the length. Their sideways offset approximates the
      // spine near those heights, leaning against the wave for the first and with it for the
      // second, so they need adjusting if the spine points change.
      double yy = top + len * (0.3 + 0.25 * s);
      double xx = x + spread * (0.3 + 0.3 * s) + ((s % 2) ? -wave : wave) * 0.5;
      art::circle(cr, xx, yy, std::max(1.5, w0 * 0.3));
      art::fill(cr, art::withAlpha(k.belly, 0.9));
    }
  }
}

void claws(cairo_t* cr, const Look& k) {
  for (int side = 0; side < 2; ++side) {
    cairo_save(cr);
    if (side == 1) mirrorX(cr, k.cx);
    double sx = k.cx - k.rx * 0.8, sy = k.cy + k.ry * 0.2;
    // The claw radius is limited by the body and by the free space to its left. With cx = 100 and
    // rx = 60 the limits are 30 and (100 - 48) * 0.42, about 21.8, so the space decides. The
    // centre is then placed 1.15 r in from the edge, plus an outline width, which leaves a gap of
    // 0.15 r beside the claw.
    double r = std::min(k.rx * 0.5, (k.cx - k.rx * 0.8) * 0.42);
    double ex = k.lw + r * 1.15, ey = k.cy + k.ry * 0.75;
    if (ey + r * 0.95 > k.h - k.lw) ey = k.h - k.lw - r * 0.95;
    tapered(cr, {sx, sy, (sx + ex) / 2, sy + k.ry * 0.05, ex, ey}, k.ry * 0.16, k.ry * 0.12);
    art::fillOutlined(cr, shade(k.accent, sy, ey), k.lw, k.line);
    // Pincer: a round claw with a wedge cut out, opening down and inward.
    double dir = 1.15;  // radians, cairo's y-down frame: down and to the right
    cairo_new_path(cr);
    cairo_move_to(cr, ex, ey);
    // Cairo sweeps toward increasing angles, here from 1.57 to about 7.01, which leaves out a
    // wedge of 0.84 radians, roughly 48 degrees, around dir. Starting the path at the centre turns
    // the gap into an open pincer and not a flat chord.
    cairo_arc(cr, ex, ey, r, dir + 0.42, dir - 0.42 + 2 * M_PI);
    cairo_close_path(cr);
    art::fillOutlined(cr, ball(k.accent, ex, ey, r, 0.45, 0.2), k.lw, k.line);
    cairo_restore(cr);
  }
}

void horns(cairo_t* cr, const Look& k, int n, double len) {
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    // Two horns stand at -0.55 and +0.55 radians from vertical, while three use -0.75, 0 and
    // +0.75. A single horn gets t = 0.5, hence angle 0 and no outward bend.
    double a = (t - 0.5) * (n > 2 ? 1.5 : 1.1);  // spread angle from straight up
    double bx = k.cx + std::sin(a) * k.rx * 0.75, by = k.cy - std::cos(a) * k.ry * 0.78;
    double out = (t < 0.5 ? -1 : (t > 0.5 ? 1 : 0));
    // Inner horns are a quarter shorter, but only when there are more than two. For three horns
    // that is the middle one, for four the inner two at t = 1/3 and 2/3. The tip below is then
    // clamped to the canvas top, which squashes the horn and does not let it be cut off.
    double L = len * k.ry * ((n > 2 && std::fabs(t - 0.5) < 0.3) ? 0.75 : 1.0);
    double tipY = std::max(k.lw + 1, by - L);
    // The spine starts inside the body, bows outward by 0.35 L and comes back to 0.1 L at the tip,
    // which gives the inward hook. With out = 0 the four points share one x and the horn is
    // straight.
    std::vector<double> spine = {bx,
                                 by + k.ry * 0.15,
                                 bx + out * L * 0.35,
                                 by - L * 0.45,
                                 bx + out * L * 0.35,
                                 tipY + L * 0.12,
                                 bx + out * L * 0.1,
                                 tipY};
    tapered(cr, spine, k.rx * 0.12 + 1, 0.8);
    art::fillOutlined(cr, art::linear(0, by, 0, tipY, art::hex("#fff4d6"), art::hex("#c9b28a")),
                      k.lw, k.line);
    // Ridges.
    for (int r = 1; r <= 2; ++r) {
      double yy = by - L * 0.25 * r, xx = bx + out * L * 0.15 * r;
      cairo_new_path(cr);
      cairo_move_to(cr, xx - k.rx * 0.07, yy);
      cairo_line_to(cr, xx + k.rx * 0.07, yy + k.ry * 0.02);
      art::stroke(cr, art::withAlpha(k.line, 0.5), k.lw * 0.5);
    }
  }
}

void spikes(cairo_t* cr, const Look& k, int n) {
  if (n <= 0) return;
  double len = k.ry * 0.5;
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    // In cairo's frame 1.5 pi points straight up. The range from 1.12 pi to 1.88 pi therefore
    // covers the top of the body and stays clear of the horizontal; three spikes stand at 1.12,
    // 1.5 and 1.88 pi.
    double a = M_PI * 1.12 + t * M_PI * 0.76;  // upper half, left to right
    double bx = k.cx + std::cos(a) * k.rx * 0.8, by = k.cy + std::sin(a) * k.ry * 0.8;
    double nx = std::cos(a), ny = std::sin(a);
    double tx = bx + nx * len, ty = by + ny * len;
    // Only the height of the tip is clamped, so a spike near the top edge gets shorter, or leans
    // if it was slanted. Its base, at 0.8 of the radii, is covered by the body painted later.
    if (ty < k.lw + 1) ty = k.lw + 1;
    double s = k.rx * 0.16;
    cairo_new_path(cr);
    cairo_move_to(cr, bx - ny * s, by + nx * s);
    cairo_line_to(cr, tx, ty);
    cairo_line_to(cr, bx + ny * s, by - nx * s);
    cairo_close_path(cr);
    art::fillOutlined(cr, shade(art::darken(k.accent, 0.1), ty, by), k.lw * 0.9, k.line);
  }
}

void antennae(cairo_t* cr, const Look& k, int n) {
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    // This runs from -1 on the left to +1 on the right, and a lone antenna gets 0 and stands
    // upright. No early return is needed for n = 0, as the loop then does not run.
    double out = (t - 0.5) * 2;
    double bx = k.cx + out * k.rx * 0.35, by = k.cy - k.ry * 0.85;
    double tx = k.cx + out * k.rx * 0.75, ty = std::max(k.lw + k.rx * 0.14, k.cy - k.ry * 1.45);
    if (ty < k.rx * 0.14 + k.lw) ty = k.rx * 0.14 + k.lw;
    cairo_new_path(cr);
    cairo_move_to(cr, bx, by);
    cairo_curve_to(cr, bx, by - k.ry * 0.3, tx, ty + k.ry * 0.25, tx, ty);
    // The stalk is made of two strokes along one curve. With lw = 3 the dark one is 4.8 px wide
    // and the body-coloured one on top is 1.8 px, leaving a 1.5 px outline on each side. The two
    // curves must stay identical.
    art::stroke(cr, k.line, k.lw * 1.6);
    cairo_move_to(cr, bx, by);
    cairo_curve_to(cr, bx, by - k.ry * 0.3, tx, ty + k.ry * 0.25, tx, ty);
    art::stroke(cr, art::darken(k.body, 0.15), k.lw * 0.6);
    art::circle(cr, tx, ty, k.rx * 0.12);
    art::fillOutlined(cr, ball(k.accent, tx, ty, k.rx * 0.12), k.lw * 0.8, k.line);
  }
}

void crown(cairo_t* cr, const Look& k) {
  double w = k.rx * 0.9, h = k.ry * 0.42;
  double x0 = k.cx - w / 2, y1 = k.cy - k.ry * 0.82, y0 = std::max(k.lw + 1, y1 - h);
  // Read from the lower left corner, the points give a left spike leaning outward by 5%, a valley,
  // the centre spike, a second valley and the mirrored right spike. The jewels below use the same
  // 0.22, 0.5 and 0.78 so that they line up under the valleys and the centre spike.
  std::vector<double> pts = {
      x0,           y1, x0 - w * 0.05, y0 + h * 0.1, x0 + w * 0.22, y0 + h * 0.5,
      x0 + w * 0.5, y0, x0 + w * 0.78, y0 + h * 0.5, x0 + w * 1.05, y0 + h * 0.1,
      x0 + w,       y1};
  art::polygon(cr, pts);
  art::fillOutlined(cr, shade(art::hex("#ffcc33"), y0, y1, 0.45, 0.25), k.lw, k.line);
  for (double f : {0.22, 0.5, 0.78}) {
    art::circle(cr, x0 + w * f, y1 - h * 0.25, std::max(2.0, w * 0.06));
    art::fillOutlined(cr, art::hex("#ff2b6a"), k.lw * 0.5, k.line);
  }
}

void cannons(cairo_t* cr, const Look& k, int n) {
  if (n <= 0) return;
  // Barrel width and span change with the count to keep the guns apart. With rx = 100, two barrels
  // are 24 px wide and 90 px apart, three are 60 px apart, and four are 20 px wide and 40 px
  // apart.
  double bw = k.rx * (n > 3 ? 0.2 : 0.24), bh = k.ry * 0.55;
  double base = k.cy + k.ry * (k.bodyKind == "saucer" ? 0.6 : 0.72);
  double span = k.rx * (n > 2 ? 1.2 : 0.9);
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    double x = k.cx - span / 2 + span * t;
    double top = base - bh * 0.3;
    // The muzzle is kept above the canvas bottom, which shortens the barrel on a low body. The
    // upper end lies 0.3 bh above the base so that the body, painted later, hides the joint.
    double bot = std::min(k.h - k.lw - 1, base + bh);
    art::roundedRect(cr, x - bw / 2, top, bw, bot - top, bw * 0.25);
    art::fillOutlined(
        cr, art::linear(x - bw / 2, 0, x + bw / 2, 0, art::hex("#9aa3c7"), art::hex("#4a5078")),
        k.lw * 0.9, k.line);
    art::roundedRect(cr, x - bw * 0.62, bot - bh * 0.28, bw * 1.24, bh * 0.28, bw * 0.12);
    art::fillOutlined(cr, art::hex("#5c6390"), k.lw * 0.8, k.line);
    art::glow(cr, x, bot, bw * 0.8, art::withAlpha(k.core, 0.8));
  }
}

void eye(cairo_t* cr, const Look& k, double x, double y, double r, const std::string& style,
         int side) {
  Rgba line = k.line;
  // The outline follows the eye size but is never thicker than the body's. With lw = 4, a radius
  // of 6 gives 1.5, a radius of 15 gives 3 and a radius of 30 is capped at 4.
  double elw = std::min(k.lw, std::max(1.5, r * 0.2));
  if (style == "cute") {
    art::ellipse(cr, x, y, r, r * 1.1);
    art::fillOutlined(cr, art::rgba(1, 1, 1), elw, line);
    // Iris and pupil are set below the eye's centre so that the creature looks down at the player.
    art::ellipse(cr, x, y + r * 0.2, r * 0.62, r * 0.7);
    art::fill(cr, k.iris);
    art::ellipse(cr, x, y + r * 0.25, r * 0.38, r * 0.45);
    art::fill(cr, art::hex("#101226"));
    art::circle(cr, x - r * 0.22, y - r * 0.05, r * 0.22);
    art::fill(cr, art::rgba(1, 1, 1));
    return;
  }
  // angry and slit: a lid slants down toward the middle.
  art::ellipse(cr, x, y, r, r * 0.95);
  if (style == "slit")
    art::fillOutlined(cr, art::radial(x, y, r, art::lighten(k.iris, 0.6), k.iris), elw, line);
  else
    art::fillOutlined(cr, art::rgba(1, 1, 1), elw, line);
  // The lid reaches beyond the eyeball on purpose, and the clip trims it to the eye's shape. The
  // clip is lifted before the final outline is stroked; under it, the outer half of that line
  // would be lost.
  cairo_save(cr);
  art::ellipse(cr, x, y, r, r * 0.95);
  cairo_clip(cr);
  cairo_new_path(cr);
  if (style == "slit") {
    art::ellipse(cr, x, y + r * 0.1, r * 0.18, r * 0.75);
    art::fill(cr, art::hex("#14081e"));
  } else {
    art::circle(cr, x, y + r * 0.2, r * 0.55);
    art::fill(cr, k.iris);
    art::circle(cr, x, y + r * 0.25, r * 0.3);
    art::fill(cr, art::hex("#101226"));
    art::circle(cr, x - r * 0.18, y + r * 0.05, r * 0.14);
    art::fill(cr, art::rgba(1, 1, 1));
  }
  // Lid: slants down toward the middle of the face (a V for a single eye).
  double hi = y - r * 1.05, lo = y - r * 0.3;
  // For the left eye of a pair (side < 0) the outer edge is high and the inner edge low, and the
  // right eye mirrors this. With y = 100 and r = 20 the lid runs from 79 to 94, and ym = 86.5
  // keeps it straight. A centre eye has both ends at 79 and its middle at 94, which forms the V.
  double yl = side < 0 ? hi : (side > 0 ? lo : hi);
  double yr = side < 0 ? lo : (side > 0 ? hi : hi);
  double ym = side == 0 ? lo : (yl + yr) / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x - r * 1.2, y - r * 1.3);
  cairo_line_to(cr, x + r * 1.2, y - r * 1.3);
  cairo_line_to(cr, x + r * 1.2, yr);
  cairo_line_to(cr, x, ym);
  cairo_line_to(cr, x - r * 1.2, yl);
  cairo_close_path(cr);
  art::fill(cr, art::darken(k.face, 0.12));
  cairo_new_path(cr);
  cairo_move_to(cr, x + r * 1.2, yr);
  cairo_line_to(cr, x, ym);
  cairo_line_to(cr, x - r * 1.2, yl);
  art::stroke(cr, line, elw * 1.2);
  cairo_restore(cr);
  art::ellipse(cr, x, y, r, r * 0.95);
  art::stroke(cr, line, elw);
}

void eyes(cairo_t* cr, const Look& k, int n, double size, const std::string& style) {
  if (n <= 0) return;
  double fx, fy, fr;
  faceCentre(k, fx, fy, fr);
  double r = size * fr;
  if (n == 1) {
    eye(cr, k, fx, fy, r, style, 0);
  } else if (n == 2) {
    eye(cr, k, fx - fr * 0.42, fy, r, style, -1);
    eye(cr, k, fx + fr * 0.42, fy, r, style, 1);
  } else if (n == 3) {
    // The outer eyes are smaller and lower, and the full-size centre eye is painted last so that
    // it overlaps them.
    eye(cr, k, fx - fr * 0.46, fy + r * 0.35, r * 0.78, style, -1);
    eye(cr, k, fx + fr * 0.46, fy + r * 0.35, r * 0.78, style, 1);
    eye(cr, k, fx, fy - r * 0.25, r, style, 0);
  } else {
    // From four eyes up, one large eye sits below a row of n - 1 small ones. That row has at least
    // three members, so side - 1 cannot be zero in the loop. The outer small eyes lie at 0.05 r
    // below the face centre and a middle one at 0.25 r above it, forming an arch.
    int side = n - 1;
    for (int i = 0; i < side; ++i) {
      double t = double(i) / (side - 1) - 0.5;
      eye(cr, k, fx + t * fr * 1.35, fy + r * 0.3 + std::fabs(t) * r * 0.6 - r * 0.55, r * 0.62,
          style, t < 0 ? -1 : 1);
    }
    eye(cr, k, fx, fy + r * 0.35, r, style, 0);
  }
}

struct MouthBox {
  double x, y, w, h;  // centre x, top y, width, height
};

// Both the mouth and the core gem are placed from this box, so they agree about where the face
// ends. The offset starts from the eye radius used by eyes(): with fr = 100, eye_size 0.25 and two
// eyes the mouth is 28.75 + 12 = 40.75 px below the face centre. Three or more eyes push it lower.
// A mouth of "none" has zero height.
MouthBox mouthBox(const Look& k, const std::string& type, double eyeSize, int eyesN) {
  double fx, fy, fr;
  faceCentre(k, fx, fy, fr);
  double my = fy + eyeSize * fr * (eyesN >= 3 ? 1.35 : 1.15) + fr * 0.12;
  double mw = fr * (type == "grin" ? 0.62 : 0.4);
  double mh = type == "none" ? 0 : mw * (type == "grin" ? 0.38 : 0.45);
  return {fx, my, mw, mh};
}

void mouth(cairo_t* cr, const Look& k, const std::string& type, double eyeSize, int eyesN,
           const Pic& p) {
  if (type == "none") return;
  MouthBox mb = mouthBox(k, type, eyeSize, eyesN);
  double fx = mb.x, my = mb.y, mw = mb.w;
  if (type == "smile") {
    cairo_new_path(cr);
    cairo_move_to(cr, fx - mw / 2, my - mw * 0.1);
    cairo_curve_to(cr, fx - mw / 4, my + mw * 0.35, fx + mw / 4, my + mw * 0.35, fx + mw / 2,
                   my - mw * 0.1);
    art::stroke(cr, k.line, k.lw);
  } else if (type == "fangs" || type == "grin") {
    // These height factors repeat those in mouthBox, which drawCreature uses to keep the gem clear
    // of the mouth, so change them in both places.
    double mh = mw * (type == "grin" ? 0.38 : 0.45);
    cairo_new_path(cr);
    cairo_move_to(cr, fx - mw / 2, my);
    cairo_curve_to(cr, fx - mw / 4, my - mh * 0.25, fx + mw / 4, my - mh * 0.25, fx + mw / 2, my);
    cairo_curve_to(cr, fx + mw / 3, my + mh * 1.2, fx - mw / 3, my + mh * 1.2, fx - mw / 2, my);
    cairo_close_path(cr);
    art::fillOutlined(cr, art::hex("#3a0f2a"), k.lw, k.line);
    // The mouth outline is traced again as a clip so that the teeth can start 0.3 mh above the
    // opening and be cut off along the lip.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, fx - mw / 2, my);
    cairo_curve_to(cr, fx - mw / 4, my - mh * 0.25, fx + mw / 4, my - mh * 0.25, fx + mw / 2, my);
    cairo_curve_to(cr, fx + mw / 3, my + mh * 1.2, fx - mw / 3, my + mh * 1.2, fx - mw / 2, my);
    cairo_clip(cr);
    int teeth = type == "grin" ? 6 : 2;
    for (int i = 0; i < teeth; ++i) {
      double t = teeth > 1 ? (i + 0.5) / teeth : 0.5;
      double tx = fx - mw / 2 + mw * t;
      // Fangs ignore the even spacing and stand at 0.26 mw on either side of the middle.
      if (type == "fangs") tx = fx + (i ? 1 : -1) * mw * 0.26;
      double tw = type == "grin" ? mw / teeth * 0.5 : mw * 0.12;
      double th = type == "grin" ? mh * 0.5 : mh * 0.8;
      double top = my - mh * 0.3;
      cairo_new_path(cr);
      cairo_move_to(cr, tx - tw, top);
      cairo_line_to(cr, tx, top + mh * 0.2 + th);
      cairo_line_to(cr, tx + tw, top);
      cairo_close_path(cr);
      art::fillOutlined(cr, art::rgba(1, 1, 1), k.lw * 0.5, k.line);
      if (type == "grin") {
        // Lower teeth are shifted by half a tooth pitch so that they point into the gaps between
        // the upper ones. The sixth is centred on the right corner of the mouth, where the clip
        // cuts most of it away.
        double bot = my + mh * 1.0;
        cairo_new_path(cr);
        cairo_move_to(cr, tx - tw + mw / teeth * 0.5, bot);
        cairo_line_to(cr, tx + mw / teeth * 0.5, bot - th * 0.8);
        cairo_line_to(cr, tx + tw + mw / teeth * 0.5, bot);
        cairo_close_path(cr);
        art::fillOutlined(cr, art::rgba(1, 1, 1), k.lw * 0.5, k.line);
      }
    }
    cairo_restore(cr);
  } else {
    p.fail("unknown mouth '" + type + "'");
  }
}

void spots(cairo_t* cr, const Look& k, int n, const std::string& seedName) {
  if (n <= 0) return;
  uint64_t seed = 1469598103934665603ull;
  // Each byte of the name is folded into the seed, so a picture keeps its own spot pattern from
  // run to run. The cast matters because a plain char may be signed, and a negative one would flip
  // the high bits and change the pattern between platforms.
  for (char ch : seedName) seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  art::Rng rng(seed);
  cairo_save(cr);
  cairo_new_path(cr);
  art::ellipse(cr, k.cx, k.cy, k.rx * 0.98, k.ry * 0.98);
  cairo_clip(cr);
  for (int i = 0; i < n; ++i) {
    double a = rng.uniform(0, 2 * M_PI);
    // The square root evens out the density over the area. Distances run from about 0.50 to 0.85
    // of the radii, which leaves the middle of the body free. The order of the random draws is
    // part of the pattern: adding or swapping one moves the spots on existing pictures.
    double d = std::sqrt(rng.uniform(0.35, 1.0)) * 0.85;
    double x = k.cx + std::cos(a) * k.rx * d, y = k.cy + std::sin(a) * k.ry * d;
    double r = k.rx * rng.uniform(0.06, 0.13);
    art::circle(cr, x, y, r);
    art::fill(cr, art::withAlpha(art::darken(k.body, 0.22), 0.55));
  }
  cairo_restore(cr);
}

}  // namespace

// The settings are read into a Look and a set of counts before anything is painted, then the parts
// are painted from back to front. Body position and radii are fractions of the canvas, while lw is
// in pixels: a brx of 0.3 on a 200 px canvas gives rx = 60.
void drawCreature(art::Canvas& c, const Pic& p) {
  cairo_t* cr = c.cr();
  Look k;
  k.w = c.width();
  k.h = c.height();
  k.bodyKind = p.str("body");
  k.cx = k.w * p.num("bx", 0.5);
  k.cy = k.h * p.num("by", 0.5);
  k.rx = k.w * p.num("brx");
  k.ry = k.h * p.num("bry");
  k.lw = p.num("lw");
  k.body = p.colour("body_col");
  k.belly = p.colour("belly", "outline");
  if (!p.has("belly")) k.belly = art::lighten(k.body, 0.45);
  k.accent = p.colour("accent");
  k.iris = p.colour("iris");
  k.core = p.colour("glow", "outline");
  if (!p.has("glow")) k.core = art::hex("#ff4fd8");
  k.line = p.pal("outline");
  k.face = k.bodyKind == "saucer" ? k.belly : k.body;

  std::string wingType = p.str("wings", "none");
  int tent = p.integer("tentacles", 0);
  bool hasClaws = p.integer("claws", 0) != 0;
  int hornN = p.integer("horns", 0);
  double hornLen = p.num("horn_len", 0.8);
  int spikeN = p.integer("spikes", 0);
  int antN = p.integer("antennae", 0);
  bool hasCrown = p.integer("crown", 0) != 0;
  int eyeN = p.integer("eyes");
  double eyeSize = p.num("eye_size");
  std::string eyeStyle = p.str("eye_style", "cute");
  if (eyeStyle != "cute" && eyeStyle != "angry" && eyeStyle != "slit")
    p.fail("eye_style must be cute, angry or slit");
  std::string mouthType = p.str("mouth", "none");
  int cannonN = p.integer("cannons", 0);
  int spotN = p.integer("spots", 0);
  bool hasCore = p.integer("core", 0) != 0;
  bool hasBelly = p.integer("show_belly", 1) != 0;

  // Aura of menace for bosses.
  if (p.has("halo")) {
    Rgba halo = p.colour("halo");
    cairo_save(cr);
    cairo_translate(cr, k.cx, k.cy);
    // Scaling y by h / w stretches the round glow to the canvas proportions. On a 200 by 300
    // canvas its reach is 100 px sideways and 150 px up and down.
    cairo_scale(cr, 1, k.h / k.w);
    art::glow(cr, 0, 0, k.w * 0.5, art::withAlpha(halo, 0.45));
    cairo_restore(cr);
  }

  // These parts come before the body because their roots lie inside it and are meant to be hidden.
  // Moving one after the body would expose its blunt end.
  wings(cr, k, wingType, p);
  tentacles(cr, k, tent);
  if (hasClaws) claws(cr, k);
  antennae(cr, k, antN);
  horns(cr, k, hornN, hornLen);
  spikes(cr, k, spikeN);
  cannons(cr, k, cannonN);

  bodyPath(cr, k, p);
  art::fillOutlined(cr, ball(k.body, k.cx, k.cy, std::max(k.rx, k.ry) * 1.05, 0.4, 0.25), k.lw,
                    k.line);
  cairo_save(cr);
  // The body shape returns as a clip, so the spots, seams, plates and belly patch can be drawn
  // roughly and still end at the silhouette.
  bodyPath(cr, k, p);
  cairo_clip(cr);
  spots(cr, k, spotN, p.name());
  if (k.bodyKind == "shell") {
    cairo_new_path(cr);
    cairo_move_to(cr, k.cx, k.cy - k.ry * 0.55);
    cairo_line_to(cr, k.cx, k.cy + k.ry);
    art::stroke(cr, art::withAlpha(k.line, 0.7), k.lw * 0.8);
    for (int s = -1; s <= 1; s += 2) {
      cairo_new_path(cr);
      cairo_move_to(cr, k.cx + s * k.rx * 0.95, k.cy + k.ry * 0.1);
      cairo_curve_to(cr, k.cx + s * k.rx * 0.6, k.cy + k.ry * 0.35, k.cx + s * k.rx * 0.3,
                     k.cy + k.ry * 0.6, k.cx + s * k.rx * 0.05, k.cy + k.ry * 0.98);
      art::stroke(cr, art::withAlpha(k.line, 0.35), k.lw * 0.6);
    }
  } else if (k.bodyKind == "fortress") {
    for (int i = 1; i <= 2; ++i) {
      // The two bands fall at a third and two thirds of the height, cy - ry / 3 and cy + ry / 3.
      // Their seven rivets run from -0.9 rx to +0.9 rx in steps of 0.3 rx.
      double y = k.cy - k.ry + k.ry * 2 * i / 3.0;
      cairo_new_path(cr);
      cairo_rectangle(cr, k.cx - k.rx, y - k.ry * 0.06, k.rx * 2, k.ry * 0.12);
      art::fill(cr, art::withAlpha(art::darken(k.body, 0.3), 0.8));
      for (int j = 0; j < 7; ++j) {
        art::circle(cr, k.cx - k.rx * 0.9 + j * k.rx * 0.3, y, std::max(1.5, k.lw * 0.45));
        art::fill(cr, art::lighten(k.body, 0.4));
      }
    }
  } else if (hasBelly && k.bodyKind != "saucer" && k.bodyKind != "skull") {
    // The patch extends to 1.07 ry below the centre, past the body's edge, and relies on the clip
    // to trim it.
    art::ellipse(cr, k.cx, k.cy + k.ry * 0.62, k.rx * 0.62, k.ry * 0.45);
    art::fill(cr, art::withAlpha(k.belly, 0.75));
  }
  if (k.bodyKind == "skull") {
    // Cheek hollows.
    for (int s = -1; s <= 1; s += 2) {
      art::ellipse(cr, k.cx + s * k.rx * 0.55, k.cy + k.ry * 0.45, k.rx * 0.25, k.ry * 0.2);
      art::fill(cr, art::withAlpha(art::darken(k.body, 0.35), 0.5));
    }
  }
  cairo_restore(cr);

  if (k.bodyKind == "saucer") {
    // Rim lights and the glass dome with the pilot-face inside.
    for (int i = 0; i < 7; ++i) {
      // Lights run from t = -6/7 to +6/7 and follow the lower half of an ellipse, so the middle
      // one hangs lowest, at cy + 0.67 ry. That is still on the hull, which ends at cy + 0.85 ry.
      double t = (i - 3) / 3.5;
      double x = k.cx + t * k.rx * 0.85;
      double y = k.cy + k.ry * 0.35 + std::sqrt(std::max(0.0, 1 - t * t)) * k.ry * 0.32;
      art::circle(cr, x, y, k.rx * 0.05);
      art::fillOutlined(cr, art::lighten(k.accent, 0.3), k.lw * 0.5, k.line);
    }
    // The arc from pi to 2 pi is the upper half of the circle in a y-down frame, and closing it
    // gives the flat base. The radius and base height match faceCentre, and the dome has to be
    // painted before the eyes and mouth or it would cover them.
    double dr = k.rx * 0.62;
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, k.cy + k.ry * 0.2, dr, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    art::fillOutlined(cr, ball(k.belly, k.cx, k.cy - k.ry * 0.1, dr, 0.5, 0.15), k.lw, k.line);
  }

  if (hasCrown) crown(cr, k);
  if (hasCore) {
    // A glowing gem on the chin, under the mouth.
    MouthBox mb = mouthBox(k, mouthType, eyeSize, eyeN);
    double r = k.rx * 0.16;
    // The gem stays at 0.62 ry unless the mouth reaches too low. With cy = 100, rx = ry = 60, two
    // eyes of size 0.25 and fangs, the mouth starts at 117.25 and is 10.8 high. The second value
    // is then about 142.6 against 137.2, so the gem moves down.
    double cy = std::max(k.cy + k.ry * 0.62, mb.y + mb.h * 1.1 + r * 1.4);
    art::glow(cr, k.cx, cy, r * 2.6, art::withAlpha(k.core, 0.85));
    art::star(cr, k.cx, cy, 4, r * 1.2, r * 0.7);
    art::fillOutlined(cr, art::radial(k.cx, cy, r * 1.2, art::rgba(1, 1, 1), k.core), k.lw * 0.8,
                      k.line);
  }
  eyes(cr, k, eyeN, eyeSize, eyeStyle);
  mouth(cr, k, mouthType, eyeSize, eyeN, p);
  if (k.bodyKind == "saucer")
    art::gloss(cr, k.cx - k.rx * 0.32, k.cy - k.ry * 0.05, k.rx * 0.1, k.ry * 0.05, 0.6);
  else
    art::gloss(cr, k.cx - k.rx * 0.45, k.cy - k.ry * 0.6, k.rx * 0.16, k.ry * 0.09, 0.45);
}

}  // namespace actors
