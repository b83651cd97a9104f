#include "shell/eg_scene.h"

#include <gtest/gtest.h>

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

TEST_F(EGSceneTest, PurchaseIsDroppedUnlessAnEGSceneRunsAtDelivery) {
  auto* director = eng::Director::getInstance();
  // Nothing running.
  TAVIKJniHelper::onSMSResultCallback(1, 1);
  frames(1);

  // A plain scene, like the loading scene.
  director->runWithScene(eng::Scene::create());
  frames(1);
  TAVIKJniHelper::onSMSResultCallback(1, 2);
  frames(1);

  // During the fade into an EGScene, the transition is what runs.
  auto* probe = ProbeScene::create();
  director->replaceScene(eng::TransitionFade::create(0.5f, probe));
  frames(1);
  ASSERT_TRUE(director->getRunningScene()->isTransition());
  TAVIKJniHelper::onSMSResultCallback(1, 3);
  frames(1);
  EXPECT_TRUE(probe->results.empty());

  // After the fade the same scene gets the next result.
  frames(40);
  ASSERT_EQ(director->getRunningScene(), probe);
  TAVIKJniHelper::onSMSResultCallback(1, 4);
  frames(1);
  EXPECT_EQ(probe->results, (std::vector<std::pair<int, int>>{{1, 4}}));
}

}  // namespace
