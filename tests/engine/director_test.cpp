/*
 * Drives the director one step at a time and compares logs, counters and cache contents with what
 * the main loop should have done. Tests queue input, post work or swap scenes, then step through
 * the fixture's frames() or step() itself, since most effects show only after a step. The fixture
 * resets the shared director around the test body and expects the count of live Refs to return to
 * its start, so a leaked scene or listener fails the test. Expected numbers rest on a step of 1/60
 * s: 0.05 s is three steps, 0.25 s is fifteen.
 */
#include "engine/director.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "draw_test_util.h"
#include "engine/action.h"
#include "engine/application.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::TrackedScene;

namespace {

// The log is a member because a TrackedScene writes "freed" from its destructor, and for the last
// scene that happens in the fixture's TearDown. By then the locals of the test body are gone,
// while fixture members still exist.
class DirectorTest : public EngineTest {
 protected:
  std::vector<std::string> log;  // outlives the scenes the fixture frees
};

TEST_F(DirectorTest, SceneDefaults) {
  Scene* s = Scene::create();
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(s->getContentSize(), Size(480, 800));
  EXPECT_STREQ(s->className(), "Scene");
  EXPECT_FALSE(s->isTransition());
  // inspectFields adds to the object it is given, so an empty one is passed in and the dump shows
  // exactly what a plain scene contributes.
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  s->inspectFields(fields);
  EXPECT_EQ(fields.dump(), R"({"focus":null})");
  EXPECT_EQ(director()->getVisibleSize(), Size(480, 800));

  // The size is the game's, not the engine's.
  director()->setDefaultDesignSize(Size(320, 240));
  // A scene takes the design size in force when it is created, so the setter has to come before
  // create().
  EXPECT_EQ(Scene::create()->getContentSize(), Size(320, 240));
  director()->setDefaultDesignSize(Size());
  EXPECT_EQ(Scene::create()->getContentSize(), Size());
}

// runWithScene switches without waiting for a step, unlike replaceScene. The log holds one entry
// because the fixture's scene is a plain Scene and writes nothing when it exits.
TEST_F(DirectorTest, RunWithSceneEntersAtOnce) {
  auto* a = TrackedScene::make(&log, "a");
  director()->runWithScene(a);
  EXPECT_EQ(director()->getRunningScene(), a);
  EXPECT_TRUE(a->isRunning());
  // The fixture's scene made way for it.
  EXPECT_FALSE(scene_->isRunning());
  EXPECT_EQ(log, (std::vector<std::string>{"a enter"}));
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAfterTheStepAndFreesTheOldOne) {
  auto* a = TrackedScene::make(&log, "a");
  director()->runWithScene(a);
  int aTimer = 0, bTimer = 0;
  a->schedule([&](float) { ++aTimer; }, 0.0f, "t");
  auto* b = TrackedScene::make(&log, "b");
  b->schedule([&](float) { ++bTimer; }, 0.0f, "t");
  // b is autoreleased and nobody else holds it until the timer hands it to the director. Steps
  // empty the release pool, so without this reference b would be freed before step 3.
  RefPtr<Scene> keepB(b);
  // With steps of 1/60 s, 0.05 s is reached in the third step. Two steps must therefore leave a
  // running and the third must bring the switch.
  a->scheduleOnce([&](float) { director()->replaceScene(b); }, 0.05f, "go");
  frames(2);
  EXPECT_EQ(director()->getRunningScene(), a);
  frames(1);  // the timer fires in step 3; b runs from step 4 on
  EXPECT_EQ(director()->getRunningScene(), b);
  // The old scene exits and cleans up before the new one enters, and its memory goes last. Scene
  // code can rely on never being entered while its predecessor is still running.
  EXPECT_EQ(log,
            (std::vector<std::string>{"a enter", "a exit", "a cleanup", "b enter", "a freed"}));
  // a's own timer still ran in step 3, the step that asked for the switch, which gives 3. b's
  // timer has not run yet, as b became the running scene only after that step's timers.
  EXPECT_EQ(aTimer, 3);
  EXPECT_EQ(bTimer, 0);
  frames(2);
  EXPECT_EQ(aTimer, 3);
  EXPECT_EQ(bTimer, 2);

  // Given between two steps, a scene runs in the very next one.
  auto* c = TrackedScene::make(&log, "c");
  int cTimer = 0;
  c->schedule([&](float) { ++cTimer; }, 0.0f, "t");
  // No step comes between making c and handing it over, so c needs no extra reference of the kind
  // b had.
  director()->replaceScene(c);
  EXPECT_EQ(director()->getRunningScene(), b);
  frames(1);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(cTimer, 1);
  // b was still the running scene when the step began, yet its timer stays at 2: the switch comes
  // before the timers of that step.
  EXPECT_EQ(bTimer, 2);
}

// The work is registered in nearly the reverse of the expected order, so the log shows the loop's
// own sequence and not the order of the calls here.
TEST_F(DirectorTest, OrderWithinAStep) {
  struct Ticker : Node {
    // A local struct has no access to the fixture's members, so the node carries its own pointer
    // to the log. It must be set before the first step calls update().
    std::vector<std::string>* log;
    void update(float) override { log->push_back("update"); }
  };
  auto* n = new Ticker();
  n->log = &log;
  n->autorelease();
  scene_->addChild(n);
  n->scheduleUpdate();
  n->schedule([&](float) { log.push_back("timer"); }, 0.0f, "t", 0);
  n->runAction(CallFunc::create([&] { log.push_back("action"); }));
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode, Event*) { log.push_back("key"); };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
  director()->queueKey(KeyCode::KEY_BACK, false);
  director()->runOnMainThread([&] { log.push_back("posted"); });
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "key", "action", "update", "timer"}));
  EXPECT_EQ(director()->getTotalFrames(), 1u);
}

