// The desktop window on SDL's dummy video driver: no display needed, but the
// real window, renderer and event handling.
#include "engine/sdl/sdl_view.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/action.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/harness/test_card.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/verbose.h"

using Json = nlohmann::ordered_json;

namespace {

class CountingApp : public eng::Application {
 public:
  bool applicationDidFinishLaunching() override { return true; }
  void applicationDidEnterBackground() override { ++backgrounds; }
  void applicationWillEnterForeground() override { ++foregrounds; }
  int backgrounds = 0, foregrounds = 0;
};

class SdlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    eng::FileUtils::getInstance()->setSearchRoot(std::string(PELVARO_TEST_DATA) + "/test_card");
    eng::useSdlWindows([this](eng::SdlView& v) { view_ = &v; });
    eng::View* made = eng::View::createWithRect("Pelvaro", eng::Rect(0, 0, 240, 400), 1.0f);
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(made, view_);
    ASSERT_NE(view_->getRenderer(), nullptr);
    view_->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
    eng::Director::getInstance()->setOpenGLView(view_);
    card_ = eng::TestCardScene::create();
    eng::Director::getInstance()->runWithScene(card_);
  }
  void TearDown() override {
    eng::Director::getInstance()->reset();
    eng::AutoreleasePool::drain();
    eng::TextureCache::getInstance()->removeAll();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    eng::View::destroyAll();
    eng::View::setWindowMaker(nullptr);
    eng::AudioEngine::setInstance(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
  }

  SDL_Event windowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(view_->window());
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  }
  Json fields() {
    Json f = Json::object();
    card_->inspectFields(f);
    return f;
  }

  eng::SdlView* view_ = nullptr;
  eng::TestCardScene* card_ = nullptr;
};

}  // namespace

TEST_F(SdlViewTest, WindowIs240By400AndTheMouseIsOneFingerInDesignUnits) {
  EXPECT_EQ(view_->getFrameSize(), eng::Size(240, 400));
  eng::Director* d = eng::Director::getInstance();

  // Pixel (60, 100) of the half-size window, y down, is design (120, 600), y up.
  ASSERT_TRUE(view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 60, 100)));
  d->step();
  EXPECT_EQ(fields()["lastTouchX"], 120);
  EXPECT_EQ(fields()["lastTouchY"], 600);
  view_->handleEvent(mouse(SDL_MOUSEMOTION, 240, 0));
  d->step();
  EXPECT_EQ(fields()["lastTouchX"], 480);
  EXPECT_EQ(fields()["lastTouchY"], 800);
  EXPECT_EQ(fields()["moves"], 1);
  view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 240, 0));
  d->step();
  EXPECT_EQ(fields()["touches"], 1);

  // Moving without a button down is no touch at all.
  view_->handleEvent(mouse(SDL_MOUSEMOTION, 10, 10));
  d->step();
  EXPECT_EQ(fields()["moves"], 1);

  // Resized: still the whole design frame over the whole window.
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 480, 400));
  EXPECT_EQ(view_->getFrameSize(), eng::Size(480, 400));
  view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 479, 399));
  view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 479, 399));
  d->step();
  EXPECT_EQ(fields()["lastTouchX"], 479);
  EXPECT_EQ(fields()["lastTouchY"], 2);
}

TEST_F(SdlViewTest, EscapeIsTheBackKeyOnRelease) {
  eng::Director* d = eng::Director::getInstance();
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE));
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_ESCAPE, true));  // auto-repeat: nothing
  d->step();
  EXPECT_EQ(fields()["backPresses"], 0);
  view_->handleEvent(key(SDL_KEYUP, SDLK_ESCAPE));
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_a));
  view_->handleEvent(key(SDL_KEYUP, SDLK_a));
  d->step();
  EXPECT_EQ(fields()["backPresses"], 1);
  EXPECT_EQ(fields()["otherKeys"], 1);
}

