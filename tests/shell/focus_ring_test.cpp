#include "shell/focus_ring.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/scene.h"
#include "game_test_support.h"
#include "shell/button_sprite.h"
#include "shell/tp_sprite.h"

namespace {

using eng::KeyCode;
using gametest::GameTest;

class FocusTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    picture("btn.bmp", 100, 50);
    picture("panel.bmp", 300, 200);
    picture("backdrop.bmp", 480, 800);
    scene_ = eng::Scene::create();
  }

  // A button named `name` at `at` under `parent` (the scene when null) that
  // counts its presses; 100 x 50 unless another picture is named.
  ButtonSprite* button(const std::string& name, eng::Vec2 at, eng::Node* parent = nullptr,
                       const std::string& file = "btn.bmp") {
    auto* b = ButtonSprite::create(file);
    b->setName(name);
    b->setPosition(at);
    b->executeTouchFunction([this, name] { ++pressed[name]; });
    (parent ? parent : scene_)->addChild(b);
    return b;
  }
  // A picture in the middle of the frame under `parent`, hidden unless `shown`:
  // a panel or a backdrop.
  TPSprite* sheet(const char* file, eng::Node* parent, int z, bool shown) {
    auto* sprite = TPSprite::create(file);
    sprite->setPosition(240, 400);
    sprite->setVisible(shown);
    parent->addChild(sprite, z);
    return sprite;
  }
  // Runs the scene and lets its first frame pass.
  void start() {
    eng::Director::getInstance()->runWithScene(scene_);
    frames(1);
  }
  FocusRing* ring() const { return FocusRing::find(scene_); }
  std::string focus() const {
    const eng::Node* f = scene_->getFocusedNode();
    return f ? f->getName() : "none";
  }
  void press(KeyCode code) {
    eng::Director::getInstance()->queueKey(code, true);
    eng::Director::getInstance()->queueKey(code, false);
    frames(1);
  }
  // Shows or hides the nodes from inside the next frame, as the game's own
  // code does, and lets that frame pass.
  void show(std::initializer_list<eng::Node*> nodes, bool on) {
    eng::Director::getInstance()->runOnMainThread([list = std::vector<eng::Node*>(nodes), on] {
      for (eng::Node* n : list) n->setVisible(on);
    });
    frames(1);
  }
  void stick(float x, float y) {
    eng::Director::getInstance()->queueAxis(eng::PadAxis::LEFT_X, x);
    eng::Director::getInstance()->queueAxis(eng::PadAxis::LEFT_Y, y);
    frames(1);
  }

  eng::Scene* scene_ = nullptr;
  std::map<std::string, int> pressed;
};

// The home screen's layout and sizes: play in the middle, four round buttons in
// the corners around it.
class HomeLayout : public FocusTest {
 protected:
  void SetUp() override {
    FocusTest::SetUp();
    picture("play.bmp", 220, 110);
    picture("round.bmp", 88, 88);
    add("play", "play.bmp", {240, 130})->setFocusFirst(true);
    add("other", "round.bmp", {49, 209});
    add("top", "round.bmp", {431, 209});
    add("sound", "round.bmp", {49, 51});
    add("help", "round.bmp", {431, 51});
    start();
  }
  ButtonSprite* add(const std::string& name, const char* file, eng::Vec2 at) {
    return button(name, at, nullptr, file);
  }
};

