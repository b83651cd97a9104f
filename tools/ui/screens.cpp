// Full-screen backgrounds and the two pictures that print a price list (buy box, shop).
// Layout numbers from layout.txt are in the game's frame (y up); canvas y = height - y.
#include <algorithm>
#include <cmath>

#include "ui.h"

namespace ui {

using namespace art;

namespace {

// Title text in the house style: gold gradient, thick outline, soft glow behind.
void title(cairo_t* cr, const Sources& s, const std::string& text, double cx, double cy,
           double size, double maxW, double maxH = 0) {
  glow(cr, cx, cy, size * 2.2, rgba(1, 0.8, 0.4, 0.22));
  label(cr, text, cx, cy, size, s.col("text.gold"), s.col("text.gold2"), size * 0.1, maxW, maxH);
}

void panelBox(cairo_t* cr, const Sources& s, double x, double y, double w, double h, double r) {
  cairo_new_path(cr);
  roundedRect(cr, x, y, w, h, r);
  fillOutlined(cr, linear(0, y, 0, y + h, s.col("panel.top"), s.col("panel.bot")), 5);
  cairo_new_path(cr);
  roundedRect(cr, x + 12, y + 12, w - 24, h - 24, r - 8);
  stroke(cr, withAlpha(s.col("panel.rim"), 0.7), 2.5);
}

void backdrop(Canvas& c, uint32_t seed, const std::string& deep, const std::string& haze,
              const std::string& n1, const std::string& n2, int stars = 260) {
  SpaceLook look{hex(deep), hex(haze), hex(n1), hex(n2), hex("#e8f0ff"), stars, seed, 1};
  space(c, look, 0);
}

}  // namespace

void drawBuyBox(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double W = p.w, H = p.h;
  const Picture& btn = s.picture("btnmua.png");
  const Picture& close = s.picture("dong.png");
  double sc = s.lay("buybox.scale"), left = s.lay("buybox.left");
  double bx0 = left + btn.w / 2.0 - btn.w * sc / 2, bx1 = bx0 + btn.w * sc;
  double bh = btn.h * sc;
  panelBox(cr, s, 2.5, 2.5, W - 5, H - 5, 30);
  // The close button stands at (W - w/2 - 25, H - h - 15) in the box, y up.
  double closeLeft = W - close.w - 25, closeTop = H - (H - close.h - 15 + close.h / 2.0);
  double titleW = closeLeft - 30;
  title(cr, s, s.caption(p), 20 + titleW / 2, closeTop + close.h / 2.0 - 2, 32, titleW,
        close.h + 8);
  for (int i = 1; i <= 2; ++i) {
    const art::Row& r = s.layout.row("buybox.row" + std::to_string(i));
    double mid = H - r.num(1);
    int price = r.integer(3), count = r.integer(4);
    std::string item = r.at(2);
    if (mid - bh / 2 < closeTop + close.h + 4)
      r.fail("buy row runs into the close button of nen_buyItems.png");
    plate(cr, s, 16, mid - bh / 2 - 6, W - 32, bh + 12, 18);
    icon(cr, s, item, bx0 / 2 + 8, mid, std::min(58.0, bh));
    double tx = bx1 + 12, tw = W - 24 - tx;
    std::string what = s.count(item == "bomb" ? "count.bomb" : "count.laser", count);
    labelLeft(cr, what, tx, mid - 15, 22, kWhite, s.col("text.cool"), 3, tw);
    icon(cr, s, "coin", tx + 14, mid + 16, 26);
    labelLeft(cr, std::to_string(price), tx + 30, mid + 16, 28, s.col("text.gold"),
              s.col("text.gold2"), 3.5);
  }
}

void drawShop(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 7070, "#0a0a26", "#1a1448", "#4a2a9a", "#d0609a");
  cairo_t* cr = c.cr();
  const double H = p.h;
  const Picture& btn = s.picture("btnmua.png");
  double sc = s.lay("shop.scale"), right = s.lay("shop.right");
  double bw = btn.w * sc, bh = btn.h * sc;
  double bx0 = 480 - btn.w / 2.0 - right - bw / 2;
  // Title banner.
  panelBox(cr, s, 110, 18, 260, 84, 28);
  title(cr, s, s.caption(p), 240, 60, 50, 220, 70);
  // Two columns: goods on the left, contents, price and the buy button on the right. The
  // counters of the latest purchase stand in the left column of the two single packs, so
  // those two rows share one "last buy" plate there.
  const double bombsX = s.lay("shop.bombs", 1), bombsY = H - s.lay("shop.bombs", 2);
  const double lasersX = s.lay("shop.lasers", 1), lasersY = H - s.lay("shop.lasers", 2);
  const double colL = 14, colSplit = 150, colR = 466;
  double prevBot = 104;
  double lastTop = 1e9, lastBot = -1e9;
  for (int i = 4; i >= 1; --i) {
    const art::Row& r = s.layout.row("shop.row" + std::to_string(i));
    double base = r.num(1);
    int price = r.integer(2), bombs = r.integer(3), lasers = r.integer(4);
    double top = H - base - bh - 18, bot = H - base + 18, mid = H - base - bh / 2;
    if (top < prevBot + 8) r.fail("shop rows overlap each other or the title");
    prevBot = bot;
    if (bx0 < colSplit + 150) r.fail("shop buy buttons leave no room for the prices");
    plate(cr, s, colSplit + 6, top, colR - colSplit - 6, bot - top, 20);
    cairo_new_path(cr);
    roundedRect(cr, bx0 - 6, mid - bh / 2 - 6, bw + 12, bh + 12, 16);
    fill(cr, withAlpha(s.col("ink"), 0.5));
    bool single = bombs == 0 || lasers == 0;
    if (single) {
      lastTop = std::min(lastTop, top);
      lastBot = std::max(lastBot, bot);
    } else {
      plate(cr, s, colL, top, colSplit - colL, bot - top, 20);
      icon(cr, s, "bomb", 56, mid - 2, 50);
      icon(cr, s, "laser", 110, mid + 2, 50);
    }
    // Contents, then the price with a coin.
    double tx = colSplit + 18, tw = bx0 - tx - 8;
    std::vector<std::string> lines;
    if (bombs > 0) lines.push_back(s.count("count.bomb", bombs));
    if (lasers > 0) lines.push_back(s.count("count.laser", lasers));
    double y = mid - (lines.size() == 2 ? 30 : 16);
    for (const std::string& l : lines) {
      labelLeft(cr, l, tx, y, 24, kWhite, s.col("text.cool"), 3, tw);
      y += 26;
    }
    icon(cr, s, "coin", tx + 15, mid + 25, 30);
    labelLeft(cr, std::to_string(price), tx + 32, mid + 25, 32, s.col("text.gold"),
              s.col("text.gold2"), 3.5);
  }
  if (lastBot < lastTop || lasersY < lastTop || bombsY > lastBot)
    throw Error("the shop's counters are not beside its single packs");
  plate(cr, s, colL, lastTop, colSplit - colL, lastBot - lastTop, 20);
  label(cr, s.line("shop.last", 1), (colL + colSplit) / 2, lastTop + 24, 20, s.col("text.gold"),
        s.col("text.gold2"), 3, colSplit - colL - 16, 40);
  for (int k = 0; k < 2; ++k) {
    double x = k ? lasersX : bombsX, y = k ? lasersY : bombsY;
    icon(cr, s, k ? "laser" : "bomb", colL + 34, y, 46);
    cairo_new_path(cr);
    roundedRect(cr, x - 30, y - 21, 60, 42, 21);
    fillOutlined(cr, withAlpha(s.col("ink"), 0.9), 3, s.col("gold.bot"));
  }
}

