// Tests of the actor picture generator: the real sources draw every picture the game needs
// with sizes that its layouts and rules depend on, repeatably; bad sources fail loudly.
#include "actors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// A picture's width and height in pixels; {0, 0} stands for one that was not drawn.
struct Size {
  int w, h;
};

// The real sources are rendered once for the whole suite, because googletest makes a new fixture
// object for each test. The tests share the result through statics, so they must only read it.
class RealSources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pictures_ = new std::vector<actors::Picture>(actors::render(PELVARO_ACTORS_SRC));
    // Sizes are copied out by name, so the layout tests need no canvas. A name drawn twice would
    // keep the size of its later picture.
    for (const auto& p : *pictures_) sizes_[p.name] = {p.canvas->width(), p.canvas->height()};
  }
  static void TearDownTestSuite() {
    delete pictures_;
    pictures_ = nullptr;
  }
  static Size size(const std::string& name) {
    auto it = sizes_.find(name);
    if (it == sizes_.end()) {
      // The failure is recorded without ending the test, so one run reports each missing picture.
      // The zero size returned then fails lower bounds but passes upper ones.
      ADD_FAILURE() << name << " is not drawn";
      return {0, 0};
    }
    return it->second;
  }
  // Owned by the suite: allocated in SetUpTestSuite and deleted in TearDownTestSuite, which also
  // frees what the pictures hold.
  static std::vector<actors::Picture>* pictures_;
  static std::map<std::string, Size> sizes_;
};
std::vector<actors::Picture>* RealSources::pictures_ = nullptr;
std::map<std::string, Size> RealSources::sizes_;

std::vector<std::string> numbered(const std::string& prefix, int from, int to,
                                  const std::string& suffix) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i) + suffix);
  return v;
}

TEST_F(RealSources, BulletsStayUnder100Tall) {
  std::vector<std::string> bullets = {
      "boss1_bullet.png",  "boss3_bullet.png",  "bulletSmallBoss1.png", "bulletSmallBoss2.png",
      "bullet_small1.png", "bullet_small2.png", "nbullet-11.png",       "nbullet-12.png",
      "nbullet-2.png",     "nbullet-7.png",     "nbullet-8.png",        "nbullet10.png"};
  for (int k = 1; k <= 3; ++k) {
    // Adds three level bullets and one maxDam picture for each k, so the 12 names above become 24.
    for (int l = 1; l <= 3; ++l)
      bullets.push_back("Ku" + std::to_string(k) + "_bullet" + std::to_string(l) + ".png");
    bullets.push_back("Ku" + std::to_string(k) + "_maxDam.png");
  }
  for (const auto& b : bullets) {
    SCOPED_TRACE(b);
    // A missing picture has height 0 and would pass the upper bound alone.
    EXPECT_GT(size(b).h, 0);
    EXPECT_LT(size(b).h, 100);
  }
  // The corner spreads fly to y = -2h and are dropped only below y = -50: they must be taller
  // than 25 or they would hang just under the screen for ever.
  EXPECT_GT(size("bulletSmallBoss1.png").h, 25);
  // At height 25 the bullet would stop at y = -50, which is not below -50; at 26 it reaches -52
  // and is dropped.
  EXPECT_GT(size("boss1_bullet.png").h, 25);
  // Stronger levels look stronger: each tier is bigger than the last.
  for (int k = 1; k <= 3; ++k) {
    std::string K = "Ku" + std::to_string(k);
    EXPECT_LT(size(K + "_bullet1.png").h, size(K + "_bullet2.png").h);
    EXPECT_LT(size(K + "_bullet2.png").h, size(K + "_bullet3.png").h);
    EXPECT_LT(size(K + "_bullet3.png").h, size(K + "_maxDam.png").h);
  }
}