TEST_F(SdlViewTest, MinimiseAndRestoreAreTheLifecycleMoments) {
  CountingApp app;
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_TRUE(view_->isMinimised());
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));  // un-maximise: not a return
  EXPECT_EQ(app.foregrounds, 1);
  EXPECT_EQ(app.backgrounds, 1);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(view_->handleEvent(quit));
  // The loop ends on the quit event.
  SDL_PushEvent(&quit);
  EXPECT_EQ(eng::runWindowLoop(*view_), 0);
}

// The window shows the whole 480 x 800 frame at any size: the card's corner
// blocks land in the window's corners.
TEST_F(SdlViewTest, TheWholeFrameIsStretchedOverTheWindow) {
  for (eng::Size size : {eng::Size(240, 400), eng::Size(600, 300)}) {
    SDL_SetWindowSize(view_->window(), static_cast<int>(size.width), static_cast<int>(size.height));
    view_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, static_cast<int>(size.width),
                                   static_cast<int>(size.height)));
    eng::Director::getInstance()->drawSceneInto(*view_->getRenderer());
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(view_->getRenderer()->readPixels(px, w, h));
    ASSERT_EQ(w, static_cast<int>(size.width));
    ASSERT_EQ(h, static_cast<int>(size.height));
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] >> 8; };
    EXPECT_EQ(at(2, h - 3), 0xE62828u) << "red, bottom left";
    EXPECT_EQ(at(w - 3, h - 3), 0x28C83Cu) << "green, bottom right";
    EXPECT_EQ(at(2, 2), 0x325AF0u) << "blue, top left";
    EXPECT_EQ(at(w - 3, 2), 0xFFFFFFu) << "white, top right";
  }
}

// Losing the focus is the background moment as much as minimising: one moment
// each way however the two overlap, and keys held when the focus went are let go.
TEST_F(SdlViewTest, LosingTheFocusIsTheBackgroundMomentToo) {
  CountingApp app;
  eng::Director* d = eng::Director::getInstance();
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_LEFT));
  d->step();
  EXPECT_TRUE(d->isKeyPressed(eng::KeyCode::KEY_LEFT_ARROW));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  d->step();
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_TRUE(view_->isInBackground());
  EXPECT_FALSE(d->isKeyPressed(eng::KeyCode::KEY_LEFT_ARROW));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_EQ(app.foregrounds, 0) << "restored but not yet focused";
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(app.foregrounds, 1);
  EXPECT_FALSE(view_->isInBackground());

  // A mouse button held when the focus goes lifts the finger where it was;
  // a release that comes after all changes nothing, and the next click is one.
  view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 60, 100));
  view_->handleEvent(mouse(SDL_MOUSEMOTION, 30, 50));
  d->step();
  const int touches = fields()["touches"];
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  d->step();
  EXPECT_EQ(fields()["touches"], touches + 1);
  EXPECT_EQ(fields()["lastTouchX"], 60);
  EXPECT_EQ(fields()["lastTouchY"], 700);
  view_->handleEvent(mouse(SDL_MOUSEMOTION, 10, 10));
  view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 10, 10));
  d->step();
  EXPECT_EQ(fields()["touches"], touches + 1);
  view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 20, 20));
  view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 20, 20));
  d->step();
  EXPECT_EQ(fields()["touches"], touches + 2);
}

// F11 and Alt+Enter go to fullscreen and back; the frame follows the window.
TEST_F(SdlViewTest, F11AndAltEnterToggleFullscreen) {
  ASSERT_FALSE(view_->isFullscreen());
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
  view_->handleEvent(key(SDL_KEYUP, SDLK_F11));
  ASSERT_TRUE(view_->isFullscreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(view_->window(), &w, &h);
  EXPECT_EQ(view_->getFrameSize(), eng::Size(static_cast<float>(w), static_cast<float>(h)));
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_LALT));
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_RETURN));
  view_->handleEvent(key(SDL_KEYUP, SDLK_RETURN));
  view_->handleEvent(key(SDL_KEYUP, SDLK_LALT));
  EXPECT_FALSE(view_->isFullscreen());
  eng::Director::getInstance()->step();
  EXPECT_EQ(fields()["otherKeys"], 1) << "only the Alt reached the scene";
}