// Stopping the loop freezes timers and the frame count but lets posted work through. The count
// goes 2, stays 2 over ten stopped steps, then becomes 3 with the first step after the restart.
TEST_F(DirectorTest, StoppedMainLoopRunsPostedWorkOnly) {
  Node* n = addNode();
  int timer = 0, keys = 0, posted = 0;
  n->schedule([&](float) { ++timer; }, 0.0f, "t");
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
  frames(2);
  director()->stopAnimation();
  EXPECT_FALSE(director()->isAnimating());
  director()->queueKey(KeyCode::KEY_BACK, false);
  director()->runOnMainThread([&] { ++posted; });
  frames(10);
  EXPECT_EQ(timer, 2);
  EXPECT_EQ(keys, 0);  // dropped, not kept for later
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(director()->getTotalFrames(), 2u);
  director()->startAnimation();
  frames(1);
  // The timer gains one call, not eleven: the ten stopped steps are not made up for.
  EXPECT_EQ(timer, 3);
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(director()->getTotalFrames(), 3u);
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsOnTheMainLoopInOrder) {
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> ran;
  bool allOnMain = true;
  std::thread other([&] {
    for (int i = 0; i < 100; ++i) {
      // The index is captured by value because the loop variable has changed or gone by the time
      // the work runs. The vector and the flag are shared by reference and touched only inside the
      // posted work.
      director()->runOnMainThread([&, i] {
        ran.push_back(i);
        allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
      });
    }
  });
  // Joining first means that the posts are complete before the step, so one step must run the
  // whole hundred. The empty vector afterwards shows that posting did not run the work on the
  // calling thread.
  other.join();
  EXPECT_TRUE(ran.empty());
  frames(1);
  // An ASSERT, because the loop below indexes up to 99 and must not run on a shorter vector.
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
  EXPECT_TRUE(allOnMain);
}

