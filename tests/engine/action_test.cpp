/*
 * Steps nodes at 60 frames a second and checks when timed actions end and what they leave behind.
 * A test puts nodes into the scene, hands them actions, advances the director with frames() and
 * compares node state or notes taken by callbacks. Expected end steps are the duration times 60,
 * rounded up, and at least one. Several tests change nodes, actions or the scene from inside a
 * callback, so their numbers depend on the order of work within a step and on left-over time
 * passing from one action to the next.
 */
#include "engine/action.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "engine/action_manager.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

class ActionTest : public EngineTest {
 protected:
  // Steps until the node has no running action; the frame of the step that
  // ended it (0 if it is still running after `limit` frames).
  long runToEnd(Node* n, int limit = 2000) {
    // The limit keeps an action that never ends from hanging the test. 2000 frames are about 33 s,
    // well above the longest case here, which takes 600.
    for (int i = 0; i < limit; ++i) {
      frames(1);
      if (n->getNumberOfRunningActions() == 0) return frame();
    }
    return 0;
  }
};

// One row of the end-value table: an action, the step it must end in and a check of the node
// afterwards.
struct EndCase {
  const char* name;
  // A factory and not a ready action, so that the action is made after the director was reset and
  // the case has its own node.
  std::function<Action*()> make;
  long endFrame;  // the step in which it ends, counting from 1
  std::function<void(Node*)> checkEnd;
};

// The node starts at (10, 20), scale 1, rotation 0, opacity 255, visible.
TEST_F(ActionTest, EachActionEndsInItsFrameOnItsExactEndValue) {
  // End frames are the duration times 60, rounded up: 0.07 s is 4.2 frames and ends in 5, 0.01 s
  // is 0.6 and ends in 1, and a delay of 0 still takes one step. Three repeats of 0.07 s are 12.6
  // frames and end in 13; without the carried time they would take three times 5, so 15.
  const std::vector<EndCase> cases = {
      {"MoveTo", [] { return MoveTo::create(0.5f, Vec2(100.3f, -7.1f)); }, 30,
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100.3f, -7.1f)); }},
      {"MoveBy over 4 s", [] { return MoveBy::create(4.0f, Vec2(0.1f, 0.3f)); }, 240,
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 20) + Vec2(0.1f, 0.3f)); }},
      {"ScaleTo", [] { return ScaleTo::create(0.1f, 1.3f); }, 6,
       [](Node* n) {
         // Compared exactly, here and in the other rows: the last step has to land on the end
         // value itself, as a sum of small per-frame steps could miss it by a rounding error.
         EXPECT_EQ(n->getScaleX(), 1.3f);
         EXPECT_EQ(n->getScaleY(), 1.3f);
       }},
      {"ScaleTo x y, not a whole number of frames", [] { return ScaleTo::create(0.07f, 0.5f, 2); },
       5,
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.5f);
         EXPECT_EQ(n->getScaleY(), 2.0f);
       }},
      {"RotateBy", [] { return RotateBy::create(0.1f, 180); }, 6,
       [](Node* n) { EXPECT_EQ(n->getRotation(), 180.0f); }},
      {"FadeTo shorter than a frame", [] { return FadeTo::create(0.01f, 0); }, 1,
       [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
      {"DelayTime", [] { return DelayTime::create(0.2f); }, 12, [](Node*) {}},
      {"DelayTime 0", [] { return DelayTime::create(0); }, 1, [](Node*) {}},
      {"Blink", [] { return Blink::create(0.2f, 2); }, 12,
       [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
      {"EaseQuarticActionOut over MoveTo",
       [] { return EaseQuarticActionOut::create(MoveTo::create(10.0f, Vec2(5, -20))); }, 600,
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, -20)); }},
      {"EaseQuarticActionIn over MoveBy",
       [] { return EaseQuarticActionIn::create(MoveBy::create(2.0f, Vec2(0, -1100))); }, 120,
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10, 20) + Vec2(0, -1100)); }},
      // 0.07 + 0.07 = 0.14 s = 8.4 frames: the second delay starts with what
      // the first left over, so the pair ends in frame 9, not 10.
      {"Sequence carries left-over time",
       [] { return Sequence::create(DelayTime::create(0.07f), DelayTime::create(0.07f)); }, 9,
       [](Node*) {}},
      {"Sequence of scale pulses",
       [] { return Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.0f)); },
       12, [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.0f); }},
      {"Spawn ends with its longest action",
       [] {
         // The scale takes 12 frames and the move 18, so the finished scale has to stay at 0 for
         // six more frames while the move goes on.
         return Spawn::create(ScaleTo::create(0.2f, 0.0f), MoveBy::create(0.3f, Vec2(0, -70)));
       },
       18,
       [](Node* n) {
         EXPECT_EQ(n->getScaleX(), 0.0f);
         EXPECT_EQ(n->getPosition(), Vec2(10, 20) + Vec2(0, -70));
       }},
      {"Repeat carries left-over time", [] { return Repeat::create(DelayTime::create(0.07f), 3); },
       13, [](Node*) {}},
      {"Repeat of moves", [] { return Repeat::create(MoveBy::create(0.5f, Vec2(1, 0)), 4); }, 120,
       [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(14, 20)); }},
      {"Sequence with a trailing null, cocos style",
       [] { return Sequence::create(DelayTime::create(0.05f), nullptr); }, 3, [](Node*) {}},
      {"Spawn of nothing", [] { return Spawn::create(std::vector<FiniteTimeAction*>{}); }, 1,
       [](Node*) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh director and scene for each case, so that no node, action or frame count of the case
    // before reaches this one.
    director()->reset();
    scene_ = Scene::create();
    director()->runWithScene(scene_);
    Node* n = addNode();
    n->setPosition(10, 20);
    n->runAction(c.make());
    const long start = frame();
    // If the action is still running at the limit, runToEnd gives 0 and the difference cannot be
    // positive, so it matches no row.
    EXPECT_EQ(runToEnd(n) - start, c.endFrame);
    c.checkEnd(n);
  }
}