TEST_F(RealSources, EnemySizesFitTheirRules) {
  // Filled by the first loop and read by the second, so the wave monsters must be measured before
  // the small bosses.
  int biggestWave = 0;
  for (const auto& m : numbered("monster", 1, 5, ".png")) {
    SCOPED_TRACE(m);
    EXPECT_GE(size(m).w, 56);
    EXPECT_LE(size(m).w, 100);
    biggestWave = std::max(biggestWave, size(m).w);
  }
  for (const auto& m : numbered("monster", 6, 8, ".png")) {
    SCOPED_TRACE(m);
    // If the widest wave monster is 100, a small boss needs at least 131. With the limit below,
    // the widest allowed, 199, still leaves the spawn draw a range of 41.
    EXPECT_GT(size(m).w, biggestWave + 30);  // small bosses visibly bigger
    EXPECT_LT(size(m).w, 200);               // the spawn draw needs (240 - w) > 0
  }
  // Starts at 0, so the first boss only has to be drawn; each later one must be strictly wider
  // than the one before.
  int last = 0;
  for (const auto& b : numbered("boss", 1, 10, "_0.png")) {
    SCOPED_TRACE(b);
    EXPECT_GT(size(b).w, last);  // menace grows map by map
    // A width of 399 still leaves a patrol from 199.5 to 280.5.
    EXPECT_LT(size(b).w, 400);   // patrol between x = w/2 and 480 - w/2
    EXPECT_LT(size(b).h, 300);   // enters to 800 - h/2 - 20, clear of the HUD
    last = size(b).w;
  }
  EXPECT_LE(size("rocket1.png").w, 30);
  // Strictly more than twice as tall as wide: a rocket 30 wide must be at least 61 tall.
  EXPECT_LT(size("rocket1.png").w * 2, size("rocket1.png").h);
  EXPECT_EQ(size("rocket2.png").w, size("rocket1.png").w);
}

TEST_F(RealSources, FramesAndVariantsShareTheirSize) {
  struct Group {
    std::vector<std::string> names;
  } groups[] = {
      {numbered("ex", 1, 8, ".png")},
      {numbered("hieuung", 1, 6, ".png")},
      {numbered("laserRoot_", 1, 3, ".png")},
      {{"Ku_bottom1.png", "Ku_bottom1A.png", "Ku_bottom2.png", "Ku_bottom2A.png", "Ku_bottom3.png",
        "Ku_bottom3A.png"}},
      {{"Ku1.png", "Ku2.png", "Ku3.png"}},
      {{"a1.png", "a2.png", "a3.png"}},
      {numbered("item", 0, 3, ".png")},
  };
  for (const Group& g : groups) {
    SCOPED_TRACE(g.names.front());
    // The first name sets the size for its group, so changing one frame means changing them all.
    // The groups are not compared with each other.
    Size first = size(g.names.front());
    for (const auto& n : g.names) {
      EXPECT_EQ(size(n).w, first.w) << n;
      EXPECT_EQ(size(n).h, first.h) << n;
    }
  }
  // The beam reaches the top of the screen from a ship at the bottom.
  EXPECT_GE(size("laserBorder.png").h, 780);
  EXPECT_LT(size("laserRoot_1.png").w, size("laserBorder.png").w);
  EXPECT_LE(size("laserRoot_1.png").h, size("laserBorder.png").h);
  EXPECT_GE(size("Ku_bottom1.png").w, 90);
  EXPECT_LE(size("Ku_bottom1.png").w, 110);
  // Five rating stars fit right of the portrait: 122 + w/2 + 10 + 5 * star < 480.
  EXPECT_LT(122 + size("Ku1.png").w / 2 + 10 + 5 * size("sao.png").w, 480);
}

TEST_F(RealSources, EveryPictureHasInk) {
  for (const auto& p : *pictures_) {
    const art::Canvas& c = *p.canvas;
    int inked = 0;
    // Looking at every second pixel in both directions reads about a quarter of the picture, which
    // is enough to tell a drawing from a blank.
    for (int y = 0; y < c.height(); y += 2)
      for (int x = 0; x < c.width(); x += 2)
        if (c.pixel(x, y).a > 0.15) ++inked;  // the last smoke frame is faint
    // More than about 2% of the samples must be inked. A 120 by 120 picture has 60 * 60 = 3600
    // samples, and 3600 / 50 = 72, so it needs at least 73. Under 50 samples the division gives 0
    // and a single inked one is enough.
    EXPECT_GT(inked, (c.width() / 2) * (c.height() / 2) / 50) << p.name << " is nearly empty";
  }
}

TEST_F(RealSources, DrawingIsRepeatable) {
  auto again = actors::render(PELVARO_ACTORS_SRC);
  // Must stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(again.size(), pictures_->size());
  for (size_t i = 0; i < again.size(); ++i) {
    cairo_surface_t* a = (*pictures_)[i].canvas->surface();
    cairo_surface_t* b = again[i].canvas->surface();
    // Cairo requires a flush before the pixel memory is read directly, or pending drawing may not
    // be in it yet.
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    // The stride is the full length of a row in memory, padding included, so this spans the whole
    // buffer. It is taken from a and used for b as well, which relies on picture i having the same
    // size in both renders.
    size_t bytes =
        static_cast<size_t>(cairo_image_surface_get_stride(a)) * cairo_image_surface_get_height(a);
    EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes),
              0)
        << again[i].name;
  }
}