// Finger 7 never came down, so its move and lift belong to no known touch and must not reach even
// a listener that takes touches all at once.
TEST_F(DirectorTest, StrayTouchPhasesAreIgnored) {
  Node* n = addNode();
  int calls = 0;
  auto* l = EventListenerTouchAllAtOnce::create();
  l->onTouchesMoved = [&](const std::vector<Touch*>&, Event*) { ++calls; };
  l->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { ++calls; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
  director()->queueTouch(TouchPhase::Moved, 7, Vec2(1, 1));
  director()->queueTouch(TouchPhase::Ended, 7, Vec2(1, 1));
  frames(1);
  EXPECT_EQ(calls, 0);
}

TEST_F(DirectorTest, ResetDropsScenesTimersActionsListenersAndInput) {
  Node* n = addNode();
  n->schedule([](float) {}, 0.1f, "t");
  n->scheduleUpdate();
  n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      EventListenerKeyboard::create(), n);
  // Held only by the managers, in no scene.
  Node* loose = Node::create();
  loose->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
  loose->schedule([](float) {}, 1.0f, "t");
  director()->queueKey(KeyCode::KEY_BACK, false);
  // Stepping empties the release pool. From here on the loose node lives only through its action
  // and its timer, so reset() has to drop both for the fixture's count to come out even.
  frames(3);
  director()->reset();
  EXPECT_EQ(director()->getRunningScene(), nullptr);
  EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
  EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
  EXPECT_EQ(director()->getTotalFrames(), 0u);
  // The fixture checks that every object is gone. Stepping with no scene is fine.
  frames(2);
}

}  // namespace

namespace {

// Steps `n` frames and counts those after which the frame may have changed;
// the change count moves in just those.
int changedFrames(int n) {
  Director* d = Director::getInstance();
  int changed = 0;
  for (int i = 0; i < n; ++i) {
    // The counter and the flag are two views of the same fact. Comparing them after every step
    // catches a path that updates one and forgets the other.
    const uint64_t before = d->getChangeCount();
    d->step();
    // Taking the flag also clears it, so it has to be read once per step, or a change would be
    // counted again in a later one.
    const bool frame = d->takeFrameChanged();
    EXPECT_EQ(d->getChangeCount() != before, frame) << "step " << i;
    if (frame) ++changed;
  }
  return changed;
}

}  // namespace

