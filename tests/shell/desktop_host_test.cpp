#include "shell/desktop_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/label.h"
#include "engine/verbose.h"
#include "game_test_support.h"
#include "purchase_scene.h"
#include "shell/button_sprite.h"
#include "shell/desktop_pages.h"
#include "shell/eg_scene.h"
#include "shell/scene_support.h"
#include "shell/score_board.h"
#include "shell/settings_keys.h"
#include "shell/tavik_jni_helper.h"
#include "stand_in_scenes.h"

namespace {

using gametest::GameTest;
using gametest::PurchaseScene;
using Json = nlohmann::ordered_json;

namespace fs = std::filesystem;
using DesktopHostTest = GameTest;

void callEveryWrapper() {
  TAVIKJniHelper::hideAdmob();
  TAVIKJniHelper::showAdmob();
  TAVIKJniHelper::showPopup();
  TAVIKJniHelper::showTopUp(0, 3);
  TAVIKJniHelper::insertTop(4321);
  TAVIKJniHelper::showDialog();
  TAVIKJniHelper::showTop();
  TAVIKJniHelper::moreGame();
}

// Quiet by default: stderr is for trouble; --verbose tells every call.
TEST_F(DesktopHostTest, EveryWrapperIsRecordedAndToldOnlyWhenVerbose) {
  gametest::StandIns scenes;  // the board opens as a stand-in
  struct Case {
    bool verbose;
    const char* log;
  };
  const Case cases[] = {
      {false, ""},
      {true,
       "host: hideAdmob()\nhost: showAdmob()\nhost: showPopup()\nhost: showTopUp(0, 3)\n"
       "host: insertTop(4321)\nhost: showDialog()\nhost: showTop()\nhost: moreGame()\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verbose ? "verbose" : "quiet");
    DesktopHost::shared()->clear();
    eng::setVerbose(c.verbose);
    ::testing::internal::CaptureStderr();
    callEveryWrapper();
    const std::string log = ::testing::internal::GetCapturedStderr();
    eng::setVerbose(false);
    EXPECT_EQ(log, c.log);
    Json expected = Json::parse(R"([
      {"call": "hideAdmob", "args": []}, {"call": "showAdmob", "args": []},
      {"call": "showPopup", "args": []}, {"call": "showTopUp", "args": [0, 3]},
      {"call": "insertTop", "args": [4321]}, {"call": "showDialog", "args": []},
      {"call": "showTop", "args": []}, {"call": "moreGame", "args": []}])");
    EXPECT_EQ(hostCalls(), expected);
  }
}

// A scene with one push button that counts its presses, under the pages.
class CountingScene : public EGScene {
 public:
  static CountingScene* create() {
    auto* s = new CountingScene();
    s->autorelease();
    s->button = ButtonSprite::create("play.png");
    s->button->setPosition(240, 430);  // right under the pages' panels
    s->button->executeTouchFunction([s] { ++s->presses; });
    s->addChild(s->button);
    SceneSupport::listenForBackKey(s, [s] { ++s->backs; });
    return s;
  }
  ButtonSprite* button = nullptr;
  int presses = 0;
  int backs = 0;
};

class DesktopPagesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const char* p : {"quitPanel.png", "topUpPanel.png", "moreGamesOpened.png",
                          "moreGamesNone.png", "watchMissing.png", "fullscreenRefused.png"})
      picture(p, 400, 280);
    for (const char* p : {"quitStay.png", "quitYes.png", "noticeOk.png"}) picture(p, 150, 70);
    picture("nenden.png", 480, 800);
    picture("play.png", 300, 300);
    scene = CountingScene::create();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
  }
  // Taps the button of the open page named `name`.
  void pressOnPage(const std::string& name) {
    DesktopPage* page = DesktopPage::current();
    ASSERT_NE(page, nullptr);
    eng::Node* b = nullptr;
    page->visitInDrawOrder([&](eng::Node* n) {
      if (n->getName() == name) b = n;
    });
    ASSERT_NE(b, nullptr) << name;
    tap(b->getParent()->convertToWorldSpace(b->getPosition()));
  }
  CountingScene* scene = nullptr;
};