// The start point is read at the first step and not in runAction. Half of 0.5 s is 15 frames, so
// the node is at (50, 100) when it starts from (0, 0); a start taken in runAction would give (55,
// 110).
TEST_F(ActionTest, MoveInterpolatesFromWhereTheNodeIsWhenItsTimeStarts) {
  Node* n = addNode();
  n->setPosition(10, 20);
  n->runAction(MoveTo::create(0.5f, Vec2(100, 200)));
  // Moved again before the first step: the move starts from here.
  n->setPosition(0, 0);
  frames(15);
  EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
  frames(15);
  EXPECT_EQ(n->getPosition(), Vec2(100, 200));
}

TEST_F(ActionTest, MoveByKeepsOutsidePositionChanges) {
  // A finger dragging the player while it glides in: the drag is kept and
  // the glide goes on from there.
  Node* n = addNode();
  n->setPosition(240, 20);
  n->runAction(MoveBy::create(2.0f, Vec2(0, 200)));
  // 60 frames are half of the 2 s, so 100 of the 200 units are done: 20 + 100 = 120.
  frames(60);
  EXPECT_NEAR(n->getPositionY(), 120, 1e-3);
  n->setPosition(100, 400);
  // The other 100 units are added to the new place, 400 + 100 = 500. A move that worked from a
  // remembered start point would jump back to (240, 220).
  frames(60);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 500, 1e-3);
}

// What counts is whether the action was there before the action pass of step 1. Those that were
// use steps 1 to 3 and note frame 2. Those added by an action or a timer get their first time in
// step 2, end in step 4 and note frame 3.
TEST_F(ActionTest, TimeStartsAtTheFirstActionPassAfterTheActionWasRun) {
  // Delay 0.05 s = 3 steps, then a call that notes the frame.
  std::vector<std::pair<std::string, long>> ends;
  auto probe = [&](const std::string& what) {
    return Sequence::create(DelayTime::create(0.05f), CallFunc::create([&ends, what, this] {
                              ends.push_back({what, frame()});
                            }));
  };
  // frame() during step k reads k - 1: steps counted so far.
  Node* n = addNode();
  n->runAction(probe("before the first step"));
  n->scheduleOnce([&](float) { n->runAction(probe("from a timer")); }, 0, "t");
  n->runAction(CallFunc::create([&] { n->runAction(probe("from an action")); }));
  auto* touch = EventListenerTouchOneByOne::create();
  touch->onTouchBegan = [&](Touch*, Event*) {
    n->runAction(probe("from input"));
    return false;
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, n);
  director()->queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
  // The latest probe ends in step 4, so six steps leave room to catch one that comes late or fires
  // twice.
  frames(6);
  // The list also fixes the order of the calls, since the probes append to one shared vector as
  // they fire.
  const std::vector<std::pair<std::string, long>> expected = {
      {"before the first step", 2}, {"from input", 2}, {"from an action", 3}, {"from a timer", 3}};
  EXPECT_EQ(ends, expected);
}

