// The picture table: reading rows, dispatching to the drawers, writing the files.
#include "actors.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace actors {

namespace {

// Maps the drawer word in a table row to the function that paints it. The map is built once, on
// first use, and render() looks every row up here, so a new kind of picture needs an entry before
// a row can name it.
const std::map<std::string, Drawer>& drawers() {
  static const std::map<std::string, Drawer> d = {
      {"pilot", drawPilot},
      {"portrait", drawPortrait},
      {"avatar", drawAvatar},
      {"icon", drawIcon},
      {"pbullet", drawPlayerBullet},
      {"ebullet", drawEnemyBullet},
      {"creature", drawCreature},
      {"explosion", drawExplosion},
      {"shield", drawShield},
      {"aura", drawAura},
      {"laser_border", drawLaserBorder},
      {"laser_body", drawLaserBody},
      {"spotlight", drawSpotlight},
      {"exhaust", drawExhaust},
      {"coin", drawCoin},
      {"item", drawItem},
      {"rocket", drawRocket},
      {"rocket_sight", drawRocketSight},
      {"star", drawStar},
      {"arrow", drawArrow},
  };
  return d;
}

}  // namespace

Pic::Pic(const art::Row& row, const art::Palette& palette) : row_(row), palette_(palette) {
  // The first four columns are name, width, height and drawer; everything from column 4 on is read
  // as options. The name is stored before the size check so that the message can include it.
  row.need(4);
  name_ = row.at(0);
  w_ = row.integer(1);
  h_ = row.integer(2);
  drawer_ = row.at(3);
  if (w_ <= 0 || h_ <= 0 || w_ > 2048 || h_ > 2048) row.fail("bad size for " + name_);
  kv_ = row.options(4);
}

std::string Pic::str(const std::string& key) const {
  auto it = kv_.find(key);
  if (it == kv_.end()) fail("missing parameter '" + key + "'");
  // Reading a value is what marks it as used, and checkAllUsed() depends on that. The other typed
  // getters for row parameters end up here.
  used_.insert(key);
  return it->second;
}

std::string Pic::str(const std::string& key, const std::string& def) const {
  return has(key) ? str(key) : def;
}

double Pic::num(const std::string& key) const {
  std::string s = str(key);
  double v;
  if (!art::toNumber(s, v)) fail("parameter '" + key + "' is not a number: '" + s + "'");
  return v;
}

// The default stands in for an absent key, not for a bad value: a key that is present but not
// numeric still fails.
double Pic::num(const std::string& key, double def) const { return has(key) ? num(key) : def; }

int Pic::integer(const std::string& key) const {
  double v = num(key);
  // The cast drops the fraction, so 3.0 passes and 3.5 is compared with 3 and refused.
  if (v != static_cast<int>(v)) fail("parameter '" + key + "' must be a whole number");
  return static_cast<int>(v);
}

int Pic::integer(const std::string& key, int def) const { return has(key) ? integer(key) : def; }

art::Rgba Pic::colour(const std::string& key) const {
  std::string s = str(key);
  try {
    return palette_.resolve(s);
  } catch (const art::Error& e) {
    fail(std::string("parameter '") + key + "': " + e.what());
  }
}

art::Rgba Pic::colour(const std::string& key, const std::string& def) const {
  if (has(key)) return colour(key);
  // The default is itself looked up in the palette, so it has to be something the palette can
  // resolve.
  return pal(def);
}

art::Rgba Pic::pal(const std::string& name) const {
  try {
    return palette_.resolve(name);
  } catch (const art::Error& e) {
    fail(e.what());
  }
}

// Has to run after the drawer, because used_ fills up as the drawer asks for its values. A
// misspelt optional key would otherwise quietly leave the default in force.
void Pic::checkAllUsed() const {
  for (const auto& kv : kv_)
    if (!used_.count(kv.first)) fail("unknown parameter '" + kv.first + "'");
}

// Callers carry on as if this does not return: str() goes on to dereference the iterator it has
// just found to be at the end.
void Pic::fail(const std::string& why) const { row_.fail(name_ + ": " + why); }

// Reflects later drawing about the vertical line x = cx, so x becomes 2 * cx - x: with cx 50, 28
// lands on 72. The change stays in the context, so callers wrap it in save and restore.
void mirrorX(cairo_t* cr, double cx) {
  cairo_translate(cr, cx, 0);
  cairo_scale(cr, -1, 1);
  cairo_translate(cr, -cx, 0);
}

