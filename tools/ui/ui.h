// The UI picture generator: buttons, panels, captions, bars, icons and the
// full-screen backgrounds, drawn from the tables in assets/ui.
#pragma once

#include "art.h"
#include "po.h"
#include "source.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui {

using art::Rgba;

// Plain white, and no colour at all (no second fill, no outline).
inline const Rgba kWhite{1, 1, 1, 1};
inline const Rgba kNone{0, 0, 0, 0};

// One row of pictures.txt.
struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::string kind, style, caption;
  std::map<std::string, std::string> opts;
  art::Row row;  // for error messages naming the line

  bool has(const std::string& key) const { return opts.count(key) != 0; }
  std::string opt(const std::string& key, const std::string& def = "") const;
  double num(const std::string& key, double def) const;
  bool jpg() const;
};

// One row of maps.txt.
struct MapLook {
  int map = 0;
  Rgba deep, haze, nebula1, nebula2, stars;
  int count = 0;
  std::string feature;
  uint32_t seed = 0;
};

// One text the pictures show, as the translators get it: a picture's caption or
// sub-caption (its context the picture's name), or a line of text.txt (its context
// the row's key).
struct Text {
  std::string context, id;
  std::string plural;  // a count's plural form ("+%d BOMBS"), "" for other texts
  std::string note;    // for the translators: where it stands and how much room it has
  std::string where;   // "pictures.txt:37"
};

// Everything the drawing routines may read.
struct Sources {
  std::string dir;
  art::Palette palette;
  art::Params layout;
  art::Params text;
  std::vector<Picture> pictures;
  std::map<int, MapLook> maps;
  std::vector<Text> texts;  // pictures.txt's, then text.txt's, in the files' order

  // The language being drawn: null for English, the source.
  const art::Catalog* catalog = nullptr;
  // The texts said since it was last cleared, by context and id: the words a picture holds.
  mutable std::set<std::pair<std::string, std::string>> said;

  const Picture& picture(const std::string& name) const;  // throws naming pictures.txt
  Rgba col(const std::string& name) const { return palette[name]; }
  // Layout entry "key" as numbers (cells after the key).
  double lay(const std::string& key, size_t cell = 1) const;

  // The words to draw, in the language being drawn (English where it has none). A text
  // that is not in the table throws: every word drawn reaches the translators.
  std::string say(const std::string& context, const std::string& id) const;
  // A picture's words: its caption ("caption") or the option `key` ("sub", "line1", ...);
  // numbers and the game's name stay as they are. Every option with letters is a text,
  // but for those that name a drawing choice (isWordless).
  std::string say(const Picture& p, const std::string& key) const;
  std::string caption(const Picture& p) const { return say(p, "caption"); }
  std::string sub(const Picture& p) const { return say(p, "sub"); }
  // Line 1 or 2 of a row of text.txt.
  std::string line(const std::string& key, int n) const;
  // A count row of text.txt for n, "%d" replaced by n, in the language's plural form.
  std::string count(const std::string& key, long n) const;
  // The translation of a table text, or null where the language has none.
  const art::Message* translation(const Text& t) const;
};

Sources loadSources(const std::string& dir);

// True when the text holds a letter: texts without (numbers, "!") are not translated.
bool hasLetters(const std::string& text);
// Options of pictures.txt that choose how a picture is drawn, never words it shows.
bool isWordless(const std::string& option);
// The table as a gettext template (POT), in table order.
std::string potTemplate(const Sources& s);

// Button colours of a style name ("green", "blue", ...).
struct Style {
  Rgba top, bot, lip;
};
Style style(const Sources& s, const std::string& name);

// ---- shared drawing (canvas coordinates: origin top left, y down)

// Text with the house outline, centred at (cx, cy) on its capitals. Given a width it
// shrinks to fit it; given a height too, a text that would shrink far is broken onto two
// lines instead, and the ink (outline and marks above the capitals included) stays
// inside maxWidth x maxHeight.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgba fill,
           Rgba fill2 = {0, 0, 0, 0}, double outline = 4, double maxWidth = 0,
           double maxHeight = 0);
// Same on one line, left or right aligned on x, shrunk to maxWidth if given.
void labelLeft(cairo_t* cr, const std::string& text, double x, double cy, double size, Rgba fill,
               Rgba fill2 = {0, 0, 0, 0}, double outline = 4, double maxWidth = 0);
void labelRight(cairo_t* cr, const std::string& text, double x, double cy, double size, Rgba fill,
                Rgba fill2 = {0, 0, 0, 0}, double outline = 4, double maxWidth = 0);
double textWidth(cairo_t* cr, const std::string& text, double size);

