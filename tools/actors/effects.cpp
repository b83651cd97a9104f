// Effects and small props: explosion frames, shield, aura, laser, spotlight, exhaust, coin,
// power-up items, rockets, rating star and the upgrade arrow.
#include "actors.h"

#include <cmath>

namespace actors {

using art::Rgba;

namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Colour along a list of stops at even spacing, t in 0..1.
Rgba ramp(const std::vector<Rgba>& stops, double t) {
  // Five stops make four equal steps: t = 0.6 becomes 2.4, which is 40% of the way from stop 2 to
  // stop 3. The list must not be empty, because size() - 1 is unsigned and would wrap round.
  t = clamp01(t) * (stops.size() - 1);
  size_t i = static_cast<size_t>(t);
  // At t = 1 the index lands on the last stop and there is no next one to mix with.
  if (i + 1 >= stops.size()) return stops.back();
  return art::mix(stops[i], stops[i + 1], t - i);
}

}  // namespace

// ---------------------------------------------------------------- explosion

void drawExplosion(art::Canvas& c, const Pic& p) {
  int frame = p.integer("frame");
  int frames = p.integer("frames");
  // Frames count from 1. The test also rejects a frame count of zero or less, since no frame
  // number can then satisfy both conditions.
  if (frame < 1 || frame > frames) p.fail("frame out of range");
  // The order from hottest to coolest matters: ramp walks along the list as a puff ages, and the
  // spark, core and embers pick entries 1 and 2 by index.
  std::vector<Rgba> fire = {p.colour("hot"), p.colour("warm"), p.colour("fire"), p.colour("ember"),
                            p.colour("smoke")};
  uint64_t seed = static_cast<uint64_t>(p.integer("seed"));
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  double R = std::min(w, h) / 2;
  // Progress runs from 0 on the first frame to 1 on the last, so frame 3 of 5 is 0.5. The sizes,
  // colours and fades below depend on t and not on the frame number, which lets the same animation
  // be cut into more or fewer frames.
  double t = frames > 1 ? double(frame - 1) / (frames - 1) : 0;

  if (frame == 1) {
    // The first frame is a hot spark (it doubles as the bullet hit flash).
    art::glow(cr, cx, cy, R * 0.62, art::withAlpha(fire[1], 0.9));
    art::star(cr, cx, cy, 8, R * 0.5, R * 0.16, 0.2);
    art::fill(cr, art::radial(cx, cy, R * 0.5, art::rgba(1, 1, 1), fire[1]));
    art::star(cr, cx, cy, 4, R * 0.34, R * 0.08);
    art::fill(cr, art::rgba(1, 1, 1, 0.95));
    art::circle(cr, cx, cy, R * 0.14);
    art::fill(cr, art::rgba(1, 1, 1));
    return;
  }

  // Shock ring, early frames.
  if (t < 0.6) {
    // The ring grows from 0.45 R to 0.96 R while its opacity falls from 0.8 to 0, so it has
    // vanished by the time the branch stops being taken.
    double rr = R * (0.45 + t * 0.85);
    art::circle(cr, cx, cy, rr);
    art::stroke(cr, art::withAlpha(art::rgba(1, 0.95, 0.8), 0.8 * (1 - t / 0.6)), R * 0.06);
  }
  // Full strength lasts until t = 0.55, then it drops in a straight line to 0.15 on the last
  // frame, leaving a faint trace of smoke.
  double fade = t < 0.55 ? 1 : 1 - (t - 0.55) / 0.45 * 0.85;
  // Puffs of fire turning to smoke; the same puffs grow from frame to frame.
  art::Rng rng(0x5eedull + seed);
  const int n = 11;
  // The square root makes the blast expand fast and then slow down: a quarter of the way through,
  // grow is already 0.75 of its final 1.
  double grow = 0.5 + 0.5 * std::sqrt(t);
  for (int i = 0; i < n; ++i) {
    // Puffs spread evenly round the centre, with a little jitter; the last one sits in the middle.
    double a = i * 2 * M_PI / (n - 1) + rng.uniform(-0.3, 0.3);
    double d = i == n - 1 ? 0 : rng.uniform(0.35, 0.6);
    double r0 = rng.uniform(0.22, 0.34);
    double heat = rng.uniform(0, 0.25);
    double x = cx + std::cos(a) * d * R * grow * 1.1;
    double y = cy + std::sin(a) * d * R * grow * 1.1;
    double r = r0 * R * (0.6 + grow * 0.6);
    // The random heat puts some puffs ahead in the colour ramp, so one frame mixes flame and
    // smoke. At t = 1 the value is at least 1.05 and ramp clamps it, so the last frame is entirely
    // smoke-coloured.
    Rgba col = ramp(fire, t * 1.05 + heat);
    art::circle(cr, x, y, r);
    Rgba edge = art::darken(col, 0.15);
    art::fill(cr, art::radial(x, y, r, art::withAlpha(art::lighten(col, 0.25), fade),
                              art::withAlpha(edge, fade * 0.95), -r * 0.3, -r * 0.3));
  }
  // Hot core, shrinking as the fire burns out.
  if (t < 0.7) {
    // The core shrinks from 0.42 R to 0.07 R at t = 0.7, and on small canvases it is dropped
    // earlier, once its radius is 2 px or less.
    double rc = R * (0.42 - t * 0.5);
    if (rc > 2) {
      art::glow(cr, cx, cy, rc * 1.8, art::withAlpha(fire[1], 0.9));
      art::circle(cr, cx, cy, rc);
      art::fill(cr, art::radial(cx, cy, rc, art::rgba(1, 1, 1), art::withAlpha(fire[1], 0.9)));
    }
  }
  // Flying debris and embers.
  art::Rng deb(0xdeb415ull + seed);
  for (int i = 0; i < 9; ++i) {
    double a = deb.uniform(0, 2 * M_PI);
    double sp = deb.uniform(0.55, 0.95);
    double d = R * sp * (0.3 + t * 0.7);
    double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d;
    double s = R * 0.05 * (1.2 - t * 0.6);
    // Pieces 0, 3 and 6 are solid chips that turn by 3 radians over the animation. The other six
    // are glowing embers, alternating between the two fire colours. Distances end at 0.55 to 0.95
    // R, so the piece centres stay inside the canvas.
    if (i % 3 == 0) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, a + t * 3);
      art::polygon(cr, {-s * 1.4, -s, s * 1.6, -s * 0.4, s * 0.2, s * 1.3});
      art::fillOutlined(cr, art::withAlpha(art::hex("#5a4a6a"), fade), std::max(1.0, s * 0.5),
                        art::withAlpha(line, fade));
      cairo_restore(cr);
    } else {
      art::glow(cr, x, y, s * 2.6, art::withAlpha(fire[1 + (i % 2)], fade * 0.95));
    }
  }
}