// Each page opens over the scene, keeps every touch and key from it while it
// is open, and closes by its button or by the back key; the scene is as it was.
TEST_F(DesktopPagesTest, EachPageClosesByItsButtonOrTheBackKey) {
  struct Case {
    std::function<void()> call;
    const char* page;
    const char* button;  // null: the back key
  };
  const Case cases[] = {
      {TAVIKJniHelper::showDialog, "quitDialog", "stayButton"},
      {TAVIKJniHelper::showDialog, "quitDialog", nullptr},
      {[] { TAVIKJniHelper::showTopUp(0, 3); }, "topUpNotice", "okButton"},
      {[] { TAVIKJniHelper::showTopUp(0, 3); }, "topUpNotice", nullptr},
      {TAVIKJniHelper::moreGame, "moreGames", "okButton"},
      {TAVIKJniHelper::moreGame, "moreGames", nullptr},
      {[] { DesktopPage::openFullscreenRefused(); }, "fullscreenRefused", "okButton"},
      {[] { DesktopPage::openFullscreenRefused(); }, "fullscreenRefused", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + (c.button ? " by its button" : " by the back key"));
    scene->presses = scene->backs = 0;
    c.call();
    ASSERT_NE(DesktopPage::current(), nullptr);
    EXPECT_EQ(DesktopPage::current()->getName(), c.page);
    // The scene beneath hears nothing meanwhile.
    tap(eng::Vec2(240, 430));
    frames(12);
    EXPECT_EQ(scene->presses, 0);
    if (c.button)
      pressOnPage(c.button);
    else
      key(eng::KeyCode::KEY_BACK);
    EXPECT_EQ(DesktopPage::current(), nullptr);
    EXPECT_EQ(scene->backs, 0);
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    frames(12);
    tap(eng::Vec2(240, 430));
    EXPECT_EQ(scene->presses, 1);
    frames(12);
  }
}

// F11 pressed again and again while the desktop refuses: one note, the same
// one, not one over the other. Another page open gives way to it.
TEST_F(DesktopPagesTest, ARefusedFullscreenOpensOneNote) {
  TAVIKJniHelper::showDialog();
  DesktopPage* first = DesktopPage::openFullscreenRefused();
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(DesktopPage::openFullscreenRefused(), first);
  int pages = 0;
  for (eng::Node* child : scene->getChildren())
    if (dynamic_cast<DesktopPage*>(child)) ++pages;
  EXPECT_EQ(pages, 1);
  pressOnPage("okButton");
  EXPECT_EQ(DesktopPage::current(), nullptr);
  frames(12);
  tap(eng::Vec2(240, 430));
  EXPECT_EQ(scene->presses, 1);
}

TEST_F(DesktopPagesTest, QuitEndsTheGameAsTheWindowsCloseButton) {
  TAVIKJniHelper::showDialog();
  pressOnPage("quitButton");
  EXPECT_TRUE(eng::Director::getInstance()->isEnding());
}

// With a grant the host stands in for a payment, as it always has: no notice.
TEST_F(DesktopPagesTest, TopUpWithAGrantOpensNoNotice) {
  DesktopHost::shared()->setGrantCoins(100);
  TAVIKJniHelper::showTopUp(0, 3);
  EXPECT_EQ(DesktopPage::current(), nullptr);
  DesktopHost::shared()->shutdown();
}

// A fake xdg-open that writes each argument it gets on a line of its own.
class HandlerTest : public DesktopPagesTest {
 protected:
  void SetUp() override {
    DesktopPagesTest::SetUp();
    bin = dir_ / "bin";
    fs::create_directories(bin);
    seen = dir_ / "seen.txt";
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << seen.string()
        << ".part && mv " << seen.string() << ".part " << seen.string() << "\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    DesktopHost::shared()->setScripted(false);
  }
  void TearDown() override {
    DesktopHost::shared()->setScripted(true);
    DesktopHost::shared()->setSearchPath("");
    DesktopPagesTest::TearDown();
  }
  // What the handler was given, once it has run (empty if it never did).
  std::string waitForHandler() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(seen) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path bin, seen;
};

TEST_F(HandlerTest, MoreGamesOpensTheHomePageWithTheDesktopsHandler) {
  DesktopHost::shared()->setSearchPath("/nonexistent:" + bin.string());
  TAVIKJniHelper::moreGame();
  ASSERT_NE(DesktopPage::current(), nullptr);
  EXPECT_EQ(DesktopPage::current()->getChildByName("moreGamesPanel")->pictureName(),
            "moreGamesOpened.png");
  EXPECT_EQ(waitForHandler(), std::string(DesktopHost::homePage()) + "\n");
}

