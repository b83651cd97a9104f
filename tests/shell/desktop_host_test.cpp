#include "shell/desktop_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "game_test_support.h"
#include "purchase_scene.h"
#include "shell/eg_scene.h"
#include "shell/tavik_jni_helper.h"

namespace {

using gametest::GameTest;
using gametest::PurchaseScene;
using Json = nlohmann::ordered_json;

using DesktopHostTest = GameTest;

TEST_F(DesktopHostTest, EveryWrapperIsLoggedAndRecordedByItsWrapperName) {
  ::testing::internal::CaptureStderr();
  TAVIKJniHelper::hideAdmob();
  TAVIKJniHelper::showAdmob();
  TAVIKJniHelper::showPopup();
  TAVIKJniHelper::showTopUp(0, 3);
  TAVIKJniHelper::insertTop(4321);
  TAVIKJniHelper::showDialog();
  TAVIKJniHelper::showTop();
  TAVIKJniHelper::moreGame();
  std::string log = ::testing::internal::GetCapturedStderr();

  Json expected = Json::parse(R"([
    {"call": "hideAdmob", "args": []}, {"call": "showAdmob", "args": []},
    {"call": "showPopup", "args": []}, {"call": "showTopUp", "args": [0, 3]},
    {"call": "insertTop", "args": [4321]}, {"call": "showDialog", "args": []},
    {"call": "showTop", "args": []}, {"call": "moreGame", "args": []}])");
  EXPECT_EQ(hostCalls(), expected);
  EXPECT_EQ(log,
            "host: hideAdmob()\nhost: showAdmob()\nhost: showPopup()\nhost: showTopUp(0, 3)\n"
            "host: insertTop(4321)\nhost: showDialog()\nhost: showTop()\nhost: moreGame()\n");
}

TEST_F(DesktopHostTest, GrantAnswersATopUpFromAnotherThreadOnTheMainLoop) {
  auto* scene = PurchaseScene::create();
  eng::Director::getInstance()->runWithScene(scene);
  frames(1);
  DesktopHost::shared()->setGrantCoins(250);
  TAVIKJniHelper::showAdmob();  // only top-ups are answered
  TAVIKJniHelper::showTopUp(0, 3);
  // The answer comes after a second of real time; step the loop until it is in.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (scene->results.empty() && std::chrono::steady_clock::now() < giveUp) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(scene->results.size(), 1u);
  EXPECT_EQ(scene->results[0], std::make_pair(0, 250));
  EXPECT_EQ(scene->threads[0], std::this_thread::get_id());
}

// Many requests share the host's one worker, and are answered in order.
TEST_F(DesktopHostTest, OneWorkerAnswersEveryTopUpInOrder) {
  auto* scene = PurchaseScene::create();
  eng::Director::getInstance()->runWithScene(scene);
  frames(1);
  DesktopHost* host = DesktopHost::shared();
  host->setGrantDelay(std::chrono::milliseconds(1));
  const int workersBefore = host->workersStarted();
  host->setGrantCoins(10);
  for (int i = 0; i < 20; ++i) TAVIKJniHelper::showTopUp(i, 3);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (scene->results.size() < 20 && std::chrono::steady_clock::now() < giveUp) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(scene->results.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(scene->results[i], std::make_pair(i, 10));
    EXPECT_EQ(scene->threads[i], std::this_thread::get_id());
  }
  EXPECT_EQ(host->workersStarted() - workersBefore, 1);
  host->shutdown();
}

TEST_F(DesktopHostTest, ShutdownDropsAPendingGrant) {
  auto* scene = PurchaseScene::create();
  eng::Director::getInstance()->runWithScene(scene);
  frames(1);
  DesktopHost::shared()->setGrantCoins(250);
  TAVIKJniHelper::showTopUp(0, 3);
  DesktopHost::shared()->shutdown();
  frames(5);
  EXPECT_TRUE(scene->results.empty());
  // Still usable afterwards.
  TAVIKJniHelper::moreGame();
  EXPECT_EQ(hostCalls().size(), 2u);
}

TEST_F(DesktopHostTest, InstalledBackendReceivesMethodNamesAndSignatures) {
  struct Probe : HostBackend {
    void call(const HostMethod& m, const std::vector<int>& args) override {
      seen.push_back(std::string(m.name) + m.signature + ":" + std::to_string(args.size()));
    }
    std::vector<std::string> seen;
  } probe;
  TAVIKJniHelper::setBackend(&probe);
  TAVIKJniHelper::hideAdmob();
  TAVIKJniHelper::showAdmob();
  TAVIKJniHelper::showPopup();
  TAVIKJniHelper::showTopUp(0, 3);
  TAVIKJniHelper::insertTop(1);
  TAVIKJniHelper::showDialog();
  TAVIKJniHelper::showTop();
  TAVIKJniHelper::moreGame();
  TAVIKJniHelper::setBackend(nullptr);
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"hideAdmob()V:0", "showAdmob()V:0",
                                                  "showPopup()V:0", "keyOnSMSRequest(II)V:2",
                                                  "insertTopScore(I)V:1", "showDialogQuit()V:0",
                                                  "showTopOnline()V:0", "moreGame()V:0"}));
  EXPECT_TRUE(hostCalls().empty());
}

}  // namespace