void spineOutline(cairo_t* cr, const std::vector<double>& spine,
                  const std::vector<double>& halfWidth) {
  // The spine is a flat x, y list, and halfWidth needs one entry per point.
  size_t n = spine.size() / 2;
  std::vector<double> left, right;
  for (size_t i = 0; i < n; ++i) {
    // The direction at a point comes from its two neighbours, or from the point and its one
    // neighbour at either end.
    size_t a = i == 0 ? 0 : i - 1, b = i + 1 < n ? i + 1 : i;
    double dx = spine[b * 2] - spine[a * 2], dy = spine[b * 2 + 1] - spine[a * 2 + 1];
    double len = std::hypot(dx, dy);
    // Coinciding neighbours give no direction; the normal becomes zero and both sides fall on the
    // spine point instead of dividing by zero.
    if (len <= 0) len = 1;
    double nx = -dy / len, ny = dx / len;
    left.push_back(spine[i * 2] + nx * halfWidth[i]);
    left.push_back(spine[i * 2 + 1] + ny * halfWidth[i]);
    right.push_back(spine[i * 2] - nx * halfWidth[i]);
    right.push_back(spine[i * 2 + 1] - ny * halfWidth[i]);
  }
  std::vector<double> ring = left;
  // The right side is added backwards so the ring runs up one edge and down the other without
  // crossing itself. Points (0,0) and (0,10) with half width 3 give (-3,0), (-3,10), (3,10),
  // (3,0).
  for (size_t i = n; i-- > 0;) {
    ring.push_back(right[i * 2]);
    ring.push_back(right[i * 2 + 1]);
  }
  art::smoothClosed(cr, ring);
}

// Light at y0, plain base just past halfway, dark at y1. From 58 to 94 the base colour falls at
// 77.8.
art::Pattern shade(art::Rgba base, double y0, double y1, double light, double dark) {
  art::Pattern p = art::linear(0, y0, 0, y1);
  p.stop(0, art::lighten(base, light)).stop(0.55, base).stop(1, art::darken(base, dark));
  return p;
}

art::Pattern ball(art::Rgba base, double cx, double cy, double r, double light, double dark) {
  // The highlight starts up and to the left of the centre. For r 33 at (50, 66) it is a spot of
  // radius 1.65 at (38.45, 52.8), well inside the outer circle.
  art::Pattern p(cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r));
  p.stop(0, art::lighten(base, light)).stop(0.6, base).stop(1, art::darken(base, dark));
  return p;
}

std::vector<Picture> render(const std::string& src) { return render(src, src + "/pictures.txt"); }

std::vector<Picture> render(const std::string& src, const std::string& table) {
  art::Palette palette = art::Palette::load(src + "/palette.txt");
  std::vector<art::Row> rows = art::readTable(table);
  std::vector<Picture> done;
  std::set<std::string> names;
  for (const art::Row& row : rows) {
    Pic pic(row, palette);
    // Two rows with one name would write to the same output file, so the second is refused.
    if (!names.insert(pic.name()).second) row.fail(pic.name() + " listed twice");
    auto it = drawers().find(pic.drawer());
    if (it == drawers().end()) row.fail("unknown drawer '" + pic.drawer() + "'");
    auto canvas = std::make_unique<art::Canvas>(pic.w(), pic.h());
    it->second(*canvas, pic);
    pic.checkAllUsed();
    // Pictures stay in memory until the whole table has been drawn; an exception from any row
    // discards them all.
    done.push_back({pic.name(), std::move(canvas)});
  }
  return done;
}

void write(const std::vector<Picture>& pictures, const std::string& out) {
  for (const Picture& d : pictures) {
    // The picture is saved under a hidden temporary name in the same folder and then renamed, so
    // the final name is not given to a partly written file. Pictures renamed before a failure stay
    // in place.
    std::string tmp = out + "/." + d.name + ".tmp";
    d.canvas->savePng(tmp);
    if (std::rename(tmp.c_str(), (out + "/" + d.name).c_str()) != 0)
      throw art::Error("cannot write " + out + "/" + d.name);
  }
}

}  // namespace actors