// A switch the desktop refuses is told to the handler once a press, by F11
// and by Alt+Enter alike; the window stays as it was and is not kept as
// fullscreen. A switch that works, there and back, tells nothing.
TEST_F(SdlViewTest, ARefusedFullscreenIsToldAndTheWindowStaysAsItWas) {
  eng::SettingsStore::getInstance()->close();
  eng::SdlWindowOptions remember;
  remember.remember = true;
  std::string error;
  eng::SdlView* v = eng::SdlView::open("refusing", 240, 400, remember, &error);
  ASSERT_NE(v, nullptr) << error;
  int told = 0;
  eng::View::setFullscreenRefusedHandler([&told] { ++told; });
  auto f11 = [&] {
    v->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
    v->handleEvent(key(SDL_KEYUP, SDLK_F11));
  };
  const eng::PixelRect before = v->place().windowed;
  const eng::Size frame = v->getFrameSize();

  v->setRefuseFullscreen(true);
  for (int i = 0; i < 5; ++i) f11();
  v->handleEvent(key(SDL_KEYDOWN, SDLK_LALT));
  v->handleEvent(key(SDL_KEYDOWN, SDLK_RETURN));
  v->handleEvent(key(SDL_KEYUP, SDLK_RETURN));
  v->handleEvent(key(SDL_KEYUP, SDLK_LALT));
  EXPECT_EQ(told, 6);
  EXPECT_FALSE(v->isFullscreen());
  EXPECT_EQ(v->place().windowed, before);
  EXPECT_EQ(v->getFrameSize(), frame);
  v->storePlace();
  const std::optional<eng::WindowPlace> kept = eng::loadWindowPlace();
  EXPECT_FALSE(kept && kept->fullscreen) << "a refused switch is not kept";

  v->setRefuseFullscreen(false);
  f11();
  EXPECT_TRUE(v->isFullscreen());
  f11();
  EXPECT_FALSE(v->isFullscreen());
  EXPECT_EQ(told, 6);
  eng::View::setFullscreenRefusedHandler(nullptr);
  eng::SettingsStore::getInstance()->close();
}

// Letter-boxed, the frame keeps its 3 : 5 shape inside black bars and the
// mouse is mapped through the same box.
TEST_F(SdlViewTest, LetterboxKeepsTheFrameWholeInsideBlackBars) {
  view_->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::SHOW_ALL);
  struct Case {
    eng::Size window;
    eng::Rect box;
  } cases[] = {
      {eng::Size(600, 300), eng::Rect(210, 0, 180, 300)},  // bars left and right
      {eng::Size(240, 600), eng::Rect(0, 100, 240, 400)},  // bars above and below
  };
  for (const Case& c : cases) {
    const int ww = static_cast<int>(c.window.width), wh = static_cast<int>(c.window.height);
    SDL_SetWindowSize(view_->window(), ww, wh);
    view_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, ww, wh));
    const eng::Rect vp = view_->getViewport();
    EXPECT_EQ(vp.origin, c.box.origin);
    EXPECT_EQ(vp.size, c.box.size);
    eng::Director::getInstance()->drawSceneInto(*view_->getRenderer());
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(view_->getRenderer()->readPixels(px, w, h));
    ASSERT_EQ(w, ww);
    auto at = [&](float x, float y) {
      return px[static_cast<size_t>(y) * w + static_cast<size_t>(x)] >> 8;
    };
    const float x0 = c.box.origin.x, y0 = c.box.origin.y;
    const float x1 = x0 + c.box.size.width - 1, y1 = y0 + c.box.size.height - 1;
    EXPECT_EQ(at(x0 + 2, y1 - 2), 0xE62828u) << "red, bottom left of the box";
    EXPECT_EQ(at(x1 - 2, y0 + 2), 0xFFFFFFu) << "white, top right of the box";
    EXPECT_EQ(at(0, 0), 0u) << "black bar";
    EXPECT_EQ(at(static_cast<float>(w - 1), static_cast<float>(h - 1)), 0u) << "black bar";

    const eng::Vec2 corner = view_->frameToDesign(eng::Vec2(x0, y0 + c.box.size.height));
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
    const eng::Vec2 top = view_->frameToDesign(eng::Vec2(x0 + c.box.size.width, y0));
    EXPECT_NEAR(top.x, 480, 1e-3);
    EXPECT_NEAR(top.y, 800, 1e-3);
  }
}

