// The three animal pilots: ship seen from behind, front portrait and HUD avatar.
#include "actors.h"

#include <cmath>

namespace actors {

using art::Rgba;

namespace {

// What the views need to know about one pilot. The drawing code branches on kind and takes its
// main colours from here, while small fixed details such as goggles and eyes carry their own.
struct Animal {
  std::string kind;  // squirrel, elephant, lion
  Rgba fur, furDark, muzzle, inner, scarf, hull, trim, line;
};

// Called first by all the drawers in this file. It reads the full set of colours even where a view
// has no use for some, such as the hull in the avatar, so the same parameters are accepted by
// checkAllUsed() for every view of a pilot.
Animal readAnimal(const Pic& p) {
  Animal a;
  a.kind = p.str("animal");
  // The drawing code compares kind with plain strings, and the face code treats whatever is
  // neither squirrel nor elephant as the lion, so a misspelling has to be stopped here.
  if (a.kind != "squirrel" && a.kind != "elephant" && a.kind != "lion")
    p.fail("animal must be squirrel, elephant or lion, not '" + a.kind + "'");
  a.fur = p.colour("fur");
  a.furDark = p.colour("fur_dark");
  a.muzzle = p.colour("muzzle");
  a.inner = p.colour("inner");
  a.scarf = p.colour("scarf");
  a.hull = p.colour("hull");
  a.trim = p.colour("trim");
  // The outline comes straight from the palette rather than from the row, so pilots drawn with one
  // palette share it.
  a.line = p.pal("outline");
  return a;
}

// A fat bushy tail: a closed smooth outline around a centre curve.
void bushyTail(cairo_t* cr, const std::vector<double>& spine, const std::vector<double>& width,
               Rgba fur, Rgba line, double lw) {
  // The spine is x, y pairs with one width per point. At least two points are needed, since the
  // stripe below starts at the second.
  size_t n = spine.size() / 2;
  // Fur bumps along the edge.
  std::vector<double> hw(n);
  // Every second point is pulled in to 86 percent, which makes the edge wavy. Widths 4, 6.5, 8.5,
  // 9.5 become 4, 5.59, 8.5, 8.17.
  for (size_t i = 0; i < n; ++i) hw[i] = width[i] * ((i % 2 == 0) ? 1.0 : 0.86);
  spineOutline(cr, spine, hw);
  // The tail may run upwards, so the two end heights are sorted before shading; a spine from y 66
  // to y 17 is still lightest at 17.
  double y0 = spine[1], y1 = spine[(n - 1) * 2 + 1];
  art::fillOutlined(cr, shade(fur, std::min(y0, y1), std::max(y0, y1), 0.25, 0.15), lw, line);
  // Lighter fur down the middle of the tail.
  cairo_new_path(cr);
  // The stripe leaves out the first and last points so that it stops short of the tail's ends.
  // With seven points it runs through the second to the sixth.
  cairo_move_to(cr, spine[2], spine[3]);
  for (size_t i = 2; i + 1 < n; ++i) cairo_line_to(cr, spine[i * 2], spine[i * 2 + 1]);
  art::setColour(cr, art::withAlpha(art::lighten(fur, 0.4), 0.45));
  // Half the width at the middle point: 9.5 there gives a stripe 4.75 wide.
  cairo_set_line_width(cr, width[n / 2] * 0.5);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- ship from behind

// Design frame 100 x 110; the ship flies up, the pilot sits with its back to us.
void shipFromBehind(cairo_t* cr, const Animal& a, bool glowing) {
  // Parts are painted from back to front, so the order of the blocks below decides what covers
  // what. The caller has already scaled the context to the design frame.
  const double lw = 3.2;
  Rgba line = a.line;
  // The glowing version has the same shapes with lighter hull and trim, plus halos and a rim, so
  // the two pictures line up when swapped.
  Rgba hull = glowing ? art::lighten(a.hull, 0.2) : a.hull;
  Rgba trim = glowing ? art::lighten(a.trim, 0.2) : a.trim;
  Rgba gold = art::hex("#fff2a0");

  if (glowing) {
    // The halos go down before anything else so that they shine out from behind the ship.
    art::glow(cr, 50, 60, 56, art::withAlpha(gold, 0.85));
    art::glow(cr, 50, 18, 26, art::rgba(1, 1, 1, 0.9));
  }

  // Wings, left then mirrored.
  for (int side = 0; side < 2; ++side) {
    // Save and restore keep the reflection to the second pass. The wing tip drawn at x 3 comes out
    // at 97 on the right.
    cairo_save(cr);
    if (side == 1) mirrorX(cr, 50);
    cairo_new_path(cr);
    cairo_move_to(cr, 28, 58);
    cairo_curve_to(cr, 16, 62, 6, 72, 3, 88);
    cairo_curve_to(cr, 4, 93, 9, 94, 13, 91);
    cairo_curve_to(cr, 20, 86, 28, 84, 36, 84);
    cairo_close_path(cr);
    art::fillOutlined(cr, shade(trim, 58, 94), lw, line);
    // Wing-tip light.
    art::circle(cr, 8, 88, 3);
    art::fillOutlined(cr, glowing ? gold : art::hex("#ff5d73"), 1.5, line);
    cairo_restore(cr);
  }

  // Engines with their hot glow.
  for (double ex : {37.0, 63.0}) {
    // The engines come before the hull, which hides their upper part: at x 37 the hull reaches
    // down to about y 96, leaving the lower end of the 90 to 103 casing in view.
    art::glow(cr, ex, 104, 9, art::withAlpha(art::hex("#ffb347"), 0.9));
    art::roundedRect(cr, ex - 8, 90, 16, 13, 4);
    art::fillOutlined(cr, shade(art::hex("#7d84a8"), 90, 103), 2.6, line);
    art::ellipse(cr, ex, 102, 5, 2.2);
    art::fill(cr, art::hex("#ffe38a"));
  }

  // Nose emitter at the front (top).
  cairo_new_path(cr);
  // The base of the nose at y 38 lies inside the hull circle, which is painted next and hides the
  // join.
  cairo_move_to(cr, 41, 38);
  cairo_curve_to(cr, 43, 27, 46, 22, 50, 22);
  cairo_curve_to(cr, 54, 22, 57, 27, 59, 38);
  cairo_close_path(cr);
  art::fillOutlined(cr, shade(trim, 22, 38), lw, line);
  art::circle(cr, 50, 28, 3.4);
  art::fillOutlined(cr, glowing ? art::rgba(1, 1, 1) : art::hex("#9ff3ff"), 1.6, line);

  // Round hull.
  art::circle(cr, 50, 66, 33);
  art::fillOutlined(cr, ball(hull, 50, 66, 33, 0.45, 0.25), lw + 0.6, line);
  // Trim band across the lower hull.
  cairo_save(cr);
  art::circle(cr, 50, 66, 33);
  // The band and its two lines are drawn the full 100 units wide and cut to the hull by this clip.
  // At y 80 the hull spans only about x 20 to 80.
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 80, 100, 7);
  art::fill(cr, art::withAlpha(trim, 0.95));
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 80);
  cairo_line_to(cr, 100, 80);
  cairo_move_to(cr, 0, 87);
  cairo_line_to(cr, 100, 87);
  art::stroke(cr, art::withAlpha(line, 0.8), 1.6);
  // Lifts the clip; the glowing rim further down lies outside the hull circle and would be cut
  // away with it still in force.
  cairo_restore(cr);
  for (double rx : {28.0, 72.0}) {
    art::circle(cr, rx, 72, 1.8);
    art::fill(cr, art::withAlpha(line, 0.6));
  }
  if (glowing) {
    // The hull outline ends near radius 34.9, so a rim of radius 35.5 and width 2.2 sits on its
    // outer edge.
    art::circle(cr, 50, 66, 35.5);
    art::stroke(cr, art::withAlpha(gold, 0.9), 2.2);
  }