// The loop must not lose time between rounds. A round that began at the frame where the last one
// was noticed, and not at its exact end, would drift a little further each time.
TEST_F(ActionTest, InstantActionsRunWhenReachedAndRepeatsKeepThePeriod) {
  Node* n = addNode();
  std::vector<long> fired;
  // The fire rhythm of a monster: shoot, wait 0.5 s, forever.
  n->runAction(RepeatForever::create(Sequence::create(
      CallFunc::create([&] { fired.push_back(frame() + 1); }), DelayTime::create(0.5f))));
  int shortCount = 0;
  // 0.07 s is 4.2 frames: with the left-over carried the count follows the
  // time (14 in 1 s), not the frames (12).
  n->runAction(RepeatForever::create(
      Sequence::create(DelayTime::create(0.07f), CallFunc::create([&] { ++shortCount; }))));
  // The first gap is 29 steps and the later ones 30, because time 0 already falls into step 1
  // while 0.5 s is reached at the end of step 30.
  frames(90);
  // The first shot is at time 0, in step 1; then every 0.5 s = 30 steps.
  EXPECT_EQ(fired, (std::vector<long>{1, 30, 60, 90}));
  // Rounds rounded up to 5 whole frames would give just 90 / 5 = 18 calls.
  EXPECT_EQ(shortCount, 21);  // 1.5 s / 0.07 s = 21.4
}

// An instant uses up no time, so a loop that went on until the step's time was spent would never
// leave the step. One round a step is the rule that prevents this.
TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOnceAFrame) {
  Node* n = addNode();
  int calls = 0;
  n->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
  frames(5);
  EXPECT_EQ(calls, 5);
}

TEST_F(ActionTest, BlinkCountsAndRestoresVisibility) {
  struct Case {
    float duration;
    int times;
    bool visibleAtStart;
  };
  // 27 blinks in 3 s take 6.67 frames each, so their edges fall between frames and no change may
  // get lost. The last case starts hidden, where the blinks are counted by the times the node
  // appears.
  for (const Case c :
       {Case{2.0f, 5, true}, Case{3.0f, 27, true}, Case{0.2f, 2, true}, Case{1.0f, 4, false}}) {
    SCOPED_TRACE(testing::Message() << c.times << " blinks over " << c.duration);
    Node* n = addNode();
    n->setVisible(c.visibleAtStart);
    n->runAction(Blink::create(c.duration, c.times));
    int hides = 0, shows = 0;
    // The state before the first step counts as the previous one, so a change made in step 1 is
    // seen too.
    bool was = n->isVisible();
    while (n->getNumberOfRunningActions() > 0) {
      frames(1);
      if (was && !n->isVisible()) ++hides;
      if (!was && n->isVisible()) ++shows;
      was = n->isVisible();
    }
    EXPECT_EQ(n->isVisible(), c.visibleAtStart);
    if (c.visibleAtStart) {
      EXPECT_EQ(hides, c.times);
    } else {
      EXPECT_EQ(shows, c.times);
    }
  }
}

TEST_F(ActionTest, BlinkStoppedEarlyLeavesTheNodeAsItWas) {
  Node* n = addNode();
  n->runAction(Blink::create(2.0f, 5));
  // One blink takes 2 s / 5 = 24 frames, of which 12 are hidden, so after 3 frames the node is
  // still invisible and the stop itself has to restore it.
  frames(3);  // inside the first hidden half
  ASSERT_FALSE(n->isVisible());
  n->stopAllActions();
  EXPECT_TRUE(n->isVisible());
}