// With bars, a press lands where the player sees the picture; a press on a
// bar is no touch at all, and a drag that runs onto a bar stops at the edge.
TEST_F(SdlViewTest, ClicksLandOnThePictureAndNotOnTheBars) {
  struct Case {
    const char* what;
    eng::ResolutionPolicy policy;
    int windowW, windowH;
    int x, y;  // window pixels, y down
    bool touches;
    float designX, designY;
  } cases[] = {
      {"wide window, middle", eng::ResolutionPolicy::SHOW_ALL, 600, 300, 300, 150, true, 240, 400},
      {"wide window, picture's top left", eng::ResolutionPolicy::SHOW_ALL, 600, 300, 210, 0, true,
       0, 800},
      {"wide window, left bar", eng::ResolutionPolicy::SHOW_ALL, 600, 300, 5, 150, false, 0, 0},
      {"wide window, first pixel right of the picture", eng::ResolutionPolicy::SHOW_ALL, 600, 300,
       390, 150, false, 0, 0},
      {"tall window, middle", eng::ResolutionPolicy::SHOW_ALL, 240, 600, 120, 300, true, 240, 400},
      {"tall window, top bar", eng::ResolutionPolicy::SHOW_ALL, 240, 600, 120, 50, false, 0, 0},
      {"tall window, bottom bar", eng::ResolutionPolicy::SHOW_ALL, 240, 600, 120, 500, false, 0, 0},
      {"stretched, no bars", eng::ResolutionPolicy::EXACT_FIT, 600, 300, 5, 150, true, 4, 400},
  };
  eng::Director* d = eng::Director::getInstance();
  for (const Case& c : cases) {
    view_->setDesignResolutionSize(480, 800, c.policy);
    SDL_SetWindowSize(view_->window(), c.windowW, c.windowH);
    view_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, c.windowW, c.windowH));
    const int before = fields()["touches"];
    view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y));
    view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, c.x, c.y));
    d->step();
    EXPECT_EQ(fields()["touches"], before + (c.touches ? 1 : 0)) << c.what;
    if (!c.touches) continue;
    EXPECT_NEAR(fields()["lastTouchX"].get<float>(), c.designX, 1e-3) << c.what;
    EXPECT_NEAR(fields()["lastTouchY"].get<float>(), c.designY, 1e-3) << c.what;
  }

  // Pressed on the picture, dragged over the left bar and out of the window.
  view_->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::SHOW_ALL);
  SDL_SetWindowSize(view_->window(), 600, 300);
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 300));
  view_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 300, 150));
  view_->handleEvent(mouse(SDL_MOUSEMOTION, -40, 400));
  d->step();
  EXPECT_EQ(fields()["lastTouchX"], 0);
  EXPECT_EQ(fields()["lastTouchY"], 0);
  view_->handleEvent(mouse(SDL_MOUSEMOTION, 700, -10));
  d->step();
  EXPECT_EQ(fields()["lastTouchX"], 480);
  EXPECT_EQ(fields()["lastTouchY"], 800);
  view_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 700, -10));
  d->step();
}

