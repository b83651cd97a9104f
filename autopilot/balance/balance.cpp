// The balance sheet: the autopilot plays each story map with each character at
// levels 1, 4 and 7 from fixed seeds, two bombs and two lasers and no coins for
// a rebirth, and the outcome of each battle goes into a Markdown table and a
// picture. Each battle runs in a child process of its own, several at once.
//   pelvaro_balance --assets DIR --out DIR [--seeds 1,2,3,4,5] [--jobs N]
//   pelvaro_balance --one ASSETS MAP CHARACTER LEVEL SEED   (one battle, each hit told)
// With --one, BALANCE_TRACE=F also tells where the pilot and the rockets were
// in each of the 70 frames up to frame F.
#include <cairo.h>
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "battle/bullet.h"
#include "battle/game_scene.h"
#include "battle/player.h"
#include "economy/choose_character_scene.h"
#include "engine/director.h"
#include "game/headless_game.h"
#include "shell/settings_keys.h"

namespace {

using Settings::kMaps;
// The tables and the picture count on three levels for each of three characters, nine columns in
// all. A level added here needs the separator row in markdown() and the width in plot() changed
// too.
constexpr int kLevels[] = {1, 4, 7};
// Character numbers start at 1, so the empty first name lets a number index the array directly.
const char* const kNames[] = {"", "squirrel", "elephant", "lion"};

// Both the order for a battle and its result: the first four fields are filled in by main(), the
// rest by play(). A child process hands the whole of it back as one line of text.
struct Battle {
  int map = 0, character = 0, level = 0;
  long seed = 0;
  bool cleared = false;
  int frames = 0;  // to the boss's death, or to the defeat or the time limit
  // Counts frames in which the blood fell, not bullets: two that land in the same frame make one
  // hit.
  int hits = 0;
  int coins = 0;
  int wave = 0;
};

// One battle, in this process; with `log`, a line on stderr for each hit.
Battle play(const std::string& assets, Battle b, bool log = false) {
  HeadlessGame game(assets);
  Settings::gameType.set(Settings::kStoryLine);
  Settings::gameLevel.set(b.map);
  Settings::curretCharacter.set(b.character);
  Settings::characterLevel(b.character).set(b.level);
  Settings::numberOfItemLeft.set(2);
  Settings::numberOfItemRight.set(2);
  Settings::userCoint.set(0);
  // Seeded before the scene starts, so that anything its set-up draws from this generator depends
  // on the seed as well.
  srand48(b.seed);
  game.start("GameScene");
  game.autopilot(true);
  // The waves take (map + 15) x 10 s; the boss gets five minutes more.
  const int limit = ((b.map + 15) * 10 + 300) * 60;
  const char* trace = log ? std::getenv("BALANCE_TRACE") : nullptr;
  // Unset gives 0, and since frames count from 1 the window below is then empty. With 500 it
  // covers frames 431 to 500.
  const int traceTo = trace ? std::atoi(trace) : 0;
  // The blood after the frame before. 200 serves as that value for the first comparison.
  float blood = 200;
  // Map 1 runs for at most (160 + 300) x 60 = 27600 frames. Running out of them, or leaving the
  // battle scene, ends the battle with cleared still false.
  for (int f = 1; f <= limit; ++f) {
    game.step();
    auto* g = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    if (!g) break;
    const float now = g->player->getBlood();
    if (now < blood) ++b.hits;
    if (f > traceTo - 70 && f <= traceTo) {
      std::fprintf(stderr, "  %d pilot (%.0f, %.0f) w %.0f:", f, g->player->getPositionX(),
                   g->player->getPositionY(), g->player->getContentSize().width);
      for (const TPSprite* r : g->rockets)
        std::fprintf(stderr, " rocket (%.0f, %.0f)", r->getPositionX(), r->getPositionY());
      std::fprintf(stderr, "\n");
    }
    // Any change is told, so a gain in blood shows in the log too, though only a fall counts as a
    // hit.
    if (log && now != blood) {
      const eng::Vec2 p = g->player->getPosition();
      std::fprintf(stderr, "frame %d wave %d: blood %.0f -> %.0f at (%.0f, %.0f);", f, g->waveCount,
                   blood, now, p.x, p.y);
      for (const TPSprite* r : g->rockets)
        std::fprintf(stderr, " rocket (%.0f, %.0f)", r->getPositionX(), r->getPositionY());
      for (const Bullet* e : g->enemyBullets)
        if (std::fabs(e->getPositionX() - p.x) < 90 && std::fabs(e->getPositionY() - p.y) < 90)
          std::fprintf(stderr, " %s (%.0f, %.0f)", e->pictureName().c_str(), e->getPositionX(),
                       e->getPositionY());
      std::fprintf(stderr, "\n");
    }
    // Updated only after the log line, which needs the old value beside the new one.
    blood = now;
    b.frames = f;
    b.coins = g->coinsCollected;
    b.wave = g->waveCount;
    // The defeat is looked at before the boss, so a frame that has both counts as lost. Stopping
    // in the first frame the panel shows also leaves the autopilot no time to press a button on
    // it, since it waits 20 frames first.
    if (g->defeatPanel->isVisible()) {
      ++b.hits;  // the last one
      break;
    }
    if (g->bossDefeated) {
      b.cleared = true;
      break;
    }
  }
  return b;
}

// A whole decimal number within [lo, hi], or false.
bool number(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  // strtol sets errno when the value overflows but does not reset it on success, so an older error
  // would otherwise look like a new one.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // An empty string stops at its own start and "12x" stops at the x, so both are refused. On a
  // refusal `out` keeps its old value.
  if (end == text || *end || errno || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Writes the nine fields in the order parse() reads them; the two must change together. The buffer
// holds all nine even at their full width.
std::string line(const Battle& b) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%d %d %d %ld %d %d %d %d %d\n", b.map, b.character, b.level,
                b.seed, b.cleared ? 1 : 0, b.frames, b.hits, b.coins, b.wave);
  return buf;
}

// True only when all nine numbers are read. "3 1 4 2 1 9000 5 40 18" is map 3, character 1, level
// 4, seed 2, cleared in 9000 frames with 5 hits, 40 coins and wave 18. On false, `b` may be partly
// filled.
bool parse(const std::string& s, Battle& b) {
  int cleared = 0;
  return std::sscanf(s.c_str(), "%d %d %d %ld %d %d %d %d %d", &b.map, &b.character, &b.level,
                     &b.seed, &cleared, &b.frames, &b.hits, &b.coins, &b.wave) == 9 &&
         (b.cleared = cleared != 0, true);
}

std::vector<Battle> playAll(const std::string& assets, const std::vector<Battle>& todo, int jobs) {
  struct Child {
    pid_t pid;
    int fd;
  };
  std::vector<Child> running;
  std::vector<Battle> done;
  size_t next = 0;
  auto reap = [&]() {
    int status = 0;
    // Waits for whichever child ends first. Reading its pipe only afterwards is fine because one
    // short line fits in the pipe, so the child can write it and exit with nobody reading yet.
    const pid_t pid = waitpid(-1, &status, 0);
    auto it =
        std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == pid; });
    if (it == running.end()) return;
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(it->fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(it->fd);
    Battle b;
    // A clean exit and a readable line are both required before a result counts.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && parse(text, b))
      done.push_back(b);
    else
      std::fprintf(stderr, "balance: a battle failed (status %d)\n", status);
    running.erase(it);
  };
  // Starts a battle while there is one left and a free place, and otherwise waits for one to end.
  // It finishes once all are started and none is running.
  while (next < todo.size() || !running.empty()) {
    if (next < todo.size() && static_cast<int>(running.size()) < jobs) {
      int fds[2];
      if (pipe(fds) != 0) return done;
      // The game is built in the child alone, so the engine's shared state and the settings start
      // afresh for each battle.
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        // The desktop host's lines would drown the progress.
        if (!std::freopen("/dev/null", "w", stderr)) _exit(1);
        const std::string out = line(play(assets, todo[next]));
        const bool ok = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        // Ends the child here, without returning into the parent's loop and without flushing
        // output buffers copied from the parent.
        _exit(ok ? 0 : 1);
      }
      // The parent has to drop its write end, or the read in reap() would never see the end of the
      // data. Doing so before the next fork also keeps later children from inheriting it.
      close(fds[1]);
      running.push_back({pid, fds[0]});
      ++next;
      // Counts battles started, not finished; the carriage return rewrites the same line.
      std::fprintf(stderr, "\rbalance: %zu of %zu battles", next, todo.size());
    } else {
      reap();
    }
  }
  std::fprintf(stderr, "\n");
  return done;
}

