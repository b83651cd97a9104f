#include "game/app_delegate.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "../shell/game_test_support.h"
#include "engine/file_utils.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_view.h"
#include "engine/view.h"
#include "game/game_hooks.h"
#include "shell/desktop_pages.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

class AppDelegateTest : public gametest::GameTest {
 protected:
  void TearDown() override {
    eng::Director::getInstance()->setOpenGLView(nullptr);
    GameTest::TearDown();
    eng::View::destroyAll();
  }
};

TEST_F(AppDelegateTest, StartsTheLoadingSceneInTheStretchedDesignFrame) {
  eng::View* view = eng::View::createHeadless(eng::Size(300, 500));
  eng::Director::getInstance()->setOpenGLView(view);
  AppDelegate app;
  EXPECT_TRUE(app.applicationDidFinishLaunching());
  // The host's view is kept, not replaced by a window.
  EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), view);
  EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(480, 800));
  EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
  frames(1);
  EXPECT_STREQ(eng::Director::getInstance()->getRunningScene()->className(), "GameBegin");
}

// The desktop's flags: a desktop window keeps the frame's shape between bars
// unless --stretch asks otherwise (--letterbox is taken and changes nothing),
// the phone's own view is stretched as ever; reduced flashing is stored and
// kept for the runs after it until turned off again.
TEST_F(AppDelegateTest, StretchLetterboxAndReducedFlashingFlags) {
  eng::GameHooks hooks = makeGameHooks();
  auto flag = [&](const std::string& name) {
    for (const eng::GameFlag& f : hooks.flags)
      if (f.name == name) {
        std::string error;
        EXPECT_TRUE(f.apply("", error)) << name;
        return;
      }
    ADD_FAILURE() << "no flag " << name;
  };
  // Windows that need no display: the application opens them as it would a real one.
  eng::View::setWindowMaker([](const std::string&, int w, int h) {
    return eng::View::createHeadless(eng::Size(static_cast<float>(w), static_cast<float>(h)));
  });
  struct Run {
    std::vector<std::string> flags;
    bool hostView;  // the phone's: made before the application starts
    eng::ResolutionPolicy policy;
    bool reduced;
  } runs[] = {
      {{}, false, eng::ResolutionPolicy::SHOW_ALL, false},
      {{"--letterbox", "--reduced-flashing"}, false, eng::ResolutionPolicy::SHOW_ALL, true},
      {{"--stretch"}, false, eng::ResolutionPolicy::EXACT_FIT, true},
      {{}, true, eng::ResolutionPolicy::EXACT_FIT, true},
      {{"--no-reduced-flashing"}, true, eng::ResolutionPolicy::EXACT_FIT, false},
  };
  for (const Run& r : runs) {
    for (const std::string& f : r.flags) flag(f);
    eng::Director::getInstance()->setOpenGLView(
        r.hostView ? eng::View::createHeadless(eng::Size(480, 800)) : nullptr);
    {
      AppDelegate app;
      app.applicationDidFinishLaunching();
      eng::View* view = eng::Director::getInstance()->getOpenGLView();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->getResolutionPolicy(), r.policy) << r.flags.size() << " flags";
      EXPECT_EQ(Settings::reducedFlashing.get(), r.reduced);
      eng::Director::getInstance()->reset();
    }
    eng::Director::getInstance()->setOpenGLView(nullptr);
  }
  eng::View::setWindowMaker(nullptr);
}

TEST_F(AppDelegateTest, BackgroundStopsTheLoopAndPausesOnlyTheMusic) {
  eng::Director::getInstance()->setOpenGLView(eng::View::createHeadless(eng::Size(480, 800)));
  AppDelegate app;
  app.applicationDidFinishLaunching();
  frames(1);
  audio_->clear();
  app.applicationDidEnterBackground();
  EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
  app.applicationWillEnterForeground();
  EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
  EXPECT_EQ(audioCalls(),
            nlohmann::ordered_json::parse(R"([{"op": "pauseMusic"}, {"op": "resumeMusic"}])"));
}