  // Cockpit opening and windshield at its front edge.
  art::ellipse(cr, 50, 56, 22, 19);
  art::fillOutlined(cr, art::hex("#262b52"), 2.8, line);
  cairo_save(cr);
  art::ellipse(cr, 50, 56, 22, 19);
  // The windshield ellipse is wider than the cockpit and starts above it, so it is clipped to the
  // opening and just its overlap with the front edge remains.
  cairo_clip(cr);
  cairo_new_path(cr);
  art::ellipse(cr, 50, 40, 26, 11);
  art::fill(cr, art::linear(0, 30, 0, 50, art::hex("#d6fbffdd"), art::hex("#6fc8ff66")));
  cairo_restore(cr);

  // Pilot seen from behind.
  const double hx = 50, hy = 50;
  if (a.kind == "elephant") {
    // The ears are painted before the head, which then covers their inner edges: they reach in to
    // x 40 while the head starts at 33.5.
    for (int side = 0; side < 2; ++side) {
      cairo_save(cr);
      if (side == 1) mirrorX(cr, 50);
      cairo_new_path(cr);
      cairo_move_to(cr, 40, 38);
      cairo_curve_to(cr, 24, 30, 16, 44, 18, 56);
      cairo_curve_to(cr, 20, 66, 30, 68, 40, 60);
      cairo_close_path(cr);
      art::fillOutlined(cr, shade(art::darken(a.fur, 0.05), 34, 66), lw, line);
      // Ear folds.
      cairo_new_path(cr);
      cairo_move_to(cr, 26, 46);
      cairo_curve_to(cr, 24, 52, 26, 58, 31, 60);
      art::stroke(cr, art::withAlpha(line, 0.5), 1.6);
      cairo_restore(cr);
    }
  }
  if (a.kind == "lion") {
    // Tail with a dark tuft, out to the left.
    cairo_new_path(cr);
    cairo_move_to(cr, 38, 64);
    cairo_curve_to(cr, 26, 66, 20, 60, 17, 48);
    // The same curve is stroked twice, wide in the line colour and then narrower in fur. Widths 7
    // and 3.6 leave an outline of 1.7 on either side.
    art::stroke(cr, line, 7);
    cairo_move_to(cr, 38, 64);
    cairo_curve_to(cr, 26, 66, 20, 60, 17, 48);
    art::stroke(cr, a.fur, 3.6);
    // The tuft surrounds the end of the tail at (17, 48) and so hides its cut end.
    art::smoothClosed(cr, {17, 38, 22, 44, 19, 50, 13, 48, 11, 42});
    art::fillOutlined(cr, a.furDark, 2.2, line);
  }
  // Shoulders in the flight jacket.
  art::ellipse(cr, hx, 67, 17, 9);
  art::fillOutlined(cr, shade(art::hex("#8a5434"), 58, 76), 2.6, line);
  if (a.kind == "lion") {
    // Shaggy mane in two layers of locks.
    std::vector<double> mane;
    // Points alternate between a long and a short radius, and the smooth curve turns them into 13
    // locks. The count must stay even, or two long points would meet where the ring closes.
    for (int i = 0; i < 26; ++i) {
      double ang = i * 2 * M_PI / 26;
      double r = (i % 2 == 0) ? 25 : 20.5;
      mane.push_back(hx + r * std::cos(ang));
      mane.push_back(hy - 1 + r * std::sin(ang));
    }
    art::smoothClosed(cr, mane);
    art::fillOutlined(cr, ball(a.furDark, hx, hy - 1, 25, 0.3, 0.25), lw, line);
    mane.clear();
    for (int i = 0; i < 20; ++i) {
      // The offset of 0.16 is about half the step of 2 * pi / 20, so the inner locks are turned
      // against their own unshifted positions and do not all line up with the outer ones.
      double ang = i * 2 * M_PI / 20 + 0.16;
      double r = (i % 2 == 0) ? 18 : 14.5;
      mane.push_back(hx + r * std::cos(ang));
      mane.push_back(hy - 2 + r * std::sin(ang));
    }
    art::smoothClosed(cr, mane);
    art::fill(cr, art::withAlpha(art::mix(a.furDark, a.fur, 0.45), 0.95));
    // The lion's ears go on top of the mane, at x 36 and 64. No head circle follows for the lion:
    // from behind, the mane is the head.
    for (int side = -1; side <= 1; side += 2) {
      art::circle(cr, hx + side * 14, hy - 20, 5.5);
      art::fillOutlined(cr, a.fur, 2.4, line);
    }
  } else {
    if (a.kind == "squirrel") {
      // Both lower corners of the ear lie inside the head circle drawn afterwards, so the ears
      // seem to grow out of the fur.
      for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        if (side == 1) mirrorX(cr, 50);
        cairo_new_path(cr);
        cairo_move_to(cr, 37, 44);
        cairo_curve_to(cr, 35, 36, 34, 28, 35, 20);
        cairo_curve_to(cr, 41, 25, 46, 31, 47, 37);
        cairo_close_path(cr);
        art::fillOutlined(cr, shade(a.fur, 20, 44), lw, line);
        art::smoothClosed(cr, {35, 13, 38, 19, 36, 24, 32, 21});
        art::fillOutlined(cr, a.furDark, 1.8, line);
        cairo_restore(cr);
      }
    }
    art::circle(cr, hx, hy, 16.5);
    art::fillOutlined(cr, ball(a.fur, hx, hy, 16.5, 0.4, 0.2), lw, line);
    if (a.kind == "elephant") {
      // A little tuft of hair on the crown.
      cairo_new_path(cr);
      cairo_move_to(cr, 47, 35);
      cairo_curve_to(cr, 46, 30, 49, 28, 51, 30);
      cairo_move_to(cr, 51, 35);
      cairo_curve_to(cr, 52, 30, 55, 29, 56, 31);
      art::stroke(cr, line, 1.8);
    }
    if (a.kind == "squirrel") {
      // Darker stripe down the back of the head.
      cairo_save(cr);
      art::circle(cr, hx, hy, 16.5);
      // The stripe's ellipse begins at y 32, slightly above the top of the head at 33.5; the clip
      // trims it to the head.
      cairo_clip(cr);
      cairo_new_path(cr);
      art::ellipse(cr, hx, hy - 2, 4.5, 16);
      art::fill(cr, art::withAlpha(a.furDark, 0.55));
      cairo_restore(cr);
    }
  }
  // Goggle strap round the back of the head, with its buckle.
  cairo_save(cr);
  // The strap runs from x 20 to 80, past both sides of the head, and is clipped to what it wraps.
  // For the lion that is a circle in the mane, centred one unit higher as the mane is.
  if (a.kind == "lion")
    art::circle(cr, hx, hy - 1, 21.5);
  else
    art::circle(cr, hx, hy, 16.5);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 20, 44);
  cairo_curve_to(cr, 35, 49, 65, 49, 80, 44);
  // Again a wide dark stroke under a narrower one: 6.4 under 4 leaves an edge of 1.2 above and
  // below the strap.
  art::stroke(cr, line, 6.4);
  cairo_new_path(cr);
  cairo_move_to(cr, 20, 44);
  cairo_curve_to(cr, 35, 49, 65, 49, 80, 44);
  art::stroke(cr, art::hex("#5a3d2b"), 4);
  cairo_restore(cr);
  // Drawn once the clip is gone. The strap's curve passes x 50 at y 47.75, so a buckle from 44.5
  // to 50.5 sits over its middle.
  art::roundedRect(cr, hx - 4, 44.5, 8, 6, 1.5);
  art::fillOutlined(cr, art::hex("#f2c94c"), 1.6, line);

  if (a.kind == "squirrel") {
    // Seen from behind, the tail is nearest to the viewer, so it is painted over the head and
    // jacket. In the portrait it comes first instead.
    bushyTail(cr, {60, 66, 69, 58, 76, 47, 80, 34, 77, 22, 69, 15, 62, 17},
              {4, 6.5, 8.5, 9.5, 9, 7, 4.5}, a.fur, line, lw);
  }

  // Scarf streaming back (down) in the wind.
  cairo_new_path(cr);
  // The upper end of the streamer is covered by the scarf band painted after it, which hides where
  // the two meet.
  cairo_move_to(cr, 43, 62);
  cairo_curve_to(cr, 36, 70, 38, 78, 30, 88);
  cairo_line_to(cr, 36, 91);
  cairo_curve_to(cr, 42, 82, 42, 74, 49, 65);
  cairo_close_path(cr);
  art::fillOutlined(cr, shade(a.scarf, 62, 91), 2.4, line);
  art::roundedRect(cr, 40, 60, 20, 6, 3);
  art::fillOutlined(cr, a.scarf, 2.4, line);

  art::gloss(cr, 34, 74, 4, 2.5, 0.35);
}

