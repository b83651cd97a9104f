// The first window's size and place: fitted to the screen, remembered, and
// made sane for the displays there are now.
#include "engine/window_place.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/settings_store.h"

namespace eng {
void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << r.w << "x" << r.h << " at (" << r.x << ", " << r.y << ")";
}
}  // namespace eng

namespace {

using eng::PixelRect;

TEST(WindowPlace, FitsTheLargestWholeShapeInsideTheMargin) {
  struct Case {
    const char* what;
    int shapeW, shapeH;
    PixelRect usable, want;
  } cases[] = {
      // 90 % of 1080 is 972: 194 times 3 x 5.
      {"1920 x 1080", 240, 400, {0, 0, 1920, 1080}, {669, 55, 582, 970}},
      {"1280 x 1024", 240, 400, {0, 0, 1280, 1024}, {364, 52, 552, 920}},
      // A panel along the top: the usable area starts below it.
      {"a panel on top", 240, 400, {0, 32, 1920, 1048}, {678, 86, 564, 940}},
      // The second display, right of the first.
      {"a second display", 240, 400, {1920, 0, 1280, 1024}, {2284, 52, 552, 920}},
      // Too narrow for the height: the width decides.
      {"a tall narrow screen", 240, 400, {0, 0, 400, 2000}, {20, 700, 360, 600}},
      // A shape with no small whole ratio is scaled and rounded down.
      {"an odd shape", 1000, 999, {0, 0, 1000, 1000}, {50, 50, 900, 899}},
      {"a screen too small for 3 x 5", 240, 400, {0, 0, 4, 4}, {1, 0, 2, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::fitWindow(c.shapeW, c.shapeH, c.usable), c.want) << c.what;
}

TEST(WindowPlace, PutsAWindowBackOnTheDisplays) {
  const std::vector<PixelRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    PixelRect wanted;
    std::vector<PixelRect> displays;
    PixelRect want;
  } cases[] = {
      {"inside the first", {100, 50, 582, 970}, two, {100, 50, 582, 970}},
      {"inside the second", {2000, 10, 400, 600}, two, {2000, 10, 400, 600}},
      {"across both", {1700, 0, 400, 600}, two, {1700, 0, 400, 600}},
      // A quarter off the bottom is still the player's choice...
      {"a quarter off", {100, 630, 400, 600}, two, {100, 630, 400, 600}},
      // ...half off is not: slid back in whole.
      {"half off the bottom", {100, 780, 400, 600}, two, {100, 480, 400, 600}},
      {"half off the left", {-200, 100, 400, 600}, two, {0, 100, 400, 600}},
      // The second display was unplugged.
      {"on a display that is gone", {2000, 10, 400, 600}, {two[0]}, {760, 240, 400, 600}},
      {"far away", {-9000, -9000, 582, 970}, two, {669, 55, 582, 970}},
      // Larger than the display it is moved onto: shrunk, keeping its shape.
      {"too large", {-5000, 0, 1000, 2000}, two, {690, 0, 540, 1080}},
      {"no displays known", {-5000, 0, 300, 500}, {}, {-5000, 0, 300, 500}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::placeOnDisplays(c.wanted, c.displays), c.want) << c.what;
}

TEST(WindowPlace, TheFirstWindowOpensWhereItWasLeft) {
  const std::vector<PixelRect> screen = {{0, 0, 1920, 1080}};
  const eng::WindowPlace left{{100, 60, 400, 700}, false};
  const eng::WindowPlace leftFullscreen{{100, 60, 400, 700}, true};
  const eng::WindowPlace leftOffScreen{{5000, 5000, 400, 700}, true};
  struct Case {
    const char* what;
    bool fit;  // false: a size was given (--zoom)
    std::optional<eng::WindowPlace> remembered;
    std::vector<PixelRect> displays;
    eng::WindowPlace want;
  } cases[] = {
      {"a first run", true, std::nullopt, screen, {{669, 55, 582, 970}, false}},
      {"a first run at a given size", false, std::nullopt, screen, {{840, 340, 240, 400}, false}},
      {"as it was left", true, left, screen, left},
      {"fullscreen as it was left", true, leftFullscreen, screen, leftFullscreen},
      {"a given size, at the old place, windowed",
       false,
       leftFullscreen,
       screen,
       {{100, 60, 240, 400}, false}},
      {"left on a display that is gone", true, leftOffScreen, screen, {{760, 190, 400, 700}, true}},
      {"no displays known", true, std::nullopt, {}, {{0, 0, 240, 400}, false}},
  };
  for (const Case& c : cases) {
    const eng::WindowPlace got = eng::firstWindowPlace(240, 400, c.fit, c.remembered, c.displays);
    EXPECT_EQ(got.windowed, c.want.windowed) << c.what;
    EXPECT_EQ(got.fullscreen, c.want.fullscreen) << c.what;
  }
}

class WindowPlaceStore : public ::testing::Test {
 protected:
  void SetUp() override { store()->close(); }
  void TearDown() override { store()->close(); }
  static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }
};

TEST_F(WindowPlaceStore, KeepsThePlaceAndRefusesWhatIsNoPlace) {
  EXPECT_FALSE(eng::loadWindowPlace()) << "nothing stored yet";
  const eng::WindowPlace place{{-1200, 40, 582, 970}, true};
  const uint64_t commits = store()->commitCount();
  eng::saveWindowPlace(place);
  EXPECT_EQ(store()->commitCount(), commits + 1) << "five keys, one commit";
  ASSERT_TRUE(eng::loadWindowPlace());
  EXPECT_EQ(*eng::loadWindowPlace(), place);

  struct Case {
    const char* key;
    int value;
  } broken[] = {
      {"windowWidth", 0},   {"windowHeight", 47},    {"windowWidth", -5},
      {"windowX", 1 << 21}, {"windowY", -(1 << 21)}, {"windowHeight", 1 << 30},
  };
  for (const Case& c : broken) {
    eng::saveWindowPlace(place);
    store()->setIntegerForKey(c.key, c.value);
    EXPECT_FALSE(eng::loadWindowPlace()) << c.key << " = " << c.value;
  }
  // A key of another type is as good as missing.
  eng::saveWindowPlace(place);
  store()->setStringForKey("windowX", "left");
  EXPECT_FALSE(eng::loadWindowPlace());

  for (const char* key : {"windowX", "windowY", "windowWidth", "windowHeight", "windowFullscreen"})
    EXPECT_TRUE(eng::isWindowPlaceKey(key)) << key;
  for (const char* key : {"window", "userCoint", "windowx", ""})
    EXPECT_FALSE(eng::isWindowPlaceKey(key)) << key;
}

}  // namespace