TEST_F(AppDelegateTest, DesktopRunOpensAHalfSizeWindow) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  eng::useSdlWindows();
  {
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    eng::View* view = eng::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), eng::Size(240, 400));
    EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(480, 800));
    EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::SHOW_ALL);
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    eng::View::destroyAll();
  }
  eng::View::setWindowMaker(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A desktop that refuses the remembered fullscreen while the window opens,
// as a backend tells it: before any scene runs.
class RefusingAtStart : public eng::View {
 public:
  static eng::View* open(int w, int h) {
    eng::View* view =
        eng::View::createHeadless(eng::Size(static_cast<float>(w), static_cast<float>(h)));
    fullscreenRefused();
    return view;
  }
};

// The note waits for the first scene that waits for the player: the loading
// scene would take it away with itself. Shown once, the window as it was.
TEST_F(AppDelegateTest, AFullscreenRefusedAtStartIsToldOnTheHomeScreen) {
  eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
  eng::GameHooks hooks = makeGameHooks();
  eng::View::setWindowMaker(
      [](const std::string&, int w, int h) { return RefusingAtStart::open(w, h); });
  {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::View* view = eng::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    const eng::Size windowed = view->getFrameSize();
    auto* director = eng::Director::getInstance();
    int loadingFrames = 0;
    while (loadingFrames < 600 && DesktopPage::current() == nullptr) {
      frames(1);
      ++loadingFrames;
      ASSERT_NE(director->getRunningScene(), nullptr);
    }
    ASSERT_NE(DesktopPage::current(), nullptr)
        << "no note on " << director->getRunningScene()->className();
    EXPECT_EQ(DesktopPage::current()->getName(), "fullscreenRefused");
    eng::Scene* shown = director->getRunningScene();
    if (shown->isTransition()) shown = static_cast<eng::TransitionFade*>(shown)->getInScene();
    EXPECT_STREQ(shown->className(), "HomeScene");
    EXPECT_GT(loadingFrames, 60);
    EXPECT_EQ(view->getFrameSize(), windowed);
    // Closed, it does not come back.
    frames(60);
    DesktopPage::current()->close();
    frames(60);
    EXPECT_EQ(DesktopPage::current(), nullptr);
    director->reset();
  }
  eng::Director::getInstance()->setOpenGLView(nullptr);
  eng::View::setWindowMaker(nullptr);
  eng::View::setFullscreenRefusedHandler(nullptr);
}

TEST(GameHooksTest, NamesTheScenesAndFeedsTheDesktopHost) {
  eng::GameHooks hooks = makeGameHooks();
  EXPECT_EQ(hooks.name, "pelvaro");
  EXPECT_EQ(hooks.designSize, eng::Size(480, 800));
  EXPECT_TRUE(hooks.makeApplication);
  for (const char* name :
       {"GameBegin", "HomeScene", "ChooseGameType", "ChooseMapScene", "ChooseCharacterScene",
        "ShopScene", "GameScene", "HelpScene", "GameEnd", "TestCardScene"})
    EXPECT_EQ(hooks.scenes.count(name), 1u) << name;
  // The scenes that take the map number take one that is a map.
  using Range = std::pair<int, int>;
  EXPECT_EQ(hooks.sceneArgs, (std::map<std::string, Range>{{"ChooseCharacterScene", {1, 10}},
                                                           {"ShopScene", {1, 10}}}));
  DesktopHost::shared()->clear();
  TAVIKJniHelper::showTop();
  EXPECT_EQ(hooks.host.calls().size(), 1u);
  DesktopHost::shared()->clear();

  // The coin grant, then the desktop's stretch, letterbox and flashing flags.
  ASSERT_EQ(hooks.flags.size(), 5u);
  const eng::GameFlag& grant = hooks.flags[0];
  EXPECT_EQ(grant.name, "--grant-coins");
  std::string error;
  EXPECT_TRUE(grant.apply("42", error));
  EXPECT_EQ(DesktopHost::shared()->grantCoins(), 42);
  for (const char* bad : {"-1", "x", "", "99999999999"}) {
    EXPECT_FALSE(grant.apply(bad, error)) << bad;
    EXPECT_NE(error.find("--grant-coins"), std::string::npos);
  }
  EXPECT_EQ(DesktopHost::shared()->grantCoins(), 42);
  EXPECT_TRUE(grant.apply("0", error));
  EXPECT_EQ(DesktopHost::shared()->grantCoins(), 0);
}

}  // namespace