// ---------------------------------------------------------------- front head

// Design frame 240 x 250, head centre near (120, 120).
void goggles(cairo_t* cr, double y, Rgba line) {
  // All heights are relative to y, the centre of the lenses, so a caller moves the whole set with
  // one number. The strap passes 4.5 units above that height in the middle.
  cairo_new_path(cr);
  cairo_move_to(cr, 48, y + 6);
  cairo_curve_to(cr, 90, y - 8, 150, y - 8, 192, y + 6);
  art::stroke(cr, line, 14);
  cairo_move_to(cr, 48, y + 6);
  cairo_curve_to(cr, 90, y - 8, 150, y - 8, 192, y + 6);
  art::stroke(cr, art::hex("#5a3d2b"), 9);
  // The lenses sit 23 units either side of the head's centre line at 120. With frames of radius 19
  // that leaves 8 units between them for the strap to show.
  for (double gx : {97.0, 143.0}) {
    art::circle(cr, gx, y, 19);
    art::fillOutlined(cr, shade(art::hex("#f2c94c"), y - 19, y + 19), 4.5, line);
    art::circle(cr, gx, y, 13);
    art::fillOutlined(cr, art::radial(gx, y, 13, art::hex("#d9fbff"), art::hex("#4aa8e0"), -4, -4),
                      3, line);
    art::gloss(cr, gx - 4, y - 5, 4, 2.6, 0.85);
  }
}

