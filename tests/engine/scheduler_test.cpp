/*
 * Drives the engine in steps of 1/60 s and checks in which step timers, per-frame updates, actions
 * and input listeners run. A test registers lambdas on nodes, advances with frames() and compares
 * counts or step numbers. These lambdas write to locals by reference, so no step may run with a
 * timer still registered once its locals are gone. Pausing, removing nodes and changing timers
 * from inside call-backs all work on the scheduler the director holds.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/event.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, TimersFireOnceForEachWholeIntervalOfNodeTime) {
  struct Case {
    float interval;
    int frames;
    int fired;
  };
  // The last number is the count of whole intervals in frames / 60 seconds: 7 frames are 0.1167 s,
  // short of 0.12, and 8 are 0.1333 s, enough for one. Rows such as 5 s over 300 frames end
  // exactly on an interval, where a rounding error would lose a firing.
  const Case cases[] = {
      {0.01f, 60, 100},  // the free-play score: several firings a frame
      {0.01f, 1, 1},    {0.01f, 2, 3},   {0.12f, 180, 25},    {0.12f, 7, 0},
      {0.12f, 8, 1},    {0.05f, 60, 20}, {5.0f, 299, 0},      {5.0f, 300, 1},
      {3.0f, 600, 3},   {0.0f, 10, 10},  {1.0f / 60, 60, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << " s over " << c.frames << " frames");
    Node* n = addNode();
    int count = 0;
    n->schedule([&](float) { ++count; }, c.interval, "t");
    frames(c.frames);
    EXPECT_EQ(count, c.fired);
    // Takes the timer away with its node; otherwise it would still refer to this round's count
    // while the next case runs.
    n->removeFromParent();
  }
}

TEST_F(SchedulerTest, TimerKeepsItsPhase) {
  Node* n = addNode();
  std::vector<long> at;
  // During a call-back frame() still counts the finished steps, so one is added to get the current
  // step, counted from 1.
  n->schedule([&](float) { at.push_back(frame() + 1); }, 0.12f, "fire");
  // Restarting from zero at each firing would give 8, 16, 24; carrying the excess over gives 15
  // for the second, as 2 * 7.2 = 14.4.
  frames(60);
  // k * 0.12 s falls in step ceil(k * 7.2).
  EXPECT_EQ(at, (std::vector<long>{8, 15, 22, 29, 36, 44, 51, 58}));
}

TEST_F(SchedulerTest, DelayRepeatAndOnce) {
  Node* n = addNode();
  std::vector<long> repeated, once;
  // The 1 s delay stands in for the first interval, and the 2 repeats come on top of the first
  // firing: steps 60, 90 and 120.
  n->schedule([&](float) { repeated.push_back(frame() + 1); }, 0.5f, "r", 2, 1.0f);
  n->scheduleOnce([&](float) { once.push_back(frame() + 1); }, 0.25f, "o");
  EXPECT_TRUE(n->isScheduled("r"));
  EXPECT_TRUE(n->isScheduled("o"));
  frames(200);
  EXPECT_EQ(repeated, (std::vector<long>{60, 90, 120}));
  EXPECT_EQ(once, (std::vector<long>{15}));
  EXPECT_FALSE(n->isScheduled("r"));
  EXPECT_FALSE(n->isScheduled("o"));
  EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

// An endless interval or delay is never reached; it must not fire (or spin
// firing within one frame).
TEST_F(SchedulerTest, EndlessIntervalOrDelayNeverFires) {
  const float inf = std::numeric_limits<float>::infinity();
  Node* n = addNode();
  int count = 0;
  n->schedule([&](float) { ++count; }, inf, "interval");
  n->schedule([&](float) { ++count; }, 0.1f, "delay", Scheduler::kRepeatForever, inf);
  n->scheduleOnce([&](float) { ++count; }, inf, "once");
  frames(120);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(n->isScheduled("interval"));
  EXPECT_TRUE(n->isScheduled("once"));
}

TEST_F(SchedulerTest, UnscheduleFromInsideCallBacks) {
  Node* n = addNode();
  int self = 0, victim = 0, killer = 0;
  // Would fire twice in the second frame; stops itself after the first.
  n->schedule(
      [&](float) {
        if (++self == 2) n->unschedule("self");
      },
      0.01f, "self");
  n->schedule(
      [&](float) {
        ++killer;
        // Runs in all five frames, so from the second on it names a key that is already gone,
        // which must do no harm.
        n->unschedule("victim");
      },
      0.0f, "killer");
  n->schedule([&](float) { ++victim; }, 0.0f, "victim");  // after the killer in the pass
  frames(5);
  // The third firing falls due at 0.03 s, inside the second frame's 0.0333 s, so stopping has to
  // take effect between two firings of one frame.
  EXPECT_EQ(self, 2);
  EXPECT_EQ(killer, 5);
  EXPECT_EQ(victim, 0);
  EXPECT_FALSE(n->isScheduled("self"));
  EXPECT_TRUE(n->isScheduled("killer"));
}

TEST_F(SchedulerTest, ReschedulingAKeyRestartsIt) {
  Node* n = addNode();
  // The first timer stores its steps as positive numbers, its replacement as negative ones: 0.05 s
  // is 3 steps, then 0.1 s is 6, giving 9 and 15. A leftover of the old timer would show as a 6.
  std::vector<long> at;
  n->schedule(
      [&](float) {
        at.push_back(frame() + 1);
        // From inside its own call-back, with a new interval.
        n->schedule([&](float) { at.push_back(-(frame() + 1)); }, 0.1f, "k");
      },
      0.05f, "k");
  frames(20);
  // Fired in step 3; the new timer counts from step 4 on: 6 steps later.
  EXPECT_EQ(at, (std::vector<long>{3, -9, -15}));
}

TEST_F(SchedulerTest, TimeOfANewTimerStartsAtTheNextPass) {
  Node* n = addNode();
  std::vector<long> at;
  n->scheduleOnce(
      [&](float) { n->schedule([&](float) { at.push_back(frame() + 1); }, 0.0f, "every", 1); },
      0.0f, "starter");
  frames(5);
  // The starter fires in step 1, and the timer it adds waits for the next pass instead of joining
  // the running one. One repeat makes two firings.
  EXPECT_EQ(at, (std::vector<long>{2, 3}));
}

TEST_F(SchedulerTest, OrderInAFrameActionsUpdatesTimersEachInRegistrationOrder) {
  std::vector<std::string> log;
  struct Ticker : Node {
    std::vector<std::string>* log;
    std::string name;
    void update(float dt) override {
      EXPECT_FLOAT_EQ(dt, 1.0f / 60);
      log->push_back("update " + name);
    }
  };
  auto makeTicker = [&](const std::string& name) {
    auto* t = new Ticker();
    t->log = &log;
    t->name = name;
    t->autorelease();
    scene_->addChild(t);
    return t;
  };
  Ticker* b = makeTicker("b");
  Ticker* a = makeTicker("a");
  // Timers are registered a before b, updates and actions b before a, so the log shows each kind
  // keeping its own order rather than that of the children.
  a->schedule([&](float) { log.push_back("timer a"); }, 0.0f, "t");
  b->schedule([&](float) { log.push_back("timer b"); }, 0.0f, "t");
  b->scheduleUpdate();
  a->scheduleUpdate();
  a->scheduleUpdate();  // once only
  b->runAction(CallFunc::create([&] { log.push_back("action b"); }));
  a->runAction(CallFunc::create([&] { log.push_back("action a"); }));
  frames(1);
  const std::vector<std::string> expected = {"action b", "action a", "update b",
                                             "update a", "timer a",  "timer b"};
  EXPECT_EQ(log, expected);
  log.clear();
  a->unscheduleUpdate();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"update b", "timer a", "timer b"}));
}

TEST_F(SchedulerTest, PauseStopsTimersActionsAndListenersTogether) {
  Node* n = addNode();
  int timer = 0, updates = 0, touches = 0;
  bool ready = false;
  struct Ticker : Node {
    int* count;
    void update(float) override { ++*count; }
  };
  auto* t = new Ticker();
  t->count = &updates;
  t->autorelease();
  scene_->addChild(t);
  t->scheduleUpdate();
  n->schedule([&](float) { ++timer; }, 0.5f, "half");
  n->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ready = true; })));
  auto* l = EventListenerTouchAllAtOnce::create();
  l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++touches; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
  auto tap = [&] {
    director()->queueTouch(TouchPhase::Began, 0, Vec2(5, 5));
    director()->queueTouch(TouchPhase::Ended, 0, Vec2(5, 5));
  };

  frames(6);  // 0.1 s into both
  n->pause();
  t->pause();
  // This tap is lost, not kept for later: after the resume the count is 1, from the second tap.
  tap();
  frames(120);
  EXPECT_EQ(timer, 0);
  EXPECT_FALSE(ready);  // the press lock stays locked while paused
  EXPECT_EQ(touches, 0);
  EXPECT_EQ(updates, 6);
  EXPECT_TRUE(n->isPaused());

  n->resume();
  t->resume();
  tap();
  frames(6);
  EXPECT_TRUE(ready);
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(timer, 0);
  frames(18);  // 0.5 s of node time in all
  EXPECT_EQ(timer, 1);
  EXPECT_EQ(updates, 30);
}

TEST_F(SchedulerTest, APausedSceneCanTakeBackItsListenersOnly) {
  // The battle's pause: scene paused, then its own listeners resumed so the
  // back key and touches still reach it.
  int timer = 0, keys = 0;
  scene_->schedule([&](float) { ++timer; }, 0.0f, "tick");
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene_);
  scene_->pause();
  // Has to follow the pause, which stops the scene's listeners as well.
  director()->getEventDispatcher()->resumeEventListenersForTarget(scene_);
  director()->queueKey(KeyCode::KEY_BACK, true);
  director()->queueKey(KeyCode::KEY_BACK, false);
  frames(10);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(timer, 0);
}

TEST_F(SchedulerTest, NodesOutsideARunningSceneDoNotAccumulateTime) {
  Node* n = Node::create();
  int count = 0;
  n->schedule([&](float) { ++count; }, 0.5f, "t");
  frames(60);
  EXPECT_EQ(count, 0);
  scene_->addChild(n);
  // 29 steps are 0.483 s and the 30th completes 0.5 s. Had the 60 steps outside the scene counted,
  // the timer would have fired at once.
  frames(29);
  EXPECT_EQ(count, 0);
  frames(1);
  EXPECT_EQ(count, 1);
}

TEST_F(SchedulerTest, CleanupUnschedulesEverythingAndLetsTheNodeGo) {
  Node* n = addNode();
  Node* child = Node::create();
  n->addChild(child);
  int count = 0;
  n->schedule([&](float) { ++count; }, 0.0f, "a");
  child->schedule([&](float) { ++count; }, 0.0f, "b");
  child->scheduleUpdate();
  frames(1);
  EXPECT_EQ(count, 2);
  // Both nodes must be freed during the removal itself, hence 2 less with no step in between; a
  // reference kept by the scheduler would show here.
  const long live = Ref::liveCount();
  n->removeFromParent();
  EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
  EXPECT_EQ(director()->getScheduler()->updateCount(), 0u);
  EXPECT_EQ(Ref::liveCount(), live - 2);
  frames(3);
  EXPECT_EQ(count, 2);
}

}  // namespace