// Fullscreen keeps the shape too: the picture in the middle of the screen,
// black on either side, and back in the window at the size it had.
TEST_F(SdlViewTest, FullscreenKeepsTheShapeBetweenBars) {
  view_->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::SHOW_ALL);
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  view_->toggleFullscreen();
  ASSERT_TRUE(view_->isFullscreen());
  ASSERT_EQ(view_->getFrameSize(),
            eng::Size(static_cast<float>(screen.w), static_cast<float>(screen.h)));
  const eng::Rect box = eng::fitInside(eng::Size(480, 800), view_->getFrameSize());
  EXPECT_EQ(view_->getViewport().origin, box.origin);
  EXPECT_EQ(view_->getViewport().size, box.size);
  eng::Director::getInstance()->drawSceneInto(*view_->getRenderer());
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view_->getRenderer()->readPixels(px, w, h));
  ASSERT_EQ(w, screen.w);
  auto at = [&](float x, float y) {
    return px[static_cast<size_t>(y) * w + static_cast<size_t>(x)] >> 8;
  };
  EXPECT_EQ(at(box.origin.x + 2, box.getMaxY() - 3), 0xE62828u) << "red, bottom left";
  EXPECT_EQ(at(box.getMaxX() - 3, 2), 0xFFFFFFu) << "white, top right";
  EXPECT_EQ(at(box.origin.x - 2, 10), 0u) << "left bar";
  EXPECT_EQ(at(box.getMaxX() + 1, static_cast<float>(h - 10)), 0u) << "right bar";

  view_->toggleFullscreen();
  EXPECT_FALSE(view_->isFullscreen());
  EXPECT_EQ(view_->getFrameSize(), eng::Size(240, 400));
  EXPECT_EQ(view_->getViewport().size, eng::Size(240, 400));
}

TEST_F(SdlViewTest, TheIconIsAPngFromMemory) {
  EXPECT_FALSE(view_->hasIcon());
  const unsigned char notPng[] = {1, 2, 3, 4};
  EXPECT_FALSE(view_->setIcon(notPng, sizeof notPng));
  std::vector<unsigned char> png;
  {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_RWops* rw = SDL_RWFromFile((::testing::TempDir() + "icon.png").c_str(), "wb");
    ASSERT_NE(rw, nullptr);
    ASSERT_EQ(IMG_SavePNG_RW(s, rw, 1), 0);
    SDL_FreeSurface(s);
    SDL_RWops* in = SDL_RWFromFile((::testing::TempDir() + "icon.png").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    png.resize(static_cast<size_t>(SDL_RWsize(in)));
    SDL_RWread(in, png.data(), 1, png.size());
    SDL_RWclose(in);
  }
  EXPECT_TRUE(view_->setIcon(png.data(), png.size()));
  EXPECT_TRUE(view_->hasIcon());
}

namespace {

// Quits the window loop from inside it, after `seconds` of game time.
void quitAfter(eng::Node* node, float seconds) {
  node->scheduleOnce(
      [](float) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      },
      seconds, "quit");
}

}  // namespace

// A still screen is drawn once, not sixty times a second; a moving one after
// every round of steps.
TEST_F(SdlViewTest, TheLoopDrawsOnlyWhatCouldHaveChanged) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  eng::Scene* still = eng::Scene::create();
  still->addChild(eng::Sprite::create("card_ship.png"));
  eng::Director::getInstance()->replaceScene(still);
  quitAfter(still, 0.5f);
  eng::WindowLoopStats stats;
  EXPECT_EQ(eng::runWindowLoop(*view_, &stats), 0);
  EXPECT_GE(stats.steps, 30);
  // The first frame, the new scene's, and the one where the quit timer ran.
  EXPECT_LE(stats.draws, 3) << stats.steps << " steps";

  eng::Scene* moving = eng::Scene::create();
  auto* ship = eng::Sprite::create("card_ship.png");
  moving->addChild(ship);
  ship->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360)));
  eng::Director::getInstance()->replaceScene(moving);
  quitAfter(moving, 0.5f);
  stats = eng::WindowLoopStats();
  EXPECT_EQ(eng::runWindowLoop(*view_, &stats), 0);
  EXPECT_GE(stats.steps, 30);
  // At most five steps are run at once before a frame is drawn.
  EXPECT_GE(stats.draws * 5, stats.steps);
}

