#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/verbose.h"
#include "engine_fixture.h"

using namespace eng;
using enginetest::EngineTest;
using enginetest::TrackedScene;

namespace {

// Records what is drawn: the scenes' probes and the fade's black quads.
class RecordingRenderer : public NullRenderer {
 public:
  void clear(Color4B) override { ++clears; }
  void drawTriangles(Texture* texture, const Vertex* v, int count, BlendMode) override {
    if (!texture && count == 6) {
      shades.push_back(v[0].color.a);
      // Covers the frame.
      float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
      for (int i = 1; i < count; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
      }
      EXPECT_EQ(minX, 0);
      EXPECT_EQ(minY, 0);
      EXPECT_EQ(maxX, 480);
      EXPECT_EQ(maxY, 800);
      EXPECT_EQ(v[0].color.r, 0);
    }
  }

  int clears = 0;
  std::vector<int> shades;
};

struct Probe : Node {
  std::string name;
  std::vector<std::string>* drawn;
  void draw(Renderer&, const Affine&, uint8_t) override { drawn->push_back(name); }
};

class TransitionTest : public EngineTest {
 protected:
  // Scene a runs; b is the one the fade leads to.
  void SetUp() override {
    EngineTest::SetUp();
    a = TrackedScene::make(&log, "a");
    director()->runWithScene(a);
    b = TrackedScene::make(&log, "b");
    keepB = RefPtr<Scene>(b);
    addProbe(a, "a");
    addProbe(b, "b");
  }
  void TearDown() override {
    keepB.reset();
    EngineTest::TearDown();
  }
  void addProbe(Scene* s, const std::string& name) {
    auto* p = new Probe();
    p->name = name;
    p->drawn = &drawn;
    p->autorelease();
    s->addChild(p);
  }
  bool fading() const {
    Scene* s = director()->getRunningScene();
    return s && s->isTransition();
  }

  std::vector<std::string> log;
  std::vector<std::string> drawn;
  TrackedScene* a = nullptr;
  TrackedScene* b = nullptr;
  RefPtr<Scene> keepB;
};

TEST_F(TransitionTest, FadeLastsHalfASecondWhileBothScenesRun) {
  int aTimer = 0, bMoves = 0;
  a->schedule([&](float) { ++aTimer; }, 0.0f, "t");
  Node* mover = Node::create();
  b->addChild(mover);
  mover->runAction(
      Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)), CallFunc::create([&] { ++bMoves; })));
  // The button handler that leaves the scene, in step 1.
  a->scheduleOnce([&](float) { director()->replaceScene(TransitionFade::create(0.5f, b)); }, 0.0f,
                  "leave");
  frames(1);
  ASSERT_TRUE(fading());
  EXPECT_STREQ(director()->getRunningScene()->className(), "TransitionFade");
  // The incoming scene entered at the start; the outgoing one still runs.
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "b enter"}));
  EXPECT_TRUE(a->isRunning());

  int fadeSteps = 1;
  while (fading() && fadeSteps < 100) {
    frames(1);
    if (fading()) ++fadeSteps;
  }
  EXPECT_EQ(fadeSteps, 30);  // 0.5 s
  EXPECT_EQ(director()->getRunningScene(), b);
  // a ran through the whole fade, then went.
  EXPECT_EQ(aTimer, 31);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a enter", "b enter", "a exit", "a cleanup", "a freed"}));
  // b's actions ran during the fade: its 0.5 s move ends with it.
  EXPECT_EQ(mover->getPositionX(), 30.0f);
  EXPECT_EQ(bMoves, 1);
  EXPECT_TRUE(b->isRunning());
  frames(2);
  EXPECT_EQ(log.size(), 5u);  // b was not entered a second time
}

TEST_F(TransitionTest, InputDuringTheFadeIsDropped) {
  int aTouches = 0, bTouches = 0, bKeys = 0;
  auto touchCounter = [](int* n) {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n](Touch*, Event*) {
      ++*n;
      return false;
    };
    return l;
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchCounter(&aTouches),
                                                                           a);
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchCounter(&bTouches),
                                                                           b);
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](KeyCode, Event*) { ++bKeys; };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, b);
  director()->replaceScene(TransitionFade::create(0.5f, b));
  auto tapAndKey = [&] {
    director()->queueTouch(TouchPhase::Began, 0, Vec2(10, 10));
    director()->queueTouch(TouchPhase::Ended, 0, Vec2(10, 10));
    director()->queueKey(KeyCode::KEY_BACK, true);
    director()->queueKey(KeyCode::KEY_BACK, false);
    frames(1);
  };
  int steps = 0;
  // The fade runs from the first step on (given between steps).
  do {
    tapAndKey();
    ++steps;
  } while (fading());
  EXPECT_EQ(steps, 30);
  EXPECT_EQ(aTouches + bTouches + bKeys, 0);
  tapAndKey();
  EXPECT_EQ(bTouches, 1);
  EXPECT_EQ(bKeys, 1);
  EXPECT_EQ(aTouches, 0);
}