// The address is one argument of the handler's own, never a shell's words.
TEST_F(HandlerTest, AnAddressReachesTheHandlerAsOneArgument) {
  DesktopHost::shared()->setSearchPath(bin.string());
  const std::string odd = "https://example.org/a b;touch " + (dir_ / "pwned").string() + " $(x)";
  EXPECT_TRUE(DesktopHost::shared()->openAddress(odd));
  EXPECT_EQ(waitForHandler(), odd + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

// No handler: the page says so and shows the address; nothing is started.
TEST_F(HandlerTest, WithoutAHandlerThePageShowsTheAddress) {
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"an empty search path", ""},
      {"a handler that may not run", bin.string()},
      // A relative entry would mean whatever folder the game was started in.
      {"relative entries only", ".:bin"},
  };
  // The shipped font the address is drawn in: it must draw every character of it.
  for (const char* f : {"font_level.fnt", "font_level_0.png"})
    fs::copy_file(fs::path(PELVARO_ASSET_DIR) / f, dir_ / f);
  // From the folder that holds bin/xdg-open, so that ".:bin" would find it.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(bin / "xdg-open", std::string(c.what) == "a handler that may not run"
                                          ? fs::perms::owner_read
                                          : fs::perms::owner_all);
    DesktopHost::shared()->setSearchPath(c.path);
    TAVIKJniHelper::moreGame();
    DesktopPage* page = DesktopPage::current();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getChildByName("moreGamesPanel")->pictureName(), "moreGamesNone.png");
    auto* address = dynamic_cast<eng::Label*>(
        page->getChildByName("moreGamesPanel")->getChildByName("address"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->getString(), DesktopHost::homePage());
    EXPECT_EQ(address->glyphQuadCount(), std::strlen(DesktopHost::homePage()))
        << "characters of the address that the font cannot draw";
    // Inside the panel's border, clear of its edges.
    const float panelWidth = page->getChildByName("moreGamesPanel")->getContentSize().width;
    EXPECT_LE(address->getContentSize().width * address->getScaleX(), panelWidth - 80);
    page->close();
  }
  fs::current_path(before);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(seen));
}

// A scripted run opens nothing outside the game, whatever the path holds.
TEST_F(HandlerTest, AScriptedRunLaunchesNothing) {
  DesktopHost::shared()->setScripted(true);
  DesktopHost::shared()->setSearchPath(bin.string());
  TAVIKJniHelper::moreGame();
  EXPECT_EQ(DesktopPage::current()->getChildByName("moreGamesPanel")->pictureName(),
            "moreGamesNone.png");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(seen));
}

// A game over goes on the board with the pilot, its level and the host's date.
TEST_F(DesktopHostTest, InsertTopPutsTheRunOnTheBoard) {
  DesktopRuns* runs = DesktopHost::shared()->runs();
  DesktopHost::shared()->setRuns(nullptr);
  Settings::curretCharacter.set(2);
  Settings::elephantLevel.set(4);
  ASSERT_TRUE(DesktopHost::shared()->setDate("2031-02-03"));
  TAVIKJniHelper::insertTop(77);
  const std::vector<ScoreEntry> board = ScoreBoard::shared().entries();
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].score, 77);
  EXPECT_EQ(board[0].pilot, 2);
  EXPECT_EQ(board[0].level, 4);
  EXPECT_EQ(board[0].date, "2031-02-03");
  EXPECT_EQ(board[0].recording, "");

  // A recording being watched ended so when it was played: nothing more.
  struct Watching : DesktopRuns {
    void keep(const ScoreEntry&) override { ++kept; }
    bool watch(const ScoreEntry&, std::string&) override { return false; }
    bool watching() const override { return true; }
    int kept = 0;
  } watching;
  DesktopHost::shared()->setRuns(&watching);
  TAVIKJniHelper::insertTop(99);
  EXPECT_EQ(watching.kept, 0);
  EXPECT_EQ(ScoreBoard::shared().entries().size(), 1u);
  DesktopHost::shared()->setRuns(runs);
}

TEST_F(DesktopHostTest, TheDateIsYearMonthDayOrRefused) {
  DesktopHost* host = DesktopHost::shared();
  for (const char* bad : {"", "2000-1-01", "2000-13-01", "2000-00-10", "2000-01-32", "20000101",
                          "2000/01/01", "2000-01-01 "}) {
    EXPECT_FALSE(host->setDate(bad)) << bad;
  }
  EXPECT_EQ(host->date(), "2000-01-01");
  EXPECT_TRUE(host->setDate("1999-12-31"));
  EXPECT_EQ(host->date(), "1999-12-31");
  // The clock's own date has the same form.
  host->useClock();
  const std::string today = host->date();
  EXPECT_TRUE(host->setDate(today)) << today;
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
