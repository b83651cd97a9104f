/*
 * Draws the board from a copy of the entries taken when the scene is built, then either returns to
 * the home scene or hands one entry to the desktop host for playback. Row numbers start at 1 and
 * link a watch button to its entry. The watched run's id is kept outside the scene object, so a
 * board built later can put the focus back on that run; leaving through back() clears it.
 */
#include "menus/score_board_scene.h"

#include "engine/label.h"
#include "menus/picture_page.h"
#include "shell/button_sprite.h"
#include "shell/coins.h"
#include "shell/desktop_host.h"
#include "shell/scene_support.h"
#include "shell/scene_table.h"
#include "shell/tp_sprite.h"

namespace {

// The run last watched from the board: back from it, the keys start there.
long long g_watchedId = 0;

}  // namespace

ScoreBoardScene* ScoreBoardScene::scene() {
  auto* scene = new ScoreBoardScene();
  scene->initScene();
  scene->registerBackPressed();
  scene->autorelease();
  return scene;
}

void ScoreBoardScene::initScene() {
  backButton_ = addPictureWithBackButton(this, "board.jpg", [this] { back(); });
  entries_ = ScoreBoard::shared().entries();

  // Returning here means front() below has an entry to read; the back button is already in place.
  if (entries_.empty()) {
    auto* empty = TPSprite::create("boardEmpty.png");
    empty->setName("emptyBoard");
    empty->setPosition(240, 440);
    addChild(empty, 1);
    return;
  }
  // The keys start on the run just watched, else on the best.
  long long focusId = entries_.front().id;
  // If the watched run is no longer on the board, nothing matches and the first entry keeps the
  // focus.
  for (const ScoreEntry& e : entries_)
    if (e.id == g_watchedId) focusId = e.id;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ScoreEntry& e = entries_[i];
    const int row = static_cast<int>(i) + 1;
    // Row 1 is at 635 and row 3 at 635 - 2 * 56 = 523.
    const float y = kFirstRowY - kRowStep * static_cast<float>(i);
    auto* line = eng::Node::create();
    line->setName("row" + std::to_string(row));
    addChild(line, 1);

    // Captures by reference, which holds because it is called only within this pass of the loop.
    // An anchorX of 1 makes x the right edge, so scores of different lengths end in line.
    auto text = [&](const char* font, const std::string& s, float x, float scale, float anchorX,
                    const char* name) {
      auto* l = eng::Label::createWithBMFont(font, s);
      l->setName(name);
      l->setAnchorPoint(eng::Vec2(anchorX, 0.5f));
      l->setScale(scale);
      l->setPosition(x, y);
      line->addChild(l);
    };
    text("font_level.fnt", std::to_string(row), kRankX, 0.5f, 0.5f, "rank");
    auto* avatar = TPSprite::create(SceneSupport::format("a%d.png", e.pilot));
    avatar->setName("pilot");
    avatar->setScale(0.6f);
    avatar->setPosition(kPilotX, y);
    line->addChild(avatar);
    text("font_level.fnt", std::to_string(e.level), kLevelX, 0.5f, 0.5f, "level");
    text("fontNumber.fnt", Coins::format(e.score), kScoreRight, 0.32f, 1.0f, "score");
    text("font_level.fnt", e.date, kDateX, 0.26f, 0.5f, "date");
    if (!e.recording.empty()) {
      auto* play = ButtonSprite::create("watch.png");
      play->setName("watchButton" + std::to_string(row));
      play->setPosition(kWatchX, y);
      // The row is copied, since the callback runs long after the loop has ended.
      play->executeTouchFunction([this, row] { watch(row); });
      // A focus entry without a recording has no button, so no row asks for the first focus then.
      if (e.id == focusId) play->setFocusFirst(true);
      line->addChild(play, 1);
    }
  }
}

void ScoreBoardScene::onBackPressed() { back(); }

void ScoreBoardScene::back() {
  g_watchedId = 0;
  SceneSupport::pulse(backButton_);
  SceneTable::replaceWithFade(SceneName::kHomeScene);
}

void ScoreBoardScene::watch(int row) {
  if (row < 1 || row > static_cast<int>(entries_.size())) return;
  g_watchedId = entries_[static_cast<size_t>(row) - 1].id;
  DesktopHost::shared()->watch(entries_[static_cast<size_t>(row) - 1]);
}

void ScoreBoardScene::inspectFields(nlohmann::ordered_json& fields) const {
  EGScene::inspectFields(fields);
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ScoreEntry& e : entries_) {
    nlohmann::ordered_json r;
    r["score"] = e.score;
    r["pilot"] = e.pilot;
    r["level"] = e.level;
    r["date"] = e.date;
    r["recording"] = !e.recording.empty();
    rows.push_back(std::move(r));
  }
  fields["entries"] = std::move(rows);
  fields["backButton"] = nodeField(backButton_);
}