// Paints white, iris, pupil and two highlights in that order. look shifts everything but the white
// sideways; callers pass 1 for the left eye and -1 for the right, turning both slightly inwards.
// For rx 14 the iris is 9.52 wide from its centre, so a shift of 1 keeps it inside the white.
void eye(cairo_t* cr, double x, double y, double rx, double ry, Rgba iris, Rgba line,
         double look = 0) {
  art::ellipse(cr, x, y, rx, ry);
  art::fillOutlined(cr, art::rgba(1, 1, 1), 3.5, line);
  // Iris and pupil sit a little below the centre. The iris reaches 0.85 of ry downwards, so it
  // stays within the white.
  art::ellipse(cr, x + look, y + ry * 0.15, rx * 0.68, ry * 0.7);
  art::fill(cr, iris);
  art::ellipse(cr, x + look, y + ry * 0.2, rx * 0.38, ry * 0.42);
  art::fill(cr, art::hex("#101226"));
  art::circle(cr, x + look - rx * 0.25, y - ry * 0.15, rx * 0.24);
  art::fill(cr, art::rgba(1, 1, 1));
  art::circle(cr, x + look + rx * 0.22, y + ry * 0.4, rx * 0.11);
  art::fill(cr, art::rgba(1, 1, 1, 0.9));
}

void blush(cairo_t* cr, double x, double y) {
  art::ellipse(cr, x, y, 12, 7);
  art::fill(cr, art::hex("#ff7f9a66"));
}