// A text drawn smaller than asked or on two lines, for the generator's report of words
// longer than their room. Collected while a list is given (null: none).
struct FitNote {
  std::string text;
  double scale;  // the size drawn over the size asked for
  int lines;
};
void collectFitNotes(std::vector<FitNote>* notes);
// Tells the list of a fit made by hand (lines set at one size).
void noteFit(const std::string& text, double scale, int lines);

// A glossy rounded body with a darker lip under it and the dark outline.
void pill(cairo_t* cr, double x, double y, double w, double h, double r, const Style& st,
          double lip = 5, double outline = 4);
// A round button body.
void disc(cairo_t* cr, double cx, double cy, double r, const Style& st, double lip = 4,
          double outline = 4);
// A dark translucent plate with a light rim (rows, sockets, panels inside pictures).
void plate(cairo_t* cr, const Sources& s, double x, double y, double w, double h, double r,
           double alpha = 1);

// A padlock filling a w x h box centred at (cx, cy).
void drawPadlock(cairo_t* cr, const Sources& s, double cx, double cy, double w, double h);
// Icons, drawn to fit a box of `size` centred at (cx, cy).
void icon(cairo_t* cr, const Sources& s, const std::string& name, double cx, double cy,
          double size);

// Space fill for a rectangle: deep colour, noise nebula, stars. Wraps vertically with
// period `wrapH` when it is > 0 (the battle tiles).
struct SpaceLook {
  Rgba deep, haze, nebula1, nebula2, stars;
  int count = 200;
  uint32_t seed = 1;
  double nebula = 1;  // strength of the clouds
};
void space(art::Canvas& c, const SpaceLook& look, int wrapH = 0);
// A planet ball with shading, optional bands and ring.
struct PlanetLook {
  Rgba base, light, dark, band;
  int bands = 0;
  bool ring = false;
  Rgba ring1, ring2;
  int craters = 0;
  bool cracks = false;
  uint32_t seed = 1;
  double ringTilt = 0.28;
  double ringSpan = 1.9;  // ring radius over ball radius
};
void planetBall(cairo_t* cr, double cx, double cy, double r, const PlanetLook& p,
                double outline = 4);
PlanetLook planetLook(int n);

// ---- the drawing routines, one per kind
using DrawFn = void (*)(art::Canvas&, const Picture&, const Sources&);
DrawFn drawer(const std::string& kind);  // null for an unknown kind

void drawButton(art::Canvas&, const Picture&, const Sources&);
void drawRound(art::Canvas&, const Picture&, const Sources&);
void drawRibbon(art::Canvas&, const Picture&, const Sources&);
void drawCaption(art::Canvas&, const Picture&, const Sources&);
void drawPanel(art::Canvas&, const Picture&, const Sources&);
void drawBarFrame(art::Canvas&, const Picture&, const Sources&);
void drawBarFill(art::Canvas&, const Picture&, const Sources&);
void drawCoin(art::Canvas&, const Picture&, const Sources&);
void drawSpecial(art::Canvas&, const Picture&, const Sources&);
void drawHudIcon(art::Canvas&, const Picture&, const Sources&);
void drawTimer(art::Canvas&, const Picture&, const Sources&);
void drawOverlay(art::Canvas&, const Picture&, const Sources&);
void drawWarning(art::Canvas&, const Picture&, const Sources&);
void drawArrow(art::Canvas&, const Picture&, const Sources&);
void drawTopUp(art::Canvas&, const Picture&, const Sources&);
void drawUpgrade(art::Canvas&, const Picture&, const Sources&);
void drawMaxBadge(art::Canvas&, const Picture&, const Sources&);
void drawModeButton(art::Canvas&, const Picture&, const Sources&);
void drawLock(art::Canvas&, const Picture&, const Sources&);
void drawLoadFrame(art::Canvas&, const Picture&, const Sources&);
void drawBuyBox(art::Canvas&, const Picture&, const Sources&);
void drawPlanet(art::Canvas&, const Picture&, const Sources&);
void drawMapStrip(art::Canvas&, const Picture&, const Sources&);
void drawBattle(art::Canvas&, const Picture&, const Sources&);
void drawShop(art::Canvas&, const Picture&, const Sources&);
void drawLoading(art::Canvas&, const Picture&, const Sources&);
void drawHome(art::Canvas&, const Picture&, const Sources&);
void drawGameType(art::Canvas&, const Picture&, const Sources&);
void drawMapBg(art::Canvas&, const Picture&, const Sources&);
void drawUpgradeBg(art::Canvas&, const Picture&, const Sources&);
void drawHelp(art::Canvas&, const Picture&, const Sources&);
void drawEnding(art::Canvas&, const Picture&, const Sources&);
void drawNotice(art::Canvas&, const Picture&, const Sources&);
void drawBoard(art::Canvas&, const Picture&, const Sources&);
void drawDock(art::Canvas&, const Picture&, const Sources&);
void drawFocusRing(art::Canvas&, const Picture&, const Sources&);

}  // namespace ui