// ---------------------------------------------------------------- shield, aura

void drawShield(art::Canvas& c, const Pic& p) {
  int frame = p.integer("frame");
  int frames = p.integer("frames");
  Rgba col = p.colour("col");
  Rgba rim = p.colour("rim");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  double R = std::min(w, h) / 2 - 3;
  // One full turn is split over the frames, so the frame after the last would equal the first and
  // the loop has no jump. frames must not be zero.
  double phase = 2 * M_PI * (frame - 1) / frames;
  double pulse = 0.5 + 0.5 * std::cos(phase);

  art::Pattern body = art::radial(cx, cy, 0, R);
  // The bubble is clear in the middle and gathers its colour near the rim, so whatever it
  // surrounds stays visible. Only the stop at 0.88 pulses.
  body.stop(0, art::withAlpha(col, 0.0))
      .stop(0.6, art::withAlpha(col, 0.08))
      .stop(0.88, art::withAlpha(col, 0.32 + 0.1 * pulse))
      .stop(1, art::withAlpha(rim, 0.75));
  art::circle(cr, cx, cy, R);
  art::fill(cr, body);
  // Faint hexagon cells across the bubble.
  cairo_save(cr);
  art::circle(cr, cx, cy, R);
  cairo_clip(cr);
  double s = R / 4.2;
  for (int row = -6; row <= 6; ++row) {
    for (int colN = -6; colN <= 6; ++colN) {
      // Columns are 1.5 s apart and rows 1.732 s, the square root of three, with odd columns moved
      // down by half a row; that is the packing of hexagons with a flat top. The mask also works
      // for negative odd columns, as -3 & 1 is 1.
      double hx = cx + colN * s * 1.5;
      double hy = cy + row * s * 1.732 + ((colN & 1) ? s * 0.866 : 0);
      double d = std::hypot(hx - cx, hy - cy) / R;
      // Cells are dropped by their centre, with 5% to spare so that those straddling the rim are
      // still drawn. The clip set before the loop trims them to the circle.
      if (d > 1.05) continue;
      std::vector<double> pts;
      for (int k = 0; k < 6; ++k) {
        pts.push_back(hx + s * 0.92 * std::cos(k * M_PI / 3));
        pts.push_back(hy + s * 0.92 * std::sin(k * M_PI / 3));
      }
      art::polygon(cr, pts);
      // A bright band of cells sweeps round with the frames.
      double ang = std::atan2(hy - cy, hx - cx);
      // The cosine peaks where a cell's angle equals the phase, so the bright band goes round once
      // per loop. Squaring narrows it. The factor d fades the lines toward the centre, where they
      // disappear altogether.
      double sweep = 0.5 + 0.5 * std::cos(ang - phase);
      art::stroke(cr, art::withAlpha(rim, (0.06 + 0.3 * sweep * sweep) * d), 1.2);
    }
  }
  cairo_restore(cr);
  art::circle(cr, cx, cy, R - 1.5);
  art::stroke(cr, art::withAlpha(rim, 0.85), 3);
  art::circle(cr, cx, cy, R - 5);
  art::stroke(cr, art::withAlpha(art::rgba(1, 1, 1), 0.25 + 0.2 * pulse), 1.5);
  // Moving shine arc and sparkles.
  cairo_new_path(cr);
  // The shine is an arc of 0.9 radians that starts at the upper left on frame 1 and moves with the
  // phase, so it also closes its turn at the end of the loop.
  cairo_arc(cr, cx, cy, R * 0.82, phase - 2.6, phase - 1.7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  art::stroke(cr, art::rgba(1, 1, 1, 0.6), R * 0.07);
  for (int k = 0; k < 3; ++k) {
    double a = phase / 3 + k * 2 * M_PI / 3;  // a third of a turn per loop: seamless
    double x = cx + std::cos(a) * (R - 2), y = cy + std::sin(a) * (R - 2);
    art::glow(cr, x, y, R * 0.13, art::rgba(1, 1, 1, 0.9));
    art::star(cr, x, y, 4, R * 0.1, R * 0.025);
    art::fill(cr, art::rgba(1, 1, 1));
  }
}

void drawAura(art::Canvas& c, const Pic& p) {
  Rgba col = p.colour("col");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  double R = std::min(w, h) / 2;
  art::Pattern ring = art::radial(cx, cy, 0, R);
  ring.stop(0, art::withAlpha(col, 0.0))
      .stop(0.45, art::withAlpha(col, 0.12))
      .stop(0.72, art::withAlpha(art::lighten(col, 0.4), 0.8))
      .stop(0.8, art::withAlpha(col, 0.55))
      .stop(1, art::withAlpha(col, 0));
  art::circle(cr, cx, cy, R);
  art::fill(cr, ring);
  for (int k = 0; k < 8; ++k) {
    // Half a step of offset puts the first star at 22.5 degrees and none on the axes. Their
    // distance of 0.72 R matches the brightest stop of the ring, so move the two together.
    double a = k * M_PI / 4 + M_PI / 8;
    art::star(cr, cx + std::cos(a) * R * 0.72, cy + std::sin(a) * R * 0.72, 4, R * 0.09, R * 0.025);
    art::fill(cr, art::rgba(1, 1, 1, 0.85));
  }
}

// ---------------------------------------------------------------- laser

void drawLaserBorder(art::Canvas& c, const Pic& p) {
  Rgba edge = p.colour("edge");
  Rgba glowCol = p.colour("col");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  // Horizontal profile: bright sheath edges, a clear middle for the beam body.
  art::Pattern across = art::linear(0, 0, w, 0);
  across.stop(0, art::withAlpha(glowCol, 0))
      .stop(0.12, art::withAlpha(glowCol, 0.45))
      .stop(0.22, art::withAlpha(art::lighten(edge, 0.3), 0.95))
      .stop(0.3, art::withAlpha(edge, 0.55))
      .stop(0.5, art::withAlpha(glowCol, 0.3))
      .stop(0.7, art::withAlpha(edge, 0.55))
      .stop(0.78, art::withAlpha(art::lighten(edge, 0.3), 0.95))
      .stop(0.88, art::withAlpha(glowCol, 0.45))
      .stop(1, art::withAlpha(glowCol, 0));
  // Fade out at the top so the beam ends softly off the screen.
  cairo_push_group(cr);
  cairo_rectangle(cr, 0, 0, w, h - w * 0.35);
  art::fill(cr, across);
  cairo_pop_group_to_source(cr);
  art::Pattern mask = art::linear(0, 0, 0, h);
  mask.stop(0, art::rgba(0, 0, 0, 0))
      .stop(0.12, art::rgba(0, 0, 0, 1))
      .stop(1, art::rgba(0, 0, 0, 1));
  cairo_mask(cr, mask.get());
  // Muzzle flare at the bottom (the anchor sits on the ship).
  art::glow(cr, cx, h - w * 0.35, w * 0.5, art::withAlpha(glowCol, 0.9));
  art::ellipse(cr, cx, h - w * 0.35, w * 0.34, w * 0.24);
  art::fill(cr,
            art::radial(cx, h - w * 0.35, w * 0.34, art::rgba(1, 1, 1), art::withAlpha(edge, 0.6)));
  art::star(cr, cx, h - w * 0.35, 4, w * 0.48, w * 0.07);
  art::fill(cr, art::rgba(1, 1, 1, 0.9));
}

void drawLaserBody(art::Canvas& c, const Pic& p) {
  int frame = p.integer("frame");
  Rgba col = p.colour("col");
  Rgba core = p.colour("core");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  // The cycle is fixed at three frames a third of a turn apart, so a fourth frame would repeat the
  // first.
  double phase = (frame - 1) * 2 * M_PI / 3;
  art::Pattern across = art::linear(0, 0, w, 0);
  across.stop(0, art::withAlpha(col, 0))
      .stop(0.2, art::withAlpha(col, 0.75))
      .stop(0.38, art::withAlpha(core, 1))
      .stop(0.5, art::rgba(1, 1, 1, 1))
      .stop(0.62, art::withAlpha(core, 1))
      .stop(0.8, art::withAlpha(col, 0.75))
      .stop(1, art::withAlpha(col, 0));
  cairo_push_group(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  art::fill(cr, across);
  // Energy ripples flowing up the beam; each frame shifts them a third of a wave.
  double wave = w * 1.6;
  for (double y = -wave; y < h + wave; y += wave) {
    double yy = y - (frame - 1) * wave / 3;
    art::ellipse(cr, cx, yy, w * 0.36, w * 0.22);
    art::fill(cr, art::withAlpha(art::rgba(1, 1, 1), 0.55));
  }
  // Two twisting filaments.
  for (int s = 0; s < 2; ++s) {
    cairo_new_path(cr);
    for (int i = 0; i <= 200; ++i) {
      double y = h * i / 200.0;
      // The offset of pi makes the second filament the mirror image of the first, so the two cross
      // over and over. A growing phase moves the pattern up the beam, the same way as the ripples,
      // and three frames complete its turn.
      double x = cx + std::sin(y / (w * 0.9) + phase + s * M_PI) * w * 0.26;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    art::stroke(cr, art::withAlpha(art::lighten(col, 0.5), 0.8), std::max(1.5, w * 0.06));
  }
  cairo_pop_group_to_source(cr);
  art::Pattern mask = art::linear(0, 0, 0, h);
  mask.stop(0, art::rgba(0, 0, 0, 0))
      .stop(0.1, art::rgba(0, 0, 0, 1))
      .stop(1, art::rgba(0, 0, 0, 1));
  cairo_mask(cr, mask.get());
}

// ---------------------------------------------------------------- character scene props

void drawSpotlight(art::Canvas& c, const Pic& p) {
  Rgba col = p.colour("col");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  double top = w * 0.12, floor = h * 0.86;
  // The cone, built from nested layers so its sides are soft; the whole fades in at the top.
  cairo_push_group(cr);
  const int layers = 7;
  for (int i = 0; i < layers; ++i) {
    // The layers narrow from full width to 34%. The edge of the cone is covered once and the
    // middle seven times, so near the top their 0.14 opacities add up to about 0.65 in the centre
    // before the mask is applied.
    double f = 1 - i * 0.11;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - top * f, 0);
    cairo_line_to(cr, cx + top * f, 0);
    cairo_line_to(cr, cx + w * 0.47 * f, floor);
    cairo_line_to(cr, cx - w * 0.47 * f, floor);
    cairo_close_path(cr);
    art::fill(cr,
              art::linear(0, 0, 0, floor, art::withAlpha(col, 0.14), art::withAlpha(col, 0.05)));
  }
  cairo_pop_group_to_source(cr);
  art::Pattern mask = art::linear(0, 0, 0, h);
  mask.stop(0, art::rgba(0, 0, 0, 0))
      .stop(0.15, art::rgba(0, 0, 0, 1))
      .stop(1, art::rgba(0, 0, 0, 1));
  cairo_mask(cr, mask.get());
  // Pool of light on the floor.
  cairo_save(cr);
  // Moving the origin to the floor first makes the squash act around that point. The round glow
  // then becomes a flat ellipse, 0.5 w by 0.1 w in radius.
  cairo_translate(cr, cx, floor);
  cairo_scale(cr, 1, 0.2);
  art::glow(cr, 0, 0, w * 0.5, art::withAlpha(art::lighten(col, 0.3), 0.75));
  cairo_restore(cr);
  // Dust motes in the beam.
  art::Rng rng(77);
  for (int i = 0; i < 16; ++i) {
    double y = rng.uniform(0.15, 0.8) * h;
    // This is the half-width of the beam at height y, widening from the lamp to the floor. It aims
    // for 0.42 w where the cone reaches 0.47 w, and the motes use at most 80% of it, which keeps
    // them within the light.
    double half = top + (w * 0.42 - top) * y / floor;
    double x = cx + rng.uniform(-0.8, 0.8) * half;
    art::glow(cr, x, y, rng.uniform(2, 4.5), art::rgba(1, 1, 1, 0.75));
  }
}

void drawExhaust(art::Canvas& c, const Pic& p) {
  Rgba core = p.colour("core");
  Rgba edge = p.colour("edge");
  double gap = p.num("gap");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  for (int s = -1; s <= 1; s += 2) {
    double x = cx + s * gap / 2;
    // gap is the distance between the two flame centres, so (w - gap) / 2 is the room from a
    // centre to the canvas edge. With w = 60, gap = 30 and h = 40 the limits are 14 and 12, and
    // the radius is 12. gap has to stay below w - 2 or the radius is no longer positive.
    double r = std::min((w - gap) / 2 - 1, h * 0.3);
    art::glow(cr, x, r + 1, r * 1.4, art::withAlpha(edge, 0.6));
    cairo_new_path(cr);
    cairo_move_to(cr, x - r, r + 1);
    cairo_curve_to(cr, x - r, h * 0.6, x - r * 0.2, h * 0.8, x, h - 1);
    cairo_curve_to(cr, x + r * 0.2, h * 0.8, x + r, h * 0.6, x + r, r + 1);
    // The negative direction takes the arc from right to left over the top, which rounds off the
    // flame's head. cairo_arc would go through the bottom and cut into the flame.
    cairo_arc_negative(cr, x, r + 1, r, 0, M_PI);
    cairo_close_path(cr);
    art::Pattern fl = art::linear(0, 0, 0, h);
    fl.stop(0, art::withAlpha(core, 1))
        .stop(0.45, art::withAlpha(edge, 0.95))
        .stop(1, art::withAlpha(edge, 0.05));
    art::fill(cr, fl);
    art::ellipse(cr, x, r * 1.3, r * 0.55, r * 0.9);
    art::fill(cr, art::radial(x, r * 1.2, r, art::rgba(1, 1, 1, 1), art::withAlpha(core, 0.4)));
  }
}

void drawCoin(art::Canvas& c, const Pic& p) {
  Rgba gold = p.colour("col");
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  // Half of the 2 px outline lies outside the circle, so the margin of 1.5 px leaves 0.5 px free
  // at the edge.
  double R = std::min(w, h) / 2 - 1.5;
  art::circle(cr, cx, cy, R);
  art::fillOutlined(cr, ball(art::darken(gold, 0.1), cx, cy, R, 0.4, 0.3), 2, line);
  art::circle(cr, cx, cy, R * 0.72);
  art::fill(cr, art::linear(0, cy - R, 0, cy + R, art::lighten(gold, 0.35), gold));
  art::circle(cr, cx, cy, R * 0.72);
  art::stroke(cr, art::darken(gold, 0.35), 1.2);
  art::star(cr, cx, cy, 5, R * 0.5, R * 0.22);
  art::fillOutlined(cr, art::lighten(gold, 0.55), 1.1, art::darken(gold, 0.4));
  art::gloss(cr, cx - R * 0.35, cy - R * 0.45, R * 0.25, R * 0.13, 0.8);
}

void drawStar(art::Canvas& c, const Pic& p) {
  Rgba col = p.colour("col");
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2 + 1;
  // The margin covers half of the 3 px outline plus the 1 px by which the centre is lowered, so
  // the circle around the star still fits at the bottom.
  double R = std::min(w, h) / 2 - 2.5;
  art::star(cr, cx, cy, 5, R, R * 0.48);
  art::fillOutlined(cr, shade(col, cy - R, cy + R, 0.45, 0.25), 3, line);
  art::star(cr, cx, cy, 5, R * 0.55, R * 0.26);
  art::fill(cr, art::withAlpha(art::lighten(col, 0.5), 0.7));
  art::gloss(cr, cx - R * 0.25, cy - R * 0.3, R * 0.16, R * 0.09, 0.85);
}

void drawArrow(art::Canvas& c, const Pic& p) {
  Rgba col = p.colour("col");
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height();
  // Narrow by its rule, so the head takes the height: a tall head over a short,
  // thick shaft still reads as an arrow at this size.
  double lw = 2.5, m = lw / 2 + 0.5;
  double shaft = h * 0.16, neck = w * 0.42;
  // The points go clockwise from the upper left of the shaft, and the head points right. shaft is
  // a half-thickness: on a 40 px high canvas the shaft is 12.8 px thick while the head spans 36.5
  // px.
  art::polygon(cr, {m, h / 2 - shaft, neck, h / 2 - shaft, neck, m, w - m, h / 2, neck, h - m, neck,
                    h / 2 + shaft, m, h / 2 + shaft});
  // Mitred corners would reach beyond the margin at the sharp tip, whereas a round join extends
  // only half the line width.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  art::fillOutlined(cr, shade(col, 0, h, 0.5, 0.25), lw, line);
  // A light edge along the upper side of the head.
  cairo_new_path(cr);
  cairo_move_to(cr, neck + 1.5, m + 4);
  cairo_line_to(cr, w - m - 4, h / 2 - 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  art::stroke(cr, art::rgba(1, 1, 1, 0.7), 1.6);
}

// ---------------------------------------------------------------- power-up items

void drawItem(art::Canvas& c, const Pic& p) {
  std::string icon = p.str("icon");
  Rgba rim = p.colour("rim");
  Rgba col = p.colour("col");
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  double R = std::min(w, h) / 2 - 2;
  art::glow(cr, cx, cy, R + 2, art::withAlpha(rim, 0.6));
  art::circle(cr, cx, cy, R * 0.92);
  art::fillOutlined(cr,
                    art::radial(cx, cy, R, art::rgba(1, 1, 1, 0.95), art::lighten(rim, 0.35),
                                -R * 0.3, -R * 0.35),
                    3, line);
  // The plate's outline covers 1.5 px on either side of its edge. A 3 px ring set 3 px further in
  // starts exactly where that outline ends, so the two bands touch without overlapping.
  art::circle(cr, cx, cy, R * 0.92 - 3);
  art::stroke(cr, art::withAlpha(rim, 0.9), 3);
  double s = R * 0.55;  // icon half-size
  if (icon == "heart") {
    cairo_new_path(cr);
    // The heart starts at its lower tip, rises round the left lobe to the notch at cy - 0.45 s and
    // mirrors back down the right. Two white bars, each 0.28 s thick, then form a cross near its
    // centre.
    cairo_move_to(cr, cx, cy + s * 0.95);
    cairo_curve_to(cr, cx - s * 1.3, cy + s * 0.1, cx - s * 1.1, cy - s * 1.05, cx, cy - s * 0.45);
    cairo_curve_to(cr, cx + s * 1.1, cy - s * 1.05, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.95);
    cairo_close_path(cr);
    art::fillOutlined(cr, shade(col, cy - s, cy + s), 2.5, line);
    art::roundedRect(cr, cx - s * 0.14, cy - s * 0.45, s * 0.28, s * 0.85, 1);
    art::fill(cr, art::rgba(1, 1, 1));
    art::roundedRect(cr, cx - s * 0.42, cy - s * 0.16, s * 0.84, s * 0.28, 1);
    art::fill(cr, art::rgba(1, 1, 1));
  } else if (icon == "fire") {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - s * 1.15);
    cairo_curve_to(cr, cx + s * 0.3, cy - s * 0.55, cx + s * 1.0, cy - s * 0.3, cx + s * 0.85,
                   cy + s * 0.4);
    cairo_curve_to(cr, cx + s * 0.75, cy + s * 0.95, cx - s * 0.75, cy + s * 0.95, cx - s * 0.85,
                   cy + s * 0.4);
    cairo_curve_to(cr, cx - s * 0.95, cy - s * 0.1, cx - s * 0.5, cy - s * 0.3, cx - s * 0.45,
                   cy - s * 0.7);
    cairo_curve_to(cr, cx - s * 0.15, cy - s * 0.45, cx - s * 0.1, cy - s * 0.8, cx, cy - s * 1.15);
    cairo_close_path(cr);
    art::fillOutlined(cr, art::linear(0, cy - s, 0, cy + s, art::hex("#ffd23f"), col), 2.5, line);
    // Lightning bolt.
    art::polygon(cr, {cx + s * 0.12, cy - s * 0.5, cx - s * 0.35, cy + s * 0.15, cx - s * 0.02,
                      cy + s * 0.15, cx - s * 0.15, cy + s * 0.75, cx + s * 0.38, cy - s * 0.02,
                      cx + s * 0.05, cy - s * 0.02});
    art::fillOutlined(cr, art::rgba(1, 1, 1), 1.5, line);
  } else if (icon == "shield") {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_curve_to(cr, cx + s * 0.5, cy - s * 0.75, cx + s * 0.8, cy - s * 0.8, cx + s * 0.9,
                   cy - s * 0.75);
    cairo_curve_to(cr, cx + s * 0.95, cy + s * 0.1, cx + s * 0.55, cy + s * 0.7, cx, cy + s * 1.05);
    cairo_curve_to(cr, cx - s * 0.55, cy + s * 0.7, cx - s * 0.95, cy + s * 0.1, cx - s * 0.9,
                   cy - s * 0.75);
    cairo_curve_to(cr, cx - s * 0.8, cy - s * 0.8, cx - s * 0.5, cy - s * 0.75, cx, cy - s);
    cairo_close_path(cr);
    art::fillOutlined(cr, shade(col, cy - s, cy + s), 2.5, line);
    art::star(cr, cx, cy, 5, s * 0.5, s * 0.22);
    art::fill(cr, art::hex("#fff3a0"));
  } else if (icon == "magnet") {
    double r1 = s * 0.95, r0 = s * 0.45;
    double top = cy - s * 0.7;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - r1, top);
    cairo_line_to(cr, cx - r1, cy + s * 0.05);
    // Both arcs pass through the bottom, but in opposite directions: the outer one goes left to
    // right and the inner one returns right to left. That keeps the horseshoe a single closed
    // outline with its poles facing up; swapping either call would bend its arc the other way.
    cairo_arc_negative(cr, cx, cy + s * 0.05, r1, M_PI, 0);
    cairo_line_to(cr, cx + r1, top);
    cairo_line_to(cr, cx + r0, top);
    cairo_line_to(cr, cx + r0, cy + s * 0.05);
    cairo_arc(cr, cx, cy + s * 0.05, r0, 0, M_PI);
    cairo_line_to(cr, cx - r0, top);
    cairo_close_path(cr);
    art::fillOutlined(cr, shade(col, top, cy + s), 2.5, line);
    for (int sd = -1; sd <= 1; sd += 2) {
      // Each leg is r1 - r0 wide. The left one begins at the outer radius and the right one at the
      // inner radius, so the pale caps sit squarely on the poles.
      double x0 = sd < 0 ? cx - r1 : cx + r0;
      art::roundedRect(cr, x0, top - s * 0.08, r1 - r0, s * 0.42, 1);
      art::fillOutlined(cr, art::hex("#e6ebf5"), 2, line);
    }
    // Pull lines.
    for (int k = 0; k < 2; ++k) {
      cairo_new_path(cr);
      // The angles from 1.2 pi to 1.8 pi lie in the upper half, so the two arcs, with radii 0.35 s
      // and 0.6 s, curve above the gap between the poles.
      cairo_arc(cr, cx, top - s * 0.1, s * (0.35 + 0.25 * k), M_PI * 1.2, M_PI * 1.8);
      art::stroke(cr, art::withAlpha(line, 0.7), 1.6);
    }
  } else {
    p.fail("unknown icon '" + icon + "'");
  }
  art::gloss(cr, cx - R * 0.35, cy - R * 0.55, R * 0.25, R * 0.11, 0.75);
}

// ---------------------------------------------------------------- rockets

namespace {

// The rocket's outline, nose down: swept fins at the tail (top), a pointed nose.
void rocketShape(cairo_t* cr, double cx, double top, double bottom, double r, double fin) {
  // Only the path is built, so rocketBody can reuse it for the rim, the body and the nose. Fins
  // and nose are measured in multiples of r and take 4.6 r and 3.2 r; the shape needs at least 7.8
  // r between top and bottom or the straight sides fold back on themselves.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r, top);
  cairo_line_to(cr, cx + r, top);
  cairo_line_to(cr, cx + fin, top + r * 0.6);
  cairo_line_to(cr, cx + fin, top + r * 2.6);
  cairo_line_to(cr, cx + r, top + r * 4.6);
  cairo_line_to(cr, cx + r, bottom - r * 3.2);
  cairo_curve_to(cr, cx + r, bottom - r * 1.4, cx + r * 0.45, bottom - r * 0.5, cx, bottom);
  cairo_curve_to(cr, cx - r * 0.45, bottom - r * 0.5, cx - r, bottom - r * 1.4, cx - r,
                 bottom - r * 3.2);
  cairo_line_to(cr, cx - r, top + r * 4.6);
  cairo_line_to(cr, cx - fin, top + r * 2.6);
  cairo_line_to(cr, cx - fin, top + r * 0.6);
  cairo_close_path(cr);
}

}  // namespace

void rocketBody(cairo_t* cr, double cx, double top, double bottom, double w, Rgba body, Rgba nose,
                Rgba line) {
  // Read at a glance on every background: a light warning rim around the dark
  // outline stands out on dark space, the dark outline on bright clouds.
  const double rim = 3.5;
  const double fin = w / 2 - rim;
  // With w = 40 this is 8.8, so the 7.8 r that rocketShape needs comes to about 69 px, and with a
  // rim at both ends the rocket should be at least 76 px long.
  const double r = w * 0.22;
  const Rgba warn = art::hex("#ffe14d");
  rocketShape(cr, cx, top + rim, bottom - rim, r, fin);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The stroke is centred on the outline, so 4.75 px of it lies outside. The dark outline drawn
  // next covers the first 1.25 px, leaving a light rim of exactly 3.5 px. It has to come first,
  // because the body hides its inner half.
  art::stroke(cr, art::withAlpha(warn, 0.9), rim * 2 + 2.5);
  rocketShape(cr, cx, top + rim, bottom - rim, r, fin);
  art::fillOutlined(
      cr, art::linear(cx - r, 0, cx + r, 0, art::lighten(body, 0.6), art::darken(body, 0.12)), 2.5,
      line);
  const double t = top + rim, b = bottom - rim;
  // Red fins over the body's tail.
  for (int side = -1; side <= 1; side += 2) {
    // These corners repeat the fin points in rocketShape with side choosing left or right. If they
    // differ, the red no longer fills the silhouette.
    art::polygon(cr, {cx + side * r, t, cx + side * fin, t + r * 0.6, cx + side * fin, t + r * 2.6,
                      cx + side * r, t + r * 4.6});
    art::fillOutlined(cr, shade(nose, t, t + r * 4), 2, line);
  }
  // Black and yellow hazard band across the middle of the body.
  const double bandTop = t + (b - t) * 0.45, bandH = r * 1.7;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, cx - r, bandTop, r * 2, bandH);
  cairo_clip(cr);
  art::roundedRect(cr, cx - r, bandTop, r * 2, bandH, 0);
  art::fill(cr, warn);
  // Stripes are 0.55 r wide and repeat every 1.1 r, so dark and yellow are equal. They lean right
  // by the full band height, a 45 degree slant, and therefore start well left of the body to fill
  // its left corner too. The clip cuts off the overhang.
  for (double x = cx - r * 3; x < cx + r * 2; x += r * 1.1) {
    art::polygon(cr, {x, bandTop + bandH, x + r * 0.55, bandTop + bandH, x + r * 0.55 + bandH,
                      bandTop, x + bandH, bandTop});
    art::fill(cr, line);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, cx - r, bandTop, r * 2, bandH);
  art::stroke(cr, line, 1.6);
  // Red nose cone at the bottom: it points where it will dive.
  cairo_save(cr);
  cairo_new_path(cr);
  // The whole rocket is painted again in the nose colour, but the clip lets through only the
  // lowest 3.2 r, so the nose follows the body's curve exactly. The 2 px added at the sides and
  // bottom make room for the outline.
  cairo_rectangle(cr, cx - r - 2, b - r * 3.2, r * 2 + 4, r * 3.2 + 2);
  cairo_clip(cr);
  rocketShape(cr, cx, t, b, r, fin);
  art::fillOutlined(cr, shade(nose, b - r * 3.2, b), 2.5, line);
  cairo_restore(cr);
  // A porthole between the fins and the band.
  art::circle(cr, cx, t + (b - t) * 0.3, r * 0.55);
  art::fillOutlined(cr, art::hex("#9ff3ff"), 1.6, line);
}

