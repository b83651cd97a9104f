#include "shell/eg_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/scene.h"
#include "game_test_support.h"
#include "purchase_scene.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"

namespace {

using gametest::GameTest;

// Counts what reaches the scene base's operations.
class ProbeScene : public gametest::PurchaseScene {
 public:
  static ProbeScene* create() {
    auto* s = new ProbeScene();
    s->autorelease();
    return s;
  }
  void onBackPressed() override { ++backs; }
  using EGScene::playSound;
  void playSound(const std::string& file) override {
    ++oneArgSounds;
    EGScene::playSound(file);
  }
  int backs = 0;
  int oneArgSounds = 0;
};

class EGSceneTest : public GameTest {
 protected:
  ProbeScene* runProbe() {
    auto* scene = ProbeScene::create();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }
};

TEST_F(EGSceneTest, BackKeyReleaseCallsOnBackPressedOtherKeysDoNot) {
  auto* scene = runProbe();
  scene->registerBackPressed();
  key(eng::KeyCode::KEY_OTHER);
  EXPECT_EQ(scene->backs, 0);
  // A press alone is not handled; the release is.
  eng::Director::getInstance()->queueKey(eng::KeyCode::KEY_BACK, true);
  frames(1);
  EXPECT_EQ(scene->backs, 0);
  eng::Director::getInstance()->queueKey(eng::KeyCode::KEY_BACK, false);
  frames(1);
  EXPECT_EQ(scene->backs, 1);
}

TEST_F(EGSceneTest, BackKeyInASceneWithoutOverrideDoesNothing) {
  auto* scene = EGScene::create();
  scene->registerBackPressed();
  eng::Director::getInstance()->runWithScene(scene);
  frames(1);
  key(eng::KeyCode::KEY_BACK);
  key(eng::KeyCode::KEY_OTHER);
  EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
  EXPECT_TRUE(audioCalls().empty());
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(EGSceneTest, PlaySoundWithKeyGoesThroughTheOverrideOnlyWhileTheKeyIsOn) {
  struct Case {
    const char* stored;  // nullptr: never written
    int plays;
  };
  const Case cases[] = {{nullptr, 1}, {"true", 1}, {"false", 0}};
  for (const auto& c : cases) {
    eng::SettingsStore::getInstance()->close();
    if (c.stored) Settings::soundPermiss.set(std::string(c.stored) == "true");
    auto* scene = ProbeScene::create();
    EGScene* base = scene;
    audio_->clear();
    base->playSound("takeBlood.mp3", "soundPermiss");
    EXPECT_EQ(scene->oneArgSounds, c.plays) << (c.stored ? c.stored : "unset");
    EXPECT_EQ(countAudio("playEffect", "takeBlood.mp3"), c.plays);
  }
  nlohmann::ordered_json expected = {{"op", "playEffect"}, {"file", "x.mp3"}, {"loop", false},
                                     {"pitch", 1},         {"pan", 0},        {"gain", 1}};
  audio_->clear();
  EGScene::create()->playSound("x.mp3");
  ASSERT_EQ(audioCalls().size(), 1u);
  EXPECT_EQ(audioCalls()[0], expected);
}

TEST_F(EGSceneTest, AddLayerKeepsAHandleAndAddsTheChildAtZero) {
  auto* scene = EGScene::create();
  EXPECT_EQ(scene->getLayer(), nullptr);
  auto* layer = eng::Node::create();
  scene->addLayer(layer);
  EXPECT_EQ(scene->getLayer(), layer);
  EXPECT_EQ(layer->getParent(), scene);
  EXPECT_EQ(layer->getLocalZOrder(), 0);
  nlohmann::ordered_json fields;
  scene->inspectFields(fields);
  EXPECT_EQ(fields["layer"], "Node");
}

TEST_F(EGSceneTest, PurchaseFromAnotherThreadArrivesOnTheMainLoopBeforeTheNextFrame) {
  auto* scene = runProbe();
  std::thread host([] { TAVIKJniHelper::onSMSResultCallback(2, 300); });
  host.join();
  EXPECT_TRUE(scene->results.empty());
  frames(1);
  ASSERT_EQ(scene->results.size(), 1u);
  EXPECT_EQ(scene->results[0], std::make_pair(2, 300));
  EXPECT_EQ(scene->threads[0], std::this_thread::get_id());
}

// Paid coins are never dropped: a result no scene takes (none running, a
// plain scene, a scene base that has no use for it, a fade into a plain scene)
// goes to the stored balance; during a fade into a scene that takes it, that
// scene gets it. Each exactly once.
TEST_F(EGSceneTest, APurchaseNoSceneTakesIsCreditedToTheStoredBalanceOnce) {
  auto* director = eng::Director::getInstance();
  Settings::userCoint.set(100);
  // Nothing running.
  TAVIKJniHelper::onSMSResultCallback(1, 1);
  frames(3);
  EXPECT_EQ(Settings::userCoint.get(), 101);

  // A plain scene, like the loading scene.
  director->runWithScene(eng::Scene::create());
  frames(1);
  TAVIKJniHelper::onSMSResultCallback(1, 10);
  frames(3);
  EXPECT_EQ(Settings::userCoint.get(), 111);

  // A scene base that does not take purchases itself, like the home scene.
  director->replaceScene(EGScene::create());
  frames(1);
  TAVIKJniHelper::onSMSResultCallback(1, 100);
  frames(3);
  EXPECT_EQ(Settings::userCoint.get(), 211);

  // During the fade into a scene that takes it, that scene gets it.
  auto* probe = ProbeScene::create();
  const eng::RefPtr<ProbeScene> kept(probe);  // looked at after it has gone
  director->replaceScene(eng::TransitionFade::create(0.5f, probe));
  frames(1);
  ASSERT_TRUE(director->getRunningScene()->isTransition());
  TAVIKJniHelper::onSMSResultCallback(1, 3);
  frames(1);
  EXPECT_EQ(probe->results, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(Settings::userCoint.get(), 211);

  // After the fade the same scene gets the next result.
  frames(40);
  ASSERT_EQ(director->getRunningScene(), probe);
  TAVIKJniHelper::onSMSResultCallback(1, 4);
  frames(1);
  EXPECT_EQ(probe->results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 4}}));