void drawLoading(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 1111, "#070a28", "#161a52", "#2a5ab0", "#b04ad0", 300);
  cairo_t* cr = c.cr();
  PlanetLook big = planetLook(5);
  planetBall(cr, 400, 120, 60, big, 4);
  // The home world's horizon, below the loading bar.
  PlanetLook home = planetLook(1);
  planetBall(cr, 240, 1190, 480, home, 6);
  glow(cr, 240, 250, 200, rgba(0.5, 0.6, 1, 0.18));
  title(cr, s, s.caption(p), 240, 250, 82, 440);
  // A dark track where the bar fills, seen through the frame's window until it is full.
  const Picture& fillPic = s.picture("progressroot1.png");
  double tx = s.lay("load.frame", 1), ty = p.h - (s.lay("load.frame", 2) - s.lay("load.drop"));
  cairo_new_path(cr);
  roundedRect(cr, tx - fillPic.w / 2.0, ty - fillPic.h / 2.0, fillPic.w, fillPic.h,
              fillPic.h / 2.0);
  fill(cr, hex("#070820"));
  label(cr, s.line("loading.1", 1), 240, 330, 28, kWhite, s.col("text.cool"), 3.5, 440);
}

void drawHome(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 2222, "#080a2e", "#1a1a5a", "#3a4ac0", "#c04ab0", 300);
  cairo_t* cr = c.cr();
  PlanetLook a = planetLook(7);
  planetBall(cr, 410, 90, 56, a, 4);
  PlanetLook b = planetLook(2);
  planetBall(cr, 80, 380, 44, b, 4);
  // A large planet horizon under the buttons.
  PlanetLook h = planetLook(1);
  planetBall(cr, 240, 1180, 520, h, 6);
  glow(cr, 240, 230, 220, rgba(0.5, 0.6, 1, 0.2));
  title(cr, s, s.caption(p), 240, 220, 84, 440);
  label(cr, s.line("home.1", 1), 240, 298, 30, kWhite, s.col("text.cool"), 3.5, 440);
  // A comet streak for some motion.
  Pattern g = linear(300, 420, 440, 330);
  g.stop(0, rgba(1, 1, 1, 0.9)).stop(1, rgba(0.6, 0.8, 1, 0));
  cairo_new_path(cr);
  polygon(cr, {300, 416, 440, 326, 444, 334, 304, 424});
  fill(cr, g);
  glow(cr, 302, 420, 16, rgba(1, 1, 1, 0.9));
}