// In the background nothing is ticked or drawn; work another thread posts (a
// purchase result) still runs, so that closing the game then loses nothing.
TEST_F(SdlViewTest, TheLoopSleepsInTheBackground) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  CountingApp app;
  view_->handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
  ASSERT_TRUE(view_->isInBackground());
  auto* d = eng::Director::getInstance();
  const uint64_t framesBefore = d->getTotalFrames();
  bool ran = false;
  std::thread host([&] {
    d->runOnMainThread([&] {
      ran = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
  });
  host.join();
  eng::WindowLoopStats stats;
  EXPECT_EQ(eng::runWindowLoop(*view_, &stats), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(stats.steps, 0);
  EXPECT_EQ(stats.draws, 0);
  EXPECT_EQ(d->getTotalFrames(), framesBefore);
}

// A still screen is drawn again after anything the window went through: the
// desktop uncovering it, a new size, fullscreen. Pushed from another thread, as
// the desktop's own events come, while the loop runs.
TEST_F(SdlViewTest, TheLoopDrawsAStillScreenAgainWhenTheWindowChanges) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  eng::Scene* still = eng::Scene::create();
  still->addChild(eng::Sprite::create("card_ship.png"));
  eng::Director::getInstance()->replaceScene(still);
  const Uint32 id = SDL_GetWindowID(view_->window());
  std::thread desktop([&] {
    auto later = [](SDL_Event e) {
      SDL_Delay(150);
      SDL_PushEvent(&e);
    };
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    later(e);
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 300;
    e.window.data2 = 500;
    later(e);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    later(quit);
  });
  eng::WindowLoopStats stats;
  EXPECT_EQ(eng::runWindowLoop(*view_, &stats), 0);
  desktop.join();
  // The first frame and the new scene's, then one for each change.
  EXPECT_GE(stats.draws, 3);
  EXPECT_LE(stats.draws, 4);
  EXPECT_EQ(view_->getFrameSize(), eng::Size(300, 500));

  // Fullscreen and back from the keyboard, on a screen nothing else changes.
  eng::Director::getInstance()->drawScene();
  ASSERT_FALSE(eng::Director::getInstance()->takeFrameChanged());
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
  EXPECT_TRUE(eng::Director::getInstance()->takeFrameChanged());
  view_->handleEvent(key(SDL_KEYUP, SDLK_F11));
  view_->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
  EXPECT_TRUE(eng::Director::getInstance()->takeFrameChanged());
}

// Where the player leaves the window is written once it has been still for a
// moment (a drag is one write), at once when the run ends, and the next window
// opens there, fullscreen included.
TEST_F(SdlViewTest, TheWindowOpensWhereTheLastRunLeftIt) {
  eng::SettingsStore* store = eng::SettingsStore::getInstance();
  store->close();
  eng::SdlWindowOptions remember;
  remember.remember = true;
  remember.fitDisplay = true;
  std::string error;
  eng::SdlView* first = eng::SdlView::open("first", 240, 400, remember, &error);
  ASSERT_NE(first, nullptr) << error;
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const eng::PixelRect fitted = eng::fitWindow(240, 400, {usable.x, usable.y, usable.w, usable.h});
  EXPECT_EQ(first->place().windowed, fitted);
  EXPECT_EQ(first->getFrameSize(),
            eng::Size(static_cast<float>(fitted.w), static_cast<float>(fitted.h)));
  EXPECT_EQ(store->all().size(), 0u) << "opening is no change";

  auto changed = [&](SDL_Window* w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w);
    e.window.event = what;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    e.window.data1 = what == SDL_WINDOWEVENT_SIZE_CHANGED ? ww : 0;
    e.window.data2 = what == SDL_WINDOWEVENT_SIZE_CHANGED ? wh : 0;
    first->handleEvent(e);
  };
  eng::Director* d = eng::Director::getInstance();
  SDL_SetWindowPosition(first->window(), 30, 20);
  changed(first->window(), SDL_WINDOWEVENT_MOVED);
  SDL_SetWindowSize(first->window(), 300, 600);
  changed(first->window(), SDL_WINDOWEVENT_SIZE_CHANGED);
  for (uint64_t i = 1; i < eng::SdlView::kPlaceSettleSteps; ++i) {
    d->step();
    first->storePlaceWhenSettled();
  }
  EXPECT_FALSE(eng::loadWindowPlace()) << "still moving";
  d->step();
  first->storePlaceWhenSettled();
  ASSERT_TRUE(eng::loadWindowPlace());
  EXPECT_EQ(*eng::loadWindowPlace(), (eng::WindowPlace{{30, 20, 300, 600}, false}));

  // Fullscreen keeps the windowed place to come back to; the end of the run
  // writes it without waiting.
  first->toggleFullscreen();
  first->storePlace();
  EXPECT_EQ(*eng::loadWindowPlace(), (eng::WindowPlace{{30, 20, 300, 600}, true}));

  eng::SdlView* second = eng::SdlView::open("second", 240, 400, remember, &error);
  ASSERT_NE(second, nullptr) << error;
  EXPECT_TRUE(second->isFullscreen());
  second->toggleFullscreen();
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(second->window(), &x, &y);
  SDL_GetWindowSize(second->window(), &w, &h);
  EXPECT_EQ((eng::PixelRect{x, y, w, h}), (eng::PixelRect{30, 20, 300, 600}));

  // A size given for the run (--zoom) opens at that size, at the old place.
  remember.fitDisplay = false;
  eng::SdlView* zoomed = eng::SdlView::open("zoomed", 480, 800, remember, &error);
  ASSERT_NE(zoomed, nullptr) << error;
  EXPECT_FALSE(zoomed->isFullscreen());
  EXPECT_EQ(zoomed->place().windowed.w, 480);
  store->close();
}