// The face shared by the portrait, the avatar and the icon, so a change here shows in all three.
// It sets no scale or position of its own; callers map the design frame first. Mane and ears come
// first, then the head over their inner edges, then the features, and the goggles last.
void headFront(cairo_t* cr, const Animal& a) {
  const double lw = 5;
  Rgba line = a.line;
  if (a.kind == "lion") {
    std::vector<double> mane;
    for (int i = 0; i < 28; ++i) {
      double ang = i * 2 * M_PI / 28;
      // Long and short radii alternate as in the view from behind, here 28 points for 14 locks.
      // The height is squeezed to 97 percent, making the mane a little wider than tall.
      double r = (i % 2 == 0) ? 104 : 88;
      mane.push_back(120 + r * std::cos(ang));
      mane.push_back(122 + r * 0.97 * std::sin(ang));
    }
    art::smoothClosed(cr, mane);
    art::fillOutlined(cr, ball(a.furDark, 120, 122, 104, 0.35, 0.25), lw, line);
    mane.clear();
    for (int i = 0; i < 24; ++i) {
      // 0.13 is half of the step 2 * pi / 24, which turns the inner layer by half a point.
      double ang = i * 2 * M_PI / 24 + 0.13;
      double r = (i % 2 == 0) ? 86 : 74;
      mane.push_back(120 + r * std::cos(ang));
      mane.push_back(124 + r * std::sin(ang));
    }
    art::smoothClosed(cr, mane);
    art::fill(cr, art::withAlpha(art::lighten(a.furDark, 0.18), 0.9));
    for (int side = -1; side <= 1; side += 2) {
      art::circle(cr, 120 + side * 50, 62, 17);
      art::fillOutlined(cr, a.fur, lw, line);
      art::circle(cr, 120 + side * 50, 64, 9);
      art::fill(cr, a.inner);
    }
  }
  if (a.kind == "elephant") {
    for (int side = 0; side < 2; ++side) {
      cairo_save(cr);
      // The reflection is about 120, the centre of this frame, so the ear's outer edge at x 6
      // appears at 234 on the other side.
      if (side == 1) mirrorX(cr, 120);
      cairo_new_path(cr);
      cairo_move_to(cr, 78, 70);
      cairo_curve_to(cr, 40, 30, -4, 60, 6, 120);
      cairo_curve_to(cr, 12, 170, 50, 190, 84, 160);
      cairo_close_path(cr);
      art::fillOutlined(cr, shade(art::darken(a.fur, 0.04), 40, 180), lw, line);
      cairo_new_path(cr);
      // The inner ear is a smaller shape within the outer one and has no outline. The head painted
      // later covers the inner edge of both.
      cairo_move_to(cr, 72, 80);
      cairo_curve_to(cr, 44, 56, 18, 78, 22, 118);
      cairo_curve_to(cr, 26, 152, 52, 166, 76, 148);
      cairo_close_path(cr);
      art::fill(cr, a.inner);
      cairo_restore(cr);
    }
  }
  if (a.kind == "squirrel") {
    for (int side = 0; side < 2; ++side) {
      cairo_save(cr);
      if (side == 1) mirrorX(cr, 120);
      cairo_new_path(cr);
      cairo_move_to(cr, 62, 84);
      cairo_curve_to(cr, 56, 58, 56, 34, 62, 12);
      cairo_curve_to(cr, 80, 26, 96, 46, 102, 66);
      cairo_close_path(cr);
      art::fillOutlined(cr, shade(a.fur, 12, 84), lw, line);
      cairo_new_path(cr);
      cairo_move_to(cr, 70, 76);
      cairo_curve_to(cr, 66, 60, 66, 42, 68, 30);
      cairo_curve_to(cr, 80, 40, 88, 52, 92, 66);
      cairo_close_path(cr);
      art::fill(cr, a.inner);
      // The tuft goes over the tip of the finished ear, inside the same save and restore so that
      // it is mirrored too.
      art::smoothClosed(cr, {62, 3, 69, 13, 64, 24, 57, 15});
      art::fillOutlined(cr, a.furDark, 3.5, line);
      cairo_restore(cr);
    }
  }

  // Head.
  if (a.kind == "lion")
    art::ellipse(cr, 120, 128, 66, 62);
  else if (a.kind == "elephant")
    art::ellipse(cr, 120, 118, 62, 64);
  else
    art::ellipse(cr, 120, 120, 70, 64);
  // One gradient serves all three head shapes. Its radius of 70 round (120, 122) spans y 52 to
  // 192, which takes in the lowest chin, the lion's at 190.
  art::fillOutlined(cr, ball(a.fur, 120, 122, 70, 0.4, 0.18), lw, line);

  if (a.kind == "squirrel") {
    // The points are symmetrical about x 120, for instance 160 with 80 and 166 with 74. Moving one
    // means moving its partner.
    art::smoothClosed(
        cr, {120, 122, 160, 134, 166, 160, 140, 180, 120, 176, 100, 180, 74, 160, 80, 134});
    art::fillOutlined(cr, a.muzzle, 3.5, line);
    eye(cr, 94, 114, 14, 17, art::hex("#6b3b1f"), line, 1);
    eye(cr, 146, 114, 14, 17, art::hex("#6b3b1f"), line, -1);
    blush(cr, 76, 146);
    blush(cr, 164, 146);
    // Nose, mouth and buck teeth.
    art::smoothClosed(cr, {112, 140, 128, 140, 120, 150});
    art::fillOutlined(cr, art::hex("#5b2c2c"), 3, line);
    art::roundedRect(cr, 113, 158, 14, 15, 3);
    art::fillOutlined(cr, art::rgba(1, 1, 1), 3, line);
    cairo_new_path(cr);
    // The two front teeth are one rounded box split by this line down its middle, from x 113 to
    // 127.
    cairo_move_to(cr, 120, 158);
    cairo_line_to(cr, 120, 172);
    art::stroke(cr, line, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, 104, 153);
    cairo_curve_to(cr, 110, 160, 116, 159, 120, 151);
    cairo_curve_to(cr, 124, 159, 130, 160, 136, 153);
    art::stroke(cr, line, 3.2);
  } else if (a.kind == "elephant") {
    eye(cr, 94, 108, 13, 16, art::hex("#2f4d7a"), line, 1);
    eye(cr, 146, 108, 13, 16, art::hex("#2f4d7a"), line, -1);
    blush(cr, 80, 142);
    blush(cr, 160, 142);
    // Tusks.
    for (int side = -1; side <= 1; side += 2) {
      cairo_new_path(cr);
      cairo_move_to(cr, 120 + side * 20, 160);
      cairo_curve_to(cr, 120 + side * 30, 176, 120 + side * 36, 180, 120 + side * 40, 176);
      cairo_curve_to(cr, 120 + side * 34, 170, 120 + side * 32, 164, 120 + side * 30, 156);
      cairo_close_path(cr);
      art::fillOutlined(cr, art::hex("#fff6dc"), 3.2, line);
    }
    // Trunk curling up at its tip.
    cairo_new_path(cr);
    cairo_move_to(cr, 120, 130);
    cairo_curve_to(cr, 118, 170, 120, 200, 146, 206);
    cairo_curve_to(cr, 160, 208, 166, 196, 158, 188);
    // Round caps give the trunk a rounded tip; the default butt cap would cut it off straight.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    art::stroke(cr, line, 34);
    cairo_new_path(cr);
    cairo_move_to(cr, 120, 130);
    cairo_curve_to(cr, 118, 170, 120, 200, 146, 206);
    cairo_curve_to(cr, 160, 208, 166, 196, 158, 188);
    art::setColour(cr, a.fur);
    // The trunk is a thick line instead of a filled shape: 34 in the line colour under 24 in fur
    // leaves 5 on either side, the same as the head's outline. Both strokes must follow the same
    // curve.
    cairo_set_line_width(cr, 24);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
      // Four creases at y 160, 171, 182 and 193. The x offsets grow with i so that the creases
      // follow the trunk as it bends to the right.
      double y = 160 + i * 11;
      cairo_new_path(cr);
      cairo_move_to(cr, 110 + i * 2, y);
      cairo_curve_to(cr, 116 + i * 2, y + 3, 124 + i * 3, y + 3, 130 + i * 4, y - 1);
      art::stroke(cr, art::withAlpha(line, 0.45), 2.2);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 102, 148);
    cairo_curve_to(cr, 108, 154, 112, 154, 112, 150);
    art::stroke(cr, line, 3);
  } else {
    // Lion: muzzle lobes, nose, whiskers, a brave brow.
    for (int side = -1; side <= 1; side += 2) {
      art::ellipse(cr, 120 + side * 17, 162, 24, 19);
      art::fillOutlined(cr, a.muzzle, 3.5, line);
    }
    // An ellipse without an outline covers the lines where the lobes cross low down, so they read
    // as one muzzle with a chin.
    art::ellipse(cr, 120, 176, 12, 8);
    art::fill(cr, a.muzzle);
    eye(cr, 95, 120, 13, 15, art::hex("#a0621a"), line, 1);
    eye(cr, 145, 120, 13, 15, art::hex("#a0621a"), line, -1);
    for (int side = -1; side <= 1; side += 2) {
      cairo_new_path(cr);
      // The brows run down towards the nose, from y 96 outside to 102 inside, which gives the
      // determined look.
      cairo_move_to(cr, 120 + side * 40, 96);
      cairo_line_to(cr, 120 + side * 12, 102);
      art::stroke(cr, art::darken(a.furDark, 0.2), 5);
      for (int k = 0; k < 3; ++k) {
        // Three dots a side at 10, 18 and 26 units from the centre, the middle one 5 units lower.
        art::circle(cr, 120 + side * (10 + 8 * k), 164 + (k % 2) * 5, 2);
        art::fill(cr, art::withAlpha(line, 0.7));
      }
    }
    blush(cr, 78, 148);
    blush(cr, 162, 148);
    art::smoothClosed(cr, {106, 142, 134, 142, 120, 156});
    art::fillOutlined(cr, art::hex("#6b3a2a"), 3.2, line);
    cairo_new_path(cr);
    cairo_move_to(cr, 120, 156);
    cairo_line_to(cr, 120, 166);
    cairo_move_to(cr, 108, 170);
    cairo_curve_to(cr, 114, 176, 126, 176, 132, 170);
    art::stroke(cr, line, 3.2);
  }
  // The goggles rest on the forehead above the eyes. The lion's eyes are lower than the others',
  // so its goggles are too: with y 78 the frames end at 97 and the eyes begin at 105.
  goggles(cr, a.kind == "lion" ? 78 : 72, line);
}

