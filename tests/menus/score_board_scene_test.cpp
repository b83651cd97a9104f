#include "menus/score_board_scene.h"

#include <gtest/gtest.h>

#include "../shell/game_test_support.h"
#include "shell/button_sprite.h"
#include "shell/desktop_pages.h"
#include "shell/focus_ring.h"
#include "shell/score_board.h"

namespace {

class ScoreBoardSceneTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const char* p : {"board.jpg", "nenden.png"}) picture(p, 480, 800);
    for (const char* p : {"back.png", "watch.png", "a1.png", "noticeOk.png"}) picture(p, 60, 40);
    picture("watchMissing.png", 400, 280);
    // Three runs on the board (the settings are in memory, and so is it).
    for (int score : {300, 200, 100}) {
      ScoreEntry e;
      e.score = score;
      e.date = "2024-01-01";
      ASSERT_NE(ScoreBoard::shared().record(0, e, "a recording"), 0);
    }
  }
  ScoreBoardScene* show() {
    auto* scene = ScoreBoardScene::scene();
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    return scene;
  }
  static std::string focusOf(ScoreBoardScene* scene) {
    const FocusRing* ring = FocusRing::find(scene);
    return ring && ring->focused() ? ring->focused()->getName() : "";
  }
};

// Back from watching a run the keys start on that run, not on the best one
// again; once the player leaves the board, on the best.
TEST_F(ScoreBoardSceneTest, TheKeysComeBackToTheRunWatched) {
  ScoreBoardScene* board = show();
  EXPECT_EQ(focusOf(board), "watchButton1");
  board->watch(3);
  if (DesktopPage* note = DesktopPage::current()) note->close();
  EXPECT_EQ(focusOf(show()), "watchButton3");
  show()->back();
  EXPECT_EQ(focusOf(show()), "watchButton1");
}

}  // namespace
