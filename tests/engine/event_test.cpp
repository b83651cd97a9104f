/*
 * Checks how queued touches, keys and stick positions travel through the director to listeners.
 * Input waits until the next step, which hands it to the dispatcher; that walks the listeners of
 * the running scene from front to back by draw order. A one-by-one listener gets moves and lifts
 * only for touches it claimed, while an all-at-once listener gets the touches of one event
 * together. The tests build small node trees, register logging listeners, step, and compare the
 * log, so both the choice of listeners and their order are checked.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Callbacks write to the log through the fixture pointer they capture, so the log has to be a
// fixture member and stay alive as long as the listeners do.
class EventTest : public EngineTest {
 protected:
  EventDispatcher* events() { return director()->getEventDispatcher(); }

  // A one-by-one listener on n that logs its name for every phase and claims
  // the touch if `claim`.
  EventListenerTouchOneByOne* logTouches(Node* n, const std::string& name, bool claim = true) {
    // The name and the claim are copied into the callbacks, since the arguments are gone when an
    // event arrives. The listener is returned so that a test can disable it, remove it or swap a
    // callback.
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this, name, claim](Touch*, Event*) {
      log.push_back(name + " began");
      return claim;
    };
    l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
    l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
    events()->addEventListenerWithSceneGraphPriority(l, n);
    return l;
  }
  // Queues one phase and steps once, so the result is in the log on return. Two calls can never
  // share an event; a test that needs two fingers in one event queues them itself and then steps.
  void touch(TouchPhase phase, Vec2 at = Vec2(10, 10), int finger = 0) {
    director()->queueTouch(phase, finger, at);
    frames(1);
  }

  std::vector<std::string> log;
};

// Drawing goes back, scene, underMid1, mid1, overMid1, mid2, front, and the listeners run in
// exactly the opposite order. All of them claim the touch and all still hear it, so a claim does
// not keep a touch from those behind.
TEST_F(EventTest, ListenersRunFrontToBackByDrawOrder) {
  Node* back = addNode(-1);
  Node* mid1 = addNode(0);
  Node* mid2 = addNode(0);  // same z, added later: drawn after mid1
  Node* front = addNode(5);
  Node* underMid1 = Node::create();
  mid1->addChild(underMid1, -3);  // drawn before mid1 itself
  Node* overMid1 = Node::create();
  mid1->addChild(overMid1, 0);
  logTouches(scene_, "scene");
  logTouches(front, "front");
  logTouches(mid2, "mid2");
  logTouches(overMid1, "overMid1");
  logTouches(mid1, "mid1");
  logTouches(underMid1, "underMid1");
  logTouches(back, "back");
  logTouches(mid2, "mid2 later");  // same node: the later listener first
  touch(TouchPhase::Began);
  const std::vector<std::string> expected = {
      "front began", "mid2 later began", "mid2 began",  "overMid1 began",
      "mid1 began",  "underMid1 began",  "scene began", "back began"};
  EXPECT_EQ(log, expected);

  // A change of draw order counts from the next event on.
  log.clear();
  back->setLocalZOrder(10);
  // The finger has to lift before it can come down again, so this round logs eight lifts and then
  // eight presses.
  touch(TouchPhase::Ended);
  touch(TouchPhase::Began);
  ASSERT_FALSE(log.empty());
  // With 16 entries, size minus 8 is index 8, the first press. It must now be the node whose z
  // went from -1 to 10.
  EXPECT_EQ(log[static_cast<size_t>(log.size()) - 8], "back began");
}

// The declining listener runs first because it was added later to the same node. Returning false
// costs it the move and the lift but does not stop the other one from claiming.
TEST_F(EventTest, OnlyClaimedTouchesGetMovesAndTheLift) {
  Node* n = addNode();
  logTouches(n, "claims", true);
  logTouches(n, "declines", false);
  touch(TouchPhase::Began);
  touch(TouchPhase::Moved, Vec2(20, 20));
  touch(TouchPhase::Ended, Vec2(30, 30));
  const std::vector<std::string> expected = {"declines began", "claims began", "claims moved",
                                             "claims ended"};
  EXPECT_EQ(log, expected);
}

TEST_F(EventTest, TouchCarriesItsLocations) {
  Node* n = addNode();
  std::vector<Vec2> seen;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch* t, Event*) {
    seen.push_back(t->getLocation());
    // Without this claim the move callback below would never be called.
    return true;
  };
  l->onTouchMoved = [&](Touch* t, Event*) {
    seen.push_back(t->getPreviousLocation());
    seen.push_back(t->getLocation());
    seen.push_back(t->getStartLocation());
  };
  events()->addEventListenerWithSceneGraphPriority(l, n);
  touch(TouchPhase::Began, Vec2(1, 2));
  touch(TouchPhase::Moved, Vec2(3, 4));
  touch(TouchPhase::Moved, Vec2(5, 6));
  // One value comes from the press and three from each move: previous, current, start. The second
  // move gives (3, 4), (5, 6), (1, 2), so the previous place advances while the start stays put.
  const std::vector<Vec2> expected = {{1, 2}, {1, 2}, {3, 4}, {1, 2}, {3, 4}, {5, 6}, {1, 2}};
  EXPECT_EQ(seen, expected);
}

// Listeners see small ids handed out by the engine, not the finger numbers of the platform.
// Fingers 100 and 200 become 0 and 1, and 300 becomes 2; once 100 lifts, 400 takes over the free
// 0.
TEST_F(EventTest, AllAtOnceGetsTheTouchesOfOneEventTogether) {
  Node* n = addNode();
  std::vector<std::vector<int>> began;
  auto* all = EventListenerTouchAllAtOnce::create();
  all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
    std::vector<int> ids;
    for (Touch* t : ts) ids.push_back(t->getId());
    began.push_back(ids);
  };
  events()->addEventListenerWithSceneGraphPriority(all, n);
  int single = 0;
  auto* one = EventListenerTouchOneByOne::create();
  one->onTouchBegan = [&](Touch*, Event*) {
    ++single;
    return false;
  };
  events()->addEventListenerWithSceneGraphPriority(one, n);

  // Two fingers down before the same frame: one event of two touches.
  director()->queueTouch(TouchPhase::Began, 100, Vec2(10, 10));
  director()->queueTouch(TouchPhase::Began, 200, Vec2(50, 50));
  frames(1);
  // A third finger later: an event of its own, with the lowest free id.
  touch(TouchPhase::Began, Vec2(90, 90), 300);
  // One lifts; a new finger takes its id.
  touch(TouchPhase::Ended, Vec2(10, 10), 100);
  touch(TouchPhase::Began, Vec2(70, 70), 400);
  EXPECT_EQ(began, (std::vector<std::vector<int>>{{0, 1}, {2}, {0}}));
  // The one-by-one listener is called per finger, so the same four presses that made three events
  // for the other listener make four calls here.
  EXPECT_EQ(single, 4);
}

// Several keys queued before one step arrive in the order queued. The last release has no press
// before it and is still delivered, unlike a touch lift without a press.
TEST_F(EventTest, KeyboardPressAndRelease) {
  Node* n = addNode();
  std::vector<std::string> keys;
  auto* k = EventListenerKeyboard::create();
  k->onKeyPressed = [&](KeyCode c, Event*) { keys.push_back("down " + std::to_string(int(c))); };
  k->onKeyReleased = [&](KeyCode c, Event*) { keys.push_back("up " + std::to_string(int(c))); };
  events()->addEventListenerWithSceneGraphPriority(k, n);
  director()->queueKey(KeyCode::KEY_BACK, true);
  director()->queueKey(KeyCode::KEY_BACK, false);
  director()->queueKey(KeyCode::KEY_OTHER, false);
  frames(1);
  EXPECT_EQ(keys, (std::vector<std::string>{"down 6", "up 6", "up 1000"}));
}

// A key handler in front may keep a key for itself; the next key reaches
// everyone again, and touches are never kept.
TEST_F(EventTest, AKeyStoppedInFrontGoesNoFurther) {
  Node* behind = addNode(0);
  Node* front = addNode(1);
  std::vector<std::string> heard;
  auto listen = [&](Node* n, const std::string& name, bool keeps) {
    auto* k = EventListenerKeyboard::create();
    // The list is shared by reference, but name and keeps are parameters of the helper and must be
    // copied to survive its return.
    k->onKeyPressed = [&heard, name, keeps](KeyCode c, Event* e) {
      heard.push_back(name + " " + std::to_string(int(c)));
      if (keeps && c == KeyCode::KEY_ENTER) e->stopPropagation();
    };
    events()->addEventListenerWithSceneGraphPriority(k, n);
  };
  listen(behind, "behind", false);
  listen(front, "front", true);
  logTouches(behind, "behind");
  director()->queueKey(KeyCode::KEY_ENTER, true);
  director()->queueKey(KeyCode::KEY_SPACE, true);
  director()->queueTouch(TouchPhase::Began, 0, Vec2(1, 1));
  // Both keys and the touch go out in this one step, so stopping the first key must not carry over
  // to the events behind it.
  frames(1);
  const std::string enter = std::to_string(int(KeyCode::KEY_ENTER)),
                    space = std::to_string(int(KeyCode::KEY_SPACE));
  // Enter stops at the front listener; space passes it and reaches the one behind.
  EXPECT_EQ(heard,
            (std::vector<std::string>{"front " + enter, "front " + space, "behind " + space}));
  EXPECT_EQ(log, (std::vector<std::string>{"behind began"}));
}

// Held keys and sticks follow the delivered input, also while the loop is
// stopped (a key let go in the background must not stay down).
TEST_F(EventTest, HeldKeysAndSticksFollowTheInputEvenWhileStopped) {
  director()->queueKey(KeyCode::KEY_LEFT_ARROW, true);
  director()->queueKey(KeyCode::KEY_A, true);
  director()->queueAxis(PadAxis::LEFT_X, 0.5f);
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_LEFT_ARROW)) << "not before the step";
  frames(1);
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_LEFT_ARROW));
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_A));
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_X), 0.5f);

  director()->stopAnimation();
  director()->queueKey(KeyCode::KEY_LEFT_ARROW, false);
  director()->queueAxis(PadAxis::LEFT_X, 0.0f);
  frames(1);
  director()->startAnimation();
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_LEFT_ARROW));
  // Only the arrow key was let go, so A must still read as held: stopping and starting the loop
  // does not clear the keys.
  EXPECT_TRUE(director()->isKeyPressed(KeyCode::KEY_A));
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_X), 0.0f);

  // Out of range and NaN stay within the stick's travel.
  director()->queueAxis(PadAxis::LEFT_Y, 7.0f);
  director()->queueAxis(PadAxis::RIGHT_X, std::nanf(""));
  frames(1);
  // A stick position of 7 is cut to 1, the end of its travel, and NaN reads as 0, so game code
  // never has to deal with either.
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_Y), 1.0f);
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::RIGHT_X), 0.0f);

  // Held keys and stick positions belong to the director and not to a scene, so a reset has to
  // clear them too.
  director()->reset();
  EXPECT_FALSE(director()->isKeyPressed(KeyCode::KEY_A));
  EXPECT_FLOAT_EQ(director()->getAxis(PadAxis::LEFT_Y), 0.0f);
}

// A listener is heard only if it is enabled and its node is in the running scene and not paused.
// Pausing does not reach down the tree, so the child of a paused node still hears touches.
TEST_F(EventTest, ListenersOutsideTheRunningSceneOrPausedOrDisabledAreIgnored) {
  Scene* other = Scene::create();
  Node* elsewhere = Node::create();
  other->addChild(elsewhere);
  Node* detached = Node::create();
  Node* paused = addNode();
  Node* underPaused = Node::create();
  paused->addChild(underPaused);
  Node* live = addNode();
  logTouches(elsewhere, "elsewhere");
  logTouches(detached, "detached");
  logTouches(paused, "paused");
  logTouches(underPaused, "child of paused");  // pausing is per node
  logTouches(live, "disabled")->setEnabled(false);
  logTouches(live, "live");
  paused->pause();
  touch(TouchPhase::Began);
  EXPECT_EQ(log, (std::vector<std::string>{"live began", "child of paused began"}));

  // Listeners added to a paused node wait for its resume.
  log.clear();
  logTouches(paused, "added while paused");
  // The node is still paused for this lift and press, so neither of its listeners is called and
  // neither claims the touch.
  touch(TouchPhase::Ended);
  touch(TouchPhase::Began);
  paused->resume();
  // The node runs again, but its listeners get no lift, as they never claimed this touch. They
  // join in with the next press, the later one first, and come after the child, which is drawn
  // over its parent.
  touch(TouchPhase::Ended);
  touch(TouchPhase::Began);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "live ended", "child of paused ended", "live began", "child of paused began",
                     "live ended", "child of paused ended", "live began", "child of paused began",
                     "added while paused began", "paused began"}));
}

// The front listener changes the list while it is being walked: it removes one listener directly
// and another through its node. Neither may be called for the touch in progress, and only the
// front one remains registered.
TEST_F(EventTest, AListenerRemovedDuringDispatchIsNotCalledAfterwards) {
  Node* front = addNode(2);
  Node* middle = addNode(1);
  Node* back = addNode(0);
  EventListenerTouchOneByOne* middleListener = logTouches(middle, "middle");
  logTouches(back, "back");
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) {
    log.push_back("front began");
    events()->removeEventListener(middleListener);
    back->removeFromParent();  // its listener goes with it
    return true;
  };
  events()->addEventListenerWithSceneGraphPriority(l, front);
  touch(TouchPhase::Began);
  EXPECT_EQ(log, (std::vector<std::string>{"front began"}));
  EXPECT_EQ(events()->listenerCount(), 1u);
}

TEST_F(EventTest, ListenersGoWithTheirNodesCleanUp) {
  Node* n = addNode();
  Node* child = Node::create();
  n->addChild(child);
  logTouches(n, "n");
  logTouches(child, "child");
  // Holding a reference keeps this listener alive after its node is gone, so that its unregistered
  // state can be inspected.
  RefPtr<EventListenerKeyboard> k(EventListenerKeyboard::create());
  events()->addEventListenerWithSceneGraphPriority(k.get(), child);
  // Fresh objects are also held by the release pool. Without this step they would outlive the
  // removal and the live count would not fall by four at once.
  frames(1);  // empties the release pool
  EXPECT_EQ(events()->listenerCount(), 3u);
  EXPECT_TRUE(k->isRegistered());
  EXPECT_EQ(k->getAssociatedNode(), child);
  const long live = Ref::liveCount();
  n->removeFromParent();
  EXPECT_EQ(events()->listenerCount(), 0u);
  // Both nodes and both touch listeners are freed at once; k is held here.
  EXPECT_EQ(Ref::liveCount(), live - 4);
  EXPECT_FALSE(k->isRegistered());
  EXPECT_EQ(k->getAssociatedNode(), nullptr);
}

// The node claims a touch, then sleeps through its lift. If that claim were kept, the next finger
// with the same id would send it moves for a touch it never saw begin.
TEST_F(EventTest, AnEndedTouchIsForgottenEvenByAListenerThatSatItOutPaused) {
  Node* n = addNode();
  logTouches(n, "n");
  touch(TouchPhase::Began, Vec2(1, 1));
  n->pause();
  touch(TouchPhase::Ended, Vec2(1, 1));
  n->resume();
  // The same finger id comes down somewhere else: a new touch, not claimed.
  logTouches(addNode(), "declines", false)->onTouchBegan = [](Touch*, Event*) { return false; };
  log.clear();
  n->pause();
  touch(TouchPhase::Began, Vec2(2, 2));
  n->resume();
  // The node is awake for this move but was paused for the press. An empty log shows that the old
  // claim was dropped when the first touch ended.
  touch(TouchPhase::Moved, Vec2(3, 3));
  EXPECT_TRUE(log.empty());
}

// An open dialog keeps every touch and key: what lies beneath it stays as it
// was, and the dialog's going gives the input back.
TEST_F(EventTest, AModalNodeKeepsEveryEventForItselfUntilItGoes) {
  Node* beneath = addNode(0);
  Node* dialog = addNode(1);
  Node* button = Node::create();
  dialog->addChild(button);
  logTouches(beneath, "beneath");
  logTouches(button, "button");
  auto* keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [this](KeyCode, Event*) { log.push_back("beneath key"); };
  events()->addEventListenerWithSceneGraphPriority(keys, beneath);

  events()->setModalNode(dialog);
  touch(TouchPhase::Began);
  touch(TouchPhase::Ended);
  director()->queueKey(KeyCode::KEY_BACK, false);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"button began", "button ended"}));

  log.clear();
  // No call to clear the modal node is needed. Removing the dialog resets it to null, and the next
  // touch and key reach the node beneath.
  dialog->removeFromParent();  // its clean-up lifts the hold
  EXPECT_EQ(events()->getModalNode(), nullptr);
  touch(TouchPhase::Began);
  director()->queueKey(KeyCode::KEY_BACK, false);
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"beneath began", "beneath key"}));
}

}  // namespace