void bust(cairo_t* cr, const Animal& a) {
  const double lw = 5;
  Rgba line = a.line;
  // From the front the tail is behind the body, so both kinds of tail are painted before the
  // jacket, which covers their lower ends.
  if (a.kind == "squirrel") {
    bushyTail(cr, {170, 246, 192, 204, 206, 146, 206, 92, 192, 54, 170, 44, 156, 58},
              {12, 20, 25, 27, 24, 18, 11}, a.fur, line, lw);
  }
  if (a.kind == "lion") {
    cairo_new_path(cr);
    cairo_move_to(cr, 196, 246);
    cairo_curve_to(cr, 232, 220, 236, 190, 224, 168);
    art::stroke(cr, line, 14);
    cairo_new_path(cr);
    cairo_move_to(cr, 196, 246);
    cairo_curve_to(cr, 232, 220, 236, 190, 224, 168);
    art::stroke(cr, a.fur, 7);
    art::smoothClosed(cr, {224, 144, 236, 158, 230, 174, 216, 172, 212, 156});
    art::fillOutlined(cr, a.furDark, 4, line);
  }
  // Flight jacket on the shoulders.
  cairo_new_path(cr);
  // The jacket runs to y 252, just past the 250-unit frame that stands on the picture's bottom
  // edge, so most of its bottom outline falls outside and the figure looks cut by the edge.
  cairo_move_to(cr, 34, 252);
  cairo_curve_to(cr, 36, 214, 66, 192, 120, 190);
  cairo_curve_to(cr, 174, 192, 204, 214, 206, 252);
  cairo_close_path(cr);
  art::fillOutlined(cr, shade(a.hull, 190, 250), lw, line);
  cairo_new_path(cr);
  cairo_move_to(cr, 120, 204);
  cairo_line_to(cr, 120, 252);
  art::stroke(cr, art::withAlpha(line, 0.6), 3);
  // Fleece collar and scarf knot.
  art::smoothClosed(cr, {70, 206, 120, 196, 170, 206, 160, 222, 120, 214, 80, 222});
  art::fillOutlined(cr, art::hex("#fff1d6"), 4, line);
  cairo_new_path(cr);
  cairo_move_to(cr, 126, 206);
  cairo_curve_to(cr, 140, 226, 146, 236, 160, 252);
  cairo_line_to(cr, 138, 252);
  cairo_curve_to(cr, 130, 236, 124, 226, 116, 210);
  cairo_close_path(cr);
  art::fillOutlined(cr, shade(a.scarf, 206, 252), 4, line);
  // The knot goes over the upper end of the hanging scarf and hides where it starts.
  art::ellipse(cr, 120, 206, 16, 11);
  art::fillOutlined(cr, a.scarf, 4, line);
  // Wing badge in the trim colour.
  art::star(cr, 72, 232, 5, 11, 5);
  art::fillOutlined(cr, a.trim, 3, line);
  // The head comes last because it hangs over the collar: the lion's mane and the elephant's trunk
  // both reach below y 206, where the knot is centred.
  headFront(cr, a);
}

}  // namespace

