// pelvaro_ui_preview <asset dir> <out dir> [LANG]
// Lays out the main screens from the generated pictures and fonts with the game's own
// placement rules, writes one PNG per screen and a contact sheet of them all (sheet.png),
// and lists pictures that overlap their neighbours or leave the 480x800 frame, and HUD
// pieces that a panel or a boss's bar would cover; it exits 1 when it found any. With LANG
// the pictures of <asset dir>/locale/LANG come first, as in the game. A development aid
// and a test; the game does not use it.
#include <cmath>
#include <cstddef>
#include <cstdio>
// jpeglib needs FILE and size_t declared first.
#include <jpeglib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "art.h"

namespace {

// Nodes and boxes hold frame coordinates with the origin at the bottom left and y up. Cairo counts
// y down from the top, so drawing code converts with kH minus y.
constexpr double kW = 480, kH = 800;

// A loaded picture, owned by the cache until releaseAll. When loading failed, s stays null and all
// sizes stay 0, so layout code can still compute with it. The ink box ends are exclusive: ink in
// columns 3 to 7 gives ix0 = 3 and ix1 = 8.
struct Pic {
  cairo_surface_t* s = nullptr;
  double w = 0, h = 0;
  double ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;  // ink box, picture coordinates y down
};

// x, y, w, h cut the letter out of the font page; xo and yo shift it from the pen and from the top
// of the line; adv moves the pen on to the next letter.
struct Glyph {
  int x, y, w, h, xo, yo, adv;
};
// One font read from a text .fnt file. Glyphs are keyed by character code, and their places all
// refer to the single page picture.
struct Font {
  int lineHeight = 0;
  std::map<int, Glyph> glyphs;
  cairo_surface_t* page = nullptr;
};

// Set once in main before the first screen is drawn, since pic() and font() build their paths from
// it.
std::string dir;
std::string localeDir;  // "" for English
// Counts missing pictures and fonts as well as layout faults; main turns it into the exit code.
int problems = 0;

// Decodes into the same 32-bit surface type a PNG with alpha gives, so the ink scan and the
// drawing code need no special case. Returns null when the file can't be opened.
cairo_surface_t* loadJpg(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  jpeg_decompress_struct ci;
  jpeg_error_mgr je;
  // The error manager has to be in place before the decompressor is created, because libjpeg
  // reports through it from the first call on.
  ci.err = jpeg_std_error(&je);
  jpeg_create_decompress(&ci);
  jpeg_stdio_src(&ci, f);
  jpeg_read_header(&ci, TRUE);
  // Has to stand between reading the header, which fills in the defaults, and starting, which
  // fixes them. It makes each pixel three bytes, the size the row buffer is built for.
  ci.out_color_space = JCS_RGB;
  jpeg_start_decompress(&ci);
  int w = ci.output_width, h = ci.output_height;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (ci.output_scanline < ci.output_height) {
    int y = ci.output_scanline;
    unsigned char* rp = row.data();
    jpeg_read_scanlines(&ci, &rp, 1);
    // The stride is in bytes and may be larger than 4 * w, so the row is found in bytes before the
    // cast. Each pixel becomes one opaque 32-bit value: red 200, green 100, blue 50 gives
    // 0xffc86432.
    uint32_t* dst = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x)
      dst[x] = 0xff000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&ci);
  jpeg_destroy_decompress(&ci);
  std::fclose(f);
  // The pixels were written behind cairo's back; this tells it to drop anything it remembers of
  // the surface.
  cairo_surface_mark_dirty(s);
  return s;
}

// Screens keep references and Box pointers into this map. Inserting into a std::map leaves those
// valid, which a vector or an unordered rehash scheme with moved values would not promise; erasing
// an entry would break them.
std::map<std::string, Pic> g_pics;
std::map<std::string, Font> g_fonts;

// Loads a picture on first use and measures its ink. A failed load is cached too, so a missing
// picture is printed and counted once, however many screens ask for it.
Pic& pic(const std::string& name) {
  std::map<std::string, Pic>& cache = g_pics;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Pic p;
  std::string path = dir + "/" + name;
  // The language's own picture wins if it exists; otherwise the path stays on the English one,
  // since not each picture is drawn again for a language.
  if (!localeDir.empty()) {
    std::ifstream local(localeDir + "/" + name);
    if (local) path = localeDir + "/" + name;
  }
  if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
    p.s = loadJpg(path);
  } else {
    // On failure cairo returns an error surface rather than null, so the status decides, and even
    // the error surface has to be destroyed.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
      p.s = s;
    else
      cairo_surface_destroy(s);
  }
  if (!p.s) {
    std::printf("missing picture %s\n", name.c_str());
    ++problems;
    return cache[name] = p;
  }
  p.w = cairo_image_surface_get_width(p.s);
  p.h = cairo_image_surface_get_height(p.s);
  // Ink box: pixels with alpha above a small threshold.
  unsigned char* data = cairo_image_surface_get_data(p.s);
  int stride = cairo_image_surface_get_stride(p.s);
  // Start values lie beyond the opposite edges, so the first ink pixel sets all four; x1 still at
  // -1 after the scan means there was no ink.
  int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      uint32_t v = reinterpret_cast<uint32_t*>(data + y * stride)[x];
      // The top byte is alpha. Fainter pixels, such as the soft rim of a shadow, do not count as
      // ink; Box::inkAt must use the same limit or the box and the pixel test would disagree.
      if ((v >> 24) > 40) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  // With the 1 added below, a picture without ink gets a one-pixel box in its top left corner
  // instead of an inverted one.
  if (x1 < 0) x0 = y0 = x1 = y1 = 0;
  p.ix0 = x0;
  p.iy0 = y0;
  p.ix1 = x1 + 1;
  p.iy1 = y1 + 1;
  return cache[name] = p;
}