// A test in the real window waits on these lines: a touch is told once the game
// has taken it (after the press it made), a scene once it takes input.
TEST_F(TransitionTest, VerboseTellsEachTouchAndTheSceneThatTakesInput) {
  struct Case {
    bool verbose;
    const char* log;
  };
  const Case cases[] = {
      {false, ""},
      {true,
       "touch down at 10,21\ntouch up at 12,21\n"
       "touch down at 30,40: ignored, a fade runs\ntouch up at 30,40: ignored, a fade runs\n"
       "scene: Scene\ntouch down at 5,6\ntouch up at 5,6: ignored, the loop is stopped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
    setVerbose(c.verbose);
    testing::internal::CaptureStderr();
    director()->queueTouch(TouchPhase::Began, 0, Vec2(10.2f, 20.6f));
    director()->queueTouch(TouchPhase::Moved, 0, Vec2(11, 21));  // moves are not told
    director()->queueTouch(TouchPhase::Ended, 0, Vec2(12, 21));
    frames(1);
    Scene* to = c.verbose ? static_cast<Scene*>(b) : a;
    director()->replaceScene(TransitionFade::create(0.5f, to));
    frames(1);
    director()->queueTouch(TouchPhase::Began, 0, Vec2(30, 40));
    director()->queueTouch(TouchPhase::Ended, 0, Vec2(30, 40));
    while (fading()) frames(1);
    director()->queueTouch(TouchPhase::Began, 0, Vec2(5, 6));
    frames(1);
    director()->stopAnimation();
    director()->queueTouch(TouchPhase::Ended, 0, Vec2(5, 6));
    frames(1);
    director()->startAnimation();
    const std::string log = testing::internal::GetCapturedStderr();
    setVerbose(false);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(TransitionTest, DrawsTheOldSceneDarkeningThenTheNewOneLightening) {
  RecordingRenderer r;
  director()->replaceScene(TransitionFade::create(0.5f, b));
  // Steps into the fade: what is drawn and how dark it is.
  struct Point {
    int steps;
    const char* scene;
    int shade;
  };
  const Point points[] = {
      {1, "a", 17},    // 1/30 of the way: 2/30 of black
      {7, "a", 119},   // 7/30: 14/30
      {15, "b", 255},  // half way: black, and the new scene behind it
      {22, "b", 136},  // 22/30: 16/30
      {29, "b", 17},
  };
  int done = 0;
  for (const Point& p : points) {
    frames(p.steps - done);
    done = p.steps;
    drawn.clear();
    r.shades.clear();
    director()->drawSceneInto(r);
    EXPECT_EQ(drawn, std::vector<std::string>{p.scene}) << p.steps;
    EXPECT_EQ(r.shades, std::vector<int>{p.shade}) << p.steps;
  }
  frames(1);
  ASSERT_FALSE(fading());
  drawn.clear();
  r.shades.clear();
  director()->drawSceneInto(r);
  EXPECT_EQ(drawn, std::vector<std::string>{"b"});
  EXPECT_TRUE(r.shades.empty());
  EXPECT_EQ(r.clears, 6);
}

TEST_F(TransitionTest, AFadeStartedDuringAFadeTakesOverFromIt) {
  director()->replaceScene(TransitionFade::create(0.5f, b));
  frames(10);
  auto* c = TrackedScene::make(&log, "c");
  director()->replaceScene(TransitionFade::create(0.5f, c));
  frames(1);
  // The first fade ended at once: a is gone, b fades out towards c.
  EXPECT_EQ(log, (std::vector<std::string>{"a enter", "b enter", "a exit", "a cleanup", "a freed",
                                           "c enter"}));
  frames(28);
  EXPECT_TRUE(fading());  // the second fade runs its full 30 steps
  frames(1);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(log.back(), "b cleanup");  // b stays alive only through keepB
  EXPECT_FALSE(b->isRunning());
}

TEST_F(TransitionTest, ResetDuringAFadeLeavesNothingBehind) {
  director()->replaceScene(TransitionFade::create(0.5f, b));
  frames(5);
  director()->reset();
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(director()->getRunningScene(), nullptr);
}

}  // namespace