void drawPilot(art::Canvas& c, const Pic& p) {
  Animal a = readAnimal(p);
  // Has no default, so a pilot row without glow is an error; zero means plain and other whole
  // numbers mean glowing.
  bool glowing = p.integer("glow") != 0;
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // Width and height are scaled separately, so the picture should keep the 100 to 110 proportion
  // for the hull to stay round. A picture of 200 x 220 gives a factor of 2 both ways.
  cairo_scale(cr, c.width() / 100.0, c.height() / 110.0);
  shipFromBehind(cr, a, glowing);
  cairo_restore(cr);
}

// The bust is drawn in a 240 x 250 frame. It keeps its proportions in any picture
// size, centred across and standing on the bottom edge, so a narrow, tall picture
// leaves clear space above the head.
void drawPortrait(art::Canvas& c, const Pic& p) {
  Animal a = readAnimal(p);
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // A little narrower than the picture: the rating stars start just right of it.
  const double s = std::min(c.width() / 240.0, c.height() / 250.0) * 0.92;
  // Moved before scaling, so the offsets are in picture pixels. A 240 x 500 picture has s = 0.92,
  // giving 9.6 of space at each side and the frame's top at y 270.
  cairo_translate(cr, (c.width() - 240 * s) / 2, c.height() - 250 * s);
  cairo_scale(cr, s, s);
  bust(cr, a);
  cairo_restore(cr);
}