  // During the fade out of it into a plain scene, the stored balance.
  director->replaceScene(eng::TransitionFade::create(0.5f, eng::Scene::create()));
  frames(1);
  TAVIKJniHelper::onSMSResultCallback(1, 1000);
  frames(40);
  EXPECT_EQ(probe->results.size(), 2u);
  EXPECT_EQ(Settings::userCoint.get(), 1211);
}

// A purchase never takes coins away: a negative amount is refused with one
// line naming it, wherever it lands; the ends of the range are credited
// without wrapping.
TEST_F(EGSceneTest, ANegativePurchaseIsRefusedWithOneLine) {
  struct Case {
    int amount;
    bool scene;  // a scene that takes purchases runs
    int storedAfter;
    const char* line;  // on stderr, or empty
  };
  const Case cases[] = {
      {-500, false, 100, "purchase: refused a result of -500 coins"},
      {-500, true, 100, "purchase: refused a result of -500 coins"},
      {INT_MIN, false, 100, "purchase: refused a result of -2147483648 coins"},
      {0, false, 100, ""},
      {INT_MAX, false, INT_MAX, ""},
  };
  for (const Case& c : cases) {
    eng::Director::getInstance()->reset();
    Settings::userCoint.set(100);
    ProbeScene* probe = c.scene ? runProbe() : nullptr;
    ::testing::internal::CaptureStderr();
    EGScene::deliverPurchaseResult(0, c.amount);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Settings::userCoint.get(), c.storedAfter) << c.amount;
    if (*c.line) {
      EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    if (probe) {
      EXPECT_TRUE(probe->results.empty());
    }
  }
}

}  // namespace