// All the seeds of one map, character and level. hits, coins and wave are sums while cells()
// collects and means once it returns.
struct Cell {
  int runs = 0, cleared = 0;
  std::vector<double> clearSeconds;
  double hits = 0, coins = 0, wave = 0;
  // For an even number of times it takes the upper of the middle two: 80, 90, 100 and 110 give
  // 100. The 0 for no clears is never printed, as callers look at `cleared` first.
  double medianClear() const {
    if (clearSeconds.empty()) return 0;
    std::vector<double> v = clearSeconds;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

using Key = std::tuple<int, int, int>;  // map, character, level

std::map<Key, Cell> cells(const std::vector<Battle>& all) {
  std::map<Key, Cell> out;
  for (const Battle& b : all) {
    Cell& c = out[{b.map, b.character, b.level}];
    ++c.runs;
    if (b.cleared) {
      ++c.cleared;
      // Only won battles add a time, so lost ones do not pull on the median. The game runs 60
      // frames a second: 5400 frames are 90 s.
      c.clearSeconds.push_back(b.frames / 60.0);
    }
    c.hits += b.hits;
    c.coins += b.coins;
    c.wave += b.wave;
  }
  for (auto& [k, c] : out) {
    // runs is at least 1, since an entry exists only once a battle has been added to it.
    c.hits /= c.runs;
    c.coins /= c.runs;
    c.wave /= c.runs;
  }
  return out;
}

// Two tables from the same cells: a grid of maps against characters and levels, then one row a
// cell in key order, which is by map, then character, then level.
std::string markdown(const std::map<Key, Cell>& table, const std::vector<long>& seeds) {
  std::string md;
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "Maps cleared by the autopilot, of %zu seeds, and the median time to clear "
                "(from the battle's start to the boss's death).\n\n",
                seeds.size());
  md += buf;
  md += "| map |";
  for (int k = 1; k <= 3; ++k)
    for (int l : kLevels) md += std::string(" ") + kNames[k] + " " + std::to_string(l) + " |";
  md += "\n|---|";
  for (int i = 0; i < 9; ++i) md += "---|";
  md += "\n";
  for (int m = 1; m <= kMaps; ++m) {
    md += "| " + std::to_string(m) + " |";
    for (int k = 1; k <= 3; ++k)
      for (int l : kLevels) {
        auto it = table.find({m, k, l});
        if (it == table.end()) {
          // An empty cell keeps the later columns of the row in their places.
          md += " |";
          continue;
        }
        const Cell& c = it->second;
        // Three clears of five at 70, 80 and 95 s read "3/5, 80 s". With no clear there is no time
        // to show, so the mean wave reached stands in for it.
        if (c.cleared)
          std::snprintf(buf, sizeof buf, " %d/%d, %.0f s |", c.cleared, c.runs, c.medianClear());
        else
          std::snprintf(buf, sizeof buf, " 0/%d (wave %.0f) |", c.runs, c.wave);
        md += buf;
      }
    md += "\n";
  }
  md +=
      "\nEvery battle, averaged over the seeds: hits taken (the fatal one included) and coins "
      "picked up.\n\n| map | character | level | cleared | time to clear | hits | coins |\n"
      "|---|---|---|---|---|---|---|\n";
  for (const auto& [k, c] : table) {
    const auto [m, ch, l] = k;
    // Adding 0.5 before the cut to a whole number rounds to the nearest second: 80.6 becomes 81.
    std::string time = c.cleared ? std::to_string(static_cast<int>(c.medianClear() + 0.5)) + " s"
                                 : std::string("—");
    std::snprintf(buf, sizeof buf, "| %d | %s | %d | %d/%d | %s | %.1f | %.0f |\n", m, kNames[ch],
                  l, c.cleared, c.runs, time.c_str(), c.hits, c.coins);
    md += buf;
  }
  return md;
}

// A grid: a row a map, a column a character and level; green where every seed
// was cleared, red where none was; the median time to clear (or the wave
// reached) written in each cell.
bool plot(const std::map<Key, Cell>& table, const std::string& path) {
  // The nine columns give a width of 70 + 9 x 92 + 20 = 918.
  const int cw = 92, ch = 44, left = 70, top = 70, width = left + 9 * cw + 20,
            height = top + kMaps * ch + 50;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  auto text = [&](double x, double y, const std::string& s, double size, bool centre) {
    // The size must be set before measuring, because the extents depend on it.
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // `y` is the baseline. For centred text the bearing is taken off too, as the ink need not
    // begin at the pen position.
    cairo_move_to(cr, centre ? x - e.width / 2 - e.x_bearing : x, y);
    cairo_show_text(cr, s.c_str());
  };
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(left, 24, "Pelvaro: story maps cleared by the autopilot", 17, false);
  int col = 0;
  for (int k = 1; k <= 3; ++k)
    for (int l : kLevels) {
      const double x = left + col * cw + cw / 2.0;
      text(x, top - 26, kNames[k], 12, true);
      text(x, top - 10, "level " + std::to_string(l), 12, true);
      ++col;
    }
  for (int m = 1; m <= kMaps; ++m) {
    const double y = top + (m - 1) * ch;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(12, y + ch / 2.0 + 5, "map " + std::to_string(m), 13, false);
    col = 0;
    for (int k = 1; k <= 3; ++k)
      for (int l : kLevels) {
        const double x = left + col * cw;
        ++col;
        auto it = table.find({m, k, l});
        if (it == table.end()) continue;
        const Cell& c = it->second;
        const double share = c.runs ? static_cast<double>(c.cleared) / c.runs : 0;
        // Blends by the share of seeds cleared: 0 gives (0.85, 0.35, 0.35), one half (0.575,
        // 0.575, 0.35) and 1 gives (0.30, 0.80, 0.35).
        cairo_set_source_rgb(cr, 0.85 - 0.55 * share, 0.35 + 0.45 * share, 0.35);
        cairo_rectangle(cr, x + 2, y + 2, cw - 4, ch - 4);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        char buf[64];
        if (c.cleared)
          std::snprintf(buf, sizeof buf, "%d/%d  %.0f s", c.cleared, c.runs, c.medianClear());
        else
          std::snprintf(buf, sizeof buf, "0/%d  wave %.0f", c.runs, c.wave);
        text(x + cw / 2.0, y + ch / 2.0 - 1, buf, 12, true);
        std::snprintf(buf, sizeof buf, "%.1f hits", c.hits);
        text(x + cw / 2.0, y + ch / 2.0 + 14, buf, 10, true);
      }
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  text(left, height - 18,
       "cleared of the seeds, median time to clear (or the wave reached), mean hits taken", 11,
       false);
  // Cairo keeps an earlier failure, such as a surface it could not create, as a status, so this
  // one check covers the drawing as well.
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

// Exits with 0 when done, 1 when a battle failed or a file could not be written, and 2 for wrong
// arguments.
int main(int argc, char** argv) {
  std::string assets, out;
  std::vector<long> seeds = {1, 2, 3, 4, 5};
  if (argc == 7 && !std::strcmp(argv[1], "--one")) {
    // --one ASSETS MAP CHARACTER LEVEL SEED: one battle, its hits on stderr.
    long map = 0, character = 0, level = 0, seed = 0;
    if (!number(argv[3], 1, kMaps, map) || !number(argv[4], 1, 3, character) ||
        !number(argv[5], 1, ChooseCharacterScene::kMaxLevel, level) ||
        !number(argv[6], LONG_MIN, LONG_MAX, seed)) {
      std::fprintf(stderr,
                   "usage: pelvaro_balance --one ASSETS MAP(1-%d) CHARACTER(1-3) "
                   "LEVEL(1-%d) SEED\n",
                   kMaps, ChooseCharacterScene::kMaxLevel);
      return 2;
    }
    Battle b;
    b.map = static_cast<int>(map);
    b.character = static_cast<int>(character);
    b.level = static_cast<int>(level);
    b.seed = seed;
    std::fputs(line(play(argv[2], b, true)).c_str(), stdout);
    return 0;
  }
  // sysconf gives -1 when it cannot tell, so at least one job is kept.
  int jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  // Options come in pairs of name and value, so with the program's name the count is odd.
  bool ok = argc % 2 == 1;
  for (int i = 1; ok && i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    long n = 0;
    if (a == "--assets") {
      assets = argv[i + 1];
    } else if (a == "--out") {
      out = argv[i + 1];
    } else if (a == "--jobs") {
      ok = number(argv[i + 1], 1, INT_MAX, n);
      jobs = static_cast<int>(n);
    } else if (a == "--seeds") {
      // Seeds between commas; anything else is refused rather than read as 0.
      seeds.clear();
      std::string list = argv[i + 1];
      // Going on while `at` equals the length lets an empty list or a trailing comma reach
      // number() as an empty string, which it refuses. For "1,2" `at` goes 0, 2, 4 and stops.
      for (size_t at = 0; ok && at <= list.size();) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        ok = number(list.substr(at, comma - at).c_str(), LONG_MIN, LONG_MAX, n);
        seeds.push_back(n);
        at = comma + 1;
      }
    } else {
      ok = false;
    }
  }
  if (!ok || assets.empty() || out.empty()) {
    std::fprintf(stderr,
                 "usage: pelvaro_balance --assets DIR --out DIR [--seeds 1,2,3,4,5] [--jobs N]\n"
                 "writes DIR/balance.md and DIR/balance.png\n");
    return 2;
  }
  std::vector<Battle> todo;
  for (int m = 1; m <= kMaps; ++m)
    for (int k = 1; k <= 3; ++k)
      for (int l : kLevels)
        for (long s : seeds) {
          Battle b;
          b.map = m;
          b.character = k;
          b.level = l;
          b.seed = s;
          todo.push_back(b);
        }
  const std::vector<Battle> all = playAll(assets, todo, jobs);
  // One missing battle stops the run before either file is written, so no cell is averaged over
  // fewer seeds than the heading claims.
  if (all.size() != todo.size()) return 1;
  const auto table = cells(all);
  const std::string md = markdown(table, seeds);
  std::FILE* f = std::fopen((out + "/balance.md").c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "balance: cannot write %s/balance.md\n", out.c_str());
    return 1;
  }
  std::fputs(md.c_str(), f);
  std::fclose(f);
  // The Markdown file is already on disk by now and stays there if the picture fails.
  if (!plot(table, out + "/balance.png")) {
    std::fprintf(stderr, "balance: cannot write %s/balance.png\n", out.c_str());
    return 1;
  }
  std::fputs(md.c_str(), stdout);
  return 0;
}