void drawAvatar(art::Canvas& c, const Pic& p) {
  Animal a = readAnimal(p);
  Rgba ring = p.colour("ring");
  Rgba back = p.colour("back");
  double zoom = p.num("zoom");
  // dy is applied before the zoom, so it moves the head by picture pixels whatever the zoom.
  double dy = p.num("dy", 0);
  cairo_t* cr = c.cr();
  double w = c.width(), h = c.height();
  // The margin of 2 leaves room for the ring's outline, which reaches 1.25 beyond r. A 64 x 64
  // avatar has r 30 and inner 24; the ring stays 6 thick at any size, so very small pictures leave
  // little or nothing inside it.
  double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
  double inner = r - 6;
  art::circle(cr, cx, cy, inner);
  art::fill(cr, art::radial(cx, cy, inner, art::lighten(back, 0.4), back, 0, -inner * 0.4));
  cairo_save(cr);
  art::circle(cr, cx, cy, inner);
  // A zoomed head may be larger than the disc, and the clip keeps ears and mane from spilling over
  // the ring.
  cairo_clip(cr);
  cairo_translate(cr, cx, cy + dy);
  cairo_scale(cr, zoom, zoom);
  // Puts the frame's point (120, 125) at the middle of the disc, shifted by dy, so zoom grows the
  // head around that point.
  cairo_translate(cr, -120, -125);
  headFront(cr, a);
  cairo_restore(cr);
  // Frame ring.
  cairo_new_path(cr);
  art::circle(cr, cx, cy, r);
  art::circle(cr, cx, cy, inner);
  // Both circles are in one path, and the even-odd rule fills just the band between them. The rule
  // is put back afterwards because it would otherwise stay set in the context.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  art::fillOutlined(cr, shade(ring, cy - r, cy + r, 0.4, 0.25), 2.5, a.line);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  art::gloss(cr, cx - r * 0.45, cy - r * 0.62, r * 0.22, r * 0.1, 0.6);
}

// The desktop icon: the avatar's round badge, drawn in a 256-unit frame so that every line
// keeps its weight from 16 to 512 pixels.
void drawIcon(art::Canvas& c, const Pic& p) {
  Animal a = readAnimal(p);
  Rgba ring = p.colour("ring");
  Rgba back = p.colour("back");
  double zoom = p.num("zoom");
  double dy = p.num("dy", 0);
  // Stars are on unless the row turns them off with 0.
  bool stars = p.integer("stars", 1) != 0;
  cairo_t* cr = c.cr();
  cairo_save(cr);
  // From here on the numbers are in 256ths of the icon, dy included: in a 512-pixel icon a dy of
  // 10 moves the head 20 pixels.
  cairo_scale(cr, c.width() / 256.0, c.height() / 256.0);
  // The ring is 20 units thick, and r stops 4 short of the frame's edge to fit the 3.5 units of
  // outline that lie outside it.
  const double cx = 128, cy = 128, r = 124, inner = 104;
  art::circle(cr, cx, cy, inner);
  art::fill(cr, art::radial(cx, cy, inner, art::lighten(back, 0.35), back, 0, -inner * 0.45));
  cairo_save(cr);
  art::circle(cr, cx, cy, inner);
  cairo_clip(cr);
  // Drawn inside the clip but before the head is placed, so dy and zoom leave the stars where they
  // are and the head covers any it overlaps.
  if (stars) {
    // A fixed handful, placed by hand so that no two sizes differ but by scale.
    const double pts[][3] = {{58, 70, 5}, {196, 84, 4}, {76, 178, 3.5}, {184, 190, 4.5}};
    for (const auto& s : pts) {
      // The third number sets both radii of a four-pointed star: 5 gives points at 9 and notches
      // at 2.5.
      art::star(cr, s[0], s[1], 4, s[2] * 1.8, s[2] * 0.5);
      art::fill(cr, art::rgba(1, 1, 1, 0.8));
    }
  }
  cairo_translate(cr, cx, cy + dy);
  cairo_scale(cr, zoom, zoom);
  cairo_translate(cr, -120, -125);
  headFront(cr, a);
  // Undoes the clip and the head's placement but keeps the 256-unit scale from the outer save,
  // which the ring and gloss still need.
  cairo_restore(cr);
  cairo_new_path(cr);
  art::circle(cr, cx, cy, r);
  art::circle(cr, cx, cy, inner);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  art::fillOutlined(cr, shade(ring, cy - r, cy + r, 0.4, 0.25), 7, a.line);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  art::gloss(cr, cx - r * 0.45, cy - r * 0.62, r * 0.22, r * 0.1, 0.6);
  cairo_restore(cr);
}

}  // namespace actors