// Reads a font's text description line by line, telling lines apart by their first word. Unlike
// pic(), it always looks in the main asset folder, also for another language.
Font& font(const std::string& name) {
  std::map<std::string, Font>& cache = g_fonts;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  Font f;
  std::ifstream in(dir + "/" + name);
  std::string line;
  // Returns the value of key in a line, without quotes, or "" when the key is absent, which atoi
  // then reads as 0. The space before the key stops a match at the end of a longer word. In "char
  // id=65 x=12 y=4" the key x is found at 10, the value starts at 13 and ends at the next space:
  // "12".
  auto val = [](const std::string& l, const std::string& key) {
    size_t p = l.find(" " + key + "=");
    if (p == std::string::npos) return std::string();
    p += key.size() + 2;
    size_t e = l.find(' ', p);
    std::string v = l.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (!v.empty() && v[0] == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  while (std::getline(in, line)) {
    if (line.rfind("common", 0) == 0) f.lineHeight = std::atoi(val(line, "lineHeight").c_str());
    if (line.rfind("page", 0) == 0) {
      std::string file = dir + "/" + val(line, "file");
      f.page = cairo_image_surface_create_from_png(file.c_str());
    }
    // The space after "char" keeps out the "chars count=" line, which holds no glyph.
    if (line.rfind("char ", 0) == 0) {
      // The order has to follow the fields of Glyph, as the values are filled in by position.
      Glyph g{std::atoi(val(line, "x").c_str()),       std::atoi(val(line, "y").c_str()),
              std::atoi(val(line, "width").c_str()),   std::atoi(val(line, "height").c_str()),
              std::atoi(val(line, "xoffset").c_str()), std::atoi(val(line, "yoffset").c_str()),
              std::atoi(val(line, "xadvance").c_str())};
      f.glyphs[std::atoi(val(line, "id").c_str())] = g;
    }
  }
  // The broken font is still cached and returned, so it is reported once; text() then checks the
  // page before it draws.
  if (!f.page || f.glyphs.empty()) {
    std::printf("missing or broken font %s\n", name.c_str());
    ++problems;
  }
  return cache[name] = f;
}

// What check() compares: the ink rectangle of one placed piece, together with what is needed to
// look up its single pixels.
struct Box {
  std::string name;
  double x0, y0, x1, y1;  // frame coordinates, y up
  // Pieces of one group are checked against each other; pieces of two groups only when
  // Screen::apart names the pair.
  std::string group;
  // A picture's own pixels, to tell ink from the clear corners of its box; a label
  // has none and counts as ink all over its box.
  const Pic* pic = nullptr;
  // Where the whole picture stands, not its ink box. inkAt needs this to turn a frame point back
  // into a picture pixel.
  double left = 0, bottom = 0, s = 1;
  bool framed = true;  // must stay inside the 480x800 frame

  // Undoes the placement done by sprite(), including the flip of y. For a picture 100 high with
  // bottom 200 and s 1, the frame height 250.5 gives 100 - 50.5 = 49.5, so row 49.
  bool inkAt(double fx, double fy) const {
    if (fx < x0 || fx >= x1 || fy < y0 || fy >= y1) return false;
    if (!pic || !pic->s) return true;
    const int px = static_cast<int>((fx - left) / s);
    const int py = static_cast<int>(pic->h - (fy - bottom) / s);
    if (px < 0 || py < 0 || px >= pic->w || py >= pic->h) return false;
    const unsigned char* data = cairo_image_surface_get_data(pic->s);
    const int stride = cairo_image_surface_get_stride(pic->s);
    return (reinterpret_cast<const uint32_t*>(data + py * stride)[px] >> 24) > 40;
  }
};

// Frame pixels where both boxes have ink, counted inside their common rectangle.
int inkOverlap(const Box& a, const Box& b) {
  // When the boxes do not meet, an end lies before its start and nothing is counted.
  const double x0 = std::max(a.x0, b.x0), x1 = std::min(a.x1, b.x1);
  const double y0 = std::max(a.y0, b.y0), y1 = std::min(a.y1, b.y1);
  int n = 0;
  // Samples lie at pixel centres. A rectangle starting at 10.7 is first sampled at 10.5, which
  // inkAt rejects as outside the box.
  for (double y = std::floor(y0) + 0.5; y < y1; y += 1)
    for (double x = std::floor(x0) + 0.5; x < x1; x += 1)
      if (a.inkAt(x, y) && b.inkAt(x, y)) ++n;
  return n;
}

// A placed node: its frame position and drawn size.
struct Node {
  // w and h are the unscaled size; ax and ay say which share of the node lies left of and below
  // (x, y). With x 240, w 100, s 0.5 and ax 0.5, left() is 240 - 25 = 215, and cx(50) is 240
  // again.
  double x = 0, y = 0, w = 0, h = 0, s = 1, ax = 0.5, ay = 0.5;
  double left() const { return x - ax * w * s; }
  double bottom() const { return y - ay * h * s; }
  // Frame point of a child position given in this node's own coordinates.
  double cx(double px) const { return left() + px * s; }
  // The position may lie outside the node: cy(-10) is below its bottom edge and cy(h + 10) above
  // its top edge.
  double cy(double py) const { return bottom() + py * s; }
};

// Draws one screen and records a Box for each piece that has a group. Pieces with group "" are
// drawn but take no part in the checks, which suits backgrounds and bar fillings. apart() may be
// called before or after the pieces are placed, because nothing is compared until save().
class Screen {
 public:
  explicit Screen(std::string name) : name_(std::move(name)), canvas_(480, 800) {
    canvas_.clear({0.2, 0.2, 0.2, 1});
  }

  // Places a picture by its anchor and returns the node, so later pieces can be placed from it.
  // percent below 100 shows only the left part, or with vertical the bottom part, as a progress
  // bar does; the recorded box still covers the whole ink.
  Node sprite(const std::string& file, double x, double y, const std::string& group, double s = 1,
              double ax = 0.5, double ay = 0.5, double percent = 100, bool vertical = false) {
    Pic& p = pic(file);
    Node n;
    n.x = x;
    n.y = y;
    n.w = p.w;
    n.h = p.h;
    n.s = s;
    n.ax = ax;
    n.ay = ay;
    // A missing picture was already counted in pic(); the empty node lets the rest of the screen
    // go on.
    if (!p.s) return n;
    cairo_t* cr = canvas_.cr();
    cairo_save(cr);
    // A picture 100 high centred at y 600 has its bottom at 550, so its top edge is 800 - 650 =
    // 150 in cairo's coordinates.
    double l = n.left(), top = kH - (n.bottom() + p.h * s);
    cairo_translate(cr, l, top);
    cairo_scale(cr, s, s);
    // cairo_save does not set the current path aside, so a path left over from earlier drawing
    // would otherwise join the clip.
    cairo_new_path(cr);
    // The clip is in unscaled picture coordinates, y down. At 30 percent, a picture 60 high is cut
    // to start at 42 and run 18 to its bottom edge.
    if (vertical)
      cairo_rectangle(cr, 0, p.h * (1 - percent / 100), p.w, p.h * percent / 100);
    else
      cairo_rectangle(cr, 0, 0, p.w * percent / 100, p.h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, p.s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The ink box is turned over here: its lower end in the picture, iy1, gives the lower y in the
    // frame. With height 100, ink from 10 to 90 and bottom 550, the box spans 560 to 640.
    if (!group.empty())
      boxes_.push_back({file, l + p.ix0 * s, n.bottom() + (p.h - p.iy1) * s, l + p.ix1 * s,
                        n.bottom() + (p.h - p.iy0) * s, group, &p, l, n.bottom(), s});
    return n;
  }

  // Goes over the string twice: the width has to be known first, because the anchor decides where
  // the first letter starts. Each byte is taken as one character code, and both passes skip codes
  // the font lacks, so they stay in step.
  Node text(const std::string& fnt, const std::string& str, double x, double y,
            const std::string& group, double s = 1, double ax = 0.5, double ay = 0.5) {
    Font& f = font(fnt);
    double pen = 0, width = 0;
    for (char ch : str) {
      auto it = f.glyphs.find(static_cast<unsigned char>(ch));
      if (it == f.glyphs.end()) continue;
      // The last letter may reach past its own advance. With advance 20, offset 2 and width 22 the
      // line is 24 wide, not 20.
      width = std::max(width, std::max(pen + it->second.adv, pen + it->second.xo + it->second.w));
      pen += it->second.adv;
    }
    Node n;
    n.x = x;
    n.y = y;
    n.w = width;
    // The line height, not that of the letters drawn, so labels in one font sit alike whatever
    // they say.
    n.h = f.lineHeight;
    n.s = s;
    n.ax = ax;
    n.ay = ay;
    if (!f.page) return n;
    cairo_t* cr = canvas_.cr();
    double l = n.left(), top = kH - (n.bottom() + n.h * s);
    pen = 0;
    // Extents of the letters as drawn, in cairo's y-down coordinates. They start inverted so that
    // the first glyph sets them.
    double ix0 = 1e9, ix1 = -1e9, iy0 = 1e9, iy1 = -1e9;
    for (char ch : str) {
      auto it = f.glyphs.find(static_cast<unsigned char>(ch));
      if (it == f.glyphs.end()) continue;
      const Glyph& g = it->second;
      cairo_save(cr);
      cairo_translate(cr, l + (pen + g.xo) * s, top + g.yo * s);
      cairo_scale(cr, s, s);
      cairo_new_path(cr);
      cairo_rectangle(cr, 0, 0, g.w, g.h);
      cairo_clip(cr);
      // Shifts the page so the glyph's corner falls on the origin; the clip hides the neighbouring
      // letters.
      cairo_set_source_surface(cr, f.page, -g.x, -g.y);
      cairo_paint(cr);
      cairo_restore(cr);
      ix0 = std::min(ix0, l + (pen + g.xo) * s);
      ix1 = std::max(ix1, l + (pen + g.xo + g.w) * s);
      iy0 = std::min(iy0, top + g.yo * s);
      iy1 = std::max(iy1, top + (g.yo + g.h) * s);
      pen += g.adv;
    }
    // The outline and shadow take about a tenth of the glyph box; check the letters.
    double padX = (ix1 - ix0) * 0.0, padY = (iy1 - iy0) * 0.1;
    // If no letter was drawn, ix1 is still below ix0 and there is nothing to check.
    if (!group.empty() && ix1 > ix0)
      boxes_.push_back({"label \"" + str + "\"", ix0 + padX, kH - iy1 + padY, ix1 - padX,
                        kH - iy0 - padY, group});
    return n;
  }

  // Pieces of group `a` and pieces of group `b` must not overlap either: what is
  // drawn over the other would hide it.
  void apart(const std::string& a, const std::string& b) { apart_.emplace_back(a, b); }

  // A piece that is checked against other groups but not drawn, and may leave the
  // frame (one of several places a moving piece passes).
  void box(const std::string& file, double x, double y, const std::string& group) {
    // Worked out as in sprite() for scale 1 and a centred anchor. The final false switches off the
    // frame check.
    Pic& p = pic(file);
    const double l = x - p.w / 2, bottom = y - p.h / 2;
    boxes_.push_back({file, l + p.ix0, bottom + (p.h - p.iy1), l + p.ix1, bottom + (p.h - p.iy0),
                      group, &p, l, bottom, 1, false});
  }

  // Tests each piece against the frame, then each pair once. It prints and counts what it finds
  // and does not stop, so one run lists all the problems of a screen.
  void check() {
    // The pair may have been named in either order. Groups never paired may overlap freely, as a
    // label does on its button.
    auto checked = [this](const std::string& a, const std::string& b) {
      if (a == b) return true;
      for (const auto& [x, y] : apart_)
        if ((x == a && y == b) || (x == b && y == a)) return true;
      return false;
    };
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const Box& a = boxes_[i];
      // Half a pixel of slack for centred pictures of odd size: one 481 wide at 240 spans -0.5 to
      // 480.5 and passes.
      if (a.framed && (a.x0 < -0.5 || a.y0 < -0.5 || a.x1 > kW + 0.5 || a.y1 > kH + 0.5)) {
        std::printf("%s: %s leaves the frame (%.0f,%.0f)-(%.0f,%.0f)\n", name_.c_str(),
                    a.name.c_str(), a.x0, a.y0, a.x1, a.y1);
        ++problems;
      }
      for (size_t j = i + 1; j < boxes_.size(); ++j) {
        const Box& b = boxes_[j];
        if (!checked(a.group, b.group)) continue;
        // Width of the common part, negative when the boxes lie apart: 0 to 100 against 90 to 150
        // gives 10, against 120 to 150 gives -20. This cheap test comes first so that the pixel
        // count runs just for boxes that meet.
        double ox = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
        double oy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        // Boxes that meet are looked at pixel by pixel: a star in the clear corner of
        // a portrait's box hides nothing.
        if (ox > 1 && oy > 1 && inkOverlap(a, b) > 2) {
          std::printf("%s: %s overlaps %s by %.0fx%.0f\n", name_.c_str(), a.name.c_str(),
                      b.name.c_str(), ox, oy);
          ++problems;
        }
      }
    }
  }

  // The picture is written even when the check found problems, so they can be looked at.
  void save(const std::string& outDir) {
    check();
    canvas_.savePng(outDir + "/" + name_ + ".png");
  }

  art::Canvas& canvas() { return canvas_; }

 private:
  std::string name_;
  art::Canvas canvas_;
  std::vector<Box> boxes_;
  std::vector<std::pair<std::string, std::string>> apart_;
};

// Bar children of a monster (ordinary above it, boss below it).
void monster(Screen& sc, const std::string& file, double x, double y, bool boss, double pct) {
  // The bars have no group, so they are not checked here. battle() tests the places of a boss's
  // bar against the HUD on its own.
  Node m = sc.sprite(file, x, y, "field");
  if (boss) {
    sc.sprite("barBloodBossBorder.jpg", m.cx(m.w / 2), m.cy(-10), "");
    sc.sprite("barBloodBossRoot.jpg", m.cx(m.w / 2), m.cy(-10), "", 1, 0.5, 0.5, pct);
  } else {
    sc.sprite("bloodBar_smallMonster2.jpg", m.cx(m.w / 2), m.cy(m.h + 10), "");
    sc.sprite("bloodBar_smallMonster1.jpg", m.cx(m.w / 2), m.cy(m.h + 10), "", 1, 0.5, 0.5, pct);
  }
}

// Also serves as the backdrop of the result panels, the buy box and the warning. freePlay adds the
// score beside the pause button; field adds the monsters.
void battle(Screen& sc, bool freePlay, bool field) {
  sc.sprite("nen1.jpg", 0, 0, "", 1, 0, 0);
  if (field) {
    // Puts the boss's top edge 20 below the top of the frame: one 200 high is centred at 680 and
    // ends at 780.
    monster(sc, "boss3_0.png", 240, 800 - pic("boss3_0.png").h / 2 - 20, true, 70);
    monster(sc, "monster2.png", 90, 470, false, 60);
    monster(sc, "monster5.png", 380, 430, false, 99);
    monster(sc, "monster7.png", 150, 330, false, 99);
  }
  // A boss's bar shows once the boss stands at 800 - h/2 - 20 (it is hidden while it
  // glides in), anywhere along its patrol: it must stay clear of the HUD, which would
  // otherwise read as one bar with the player's.
  for (int k = 1; k <= 10; ++k) {
    const std::string b = "boss" + std::to_string(k) + "_0.png";
    // Repeats the boss's place above and monster()'s bar offset, and has to change with them. For
    // h 200 the boss stands at 680 and its bar at 680 - 100 - 10 = 570.
    const double w = pic(b).w, h = pic(b).h, y = 800 - h / 2 - 20 - h / 2 - 10;
    // Both ends and the middle of the patrol, with the boss just touching the sides of the frame
    // at the ends.
    for (double x : {w / 2, 240.0, 480 - w / 2}) {
      // Each place gets its own group. In a shared one, the places of different bosses would be
      // reported as overlapping each other.
      const std::string group = "bossbar " + std::to_string(k) + " " + std::to_string(x);
      sc.box("barBloodBossBorder.jpg", x, y, group);
      sc.apart(group, "hud");
      sc.apart(group, "hudicon");
    }
  }
  // Specials (z 0) with their counters.
  Node bomb = sc.sprite("ui1.png", pic("ui1.png").w / 2 + 10, 111, "hud");
  Node laser = sc.sprite("ui2.png", 480 - pic("ui2.png").w / 2 - 10, 111, "hud");
  for (int k = 0; k < 2; ++k) {
    Node& b = k ? laser : bomb;
    std::string count = k ? "12" : "3";
    // The label is placed by its centre, so its width is needed before it is drawn; 0.4 has to
    // match the scale given to text() below.
    Font& f = font("fontNumber.fnt");
    double w = 0;
    for (char ch : count) w += f.glyphs[static_cast<unsigned char>(ch)].adv;
    // A group of its own lets the counter lie on its button, which is in "hud", without being
    // reported.
    sc.text("fontNumber.fnt", count, b.cx(b.w - w * 0.4 - 10), b.cy(b.h / 2 - 30),
            k ? "laserbtn" : "bombbtn", 0.4);
  }
  // Shares the group "field" with the monsters, so they have to stay clear of one another.
  sc.sprite("Ku_bottom1.png", 240, 220, "field");
  // Power-up icons with their timers half run. They may pass under a panel's edge
  // (the panel is over the HUD) but not under the rest of the HUD.
  sc.apart("hudicon", "hud");
  Node p = sc.sprite("icon1.png", 480 - pic("icon1.png").w / 2 - 5, 300, "hudicon");
  sc.sprite("root.png", p.x, p.y, "", 1, 0.5, 0.5, 50, true);
  // Each icon is placed from the one below it. Centres lie one icon height plus 20 apart, which
  // leaves a gap of 20 between icons of equal height.
  Node sh = sc.sprite("icon2.png", 480 - p.w / 2 - 5, p.y + p.h + 20, "hudicon");
  sc.sprite("root.png", sh.x, sh.y, "", 1, 0.5, 0.5, 30, true);
  Node mg = sc.sprite("icon3.png", 480 - sh.w / 2 - 5, sh.y + sh.h + 20, "hudicon");
  sc.sprite("root.png", mg.x, mg.y, "", 1, 0.5, 0.5, 80, true);
  Node pause = sc.sprite("btntamdung.png", 480 - pic("btntamdung.png").w / 2 - 10,
                         800 - pic("btntamdung.png").h / 2 - 10, "hud");
  if (freePlay)
    sc.text("fontNumber.fnt", "123456", 480 - pause.w - 20, pause.y, "hud", 0.35, 1, 0.5);
  Node av = sc.sprite("a1.png", pic("a1.png").w / 2 + 10, 800 - pic("a1.png").h / 2 - 10, "hud");
  double bw = pic("bloodBarBorder.png").w;
  // Leaves 20 between the right edge of the picture before it and the left edge of the bar. The
  // coin below hangs from the same node, so moving that one moves the whole corner.
  Node hb = sc.sprite("bloodBarBorder.png", av.x + av.w / 2 + bw / 2 + 20, av.y, "hud");
  sc.sprite("bloodBarRoot.png", hb.x, hb.y, "", 1, 0.5, 0.5, 70);
  double ch = pic("xuimg.png").h;
  Node coin = sc.sprite("xuimg.png", av.x, av.y - ch / 2 - av.h / 2 - 15, "hud");
  // Six digits: a rich player's balance reaches furthest right and down.
  sc.text("font_level.fnt", "125000", coin.x + coin.w / 2 + 15, coin.y - 15, "hud", 0.7, 0, 0.5);
}

// The dim overlay is stored small and stretched over the frame, as the battle does.
double overlayScale() {
  // One factor serves both directions: a picture 48 by 80 is drawn at 10 times its size and fills
  // the frame. A missing picture has width 0 and gets 1 instead of a division by zero.
  const double w = pic("nenden.png").w;
  return w > 0 ? 480.0 / w : 1;
}

// The four result panels: each over the dim overlay, with the HUD of its game type
// beside it. The HUD is drawn under the panels, and the coin counter must stay in
// sight while a panel asks for coins: no piece of one may touch the other.
Node panelBase(Screen& sc, bool freePlay = false) {
  // The order matters: the dim overlay has to cover the game and its HUD but not the panel.
  battle(sc, freePlay, true);
  sc.sprite("nenden.png", 240, 400, "", overlayScale());
  sc.apart("hud", "panel");
  sc.apart("hud", "panelbody");
  // The panel's body has a group apart from "panel", so buttons and titles may lie on it while
  // still being checked against each other and the HUD.
  return sc.sprite("win0.png", 240, 400, "panelbody");
}

void defeatPanel(Screen& sc) {
  Node p = panelBase(sc);
  double W = p.w, H = p.h;
  double th = pic("thuacuoc.png").h, rh = pic("taisinh.png").h, mh = pic("menu.png").h;
  // The title straddles the panel's upper edge: its bottom is 50 below that edge whatever its
  // height. At 120 high it is centred at H + 10 and starts at H - 50.
  sc.sprite("thuacuoc.png", p.cx(W / 2), p.cy(H + th / 2 - 50), "panel");
  sc.sprite("taisinh.png", p.cx(W / 2), p.cy(H / 2 + rh), "panel");
  sc.sprite("menu.png", p.cx(W / 2), p.cy(H / 2 - mh / 2 - 20), "panel");
}

void gameOverPanel(Screen& sc) {
  Node p = panelBase(sc, true);
  double W = p.w, H = p.h;
  sc.sprite("choilai.png", p.cx(W / 2), p.cy(H + pic("choilai.png").h / 2 - 10), "panel");
  // Names are anchored at their left edge and numbers at their right, so a longer number grows
  // towards the name, where the check notices it.
  Node best = sc.sprite("diemcao.png", p.cx(20), p.cy(H - 60), "panel", 1, 0, 0.5);
  Node bl = sc.text("fontNumber.fnt", "98765", p.cx(W - 40), best.y, "panel", 0.35, 1, 0.5);
  Node sc2 = sc.sprite("score.png", p.cx(28), bl.y - 40, "panel", 1, 0, 0.5);
  sc.text("fontNumber.fnt", "12345", p.cx(W - 40), sc2.y, "panel", 0.35, 1, 0.5);
  Node cc = sc.sprite("xulb.png", p.cx(60), p.cy(H / 2 - 10), "panel");
  sc.text("font_level.fnt", "1234", p.cx(W / 2), cc.y - 10, "panel");
  sc.sprite("xuimg.png", p.cx(W - 40), cc.y, "panel");
  const double s = 0.85;
  Pic& r = pic("taisinh.png");
  Pic& m = pic("menu.png");
  // Both buttons are shrunk to stand side by side, so half the drawn size, w * s / 2, is used:
  // this one keeps 10 from the panel's left edge and 25 from its bottom.
  sc.sprite("taisinh.png", p.cx(r.w * s / 2 + 10), p.cy(r.h * s / 2 + 25), "panel", s);
  sc.sprite("menu.png", p.cx(W - 10 - m.w * s / 2), p.cy(m.h * s / 2 + 25), "panel", s);
}

void victoryPanel(Screen& sc) {
  Node p = panelBase(sc);
  double W = p.w, H = p.h;
  Node t = sc.sprite("quaman.png", p.cx(W / 2), p.cy(H + pic("quaman.png").h / 2 - 50), "panel");
  // Hung from the title's bottom edge, so a taller title pushes the coin row down towards the
  // buttons.
  Node cc = sc.sprite("xulb.png", p.cx(60), t.y - t.h / 2 - 40, "panel");
  sc.text("font_level.fnt", "345", p.cx(W / 2), cc.y - 10, "panel");
  sc.sprite("xuimg.png", p.cx(W - 60), cc.y, "panel");
  sc.sprite("mantiep.png", p.cx(W / 2), p.cy(H / 2 + pic("mantiep.png").h / 2 - 40), "panel");
  sc.sprite("menu.png", p.cx(W / 2), p.cy(pic("menu.png").h / 2 + 25), "panel");
}

void pausePanel(Screen& sc) {
  Node p = panelBase(sc);
  double W = p.w, H = p.h;
  sc.sprite("STOP.png", p.cx(W / 2), p.cy(H + pic("STOP.png").h / 2 - 10), "panel");
  // This button and the next stand one button height above and below the middle. With both 80
  // high, their centres are 160 apart and 80 stays free between them.
  sc.sprite("choitiep.png", p.cx(W / 2), p.cy(H / 2 + pic("choitiep.png").h), "panel");
  sc.sprite("menu.png", p.cx(W / 2), p.cy(H / 2 - pic("menu.png").h), "panel");
}

void buyBox(Screen& sc) {
  battle(sc, false, true);
  sc.sprite("nenden.png", 240, 400, "", overlayScale());
  // The same split as for the panels: "boxbody" is the ground the "box" buttons lie on, and both
  // have to keep off the HUD.
  sc.apart("hud", "box");
  sc.apart("hud", "boxbody");
  Node b = sc.sprite("nen_buyItems.png", 240, 400, "boxbody");
  Pic& d = pic("dong.png");
  sc.sprite("dong.png", b.cx(b.w - d.w / 2 - 25), b.cy(b.h - d.h - 15), "box");
  Pic& m = pic("btnmua.png");
  for (int i = 0; i < 2; ++i)
    sc.sprite("btnmua.png", b.cx(m.w / 2 + 90), b.cy(80 * i + 57), "box", 0.8);
}

void warning(Screen& sc) {
  battle(sc, false, true);
  sc.sprite("canhbao_bg.png", 240, 532, "");
}

void character(Screen& sc) {
  sc.sprite("nen_nangcap.jpg", 240, 400, "");
  sc.sprite("light.png", 175, 580, "");
  Node next = sc.sprite("right.png", 480 - pic("right.png").w / 2 - 2, 580 - 70, "ui");
  // Mirrors the right arrow, using that arrow's width for its own distance from the edge.
  sc.sprite("left.png", next.w / 2 + 2, 580 - 70, "ui");
  Node top = sc.sprite("nangcap.png", 310, 800 - pic("nangcap.png").h / 2 - 5, "ui");
  sc.text("font_level.fnt", "30000", top.x - 50, top.y - top.h / 2 + 20, "ui", 0.7, 1, 0.5);
  Node back = sc.sprite("back.png", pic("back.png").w / 2 + 10, pic("back.png").h / 2 + 20, "ui");
  sc.sprite("btnchoi.png", 480 - pic("btnchoi.png").w / 2 - 20, back.y, "ui");
  // Each character's portrait in turn stands where the first is drawn.
  Node por = sc.sprite("Ku1.png", 122, 625, "portrait");
  // Own groups again, since portraits standing in the same place would otherwise be reported
  // against each other.
  sc.box("Ku2.png", 122, 625, "portrait2");
  sc.box("Ku3.png", 122, 625, "portrait3");
  for (const char* g : {"portrait", "portrait2", "portrait3"}) sc.apart(g, "ui");
  Node cur = sc.sprite("Ku_bottom1.png", 100, back.y + 160, "ui", 0.8);
  Node nxt = sc.sprite("Ku_bottom1.png", cur.x + 140, cur.y, "ui", 0.8);
  // Node::w is unscaled, so the 0.8 the picture was drawn at is applied here to reach its right
  // edge.
  sc.sprite("muiten.png", cur.x + cur.w * 0.8 / 2 + 10, cur.y + 30, "ui");
  const char* caps[3] = {"tancong.png", "danh.png", "phongthu.png"};
  double y = por.y - por.h / 2 - 40, pct[3] = {60, 64.7, 100};
  for (int i = 0; i < 3; ++i) {
    // Captions end at one common x and the bars are centred 140 to its right, so a longer caption
    // grows to the left. The bar's filling has no group because it lies on the bar's ground.
    Node c = sc.sprite(caps[i], por.x + 60, y, "ui", 1, 1, 0.5);
    Node f = sc.sprite("HP_nen.png", c.x + 140, c.y, "ui");
    sc.sprite("HP_root.png", f.x, f.y, "", 1, 0.5, 0.5, pct[i]);
    y -= 30;
  }
  Node sm = sc.sprite("sucmanh.png", nxt.x + 120, nxt.y + 70, "ui", 1.2);
  // Anchored at its lower left corner, it starts at the left edge of the picture above, which is
  // drawn at 1.2.
  Node cd = sc.sprite("capdo.png", sm.x - sm.w * 1.2 / 2, sm.y - sm.h / 2 - 30, "ui", 0.8, 0, 0);
  sc.text("fontNumber.fnt", "3", cd.x + cd.w + 10, cd.y - 5, "ui", 0.3, 0, 0);
  Pic& u = pic("btnnangcap.png");
  Node up =
      sc.sprite("btnnangcap.png", nxt.x + 50 + u.w / 2, nxt.y - nxt.h / 2 + 12, "ui", 1, 0.5, 0);
  sc.text("fontNumber.fnt", "3500", up.cx(u.w / 2 + 40), up.cy(25), "upbtn", 0.3);
  // The stars are placed by their centres, so with a width of 30 the first reaches 5 into the
  // portrait's box. The pixel test in check() decides whether that hides anything.
  double ws = pic("sao.png").w;
  for (int j = 0; j < 5; ++j)
    sc.sprite("sao.png", por.x + por.w / 2 + ws * j + 10, por.y - 40, "ui");
}

void shop(Screen& sc) {
  sc.sprite("cuahang.jpg", 240, 400, "");
  // Heights of the four buttons' bottom edges. A button 60 high is drawn 48 high, so the first is
  // centred at 163 + 24 = 187.
  const double base[4] = {163, 303, 446, 587};
  Pic& m = pic("btnmua.png");
  for (int i = 0; i < 4; ++i)
    sc.sprite("btnmua.png", 480 - m.w / 2 - 15, base[i] + m.h * 0.8 / 2, "ui", 0.8);
  Node back = sc.sprite("back.png", pic("back.png").w / 2 + 10, pic("back.png").h / 2 + 10, "ui");
  sc.sprite("btnchoi.png", 480 - pic("btnchoi.png").w / 2 - 20, back.y, "ui");
  sc.text("fontNumber.fnt", "25", 110, 600, "ui", 0.4);
  sc.text("fontNumber.fnt", "5", 110, 460, "ui", 0.4);
}

void home(Screen& sc) {
  sc.sprite("home.jpg", 240, 400, "");
  Node play = sc.sprite("play.png", 240, 130, "ui");
  Pic& o = pic("otherGame.png");
  // Its bottom edge lies 20 below the top of the play button, so the corner buttons have to be
  // narrow enough to pass beside it.
  Node other = sc.sprite("otherGame.png", o.w / 2 + 5, play.y + play.h / 2 + o.h / 2 - 20, "ui");
  sc.sprite("top.png", 480 - pic("top.png").w / 2 - 5, other.y, "ui");
  Node snd = sc.sprite("soundOn.png", pic("soundOn.png").w / 2 + 5,
                       play.y - play.h / 2 - o.h / 2 + 20, "ui");
  sc.sprite("helf.png", 480 - pic("helf.png").w / 2 - 5, snd.y, "ui");
}

void loading(Screen& sc) {
  sc.sprite("nen_dau.jpg", 240, 400, "");
  sc.sprite("progressroot1.png", 240, 170, "", 1, 0.5, 0.5, 60);
  sc.sprite("progress1.png", 240, 200, "ui");
}

void gameType(Screen& sc) {
  sc.sprite("nen_chonkieu.jpg", 240, 400, "");
  sc.sprite("kieutudo.png", 240, 300, "ui");
  sc.sprite("kieuthuong.png", 240, 580, "ui");
  double w = pic("back.png").w;
  sc.sprite("back.png", 480 - w / 2 - 10, w / 2 + 10, "ui");
}

// scroll is the frame height of the map's bottom edge: 0 shows its lowest part, and a negative
// value moves the map down to show what is higher. For a map 3400 high, 800 - 3400 = -2600 brings
// its top edge to the top of the frame. The pieces have no group, since most of the map is meant
// to lie outside the frame.
void map(Screen& sc, double scroll) {
  sc.sprite("nen_bando.jpg", 240, 400, "");
  double lower = pic("dong2.png").h;
  sc.sprite("dong2.png", 240, scroll, "", 1, 0.5, 0);
  sc.sprite("dong1.png", 240, scroll + lower, "", 1, 0.5, 0);
  // Centres measured from the bottom of the joined map. At scroll -1400, the entry at 1697 is
  // drawn at 297.
  const double pos[10][2] = {{137, 209},  {145, 510},  {170, 890},  {305, 1153}, {145, 1449},
                             {129, 1697}, {201, 2041}, {177, 2457}, {225, 2825}, {177, 3161}};
  for (int i = 0; i < 10; ++i) {
    std::string f = "plan" + std::to_string(i + 2) + ".png";
    Node n = sc.sprite(f, pos[i][0], scroll + pos[i][1], "");
    if (i > 1) sc.sprite("UI_HandBook_Part2-copy-2.png", n.cx(n.w / 2), n.cy(n.h / 2), "");
  }
  double w = pic("back.png").w;
  sc.sprite("back.png", 480 - w / 2 - 10, w / 2 + 10, "");
}

// Every screen at half size in one picture, six to a row, each under its name.
void contactSheet(const std::vector<std::string>& names, const std::string& outDir,
                  const std::string& language) {
  // cw and ch are half the frame size and belong with the 0.5 scale below.
  const int cols = 6, cw = 240, ch = 400, head = 34, pad = 12;
  // Rounds up so a part row gets its place: 18 names give 23 / 6 = 3 rows, and 19 would give 4.
  const int rows = static_cast<int>((names.size() + cols - 1) / cols);
  art::Canvas sheet(pad + cols * (cw + pad), head + pad + rows * (ch + head + pad));
  sheet.clear(art::hex("#20222c"));
  art::TextStyle t;
  t.size = 20;
  t.fill = art::hex("#e8ecf8");
  art::textAt(sheet.cr(), "Pelvaro: " + language, pad, 26, t);
  t.size = 16;
  for (size_t i = 0; i < names.size(); ++i) {
    // Fills row by row. Entry 7 is column 1, row 1, so x = 12 + 252 = 264 and y = 46 + 446 = 492.
    const int x = pad + static_cast<int>(i % cols) * (cw + pad);
    const int y = head + pad + static_cast<int>(i / cols) * (ch + head + pad);
    art::textAt(sheet.cr(), names[i], x, y + 20, t);
    // Reads back the files that Screen::save wrote, so the screens have to be saved first. A file
    // that can't be read leaves its place empty.
    cairo_surface_t* shot =
        cairo_image_surface_create_from_png((outDir + "/" + names[i] + ".png").c_str());
    if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS) {
      cairo_t* cr = sheet.cr();
      cairo_save(cr);
      cairo_translate(cr, x, y + head - 6);
      cairo_scale(cr, 0.5, 0.5);
      cairo_set_source_surface(cr, shot, 0, 0);
      // The filter belongs to the source pattern, so it has to be set after the source; setting a
      // new source would lose it.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(shot);
  }
  sheet.savePng(outDir + "/sheet.png");
}

// Call it once no Screen is left, because their boxes point into g_pics. Clearing the maps keeps a
// later call from destroying a surface twice.
void releaseAll() {
  for (auto& [name, p] : g_pics)
    if (p.s) cairo_surface_destroy(p.s);
  for (auto& [name, f] : g_fonts)
    if (f.page) cairo_surface_destroy(f.page);
  g_pics.clear();
  g_fonts.clear();
}

void single(Screen& sc, const std::string& bg) {
  sc.sprite(bg, 240, 400, "");
  Pic& b = pic("back.png");
  sc.sprite("back.png", 480 - b.w / 2 - 10, b.h / 2 + 10, "ui");
}

}  // namespace

// Exits with 2 for wrong arguments, and with 1 for an error as well as for layout problems, so a
// test run fails in both cases.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <asset dir> <out dir> [LANG]\n", argv[0]);
    return 2;
  }
  dir = argv[1];
  std::string out = argv[2];
  const std::string language = argc == 4 ? argv[3] : "en";
  // "en" names the pictures in the asset folder itself, so localeDir stays empty and pic() skips
  // the language lookup.
  if (language != "en") localeDir = dir + "/locale/" + language;
  try {
    // Plain function pointers are enough, as the lambdas in the table capture nothing. The name
    // also becomes the file name of the screen's PNG.
    struct Entry {
      const char* name;
      void (*fn)(Screen&);
    } screens[] = {
        {"home", home},
        {"loading", loading},
        {"battle_story", [](Screen& s) { battle(s, false, true); }},
        {"battle_free", [](Screen& s) { battle(s, true, false); }},
        {"warning", warning},
        {"panel_defeat", defeatPanel},
        {"panel_gameover", gameOverPanel},
        {"panel_victory", victoryPanel},
        {"panel_pause", pausePanel},
        {"buy_box", buyBox},
        {"character", character},
        {"shop", shop},
        {"game_type", gameType},
        {"map_bottom", [](Screen& s) { map(s, 0); }},
        {"map_middle", [](Screen& s) { map(s, -1400); }},
        {"map_top", [](Screen& s) { map(s, 800 - pic("dong1.png").h - pic("dong2.png").h); }},
        {"help", [](Screen& s) { single(s, "helfScene.jpg"); }},
        {"ending", [](Screen& s) { single(s, "ketthucgame.jpg"); }},
    };
    std::vector<std::string> names;
    for (const Entry& e : screens) {
      // A fresh canvas and fresh boxes for each screen; the pictures and fonts stay cached from
      // one to the next.
      Screen sc(e.name);
      e.fn(sc);
      sc.save(out);
      names.push_back(e.name);
    }
    contactSheet(names, out, language);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelvaro_ui_preview: %s\n", e.what());
    // The Screen in work has already been destroyed when the exception arrives here, so the caches
    // can go.
    releaseAll();
    return 1;
  }
  releaseAll();
  std::printf("%s: %d layout problem(s)\n", language.c_str(), problems);
  return problems == 0 ? 0 : 1;
}