// The desktop icons: one square picture a size of the theme, a round badge on a clear
// ground, so the corners stay transparent and the middle is solid at every size.
TEST(DesktopIcons, EverySizeIsASolidBadgeOnAClearGround) {
  auto icons = actors::render(PELVARO_ACTORS_SRC, PELVARO_ICON_TABLE);
  std::vector<int> sizes;
  for (const auto& p : icons) {
    const art::Canvas& c = *p.canvas;
    sizes.push_back(c.width());
    // The expected name is built from the drawn width, so an icon whose name and size disagree
    // fails here.
    EXPECT_EQ(p.name, "pelvaro-" + std::to_string(c.width()) + ".png");
    EXPECT_EQ(c.width(), c.height()) << p.name;
    int n = c.width();
    // Only the first pair is spelled out: it fixes the element type that the other braces convert
    // to.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
      EXPECT_EQ(c.pixel(x, y).a, 0) << p.name << " corner " << x << "," << y;
    // The centre, and points a sixth of the way in from the top and from the left. For the 16
    // pixel icon 16 / 6 is 2, so (8, 2) and (2, 8) must already be solid.
    for (auto [x, y] : {std::pair{n / 2, n / 2}, {n / 2, n / 6}, {n / 6, n / 2}})
      EXPECT_GT(c.pixel(x, y).a, 0.99) << p.name << " at " << x << "," << y;
  }
  // Compares order as well as content: a size that is missing, repeated, added or moved in the
  // icon table fails.
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256, 512}));
}

// ---- bad sources

std::string makeSourceDir(const std::string& name, const std::string& palette,
                          const std::string& table) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp ? tmp : "/tmp") + "/pelvaro_actors_" + name;
  // The folder may remain from an earlier run, in which case mkdir fails and the folder is reused.
  // Its two source files are removed next, so that a case without a file really has none.
  mkdir(dir.c_str(), 0755);
  std::remove((dir + "/palette.txt").c_str());
  std::remove((dir + "/pictures.txt").c_str());
  // An empty text means the file is not written at all, which is how the no_palette and no_table
  // cases are made.
  if (!palette.empty()) std::ofstream(dir + "/palette.txt") << palette;
  if (!table.empty()) std::ofstream(dir + "/pictures.txt") << table;
  return dir;
}

// Returns the message of the art::Error, or "" if rendering succeeded. Any other exception passes
// through and fails the test.
std::string renderError(const std::string& dir) {
  try {
    actors::render(dir);
  } catch (const art::Error& e) {
    return e.what();
  }
  return "";
}

TEST(BadSources, StopWithAMessageNamingTheFile) {
  const std::string pal = "outline #1b1f3b\ngold #ffc21a\n";
  struct Case {
    const char* name;
    std::string palette, table;
    std::vector<std::string> mentions;
  } cases[] = {
      {"no_palette", "", "coin.png 30 30 coin col=gold\n", {"palette.txt"}},
      {"no_table", pal, "", {"pictures.txt"}},
      {"bad_colour",
       "outline #1b1f3b\ngold #ffc2\n",
       "coin.png 30 30 coin col=gold\n",
       {"palette.txt:2"}},
      {"unknown_key", pal, "coin.png 30 30 coin col=gold shine=2\n", {"pictures.txt:1", "shine"}},
      {"missing_key", pal, "# c\ncoin.png 30 30 coin\n", {"pictures.txt:2", "col"}},
      {"unknown_colour", pal, "coin.png 30 30 coin col=silver\n", {"pictures.txt:1", "silver"}},
      {"unknown_drawer", pal, "coin.png 30 30 medal col=gold\n", {"pictures.txt:1", "medal"}},
      {"twice",
       pal,
       "coin.png 30 30 coin col=gold\ncoin.png 30 30 coin col=gold\n",
       {"pictures.txt:2", "twice"}},
      {"bad_size", pal, "coin.png 30 zero coin col=gold\n", {"pictures.txt:1"}},
      {"bad_number",
       pal,
       "ex1.png 120 120 explosion frame=one frames=8 seed=1\n",
       {"pictures.txt:1", "frame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder named after it, so case names must stay unique and usable as folder
    // names.
    std::string msg = renderError(makeSourceDir(c.name, c.palette, c.table));
    ASSERT_FALSE(msg.empty()) << "no error";
    for (const auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << msg;
  }
}

TEST(BadSources, WriteFailsOnAMissingFolder) {
  std::string dir =
      makeSourceDir("ok", "outline #1b1f3b\ngold #ffc21a\n", "coin.png 30 30 coin col=gold\n");
  auto pics = actors::render(dir);
  ASSERT_EQ(pics.size(), 1u);
  // The source folder exists but "missing" inside it does not: write must throw rather than create
  // the path.
  EXPECT_THROW(actors::write(pics, dir + "/missing/deeper"), art::Error);
}

}  // namespace
