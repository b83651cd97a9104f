// Shared declarations of the actor and effect picture generator.
#pragma once

#include "art.h"
#include "source.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace actors {

// One row of pictures.txt: "name w h drawer key=value ...". Every key must be read by the
// drawer; a leftover key is reported as a typo.
class Pic {
 public:
  Pic(const art::Row& row, const art::Palette& palette);

  const std::string& name() const { return name_; }
  int w() const { return w_; }
  int h() const { return h_; }
  const std::string& drawer() const { return drawer_; }

  bool has(const std::string& key) const { return kv_.count(key) != 0; }
  std::string str(const std::string& key) const;
  std::string str(const std::string& key, const std::string& def) const;
  double num(const std::string& key) const;
  double num(const std::string& key, double def) const;
  int integer(const std::string& key) const;
  int integer(const std::string& key, int def) const;
  art::Rgba colour(const std::string& key) const;
  art::Rgba colour(const std::string& key, const std::string& def) const;
  // A palette colour by name, not through a key.
  art::Rgba pal(const std::string& name) const;

  void checkAllUsed() const;
  [[noreturn]] void fail(const std::string& why) const;

 private:
  const art::Row& row_;
  const art::Palette& palette_;
  std::string name_, drawer_;
  int w_ = 0, h_ = 0;
  std::map<std::string, std::string> kv_;
  mutable std::set<std::string> used_;
};

using Drawer = void (*)(art::Canvas&, const Pic&);

// Every picture of the table, drawn in memory (in table order).
struct Picture {
  std::string name;
  std::unique_ptr<art::Canvas> canvas;
};
// Reads <src>/palette.txt and <src>/pictures.txt (or `table`) and draws every row. Throws
// art::Error naming the file (and line) on any bad source.
std::vector<Picture> render(const std::string& src);
std::vector<Picture> render(const std::string& src, const std::string& table);
// Writes the pictures as PNG files into out.
void write(const std::vector<Picture>& pictures, const std::string& out);

// Drawers, by the name used in pictures.txt.
void drawPilot(art::Canvas& c, const Pic& p);     // Ku_bottom%d(A)
void drawPortrait(art::Canvas& c, const Pic& p);  // Ku%d
void drawAvatar(art::Canvas& c, const Pic& p);    // a%d
void drawIcon(art::Canvas& c, const Pic& p);      // the desktop icon
void drawPlayerBullet(art::Canvas& c, const Pic& p);
void drawEnemyBullet(art::Canvas& c, const Pic& p);
void drawCreature(art::Canvas& c, const Pic& p);  // monsters and bosses
void drawExplosion(art::Canvas& c, const Pic& p);
void drawShield(art::Canvas& c, const Pic& p);
void drawAura(art::Canvas& c, const Pic& p);
void drawLaserBorder(art::Canvas& c, const Pic& p);
void drawLaserBody(art::Canvas& c, const Pic& p);
void drawSpotlight(art::Canvas& c, const Pic& p);
void drawExhaust(art::Canvas& c, const Pic& p);
void drawCoin(art::Canvas& c, const Pic& p);
void drawItem(art::Canvas& c, const Pic& p);
void drawRocket(art::Canvas& c, const Pic& p);
void drawRocketSight(art::Canvas& c, const Pic& p);
void drawStar(art::Canvas& c, const Pic& p);
void drawArrow(art::Canvas& c, const Pic& p);

// Small shared helpers.
// Mirrors what is drawn next left to right about the line x = cx.
void mirrorX(cairo_t* cr, double cx);
// Closed smooth path around a spine {x0, y0, x1, y1, ...}: point i lies halfWidth[i] to each
// side of the spine, across its direction there.
void spineOutline(cairo_t* cr, const std::vector<double>& spine,
                  const std::vector<double>& halfWidth);
// Vertical light-to-dark shading of a base colour between y0 and y1.
art::Pattern shade(art::Rgba base, double y0, double y1, double light = 0.3, double dark = 0.18);
// Round shading lit from the upper left.
art::Pattern ball(art::Rgba base, double cx, double cy, double r, double light = 0.45,
                  double dark = 0.2);

}  // namespace actors
