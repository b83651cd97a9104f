#include <cstdlib>
#include <set>

#include "ui.h"

namespace ui {

std::string Picture::opt(const std::string& key, const std::string& def) const {
  auto it = opts.find(key);
  return it == opts.end() ? def : it->second;
}

double Picture::num(const std::string& key, double def) const {
  auto it = opts.find(key);
  if (it == opts.end()) return def;
  double v;
  if (!art::toNumber(it->second, v))
    row.fail("option " + key + "='" + it->second + "' is not a number");
  return v;
}

bool Picture::jpg() const { return name.size() > 4 && name.substr(name.size() - 4) == ".jpg"; }

const Picture& Sources::picture(const std::string& name) const {
  for (const Picture& p : pictures)
    if (p.name == name) return p;
  throw art::Error(dir + "/pictures.txt: no entry for " + name);
}

double Sources::lay(const std::string& key, size_t cell) const { return layout.row(key).num(cell); }

Style style(const Sources& s, const std::string& name) {
  return {s.col(name + ".top"), s.col(name + ".bot"), s.col(name + ".lip")};
}

namespace {

Picture parsePicture(const art::Row& r) {
  r.need(5);
  Picture p;
  p.row = r;
  p.name = r.cells[0];
  const std::string& size = r.cells[1];
  size_t x = size.find('x');
  char* e1 = nullptr;
  char* e2 = nullptr;
  if (x == std::string::npos) r.fail("size '" + size + "' is not WxH");
  std::string ws = size.substr(0, x), hs = size.substr(x + 1);
  long w = std::strtol(ws.c_str(), &e1, 10), h = std::strtol(hs.c_str(), &e2, 10);
  if (ws.empty() || hs.empty() || *e1 || *e2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
    r.fail("size '" + size + "' is not WxH");
  p.w = static_cast<int>(w);
  p.h = static_cast<int>(h);
  p.kind = r.cells[2];
  p.style = r.cells[3];
  p.caption = r.cells[4];
  p.opts = r.options(5);
  bool png = p.name.size() > 4 && p.name.substr(p.name.size() - 4) == ".png";
  if (!png && !p.jpg()) r.fail(p.name + ": expected a .png or .jpg name");
  if (!drawer(p.kind)) r.fail("unknown kind '" + p.kind + "'");
  return p;
}

}  // namespace

Sources loadSources(const std::string& dir) {
  Sources s;
  s.dir = dir;
  s.palette = art::Palette::load(dir + "/palette.txt");
  s.layout = art::Params::load(dir + "/layout.txt");
  s.text = art::Params::load(dir + "/text.txt");
  std::set<std::string> seen;
  for (const art::Row& r : art::readTable(dir + "/pictures.txt")) {
    Picture p = parsePicture(r);
    if (!seen.insert(p.name).second) r.fail(p.name + " listed twice");
    s.pictures.push_back(p);
  }
  for (const art::Row& r : art::readTable(dir + "/maps.txt")) {
    if (r.size() != 9)
      r.fail("expected 9 fields: map deep haze nebula1 nebula2 stars count feature seed");
    MapLook m;
    m.map = r.integer(0);
    auto colour = [&](size_t i) -> Rgba {
      try {
        return art::hex(r.cells[i]);
      } catch (const art::Error& e) {
        r.fail(e.what());
      }
    };
    m.deep = colour(1);
    m.haze = colour(2);
    m.nebula1 = colour(3);
    m.nebula2 = colour(4);
    m.stars = colour(5);
    m.count = r.integer(6);
    m.feature = r.cells[7];
    m.seed = static_cast<uint32_t>(r.integer(8));
    if (m.map < 1 || m.map > 10) r.fail("map number must be 1..10");
    if (s.maps.count(m.map)) r.fail("map " + std::to_string(m.map) + " listed twice");
    s.maps[m.map] = m;
  }
  // Every layout key the routines read must be there; fail here, naming the file.
  static const char* keys[] = {
      "buybox.row1", "buybox.row2", "buybox.left", "buybox.scale", "shop.row1",  "shop.row2",
      "shop.row3",   "shop.row4",   "shop.right",  "shop.scale",   "shop.bombs", "shop.lasers",
      "shop.bottom", "load.drop",   "load.frame",  "board.first",  "board.step", "board.header",
      "board.rank",  "board.pilot", "board.level", "board.score",  "board.date"};
  for (const char* k : keys) s.layout.row(k);
  for (int i = 1; i <= 10; ++i) s.layout.row("planet." + std::to_string(i)).need(3);
  // Full-screen pictures fill the 480x800 frame.
  static const char* full[] = {"battle",    "shop", "loading", "home",    "gametype", "mapbg",
                               "upgradebg", "help", "ending",  "overlay", "board"};
  for (const Picture& p : s.pictures)
    for (const char* k : full)
      if (p.kind == k && (p.w != 480 || p.h != 800)) p.row.fail(p.name + " must be 480x800");
  // A button that swaps pictures keeps its first picture's size.
  for (const art::Row& r : s.layout.rows()) {
    if (r.at(0).rfind("same.", 0) != 0) continue;
    r.need(3);
    const Picture& first = s.picture(r.at(1));
    for (size_t i = 2; i < r.size(); ++i) {
      const Picture& p = s.picture(r.at(i));
      if (p.w != first.w || p.h != first.h)
        p.row.fail(p.name + " must be the size of " + first.name + " (" + r.at(0) + ")");
    }
  }
  return s;
}

}  // namespace ui