void drawRocket(art::Canvas& c, const Pic& p) {
  Rgba body = p.colour("body_col");
  Rgba nose = p.colour("nose");
  Rgba flame = p.colour("flame");
  Rgba line = p.pal("outline");
  double bodyLen = p.num("body_len");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  // The space above the body belongs to the flame: a 120 px canvas with a body_len of 90 leaves 30
  // px. With 2 px or less there is no flame. A body longer than the canvas gives a negative value,
  // which the call at the end raises to 0 so that the rocket takes the full height.
  double top = h - bodyLen;
  if (top > 2) {
    // Flame trail above the tail: the rocket is diving.
    const double fw = w * 0.36;
    cairo_new_path(cr);
    // The flame reaches 6 px below the top of the body area, while the tail starts 3.5 px below
    // it. The rocket is painted afterwards and covers the overlap, so no gap shows between them.
    cairo_move_to(cr, cx - fw, top + 6);
    cairo_curve_to(cr, cx - fw * 1.2, top * 0.6, cx - fw * 0.3, top * 0.3, cx, 1);
    cairo_curve_to(cr, cx + fw * 0.3, top * 0.3, cx + fw * 1.2, top * 0.6, cx + fw, top + 6);
    cairo_close_path(cr);
    art::fill(cr, art::linear(0, top, 0, 0, art::withAlpha(flame, 1), art::withAlpha(flame, 0.1)));
    cairo_new_path(cr);
    cairo_move_to(cr, cx - fw * 0.5, top + 6);
    cairo_curve_to(cr, cx - fw * 0.6, top * 0.7, cx, top * 0.5, cx, top * 0.3);
    cairo_curve_to(cr, cx, top * 0.5, cx + fw * 0.6, top * 0.7, cx + fw * 0.5, top + 6);
    cairo_close_path(cr);
    art::fill(cr, art::linear(0, top, 0, top * 0.3, art::rgba(1, 1, 0.85, 1),
                              art::withAlpha(flame, 0.3)));
  }
  rocketBody(cr, cx, std::max(0.0, top), h, w, body, nose, line);
}