// A window loop draws only after steps that could have changed the frame: a
// still scene costs one frame, anything that moves or reacts costs its steps.
TEST_F(DirectorTest, TellsWhenAStepCouldHaveChangedTheFrame) {
  Node* sprite = Node::create();
  scene_->addChild(sprite);
  // The clean-up after the last case still calls into this scene and its sprite, although the
  // director has let go of the scene by then. The reference ends with the test body, before the
  // fixture counts live objects.
  RefPtr<Scene> keep(scene_);  // the last case replaces it
  frames(1);
  // Entering the scene marks the frame as changed. Taking the flag here keeps that out of the
  // counts below.
  director()->takeFrameChanged();
  EXPECT_EQ(changedFrames(30), 0) << "a still scene";

  // A paused action moves nothing; a stopped loop ticks nothing, but work
  // posted to it still runs.
  sprite->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
  sprite->pause();
  EXPECT_EQ(changedFrames(10), 0);
  sprite->resume();
  director()->stopAnimation();
  EXPECT_EQ(changedFrames(10), 0);
  director()->runOnMainThread([] {});
  EXPECT_EQ(changedFrames(10), 1);
  director()->startAnimation();
  // The move lasts 1 s, which is 60 steps, so it is still under way in all ten of these.
  EXPECT_EQ(changedFrames(10), 10);
  sprite->stopAllActions();
  // One step absorbs whatever stopping the action may have marked. Its count is ignored, but the
  // helper still compares counter and flag.
  changedFrames(1);

  // start sets one thing going, frames is how many steps are then watched, and changed is how many
  // of them should report a new frame.
  struct Case {
    const char* what;
    std::function<void()> start;
    int frames;
    int changed;
  };
  // The counts follow from steps of 1/60 s. An action of 0.25 s keeps 15 of 30 steps busy, while a
  // timer of 0.25 s fires in steps 15 and 30 and so changes only 2.
  const Case cases[] = {
      {"an action for 0.25 s", [&] { sprite->runAction(MoveBy::create(0.25f, Vec2(10, 0))); }, 30,
       15},
      {"a timer every 0.25 s", [&] { sprite->schedule([](float) {}, 0.25f, "quarter"); }, 30, 2},
      {"a per-frame update", [&] { scene_->scheduleUpdate(); }, 10, 10},
      {"a check that changes something every third frame",
       [&] {
         // The counter is shared with the stored callback and outlives this function. Over nine
         // steps it reaches 3, 6 and 9, so the check returns true three times.
         auto n = std::make_shared<int>(0);
         sprite->scheduleCheck([n] { return ++*n % 3 == 0; }, "look");
       },
       9, 3},
      {"a touch", [&] { director()->queueTouch(TouchPhase::Began, 0, Vec2(1, 1)); }, 10, 1},
      {"a key", [&] { director()->queueKey(KeyCode::KEY_BACK, false); }, 10, 1},
      {"work from another thread",
       [&] { std::thread([&] { director()->runOnMainThread([] {}); }).join(); }, 10, 1},
      {"a new scene", [&] { director()->replaceScene(Scene::create()); }, 10, 1},
  };
  for (const Case& c : cases) {
    c.start();
    EXPECT_EQ(changedFrames(c.frames), c.changed) << c.what;
    // Everything a case might have started is stopped, whichever case it was, and one step is let
    // pass. The five steps after it must then be still, or the next case would begin with someone
    // else's changes.
    sprite->stopAllActions();
    sprite->unscheduleAllCallbacks();
    scene_->unscheduleUpdate();
    changedFrames(1);
    EXPECT_EQ(changedFrames(5), 0) << "after " << c.what;
  }

  director()->markFrameChanged();
  EXPECT_TRUE(director()->takeFrameChanged());
  EXPECT_FALSE(director()->takeFrameChanged());
}

// When a scene has gone, the pictures only it showed leave the texture
// cache; those the next scene shows stay, also through a fade, while both
// scenes are on screen.
TEST_F(DirectorTest, PicturesOnlyTheSceneThatWentShowedLeaveTheCache) {
  // Declared first because it points the content root at an empty folder and clears the texture
  // cache, and undoes both when the test body ends.
  drawtest::ScratchDir dir;
  for (const char* name : {"old.png", "both.png", "new.png", "fade.png"})
    dir.writePng(name, 2, 2, 0xFF0000FF);
  TextureCache* cache = TextureCache::getInstance();
  auto showing = [](std::initializer_list<const char*> names) {
    Scene* s = Scene::create();
    for (const char* n : names) s->addChild(Sprite::create(n));
    return s;
  };
  // The picture files stay on disk throughout, so null means that the cache has dropped the
  // texture, not that the file is missing.
  auto cached = [&](const char* name) { return cache->getTextureForKey(name) != nullptr; };

  director()->replaceScene(showing({"old.png", "both.png"}));
  frames(1);
  director()->replaceScene(showing({"both.png", "new.png"}));
  frames(1);
  EXPECT_FALSE(cached("old.png"));
  EXPECT_TRUE(cached("both.png"));
  EXPECT_TRUE(cached("new.png"));

  director()->replaceScene(TransitionFade::create(0.5f, showing({"fade.png"})));
  // The fade of 0.5 s takes 30 steps. After 10 both scenes are still drawn, and the next 30 bring
  // the total to 40, well past the end.
  frames(10);
  EXPECT_TRUE(cached("new.png"));  // still fading out
  EXPECT_TRUE(cached("fade.png"));
  frames(30);
  EXPECT_FALSE(cached("new.png"));
  EXPECT_FALSE(cached("both.png"));
  EXPECT_TRUE(cached("fade.png"));
}