// What the first frame need not wait for (the sound device, gamepads) runs
// once it is out, in order, and the line the start-up benchmark stops its
// clock at is written once, under --verbose only.
TEST_F(SdlViewTest, WorkForAfterTheFirstFrameRunsOnceItIsShown) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  auto* d = eng::Director::getInstance();
  std::vector<std::string> ran;
  uint64_t framesAtFirst = 0;
  view_->afterFirstFrame([&] {
    ran.push_back("device");
    framesAtFirst = d->getTotalFrames();
  });
  view_->afterFirstFrame([&] {
    ran.push_back("pads");
    view_->afterFirstFrame([&] { ran.push_back("asked by the pads"); });
  });
  eng::Scene* still = eng::Scene::create();
  still->addChild(eng::Sprite::create("card_ship.png"));
  d->replaceScene(still);
  quitAfter(still, 0.2f);
  const uint64_t framesBefore = d->getTotalFrames();
  eng::setVerbose(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng::runWindowLoop(*view_), 0);
  const std::string told = testing::internal::GetCapturedStderr();
  eng::setVerbose(false);
  EXPECT_EQ(ran, (std::vector<std::string>{"device", "pads", "asked by the pads"}));
  // Right after the first frame, which followed the loop's first steps (one,
  // unless the machine stalled).
  EXPECT_GE(framesAtFirst - framesBefore, 1u);
  size_t lines = 0;
  for (size_t at = told.find("window: first frame shown\n"); at != std::string::npos;
       at = told.find("window: first frame shown\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << told;

  // Once it is out, work runs at once; the line is not written again.
  testing::internal::CaptureStderr();
  view_->afterFirstFrame([&] { ran.push_back("later"); });
  view_->frameShown();
  eng::setVerbose(true);
  view_->frameShown();
  eng::setVerbose(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ran.back(), "later");
}
