// One volley of each boss kind drawn with the real art, written as
// boss_volleys/boss<k>.png under the test's working folder to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "battle_fixture.h"
#include "engine/bmfont.h"
#include "engine/file_utils.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_renderer.h"

namespace {

using BossVolleyPictures = enemytest::BattleTest;

TEST_F(BossVolleyPictures, EveryKindsVolleyIsOnScreenAndDrawn) {
  eng::FileUtils::getInstance()->setSearchRoot(PELVARO_ASSET_DIR);
  eng::TextureCache::getInstance()->removeAll();
  eng::BMFont::clearCache();
  auto renderer = eng::createOffscreenRenderer(480, 800);
  ASSERT_NE(renderer, nullptr);
  const std::filesystem::path out = std::filesystem::current_path() / "boss_volleys";
  std::filesystem::create_directories(out);

  // When each volley has spread enough to be seen: the delayed rings and the
  // spiral and the rain take longer.
  const double after[] = {1.0, 0.8, 1.5, 0.8, 1.0, 1.0, 2.4, 1.6, 1.6, 0.8};
  srand48(10);
  for (int kind = 1; kind <= 10; ++kind) {
    SCOPED_TRACE(kind);
    eng::Director::getInstance()->reset();
    battle(Settings::kStoryLine, kind);
    scene->player->setPosition(240, 220);
    scene->releaseBoss(kind);
    Monster* boss = scene->monsters.back();
    boss->stopAllActions();
    boss->setPosition(240, 800 - boss->getContentSize().height / 2 - 20);
    scene->BossFire(boss);
    const size_t shots = scene->enemyBullets.size();
    seconds(after[kind - 1]);

    size_t onScreen = 0;
    for (Bullet* b : scene->enemyBullets) {
      const eng::Vec2 p = b->getPosition();
      EXPECT_GT(b->getContentSize().width, 0) << b->pictureName();
      if (p.x >= 0 && p.x <= 480 && p.y >= 0 && p.y <= 800) ++onScreen;
    }
    // Most of it is still in view: the spiral's first shots are already gone.
    EXPECT_GE(onScreen * 2, shots) << onScreen << " of " << shots;

    const auto file = out / ("boss" + std::to_string(kind) + ".png");
    std::filesystem::remove(file);
    eng::Director::getInstance()->drawSceneInto(*renderer);
    ASSERT_TRUE(eng::saveScreenshotPng(*renderer, file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 0u);
  }
}

}  // namespace