namespace {

// While a replay plays in the window the player's own input goes to the watch
// controls: only what the input source queues in its turn reaches the game.
TEST_F(DirectorTest, ARedirectTakesTheInputFromOutsideAwayFromTheGame) {
  struct Redirect : InputRedirect {
    void touch(TouchPhase, int, Vec2 p) override { touches.push_back(p); }
    void key(KeyCode code, bool) override { keys.push_back(code); }
    void lifecycle(bool background) override { moments.push_back(background); }
    std::vector<Vec2> touches;
    std::vector<KeyCode> keys;
    std::vector<bool> moments;
  } redirect;
  struct Source : InputSource {
    // Input queued from this hook bypasses the redirect and goes to the game, which is how a
    // replay feeds its own touches.
    void beforeStep() override {
      Director::getInstance()->queueTouch(TouchPhase::Began, 0, Vec2(7, 7));
      Director::getInstance()->queueTouch(TouchPhase::Ended, 0, Vec2(7, 7));
    }
  } source;
  auto* scene = Scene::create();
  std::vector<Vec2> heard;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    heard.push_back(t->getLocation());
    return true;
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
  director()->runWithScene(scene);
  director()->setInputRedirect(&redirect);
  director()->setInputSource(&source);

  director()->queueTouch(TouchPhase::Began, 0, Vec2(1, 2));
  director()->queueKey(KeyCode::KEY_BACK, true);
  Application::enterBackground();
  director()->step();
  // The two taps use different places so they can be told apart: (1, 2) came from outside and must
  // end in the redirect, (7, 7) came from the source and must be the only one the listener hears.
  EXPECT_EQ(heard, (std::vector<Vec2>{Vec2(7, 7)}));
  EXPECT_EQ(redirect.touches, (std::vector<Vec2>{Vec2(1, 2)}));
  EXPECT_EQ(redirect.keys, (std::vector<KeyCode>{KeyCode::KEY_BACK}));
  EXPECT_EQ(redirect.moments, (std::vector<bool>{true}));
  // A redirected key does not count as held either, so code that polls keys is shielded just like
  // code that listens.
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_BACK));
  // Both objects live on the stack while the director keeps pointers to them. They must be unset
  // before the body ends, because the fixture uses the director again afterwards.
  director()->setInputSource(nullptr);
  director()->setInputRedirect(nullptr);
}

// A paused replay: the game stands still, its steps are not counted, and work
// posted from elsewhere still runs. end() is the window's close button.
TEST_F(DirectorTest, HeldStepsRunOnlyPostedWorkAndEndIsCleared) {
  auto* scene = Scene::create();
  int ticks = 0;
  scene->schedule([&](float) { ++ticks; }, 0, "tick");
  director()->runWithScene(scene);
  director()->step();
  ASSERT_EQ(ticks, 1);
  director()->setHeld(true);
  int posted = 0;
  director()->runOnMainThread([&] { ++posted; });
  // Five held steps run the posted work once and leave the tick, the step count and the frame
  // count at 1. The first step after the hold brings the tick to 2, with nothing made up.
  for (int i = 0; i < 5; ++i) director()->step();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(director()->getSteps(), 1u);
  EXPECT_EQ(director()->getTotalFrames(), 1u);
  director()->setHeld(false);
  director()->step();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(director()->getSteps(), 2u);

  // end() raises a flag that the loop's owner can poll. It stays up until reset(), so a director
  // used again does not start out as ending.
  director()->end();
  EXPECT_TRUE(director()->isEnding());
  director()->reset();
  EXPECT_FALSE(director()->isEnding());
  EXPECT_FALSE(director()->isHeld());
}

}  // namespace