TEST_F(ActionTest, QuarticEaseCurves) {
  Node* in = addNode();
  Node* out = addNode();
  in->runAction(EaseQuarticActionIn::create(MoveBy::create(1.0f, Vec2(1000, 0))));
  out->runAction(EaseQuarticActionOut::create(MoveBy::create(1.0f, Vec2(1000, 0))));
  struct Point {
    int frames;
    double in, out;
  };
  // t = 0.25, 0.5, 0.75: t^4 and 1 - (1 - t)^4.
  int done = 0;
  for (const Point p :
       {Point{15, 3.90625, 683.59375}, Point{30, 62.5, 937.5}, Point{45, 316.40625, 996.09375}}) {
    // The points hold frames from the start, so only the difference to those already stepped is
    // run: 15 each time. At t = 0.25 the values are 1000 * 0.25^4 = 3.90625 and 1000 * (1 -
    // 0.75^4) = 683.59375.
    frames(p.frames - done);
    done = p.frames;
    EXPECT_NEAR(in->getPositionX(), p.in, 1e-2) << p.frames;
    EXPECT_NEAR(out->getPositionX(), p.out, 1e-2) << p.frames;
  }
  frames(15);
  EXPECT_EQ(in->getPositionX(), 1000.0f);
  EXPECT_EQ(out->getPositionX(), 1000.0f);
}

TEST_F(ActionTest, AnimateShowsEachFrameFromItsTimeAndResetsThePictureSize) {
  drawtest::ScratchDir dir;
  for (int i = 1; i <= 8; ++i) {
    // Each picture has its own size, 4i by 2i, so the content size tells which one the sprite took
    // its size from.
    dir.writePng("ex" + std::to_string(i) + ".png", 4 * i, 2 * i, 0xFF0000FF);
  }
  // The reference keeps the sprite alive after RemoveSelf took it out of the scene, as the loop
  // below still asks it for its parent.
  RefPtr<Sprite> s(Sprite::create("ex1.png"));
  scene_->addChild(s.get());
  // A size that fits none of the pictures, so that even the first frame has to replace it.
  s->setTextureRect(Rect(0, 0, 1, 1));
  // The explosion of a monster: 8 frames of 0.08 s, then gone.
  s->runAction(Sequence::create(
      Animate::create(Animation::createWithFiles("ex%d.png", 1, 8, 0.08f)), RemoveSelf::create()));
  std::vector<std::pair<long, std::string>> changes;
  std::string last;
  while (s->getParent()) {
    frames(1);
    if (s->pictureName() != last) {
      last = s->pictureName();
      // Read after the step here, so frame() is the number of the step itself, unlike inside a
      // callback. Picture 2 is due at 0.08 s = 4.8 frames and shows in step 5, picture 6 at
      // exactly 24.
      changes.push_back({frame(), last});
      const int i = static_cast<int>(changes.size());
      EXPECT_EQ(s->getContentSize(), Size(4.0f * i, 2.0f * i)) << last;
    }
  }
  // Frame i from i * 0.08 s on; 0.64 s is 38.4 steps, removal in step 39.
  const std::vector<std::pair<long, std::string>> expected = {
      {1, "ex1.png"},  {5, "ex2.png"},  {10, "ex3.png"}, {15, "ex4.png"},
      {20, "ex5.png"}, {24, "ex6.png"}, {29, "ex7.png"}, {34, "ex8.png"}};
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(frame(), 39);
}

TEST_F(ActionTest, ProgressToGoesFromTheCurrentPercentage) {
  ProgressTimer* bar = ProgressTimer::create(Sprite::create());
  scene_->addChild(bar);
  bar->setPercentage(20);
  bar->runAction(ProgressTo::create(4.0f, 100));
  // Half of the 4 s: 20 + 80 / 2 = 60. A bar that started from 0 would be at 50.
  frames(120);
  EXPECT_NEAR(bar->getPercentage(), 60, 1e-3);
  frames(120);
  EXPECT_EQ(bar->getPercentage(), 100.0f);
  EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
}