void drawGameType(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 3333, "#0a0828", "#221454", "#5a2ab0", "#2a9ad0");
  cairo_t* cr = c.cr();
  // Planets keep clear of the buttons and of the back button at the lower right.
  PlanetLook a = planetLook(6);
  planetBall(cr, 40, 720, 80, a, 4);
  PlanetLook b = planetLook(4);
  planetBall(cr, 446, 372, 26, b, 3);
  title(cr, s, s.caption(p), 240, 70, 54, 440);
  label(cr, s.line("gametype.1", 1), 240, 118, 22, kWhite, s.col("text.cool"), 3, 440);
  // "OR" between the two buttons (story at y 580, free play at y 300): a round badge that
  // grows sideways into a pill for a longer word.
  const std::string orWord = s.line("gametype.or", 1);
  const double orW = std::min(200.0, std::max(60.0, textWidth(cr, orWord, 24) + 30));
  cairo_new_path(cr);
  roundedRect(cr, 240 - orW / 2, 800 - 440 - 30, orW, 60, 30);
  fillOutlined(cr, withAlpha(s.col("ink"), 0.8), 4, s.col("gold.bot"));
  label(cr, orWord, 240, 800 - 440, 24, s.col("text.gold"), kNone, 3, orW - 8, 44);
}

void drawUpgradeBg(Canvas& c, const Picture&, const Sources& s) {
  backdrop(c, 4444, "#0a0c2a", "#1a1f58", "#3a3ab0", "#2ab0c0");
  cairo_t* cr = c.cr();
  // Stage under the portrait, which stands on y 502 and is 136 wide.
  cairo_new_path(cr);
  ellipse(cr, 122, 800 - 502, 84, 18);
  fill(cr, radial(122, 800 - 502, 84, rgba(0.6, 0.8, 1, 0.45), rgba(0.6, 0.8, 1, 0)));
  // Launch pads under the two fire previews (y 215 in the frame).
  for (int i = 0; i < 2; ++i) {
    double x = i ? 240 : 100, y = 800 - 175;
    cairo_new_path(cr);
    ellipse(cr, x, y, 56, 14);
    fillOutlined(cr, withAlpha(s.col("panel.top"), 0.9), 3, s.col("panel.rim"));
  }
  // A plate behind the three stat rows (y 460, 430 and 400 in the frame).
  plate(cr, s, 30, 800 - 478, 432, 96, 20, 0.8);
  // A plate behind the coin balance at the top.
  plate(cr, s, 96, 16, 260, 60, 22, 0.9);
}

void drawHelp(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 5555, "#080a26", "#161a4a", "#2a4a9a", "#6a3ab0", 200);
  cairo_t* cr = c.cr();
  title(cr, s, s.caption(p), 240, 56, 50, 440);
  const double top = 104, rowH = 66;
  for (int i = 1; i <= 9; ++i) {
    const std::string key = "help." + std::to_string(i);
    double y = top + (i - 1) * rowH;
    plate(cr, s, 16, y, 448, rowH - 8, 18, 0.85);
    double mid = y + (rowH - 8) / 2;
    icon(cr, s, s.text.row(key).at(1), 52, mid, 44);
    labelLeft(cr, s.line(key, 1), 92, mid - 12, 25, s.col("text.gold"), s.col("text.gold2"), 3,
              360);
    labelLeft(cr, s.line(key, 2), 92, mid + 14, 21, kWhite, s.col("text.cool"), 2.5, 360);
  }
}