void drawRocketSight(art::Canvas& c, const Pic& p) {
  Rgba col = p.colour("col");
  Rgba line = p.pal("outline");
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height(), cx = w / 2;
  double s = w / 2 - 2;
  // A dashed aiming line down the target column, fading out, under a warning triangle.
  for (double y = s * 1.9; y < h - 4; y += 16) {
    // Opacity falls with height down the column: for h = 200 a dash at y = 38 gets about 0.87, and
    // one near the bottom a little over 0.1, so the line fades without vanishing.
    double a = 0.95 * (1 - y / h) + 0.1;
    art::glow(cr, cx, y + 5, 7, art::withAlpha(col, a * 0.5));
    art::roundedRect(cr, cx - 2.5, y, 5, 10, 2.5);
    art::fill(cr, art::withAlpha(art::lighten(col, 0.3), a));
  }
  art::glow(cr, cx, s, s * 1.5, art::withAlpha(col, 0.6));
  art::polygon(cr, {cx - s, 3, cx + s, 3, cx, 3 + s * 1.6});
  art::fillOutlined(cr, col, 2.5, line);
  // A bar and a dot make the exclamation mark. With s = 20 the bar ends at y = 20.5 and the dot is
  // centred at 25.5, above the triangle's tip at 35, where the shape is still wide enough to hold
  // it.
  art::roundedRect(cr, cx - 1.8, 6.5, 3.6, s * 0.7, 1.5);
  art::fill(cr, art::rgba(1, 1, 1));
  art::circle(cr, cx, 6.5 + s * 0.95, 1.9);
  art::fill(cr, art::rgba(1, 1, 1));
}

}  // namespace actors