TEST_F(HomeLayout, TheMarkedButtonComesFirstAndMovesGoToTheNearestThatWay) {
  ASSERT_NE(ring(), nullptr);
  EXPECT_EQ(focus(), "play");
  EXPECT_TRUE(ring()->isVisible());

  struct Case {
    const char* from;
    KeyCode key;
    const char* to;
  };
  // Every move key and pad direction. A button straight that way beats one
  // off to the side; ties go upwards, then leftwards; nothing that way leaves
  // the focus where it is.
  const Case cases[] = {
      {"play", KeyCode::KEY_RIGHT_ARROW, "top"},
      {"top", KeyCode::KEY_DOWN_ARROW, "help"},
      {"help", KeyCode::KEY_A, "play"},
      {"play", KeyCode::KEY_W, "other"},
      {"other", KeyCode::KEY_D, "play"},
      {"play", KeyCode::KEY_S, "sound"},
      {"sound", KeyCode::KEY_PAD_DPAD_UP, "other"},
      {"other", KeyCode::KEY_PAD_DPAD_DOWN, "sound"},
      {"sound", KeyCode::KEY_PAD_DPAD_RIGHT, "play"},
      {"play", KeyCode::KEY_PAD_DPAD_LEFT, "other"},
      {"other", KeyCode::KEY_LEFT_ARROW, "other"},
      {"other", KeyCode::KEY_UP_ARROW, "other"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(focus(), c.from);
    press(c.key);
    EXPECT_EQ(focus(), c.to) << "from " << c.from << " with key " << int(c.key);
  }
  EXPECT_TRUE(pressed.empty()) << "moving presses nothing";
}

TEST_F(HomeLayout, ReturnSpaceAndPadAPressAsATapDoes) {
  for (KeyCode k : {KeyCode::KEY_ENTER, KeyCode::KEY_SPACE, KeyCode::KEY_PAD_A}) {
    const int before = pressed["play"], clicksBefore = clicks();
    press(k);
    EXPECT_EQ(pressed["play"], before + 1);
    EXPECT_EQ(clicks(), clicksBefore + 1);
    auto* play = static_cast<ButtonSprite*>(scene_->getFocusedNode());
    EXPECT_FALSE(play->isPressReady()) << "the 0.2 s lock";
    EXPECT_EQ(play->getNumberOfRunningActions(), 2u) << "the pulse and the re-arm";
    // Within the lock a second press clicks but does nothing.
    press(k);
    EXPECT_EQ(pressed["play"], before + 1);
    EXPECT_EQ(clicks(), clicksBefore + 2);
    frames(15);
  }
}

// A button with two listeners (a locked planet) clicks twice, as under a finger.
TEST_F(FocusTest, AButtonWithTwoListenersClicksTwice) {
  int first = 0, second = 0;
  auto* b = ButtonSprite::create("btn.bmp");
  b->setPosition(240, 400);
  b->executeTouchFunction([&] { ++first; });
  b->executeTouchFunction([&] { ++second; });
  scene_->addChild(b);
  start();
  press(KeyCode::KEY_ENTER);
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(first + second, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(HomeLayout, ATouchHidesTheRingUntilAKeyBringsItBack) {
  tap({240, 400});  // on no button
  EXPECT_FALSE(ring()->isVisible());
  EXPECT_EQ(focus(), "play") << "the focus stays where it was";
  // The back key is not a move: the ring stays away.
  key(KeyCode::KEY_BACK);
  frames(1);
  EXPECT_FALSE(ring()->isVisible());
  // The first move or press only shows the ring.
  press(KeyCode::KEY_RIGHT_ARROW);
  EXPECT_TRUE(ring()->isVisible());
  EXPECT_EQ(focus(), "play");
  tap({240, 400});
  press(KeyCode::KEY_ENTER);
  EXPECT_TRUE(ring()->isVisible());
  EXPECT_EQ(pressed["play"], 0);
  press(KeyCode::KEY_ENTER);
  EXPECT_EQ(pressed["play"], 1);
}

// Without a mark the first button as a page reads comes first: the top one,
// of two level with each other the left one.
TEST_F(FocusTest, WithoutAMarkTheFirstAsAPageReadsComesFirst) {
  button("low", {100, 100});
  button("right", {300, 500});
  button("left", {100, 500});
  start();
  EXPECT_EQ(focus(), "left");
}

// Hidden buttons, buttons under a panel drawn over them or behind a picture
// over the whole frame never take the focus; when the panel goes, the page's
// first button has it again.
TEST_F(FocusTest, HiddenAndCoveredButtonsNeverTakeTheFocus) {
  button("page", {240, 400})->setFocusFirst(true);
  button("corner", {60, 40});
  auto* hidden = button("hidden", {420, 40});
  hidden->setVisible(false);
  auto* holder = eng::Node::create();
  holder->setVisible(false);
  scene_->addChild(holder);
  button("inHiddenHolder", {420, 760}, holder);

  auto* backdrop = sheet("backdrop.bmp", scene_, 2, false);
  auto* panel = sheet("panel.bmp", scene_, 2, false);
  ButtonSprite* ok = button("ok", {150, 50}, panel);
  ok->setFocusFirst(true);
  button("cancel", {150, 150}, panel);
  start();

  auto names = [this] {
    std::vector<std::string> out;
    for (const ButtonSprite* b : ring()->candidates()) out.push_back(b->getName());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"page", "corner"}));
  EXPECT_EQ(focus(), "page");

  // A panel without a backdrop hides only what lies under it.
  show({panel}, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"corner", "ok", "cancel"}));
  EXPECT_EQ(focus(), "ok");
  press(KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(focus(), "cancel");

  // With the backdrop everything behind it is out of reach.
  show({backdrop}, true);
  EXPECT_EQ(names(), (std::vector<std::string>{"ok", "cancel"}));
  for (KeyCode k : {KeyCode::KEY_DOWN_ARROW, KeyCode::KEY_DOWN_ARROW, KeyCode::KEY_LEFT_ARROW})
    press(k);
  EXPECT_EQ(focus(), "ok");

  show({panel, backdrop}, false);
  EXPECT_EQ(focus(), "page");
  // Open again, the panel starts on its first button, not where it was left.
  show({panel, backdrop}, true);
  press(KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(focus(), "cancel");
  show({panel, backdrop}, false);
  show({panel, backdrop}, true);
  EXPECT_EQ(focus(), "ok");
}

// A dialog a host adds to a running page (a quit dialog, a notice), built of
// plain buttons over a backdrop and marked nowhere: the keys go to it at once
// and come back to the button they were on when it is taken away.
TEST_F(FocusTest, ADialogAddedLaterTakesTheKeysAndGivesThemBack) {
  button("play", {240, 130})->setFocusFirst(true);
  button("help", {425, 50});
  start();
  press(KeyCode::KEY_RIGHT_ARROW);
  ASSERT_EQ(focus(), "help");

  auto* dialog = eng::Node::create();
  sheet("backdrop.bmp", dialog, 0, true);
  auto* box = sheet("panel.bmp", dialog, 0, true);
  button("stay", {80, 60}, box);
  button("quit", {220, 60}, box);
  scene_->addChild(dialog, 10);
  frames(1);
  EXPECT_EQ(focus(), "stay");
  press(KeyCode::KEY_RIGHT_ARROW);
  EXPECT_EQ(focus(), "quit");
  press(KeyCode::KEY_DOWN_ARROW);
  press(KeyCode::KEY_RIGHT_ARROW);
  EXPECT_EQ(focus(), "quit") << "nothing behind the backdrop";
  press(KeyCode::KEY_ENTER);
  EXPECT_EQ(pressed["quit"], 1);

  dialog->removeFromParent();
  frames(1);
  EXPECT_EQ(focus(), "help") << "the button the dialog covered has the keys again";
}

// The ring looks at the scene only after something happened that could have
// changed it. Whichever way the game's code opens a panel on a screen that was
// still (a timer, a key or a touch the scene hears, work from another thread,
// the application going to the background), the panel takes the focus.
TEST_F(FocusTest, APanelOpenedAfterAStillSpellTakesTheFocusHoweverItOpened) {
  button("page", {240, 400})->setFocusFirst(true);
  auto* panel = sheet("panel.bmp", scene_, 2, false);
  button("ok", {150, 100}, panel);
  auto open = [panel] { panel->setVisible(true); };
  auto* events = eng::Director::getInstance()->getEventDispatcher();
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyPressed = [open](KeyCode c, eng::Event*) {
    if (c == KeyCode::KEY_P) open();
  };
  events->addEventListenerWithSceneGraphPriority(keys, scene_);
  auto* touches = eng::EventListenerTouchOneByOne::create();
  touches->onTouchBegan = [open](eng::Touch*, eng::Event*) {
    open();
    return true;
  };
  events->addEventListenerWithSceneGraphPriority(touches, scene_);
  start();

  struct Case {
    const char* what;
    std::function<void()> cause;
  };
  const Case cases[] = {
      {"a timer", [&] { scene_->scheduleOnce([open](float) { open(); }, 0.1f, "open"); }},
      {"a key", [&] { press(KeyCode::KEY_P); }},
      {"a touch",
       [&] {
         tap({240, 760});
       }},
      {"work from another thread",
       [&] { std::thread([&] { eng::Director::getInstance()->runOnMainThread(open); }).join(); }},
      {"the background",
       [&] {
         eng::Application::setLifecycleWatcher([open](bool background) {
           if (background) open();
         });
         eng::Application::enterBackground();
         eng::Application::setLifecycleWatcher(nullptr);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(focus(), "page") << c.what;
    frames(30);
    c.cause();
    frames(10);
    EXPECT_EQ(focus(), "ok") << c.what;
    show({panel}, false);
  }
}

// In a battle in play no button takes the keys: they reach the scene, and the
// ring does not show; a panel that opens takes them.
TEST_F(FocusTest, WithNothingToFocusTheKeysGoOnToTheScene) {
  std::vector<KeyCode> heard;
  auto* keys = eng::EventListenerKeyboard::create();
  keys->onKeyPressed = [&](KeyCode c, eng::Event*) { heard.push_back(c); };
  eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      keys, scene_);
  button("hud", {400, 760})->setFocusable(false);
  auto* panel = sheet("panel.bmp", scene_, 2, false);
  button("resume", {150, 100}, panel);
  start();
  EXPECT_EQ(focus(), "none");
  EXPECT_FALSE(ring()->isVisible());
  press(KeyCode::KEY_PAD_A);
  press(KeyCode::KEY_LEFT_ARROW);
  EXPECT_EQ(heard, (std::vector<KeyCode>{KeyCode::KEY_PAD_A, KeyCode::KEY_LEFT_ARROW}));

  show({panel}, true);
  EXPECT_EQ(focus(), "resume");
  heard.clear();
  press(KeyCode::KEY_PAD_A);
  press(KeyCode::KEY_LEFT_ARROW);
  press(KeyCode::KEY_B);
  EXPECT_EQ(pressed["resume"], 1);
  EXPECT_EQ(heard, (std::vector<KeyCode>{KeyCode::KEY_B})) << "the ring kept its keys";
  EXPECT_EQ(pressed["hud"], 0);
}

TEST_F(HomeLayout, TheStickMovesOncePerPushFromRest) {
  stick(0.9f, 0.1f);
  EXPECT_EQ(focus(), "top");
  stick(0.8f, 0);  // still pushed
  frames(10);
  EXPECT_EQ(focus(), "top");
  stick(0.2f, 0);  // back at rest
  stick(0, -0.7f);
  EXPECT_EQ(focus(), "help");
  stick(0, 0);
  stick(-0.4f, 0);  // not past half way
  EXPECT_EQ(focus(), "help");
  stick(-0.6f, -0.55f);  // the stronger axis decides
  EXPECT_EQ(focus(), "play");
}

// A move key may stand for a button (the character scene's arrows): it
// presses it and the focus stays. A button may follow the focus's arrival.
TEST_F(FocusTest, AMoveKeyMayPressAButtonAndAButtonHearsTheFocusArrive) {
  button("play", {240, 100})->setFocusFirst(true);
  ButtonSprite* up = button("upgrade", {240, 300});
  int arrivals = 0;
  up->setOnFocus([&] { ++arrivals; });
  ButtonSprite* next = button("next", {430, 500});
  next->setFocusable(false);
  next->setPressedByMove(FocusMove::Right);
  start();
  press(KeyCode::KEY_RIGHT_ARROW);
  press(KeyCode::KEY_PAD_DPAD_RIGHT);
  EXPECT_EQ(pressed["next"], 1) << "the second is within the 0.2 s lock";
  EXPECT_EQ(clicks(), 2);
  EXPECT_EQ(focus(), "play");
  press(KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(focus(), "upgrade");
  EXPECT_EQ(arrivals, 1);
  press(KeyCode::KEY_UP_ARROW);
  EXPECT_EQ(focus(), "upgrade") << "the arrow is no stop for the focus";
}

// With left and right taken by such buttons, a button beside the focus would be
// out of reach: up and down with nothing that way walk the row instead (the
// character scene's back button, level with play).
TEST_F(FocusTest, WithLeftAndRightTakenUpAndDownWalkTheRow) {
  button("back", {60, 45});
  button("play", {400, 45})->setFocusFirst(true);
  button("upgrade", {400, 300});
  button("top", {300, 760});
  for (auto [name, way] : {std::pair{"previous", FocusMove::Left}, {"next", FocusMove::Right}}) {
    ButtonSprite* arrow = button(name, {way == FocusMove::Left ? 30.0f : 450.0f, 500});
    arrow->setFocusable(false);
    arrow->setPressedByMove(way);
  }
  start();

  struct Case {
    KeyCode key;
    const char* to;
  };
  const Case cases[] = {
      {KeyCode::KEY_DOWN_ARROW, "back"},  // round to the row's first
      {KeyCode::KEY_PAD_DPAD_DOWN, "play"},
      {KeyCode::KEY_UP_ARROW, "upgrade"},  // something that way: as ever
      {KeyCode::KEY_UP_ARROW, "top"},
      {KeyCode::KEY_UP_ARROW, "top"},  // alone in its row
      {KeyCode::KEY_DOWN_ARROW, "upgrade"},
      {KeyCode::KEY_DOWN_ARROW, "play"},
      {KeyCode::KEY_S, "back"},
      {KeyCode::KEY_W, "upgrade"},
  };
  for (const Case& c : cases) {
    press(c.key);
    EXPECT_EQ(focus(), c.to);
  }
  EXPECT_EQ(pressed["previous"] + pressed["next"], 0);
}

// A still screen with the ring is still: the window draws it once.
TEST_F(HomeLayout, AStillScreenWithTheRingDrawsNothingNew) {
  auto* d = eng::Director::getInstance();
  d->takeFrameChanged();
  int changed = 0;
  for (int i = 0; i < 30; ++i) {
    d->step();
    changed += d->takeFrameChanged() ? 1 : 0;
  }
  EXPECT_EQ(changed, 0);
  press(KeyCode::KEY_RIGHT_ARROW);
  EXPECT_TRUE(d->takeFrameChanged());
}

// A button that leaves the scene takes the focus with it.
TEST_F(FocusTest, AButtonThatLeavesTakesTheFocusWithIt) {
  ButtonSprite* a = button("a", {100, 100});
  a->setFocusFirst(true);
  button("b", {300, 100});
  start();
  EXPECT_EQ(focus(), "a");
  a->removeFromParent();
  frames(1);
  EXPECT_EQ(focus(), "b");
  press(KeyCode::KEY_LEFT_ARROW);
  EXPECT_EQ(focus(), "b");
}

}  // namespace