// Both ways of removal happen in the middle of a pass. What follows in the same sequence, and the
// other action on b, must not run on a node that has left the scene.
TEST_F(ActionTest, RemoveSelfAndCallFuncRemovingItsOwnTarget) {
  Node* a = addNode();
  Node* b = addNode();
  int after = 0;
  a->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                CallFunc::create([&] { ++after; })));
  b->runAction(Sequence::create(DelayTime::create(0.1f),
                                CallFunc::create([&] { b->removeFromParent(); }),
                                CallFunc::create([&] { ++after; })));
  // A second action on b that would run after the removal in the same pass.
  b->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(1, 0))));
  // 0.1 s is 6 frames: after five both nodes are still there, and the sixth removes them.
  frames(5);
  EXPECT_EQ(scene_->getChildrenCount(), 2u);
  frames(1);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(director()->getActionManager()->size(), 0u);
  frames(3);  // the removed nodes are gone (checked by the fixture) and nothing steps them
}

TEST_F(ActionTest, CallFuncMayReplaceTheScene) {
  Node* n = addNode();
  RefPtr<Scene> next(Scene::create());
  // The callback uses n again after replaceScene, so the old scene and its node have to last at
  // least until the callback returns.
  n->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                  director()->replaceScene(next.get());
                                  n->removeFromParent();
                                })));
  frames(3);
  EXPECT_EQ(director()->getRunningScene(), next.get());
  // Steps the new scene as well, to show that the director goes on after a change made within its
  // own action pass.
  frames(2);
}

TEST_F(ActionTest, ActionsByTag) {
  Node* n = addNode();
  Action* a = n->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
  Action* b = n->runAction(ScaleTo::create(1.0f, 2.0f));
  a->setTag(7);
  b->setTag(8);
  EXPECT_EQ(n->getActionByTag(7), a);
  EXPECT_EQ(n->getActionByTag(8), b);
  EXPECT_EQ(n->getActionByTag(9), nullptr);
  EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
  // Half of the second, so the move stands at 50 when it is stopped and the scale needs the next
  // 30 frames to reach 2.
  frames(30);
  n->stopActionByTag(7);
  EXPECT_EQ(n->getActionByTag(7), nullptr);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  frames(30);
  EXPECT_NEAR(n->getPositionX(), 50, 1e-3);  // stopped half way
  EXPECT_EQ(n->getScaleX(), 2.0f);           // the other one went on
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, AnActionRunsOnOneNodeAtATime) {
  Node* a = addNode();
  Node* b = addNode();
  Action* move = MoveBy::create(0.5f, Vec2(10, 0));
  a->runAction(move);
  // The first node keeps the action: it covers its full 10 units in the 30 frames while b does not
  // move.
  b->runAction(move);  // refused
  EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
  frames(30);
  EXPECT_EQ(a->getPositionX(), 10.0f);
  EXPECT_EQ(b->getPositionX(), 0.0f);
}

TEST_F(ActionTest, PausedOrDetachedNodesDoNotAdvance) {
  Node* n = addNode();
  bool ready = false;
  // The push button's 0.2 s lock.
  n->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ready = true; })));
  // The lock takes 12 steps: 6 before the pause and 5 + 1 after it. The 100 paused frames in
  // between add nothing.
  frames(6);
  n->pause();
  frames(100);
  EXPECT_FALSE(ready);
  n->resume();
  frames(5);
  EXPECT_FALSE(ready);
  frames(1);
  EXPECT_TRUE(ready);

  // Not in a running scene yet: its time starts once it is.
  Node* later = Node::create();
  later->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
  frames(10);
  EXPECT_EQ(later->getPositionX(), 0.0f);
  scene_->addChild(later);
  // 15 of 30 frames make half of the 30 units. Had the 10 frames outside the scene counted, it
  // would be at 25.
  frames(15);
  EXPECT_NEAR(later->getPositionX(), 15, 1e-3);
}

TEST_F(ActionTest, StopActionFromInsideAnotherActionsCallBack) {
  Node* n = addNode();
  Action* move = MoveBy::create(1.0f, Vec2(60, 0));
  // Added first, so it runs before the move in the same pass. With a step made, the node would
  // stand at 1 after that frame and not at 0.
  n->runAction(CallFunc::create([&] { n->stopAction(move); }));
  n->runAction(move);
  frames(2);
  // Stopped in the pass where it would have made its first step.
  EXPECT_EQ(n->getPositionX(), 0.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