void drawEnding(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 6666, "#0a0822", "#241450", "#c07a2a", "#e04ab0", 340);
  cairo_t* cr = c.cr();
  PlanetLook a = planetLook(10);
  planetBall(cr, 400, 130, 64, a, 4);
  PlanetLook b = planetLook(1);
  planetBall(cr, 240, 1040, 360, b, 6);
  Rng rng(8080);
  for (int i = 0; i < 70; ++i) {
    double x = rng.uniform(10, 470), y = rng.uniform(150, 560);
    static const char* confetti[] = {"#ff5a6a", "#ffd43a", "#5ad1ff", "#8ef06a", "#d59bff"};
    Rgba col = hex(confetti[rng.range(0, 4)]);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rng.uniform(0, M_PI));
    cairo_new_path(cr);
    cairo_rectangle(cr, -5, -2.5, 10, 5);
    fill(cr, col);
    cairo_restore(cr);
  }
  glow(cr, 240, 330, 150, rgba(1, 0.85, 0.4, 0.35));
  icon(cr, s, "trophy", 240, 330, 170);
  // Two lines of the title keep clear of the trophy below (its top at y 245).
  title(cr, s, s.caption(p), 240, 200, 76, 440, 84);
  double y = 470;
  for (int i = 1; i <= 2; ++i) {
    const std::string key = "ending." + std::to_string(i);
    label(cr, s.line(key, 1), 240, y, 28, kWhite, s.col("text.cool"), 3.5, 440);
    label(cr, s.line(key, 2), 240, y + 38, 28, kWhite, s.col("text.cool"), 3.5, 440);
    y += 96;
  }
}

// A dialog or notice of the desktop's pages: the panel, its title, up to four
// lines of text under it and, at the bottom, `foot` units left clear for the
// buttons the game puts there.
void drawNotice(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  const double W = p.w, H = p.h;
  const double foot = p.num("foot", 0);
  panelBox(cr, s, 2.5, 2.5, W - 5, H - 5, 30);
  title(cr, s, s.caption(p), W / 2, 44, 32, W - 60);
  // The lines are one message: all at the size the longest of them fits.
  std::vector<std::string> lines;
  double size = 24;
  for (int i = 1; i <= 4; ++i) {
    const std::string key = "line" + std::to_string(i);
    if (!p.has(key)) continue;
    lines.push_back(s.say(p, key));
    size = std::min(size, fitTextSize(cr, lines.back(), Font::Bold, 24, W - 56));
  }
  double y = 96;
  for (const std::string& text : lines) {
    if (y + 14 > H - foot) p.row.fail(p.name + ": its lines run into the buttons' room");
    label(cr, text, W / 2, y, size, kWhite, s.col("text.cool"), 3, W - 50);
    y += 36;
  }
  for (const std::string& text : lines)
    if (fitTextSize(cr, text, Font::Bold, 24, W - 56) == size) noteFit(text, size / 24, 1);
}

// The score board: the title, the columns' captions and ten row plates that
// the game fills (row centres and columns from layout.txt).
void drawBoard(Canvas& c, const Picture& p, const Sources& s) {
  backdrop(c, 7373, "#080a26", "#161a4a", "#3a2a8a", "#1a6a9a", 220);
  cairo_t* cr = c.cr();
  title(cr, s, s.caption(p), 240, 56, 50, 440);
  const double first = 800 - s.lay("board.first"), step = s.lay("board.step");
  const double header = 800 - s.lay("board.header");
  const Rgba gold = s.col("text.gold"), gold2 = s.col("text.gold2");
  label(cr, s.say(p, "rank"), s.lay("board.rank"), header, 20, gold, gold2, 2.5);
  label(cr, s.say(p, "pilot"), s.lay("board.pilot"), header, 20, gold, gold2, 2.5, 70);
  label(cr, s.say(p, "level"), s.lay("board.level"), header, 20, gold, gold2, 2.5, 40);
  labelRight(cr, s.say(p, "score"), s.lay("board.score"), header, 20, gold, gold2, 2.5, 96);
  label(cr, s.say(p, "date"), s.lay("board.date"), header, 20, gold, gold2, 2.5, 120);
  const double rowH = step - 6;
  for (int i = 0; i < 10; ++i) {
    const double mid = first + i * step;
    plate(cr, s, 12, mid - rowH / 2, 456, rowH, 16, 0.8);
  }
}

// A strip across the frame that controls sit on (the watch bar).
void drawDock(Canvas& c, const Picture& p, const Sources& s) {
  cairo_t* cr = c.cr();
  plate(cr, s, 4, 4, p.w - 8, p.h - 8, 22, 0.9);
}

}  // namespace ui
